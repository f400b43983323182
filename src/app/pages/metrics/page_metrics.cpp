/*
 * Keeps the width rules of the page families in one table and picks the form in which records are
 * shown. A family selects its row through rowOf, breakpoint turns the width into index 0, 1 or 2,
 * and padding and textScale read that row's arrays at the index. The rows are constant, so a
 * lookup changes nothing. The form of the records depends on the window as well as the width, but
 * not on the family.
 */
#include "pages/metrics/page_metrics.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

#include "util/font_scale_utils.h"
#include "widgets/kit_metrics.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

struct Clamp {
    double low;
    double high;
};

// Each array runs narrow, wide, extra wide.
struct FamilyRow {
    int wideFrom;
    int extraWideFrom;
    std::array<QMargins, 3> padding;
    // Unset for a family without a scale of its own.
    std::optional<std::array<Clamp, 3>> textScale;
};

const FamilyRow &rowOf(PageFamily family) {
    static const FamilyRow settings{KitMetrics::kWideWidth,
                                    KitMetrics::kExtraWideWidth,
                                    {QMargins(12, 12, 12, 12), QMargins(16, 14, 16, 12), QMargins(20, 18, 20, 16)},
                                    std::array<Clamp, 3>{{{0.96, 1.0}, {1.0, 1.1}, {1.0, 1.16}}}};
    static const FamilyRow home{KitMetrics::kWideWidth,
                                KitMetrics::kExtraWideWidth,
                                {QMargins(12, 12, 12, 12), QMargins(22, 18, 22, 24), QMargins(28, 20, 28, 28)},
                                std::array<Clamp, 3>{{{0.96, 1.0}, {1.0, 1.1}, {1.0, 1.18}}}};
    static const FamilyRow money{KitMetrics::kWideWidth,
                                 KitMetrics::kExtraWideWidth,
                                 {QMargins(12, 12, 12, 12), QMargins(18, 16, 18, 20), QMargins(24, 18, 24, 24)},
                                 std::nullopt};
    // The sale forms leave the phone form earlier, at 720, and read larger on a phone.
    static const FamilyRow saleEntry{720,
                                     KitMetrics::kExtraWideWidth,
                                     {QMargins(6, 6, 6, 6), QMargins(18, 16, 18, 18), QMargins(24, 18, 24, 24)},
                                     std::array<Clamp, 3>{{{1.05, 1.12}, {1.0, 1.1}, {1.0, 1.18}}}};
    switch (family) {
    case PageFamily::settings: return settings;
    case PageFamily::home: return home;
    case PageFamily::money: return money;
    case PageFamily::saleEntry: return saleEntry;
    }
    // Reached only by a value outside the enumeration.
    return settings;
}

// The larger limit is tested first, since such a width passes both. A width of 740 gives 1 for
// saleEntry, which is wide from 720, but 0 for home.
int breakpoint(const FamilyRow &row, double width) {
    if (width >= row.extraWideFrom) return 2;
    if (width >= row.wideFrom) return 1;
    return 0;
}

}  // namespace

namespace PageMetrics {

QMargins padding(PageFamily family, double width) {
    const FamilyRow &row = rowOf(family);
    return row.padding[breakpoint(row, width)];
}

double textScale(PageFamily family, double width, std::optional<double> fontOption) {
    const FamilyRow &row = rowOf(family);
    Q_ASSERT(row.textScale);
    // Release builds drop the assertion, so an unset row falls back to a factor of 1.0. For
    // settings at 800 the ratio 2.13 is held at 1.1 before the font option is applied.
    const Clamp c = row.textScale ? (*row.textScale)[breakpoint(row, width)] : Clamp{1.0, 1.0};
    return FontScaleUtils::combine(std::clamp(width / 375.0, c.low, c.high), fontOption);
}

bool useTabletListLayout(const QWidget *context, std::optional<double> width) {
    return statisticUseTabletListLayout(KitMetrics::windowSize(context), width);
}

// The phone test looks at the window alone, so a narrow pane on a landscape phone still gets the
// table.
RecordsForm recordsForm(const QWidget *page, double width) {
    const QSize window = KitMetrics::windowSize(page);
    if (statisticUseTabletListLayout(window, width))
        return RecordsForm::tabletTable;
    if (KitMetrics::isLandscapePhone(window))
        return RecordsForm::landscapeTable;
    return RecordsForm::cards;
}

}  // namespace PageMetrics
