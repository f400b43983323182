/*
 * Opens pages through the app's router over a fake server and checks what they show when a load
 * fails. init() first gives the lists empty answers; a case then replaces the reply for its own
 * path, so the fault is in place before the page asks. One case runs a table of routes, each with
 * two kinds of fault, through the error view, its retry button and two window widths. The other
 * starts from a good load and lets only the reload fail. Clock, environment, window and navigator
 * are rebuilt for each table row.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QPointer>

#include <memory>

#include "common/clock.h"
#include "data/borrow_repay_info.h"
#include "data/debt_buyer_info.h"
#include "data/operation_logs_provider.h"
#include "data/prepay_draw_info.h"
#include "home/page/statistic/sale_list_page.h"
#include "home/page/statistic/sale_records_content.h"
#include "provider/paged_list_binding.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/load_error_view.h"

namespace {

// EmptyView has no meta-object, so findChildren<EmptyView *> would match every widget.
template <class T>
T *shownOf(QWidget *page) {
    // Callers pass a QPointer that may have become null while they poll; that reads as nothing
    // shown.
    if (!page)
        return nullptr;
    // isVisible() also needs every ancestor to be shown, so a view lying on a hidden part of the
    // page does not count.
    for (QWidget *w : page->findChildren<QWidget *>())
        if (auto *v = dynamic_cast<T *>(w); v && v->isVisible())
            return v;
    return nullptr;
}

LoadErrorView *shownErrorView(QWidget *page) { return shownOf<LoadErrorView>(page); }

bool showsEmptyView(QWidget *page) { return shownOf<EmptyView>(page) != nullptr; }

FakeApiReply fault(const QString &kind) {
    // A server error without a body, or a reply whose JSON stops half-way.
    if (kind == QStringLiteral("500"))
        return FakeApi::text(500, QByteArray());
    // The status is 200, so only parsing can fail: the text breaks off inside a key, after
    // complete paging fields.
    return FakeApi::text(200, "{\"code\":0,\"msg\":\"\",\"data\":{\"cur_page\":1,\"last_page\":1,\"da");
}

// Has to branch on the kind just as fault() does: "500" is the server's failure, anything else a
// parsing failure.
QString messageOf(const QString &kind) {
    return kind == QStringLiteral("500") ? QStringLiteral("服务器异常，请稍后重试") : QStringLiteral("数据解析错误");
}

DebtBuyerItem buyer7() {
    DebtBuyerItem b;
    b.id = 7;
    b.name = QStringLiteral("张三");
    return b;
}

}  // namespace

// Lists, reports and details whose first load fails: what stands for the content is the error
// view with what failed, the message and "重试" (which loads again from the keyboard), never the
// empty view of a ledger without records.
class TestFailedFirstLoads : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    // Not owned here; init() gets a new one for each window.
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;

    // Returns the page on top right after the push, once the transition has ended. A transition
    // that does not end in time only logs a warning, leaving the verdict to the caller's checks.
    // The caller has to check for null.
    QWidget *open(const QString &route, const QVariant &argument) {
        NavigatorUtils::push(m_nav, route, {.arguments = argument});
        QWidget *page = m_nav->topPage();
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs))
            qWarning("the route still moves");
        return page;
    }
    // Counts the requests so far. Cases compare it before and after an action, because a page may
    // already have asked more than once.
    int asked(const QString &path) const { return int(env.api->requestsTo(path).size()); }

private Q_SLOTS:
    void init() {
        // The clock is fixed before the environment and the pages exist, and cleanup() releases it
        // last, so they do not see the real time.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        answerListsEmpty(*env.api);
        // The router outlives a single run, so the routes are cleared before they are registered
        // again.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(1280, 720));
        // The shared key still refers to the previous run's navigator until the new one is
        // attached.
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // QApplication::focusWidget() is null without an active window, and the Tab checks depend
        // on it.
        QApplication::setActiveWindow(m_window.get());
    }
    // The window goes first, so its pages are destroyed while the environment they use is still
    // set up.
    void cleanup() {
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    void errorViewWithRetry_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("path");
        // Each entry holds the tag, the route, its argument and the request path that gets the
        // fault. The path has to be the one the page loads its content from, or the error view
        // would not appear.
        const QList<std::tuple<const char *, QString, QVariant, QString>> pages{
            {"sale list", "/sale_list_page", {}, "sale_list"},
            {"sales by goods", "/sale_goods_list_page", {}, "sale_goods_list"},
            {"today's debts", "/today_debt_list_page", {}, "today_sale_list"},
            {"repayments", "/repay_list_page", {}, "repay_list"},
            {"loan repayments", "/borrow_repay_list_page", {}, "borrow_repay_list"},
            {"draws", "/prepay_draw_list_page", {}, "prepay_draw_list"},
            {"change history", "/operate_logs_list_page", QVariantMap{{"type", 1}}, "modify_logs"},
            {"prepayments", "/prepay_list", {}, "prepay_list"},
            {"loans", "/borrow_list", {}, "borrow_list"},
            {"truck loads", "/car_goods_list_page", {}, "car_goods_list"},
            {"buyers", "/buyer_list_page", {}, "buyer_list"},
            {"goods", "/goods_list_page", {}, "goods_list"},
            {"debtors", "/sale_repay_page", {}, "debt_buyer_list"},
            {"operators", "/operator", {}, "operator_list"},
            {"mall orders", "/mall_orders", {}, "order_list"},
            {"business report", "/vip_report_page", {}, "vip_report"},
            {"one goods' sales", "/sale_goods_detail_page", QVariantMap{{"goodsName", "白菜"}, {"saleCount", "3"}},
             "sale_goods_detail"},
            {"repayment detail", "/repay_detail_page", QVariantMap{{"repayId", 11}}, "sale_repay_detail"},
            {"loan repayment detail", "/borrow_repay_detail_page",
             QVariantMap{{"borrowRepayItem", QVariant::fromValue(BorrowRepayItem::fromJson(JsonValue{{"id", 3}}))}},
             "borrow_repay_detail"},
            {"draw detail", "/prepay_draw_detail_page",
             QVariantMap{{"prepayDrawItem", QVariant::fromValue(PrepayDrawItem::fromJson(JsonValue{{"id", 4}}))}},
             "prepay_draw_detail"},
            {"truck load detail", "/car_goods_detail_page", QVariantMap{{"carGoodsId", 6}}, "car_goods_detail"},
            {"buyer's account", "/buyer_debt_detail_page", QVariant::fromValue(buyer7()), "buyer_debt_detail"},
            {"change detail", "/operate_logs_detail_page",
             QVariantMap{{"data", QVariant::fromValue(OperationLogsItem::fromJson(
                                      JsonValue{{"id", 31}, {"target_type", "借款"}, {"target_id", 902}}))}},
             "operation_logs"},
            {"sale change log", "/modify_debt_log_page", QVariantMap{{"buyerName", "张三"}, {"recordId", 9}},
             "operation_logs"},
        };
        for (const auto &[name, route, argument, path] : pages) {
            // 24 pages with two faults each make 48 rows, tagged like "sale list, 500" and "sale
            // list, cut".
            for (const char *kind : {"500", "cut"})
                QTest::addRow("%s, %s", name, kind) << route << argument << path;
        }
    }
    void errorViewWithRetry() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, path);
        // The fault has no column of its own; it is the last part of the tag, so "sale list, cut"
        // gives "cut".
        const QString kind = QString::fromLatin1(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
        env.api->on(path, fault(kind));
        QPointer<QWidget> page = open(route, argument);
        QVERIFY(page);
        QTRY_VERIFY(shownErrorView(page));
        LoadErrorView *error = shownErrorView(page);
        QVERIFY(!error->title().isEmpty());
        QCOMPARE(error->message(), messageOf(kind));
        QVERIFY(!showsEmptyView(page));
        // The number of records is unknown after a failed load, so the page must not claim 0.
        if (auto *sales = qobject_cast<SaleListPage *>(page.data()))
            QCOMPARE(sales->recordCountText(), QStringLiteral("-"));

        // "重试" is reached by Tab; Enter asks again; still failing, the error view stays.
        QWidget *retry = error->retryButton();
        // Starts the Tab walk from no focus at all, wherever the page had put it.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        // Keys go to whichever widget has the focus. The limit of 80 ends the walk on a page that
        // never reaches the button, and the comparison below then fails.
        for (int i = 0; i < 80 && QApplication::focusWidget() && QApplication::focusWidget() != retry; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), retry);
        const int before = asked(path);
        QTest::keyClick(retry, Qt::Key_Return);
        QTRY_VERIFY(asked(path) > before);
        QTRY_VERIFY(shownErrorView(page));
        QVERIFY(!showsEmptyView(page));

        // It follows the window down to a phone's width and back.
        for (const QSize size : {QSize(420, 800), QSize(1280, 720)}) {
            m_window->resize(size);
            // The layout follows the resize from the event loop; positions mean nothing until the
            // page has the new width.
            QTRY_COMPARE(page->width(), size.width());
            // Looked up again, since the page may have replaced the view after the retry or the
            // resize.
            error = shownErrorView(page);
            QVERIFY(error);
            // Mapped to page coordinates. right() is the last pixel inside the rectangle, so at a
            // width of 420 it may be 419 at most.
            const QRect button(error->retryButton()->mapTo(page, QPoint()), error->retryButton()->size());
            QVERIFY2(button.left() >= 0 && button.right() < size.width(), qPrintable(QStringLiteral("%1 px wide").arg(size.width())));
        }
    }

    // A reload that fails while rows are shown keeps them: its toast says so, the list stays.
    void failedReloadKeepsTheRows() {
        // last_page equals cur_page, so these two rows are the whole list, and the count at the
        // end has to be "2".
        const JsonValue rows{{"cur_page", 1},
                             {"last_page", 1},
                             {"data", JsonValue::Array{JsonValue{{"id", 1}, {"buyer_id", 7}, {"goods_name", "白菜"},
                                                                 {"debt", "10"}, {"operate_date", 1714000000}},
                                                       JsonValue{{"id", 2}, {"buyer_id", 7}, {"goods_name", "萝卜"},
                                                                 {"debt", "5"}, {"operate_date", 1714000000}}}}};
        env.api->on("sale_list", FakeApi::ok(rows));
        auto *page = qobject_cast<SaleListPage *>(open(QStringLiteral("/sale_list_page"), {}));
        QVERIFY(page);
        PagedListBinding *binding = page->content()->shownBinding();
        QTRY_COMPARE(binding->shown(), PagedListBinding::Shown::list);
        env.api->on("sale_list", fault(QStringLiteral("500")));
        // Emptied so that the comparison below sees only the reload's messages, and exactly one of
        // them.
        env.toast.shown.clear();
        const int before = asked(QStringLiteral("sale_list"));
        binding->refreshIndicator()->triggerRefresh();
        // The list is already shown, so checking it now would pass before the reload had even
        // started. The request and then the toast are awaited first.
        QTRY_VERIFY(asked(QStringLiteral("sale_list")) > before);
        QTRY_COMPARE(env.toast.shown, QStringList{messageOf(QStringLiteral("500"))});
        QCOMPARE(binding->shown(), PagedListBinding::Shown::list);
        QCOMPARE(page->content()->rows().size(), 2);
        QVERIFY(!shownErrorView(page));
        QCOMPARE(page->recordCountText(), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestFailedFirstLoads)
#include "tst_failed_first_loads.moc"
