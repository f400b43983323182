// The shared list-holder base, one table over its members: every row is a holder, every test
// one behaviour. A new list holder adds a row to makeCase() and to the tables it belongs in.

#include <QtTest/QTest>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "common/session_data_reset.h"
#include "data/borrow_provider.h"
#include "data/car_goods_list_provider.h"
#include "data/prepay_draw_provider.h"
#include "data/prepay_provider.h"
#include "data/repay_detail_provider.h"
#include "data/sale_goods_provider.h"
#include "data/sale_provider.h"
#include "home/provider/home_provider.h"
#include "list_fixture.h"
#include "support/rows.h"

namespace {

// What the table needs of one holder.
struct HolderCase {
    QString path;
    QString queryKey;      // the key that tells one query (or record) from another
    QString rowsKey = QStringLiteral("data");
    bool detail = false;   // one record's rows
    std::function<QCoro::Task<bool>(JsonValue &)> first;
    std::function<void(JsonValue &)> more;
    std::function<QCoro::Task<bool>()> refresh;  // null: the holder has none
    std::function<QList<qint64>()> ids;
    std::function<bool()> isLoaded;
    std::function<bool()> isLoading;  // null: the holder keeps no such flag in its state
    // The range switch of the buyer tabs; null when the holder has none.
    std::function<QCoro::Task<bool>(JsonValue &, bool)> firstWithRange;
    std::function<void(TimeFilterType, qint64, qint64)> changeTime;
};

template <class D, class RowsOf>
void bindCommon(HolderCase &c, StateContainer &s, const D &decl, RowsOf rowsOf) {
    c.first = [&s, &decl](JsonValue &p) { return s.notifier(decl).fetchData(p); };
    c.more = [&s, &decl](JsonValue &p) { s.notifier(decl).reqMoreData(p); };
    c.refresh = [&s, &decl] { return s.notifier(decl).refresh(); };
    c.ids = [&s, &decl, rowsOf] { return idsOf(rowsOf(s.notifier(decl).state())); };
    c.isLoaded = [&s, &decl] { return s.notifier(decl).state().isLoaded; };
    c.isLoading = [&s, &decl] { return s.notifier(decl).state().isLoading; };
}

HolderCase makeCase(const QString &name, StateContainer &s) {
    HolderCase c;
    if (name == "sale list") {
        c.path = "sale_list";
        c.queryKey = "buyer_id";
        bindCommon(c, s, SaleProvider::saleState, [](const SaleListState &st) { return st.saleInfo.data; });
    } else if (name == "truck-load list") {
        c.path = "car_goods_list";
        c.queryKey = "buyer_id";
        bindCommon(c, s, CarGoodsListProvider::listState, [](const CarGoodsListState &st) { return st.listInfo.data; });
    } else if (name == "loan list") {
        c.path = "borrow_list";
        c.queryKey = "buyer_id";
        bindCommon(c, s, BorrowProvider::borrowListState, [](const BorrowListState &st) { return st.borrowInfo.data; });
        c.firstWithRange = [&s](JsonValue &p, bool on) {
            return s.notifier(BorrowProvider::borrowListState).fetchBorrowList(p, on);
        };
        c.changeTime = [&s](TimeFilterType t, qint64 a, qint64 b) {
            s.notifier(BorrowProvider::borrowListState).changeTime(t, a, b);
        };
    } else if (name == "prepayment list") {
        c.path = "prepay_list";
        c.queryKey = "buyer_id";
        bindCommon(c, s, PrepayProvider::prepayListState, [](const PrepayListState &st) { return st.prepayInfo.data; });
        c.firstWithRange = [&s](JsonValue &p, bool on) {
            return s.notifier(PrepayProvider::prepayListState).reqPrepayList(p, on);
        };
        c.changeTime = [&s](TimeFilterType t, qint64 a, qint64 b) {
            s.notifier(PrepayProvider::prepayListState).changeTime(t, a, b);
        };
    } else if (name == "draw list") {
        c.path = "prepay_draw_list";
        c.queryKey = "buyer_id";
        bindCommon(c, s, PrepayDrawProvider::prepayDrawState, [](const PrepayDrawState &st) { return st.info.data; });
    } else if (name == "one goods' sales") {
        c.path = "sale_goods_detail";
        c.queryKey = "goods_name";
        c.detail = true;
        bindCommon(c, s, SaleGoodsDetailProvider::saleGoodsDetailState,
                   [](const SaleGoodsDetailState &st) { return st.info.data; });
    } else if (name == "repayment detail") {
        c.path = "sale_repay_detail";
        c.queryKey = "repay_id";
        c.rowsKey = "sales";
        c.detail = true;
        bindCommon(c, s, RepayDetailProvider::repayDetailState, [](const RepayDetailState &st) { return st.info.sales; });
    } else if (name == "today's sales") {
        c.path = "today_sale_list";
        c.queryKey = "buyer_id";
        const auto &decl = HomeProvider::homeDataProvider;
        c.first = [&s, &decl](JsonValue &p) { return s.notifier(decl).fetchTodaySaleList(p); };
        c.more = [&s, &decl](JsonValue &p) { s.notifier(decl).fetchMoreTodaySaleList(p); };
        c.ids = [&s, &decl] {
            const std::optional<TodaySaleInfo> &info = s.notifier(decl).state().todaySaleInfo;
            return info ? idsOf(info->data) : QList<qint64>{};
        };
        c.isLoaded = [&s, &decl] { return s.notifier(decl).state().todaySaleInfo.has_value(); };
    } else {
        qFatal("no holder case %s", qPrintable(name));
    }
    return c;
}

const QStringList kAllHolders{"sale list",        "truck-load list",  "loan list",     "prepayment list",
                              "draw list",        "one goods' sales", "repayment detail", "today's sales"};

// A server for one holder: query n, page p answers rows n*100 + p*10 + 1 and + 2, pages up to
// `lastPage`; a query listed in `failing` fails with "失败", one listed in `slow` answers late.
struct Server {
    int lastPage = 3;
    std::set<int> failing;
    std::map<int, int> delayMs;
};

void serve(FakeApi &api, const HolderCase &c, std::shared_ptr<Server> server) {
    api.on(c.path, [c, server](const FakeApiRequest &req) {
        const int n = req.queryValue(c.queryKey).toInt();
        const int page = qMax(1, req.queryValue("page").toInt());
        const int delay = server->delayMs.count(n) ? server->delayMs.at(n) : 20;
        if (server->failing.count(n))
            return FakeApi::error(500, QStringLiteral("失败")).withDelay(delay);
        JsonValue rows = JsonValue::makeArray();
        for (int i = 1; i <= 2; ++i)
            rows.append(JsonValue{{"id", n * 100 + page * 10 + i}});
        JsonValue body{{"cur_page", page}, {"last_page", server->lastPage}, {"total_count", "2"}};
        body.insert(c.rowsKey, rows);
        return FakeApi::ok(body).withDelay(delay);
    });
}

QList<qint64> rowsOf(int n, int page = 1) { return {n * 100 + page * 10 + 1, n * 100 + page * 10 + 2}; }

JsonValue queryOf(const HolderCase &c, int n) {
    JsonValue q = JsonValue::makeObject();
    q.insert(c.queryKey, n);
    return q;
}

bool sendsRange(const FakeApiRequest &r) { return r.hasQuery("start_date") && r.hasQuery("end_date"); }

void holderRows(const QStringList &names) {
    QTest::addColumn<QString>("holder");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

}  // namespace

class TestPagedLists : public QObject {
    Q_OBJECT

