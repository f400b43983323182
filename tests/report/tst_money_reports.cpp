/*
 * Drives the money report pages in one window against a loopback API and checks what they ask for
 * and what they show. A test registers replies, opens a route with open(), waits until the request
 * is counted by sent(), then reads the query through lastTo() and the texts, forms and colours
 * through the page's accessors. Window, navigator, clock and environment are shared members that
 * init() builds anew and cleanup() takes down around each test. Holding a path freezes a page in
 * its loading state until the test releases it. Wording and colours are mostly checked on the
 * pages' static builders, without opening a page.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <limits>
#include <memory>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/user_providers.h"
#include "data/borrow_repay_provider.h"
#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "data/prepay_draw_provider.h"
#include "data/repay_detail_provider.h"
#include "data/repay_provider.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/main/main_page.h"
#include "home/page/statistic/borrow_repay_detail_page.h"
#include "home/page/statistic/borrow_repay_list_page.h"
#include "home/page/statistic/operate_logs_detail_page.h"
#include "widgets/load_error_view.h"
#include "home/page/statistic/operate_logs_list_page.h"
#include "home/page/statistic/prepay_draw_detail_page.h"
#include "home/page/statistic/prepay_draw_list_page.h"
#include "home/page/statistic/repay_detail_page.h"
#include "home/page/statistic/repay_list_page.h"
#include "home/page/statistic/repay_share_table_support.h"
#include "home/page/statistic/repay_share_view.h"
#include "provider/paged_list_binding.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "support/manual_time.h"
#include "support/money_report_samples.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "util/mo_date_utils.h"
#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/kit_hooks.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/tap_card_detail_guide_mixin.h"
#include "widgets/toast_layer.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "pages/reports/statistic_status_views.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "util/string_extension.h"

using namespace MoneyReportSamples;

namespace {

// An account of the given type: 1 reads as a seller, 2 as a buyer account, which changes titles
// and amount labels. The other fields are the same for both.
UserInfo account(qint64 type) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.user_type = type;
    u.token = QStringLiteral("tok");
    return u;
}

QStringList cellTexts(const QList<StatisticTableCellData> &cells) {
    QStringList out;
    for (const StatisticTableCellData &c : cells)
        out << c.text;
    return out;
}

// Joins label and value with one space, the form the expected lists use, as in "还款金额 ¥12.5"; a
// wrong label fails a test just as a wrong amount does.
QStringList tileTexts(const QList<money_report::Tile> &tiles) {
    QStringList out;
    for (const money_report::Tile &t : tiles)
        out << t.label + QLatin1Char(' ') + t.value;
    return out;
}

// The texts `w` paints, in order (runs that follow each other on one baseline joined), without
// the marks that keep a name's direction apart.
QStringList shownTexts(QWidget *w) {
    QStringList out;
    // Starts far outside the widget, so no real run can seem to continue it.
    QPointF end(-100, -100);  // where the last run ended on its baseline
    for (const PaintedText &t : paintedTexts(w)) {
        if (t.mark)
            continue;
        QString text = t.text;
        // U+2066 to U+2069 are the Unicode direction isolates. They take no part in what a reader
        // sees, so they are dropped before comparing.
        text.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
        // Two runs count as one text if their baselines differ by less than 1 px in height and the
        // second starts within 2 px of where the first ended. Texts set further apart on a line
        // stay separate entries.
        if (!out.isEmpty() && std::abs(t.baseline.y() - end.y()) < 1 && std::abs(t.baseline.x() - end.x()) < 2)
            out.last() += text;
        else
            out << text;
        end = t.baseline + QPointF(t.box.width(), 0);
    }
    return out;
}

QStringList fieldLabels(const QList<money_report::Field> &fields) {
    QStringList out;
    for (const money_report::Field &f : fields)
        out << f.label;
    return out;
}

}  // namespace

// The repayment, loan-repayment, draw and change-history reports and the repayment share preview
// against a loopback server: what each opening and filter asks for, what the rows and headers
// show, and the preview's paging rules.
class TestMoneyReports : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    // Owns the window that the navigator and its pages live in; resetting it takes them along.
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window, so this only observes it and turns null once the window is destroyed.
    QPointer<Navigator> m_nav;
    // Held by pointer so that init() can put it in place before the environment and cleanup() can
    // drop it after.
    std::unique_ptr<FixedClock> m_clock;

    // Pushes a route and returns the page on top, or null when the route leads to another type. It
    // waits neither for the transition nor for a reply, so callers use the QTRY macros for
    // anything that arrives later.
    template <class P>
    P *open(const QString &path, const QVariant &argument = {}) {
        NavigatorUtils::push(m_nav, path, {.arguments = argument});
        return qobject_cast<P *>(m_nav->topPage());
    }
    // Waits out the transition, so the next open() does not start in the middle of it. A failed
    // QTRY_VERIFY returns from this helper alone; the calling test goes on and is marked as
    // failed.
    void back() {
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());
    }
    // Events run for 50 ms so that layouts and a change between cards and table have happened
    // before the caller looks.
    void resize(QSize size) {
        m_window->resize(size);
        pumpEvents(50);
    }
    // Counts the requests since the test began or since clearRequests(), so the expected numbers
    // climb within a test: 1 for the opening, 2 after the first filter, and so on. A number that
    // is too high means a request nobody wanted.
    int sent(const QString &path) const { return int(env.api->requestsTo(path).size()); }
    // Needs at least one request on the path, since last() on an empty list is not allowed; wait
    // on sent() or on a held request first.
    FakeApiRequest lastTo(const QString &path) const { return env.api->requestsTo(path).last(); }

private Q_SLOTS:
    // Each test starts from a fresh environment: a fixed time, a signed-in seller, a phone-sized
    // window and three-row replies. A test that needs another account, size or reply replaces it
    // before opening its page.
    void init() {
        // Set before the environment, so that nothing in it reads the real time. The ranges "this
        // year" and "today" in the tests follow from this date, 5 March 2026.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        // The first-use guides would lie over the pages.
        KitHooks::setHintStore([](const QString &) { return true; }, [](const QString &) {});
        // The router is shared by the whole process; cleared first, the routes are not registered
        // on top of those of the previous test.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        env.container->notifier(UserProviders::userInfo).loginSuccess(account(1));
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(420, 800));
        // Pages that navigate through the provider need it to point at this test's navigator, not
        // at one of a window already destroyed.
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        // Focus and key events are only dependable in a window that is exposed and active, and one
        // test works the cards by keyboard.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        // Default replies. A test registers the same path again to get its own; paths not listed
        // here are registered by the tests that use them.
        env.api->on("repay_list", FakeApi::ok(repayPage(repayRows(3))));
        env.api->on("borrow_repay_list", FakeApi::ok(pageOf(recordRows(3))));
        env.api->on("prepay_draw_list", FakeApi::ok(pageOf(recordRows(3))));
        env.api->on("sale_repay_detail", FakeApi::ok(repayDetail(1, sales(3))));
        env.api->on("modify_logs", FakeApi::ok(pageOf(logRows(3))));
    }
    // The reverse of init(): the pages go first, while the container and server they use still
    // exist, and the clock goes last.
    void cleanup() {
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // The range of each opening: this year without arguments, today's from the dashboard (kept
    // by a later visit), and arguments without a filter type count as none.
    void repayListRanges() {
        // The expected bounds come from the date helper, so the test checks which range is chosen
        // and leaves the helper's arithmetic out.
        const MoDateUtils::DateRange year = MoDateUtils::getDateRangeTimestamps(2026);
        const MoDateUtils::DateRange day = MoDateUtils::getDateRangeTimestamps(2026, 3, 5);
        auto *page = open<RepayListPage>(QStringLiteral("/repay_list_page"));
        QVERIFY(page);
        QTRY_COMPARE(sent("repay_list"), 1);
        FakeApiRequest r = lastTo("repay_list");
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("count"), QStringLiteral("40"));
        QCOMPARE(r.queryValue("start_date"), QString::number(year.start));
        QCOMPARE(r.queryValue("end_date"), QString::number(year.end));
        // Without a buyer the key is absent from the query, not sent empty.
        QVERIFY(!r.hasQuery("buyer_id"));
        back();

        open<RepayListPage>(QStringLiteral("/repay_list_page"), MainPage::todayFilterArguments());
        QTRY_COMPARE(sent("repay_list"), 2);
        QCOMPARE(lastTo("repay_list").queryValue("start_date"), QString::number(day.start));
        QCOMPARE(lastTo("repay_list").queryValue("end_date"), QString::number(day.end));
        back();
        // No arguments this time, yet the day's range is sent again: the filter is kept in the
        // repay state, which outlives the page.
        open<RepayListPage>(QStringLiteral("/repay_list_page"));
        QTRY_COMPARE(sent("repay_list"), 3);
        QCOMPARE(lastTo("repay_list").queryValue("start_date"), QString::number(day.start));
        back();

        // Without this reset the day's range from before would be kept, and the last case could
        // not tell ignored arguments from kept ones. The bounds 5 and 9 must not turn up in the
        // query; the year's start does.
        env.container->invalidate(RepayProvider::repayState);
        open<RepayListPage>(QStringLiteral("/repay_list_page"), QVariantMap{{"startDate", 5}, {"endDate", 9}});
        QTRY_COMPARE(sent("repay_list"), 4);
        QCOMPARE(lastTo("repay_list").queryValue("start_date"), QString::number(year.start));
    }

    // A buyer goes into the query and out again; the summary shows only with a buyer, on cards.
    void repayBuyerFilterAndSummary() {
        auto *page = open<RepayListPage>(QStringLiteral("/repay_list_page"));
        QTRY_COMPARE(sent("repay_list"), 1);
        QVERIFY(page->summaryTexts().isEmpty());
        // Choosing a buyer starts over at page 1 with the buyer's id in the query.
        hooks(page)._selectBuyer(31, QStringLiteral("张三"));
        QTRY_COMPARE(sent("repay_list"), 2);
        QCOMPARE(lastTo("repay_list").queryValue("buyer_id"), QStringLiteral("31"));
        QCOMPARE(lastTo("repay_list").queryValue("page"), QStringLiteral("1"));
        // Six texts: the number of repayments, their total and one for each of four pay methods.
        QTRY_COMPARE(page->summaryTexts().size(), 6);
        // Landscape phone and tablet: no summary.
        for (QSize size : {QSize(900, 500), QSize(1280, 720)}) {
            resize(size);
            QVERIFY(page->summaryTexts().isEmpty());
        }
        resize(QSize(420, 800));
        QCOMPARE(page->summaryTexts().size(), 6);
        hooks(page)._clearBuyer();
        // The count goes from 2 straight to 3, so the three resizes in between sent nothing.
        QTRY_COMPARE(sent("repay_list"), 3);
        QVERIFY(!lastTo("repay_list").hasQuery("buyer_id"));
        QCOMPARE(lastTo("repay_list").queryValue("page"), QStringLiteral("1"));
        QVERIFY(page->summaryTexts().isEmpty());
    }

    // The server's totals as they came (kept from page 1 on append), or the loaded rows summed.
    void buyerSummary_data() {
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QStringList>("expected");
        // The figures page 1 brings from the server. They do not match the rows on purpose, so
        // that summing the rows cannot pass by accident.
        QTest::newRow("server totals") << true
                                       << QStringList{"笔数 12", "还货款总额 ¥3000.5", "现金 ¥1000", "微信 ¥1500.5",
                                                      "支付宝 ¥500", "转账 ¥0"};
        // Four rows: "abc" is counted but adds 0, and the row with method 7 is in the total but in
        // none of the methods. So 10 + 5.5 + 0 + 7 = 22.5, with 10 in cash and 5.5 by WeChat.
        QTest::newRow("summed rows") << false
                                     << QStringList{"笔数 4", "还货款总额 ¥22.5", "现金 ¥10", "微信 ¥5.5", "支付宝 ¥0",
                                                    "转账 ¥0"};
    }
    void buyerSummary() {
        QFETCH(bool, totals);
        QFETCH(QStringList, expected);
        const QList<JsonValue> rows{repayRow(1, "10", 3), repayRow(2, "5.5", 1), repayRow(3, "abc", 2), repayRow(4, "7", 7)};
        env.api->on("repay_list", [totals, rows](const FakeApiRequest &r) {
            // Page 2 brings one more cash row of 100. With server totals it also claims a total of
            // "1", which must not replace the 3000.5 of page 1.
            if (r.queryValue("page") == QStringLiteral("2")) {
                JsonValue page = repayPage({repayRow(9, "100", 3)}, 2, 2, totals);
                if (totals)
                    page.insert("total_amount", "1");
                return FakeApi::ok(page);
            }
            return FakeApi::ok(repayPage(rows, 1, 2, totals));
        });
        auto *page = open<RepayListPage>(QStringLiteral("/repay_list_page"));
        QTRY_VERIFY(sent("repay_list") >= 1);
        hooks(page)._selectBuyer(31, QStringLiteral("张三"));
        // The footer asks for page 2 once page 1 is shown.
        QTRY_VERIFY(lastTo("repay_list").hasQuery("buyer_id") && lastTo("repay_list").queryValue("page") == QStringLiteral("2"));
        // Four rows of page 1 and one of page 2. Only now is the append over, so the summary is
        // checked in its final state.
        QTRY_COMPARE(page->rows().size(), 5);
        const RepayInfo info = env.container->notifier(RepayProvider::repayState).state().info;
        if (totals) {
            QCOMPARE(page->summaryTexts(), expected);
        } else {
            // The summary sums only what is loaded: page 2's cash is in now.
            QCOMPARE(page->summaryTexts()[0], QStringLiteral("笔数 5"));
            QCOMPARE(page->summaryTexts()[2], QStringLiteral("现金 ¥110"));
            // Page 2 follows by itself, so the page may never be seen with page 1 alone. The first
            // four rows are cut out again and run through the same static functions to compare
            // with the four-row expectation.
            RepayInfo firstPage = info;
            firstPage.data = firstPage.data.mid(0, 4);
            QStringList shown;
            for (const auto &c : RepayListPage::summaryChips(RepayListPage::resolveSummary(firstPage)))
                shown << c.label + QLatin1Char(' ') + c.value;
            QCOMPARE(shown, expected);
        }
    }

    // Pay methods, notes and the date on cards and in the table.
    void repayTexts_data() {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QString>("tableMethod");
        QTest::addColumn<QString>("tableNote");
        // Method 0 means none was given: the card leaves the tile out. Method 7 is given but
        // unknown, so the card does show a tile, reading "未指定". The table has a fixed column and
        // shows that word for both, and "-" for a missing note.
        QTest::newRow("no method, no note") << qint64(0) << QString() << QStringList{"还款金额 ¥12.5"} << "未指定" << "-";
        QTest::newRow("unknown method 7") << qint64(7) << QString() << QStringList{"还款金额 ¥12.5", "还款方式 未指定"}
                                          << "未指定" << "-";
        QTest::newRow("cash with a note") << qint64(3) << QStringLiteral("尾款") << QStringList{"还款金额 ¥12.5", "还款方式 现金"}
                                          << "现金" << "尾款";
    }
    void repayTexts() {
        QFETCH(qint64, method);
        QFETCH(QString, note);
        QFETCH(QStringList, tiles);
        QFETCH(QString, tableMethod);
        QFETCH(QString, tableNote);
        RepayItem item;
        item.id = 4;
        item.buyer_name = QStringLiteral("张三");
        item.operator_name = QStringLiteral("老王");
        item.amount = QStringLiteral("12.50");
        item.date = localTime(2026, 3, 5, 9, 7).toSecsSinceEpoch();
        item.note = note;
        item.pay_method = method;
        // The item is turned into a row once, and card and table are both built from that row; no
        // page is opened.
        const MoneyRecordListPage::Row row = RepayListPage::rowOf(item);
        const MoneyRecordListPage::Config config = RepayListPage::config();
        const auto card = MoneyRecordListPage::cardContent(config, row, 0);
        QCOMPARE(tileTexts(card.tiles), tiles);
        QCOMPARE(card.noteLine, note.isEmpty() ? QString() : QStringLiteral("备注：") + note);
        QCOMPARE(card.card.subtitle, QStringLiteral("操作人：老王"));
        // The date has a two-digit year and no seconds. It is made from local time, so the
        // expected text holds in every time zone.
        QCOMPARE(card.card.trailing->text, QStringLiteral("26-03-05 09:07"));
        QCOMPARE(cellTexts(MoneyRecordListPage::tableRow(config, row, 0)),
                 (QStringList{"1", "张三", "26-03-05 09:07", "¥12.5", tableMethod, "老王", tableNote}));
    }

    // A repayment row opens its detail: page 1 of its sales, further pages only while more exist;
    // a sale opens the sheet without modify or delete.
    void repayRowOpensDetail() {
        // Two pages of three sales with ids that run on: page 2 starts at (2 - 1) × 3 + 1 = 4.
        env.api->on("sale_repay_detail", [](const FakeApiRequest &r) {
            const qint64 page = r.queryValue("page").toLongLong();
            return FakeApi::ok(repayDetail(2, sales(3, (page - 1) * 3 + 1), page, 2));
        });
        auto *list = open<RepayListPage>(QStringLiteral("/repay_list_page"));
        QTRY_COMPARE(list->rows().size(), 3);
        // Row 1 is the second row, whose repayment id is 2.
        list->openRow(1);
        QTRY_VERIFY(!m_nav->isAnimating());
        auto *detail = qobject_cast<RepayDetailPage *>(m_nav->topPage());
        QVERIFY(detail);
        QCOMPARE(detail->repayId(), qint64(2));
        // The second page is asked for without any scrolling.
        QTRY_COMPARE(sent("sale_repay_detail"), 2);
        const QList<FakeApiRequest> asked = env.api->requestsTo("sale_repay_detail");
        QCOMPARE(asked[0].queryValue("repay_id"), QStringLiteral("2"));
        QCOMPARE(asked[0].queryValue("page"), QStringLiteral("1"));
        QCOMPARE(asked[0].queryValue("count"), QStringLiteral("40"));
        QCOMPARE(asked[1].queryValue("page"), QStringLiteral("2"));
        QTRY_COMPARE(detail->rows().size(), 6);
        // Time for a third request to show up if the page did not stop at the last page.
        pumpEvents(100);
        QCOMPARE(sent("sale_repay_detail"), 2);
        QCOMPARE(detail->compactHeader()->shownTexts().first(), QStringLiteral("买家：张三"));

        // The sales as cards; Enter on the focused card opens its sheet.
        QCOMPARE(detail->cardList()->itemCount(), 6);
        // The list takes the focus, Down moves to a card and Return opens it, the same way a
        // keyboard user would.
        detail->cardList()->setFocus();
        QTest::keyClick(detail->cardList(), Qt::Key_Down);
        QTest::keyClick(detail->cardList(), Qt::Key_Return);
        SaleDetailBottomSheet *sheet = nullptr;
        // The assignment is inside the retried condition, so `sheet` holds the found sheet once
        // the wait succeeds.
        QTRY_VERIFY((sheet = m_window->findChild<SaleDetailBottomSheet *>()));
        // Either way of withholding the button will do: not created, or created and hidden within
        // the sheet.
        QVERIFY(!sheet->modifyButton() || !sheet->modifyButton()->isVisibleTo(sheet));
        QVERIFY(!sheet->deleteButton() || !sheet->deleteButton()->isVisibleTo(sheet));
    }

    // A detail never shows another repayment's rows: its loading view until its own arrive.
    void repayDetailShowsOnlyItsOwnRows() {
        // The first visit leaves four rows in the shared detail state, which the second visit must
        // not show.
        env.api->on("sale_repay_detail", FakeApi::ok(repayDetail(11, sales(4))));
        auto *first = open<RepayDetailPage>(QStringLiteral("/repay_detail_page"), QVariantMap{{"repayId", 11}});
        QTRY_COMPARE(first->rows().size(), 4);
        back();
        // Held before the second page opens, so its loading state lasts as long as the checks
        // need.
        env.api->hold("sale_repay_detail");
        env.api->on("sale_repay_detail", FakeApi::ok(repayDetail(12, sales(2), 1, 1, QString(), QStringLiteral("  "))));
        auto *second = open<RepayDetailPage>(QStringLiteral("/repay_detail_page"), QVariantMap{{"repayId", 12}});
        QVERIFY(env.api->waitForHeld("sale_repay_detail"));
        // Checked while the reply is held: the four rows of repayment 11 are already gone from
        // view.
        QCOMPARE(second->rows().size(), 0);
        QCOMPARE(second->shownBinding()->shown(), PagedListBinding::Shown::loading);
        // Until its record arrives the header claims no amount, method, operator or note: neither
        // the last visit's nor a blank record's "¥0" and "未指定".
        QCOMPARE(second->compactHeader()->shownTexts(),
                 (QStringList{"买家：-", "日期：-", "还款：-", "方式：-", "操作人：-", "备注：-"}));
        resize(QSize(1280, 720));
        // The tablet header is filled from the same missing record, so it has to show "-" for
        // these too.
        for (const QString &label : QStringList{"还款金额", "还款方式", "操作人"})
            QCOMPARE(second->tabletHeader()->valueOf(label), QStringLiteral("-"));
        resize(QSize(420, 800));
        env.api->release("sale_repay_detail");
        QTRY_COMPARE(second->rows().size(), 2);
        // Entries 2 to 4 are amount, method and operator: now that the record has arrived, they
        // carry its values.
        QCOMPARE(second->compactHeader()->shownTexts().mid(2, 3),
                 (QStringList{"还款：¥300", "方式：现金", "操作人：老王"}));
        // No buyer and a blank note: "还款记录" in the compact header, "-" and no "备注" on a tablet.
        QCOMPARE(second->compactHeader()->shownTexts().first(), QStringLiteral("买家：还款记录"));
        resize(QSize(1280, 720));
        QCOMPARE(second->tabletHeader()->valueOf(QStringLiteral("买家")), QStringLiteral("-"));
        QVERIFY(!second->tabletHeader()->labels().contains(QStringLiteral("备注")));
        QCOMPARE(second->form(), ReportDetailShell::Form::tabletTable);
    }

    // A loan or draw row opens its detail, which asks for the row's id under its own key.
    void loanAndDrawRowsOpenDetails_data() {
        // Both reports share the same list and detail base classes, so one test body covers them;
        // `draw` picks the paths, the key and the wording.
        QTest::addColumn<bool>("draw");
        QTest::newRow("loan repayment") << false;
        QTest::newRow("draw") << true;
    }
    void loanAndDrawRowsOpenDetails() {
        QFETCH(bool, draw);
        const QString detailPath = draw ? "prepay_draw_detail" : "borrow_repay_detail";
        env.api->on(detailPath, FakeApi::ok(pageOf(draw ? QList<JsonValue>{drawDetailRow(1, "0")}
                                                        : QList<JsonValue>{loanRepayDetailRow(1, "0")})));
        // The two branches give different page types, so one is cast to the base class for the
        // conditional to have a common type.
        MoneyRecordListPage *list = draw ? static_cast<MoneyRecordListPage *>(open<PrepayDrawListPage>("/prepay_draw_list_page"))
                                         : open<BorrowRepayListPage>("/borrow_repay_list_page");
        QTRY_COMPARE(list->rows().size(), 3);
        QCOMPARE(lastTo(draw ? "prepay_draw_list" : "borrow_repay_list").queryValue("count"), QStringLiteral("40"));
        // Row 2 is the third row, with id 3; the checks on the query and on the header's id follow
        // from it.
        list->openRow(2);
        QTRY_VERIFY(!m_nav->isAnimating());
        auto *detail = qobject_cast<MoneyRecordDetailPage *>(m_nav->topPage());
        QVERIFY(detail);
        QTRY_COMPARE(sent(detailPath), 1);
        const FakeApiRequest r = lastTo(detailPath);
        // The same row id goes out as "id" for a draw and as "repay_id" for a loan repayment.
        QCOMPARE(r.queryValue(draw ? "id" : "repay_id"), QStringLiteral("3"));
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(detail->header().id, qint64(3));
        QTRY_COMPARE(detail->rows().size(), 1);
        // The header is the list row's: the third sample row has no note.
        const QStringList header = detail->compactHeader()->shownTexts();
        QCOMPARE(header.first(), QStringLiteral("买家：李四"));
        QCOMPARE(header.last(), QStringLiteral("备注：无"));
        QCOMPARE(header[3], (draw ? QStringLiteral("取款：") : QStringLiteral("还款：")) + QStringLiteral("¥600"));

        // Another record: its loading view, never the rows of the one before.
        back();
        // Held again, so the second record's loading state can be looked at while the first one's
        // row may still be in the state.
        env.api->hold(detailPath);
        list->openRow(0);
        QTRY_VERIFY(!m_nav->isAnimating());
        detail = qobject_cast<MoneyRecordDetailPage *>(m_nav->topPage());
        QVERIFY(env.api->waitForHeld(detailPath));
        // The list page stayed open below, so row 0 opens record 1 from it. The one row of record
        // 3 must not be counted here.
        QCOMPARE(detail->rows().size(), 0);
        QCOMPARE(detail->shownBinding()->shown(), PagedListBinding::Shown::loading);
        QCOMPARE(lastTo(detailPath).queryValue(draw ? "id" : "repay_id"), QStringLiteral("1"));
        env.api->release(detailPath);
        QTRY_COMPARE(detail->rows().size(), 1);
    }

    // A detail keeps its header (buyer, amount, date, note) at every size: above the cards on a
    // phone, the one-row card above the table on a landscape phone and a tablet.
    void detailHeaderAtEverySize_data() {
        QTest::addColumn<bool>("loan");
        QTest::newRow("repayment") << false;
        QTest::newRow("loan repayment") << true;
    }
    // Opens the first row of either list, then walks one open detail through the sizes, so the
    // header must survive each change of form and not only the first layout.
    void detailHeaderAtEverySize() {
        QFETCH(bool, loan);
        env.api->on("borrow_repay_detail", FakeApi::ok(pageOf({loanRepayDetailRow(1, "0")})));
        ReportDetailShell *detail = nullptr;
        if (loan) {
            MoneyRecordListPage *list = open<BorrowRepayListPage>("/borrow_repay_list_page");
            QTRY_COMPARE(list->rows().size(), 3);
            list->openRow(0);
        } else {
            RepayListPage *list = open<RepayListPage>("/repay_list_page");
            QTRY_COMPARE(list->rows().size(), 3);
            list->openRow(0);
        }
        QTRY_VERIFY(!m_nav->isAnimating());
        // Both details derive from this shell, which is all the checks below need.
        detail = qobject_cast<ReportDetailShell *>(m_nav->topPage());
        QVERIFY(detail);
        // 900 × 500 comes twice, once reached from the tablet and once from the phone form.
        for (QSize size : {QSize(1280, 720), QSize(900, 500), QSize(420, 800), QSize(900, 500)}) {
            resize(size);
            if (detail->form() == ReportDetailShell::Form::cards) {
                QTRY_VERIFY(detail->compactHeader()->isVisible());
                QVERIFY(!detail->compactHeader()->shownTexts().isEmpty());
                continue;
            }
            QTRY_VERIFY2(detail->tabletHeaderCard()->isVisible(), qPrintable(QStringLiteral("%1 wide").arg(size.width())));
            QCOMPARE(detail->tabletHeader()->labels().first(), QStringLiteral("买家"));
            QVERIFY(!detail->tabletHeader()->valueOf(QStringLiteral("买家")).isEmpty());
            // Compact on a landscape phone: the table keeps most of the height.
            if (size.height() == 500)
                QVERIFY(detail->tabletHeaderCard()->height() <= 60);
        }
    }

    // What a detail row shows for its remainder: settled / used up, or what is left.
    void detailRemainder_data() {
        QTest::addColumn<bool>("draw");
        QTest::addColumn<QString>("remain");
        QTest::addColumn<QString>("firstTile");
        QTest::addColumn<QString>("tableRemain");
        QTest::addColumn<QColor>("tableColor");
        // A remainder of "0", an empty one and one that is no number all count as settled and read
        // "¥0". The colours differ by report: a settled loan is green and an owing one red, while
        // a used-up draw is brown and one with money left green.
        QTest::newRow("loan, 0") << false << "0" << "状态 已还清" << "¥0" << QColor(0xFF2E7D32);
        QTest::newRow("loan, empty") << false << "" << "状态 已还清" << "¥0" << QColor(0xFF2E7D32);
        QTest::newRow("loan, no number") << false << "abc" << "状态 已还清" << "¥0" << QColor(0xFF2E7D32);
        QTest::newRow("loan, owing") << false << "12.5" << "剩余欠款 ¥12.5" << "¥12.5" << QColor(0xFFC75146);
        QTest::newRow("draw, 0") << true << "0" << "状态 已用完" << "¥0" << QColor(0xFF8A5B00);
        QTest::newRow("draw, no number") << true << "abc" << "状态 已用完" << "¥0" << QColor(0xFF8A5B00);
        QTest::newRow("draw, left") << true << "40" << "剩余预存 ¥40" << "¥40" << QColor(0xFF2E7D32);
    }
    void detailRemainder() {
        QFETCH(bool, draw);
        QFETCH(QString, remain);
        QFETCH(QString, firstTile);
        QFETCH(QString, tableRemain);
        QFETCH(QColor, tableColor);
        const MoneyRecordDetailPage::Config config = draw ? PrepayDrawDetailPage::config() : BorrowRepayDetailPage::config();
        // Only the remainder varies between the cases; the names and other amounts are fixed
        // filler.
        MoneyRecordDetailPage::Row row{QStringLiteral("李四"), QStringLiteral("阿明"), 0, "500", "100", "300", remain, QString()};
        QCOMPARE(tileTexts(MoneyRecordDetailPage::cardTiles(config, row, false)).first(), firstTile);
        const QList<StatisticTableCellData> cells = MoneyRecordDetailPage::tableRow(config, row, 0);
        // The remainder is cell 6 in both reports, although a loan row has nine cells and a draw
        // row eight.
        QCOMPARE(cells[6].text, tableRemain);
        QCOMPARE(cells[6].color, std::optional<QColor>(tableColor));
        QCOMPARE(cells.size(), draw ? 8 : 9);
    }

    // Headers: an empty buyer, a blank note and the accent of each twin.
    void detailHeaders_data() {
        QTest::addColumn<bool>("draw");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("compactBuyer");
        QTest::addColumn<QStringList>("tabletLabels");
        // A blank note drops the "备注" field from the tablet header, so the loan case lists four
        // labels and the draw case five.
        QTest::newRow("loan, blank note") << false << "  " << "买家：还借款"
                                          << QStringList{"买家", "还款日期", "还款金额", "操作人"};
        QTest::newRow("draw, note") << true << "多退少补" << "买家：取预存款"
                                    << QStringList{"买家", "取款日期", "取款金额", "操作人", "备注"};
    }
    void detailHeaders() {
        QFETCH(bool, draw);
        QFETCH(QString, note);
        QFETCH(QString, compactBuyer);
        QFETCH(QStringList, tabletLabels);
        const MoneyRecordDetailPage::Config config = draw ? PrepayDrawDetailPage::config() : BorrowRepayDetailPage::config();
        // The buyer is left empty on purpose: the compact header then shows the report's own name
        // in its place, the tablet header "-".
        const MoneyRecordDetailPage::Header header{7, QString(), QStringLiteral("阿明"), "300", note, 0};
        const QList<QList<money_report::Field>> compact = MoneyRecordDetailPage::compactFields(config, header);
        QCOMPARE(compact[0][0].label + QStringLiteral("：") + compact[0][0].value, compactBuyer);
        QCOMPARE(compact[1][1].value, QStringLiteral("¥300"));
        QCOMPARE(compact[1][1].color, std::optional<QColor>(draw ? QColor(0xFFEF6C00) : QColor(0xFF2E8B57)));
        // In the compact header only a really empty note becomes "无"; the note of two spaces is
        // passed through as it is.
        QCOMPARE(compact[2][0].value, note.isEmpty() ? QStringLiteral("无") : note);
        const QList<money_report::Field> tablet = MoneyRecordDetailPage::tabletFields(config, header);
        QCOMPARE(fieldLabels(tablet), tabletLabels);
        QCOMPARE(tablet[0].value, QStringLiteral("-"));
    }

    // The draw holder runs one load at a time: a filter changed meanwhile is sent after it.
    void drawFilterDuringLoad() {
        // With the first load held, the page is certainly still loading when the filter changes.
        env.api->hold("prepay_draw_list");
        auto *page = open<PrepayDrawListPage>(QStringLiteral("/prepay_draw_list_page"));
        QVERIFY(env.api->waitForHeld("prepay_draw_list"));
        hooks(page)._handleTimeFilterChanged(TimeFilterType::custom, 1000, 2000);
        // Gives a second request time to go out if the page did not wait for the first; only then
        // does a count of 1 prove something.
        pumpEvents(50);
        QCOMPARE(sent("prepay_draw_list"), 1);
        env.api->release("prepay_draw_list");
        QTRY_COMPARE(sent("prepay_draw_list"), 2);
        // The filter chosen during the load is not lost: its bounds are sent unchanged once the
        // first reply is in.
        QCOMPARE(lastTo("prepay_draw_list").queryValue("start_date"), QStringLiteral("1000"));
        QCOMPARE(lastTo("prepay_draw_list").queryValue("end_date"), QStringLiteral("2000"));
        // "全部" sends no range.
        hooks(page)._handleTimeFilterChanged(TimeFilterType::all, 0, 0);
        QTRY_COMPARE(sent("prepay_draw_list"), 3);
        QVERIFY(!lastTo("prepay_draw_list").hasQuery("start_date"));
    }

    // The tablet header before any reply, in each report's colour.
    void tabletHeaderBeforeReply_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QColor>("pageColor");
        // Repayments of sales and of loans alike in the repayment cards' green.
        QTest::newRow("repayments") << "/repay_list_page" << "repay_list" << QColor(0xFF2E8B57);
        QTest::newRow("loan repayments") << "/borrow_repay_list_page" << "borrow_repay_list" << QColor(0xFF2E8B57);
        QTest::newRow("draws") << "/prepay_draw_list_page" << "prepay_draw_list" << QColor(0xFFEF6C00);
    }
    // Opens each report on a tablet with its reply held, then takes the loaded page down to the
    // landscape phone and the phone to see the form change with the size.
    void tabletHeaderBeforeReply() {
        QFETCH(QString, route);
        QFETCH(QString, path);
        QFETCH(QColor, pageColor);
        resize(QSize(1280, 720));
        env.api->hold(path);
        // The three list pages share this base class, so one cast serves all the routes.
        auto *page = open<MoneyRecordListPage>(route);
        QVERIFY(env.api->waitForHeld(path));
        QCOMPARE(page->form(), MoneyRecordListPage::Form::tabletTable);
        QVERIFY(page->tabletHeader()->isVisible());
        // Before the reply the header already has figures, no rows and page 1 of 1; after it the
        // count becomes 3.
        QCOMPARE(page->headerMetricTexts(), (QStringList{"0", "1/1"}));
        QCOMPARE(page->config().pageColor, pageColor);
        env.api->release(path);
        QTRY_COMPARE(page->headerMetricTexts(), (QStringList{"3", "1/1"}));
        // The table: every row opens the detail, no action column on a tablet.
        QVERIFY(!page->table()->arguments().rowActions);
        // On a landscape phone the table does get its action column, with the detail as first
        // action.
        resize(QSize(900, 500));
        QCOMPARE(page->form(), MoneyRecordListPage::Form::landscapeTable);
        QVERIFY(page->table()->arguments().rowActions);
        QCOMPARE(page->table()->arguments().rowActions(0).first().label, QStringLiteral("查看详情"));
        resize(QSize(420, 800));
        QCOMPARE(page->form(), MoneyRecordListPage::Form::cards);
        QCOMPARE(page->cardList()->itemCount(), 3);
    }

    // The table-row hint shows once on a tablet table; dismissed on one report, it stays hidden
    // on the others.
    void tableRowHintIsShared() {
        // Shared by both functions and the test. The hooks may keep the functions after the test
        // has returned, until init() sets new ones, so the set must not live on the stack.
        auto shown = std::make_shared<QSet<QString>>();
        // Replaces the store from init(), which reports every hint as seen and would keep this one
        // from showing at all.
        KitHooks::setHintStore([shown](const QString &name) { return shown->contains(name); },
                               [shown](const QString &name) { shown->insert(name); });
        resize(QSize(1280, 720));
        auto *loans = open<BorrowRepayListPage>(QStringLiteral("/borrow_repay_list_page"));
        QTRY_VERIFY(loans->tapGuide()->tapCardGuideShown());
        QVERIFY(loans->tapGuide()->tapCardGuideForTable());
        loans->tapGuide()->dismissTapCardDetailGuide();
        // Dismissing stores exactly one name, and that name does not mention the report. This is
        // what hides the hint on the draws page too.
        QCOMPARE(*shown, QSet<QString>{QStringLiteral("tapTableRowDetail")});
        back();
        auto *draws = open<PrepayDrawListPage>(QStringLiteral("/prepay_draw_list_page"));
        QTRY_COMPARE(draws->rows().size(), 3);
        // The hint only comes up after a delay, so the test waits past it; looking sooner would
        // pass even if the hint were about to show.
        pumpEvents(TapCardDetailGuideMixin::kFirstWaitMs + 100);
        QVERIFY(!draws->tapGuide()->tapCardGuideShown());
    }

    // A failed reload keeps the rows and toasts; a failed pull shows no "刷新成功". A failed first
    // page of another range shows that range's error view, not the rows of the last one.
    void failedLoadsKeepRows() {
        auto *page = open<BorrowRepayListPage>(QStringLiteral("/borrow_repay_list_page"));
        QTRY_COMPARE(page->rows().size(), 3);
        env.api->on("borrow_repay_list", FakeApi::error(30001, QStringLiteral("查询失败")));
        // A pull to refresh with the same range: the three rows are still right for it and stay.
        page->shownBinding()->refreshIndicator()->triggerRefresh();
        QTRY_COMPARE(env.toast.shown, QStringList{"查询失败"});
        // A success message would follow the failure, so the toasts are compared a second time
        // after a pause.
        pumpEvents(100);
        QCOMPARE(env.toast.shown, QStringList{"查询失败"});
        QCOMPARE(page->rows().size(), 3);
        // A reply without a message: the fallback text.
        env.api->on("borrow_repay_list", FakeApi::text(200, R"({"code":30001,"data":null})"));
        // This time the range changes, so the old rows would be wrong for it and must go.
        hooks(page)._handleTimeFilterChanged(TimeFilterType::all, 0, 0);
        QTRY_COMPARE(env.toast.shown.size(), 2);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("获取数据失败"));
        QCOMPARE(page->cardList()->itemCount(), 0);
        QTRY_COMPARE(page->shownBinding()->shown(), PagedListBinding::Shown::error);
        // Beside the error view no count is known.
        QCOMPARE(page->headerMetricTexts(), (QStringList{"-", "-"}));
    }

    // Titles and the request of each kind of change history.
    void logList_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<QString>("title");
        // The sales title depends on the account: type 1 reads as selling, type 2 as buying. The
        // unknown kind 7 has an empty title but is still sent to the server as it came.
        QTest::newRow("sales, seller") << 1 << qint64(1) << "卖货记录操作日志";
        QTest::newRow("sales, buyer account") << 1 << qint64(2) << "买货记录操作日志";
        QTest::newRow("loans") << 2 << qint64(1) << "借款记录操作日志";
        QTest::newRow("prepayments") << 3 << qint64(1) << "预存款记录操作日志";
        QTest::newRow("unknown kind") << 7 << qint64(1) << "";
    }
    void logList() {
        QFETCH(int, type);
        QFETCH(qint64, userType);
        QFETCH(QString, title);
        // Signs in before the page opens, since the title is made for the account in use at that
        // time.
        env.container->notifier(UserProviders::userInfo).loginSuccess(account(userType));
        auto *page = open<OperateLogsListPage>(QStringLiteral("/operate_logs_list_page"), QVariantMap{{"type", type}});
        QCOMPARE(page->title(), title);
        QTRY_COMPARE(sent("modify_logs"), 1);
        const FakeApiRequest r = lastTo("modify_logs");
        QCOMPARE(r.queryValue("type"), QString::number(type));
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("count"), QStringLiteral("40"));
        QTRY_COMPARE(page->cardList()->itemCount(), 3);
    }

    // Entries on a loan or prepayment open the log detail (by the target's id); others the sale's
    // change log.
    void logEntryOpens_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("type");
        // An empty `type` marks the entries that lead to the sale's change log; the others name
        // the type the log request must carry.
        QTest::newRow("prepayment") << "预存" << "3";
        QTest::newRow("loan") << "借款" << "2";
        QTest::newRow("sale") << "销售" << "";
        QTest::newRow("no target") << "" << "";
    }
    void logEntryOpens() {
        QFETCH(QString, target);
        QFETCH(QString, type);
        // The entry has id 31 and its target id 901, so the query shows which of the two was sent.
        env.api->on("modify_logs", FakeApi::ok(pageOf({logRow(31, target, QStringLiteral("修改"), 901)})));
        env.api->on("operation_logs", FakeApi::ok(prepayLog()));
        auto *page = open<OperateLogsListPage>(QStringLiteral("/operate_logs_list_page"), QVariantMap{{"type", 1}});
        QTRY_COMPARE(page->entries().size(), 1);
        page->openEntry(0);
        QTRY_VERIFY(!m_nav->isAnimating());
        if (!type.isEmpty()) {
            QCOMPARE(m_nav->routeNames().last(), QStringLiteral("/operate_logs_detail_page"));
            QTRY_COMPARE(sent("operation_logs"), 1);
            QCOMPARE(lastTo("operation_logs").queryValue("id"), QStringLiteral("901"));
            QCOMPARE(lastTo("operation_logs").queryValue("type"), type);
        } else {
            // The sale's own change log, of the entry's target.
            QCOMPARE(m_nav->routeNames().last(), QStringLiteral("/modify_debt_log_page"));
            // Checks the requests made so far and does not wait for one; what this case must prove
            // is the route.
            for (const FakeApiRequest &r : env.api->requestsTo("operation_logs"))
                QCOMPARE(r.queryValue("id"), QStringLiteral("901"));
        }
    }

    void logCardsAndTable() {
        // The operator is left out here. One card form fills the gap with "未知操作人", the other
        // leaves the text empty, and so does the table.
        const OperationLogsItem e = OperationLogsItem::fromJson(logRow(5, "借款", "删除", 77, QString()));
        QCOMPARE(OperateLogsListPage::cardTexts(e, true),
                 (QStringList{"未知操作人", "删除", StringExtension::isolated("张三") + "的" + StringExtension::isolated("借款") + "记录 · " + money_report::dateText(e.date) + "  #5"}));
        QCOMPARE(OperateLogsListPage::cardTexts(e, false)[0], QString());
        QCOMPARE(OperateLogsListPage::actionColor("删除"), QColor(0xFFC75146));
        QCOMPARE(OperateLogsListPage::actionColor("修改"), QColor(0xFFEF6C00));
        const QList<StatisticTableCellData> cells = OperateLogsListPage::tableRow(e, 0);
        QCOMPARE(cellTexts(cells), (QStringList{"1", "", "删除", "张三借款", "77", money_report::dateText(e.date)}));
        // The table has its own red and orange, different from those actionColor() gives the
        // cards.
        QCOMPARE(cells[2].color, std::optional<QColor>(QColor(0xFFF44336)));
        QCOMPARE(OperateLogsListPage::tableRow(OperationLogsItem::fromJson(logRow(6, "预存", "修改")), 1)[2].color,
                 std::optional<QColor>(QColor(0xFFFF9800)));
        // Table only on a landscape phone; tablet-style cards where the tablet test holds.
        auto *page = open<OperateLogsListPage>(QStringLiteral("/operate_logs_list_page"), QVariantMap{{"type", 2}});
        // The same open page is taken through three sizes: cards on the phone, the table at 900 ×
        // 500 and tablet cards at 1280 × 720.
        QTRY_COMPARE(page->entries().size(), 3);
        QVERIFY(!page->isTableForm());
        resize(QSize(900, 500));
        QVERIFY(page->isTableForm());
        resize(QSize(1280, 720));
        QVERIFY(!page->isTableForm());
        QVERIFY(page->isTabletCards());
    }

    // The action of a change-history card (删除 red, 修改 orange) reads at 4.5:1 in both themes, on the
    // card or on its pill: the strongest pixel of the action's hue against that ground.
    void logCardActionsRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("wide");
        // Eight cases: two themes, two actions and two layouts. The width decides the layout, and
        // with it the ground the text stands on.
        for (bool dark : {false, true})
            for (const char *action : {"删除", "修改"})
                for (bool wide : {false, true})
                    QTest::addRow("%s: %s, %s", dark ? "dark" : "light", action, wide ? "pill" : "one line")
                        << dark << QString::fromUtf8(action) << wide;
    }
    void logCardActionsRead() {
        QFETCH(bool, dark);
        QFETCH(QString, action);
        QFETCH(bool, wide);
        // Set before the page opens, so that its palette and the colours read below belong to the
        // theme under test.
        KitTheme::setDark(dark);
        if (wide)
            resize(QSize(1280, 720));
        env.api->on("modify_logs", FakeApi::ok(pageOf({logRow(1, "借款", action, 901)})));
        auto *page = open<OperateLogsListPage>(QStringLiteral("/operate_logs_list_page"), QVariantMap{{"type", 1}});
        QTRY_COMPARE(page->entries().size(), 1);
        QCOMPARE(page->isTabletCards(), wide);
        const QColor hue = OperateLogsListPage::actionColor(action);
        const QColor surface = entityPalette(page).surface;
        // A pill is the action's hue at 12 % over the card, so its ground is first mixed to a
        // solid colour. The one-line form stands on the card itself.
        const QColor ground = wide ? KitColors::over(KitMetrics::withAlpha(hue, 0.12), surface) : surface;
        // Text edges are blended with the ground, so single pixels are paler than the ink. The
        // highest contrast among pixels of the action's hue is the nearest to the true text
        // colour. The saturation limit keeps out greys, and the 12 degrees of hue keep out other
        // coloured parts.
        const auto strongest = [&] {
            const QImage shot = page->cardList()->grab().toImage();
            // 1 is the lowest possible contrast ratio, so finding no pixel of that hue fails the
            // test.
            double best = 1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.hsvSaturation() > 90 && qAbs(c.hsvHue() - hue.hsvHue()) <= 12)
                        best = std::max(best, KitColors::contrast(c, ground));
                }
            return best;
        };
        QTRY_VERIFY2(strongest() >= 4.5, qPrintable(QString::number(strongest())));
        // The theme holds for the whole process and init() does not set it, so it goes back to
        // light for the tests that follow.
        KitTheme::setDark(false);
    }

    // The record views: exact differences, the latest change; a failed load shows its error view,
    // never a blank record.
    void logDetail() {
        env.api->on("operation_logs", FakeApi::ok(prepayLog()));
        OperationLogsItem entry = OperationLogsItem::fromJson(logRow(31, "预存", "修改", 901));
        auto *page = open<OperateLogsDetailPage>(QStringLiteral("/operate_logs_detail_page"),
                                                 QVariantMap{{"data", QVariant::fromValue(entry)}});
        QVERIFY(page);
        QCOMPARE(page->appBar()->title(), StringExtension::isolated(QStringLiteral("预存")) + QStringLiteral("操作日志详情"));
        QTRY_COMPARE(page->recordView()->content().amounts.size(), 3);
        // 500 - 379.5 = 120.5: the middle figure is the difference between the outer two, and its
        // half yuan must survive. Waiting on the value makes sure the reply is in before the
        // content is copied.
        QTRY_COMPARE(page->recordView()->content().amounts[1].value, QStringLiteral("¥379.5"));
        const LogRecordContent c = page->recordView()->content();
        QCOMPARE(c.amounts[0].value, QStringLiteral("¥500"));
        QCOMPARE(c.amounts[2].value, QStringLiteral("¥120.5"));
        QCOMPARE(c.recent->first, QStringLiteral("老王"));
        QCOMPARE(c.lines.first().text, QStringLiteral("备注：春节前预存"));
        back();

        // An error without a message, so the page has to use its own text in both the toast and
        // the error view.
        env.api->on("operation_logs", FakeApi::text(200, R"({"code":50001,"data":null})"));
        entry = OperationLogsItem::fromJson(logRow(32, "借款", "删除", 902));
        page = open<OperateLogsDetailPage>(QStringLiteral("/operate_logs_detail_page"),
                                           QVariantMap{{"data", QVariant::fromValue(entry)}});
        QTRY_COMPARE(env.toast.shown, QStringList{"获取日志详情失败"});
        // The content still exists with "-" and "¥0" in it, which is why the visibility checks
        // matter: these figures must not be on screen.
        const LogRecordContent blank = page->recordView()->content();
        QCOMPARE(blank.titleValue, QStringLiteral("-"));
        QCOMPARE(blank.amounts[0].value, QStringLiteral("¥0"));
        QCOMPARE(blank.amounts[2].value, QStringLiteral("¥0"));
        QVERIFY(blank.lines.isEmpty());
        QVERIFY(!blank.recent);
        // The blank record is never shown as figures: the error view stands for it.
        QVERIFY(!page->recordView()->isVisible());
        QVERIFY(!page->showsLoading());
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->title(), QStringLiteral("获取日志详情失败"));
    }

    // The failure's toast keeps clear of the error view's title and "重试" on a low window, as
    // anywhere else.
    void logFailureToastKeepsClearOfErrorView_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("900 x 500") << QSize(900, 500);
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("420 x 800") << QSize(420, 800);
    }
    void logFailureToastKeepsClearOfErrorView() {
        QFETCH(QSize, window);
        ManualTime time;  // the toast stays up while the test looks
        resize(window);
        // A real toast layer in the test window, because this test compares positions and not just
        // the message.
        ToastLayer *toast = ToastLayer::install(m_window.get());
        env.api->on("operation_logs", FakeApi::text(200, R"({"code":50001,"data":null})"));
        const OperationLogsItem entry = OperationLogsItem::fromJson(logRow(33, "销售", "修改", 903));
        auto *page = open<OperateLogsDetailPage>(QStringLiteral("/operate_logs_detail_page"),
                                                 QVariantMap{{"data", QVariant::fromValue(entry)}});
        QVERIFY(page);
        QTRY_VERIFY(!m_nav->isAnimating());
        QTRY_VERIFY(toast->isShowing());
        QCOMPARE(toast->text(), QStringLiteral("获取日志详情失败"));
        QTRY_VERIFY(page->errorView()->isVisible());
        // The toast's geometry is in window coordinates, so the widgets are mapped there before
        // the two are compared.
        const auto inWindow = [this](QWidget *w) { return QRect(w->mapTo(m_window.get(), QPoint()), w->size()); };
        QWidget *title = page->errorView()->findChild<QWidget *>(QStringLiteral("errorTitle"));
        QVERIFY(title);
        for (QWidget *kept : {title, static_cast<QWidget *>(page->errorView()->retryButton())})
            QTRY_VERIFY2(!toast->geometry().intersects(inWindow(kept)),
                         qPrintable(QStringLiteral("toast at %1,%2 %3x%4 over %5")
                                        .arg(toast->x()).arg(toast->y()).arg(toast->width()).arg(toast->height())
                                        .arg(kept->objectName())));
        // Staying clear of the error view must not be won by moving the toast out of the window.
        QVERIFY(m_window->rect().contains(toast->geometry()));
    }

    // The log summary says what changed at every size, whole: the five tiles beside the record
    // on a tablet, the bar over it elsewhere (a low landscape window too), also after a trip
    // through the other form. The tablet's line shows whole (broken, not cut) and its tiles
    // stand apart.
    void logSummaryReadsWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("tablet");
        QTest::newRow("1280 x 720") << QSize(1280, 720) << true;
        QTest::newRow("1000 x 700") << QSize(1000, 700) << true;
        QTest::newRow("900 x 500") << QSize(900, 500) << false;
        QTest::newRow("420 x 800") << QSize(420, 800) << false;
    }
    void logSummaryReadsWhole() {
        QFETCH(QSize, window);
        QFETCH(bool, tablet);
        resize(window);
        env.api->on("operation_logs", FakeApi::ok(prepayLog()));
        const OperationLogsItem entry = OperationLogsItem::fromJson(logRow(31, "预存", "修改", 901));
        auto *page = open<OperateLogsDetailPage>(QStringLiteral("/operate_logs_detail_page"),
                                                 QVariantMap{{"data", QVariant::fromValue(entry)}});
        QVERIFY(page);
        QTRY_VERIFY(!m_nav->isAnimating());
        // A size of the opposite form, so that each case switches form once and comes back.
        const QSize other = tablet ? QSize(900, 500) : QSize(1280, 720);
        for (QSize size : {window, other, window}) {
            resize(size);
            // At its own size the case's flag says which summary is expected; at the other size it
            // is the reverse.
            const bool tiles = size == window ? tablet : !tablet;
            QWidget *shown = tiles ? page->tabletSummary() : page->compactSummary();
            QWidget *hidden = tiles ? page->compactSummary() : page->tabletSummary();
            const QString where = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
            // One summary is wholly in view and the other hidden, so what changed is never said
            // twice.
            QTRY_VERIFY2(whollyInView(shown), qPrintable(where));
            QVERIFY2(!hidden->isVisible(), qPrintable(where));
            QTRY_VERIFY2(page->recordView()->isVisible(), qPrintable(where));
            // The record says which record it is at every size.
            QVERIFY2(shownTexts(page->recordView()).contains(QStringLiteral("当前预存记录")), qPrintable(where));
        }
        if (!tablet)
            return;
        KitText *line = page->findChild<KitText *>(QStringLiteral("sectionSubtitle"));
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible() && line->width() > 0);
        QTRY_VERIFY(!m_nav->isAnimating());
        const QFont font = line->currentFont();
        // Wraps the text again at the label's present width to learn how many lines it needs; a
        // height below that many lines would mean the text is cut off.
        const int needed = int(kitWrapLines(line->text(), font, line->width()).size());
        QVERIFY2(line->height() >= needed * QFontMetricsF(font).height(),
                 qPrintable(QStringLiteral("%1 lines in %2 px").arg(needed).arg(line->height())));
        QWidget *previous = nullptr;
        int tiles = 0;
        // Direct children only, so tiles nested deeper are not counted.
        for (QWidget *w : line->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!dynamic_cast<StatisticDetailMetaTile *>(w))
                continue;
            ++tiles;
            // QRect::bottom() is the last row inside a tile, so tiles that touch differ by 1. More
            // than 4 means at least 4 free pixels between them.
            if (previous)
                QVERIFY2(w->geometry().top() - previous->geometry().bottom() > 4,
                         qPrintable(QStringLiteral("%1 after %2").arg(w->geometry().top()).arg(previous->geometry().bottom())));
            previous = w;
        }
        QCOMPARE(tiles, 5);
    }

    // While its own log is on its way the detail shows its loading view, never a blank record
    // (a loan reading "剩余 ¥0") nor the record an earlier visit left in the holder.
    void logDetailWaitsForItsOwnRecord_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("remain");
        QTest::newRow("loan") << "借款" << "¥300";
        QTest::newRow("prepayment") << "预存" << "¥120.5";
    }
    void logDetailWaitsForItsOwnRecord() {
        QFETCH(QString, target);
        QFETCH(QString, remain);
        env.api->on("operation_logs", FakeApi::ok(target == QStringLiteral("借款") ? borrowLog() : prepayLog()));
        // Stays in force for the whole test; releaseOne() lets a single reply through, so the
        // second visit is held again.
        env.api->hold("operation_logs");
        const auto openLog = [&](qint64 id) {
            const OperationLogsItem entry = OperationLogsItem::fromJson(logRow(id, target, "修改", 900 + id));
            return open<OperateLogsDetailPage>(QStringLiteral("/operate_logs_detail_page"),
                                               QVariantMap{{"data", QVariant::fromValue(entry)}});
        };
        // The first visit leaves its record in the holder, and the second must show its loading
        // view in spite of it.
        for (qint64 id : {1, 2}) {
            auto *page = openLog(id);
            QVERIFY(page);
            QVERIFY(env.api->waitForHeld("operation_logs"));
            QVERIFY(page->showsLoading());
            // isHidden() looks at the widget's own state. Unlike isVisible() it does not depend on
            // whether its parents are shown yet during the transition.
            QVERIFY(page->recordView()->isHidden());
            env.api->releaseOne("operation_logs");
            QTRY_VERIFY(!page->showsLoading());
            QVERIFY(!page->recordView()->isHidden());
            // The third amount is what remains, the figure a blank record would give as "¥0".
            QCOMPARE(page->recordView()->content().amounts[2].value, remain);
            back();
        }
    }

    // While the record loads, the summary bar over it says what the entry holds and leaves out
    // what it lacks: no blank pill, no blank line.
    void logSummaryBarWhileLoading_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<qint64>("date");
        QTest::addColumn<QStringList>("texts");
        // Formatted by the pages' own function, so the expected text is right in any time zone.
        const QString day = money_report::dateText(1741003600);
        QTest::newRow("a list row") << "修改" << "张三" << "老王" << qint64(1741003600)
                                    << QStringList{"修改", "张三 借款", "老王  " + day};
        QTest::newRow("no operator, no date") << "删除" << "张三" << "" << qint64(0) << QStringList{"删除", "张三 借款"};
        // With action, buyer, operator and date all missing, the kind is left as the only text:
        // the pill and the last line are gone, not empty.
        QTest::newRow("its kind alone") << "" << "" << "" << qint64(0) << QStringList{"借款"};
    }
    void logSummaryBarWhileLoading() {
        QFETCH(QString, action);
        QFETCH(QString, buyer);
        QFETCH(QString, oper);
        QFETCH(qint64, date);
        QFETCH(QStringList, texts);
        // Filled by hand instead of from a sample row, because the cases need single fields left
        // empty.
        OperationLogsItem entry;
        entry.id = 5;
        entry.target_type = QStringLiteral("借款");
        entry.target_id = 905;
        entry.oper_type = action;
        entry.buyer_name = buyer;
        entry.oper_name = oper;
        entry.date = date;
        resize(QSize(900, 500));
        env.api->on("operation_logs", FakeApi::ok(borrowLog()));
        env.api->hold("operation_logs");
        auto *page = open<OperateLogsDetailPage>(QStringLiteral("/operate_logs_detail_page"),
                                                 QVariantMap{{"data", QVariant::fromValue(entry)}});
        QVERIFY(page);
        QVERIFY(env.api->waitForHeld("operation_logs"));
        QTRY_VERIFY(!m_nav->isAnimating());
        // The texts are read while the reply is held, so they can only come from the entry passed
        // in.
        QVERIFY(page->showsLoading());
        QTRY_VERIFY(whollyInView(page->compactSummary()));
        QCOMPARE(shownTexts(page->compactSummary()), texts);
        env.api->release("operation_logs");
        QTRY_VERIFY(!page->showsLoading());
    }

    // A buyer account owes and pays, so the labels read "应付" and "已付". A sale of type 2 has "快速记账"
    // as its first line, and an entry with an empty target type is treated as a sale.
    void saleLogForBuyerAccount() {
        SaleLogsDetailInfo info;
        info.cur_data.type = 2;
        info.cur_data.should_amount = QStringLiteral("130");
        const LogRecordContent c = OperateLogsDetailPage::saleContent(info, account(2));
        QCOMPARE(c.amounts[1].label, QStringLiteral("应付"));
        QCOMPARE(c.amounts[2].label, QStringLiteral("已付"));
        QCOMPARE(c.amounts[1].value, QStringLiteral("¥130"));
        QCOMPARE(c.lines.first().text, QStringLiteral("快速记账"));
        QCOMPARE(OperateLogsDetailPage::targetOf(QString()), OperateLogsDetailPage::Target::sale);
    }

    // The share preview loads every page in order; any failure shows one message and nothing of
    // what came before.
    void sharePaging_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("failPage");  // 0: none
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("sales");
        // A page 1 of `last` pages with 40 sales, already parsed, as the detail page would hand it
        // to the preview.
        const auto given = [](qint64 id, qint64 last) {
            return QVariant::fromValue(RepayDetailInfo::fromJson(repayDetail(id, sales(40), 1, last)));
        };
        // The page handed over is used, so only pages 2 and 3 are asked for: 40 + 2 × 40 = 120
        // sales.
        QTest::newRow("page 1 of 3 given") << QVariant(QVariantMap{{"repayId", 11}, {"repayDetailInfo", given(11, 3)}}) << 0 << 3
                                           << QStringList{"2", "3"} << "" << 120;
        // Page 2 did arrive, but with page 3 missing the preview keeps none of the sales.
        QTest::newRow("page 3 fails") << QVariant(QVariantMap{{"repayId", 11}, {"repayDetailInfo", given(11, 3)}}) << 3 << 3
                                      << QStringList{"2", "3"} << "加载还款明细失败" << 0;
        // The page handed over belongs to repayment 12, not 11, so it is dropped and reading
        // starts at page 1: 2 × 40 = 80.
        QTest::newRow("another repayment's page") << QVariant(QVariantMap{{"repayId", 11}, {"repayDetailInfo", given(12, 3)}})
                                                  << 0 << 2 << QStringList{"1", "2"} << "" << 80;
        // Without a repayment id there is nothing to ask for, so no request goes out.
        QTest::newRow("no arguments") << QVariant() << 0 << 1 << QStringList{} << "还款信息无效，无法分享" << 0;
        // A value of the wrong type is an error in itself; it does not make the preview load page
        // 1 instead.
        QTest::newRow("argument of another type") << QVariant(QVariantMap{{"repayId", 11}, {"repayDetailInfo", "x"}}) << 0 << 1
                                                  << QStringList{} << "加载还款明细失败" << 0;
        // 501 pages are more than the preview accepts: it stops after page 1 and does not start on
        // the rest.
        QTest::newRow("malformed page count") << QVariant(QVariantMap{{"repayId", 11}}) << 0 << 501 << QStringList{"1"}
                                              << "加载还款明细失败" << 0;
    }
    void sharePaging() {
        QFETCH(QVariant, argument);
        QFETCH(int, failPage);
        QFETCH(int, lastPage);
        QFETCH(QStringList, pages);
        QFETCH(QString, error);
        QFETCH(int, sales);
        env.api->on("sale_repay_detail", [failPage, lastPage](const FakeApiRequest &r) {
            const int page = r.queryValue("page").toInt();
            if (page == failPage)
                return FakeApi::error(50001, QStringLiteral("服务繁忙"));
            // Qualified because the fetched number `sales` hides the sample function of that name.
            // The ids run on from page to page, 41 to 80 on page 2, so no sale appears twice by
            // itself.
            return FakeApi::ok(repayDetail(11, MoneyReportSamples::sales(40, (page - 1) * 40 + 1), page, lastPage));
        });
        auto *view = open<RepayShareView>(QStringLiteral("/repay_share_page"), argument);
        QVERIFY(view);
        QTRY_VERIFY(!view->isLoading());
        QStringList asked;
        for (const FakeApiRequest &r : env.api->requestsTo("sale_repay_detail")) {
            QCOMPARE(r.queryValue("repay_id"), QStringLiteral("11"));
            asked << r.queryValue("page");
        }
        // Compares the pages in the order they were asked for, so a page asked twice or out of
        // turn fails too.
        QCOMPARE(asked, pages);
        QCOMPARE(view->errorText(), error);
        // A detail exists exactly when there is no error text.
        QCOMPARE(view->detail().has_value(), error.isEmpty());
        if (view->detail()) {
            QCOMPARE(int(view->detail()->sales.size()), sales);
            QCOMPARE(view->document()->content().sales.size(), sales);
        }
    }

    // The server's page numbers are not trusted: a first page numbered 0 or less counts as page 1,
    // one numbered past the page count leaves nothing to ask for, and a page that answers with
    // another number than asked ends the reading. No sale shows twice.
    void shareTrustsNoPageNumber_data() {
        QTest::addColumn<qint64>("firstSays");   // the number page 1 answers with
        QTest::addColumn<int>("secondSays");     // the number page 2 answers with, and whose sales
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("sales");
        // Numbered 0 or -3, the first page still leads on to pages 2 and 3, and all 120 sales are
        // there.
        QTest::newRow("first page numbered 0") << qint64(0) << 2 << QStringList{"1", "2", "3"} << 120;
        QTest::newRow("first page numbered -3") << qint64(-3) << 2 << QStringList{"1", "2", "3"} << 120;
        QTest::newRow("first page numbered past any count")
            << std::numeric_limits<qint64>::max() << 2 << QStringList{"1"} << 40;
        // Page 2 answers as page 1 and brings its sales again. They are left out, page 3 is not
        // asked for and the first 40 remain.
        QTest::newRow("page 1 again for page 2") << qint64(1) << 1 << QStringList{"1", "2"} << 40;
        QTest::newRow("page 3 for page 2") << qint64(1) << 3 << QStringList{"1", "2"} << 40;
    }
    void shareTrustsNoPageNumber() {
        QFETCH(qint64, firstSays);
        QFETCH(int, secondSays);
        QFETCH(QStringList, pages);
        QFETCH(int, sales);
        env.api->on("sale_repay_detail", [firstSays, secondSays](const FakeApiRequest &r) {
            const int asked = r.queryValue("page").toInt();
            const qint64 says = asked == 1 ? firstSays : asked == 2 ? secondSays : asked;
            // The sales follow the number the reply claims: a page 2 that says 1 carries the ids
            // of page 1, so accepting it would show those sales twice.
            const int rowsOf = asked == 2 ? secondSays : asked;
            return FakeApi::ok(repayDetail(11, MoneyReportSamples::sales(40, (rowsOf - 1) * 40 + 1), says, 3));
        });
        auto *view = open<RepayShareView>(QStringLiteral("/repay_share_page"), QVariantMap{{"repayId", 11}});
        QVERIFY(view);
        QTRY_VERIFY(!view->isLoading());
        QStringList asked;
        for (const FakeApiRequest &r : env.api->requestsTo("sale_repay_detail"))
            asked << r.queryValue("page");
        QCOMPARE(asked, pages);
        QVERIFY(view->errorText().isEmpty());
        // The number of different ids and the number of sales in the document must both match;
        // equal counts mean no sale is repeated.
        QSet<qint64> ids;
        for (const RepayDetailItem &sale : view->detail()->sales)
            ids << sale.id;
        QCOMPARE(int(ids.size()), sales);
        QCOMPARE(view->document()->content().sales.size(), sales);
    }

    // An empty page in the middle is not the end: every page up to the last is asked for and
    // counted. Nothing is sent once the preview closed.
    void shareReadsPastAnEmptyPage() {
        env.api->on("sale_repay_detail", [](const FakeApiRequest &r) {
            const int page = r.queryValue("page").toInt();
            // Pages 2 and 3 are empty, while 1 and 4 carry 40 sales each, hence the 80 below.
            return FakeApi::ok(repayDetail(11, page == 2 || page == 3 ? QList<JsonValue>{} : sales(40, (page - 1) * 40 + 1),
                                           page, 4));
        });
        auto *view = open<RepayShareView>(QStringLiteral("/repay_share_page"), QVariantMap{{"repayId", 11}});
        QTRY_VERIFY(!view->isLoading());
        QStringList asked;
        for (const FakeApiRequest &r : env.api->requestsTo("sale_repay_detail"))
            asked << r.queryValue("page");
        QCOMPARE(asked, (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(view->detail()->sales.size(), 80);
        QCOMPARE(view->document()->content().sales.size(), 80);
        back();
        // The count starts over, so the final check sees only what the second preview sent.
        env.api->clearRequests();
        env.api->hold("sale_repay_detail");
        view = open<RepayShareView>(QStringLiteral("/repay_share_page"), QVariantMap{{"repayId", 11}});
        QVERIFY(env.api->waitForHeld("sale_repay_detail"));
        // Closes the preview while its first page is still held; the reply then arrives with
        // nobody waiting for it.
        back();
        env.api->release("sale_repay_detail");
        pumpEvents(200);
        // Page 1 says there are four pages, so a preview still at work would have asked for page 2
        // by now.
        QCOMPARE(sent("sale_repay_detail"), 1);
    }

    // Regular from 760 wide, compact below; the table is 972 wide for every account.
    void shareForms_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<bool>("compact");
        // The two widths lie on either side of the limit, and each goes with a different account,
        // so the column titles are covered as well.
        QTest::newRow("760, seller") << 760 << qint64(1) << false;
        QTest::newRow("759, buyer account") << 759 << qint64(2) << true;
    }
    void shareForms() {
        QFETCH(int, width);
        QFETCH(qint64, userType);
        QFETCH(bool, compact);
        env.container->notifier(UserProviders::userInfo).loginSuccess(account(userType));
        resize(QSize(width, 900));
        auto *view = open<RepayShareView>(QStringLiteral("/repay_share_page"), QVariantMap{{"repayId", 1}});
        QTRY_VERIFY(view->detail().has_value());
        QCOMPARE(view->document()->isCompact(), compact);
        // The table keeps its own width in both forms; the document is then drawn smaller to fit
        // the window.
        QCOMPARE(view->document()->tableWidth(), 972.0);
        const QList<StatisticTableColumn> columns = view->document()->content().columns;
        QCOMPARE(columns[5].title, userType == 2 ? QStringLiteral("应付") : QStringLiteral("应收"));
        QCOMPARE(columns[6].title, userType == 2 ? QStringLiteral("已付") : QStringLiteral("已收"));
        QCOMPARE(view->document()->content().headingName, QStringLiteral("张三"));
        // Narrower than the table: the document fits the window, nothing scrolls sideways.
        QTRY_VERIFY(view->document()->isVisible());
        QVERIFY(view->document()->width() <= view->scrollArea()->viewport()->width());
        QVERIFY(view->document()->width() < 972);
        // Fitting the window must not shrink the text without limit: the smallest stays at 12 px
        // or more.
        QVERIFY(view->document()->smallestPx() >= 12);
    }

    void shareStatusCell_data() {
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("text");
        // The state decides first: a sale marked settled reads so even with a debt of 12.
        // Otherwise the debt decides, and "0.00" or an empty text counts as nothing owed.
        QTest::newRow("settled with debt") << qint64(1) << "12" << "已结清";
        QTest::newRow("0.00") << qint64(0) << "0.00" << "已结清";
        QTest::newRow("empty") << qint64(0) << "" << "已结清";
        QTest::newRow("owing") << qint64(0) << "12.5" << "¥12.5";
    }
    void shareStatusCell() {
        QFETCH(qint64, state);
        QFETCH(QString, debt);
        QFETCH(QString, text);
        SaleItem sale;
        sale.state = state;
        sale.debt = debt;
        const StatisticTableCellData cell = RepayShareTableSupport::buildStatusCell(sale);
        QCOMPARE(cell.text, text);
        // The colour goes with the text: green when settled, red for an amount still open.
        QCOMPARE(cell.color, std::optional<QColor>(text == QStringLiteral("已结清") ? QColor(0xFF2E7D32) : QColor(0xFFC75146)));
    }
};

// Supplies main() with a QApplication and runs the private slots in the order they are declared.
// The include after it is needed because a class with Q_OBJECT is defined in this source file
// itself.
QTEST_MAIN(TestMoneyReports)
#include "tst_money_reports.moc"
