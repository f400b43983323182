/*
 * Checks the change-log holders and their models: the paged history list, the detail logs of
 * sales, loans and prepayments, and the labels and texts made from a sale snapshot. The holder
 * tests go through the fake API; the model tests parse JSON or fill an item directly and send
 * nothing. The detail holders share one endpoint and are told apart by the `type` each adds to its
 * request. No test keeps a handle on a load: it polls isLoaded, the data or the toast, and settles
 * for longer than the slowest reply where it must show that nothing more happens.
 */
#include <QtTest/QTest>

#include "common/user_info.h"
#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "list_fixture.h"
#include "support/rows.h"

namespace {

// A negative cur or last leaves that key out. target_id is id * 100, so row 7 points at record
// 700.
JsonValue historyPage(int cur, int last, const QList<int> &ids) {
    JsonValue rows = JsonValue::makeArray();
    for (int id : ids) {
        JsonValue row = JsonValue::makeObject();
        row.insert("id", id);
        row.insert("target_type", QStringLiteral("借款"));
        row.insert("target_id", id * 100);
        rows.append(row);
    }
    JsonValue page = JsonValue::makeObject();
    page.insert("data", rows);
    if (cur >= 0)
        page.insert("cur_page", cur);
    if (last >= 0)
        page.insert("last_page", last);
    return page;
}

// A sale change log whose current goods name is `name`.
JsonValue saleLogJson(const QString &name) {
    // The single change has a mod_after with only count and no mod_before, so its changedKeys are
    // just "count".
    JsonValue cur = JsonValue::makeObject();
    cur.insert("goods_name", name);
    JsonValue after = JsonValue::makeObject();
    after.insert("count", QStringLiteral("5"));
    JsonValue change = JsonValue::makeObject();
    change.insert("type", QStringLiteral("修改"));
    change.insert("mod_after", after);
    JsonValue changes = JsonValue::makeArray();
    changes.append(change);
    JsonValue log = JsonValue::makeObject();
    log.insert("cur_data", cur);
    log.insert("mod_data", changes);
    return log;
}

// Only the user type matters to the labels: the tests use 1 for a seller and 2 for a buyer.
UserInfo account(qint64 userType) {
    UserInfo u;
    u.id = 1;
    u.user_type = userType;
    return u;
}

}  // namespace

