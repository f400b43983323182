/*
 * Reads and writes the two sharing replies through one field table per struct, so fromJson() and
 * toJson() cover the same members and a new member must be added to its table.
 */
#include "data/share_count_info.h"

#include "common/json_fields.h"

namespace {

constexpr auto kCountFields = JSON_FIELDS(ShareCountInfo, count, title, msg, interval_days);
constexpr auto kReportFields = JSON_FIELDS(ShareReportResult, msg);

}  // namespace

ShareCountInfo ShareCountInfo::fromJson(const JsonValue &json) { return kCountFields.read(json); }

JsonValue ShareCountInfo::toJson() const { return kCountFields.write(*this); }

ShareReportResult ShareReportResult::fromJson(const JsonValue &json) { return kReportFields.read(json); }

JsonValue ShareReportResult::toJson() const { return kReportFields.write(*this); }
