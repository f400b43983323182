#include "net/transport_error.h"

namespace net_utils {

HttpClientError transportErrorOf(QNetworkReply::NetworkError error, const QString &text, bool sent) {
    using Kind = HttpClientError::Kind;
    const auto wrapping = [&text](Kind kind, std::exception_ptr inner) {
        HttpClientError e(kind, text);
        e.inner = std::move(inner);
        return e;
    };
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpClientError(Kind::Cancel);
    // No connection came about, so nothing of the request went out.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return HttpClientError(Kind::ConnectionError, text);
    default:
        break;
    }
    // Before the whole request went out the server cannot have acted on it: a plain failure.
    if (!sent)
        return error == QNetworkReply::TimeoutError ? HttpClientError(Kind::ConnectTimeout)
                                                    : HttpClientError(Kind::ConnectionError, text);
    // After it the server may have stored it: every failure leaves the outcome unknown.
    switch (error) {
    case QNetworkReply::TimeoutError:
        return HttpClientError(Kind::ReceiveTimeout);
    // A connection that broke. ContentReSendError: it closed before any reply and the body may
    // not be sent twice.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return wrapping(Kind::Unknown, std::make_exception_ptr(SocketError(text.toStdString())));
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return wrapping(Kind::Unknown, std::make_exception_ptr(HttpProtocolError(text.toStdString())));
    default:
        return HttpClientError(Kind::Unknown, text);
    }
}

HttpClientError connectTimeoutOf(bool sent) {
    return HttpClientError(sent ? HttpClientError::Kind::ReceiveTimeout : HttpClientError::Kind::ConnectTimeout);
}

}  // namespace net_utils
