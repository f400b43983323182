/*
 * Turns secret bytes into storable text and back. protect() seals the bytes and wraps them as a
 * prefix plus Base64; unprotect() undoes both steps. On Windows the sealing is done by DPAPI;
 * elsewhere it is AES-256-GCM from a libcrypto loaded at run time, under a random key kept in a
 * file. Sealing may create that key file, while unsealing only reads it. Failures come back as an
 * empty string or nullopt, so callers must test the result.
 */
#include "common/secret_protector.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif
#else
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/library_functions.h"
#endif

namespace {

// Stored values are recognised by this prefix. If it changed, MoStorage would take values sealed
// earlier for plain text, return them as they are and seal them a second time.
constexpr char kPrefix[] = "enc1:";

// Sealed bytes can have any value, so Base64 makes them fit for a text setting.
QString mark(const QByteArray &sealed) {
    return QLatin1String(kPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> unmark(const QString &text) {
    if (!text.startsWith(QLatin1String(kPrefix)))
        return std::nullopt;
    // sizeof counts the terminating zero, so for "enc1:" it is 6, and 6 - 1 = 5 characters are
    // skipped.
    const QByteArray b64 = text.mid(int(sizeof(kPrefix)) - 1).toLatin1();
    // Without the abort flag Qt skips invalid characters, and damaged text would decode to
    // different bytes instead of failing here.
    auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

#ifdef Q_OS_WIN

// DPAPI without CRYPTPROTECT_LOCAL_MACHINE: only the same Windows user can open the value.
std::optional<QByteArray> seal(const QByteArray &plain) {
    // DATA_BLOB has only a non-const pointer, hence the cast; the call reads this buffer and does
    // not write to it.
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.constData()))};
    DATA_BLOB out{0, nullptr};
    // With UI forbidden, a call that would need a prompt fails instead of showing one.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    // DPAPI allocates the output buffer, so it is copied first and then released with LocalFree.
    QByteArray sealed(reinterpret_cast<const char *>(out.pbData), qsizetype(out.cbData));
    LocalFree(out.pbData);
    return sealed;
}

std::optional<QByteArray> unseal(const QByteArray &sealed) {
    DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.constData()))};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray plain(reinterpret_cast<const char *>(out.pbData), qsizetype(out.cbData));
    // This buffer holds the plain secret, so it is overwritten before it goes back to the heap;
    // the sealed output in seal() needs no such step.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

#else

// These three sizes fix both the key file's length and the sealed layout of nonce, ciphertext,
// tag. Changing one makes existing values unreadable.
constexpr int kKeySize = SecretProtector::kKeySize;
constexpr int kNonceSize = SecretProtector::kNonceSize;
constexpr int kTagSize = SecretProtector::kTagSize;

// libcrypto, opened with the first secret sealed or read: the program's first frame does not wait
// for the library to load. Null when it cannot be opened; every seal and unseal then fails.
struct LibCrypto {
    // Each pointer takes its type from the OpenSSL header through decltype, which names the
    // function without calling it or needing it at link time.
    decltype(&::OPENSSL_cleanse) OPENSSL_cleanse;
    decltype(&::RAND_bytes) RAND_bytes;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;
};

// The static is initialised once, even with several threads calling. A failure is remembered as
// well, so loading is not tried again in this run.
const LibCrypto *libCrypto() {
    static const std::optional<LibCrypto> api = []() -> std::optional<LibCrypto> {
        // The pointers outlive this local object because QLibrary's destructor does not unload the
        // library; only an explicit unload() would.
        QLibrary lib(QStringLiteral(MIROLTA_LIBCRYPTO));
        if (!lib.load()) {
            qDebug() << "SecretProtector: libcrypto cannot be loaded";
            return std::nullopt;
        }
        LibCrypto c{};
        LibraryFunctions fns(lib);
        fns.get(c.OPENSSL_cleanse, "OPENSSL_cleanse");
        fns.get(c.RAND_bytes, "RAND_bytes");
        fns.get(c.EVP_CIPHER_CTX_new, "EVP_CIPHER_CTX_new");
        fns.get(c.EVP_CIPHER_CTX_free, "EVP_CIPHER_CTX_free");
        fns.get(c.EVP_CIPHER_CTX_ctrl, "EVP_CIPHER_CTX_ctrl");
        fns.get(c.EVP_aes_256_gcm, "EVP_aes_256_gcm");
        fns.get(c.EVP_EncryptInit_ex, "EVP_EncryptInit_ex");
        fns.get(c.EVP_EncryptUpdate, "EVP_EncryptUpdate");
        fns.get(c.EVP_EncryptFinal_ex, "EVP_EncryptFinal_ex");
        fns.get(c.EVP_DecryptInit_ex, "EVP_DecryptInit_ex");
        fns.get(c.EVP_DecryptUpdate, "EVP_DecryptUpdate");
        fns.get(c.EVP_DecryptFinal_ex, "EVP_DecryptFinal_ex");
        // One missing function rejects the whole table, so code holding a LibCrypto pointer need
        // not test the individual entries.
        if (!fns.ok()) {
            qDebug() << "SecretProtector: libcrypto lacks a needed function";
            return std::nullopt;
        }
        return c;
    }();
    return api ? &*api : nullptr;
}

