#pragma once

#include <QString>

#include <exception>

// The one error type that crosses layers: a non-zero code and a user-facing message.
class MoException : public std::exception {
public:
    // `serviceAnswer`: the service itself refused, in its own envelope under a 2xx or 4xx status;
    // any other failure (a gateway's page, a 5xx, a broken transfer) did not come from it.
    MoException(int code, const QString &msg, bool serviceAnswer = false)
        : m_code(code), m_msg(msg), m_what(msg.toUtf8()), m_serviceAnswer(serviceAnswer) {}

    int code() const { return m_code; }
    const QString &msg() const { return m_msg; }
    bool isServiceAnswer() const { return m_serviceAnswer; }
    const char *what() const noexcept override { return m_what.constData(); }

    // Codes 1000..1007: the request may not have reached the server.
    bool isTransportFailure() const { return m_code >= 1000 && m_code <= 1007; }

private:
    int m_code;
    QString m_msg;
    QByteArray m_what;
    bool m_serviceAnswer = false;
};

// Text of any caught failure for a debug line: the MoException's message, else what() of a
// standard exception, else "unknown error".
inline QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const MoException &e) {
        return e.msg();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}
