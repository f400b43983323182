/*
 * Opens the prepayment and loan list pages in a real window and compares what they show with what
 * they asked a fake server for. Each test starts from init(), which fixes the clock, fills the
 * routes and registers one-row replies; a test may then replace a reply before it opens a page.
 * open() pushes a route and waits for the page's own load, while tests of the loading state push
 * the route themselves and hold the reply. Both pages are handled through a common base, so most
 * tests take the kind of list from a data row. List state lives in the environment's container and
 * can outlast a page within a test.
 */
#include <QtTest/QTest>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <atomic>
#include <memory>

#include "common/clock.h"
#include "data/borrow_provider.h"
#include "data/buyer_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/prepay_provider.h"
#include "home/page/borrow/borrow_list_page.h"
#include "pages/pickers/buyer_filter_field.h"
#include "home/page/prepay/prepay_list_page.h"
#include "home/provider/home_provider.h"
#include "provider/paged_list_binding.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "pages/reports/statistic_status_views.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "util/mo_date_utils.h"
#include "widgets/app_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/load_error_view.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

// Amounts are strings, as the replies carry them, so a row can also hold an empty or negative
// remainder. The row has no drawn amount; the page has to derive it.
JsonValue prepayRow(qint64 id, const QString &amount, const QString &remain, const QString &name = "张三",
                    const QString &note = {}, const QString &op = "老王") {
    return JsonValue{{"id", id},          {"date", 1714000000}, {"amount", amount},   {"remain_amount", remain},
                     {"note", note},      {"buyer_name", name}, {"operator_name", op}};
}

JsonValue loanRow(qint64 id, const QString &amount, const QString &debt, const QString &op = "") {
    return JsonValue{{"id", id},       {"buyer_id", 7},          {"date", 1714000000}, {"amount", amount},
                     {"debt_amount", debt}, {"buyer_name", "李四"}, {"operator_name", op}, {"note", ""}};
}

// The totals are fixed and do not follow the rows: a page with one row still reports 2 records and
// 1200. A header that counted or summed its rows would therefore fail the tests. A `last` greater
// than `cur` announces further pages.
JsonValue pageOf(const QList<JsonValue> &rows, qint64 cur = 1, qint64 last = 1) {
    JsonValue data = JsonValue::makeArray();
    for (const JsonValue &r : rows)
        data.append(r);
    return JsonValue{{"total_count", "2"}, {"total_amount", "1200"}, {"cur_page", cur}, {"last_page", last}, {"data", data}};
}

// Gives one end of whatever range is passed, as the decimal text that a query value is compared
// with.
QString today(const MoDateUtils::DateRange &r, bool start) { return QString::number(start ? r.start : r.end); }

}  // namespace

// The prepayment and loan lists against a loopback server: the range each opening asks for, the
// rows and their states, deleting, and the switch between cards and table.
class TestMoneyLists : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    // Owned here so that cleanup() can destroy the window at a chosen moment, before the
    // environment is torn down.
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;

    // Pushes the route and blocks until the page reports its own load answered, so callers can
    // read rows at once. If the top page is not a P, the cast gives null, the wait runs to its
    // limit and null is returned after the warning. QVERIFY cannot be used here because it returns
    // without a value.
    template <class P>
    P *open(const QString &path, const QVariant &argument = {}) {
        NavigatorUtils::push(m_nav, path, {.arguments = argument});
        auto *page = qobject_cast<P *>(m_nav->topPage());
        if (!QTest::qWaitFor([&] { return page && page->ownLoadAnswered(); }, PatientWait::limit()))
            qWarning("the list never answered");
        return page;
    }
    // Needs at least one earlier request to the path, since last() has no result for an empty
    // list.
    FakeApiRequest lastTo(const QString &path) { return env.api->requestsTo(path).last(); }

