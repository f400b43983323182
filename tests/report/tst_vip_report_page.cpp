// The business report page against FakeApi, and the statistics tab that opens it and every report.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "data/vip_report_notifier.h"
#include "e2e/e2e_driver.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "home/page/statistic/statistic_page.h"
#include "home/page/statistic/vip_month_calendar.h"
#include "home/page/statistic/vip_report_charts.h"
#include "home/page/statistic/vip_report_page.h"
#include "widgets/load_error_view.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "routers/route_table.h"
#include "support/render_helpers.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_refresh_indicator.h"

namespace {

// A report for the month asked, its figures marked by the span asked.
FakeApiReply reportFor(const FakeApiRequest &request, bool withGoods = true) {
    // The query values are read back from the request, so a figure on screen shows which request
    // it came from. With months=6 the sale amount is 6 × 1000, "6000"; with months=3 it is "3000".
    const QString month = request.queryValue(QStringLiteral("calendar_month"));
    const QString months = request.queryValue(QStringLiteral("months"));
    QString error;
    // The one call with three arguments fills the places by number, not by position in the text:
    // %1 is the sale amount, %2 the month echoed back, %3 the goods. %3 stands unquoted, so its
    // replacement has to be a whole JSON array, "[]" included.
    JsonValue data = JsonValue::parse(QStringLiteral(R"({
        "summary": {"sale_amount": "%1", "sale_count": "12", "repay_amount": "800", "debt_amount": "450.5",
                    "prepay_amount": "300", "borrow_amount": "120"},
        "trend": [{"label": "2024-11", "sale_amount": "500", "repay_amount": "300"},
                  {"label": "2024-12", "sale_amount": "700", "repay_amount": "650"}],
        "top_goods": %3,
        "top_buyers": [{"name": "张三", "debt": "300"}, {"name": "李四", "debt": "150.5"}],
        "structure": {"repay_amount": "800", "received_amount": "100", "prepay_in": "300", "borrow_in": "0"},
        "calendar": {"month": "%2", "days": [{"day": 3, "debt_amount": "120", "repay_amount": "0"}]}
    })")
                                         .arg(QString::number(months.toInt() * 1000), month,
                                              withGoods ? QStringLiteral(R"([{"name": "白菜", "amount": "900"}])")
                                                        : QStringLiteral("[]"))
                                         .toUtf8(),
                                     &error);
    return FakeApi::ok(data);
}

// The tiles of a section card, in order (the tile has no meta-object of its own to find it by).
QList<StatisticActionTile *> tilesIn(QWidget *card) {
    // The search goes through all levels below the card and keeps the order of the child lists, so
    // the result follows how the tiles were added, not where they are painted.
    QList<StatisticActionTile *> tiles;
    for (QWidget *w : card->findChildren<QWidget *>())
        if (auto *tile = dynamic_cast<StatisticActionTile *>(w))
            tiles << tile;
    return tiles;
}

// A placeholder page for any route. It keeps what it was opened with, the path as its object name
// and the arguments as the property "args", for tabOpensEveryReport to read from the top page. The
// focus policy lets it take the keys as a real page would.
QWidget *probePage(const RouteArgs &args) {
    auto *page = new QLabel(PathRouter::pathOf(args.path));
    page->setObjectName(PathRouter::pathOf(args.path));
    page->setProperty("args", args.arguments);
    page->setFocusPolicy(Qt::StrongFocus);
    return page;
}

}  // namespace

// Every test runs between init() and cleanup(), which build and drop the shared state: the fixed
// clock, the environment with its container and api, the window and the navigator. A test may
// replace the report handler, the account or the routes, since init() sets all three again before
// the next one.
class TestVipReportPage : public QObject {
    Q_OBJECT

    TestEnv m_env{{.store = true}, TestEnv::Deferred{}};
    // Held only while a test runs: init() puts the clock in place and cleanup() takes it away.
    std::optional<FixedClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    // A plain pointer that goes with m_window, so cleanup() clears it as soon as the window is
    // gone.
    Navigator *m_nav = nullptr;

