/*
 * Table-driven checks of the money and weight arithmetic behind a sale: totals, unit prices,
 * debts, rounding, input limits and the weight fields. Qt Test pairs each function with the _data
 * function of the same name and runs it once per row, with init and cleanup around every run.
 * Calculations that depend on the pricing mode or the stored lines go through a notifier in a
 * fresh StateContainer, so that state has to be set before the call. The others take all their
 * input as arguments. Amounts go in as text and expected results are compared as text, which keeps
 * binary floating point out of the expectations.
 */
#include <QtTest/QTest>

#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/sale_weight_unit.h"
#include "state/state_container.h"

using Text = std::optional<QString>;

namespace {

// Only is_penny is set, since it is what the money rules under test are varied by. The optional
// return type lets callers pass std::nullopt in the same place for "no book".
std::optional<BookInfo> book(qint64 isPenny) {
    BookInfo b;
    b.is_penny = isPenny;
    return b;
}

// Builds a line with only the fields that the debt sum is tested on. An omitted mljq or state
// stays absent, which is a different input from 0.
AddSaleItem debtLine(const char *debt, std::optional<qint64> mljq, std::optional<qint64> state = std::nullopt) {
    AddSaleItem line;
    // A null pointer leaves debt absent. Assigning without this check would store an empty
    // QString, and the optional would then hold a value.
    if (debt)
        line.debt = QString::fromUtf8(debt);
    line.is_mljq = mljq;
    line.state = state;
    return line;
}

}  // namespace

// Qt Test runs the private slots only, so draft() can sit beside them without being taken for a
// test. The tests share nothing but m_container, which is replaced for every row.
class TestSaleArithmetic : public QObject {
    Q_OBJECT

    StateContainer *m_container = nullptr;
    // Looks the notifier up in the current container on each call. Valid only between init and
    // cleanup, so a reference must not be kept from one row to the next.
    AddSaleNotifier &draft() { return m_container->notifier(AddSaleProvider::addSaleState); }

private Q_SLOTS:
    // A new container per row keeps a mode or a line list set by one row from leaking into the
    // next.
    void init() { m_container = new StateContainer; }
    // Also runs after a failed QCOMPARE, which returns early from the test function, so the tests
    // need no cleanup of their own.
    void cleanup() { delete m_container; }

    // Values in a row must follow the order and types of the addColumn calls. String literals are
    // accepted for QString columns because QTestData converts them.
    void totalPrice_data() {
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("total");      // in a book with pennies; "NaN" for too large
        QTest::addColumn<QString>("wholeBook");  // in a book of whole yuan
        QTest::newRow("by pieces") << true << "2.5" << "4" << "" << "10" << "10";
        // The count of 4 is no fallback: by weight, an empty weight counts as 0 and so does the
        // total.
        QTest::newRow("by weight, no weight") << false << "2.5" << "4" << "" << "0" << "0";
        // 4.1 * 15 is exactly 61.5, which rounds up to 62. In doubles the product falls just below
        // 61.5 and would round to 61.
        QTest::newRow("binary-inexact product") << false << "4.1" << "" << "15" << "61.5" << "62";
        QTest::newRow("not a number counts 0") << false << "abc" << "" << "15" << "0" << "0";
        QTest::newRow("1e3 is not a number") << false << "1e3" << "" << "2" << "0" << "0";
        QTest::newRow("count too large to hold") << true << "2" << "99999999999999" << "" << "NaN" << "NaN";
        QTest::newRow("product too large") << false << "9999999" << "" << "9999999" << "NaN" << "NaN";
        // 3 * 1.005 = 3.015, so the half cent goes up to 3.02, while the whole-yuan book shows 3.
        QTest::newRow("weight with three decimals") << false << "3" << "" << "1.005" << "3.02" << "3";
    }
    void totalPrice() {
        QFETCH(bool, byCount);
        QFETCH(QString, price);
        QFETCH(QString, count);
        QFETCH(QString, weight);
        QFETCH(QString, total);
        QFETCH(QString, wholeBook);
        // calcTotalPrice is given both count and weight but not the mode; it takes that from the
        // notifier, so this has to come first.
        draft().setPriceByCount(byCount);
        // Computed once and formatted for both kinds of book, so the rounding that differs between
        // them belongs to formatBookMoney.
        const Decimal value = draft().calcTotalPrice(price, count, weight);
        QCOMPARE(BookAmountRules::formatBookMoney(book(1), value), total);
        QCOMPARE(BookAmountRules::formatBookMoney(book(0), value), wholeBook);
    }

