/*
 * Drives the car goods list and detail notifiers against a scripted API and checks both what is
 * sent and what state is left. A test registers a reply on m_api, calls a notifier taken from
 * m_container, lets the event loop run until the provider's reads settle, then compares requests,
 * state, toasts or log lines. Replies are mostly delayed, so the tests can act while a request is
 * in flight: ask again, submit twice or log out. The store, the fixed clock and the environment
 * are built afresh around each test, and in that order.
 */
#include <QtTest/QTest>

#include <QSignalSpy>

#include <memory>
#include <optional>

#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/session_data_reset.h"
#include "data/car_goods_list_provider.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "util/operation_log/operation_log_service.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "support/rows.h"

namespace {

// Long enough for a test to act before a reply lands. The plain waits below are one to three times
// this value, so a late reply or a stray request has had time to show up.
constexpr int kDelayMs = 60;
using CostMap = QMap<int, QString>;

// The id is a JSON integer while count, weight and amount are text. Keys left out here, such as
// operator_name and the cost keys, are added by the tests that need them.
JsonValue record(qint64 id, const QString &note = QString()) {
    return JsonValue{{"id", id}, {"count", "10"}, {"weight", "200"}, {"note", note}, {"should_amount", "180"}};
}

// The page numbers go in unchanged and need not fit the ids, so page(0, 0, {3}) is a reply that
// carries a record but no usable paging.
JsonValue page(qint64 cur, qint64 last, QList<qint64> ids) {
    JsonValue data = JsonValue::makeArray();
    for (qint64 id : ids)
        data.append(record(id));
    return JsonValue{{"cur_page", cur}, {"last_page", last}, {"data", data}};
}

// Keeps the event loop running until `done` holds or the time is up.
template <class F>
bool spin(F done, int ms = 5000) {
    // Returns as soon as the condition holds, and false once the time is up, so callers wrap it in
    // QVERIFY to stop the test there.
    return QTest::qWaitFor(done, ms);
}

// Runs a task to its end, giving its MoException code (0 on success).
struct Outcome {
    bool done = false;
    // Stays 0 unless a MoException was caught, so 0 has to be read together with done.
    int code = 0;
    QString msg;
    // Empty when the task ended with an exception.
    std::optional<CarGoodsItem> item;
};
// Both parameters are taken by value, so the coroutine frame owns the task and shares the outcome.
// A test that returns early cannot leave the coroutine writing to a destroyed object.
QCoro::Task<> capture(QCoro::Task<CarGoodsItem> task, std::shared_ptr<Outcome> out) {
    try {
        // Awaiting rethrows whatever the task threw, which is how a failed modify reaches the
        // catch below. Other exception types are not turned into a code and leave done false.
        out->item = co_await std::move(task);
    } catch (const MoException &e) {
        out->code = e.code();
        out->msg = e.msg();
    }
    // Set last, so whoever sees done also sees the final code, message and item.
    out->done = true;
}
// A QCoro task runs at once up to its first suspension. When this returns, the started call has
// already done its synchronous part, and a call refused without suspending is already done.
// Dropping the returned task does not stop the coroutine.
std::shared_ptr<Outcome> start(QCoro::Task<CarGoodsItem> task) {
    auto out = std::make_shared<Outcome>();
    (void)capture(std::move(task), out);
    return out;
}

}  // namespace

