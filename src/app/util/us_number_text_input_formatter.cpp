/*
 * Decides whether an edited amount text may stand. Both entry points, the static formatEditUpdate
 * and the validator's validate, first turn a lone "." into "0." and then ask the same test,
 * refused. That test branches on the spelling: plainDecimal goes to a character scan with an exact
 * decimal compare, number goes through a parsed double.
 */
#include "util/us_number_text_input_formatter.h"

#include "common/decimal.h"
#include "net/json_utils.h"

namespace {

using Spelling = UsNumberTextInputFormatter::Spelling;

bool tooManyDecimals(const QString &text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Decimals end at a second point or at the end of the text: "1.234" gives 5 - 1 - 1 = 3, one
    // too many.
    const qsizetype next = text.indexOf(QLatin1Char('.'), dot + 1);
    return (next < 0 ? text.size() : next) - dot - 1 > 2;
}

// Why an edit is refused; the caller keeps the old value.
bool refused(const QString &text, Spelling spelling) {
    if (spelling == Spelling::plainDecimal)
        return !UsNumberTextInputFormatter::isPlainDecimal(text);
    if (!text.isEmpty() && text != QLatin1String("0.001")) {
        // A text that does not read counts as 0.001, so one that reads as 0.001 in another
        // spelling is refused along with it.
        const double value = JsonUtils::parseDouble(text).value_or(0.001);
        if (value == 0.001)
            return true;
    }
    if (tooManyDecimals(text))
        return true;
    // The limit is one-sided: 1000000 itself passes, and a negative value is never above it.
    return JsonUtils::parseDouble(text).value_or(0) > 1000000;
}

}  // namespace

bool UsNumberTextInputFormatter::isPlainDecimal(QStringView text) {
    if (text.isEmpty())
        return true;
    qsizetype dot = -1;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (dot >= 0)
                return false;
            dot = i;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = true;
        } else {
            return false;
        }
    }
    // "12.345" gives 6 - 2 - 1 = 3 decimals and fails; a lone "." fails for want of a digit.
    if (!digit || (dot >= 0 && text.size() - dot - 1 > 2))
        return false;
    const auto value = Decimal::parse(text);  // "12." and ".5" read as numbers
    return value && *value <= Decimal::fromInt(1000000);
}

UsNumberTextInputFormatter::Value UsNumberTextInputFormatter::formatEditUpdate(const Value &oldValue,
                                                                               const Value &newValue,
                                                                               Spelling spelling) {
    if (newValue.text == QLatin1String("."))
        return {QStringLiteral("0."), newValue.caret + 1};
    if (refused(newValue.text, spelling))
        return oldValue;
    return newValue;
}

QValidator::State UsNumberTextInputFormatter::validate(QString &input, int &pos) const {
    if (input == QLatin1String(".")) {
        input = QStringLiteral("0.");
        // The inserted "0" stands before the point, so a caret at 1, behind ".", moves to 2,
        // behind "0.".
        pos += 1;
        return Acceptable;
    }
    return refused(input, m_spelling) ? Invalid : Acceptable;
}