    void unitPrice_data() {
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::newRow("by weight") << false << "100" << "8" << "" << "12.5";
        // A zero divisor gives 0 instead of an error, and the count of 3 is not used in its place.
        QTest::newRow("zero weight") << false << "100" << "0" << "3" << "0";
        QTest::newRow("empty count") << true << "100" << "8" << "" << "0";
        // 100 / 3 does not end, so this pins the result to two decimals. No money formatter is
        // involved here, only toString.
        QTest::newRow("thirds") << true << "100" << "" << "3" << "33.33";
    }
    void unitPrice() {
        QFETCH(bool, byCount);
        QFETCH(QString, total);
        QFETCH(QString, weight);
        QFETCH(QString, count);
        QFETCH(QString, price);
        draft().setPriceByCount(byCount);
        QCOMPARE(draft().calcUnitPrice(total, weight, count).toString(), price);
    }

    void dueAndDebt_data() {
        QTest::addColumn<QStringList>("dueParts");  // total, add1, add2, sub1, sub2
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("debt");
        // 61.5 + 2.1 + 0 - 0.2 - 0 = 63.4, with the empty part and the unreadable "x" both
        // counting as 0. Then 63.4 - 60 = 3.4.
        QTest::newRow("adds and subtracts") << QStringList{"61.5", "2.1", "", "0.2", "x"} << "63.4" << "60" << "3.4";
        // Overpayment stays visible as a negative debt; it is not cut off at 0.
        QTest::newRow("more received than due") << QStringList{"100", "", "", "", ""} << "100" << "120" << "-20";
        QTest::newRow("all empty") << QStringList{"", "", "", "", ""} << "0" << "" << "0";
        // In doubles 0.1 + 0.2 is slightly more than 0.3 and would leave a tiny debt.
        QTest::newRow("cents exact") << QStringList{"0.1", "0.2", "", "", ""} << "0.3" << "0.3" << "0";
    }
    void dueAndDebt() {
        QFETCH(QStringList, dueParts);
        QFETCH(QString, due);
        QFETCH(QString, received);
        QFETCH(QString, debt);
        // The parts are picked by position, so every row must supply exactly these five entries,
        // empty ones included.
        const Decimal should =
            AddSaleNotifier::calcShouldAmount(dueParts[0], dueParts[1], dueParts[2], dueParts[3], dueParts[4]);
        QCOMPARE(should.toString(), due);
        QCOMPARE(AddSaleNotifier::calcDebt(should.toString(), received), debt);
    }

