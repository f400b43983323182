#pragma once

#include <QtGlobal>

class JsonValue;

// The kind of time range chosen in a time filter; the order is used as an index.
enum class TimeFilterType { all, day, month, year, custom };

// Writes the period into request parameters (an object): `start_date` and `end_date` are removed,
// then both set (Unix seconds) only when both values are above 0, so (0, 0) means all time.
void applyTimeFilterParams(JsonValue &params, qint64 start, qint64 end);
