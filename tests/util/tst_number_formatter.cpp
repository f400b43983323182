/*
 * Checks the amount filter at two levels: as the static formatEditUpdate(), which turns an old and
 * a new value into the text and caret to keep, and as a validator on a QLineEdit fed by keys or by
 * the clipboard. A refused edit falls back to the old value, so the tables show refusal as the old
 * text or as an unchanged field. The default spelling also reads a minus sign and exponents, while
 * plainDecimal refuses both. Tests with a field build a fresh one for each row; the clipboard is
 * shared, so it is set right before each paste.
 */
#include <QtTest/QTest>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "util/us_number_text_input_formatter.h"

using Value = UsNumberTextInputFormatter::Value;

class TestNumberFormatter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One edit from "1" (caret 1) to the given text: what the filter keeps.
    void singleEdit_data() {
        // The old value is "1" with the caret at 1, so a row that expects "1" and 1 is a refused
        // edit.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCaret");
        // The zero put in front moves the caret along, from 1 to 2. With the caret left at 1, the
        // next digit would land before the point.
        QTest::newRow("lone point") << "." << 1 << "0." << 2;
        QTest::newRow("empty") << "" << 0 << "" << 0;
        QTest::newRow("trailing point") << "12." << 3 << "12." << 3;
        // A leading point with a digit behind it is kept as it is; only the lone point gains a
        // zero.
        QTest::newRow("leading point") << ".5" << 2 << ".5" << 2;
        QTest::newRow("two decimals") << "1.23" << 4 << "1.23" << 4;
        QTest::newRow("three decimals") << "1.234" << 5 << "1" << 1;
        // The limit itself is allowed and a cent more is not. An exponent is judged by its value:
        // 1e3 is 1000 and passes, 1e7 is ten million and does not.
        QTest::newRow("limit") << "1000000" << 7 << "1000000" << 7;
        QTest::newRow("over limit") << "1000000.01" << 10 << "1" << 1;
        QTest::newRow("exponent reads") << "1e3" << 3 << "1e3" << 3;
        QTest::newRow("exponent over limit") << "1e7" << 3 << "1" << 1;
        QTest::newRow("letters") << "abc" << 3 << "1" << 1;
        // A minus with no digits is refused, while "-5" arriving in one edit is kept.
        QTest::newRow("lone minus") << "-" << 1 << "1" << 1;
        QTest::newRow("negative") << "-5" << 2 << "-5" << 2;
        QTest::newRow("literal 0.001 has three decimals") << "0.001" << 5 << "1" << 1;
        QTest::newRow("0.001 spelt otherwise") << "0.0010" << 6 << "1" << 1;
        // A second point is refused whether the part between the points has one digit or more than
        // two.
        QTest::newRow("second point, short middle") << "1.2.3" << 5 << "1" << 1;
        QTest::newRow("second point, long middle") << "1.234.5" << 7 << "1" << 1;
    }
    void singleEdit() {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, keptCaret);
        const Value result = UsNumberTextInputFormatter::formatEditUpdate({QStringLiteral("1"), 1}, {typed, caret});
        QCOMPARE(result.text, kept);
        QCOMPARE(result.caret, keptCaret);
    }

    // What a real field shows after each key.
    void typingIntoField_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("shown");
        // The point has already become "0." when the 5 arrives, so the field ends at "0.5", unlike
        // the single edit to ".5" above.
        QTest::newRow("point first") << ".5" << QStringList{"0.", "0.5"};
        QTest::newRow("third decimal dropped") << "12.345" << QStringList{"1", "12", "12.", "12.3", "12.34", "12.34"};
        QTest::newRow("letters dropped") << "7a8" << QStringList{"7", "7", "78"};
        QTest::newRow("past the limit") << "10000001" << QStringList{"1", "10", "100", "1000", "10000", "100000",
                                                                   "1000000", "1000000"};
    }
    void typingIntoField() {
        QFETCH(QString, keys);
        QFETCH(QStringList, shown);
        QLineEdit field;
        UsNumberTextInputFormatter formatter;
        // setValidator() does not take ownership, so the formatter has to stay alive for as long
        // as keys are sent.
        field.setValidator(&formatter);
        QStringList seen;
        // Keys go in one by one and the text is noted after each, so a dropped key shows up as the
        // same text twice.
        for (QChar c : keys) {
            QTest::keyClicks(&field, QString(c));
            seen << field.text();
        }
        QCOMPARE(seen, shown);
        QCOMPARE(field.cursorPosition(), field.text().size());
        QVERIFY(!field.hasSelectedText());
    }

    // The filter of fields that take plain decimals only: what a paste into an empty field or an
    // edit from "1" leaves, and whether the text may be kept once finished.
    void plainDecimal_data() {
        // "1" again stands for a refused edit, which is clear because no row types "1" itself.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("two decimals") << "12.34" << "12.34";
        QTest::newRow("trailing point") << "12." << "12.";
        QTest::newRow("leading point") << ".5" << ".5";
        QTest::newRow("lone point") << "." << "0.";
        QTest::newRow("limit") << "1000000" << "1000000";
        QTest::newRow("limit with zero cents") << "1000000.00" << "1000000.00";
        QTest::newRow("a cent over the limit") << "1000000.01" << "1";
        QTest::newRow("three decimals") << "1.234" << "1";
        // The default spelling keeps "1e3" and "-5"; this one refuses them although both are
        // numbers within the limit.
        QTest::newRow("exponent") << "1e3" << "1";
        QTest::newRow("capital exponent") << "1E3" << "1";
        QTest::newRow("negative") << "-5" << "1";
        QTest::newRow("plus sign") << "+5" << "1";
        QTest::newRow("lone minus") << "-" << "1";
        QTest::newRow("NaN") << "NaN" << "1";
        QTest::newRow("inf") << "inf" << "1";
        QTest::newRow("blank inside") << "1 2" << "1";
        QTest::newRow("grouping") << "1,000" << "1";
        // Unicode counts full-width digits as digits, so a test by character class alone would let
        // them through.
        QTest::newRow("full-width digits") << "１２" << "1";
        QTest::newRow("second point") << "1.2.3" << "1";
        QTest::newRow("hex") << "0x10" << "1";
    }
    void plainDecimal() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        using F = UsNumberTextInputFormatter;
        const Value result = F::formatEditUpdate({QStringLiteral("1"), 1}, {typed, int(typed.size())},
                                                 F::Spelling::plainDecimal);
        QCOMPARE(result.text, kept);
        // The same through a real field: a paste into an empty field.
        QLineEdit field;
        F formatter(F::Spelling::plainDecimal);
        field.setValidator(&formatter);
        QApplication::clipboard()->setText(typed);
        field.paste();
        // The field starts empty here, so a refused paste leaves it empty where the edit from "1"
        // would leave "1".
        QCOMPARE(field.text(), kept == QLatin1String("1") ? QString() : kept);
        // The lone point is left out because the filter rewrites it. For the other rows the text
        // is a plain decimal exactly when it was kept unchanged, which includes "12." with its
        // trailing point.
        if (typed != QLatin1String("."))
            QCOMPARE(F::isPlainDecimal(typed), kept == typed);
    }

    void pastedText_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("amount") << "88.5" << "88.5";
        // A paste is taken or refused whole: "88.555" is not shortened to "88.55".
        QTest::newRow("too many decimals") << "88.555" << "";
        QTest::newRow("words") << "八十八" << "";
        QTest::newRow("grouped") << "1,000" << "";
    }
    void pastedText() {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QLineEdit field;
        UsNumberTextInputFormatter formatter;
        field.setValidator(&formatter);
        QApplication::clipboard()->setText(pasted);
        field.paste();
        QCOMPARE(field.text(), shown);
    }
};

QTEST_MAIN(TestNumberFormatter)
#include "tst_number_formatter.moc"