    // Each row checks the settled flag and the over-limit message together, because the two do not
    // always agree: a sale can be unsettled without any message.
    void settle_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("roundOff");
        QTest::addColumn<int>("settled");
        QTest::addColumn<QString>("overLimit");  // empty: none
        // The limit is inclusive: a debt of 100 against a limit of 100 is settled.
        QTest::newRow("within limit") << "100" << "0" << "100" << true << 1 << "";
        QTest::newRow("limit below debt")
            << "100" << "0" << "99.99" << true << 0 << "抹零金额不能超过99.99元，当前欠款100元";
        QTest::newRow("no round-off") << "100" << "0" << "100" << false << 0 << "";
        QTest::newRow("paid, no round-off") << "100" << "100" << "100" << false << 1 << "";
        QTest::newRow("paid, round-off") << "100" << "100" << "100" << true << 1 << "";
        // 4151.81 - 4051.81 is exactly 100 in decimal and so still within the limit. Doubles can
        // hold neither amount exactly.
        QTest::newRow("debt exactly the limit") << "4151.81" << "4051.81" << "100" << true << 1 << "";
        // 100.004 is above the limit, so the sale is not settled, yet the excess is under a cent
        // and gives no message. At 100.01, in the next row, both report it.
        QTest::newRow("half cent over: no message") << "100.004" << "0" << "100" << true << 0 << "";
        QTest::newRow("a cent over")
            << "100.01" << "0" << "100" << true << 0 << "抹零金额不能超过100元，当前欠款100.01元";
        // An unreadable limit falls back to 100, and the message names that fallback, not the text
        // that was passed.
        QTest::newRow("limit not a number is 100") << "150" << "0" << "abc" << true << 0
                                                   << "抹零金额不能超过100元，当前欠款150元";
        QTest::newRow("no round-off, no message") << "500" << "0" << "100" << false << 0 << "";
    }
    void settle() {
        QFETCH(QString, due);
        QFETCH(QString, received);
        QFETCH(QString, limit);
        QFETCH(bool, roundOff);
        QFETCH(int, settled);
        QFETCH(QString, overLimit);
        QCOMPARE(AddSaleNotifier::isSettle(due, received, limit, roundOff), settled);
        // The argument order differs from isSettle: received comes first and due last. Both are
        // strings, so the compiler would not notice a swap. An absent message compares equal to
        // the empty column.
        QCOMPARE(AddSaleNotifier::mljqOverLimitMessage(received, roundOff, limit, due).value_or(QString()), overLimit);
    }

    void debtAmount_data() {
        QTest::addColumn<QList<AddSaleItem>>("lines");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("sum");
        // With a limit of 50, the flagged 30 is written off whole, the flagged 80 counts in full
        // and not just for its excess, and the unflagged 20 always counts: 80 + 20 = 100.
        QTest::newRow("round-off within limit written off")
            << QList<AddSaleItem>{debtLine("30", 1), debtLine("80", 1), debtLine("20", std::nullopt)} << "50" << "100";
        // State 1 drops the flagged 500 although it is far above the limit of 50, leaving only
        // 0.1.
        QTest::newRow("settled round-off line whatever its debt")
            << QList<AddSaleItem>{debtLine("500", 1, 1), debtLine("0.1", 0)} << "50" << "0.1";
        // A flagged negative debt is not written off, although -5 is below the limit; it still
        // lowers the sum.
        QTest::newRow("absent and unreadable add 0")
            << QList<AddSaleItem>{debtLine(nullptr, 1), debtLine("abc", 0), debtLine("-5", 1)} << "100" << "-5";
        QTest::newRow("limit not a number is 100")
            << QList<AddSaleItem>{debtLine("100", 1), debtLine("100.01", 1)} << "" << "100.01";
        // Once a debt is too large to hold, adding a further line does not bring the sum back to a
        // number.
        QTest::newRow("too large stays too large")
            << QList<AddSaleItem>{debtLine("99999999999999", 0), debtLine("1", 0)} << "100" << "NaN";
    }
    void debtAmount() {
        QFETCH(QList<AddSaleItem>, lines);
        QFETCH(QString, limit);
        QFETCH(QString, sum);
        // getDebtAmount receives only the limit and sums the lines held by the notifier, so they
        // must be loaded first.
        draft().replaceBatchSaleData(lines);
        QCOMPARE(BookAmountRules::formatMoney(true, draft().getDebtAmount(limit)), sum);
    }

    void bookMoney_data() {
        QTest::addColumn<qint64>("isPenny");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Together with the next row this fixes halves as rounding away from zero: 2.5 becomes 3
        // and -2.5 becomes -3.
        QTest::newRow("2.5 whole") << qint64(0) << "2.5" << "3";
        QTest::newRow("-2.5 whole") << qint64(0) << "-2.5" << "-3";
        QTest::newRow("2.49 whole") << qint64(0) << "2.49" << "2";
        QTest::newRow("61.5 whole") << qint64(0) << "61.5" << "62";
        // Pennies are shown without padding: 2.5, not 2.50.
        QTest::newRow("2.5 pennies") << qint64(1) << "2.5" << "2.5";
        QTest::newRow("2.456 pennies") << qint64(1) << "2.456" << "2.46";
        // Only is_penny 1 keeps decimals. Another non-zero value such as 2 is treated like 0, so
        // 1.5 shows as 2.
        QTest::newRow("other is_penny is whole") << qint64(2) << "1.5" << "2";
    }
    void bookMoney() {
        QFETCH(qint64, isPenny);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // The parse result is dereferenced unchecked, so every value in the table must be a
        // readable number.
        QCOMPARE(BookAmountRules::formatBookMoney(book(isPenny), *Decimal::parse(value)), shown);
        QCOMPARE(BookAmountRules::formatBookMoney(std::nullopt, Decimal::fromInt(3)), QStringLiteral("3"));
    }

    void integerMoney() {
        // In a whole-yuan book the text is trimmed and rounded, 12.5 to 13. Text that is
        // unreadable or blank, or that belongs to a penny book, comes back as it was, spaces
        // included.
        QCOMPARE(BookAmountRules::normalizeIntegerMoney(" 12.5 ", book(0)), QStringLiteral("13"));
        QCOMPARE(BookAmountRules::normalizeIntegerMoney("abc", book(0)), QStringLiteral("abc"));
        QCOMPARE(BookAmountRules::normalizeIntegerMoney(" 12.5 ", book(1)), QStringLiteral(" 12.5 "));
        QCOMPARE(BookAmountRules::normalizeIntegerMoney("  ", std::nullopt), QStringLiteral("  "));
        // "0.00" has a decimal point but no fraction, so it passes in a whole-yuan book.
        QCOMPARE(BookAmountRules::decimalAmountMessage({"10", "0.00"}, book(0)), std::optional<QString>());
        QCOMPARE(BookAmountRules::decimalAmountMessage({"10", "10.5"}, book(0)), std::optional(BookAmountRules::kIntegerMessage));
        QCOMPARE(BookAmountRules::decimalAmountMessage({"10.5"}, book(1)), std::optional<QString>());
    }

    void fractional_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fractional");
        QTest::newRow("1.50") << "1.50" << true;
        // The fraction is judged at two decimals: 1.001 becomes 1.00 and counts as whole.
        QTest::newRow("1.001 rounds away") << "1.001" << false;
        QTest::newRow("0.00") << "0.00" << false;
        // Text that is no number can still count as fractional: "a.50" does and "a.00" does not,
        // so the digits after the point decide.
        QTest::newRow("not a number with a point") << "a.50" << true;
        QTest::newRow("not a number, zeros") << "a.00" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("empty") << "  " << false;
    }
    void fractional() {
        QFETCH(QString, text);
        QFETCH(bool, fractional);
        QCOMPARE(BookAmountRules::hasFractionalAmount(text), fractional);
    }

    // Storable means at most eight integer digits and two decimals. The column type is Text so
    // that an absent amount can be told from an empty one, and both pass.
    void storage_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("limit") << Text("99999999.99") << true;
        QTest::newRow("negative limit") << Text("-99999999.99") << true;
        QTest::newRow("nine digits") << Text("123456789") << false;
        // Ten digits are written before the point, but only the eight after the leading zeros
        // count.
        QTest::newRow("leading zeros do not count") << Text("0012345678.5") << true;
        QTest::newRow("three decimals") << Text("1.234") << false;
        QTest::newRow("trailing point") << Text("12.") << false;
        QTest::newRow("absent") << Text() << true;
        QTest::newRow("empty") << Text("  ") << true;
        QTest::newRow("lone minus") << Text("-") << false;
        QTest::newRow("lone point") << Text(".") << false;
        QTest::newRow("minus point") << Text("-.") << false;
        QTest::newRow("two points") << Text("1.2.3") << false;
        QTest::newRow("letters") << Text("abc") << false;
        QTest::newRow("exponent") << Text("1e3") << false;
        QTest::newRow("NaN") << Text("NaN") << false;
        QTest::newRow("inf") << Text("inf") << false;
        QTest::newRow("too large to hold") << Text("99999999999999") << false;
    }
    void storage() {
        QFETCH(Text, text);
        QFETCH(bool, passes);
        QCOMPARE(BookAmountRules::storageAmountError(text),
                 passes ? std::optional<QString>() : std::optional(BookAmountRules::kStorageMessage));
    }

    // The first failing amount in the order total, due, received, debt, add, subtract.
    void saleRecordOrder() {
        QCOMPARE(BookAmountRules::saleRecordAmountMessage("10", {.realAmount = "5", .debt = "5"}),
                 std::optional<QString>());
        // Only the second subtracted amount is bad, which shows that the check reaches it when the
        // other fields are left at their defaults.
        QCOMPARE(BookAmountRules::saleRecordAmountMessage("10", {.subAmount2 = "."}),
                 std::optional(BookAmountRules::kStorageMessage));
        // An absent amount passes and does not end the scan; the three decimals of 1.234 after it
        // are still found.
        QCOMPARE(BookAmountRules::storageAmountMessage({Text("1"), Text(), Text("1.234")}),
                 std::optional(BookAmountRules::kStorageMessage));
    }

    // Typing is judged more loosely than storage: "-", ".", "-." and "12." are accepted here as
    // steps towards a number, while storageAmountError rejects them.
    void typing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pennies");
        QTest::addColumn<bool>("accepted");
        // addRow formats its name, which gives each unfinished text a row of its own in the test
        // output.
        for (const char *unfinished : {"", "-", ".", "-."})
            QTest::addRow("unfinished '%s'", unfinished) << QString::fromLatin1(unfinished) << false << true;
        QTest::newRow("whole") << "12" << false << true;
        QTest::newRow("trailing point, whole book") << "12." << false << true;
        QTest::newRow("decimal in a whole book") << "12.5" << false << false;
        QTest::newRow("two decimals") << "12.55" << true << true;
        QTest::newRow("three decimals") << "12.555" << true << false;
        QTest::newRow("nine digits, pennies") << "123456789" << true << false;
        QTest::newRow("nine digits, whole") << "123456789" << false << false;
        // Nine characters, but the leading zeros do not use up the digit limit, unlike the two
        // rows above.
        QTest::newRow("leading zeros") << "000000001" << false << true;
        QTest::newRow("exponent") << "1e3" << true << false;
    }
    void typing() {
        QFETCH(QString, text);
        QFETCH(bool, pennies);
        QFETCH(bool, accepted);
        QCOMPARE(BookAmountRules::canAcceptMoneyInput(text, pennies), accepted);
    }

    void weightInput_data() {
        QTest::addColumn<QString>("gross");
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("message");
        // Pricing by pieces wins over the gross/tare mode: neither the missing gross nor the
        // missing weight is reported.
        QTest::newRow("by pieces checks nothing") << "" << true << true << "" << "";
        QTest::newRow("no gross") << "" << true << false << "5" << "请输入毛重";
        QTest::newRow("gross not a number") << "x" << true << false << "5" << "请输入毛重";
        QTest::newRow("negative gross") << "-1" << true << false << "5" << "毛重不能为负数";
        // The gross of 10 is valid, so the check moves on to the net weight, which must be above
        // 0.
        QTest::newRow("net zero") << "10" << true << false << "0" << "货品重量必须大于0";
        QTest::newRow("gross and net") << "10" << true << false << "8" << "";
        QTest::newRow("no weight") << "" << false << false << "" << "请输入重量";
        // A negative weight gets the same message as a missing one, whereas a negative gross has
        // its own.
        QTest::newRow("negative weight") << "" << false << false << "-2" << "请输入重量";
        QTest::newRow("weight") << "" << false << false << "0.5" << "";
    }
    void weightInput() {
        QFETCH(QString, gross);
        QFETCH(bool, grossTare);
        QFETCH(bool, byCount);
        QFETCH(QString, weight);
        QFETCH(QString, message);
        QCOMPARE(validateSaleWeightInput(gross, grossTare, byCount, weight).value_or(QString()), message);
    }

    void weightFields() {
        AddSaleItem line;
        line.goods_name = QStringLiteral("白菜");
        // With both flags on, the unit is stored as 2, the gross is kept and the empty tare is
        // stored as "0".
        const AddSaleItem weighed = applySaleWeightFields("12", true, true, line, "");
        QCOMPARE(weighed.weight_unit, std::optional<qint64>(2));
        QCOMPARE(weighed.gross_weight, Text("12"));
        QCOMPARE(weighed.tare_weight, Text("0"));
        // With both flags off, the 12 and 2 passed in are not stored: gross and tare become "0"
        // and the unit becomes 1. Fields unrelated to weight, such as goods_name, carry over from
        // the line.
        const AddSaleItem plain = applySaleWeightFields("12", false, false, line, "2");
        QCOMPARE(plain.weight_unit, std::optional<qint64>(1));
        QCOMPARE(plain.gross_weight, Text("0"));
        QCOMPARE(plain.tare_weight, Text("0"));
        QCOMPARE(plain.goods_name, line.goods_name);
        QCOMPARE(salePriceUnit("件", true, "公斤"), QStringLiteral("元/件"));
        QCOMPARE(salePriceUnit("件", false, "公斤"), QStringLiteral("元/公斤"));
        // An unreadable tare counts as none, while a positive tare alone is enough even when the
        // gross is 0.
        QVERIFY(!saleHasGrossTare(std::nullopt, Text("abc")));
        QVERIFY(saleHasGrossTare(Text("0"), Text("0.5")));
    }

    void restoreWeightFields_data() {
        QTest::addColumn<Text>("gross");
        QTest::addColumn<Text>("tare");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<QString>("grossField");
        QTest::addColumn<QString>("tareField");
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<bool>("kg");
        // Stored zeros, however written, come back as blank fields and do not switch the
        // gross/tare mode on.
        QTest::newRow("zeros") << Text("0.00") << Text("0") << qint64(1) << "" << "" << false << false;
        QTest::newRow("weighed in kg") << Text("12") << Text("0.0") << qint64(2) << "12" << "" << true << true;
        // Unit 0 is not kilograms; only the row with unit 2 expects the kg mode.
        QTest::newRow("absent") << Text() << Text() << qint64(0) << "" << "" << false << false;
        QTest::newRow("tare only") << Text("0") << Text("1.5") << qint64(1) << "" << "1.5" << true << false;
    }
    void restoreWeightFields() {
        QFETCH(Text, gross);
        QFETCH(Text, tare);
        QFETCH(qint64, unit);
        QFETCH(QString, grossField);
        QFETCH(QString, tareField);
        QFETCH(bool, grossTare);
        QFETCH(bool, kg);
        // Both modes start out opposite to the expected result, so the row passes only if the
        // restore really writes them, including when it has to turn one off.
        draft().setGrossTareMode(!grossTare);
        draft().setWeightByKg(!kg);
        // The same idea for the text fields: "old" must be overwritten even where the expected
        // field is blank.
        QString grossOut = QStringLiteral("old");
        QString tareOut = QStringLiteral("old");
        // Results come back two ways: the field texts through the two QString variables, the modes
        // through the container, from which they are read below.
        restoreSaleWeightFields(grossOut, gross, *m_container, tareOut, tare, unit);
        QCOMPARE(grossOut, grossField);
        QCOMPARE(tareOut, tareField);
        QCOMPARE(m_container->read(AddSaleProvider::isGrossTareMode), grossTare);
        QCOMPARE(m_container->read(AddSaleProvider::isWeightByKg), kg);
        QCOMPARE(saleWeightUnit(*m_container), kg ? QStringLiteral("公斤") : QStringLiteral("斤"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestSaleArithmetic)
#include "tst_sale_arithmetic.moc"
