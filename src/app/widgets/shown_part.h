#pragma once

#include <QRect>

// A widget that paints what it shows on part of its box only (a heading drawn across a card's
// width) tells where, in its own coordinates; the rest of its box is ground. What is placed over
// the window (a toast) may lie on that ground.
class ShownPart {
public:
    virtual QRect shownPart() const = 0;

protected:
    ~ShownPart() = default;
};
