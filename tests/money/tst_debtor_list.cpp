#include <QtTest/QTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>

#include "common/clock.h"
#include "data/debt_buyer_provider.h"
#include "home/page/sale_repay/debt_buyer_card_list.h"
#include "home/page/sale_repay/debt_buyer_list_states.h"
#include "home/page/sale_repay/sale_repay_page.h"
#include "home/page/sale_repay/sale_repay_summary_card.h"
#include "home/provider/home_provider.h"
#include "provider/paged_list_binding.h"
#include "widgets/load_error_view.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/path_router.h"
#include "routers/route_navigator.h"
#include "routers/route_table.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_theme.h"
#include "widgets/search_text_field.h"
#include "support/rows.h"

namespace {

JsonValue debtor(qint64 id, const QString &name, const QString &initials, const QString &debt, int today = 0) {
    return JsonValue{{"id", id},          {"name", name},         {"initials", initials},   {"debt_amount", debt},
                     {"debt_count", "2"}, {"prepay_amount", "0"}, {"prepay_count", "0"},    {"borrow_amount", "0"},
                     {"borrow_count", "0"}, {"is_today", today}};
}

JsonValue listOf(const QList<JsonValue> &rows) {
    JsonValue data = JsonValue::makeArray();
    for (const JsonValue &r : rows)
        data.append(r);
    return JsonValue{{"debt_count", "9"},  {"debt_amount", "1500.5"}, {"prepay_count", "3"}, {"prepay_amount", "300"},
                     {"borrow_count", "1"}, {"borrow_amount", "80"},   {"data", data}};
}

}  // namespace

// The repay tab against a loopback server: when it reloads, what it shows for the search, the
// filter and the sort, how a failure leaves it, and the layout it takes at each width.
class TestDebtorList : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    QPointer<SaleRepayPage> m_page;
    QVariant m_detailResult;

    int loads() { return int(env.api->requestsTo("debt_buyer_list").size()); }
    void serve(const QList<JsonValue> &rows) { env.api->on("debt_buyer_list", FakeApi::ok(listOf(rows)).withDelay(10)); }
    SaleRepayPage *openPage(QSize size = QSize(759, 900)) {
        m_window->resize(size);
        m_page = new SaleRepayPage;
        m_nav->push(m_page, {QStringLiteral("/sale_repay_page"), {}, RouteTransition::None});
        return m_page;
    }
    QList<qint64> shownIds() { return idsOf(m_page->list()->rows()); }