    // These two look into m_env at each call, so they can be used only after its deferred setUp()
    // has run in init().
    StateContainer &container() { return *m_env.container; }
    FakeApi &api() { return *m_env.api; }

    // Type 1 is the seller and 2 the buyer, as in the rows of tabTiles_data().
    void signIn(qint64 type) { signInAs(container(), renderUser(type), renderBook()); }

    // Returns null when the page can't be shown or its report doesn't arrive in time, and the
    // caller checks that with QVERIFY, which can't be used in a function that returns a value.
    // Tests that hold the first reply or make it fail pass false for waitForReport, as the wait
    // for the report content would otherwise run out.
    VipReportPage *openReport(int width = 1280, bool waitForReport = true) {
        auto *page = new VipReportPage;
        if (!showOnNavigator(m_window, m_nav, QSize(width, 900), page, QStringLiteral("/vip_report_page")))
            return nullptr;
        if (waitForReport && !QTest::qWaitFor([&] { return page->content() == VipReportPage::Content::report; }, kPatientWaitMs))
            return nullptr;
        return page;
    }

private Q_SLOTS:
    // The order matters: the environment must be set up before its api gets a handler and before
    // the account is signed in. The date fixed here, 10 December 2024, is why the tests expect
    // 2024-12 as the first calendar month.
    void init() {
        m_clock.emplace(localTime(2024, 12, 10, 9, 30));
        m_env.setUp();
        // The route table outlives a single test, and tabOpensEveryReport() defines placeholder
        // pages in it. Clearing it and defining the routes anew keeps those out of the next test.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        api().on(QStringLiteral("vip_report"), [](const FakeApiRequest &r) { return reportFor(r); });
        signIn(1);
    }
    void cleanup() {
        // The window goes first, so its widgets are destroyed while the container and the api they
        // use still exist. The clock goes last, the reverse of init().
        m_window.reset();
        m_nav = nullptr;
        NavigatorProvider::instance().attach(nullptr);
        m_env.tearDown();
        m_clock.reset();
    }

    // ---- the report page

    // One load after the first frame, with the spinner while nothing is held.
    void loadsOnceAfterFirstFrame() {
        // Held before the page opens, so the reply can't come in before the spinner and the
        // request have been looked at.
        api().hold(QStringLiteral("vip_report"));
        VipReportPage *page = openReport(1280, false);
        QVERIFY(page);
        QVERIFY(api().waitForHeld(QStringLiteral("vip_report")));
        QCOMPARE(page->content(), VipReportPage::Content::spinner);
        QCOMPARE(api().requestCount(), 1);
        const FakeApiRequest request = api().lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        // Six months is the span a fresh page asks for; it matches chip 1, checked as selected
        // below.
        QCOMPARE(request.queryValue(QStringLiteral("months")), QStringLiteral("6"));
        QCOMPARE(request.queryValue(QStringLiteral("calendar_month")), QStringLiteral("2024-12"));
        api().release(QStringLiteral("vip_report"));
        QTRY_COMPARE(page->content(), VipReportPage::Content::report);
        // Gives a second, unwanted load time to show up before the requests are counted again.
        pumpEvents(50);
        QCOMPARE(api().requestCount(), 1);
        QCOMPARE(page->calendar()->monthTitle(), QStringLiteral("2024年12月"));
        QVERIFY(page->spanChips()[1]->isSelected());
        // The number after "Top" is the count of rows in the reply, one product here and two
        // buyers below, not a fixed limit.
        QCOMPARE(page->goodsCard()->subtitle(), QStringLiteral("按本期金额 Top 1"));
        QCOMPARE(page->debtorsCard()->subtitle(), QStringLiteral("当前未结清欠款 Top 2"));
        // Returns an empty string when all the texts are drawn, else the first one absent together
        // with everything that was drawn. Comparing the result with QString() therefore puts the
        // useful details into the failure message.
        const auto shows = [](QWidget *w, const QStringList &expected) -> QString {
            const QStringList texts = e2e::drawnStrings(w, true);
            for (const QString &t : expected)
                if (!texts.contains(t))
                    return t + QStringLiteral(" not in ") + texts.join(u'|');
            return QString();
        };
        QCOMPARE(shows(page, {"经营报表", "近3个月", "近6个月", "近12个月", "本期卖货", "¥6000", "12 笔", "借款 ¥120"}),
                 QString());
        // The month's debt is that of its one listed day, the 3rd: ¥120.
        QCOMPARE(shows(page->calendar(), {"每日欠款 / 回款", "2024年12月", "本月欠款", "¥120", "一", "日"}), QString());
        QCOMPARE(shows(page->trendCard(), {"经营趋势", "卖货金额与回款金额按月对比", "卖货", "回款", "11", "12"}), QString());
        QCOMPARE(shows(page->goodsCard(), {"货品卖货排行", "白菜", "¥900"}), QString());
        QCOMPARE(shows(page->debtorsCard(), {"欠款客户排行", "张三", "¥150.5"}), QString());
        // The figures follow from the "structure" part of the reply: 800 + 100 = 900 and 300 + 0 =
        // 300, together 1200.
        QCOMPARE(shows(page->donut(), {"合计", "1200", "¥900", "¥300"}), QString());
    }

