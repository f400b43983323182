/*
 * Checks the text of an operation log line on its way from a raw JSON value to the finished
 * string. Fields travel as an ordered list of keys and values. value and put decide whether a
 * value is worth a field, moneyFields, saleFields and resultFields choose and order the fields,
 * and encode escapes the values and joins them behind the time and the event code. The tables feed
 * one stage at a time, and eventLines runs the stages together and compares whole lines.
 */
#include <QtTest/QTest>

#include "support/test_env.h"
#include "util/operation_log/operation_log_codec.h"

// Test columns hold their cells by meta-type, and both types are used as columns below. The macro
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(OperationLogFields)
Q_DECLARE_METATYPE(JsonValue)

namespace {

using F = OperationLogFields;
using C = OperationLogCodec;

QString line(const QString &code, const OperationLogFields &fields) {
    return C::encode(localTime(2025, 3, 5, 14, 30, 5), code, fields);
}

// A sale line as the sale-entry form sends it: no id, no buyer name.
JsonValue newSaleLine() {
    // The text "0" in count is a value and must come out as c=0, while the empty note gives no
    // field. The price does not appear in the line.
    return JsonValue{{"buyer_id", 17},          {"goods_name", "白菜"},      {"count", "0"},
                     {"weight", "12.5"},        {"price", "4.1"},           {"total_amount", "61.50"},
                     {"should_amount", "61.50"}, {"real_amount", "60"},      {"debt", "1.50"},
                     {"note", ""},              {"sale_date", "2025-03-05"}};
}

// The keys stand in the exact reverse of the order in which saleFields writes them, sale_date
// first and id last, so output that merely followed the input would be noticed.
JsonValue storedSale() {
    return JsonValue{{"sale_date", "2025-03-04"}, {"note", "赊账"},        {"debt", "100"},
                     {"real_amount", "0"},        {"should_amount", "100"}, {"total_amount", "100"},
                     {"weight", "20"},            {"count", "2"},          {"goods_name", "土豆"},
                     {"buyer_name", "老王"},       {"buyer_id", "17"},      {"id", 8}};
}

// Takes head by value, so the caller's fields stay unchanged. A key found in both parts must come
// out once: the delete line below has id 8 in the head and again in the sale fields, and its
// expected text has a single id=8.
F concat(F head, const F &tail) {
    head.append(tail);
    return head;
}

}  // namespace

class TestOperationLogCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escape_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("bar, equals, backslash") << "a|b=c\\d" << "a\\|b\\=c\\\\d";
        // The backslash is doubled and the bar gets one of its own, which makes three backslashes
        // and a bar. Escaping the bar first and doubling backslashes afterwards would give four
        // and leave the bar bare.
        QTest::newRow("backslash then bar") << "\\|" << "\\\\\\|";
        QTest::newRow("equals run") << "==" << "\\=\\=";
        QTest::newRow("line break kept") << "a\nb" << "a\nb";
        QTest::newRow("chinese and blanks kept") << " 老王 " << " 老王 ";
    }
    void escape() {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(C::escape(value), escaped);
        // The same value goes through encode too, since fields hold raw text and the escaping
        // happens while the line is joined.
        QCOMPARE(C::encode(localTime(2025, 3, 5, 9, 5, 7), "n", F{{"n", value}}), "090507|n|n=" + escaped);
    }

    void encode_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<OperationLogFields>("fields");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded time, no fields") << localTime(2025, 3, 5, 9, 5, 7) << F() << "090507|k";
        QTest::newRow("midnight") << localTime(2025, 3, 5, 0, 0, 0) << F{{"s", "0"}} << "000000|k|s=0";
        QTest::newRow("last second") << localTime(2025, 3, 5, 23, 59, 59) << F{{"s", "1"}} << "235959|k|s=1";
        // encode leaves out a field when its value is empty. A single blank passes here, because
        // trimming belongs to value and put, which run earlier.
        QTest::newRow("empty value dropped, blank kept")
            << localTime(2025, 3, 5, 14, 30, 5) << F{{"s", "2"}, {"cd", ""}, {"mg", " "}}
            << "143005|k|s=2|mg= ";
        QTest::newRow("insertion order, keys unescaped")
            << localTime(2025, 3, 5, 14, 30, 5) << F{{"zz", "1"}, {"a", "2"}, {"id", "5"}}
            << "143005|k|zz=1|a=2|id=5";
    }
    void encode() {
        QFETCH(QDateTime, time);
        QFETCH(OperationLogFields, fields);
        QFETCH(QString, expected);
        QCOMPARE(C::encode(time, "k", fields), expected);
    }

    void value_data() {
        QTest::addColumn<JsonValue>("input");
        QTest::addColumn<QString>("text");  // null string: no value
        QTest::newRow("null") << JsonValue() << QString();
        QTest::newRow("empty text") << JsonValue("") << QString();
        QTest::newRow("blank text") << JsonValue("  \t") << QString();
        QTest::newRow("text trimmed") << JsonValue(" x ") << "x";
        QTest::newRow("money text kept as sent") << JsonValue("500.10") << "500.10";
        QTest::newRow("integer") << JsonValue(17) << "17";
        QTest::newRow("negative integer") << JsonValue(qint64(-9001)) << "-9001";
        QTest::newRow("integral real") << JsonValue(500.0) << "500.0";
        QTest::newRow("real") << JsonValue(12.5) << "12.5";
        // As a double, 4.1 * 15 falls slightly short of 61.5, and the digits are written as they
        // are. Rounding to two places would turn it into 61.50.
        QTest::newRow("real in full, never rounded") << JsonValue(4.1 * 15) << "61.49999999999999";
        QTest::newRow("bool") << JsonValue(true) << "true";
    }
    void value() {
        QFETCH(JsonValue, input);
        QFETCH(QString, text);
        const auto got = C::value(input);
        // A null string in the table stands for an empty optional. An empty but non-null string
        // would mean that a value is expected, so rows without one must use QString() and not "".
        QCOMPARE(got.has_value(), !text.isNull());
        if (got)
            QCOMPARE(*got, text);
    }

    void putKeepsOrAddsInPlace() {
        F fields{{"s", "0"}, {"bi", "1"}};
        C::put(fields, "bi", JsonValue());   // missing: present key stays
        C::put(fields, "n", "   ");           // blank: not added
        C::put(fields, "s", " 1 ");           // replaced in place, trimmed
        C::put(fields, "amt", 500.0);
        // s has a new value but its old place, n was not added, and amt went to the end.
        QCOMPARE(fields.keys(), QStringList({"s", "bi", "amt"}));
        QCOMPARE(line("b", fields), "143005|b|s=1|bi=1|amt=500.0");
    }

    void resultFields_data() {
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("success") << true << false << qint64(0) << QString() << "143005|r|s=1";
        QTest::newRow("server error") << false << true << qint64(100097) << "登录已过期"
                                      << "143005|r|s=2|cd=100097|mg=登录已过期";
        QTest::newRow("no message") << false << true << qint64(1004) << "" << "143005|r|s=2|cd=1004";
        QTest::newRow("no code") << false << false << qint64(0) << "失败" << "143005|r|s=2|mg=失败";
        // Code 0 is written as cd=0, since the optional and not the number says whether there was
        // a code. The message is not trimmed, so a single blank survives.
        QTest::newRow("blank message kept") << false << true << qint64(0) << " " << "143005|r|s=2|cd=0|mg= ";
    }
    void resultFields() {
        QFETCH(bool, success);
        QFETCH(bool, hasCode);
        QFETCH(qint64, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const auto fields = C::resultFields(success, hasCode ? std::optional<qint64>(code) : std::nullopt, message);
        QCOMPARE(line("r", fields), expected);
    }

    void moneyFields_data() {
        QTest::addColumn<JsonValue>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("order fixed, unknown keys ignored")
            << JsonValue{{"note", "n1"}, {"date", "2025-03-05"}, {"amount", "500"}, {"buyer_id", 17}, {"id", 3}}
            << "id=3|bi=17|amt=500|n=n1";
        QTest::newRow("buyer_name wins over name")
            << JsonValue{{"name", "B"}, {"buyer_name", "A"}} << "bn=A";
        QTest::newRow("name when buyer_name absent") << JsonValue{{"name", "B"}} << "bn=B";
        QTest::newRow("name when buyer_name null") << JsonValue{{"buyer_name", JsonValue()}, {"name", "B"}} << "bn=B";
        // The choice is made before the blank check. An empty buyer_name is present and so wins
        // over B, then it is dropped, which leaves no field. A null one counts as absent and lets
        // B through.
        QTest::newRow("empty buyer_name still chosen") << JsonValue{{"buyer_name", ""}, {"name", "B"}} << "";
        QTest::newRow("repay_amount fallback") << JsonValue{{"repay_amount", 300.0}} << "amt=300.0";
        QTest::newRow("amount wins") << JsonValue{{"repay_amount", "1"}, {"amount", "2"}} << "amt=2";
        QTest::newRow("borrow_id") << JsonValue{{"prepay_id", "9"}, {"borrow_id", "3,4"}} << "ids=3,4";
        QTest::newRow("prepay_id fallback") << JsonValue{{"prepay_id", "9"}} << "ids=9";
        QTest::newRow("blank note dropped") << JsonValue{{"buyer_id", "17"}, {"note", "  "}} << "bi=17";
    }
    void moneyFields() {
        QFETCH(JsonValue, params);
        QFETCH(QString, expected);
        const QString got = line("b", C::moneyFields(params));
        QCOMPARE(got, expected.isEmpty() ? QString("143005|b") : "143005|b|" + expected);
    }

    // The lines each writer produces, byte for byte.
    void eventLines_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<OperationLogFields>("fields");
        QTest::addColumn<QString>("expected");

        const F addLoan = C::moneyFields(
            JsonValue{{"buyer_id", 17}, {"amount", "500"}, {"note", "a|b"}, {"date", "2025-03-05"}});
        QTest::newRow("b attempt") << "b" << C::moneyAttemptFields(addLoan) << "143005|b|s=0|bi=17|amt=500|n=a\\|b";
        QTest::newRow("b success") << "b" << C::moneyResultFields(addLoan, true) << "143005|b|s=1|bi=17|amt=500|n=a\\|b";

        const F delLoan = C::moneyFields(JsonValue{{"id", 5}});
        QTest::newRow("k attempt") << "k" << C::moneyAttemptFields(delLoan) << "143005|k|s=0|id=5";
        // A failure puts s=2, the code and the message behind the money fields, whereas an attempt
        // or a success has s in front: k|s=0|id=5 against k|id=5|s=2. Code that reads these lines
        // cannot rely on s coming first.
        QTest::newRow("k failure") << "k" << C::moneyResultFields(delLoan, false, 100001, "记录不存在")
                                   << "143005|k|id=5|s=2|cd=100001|mg=记录不存在";

        const F repayLoan = C::moneyFields(
            JsonValue{{"buyer_id", "17"}, {"amount", "99.90"}, {"borrow_id", "3,4"}, {"note", ""}});
        QTest::newRow("t attempt") << "t" << C::moneyAttemptFields(repayLoan) << "143005|t|s=0|bi=17|amt=99.90|ids=3,4";
        QTest::newRow("t failure, no message") << "t" << C::moneyResultFields(repayLoan, false, 1004)
                                               << "143005|t|bi=17|amt=99.90|ids=3,4|s=2|cd=1004";

        const F addPrepay = C::moneyFields(JsonValue{{"buyer_id", 17}, {"amount", "1000"}, {"note", "x=1"}});
        QTest::newRow("p attempt") << "p" << C::moneyAttemptFields(addPrepay) << "143005|p|s=0|bi=17|amt=1000|n=x\\=1";
        QTest::newRow("z success") << "z" << C::moneyResultFields(C::moneyFields(JsonValue{{"id", "9"}}), true)
                                   << "143005|z|s=1|id=9";
        const F draw = C::moneyFields(JsonValue{{"buyer_id", 17}, {"amount", "20"}, {"prepay_id", "9"}});
        QTest::newRow("w attempt") << "w" << C::moneyAttemptFields(draw) << "143005|w|s=0|bi=17|amt=20|ids=9";

        // Sale repayment: its own fields, the amount a real number.
        F repay;
        // These fields are built with put instead of moneyFields. The real 500.0 keeps its decimal
        // point, and the integer 0 in ml is a value and not a blank, so it stays.
        C::put(repay, "bi", "17");
        C::put(repay, "amt", 500.0);
        C::put(repay, "ids", "11,12");
        C::put(repay, "ml", 0);
        C::put(repay, "pp", 1);
        C::put(repay, "pt", 3);
        QTest::newRow("r attempt") << "r" << C::moneyAttemptFields(repay)
                                   << "143005|r|s=0|bi=17|amt=500.0|ids=11,12|ml=0|pp=1|pt=3";
        QTest::newRow("r failure") << "r" << C::moneyResultFields(repay, false, 100200, "余额不足")
                                   << "143005|r|bi=17|amt=500.0|ids=11,12|ml=0|pp=1|pt=3|s=2|cd=100200|mg=余额不足";

        QTest::newRow("a attempt") << "a" << concat(F{{"s", "0"}, {"st", "0"}}, C::saleFields(newSaleLine()))
                                   << "143005|a|s=0|st=0|bi=17|gn=白菜|c=0|w=12.5|ta=61.50|sa=61.50|ra=60|db=1.50|sd=2025-03-05";
        // Here st comes before s, while the attempts begin with s=0. The order follows from what
        // the head passed to concat holds.
        QTest::newRow("a result") << "a" << concat(F{{"st", "2"}}, C::resultFields(true)) << "143005|a|st=2|s=1";
        QTest::newRow("a second save") << "a" << concat(F{{"st", "1"}}, C::resultFields(false, -9001, "重复保存"))
                                       << "143005|a|st=1|s=2|cd=-9001|mg=重复保存";
        QTest::newRow("a second modify") << "a" << concat(F{{"st", "4"}}, C::resultFields(false, -9001, "重复提交"))
                                         << "143005|a|st=4|s=2|cd=-9001|mg=重复提交";
        QTest::newRow("v") << "v" << F{{"st", "6"}, {"rs", "请选择买家"}} << "143005|v|st=6|rs=请选择买家";

        JsonValue edited = newSaleLine();
        // The id is inserted last but is written ahead of bi, as saleFields sets the order.
        edited.insert("id", 8);
        QTest::newRow("m attempt") << "m" << concat(F{{"s", "0"}, {"st", "4"}}, C::saleFields(edited))
                                   << "143005|m|s=0|st=4|id=8|bi=17|gn=白菜|c=0|w=12.5|ta=61.50|sa=61.50|ra=60|db=1.50|sd=2025-03-05";
        QTest::newRow("m result") << "m" << concat(F{{"st", "4"}, {"id", "8"}}, C::resultFields(false, 1005, "接收超时"))
                                  << "143005|m|st=4|id=8|s=2|cd=1005|mg=接收超时";
        QTest::newRow("d attempt") << "d" << concat(F{{"s", "0"}, {"st", "5"}, {"id", "8"}}, C::saleFields(storedSale()))
                                   << "143005|d|s=0|st=5|id=8|bi=17|bn=老王|gn=土豆|c=2|w=20|ta=100|sa=100|ra=0|db=100|n=赊账|sd=2025-03-04";
    }
    void eventLines() {
        QFETCH(QString, code);
        QFETCH(OperationLogFields, fields);
        QFETCH(QString, expected);
        QCOMPARE(line(code, fields), expected);
    }
};

QTEST_GUILESS_MAIN(TestOperationLogCodec)
#include "tst_operation_log_codec.moc"
