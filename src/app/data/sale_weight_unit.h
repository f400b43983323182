#pragma once

#include <QString>

#include <optional>

#include "data/add_sale_item.h"

class StateContainer;

// Weight units of sale entry: 斤 (weight_unit 1) or 公斤 (2), and gross/tare weighing.

// "公斤" when the draft weighs in kilograms, else "斤". Screens watch
// AddSaleProvider::isWeightByKg to follow a change.
QString saleWeightUnit(StateContainer &container);
// "元/" and the goods unit when priced by pieces, else the weight unit label.
QString salePriceUnit(const QString &goodsUnit, bool priceByCount, const QString &weightUnitLabel);
// The line with weight_unit, gross_weight and tare_weight taken from the entry options and fields.
AddSaleItem applySaleWeightFields(const QString &grossField, bool grossTare, bool byKg, const AddSaleItem &line,
                                  const QString &tareField);
// Loads a stored sale's weighing back: sets the draft's kilogram and gross/tare options and fills
// the two fields (empty for an absent or zero stored text).
void restoreSaleWeightFields(QString &grossField, const std::optional<QString> &gross, StateContainer &container,
                             QString &tareField, const std::optional<QString> &tare,
                             std::optional<qint64> weightUnit);
bool saleHasGrossTare(const std::optional<QString> &gross, const std::optional<QString> &tare);
// The first weight message or none; pricing by pieces checks nothing.
std::optional<QString> validateSaleWeightInput(const QString &gross, bool grossTare, bool priceByCount,
                                               const QString &weight);
