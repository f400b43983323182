/*
 * Helpers for putting a request together: method names, header lists and multipart forms. Header
 * names are compared without regard to case, and both lookup and replacement act on the first
 * match, so headerValue finds what setHeader wrote.
 */
#include "net/http_types.h"

RequestArgs::RequestArgs() = default;
RequestArgs::RequestArgs(const RequestArgs &other) = default;
RequestArgs::RequestArgs(RequestArgs &&other) noexcept = default;
RequestArgs &RequestArgs::operator=(const RequestArgs &other) = default;
RequestArgs &RequestArgs::operator=(RequestArgs &&other) noexcept = default;
RequestArgs::~RequestArgs() = default;

QString methodText(Method m) {
    switch (m) {
    case Method::Get: return QStringLiteral("GET");
    case Method::Post: return QStringLiteral("POST");
    case Method::Put: return QStringLiteral("PUT");
    case Method::Patch: return QStringLiteral("PATCH");
    case Method::Delete: return QStringLiteral("DELETE");
    case Method::Head: return QStringLiteral("HEAD");
    }
    // Reached only by a value outside the enum, since the switch covers its six methods.
    return QStringLiteral("GET");
}

QString headerValue(const HeaderList &headers, const QString &name) {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

void setHeader(HeaderList &headers, const QString &name, const QString &value) {
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value changes: setting "Session" over "session" keeps the old spelling and
            // position.
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

MultipartForm &MultipartForm::addText(const QString &name, const QString &value) {
    fields.append(FormField{name, value, std::nullopt, {}, {}});
    return *this;
}

MultipartForm &MultipartForm::addFile(const QString &name, const QByteArray &bytes, const QString &fileName,
                                      const QString &contentType) {
    // `file` is set even for zero bytes, so an empty file still counts as a file part in isFile().
    fields.append(FormField{name, {}, bytes, fileName, contentType});
    return *this;
}
