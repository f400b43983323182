#pragma once

#include <QNetworkReply>
#include <QString>

#include "net/error_handle.h"

namespace net_utils {

// The client error of a reply that failed without a usable response; `sent` tells whether the
// request had been written out (a time-out then is the receive one). Our own timers and the
// cancel token are decided before this.
HttpClientError transportErrorOf(QNetworkReply::NetworkError error, const QString &text, bool sent);

}  // namespace net_utils
