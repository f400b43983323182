/*
 * Checks the money records and reply models on their own, with no server, container or event loop
 * involved. JSON goes in through fromJson, which accepts numbers and texts for each other and
 * fills gaps with defaults, and the fields or the bytes of toJson are compared with fixed values.
 * The last test goes through JsonConvert instead, the way replies are turned into typed results.
 */
#include <QtTest/QTest>

#include "data/borrow_info.h"
#include "data/borrow_repay_info.h"
#include "data/prepay_draw_info.h"
#include "data/prepay_info.h"
#include "data/sale_repay_state.h"
#include "generated/json/base/json_convert_content.h"

// Holds no members and needs no set-up, so each test can run alone or in any order.
class TestRepayModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // done is amount less rest, where a text that is not a plain number counts as 0: "500" and
    // "abc" give 500.
    void drawnAndRepaidAmounts_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("done");
        QTest::newRow("both empty") << "" << "" << "0";
        QTest::newRow("part drawn") << "100" << "30.5" << "69.5";
        QTest::newRow("loan part repaid") << "500" << "120.5" << "379.5";
        QTest::newRow("rest empty") << "500" << "" << "500";
        QTest::newRow("rest not a number") << "500" << "abc" << "500";
        // 1e3 counts as 0, so the result is "0"; read as a thousand it would be "1000".
        QTest::newRow("exponent is not a number") << "1e3" << "0" << "0";
        // In binary doubles this difference falls slightly below 0.2.
        QTest::newRow("exact cents") << "0.3" << "0.1" << "0.2";
        // Equal values with different digits leave "0", without trailing zeros.
        QTest::newRow("whole used") << "88.80" << "88.8" << "0";
    }
    // Both twins subtract exactly and print "0.##".
    void drawnAndRepaidAmounts() {
        // remain_amount and debt_amount play the same part, so one table serves both records.
        QFETCH(QString, amount);
        QFETCH(QString, rest);
        QFETCH(QString, done);
        PrepayItem p;
        p.amount = amount;
        p.remain_amount = rest;
        QCOMPARE(p.getWithDrawAmount(), done);
        BorrowItem b;
        b.amount = amount;
        b.debt_amount = rest;
        QCOMPARE(b.alreadyRepay(), done);
    }

    void totalledPagesReadAndWrite() {
        // The reply mixes types on purpose: cur_page and id are texts, the amounts are numbers,
        // the note is null, and the second element is no object.
        const JsonValue reply = JsonValue::parse(QByteArray(
            "{\"cur_page\":\"2\",\"total_amount\":1200.5,\"data\":[{\"id\":\"7\",\"amount\":300,\"note\":null,"
            "\"buyer_id\":4},5,{\"date\":1700000000}]}"));
        const PrepayInfo p = PrepayInfo::fromJson(reply);
        // A missing count reads as "0", not as an empty text.
        QCOMPARE(p.total_count, QStringLiteral("0"));
        QCOMPARE(p.total_amount, QStringLiteral("1200.5"));
        QCOMPARE(p.cur_page, 2);
        QCOMPARE(p.last_page, 0);  // missing: no further page
        // The bad element keeps its place as a default row, so the later rows do not shift.
        QCOMPARE(p.data.size(), 3);
        QCOMPARE(p.data.at(0).id, 7);
        QCOMPARE(p.data.at(0).amount, QStringLiteral("300"));
        QCOMPARE(p.data.at(1), PrepayItem{});  // not an object: defaults
        QCOMPARE(p.data.at(2).date, 1700000000);
        // Comparing bytes fixes the key order as well. Defaults are written out, and the buyer_id
        // of the reply is gone because the prepayment row does not carry it.
        QCOMPARE(p.toJson().toJson(),
                 QByteArray("{\"total_count\":\"0\",\"total_amount\":\"1200.5\",\"last_page\":0,\"cur_page\":2,\"data\":["
                            "{\"id\":7,\"date\":0,\"amount\":\"300\",\"remain_amount\":\"\",\"note\":\"\",\"buyer_name\":\"\",\"operator_name\":\"\"},"
                            "{\"id\":0,\"date\":0,\"amount\":\"\",\"remain_amount\":\"\",\"note\":\"\",\"buyer_name\":\"\",\"operator_name\":\"\"},"
                            "{\"id\":0,\"date\":1700000000,\"amount\":\"\",\"remain_amount\":\"\",\"note\":\"\",\"buyer_name\":\"\",\"operator_name\":\"\"}]}"));

        // The same reply read as loans keeps buyer_id and writes its keys in another order.
        const BorrowInfo b = BorrowInfo::fromJson(reply);
        QCOMPARE(b.data.at(0).buyer_id, 4);
        QCOMPARE(b.data.at(0).toJson().toJson(),
                 QByteArray("{\"buyer_id\":4,\"date\":0,\"id\":7,\"amount\":\"300\",\"note\":\"\",\"debt_amount\":\"\","
                            "\"buyer_name\":\"\",\"operator_name\":\"\"}"));
        // Before any load no further page is asked for.
        QCOMPARE(BorrowInfo::defaultInfo().cur_page, BorrowInfo::defaultInfo().last_page);
        // The default has last_page 1, while a reply without that key reads as 0.
        QCOMPARE(PrepayInfo::defaultInfo().last_page, 1);
        // A data value that is not an array gives no rows.
        QCOMPARE(PrepayInfo::fromJson(JsonValue{{"data", "x"}}).data.size(), 0);
        // nullopt leaves a field as it was; the 5 lands in cur_page and the total stays.
        QCOMPARE(p.copyWith(std::nullopt, 5).cur_page, 5);
        QCOMPARE(p.copyWith(std::nullopt, 5).total_amount, QStringLiteral("1200.5"));
    }

    void detailRecords() {
        // One row feeds two record types that name the operator differently; its date is a text
        // and its amount a number, so both conversions are covered.
        const JsonValue row = JsonValue{{"operator_name", "王"}, {"repay_amount", 20}, {"note", "n"}, {"date", "9"}};
        const BorrowRepayDetailItem r = BorrowRepayDetailItem::fromJson(row);
        QCOMPARE(r.oper_name, QString());  // its key is oper_name
        QCOMPARE(r.repay_amount, QStringLiteral("20"));
        QCOMPARE(r.note, QStringLiteral("n"));
        QCOMPARE(r.date, 9);
        QCOMPARE(PrepayDrawDetailItem::fromJson(row).operator_name, QStringLiteral("王"));
        // cur_page is missing here and reads as 1; the element 3 becomes a default row.
        const PrepayDrawInfo page = PrepayDrawInfo::fromJson(JsonValue{{"data", JsonValue::Array{row, 3}}, {"last_page", 4}});
        QCOMPARE(page.cur_page, 1);
        QCOMPARE(page.last_page, 4);
        QCOMPARE(page.data.at(1), PrepayDrawItem{});

        PrepayDrawItem d;
        d.date = 1700000000;  // 2023-11-15 06:13:20 in Shanghai
        // The year is cut to two digits and the 20 seconds are dropped.
        QCOMPARE(d.getDateFromTimestamp(), QStringLiteral("23-11-15 06:13"));
    }

    // The request layer can build every reply type from its data.
    void registeredForReplies() {
        // One value serves all the types: each picks the keys it knows and leaves the rest at
        // defaults.
        const JsonValue data{{"repay_id", 5}, {"data", JsonValue::Array{JsonValue{{"id", 1}}}}, {"last_page", 2}};
        QCOMPARE(JsonConvert::fromJsonAsT<SaleRepayResult>(data)->repay_id, 5);
        QCOMPARE(JsonConvert::fromJsonAsT<PrepayInfo>(data)->last_page, 2);
        QCOMPARE(JsonConvert::fromJsonAsT<BorrowInfo>(data)->data.at(0).id, 1);
        QCOMPARE(JsonConvert::fromJsonAsT<PrepayDrawInfo>(data)->data.size(), 1);
        QCOMPARE(JsonConvert::fromJsonAsT<PrepayDrawDetailInfo>(data)->data.size(), 1);
        QCOMPARE(JsonConvert::fromJsonAsT<BorrowRepayInfo>(data)->data.at(0).id, 1);
        QCOMPARE(JsonConvert::fromJsonAsT<BorrowRepayDetailInfo>(data)->last_page, 2);
        // None of the keys in data belongs to these three records, so has_value shows that the
        // type is known and can be built from defaults alone.
        QVERIFY(JsonConvert::fromJsonAsT<PrepayItem>(data).has_value());
        QVERIFY(JsonConvert::fromJsonAsT<BorrowItem>(data).has_value());
        QVERIFY(JsonConvert::fromJsonAsT<WxMinProgramShareItem>(data).has_value());
    }
};

QTEST_GUILESS_MAIN(TestRepayModels)
#include "tst_repay_models.moc"
