/*
 * Rebuilds a request's headers and signs the request. onRequest gathers the identification values
 * both as headers and in a signing map, adds query parameters, body fields and the session to the
 * map alone, then merges in the caller's headers and appends `sign`. The signature is the MD5 of
 * the map's canonical text, so a change to what enters the map or to its order changes the
 * signature.
 */
#include "net/intercept.h"

#include <algorithm>

#include "common/build_settings.h"
#include "common/mo_storage.h"
#include "net/net_utils.h"
#include "util/device.h"
#include "util/version_utils.h"

namespace {

// Keeps keys unique, compared case-sensitively, with the last value winning. Sorting by key alone
// in canonicalText therefore meets no ties.
void put(AuthInterceptor::SigningMap &map, const QString &key, const QString &value) {
    for (auto &entry : map) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    map.append({key, value});
}

// Turns an empty device value into none, so that onRequest neither sends nor signs that header.
std::optional<QString> known(const QString &value) {
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

}  // namespace

AuthInterceptor::Sources AuthInterceptor::defaultSources() {
    Sources s;
    s.token = []() -> std::optional<QString> {
        // Until the store is initialised the token is left out, and the book id below is 0.
        if (!MoStorage::isInitialized())
            return std::nullopt;
        return MoStorage::token();
    };
    s.bookId = []() -> qint64 { return MoStorage::isInitialized() ? MoStorage::bookId() : 0; };
    s.deviceModel = [] { return known(Device::deviceModel()); };
    s.systemVersion = [] { return known(Device::systemVer()); };
    s.deviceId = [] { return Device::deviceId(); };
    s.appVersionName = [] { return VersionUtils::appVerName(); };
    s.apiKey = [] { return BuildSettings::apiKey(); };
    s.signingKey = [] { return BuildSettings::signingKey(); };
    return s;
}

void AuthInterceptor::onRequest(OutgoingRequest &request) {
    HeaderList headers;
    SigningMap map;
    // Adding to both lists in one step keeps each identification header and its signed value the
    // same.
    auto add = [&](const QString &name, const QString &value) {
        headers.append({name, value});
        put(map, name, value);
    };

    const std::optional<QString> token = m_sources.token ? m_sources.token() : std::nullopt;
    if (token && !token->isEmpty())
        add(QStringLiteral("token"), *token);
    // apiKey and signingKey are called without a check, unlike the other sources, so custom
    // Sources must set both; calling an empty std::function throws.
    add(QStringLiteral("app-key"), m_sources.apiKey());
    add(QStringLiteral("book-id"), QString::number(m_sources.bookId ? m_sources.bookId() : 0));
    const std::pair<const char *, std::function<std::optional<QString>()>> optionalHeaders[] = {
        {"device-model", m_sources.deviceModel},
        {"system-version", m_sources.systemVersion},
        {"device-id", m_sources.deviceId},
        {"app-version-name", m_sources.appVersionName},
    };
    for (const auto &[name, source] : optionalHeaders) {
        if (!source)
            continue;
        if (const auto value = source())
            add(QString::fromLatin1(name), *value);
    }

    for (const auto &[key, value] : request.queryParameters.toObject())
        if (!value.isNull())
            put(map, key, value.toSignText());

    // Body fields go in after the query, so on an equal key the body's value is signed: query id=a
    // with body id=b leaves id=b. Null values are left out.
    if (const auto *body = std::get_if<JsonValue>(&request.body)) {
        for (const auto &[key, value] : body->toObject())
            if (!value.isNull())
                put(map, key, value.toSignText());
    } else if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        // File parts stay out of the signature; only the text fields of a form are signed.
        for (const FormField &f : form->fields)
            if (!f.isFile())
                put(map, f.name, f.value);
    }

    // Read from the caller's headers before they are replaced at the end. It is the only one of
    // them that is signed, and it overrides a parameter named "session".
    const QString session = headerValue(request.headers, QStringLiteral("session"));
    if (!session.isEmpty())
        put(map, QStringLiteral("session"), session);

    // Identification headers first, then the caller's own (such as "session"), then the signature.
    for (const auto &h : request.headers) {
        // `headers` grows during this loop, so the check also drops a repeated name among the
        // caller's own headers; the first one stays. A caller's "sign" is skipped because the
        // computed one follows.
        const bool ours = std::any_of(headers.cbegin(), headers.cend(),
                                      [&](const auto &o) { return o.first.compare(h.first, Qt::CaseInsensitive) == 0; });
        if (!ours && h.first.compare(QStringLiteral("sign"), Qt::CaseInsensitive) != 0)
            headers.append(h);
    }
    headers.append({QStringLiteral("sign"), sign(map, m_sources.signingKey())});
    request.headers = headers;
}

// The map is taken by value because it is sorted here. Pairs b=2 and a=1 with key K give
// "a=1&b=2&sign-key=K"; an empty map gives "sign-key=K" with no leading "&".
QString AuthInterceptor::canonicalText(SigningMap map, const QString &signingKey) {
    std::sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString text;
    for (const auto &[key, value] : map) {
        if (!text.isEmpty())
            text += u'&';
        text += key;
        text += u'=';
        text += value;
    }
    if (!text.isEmpty())
        text += u'&';
    text += QStringLiteral("sign-key=");
    text += signingKey;
    return text;
}

QString AuthInterceptor::sign(const SigningMap &map, const QString &signingKey) {
    return net_utils::generateMd5(canonicalText(map, signingKey));
}