private Q_SLOTS:
    void init() {
        // The clock is fixed before anything else is built, because the pages work out "this year"
        // from it. The expected ranges for 2026 and for March in the tests depend on this date.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        // The router is shared by all tests of the process, so it is emptied before the routes are
        // registered again.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        // 759 wide gives the card layout; tests that need the table resize the window to 1280 x
        // 720.
        m_nav = navigatorIn(m_window.get(), QSize(759, 900));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        // Default replies for tests that register none: prepayment 1 with a cent left and loan 2
        // fully settled. Registering the same path again replaces them.
        env.api->on("prepay_list", FakeApi::ok(pageOf({prepayRow(1, "1200", "0.01")})).withDelay(10));
        env.api->on("borrow_list", FakeApi::ok(pageOf({loanRow(2, "800", "0")})).withDelay(10));
    }
    void cleanup() {
        // Undoes init() in reverse: the window and its pages go first, while the environment they
        // use still exists, and the clock goes last.
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // The range each opening asks for; no request carries is_remain.
    void openingRanges() {
        // The expected limits come from MoDateUtils itself, so this test checks which range is
        // asked for, not how its limits are computed.
        const MoDateUtils::DateRange day = MoDateUtils::getDateRangeTimestamps(2026, 3, 5);
        const MoDateUtils::DateRange year = MoDateUtils::getDateRangeTimestamps(2026);
        // The route arguments set the filter before the first load, so the first request already
        // carries the day.
        open<PrepayListPage>(QStringLiteral("/prepay_list"),
                             QVariantMap{{"timeFilterType", int(TimeFilterType::day)}, {"startDate", day.start}, {"endDate", day.end}});
        FakeApiRequest r = lastTo("prepay_list");
        QCOMPARE(r.queryValue("start_date"), today(day, true));
        QCOMPARE(r.queryValue("end_date"), today(day, false));
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("count"), QStringLiteral("40"));
        QVERIFY(!r.hasQuery("is_remain") && !r.hasQuery("buyer_id"));
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());

        // The same list opened without arguments falls back to the whole year; the day given to
        // the previous opening must not carry over.
        open<PrepayListPage>(QStringLiteral("/prepay_list"));
        r = lastTo("prepay_list");
        QCOMPARE(r.queryValue("start_date"), QString::number(year.start));
        QCOMPARE(r.queryValue("end_date"), QString::number(year.end));

        // The loan list: this year the first time, then the range its holder kept.
        BorrowListPage *loans = open<BorrowListPage>(QStringLiteral("/borrow_list"));
        QCOMPARE(lastTo("borrow_list").queryValue("start_date"), QString::number(year.start));
        // 1000 to 2000 matches no range the page would choose by itself, so finding it again after
        // the page is reopened proves that it was kept.
        hooks(loans)._handleTimeFilterChanged(TimeFilterType::custom, 1000, 2000);
        QTRY_COMPARE(lastTo("borrow_list").queryValue("start_date"), QStringLiteral("1000"));
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());
        loans = open<BorrowListPage>(QStringLiteral("/borrow_list"));
        // The three requests are the first opening, the filter change and the second opening.
        QTRY_COMPARE(env.api->requestsTo("borrow_list").size(), 3);
        QCOMPARE(lastTo("borrow_list").queryValue("end_date"), QStringLiteral("2000"));
        // "全部" sends no dates.
        hooks(loans)._handleTimeFilterChanged(TimeFilterType::all, 0, 0);
        // The zeros passed with "all" must be left out of the query, not sent as dates.
        QTRY_COMPARE(env.api->requestsTo("borrow_list").size(), 4);
        QVERIFY(!lastTo("borrow_list").hasQuery("start_date") && !lastTo("borrow_list").hasQuery("end_date"));
        // Goes through the requests of both lists made so far, whatever their filter.
        for (const FakeApiRequest &req : env.api->requests())
            QVERIFY(!req.hasQuery("is_remain"));
    }

    // What a record shows: remaining, drawn, status, name and operator.
    void recordStates_data() {
        QTest::addColumn<bool>("prepay");
        QTest::addColumn<JsonValue>("row");
        QTest::addColumn<QString>("status");
        // The part already drawn or paid back: the amount less what remains, for example 500 -
        // 0.01 = 499.99.
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("operatorName");
        QTest::newRow("a cent left") << true << prepayRow(1, "500", "0.01") << "可用" << "499.99" << "张三" << "老王";
        // A remainder of zero closes the record, while the single cent in the row above keeps it
        // open.
        QTest::newRow("nothing left") << true << prepayRow(1, "500", "0.00") << "已用完" << "500" << "张三" << "老王";
        QTest::newRow("empty remain") << true << prepayRow(1, "500", "") << "已用完" << "500" << "张三" << "老王";
        // A remainder below zero also counts as used up, and subtracting it raises the drawn sum:
        // 500 - (-3) = 503.
        QTest::newRow("negative remain") << true << prepayRow(1, "500", "-3") << "已用完" << "503" << "张三" << "老王";
        // A name made of spaces is treated as missing and gets the placeholder; the next row does
        // the same for the operator, which becomes "-".
        QTest::newRow("blank name") << true << prepayRow(1, "500", "200", "  ") << "可用" << "300" << "未命名买家" << "老王";
        QTest::newRow("prepayment, no operator")
            << true << prepayRow(1, "500", "200", "张三", {}, " ") << "可用" << "300" << "张三" << "-";
        QTest::newRow("loan settled, no operator") << false << loanRow(2, "800", "0") << "已结清" << "800" << "李四" << "-";
        QTest::newRow("loan open") << false << loanRow(2, "800", "300", "阿明") << "未结清" << "500" << "李四" << "阿明";
    }
    void recordStates() {
        QFETCH(bool, prepay);
        QFETCH(JsonValue, row);
        QFETCH(QString, status);
        QFETCH(QString, settled);
        QFETCH(QString, name);
        QFETCH(QString, operatorName);
        env.api->on(prepay ? "prepay_list" : "borrow_list", FakeApi::ok(pageOf({row})));
        // The cast gives both branches of the conditional a common type, the base page, through
        // which the rest of the test reads either list.
        BorrowPrepayListPage *page = prepay ? static_cast<BorrowPrepayListPage *>(open<PrepayListPage>("/prepay_list"))
                                            : open<BorrowListPage>("/borrow_list");
        QCOMPARE(page->rows().size(), 1);
        const BorrowPrepayListPage::Row r = page->rows().first();
        QCOMPARE(BorrowPrepayListPage::statusText(prepay, r.closed), status);
        QCOMPARE(r.settled.toString(), settled);
        QCOMPARE(r.name, name);
        QCOMPARE(r.operatorName, operatorName);
        // The row list holds one record, yet the header says 2: the totals are taken from the
        // reply.
        QCOMPARE(page->metricTexts(), (QStringList{"2 笔", "¥1200"}));
    }

    // A buyer's tab left its rows and totals in the shared holder: the list shows its loading
    // view and no totals until its own first page answers, and no totals beside its error view.
    void anotherScreensRowsAreNotShown_data() {
        QTest::addColumn<bool>("prepay");
        QTest::addColumn<bool>("fails");
        QTest::newRow("prepayments") << true << false;
        QTest::newRow("prepayments, own page fails") << true << true;
        QTest::newRow("loans") << false << false;
        QTest::newRow("loans, own page fails") << false << true;
    }
    void anotherScreensRowsAreNotShown() {
        QFETCH(bool, prepay);
        QFETCH(bool, fails);
        const QString path = prepay ? "prepay_list" : "borrow_list";
        // Row 9 and the totals 5 and 125 differ from the page's own row 1, 2 and 1200, so anything
        // left over from the tab would be visible.
        JsonValue tabPage = pageOf({prepay ? prepayRow(9, "50", "50", "王五") : loanRow(9, "50", "50")});
        tabPage.insert("total_count", "5");
        tabPage.insert("total_amount", "125");
        env.api->on(path, FakeApi::ok(tabPage));
        JsonValue tab{{"buyer_id", 9}};
        // Fills the shared holder as a buyer's tab would, and waits for that load to finish before
        // the list page exists.
        if (prepay)
            QVERIFY(waitTask(env.container->notifier(PrepayProvider::prepayListState).reqPrepayList(tab, false)));
        else
            QVERIFY(waitTask(env.container->notifier(BorrowProvider::borrowListState).fetchBorrowList(tab, false)));
        // Held before the page is pushed, so its first request stays unanswered until release()
        // and the loading state can be examined without a race.
        env.api->hold(path);
        env.api->on(path, fails ? FakeApi::error(50001, QStringLiteral("服务繁忙"))
                                : FakeApi::ok(pageOf({prepay ? prepayRow(1, "1200", "10") : loanRow(1, "1200", "10")})));
        // open() is not used, because it would wait for the answer that is being held back.
        NavigatorUtils::push(m_nav, QLatin1Char('/') + path);
        auto *page = qobject_cast<BorrowPrepayListPage *>(m_nav->topPage());
        QVERIFY(env.api->waitForHeld(path));
        QCOMPARE(page->shownBinding()->shown(), PagedListBinding::Shown::loading);
        QCOMPARE(page->cardList()->itemCount(), 0);
        QCOMPARE(page->metricTexts(), (QStringList{"-", "-"}));
        env.api->release(path);
        // After a failure the tab's 5 and 125 are still the last totals received, so the header
        // must keep its dashes.
        if (fails) {
            QTRY_COMPARE(page->shownBinding()->shown(), PagedListBinding::Shown::error);
            QCOMPARE(page->metricTexts(), (QStringList{"-", "-"}));
            return;
        }
        QTRY_COMPARE(page->cardList()->itemCount(), 1);
        // Id 1 comes from the page's own reply; id 9 would be the tab's row.
        QCOMPARE(page->rows().first().id, qint64(1));
        QCOMPARE(page->metricTexts(), (QStringList{"2 笔", "¥1200"}));
    }

    // This year's loans, the first of two pages; the month's first page fails: the month's error
    // view with 重试 stands, no totals, and nothing pages under the year's rows. 重试 shows the
    // month, and the next page is the month's.
    void failedFilterNeverPagesOldRows() {
        const MoDateUtils::DateRange year = MoDateUtils::getDateRangeTimestamps(2026);
        const MoDateUtils::DateRange month = MoDateUtils::getDateRangeTimestamps(2026, 3);
        // The handler shares this flag, so flipping it changes later replies without registering a
        // new handler. The shared pointer keeps the flag alive for as long as the handler exists.
        auto failing = std::make_shared<std::atomic<bool>>(false);
        env.api->on("borrow_list", [failing, year](const FakeApiRequest &r) {
            if (*failing)
                return FakeApi::error(50001, QStringLiteral("服务繁忙"));
            // 20 rows a page, more than the window shows: the footer asks for nothing by itself.
            const int no = r.queryValue("page").toInt();
            // The ids tell which range and page a row came from. The year's first page holds 1001
            // to 1020; the month's second page starts from 2000 + 20 and holds 2021 to 2040.
            const qint64 first = (r.queryValue("start_date") == QString::number(year.start) ? 1000 : 2000) + (no - 1) * 20;
            QList<JsonValue> rows;
            for (int i = 1; i <= 20; ++i)
                rows << loanRow(first + i, "800", "100");
            // The last page is 2, so the list has more to load after its first page.
            return FakeApi::ok(pageOf(rows, no, 2));
        });
        BorrowListPage *page = open<BorrowListPage>(QStringLiteral("/borrow_list"));
        QCOMPARE(page->rows().size(), 20);
        QCOMPARE(page->rows().first().id, qint64(1001));
        QVERIFY(page->cardList()->hasMore());
        *failing = true;
        // The year's rows are on screen and the month's request is going to fail, which is the
        // state this test is about.
        hooks(page)._handleTimeFilterChanged(TimeFilterType::month, month.start, month.end);
        PagedListBinding *binding = page->shownBinding();
        QTRY_COMPARE(binding->shown(), PagedListBinding::Shown::error);
        QVERIFY(page->rows().isEmpty());
        QCOMPARE(page->metricTexts(), (QStringList{"-", "-"}));
        // With more still announced, scrolling could ask for page 2 of the month and append it to
        // rows of the year.
        QVERIFY(!page->cardList()->hasMore());
        // Counts the year's load and the failed month load, so that mid(asked) below leaves just
        // what was sent after the retry.
        const int asked = int(env.api->requestsTo("borrow_list").size());

        *failing = false;
        QTest::mouseClick(binding->errorView()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(binding->shown(), PagedListBinding::Shown::list);
        QCOMPARE(page->rows().first().id, qint64(2001));
        QCOMPARE(page->metricTexts(), (QStringList{"2 笔", "¥1200"}));
        page->cardList()->scrollToBottom();
        // The month's two pages of 20 make 40 rows, ending at 2000 + 20 + 20 = 2040.
        QTRY_COMPARE(page->rows().size(), 40);
        QCOMPARE(page->rows().last().id, qint64(2040));
        const QList<FakeApiRequest> after = env.api->requestsTo("borrow_list").mid(asked);
        // One request for the retry and one for the next page; a third would mean that the footer
        // paged too far or twice.
        QCOMPARE(after.size(), 2);
        for (const FakeApiRequest &r : after)
            QCOMPARE(r.queryValue("start_date"), QString::number(month.start));
        QCOMPARE(after.last().queryValue("page"), QStringLiteral("2"));
    }

    // The buyer filter goes into every load and out again when cleared.
    void buyerFilter() {
        BuyerItem zs;
        zs.id = 31;
        zs.name = QStringLiteral("张三");
        zs.initials = QStringLiteral("zs");
        // Puts the buyer straight into the provider's state, so the picker has an entry to find
        // without a buyer reply from the server.
        hooks(env.container->notifier(BuyerProvider::buyerState))._setData({zs}, false, true);
        PrepayListPage *page = open<PrepayListPage>("/prepay_list");
        page->buyerField()->setFocus();
        QTest::keyClick(page->buyerField(), Qt::Key_Return);
        // Return on the field opens the picker; typing has to wait until its line edit has the
        // focus, or the keys would go elsewhere.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit"));
        // The text matches the buyer's initials, not the name, and Return then takes the match.
        typeText(QApplication::focusWidget(), QStringLiteral("zs"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(lastTo("prepay_list").queryValue("buyer_id"), QStringLiteral("31"));
        // Counted before clearing, so the check below cannot be satisfied by the filtered request
        // that is already there.
        const int before = int(env.api->requestsTo("prepay_list").size());
        hooks(page)._clearBuyer();
        QTRY_COMPARE(int(env.api->requestsTo("prepay_list").size()), before + 1);
        QVERIFY(!lastTo("prepay_list").hasQuery("buyer_id"));
    }

    void deleting_data() {
        QTest::addColumn<bool>("prepay");
        QTest::addColumn<bool>("fails");
        QTest::newRow("prepayment") << true << false;
        QTest::newRow("loan") << false << false;
        QTest::newRow("refused") << true << true;
    }
    void deleting() {
        QFETCH(bool, prepay);
        QFETCH(bool, fails);
        const QString path = prepay ? "del_prepay" : "del_borrow";
        const QString list = prepay ? "prepay_list" : "borrow_list";
        // The delay keeps the delete pending for a moment, which the double click below relies on.
        env.api->on(path, fails ? FakeApi::error(20001, QStringLiteral("已有取款，不能删除")).withDelay(10)
                                : FakeApi::ok().withDelay(10));
        BorrowPrepayListPage *page = prepay ? static_cast<BorrowPrepayListPage *>(open<PrepayListPage>("/prepay_list"))
                                            : open<BorrowListPage>("/borrow_list");
        // Read before the delete, because the list is loaded again after a success.
        const qint64 id = page->rows().first().id;
        const int loads = int(env.api->requestsTo(list).size());
        QMenu *menu = page->cardList()->buildContextMenu(0);  // the keyboard's way to the swipe action
        QVERIFY(menu);
        menu->actions().first()->trigger();
        delete menu;
        // A QPointer turns null when the dialog is destroyed; the success case waits for exactly
        // that.
        QPointer<BaseDialog> dialog = page->deleteDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<KitText *>("confirmMessage")->text(), QStringLiteral("确定删除这条记录吗？"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The second click arrives while the first request is still under way and must not send
        // another; the request count below has to stay at 1.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isDeleting());
        QCOMPARE(env.api->requestsTo(path).size(), 1);
        QCOMPARE(env.api->requestsTo(path).first().body, JsonValue({{"id", id}}).toJson());
        // After a refusal the dialog stays open with its button enabled, so the user can try
        // again, and the home page is not told to refresh.
        if (fails) {
            QCOMPARE(env.toast.shown, QStringList{"已有取款，不能删除"});
            QVERIFY(dialog);
            QVERIFY(dialog->confirmButton()->isEnabled());
            QVERIFY(!env.container->read(HomeProvider::shouldRefreshHomeProvider));
            return;
        }
        QCOMPARE(env.toast.shown, QStringList{"删除成功"});
        QTRY_VERIFY(!dialog);
        // A success loads the list again from page 1 and marks the home page for a refresh, but
        // leaves the repay tab's flag alone.
        QTRY_COMPARE(int(env.api->requestsTo(list).size()), loads + 1);
        QCOMPARE(lastTo(list).queryValue("page"), QStringLiteral("1"));
        QVERIFY(env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(!env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
    }

    // The Delete key on the focused record asks as the swipe (cards) or the bin (table) does;
    // Enter confirms.
    void deleteByKeyboard_data() {
        QTest::addColumn<bool>("prepay");
        QTest::addColumn<QSize>("size");
        QTest::newRow("prepayment cards") << true << QSize(759, 900);
        QTest::newRow("prepayment table") << true << QSize(1280, 720);
        QTest::newRow("loan table") << false << QSize(1280, 720);
    }
    void deleteByKeyboard() {
        QFETCH(bool, prepay);
        QFETCH(QSize, size);
        const QString path = prepay ? "del_prepay" : "del_borrow";
        env.api->on(path, FakeApi::ok());
        m_window->resize(size);
        BorrowPrepayListPage *page = prepay ? static_cast<BorrowPrepayListPage *>(open<PrepayListPage>("/prepay_list"))
                                            : open<BorrowListPage>("/borrow_list");
        QTRY_COMPARE(page->isTabletLayout(), size.width() > 760);
        // The table and the card list are different classes, so one branch is cast to QWidget to
        // let the same key events serve both.
        QWidget *rows = page->isTabletLayout() ? static_cast<QWidget *>(page->table()) : page->cardList();
        QTRY_VERIFY(rows->isVisible());
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        // In the card list, Home makes the first card the current one, so that Delete has a record
        // to act on.
        if (!page->isTabletLayout())
            QTest::keyClick(rows, Qt::Key_Home);
        QTest::keyClick(rows, Qt::Key_Delete);
        QPointer<BaseDialog> dialog = page->deleteDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<KitText *>("confirmMessage")->text(), QStringLiteral("确定删除这条记录吗？"));
        // The focus must have moved into the dialog first; otherwise Return would go to the list
        // and not confirm anything.
        QTRY_VERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(env.api->requestsTo(path).size(), 1);
        QCOMPARE(env.api->requestsTo(path).first().body, JsonValue({{"id", page->rows().first().id}}).toJson());
    }

    // Before any load the report skeleton stands in; a list without records says "暂无数据",
    // compact only for prepayments on phones.
    void firstLoadAndEmptyViews_data() {
        QTest::addColumn<bool>("prepay");
        QTest::addColumn<QSize>("size");
        // Expected to be true for just one of the four combinations, so neither the kind of list
        // nor the width decides it alone.
        QTest::addColumn<bool>("compact");
        QTest::newRow("prepay phone") << true << QSize(759, 900) << true;
        QTest::newRow("prepay tablet") << true << QSize(1280, 720) << false;
        QTest::newRow("loan phone") << false << QSize(759, 900) << false;
        QTest::newRow("loan tablet") << false << QSize(1280, 720) << false;
    }
    void firstLoadAndEmptyViews() {
        QFETCH(bool, prepay);
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        const char *route = prepay ? "prepay_list" : "borrow_list";
        m_window->resize(size);
        // The reply has no rows but still carries the usual totals, so the empty view has to
        // follow from the rows and not from the total count.
        env.api->on(route, FakeApi::ok(pageOf({})));
        env.api->hold(route);
        NavigatorUtils::push(m_nav, prepay ? QStringLiteral("/prepay_list") : QStringLiteral("/borrow_list"));
        auto *page = qobject_cast<BorrowPrepayListPage *>(m_nav->topPage());
        QVERIFY(page && env.api->waitForHeld(route));
        PagedListBinding *binding = page->shownBinding();
        QCOMPARE(binding->shown(), PagedListBinding::Shown::loading);
        // The cast gives null for any other kind of loading view, so the check below also proves
        // that the report skeleton is the one in use.
        auto *skeleton = dynamic_cast<StatisticListLoadingView *>(binding->loadingView());
        QVERIFY(skeleton);
        QTRY_VERIFY(skeleton->isVisible());
        QVERIFY(skeleton->showsWaitLine());
        env.api->release(route);
        QTRY_COMPARE(binding->shown(), PagedListBinding::Shown::empty);
        QVERIFY(binding->emptyView()->isVisible());
        QCOMPARE(binding->emptyView()->shownText(), QStringLiteral("暂无数据"));
        QCOMPARE(binding->emptyView()->isCompact(), compact);
    }

    // A refusal without a message still says that the list failed.
    void blankFailureSaysSo_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("prepayments") << "prepay_list";
        QTest::newRow("loans") << "borrow_list";
    }
    void blankFailureSaysSo() {
        QFETCH(QString, route);
        // The error code comes with an empty message, so the page must supply its own text for the
        // toast.
        env.api->on(route, FakeApi::error(20001, QString()));
        NavigatorUtils::push(m_nav, QLatin1Char('/') + route);
        QTRY_COMPARE(env.toast.shown, QStringList{"获取数据失败"});
    }

    // A resize across the tablet rule switches cards and table; nothing is asked again.
    void resizeSwitchesViews() {
        PrepayListPage *page = open<PrepayListPage>("/prepay_list");
        QVERIFY(!page->isTabletLayout());
        const int loads = int(env.api->requestsTo("prepay_list").size());
        m_window->resize(1280, 720);
        QTRY_VERIFY(page->isTabletLayout());
        // The table is filled from the row already loaded for the cards; the request count at the
        // end confirms that nothing was fetched for it.
        QTRY_COMPARE(page->table()->arguments().itemCount, 1);
        QCOMPARE(page->shownBinding()->shown(), PagedListBinding::Shown::list);
        QCOMPARE(page->table()->arguments().columns.size(), 9);
        QCOMPARE(page->metricTexts(), (QStringList{"2 笔", "¥1200"}));
        m_window->resize(759, 900);
        QTRY_VERIFY(!page->isTabletLayout());
        QCOMPARE(page->cardList()->itemCount(), 1);
        // Gives a reload set off by either resize time to reach the server; counting at once could
        // miss it.
        settleReplies();
        QCOMPARE(int(env.api->requestsTo("prepay_list").size()), loads);
    }
};

QTEST_MAIN(TestMoneyLists)
#include "tst_money_lists.moc"