    std::unique_ptr<ListFixture> f;
    std::shared_ptr<Server> m_server;
    HolderCase m_case;

    void start(const QString &holder) {
        m_case = makeCase(holder, *f->container);
        m_server = std::make_shared<Server>();
        serve(*f->api, m_case, m_server);
    }
    int requestsTo() { return f->api->requestsTo(m_case.path).size(); }

private Q_SLOTS:
    void init() { f = std::make_unique<ListFixture>(); }
    void cleanup() {
        f.reset();
        settle(50);
    }

    // A newer query wins: the older one's reply is never shown, its task says false.
    void supersede_data() { holderRows(kAllHolders); }
    void supersede() {
        QFETCH(QString, holder);
        start(holder);
        m_server->delayMs[1] = 250;
        JsonValue older = queryOf(m_case, 1);
        JsonValue newer = queryOf(m_case, 2);
        QCoro::Task<bool> olderDone = m_case.first(older);
        QVERIFY(f->api->waitForRequests(1));
        QCoro::Task<bool> newerDone = m_case.first(newer);
        QVERIFY(waitTask(std::move(newerDone)));
        QVERIFY(!waitTask(std::move(olderDone)));
        settle(350);
        QCOMPARE(m_case.ids(), rowsOf(2));
        QVERIFY(f->toast.shown.isEmpty());
    }

