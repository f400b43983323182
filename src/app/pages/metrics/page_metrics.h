#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The page families whose pages share their padding and text scale.
enum class PageFamily {
    settings,   // settings, report and truck-load pages
    home,       // the home tab and its dashboard
    money,      // prepayment, loan and repayment forms and lists
    saleEntry,  // the sale entry pages
};

// How a page shows its records at a width: cards on a portrait phone, the table on a landscape
// phone, the table under a one-row header on a tablet.
enum class RecordsForm { cards, landscapeTable, tabletTable };

// One table of the width rules of every page family: padding per breakpoint, the clamp of the
// text scale (width / 375) per breakpoint, and the one rule for the tablet form of lists.
namespace PageMetrics {

QMargins padding(PageFamily family, double width);
// width / 375 clamped for the width's breakpoint, times the user's font-size option (the stored
// one unless given). Not for `money`, whose pages keep the inherited scale.
double textScale(PageFamily family, double width, std::optional<double> fontOption = std::nullopt);
// Width at least 760 (by default the window's), the window's shortest side at least 600 and the
// window landscape: lists and details are drawn as tables with side panels, else as cards.
bool useTabletListLayout(const QWidget *context, std::optional<double> width = std::nullopt);
// The form of a page's records at `width` (a list's, a report's or a record's detail).
RecordsForm recordsForm(const QWidget *page, double width);

}  // namespace PageMetrics
