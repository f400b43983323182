// The time filter of every report and list page that has one, changed the way a user does: Tab to
// a kind chip and Space, or a click. The change re-publishes the page's state, whose handler hands
// the filter new parameters while the filter is still inside its own callback.
#include <QApplication>
#include <QPointer>
#include <QtTest/QTest>

#include <memory>

#include "data/car_goods_ledger_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "sales/sales_samples.h"
#include "support/money_report_samples.h"
#include "support/render_helpers.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "util/mo_date_utils.h"
#include "widgets/kit_hooks.h"
#include "widgets/time_selector_panel.h"

using namespace MoneyReportSamples;

namespace {

struct FilteredPage {
    const char *name;
    const char *route;
    const char *endpoint;  // none: the page filters in memory
};

// The empty endpoint of the payment ledger switches the test from counting requests to reading the
// page's provider. A new page needs a row here and, if it has an endpoint, a reply registered in
// init().
const FilteredPage kPages[] = {
    {"sale list", "/sale_list_page", "sale_list"},
    {"sales by goods", "/sale_goods_list_page", "sale_goods_list"},
    {"repayments", "/repay_list_page", "repay_list"},
    {"loan repayments", "/borrow_repay_list_page", "borrow_repay_list"},
    {"prepayment draws", "/prepay_draw_list_page", "prepay_draw_list"},
    {"truck loads", "/car_goods_list_page", "car_goods_list"},
    {"payment ledger", "/car_goods_ledger_page", ""},
    {"prepayments", "/prepay_list", "prepay_list"},
    {"loans", "/borrow_list", "borrow_list"},
};

JsonValue truckLoads() {
    JsonValue data = JsonValue::makeArray();
    for (qint64 id = 1; id <= 3; ++id)
        data.append(JsonValue{{"id", id},
                              {"count", "10"},
                              {"weight", "200"},
                              {"category", "3"},
                              {"operator_name", "老王"},
                              {"should_amount", "180"},
                              {"real_amount", "100"},
                              {"debt", "80"},
                              {"date", localTime(2026, 2, 2, 8, 30).toSecsSinceEpoch()}});
    // cur_page equals last_page, so the reply declares that no further page follows the three
    // rows.
    return JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", data}};
}

}  // namespace

