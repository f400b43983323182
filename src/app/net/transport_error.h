#pragma once

#include <QNetworkReply>
#include <QString>

#include "net/error_handle.h"

namespace net_utils {

// The client error of a reply that failed without a usable response; `sent` tells whether the
// whole request had been written out, so the server may have acted on it: every failure after
// that has an unknown outcome, every failure before it is a plain one. Our own timers and the
// cancel token are decided before this.
HttpClientError transportErrorOf(QNetworkReply::NetworkError error, const QString &text, bool sent);

// The connect timer ran out: a plain connect time-out while nothing went out, else the outcome is
// unknown as after any failure once the request was written.
HttpClientError connectTimeoutOf(bool sent);

}  // namespace net_utils
