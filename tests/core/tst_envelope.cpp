/*
 * Checks how a JSON reply with code, message and data becomes a typed BaseEntity, and how
 * leniently its values are converted. The type argument picks the path for data: scalars go
 * through forgiving conversions, while models and lists of models depend on what was registered
 * with JsonConvert. Registration therefore happens once in initTestCase, before any case decodes a
 * Widget. Data that is absent or has no registered model comes back empty, whereas data of the
 * wrong shape for a registered model throws FormatError.
 */
#include <QtTest/QTest>

#include "common/book_info.h"
#include "common/user_info.h"
#include "net/base_entity.h"
#include "net/error_handle.h"
#include "net/json_utils.h"

namespace {

// A small registered model for the registry cases.
struct Widget {
    // Both fields are read through the lenient helpers, so an id sent as text or a name sent as a
    // number still decodes.
    qint64 id = 0;
    QString name;
    static Widget fromJson(const JsonValue &v) {
        return Widget{JsonUtils::asInt(v.value("id")), JsonUtils::asString(v.value("name"))};
    }
};
// Has a usable fromJson but is deliberately kept out of the registry, to show that the function
// alone is not enough for decoding.
struct Unregistered {
    static Unregistered fromJson(const JsonValue &) { return {}; }
};

// Stops the whole run on malformed fixture text, so a typing mistake in a test cannot pass for a
// decoding result.
JsonValue parse(const char *json) {
    QString error;
    JsonValue v = JsonValue::parse(QByteArray(json), &error);
    if (!error.isEmpty())
        qFatal("bad fixture: %s", qPrintable(error));
    return v;
}

}  // namespace

