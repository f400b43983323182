#pragma once

#include "widgets/capped_width_body.h"

// The body of the goods pages: the child at full width, at most `maxWidth` (1120), top centre.
class GoodsAdaptiveBody : public CappedWidthBody {
public:
    explicit GoodsAdaptiveBody(QWidget *child, int maxWidth = 1120, QWidget *parent = nullptr)
        : CappedWidthBody(child, maxWidth, {}, parent) {}
};
