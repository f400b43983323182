/*
 * Translates between the weighing options and text fields of sale entry and the values stored in a
 * sale line, and checks what was typed. applySaleWeightFields() goes from the form to the line;
 * restoreSaleWeightFields() goes back, setting the options on the draft notifier and the texts
 * through its reference arguments. The kilogram option lives in AddSaleProvider, where
 * saleWeightUnit() reads it.
 */
#include "data/sale_weight_unit.h"

#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "state/state_container.h"

namespace {

// Absent or not a number counts as 0; a number too large to hold is not 0.
bool isNonZero(const std::optional<QString> &text) { return !BookAmountRules::readNumber(text).isZero(); }

// Compares spellings, not values, so "0.000" is not caught here. A false result guarantees that
// the optional holds a text, which lets the caller dereference it.
bool isStoredZero(const std::optional<QString> &text) {
    return !text || text->isEmpty() || *text == u"0" || *text == u"0.0" || *text == u"0.00";
}

}  // namespace

QString saleWeightUnit(StateContainer &container) {
    return container.read(AddSaleProvider::isWeightByKg) ? QStringLiteral("公斤") : QStringLiteral("斤");
}

QString salePriceUnit(const QString &goodsUnit, bool priceByCount, const QString &weightUnitLabel) {
    return u"元/" + (priceByCount ? goodsUnit : weightUnitLabel);
}

// Outside gross/tare mode both weights become "0" even if the fields still hold text, so leftovers
// of that mode do not reach the line. Within it an empty field is stored as "0".
AddSaleItem applySaleWeightFields(const QString &grossField, bool grossTare, bool byKg, const AddSaleItem &line,
                                  const QString &tareField) {
    const auto orZero = [](const QString &t) { return t.isEmpty() ? QStringLiteral("0") : t; };
    return line.copyWith({
        .gross_weight = grossTare ? orZero(grossField) : QStringLiteral("0"),
        .tare_weight = grossTare ? orZero(tareField) : QStringLiteral("0"),
        .weight_unit = byKg ? 2 : 1,
    });
}

void restoreSaleWeightFields(QString &grossField, const std::optional<QString> &gross, StateContainer &container,
                             QString &tareField, const std::optional<QString> &tare,
                             std::optional<qint64> weightUnit) {
    AddSaleNotifier &draft = container.notifier(AddSaleProvider::addSaleState);
    // An absent unit is unequal to 2 and therefore selects 斤.
    draft.setWeightByKg(weightUnit == 2);
    draft.setGrossTareMode(saleHasGrossTare(gross, tare));
    grossField = isStoredZero(gross) ? QString() : *gross;
    tareField = isStoredZero(tare) ? QString() : *tare;
}

// One of the two is enough: an absent gross with a tare of "1.5" still switches the mode on.
bool saleHasGrossTare(const std::optional<QString> &gross, const std::optional<QString> &tare) {
    return isNonZero(gross) || isNonZero(tare);
}

std::optional<QString> validateSaleWeightInput(const QString &gross, bool grossTare, bool priceByCount,
                                               const QString &weight) {
    if (priceByCount)
        return std::nullopt;
    const Decimal net = BookAmountRules::readNumber(weight);
    if (grossTare) {
        const Decimal g = BookAmountRules::readNumber(gross);
        // An empty gross field reads as 0 and so gets the prompt to enter one, before the sign and
        // the net weight are looked at.
        if (g.isZero())
            return QStringLiteral("请输入毛重");
        if (g.isNegative())
            return QStringLiteral("毛重不能为负数");
        // A positive gross is not enough: a gross of "10" with a net weight of "-2" is refused
        // here.
        if (!(net > Decimal()))
            return QStringLiteral("货品重量必须大于0");
        return std::nullopt;
    }
    if (!(net > Decimal()))
        return QStringLiteral("请输入重量");
    return std::nullopt;
}
