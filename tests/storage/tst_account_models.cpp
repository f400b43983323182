/*
 * Checks that the account and book records survive conversion to JSON and back, keep a fixed key
 * order and accept loosely typed input. A test fills a record by hand or parses a JSON literal,
 * then compares single fields or whole records. The whole-record comparisons lean on the equality
 * operators, which the round-trip tests probe by changing one field. The remaining tests cover
 * values derived from a record: type label and colours, the effective amount and numbered names.
 */
#include <QtTest/QTest>

#include <optional>

#include "common/book_info.h"
#include "common/user_info.h"
#include "support/test_env.h"

class TestAccountModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and data row, so each gets a new TestStore; cleanup() drops
    // it again afterwards.
    void init() { m_store.emplace(); }
    void cleanup() { m_store.reset(); }

    // The fields are all set to something other than their default, so one that is lost in either
    // direction breaks the comparison. A new field needs a value here and its key in the list
    // below.
    void userInfoRoundTrip() {
        UserInfo u;
        u.id = 12;
        u.name = QStringLiteral("张三");
        u.mobile = QStringLiteral("13800001111");
        u.user_type = 1;
        u.sms_count = 3;
        u.book_id = 34;
        u.token = QStringLiteral("tok");
        u.server_time = 1700000000;
        u.identity = 2;
        u.lock_pwd = QStringLiteral("1234");
        u.is_multi = 1;
        u.signup_date = 1600000000;
        u.is_admin = 1;
        u.balance = 20;
        u.rec_mobile = QStringLiteral("13900002222");
        u.is_old_list = 1;

        const JsonValue json = u.toJson();
        // The list comparison is ordered, so moving a key in toJson() fails here as much as
        // dropping one.
        QCOMPARE(json.keys(), QStringList({"id", "name", "mobile", "user_type", "sms_count", "book_id",
                                           "token", "server_time", "identity", "lock_pwd", "is_multi",
                                           "signup_date", "is_admin", "balance", "rec_mobile",
                                           "is_old_list"}));
        QVERIFY(json.value("id").isInt());
        QCOMPARE(UserInfo::fromJson(json), u);
        // Goes through the serialized text as well, which the line above skips by handing over the
        // JsonValue directly.
        QCOMPARE(UserInfo::fromJson(JsonValue::parse(json.toJson())), u);

        // Equality looks at every field.
        UserInfo other = u;
        // This is the last key in the list, so a comparison that stopped early would miss the
        // difference.
        other.is_old_list = 0;
        QVERIFY(!(other == u));
        QCOMPARE(u.copyWith(QStringLiteral("13700003333")).rec_mobile, QStringLiteral("13700003333"));
        QCOMPARE(u.copyWith(QStringLiteral("13700003333")).token, u.token);
    }

    // Wrong types are converted where possible: "12" gives 12, 2.0 gives 2, " 34 " gives 34 and
    // the number 13800001111 becomes text. What cannot be converted falls back to the field's
    // default rather than failing.
    void userInfoReadsLeniently() {
        const JsonValue json = JsonValue::parse(QByteArray(
            "{\"id\":\"12\",\"user_type\":2.0,\"is_admin\":\"1\",\"book_id\":\" 34 \","
            "\"mobile\":13800001111,\"name\":null,\"lock_pwd\":\"\",\"sms_count\":\"abc\"}"));
        const UserInfo u = UserInfo::fromJson(json);
        QCOMPARE(u.id, qint64(12));
        QCOMPARE(u.user_type, qint64(2));
        QCOMPARE(u.is_admin, qint64(1));
        QCOMPARE(u.book_id, qint64(34));
        QCOMPARE(u.mobile, QStringLiteral("13800001111"));
        QCOMPARE(u.name, QString());
        // Text that is no number reads as 0, the same as a missing key.
        QCOMPARE(u.sms_count, qint64(0));
        QCOMPARE(u.balance, qint64(0));  // missing key
        QCOMPARE(u.token, QString());
        QCOMPARE(UserInfo::fromJson(JsonValue()), UserInfo());
        // A value that is not an object gives a default record, so a caller cannot tell it from an
        // empty one by the result.
        QCOMPARE(UserInfo::fromJson(JsonValue("text")), UserInfo());
    }

    void userType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("bg");
        QTest::newRow("seller") << 1 << QStringLiteral("卖家") << "#ff9800" << "#fff3e0";
        QTest::newRow("buyer") << 2 << QStringLiteral("买家") << "#2196f3" << "#e3f2fd";
        // Type 0 gets the same label and colours as type 2, so an account without a type is shown
        // as a buyer.
        QTest::newRow("unset") << 0 << QStringLiteral("买家") << "#2196f3" << "#e3f2fd";
    }
    void userType() {
        QFETCH(int, type);
        QFETCH(QString, desc);
        QFETCH(QString, color);
        QFETCH(QString, bg);
        UserInfo u;
        u.user_type = type;
        QCOMPARE(u.userTypeDesc(), desc);
        // The colours are compared as lower-case "#rrggbb" text, so the table has to spell them
        // that way.
        QCOMPARE(u.userTypeColor().name(), color);
        QCOMPARE(u.userTypeBgColor().name(), bg);
    }

    // As with the account, the fields are all non-default. The numbered names also differ from one
    // another, so two swapped names would be noticed.
    void bookInfoRoundTrip() {
        BookInfo b;
        b.id = 34;
        b.twz_name = QStringLiteral("三号摊位");
        b.is_charge_print = 1;
        b.is_repay_print = 1;
        b.is_mljq = 1;
        b.is_penny = 1;
        b.ml_amount = QStringLiteral("50");
        b.is_repay_sms = 1;
        b.book_name = QStringLiteral("账本");
        b.is_remain_last_goods = 1;
        b.add_name_1 = QStringLiteral("a1");
        b.add_name_2 = QStringLiteral("a2");
        b.sub_name_1 = QStringLiteral("s1");
        b.sub_name_2 = QStringLiteral("s2");
        b.cg_name_1 = QStringLiteral("c1");
        b.cg_name_2 = QStringLiteral("c2");
        b.cg_name_3 = QStringLiteral("c3");
        b.cg_name_4 = QStringLiteral("c4");
        b.cg_name_5 = QStringLiteral("c5");
        b.cg_name_6 = QStringLiteral("c6");

        const JsonValue json = b.toJson();
        QCOMPARE(json.keys(), QStringList({"id", "twz_name", "is_charge_print", "is_repay_print",
                                           "is_mljq", "is_penny", "ml_amount", "is_repay_sms",
                                           "book_name", "is_remain_last_goods", "add_name_1",
                                           "add_name_2", "sub_name_1", "sub_name_2", "cg_name_1",
                                           "cg_name_2", "cg_name_3", "cg_name_4", "cg_name_5",
                                           "cg_name_6"}));
        QCOMPARE(BookInfo::fromJson(JsonValue::parse(json.toJson())), b);
        BookInfo other = b;
        // Changes the last key's field, for the same reason as in userInfoRoundTrip().
        other.cg_name_6 = QStringLiteral("x");
        QVERIFY(!(other == b));
    }

    // ml_amount is a text field, so the number 50 arrives as "50", while the flags accept both "1"
    // and 1.0.
    void bookInfoReadsLeniently() {
        const BookInfo b = BookInfo::fromJson(JsonValue::parse(QByteArray(
            "{\"id\":\"34\",\"is_penny\":\"1\",\"is_mljq\":1.0,\"ml_amount\":50,\"cg_name_2\":null}")));
        QCOMPARE(b.id, qint64(34));
        QCOMPARE(b.is_penny, qint64(1));
        QCOMPARE(b.is_mljq, qint64(1));
        QCOMPARE(b.ml_amount, QStringLiteral("50"));
        QCOMPARE(b.cg_name_2, QString());
        QCOMPARE(b.is_charge_print, qint64(0));
        QCOMPARE(BookInfo::fromJson(JsonValue()), BookInfo());
    }

    // Surrounding blanks are removed first, and if nothing is left the result is "100". So "   "
    // gives "100", " 50 " gives "50", and "12.5" passes through unchanged.
    void effectiveMlAmount_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("effective");
        QTest::newRow("empty") << "" << "100";
        QTest::newRow("blank") << "   " << "100";
        QTest::newRow("padded") << " 50 " << "50";
        QTest::newRow("decimal") << "12.5" << "12.5";
    }
    void effectiveMlAmount() {
        QFETCH(QString, stored);
        QFETCH(QString, effective);
        BookInfo b;
        b.ml_amount = stored;
        QCOMPARE(b.effectiveMlAmount(), effective);
    }

    // Positions count from 1 to 6. The neighbours 0 and 7, and -1, give an empty name instead of
    // an error.
    void cgNameAt_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("-1") << -1 << "";
        QTest::newRow("7") << 7 << "";
        QTest::newRow("1") << 1 << QStringLiteral("运费");
        QTest::newRow("3 trimmed") << 3 << QStringLiteral("装卸费");
        QTest::newRow("6") << 6 << QStringLiteral("其他");
    }
    void cgNameAt() {
        QFETCH(int, index);
        QFETCH(QString, name);
        BookInfo b;
        // Fills both ends of the range and one padded name in between, so an index that is off by
        // one would hit an empty field.
        b.cg_name_1 = QStringLiteral("运费");
        b.cg_name_3 = QStringLiteral("  装卸费 ");
        b.cg_name_6 = QStringLiteral("其他");
        QCOMPARE(b.cgNameAt(index), name);
    }

private:
    // An optional, so that the store can be built and dropped around each test instead of once for
    // the class.
    std::optional<TestStore> m_store;
};

QTEST_GUILESS_MAIN(TestAccountModels)
#include "tst_account_models.moc"