    // Signed out while a load runs: the reply changes nothing, shows nothing, and the task ends.
    void dropAfterReset_data() { holderRows(kAllHolders); }
    void dropAfterReset() {
        QFETCH(QString, holder);
        start(holder);
        m_server->delayMs[1] = 150;
        JsonValue q = queryOf(m_case, 1);
        QCoro::Task<bool> done = m_case.first(q);
        QVERIFY(f->api->waitForRequests(1));
        SessionDataReset::clear(*f->container);
        QVERIFY(!waitTask(std::move(done)));
        settle(250);
        QVERIFY(m_case.ids().isEmpty());
        QVERIFY(!m_case.isLoaded());
        QVERIFY(f->toast.shown.isEmpty());
    }

    // A failed first page shows the message and keeps the rows shown; whether an unseen record
    // counts as loaded after a failure is the holder's rule.
    void failureKeepsRows_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("loadedAfterFailure");
        for (const QString &name : kAllHolders) {
            // A repayment not yet seen keeps its loading view; the dashboard has no flag.
            const bool loaded = name != "repayment detail" && name != "today's sales";
            QTest::newRow(qPrintable(name)) << name << loaded;
        }
    }
    void failureKeepsRows() {
        QFETCH(QString, holder);
        QFETCH(bool, loadedAfterFailure);
        start(holder);
        m_server->failing = {9};
        JsonValue unseen = queryOf(m_case, 9);
        QVERIFY(!waitTask(m_case.first(unseen)));
        QCOMPARE(m_case.isLoaded(), loadedAfterFailure);
        QCOMPARE(f->toast.shown, QStringList{"失败"});

        JsonValue q = queryOf(m_case, 1);
        QVERIFY(waitTask(m_case.first(q)));
        QCOMPARE(m_case.ids(), rowsOf(1));
        m_server->failing = {1};
        QVERIFY(!waitTask(m_case.first(q)));
        QCOMPARE(m_case.ids(), rowsOf(1));
        QVERIFY(m_case.isLoaded());
        QCOMPARE(f->toast.shown, (QStringList{"失败", "失败"}));
    }

