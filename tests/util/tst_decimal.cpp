/*
 * Checks Decimal, a fixed-point number that counts millionths in a qint64, from reading text
 * through arithmetic and rounding to the text it prints. Tests come in pairs: a _data slot fills a
 * table, and the slot of the same name runs once for each row. In the arithmetic, money limit and
 * double tables an empty expected text stands for a refused or invalid result. The slots share no
 * state and can run in any order.
 */
#include <QtTest/QTest>

#include "common/decimal.h"

namespace {
// Reads a literal that must be good. A typo in a fixture stops the whole run through qFatal with
// the text named, instead of dereferencing an empty optional.
Decimal dec(const char *text) {
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d)
        qFatal("fixture text does not parse: %s", text);
    return *d;
}
}  // namespace

namespace QTest {
// QCOMPARE uses this specialization to print a mismatch, so it has to be declared before the first
// comparison of two Decimals. Six decimals show every unit, where toString would round to two and
// could print unequal values alike.
template <>
char *toString(const Decimal &d) {
    // QTest frees the returned buffer with delete[], hence the qstrdup copy. The bytes behind
    // qPrintable live until the end of this full expression, long enough to be copied.
    return qstrdup(d.isValid() ? qPrintable(d.toFixed(6)) : "<invalid>");
}
}  // namespace QTest

class TestDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected values are in millionths: 4.10 becomes 4'100'000 units. A text with more than six
    // decimals is still accepted and rounded, not refused.
    void parseAccepted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("whole") << "12" << 12'000'000LL;
        QTest::newRow("two decimals") << "4.10" << 4'100'000LL;
        QTest::newRow("negative") << "-0.5" << -500'000LL;
        QTest::newRow("plus sign") << "+3" << 3'000'000LL;
        QTest::newRow("leading point") << ".5" << 500'000LL;
        QTest::newRow("trailing point") << "12." << 12'000'000LL;
        QTest::newRow("surrounding blanks") << " 7.25\t" << 7'250'000LL;
        QTest::newRow("leading zeros") << "000000001.5" << 1'500'000LL;
        QTest::newRow("minus zero") << "-0" << 0LL;
        // Half a unit is rounded away from zero: 0.0000005 is 0.5 units and becomes 1, 0.00000049
        // is 0.49 units and becomes 0, and the negative half goes to -1.
        QTest::newRow("seventh decimal rounds up") << "0.0000005" << 1LL;
        QTest::newRow("seventh decimal rounds down") << "0.00000049" << 0LL;
        QTest::newRow("negative rounds away") << "-0.0000005" << -1LL;
        QTest::newRow("largest") << "9223372036854.775807" << 9'223'372'036'854'775'807LL;
    }
    void parseAccepted() {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        const auto d = Decimal::parse(text);
        QVERIFY(d.has_value());
        QCOMPARE(d->units(), units);
    }

    void parseRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("lone minus") << "-";
        QTest::newRow("lone point") << ".";
        QTest::newRow("minus point") << "-.";
        QTest::newRow("exponent") << "1e3";
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("inf") << "inf";
        QTest::newRow("Infinity") << "-Infinity";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("grouping") << "1,000";
        QTest::newRow("inner blank") << "1 000";
        QTest::newRow("double sign") << "--1";
        QTest::newRow("hex") << "0x10";
        QTest::newRow("full-width digit") << "\uFF11";
        // This needs 9'223'372'036'855'000'000 units, just above the qint64 maximum of
        // 9'223'372'036'854'775'807.
        QTest::newRow("too large") << "9223372036855";
        QTest::newRow("huge") << "123456789012345678901234567890";
    }
    void parseRefused() {
        QFETCH(QString, text);
        QVERIFY(!Decimal::parse(text).has_value());
    }

    // The examples that binary floating point gets wrong.
    void exactArithmetic() {
        // As doubles, 4.1 * 15 comes out just below 61.5 and would round to 61 whole yuan. The
        // exact product is 61.5, which goes to 62.
        const Decimal product = dec("4.1") * Decimal::fromInt(15);
        QCOMPARE(product, dec("61.5"));
        QCOMPARE(product.roundMoney(false), Decimal::fromInt(62));
        QCOMPARE(product.roundMoney(true).toString(), QString("61.5"));
        QVERIFY(dec("0.1") + dec("0.2") == dec("0.3"));
        QVERIFY(dec("100") <= Decimal::fromInt(100));
        QVERIFY(!(dec("100.00") > Decimal::fromInt(100)));
        QVERIFY(dec("100.01") > Decimal::fromInt(100));
        QCOMPARE(dec("1.005").roundMoney(true), dec("1.01"));
        QCOMPARE(dec("12.34") * dec("56.78"), dec("700.6652"));
    }

    void arithmetic_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<char>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");  // empty: invalid
        QTest::newRow("add") << "0.1" << '+' << "0.2" << "0.3";
        QTest::newRow("sub to negative") << "1" << '-' << "1.01" << "-0.01";
        QTest::newRow("mul negative") << "-2.5" << '*' << "4" << "-10";
        // 1'000 units times 500 units, scaled back by a million, is 0.5 units, which rounds to one
        // unit.
        QTest::newRow("mul rounds half away") << "0.001" << '*' << "0.0005" << "0.000001";
        QTest::newRow("mul negative rounds away") << "-0.001" << '*' << "0.0005" << "-0.000001";
        QTest::newRow("div") << "10" << '/' << "4" << "2.5";
        QTest::newRow("div rounds half away") << "2" << '/' << "3" << "0.666667";
        QTest::newRow("div negative") << "-2" << '/' << "3" << "-0.666667";
        QTest::newRow("div by zero") << "1" << '/' << "0" << "";
        QTest::newRow("add overflow") << "9223372036854" << '+' << "1" << "";
        QTest::newRow("sub overflow") << "-9223372036854" << '-' << "1" << "";
        QTest::newRow("mul overflow") << "100000000" << '*' << "100000" << "";
        QTest::newRow("div overflow") << "9000000000000" << '/' << "0.5" << "";
        // The units multiply to 99'999'999'990'000 * 90'000'000, about 9e21, far past the qint64
        // limit of about 9.2e18, yet the result fits. The multiplication therefore needs a wider
        // intermediate or an equivalent split.
        QTest::newRow("large mul exact") << "99999999.99" << '*' << "90" << "8999999999.1";
    }
    void arithmetic() {
        QFETCH(QString, a);
        QFETCH(char, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        // Both operands are dereferenced unchecked, so every row needs operands that
        // Decimal::parse accepts.
        const Decimal x = *Decimal::parse(a);
        const Decimal y = *Decimal::parse(b);
        Decimal r;
        switch (op) {
        case '+': r = x + y; break;
        case '-': r = x - y; break;
        case '*': r = x * y; break;
        default: r = x / y; break;
        }
        if (result.isEmpty()) {
            QVERIFY(!r.isValid());
        } else {
            QVERIFY(r.isValid());
            QCOMPARE(r, *Decimal::parse(result));
        }
    }

    // Once a result is invalid, it stays so through every operation tried here, which lets a
    // caller compute a chain and check only the end.
    void invalidPropagates() {
        const Decimal bad = Decimal::fromInt(1) / Decimal();
        QVERIFY(!bad.isValid());
        QVERIFY(!(bad + Decimal::fromInt(1)).isValid());
        QVERIFY(!(Decimal::fromInt(1) * bad).isValid());
        QVERIFY(!(-bad).isValid());
        QVERIFY(!bad.roundMoney(true).isValid());
        QVERIFY(!bad.withinMoneyLimit());
        // An invalid value equals nothing, itself included, like NaN. QCOMPARE therefore cannot
        // match two invalid values; the tests ask isValid instead.
        QVERIFY(!(bad == bad));
        QVERIFY(!(bad < Decimal()) && !(bad >= Decimal()));
        QVERIFY(bad.toString().isEmpty());
        QVERIFY(qIsNaN(bad.toDouble()));
        QVERIFY(!Decimal::fromInt(10'000'000'000'000LL).isValid());
    }

    // True rounds to two decimals and false to whole yuan, with halves going away from zero in
    // both. toString then drops trailing zeros, so 1.004 gives "1" and 99.995 gives "100".
    void rounding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("allowDecimals");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("1.005 to cents") << "1.005" << true << "1.01";
        QTest::newRow("1.004 to cents") << "1.004" << true << "1";
        QTest::newRow("-1.005 to cents") << "-1.005" << true << "-1.01";
        QTest::newRow("2.5 to yuan") << "2.5" << false << "3";
        QTest::newRow("-2.5 to yuan") << "-2.5" << false << "-3";
        QTest::newRow("2.49 to yuan") << "2.49" << false << "2";
        QTest::newRow("0.499999 to yuan") << "0.499999" << false << "0";
        QTest::newRow("99.995 to cents") << "99.995" << true << "100";
        QTest::newRow("-0.004 to cents") << "-0.004" << true << "0";
    }
    void rounding() {
        QFETCH(QString, value);
        QFETCH(bool, allowDecimals);
        QFETCH(QString, rounded);
        QCOMPARE(Decimal::parse(value)->roundMoney(allowDecimals).toString(), rounded);
    }

    // The limit of eight whole digits applies to the rounded value. 99999999.995 becomes
    // 100000000.00 and is refused, while 99999999.994 becomes 99999999.99 and passes.
    void moneyLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowDecimals");
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::newRow("largest") << "99999999.99" << true << "99999999.99";
        QTest::newRow("largest negative") << "-99999999.99" << true << "-99999999.99";
        QTest::newRow("nine digits") << "100000000" << true << "";
        QTest::newRow("rounds over the limit") << "99999999.995" << true << "";
        QTest::newRow("rounds under the limit") << "99999999.994" << true << "99999999.99";
        QTest::newRow("whole book rounds to nine digits") << "99999999.5" << false << "";
        QTest::newRow("whole book largest") << "99999999.49" << false << "99999999";
        QTest::newRow("leading zeros do not count") << "00000000012345678.9" << true << "12345678.9";
        QTest::newRow("rounded value is stored") << "12.345" << true << "12.35";
        QTest::newRow("whole book stores whole") << "4.5" << false << "5";
        QTest::newRow("exponent refused") << "1e3" << true << "";
        QTest::newRow("lone minus refused") << "-" << true << "";
    }
    void moneyLimits() {
        QFETCH(QString, text);
        QFETCH(bool, allowDecimals);
        QFETCH(QString, stored);
        const auto money = Decimal::parseMoney(text, allowDecimals);
        if (stored.isEmpty()) {
            QVERIFY(!money.has_value());
        } else {
            QVERIFY(money.has_value());
            QCOMPARE(money->toString(), stored);
        }
    }

    // toString rounds to two decimals and trims zeros, so 0.125 prints as 0.13 and the text does
    // not carry the full value. toFixed pads to the count asked for.
    void textForms_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("whole") << "12" << "12" << "12.00";
        QTest::newRow("one decimal") << "12.50" << "12.5" << "12.50";
        QTest::newRow("negative") << "-3.10" << "-3.1" << "-3.10";
        // The whole part is 0 and has no sign of its own, so the minus must be written separately.
        QTest::newRow("small negative") << "-0.05" << "-0.05" << "-0.05";
        QTest::newRow("rounds") << "0.125" << "0.13" << "0.13";
        QTest::newRow("zero") << "0" << "0" << "0.00";
        QTest::newRow("no grouping") << "1234567.8" << "1234567.8" << "1234567.80";
    }
    void textForms() {
        QFETCH(QString, value);
        QFETCH(QString, plain);
        QFETCH(QString, fixed2);
        const auto d = Decimal::parse(value);
        QCOMPARE(d->toString(), plain);
        QCOMPARE(d->toFixed(2), fixed2);
    }

    // The ends of the range have no room to negate or round outward: invalid, not wrapped.
    void extremes() {
        // The lower end reaches one unit further than the upper, 9'223'372'036'854'775'808 against
        // a maximum ending in 807, so negating it or taking abs would overflow.
        const Decimal min = *Decimal::parse(u"-9223372036854.775808");
        QCOMPARE(min.units(), std::numeric_limits<qint64>::min());
        QCOMPARE(min.toFixed(6), QString("-9223372036854.775808"));
        QVERIFY(!(-min).isValid());
        QVERIFY(!min.abs().isValid());
        QVERIFY(!min.rounded(0).isValid());
        const Decimal max = Decimal::fromUnits(std::numeric_limits<qint64>::max());
        // Whole rounding needs 9223372036855, which does not fit, so the text is empty. Rounding
        // to six decimals has nothing to change and returns the value.
        QVERIFY(max.toFixed(0).isEmpty());
        QCOMPARE(max.rounded(6), max);
    }

    void fromDouble_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("fixed");  // empty: invalid
        // 1.005 and 0.1 + 0.2 are slightly off as doubles, the sum being 0.30000000000000004;
        // rounding to six decimals removes the error.
        QTest::newRow("1.005 keeps its decimals") << 1.005 << "1.005000";
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.300000";
        QTest::newRow("negative") << -61.5 << "-61.500000";
        // Too small to hold, yet valid: 0.1 units rounds to 0, while NaN, infinity and values out
        // of range are invalid.
        QTest::newRow("tiny") << 1e-7 << "0.000000";
        QTest::newRow("NaN") << qQNaN() << "";
        QTest::newRow("infinity") << qInf() << "";
        QTest::newRow("too large") << 1e13 << "";
    }
    void fromDouble() {
        QFETCH(double, value);
        QFETCH(QString, fixed);
        const Decimal d = Decimal::fromDouble(value);
        QCOMPARE(d.isValid(), !fixed.isEmpty());
        if (d.isValid())
            QCOMPARE(d.toFixed(6), fixed);
    }

    void toDoubleIsNearest() {
        QCOMPARE(dec("61.5").toDouble(), 61.5);
        QCOMPARE(dec("0.3").toDouble(), 0.3);
        QCOMPARE(dec("-1.01").toDouble(), -1.01);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include has to follow
// the class, since Q_OBJECT sits in a .cpp.
QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
