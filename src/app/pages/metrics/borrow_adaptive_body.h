#pragma once

#include <optional>

#include "widgets/capped_width_body.h"

// The body of the loan list: the child at the top centre, at most `maxWidth` wide (none: the
// whole width).
class BorrowAdaptiveBody : public CappedWidthBody {
public:
    explicit BorrowAdaptiveBody(QWidget *child, std::optional<int> maxWidth = std::nullopt, QWidget *parent = nullptr)
        : CappedWidthBody(child, maxWidth, {}, parent) {}
};
