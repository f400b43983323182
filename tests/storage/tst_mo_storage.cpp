/*
 * Checks the application's persistent settings store: defaults, access before opening, what the
 * setters write, reading back after reopening, and protection of the account record and token.
 * MoStorage works through static functions on one shared store, so each test closes it, gets a
 * fresh TestStore and opens it again. Tests write through the setters and read through the
 * getters, or go to the underlying settings to see exact keys and plant values no setter would
 * write. The protection tests also look at the bytes of the file itself.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest/QTest>

#include <functional>
#include <optional>

#include "common/mo_storage.h"
#include "common/secret_protector.h"
#include "support/test_env.h"
#include "support/test_hooks.h"

using Access = std::function<void()>;
using Flag = std::function<bool()>;
// Data columns travel through QMetaType, so these declarations let QTest::addColumn() and QFETCH
// carry the two function types and the enum.
Q_DECLARE_METATYPE(Access)
Q_DECLARE_METATYPE(Flag)
Q_DECLARE_METATYPE(ThemeMode)

namespace {

// beforeInit() compares this with the exception text as a whole, so rewording the message means
// changing it here too.
const char kStateError[] = "MoStorage.init must be called before accessing storage.";

// The token and lock password are distinctive on purpose: the protection tests search the raw file
// for them, and a common string could turn up by chance.
UserInfo sampleUser() {
    UserInfo u;
    u.id = 12;
    u.name = QStringLiteral("李四");
    u.mobile = QStringLiteral("13800001111");
    u.user_type = 1;
    u.book_id = 34;
    u.token = QStringLiteral("TOKEN-7f3a9c1e55d04b2e");
    u.lock_pwd = QStringLiteral("975312");
    u.is_admin = 1;
    u.balance = 20;
    return u;
}

// The id 34 matters, since bookSetAndNone() expects it back from bookId().
BookInfo sampleBook() {
    BookInfo b;
    b.id = 34;
    b.twz_name = QStringLiteral("三号摊位");
    b.is_penny = 1;
    b.ml_amount = QStringLiteral("50");
    b.cg_name_3 = QStringLiteral("运费");
    return b;
}

QByteArray rawStoreFile() {
    // QSettings holds writes back for a while; without the sync the file could lack what the test
    // has just set.
    MoStorage::sp().sync();
    QFile f(MoStorage::filePath());
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // Returns the bytes as stored, with no decoding, so a plain-text value can be found by a
    // simple search.
    return f.readAll();
}

}  // namespace

// The shared static store makes closing and reopening around each test a must; otherwise keys
// written by one would show up in the next.
class TestMoStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Close first, then replace the TestStore, then open: the storage must not stay open
        // across the swap, and opening last makes it start in the fresh store.
        MoStorage::closeForTesting();
        m_store.emplace();
        MoStorage::init();
    }
    void cleanup() {
        // The reverse of init(): the storage closes before the store beneath it is dropped. A test
        // that has closed it already may do so again.
        MoStorage::closeForTesting();
        m_store.reset();
    }

    // Three kinds of answer for a missing key: a plain default such as 0 or 1.0, an empty optional
    // where absence has to be told apart from a value, and false for the hints.
    void freshStoreReadsDefaults() {
        QCOMPARE(MoStorage::bookId(), qint64(0));
        QCOMPARE(MoStorage::phone(), QString());
        QCOMPARE(MoStorage::fontScale(), 1.0);
        QCOMPARE(MoStorage::themeMode(), ThemeMode::system);
        QVERIFY(!MoStorage::locale().has_value());
        QVERIFY(!MoStorage::userinfo().has_value());
        QVERIFY(!MoStorage::userId().has_value());
        QVERIFY(!MoStorage::token().has_value());
        QVERIFY(!MoStorage::bookInfo().has_value());
        QVERIFY(!MoStorage::isLogin());
        QVERIFY(!MoStorage::hasShowGuide());
        QVERIFY(!MoStorage::hasShownSellerAddSaleGuide());
        QVERIFY(!MoStorage::hasShownBuyerAddSaleGuide());
        QVERIFY(!MoStorage::hasShownBuyerListSwipeHint());
        QVERIFY(!MoStorage::hasShownGoodsListOftenHint());
        QVERIFY(!MoStorage::hasShownGoodsListSwipeHint());
        QVERIFY(!MoStorage::hasShownMainScrollHint());
        QVERIFY(!MoStorage::hasShownTapCardDetailHint());
        QVERIFY(!MoStorage::hasShownTapTableRowDetailHint());
        QCOMPARE(MoStorage::dismissedAppUpgradeVersion(), QString());
        QVERIFY(!MoStorage::hideHomeDebtAmount());
        // Defaults to true, unlike the other flags here, so a missing key and a stored false mean
        // different things.
        QVERIFY(MoStorage::batchExcelSheet());
        QCOMPARE(MoStorage::lastAddLocationUserId(), qint64(0));
        QCOMPARE(MoStorage::lastAddLocationAt(), qint64(0));
        // The book id comes first and the user id second; the stored key has them the other way
        // round.
        QVERIFY(!MoStorage::lastAddSaleType(34, 12).has_value());
    }

    // Two groups of accessors: those marked true must throw while the store is closed, those
    // marked false must give their default or do nothing. A new accessor belongs in one of them.
    void beforeInit_data() {
        QTest::addColumn<Access>("access");
        QTest::addColumn<bool>("raises");
        // Taking the lambda as an Access parameter turns it into the column's type; streamed
        // directly, it would not match the column.
        auto row = [](const char *name, Access a, bool raises) { QTest::newRow(name) << a << raises; };
        row("sp", [] { MoStorage::sp(); }, true);
        row("userinfo", [] { MoStorage::userinfo(); }, true);
        row("setUserinfo", [] { MoStorage::setUserinfo(sampleUser()); }, true);
        // Clearing the account needs an open store just as much as writing one does.
        row("setUserinfo none", [] { MoStorage::setUserinfo(std::nullopt); }, true);
        row("userId", [] { MoStorage::userId(); }, true);
        row("token", [] { MoStorage::token(); }, true);
        row("isLogin", [] { MoStorage::isLogin(); }, true);
        row("bookInfo", [] { MoStorage::bookInfo(); }, true);
        row("setBookInfo", [] { MoStorage::setBookInfo(sampleBook()); }, true);
        row("bookId", [] { MoStorage::bookId(); }, true);
        row("setBookId", [] { MoStorage::setBookId(3); }, true);
        row("phone", [] { MoStorage::phone(); }, true);
        row("setPhone", [] { MoStorage::setPhone(QStringLiteral("1")); }, true);
        row("hasShowGuide", [] { MoStorage::hasShowGuide(); }, true);
        row("setHasShowGuide", [] { MoStorage::setHasShowGuide(); }, true);
        row("themeMode", [] { MoStorage::themeMode(); }, true);
        row("setThemeMode", [] { MoStorage::setThemeMode(ThemeMode::dark); }, true);
        row("locale", [] { MoStorage::locale(); }, true);
        row("fontScale", [] { MoStorage::fontScale(); }, true);
        row("setFontScale", [] { MoStorage::setFontScale(1.24); }, true);
        row("seller guide", [] { MoStorage::hasShownSellerAddSaleGuide(); }, true);
        row("set seller guide", [] { MoStorage::setHasShownSellerAddSaleGuide(); }, true);
        row("buyer guide", [] { MoStorage::hasShownBuyerAddSaleGuide(); }, true);
        row("set buyer guide", [] { MoStorage::setHasShownBuyerAddSaleGuide(); }, true);
        row("buyer swipe", [] { MoStorage::hasShownBuyerListSwipeHint(); }, true);
        row("set buyer swipe", [] { MoStorage::setHasShownBuyerListSwipeHint(); }, true);
        row("goods often", [] { MoStorage::hasShownGoodsListOftenHint(); }, true);
        row("set goods often", [] { MoStorage::setHasShownGoodsListOftenHint(); }, true);
        row("goods swipe", [] { MoStorage::hasShownGoodsListSwipeHint(); }, true);
        row("set goods swipe", [] { MoStorage::setHasShownGoodsListSwipeHint(); }, true);
        row("main scroll", [] { MoStorage::hasShownMainScrollHint(); }, true);
        row("set main scroll", [] { MoStorage::setHasShownMainScrollHint(); }, true);
        row("tap card", [] { MoStorage::hasShownTapCardDetailHint(); }, true);
        row("set tap card", [] { MoStorage::setHasShownTapCardDetailHint(); }, true);
        row("tap row", [] { MoStorage::hasShownTapTableRowDetailHint(); }, true);
        row("set tap row", [] { MoStorage::setHasShownTapTableRowDetailHint(); }, true);
        // From here on nothing throws. The getters check their default inside the lambda, because
        // beforeInit() merely calls it.
        row("dismissed version", [] { QCOMPARE(MoStorage::dismissedAppUpgradeVersion(), QString()); }, false);
        row("set dismissed version", [] { MoStorage::setDismissedAppUpgradeVersion(QStringLiteral("2.1.0")); }, false);
        row("hide amounts", [] { QCOMPARE(MoStorage::hideHomeDebtAmount(), false); }, false);
        row("set hide amounts", [] { MoStorage::setHideHomeDebtAmount(true); }, false);
        row("batch sheet", [] { QCOMPARE(MoStorage::batchExcelSheet(), true); }, false);
        row("set batch sheet", [] { MoStorage::setBatchExcelSheet(false); }, false);
        row("location user", [] { QCOMPARE(MoStorage::lastAddLocationUserId(), qint64(0)); }, false);
        row("set location user", [] { MoStorage::setLastAddLocationUserId(12); }, false);
        row("location time", [] { QCOMPARE(MoStorage::lastAddLocationAt(), qint64(0)); }, false);
        row("set location time", [] { MoStorage::setLastAddLocationAt(1700000000000); }, false);
        row("sale type", [] { QVERIFY(!MoStorage::lastAddSaleType(34, 12).has_value()); }, false);
        row("set sale type", [] { MoStorage::setLastAddSaleType(34, 2, 12); }, false);
    }
    void beforeInit() {
        QFETCH(Access, access);
        QFETCH(bool, raises);
        // Undoes the opening done by init(), so that the accessor meets a closed store.
        MoStorage::closeForTesting();
        QVERIFY(!MoStorage::isInitialized());
        if (raises) {
            // Caught by hand because the message is checked as well as the type. If nothing is
            // thrown, QFAIL ends the test.
            try {
                access();
                QFAIL("no state error");
            } catch (const MoStorageStateError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(kStateError));
            }
        } else {
            access();
        }
        QVERIFY(!MoStorage::isInitialized());  // no accessor opens the store by itself

        // Opening afterwards shows whether a setter called too early kept its value for later; the
        // empty key list rules that out, and also shows that opening writes no keys.
        MoStorage::init();
        QCOMPARE(MoStorage::sp().allKeys(), QStringList());  // nothing was written
    }

    // A single setUserinfo() call has to feed userId(), token() and isLogin() too, so the callers
    // need not set them separately.
    void settingTheAccountWritesIdAndToken() {
        const UserInfo user = sampleUser();
        MoStorage::setUserinfo(user);
        QCOMPARE(MoStorage::userinfo(), std::optional<UserInfo>(user));
        QCOMPARE(MoStorage::userId(), std::optional<qint64>(12));
        QCOMPARE(MoStorage::token(), std::optional<QString>(user.token));
        QVERIFY(MoStorage::isLogin());
    }

    void settingNoAccountKeepsPhoneAndBook() {
        MoStorage::setPhone(QStringLiteral("13800001111"));
        MoStorage::setBookId(34);
        MoStorage::setUserinfo(sampleUser());
        // Planted directly in the settings, so the test can show that clearing the account removes
        // this key as well.
        MoStorage::sp().setValue(QStringLiteral("refreshToken"), QStringLiteral("old"));

        // Signing out: the account keys go, while the phone number and the chosen book stay for
        // the next sign-in.
        MoStorage::setUserinfo(std::nullopt);
        // Passing the key as the message makes a failure say which of the four was left behind.
        for (const char *key : {"userinfo", "userid", "token", "refreshToken"})
            QVERIFY2(!MoStorage::sp().contains(QString::fromLatin1(key)), key);
        QVERIFY(!MoStorage::userinfo().has_value());
        QVERIFY(!MoStorage::token().has_value());
        QVERIFY(!MoStorage::userId().has_value());
        QVERIFY(!MoStorage::isLogin());
        QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
        QCOMPARE(MoStorage::bookId(), qint64(34));
    }

    // setBookInfo() also maintains the separate book id: a record sets it to 34, and none removes
    // it along with the record.
    void bookSetAndNone() {
        const BookInfo book = sampleBook();
        MoStorage::setBookInfo(book);
        QCOMPARE(MoStorage::bookInfo(), std::optional<BookInfo>(book));
        QCOMPARE(MoStorage::bookId(), qint64(34));

        MoStorage::setBookInfo(std::nullopt);
        QVERIFY(!MoStorage::sp().contains(QStringLiteral("bookinfo")));
        // Looks at the key itself, because bookId() returns 0 both for a missing key and for a
        // stored 0.
        QVERIFY(!MoStorage::sp().contains(QStringLiteral("bookid")));
        QVERIFY(!MoStorage::bookInfo().has_value());
        QCOMPARE(MoStorage::bookId(), qint64(0));
    }

    // The INI file hands every value back as text: typed reads must survive a restart.
    void valuesSurviveReopening() {
        const UserInfo user = sampleUser();
        const BookInfo book = sampleBook();
        MoStorage::setUserinfo(user);
        MoStorage::setBookInfo(book);
        MoStorage::setPhone(QStringLiteral("13800001111"));
        MoStorage::setFontScale(1.12);
        MoStorage::setThemeMode(ThemeMode::dark);
        MoStorage::setHasShownMainScrollHint();
        // The default is true, so reading false later proves that the stored value was used and
        // correctly parsed.
        MoStorage::setBatchExcelSheet(false);
        // Here false is also the default; what matters is that the stored text form of false is
        // not taken for true.
        MoStorage::setHideHomeDebtAmount(false);
        // A value in the trillions does not fit in 32 bits, so a read through int would damage it.
        MoStorage::setLastAddLocationAt(1700000000123);
        MoStorage::setLastAddSaleType(34, 3, 12);

        // Closing and opening again stands in for a restart of the application.
        MoStorage::closeForTesting();
        MoStorage::init();
        QCOMPARE(MoStorage::userinfo(), std::optional<UserInfo>(user));
        QCOMPARE(MoStorage::token(), std::optional<QString>(user.token));
        QCOMPARE(MoStorage::userId(), std::optional<qint64>(12));
        QCOMPARE(MoStorage::bookInfo(), std::optional<BookInfo>(book));
        QCOMPARE(MoStorage::bookId(), qint64(34));
        QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
        // QCOMPARE compares doubles with a small tolerance, so a rounding difference from the text
        // form would not fail here.
        QCOMPARE(MoStorage::fontScale(), 1.12);
        QCOMPARE(MoStorage::themeMode(), ThemeMode::dark);
        QVERIFY(MoStorage::hasShownMainScrollHint());
        // A hint that was not set must still read false, so one stored flag does not spill over to
        // another.
        QVERIFY(!MoStorage::hasShownTapCardDetailHint());
        QVERIFY(!MoStorage::batchExcelSheet());
        QVERIFY(!MoStorage::hideHomeDebtAmount());
        QCOMPARE(MoStorage::lastAddLocationAt(), qint64(1700000000123));
        QCOMPARE(MoStorage::lastAddSaleType(34, 12), std::optional<int>(3));
    }

    // Ties each setter and getter to its key name. The names are what existing stores contain, so
    // renaming one would make a hint appear again for users who have seen it.
    void flagSettersWriteTrue_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Access>("set");
        QTest::addColumn<Flag>("get");
        // The setters fit Access, so they take no argument: through them a flag can become true
        // but not go back.
        auto row = [](const char *key, Access set, Flag get) {
            QTest::newRow(key) << QString::fromLatin1(key) << set << get;
        };
        row("showGuide", MoStorage::setHasShowGuide, MoStorage::hasShowGuide);
        row("sellerAddSaleGuideShown", MoStorage::setHasShownSellerAddSaleGuide, MoStorage::hasShownSellerAddSaleGuide);
        row("buyerAddSaleGuideShown", MoStorage::setHasShownBuyerAddSaleGuide, MoStorage::hasShownBuyerAddSaleGuide);
        row("buyerListSwipeHintShown", MoStorage::setHasShownBuyerListSwipeHint, MoStorage::hasShownBuyerListSwipeHint);
        row("goodsListOftenHintShown", MoStorage::setHasShownGoodsListOftenHint, MoStorage::hasShownGoodsListOftenHint);
        row("goodsListSwipeHintShown", MoStorage::setHasShownGoodsListSwipeHint, MoStorage::hasShownGoodsListSwipeHint);
        row("mainScrollHintShown", MoStorage::setHasShownMainScrollHint, MoStorage::hasShownMainScrollHint);
        row("tapCardDetailHintShown", MoStorage::setHasShownTapCardDetailHint, MoStorage::hasShownTapCardDetailHint);
        row("tapTableRowDetailHintShown", MoStorage::setHasShownTapTableRowDetailHint, MoStorage::hasShownTapTableRowDetailHint);
    }
    void flagSettersWriteTrue() {
        QFETCH(QString, key);
        QFETCH(Access, set);
        QFETCH(Flag, get);
        // Starts from the row's fresh store, so the change to true below can be credited to this
        // setter.
        QVERIFY(!get());
        set();
        QVERIFY(get());
        QCOMPARE(MoStorage::sp().value(key).toBool(), true);
        // Exactly one key may exist, which catches a setter that writes a neighbour's key or an
        // extra one.
        QCOMPARE(MoStorage::sp().allKeys(), QStringList{key});
    }

    void themeNames_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("system") << ThemeMode::system << "System";
        QTest::newRow("light") << ThemeMode::light << "Light";
        QTest::newRow("dark") << ThemeMode::dark << "Dark";
    }
    void themeNames() {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, name);
        // Tests the name mapping by itself first; the lines below then show the same name being
        // stored and read back.
        QCOMPARE(TestHooks<MoStorage>::_themeModeName(mode), name);
        MoStorage::setThemeMode(mode);
        QCOMPARE(MoStorage::sp().value(QStringLiteral("AppTheme")).toString(), name);
        QCOMPARE(MoStorage::themeMode(), mode);
    }

    // Names are matched with exact case: "Dark" gives dark, but "dark" falls back to system just
    // like the unknown "Sepia".
    void themeReading_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("Dark") << "Dark" << ThemeMode::dark;
        QTest::newRow("Light") << "Light" << ThemeMode::light;
        QTest::newRow("System") << "System" << ThemeMode::system;
        QTest::newRow("lower-case dark") << "dark" << ThemeMode::system;
        QTest::newRow("unknown") << "Sepia" << ThemeMode::system;
    }
    void themeReading() {
        QFETCH(QString, stored);
        QFETCH(ThemeMode, mode);
        // Bypasses setThemeMode(), which would not write names such as "Sepia".
        MoStorage::sp().setValue(QStringLiteral("AppTheme"), stored);
        QCOMPARE(MoStorage::themeMode(), mode);
    }

    // The short codes are mapped to full locales, "zh" to zh_CN and "en" to en_US. Any other text
    // in the table yields no locale.
    void localeReading_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");  // empty: follow the system
        QTest::newRow("zh") << "zh" << "zh_CN";
        QTest::newRow("en") << "en" << "en_US";
        QTest::newRow("other") << "fr" << "";
        QTest::newRow("empty") << "" << "";
    }
    void localeReading() {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        MoStorage::sp().setValue(QStringLiteral("locale"), stored);
        const auto read = MoStorage::locale();
        // For "fr" the expected name is empty, so the optional must be empty too; a fallback to
        // some default locale would fail here.
        QCOMPARE(read.has_value(), !locale.isEmpty());
        if (read)
            QCOMPARE(read->name(), locale);
    }

    void lastSaleTypePerAccountAndBook() {
        // The key is built from user 12 and then book 34, while the setter takes book, sale type
        // and user, so setLastAddSaleType(34, 2, 12) stores 2 under this key.
        QCOMPARE(TestHooks<MoStorage>::_addSaleLastSaleTypeKey(12, 34), QStringLiteral("addSaleLastSaleType_12_34"));
        MoStorage::setLastAddSaleType(34, 2, 12);
        // Same book, other user: the value must go to a second key and leave the first one at 2.
        MoStorage::setLastAddSaleType(34, 5, 13);
        QCOMPARE(MoStorage::sp().value(QStringLiteral("addSaleLastSaleType_12_34")).toInt(), 2);
        QCOMPARE(MoStorage::lastAddSaleType(34, 12), std::optional<int>(2));
        QCOMPARE(MoStorage::lastAddSaleType(34, 13), std::optional<int>(5));
        QVERIFY(!MoStorage::lastAddSaleType(35, 12).has_value());

        // A book id of 0 or below is ignored by the setter, so the key count stays at the two
        // written above.
        MoStorage::setLastAddSaleType(0, 7, 12);
        MoStorage::setLastAddSaleType(-1, 7, 12);
        QCOMPARE(MoStorage::sp().allKeys().size(), 2);
        // Plants a value for book 0 behind the setter's back. The getter must reject the id
        // itself, not just fail to find a key.
        MoStorage::sp().setValue(TestHooks<MoStorage>::_addSaleLastSaleTypeKey(12, 0), 7);
        QVERIFY(!MoStorage::lastAddSaleType(0, 12).has_value());
    }

    // An empty version means that nothing is dismissed, and it removes the key instead of storing
    // empty text.
    void dismissedUpgradeVersionEmptyRemovesKey() {
        MoStorage::setDismissedAppUpgradeVersion(QStringLiteral("2.1.0"));
        QCOMPARE(MoStorage::dismissedAppUpgradeVersion(), QStringLiteral("2.1.0"));
        MoStorage::setDismissedAppUpgradeVersion(QString());
        QVERIFY(!MoStorage::sp().contains(QStringLiteral("dismissedAppUpgradeVersion")));
        QCOMPARE(MoStorage::dismissedAppUpgradeVersion(), QString());
    }

    void storeFileHoldsNoSecretInPlainText() {
        const UserInfo user = sampleUser();
        MoStorage::setUserinfo(user);
        MoStorage::setBookInfo(sampleBook());
        const QByteArray raw = rawStoreFile();
        // Without this check an unreadable file would come back empty and pass the searches below.
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains(user.token.toUtf8()));
        QVERIFY(!raw.contains(user.lock_pwd.toUtf8()));
        // Even the field name is gone, because the account JSON is protected as a whole and not
        // field by field.
        QVERIFY(!raw.contains("lock_pwd"));
        QVERIFY(raw.contains("twz_name"));  // the book is no secret and stays readable
        // The prefix marks a protected value and tells it apart from plain text, which is also
        // accepted on reading.
        QVERIFY(MoStorage::sp().value(QStringLiteral("token")).toString().startsWith(QLatin1String("enc1:")));
        QVERIFY(MoStorage::sp().value(QStringLiteral("userinfo")).toString().startsWith(QLatin1String("enc1:")));
    }

    // Upgrade path: a store holding plain values must still be readable, and must no longer hold
    // them in plain text once they have been read.
    void plainValueOfOlderStoreIsReStoredProtected() {
        const UserInfo user = sampleUser();
        // The storage is closed while a separate QSettings writes the same file. The inner scope
        // destroys that object, which flushes it before init() opens the file.
        MoStorage::closeForTesting();
        {
            QSettings older(MoStorage::filePath(), QSettings::IniFormat);
            // Written as plain JSON text without the prefix, the form in which the account is
            // expected from such a store.
            older.setValue(QStringLiteral("userinfo"), QString::fromUtf8(user.toJson().toJson()));
            older.setValue(QStringLiteral("userid"), user.id);
            older.setValue(QStringLiteral("token"), user.token);
        }
        QVERIFY(QFile(MoStorage::filePath()).exists());
        MoStorage::init();

        QCOMPARE(MoStorage::token(), std::optional<QString>(user.token));
        QCOMPARE(MoStorage::userinfo(), std::optional<UserInfo>(user));
        // The file is examined after both values have been read, so the test holds whether the
        // rewriting happens on opening or on reading.
        const QByteArray raw = rawStoreFile();
        QVERIFY(!raw.contains(user.token.toUtf8()));
        QVERIFY(!raw.contains(user.lock_pwd.toUtf8()));
        // And still readable afterwards, now through the protected form.
        QCOMPARE(MoStorage::token(), std::optional<QString>(user.token));
        QCOMPARE(MoStorage::userinfo(), std::optional<UserInfo>(user));
    }

    // With no usable key the secrets never reach the file in plain text; they last for this run.
    void secretsStayInMemoryWhenProtectionFails() {
        QVERIFY(QDir().mkpath(SecretProtector::keyFilePath()));  // a folder where the key should be
        const UserInfo user = sampleUser();
        // The setter must not fail although nothing can be protected; the reads below still have
        // to return the account for this run.
        MoStorage::setUserinfo(user);
        QCOMPARE(MoStorage::token(), std::optional<QString>(user.token));
        QCOMPARE(MoStorage::userinfo(), std::optional<UserInfo>(user));
        QCOMPARE(MoStorage::userId(), std::optional<qint64>(12));
        // The keys are missing altogether, so there is neither a plain value nor a half-protected
        // one to find later.
        QVERIFY(!MoStorage::sp().contains(QStringLiteral("token")));
        QVERIFY(!MoStorage::sp().contains(QStringLiteral("userinfo")));
        const QByteArray raw = rawStoreFile();
        QVERIFY(!raw.contains(user.token.toUtf8()));
        QVERIFY(!raw.contains(user.lock_pwd.toUtf8()));

        // Clearing has to drop the copies in memory as well, otherwise the token would live on and
        // the user would still count as signed in.
        MoStorage::setUserinfo(std::nullopt);
        QVERIFY(!MoStorage::token().has_value());
        QVERIFY(!MoStorage::isLogin());
    }

    // Two ways to make a protected value unreadable: changing the stored data, or losing the key
    // file it depends on.
    void unreadableSecretReadsAbsent_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("loseKey");
        QTest::newRow("token tampered") << "token" << false;
        QTest::newRow("userinfo tampered") << "userinfo" << false;
        QTest::newRow("key file lost") << "token" << true;
    }
    void unreadableSecretReadsAbsent() {
        QFETCH(QString, key);
        QFETCH(bool, loseKey);
        MoStorage::setUserinfo(sampleUser());
        if (loseKey) {
            // Removed after the account was stored, so the value in the settings is intact but can
            // no longer be opened.
            QVERIFY(QFile::remove(SecretProtector::keyFilePath()));
        } else {
            const QString stored = MoStorage::sp().value(key).toString();
            // Skips the 5 characters of "enc1:" and decodes the rest, so that the change hits the
            // protected bytes and not the text around them.
            QByteArray sealed = QByteArray::fromBase64(stored.mid(5).toLatin1());
            // Flips one bit of the middle byte; with 60 bytes that is byte 30, and 0x41 would
            // become 0x51.
            sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x10);
            // The prefix goes back on and the Base64 stays valid, so the value is still treated as
            // protected and must be rejected for its content, not its form.
            MoStorage::sp().setValue(key, QString(QStringLiteral("enc1:") + QString::fromLatin1(sealed.toBase64())));
        }
        if (key == QLatin1String("token")) {
            QVERIFY(!MoStorage::token().has_value());
        } else {
            QVERIFY(!MoStorage::userinfo().has_value());
            // The token is still readable here, so being signed in depends on a readable account
            // record and not on the token alone.
            QVERIFY(!MoStorage::isLogin());
            QVERIFY(MoStorage::token().has_value());  // the other value is unaffected
        }
        // The id is kept apart from the protected record, so it is available in all three rows.
        QCOMPARE(MoStorage::userId(), std::optional<qint64>(12));
    }

    // Values without the prefix are taken as plain JSON. Broken text must give an empty optional,
    // not a default record, which would look like a real book or account with id 0.
    void malformedStoredJsonReadsAbsent() {
        MoStorage::sp().setValue(QStringLiteral("bookinfo"), QStringLiteral("[1,2"));
        QVERIFY(!MoStorage::bookInfo().has_value());
        MoStorage::sp().setValue(QStringLiteral("userinfo"), QStringLiteral("not json"));
        QVERIFY(!MoStorage::userinfo().has_value());
        // A stored but unusable account does not count as signed in.
        QVERIFY(!MoStorage::isLogin());
    }

private:
    // An optional, so that init() and cleanup() can replace the store around each test, in step
    // with opening and closing MoStorage.
    std::optional<TestStore> m_store;
};

// Runs without a GUI application; the storage functions tested here need no window system.
QTEST_GUILESS_MAIN(TestMoStorage)
#include "tst_mo_storage.moc"