class TestCarGoodsList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows share no
    // provider state. The clock is fixed before the environment is set up, and it also decides
    // which day's log logLines reads.
    void init() {
        m_store.emplace();
        m_clock = std::make_unique<FixedClock>(localTime(2026, 5, 20, 10));
        m_env.setUp();
    }
    // Takes things down in the reverse order of init, so the environment goes while its clock and
    // store still exist.
    void cleanup() {
        m_env.tearDown();
        m_clock.reset();
        m_store.reset();
    }

    // First page with the year's range, a deferred next page appended, nothing past the last.
    void listPages() {
        // Page 1 announces two pages and holds ids 1 and 2. Any other page answers with zeros for
        // both page numbers, which tests how the list copes with a reply that lacks them.
        m_api->on("car_goods_list", [](const FakeApiRequest &r) {
            const qint64 p = r.queryValue("page").toLongLong();
            return FakeApi::ok(p == 1 ? page(1, 2, {1, 2}) : page(0, 0, {3})).withDelay(kDelayMs);
        });
        auto &list = m_container->notifier(CarGoodsListProvider::listState);
        // The bounds are 31535999 seconds apart, a 365-day year less one second. They must come
        // out unchanged as start_date and end_date in the query below.
        list.changeTime(TimeFilterType::year, 1767196800, 1798732799);
        list.fetchData();
        list.reqMoreData();  // while the first page runs: nothing sent, nothing queued
        QVERIFY(spin([&] { return m_container->read(CarGoodsListProvider::isLoaded); }));
        // Copied now, because the request for page 2 replaces it as the last one.
        const FakeApiRequest first = m_api->lastRequest();
        QCOMPARE(first.query, (QList<QPair<QString, QString>>{
                                  {"page", "1"}, {"count", "40"}, {"start_date", "1767196800"}, {"end_date", "1798732799"}}));

        // Two calls in a row while page 1 of 2 is held: the pair must lead to a single request for
        // page 2.
        list.reqMoreData();
        list.reqMoreData();
        // Both conditions are needed, since isLoading can still be false before the further
        // request has gone out.
        QVERIFY(spin([&] { return m_api->requestCount() == 2 && !m_container->read(CarGoodsListProvider::isLoading); }));
        // Gives a wrongly sent third request time to be counted.
        QTest::qWait(kDelayMs * 2);
        QCOMPARE(m_api->requestCount(), 2);
        QCOMPARE(m_api->lastRequest().queryValue("page"), QStringLiteral("2"));
        const CarGoodsListInfo info = m_container->read(CarGoodsListProvider::listInfo);
        QCOMPARE(idsOf(info.data), (QList<qint64>{1, 2, 3}));
        QCOMPARE(info.cur_page, qint64(2));  // reply's 0: one more than before
        QCOMPARE(info.last_page, qint64(2)); // reply's 0: kept
        // Page 2 of 2 is held now, so there is nothing further to ask for and the count has to
        // stay at 2.
        list.reqMoreData();
        QTest::qWait(kDelayMs);
        QCOMPARE(m_api->requestCount(), 2);
    }

    void listFailureKeepsRecords() {
        // A successful load comes first, so that there is a record (id 7) for the later failure to
        // keep.
        m_api->on("car_goods_list", FakeApi::ok(page(1, 1, {7})).withDelay(kDelayMs));
        auto &list = m_container->notifier(CarGoodsListProvider::listState);
        list.fetchData();
        QVERIFY(spin([&] { return m_container->read(CarGoodsListProvider::isLoaded); }));
        m_api->on("car_goods_list", FakeApi::error(500123, "服务忙").withDelay(kDelayMs));
        list.fetchData();
        // The toast marks the end of the second load. isLoaded would not do, as the first load has
        // already set it.
        QVERIFY(spin([&] { return !m_toast.shown.isEmpty(); }));
        QCOMPARE(m_toast.shown, QStringList{QStringLiteral("服务忙")});
        QCOMPARE(idsOf(m_container->read(CarGoodsListProvider::listInfo).data), QList<qint64>{7});
        QVERIFY(!m_container->read(CarGoodsListProvider::isLoading));
    }

    // A failure without a message names what failed: the first page or a further one.
    void listFailureFallbackTexts() {
        // HTTP status 200 with an error code in the body and no message, so the toast text has to
        // come from the provider itself.
        m_api->on("car_goods_list", FakeApi::text(200, "{\"code\":500}").withDelay(kDelayMs));
        auto &list = m_container->notifier(CarGoodsListProvider::listState);
        list.fetchData();
        QVERIFY(spin([&] { return !m_toast.shown.isEmpty(); }));
        QCOMPARE(m_toast.shown, QStringList{QStringLiteral("获取车货记录失败")});

        // Emptied so that the wait for the second failure cannot be satisfied by the first one's
        // toast.
        m_toast.shown.clear();
        // A last page of 3 leaves further pages to ask for; with 1 the reqMoreData below would
        // send nothing.
        m_api->on("car_goods_list", FakeApi::ok(page(1, 3, {1})).withDelay(kDelayMs));
        list.fetchData();
        // isLoading must be false too, because reqMoreData is ignored while a first page is still
        // running.
        QVERIFY(spin([&] { return m_container->read(CarGoodsListProvider::isLoaded) &&
                                  !m_container->read(CarGoodsListProvider::isLoading); }));
        m_api->on("car_goods_list", FakeApi::text(200, "{\"code\":500}").withDelay(kDelayMs));
        list.reqMoreData();
        QVERIFY(spin([&] { return !m_toast.shown.isEmpty(); }));
        QCOMPARE(m_toast.shown, QStringList{QStringLiteral("加载更多失败")});
    }

    // Id 0 sends nothing and drops a reply still coming for another record.
    void detail() {
        // Echoes the requested id, so the held record tells which request it came from.
        m_api->on("car_goods_detail", [](const FakeApiRequest &r) {
            JsonValue d = record(r.queryValue("car_goods_id").toLongLong());
            d.insert("sales", JsonValue::Array{JsonValue{{"id", 1}}, JsonValue{{"id", 2}}});
            return FakeApi::ok(d).withDelay(kDelayMs);
        });
        auto &detail = m_container->notifier(CarGoodsListProvider::detailState);
        detail.fetchDetail(5);
        // Checked before the event loop has run: the loading flag is set by the time fetchDetail
        // returns.
        QVERIFY(m_container->read(CarGoodsListProvider::isDetailLoading));
        QVERIFY(spin([&] { return m_container->read(CarGoodsListProvider::isDetailLoaded); }));
        QCOMPARE(m_api->lastRequest().query,
                 (QList<QPair<QString, QString>>{{"car_goods_id", "5"}, {"page", "1"}, {"count", "10000"}}));
        QCOMPARE(m_container->read(CarGoodsListProvider::detailInfo).item.id, qint64(5));
        QCOMPARE(m_container->read(CarGoodsListProvider::detailInfo).sales.size(), 2);

        // Record 6 must be on its way before id 0 is asked for, hence the wait for the second
        // request. The 180 ms that follow outlast its 60 ms delay, so the reply has come in and
        // been ignored by the time of the checks.
        detail.fetchDetail(6);
        QVERIFY(m_api->waitForRequests(2));
        detail.fetchDetail(0);
        QTest::qWait(kDelayMs * 3);
        QCOMPARE(m_api->requestCount(), 2);
        const CarGoodsDetailState s = m_container->read(CarGoodsListProvider::detailState);
        QCOMPARE(s.detail, CarGoodsDetailInfo::defaultInfo());
        // Id 0 ends as a finished load of the default info and not as an endless loading state.
        QVERIFY(s.isLoaded);
        QVERIFY(!s.isLoading);
    }

    // The map keys are cost numbers, of which 1 to 6 are sent. The amount for a name is looked up
    // under the same number.
    void modifyBody_data() {
        QTest::addColumn<CostMap>("names");
        QTest::addColumn<CostMap>("amounts");
        QTest::addColumn<QString>("costs");  // the cost keys as sent, "k=v;..."
        QTest::newRow("named costs, trimmed") << CostMap{{1, " 运费 "}, {4, "装卸费"}}
                                              << CostMap{{1, " 20.5 "}, {4, "3"}}
                                              << "cg_name_1=运费;cg_amount_1=20.5;cg_name_4=装卸费;cg_amount_4=3";
        // Amount 9 at number 3 goes unsent along with its blank name.
        QTest::newRow("blank name skipped") << CostMap{{3, "   "}, {6, "杂费"}}
                                            << CostMap{{3, "9"}, {6, "1"}}
                                            << "cg_name_6=杂费;cg_amount_6=1";
        // Number 2 has a blank amount and number 5 has none at all; both are sent as "0", because
        // the name alone decides whether a cost is sent.
        QTest::newRow("empty amount sent as 0") << CostMap{{2, "运费"}, {5, "包装"}}
                                                << CostMap{{2, "  "}} << "cg_name_2=运费;cg_amount_2=0;"
                                                                                    "cg_name_5=包装;cg_amount_5=0";
        QTest::newRow("index out of range ignored") << CostMap{{0, "零"}, {7, "七"}}
                                                    << CostMap{{0, "1"}, {7, "1"}} << "";
    }
    // Sends one modify per row and reads the JSON body back, comparing the key order as well as
    // the values.
    void modifyBody() {
        QFETCH(CostMap, names);
        QFETCH(CostMap, amounts);
        m_api->on("modify_car_goods", FakeApi::ok(record(5)).withDelay(kDelayMs));
        auto &detail = m_container->notifier(CarGoodsListProvider::detailState);
        const CarGoodsItem r = waitTask(detail.modify(5, "10", "200", "3", "备注", 1700000000, names, amounts));
        QCOMPARE(r.id, qint64(5));
        const JsonValue body = m_api->lastRequest().json();
        QStringList keys = body.keys();
        QCOMPARE(keys.mid(0, 6), (QStringList{"car_goods_id", "count", "weight", "category", "note", "date"}));
        // The id and the date have to be JSON numbers, unlike the costs, which are compared as
        // text.
        QVERIFY(body.value("car_goods_id").isInt());
        QVERIFY(body.value("date").isInt());
        QStringList costs;
        // The first six keys are fixed, so what follows are the costs in the order sent. Names at
        // 1 and 4 give cg_name_1, cg_amount_1, cg_name_4, cg_amount_4.
        for (const QString &k : keys.mid(6))
            costs << k + u'=' + body.value(k).toString();
        QTEST(costs.join(u';'), "costs");
    }

    // The reply updates the held record only when it is the same load; the result is the reply.
    void modifyUpdatesHeldRecord() {
        // The operator and the sale are there to be kept: the modify replies below change the
        // first and lack the second.
        m_api->on("car_goods_detail", [](const FakeApiRequest &) {
            JsonValue d = record(5, "旧");
            d.insert("operator_name", "老王");
            d.insert("sales", JsonValue::Array{JsonValue{{"id", 1}}});
            return FakeApi::ok(d).withDelay(kDelayMs);
        });
        auto &detail = m_container->notifier(CarGoodsListProvider::detailState);
        detail.fetchDetail(5);
        QVERIFY(spin([&] { return m_container->read(CarGoodsListProvider::isDetailLoaded); }));

        // Record 9 is modified while record 5 is held. The caller gets the reply for 9, and the
        // held note stays as it was.
        JsonValue other = record(9, "别的");
        m_api->on("modify_car_goods", FakeApi::ok(other).withDelay(kDelayMs));
        QCOMPARE(waitTask(detail.modify(9, "1", "1", "1", "别的", 1, {}, {})).note, QStringLiteral("别的"));
        QCOMPARE(m_container->read(CarGoodsListProvider::detailInfo).item.note, QStringLiteral("旧"));

        // This reply matches the held id, so its note and costs are taken over. Its different
        // operator name must not be.
        JsonValue changed = record(5, "新");
        changed.insert("cg_name_2", "运费");
        changed.insert("cg_amount_2", "30");
        changed.insert("operator_name", "别人");
        m_api->on("modify_car_goods", FakeApi::ok(changed).withDelay(kDelayMs));
        waitTask(detail.modify(5, "10", "200", "3", "新", 1700000000, {{2, "运费"}}, {{2, "30"}}));
        const CarGoodsDetailInfo held = m_container->read(CarGoodsListProvider::detailInfo);
        QCOMPARE(held.item.note, QStringLiteral("新"));
        QCOMPARE(held.item.cg_amount_2, QStringLiteral("30"));
        QCOMPARE(held.item.operator_name, QStringLiteral("老王"));  // not one of the changed fields
        // The reply has no sales, so the one still here comes from the earlier detail load.
        QCOMPARE(held.sales.size(), 1);
    }

    // One at a time; every outcome frees the next submit.
    void modifySingleFlight_data() {
        QTest::addColumn<QString>("ending");  // how the first modify ends
        QTest::addColumn<int>("code");
        QTest::newRow("server error") << "server" << 100200;
        // The 0 is not compared for this row; a dropped connection is checked against a range of
        // codes instead.
        QTest::newRow("transport error") << "transport" << 0;
        // Code 0 means that the first modify still ends normally with its reply, although the
        // account has changed meanwhile.
        QTest::newRow("logout in flight") << "logout" << 0;
        QTest::newRow("success") << "success" << 0;
    }
    void modifySingleFlight() {
        QFETCH(QString, ending);
        if (ending == u"server")
            m_api->on("modify_car_goods", FakeApi::error(100200, "记录已锁定").withDelay(kDelayMs));
        else if (ending == u"transport")
            m_api->on("modify_car_goods", FakeApi::dropConnection());
        else
            m_api->on("modify_car_goods", FakeApi::ok(record(5)).withDelay(kDelayMs * 3));

        // Log lines may already exist for this day, so only those added from here on are looked
        // at.
        const int loggedBefore = logLines().size();
        // A pointer and not a reference, because it is fetched again after the first modify has
        // ended.
        auto *detail = &m_container->notifier(CarGoodsListProvider::detailState);
        auto first = start(detail->modify(5, "10", "200", "3", "a|b", 1, {}, {}));
        QVERIFY(detail->isModifying());
        // Refused before any suspension, so it is done on return, without the event loop running,
        // and carries the busy code.
        auto second = start(detail->modify(5, "10", "200", "3", "a|b", 1, {}, {}));
        QVERIFY(second->done);
        QCOMPARE(second->code, CarGoodsDetailNotifier::kBusyCode);
        // The reset waits until the request is out, so it hits a modify in flight and not one that
        // has yet to be sent.
        if (ending == u"logout") {
            QVERIFY(m_api->waitForRequests(1));
            SessionDataReset::clear(*m_container);
        }
        QVERIFY(spin([&] { return first->done; }));
        QCOMPARE(m_api->requestsTo("modify_car_goods").size(), 1);
        QFETCH(int, code);
        if (ending == u"transport")
            QVERIFY(first->code >= 1000 && first->code <= 1006);
        else
            QCOMPARE(first->code, code);
        if (ending == u"server")
            QCOMPARE(first->msg, QStringLiteral("记录已锁定"));

        // A money write: one attempt line and one result line, the refused second submit none.
        QVERIFY(spin([&] { return logLines().size() == loggedBefore + 2; }));
        const QStringList lines = logLines().mid(loggedBefore);
        // The note "a|b" is logged as a\|b, because the bar also separates the fields of a line.
        QVERIFY2(lines[0].contains(QStringLiteral("|g|s=0|id=5|c=10|w=200|n=a\\|b|sd=1")), qPrintable(lines[0]));
        // An attempt is logged with s=0, a success with s=1, and a server error with s=2 plus its
        // code and message.
        if (ending == u"server")
            QVERIFY2(lines[1].endsWith(QStringLiteral("|s=2|cd=100200|mg=记录已锁定")), qPrintable(lines[1]));
        else if (ending != u"transport")
            QVERIFY2(lines[1].contains(QStringLiteral("|g|s=1|id=5")), qPrintable(lines[1]));
        if (ending == u"logout")  // the reply came for the account that is gone: nothing held changes
            QCOMPARE(m_container->read(CarGoodsListProvider::detailState), CarGoodsDetailState{});

        // The next submit is sent, on the holder the account now has.
        m_api->on("modify_car_goods", FakeApi::ok(record(5)).withDelay(kDelayMs));
        detail = &m_container->notifier(CarGoodsListProvider::detailState);
        QVERIFY(!detail->isModifying());
        QCOMPARE(waitTask(detail->modify(5, "1", "1", "1", "", 1, {}, {})).id, qint64(5));
        QCOMPARE(m_api->requestsTo("modify_car_goods").size(), 2);
    }

    // The next account sees none of the previous account's loads.
    void logoutClearsLoads() {
        m_api->on("car_goods_list", FakeApi::ok(page(1, 1, {1, 2})).withDelay(kDelayMs));
        m_api->on("car_goods_detail", FakeApi::ok(record(1)).withDelay(kDelayMs));
        m_container->notifier(CarGoodsListProvider::listState).fetchData();
        m_container->notifier(CarGoodsListProvider::detailState).fetchDetail(1);
        QVERIFY(spin([&] {
            return m_container->read(CarGoodsListProvider::isLoaded) &&
                   m_container->read(CarGoodsListProvider::isDetailLoaded);
        }));
        // A reply on its way when the account changes is dropped too.
        m_container->notifier(CarGoodsListProvider::listState).fetchData();
        // Two finished loads plus the reload make three, so the reload is under way when the
        // account is reset.
        QVERIFY(m_api->waitForRequests(3));
        SessionDataReset::clear(*m_container);
        // Three times the reply delay, so the reload's answer has arrived and had its chance to
        // change the state.
        QTest::qWait(kDelayMs * 3);
        QCOMPARE(m_container->read(CarGoodsListProvider::listState), CarGoodsListState{});
        QCOMPARE(m_container->read(CarGoodsListProvider::detailState), CarGoodsDetailState{});
        // The dropped reply must not raise a message for the next account either.
        QVERIFY(m_toast.shown.isEmpty());
    }

private:
    // Reads the log of the fixed clock's day. Empty parts are skipped, so a trailing newline does
    // not count as a line.
    QStringList logLines() {
        const QString text =
            waitTask(OperationLogService::instance().readPlaintextForDate(Clock::now().date()));
        QStringList lines;
        for (const QString &l : text.split(u'\n', Qt::SkipEmptyParts))
            lines << l;
        return lines;
    }

    std::optional<TestStore> m_store;
    std::unique_ptr<FixedClock> m_clock;
    TestEnv m_env{{}, TestEnv::Deferred{}};
    // These refer to the pointers inside m_env and not to the objects behind them, so they follow
    // whatever setUp puts there. They must stay declared after m_env, since members are
    // initialised in declaration order.
    std::unique_ptr<FakeApi> &m_api = m_env.api;
    std::unique_ptr<StateContainer> &m_container = m_env.container;
    RecordingToast &m_toast = m_env.toast;
};

// Supplies main with an application object, whose event loop the delayed replies and the
// coroutines depend on.
QTEST_MAIN(TestCarGoodsList)
#include "tst_car_goods_list.moc"