    // Three first pages in a row: the newest is shown; one that waited for a running load is
    // replaced by a newer one before it is sent.
    void pendingQuery_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("oneAtATime");
        for (const QString &name : kAllHolders) {
            // One request at a time: the second query waits and the third replaces it unsent.
            QTest::newRow(qPrintable(name)) << name << (name == "draw list" || name == "one goods' sales");
        }
    }
    void pendingQuery() {
        QFETCH(QString, holder);
        QFETCH(bool, oneAtATime);
        start(holder);
        m_server->delayMs[1] = 200;
        JsonValue q1 = queryOf(m_case, 1);
        JsonValue q2 = queryOf(m_case, 2);
        JsonValue q3 = queryOf(m_case, 3);
        QCoro::Task<bool> t1 = m_case.first(q1);
        QVERIFY(f->api->waitForRequests(1));
        QCoro::Task<bool> t2 = m_case.first(q2);
        QCoro::Task<bool> t3 = m_case.first(q3);
        QVERIFY(waitTask(std::move(t3)));
        QVERIFY(!waitTask(std::move(t2)));
        QVERIFY(!waitTask(std::move(t1)));
        settle(300);
        QCOMPARE(m_case.ids(), rowsOf(3));
        QList<int> asked;
        for (const FakeApiRequest &r : f->api->requestsTo(m_case.path))
            asked << r.queryValue(m_case.queryKey).toInt();
        // A cancelled request may never reach the server, or reach it after the newest one (each
        // goes over its own connection); the newest is always sent.
        QCOMPARE(asked.value(0), 1);
        QVERIFY(asked.contains(3));
        QVERIFY(asked.size() <= 3);
        if (oneAtATime)
            QCOMPARE(asked, (QList<int>{1, 3}));
    }

    // Asking for another record clears a detail's rows at once (its loading view shows); a list
    // keeps its rows until the new ones arrive.
    void detailForgetsAnotherRecord_data() { holderRows(kAllHolders); }
    void detailForgetsAnotherRecord() {
        QFETCH(QString, holder);
        start(holder);
        JsonValue q1 = queryOf(m_case, 1);
        QVERIFY(waitTask(m_case.first(q1)));
        m_server->delayMs[2] = 150;
        JsonValue q2 = queryOf(m_case, 2);
        QCoro::Task<bool> done = m_case.first(q2);
        if (m_case.detail) {
            QVERIFY(m_case.ids().isEmpty());
            QVERIFY(!m_case.isLoaded());
        } else {
            QCOMPARE(m_case.ids(), rowsOf(1));
        }
        QVERIFY(waitTask(std::move(done)));
        QCOMPARE(m_case.ids(), rowsOf(2));
        // The same record again keeps its rows while it reloads.
        QCoro::Task<bool> again = m_case.first(q2);
        QCOMPARE(m_case.ids(), rowsOf(2));
        QVERIFY(waitTask(std::move(again)));
    }

    // refresh gives true only for a reload that succeeded: false before a first answer (nothing
    // sent) and for a failed reload.
    void refreshResult_data() {
        holderRows({"sale list", "truck-load list", "loan list", "prepayment list", "draw list", "one goods' sales",
                    "repayment detail"});
    }
    void refreshResult() {
        QFETCH(QString, holder);
        start(holder);
        QVERIFY(!waitTask(m_case.refresh()));
        QCOMPARE(requestsTo(), 0);

        JsonValue q = queryOf(m_case, 4);
        QVERIFY(waitTask(m_case.first(q)));
        QVERIFY(waitTask(m_case.refresh()));
        QCOMPARE(requestsTo(), 2);
        QCOMPARE(f->api->lastRequest().queryValue(m_case.queryKey), QStringLiteral("4"));
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("1"));

        m_server->failing = {4};
        QVERIFY(!waitTask(m_case.refresh()));
        QCOMPARE(m_case.ids(), rowsOf(4));
    }

    // The buyer tab's "no range" choice belongs to its query: its next pages and refresh keep it,
    // and the list page's next load sends its range again.
    void timeRangeKeptPerQuery_data() { holderRows({"loan list", "prepayment list"}); }
    void timeRangeKeptPerQuery() {
        QFETCH(QString, holder);
        start(holder);
        m_case.changeTime(TimeFilterType::month, 100, 200);

        JsonValue tab = queryOf(m_case, 1);
        QVERIFY(waitTask(m_case.firstWithRange(tab, false)));
        QVERIFY(!sendsRange(f->api->lastRequest()));
        m_case.more(tab);
        QTRY_COMPARE(requestsTo(), 2);
        QTRY_COMPARE(m_case.ids().size(), 4);
        QVERIFY(!sendsRange(f->api->lastRequest()));
        QVERIFY(waitTask(m_case.refresh()));
        QVERIFY(!sendsRange(f->api->lastRequest()));

        JsonValue page = queryOf(m_case, 2);
        QVERIFY(waitTask(m_case.first(page)));
        QVERIFY(sendsRange(f->api->lastRequest()));
        QVERIFY(waitTask(m_case.refresh()));
        QVERIFY(sendsRange(f->api->lastRequest()));
        m_case.more(page);
        QTRY_COMPARE(requestsTo(), 6);
        QVERIFY(sendsRange(f->api->lastRequest()));
    }

    // Rows of one query with more pages; a new query's first page fails: the old rows and their
    // page numbers go, and no next page of anything goes out under them. The next pages after a
    // good first page are that query's, whatever range was set since.
    void failedNewQueryNeverPagesOldRows_data() { holderRows(kAllHolders); }
    void failedNewQueryNeverPagesOldRows() {
        QFETCH(QString, holder);
        start(holder);
        JsonValue shown = queryOf(m_case, 1);
        QVERIFY(waitTask(m_case.first(shown)));
        m_server->failing = {2};
        JsonValue failed = queryOf(m_case, 2);
        QVERIFY(!waitTask(m_case.first(failed)));
        QVERIFY(m_case.ids().isEmpty());
        const int asked = requestsTo();
        for (JsonValue *q : {&failed, &shown}) {
            m_case.more(*q);
            QCoreApplication::sendPostedEvents();  // the next page goes out one turn later
            if (m_case.isLoading)
                QVERIFY(!m_case.isLoading());
        }
        QCOMPARE(requestsTo(), asked);

        m_server->failing.clear();
        QVERIFY(waitTask(m_case.first(failed)));
        const FakeApiRequest firstPage = f->api->lastRequest();
        if (m_case.changeTime)
            m_case.changeTime(TimeFilterType::month, 100, 200);
        m_case.more(failed);
        QTRY_COMPARE(m_case.ids(), rowsOf(2) + rowsOf(2, 2));
        const FakeApiRequest next = f->api->lastRequest();
        QCOMPARE(next.queryValue("page"), QStringLiteral("2"));
        QCOMPARE(next.queryValue(m_case.queryKey), QStringLiteral("2"));
        QCOMPARE(next.queryValue("start_date"), firstPage.queryValue("start_date"));
        QCOMPARE(next.queryValue("end_date"), firstPage.queryValue("end_date"));
    }

    // A footer that asks on every repaint sends one request per page; nothing more goes out
    // while that page is in flight.
    void nextPageOnce_data() { holderRows(kAllHolders); }
    void nextPageOnce() {
        QFETCH(QString, holder);
        start(holder);
        JsonValue q = queryOf(m_case, 1);
        QVERIFY(waitTask(m_case.first(q)));
        m_server->delayMs[1] = 150;
        for (int i = 0; i < 3; ++i)
            m_case.more(q);
        QTRY_COMPARE(requestsTo(), 2);
        for (int i = 0; i < 3; ++i) {
            m_case.more(q);
            settle(10);
        }
        QTRY_COMPARE(m_case.ids(), rowsOf(1) + rowsOf(1, 2));
        QCOMPARE(requestsTo(), 2);
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("2"));
        m_case.more(q);
        QTRY_COMPARE(requestsTo(), 3);
        QCOMPARE(f->api->lastRequest().queryValue("page"), QStringLiteral("3"));
        QTRY_COMPARE(m_case.ids().size(), 6);
    }
};

QTEST_GUILESS_MAIN(TestPagedLists)
#include "tst_paged_lists.moc"