private Q_SLOTS:
    // The header card's white caption reads at 4.5:1 on every point of its gradient, light and dark.
    void summaryCaptionReads_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void summaryCaptionReads() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        SaleRepaySummaryCard card;
        card.resize(600, card.sizeHint().height());
        const QImage shot = card.grab().toImage();
        // Under the caption, clear of the rounded corners: the gradient alone.
        const int y = shot.height() - 4;
        for (int x = shot.width() / 10; x < shot.width() * 9 / 10; x += 7) {
            const QColor ground = shot.pixelColor(x, y);
            QVERIFY2(KitColors::contrast(Qt::white, ground) >= 4.5, qPrintable(ground.name()));
        }
        KitTheme::setDark(false);
    }

    void init() {
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        // A stand-in for the buyer's account that closes with the result the test chooses.
        RouteTable::define(MoRoutes::router(), QStringLiteral("/buyer_debt_detail_page"), [](const RouteArgs &args) {
            auto *page = new QLabel(args.arguments.value<DebtBuyerItem>().name);
            page->setObjectName(QStringLiteral("detailStandIn"));
            return page;
        });
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(759, 900));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        env.container->holder(HomeProvider::homeIndexProvider).setState(1);
    }
    void cleanup() {
        m_window.reset();
        env.tearDown();
    }

    // The first frame, a return to the tab and a raised flag each load once; the flag is
    // cleared after its reload; choosing the shown tab again loads nothing.
    void reloadTriggers() {
        serve({debtor(1, "李", "l", "5")});
        openPage();
        QTRY_COMPARE(loads(), 1);
        QVERIFY(env.api->requestsTo("debt_buyer_list").first().query.isEmpty());
        QTRY_COMPARE(shownIds(), QList<qint64>{1});
        auto &tab = env.container->holder(HomeProvider::homeIndexProvider);
        tab.setState(1);
        tab.setState(0);
        settleReplies();
        QCOMPARE(loads(), 1);
        tab.setState(1);
        QTRY_COMPARE(loads(), 2);
        settleReplies();
        auto &flag = env.container->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider);
        tab.setState(2);
        flag.setState(true);  // raised while another tab is shown
        QTRY_COMPARE(loads(), 3);
        QTRY_VERIFY(!flag.state());
        settleReplies();
        QCOMPARE(loads(), 3);
    }

    void detailResult_data() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("loadsAfter");
        QTest::newRow("refresh_debt") << QVariant(QStringLiteral("refresh_debt")) << 2;
        QTest::newRow("refresh") << QVariant(QStringLiteral("refresh")) << 2;
        QTest::newRow("none") << QVariant() << 1;
        QTest::newRow("refresh_prepay") << QVariant(QStringLiteral("refresh_prepay")) << 1;
    }
    void detailResult() {
        QFETCH(QVariant, result);
        QFETCH(int, loadsAfter);
        serve({debtor(7, "张三", "zs", "300")});
        openPage();
        QTRY_COMPARE(shownIds(), QList<qint64>{7});
        // Enter on the first card opens the buyer's account with a copy of the row.
        m_page->list()->setFocus();  // the keyboard lands on the first card
        QTest::keyClick(m_page->list(), Qt::Key_Return);
        QTRY_COMPARE(m_nav->topPage()->objectName(), QStringLiteral("detailStandIn"));
        QCOMPARE(static_cast<QLabel *>(m_nav->topPage())->text(), QStringLiteral("张三"));
        NavigatorUtils::pop(m_nav, result);
        QTRY_COMPARE(loads(), loadsAfter);
        settleReplies();
        QCOMPARE(loads(), loadsAfter);
    }

    // The search box (after its pause), the today button and the sort choice pick and order the
    // rows; the header keeps the server's totals and the count of all rows.
    void searchFilterAndSort() {
        serve({debtor(1, "AB", "ab", "9"), debtor(2, "小明", "XABY", "12.5", 1), debtor(3, "A B", "a b", ""),
               debtor(4, "王", "B", "1"), debtor(5, "孙", "a", "3")});
        openPage();
        QTRY_COMPARE(shownIds(), (QList<qint64>{4, 2, 5, 3, 1}));  // by initials as character codes
        const QStringList header = m_page->summaryCard()->shownTexts();
        QVERIFY(header.contains(QStringLiteral("¥1500.5")));
        QVERIFY(header.contains(QStringLiteral("共 5 位买家")));

        QLineEdit *search = m_page->searchField()->lineEdit();
        search->setFocus();
        QTest::keyClicks(search, "ab");
        QTRY_COMPARE(env.container->read(DebtBuyerProvider::searchBuyerName), QStringLiteral("ab"));
        QCOMPARE(shownIds(), (QList<qint64>{2, 1}));  // AB and XABY, not "A B"; X before a
        QTest::mouseClick(m_page->sortButton(1), Qt::LeftButton);
        QCOMPARE(env.container->read(DebtBuyerProvider::sortType), 1);
        QCOMPARE(shownIds(), (QList<qint64>{2, 1}));  // 12.5 before 9
        QTest::mouseClick(m_page->todayButton(), Qt::LeftButton);
        QCOMPARE(shownIds(), QList<qint64>{2});
        QCOMPARE(m_page->summaryCard()->shownTexts(), header);

        search->clear();
        QTRY_COMPARE(env.container->read(DebtBuyerProvider::searchBuyerName), QString());
        QTest::mouseClick(m_page->todayButton(), Qt::LeftButton);
        QCOMPARE(shownIds(), (QList<qint64>{2, 1, 5, 4, 3}));  // 12.5 > 9 > 3 > 1 > empty
        QTest::mouseClick(m_page->sortButton(0), Qt::LeftButton);
        QCOMPARE(shownIds(), (QList<qint64>{4, 2, 5, 3, 1}));  // B < XABY < a < a b < ab
        // Enter takes the text at once and opens the first buyer found.
        typeText(search, QStringLiteral("孙"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(shownIds(), QList<qint64>{5});
        QTRY_COMPARE(static_cast<QLabel *>(m_nav->topPage())->text(), QStringLiteral("孙"));
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());
        search->clear();
        QTRY_COMPARE(env.container->read(DebtBuyerProvider::searchBuyerName), QString());
        QCOMPARE(env.api->requestsTo("debt_buyer_list").size(), 1);  // none of it reloads
    }

    void emptyLines_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("line");
        QTest::newRow("no match") << "zz" << false << "没有找到匹配的买家";
        QTest::newRow("blank search, today on") << "   " << true << "今天没有需要处理的买家";
        QTest::newRow("nothing owed") << "" << false << "暂无欠款买家";
    }
    void emptyLines() {
        QFETCH(QString, search);
        QFETCH(bool, today);
        QFETCH(QString, line);
        serve(search.isEmpty() && !today ? QList<JsonValue>{} : QList<JsonValue>{debtor(1, "李", "l", "5")});
        env.container->holder(DebtBuyerProvider::searchBuyerName).setState(search);
        env.container->holder(DebtBuyerProvider::isShowToday).setState(today);
        openPage();
        QTRY_COMPARE(m_page->binding()->shown(), PagedListBinding::Shown::empty);
        QCOMPARE(m_page->emptyView()->shownText(), line);
    }

    // The spinner and the empty view lie in the list's scroll area: the wheel at the top of an
    // empty list reloads it.
    void statesInScrollArea() {
        env.api->on("debt_buyer_list", FakeApi::ok(listOf({})).withDelay(200));
        openPage();
        QTRY_COMPARE(m_page->binding()->shown(), PagedListBinding::Shown::loading);
        QWidget *viewport = m_page->list()->viewport();
        auto *loading = dynamic_cast<DebtBuyerLoadingView *>(m_page->binding()->loadingView());
        QVERIFY(loading && loading->isVisible());
        QCOMPARE(loading->parentWidget(), viewport);
        QTRY_COMPARE(m_page->binding()->shown(), PagedListBinding::Shown::empty);
        QVERIFY(!loading->isVisible());
        DebtBuyerEmptyView *empty = m_page->emptyView();
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->parentWidget(), viewport);
        QCOMPARE(empty->geometry(), viewport->rect());
        QCOMPARE(empty->title(), QStringLiteral("暂无数据"));

        // The wheel reaches the scroll area through the empty view.
        const QPoint middle = empty->mapTo(m_window.get(), empty->rect().center());
        QWidget *under = m_window->childAt(middle);
        QCOMPARE(under, viewport);
        serve({debtor(1, "李", "l", "5")});
        const int before = loads();
        QWheelEvent wheel(viewport->rect().center(), viewport->mapToGlobal(viewport->rect().center()), QPoint(),
                          QPoint(0, AppRefreshIndicator::kWheelThreshold), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
        QTRY_COMPARE(loads(), before + 1);
        QTRY_COMPARE(m_page->binding()->shown(), PagedListBinding::Shown::list);
        QVERIFY(!empty->isVisible());
    }

    // A failed reload keeps the rows and says so; a failed first load shows the error view, never
    // the view of a stall without debtors.
    void failures() {
        env.api->on("debt_buyer_list", FakeApi::error(20002, QStringLiteral("服务器维护中")).withDelay(10));
        openPage();
        QTRY_COMPARE(env.toast.shown, QStringList{"服务器维护中"});
        QTRY_COMPARE(m_page->binding()->shown(), PagedListBinding::Shown::error);
        QVERIFY(!m_page->emptyView()->isVisible());
        QCOMPARE(m_page->binding()->errorView()->message(), QStringLiteral("服务器维护中"));

        serve({debtor(1, "李", "l", "5")});
        FixedClock clock(localTime(2026, 3, 1, 9));
        AppRefreshIndicator *pull = m_page->binding()->refreshIndicator();
        QSignalSpy finished(pull, &AppRefreshIndicator::refreshFinished);
        pull->triggerRefresh();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("刷新成功"));
        QCOMPARE(shownIds(), QList<qint64>{1});

        clock.advanceSecs(10);
        env.api->on("debt_buyer_list", FakeApi::error(20002, QStringLiteral("服务器维护中")).withDelay(10));
        pull->triggerRefresh();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(pull->lastResult(), AppRefreshIndicator::Result::Failed);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("服务器维护中"));  // no "刷新成功" after a failure
        QCOMPARE(shownIds(), QList<qint64>{1});
    }

    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1019") << 1019 << 2;
        QTest::newRow("1020") << 1020 << 3;
        QTest::newRow("1359") << 1359 << 3;
        QTest::newRow("1360") << 1360 << 4;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(DebtBuyerCardList::gridColumnsFor(width), columns);
    }

    // A landscape window of at least 760 shows the grid; the page follows resizes both ways and
    // arrows move between the cards of a line.
    void layoutFollowsTheWindow() {
        QList<JsonValue> rows;
        for (int i = 1; i <= 7; ++i)
            rows << debtor(i, QStringLiteral("买家%1").arg(i), QStringLiteral("m%1").arg(i), "1");
        serve(rows);
        openPage(QSize(1280, 720));
        QTRY_COMPARE(shownIds().size(), 7);
        QTRY_VERIFY(m_page->isGridLayout());
        QVERIFY(m_page->list()->columns() >= 2);
        m_page->list()->setFocus();
        QTest::keyClick(m_page->list(), Qt::Key_Right);
        QCOMPARE(m_page->list()->currentColumn(), 1);
        QTest::keyClick(m_page->list(), Qt::Key_Return);
        QTRY_COMPARE(static_cast<QLabel *>(m_nav->topPage())->text(), QStringLiteral("买家2"));
        NavigatorUtils::pop(m_nav);
        m_window->resize(759, 900);
        QTRY_VERIFY(!m_page->isGridLayout());
        QCOMPARE(m_page->list()->columns(), 1);
        m_window->resize(1280, 720);
        QTRY_VERIFY(m_page->isGridLayout());
        QCOMPARE(loads(), 1);
    }
};

QTEST_MAIN(TestDebtorList)
#include "tst_debtor_list.moc"
