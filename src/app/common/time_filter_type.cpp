/*
 * Rewrites the period keys of request parameters in place, dropping the old bounds first so that a
 * reused object keeps no stale period.
 */
#include "common/time_filter_type.h"

#include "common/json_value.h"

void applyTimeFilterParams(JsonValue &params, qint64 start, qint64 end) {
    // Any other kind of value is replaced, and its content is lost.
    if (!params.isObject())
        params = JsonValue::makeObject();
    params.remove(QStringLiteral("start_date"));
    params.remove(QStringLiteral("end_date"));
    if (start > 0 && end > 0) {
        params.insert(QStringLiteral("start_date"), JsonValue(start));
        params.insert(QStringLiteral("end_date"), JsonValue(end));
    }
}
