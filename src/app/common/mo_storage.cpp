/*
 * Keeps preferences and session data in one QSettings INI file, which init() opens and the static
 * accessors share through s_store. Most values go straight to QSettings, but userinfo and token
 * pass through SecretProtector both ways, with s_unsaved holding a secret that could not be
 * sealed. Typed reads start from a QVariant and turn a missing or malformed value into a default
 * or nullopt. Accessors that go through store() throw MoStorageStateError before init() and after
 * close(), while those that test s_store first fall back quietly.
 */
#include "common/mo_storage.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <memory>

#include "common/secret_protector.h"

namespace {

// These key names are part of the file format: after a rename, values saved under the old name
// read as never set.
const QString kUserinfo = QStringLiteral("userinfo");
const QString kUserId = QStringLiteral("userid");
const QString kToken = QStringLiteral("token");
const QString kRefreshToken = QStringLiteral("refreshToken");
const QString kBookinfo = QStringLiteral("bookinfo");
const QString kBookId = QStringLiteral("bookid");
const QString kPhone = QStringLiteral("phone");
const QString kShowGuide = QStringLiteral("showGuide");
const QString kAppTheme = QStringLiteral("AppTheme");
const QString kLocale = QStringLiteral("locale");
const QString kFontScale = QStringLiteral("fontScale");
const QString kSellerAddSaleGuide = QStringLiteral("sellerAddSaleGuideShown");
const QString kBuyerAddSaleGuide = QStringLiteral("buyerAddSaleGuideShown");
const QString kBuyerListSwipeHint = QStringLiteral("buyerListSwipeHintShown");
const QString kGoodsListOftenHint = QStringLiteral("goodsListOftenHintShown");
const QString kGoodsListSwipeHint = QStringLiteral("goodsListSwipeHintShown");
const QString kMainScrollHint = QStringLiteral("mainScrollHintShown");
const QString kTapCardDetailHint = QStringLiteral("tapCardDetailHintShown");
const QString kTapTableRowDetailHint = QStringLiteral("tapTableRowDetailHintShown");
const QString kDismissedUpgradeVersion = QStringLiteral("dismissedAppUpgradeVersion");
const QString kHideHomeDebtAmount = QStringLiteral("hideHomeDebtAmount");
const QString kBatchExcelSheet = QStringLiteral("batchExcelSheet");
const QString kLastAddLocationUserId = QStringLiteral("lastAddLocationUserId");
const QString kLastAddLocationAt = QStringLiteral("lastAddLocationAt");

// Null means "not open". The object is owned here, so a reference obtained through store() or sp()
// is valid only until close().
std::unique_ptr<QSettings> s_store;
// Secrets that could not be protected: kept for this run only, never written in plain text.
QHash<QString, QString> s_unsaved;

QSettings &store() {
    if (!s_store)
        throw MoStorageStateError();
    return *s_store;
}

// The INI file gives every value back as text after a restart, so typed reads parse it.
bool readBool(const QString &key, bool defaultValue) {
    // An invalid QVariant means the key is absent, which is different from a stored false; only
    // absence selects the default.
    const QVariant v = store().value(key);
    return v.isValid() ? v.toBool() : defaultValue;
}

// A missing key and text that is no integer both give nullopt: "12" reads as 12, "abc" as nullopt.
std::optional<qint64> readInt(const QString &key) {
    const QVariant v = store().value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QString> readText(const QString &key) {
    const QVariant v = store().value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

// Leaves the value in one place only: sealed in the file, or plain in s_unsaved when sealing
// fails.
void writeSecret(const QString &key, const QString &value) {
    // readSecret() looks in s_unsaved before the file, so an entry left from an earlier failure
    // would hide the value sealed now.
    s_unsaved.remove(key);
    const QString sealed = SecretProtector::protect(value.toUtf8());
    // Empty text can only mean failure, because even an empty secret seals to text that begins
    // with the prefix.
    if (sealed.isEmpty()) {
        qDebug() << "MoStorage: value of" << key << "cannot be protected; kept in memory only";
        // The previous sealed value has to go too; otherwise it would come back after a restart,
        // when s_unsaved is empty.
        store().remove(key);
        s_unsaved.insert(key, value);
        return;
    }
    store().setValue(key, sealed);
}

// A secret may sit in memory or in the file, so both are cleared; removing only the file entry
// would leave an unsaved secret readable.
void removeKey(const QString &key) {
    s_unsaved.remove(key);
    store().remove(key);
}

// Looks in memory first, then in the file, where the prefix decides whether the text is unsealed
// or taken as plain.
std::optional<QString> readSecret(const QString &key) {
    QSettings &s = store();
    if (auto it = s_unsaved.constFind(key); it != s_unsaved.constEnd())
        return *it;
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    const QString stored = v.toString();
    if (SecretProtector::isProtected(stored)) {
        const auto plain = SecretProtector::unprotect(stored);
        if (!plain) {
            qDebug() << "MoStorage: stored value of" << key << "cannot be unprotected";
            // A value that cannot be opened reads as absent, but its stored text stays in the file
            // untouched.
            return std::nullopt;
        }
        return QString::fromUtf8(*plain);
    }
    // Left in plain text by an older version: protect it now (left as it was if that fails).
    const QString sealed = SecretProtector::protect(stored.toUtf8());
    if (!sealed.isEmpty())
        s.setValue(key, sealed);
    return stored;
}

// Takes the result of readText() or readSecret() directly: a missing value passes through
// silently, while text that is not an object, such as an array, is logged and dropped. The key
// serves only for the log line.
std::optional<JsonValue> readJsonObject(const std::optional<QString> &text, const QString &key) {
    if (!text)
        return std::nullopt;
    QString error;
    JsonValue json = JsonValue::parse(*text, &error);
    if (!json.isObject()) {
        qDebug() << "MoStorage: stored value of" << key << "is not a JSON object";
        return std::nullopt;
    }
    return json;
}

}  // namespace

MoStorageStateError::MoStorageStateError()
    : std::logic_error("MoStorage.init must be called before accessing storage.") {}

QString MoStorage::filePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + QLatin1String("/settings.ini");
}

void MoStorage::init() {
    // Replacing an open store would destroy the QSettings that references from sp() still point
    // at.
    if (s_store)
        return;
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    s_store = std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

bool MoStorage::isInitialized() { return s_store != nullptr; }

void MoStorage::close() {
    // Destroying the QSettings object writes out its pending changes.
    s_store.reset();
    s_unsaved.clear();
}

QSettings &MoStorage::sp() { return store(); }

// Unseals, parses and then builds the record; a failure in either of the first two steps reads the
// same as no user.
std::optional<UserInfo> MoStorage::userinfo() {
    const auto json = readJsonObject(readSecret(kUserinfo), kUserinfo);
    if (!json)
        return std::nullopt;
    return UserInfo::fromJson(*json);
}

// Spreads a user over three keys: the whole record sealed, the id in plain form and the token
// sealed. This lets userId() and token() answer without parsing the record.
void MoStorage::setUserinfo(const std::optional<UserInfo> &user) {
    // Throws before anything changes if the store is not open; removeKey() and writeSecret() alter
    // s_unsaved before they reach the store.
    store();
    if (!user) {
        removeKey(kUserinfo);
        removeKey(kUserId);
        removeKey(kToken);
        // Clearing the user drops this key as well, although the branch below writes no value for
        // it.
        removeKey(kRefreshToken);
        return;
    }
    writeSecret(kUserinfo, QString::fromUtf8(user->toJson().toJson()));
    store().setValue(kUserId, user->id);
    writeSecret(kToken, user->token);
}

std::optional<qint64> MoStorage::userId() { return readInt(kUserId); }

std::optional<QString> MoStorage::token() { return readSecret(kToken); }

// Depends on a readable user record, not on the token: a record that cannot be unsealed or parsed
// counts as not logged in.
bool MoStorage::isLogin() { return userinfo().has_value(); }

std::optional<BookInfo> MoStorage::bookInfo() {
    const auto json = readJsonObject(readText(kBookinfo), kBookinfo);
    if (!json)
        return std::nullopt;
    return BookInfo::fromJson(*json);
}

// Writes or removes the record and its id together, whereas setBookId() changes the id alone.
// Unlike the user record, the book is stored as plain JSON.
void MoStorage::setBookInfo(const std::optional<BookInfo> &book) {
    QSettings &s = store();
    if (!book) {
        s.remove(kBookinfo);
        s.remove(kBookId);
        return;
    }
    s.setValue(kBookinfo, QString::fromUtf8(book->toJson().toJson()));
    s.setValue(kBookId, book->id);
}

// 0 stands for "no book" and also covers a stored value that is not a number.
qint64 MoStorage::bookId() { return readInt(kBookId).value_or(0); }

void MoStorage::setBookId(qint64 id) { store().setValue(kBookId, id); }

QString MoStorage::phone() { return readText(kPhone).value_or(QString()); }

void MoStorage::setPhone(const QString &phone) { store().setValue(kPhone, phone); }

bool MoStorage::hasShowGuide() { return readBool(kShowGuide, false); }

void MoStorage::setHasShowGuide() { store().setValue(kShowGuide, true); }

// The match is exact and case-sensitive: "Dark" gives dark, while "dark", "System" or a missing
// value gives system.
ThemeMode MoStorage::themeMode() {
    const QString name = readText(kAppTheme).value_or(QString());
    if (name == QLatin1String("Dark"))
        return ThemeMode::dark;
    if (name == QLatin1String("Light"))
        return ThemeMode::light;
    return ThemeMode::system;
}

// Stores a name rather than the enum's number, so reordering ThemeMode does not change the meaning
// of saved files.
void MoStorage::setThemeMode(ThemeMode mode) { store().setValue(kAppTheme, _themeModeName(mode)); }

// themeMode() compares against these spellings, so the two methods must change together.
QString MoStorage::_themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("Light");
    case ThemeMode::dark: return QStringLiteral("Dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("System");
}

// Recognises just the bare codes "zh" and "en", each mapped to a fixed country; other text, even
// "en_US", gives nullopt like a missing key.
std::optional<QLocale> MoStorage::locale() {
    const QString code = readText(kLocale).value_or(QString());
    if (code == QLatin1String("zh"))
        return QLocale(QLocale::Chinese, QLocale::China);
    if (code == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return std::nullopt;
}

// Falls back to 1.0 when the key is missing or its text is no number; a parsed number is returned
// as stored, with no range applied.
double MoStorage::fontScale() {
    const QVariant v = store().value(kFontScale);
    bool ok = false;
    const double scale = v.toDouble(&ok);
    return v.isValid() && ok ? scale : 1.0;
}

void MoStorage::setFontScale(double scale) { store().setValue(kFontScale, scale); }

// Each getter and setter pair below shares one key, which reads false until the setter runs and
// true from then on, across restarts too.
bool MoStorage::hasShownSellerAddSaleGuide() { return readBool(kSellerAddSaleGuide, false); }
void MoStorage::setHasShownSellerAddSaleGuide() { store().setValue(kSellerAddSaleGuide, true); }
bool MoStorage::hasShownBuyerAddSaleGuide() { return readBool(kBuyerAddSaleGuide, false); }
void MoStorage::setHasShownBuyerAddSaleGuide() { store().setValue(kBuyerAddSaleGuide, true); }
bool MoStorage::hasShownBuyerListSwipeHint() { return readBool(kBuyerListSwipeHint, false); }
void MoStorage::setHasShownBuyerListSwipeHint() { store().setValue(kBuyerListSwipeHint, true); }
bool MoStorage::hasShownGoodsListOftenHint() { return readBool(kGoodsListOftenHint, false); }
void MoStorage::setHasShownGoodsListOftenHint() { store().setValue(kGoodsListOftenHint, true); }
bool MoStorage::hasShownGoodsListSwipeHint() { return readBool(kGoodsListSwipeHint, false); }
void MoStorage::setHasShownGoodsListSwipeHint() { store().setValue(kGoodsListSwipeHint, true); }
bool MoStorage::hasShownMainScrollHint() { return readBool(kMainScrollHint, false); }
void MoStorage::setHasShownMainScrollHint() { store().setValue(kMainScrollHint, true); }
bool MoStorage::hasShownTapCardDetailHint() { return readBool(kTapCardDetailHint, false); }
void MoStorage::setHasShownTapCardDetailHint() { store().setValue(kTapCardDetailHint, true); }
bool MoStorage::hasShownTapTableRowDetailHint() { return readBool(kTapTableRowDetailHint, false); }
void MoStorage::setHasShownTapTableRowDetailHint() { store().setValue(kTapTableRowDetailHint, true); }

QString MoStorage::dismissedAppUpgradeVersion() {
    // Tested here because readText() would reach store() and throw.
    if (!s_store)
        return QString();
    return readText(kDismissedUpgradeVersion).value_or(QString());
}

void MoStorage::setDismissedAppUpgradeVersion(const QString &version) {
    if (!s_store)
        return;
    // The getter returns an empty string for a missing key, so removal and an empty version read
    // back alike.
    if (version.isEmpty())
        s_store->remove(kDismissedUpgradeVersion);
    else
        s_store->setValue(kDismissedUpgradeVersion, version);
}

bool MoStorage::hideHomeDebtAmount() { return s_store ? readBool(kHideHomeDebtAmount, false) : false; }

void MoStorage::setHideHomeDebtAmount(bool hide) {
    if (s_store)
        s_store->setValue(kHideHomeDebtAmount, hide);
}

// The default here is true, unlike the other flags, and the value before init() has to agree with
// the one for a missing key.
bool MoStorage::batchExcelSheet() { return s_store ? readBool(kBatchExcelSheet, true) : true; }

void MoStorage::setBatchExcelSheet(bool sheet) {
    if (s_store)
        s_store->setValue(kBatchExcelSheet, sheet);
}

// 0 is returned alike for a closed store, a missing key and unreadable text.
qint64 MoStorage::lastAddLocationUserId() {
    return s_store ? readInt(kLastAddLocationUserId).value_or(0) : 0;
}

void MoStorage::setLastAddLocationUserId(qint64 userId) {
    if (s_store)
        s_store->setValue(kLastAddLocationUserId, userId);
}

qint64 MoStorage::lastAddLocationAt() { return s_store ? readInt(kLastAddLocationAt).value_or(0) : 0; }

void MoStorage::setLastAddLocationAt(qint64 msSinceEpoch) {
    if (s_store)
        s_store->setValue(kLastAddLocationAt, msSinceEpoch);
}

// The choice is remembered per account and book. A bookId below 1 is refused, which covers the 0
// that bookId() returns for no book.
std::optional<int> MoStorage::lastAddSaleType(qint64 bookId, qint64 accountId) {
    if (!s_store || bookId < 1)
        return std::nullopt;
    const QVariant v = s_store->value(_addSaleLastSaleTypeKey(accountId, bookId));
    bool ok = false;
    const int type = v.toInt(&ok);
    return v.isValid() && ok ? std::optional<int>(type) : std::nullopt;
}

void MoStorage::setLastAddSaleType(qint64 bookId, int saleType, qint64 accountId) {
    // For whole numbers this is the same limit as the getter's "below 1", so nothing is written
    // that could not be read back.
    if (!s_store || bookId <= 0)
        return;
    s_store->setValue(_addSaleLastSaleTypeKey(accountId, bookId), saleType);
}

// The account comes first in the key although the public methods take the book first: account 42
// with book 7 gives "addSaleLastSaleType_42_7". Swapping them would lose the saved choices.
QString MoStorage::_addSaleLastSaleTypeKey(qint64 accountId, qint64 bookId) {
    return QStringLiteral("addSaleLastSaleType_%1_%2").arg(accountId).arg(bookId);
}
