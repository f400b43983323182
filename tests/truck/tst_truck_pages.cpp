/*
 * Drives the truck-load pages in a real window against a fake API whose replies each test sets
 * before it opens a page. A page is pushed by path with its arguments, and the tests then check
 * what it shows, which requests it sent and what it hands back when it closes. Replies can be held
 * and released to look at the states in between, and request counts show whether a page reloaded.
 * Lists and details live in container state shared between pages, so a change on one page can
 * reload another. The file dialog is replaced through the plugin registry, and the clock is fixed
 * at 20 May 2026, 10:00.
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>

#include "common/app_plugins.h"
#include "common/book_providers.h"
#include "common/clock.h"
#include "common/user_providers.h"
#include "data/car_goods_list_provider.h"
#include "engine/api/plugin_registry.h"
#include "home/page/statistic/car_goods_detail_page.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "home/page/statistic/car_goods_list_page.h"
#include "home/page/statistic/truck_load_form_page.h"
#include "home/page/statistic/car_goods_share_page.h"
#include "home/page/statistic/car_goods_summary_page.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "plugins/file_selector/file_selector.h"
#include "provider/paged_list_binding.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "pages/parts/settings_inline_field.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "widgets/kit_metrics.h"
#include "util/other_utils.h"
#include "widgets/share_document.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "../data_truck/xlsx_reader.h"

namespace {

using Items = QList<CarGoodsItem>;

// A load whose money adds up: 180 due, 100 paid, 80 owed. loadJson() gives the same values as a
// server reply, so expected texts fit both sources.
CarGoodsItem load(qint64 id, const QString &count = QStringLiteral("10"), const QString &weight = QStringLiteral("200")) {
    CarGoodsItem c = CarGoodsItem::empty();
    c.id = id;
    c.count = count;
    c.weight = weight;
    c.category = QStringLiteral("3");
    c.operator_name = QStringLiteral("老王");
    c.should_amount = QStringLiteral("180");
    c.real_amount = QStringLiteral("100");
    c.debt = QStringLiteral("80");
    c.date = localTime(2026, 5, 2, 8, 30).toSecsSinceEpoch();
    return c;
}

// Fills charge slots by number, 1 to 6; any other number would run past the arrays. Amounts are
// matched by position in the list and not by slot: {{1, A}, {4, B}} with {"12", "3"} puts 3 into
// slot 4. Names without an amount get "5".
CarGoodsItem charged(CarGoodsItem c, const QList<std::pair<int, QString>> &names, const QList<QString> &amounts = {}) {
    // The item is taken by value, so these pointers reach into the local copy and the caller's
    // item stays as it was.
    QString *n[] = {&c.cg_name_1, &c.cg_name_2, &c.cg_name_3, &c.cg_name_4, &c.cg_name_5, &c.cg_name_6};
    QString *a[] = {&c.cg_amount_1, &c.cg_amount_2, &c.cg_amount_3, &c.cg_amount_4, &c.cg_amount_5, &c.cg_amount_6};
    for (int i = 0; i < names.size(); ++i) {
        *n[names[i].first - 1] = names[i].second;
        *a[names[i].first - 1] = i < amounts.size() ? amounts[i] : QStringLiteral("5");
    }
    return c;
}

JsonValue loadJson(qint64 id) {
    return JsonValue{{"id", id},          {"count", "10"},       {"weight", "200"}, {"category", "3"},
                     {"operator_name", "老王"}, {"should_amount", "180"}, {"real_amount", "100"}, {"debt", "80"},
                     {"date", localTime(2026, 5, 2, 8, 30).toSecsSinceEpoch()}};
}

// Ids are built from the page number, so pages don't overlap while a page has at most 100 rows:
// page 1 gives 100, 101 and so on, page 2 starts at 200.
JsonValue listPage(qint64 page, qint64 last, int rows) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i)
        data.append(loadJson(page * 100 + i));
    return JsonValue{{"cur_page", page}, {"last_page", last}, {"data", data}};
}

// Each sale owes 25 - 5 = 20. Sale ids are made from the load's id, so with up to ten sales a load
// they differ between loads too.
JsonValue detailJson(qint64 id, int sales) {
    JsonValue d = loadJson(id);
    JsonValue rows = JsonValue::makeArray();
    for (int i = 0; i < sales; ++i)
        rows.append(JsonValue{{"id", id * 10 + i},   {"goods_name", "白菜"}, {"buyer_name", "张三"},
                              {"should_amount", "25"}, {"real_amount", "5"}, {"debt", "20"}, {"type", 1},
                              {"sale_date", localTime(2026, 5, 2, 9).toSecsSinceEpoch()}});
    d.insert("sales", rows);
    return d;
}

// The save dialog as the user answers it: a path, or empty for cancel.
class FakeFileSelector : public QObject, public FileSelector {
    Q_OBJECT
    Q_INTERFACES(FileSelector)
public:
    QString answer;
    // One entry is added each time the dialog is asked for, so the size of this list tells how
    // often an export got that far.
    QStringList suggested;
    QString saveFilePath(const QString &suggestedName, const QStringList &) override {
        suggested << suggestedName;
        return answer;
    }
    QStringList openFilePaths(const QStringList &, bool) override { return {}; }
};

// Answers for the file selector service alone and gives null for any other name, so no other
// plugin is present in these tests.
class FakeRegistry : public engine::PluginRegistry {
public:
    // Not owned; it points at the selector member of the test object, which outlives the single
    // tests.
    QObject *selector = nullptr;
    engine::PluginRegistrar *registrarForPlugin(const QString &) override { return nullptr; }
    QObject *service(const QString &name) const override {
        return name == QLatin1String(FileSelector::kServiceName) ? selector : nullptr;
    }
};

}  // namespace

// The truck-load pages over a loopback server: list and selection, summary, detail with its
// export, modify and the share preview.
class TestTruckPages : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;
    // The two fakes are members and live through all tests, so init() has to reset the answer and
    // the recorded names each time.
    FakeFileSelector m_selector;
    FakeRegistry m_registry;

    // Type 2 is the buyer account, on which the 应付 and 已付 wording depends. The user's book id and
    // the book's own id are both 8, so the two belong together.
    void signIn(qint64 userType = 2) {
        UserInfo u;
        u.id = 3;
        u.name = QStringLiteral("李买家");
        u.user_type = userType;
        u.book_id = 8;
        u.token = QStringLiteral("tok");
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
        BookInfo b;
        b.id = 8;
        b.twz_name = QStringLiteral("八号摊");
        // The book names charge slot 2. modifyForm() relies on this: its load has no name there,
        // yet the field must appear.
        b.cg_name_2 = QStringLiteral("运费");
        env.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // The events are pumped so that the page has reacted to the new size before the caller goes
    // on.
    void resize(const QSize &size) {
        m_window->resize(size);
        pumpEvents(30);
    }
    // Pushes a path and returns the top page as P, or null if another type is on top. The callback
    // receives the value the page is popped with, so what it captures must live until then. A
    // route that is still moving is only warned about.
    template <class P>
    P *open(const QString &path, const QVariant &args = {}, NavigatorUtils::ResultCallback done = {}) {
        NavigatorUtils::push(m_nav, path, {.arguments = args, .resultCallback = std::move(done)});
        auto *page = dynamic_cast<P *>(m_nav->topPage());
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs))
            qWarning("the route still moves");
        pumpEvents(30);
        return page;
    }
    // The reply for the list must be set before this call, since opening the page sends the
    // request. On a second visit the loaded flag may still be set from the first, so a caller that
    // expects a new request has to wait for it itself.
    CarGoodsListPage *openList() {
        auto *page = open<CarGoodsListPage>(QStringLiteral("/car_goods_list_page"));
        if (!waitPlain([&] { return env.container->read(CarGoodsListProvider::isLoaded); }))
            qWarning("the list did not load");
        pumpEvents(20);
        return page;
    }
    // The viewport point of a table cell's centre.
    static QPoint cellCentre(StatisticSpreadsheetView *t, int row, int column) {
        // The row gives the height and the header cell gives the horizontal place. Frozen and
        // scrolling columns are separate parts of a row, so the column decides which part is asked
        // for.
        const QRectF part = t->rowPartRect(row, column < t->frozenCount());
        return QPoint(int(t->headerCellRect(column).center().x()), int(part.center().y()));
    }

private Q_SLOTS:
    // The account is signed in last, as it needs the container made by setUp(). No page is open
    // yet, so each page finds the user and the book when it is built.
    void init() {
        m_clock = std::make_unique<FixedClock>(localTime(2026, 5, 20, 10));
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        // This default size gives the card form; a test that wants the table resizes the window
        // first.
        m_nav = navigatorIn(m_window.get(), QSize(759, 900));
        NavigatorProvider::instance().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        m_registry.selector = &m_selector;
        m_selector.answer.clear();
        m_selector.suggested.clear();
        AppPlugins::setRegistry(&m_registry);
        signIn();
    }
    // The registry pointer is global and is taken back before anything else goes. The window is
    // destroyed before the container, because its pages still use the state in it.
    void cleanup() {
        AppPlugins::setRegistry(nullptr);
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // ---- card and summary ----

    void cardTexts_data() {
        QTest::addColumn<CarGoodsItem>("item");
        QTest::addColumn<qint64>("userType");  // 0: no account
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QStringList>("shown");  // date, settler, first charge value, due label, paid label
        // Three totals and four charges make seven metrics, which are split into lines of 3, 3 and
        // 1. The charges sit in slots 1, 2, 4 and 6, so empty slots leave no gap. 12.50 is shown
        // as 12.5.
        QTest::newRow("four charges, 3-3-1")
            << charged(load(1), {{1, "运费"}, {2, "装卸"}, {4, "过磅"}, {6, "杂费"}}, {"12.50", "x", "3", "4"}) << qint64(2)
            << QList<int>{3, 3, 1} << QStringList{"2026-05-02 08:30", "扎账人：老王", "12.5", "应付", "已付"};
        // Slot 5 has a name of blanks only and is dropped together with its amount, so 3 + 1
        // metrics remain. A date of 0 gives an empty text, not a day in 1970.
        CarGoodsItem undated = charged(load(2), {{3, " 运费 "}, {5, "  "}}, {"0.10", "9"});
        undated.date = 0;
        QTest::newRow("no date, blank name dropped, no account")
            << undated << qint64(0) << QList<int>{3, 1} << QStringList{"", "扎账人：老王", "0.1", "应收", "已收"};
        // A seller reads the same 应收 and 已收 as the case without an account; the buyer wording
        // needs type 2.
        QTest::newRow("seller wording") << load(3) << qint64(1) << QList<int>{3}
                                        << QStringList{"2026-05-02 08:30", "扎账人：老王", "", "应收", "已收"};
    }
    void cardTexts() {
        QFETCH(CarGoodsItem, item);
        QFETCH(qint64, userType);
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, shown);
        // Stays empty for user type 0, which is how the texts are asked for without an account.
        std::optional<UserInfo> user;
        if (userType) {
            user = UserInfo();
            user->user_type = userType;
        }
        const CarGoodsHeaderCard::Texts t = CarGoodsHeaderCard::texts(item, user);
        QList<int> sizes;
        for (const auto &line : CarGoodsHeaderCard::metricLines(t.metrics))
            sizes << int(line.size());
        QCOMPARE(sizes, lines);
        QCOMPARE(t.date, shown[0]);
        QCOMPARE(t.settler, shown[1]);
        // The first three metrics are the totals, so index 3 is the first charge. It exists only
        // when the load has a named charge, hence the size check.
        QCOMPARE(t.metrics.size() > 3 ? t.metrics[3].value : QString(), shown[2]);
        QCOMPARE(t.amounts[0].label, shown[3]);
        QCOMPARE(t.amounts[1].label, shown[4]);
        QCOMPARE(t.amounts[2].label, QStringLiteral("欠"));
        QCOMPARE(t.metrics[0], (CarGoodsHeaderCard::Metric{QStringLiteral("总件数"), CarGoodsText::number(item.count)}));
    }

    // The pieces and weight rows are there even without loads, with 0. Text that is no number
    // counts as 0, and the sums are rounded for display: 1.1 + 2.2 in binary floating point is not
    // exactly 3.3.
    void summaryRows_data() {
        QTest::addColumn<Items>("items");
        QTest::addColumn<QStringList>("rows");  // "label=value unit"
        QTest::newRow("none") << Items{} << QStringList{"总件数=0件", "总重量=0斤"};
        QTest::newRow("10 + 12.5 pieces, x counts 0")
            << Items{load(1, "10", "1.1"), load(2, "12.5", "2.2"), load(3, "x", "abc")} << QStringList{"总件数=22.5件", "总重量=3.3斤"};
        // 运费 is in slot 1 of the first load and slot 3 of the second, and both go into one row: 10
        // + 2.5 = 12.5. It stands before 装卸 because it was met first. The 7 under the blank name
        // is left out.
        QTest::newRow("one name from two slots, where first met; blank name no row")
            << Items{charged(load(1), {{1, "运费"}, {2, "装卸"}}, {"10", "1"}), charged(load(2), {{2, " "}, {3, "运费"}}, {"7", "2.5"})}
            << QStringList{"总件数=20件", "总重量=400斤", "运费=12.5元", "装卸=1元"};
    }
    void summaryRows() {
        QFETCH(Items, items);
        QStringList rows;
        for (const CarGoodsSummaryPage::Row &r : CarGoodsSummaryPage::buildRows(items))
            rows << r.label + u'=' + r.value + r.unit;
        // Compares with the "rows" column of the current data row.
        QTEST(rows, "rows");
    }

    void summaryPageFromTheList() {
        // Opened without arguments, the page must still come up, with no loads and its two total
        // rows at 0.
        auto *bare = open<CarGoodsSummaryPage>(QStringLiteral("/car_goods_summary_page"));
        QVERIFY(bare);
        QCOMPARE(bare->findChild<KitText *>(QStringLiteral("loadCount"))->text(), QStringLiteral("共: 0 车"));
        QCOMPARE(bare->rows().size(), 2);
        QCOMPARE(bare->rows()[0].value, QStringLiteral("0"));
        NavigatorUtils::pop(m_nav);
        // Gives the popped page time to leave before the same path is pushed again.
        pumpEvents(400);
        // Two loads of 10 pieces each: the first row must show 20.
        auto *two = open<CarGoodsSummaryPage>(QStringLiteral("/car_goods_summary_page"),
                                              QVariantMap{{"items", QVariant::fromValue(Items{load(1), load(2)})}});
        QVERIFY(two);
        QCOMPARE(CarGoodsSummaryPage::countLine(2), QStringLiteral("共: 2 车"));
        QCOMPARE(two->rows()[0].value, QStringLiteral("20"));
    }

    // ---- list ----

    // First visit: this year, page 1 of 40; select-all, a further page, a time change.
    void listFirstVisitAndSelection() {
        // The reply follows the page asked for: 40 rows on page 1 and 5 on page 2, with page 2 as
        // the last.
        env.api->on("car_goods_list", [](const FakeApiRequest &r) {
            const qint64 p = r.queryValue("page").toLongLong();
            return FakeApi::ok(listPage(p, 2, p == 1 ? 40 : 5));
        });
        CarGoodsListPage *page = openList();
        QVERIFY(page);
        QVERIFY(!page->isTableLayout());
        const FakeApiRequest first = env.api->requestsTo("car_goods_list").first();
        QCOMPARE(first.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(first.queryValue("count"), QStringLiteral("40"));
        QCOMPARE(first.queryValue("start_date").toLongLong(), localTime(2026, 1, 1).toSecsSinceEpoch());
        // The range includes its end, so it stops one second before the next year begins. The year
        // comes from the fixed clock.
        QCOMPARE(first.queryValue("end_date").toLongLong(), localTime(2027, 1, 1).toSecsSinceEpoch() - 1);
        QCOMPARE(page->rows().size(), 40);

        // Nothing chosen yet.
        QTest::mouseClick(page->summaryButton(), Qt::LeftButton);
        // With nothing marked, the button gives a hint and no summary page is opened.
        QCOMPARE(env.toast.shown.last(), QStringLiteral("请先选择要汇总的车货"));
        QCOMPARE(page->selectAllButton()->text(), QStringLiteral("全选"));
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        // Select-all marks the rows loaded so far and not those the server still has: 40 of 45
        // here.
        QCOMPARE(page->selectedIds().size(), 40);
        QCOMPARE(page->selectAllButton()->text(), QStringLiteral("取消全选"));

        // The footer asks for page 2 when it comes into view.
        page->cardList()->scrollToBottom();
        QVERIFY(waitPlain([&] { return page->rows().size() == 45; }));
        // The five new rows arrive unmarked, so not everything is selected any more and the button
        // offers 全选 again. The 40 marks made before are kept.
        QCOMPARE(page->selectAllButton()->text(), QStringLiteral("全选"));
        QCOMPARE(page->selectedIds().size(), 40);

        hooks(page)._handleTimeFilterChanged(TimeFilterType::month, localTime(2026, 5, 1).toSecsSinceEpoch(),
                             localTime(2026, 6, 1).toSecsSinceEpoch() - 1);
        // Checked before waiting for any reply: the marks are dropped with the filter change
        // itself, as the marked loads may not be in the new range.
        QVERIFY(page->selectedIds().isEmpty());
        // The third request after pages 1 and 2; it must start again at page 1.
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_list").size() == 3; }));
        QCOMPARE(env.api->requestsTo("car_goods_list").last().queryValue("page"), QStringLiteral("1"));
    }

    // Cards: a click on a card's mark toggles it, elsewhere opens it; Space marks the current
    // card, Enter opens it.
    void cardClicksAndKeys() {
        env.api->on("car_goods_list", FakeApi::ok(listPage(1, 1, 3)));
        // This reply describes load 100 whichever card is opened. The checks below therefore read
        // carGoodsId(), the id the page was opened with.
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(100, 1)));
        CarGoodsListPage *page = openList();
        QVERIFY(!page->isTableLayout());
        AppListView *cards = page->cardList();
        const QRect second = cards->visualRect(cards->model()->index(1, 0));
        // A point close to the card's left edge lies on the mark. The later click at the same
        // height, but in the middle of the card, opens it.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, QPoint(second.left() + 20, second.top() + 22));
        QCOMPARE(page->selectedIds(), (QSet<qint64>{101}));
        cards->setFocus(Qt::TabFocusReason);
        cards->setCurrentIndex(cards->model()->index(0, 0));
        QTest::keyClick(cards, Qt::Key_Space);
        QCOMPARE(page->selectedIds(), (QSet<qint64>{100, 101}));
        // Space must only mark; had it opened the card as well, another page would be on top.
        QCOMPARE(m_nav->topPage(), page);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, QPoint(second.center().x(), second.top() + 22));
        QVERIFY(waitPlain([&] { return dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage()) != nullptr; }));
        QCOMPARE(dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage())->carGoodsId(), qint64(101));
        // The route has to come to rest before Escape is sent, so that the key reaches a settled
        // page.
        QVERIFY(waitPlain([&] { return !m_nav->isAnimating(); }));
        QTest::keyClick(m_nav, Qt::Key_Escape);
        QVERIFY(waitPlain([&] { return m_nav->topPage() == page && !m_nav->isAnimating(); }));
        cards->setFocus(Qt::TabFocusReason);
        cards->setCurrentIndex(cards->model()->index(2, 0));
        QTest::keyClick(cards, Qt::Key_Return);
        QVERIFY(waitPlain([&] { return dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage()) != nullptr; }));
        QCOMPARE(dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage())->carGoodsId(), qint64(102));
        // Opening loads by mouse and by Enter must leave the two marks as they were.
        QCOMPARE(page->selectedIds().size(), 2);
    }

    // A list left on "全部" opens on this year again; a chosen month is kept.
    void listRangeOnReturn() {
        env.api->on("car_goods_list", FakeApi::ok(listPage(1, 1, 2)));
        CarGoodsListPage *page = openList();
        // The range "all" has no bounds, so the next request carries no start date.
        hooks(page)._handleTimeFilterChanged(TimeFilterType::all, 0, 0);
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_list").size() == 2; }));
        QVERIFY(env.api->requestsTo("car_goods_list").last().queryValue("start_date").isEmpty());
        NavigatorUtils::pop(m_nav);
        pumpEvents(400);
        openList();
        // The wait matters here: openList() may return on the loaded flag of the first visit,
        // before the new request is out.
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_list").size() == 3; }));
        QCOMPARE(env.api->requestsTo("car_goods_list").last().queryValue("start_date").toLongLong(),
                 localTime(2026, 1, 1).toSecsSinceEpoch());
        // The stored filter type has to change with the request, or the page would name one range
        // and list another.
        QCOMPARE(env.container->read(CarGoodsListProvider::timeFilterType), TimeFilterType::year);
    }

    // Table: a click in column 1 toggles the row, elsewhere opens the detail; Space marks, Enter
    // opens; a detail closing with true loads page 1 again, with false nothing.
    void tableClicksAndKeys() {
        // The size is set before the list opens, so the page starts in the table form.
        resize(QSize(1280, 720));
        env.api->on("car_goods_list", FakeApi::ok(listPage(1, 1, 3)));
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(100, 1)));
        CarGoodsListPage *page = openList();
        QVERIFY(page->isTableLayout());
        StatisticSpreadsheetView *t = page->table();
        // The table gets its rows a little after the data has loaded; clicking earlier would hit
        // no row.
        QVERIFY(waitPlain([&] { return t->arguments().itemCount == 3; }));
        pumpEvents(50);
        // Columns are counted from 0 here, so 0 is the first column, the one with the marks. Row 1
        // is the second load, id 101.
        t->clickAt(cellCentre(t, 1, 0));
        QCOMPARE(page->selectedIds(), (QSet<qint64>{101}));
        // The header of the mark column acts as select-all: the first click completes the
        // selection to three, the next one empties it.
        t->clickAt(QPointF(t->headerCellRect(0).center()));
        QCOMPARE(page->selectedIds().size(), 3);
        QCOMPARE(page->selectAllButton()->text(), QStringLiteral("取消全选"));
        t->clickAt(QPointF(t->headerCellRect(0).center()));
        QVERIFY(page->selectedIds().isEmpty());

        t->setFocus(Qt::TabFocusReason);
        // No row has been chosen by key yet, so Space acts on the first one, id 100.
        QTest::keyClick(t, Qt::Key_Space);
        QCOMPARE(page->selectedIds(), (QSet<qint64>{100}));
        QTest::keyClick(t, Qt::Key_Return);
        QVERIFY(waitPlain([&] { return dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage()) != nullptr; }));
        auto *detail = dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage());
        QCOMPARE(detail->carGoodsId(), qint64(100));
        QVERIFY(waitPlain([&] { return !m_nav->isAnimating(); }));
        // Counted before the detail closes, so that both ways of closing can be compared with the
        // same number.
        const int loads = int(env.api->requestsTo("car_goods_list").size());
        QTest::keyClick(m_nav, Qt::Key_Escape);
        QVERIFY(waitPlain([&] { return m_nav->topPage() == page; }));
        // That nothing is sent can't be waited for. This pause gives an unwanted reload the time
        // to show up before the count is compared.
        pumpEvents(100);
        QCOMPARE(env.api->requestsTo("car_goods_list").size(), loads);

        t->clickAt(cellCentre(t, 2, 3));
        QVERIFY(waitPlain([&] { return dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage()) != nullptr; }));
        QCOMPARE(dynamic_cast<CarGoodsDetailPage *>(m_nav->topPage())->carGoodsId(), qint64(102));
        QVERIFY(waitPlain([&] { return !m_nav->isAnimating(); }));
        // Closing with true is what the detail does after a change, and it costs one more list
        // request, compared with none after Escape.
        NavigatorUtils::pop(m_nav->topPage(), true);
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_list").size() == loads + 1; }));
        QCOMPARE(env.api->requestsTo("car_goods_list").last().queryValue("page"), QStringLiteral("1"));
    }

    // Nothing of the truck-load list or of a load's detail is drawn under 11 px: the row numbers,
    // the marks and 全选 of the table, the cards' marks, at the default window and the small ones.
    void textsAtLeastElevenPixels_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x500") << QSize(900, 500);
        QTest::newRow("420x800") << QSize(420, 800);
    }
    void textsAtLeastElevenPixels() {
        QFETCH(QSize, size);
        resize(size);
        // Long notes and three named costs: the table gives up width wherever it can.
        JsonValue rows = JsonValue::makeArray();
        for (int i = 0; i < 12; ++i) {
            JsonValue row = loadJson(100 + i);
            row.insert("note", "冷链车，凌晨到货，司机电话已登记，货款月底结清");
            // Three named charges on every row add metrics and text, which squeezes the columns
            // and so tempts the layout to shrink its fonts.
            for (const auto &[key, value] : {std::pair{"cg_name_1", "运费"}, {"cg_amount_1", "120"}, {"cg_name_2", "装卸费"},
                                             {"cg_amount_2", "155.5"}, {"cg_name_3", "过磅费"}, {"cg_amount_3", "191"}})
                row.insert(key, value);
            rows.append(row);
        }
        env.api->on("car_goods_list", FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", rows}}));
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(100, 12)));
        CarGoodsListPage *page = openList();
        QVERIFY(waitPlain([&] { return !page->rows().isEmpty(); }));
        // One row is marked so that the drawn mark is audited too, and not just the empty box.
        page->toggleItem(page->rows().first().id);
        pumpEvents(100);
        // The texts are collected as they are painted in the whole window, so delegate-drawn text
        // counts as well as labels. Each line that comes back is a text below the minimum and is
        // printed when the check fails.
        QStringList small = textAuditLines(paintedTexts(m_window.get()), KitMetrics::kMinTextPx, 0);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(u'\n')));
        auto *detail = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 100}});
        QVERIFY(waitPlain([&] { return detail->showsOwnDetail(); }));
        pumpEvents(100);
        small = textAuditLines(paintedTexts(m_window.get()), KitMetrics::kMinTextPx, 0);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(u'\n')));
    }

    // ---- detail ----

    void detailWithoutId() {
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"));
        QVERIFY(page);
        // Without an id there is nothing to wait for, so the page counts as showing its own detail
        // at once and sends no request.
        QVERIFY(waitPlain([&] { return page->showsOwnDetail(); }));
        pumpEvents(50);
        QCOMPARE(env.api->requestsTo("car_goods_detail").size(), 0);
        // With no load there is nothing to modify, export or head the page with. The list must say
        // "empty" and not stay in its loading state.
        QVERIFY(!page->modifyAction()->isVisible());
        QVERIFY(!page->exportButton()->isEnabled());
        QVERIFY(!page->headerCard()->isVisible());
        QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::empty);
        resize(QSize(1280, 720));
        QVERIFY(page->isTableLayout());
        QCOMPARE(page->tableTitle(), QStringLiteral("车货详情"));
    }

    // However short the window, at least three sales show under the load's header: a landscape
    // window too low for the cards under their tall header shows the table under a compact one.
    void detailShowsSeveralSales_data() {
        // The form doesn't depend on width alone: 900 x 500 gets the table, while the taller 759 x
        // 900 gets cards.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("table");
        QTest::newRow("1280 x 720") << QSize(1280, 720) << true;
        QTest::newRow("900 x 500") << QSize(900, 500) << true;
        QTest::newRow("759 x 900") << QSize(759, 900) << false;
        QTest::newRow("420 x 800") << QSize(420, 800) << false;
    }
    void detailShowsSeveralSales() {
        QFETCH(QSize, window);
        QFETCH(bool, table);
        resize(window);
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(6, 12)));
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 6}});
        // Both conditions are needed: the page must show its own load, and all twelve sales must
        // have arrived before any are counted in view.
        QVERIFY(waitPlain([&] { return page->showsOwnDetail() && page->shownDetail().sales.size() == 12; }));
        pumpEvents(50);
        QCOMPARE(page->isTableLayout(), table);
        QVERIFY(page->exportButton()->isVisible() && page->exportButton()->isEnabled());
        // Counts rows or cards according to the expected form, which has just been checked. It is
        // a lambda because the retrying check below has to count anew each time.
        const auto inView = [&] {
            return table ? recordsWhollyInView(page->table()) : recordsWhollyInView(page->cardList(), 12);
        };
        QTRY_VERIFY2(inView() >= 3, qPrintable(QString::number(inView())));
        // Back to the other form and again: the page follows the window both ways.
        resize(table ? QSize(420, 800) : QSize(1280, 720));
        QTRY_COMPARE(page->isTableLayout(), !table);
        resize(window);
        QTRY_COMPARE(page->isTableLayout(), table);
    }

    // The load's money in its header is written as the sales' money under it ("¥750"), in the
    // table's header card and in the cards' header alike.
    void detailHeaderMoneyReadsLikeTheSales_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("table") << QSize(1280, 720);
        QTest::newRow("cards") << QSize(420, 800);
    }
    void detailHeaderMoneyReadsLikeTheSales() {
        QFETCH(QSize, window);
        resize(window);
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(6, 2)));
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 6}});
        QVERIFY(waitPlain([&] { return page->showsOwnDetail() && !page->shownDetail().sales.isEmpty(); }));
        const SaleItem sale = page->shownDetail().sales.first();
        // Sets the pattern for the header: column 6 of a sale with 25 due reads ¥25, with the sign
        // and without decimals.
        QCOMPARE(StatisticSaleItemTableConfig::buildCell(sale, 0, 6).text, QStringLiteral("¥25"));
        const QStringList money{QStringLiteral("¥180"), QStringLiteral("¥100"), QStringLiteral("¥80")};
        // The two forms have different headers. In the table form the amounts are looked for among
        // all texts of the card; in the card form the whole list must match, order included.
        if (page->isTableLayout()) {
            QStringList shown;
            for (const KitText *t : page->tabletHeaderCard()->findChildren<KitText *>())
                shown << t->text();
            for (const QString &m : money)
                QVERIFY2(shown.contains(m), qPrintable(shown.join(u'|')));
        } else {
            QStringList amounts;
            for (const CarGoodsHeaderCard::Amount &a : page->headerCard()->texts().amounts)
                amounts << a.value;
            QCOMPARE(amounts, money);
        }
    }

    // Awaiting its own reply, the page shows nothing of the load the holder held before.
    void detailShowsOnlyItsOwnLoad() {
        // The reply carries the id that was asked for, so loads 5 and 6 can be told apart in the
        // shared state.
        env.api->on("car_goods_detail", [](const FakeApiRequest &r) {
            return FakeApi::ok(detailJson(r.queryValue("car_goods_id").toLongLong(), 2));
        });
        // Puts load 5 into the holder before the page for load 6 exists; this is the old content
        // that must not show through.
        QVERIFY(waitTask(env.container->notifier(CarGoodsListProvider::detailState).fetchDetail(5)));
        // A held request is still recorded, so it can be counted while its reply is kept back. The
        // two counted below are load 5 and load 6.
        env.api->hold("car_goods_detail");
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 6}});
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_detail").size() == 2; }));
        // Load 5 is in the holder at this moment. The page must look as if nothing had arrived:
        // loading, with no header and no actions.
        QVERIFY(!page->showsOwnDetail());
        QVERIFY(!page->modifyAction()->isVisible());
        QVERIFY(!page->exportButton()->isEnabled());
        QVERIFY(!page->headerCard()->isVisible());
        QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::loading);
        env.api->release("car_goods_detail");
        QVERIFY(waitPlain([&] { return page->showsOwnDetail(); }));
        QCOMPARE(page->shownDetail().item.id, qint64(6));
        QVERIFY(page->modifyAction()->isVisible());
        QVERIFY(page->exportButton()->isEnabled());
        QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::list);
    }

    void detailFailure_data() {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server text") << "车货不存在" << "车货不存在";
        QTest::newRow("fallback") << "" << "获取车货详情失败";
    }
    void detailFailure() {
        QFETCH(QString, msg);
        // An empty message stands for a reply with an error code and no text, for which the page
        // has its own wording. Otherwise the server's text is shown unchanged.
        env.api->on("car_goods_detail", msg.isEmpty() ? FakeApi::text(200, "{\"code\":500}") : FakeApi::error(100300, msg));
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 6}});
        QVERIFY(waitPlain([&] { return !env.toast.shown.isEmpty(); }));
        QTEST(env.toast.shown.last(), "shown");
        QVERIFY(!page->exportButton()->isEnabled());
    }

    // Back (Esc) pops with the changed flag: false untouched, true after the load was modified.
    void detailBackGivesChangedFlag() {
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(7, 1)));
        env.api->on("modify_car_goods", FakeApi::ok(loadJson(7)));
        // Starts with a value the page doesn't return, so "not called yet" can be told from a real
        // false.
        QVariant result = QStringLiteral("none");
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 7}},
                                              [&](const QVariant &r) { result = r; });
        QVERIFY(waitPlain([&] { return page->showsOwnDetail(); }));
        QTest::keyClick(m_nav, Qt::Key_Escape);
        QVERIFY(waitPlain([&] { return result != QVariant(QStringLiteral("none")); }));
        QCOMPARE(result, QVariant(false));

        // Lets the first detail page finish leaving before the same path is opened again.
        pumpEvents(400);
        result = QStringLiteral("none");
        page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 7}},
                                        [&](const QVariant &r) { result = r; });
        QVERIFY(waitPlain([&] { return page->showsOwnDetail(); }));
        page->modifyAction()->click();
        QVERIFY(waitPlain([&] { return dynamic_cast<TruckLoadFormPage *>(m_nav->topPage()) != nullptr; }));
        auto *modify = dynamic_cast<TruckLoadFormPage *>(m_nav->topPage());
        QVERIFY(waitPlain([&] { return !m_nav->isAnimating(); }));
        // Counted before saving, so that the reload caused by the change can be seen as exactly
        // one more request.
        const int loads = int(env.api->requestsTo("car_goods_detail").size());
        hooks(modify)._onSave();
        QVERIFY(waitPlain([&] { return m_nav->topPage() == page; }));
        QCOMPARE(env.toast.shown.last(), QStringLiteral("修改成功"));
        // After the save the detail fetches its load again, since the stored values may differ
        // from those it shows.
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_detail").size() == loads + 1; }));
        QVERIFY(page->isChanged());
        QVERIFY(waitPlain([&] { return !m_nav->isAnimating(); }));
        // The back button is used here and Escape above; both ways must hand back the flag.
        page->appBar()->backButton()->click();
        QVERIFY(waitPlain([&] { return result != QVariant(QStringLiteral("none")); }));
        QCOMPARE(result, QVariant(true));
    }

    // The workbook of a buyer account, saved where the user chose and read back; a cancel says
    // nothing.
    void exportWorkbook() {
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(8, 2)));
        auto *page = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 8}});
        QVERIFY(waitPlain([&] { return page->exportButton()->isEnabled(); }));
        // The folder is removed with its content when the test ends.
        QTemporaryDir chosen;
        m_selector.answer = chosen.filePath(QStringLiteral("导出.xlsx"));
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        QVERIFY(waitPlain([&] { return env.toast.shown.contains(QStringLiteral("Excel 已保存")); }));
        QCOMPARE(m_selector.suggested, QStringList{QStringLiteral("车货详情.xlsx")});
        // The loading overlay is counted. It must be back at 0 after each outcome, or it would
        // keep covering the window.
        QCOMPARE(other_utils::loadingCount(), 0);
        QFile f(m_selector.answer);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const XlsxSheet sheet = XlsxSheet::read(f.readAll());
        // The joined text is searched here because the label shares its cell with an amount. For
        // row 5 the list itself is searched, so 卖家 must be a whole cell, the column title a buyer
        // sees.
        QVERIFY2(sheet.row(3).join(u'|').contains(QStringLiteral("应付 ")), qPrintable(sheet.row(3).join(u'|')));
        QVERIFY(sheet.row(3).join(u'|').contains(QStringLiteral("已付 ")));
        QVERIFY2(sheet.row(5).contains(QStringLiteral("卖家")), qPrintable(sheet.row(5).join(u'|')));

        // Emptied first, so that any toast left at the end must come from the cancelled export.
        env.toast.shown.clear();
        m_selector.answer.clear();
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        // Shows that the dialog was really asked a second time; without this the silent result
        // could also mean that nothing had started.
        QVERIFY(waitPlain([&] { return m_selector.suggested.size() == 2; }));
        pumpEvents(100);
        QVERIFY(env.toast.shown.isEmpty());
        QCOMPARE(other_utils::loadingCount(), 0);

        // A place that cannot be written: the fallback text, nothing saved.
        m_selector.answer = chosen.filePath(QStringLiteral("no/such/folder/导出.xlsx"));
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        QVERIFY(waitPlain([&] { return !env.toast.shown.isEmpty(); }));
        // The whole list is compared, so a success message beside the error would fail the test.
        QCOMPARE(env.toast.shown, QStringList{QStringLiteral("导出Excel失败")});
        QCOMPARE(other_utils::loadingCount(), 0);

        // Closed by the time the workbook is built (the page still slides out): no dialog, the
        // overlay gone.
        QPointer<CarGoodsDetailPage> leaving(page);
        NavigatorUtils::pop(page, false);
        // The page must still exist here, in the middle of its slide, or the export below would be
        // called on nothing.
        QVERIFY(leaving);
        (void)hooks(leaving)._exportExcel();
        pumpEvents(500);
        // Still three, from the saved, the cancelled and the failed export. The one started on the
        // leaving page must not ask for a file.
        QCOMPARE(m_selector.suggested.size(), 3);
        QCOMPARE(other_utils::loadingCount(), 0);
    }

    // ---- modify ----

    void modifyForm() {
        // The load names slots 1 and 3, and the book names slot 2. That covers a charge with an
        // amount, one stored as 0, one known to the book alone and, from slot 4 on, none at all.
        CarGoodsItem item = charged(load(9, "10.50", "0"), {{1, "运费"}, {3, "装卸"}}, {"12.50", "0"});
        item.note = QStringLiteral("旧");
        auto *page = open<TruckLoadFormPage>(QStringLiteral("/car_goods_modify_page"), QVariantMap{{"item", QVariant::fromValue(item)}});
        QVERIFY(page);
        // Trailing zeros go, but a stored 0 stays visible for pieces and weight. In a charge field
        // it is shown as empty.
        QCOMPARE(page->countField()->text(), QStringLiteral("10.5"));
        QCOMPARE(page->weightField()->text(), QStringLiteral("0"));
        QCOMPARE(page->costField(1)->text(), QStringLiteral("12.5"));
        QCOMPARE(page->costField(3)->text(), QString());  // stored "0" shows empty
        QVERIFY(!page->costField(2)->isHidden());          // named by the book only
        QCOMPARE(page->costField(2)->label(), QStringLiteral("运费"));
        QVERIFY(page->costField(4)->isHidden());
        QCOMPARE(page->hintText(), QStringLiteral("点击保存后，买货信息才会存入系统"));

        // A third decimal or a value above 1000000 is refused.
        QLineEdit *count = page->countField()->lineEdit();
        count->setFocus();
        count->selectAll();
        typeText(count, QStringLiteral("1.234"));
        // Each key is judged alone, so the accepted part stays: the 4 is refused and 1.23 remains.
        // In the same way the seventh digit of 1000001 would pass the limit, which leaves 100000.
        QCOMPARE(count->text(), QStringLiteral("1.23"));
        count->selectAll();
        typeText(count, QStringLiteral("1000001"));
        QCOMPARE(count->text(), QStringLiteral("100000"));
        count->selectAll();
        typeText(count, QStringLiteral("11"));
        // The trailing point is set directly in the field; the request must carry plain 12.
        page->costField(1)->lineEdit()->setText(QStringLiteral("12."));

        // The reply is kept back so that the form can be examined while its save is under way.
        env.api->hold("modify_car_goods");
        env.api->on("modify_car_goods", FakeApi::error(100200, QString()));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(!page->saveButton()->isEnabled());
        // Calls the save past the disabled button. The form itself must refuse it while the first
        // request is pending, so exactly one is counted below.
        hooks(page)._onSave();
        QVERIFY(env.api->waitForRequests(1));
        pumpEvents(50);
        QCOMPARE(env.api->requestsTo("modify_car_goods").size(), 1);
        const JsonValue body = env.api->requestsTo("modify_car_goods").first().json();
        // Charges are sent for the named slots alone, so there are no keys for slots 4 to 6. The
        // order of the keys is checked as well.
        QCOMPARE(body.keys(), (QStringList{"car_goods_id", "count", "weight", "category", "note", "date", "cg_name_1",
                                           "cg_amount_1", "cg_name_2", "cg_amount_2", "cg_name_3", "cg_amount_3"}));
        QCOMPARE(body.value("count").toText(), QStringLiteral("11"));
        QCOMPARE(body.value("cg_amount_1").toText(), QStringLiteral("12"));
        QCOMPARE(body.value("cg_name_2").toText(), QStringLiteral("运费"));
        // The field was left empty, yet its charge has a name, so it is sent as 0 and not left
        // out.
        QCOMPARE(body.value("cg_amount_2").toText(), QStringLiteral("0"));
        QCOMPARE(body.value("date").toInt(), item.date);  // the stored seconds, untouched
        env.api->release("modify_car_goods");
        // A failed save must leave the form open and ready for another try. The error came without
        // a text, so the form's own message appears.
        QVERIFY(waitPlain([&] { return page->saveButton()->isEnabled(); }));
        QCOMPARE(env.toast.shown.last(), QStringLiteral("修改车货失败"));

        // Sent again after the error; success pops with true.
        env.api->on("modify_car_goods", FakeApi::ok(loadJson(9)));
        QVariant result;
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(waitPlain([&] { return env.toast.shown.last() == QStringLiteral("修改成功"); }));
        // One failed and one successful request; the held click and the direct call above added
        // nothing.
        QCOMPARE(env.api->requestsTo("modify_car_goods").size(), 2);
        // After a successful save the form closes itself.
        QVERIFY(waitPlain([&] { return dynamic_cast<TruckLoadFormPage *>(m_nav->topPage()) == nullptr; }));
    }

    void modifyWithoutLoadSendsNothing() {
        auto *page = open<TruckLoadFormPage>(QStringLiteral("/car_goods_modify_page"));
        QCOMPARE(page->countField()->text(), QStringLiteral("0"));
        // With no load given, the date field falls back to the day of the fixed clock.
        QCOMPARE(page->dateField()->text(), QStringLiteral("2026-05-20"));
        hooks(page)._onSave();
        pumpEvents(100);
        // Counts requests of every kind: the form has no load id, so saving must not reach the
        // server at all.
        QCOMPARE(env.api->requestCount(), 0);
    }

    // A wide window rebuilds the edit form with a wider label column, a narrow one back; what was
    // typed stays.
    void modifyFollowsTheWidth() {
        const CarGoodsItem item = charged(load(9), {{1, "运费"}});
        auto *page = open<TruckLoadFormPage>(QStringLiteral("/car_goods_modify_page"), QVariantMap{{"item", QVariant::fromValue(item)}});
        QVERIFY(page);
        QVERIFY(!page->isWide());
        // The edit form opens with the caret in the pieces; the stored value is not selected.
        QTRY_COMPARE(QApplication::focusWidget(), page->countField()->editor());
        QVERIFY(!page->countField()->lineEdit()->hasSelectedText());
        // This value and the focus are set in the narrow form, and both must survive the rebuilds
        // that follow.
        page->costField(1)->lineEdit()->setText(QStringLiteral("30"));
        page->costField(1)->lineEdit()->setFocus();
        // The box's left edge in the narrow form is the measure for both widths: it must lie
        // further right when wide and not after going back.
        const int narrowLeft = page->countField()->boxRect().left();
        for (int width : {1280, 759}) {
            resize(QSize(width, 900));
            // The expected form is taken from the page's own limit, so this loop needs no second
            // copy of that number.
            const bool wide = width >= TruckLoadFormPage::kWideWidth;
            QTRY_COMPARE(page->isWide(), wide);
            QTRY_COMPARE(page->countField()->boxRect().left() > narrowLeft, wide);
            // The label column is as wide for charges as for pieces, so the boxes of both stay in
            // one line.
            QCOMPARE(page->costField(1)->boxRect().left(), page->countField()->boxRect().left());
            QCOMPARE(page->costField(1)->text(), QStringLiteral("30"));
            // The field being typed in keeps the keyboard through the rebuild.
            QTRY_COMPARE(QApplication::focusWidget(), page->costField(1)->editor());
        }
        // The rebuilt form still saves on Ctrl+S: the page's keys are set up once, not per build.
        env.api->on("modify_car_goods", FakeApi::ok(loadJson(9)));
        page->countField()->lineEdit()->setFocus();
        QTest::keyClick(page->countField()->lineEdit(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(env.api->waitForRequests(1));
        // Two rebuilds have happened by now, and the shortcut must still send exactly one request.
        QCOMPARE(env.api->requestsTo("modify_car_goods").size(), 1);
        QCOMPARE(env.api->requestsTo("modify_car_goods").first().json().value("cg_amount_1").toText(), QStringLiteral("30"));
    }

    // Left while the change is on its way: its success still reloads the list under the pages
    // and the load shown, though no page hears of it.
    void lateModifySuccessReloadsTheList() {
        QString pieces = QStringLiteral("10");
        // The handler holds a reference to the local text, so assigning to it later changes what
        // the next list request gets.
        env.api->on("car_goods_list", [&pieces](const FakeApiRequest &) {
            JsonValue row = loadJson(100);
            row.insert("count", pieces);
            JsonValue data = JsonValue::makeArray();
            data.append(row);
            return FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", data}});
        });
        env.api->on("car_goods_detail", FakeApi::ok(detailJson(100, 1)));
        CarGoodsListPage *list = openList();
        QVERIFY(list);
        QCOMPARE(list->rows().first().count, QStringLiteral("10"));
        auto *detail = open<CarGoodsDetailPage>(QStringLiteral("/car_goods_detail_page"), QVariantMap{{"carGoodsId", 100}});
        QVERIFY(waitPlain([&] { return detail->showsOwnDetail(); }));
        detail->modifyAction()->click();
        QVERIFY(waitPlain([&] { return dynamic_cast<TruckLoadFormPage *>(m_nav->topPage()) != nullptr; }));
        auto *modify = dynamic_cast<TruckLoadFormPage *>(m_nav->topPage());
        QVERIFY(waitPlain([&] { return !m_nav->isAnimating(); }));
        modify->countField()->lineEdit()->setText(QStringLiteral("12"));
        env.api->on("modify_car_goods", FakeApi::ok(loadJson(100)));
        env.api->hold("modify_car_goods");
        hooks(modify)._onSave();
        // The request must have reached the server before the form is left; otherwise this would
        // test a save that never started.
        QVERIFY(env.api->waitForHeld("modify_car_goods"));
        NavigatorUtils::pop(m_nav);
        QVERIFY(waitPlain([&] { return m_nav->topPage() == detail && !m_nav->isAnimating(); }));
        // Taken after the form has gone and before the reply is let through, so the increase is
        // due to the late success.
        const int lists = int(env.api->requestsTo("car_goods_list").size());
        const int details = int(env.api->requestsTo("car_goods_detail").size());
        // Changed before the release, because the reload follows the reply at once and must
        // already find 12.
        pieces = QStringLiteral("12");
        env.api->release("modify_car_goods");
        // The list lies under the detail page and isn't on top, yet its rows must change.
        QVERIFY(waitPlain([&] { return list->rows().first().count == QStringLiteral("12"); }));
        QCOMPARE(env.api->requestsTo("car_goods_list").size(), lists + 1);
        QVERIFY(waitPlain([&] { return env.api->requestsTo("car_goods_detail").size() == details + 1; }));
    }

    // A stored date the calendar cannot show goes back as it was stored, not as a made-up day;
    // a load without a date is dated now.
    void modifySendsTheStoredDateBack_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("sent");
        const qint64 now = localTime(2026, 5, 20, 10).toSecsSinceEpoch();
        // The field shows just the day, but 08:30:17 must come back to the second: an untouched
        // date isn't rebuilt from the text shown.
        QTest::newRow("ordinary") << localTime(2026, 5, 2, 8, 30, 17).toSecsSinceEpoch() << "2026-05-02"
                                  << localTime(2026, 5, 2, 8, 30, 17).toSecsSinceEpoch();
        // As seconds, this lies tens of millions of years ahead. The field stays empty, and the
        // number must still return exactly, without a detour through a date.
        QTest::newRow("microseconds") << qint64(1'000'000'000'000'000LL) << "" << qint64(1'000'000'000'000'000LL);
        QTest::newRow("1e18") << qint64(1'000'000'000'000'000'000LL) << "" << qint64(1'000'000'000'000'000'000LL);
        // Zero and negative values count as no date. The field shows the current day, and the
        // current time is sent.
        QTest::newRow("none") << qint64(0) << "2026-05-20" << now;
        QTest::newRow("negative") << qint64(-5) << "2026-05-20" << now;
    }
    void modifySendsTheStoredDateBack() {
        QFETCH(qint64, stored);
        CarGoodsItem item = load(9, "10", "0");
        item.date = stored;
        env.api->on("modify_car_goods", FakeApi::ok(loadJson(9)));
        auto *page = open<TruckLoadFormPage>(QStringLiteral("/car_goods_modify_page"), QVariantMap{{"item", QVariant::fromValue(item)}});
        QVERIFY(page);
        QTEST(page->dateField()->text(), "shown");
        hooks(page)._onSave();
        QVERIFY(env.api->waitForRequests(1));
        // The number is compared in full as a 64-bit integer; for 1e18, rounding on the way would
        // show.
        QTEST(env.api->requestsTo("modify_car_goods").first().json().value("date").toInt(), "sent");
    }

    // ---- share ----

    void shareWithoutArgument() {
        auto *page = open<CarGoodsShareView>(QStringLiteral("/car_goods_share_page"));
        QVERIFY(page);
        // Without sales there is still one row, with its notice in the fourth cell, the column
        // 记账明细. All eight cells are filled, so the row fits the header.
        const QList<CarGoodsShareView::Row> rows = CarGoodsShareView::rows(CarGoodsDetailInfo::defaultInfo());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].cells, (QStringList{"", "", "", "暂无明细", "", "", "", ""}));
        QCOMPARE(CarGoodsShareView::settleLine(CarGoodsItem::empty()), QStringLiteral("扎帐日期：    扎帐人："));
        // The window's width up to the document's own.
        QTRY_VERIFY(page->sheet()->width() > 0);
        QVERIFY(page->sheet()->width() <= page->scrollArea()->viewport()->width());
        resize(QSize(1400, 800));
        // The sheet stops growing at its natural width: 828 for the columns and one padding on
        // each side.
        QTRY_COMPARE(page->sheet()->width(), page->sheet()->naturalWidth());
        QCOMPARE(page->sheet()->naturalWidth(), 828 + 2 * ShareDocument::kPad);
        // The signed-in buyer decides the wording: 卖家, 应付 and 已付.
        QCOMPARE(CarGoodsShareView::headerTitles(env.container->read(UserProviders::userInfo)),
                 (QStringList{"序号", "货品", "卖家", "记账明细", "日期", "应付", "已付", "欠"}));
        // Two sales for the edge cases: a quick entry with no date and a debt that is no number,
        // and a sale that owes a single cent.
        CarGoodsDetailInfo detail;
        SaleItem quick;
        quick.type = 2;
        quick.debt = QStringLiteral("abc");
        SaleItem owing;
        owing.debt = QStringLiteral("0.01");
        owing.sale_date = localTime(2026, 3, 4, 8).toSecsSinceEpoch();
        detail.sales = {quick, owing};
        const QList<CarGoodsShareView::Row> shown = CarGoodsShareView::rows(detail);
        QCOMPARE(shown[0].cells[3], QStringLiteral("快速记账"));
        QCOMPARE(shown[0].cells[4], QStringLiteral("-"));
        // Text that isn't a number counts as no debt, so nothing is highlighted, while 0.01 is
        // enough. Dates are written without leading zeros: 3-4.
        QVERIFY(!shown[0].debtHighlight);
        QCOMPARE(shown[1].cells[4], QStringLiteral("3-4"));
        QVERIFY(shown[1].debtHighlight);
    }

    // At 420 wide the load's sales become blocks of title and value, as the statement's do,
    // rather than an eight-column table with 记账明细 over many lines; wide again, a table again.
    void shareNarrowForm() {
        resize(QSize(420, 800));
        CarGoodsDetailInfo detail = CarGoodsDetailInfo::fromJson(detailJson(9, 3));
        // Long names and a full count, weight and price make 记账明细 wide, so that an eight-column
        // table can't fit well at 420.
        for (SaleItem &sale : detail.sales) {
            sale.goods_name = QStringLiteral("红富士苹果");
            sale.buyer_name = QStringLiteral("王五水果行");
            sale.count = QStringLiteral("12");
            sale.unit_name = QStringLiteral("件");
            sale.weight = QStringLiteral("300");
            sale.unit = QStringLiteral("2.5");
            sale.total_amount = QStringLiteral("750");
        }
        auto *page = open<CarGoodsShareView>(QStringLiteral("/car_goods_share_page"),
                                             QVariantMap{{"detail", QVariant::fromValue(detail)}});
        QVERIFY(page);
        ShareDocument *doc = page->sheet();
        // Waits for a real width first, since the geometry means nothing before the sheet has been
        // laid out.
        QTRY_VERIFY(doc->width() > 0 && doc->tableGeometry().stacked);
        // In the stacked form one height belongs to a whole sale and not to each of its lines.
        QCOMPARE(doc->tableGeometry().rowHeights.size(), 3);
        const auto pairs = ShareDocument::blockPairs(doc->table(), 1);
        QStringList titles;
        for (const auto &[title, text] : pairs)
            titles << title;
        // Seven titles and not eight: the running number 序号 isn't one of the pairs. Row 1 is the
        // second sale, hence sales[1] below.
        QCOMPARE(titles, (QStringList{"货品", "卖家", "记账明细", "日期", "应付", "已付", "欠"}));
        QCOMPARE(pairs[2].second, detail.sales[1].totalAmountStr());
        QCOMPARE(pairs[6].second, QStringLiteral("20"));
        // Goes to wide and back, so the form is shown to follow the window and not to be fixed
        // when the page opens.
        resize(QSize(1280, 720));
        QTRY_VERIFY(!doc->tableGeometry().stacked);
        resize(QSize(420, 800));
        QTRY_VERIFY(doc->tableGeometry().stacked);
    }
};

// The moc include below is needed because the Q_OBJECT classes, the fake selector among them, are
// defined in this source file.
QTEST_MAIN(TestTruckPages)
#include "tst_truck_pages.moc"
