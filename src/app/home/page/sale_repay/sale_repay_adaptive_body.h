#pragma once

#include <optional>

#include "widgets/capped_width_body.h"

// The body of the repay tab and the repayment form: the child at the top centre, at most
// `maxWidth` wide (none: the whole width).
class SaleRepayAdaptiveBody : public CappedWidthBody {
public:
    explicit SaleRepayAdaptiveBody(QWidget *child, std::optional<int> maxWidth = std::nullopt,
                                   QWidget *parent = nullptr)
        : CappedWidthBody(child, maxWidth, {}, parent) {}
};