class TestEnvelope : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        JsonConvert::registerModel<Widget>("Widget");
        // Lists need their own registration besides the single model; the QList<Widget> cases
        // depend on this call.
        JsonConvert::registerListElement<Widget>("Widget");
    }

    void codeAndMessage_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("hasData");
        QTest::newRow("code as text 0") << QByteArray("{\"code\":\"0\",\"data\":{\"a\":1}}") << 0 << "" << true;
        // A missing code counts as -1, not as success, so the data is dropped although it is well
        // formed.
        QTest::newRow("no code") << QByteArray("{\"data\":{\"a\":1}}") << -1 << "" << false;
        QTest::newRow("code 5 keeps no data") << QByteArray("{\"code\":5,\"msg\":\"x\",\"data\":{\"a\":1}}") << 5 << "x" << false;
        QTest::newRow("message only") << QByteArray("{\"code\":0,\"message\":\"m\"}") << 0 << "m" << false;
        QTest::newRow("msg wins") << QByteArray("{\"code\":0,\"msg\":\"a\",\"message\":\"b\"}") << 0 << "a" << false;
        QTest::newRow("unreadable code") << QByteArray("{\"code\":\"x1\"}") << -1 << "" << false;
        QTest::newRow("numeric msg") << QByteArray("{\"code\":3,\"msg\":12}") << 3 << "12" << false;
    }
    void codeAndMessage() {
        QFETCH(QByteArray, json);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(bool, hasData);
        const auto e = BaseEntity<JsonMap>::fromJson(JsonValue::parse(json));
        QCOMPARE(e.code, code);
        QCOMPARE(e.msg, msg);
        QCOMPARE(e.data.has_value(), hasData);
    }

    void absentAndEmptyData() {
        QVERIFY(!BaseEntity<int>::fromJson(parse("{\"code\":0}")).data);
        QVERIFY(!BaseEntity<int>::fromJson(parse("{\"code\":0,\"data\":null}")).data);
        QVERIFY(!BaseEntity<Widget>::fromJson(parse("{\"code\":0,\"data\":\"  \"}")).data);
        QCOMPARE(*BaseEntity<QString>::fromJson(parse("{\"code\":0,\"data\":\"\"}")).data, QString());
        // NoData discards whatever the server sends, even a filled object.
        QVERIFY(!BaseEntity<NoData>::fromJson(parse("{\"code\":0,\"data\":{\"a\":1}}")).data);
        // Asking for JsonValue keeps the data as raw JSON, so an array of mixed element types is
        // accepted.
        const auto any = BaseEntity<JsonValue>::fromJson(parse("{\"code\":0,\"data\":[1,\"a\"]}"));
        QCOMPARE(any.data->size(), 2);
    }

    void scalarData_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<QString>("asString");
        // The bool reading ignores case and surrounding spaces, while the string reading keeps the
        // spaces.
        QTest::newRow("TRUE text") << QByteArray("\" TRUE \"") << true << qint64(0) << 0.0 << " TRUE ";
        QTest::newRow("1 text") << QByteArray("\"1\"") << true << qint64(1) << 1.0 << "1";
        QTest::newRow("number 1") << QByteArray("1") << true << qint64(1) << 1.0 << "1";
        QTest::newRow("2.5") << QByteArray("2.5") << true << qint64(2) << 2.5 << "2.5";
        QTest::newRow("yes") << QByteArray("\"yes\"") << false << qint64(0) << 0.0 << "yes";
        QTest::newRow("zero") << QByteArray("0") << false << qint64(0) << 0.0 << "0";
        QTest::newRow("zero text") << QByteArray("\"0\"") << false << qint64(0) << 0.0 << "0";
        // Conversion to integer cuts toward zero, giving -3 and not -4, and any nonzero number
        // here reads as true.
        QTest::newRow("-3.7") << QByteArray("-3.7") << true << qint64(-3) << -3.7 << "-3.7";
        // Padding is tolerated for numbers but does not make the text true: the bool reading
        // accepts the texts 1 and true, not every nonzero number.
        QTest::newRow("padded 42") << QByteArray("\" 42 \"") << false << qint64(42) << 42.0 << " 42 ";
        // Integer text takes no exponent or fraction, so 4e2 gives 0 as an integer but 400 as a
        // double. Compare the JSON number 2.5, which is cut to 2.
        QTest::newRow("4e2 text") << QByteArray("\"4e2\"") << false << qint64(0) << 400.0 << "4e2";
        QTest::newRow("12.5 text") << QByteArray("\"12.5\"") << false << qint64(0) << 12.5 << "12.5";
        // A JSON bool is not turned into 1 for the numeric types; they fall back to zero.
        QTest::newRow("bool") << QByteArray("true") << true << qint64(0) << 0.0 << "true";
        // The string reading keeps the spelling of the source, 12.0, and does not shorten it to
        // 12.
        QTest::newRow("real 12.0") << QByteArray("12.0") << true << qint64(12) << 12.0 << "12.0";
    }
    void scalarData() {
        QFETCH(QByteArray, data);
        QFETCH(bool, asBool);
        QFETCH(qint64, asInt);
        QFETCH(double, asDouble);
        QFETCH(QString, asString);
        // One envelope is decoded four times, and each result is dereferenced directly, so every
        // row must use data that yields a value for all four types.
        const JsonValue env = JsonValue::parse("{\"code\":0,\"data\":" + data + "}");
        QCOMPARE(*BaseEntity<bool>::fromJson(env).data, asBool);
        QCOMPARE(*BaseEntity<qint64>::fromJson(env).data, asInt);
        QCOMPARE(*BaseEntity<double>::fromJson(env).data, asDouble);
        QCOMPARE(*BaseEntity<QString>::fromJson(env).data, asString);
    }

    void lenientDefaults() {
        QCOMPARE(JsonUtils::asInt(JsonValue("x"), 7), qint64(7));
        QCOMPARE(JsonUtils::asInt(JsonValue(), 7), qint64(7));
        QCOMPARE(JsonUtils::asString(JsonValue(), "d"), QString("d"));
        QCOMPARE(JsonUtils::asDouble(JsonValue(true)), 0.0);
        // Text that Qt itself can read as infinity must still end up as the default, keeping
        // non-finite numbers out.
        QCOMPARE(JsonUtils::asDouble(JsonValue("inf")), 0.0);
        QVERIFY(JsonUtils::asMap(JsonValue(3)).isObject());
    }

    void models() {
        const auto one = BaseEntity<Widget>::fromJson(parse("{\"code\":0,\"data\":{\"id\":\"12\",\"name\":7}}"));
        QCOMPARE(one.data->id, qint64(12));
        QCOMPARE(one.data->name, QString("7"));

        const auto list = BaseEntity<QList<Widget>>::fromJson(
            parse("{\"code\":0,\"data\":[{\"id\":1},{\"id\":2},{\"id\":3}]}"));
        QCOMPARE(list.data->size(), 3);
        QCOMPARE(list.data->at(2).id, qint64(3));
        // An empty array is a present, empty list, which callers can tell apart from absent data.
        QCOMPARE(BaseEntity<QList<Widget>>::fromJson(parse("{\"code\":0,\"data\":[]}")).data->size(), 0);

        QVERIFY(!BaseEntity<Unregistered>::fromJson(parse("{\"code\":0,\"data\":{}}")).data);
        QVERIFY(!BaseEntity<QList<Unregistered>>::fromJson(parse("{\"code\":0,\"data\":[{}]}")).data);
    }

    void registeredAppModels() {
        // Widget was registered by initTestCase, yet the app models must still head the list;
        // comparing the first two names leaves room for it.
        QCOMPARE(JsonConvert::modelNames().mid(0, 2), QStringList({"UserInfo", "BookInfo"}));
        const auto user = BaseEntity<UserInfo>::fromJson(parse("{\"code\":0,\"data\":{\"id\":\"3\",\"token\":\"t\"}}"));
        QCOMPARE(user.data->id, qint64(3));
        const auto book = BaseEntity<BookInfo>::fromJson(parse("{\"code\":0,\"data\":{\"id\":9}}"));
        QCOMPARE(book.data->id, qint64(9));
        const auto users = BaseEntity<QList<UserInfo>>::fromJson(parse("{\"code\":0,\"data\":[{\"id\":1}]}"));
        QCOMPARE(users.data->size(), 1);
    }

    void modelShapeErrors_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number for a model") << QByteArray("{\"code\":0,\"data\":5}");
        QTest::newRow("element not an object") << QByteArray("{\"code\":0,\"data\":[1]}");
    }
    void modelShapeErrors() {
        QFETCH(QByteArray, json);
        const JsonValue env = JsonValue::parse(json);
        bool threw = false;
        try {
            // Chooses the target type by the shape of the fixture: [1] goes to the list path,
            // where the element 1 is not an object, and 5 goes to the single model.
            if (env.value("data").isArray())
                (void)BaseEntity<QList<Widget>>::fromJson(env);
            else
                (void)BaseEntity<Widget>::fromJson(env);
        } catch (const FormatError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(ExceptionHandle::handleException(std::make_exception_ptr(FormatError("x"))).code, 1001);
    }
};

QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
