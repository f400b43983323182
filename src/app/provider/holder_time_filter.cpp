/*
 * Packs a holder's current time range for a time panel and sets the range a page opens with. Both
 * go through the callbacks of HolderTimeFilter, so no range is stored here.
 */
#include "provider/holder_time_filter.h"

#include <QVariantMap>

#include <algorithm>

#include "common/clock.h"
#include "util/mo_date_utils.h"

TimeSelectorPanel::Params HolderTimeFilter::panelParams(TimeSelectorPanel::OnChanged onChanged, bool compact) const {
    return {.onChanged = std::move(onChanged),
            .initialType = type(),
            .startTime = startDate(),
            .endTime = endDate(),
            .compact = compact};
}

void HolderTimeFilter::initialize(const QVariant &argument, bool thisYear) const {
    const QVariantMap map = argument.toMap();
    if (argument.typeId() == QMetaType::QVariantMap && map.contains(QStringLiteral("timeFilterType"))) {
        const int t = map.value(QStringLiteral("timeFilterType")).toInt();
        // The type is clamped before the cast: 99 becomes custom and -3 becomes 0. A missing date
        // reads as 0.
        change(TimeFilterType(std::clamp(t, 0, int(TimeFilterType::custom))), map.value(QStringLiteral("startDate"), 0).toLongLong(),
               map.value(QStringLiteral("endDate"), 0).toLongLong());
    } else if (thisYear || startDate() == 0) {
        // A start of 0 marks a holder without a range. With any other start and `thisYear` unset,
        // the holder's range stays as it is.
        const MoDateUtils::DateRange year = MoDateUtils::getDateRangeTimestamps(Clock::now().date().year());
        change(TimeFilterType::year, year.start, year.end);
    }
}
