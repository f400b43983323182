/*
 * Checks the JSON value type: how reals are turned into text, the order of object keys, the two
 * text forms, and parsing. The parsing tests go from text to value and back, and tell success from
 * failure by the error string that parse fills in. Int and real are separate kinds throughout,
 * which is why whole reals are expected to keep their ".0".
 */
#include <QtTest/QTest>

#include "common/json_value.h"

class TestJsonValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Without the ".0" the text would parse back as an int.
        QTest::newRow("integral real") << 12.0 << "12.0";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("two decimals") << 1234.56 << "1234.56";
        QTest::newRow("negative") << -3.1 << "-3.1";
        // The sum is not the double nearest to 0.3, and it takes 17 digits to tell the two apart.
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("1e21") << 1e21 << "1e+21";
        // Plain digits are used up to here; 1e21 in the row above is where the exponent form
        // begins.
        QTest::newRow("below 1e21") << 1e20 << "100000000000000000000.0";
        QTest::newRow("small") << 1e-7 << "1e-7";
        QTest::newRow("small mantissa") << 1.5e-7 << "1.5e-7";
        // 1e-6 is still written in plain digits, while 1e-7 takes an exponent, without a padding
        // zero.
        QTest::newRow("just above 1e-7") << 0.000001 << "0.000001";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(JsonValue::numberText(value), text);
    }

    void objectKeepsInsertionOrder() {
        JsonValue body{{"zeta", 1}, {"alpha", "a"}, {"mid", JsonValue()}};
        body.insert("alpha", "b");  // replaced in place
        // A new key goes to the end. The real 2.0 keeps its fraction in the output, whereas the
        // int 1 has none.
        body.insert("beta", 2.0);
        QCOMPARE(body.keys(), QStringList({"zeta", "alpha", "mid", "beta"}));
        QCOMPARE(body.toJson(), QByteArray("{\"zeta\":1,\"alpha\":\"b\",\"mid\":null,\"beta\":2.0}"));
    }

    void signText() {
        JsonValue item{{"id", 5}, {"amount", "12.50"}, {"ok", true}, {"none", JsonValue()}};
        JsonValue list = JsonValue::makeArray();
        list.append(item);
        list.append(0.5);
        // Unlike toJson, this form puts no quotes around keys or strings and a space after each
        // colon and comma. "12.50" keeps its last zero because it is a string.
        QCOMPARE(list.toSignText(), QString("[{id: 5, amount: 12.50, ok: true, none: null}, 0.5]"));
    }

    void parseRoundTrip_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("nested") << QByteArray("{\"b\":[1,2.5,\"x\",null,true],\"a\":{\"k\":\"\\u4e2d\\n\"}}");
        QTest::newRow("surrogates") << QByteArray("[\"\\ud83d\\ude00\"]");
        // The low half comes first and the high half last, so neither has a partner; parse must
        // accept both.
        QTest::newRow("lone surrogates") << QByteArray("[\"\\ude00x\\ud83d\"]");
        QTest::newRow("big int becomes real") << QByteArray("[1.8446744073709552e+19]");
        // The largest qint64, which a double cannot hold exactly.
        QTest::newRow("int64 max") << QByteArray("[9223372036854775807]");
    }
    void parseRoundTrip() {
        QFETCH(QByteArray, json);
        QString error;
        const JsonValue v = JsonValue::parse(json, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const JsonValue again = JsonValue::parse(v.toJson(), &error);
        QVERIFY(error.isEmpty());
        // Values are compared rather than texts, because an escaped character may be written back
        // unescaped.
        QCOMPARE(again, v);
    }

    void parseKeepsIntAndReal() {
        const JsonValue v = JsonValue::parse(QByteArray("{\"i\":12,\"r\":12.0,\"s\":\"😀\"}"));
        QVERIFY(v.value("i").isInt());
        QVERIFY(v.value("r").isDouble());
        QCOMPARE(v.value("s").toString(), QString::fromUtf8("😀"));
        QCOMPARE(v.toJson(), QByteArray("{\"i\":12,\"r\":12.0,\"s\":\"😀\"}"));
    }

    void parseErrors_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("trailing") << QByteArray("{} x");
        QTest::newRow("unterminated") << QByteArray("{\"a\":\"b");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("bare word") << QByteArray("hello");
        QTest::newRow("nan") << QByteArray("[NaN]");
        QTest::newRow("deep") << QByteArray(600, '[');
    }
    void parseErrors() {
        QFETCH(QByteArray, json);
        QString error;
        const JsonValue v = JsonValue::parse(json, &error);
        // A null value is also what JSON null stands for, so the error text is needed to tell a
        // failure.
        QVERIFY(v.isNull());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