// An ordinary memset before memory is released may be optimised away. OPENSSL_cleanse is made to
// survive that, and the volatile loop does the same job when the library is not available.
void wipe(void *data, size_t size) {
    if (const LibCrypto *lc = libCrypto()) {
        lc->OPENSSL_cleanse(data, size);
        return;
    }
    volatile unsigned char *p = static_cast<unsigned char *>(data);
    while (size--) *p++ = 0;
}

// Wipes the key from memory when it goes out of scope.
struct Key {
    unsigned char bytes[kKeySize];
    Key() = default;
    // Copying is disabled so that the key does not spread to further places in memory.
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() { wipe(bytes, sizeof(bytes)); }
};

// The distinction matters to loadKey(): Missing and Unusable permit making a new key, while Failed
// does not, since a good key may still be there.
enum class KeyRead { Ok, Missing, Unusable, Failed };

KeyRead readKey(const QByteArray &path, Key &key) {
    // O_NOFOLLOW refuses a symbolic link at the final path component, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return KeyRead::Missing;
        // ELOOP reports such a link, which counts as the wrong kind of file; other errors, such as
        // denied permission, leave the existing file in place.
        return errno == ELOOP ? KeyRead::Unusable : KeyRead::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return KeyRead::Failed;
    }
    // The check uses the open descriptor, so it describes the very file that is read below, even
    // if the path is replaced meanwhile.
    if (!S_ISREG(st.st_mode) || st.st_size != kKeySize) {
        ::close(fd);
        return KeyRead::Unusable;
    }
    ssize_t got = 0;
    // read() may deliver fewer bytes than asked: if 20 of 32 arrive, the next call asks for the
    // other 12. An interrupted call is repeated, and end of file ends the loop.
    while (got < kKeySize) {
        const ssize_t n = ::read(fd, key.bytes + got, size_t(kKeySize - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return got == kKeySize ? KeyRead::Ok : KeyRead::Unusable;
}

// Creates the file with owner-only permissions from the start; O_EXCL so a file (or link) that
// appeared meanwhile is never overwritten.
bool createKey(const QByteArray &path, Key &key) {
    const LibCrypto *lc = libCrypto();
    // The key is generated before the file is opened, so a failing random source leaves no file
    // behind.
    if (!lc || lc->RAND_bytes(key.bytes, kKeySize) != 1)
        return false;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ssize_t put = 0;
    while (put < kKeySize) {
        const ssize_t n = ::write(fd, key.bytes + put, size_t(kKeySize - put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        put += n;
    }
    // The key must reach the disk before a value is sealed with it; if it were lost in a power
    // cut, that value could not be opened again.
    const bool ok = put == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written key file would be found Unusable by the next readKey(), so it is removed at
    // once.
    if (!ok)
        ::unlink(path.constData());
    return ok;
}

// Loads the key. With `create`, a missing key or one of the wrong size or kind is (re)made; values
// sealed with a replaced key then read as absent.
bool loadKey(Key &key, bool create) {
    const QString path = SecretProtector::keyFilePath();
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // The second round serves the case where createKey() finds that a file has appeared since
    // readKey() reported none.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (readKey(native, key)) {
        case KeyRead::Ok:
            return true;
        case KeyRead::Failed:
            qDebug() << "SecretProtector: key file cannot be read";
            return false;
        case KeyRead::Unusable:
            if (!create)
                return false;
            qDebug() << "SecretProtector: key file is unusable, making a new one";
            // ENOENT is accepted because the file being gone already is the wanted outcome.
            if (::unlink(native.constData()) != 0 && errno != ENOENT)
                return false;
            break;
        case KeyRead::Missing:
            if (!create)
                return false;
            break;
        }
        // The app-data folder may not exist yet when the first secret is sealed.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (createKey(native, key))
            return true;
        if (errno != EEXIST)  // another instance may just have made it: read that one
            break;
    }
    qDebug() << "SecretProtector: key file cannot be created";
    return false;
}

// Frees the context on each of the early returns in seal() and unseal(). ctx is null if allocation
// failed, so users test it first; freeing null does nothing.
struct CipherCtx {
    explicit CipherCtx(const LibCrypto *lc) : lc(lc), ctx(lc->EVP_CIPHER_CTX_new()) {}
    ~CipherCtx() { lc->EVP_CIPHER_CTX_free(ctx); }
    const LibCrypto *lc;
    EVP_CIPHER_CTX *ctx;
};

std::optional<QByteArray> seal(const QByteArray &plain) {
    const LibCrypto *lc = libCrypto();
    if (!lc)
        return std::nullopt;
    Key key;
    if (!loadKey(key, true))
        return std::nullopt;
    // One buffer holds nonce, ciphertext and tag in that order. GCM adds no padding, so a 20-byte
    // secret has a 20-byte ciphertext.
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    auto *body = nonce + kNonceSize;
    // A nonce must not repeat under the same key in GCM, so each call draws a new one; sealing the
    // same text twice therefore gives different results.
    if (lc->RAND_bytes(nonce, kNonceSize) != 1)
        return std::nullopt;
    CipherCtx c(lc);
    int len = 0;
    // The order matters: choose the cipher, set the nonce length, and only then pass the key and
    // nonce, which are read using that length.
    if (!c.ctx || lc->EVP_EncryptInit_ex(c.ctx, lc->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || lc->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || lc->EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) != 1)
        return std::nullopt;
    int written = 0;
    // An empty secret skips this step and seals to just a nonce and a tag.
    if (!plain.isEmpty()) {
        if (lc->EVP_EncryptUpdate(c.ctx, body, &len,
                              reinterpret_cast<const unsigned char *>(plain.constData()),
                              int(plain.size())) != 1)
            return std::nullopt;
        written = len;
    }
    // Finishing adds no bytes in GCM, but it completes the tag, which can be fetched only
    // afterwards.
    if (lc->EVP_EncryptFinal_ex(c.ctx, body + written, &len) != 1)
        return std::nullopt;
    written += len;
    if (written != plain.size()
        || lc->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + written) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> unseal(const QByteArray &sealed) {
    // Anything shorter cannot hold a nonce and a tag and would make bodyLen negative; exactly this
    // size is a sealed empty secret.
    if (sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const LibCrypto *lc = libCrypto();
    if (!lc)
        return std::nullopt;
    Key key;
    // A newly made key could not open an existing value, so a missing key is a failure here.
    if (!loadKey(key, false))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const auto *body = nonce + kNonceSize;
    const int bodyLen = int(sealed.size()) - kNonceSize - kTagSize;
    // The control call below takes a non-const pointer, so the tag gets a buffer of its own.
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(bodyLen, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    CipherCtx c(lc);
    int len = 0;
    if (!c.ctx || lc->EVP_DecryptInit_ex(c.ctx, lc->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || lc->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || lc->EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) != 1)
        return std::nullopt;
    int written = 0;
    if (bodyLen > 0) {
        if (lc->EVP_DecryptUpdate(c.ctx, out, &len, body, bodyLen) != 1)
            return std::nullopt;
        written = len;
    }
    // The expected tag has to be set before the final call, which compares it. Until that succeeds
    // the bytes in plain are unverified and must not be returned.
    if (lc->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || lc->EVP_DecryptFinal_ex(c.ctx, out + written, &len) != 1) {
        // Bytes that failed the check are overwritten before their buffer is released.
        lc->OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

#endif

}  // namespace

QString SecretProtector::protect(const QByteArray &plain) {
    const auto sealed = seal(plain);
    return sealed ? mark(*sealed) : QString();
}

std::optional<QByteArray> SecretProtector::unprotect(const QString &text) {
    const auto sealed = unmark(text);
    if (!sealed)
        return std::nullopt;
    return unseal(*sealed);
}

// Looks at the prefix alone: damaged text, or text sealed under another key, still counts as
// protected and fails only in unprotect().
bool SecretProtector::isProtected(const QString &text) {
    return text.startsWith(QLatin1String(kPrefix));
}

QString SecretProtector::keyFilePath() {
#ifdef Q_OS_WIN
    // DPAPI manages its own keys, so there is no key file on Windows.
    return QString();
#else
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without this test an unknown folder would turn into "/store.key" at the file system root;
    // loadKey() gives up on the empty path instead.
    if (dir.isEmpty())
        return QString();
    return dir + QLatin1String("/store.key");
#endif
}
