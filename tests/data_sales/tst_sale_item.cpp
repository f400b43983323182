/*
 * Pins down how sale and repayment records are read from loosely typed JSON and how a sale turns
 * into the text shown to the user. The reading tests build small JSON maps and compare the parsed
 * fields. The display tests skip JSON: they fill a SaleItem by hand from a data row and compare
 * whole strings, so spaces and trimmed zeros count. Qt Test pairs a slot with the slot of the same
 * name ending in _data and runs it once per row. The slots share no state.
 */
#include <QtTest/QTest>

#include <limits>

#include "data/sale_item.h"
#include "support/test_env.h"

namespace {

// The value type is JsonValue, so callers can mix text, numbers and nested arrays in one braced
// list through its implicit conversions. Pairs go in one by one in list order.
JsonValue objectOf(const QList<QPair<QString, JsonValue>> &entries) {
    JsonValue o = JsonValue::makeObject();
    for (const auto &[key, value] : entries)
        o.insert(key, value);
    return o;
}

}  // namespace

class TestSaleItem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Missing keys take their defaults; numbers sent as text and text sent as numbers still read.
    void readingDefaultsAndLenience() {
        const SaleItem empty = SaleItem::fromJson(JsonValue::makeObject());
        QCOMPARE(empty.weight_unit, qint64(1));
        QCOMPARE(empty.gross_weight, QStringLiteral("0"));
        QCOMPARE(empty.tare_weight, QStringLiteral("0"));
        QCOMPARE(empty.debt, QString());
        // A value of the wrong kind must read like an empty map, so callers get a record of
        // defaults instead of an error.
        QCOMPARE(SaleItem::fromJson(JsonValue(QStringLiteral("not a map"))), empty);

        // The id is trimmed before it is parsed, numbers for text fields become their shortest
        // text (12.5 gives "12.5"), and the fractional timestamp is cut, not rounded: rounding
        // 1700000000.9 would give 1700000001.
        const SaleItem item = SaleItem::fromJson(
            objectOf({{"id", QStringLiteral(" 42 ")}, {"debt", 12.5}, {"count", 3}, {"sale_date", 1700000000.9}}));
        QCOMPARE(item.id, qint64(42));
        QCOMPARE(item.debt, QStringLiteral("12.5"));
        QCOMPARE(item.count, QStringLiteral("3"));
        QCOMPARE(item.sale_date, qint64(1700000000));

        const RepayDetailItem repay = RepayDetailItem::fromJson(
            objectOf({{"id", 7}, {"repay_amount", QStringLiteral("30.00")}, {"debt_before_repay", QStringLiteral("50")}}));
        QCOMPARE(repay.id, qint64(7));
        // Amounts sent as text stay exactly as sent, so "30.00" keeps its zeros here; trimming
        // them is left to the display methods.
        QCOMPARE(repay.repay_amount, QStringLiteral("30.00"));
        QCOMPARE(repay.debt_before_repay, QStringLiteral("50"));
    }

    void pageReading() {
        const SaleInfo bare = SaleInfo::fromJson(JsonValue::makeObject());
        // With no last_page key the reader gives 0, which differs from the 1 in defaultInfo()
        // checked at the end of this test. The two must not be merged into one default.
        QCOMPARE(bare.last_page, qint64(0));
        QCOMPARE(bare.cur_page, qint64(1));
        QVERIFY(bare.data.isEmpty());
        JsonValue rows = JsonValue::makeArray();
        rows.append(objectOf({{"id", 1}}));
        rows.append(JsonValue(5));  // not a map: a record of defaults
        const SaleInfo page = SaleInfo::fromJson(objectOf({{"cur_page", 2}, {"last_page", 4}, {"data", rows}}));
        // The bad row keeps its place in the list, so the row count still matches what the server
        // sent.
        QCOMPARE(page.data.size(), 2);
        QCOMPARE(page.data[1], SaleItem::fromJson(JsonValue::makeObject()));
        QVERIFY(SaleInfo::fromJson(objectOf({{"data", QStringLiteral("x")}})).data.isEmpty());
        QCOMPARE(SaleInfo::defaultInfo().last_page, qint64(1));
    }

    void saleLine_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("unitName");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<int>("weightUnit");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("byCount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("line");
        // Quantity, price and total are joined as "3件/50斤", "2.5元/斤" and "125元". Weight unit 1
        // prints 斤 and 2 prints 公斤, and trailing zeros go, so "2.50" shows as 2.5.
        QTest::newRow("count and weight") << "3" << "件" << "50" << 1 << "0" << "0" << "2.50" << 0 << "125.00"
                                          << "3件/50斤 x 2.5元/斤 = 125元";
        // A count of "0" drops the count and its slash, and gross "0" with tare "0.0" counts as no
        // gross weighing, so the bracketed form is not used.
        QTest::newRow("weight in kg") << "0" << "件" << "20" << 2 << "0" << "0.0" << "8" << 0 << "160"
                                      << "20公斤 x 8元/公斤 = 160元";
        // Pricing by count swaps the price's unit from the weight unit to the unit name, and the
        // empty weight leaves no slash behind.
        QTest::newRow("priced by count") << "4" << "箱" << "" << 1 << "0" << "0" << "30" << 1 << "120"
                                         << "4箱 x 30元/箱 = 120元";
        // A non-zero gross weight replaces the plain weight with the subtraction 60 - 10 = 50, in
        // brackets.
        QTest::newRow("gross and tare") << "" << "件" << "50" << 1 << "60" << "10" << "2" << 0 << "100"
                                        << "(60斤(毛重)-10斤(皮重)=50斤) x 2元/斤 = 100元";
        // Gross weight alone is enough for the bracketed form; the zero tare is then printed as 0
        // and not left out.
        QTest::newRow("gross only") << "2" << "件" << "60" << 1 << "60" << "0" << "1" << 0 << "60"
                                    << "2件/(60斤(毛重)-0斤(皮重)=60斤) x 1元/斤 = 60元";
        // With no quantity the line starts with the space before the x. The total is the stored
        // one: multiplying the zero weight by 5 would give 0, yet 5 is expected.
        QTest::newRow("neither count nor weight") << "0.00" << "件" << "0" << 1 << "0" << "0" << "5" << 0 << "5"
                                                  << " x 5元/斤 = 5元";
        // Unreadable price and total print as 0, and an unreadable gross weight does not open the
        // brackets.
        QTest::newRow("not numbers") << "" << "" << "" << 1 << "abc" << "" << "x" << 0 << "" << " x 0元/斤 = 0元";
    }
    void saleLine() {
        QFETCH(QString, count);
        QFETCH(QString, unitName);
        QFETCH(QString, weight);
        QFETCH(int, weightUnit);
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(QString, price);
        QFETCH(int, byCount);
        QFETCH(QString, total);
        QFETCH(QString, line);
        SaleItem item;
        item.count = count;
        item.unit_name = unitName;
        item.weight = weight;
        item.weight_unit = weightUnit;
        item.gross_weight = gross;
        item.tare_weight = tare;
        item.unit = price;
        item.is_calculate_by_count = byCount;
        item.total_amount = total;
        QCOMPARE(item.totalAmountStr(), line);
        QCOMPARE(item.displayDetailStr(), line);
        // Type 2 replaces the whole line with a fixed label, whatever quantities and prices the
        // record holds.
        item.type = 2;
        QCOMPARE(item.displayDetailStr(), QStringLiteral("快速记账"));
    }

    void settlement_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<int>("mljq");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        // A debt is open when state is 0 and the amount is not zero; the value then shows the
        // amount and the label changes from 状态 to 欠账.
        QTest::newRow("open debt") << 0 << "25.50" << 0 << true << "¥25.5" << "欠账";
        // The write-off text needs state 1, the is_mljq flag and a non-zero debt together. The
        // rows below drop the flag or the debt in turn and fall back to the plain settled text.
        QTest::newRow("settled with write-off") << 1 << "5.00" << 1 << false << "已结清(抹零¥5)" << "状态";
        QTest::newRow("settled, debt ignored") << 1 << "5" << 0 << false << "已结清" << "状态";
        QTest::newRow("zero debt") << 0 << "0.00" << 0 << false << "已结清" << "状态";
        QTest::newRow("write-off flag, no debt") << 1 << "0" << 1 << false << "已结清" << "状态";
    }
    void settlement() {
        QFETCH(int, state);
        QFETCH(QString, debt);
        QFETCH(int, mljq);
        QFETCH(bool, open);
        QFETCH(QString, value);
        QFETCH(QString, label);
        SaleItem item;
        item.state = state;
        item.debt = debt;
        item.is_mljq = mljq;
        QCOMPARE(item.hasOpenDebt(), open);
        QCOMPARE(item.settlementStatusValue(), value);
        QCOMPARE(item.settlementStatusLabel(), label);
    }

    void extraAmounts_data() {
        QTest::addColumn<QStringList>("amounts");  // add1, add2, sub1, sub2
        QTest::addColumn<QString>("text");
        QTest::newRow("two adds") << QStringList{"5", "2.00", "", ""} << "+ 5(装卸费) + 2(运费)";
        // The first addition starts with "+" and no space, while the other parts bring their own
        // leading space. With add_amount_1 at zero the text therefore begins with a space.
        QTest::newRow("second add alone") << QStringList{"0", "2", "", ""} << " + 2(运费)";
        QTest::newRow("subtracts") << QStringList{"", "", "1.50", "3"} << " - 1.5(折扣) - 3(损耗)";
        // An amount is printed when it reads as a number above zero, so -5, "abc", empty text and
        // "0.00" leave no name or sign behind.
        QTest::newRow("negative and text skipped") << QStringList{"-5", "abc", "", "0.00"} << "";
        QTest::newRow("none") << QStringList{"", "", "", ""} << "";
    }
    void extraAmounts() {
        QFETCH(QStringList, amounts);
        QFETCH(QString, text);
        SaleItem item;
        item.add_name_1 = QStringLiteral("装卸费");
        item.add_name_2 = QStringLiteral("运费");
        item.sub_name_1 = QStringLiteral("折扣");
        item.sub_name_2 = QStringLiteral("损耗");
        // The lists are indexed without a size check, so a new row needs all four entries in the
        // order add, add, subtract, subtract.
        item.add_amount_1 = amounts[0];
        item.add_amount_2 = amounts[1];
        item.sub_amount_1 = amounts[2];
        item.sub_amount_2 = amounts[3];
        QCOMPARE(item.shouldAmountStr(), text);
    }

    // Dates in local time (the tests run in Asia/Shanghai); no date shows nothing, not 1970.
    void dates() {
        SaleItem item;
        QCOMPARE(item.getSaleDateFromTimestamp(), QString());
        QCOMPARE(item.getDateFromTimestamp(), QString());
        item.sale_date = localTime(2026, 3, 4, 9, 5, 7).toSecsSinceEpoch();
        // The two getters read different fields: sale_date is shown with seconds, operate_date to
        // the minute.
        item.operate_date = item.sale_date;
        QCOMPARE(item.getSaleDateFromTimestamp(), QStringLiteral("2026-03-04 09:05:07"));
        QCOMPARE(item.getDateFromTimestamp(), QStringLiteral("2026-03-04 09:05"));
        // This many seconds no longer fits a qint64 once multiplied by 1000 for milliseconds, so
        // the expected result is empty text, as for a missing date.
        item.sale_date = std::numeric_limits<qint64>::max();  // malformed server value
        QCOMPARE(item.getSaleDateFromTimestamp(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSaleItem)
#include "tst_sale_item.moc"
