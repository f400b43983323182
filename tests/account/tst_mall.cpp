/*
 * Checks the account mall from reading its JSON up to its pages, against a fake server and a real
 * window. init() signs in a sample user and book and rebuilds the routes; a test then sets the
 * replies it needs on env.api before it starts a load or opens a page. Model tests feed inline
 * JSON to the parsing functions. Holder tests wait for a task from mall(), then read state(), the
 * toasts and the recorded requests. Page tests call openWindow(), then push(), and read the page's
 * own accessors; both helpers share m_window and m_nav, which cleanup() takes down before the
 * environment.
 */
#include <QtTest/QTest>

#include <QPointer>

#include <memory>

#include "common/book_providers.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "provider/kit_services.h"
#include "provider/paged_list_binding.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/mall_cards.h"
#include "settings/mall_order_list_page.h"
#include "settings/mall_page.h"
#include "settings/mall_product_detail_page.h"
#include "settings/mall_provider.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_inline_field.h"
#include "support/net_fixture.h"
#include "support/samples.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/card_grid_list.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"

namespace {

// The price is a JsonValue and not a double, so that a row can carry a number (399) or a string
// ("12.5"), both of which the reading has to accept.
JsonValue product(qint64 id, const QString &name, const JsonValue &price, const QString &priceDesc = {},
                  int needAddr = 0) {
    return JsonValue{{"name", name},       {"id", id}, {"price", price}, {"price_desc", priceDesc},
                     {"desc", "说明"}, {"need_addr", needAddr}};
}

// The order of these rows matters to the page tests: index 1 is "打印纸", which openProduct(1) must
// open, and index 2 is "短信套餐", which two presses of Right must reach. The size of 4 is checked as
// well, so a new row means changing those tests.
JsonValue products() {
    return JsonValue(JsonValue::Array{product(100, "收银打印机", 399, "", 1), product(101, "打印纸", "12.5"),
                                      product(102, "短信套餐", 30, "30元/500条"), product(7, "会员", 99.999)});
}

MallOrder order(const JsonValue &json) { return MallOrder::fromJson(json); }

}  // namespace

// The mall: its models read leniently, the holder (the newer request wins, every outcome ends
// the loading flag, the account's replies only), the product grid, the detail and the orders.
class TestMall : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    // Owns the window for one test. m_nav only watches the navigator, and as a QPointer it reads
    // null instead of dangling once that object is deleted.
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;

    MallStateNotifier &mall() { return env.container->notifier(MallProvider::mallState); }
    // Returns a copy, so a value kept across a load would be stale. The tests therefore call
    // state() again for each check.
    MallState state() { return env.container->read(MallProvider::mallState); }

    // Must run before push(), which needs m_nav. It waits until the window is exposed, so that the
    // sizes and visibility read later come from a window that is really shown.
    void openWindow(QSize size) {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), size, nullptr, QStringLiteral("/home"));
        // Makes this test's navigator the one that the shared NavigatorProvider hands out. The
        // provider is a singleton that outlives the window, so each new window has to attach its
        // own.
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Opens a route and returns only when the page animation has ended or the wait has run out.
    // The cast gives null when the top page is not a P, for example when the route opened nothing,
    // so callers check the result before using it.
    template <class P>
    P *push(const QString &path, const QVariant &args = {}) {
        NavigatorUtils::push(m_nav, path, {.arguments = args});
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        return qobject_cast<P *>(m_nav->topPage());
    }
    BaseDialog *dialog() { return topDialog(m_window.get()); }

