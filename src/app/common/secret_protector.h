#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protects secrets (token, account record with its lock code) before they go into the local store.
// Windows: DPAPI with the current user's scope. Elsewhere: AES-256-GCM with a random per-user key
// kept in a 0600 file of the app-data folder. A protected value is "enc1:" + base64 of the sealed
// bytes, so a plain value left by an older version can be told apart.
class SecretProtector {
public:
    // The marked, protected text; empty when protection is not possible (no key, OS failure).
    static QString protect(const QByteArray &plain);
    // The plain bytes; none when the text is not a protected value or cannot be opened
    // (key lost or replaced, value tampered with).
    static std::optional<QByteArray> unprotect(const QString &text);
    // True when the text carries the mark of a protected value.
    static bool isProtected(const QString &text);

    // Where the key file lives (AES variant only; empty on Windows).
    static QString keyFilePath();

    static constexpr int kKeySize = 32;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
};
