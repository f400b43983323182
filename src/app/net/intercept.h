#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "net/http_types.h"

// Adds the identification headers and the request signature to every request.
class AuthInterceptor : public RequestInterceptor {
public:
    // Where the header values come from; the default reads the store, device and build settings.
    struct Sources {
        std::function<std::optional<QString>()> token;
        std::function<qint64()> bookId;
        std::function<std::optional<QString>()> deviceModel;
        std::function<std::optional<QString>()> systemVersion;
        std::function<std::optional<QString>()> deviceId;
        std::function<std::optional<QString>()> appVersionName;
        std::function<QString()> apiKey;
        std::function<QString()> signingKey;
    };
    static Sources defaultSources();

    AuthInterceptor() : AuthInterceptor(defaultSources()) {}
    explicit AuthInterceptor(Sources sources) : m_sources(std::move(sources)) {}

    void onRequest(OutgoingRequest &request) override;

    using SigningMap = QList<std::pair<QString, QString>>;
    // key=value pairs sorted by UTF-16 code units, joined by "&", then "&sign-key=" + key.
    // The result holds the signing key: it must never be logged.
    static QString canonicalText(SigningMap map, const QString &signingKey);
    static QString sign(const SigningMap &map, const QString &signingKey);

private:
    Sources m_sources;
};

// Passes requests, responses and errors on unchanged.
class OperationLogInterceptor : public RequestInterceptor {};
