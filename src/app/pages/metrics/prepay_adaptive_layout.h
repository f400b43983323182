#pragma once

#include <QMargins>

#include <optional>

#include "widgets/capped_width_body.h"

// Width rules of the prepayment and repayment pages (breakpoints 760 and 1180).
class PrepayAdaptiveLayout {
public:
    static QMargins pagePadding(double width);
};

// The body of the prepayment pages: the child at the top centre, at most `maxWidth` wide (none:
// the whole width). Scroll views inside keep to the ends without any bounce.
class PrepayAdaptiveBody : public CappedWidthBody {
public:
    explicit PrepayAdaptiveBody(QWidget *child, std::optional<int> maxWidth = std::nullopt, QWidget *parent = nullptr)
        : CappedWidthBody(child, maxWidth, {}, parent) {}
};