private Q_SLOTS:
    // Runs once, before the first init(), so the services are in place for every test.
    void initTestCase() { KitServices::install(); }
    void init() {
        env.setUp();
        // init() runs before every test and every data row, so the route table is emptied before
        // it is filled again.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        env.container->notifier(UserProviders::userInfo).loginSuccess(samples::user());
        env.container->notifier(BookProviders::bookInfo).onSuccess(samples::book());
    }
    void cleanup() {
        // The order counts: layers settle while the window still exists, then the window and its
        // pages go, and only then the environment whose container those pages read. In a test that
        // opened no window the pointer passed here is null.
        settleLayers(m_window.get());
        m_window.reset();
        env.tearDown();
    }

    // ---- models ----

    void productReading() {
        // Id, price and address flag all arrive as strings here and must still come out as 102,
        // 8.5 and true. A missing name reads as an empty string, and an empty object equals a
        // default product, so no field is required.
        const MallProduct p = MallProduct::fromJson(JsonValue{{"id", "102"}, {"price", "8.5"}, {"need_addr", "1"}});
        QCOMPARE(p.id, 102);
        QCOMPARE(p.price, 8.5);
        QVERIFY(p.needsAddress());
        QCOMPARE(p.name, QString());
        QCOMPARE(MallProduct::fromJson(JsonValue::makeObject()), MallProduct{});
    }

    void priceText_data() {
        QTest::addColumn<JsonValue>("price");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("text");
        // A whole price shows no decimals, a fraction keeps just the digits it has, and thousands
        // get no separator: 12345.6 gives "¥12345.6".
        QTest::newRow("whole") << JsonValue(399) << "" << "¥399";
        QTest::newRow("cents") << JsonValue("12.5") << "" << "¥12.5";
        QTest::newRow("thousands") << JsonValue(12345.6) << "" << "¥12345.6";
        // A non-empty price_desc replaces the whole text, currency sign included; the price of 30
        // is not shown beside it.
        QTest::newRow("server words win") << JsonValue(30) << "30元/500条" << "30元/500条";
    }
    void priceText() {
        QFETCH(JsonValue, price);
        QFETCH(QString, desc);
        QFETCH(QString, text);
        // Goes through product() and fromJson(), so the text is built from parsed fields, as it is
        // for a server row.
        QCOMPARE(MallProduct::fromJson(product(1, "x", price, desc)).priceText(), text);
    }

    // SMS products: id 102 whatever its name, or "短信" in the name; the filter keeps order.
    void smsProducts() {
        QList<MallProduct> all;
        const JsonValue rows = products();
        for (const JsonValue &p : rows.toArray())
            all << MallProduct::fromJson(p);
        // Matches by name only, since its id is 9. The next row matches by id only, and "短信套餐"
        // from products() matches both ways, so each half of the rule is tried alone.
        all << MallProduct::fromJson(product(9, "行业短信包", 10));
        all << MallProduct::fromJson(product(102, "通知包", 10));
        // Without the filter all six products come back, equal and in the same order.
        QCOMPARE(mall_provider::visibleMallProducts(all, false), all);
        QStringList names;
        for (const MallProduct &p : mall_provider::visibleMallProducts(all, true))
            names << p.name;
        // Three of the six stay, in the order they had in the full list: the filter does not sort
        // or group them by the reason they matched.
        QCOMPARE(names, (QStringList{"短信套餐", "行业短信包", "通知包"}));
    }

    void orderStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("paid");
        QTest::newRow("1") << 1 << "已支付" << true;
        // A known status that is not paid. It still has a colour, unlike the unknown 9, so having
        // a colour says nothing about payment.
        QTest::newRow("2") << 2 << "支付失败" << false;
        QTest::newRow("3") << 3 << "待发货" << true;
        QTest::newRow("4") << 4 << "已发货" << true;
        // A code outside 1 to 4 falls back to a label, counts as unpaid and has no colour.
        QTest::newRow("9") << 9 << "状态未知" << false;
    }
    void orderStatus() {
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(bool, paid);
        QCOMPARE(MallOrder::statusLabel(status), label);
        QCOMPARE(MallOrder::isPaidStatus(status), paid);
        // The colour is optional, and callers must handle its absence: 1 to 4 have one, 9 does
        // not.
        QCOMPARE(MallOrder::statusColor(status).has_value(), status != 9);
    }

    // "订单号" always, "-" for an order without one (a failed payment); the delivery rows only
    // with text; no parcel row for "0".
    void orderRows_data() {
        QTest::addColumn<JsonValue>("json");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("number");
        // Two kinds of "nothing": an empty order number still gets its row, shown as "-", while a
        // parcel number of "0" gets no row at all.
        QTest::newRow("bare") << JsonValue{{"out_trade_no", ""}, {"express_number", "0"}} << QStringList{"订单号"} << "-";
        QTest::newRow("blank number") << JsonValue{{"out_trade_no", "  "}} << QStringList{"订单号"} << "-";
        // Blank means blank after trimming: three spaces as the address and one as the parcel
        // number add no rows, while the name beside them does.
        QTest::newRow("blank address")
            << JsonValue{{"out_trade_no", "A1"}, {"recv_name", "张三"}, {"recv_addr", "   "}, {"express_number", " "}}
            << QStringList{"订单号", "收货人"} << "A1";
        QTest::newRow("shipped")
            << JsonValue{{"out_trade_no", "A2"},      {"recv_name", "张三"},       {"recv_mobile", "13800000000"},
                         {"recv_addr", "北京路 1 号"}, {"express_number", "SF123"}}
            << QStringList{"订单号", "收货人", "手机号", "收货地址", "快递单号"} << "A2";
    }
    void orderRows() {
        QFETCH(JsonValue, json);
        QFETCH(QStringList, labels);
        const auto rows = MallCards::orderRows(order(json));
        QStringList got;
        for (const auto &row : rows)
            got << row.first;
        // The labels are compared first. No data row expects an empty list, so a wrong empty
        // result stops here and first() below is not called on it.
        QCOMPARE(got, labels);
        QTEST(rows.first().second, "number");
    }

    // ---- the holder ----

    // Orders: page 1, 50 of them; a failure keeps the earlier list, ends loading, toasts.
    void ordersRequestAndFailure() {
        env.api->on("order_list", FakeApi::ok(JsonValue(JsonValue::Array{JsonValue{{"name", "打印纸"}}})));
        QVERIFY(waitTask(mall().fetchOrders()));
        // Read from the recorded requests, so the method and the paging values are those that were
        // really sent, not those the holder meant to send.
        const FakeApiRequest sent = env.api->requestsTo("order_list").first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(sent.queryValue("count"), QStringLiteral("50"));
        QCOMPARE(state().orders.size(), 1);
        // The two flags are separate: "loaded" says that a load has ended, "loading" that one is
        // running. A page needs both to tell a first load from an empty list.
        QVERIFY(state().ordersLoaded && !state().ordersLoading);

        // Setting the same path again replaces the earlier reply, so the second fetch fails while
        // the first list is still held.
        env.api->on("order_list", FakeApi::error(500, "服务器繁忙"));
        QVERIFY(!waitTask(mall().fetchOrders()));
        QCOMPARE(state().orders.size(), 1);
        QVERIFY(!state().ordersLoading);
        QCOMPARE(env.toast.shown, QStringList{"服务器繁忙"});
    }

    // A first failed load ends loaded and empty; unreadable data ends the spinner too.
    void failuresEndLoading_data() {
        QTest::addColumn<int>("kind");  // 0 server error, 1 not a list, 2 dropped connection
        QTest::newRow("server") << 0;
        QTest::newRow("unreadable") << 1;
        QTest::newRow("transport") << 2;
    }
    void failuresEndLoading() {
        QFETCH(int, kind);
        // Kind 1 is a successful reply whose data is an object where a list is expected. It has to
        // end like a failure, not like an empty mall.
        env.api->on("product_list", kind == 0   ? FakeApi::error(40001, "商城维护中")
                                    : kind == 1 ? FakeApi::ok(JsonValue{{"rows", 1}})
                                                : FakeApi::dropConnection());
        QVERIFY(!waitTask(mall().fetchProducts()));
        QVERIFY(!state().productsLoading);
        QVERIFY(state().productsLoaded);
        QVERIFY(state().products.isEmpty());
        // One toast per failure, and it must have text. The wording is left open because the three
        // kinds need not say the same thing.
        QCOMPARE(env.toast.shown.size(), 1);
        QVERIFY(!env.toast.shown.first().isEmpty());
    }

    // Of two overlapping loads the newer one counts, whichever reply comes last.
    void newerRequestWins() {
        // The server copies its handler for each request: the count lives outside.
        auto n = std::make_shared<int>(0);
        // Request 1 gets a single row "旧" and is held back under the name "first"; request 2 gets
        // the four products at once. So the older reply arrives last.
        env.api->on("product_list", [n](const FakeApiRequest &) {
            return ++*n == 1 ? FakeApi::ok(JsonValue(JsonValue::Array{product(1, "旧", 1)})).heldAt("first")
                            : FakeApi::ok(products());
        });
        auto first = mall().fetchProducts();
        // Makes sure request 1 has reached the server before the second fetch starts. Otherwise
        // the counter could give the held reply to the wrong load.
        QVERIFY(env.api->waitForHeld("first"));
        QVERIFY(state().productsLoading);
        QVERIFY(waitTask(mall().fetchProducts()));
        QCOMPARE(state().products.size(), 4);
        env.api->release("first");
        // The overtaken load reports false, although its reply was fine, and its one row must not
        // replace the four. The absence of a toast below shows that being overtaken is not treated
        // as an error.
        QVERIFY(!waitTask(std::move(first)));
        QCOMPARE(state().products.size(), 4);
        QVERIFY(!state().productsLoading);
        QVERIFY(env.toast.shown.isEmpty());
    }

    // A reply for the account that was signed out is dropped.
    void replyAfterAccountChange() {
        env.api->on("product_list", FakeApi::ok(products()).heldAt("late"));
        auto loading = mall().fetchProducts();
        // The request has to be under way before the session is cleared; only then does its reply
        // belong to an account that is already gone.
        QVERIFY(env.api->waitForHeld("late"));
        SessionDataReset::clear(*env.container);
        env.api->release("late");
        QVERIFY(!waitTask(std::move(loading)));
        QVERIFY(state().products.isEmpty());
        // The dropped reply must not leave the flag set either, or the next account would see a
        // spinner that nothing ends.
        QVERIFY(!state().productsLoading);
    }

    // The status check says what is missing and sends nothing.
    void checkOrderStatus() {
        bool paid = false;
        // The callback is for the paid case alone, so it must stay uncalled when the check cannot
        // be made.
        const auto result = waitTask(mall().checkOrderStatus([&] { paid = true; }));
        QVERIFY(!result);
        QVERIFY(!paid);
        QCOMPARE(env.toast.shown, QStringList{"缺少订单号，无法查询订单状态"});
        // Counts all requests of the test, so this also relies on the sign-in in init() sending
        // none.
        QCOMPARE(env.api->requestCount(), 0);
    }

    // ---- pages ----

    void productGrid_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardHeight");
        QTest::addColumn<bool>("hero");
        QTest::newRow("1280") << 1280 << 3 << 188 << true;
        QTest::newRow("900") << 900 << 2 << 188 << true;
        // One pixel below the limit of 760: a single column, lower cards and no hero card.
        QTest::newRow("759") << 759 << 1 << 168 << false;
    }
    void productGrid() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardHeight);
        QFETCH(bool, hero);
        env.api->on("product_list", FakeApi::ok(products()));
        openWindow(QSize(width, 720));
        auto *page = push<MallPage>(QStringLiteral("/mall"));
        QVERIFY(page);
        QTRY_COMPARE(page->shownProducts().size(), 4);
        // Opening the page loads the products exactly once; a second request would mean that two
        // places start the load.
        QCOMPARE(env.api->requestsTo("product_list").size(), 1);
        QCOMPARE(page->grid()->columns(), columns);
        QCOMPARE(page->grid()->cardHeight(), cardHeight);
        QCOMPARE(page->isCompact(), width < 760);
        QCOMPARE(page->heroCard()->isVisibleTo(page), hero);
        QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::list);
        // The resize goes back without reopening.
        m_window->resize(width < 760 ? 1280 : 700, 720);
        // The 759 row grows to 1280 and must reach three columns; the other two rows shrink to 700
        // and must drop to one. It is retried because the layout may follow the resize later.
        QTRY_COMPARE(page->grid()->columns(), width < 760 ? 3 : 1);
    }

    // Arrows move between the cards of a line, Enter opens the one under the keyboard.
    void gridByKeyboard() {
        env.api->on("product_list", FakeApi::ok(products()));
        openWindow(QSize(1280, 720));
        auto *page = push<MallPage>(QStringLiteral("/mall"));
        QVERIFY(page);
        QTRY_COMPARE(page->shownProducts().size(), 4);
        CardGridList *grid = page->grid();
        grid->setFocus();
        // Sets a known start. From column 0 two presses of Right end in column 2, the last of the
        // three columns at this width, which holds the third product.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentColumn(), 2);
        QTest::keyClick(grid, Qt::Key_Return);
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        auto *detail = qobject_cast<MallProductDetailPage *>(m_nav->topPage());
        QVERIFY(detail);
        QCOMPARE(detail->product().name, QStringLiteral("短信套餐"));
        // The key goes to the pay button, so it also shows that a focused button does not keep
        // Escape from closing the page.
        QTest::keyClick(detail->payButton(), Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        // Compares pointers: the very page that opened the detail is back on top, not a new one.
        QCOMPARE(m_nav->topPage(), page);
    }

    // An empty mall says so and still pulls; a card opens its detail; "订单列表" the orders.
    void emptyAndNavigation() {
        env.api->on("product_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
        openWindow(QSize(1280, 720));
        auto *page = push<MallPage>(QStringLiteral("/mall"));
        QVERIFY(page);
        QTRY_COMPARE(page->binding()->shown(), PagedListBinding::Shown::empty);
        QCOMPARE(page->binding()->emptyView()->shownText(), QStringLiteral("商城当前没有可购买的商品"));
        // Set before the pull, so the four products can only come from the refresh and not from
        // the first load.
        env.api->on("product_list", FakeApi::ok(products()));
        page->binding()->refreshIndicator()->triggerRefresh();
        QTRY_COMPARE(page->shownProducts().size(), 4);
        QTRY_COMPARE(env.toast.shown, QStringList{"刷新成功"});

        page->openProduct(1);
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        auto *detail = qobject_cast<MallProductDetailPage *>(m_nav->topPage());
        QVERIFY(detail);
        QCOMPARE(detail->product().name, QStringLiteral("打印纸"));
        NavigatorUtils::pop(detail);
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);

        // The reply must be in place before onAction(), because the order page loads its list when
        // it opens.
        env.api->on("order_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
        page->onAction();
        (void)QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        auto *orders = qobject_cast<MallOrderListPage *>(m_nav->topPage());
        QVERIFY(orders);
        QTRY_COMPARE(orders->binding()->shown(), PagedListBinding::Shown::empty);
        QCOMPARE(orders->binding()->emptyView()->shownText(), QStringLiteral("你还没有商城订单"));
    }

    // Shipped goods ask for an address; "微信支付" only explains; the check only says what is
    // missing; from 980 the cards stand side by side.
    void productDetail_data() {
        QTest::addColumn<int>("needAddr");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        // 1280 and 900 lie on either side of the 980 limit with the same product, so only the
        // width changes the arrangement.
        QTest::newRow("address, 1280") << 1 << 1280 << true;
        QTest::newRow("address, 900") << 1 << 900 << false;
        QTest::newRow("service, 759") << 0 << 759 << false;
    }
    void productDetail() {
        QFETCH(int, needAddr);
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        openWindow(QSize(width, 720));
        const MallProduct p = MallProduct::fromJson(product(100, "收银打印机", 399, "", needAddr));
        auto *page = push<MallProductDetailPage>(QStringLiteral("/mall_product_detail"),
                                                 QVariantMap{{"product", QVariant::fromValue(p)}});
        QVERIFY(page);
        // A product that needs an address shows three fields, and a service shows none, so
        // indexing the fields is valid only in the first case.
        QCOMPARE(page->addressFields().size(), needAddr == 1 ? 3 : 0);
        QTRY_COMPARE(page->isSideBySide(), sideBySide);
        if (needAddr == 1)
            page->addressFields()[0]->controller()->setText(QStringLiteral("张三"));

        QTest::mouseClick(page->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->titleText()->text(), QStringLiteral("请前往 App 充值"));
        QCOMPARE(dialog()->confirmButton()->text(), QStringLiteral("知道了"));
        // The dialog only informs: there is one button, and no cancel button is created.
        QVERIFY(!dialog()->cancelButton());
        QTest::keyClick(dialog()->confirmButton(), Qt::Key_Return);
        // The dialog has to be gone before the next click, since it lies over the page that holds
        // the check button.
        QTRY_VERIFY(!dialog());

        QTest::mouseClick(page->checkButton(), Qt::LeftButton);
        QCOMPARE(env.toast.shown, QStringList{"缺少订单号，无法查询订单状态"});
        // Covers both buttons: neither paying nor checking has sent a request.
        QCOMPARE(env.api->requestCount(), 0);
    }

    // Without a product the route opens nothing.
    void detailWithoutProduct() {
        openWindow(QSize(759, 720));
        // The argument is present but holds the number 3 instead of a product. A value of the
        // wrong type counts as missing, and the depth stays at 1, the home page.
        NavigatorUtils::push(m_nav, QStringLiteral("/mall_product_detail"), {.arguments = QVariantMap{{"product", 3}}});
        QCOMPARE(m_nav->depth(), 1);
    }

    // The orders, one card each; the hero card from tablet width.
    void orderList() {
        env.api->on("order_list",
                    FakeApi::ok(JsonValue(JsonValue::Array{
                        JsonValue{{"name", "打印纸"}, {"order_status", 3}, {"out_trade_no", "A1"}, {"price", 12.5}, {"date", 1767225600}},
                        JsonValue{{"name", "短信"}, {"order_status", 9}, {"recv_addr", "北京路 1 号"}}})));
        openWindow(QSize(1280, 720));
        auto *page = push<MallOrderListPage>(QStringLiteral("/mall_orders"));
        QVERIFY(page);
        QTRY_COMPARE(page->orders().size(), 2);
        QCOMPARE(page->list()->itemCount(), 2);
        QVERIFY(page->heroCard()->isVisibleTo(page));
        // Heights follow the rows of each order. The second card has an address row and the first
        // has none; the check allows it to be up to 40 pixels shorter, but not more.
        QVERIFY(page->list()->itemExtent(1) > page->list()->itemExtent(0) - 40);
        m_window->resize(759, 720);
        QTRY_VERIFY(!page->heroCard()->isVisibleTo(page));
    }
};

// Supplies main(). The .moc include after it is needed because the class with Q_OBJECT is defined
// in a .cpp file.
QTEST_MAIN(TestMall)
#include "tst_mall.moc"
