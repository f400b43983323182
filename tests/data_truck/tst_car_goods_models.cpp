/*
 * Checks how the car goods models turn loosely typed JSON into fields and display texts. A test
 * builds a model from a short JSON text or by setting fields, then compares the results, with no
 * network and no state shared between tests. Most of the cases concern input that is missing,
 * null, blank or of the wrong type, where the models fall back to defaults. The last test reaches
 * the same models through JsonConvert, by type.
 */
#include <QtTest/QTest>

#include "common/json_value.h"
#include "data/car_goods_detail_info.h"
#include "data/car_goods_item.h"
#include "data/car_goods_list_info.h"
#include "generated/json/base/json_convert_content.h"
#include "support/test_env.h"

namespace {

// Stops the whole run on malformed JSON. The models are lenient, so a typo in a fixture could
// otherwise pass for a missing key.
JsonValue parse(const char *json) {
    QString error;
    const JsonValue v = JsonValue::parse(QByteArray(json), &error);
    if (!error.isEmpty())
        qFatal("bad fixture: %s", qPrintable(error));
    return v;
}

}  // namespace

class TestCarGoodsModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lenient reading: numbers as text, text as integers, the paid amount's second key.
    void readsRecord() {
        // Mixes types on purpose: the id as text, a fraction for an integer field, a null, and
        // numbers for text fields. real_amount is present but empty, so repay_amount is read in
        // its place.
        const CarGoodsItem c = CarGoodsItem::fromJson(parse(
            "{\"id\":\"17\",\"book_id\":3.9,\"oper_id\":null,\"count\":12,\"weight\":\"50.50\",\"category\":3,"
            "\"cg_name_1\":\"运费\",\"cg_amount_1\":20.5,\"cg_name_6\":\"杂费\",\"note\":\"n\",\"date\":1700000000,"
            "\"should_amount\":\"180\",\"debt\":\"30\",\"real_amount\":\"\",\"repay_amount\":35,"
            "\"operator_name\":\"老王\",\"sale_count\":4}"));
        QCOMPARE(c.id, qint64(17));
        // The fraction is cut off, not rounded: 3.9 gives 3.
        QCOMPARE(c.book_id, qint64(3));
        QCOMPARE(c.oper_id, qint64(0));
        QCOMPARE(c.count, QStringLiteral("12"));
        // Text is kept as it came, trailing zero included; display formatting happens in the
        // display methods.
        QCOMPARE(c.weight, QStringLiteral("50.50"));
        QCOMPARE(c.cg_amount_1, QStringLiteral("20.5"));
        QCOMPARE(c.cg_name_6, QStringLiteral("杂费"));
        // A cost name without an amount leaves the amount empty and not "0".
        QCOMPARE(c.cg_amount_6, QString());
        QCOMPARE(c.real_amount, QStringLiteral("35"));
        QCOMPARE(c.sale_count, QStringLiteral("4"));
        QCOMPARE(c.operator_name, QStringLiteral("老王"));

        // A paid amount of 0 is a value: the second key is not read.
        QCOMPARE(CarGoodsItem::fromJson(parse("{\"real_amount\":\"0\",\"repay_amount\":35}")).real_amount,
                 QStringLiteral("0"));
    }

    // Each row gives the JSON and the three texts expected from it: due, paid and owed.
    void displayAmounts_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("owed");
        // "120.50" loses its trailing zero, and the missing paid and owed amounts show as "0".
        QTest::newRow("second due key when the first is empty")
            << "{\"should_amount\":\"\",\"should_pay\":\"120.50\"}" << "120.5" << "0" << "0";
        // "abc" is not empty, so it counts as given and should_pay is never consulted; being
        // unreadable, it shows as "0".
        QTest::newRow("unreadable due is 0, no fallback")
            << "{\"should_amount\":\"abc\",\"should_pay\":\"120\"}" << "0" << "0" << "0";
        // Owed is the stored debt, not a calculation: it shows "80" although the due amount is 0
        // and 7.5 has been paid.
        QTest::newRow("trailing zeros and blanks") << "{\"debt\":\"80.00\",\"real_amount\":\" 7.5 \"}" << "0"
                                                   << "7.5" << "80";
        QTest::newRow("paid from repay_amount") << "{\"repay_amount\":\"35\",\"debt\":\" 7.5 \"}" << "0" << "35"
                                                << "7.5";
    }
    void displayAmounts() {
        QFETCH(QString, json);
        const CarGoodsItem c = CarGoodsItem::fromJson(JsonValue::parse(json));
        QTEST(c.displayShouldAmount(), "due");
        QTEST(c.displayRealAmount(), "paid");
        QTEST(c.displayDebtAmount(), "owed");
    }

    // A date of 0 means no date and gives empty texts. The sample time is built as local time, so
    // the expected texts hold in whatever zone the test runs.
    void dates() {
        CarGoodsItem c;
        QCOMPARE(c.dateText(), QString());
        QCOMPARE(c.dateTimeText(), QString());
        c.date = localTime(2026, 3, 4, 9, 5).toSecsSinceEpoch();
        QCOMPARE(c.dateText(), QStringLiteral("2026-03-04"));
        QCOMPARE(c.dateTimeText(), QStringLiteral("2026-03-04 09:05"));
        c.date = std::numeric_limits<qint64>::max();  // out of the calendar's range: no text, no throw
        QCOMPARE(c.dateTimeText(), QString());
    }

    // Blank names are skipped, names trimmed, amounts kept as stored.
    void namedAmounts() {
        // Number 3 has an amount but no name and number 2 a blank name, so only 1 and 4 are
        // listed, in that order.
        CarGoodsItem c;
        c.cg_name_1 = QStringLiteral("运费");
        c.cg_amount_1 = QStringLiteral("1");
        c.cg_name_2 = QStringLiteral("   ");
        c.cg_amount_2 = QStringLiteral("2");
        c.cg_amount_3 = QStringLiteral("3");
        c.cg_name_4 = QStringLiteral("装卸费 ");
        c.cg_amount_4 = QStringLiteral(" 4 ");
        const QList<CarGoodsNamedAmount> expected{{QStringLiteral("运费"), QStringLiteral("1")},
                                                  {QStringLiteral("装卸费"), QStringLiteral(" 4 ")}};
        QCOMPARE(c.namedAmounts(), expected);
        QCOMPARE(c.cgNameAt(4), QStringLiteral("装卸费"));
        // Cost numbers run from 1 to 6; 0 and 7 lie just outside and give an empty name instead of
        // failing.
        QCOMPARE(c.cgNameAt(0), QString());
        QCOMPARE(c.cgNameAt(7), QString());
    }

    void emptyAndCopyWith() {
        // The blank record has "0" for counts and amounts but empty names and note. That differs
        // from reading JSON with missing keys, where an amount stays empty.
        const CarGoodsItem blank = CarGoodsItem::empty();
        QCOMPARE(blank.id, qint64(0));
        QCOMPARE(blank.count, QStringLiteral("0"));
        QCOMPARE(blank.cg_amount_6, QStringLiteral("0"));
        QCOMPARE(blank.real_amount, QStringLiteral("0"));
        QCOMPARE(blank.cg_name_1, QString());
        QCOMPARE(blank.note, QString());

        CarGoodsItem held = CarGoodsItem::fromJson(
            parse("{\"id\":5,\"book_id\":2,\"oper_id\":9,\"should_amount\":\"100\",\"debt\":\"40\",\"cg_name_1\":\"旧\"}"));
        // Position 0 belongs to cost 1. Only that position is filled, and the rest are written as
        // empty.
        CarGoodsItem::CostTexts names{QStringLiteral("运费")};
        CarGoodsItem::CostTexts amounts{QStringLiteral("12")};
        const CarGoodsItem next = held.copyWith(QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("2"), names,
                                                amounts, QStringLiteral("新备注"), 1700000000);
        // The id, operator id, due amount and debt are not parameters of copyWith, so they must
        // come over from the held record.
        QCOMPARE(next.id, qint64(5));
        QCOMPARE(next.oper_id, qint64(9));
        QCOMPARE(next.should_amount, QStringLiteral("100"));
        QCOMPARE(next.debt, QStringLiteral("40"));
        QCOMPARE(next.count, QStringLiteral("8"));
        QCOMPARE(next.cg_name_1, QStringLiteral("运费"));
        QCOMPARE(next.cg_amount_1, QStringLiteral("12"));
        QCOMPARE(next.cg_name_2, QString());
        QCOMPARE(next.note, QStringLiteral("新备注"));
        QCOMPARE(next.date, qint64(1700000000));
        QCOMPARE(held.cg_name_1, QStringLiteral("旧"));  // the receiver is untouched
    }

    // A sales value that is absent, null or not a list reads as no sales. In a list, a non-map
    // element still counts, so the last row expects 2.
    void detailSales_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("sales");
        QTest::newRow("no key") << "{\"id\":4}" << 0;
        QTest::newRow("null") << "{\"id\":4,\"sales\":null}" << 0;
        QTest::newRow("a map") << "{\"id\":4,\"sales\":{\"id\":1}}" << 0;
        QTest::newRow("list with a non-map") << "{\"id\":4,\"sales\":[{\"id\":1,\"goods_name\":\"白菜\"},7]}" << 2;
    }
    void detailSales() {
        QFETCH(QString, json);
        QFETCH(int, sales);
        const CarGoodsDetailInfo d = CarGoodsDetailInfo::fromJson(JsonValue::parse(json));
        QCOMPARE(d.item.id, qint64(4));
        QCOMPARE(d.sales.size(), sales);
        // Only the row with a real list has elements to look into; at() on an empty list would
        // assert.
        if (sales == 2) {
            QCOMPARE(d.sales.at(0).goods_name, QStringLiteral("白菜"));
            QCOMPARE(d.sales.at(1).id, qint64(0));  // the non-map element reads as defaults
        }
        // Replacing the item leaves the sales as they were.
        QCOMPARE(d.copyWith(CarGoodsItem::empty()).sales, d.sales);
        QCOMPARE(CarGoodsDetailInfo::defaultInfo().item, CarGoodsItem::empty());
    }

    void listPages() {
        // Text in place of the list gives no records. Without the keys cur_page becomes 1 and
        // last_page 0, while defaultInfo further down has 1 for both.
        const CarGoodsListInfo none = CarGoodsListInfo::fromJson(parse("{\"data\":\"x\"}"));
        QCOMPARE(none.cur_page, qint64(1));
        QCOMPARE(none.last_page, qint64(0));
        QVERIFY(none.data.isEmpty());
        const CarGoodsListInfo page =
            CarGoodsListInfo::fromJson(parse("{\"cur_page\":\"2\",\"last_page\":3,\"data\":[{\"id\":8},5]}"));
        QCOMPARE(page.cur_page, qint64(2));
        QCOMPARE(page.last_page, qint64(3));
        // The bare 5 becomes a record of defaults, so the size matches the number of elements
        // sent.
        QCOMPARE(page.data.size(), 2);
        QCOMPARE(page.data.at(0).id, qint64(8));
        QCOMPARE(CarGoodsListInfo::defaultInfo(), (CarGoodsListInfo{1, 1, {}}));
    }

    // The request layer finds the models by type.
    void registered() {
        // Each result is verified before it is dereferenced: QVERIFY leaves the test function on
        // failure, so an unregistered type is reported without touching an empty result.
        const auto list = JsonConvert::fromJsonAsT<CarGoodsListInfo>(parse("{\"last_page\":1,\"data\":[{\"id\":2}]}"));
        QVERIFY(list);
        QCOMPARE(list->data.at(0).id, qint64(2));
        const auto detail = JsonConvert::fromJsonAsT<CarGoodsDetailInfo>(parse("{\"id\":3,\"sales\":[{}]}"));
        QVERIFY(detail);
        // An empty map is still a sale, so the list has one element.
        QCOMPARE(detail->sales.size(), 1);
        // A bare list of records needs to be convertible too, not just the page that wraps one.
        const auto items = JsonConvert::fromJsonAsT<QList<CarGoodsItem>>(parse("[{\"id\":1},{\"id\":2}]"));
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
    }
};

// No GUI application is created, since the models use only core types.
QTEST_GUILESS_MAIN(TestCarGoodsModels)
#include "tst_car_goods_models.moc"
