#pragma once

#include <QWidget>

#include <optional>

// The one test that decides whether a list or detail view is drawn as a table with side panels
// (tablet form) or as cards.
class BorrowAdaptiveLayout {
public:
    // `width`: the width constraint of the caller; by default the window's width. The shortest
    // side and the orientation always come from the window.
    static bool useTabletListLayout(const QWidget *context, std::optional<double> width = std::nullopt);
};