class TstReportTimeFilters : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    // cleanup() resets the window by hand before it tears down env and drops the clock, so the
    // widgets are gone before either of them.
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;

    // The count covers the data row so far, so a caller compares it with an earlier reading to
    // detect a new request.
    int sent(const QString &path) const { return int(env.api->requestsTo(path).size()); }

    // The filter the page shows at this window size.
    TimeSelectorPanel *shownPanel(QWidget *page) const {
        // isVisible() is false for a panel with a hidden ancestor, so among several panels this
        // picks one that is really on screen. Null comes back when none is showing.
        for (TimeSelectorPanel *p : page->findChildren<TimeSelectorPanel *>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

    // A chip chosen the way a user does; false when Tab never reaches it.
    bool choose(QWidget *chip, bool byKey) {
        if (!byKey) {
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
            return true;
        }
        // Tab goes to whatever holds focus, or to the window when nothing does. The limit of 80
        // ends the walk if focus circles without landing on the chip, and a chip already in focus
        // gets no Tab at all.
        for (int i = 0; i < 80 && QApplication::focusWidget() != chip; ++i) {
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : m_window.get(), Qt::Key_Tab);
        }
        // The loop also ends at its limit, so focus is checked again: keyClick() delivers Space
        // straight to the chip, focused or not, and would hide that Tab cannot reach it.
        if (QApplication::focusWidget() != chip)
            return false;
        QTest::keyClick(chip, Qt::Key_Space);
        return true;
    }

private Q_SLOTS:
    void init() {
        // Fixed before anything else is built, so the pages see 5 March 2026 and the month filter
        // means March, the range the test computes.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        KitHooks::setHintStore([](const QString &) { return true; }, [](const QString &) {});
        // init() runs before each data row on the same router, so the old routes are cleared
        // before they are registered again.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        signInAs(*env.container, renderUser(1, 1), renderBook());  // the payment ledger wants an admin
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(420, 800));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Keyboard focus belongs to the active window, and choose() steers by
        // QApplication::focusWidget().
        QApplication::setActiveWindow(m_window.get());
        env.api->on("sale_list", FakeApi::ok(SalesSamples::salePage(1, 5, 1)));
        env.api->on("sale_goods_list", FakeApi::ok(SalesSamples::goodsRows(3)));
        env.api->on("repay_list", FakeApi::ok(repayPage(repayRows(3))));
        env.api->on("borrow_repay_list", FakeApi::ok(pageOf(recordRows(3))));
        env.api->on("prepay_draw_list", FakeApi::ok(pageOf(recordRows(3))));
        env.api->on("car_goods_list", FakeApi::ok(truckLoads()));
        env.api->on("prepay_list", FakeApi::ok(pageOf({})));
        env.api->on("borrow_list", FakeApi::ok(pageOf({})));
    }
    void cleanup() {
        // Layers are settled while the window still exists; then the window goes before the
        // environment its pages use, and the clock goes last.
        settleLayers(m_window.get());
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // Twice in a row, to "全部" and to "按月", by key or by click, at a phone and a tablet size:
    // each change reaches the query and the page lives on.
    void changeByKeyAndClick_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QSize>("size");
        // Nine pages, two sizes and two ways of input give 36 rows, with names such as "sale list,
        // click, 420x800".
        for (int i = 0; i < int(std::size(kPages)); ++i)
            for (QSize size : {QSize(420, 800), QSize(1280, 720)})
                for (bool byKey : {true, false})
                    QTest::addRow("%s, %s, %dx%d", kPages[i].name, byKey ? "Tab and Space" : "click", size.width(),
                                  size.height())
                        << i << byKey << size;
    }
    void changeByKeyAndClick() {
        QFETCH(int, page);
        QFETCH(bool, byKey);
        QFETCH(QSize, size);
        const FilteredPage &under = kPages[page];
        const QString endpoint = QString::fromLatin1(under.endpoint);
        // Resized before the push, so the page is created with the window already at the size
        // under test.
        m_window->resize(size);
        NavigatorUtils::push(m_nav, QString::fromLatin1(under.route));
        // The guarded pointer turns null if the page is destroyed, which lets the check after each
        // change notice a page that did not survive it.
        QPointer<QWidget> shown = m_nav->topPage();
        QVERIFY(shown);
        QTRY_VERIFY(!m_nav->isAnimating());
        // The first load has to be counted before the filter is touched; otherwise its late
        // request could pass for the one the change sends.
        if (!endpoint.isEmpty())
            QTRY_COMPARE(sent(endpoint), 1);
        shown->setFocus();

        const MoDateUtils::DateRange march = MoDateUtils::getDateRangeTimestamps(2026, 3);
        for (TimeFilterType target : {TimeFilterType::all, TimeFilterType::month}) {
            // Looked up afresh in each round, and again after the change, so the test does not
            // depend on the same panel object staying in use.
            TimeSelectorPanel *panel = shownPanel(shown);
            QVERIFY(panel);
            const int before = endpoint.isEmpty() ? 0 : sent(endpoint);
            QVERIFY2(choose(panel->kindButton(target), byKey), "Tab never reached the chip");
            QVERIFY(shown);
            QTRY_COMPARE(shownPanel(shown)->selectedType(), target);
            // An in-memory page sends no request to inspect, so the filter type held by its
            // provider is the evidence.
            if (endpoint.isEmpty()) {
                QTRY_COMPARE(env.container->read(CarGoodsLedgerProvider::state).timeFilterType, target);
                continue;
            }
            // The count only has to grow, and the latest request is the one judged. For "all" its
            // start_date must be empty; for "month" it is the start of March 2026 in decimal
            // digits.
            QTRY_VERIFY(sent(endpoint) > before);
            const FakeApiRequest last = env.api->requestsTo(endpoint).last();
            QCOMPARE(last.queryValue("start_date"),
                     target == TimeFilterType::all ? QString() : QString::number(march.start));
        }
    }
};

QTEST_MAIN(TstReportTimeFilters)
#include "tst_report_time_filters.moc"
