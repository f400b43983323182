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
    case QNetworkReply::TimeoutError:
        return HttpClientError(sent ? Kind::ReceiveTimeout : Kind::ConnectTimeout);
    // No connection came about: the network or the address is the trouble.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return HttpClientError(Kind::ConnectionError, text);
    // A connection that broke. ContentReSendError: it closed before any reply and the body may
    // not be sent twice, so whether the server got it is unknown.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ContentReSendError:
        return wrapping(Kind::Unknown, std::make_exception_ptr(SocketError(text.toStdString())));
    // TLS trouble is no socket failure: it is classified as an unknown error.
    case QNetworkReply::SslHandshakeFailedError:
        return HttpClientError(Kind::BadCertificate, text);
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

}  // namespace net_utils
