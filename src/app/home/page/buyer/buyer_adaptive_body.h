#pragma once

#include "widgets/capped_width_body.h"

// The body of the buyer pages: the child at full width, at most `maxWidth` (1120), top centre.
class BuyerAdaptiveBody : public CappedWidthBody {
public:
    explicit BuyerAdaptiveBody(QWidget *child, int maxWidth = 1120, QWidget *parent = nullptr)
        : CappedWidthBody(child, maxWidth, {}, parent) {}
};
