#pragma once

#include <QString>

// A first load that failed: what failed (the holder's failure text, e.g. "获取数据失败") and the
// server's or the transport's message (may be blank).
struct LoadFailure {
    QString title;
    QString message;

    friend bool operator==(const LoadFailure &, const LoadFailure &) = default;
};
