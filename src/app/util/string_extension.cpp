#include "util/string_extension.h"

#include "util/utils.h"

namespace StringExtension {

QString formatDouble(const QString &text) { return Utils::formatDouble(Utils::getDouble(text)); }

QString formatCurrency(const QString &text) { return Utils::formatCurrency(Utils::getDouble(text)); }

QString toCurrency(const QString &text) { return u"¥ " + formatDouble(text); }

bool isEmptyOrZero(const QString &text) {
    return text.isEmpty() || text == u"0" || text == u"0.0" || text == u"0.00";
}

}  // namespace StringExtension