    // A first failure: its toast, then the failure view with what failed, the message and
    // "重试" (never "暂无数据"); "重试" by key loads again; a pull retries too and only a success
    // says "刷新成功".
    void firstFailureShowsErrorView_data() {
        // With an empty server message the two texts part ways: the toast falls back to "获取报表失败",
        // while the failure view's own message stays empty.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server message") << "报表服务繁忙" << "报表服务繁忙";
        QTest::newRow("no message") << "" << "获取报表失败";
    }
    void firstFailureShowsErrorView() {
        QFETCH(QString, message);
        QFETCH(QString, toast);
        // Replaces the handler from init() before the page exists, so the very first load meets
        // the error.
        api().on(QStringLiteral("vip_report"), FakeApi::error(50001, message));
        VipReportPage *page = openReport(1280, false);
        QVERIFY(page);
        QTRY_COMPARE(page->content(), VipReportPage::Content::failed);
        // Compared as a whole list, so a second toast for the same failure would fail here too.
        QCOMPARE(m_env.toast.shown, QStringList{toast});
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->title(), QStringLiteral("获取报表失败"));
        QCOMPARE(page->errorView()->message(), message);
        QVERIFY(!e2e::drawnStrings(page, true).contains(QStringLiteral("暂无数据")));

        // Counted just before the key press, so the check below proves that one press sends
        // exactly one more request.
        const int asked = int(api().requestsTo(QStringLiteral("vip_report")).size());
        page->errorView()->retryButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->errorView()->retryButton(), Qt::Key_Return);
        QTRY_COMPARE(int(api().requestsTo(QStringLiteral("vip_report")).size()), asked + 1);
        QTRY_COMPARE(page->content(), VipReportPage::Content::failed);

        api().on(QStringLiteral("vip_report"), [](const FakeApiRequest &r) { return reportFor(r); });
        page->refreshIndicator()->triggerRefresh();
        QTRY_COMPARE(page->content(), VipReportPage::Content::report);
        // Looks for the text anywhere in the list, because the toasts of the earlier failures are
        // still in it.
        QTRY_VERIFY(m_env.toast.shown.contains(QStringLiteral("刷新成功")));
    }

    // A failed reload keeps the report and says nothing of success; it does not start the
    // throttle, a successful one does.
    void failedReloadKeepsReport() {
        VipReportPage *page = openReport();
        QVERIFY(page);
        // Set only after the report is shown, so it is the reload that fails and not the first
        // load.
        api().on(QStringLiteral("vip_report"), FakeApi::error(50001, QStringLiteral("网络不稳定")));
        AppRefreshIndicator *pull = page->refreshIndicator();
        pull->triggerRefresh();
        QTRY_COMPARE(pull->lastResult(), std::optional(AppRefreshIndicator::Result::Failed));
        QCOMPARE(page->content(), VipReportPage::Content::report);
        // The exact list also proves that no "刷新成功" came with the failure.
        QCOMPARE(m_env.toast.shown, QStringList{QStringLiteral("网络不稳定")});

        api().on(QStringLiteral("vip_report"), [](const FakeApiRequest &r) { return reportFor(r); });
        // This pull follows the failed one directly, and it must run. The one after it, following
        // a success, must be throttled and leave the request count as it was.
        pull->triggerRefresh();
        QTRY_COMPARE(pull->lastResult(), std::optional(AppRefreshIndicator::Result::Ran));
        QTRY_COMPARE(m_env.toast.lastShown(), QStringLiteral("刷新成功"));
        const int requests = api().requestCount();
        pull->triggerRefresh();
        QTRY_COMPARE(pull->lastResult(), std::optional(AppRefreshIndicator::Result::Throttled));
        QCOMPARE(api().requestCount(), requests);
    }

    // The chip shown sends nothing; another is marked at once, the figures stay until the reply.
    void spanChips() {
        VipReportPage *page = openReport();
        QVERIFY(page);
        const QList<VipSpanChip *> chips = page->spanChips();
        QCOMPARE(chips.size(), 3);
        // Chip 1 is the six months already shown, so the count must still be 1, the first load,
        // once the events have run.
        QTest::mouseClick(chips[1], Qt::LeftButton);
        pumpEvents(30);
        QCOMPARE(api().requestCount(), 1);

        // Holding the reply opens up the state in between: the new chip is marked and the request
        // is out, but the old figures are still on the page.
        api().hold(QStringLiteral("vip_report"));
        QTest::mouseClick(chips[0], Qt::LeftButton);
        QVERIFY(api().waitForHeld(QStringLiteral("vip_report")));
        QVERIFY(chips[0]->isSelected());
        QVERIFY(!chips[1]->isSelected());
        QCOMPARE(api().lastRequest().queryValue(QStringLiteral("months")), QStringLiteral("3"));
        QCOMPARE(page->content(), VipReportPage::Content::report);
        QCOMPARE(page->metricGrid()->tiles()[0].value, QStringLiteral("¥6000"));
        api().release(QStringLiteral("vip_report"));
        // The new span's figure, 3 × 1000, can only come from the reply just released.
        QTRY_COMPARE(page->metricGrid()->tiles()[0].value, QStringLiteral("¥3000"));
    }

    // Month arrows: forward from December asks for January; two quick presses move two months.
    // A reply for the same month keeps the selected day.
    void monthArrows() {
        VipReportPage *page = openReport();
        QVERIFY(page);
        VipMonthCalendar *calendar = page->calendar();
        // The 3rd is the day the reply has figures for.
        calendar->body()->tapDay(3);
        QTest::mouseClick(page->spanChips()[2], Qt::LeftButton);
        QTRY_COMPARE(api().requestCount(), 2);
        // The request count rises when the request is sent, not when its reply is in. Without this
        // wait the selected day could be checked before the new report had a chance to clear it.
        QTRY_VERIFY(!container().read(VipReportProvider::reportState).isLoading);
        QCOMPARE(calendar->body()->selectedDay(), std::optional<int>(3));

        QTest::mouseClick(calendar->forwardButton(), Qt::LeftButton);
        QTRY_COMPARE(calendar->monthTitle(), QStringLiteral("2025年1月"));
        // The month carries over into the next year, 2024-12 to 2025-01, and the request keeps the
        // 12 months chosen by the chip before.
        QCOMPARE(api().lastRequest().queryValue(QStringLiteral("calendar_month")), QStringLiteral("2025-01"));
        QCOMPARE(api().lastRequest().queryValue(QStringLiteral("months")), QStringLiteral("12"));
        // Unlike a new span, a new month drops the selected day.
        QCOMPARE(calendar->body()->selectedDay(), std::nullopt);

        // The second press comes before the first one's reply has been waited for, and must count
        // from the month already asked for: January, February, March. Counting from the month last
        // shown would end at February.
        QTest::mouseClick(calendar->forwardButton(), Qt::LeftButton);
        QTest::mouseClick(calendar->forwardButton(), Qt::LeftButton);
        QTRY_COMPARE(calendar->monthTitle(), QStringLiteral("2025年3月"));
        QTRY_VERIFY(!container().read(VipReportProvider::reportState).isLoading);
        QCOMPARE(api().lastRequest().queryValue(QStringLiteral("calendar_month")), QStringLiteral("2025-03"));
        QTest::mouseClick(calendar->backButton(), Qt::LeftButton);
        QTRY_COMPARE(calendar->monthTitle(), QStringLiteral("2025年2月"));
    }

    // By keys alone: the scrolling keys move the page from where it opened the focus, Tab to a
    // control below the fold brings it into view, and Enter or Space on the outlined day
    // selects it as a tap does.
    void readsByKeyboard() {
        VipReportPage *page = openReport(1280);
        QVERIFY(page);
        // The low window makes the page taller than its view; without that the scroll bar has no
        // range and the keys nothing to move.
        m_window->resize(1280, 420);
        m_window->activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("vipReportScroll"));
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 200);
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *opened = QApplication::focusWidget();
        // The first focus lies outside the scroll area, so the keys below don't reach that area by
        // themselves: the page has to pass them on.
        QVERIFY2(!scroll->isAncestorOf(opened), opened->metaObject()->className());
        QTest::keyClick(opened, Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
        QTest::keyClick(opened, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(opened, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(opened, Qt::Key_Down);
        QVERIFY(bar->value() > 0);
        bar->setValue(0);

        VipCalendarBody *body = page->calendar()->body();
        // At most 12 presses, so a calendar that Tab can't reach ends in the failed comparison
        // below and not in an endless loop.
        for (int i = 0; i < 12 && QApplication::focusWidget() != body; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(body));
        QTest::keyClick(body, Qt::Key_Right);
        // The day is read from the calendar, so the test doesn't depend on where the outline
        // starts. Return selects it, Space on the selected day clears it, and Space again selects
        // it.
        const int day = body->cursorDay();
        QTest::keyClick(body, Qt::Key_Return);
        QCOMPARE(body->selectedDay(), std::optional<int>(day));
        QTest::keyClick(body, Qt::Key_Space);
        QCOMPARE(body->selectedDay(), std::nullopt);
        QTest::keyClick(body, Qt::Key_Space);
        QCOMPARE(body->selectedDay(), std::optional<int>(day));

        // On to the span chips, below the calendar: each comes into view as it takes the focus.
        bar->setValue(0);
        VipSpanChip *chip = page->spanChips().first();
        for (int i = 0; i < 6 && QApplication::focusWidget() != chip; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(chip));
        // Mapped to the viewport's coordinates, so the check holds however far the page has
        // scrolled. contains() asks for the whole chip, not just a part of it.
        const QRect shown = QRect(chip->mapTo(scroll->viewport(), QPoint(0, 0)), chip->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 in %3")
                     .arg(shown.top()).arg(shown.bottom()).arg(scroll->viewport()->height())));
    }

    // Ranking cards side by side from an available width of 760, else stacked, goods first;
    // the page follows resizes both ways.
    void rankingLayout() {
        // 760 is the smallest width with the cards side by side, and 759 below is the first with
        // them stacked, so the pair pins down the exact threshold.
        VipReportPage *page = openReport(760);
        QVERIFY(page);
        // The cards have their places only after the layout has run, so the positions are compared
        // after this wait.
        QTRY_VERIFY(page->goodsCard()->width() > 0);
        QVERIFY(page->rankingSideBySide());
        QCOMPARE(page->goodsCard()->y(), page->debtorsCard()->y());
        QVERIFY(page->goodsCard()->x() < page->debtorsCard()->x());
        QCOMPARE(page->goodsCard()->width(), page->debtorsCard()->width());

        m_window->resize(759, 900);
        QTRY_VERIFY(!page->rankingSideBySide());
        QTRY_VERIFY(page->goodsCard()->y() < page->debtorsCard()->y());
        QCOMPARE(page->goodsCard()->x(), page->debtorsCard()->x());
        m_window->resize(1280, 900);
        QTRY_VERIFY(page->rankingSideBySide());
    }

    void noTopGoods() {
        // Must be set before the page opens, as its first load already uses the handler.
        api().on(QStringLiteral("vip_report"), [](const FakeApiRequest &r) { return reportFor(r, false); });
        VipReportPage *page = openReport();
        QVERIFY(page);
        // An empty ranking counts nothing in its title.
        QCOMPARE(page->goodsCard()->subtitle(), QStringLiteral("按本期金额"));
        QVERIFY(e2e::drawnStrings(page->goodsCard(), true).contains(QStringLiteral("本期暂无货品数据")));
    }

    void buyerWording() {
        // Replaces the seller signed in by init(), before the page is built.
        signIn(2);
        VipReportPage *page = openReport();
        QVERIFY(page);
        QCOMPARE(page->goodsCard()->title(), QStringLiteral("货品买货排行"));
        QCOMPARE(page->trendCard()->subtitle(), QStringLiteral("买货金额与回款金额按月对比"));
        QCOMPARE(page->metricGrid()->tiles()[0].label, QStringLiteral("本期买货"));
        QCOMPARE(page->trendChart()->legend()[0], QStringLiteral("买货"));
    }

    // ---- the statistics tab

    void tabTiles_data() {
        QTest::addColumn<int>("userType");  // 0: no account
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QString>("salesLog");
        const QStringList seller{"卖货记录", "卖货统计", "还货款记录"};
        QTest::newRow("seller") << 1 << seller << "卖货记录日志";
        QTest::newRow("buyer") << 2 << QStringList{"买货记录", "买货统计", "车货统计", "还货款记录"} << "买货记录日志";
        QTest::newRow("no account") << 0 << seller << "卖货记录日志";
    }
    void tabTiles() {
        QFETCH(int, userType);
        QFETCH(QStringList, sales);
        QFETCH(QString, salesLog);
        // Setting the environment up again drops the seller from init(). A signed-out user gets
        // the same tiles as a seller.
        if (userType == 0)
            m_env.setUp();  // nobody signed in
        else
            signIn(userType);
        // Never shown: the cards and tiles are there once the page is constructed, and only their
        // titles and dividers are looked at.
        StatisticPage page;
        const QList<StatisticSectionCard *> cards = page.sectionCards();
        QCOMPARE(cards.size(), 4);
        const auto tilesOf = [](QWidget *card) { return tilesIn(card); };
        QStringList titles;
        for (StatisticActionTile *t : tilesOf(cards[0]))
            titles << t->title();
        QCOMPARE(titles, sales);
        QCOMPARE(tilesOf(cards[3]).first()->title(), salesLog);
        // A divider belongs between two tiles, so the last one has none: a card of three gives
        // true, true, false.
        for (StatisticSectionCard *card : cards) {
            const QList<StatisticActionTile *> tiles = tilesOf(card);
            for (int i = 0; i < tiles.size(); ++i)
                QCOMPARE(tiles[i]->showsDivider(), i + 1 < tiles.size());
        }
    }

    // The role follows the account at once.
    void tabFollowsAccount() {
        StatisticPage page;
        QCOMPARE(tilesIn(page.sectionCards()[0]).size(), 3);
        // The page stays the same object, but its cards are asked for again after the change, so
        // no pointer to an earlier card or tile is used.
        signIn(2);
        QCOMPARE(tilesIn(page.sectionCards()[0]).size(), 4);
    }

    // In two columns, card 2 heads the right one, level with card 0. At 759, one pixel below the
    // threshold, all four stand in one column in the order of the list.
    void tabColumns() {
        auto *page = new StatisticPage;
        m_window.reset(windowOf(QSize(760, 900), page));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QList<StatisticSectionCard *> cards = page->sectionCards();
        QVERIFY(page->twoColumns());
        QTRY_VERIFY(cards[2]->x() > cards[0]->x());
        QCOMPARE(cards[2]->y(), cards[0]->y());
        m_window->resize(759, 900);
        QTRY_VERIFY(!page->twoColumns());
        QTRY_COMPARE(cards[2]->x(), cards[0]->x());
        QVERIFY(cards[1]->y() > cards[0]->y() && cards[2]->y() > cards[1]->y() && cards[3]->y() > cards[2]->y());
    }

    // Tab reaches the entry card and every tile in reading order; Enter opens each route, the
    // log tiles with their type and no other tile with arguments.
    void tabOpensEveryReport() {
        // The order carries meaning: the first seven routes match the first seven tiles in Tab
        // order, the eighth is shared by the three log tiles, and the last belongs to the entry
        // card.
        const QStringList routes{"/sale_list_page",         "/sale_goods_list_page", "/repay_list_page",
                                 "/prepay_list",            "/prepay_draw_list_page", "/borrow_list",
                                 "/borrow_repay_list_page", "/operate_logs_list_page", "/vip_report_page"};
        // Defined over the real routes, so opening a tile builds a placeholder and not the real
        // page with its own loads.
        for (const QString &r : routes)
            RouteTable::define(MoRoutes::router(), r, probePage);
        auto *page = new StatisticPage;
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(1280, 900), page, QStringLiteral("/home_page"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        page->reportCard()->setFocus(Qt::TabFocusReason);

        struct Opened {
            QString route;
            QVariant args;
        };
        QList<Opened> opened;
        QStringList reached;
        // Opens whatever has the focus, notes its route and arguments, and goes back. Depth 1 is
        // the statistics page alone and 2 the page opened over it; both are read from the top page
        // before it is popped.
        auto open = [&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(m_nav->depth(), 2);
            QWidget *top = m_nav->topPage();
            opened << Opened{top->objectName(), top->property("args")};
            NavigatorUtils::pop(top);
            QTRY_COMPARE(m_nav->depth(), 1);
        };
        QCOMPARE(QApplication::focusWidget(), page->reportCard());
        open();
        // The focus has to be back on the widget that opened the page, since the next Tab starts
        // from there; the loop checks the same after each tile.
        QTRY_COMPARE(QApplication::focusWidget(), page->reportCard());
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *tile = dynamic_cast<StatisticActionTile *>(QApplication::focusWidget());
            // The step number in the message tells at which Tab the focus left the tiles.
            QVERIFY2(tile, qPrintable(QString::number(i)));
            reached << tile->title();
            open();
            QTRY_COMPARE(QApplication::focusWidget(), tile);
        }
        QCOMPARE(reached, (QStringList{"卖货记录", "卖货统计", "还货款记录", "预存款记录", "取预存款记录", "借款记录",
                                       "还借款记录", "卖货记录日志", "借款记录日志", "预存款记录日志"}));
        // The entry card and the ten tiles.
        QCOMPARE(opened.size(), 11);
        QCOMPARE(opened[0].route, QStringLiteral("/vip_report_page"));
        // Entry 0 is the card, so tile i is found at i + 1: the last one here, i = 6, is opened[7]
        // with "/borrow_repay_list_page".
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(opened[i + 1].route, routes[i]);
            QVERIFY(!opened[i + 1].args.isValid());
        }
        // The log tiles follow at opened[8] to opened[10], with types 1 to 3 in tile order; the
        // borrowing log, for example, is type 2 at opened[9].
        for (int type = 1; type <= 3; ++type) {
            QCOMPARE(opened[7 + type].route, QStringLiteral("/operate_logs_list_page"));
            QCOMPARE(opened[7 + type].args, QVariant(QVariantMap{{QStringLiteral("type"), type}}));
        }
    }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestVipReportPage)
#include "tst_vip_report_page.moc"