class TestOperationLogs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ListFixture> f;
    OperationLogsNotifier &history() { return f->container->notifier(OperationLogsProvider::operationLogsState); }
    SaleLogsDetailStateNotifier &saleLog() {
        return f->container->notifier(OperationLogsDetailProvider::saleLogsDetailState);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ListFixture>(); }
    void cleanup() { f.reset(); }

    // The history pages with the screen's `type`; a missing last_page stops paging; the
    // entries of another kind of record are not shown while its first page loads.
    void historyPaging() {
        // Type 2 answers with one page that lacks last_page. Type 1 has two pages, each with its
        // page number as the row id, and its second page reports cur_page 0.
        f->api->on("modify_logs", [](const FakeApiRequest &req) {
            const int page = req.queryValue("page").toInt();
            const int type = req.queryValue("type").toInt();
            if (type == 2)
                return FakeApi::ok(historyPage(1, -1, {7})).withDelay(80);
            return FakeApi::ok(historyPage(page == 1 ? 1 : 0, 2, {page})).withDelay(30);
        });
        JsonValue params = paramsOf({{"type", 1}});
        history().fetchData(params);
        QTRY_VERIFY(history().state().isLoaded);
        history().fetchMoreData(params);
        // Called while page 2 is still out, so it must not send a request of its own; the count
        // stays at 2 after settling.
        history().fetchMoreData(params);
        QTRY_COMPARE(history().state().info.data.size(), 2);
        settle(150);
        QCOMPARE(f->api->requestCount(), 2);
        QCOMPARE(f->api->lastRequest().queryValue("type"), QStringLiteral("1"));
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("2"));
        QCOMPARE(history().state().info.cur_page, qint64(2));  // reply's 0: one more

        JsonValue loans = paramsOf({{"type", 2}});
        history().fetchData(loans);
        // Checked before the event loop runs: the type 1 entries go as soon as type 2 is asked
        // for, not when its reply comes.
        QVERIFY(history().state().info.data.isEmpty());
        QTRY_VERIFY(history().state().isLoaded);
        const OperationLogsInfo info = f->container->read(OperationLogsProvider::operationLogsInfo);
        QCOMPARE(idsOf(info.data), QList<qint64>{7});
        QCOMPARE(info.data[0].target_id, qint64(700));
        // A missing last_page reads as 0, which page 1 has already passed, so the fetchMoreData()
        // below sends nothing and the count stays at 3.
        QCOMPARE(info.last_page, qint64(0));
        history().fetchMoreData(loans);
        settle(150);
        QCOMPARE(f->api->requestCount(), 3);
    }

    // The keys are those of mod_after, not a comparison of the two snapshots: the second row has
    // no mod_before and still lists all three.
    void changedKeys_data() {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("hasBefore");
        QTest::addColumn<bool>("hasAfter");
        QTest::newRow("only count") << QByteArray("{\"mod_before\":{\"count\":\"3\"},\"mod_after\":{\"count\":\"5\"}}")
                                    << QStringList{"count"} << true << true;
        // The keys are not in alphabetical order, so a parser that sorted them would fail here.
        QTest::newRow("reply order kept")
            << QByteArray("{\"mod_after\":{\"weight\":\"1\",\"add_amount_1\":\"2\",\"count\":\"5\"}}")
            << QStringList{"weight", "add_amount_1", "count"} << false << true;
        QTest::newRow("no mod_after") << QByteArray("{\"type\":\"删除\"}") << QStringList{} << false << false;
        // A null snapshot counts as absent, just like a missing key.
        QTest::newRow("null snapshots") << QByteArray("{\"mod_before\":null,\"mod_after\":null}") << QStringList{}
                                        << false << false;
        // An empty list counts as present: there is a mod_after, but it has no keys and equals the
        // default item.
        QTest::newRow("list instead of object") << QByteArray("{\"mod_after\":[]}") << QStringList{} << false << true;
    }
    void changedKeys() {
        QFETCH(QByteArray, change);
        QFETCH(QStringList, keys);
        QFETCH(bool, hasBefore);
        QFETCH(bool, hasAfter);
        const SaleModifyData data = SaleModifyData::fromJson(JsonValue::parse(change));
        QCOMPARE(data.changedKeys, keys);
        QCOMPARE(data.mod_before.has_value(), hasBefore);
        QCOMPARE(data.mod_after.has_value(), hasAfter);
        // Dereferencing is fine here because the has_value() check above has already ended the
        // function if mod_after were missing.
        if (hasAfter && keys.isEmpty())
            QCOMPARE(*data.mod_after, SaleDetailItem::getDefault());
    }

    void replyShapes() {
        // Wrong JSON types, a number for an object and an object for a list, must give the
        // defaults and not fail.
        const SaleLogsDetailInfo odd =
            SaleLogsDetailInfo::fromJson(JsonValue::parse(QByteArray("{\"cur_data\":5,\"mod_data\":{}}")));
        QCOMPARE(odd, SaleLogsDetailInfo::getDefault());
        // The default weight unit is 1, not 0.
        QCOMPARE(odd.cur_data.weight_unit, qint64(1));
        QCOMPARE(odd.cur_data.gross_weight, QStringLiteral("0"));

        // The repaid amount is derived: 100.10 - 30.2 = 69.9, with no trailing zero.
        const BorrowLogsDetailInfo borrow = BorrowLogsDetailInfo::fromJson(JsonValue::parse(QByteArray(
            "{\"cur_data\":{\"amount\":\"100.10\",\"debt_amount\":\"30.2\"},\"mod_data\":[{\"oper_name\":\"王\",\"date\":9}]}")));
        QCOMPARE(borrow.cur_data.repayAmount(), QStringLiteral("69.9"));  // exact, not 69.899999
        QCOMPARE(borrow.mod_data.size(), 1);
        QCOMPARE(borrow.mod_data[0].oper_name, QStringLiteral("王"));
        QCOMPARE(borrow.mod_data[0].date, qint64(9));
        PrepayDetailItem prepay;
        prepay.amount = QStringLiteral("50");
        // A text that is not a number counts as 0, so the used amount is 50 - 0 = 50.
        prepay.remain_amount = QStringLiteral("abc");
        QCOMPARE(prepay.usedAmount(), QStringLiteral("50"));
    }

    void fieldLabelsAndValues_data() {
        QTest::addColumn<QString>("key");
        // QtTest matches the type of each value to its column at run time, so the rows write
        // qint64(1); a plain 1 is an int and would abort the run.
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("count") << "count" << qint64(1) << "数量" << "0";
        QTest::newRow("unit price") << "unit" << qint64(1) << "单价" << "¥ 2.5";
        // The same key is labelled as money to receive for a seller and as money to pay for a
        // buyer. The item leaves should_amount unset, hence "¥ 0".
        QTest::newRow("should, seller") << "should_amount" << qint64(1) << "应收" << "¥ 0";
        QTest::newRow("should, buyer") << "should_amount" << qint64(2) << "应付" << "¥ 0";
        QTest::newRow("real, buyer") << "real_amount" << qint64(2) << "已付" << "¥ 12";
        // The label is the item's own add_name_1, and a negative amount keeps its sign.
        QTest::newRow("add amount named") << "add_amount_1" << qint64(1) << "装卸费" << "¥ -3";
        // Value 1 means priced by count, and the text is built around the item's unit name, here
        // 箱.
        QTest::newRow("pricing") << "is_calculate_by_count" << qint64(1) << "计价方式" << "按箱计价";
        QTest::newRow("weight unit") << "weight_unit" << qint64(1) << "重量单位" << "公斤";
        // A date of 0 means no date and gives an empty text, not a day in 1970.
        QTest::newRow("repay date 0") << "repay_date" << qint64(1) << "还款日期" << "";
        QTest::newRow("write-off") << "is_mljq" << qint64(1) << "抹零结清" << "否";
        // The key names an id, but the value shown is the operator's name. The buyer row below
        // shows the id itself.
        QTest::newRow("operator id") << "oper_id" << qint64(1) << "操作人" << "张三";
        QTest::newRow("buyer id") << "buyer_id" << qint64(1) << "买家" << "15";
        // An unknown key gives an empty label and an empty value.
        QTest::newRow("unknown") << "price" << qint64(1) << "" << "";
    }
    void fieldLabelsAndValues() {
        QFETCH(QString, key);
        QFETCH(qint64, userType);
        QFETCH(QString, label);
        QFETCH(QString, value);
        // One item serves all rows. Fields not set here, such as should_amount and repay_date,
        // test the defaults.
        SaleDetailItem item;
        item.count = QStringLiteral("0");
        item.unit = QStringLiteral("2.50");
        item.real_amount = QStringLiteral("12.00");
        item.add_name_1 = QStringLiteral("装卸费");
        item.add_amount_1 = QStringLiteral("-3");
        item.is_calculate_by_count = 1;
        item.unit_name = QStringLiteral("箱");
        item.weight_unit = 2;
        item.oper_name = QStringLiteral("张三");
        item.buyer_id = 15;
        QCOMPARE(item.getPropertyName(key, account(userType)), label);
        QCOMPARE(item.getPropertyValue(key), value);
    }

    // The snapshot shows its stored texts: a count "0" and negative amounts are listed.
    void snapshotTexts() {
        SaleDetailItem item;
        item.count = QStringLiteral("0");
        item.unit_name = QStringLiteral("件");
        item.weight = QStringLiteral("50.0");
        item.unit = QStringLiteral("2.50");
        item.total_amount = QStringLiteral("125.00");
        // The texts are used as stored, so "50.0" and "2.50" keep their zeros, while
        // getPropertyValue() shortens 2.50 to 2.5. The default weight unit 1 prints as 斤.
        QCOMPARE(item.totalAmountStr(), QStringLiteral("0件/50.0斤 x 2.50元/斤 = 125.00元"));
        // With gross and tare weights set, the weight part becomes a breakdown: 60 - 10 = 50.0.
        item.gross_weight = QStringLiteral("60");
        item.tare_weight = QStringLiteral("10");
        QCOMPARE(item.totalAmountStr(), QStringLiteral("0件/(60斤(毛重)-10斤(皮重)=50.0斤) x 2.50元/斤 = 125.00元"));
        item.add_amount_2 = QStringLiteral("-2");
        item.add_name_2 = QStringLiteral("运费");
        // Zero by value though not the text "0", so it is left out. The additions keep their plus
        // sign even before a negative amount, giving " + -2(运费)".
        item.sub_amount_1 = QStringLiteral("0.00");
        item.sub_amount_2 = QStringLiteral("1.50");
        item.sub_name_2 = QStringLiteral("折扣");
        QCOMPARE(item.shouldAmountStr(), QStringLiteral(" + -2(运费) - 1.50(折扣)"));
    }

    // Each holder writes its own type into the caller's map.
    void holderTypes() {
        f->api->on("operation_logs", FakeApi::ok(saleLogJson(QStringLiteral("x"))).withDelay(10));
        // The maps are named variables because the holders write `type` into them and the test
        // reads it back. Each id is its type plus 10, so the final loop can pair them in whatever
        // order the requests arrived.
        JsonValue a = paramsOf({{"id", 11}});
        JsonValue b = paramsOf({{"id", 12}});
        JsonValue c = paramsOf({{"id", 13}});
        saleLog().fetchData(a);
        f->container->notifier(OperationLogsDetailProvider::borrowLogsDetailState).fetchData(b);
        f->container->notifier(OperationLogsDetailProvider::prepayLogsDetailState).fetchData(c);
        // The event loop has not run yet, so the type is written before fetchData() returns.
        QCOMPARE(a.value("type"), JsonValue(1));
        QCOMPARE(b.value("type"), JsonValue(2));
        QCOMPARE(c.value("type"), JsonValue(3));
        QVERIFY(f->api->waitForRequests(3));
        QTRY_VERIFY(f->container->read(OperationLogsDetailProvider::prepayLogsDetailState).isLoaded);
        for (const FakeApiRequest &req : f->api->requests())
            QCOMPARE(req.queryValue("type").toInt() + 10, req.queryValue("id").toInt());
    }

    // A log never shows another record's changes: asking for another record empties it until
    // its own reply, and an older record's reply arriving last is dropped.
    void logOfOneRecordOnly() {
        // Record 1 answers slowly with the old name, any other record quickly with the new one, so
        // a later request for record 2 overtakes an earlier one for record 1.
        f->api->on("operation_logs", [](const FakeApiRequest &req) {
            const bool first = req.queryValue("id") == QStringLiteral("1");
            return FakeApi::ok(saleLogJson(first ? QStringLiteral("旧") : QStringLiteral("新"))).withDelay(first ? 300 : 30);
        });
        saleLog().fetchData(paramsOf({{"id", 2}}));
        QTRY_VERIFY(saleLog().state().isLoaded);
        QCOMPARE(saleLog().state().info.cur_data.goods_name, QStringLiteral("新"));
        QCOMPARE(saleLog().state().info.mod_data[0].changedKeys, QStringList{"count"});

        saleLog().fetchData(paramsOf({{"id", 1}}));
        // Still before any reply: the switch itself empties the log, so record 2's changes never
        // stand under record 1.
        QVERIFY(!saleLog().state().isLoaded);
        QCOMPARE(f->container->read(OperationLogsDetailProvider::saleLogsDetail), SaleLogsDetailInfo::getDefault());
        saleLog().fetchData(paramsOf({{"id", 2}}));  // the user went back to the other record
        QTRY_VERIFY(saleLog().state().isLoaded);
        // Outlasts the 300 ms of record 1, whose reply has then arrived and must not have replaced
        // 新.
        settle(400);
        QCOMPARE(saleLog().state().info.cur_data.goods_name, QStringLiteral("新"));
    }

    void failureEmptiesLog() {
        f->api->on("operation_logs", FakeApi::ok(saleLogJson(QStringLiteral("苹果"))).withDelay(10));
        JsonValue params = paramsOf({{"id", 5}});
        saleLog().fetchData(params);
        QTRY_VERIFY(saleLog().state().isLoaded);
        // The HTTP status is 200, but the code 500 in the body makes it a failure.
        f->api->on("operation_logs", FakeApi::text(200, QByteArray("{\"code\":500}")).withDelay(10));
        saleLog().fetchData(params);
        QTRY_COMPARE(f->toast.shown, QStringList{"获取日志详情失败"});
        // Unlike the home totals, which survive a failed load, the earlier log is cleared even
        // though the same record was asked for again.
        QCOMPARE(saleLog().state().info, SaleLogsDetailInfo::getDefault());
        // A failed load still ends as loaded, so the state does not stay in loading.
        QVERIFY(saleLog().state().isLoaded);
    }
};

QTEST_GUILESS_MAIN(TestOperationLogs)
#include "tst_operation_logs.moc"
