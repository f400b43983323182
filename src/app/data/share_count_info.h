#pragma once

#include <QString>

#include "common/json_value.h"

// The sharing prompt the server returns from "share_count"; every key is read leniently.
struct ShareCountInfo {
    qint64 count = 0;
    QString title;
    QString msg;
    qint64 interval_days = 0;

    static ShareCountInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;

    friend bool operator==(const ShareCountInfo &, const ShareCountInfo &) = default;
};

// The reply of a sharing report: one message.
struct ShareReportResult {
    QString msg;

    static ShareReportResult fromJson(const JsonValue &json);
    JsonValue toJson() const;

    friend bool operator==(const ShareReportResult &, const ShareReportResult &) = default;
};
