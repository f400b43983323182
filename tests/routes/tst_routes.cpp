/*
 * Drives the route table, the argument checks and the page stack through a real Navigator in a
 * small window. A test starts from a freshly filled router and a stack that holds one root page;
 * where the real page does not matter it puts a probe widget behind the path, then pushes and pops
 * through NavigatorUtils. The outcome is read from the stack's depth and route names, from the
 * result callback given to the push, and from the page names the operation-log observer hears. The
 * router and the NavigatorProvider outlive a single test, so they are set up again before it and
 * the provider is detached after it. The stack changes at once while the transition still runs, so
 * visibility, final position and deletion are checked only after settling or waiting.
 */
#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/path_router.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "routers/route_table.h"
#include "shell/web_view_page.h"
#include "util/operation_log/operation_log_route_observer.h"
#include "widgets/kit_hooks.h"
#include "widgets/overlay_host.h"
#include "support/test_hooks.h"

namespace {

// Every path of the route table.
const QStringList kAllPaths{
    "/home", "/webView",
    // login
    "/choice_identity", "/login", "/register",
    // home
    "/loading_page", "/home_page", "/splash_page", "/buyer_list_page", "/add_buyer_page", "/goods_list_page",
    "/add_goods_page", "/add_prepay_or_borrow_page", "/buyer_choice_list_page", "/prepay_list",
    "/detail_record_page", "/goods_choice_list_page", "/add_sale_page", "/sale_repay_page",
    "/buyer_debt_detail_page", "/borrow_list", "/buyer_sale_repay_page", "/batch_add_record_page",
    "/webview_page", "/borrow_or_prepay_repay_page", "/modify_detail_record_page", "/modify_simple_record_page",
    "/modify_debt_log_page", "/today_debt_list_page", "/debt_share_view", "/car_settle_save_page",
    // statistics
    "/sale_list_page", "/repay_list_page", "/repay_detail_page", "/repay_share_page", "/sale_goods_list_page",
    "/sale_goods_detail_page", "/borrow_repay_list_page", "/borrow_repay_detail_page", "/prepay_draw_list_page",
    "/prepay_draw_detail_page", "/operate_logs_list_page", "/operate_logs_detail_page", "/today_debt_share_page",
    "/car_goods_ledger_page", "/car_goods_list_page", "/car_goods_summary_page", "/car_goods_detail_page",
    "/car_goods_modify_page", "/car_goods_share_page", "/vip_report_page",
    // settings
    "/book_setting", "/custom_add_sale_item", "/car_goods_setting", "/add_operator", "/modify_operator",
    "/operator", "/modify_pwd", "/about", "/recommond", "/modify_mobile", "/reset_pwd", "/reward",
    "/account_logout", "/printer_settings", "/mall", "/mall_product_detail", "/mall_orders",
    "/mall_protocol_web_view",
};

// Paths whose pages are not built yet. Remove a path here when its page registers its route.
const QStringList kNotBuiltYet{
};

// A stand-in page that shows what it was given.
QWidget *probePage(const RouteArgs &args) {
    // Created without a parent: the navigator takes the page over when it is pushed, and the tests
    // expect it to be deleted after its pop.
    auto *page = new QWidget;
    // The name is the path without its query, so a test can tell which route built the page. The
    // arguments are kept as a dynamic property, to be compared with what was pushed.
    page->setObjectName(PathRouter::pathOf(args.path));
    page->setProperty("args", args.arguments);
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(new QLabel(PathRouter::pathOf(args.path), page));
    // Gives the page a child that keys can be sent to and that can hold the focus; the tests look
    // it up by this object name.
    auto *edit = new QLineEdit(page);
    edit->setObjectName("edit");
    lay->addWidget(edit);
    lay->addStretch();
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xF1, 0xFB));
    page->setPalette(pal);
    return page;
}

}  // namespace

class TstRoutes : public QObject {
    Q_OBJECT

private:
    // Owns the navigator through the widget tree, so resetting it ends the whole stack.
    std::unique_ptr<QWidget> m_window;
    // A guarded pointer, since the window deletes the navigator: it reads null once cleanup() has
    // reset the window.
    QPointer<Navigator> m_nav;
    QStringList m_reported;  // page names told to the operation-log observer

    // Waits for the running transition to end. On a timeout QTRY_VERIFY records the failure and
    // returns from settle() alone, so the calling test still runs its next lines.
    void settle() { QTRY_VERIFY(!m_nav->isAnimating()); }
    // Puts probePage behind the given paths. Only the builder changes: the argument rule in the
    // table still applies, so a probe of /repay_detail_page must be pushed with its repayId. Call
    // it after init(), which empties the router.
    void definePages(const QStringList &paths) {
        for (const auto &p : paths) RouteTable::define(MoRoutes::router(), p, probePage);
    }

private Q_SLOTS:
    void init() {
        // The router is shared by all tests of the program. Clearing it first drops the probe
        // pages an earlier test defined, and initRoutes() then puts the real ones back.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 640);
        auto *lay = new QVBoxLayout(m_window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        lay->addWidget(m_nav);
        auto *root = new QLabel("root");
        root->setObjectName("root");
        // The root goes in without a transition, so a test never starts in the middle of an
        // animation. It counts in the depth: one page pushed by a test makes 2.
        m_nav->push(root, {"/", {}, RouteTransition::None});
        m_reported.clear();
        // Attached after the root's push, so that push is not reported and the first name in
        // m_reported is that of the test's own first page.
        NavigatorProvider::instance().attach(
            m_nav, std::make_shared<OperationLogRouteObserver>([this](const QString &n) { m_reported << n; }));
        m_window->show();
        // Visibility and focus checks need a window that is really on screen: a child widget is
        // not visible while its window is hidden.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Qt Test runs this after a failed test too. The window takes the navigator and its pages with
    // it, and the provider is then detached so that it does not carry a deleted navigator into the
    // next test.
    void cleanup() {
        m_window.reset();
        NavigatorProvider::instance().attach(nullptr);
    }

    void everyPathOfTheTableIsRegistered() {
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        QSet<QString> tablePaths;
        for (const auto &e : RouteTable::entries()) tablePaths.insert(e.path);
        // Compared as sets, so a path found only in the table fails as well as one found only in
        // the list above. The order does not matter, and a path written twice in either goes
        // unnoticed.
        QCOMPARE(tablePaths, QSet<QString>(kAllPaths.begin(), kAllPaths.end()));
        // A path goes to missing when it has no page and is not excused by kNotBuiltYet, and to
        // stale when it is excused although its page is registered. With that list empty, every
        // path must be registered and stale stays empty.
        QStringList missing, stale;
        for (const auto &p : kAllPaths) {
            const bool registered = MoRoutes::router().isPageRoute(p);
            if (!registered && !kNotBuiltYet.contains(p)) missing << p;
            if (registered && kNotBuiltYet.contains(p)) stale << p;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not registered: " + missing.join(", ")));
        QVERIFY2(stale.isEmpty(), qPrintable("registered now, drop from the not-built list: " + stale.join(", ")));
    }

    void pushWithArgumentsAndResult_data() {
        QTest::addColumn<bool>("byBackKey");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("popped with result 1") << false << QVariant(1);
        QTest::newRow("system back gives none") << true << QVariant();
    }
    void pushWithArgumentsAndResult() {
        QFETCH(bool, byBackKey);
        QFETCH(QVariant, expected);
        definePages({"/repay_detail_page"});
        int calls = 0;
        // Starts as a valid value on purpose: an invalid QVariant later proves that the callback
        // ran and delivered nothing, which an empty start could not show.
        QVariant got(QStringLiteral("untouched"));
        NavigatorUtils::push(m_nav, "/repay_detail_page",
                             {.arguments = QVariantMap{{"repayId", 42}},
                              .resultCallback = [&](const QVariant &r) { ++calls, got = r; }});
        QCOMPARE(m_nav->depth(), 2);
        // A guarded pointer, because the page is deleted some time after the pop and the last
        // check waits for it to turn null.
        QPointer<QWidget> page = m_nav->topPage();
        QCOMPARE(page->objectName(), QString("/repay_detail_page"));
        QCOMPARE(page->property("args").toMap().value("repayId"), QVariant(42));
        QCOMPARE(m_reported, QStringList{"/repay_detail_page"});
        settle();
        QCOMPARE(calls, 0);
        // The two ways out of a page must both complete the push: Escape stands for the system
        // back and hands over an invalid QVariant, pop() hands over its 1.
        if (byBackKey)
            QTest::keyClick(page->findChild<QLineEdit *>("edit"), Qt::Key_Escape);
        else
            NavigatorUtils::pop(page, 1);
        // Checked without waiting: the callback, the new depth and the report of "/" all come
        // within the pop itself. Only the deletion of the page may come later, hence the
        // QTRY_VERIFY at the end.
        QCOMPARE(calls, 1);
        QCOMPARE(got, expected);
        QCOMPARE(m_nav->depth(), 1);
        QCOMPARE(m_reported.last(), QString("/"));
        QTRY_VERIFY(!page);
    }

    void replaceSkipsTheReplacedPage() {
        definePages({"/sale_list_page", "/repay_list_page"});
        QVariant replacedResult(QStringLiteral("untouched"));
        NavigatorUtils::push(m_nav, "/sale_list_page", {.resultCallback = [&](const QVariant &r) { replacedResult = r; }});
        settle();
        QPointer<QWidget> replaced = m_nav->topPage();
        // The new page takes the place of the top one: the stack goes from "/", "/sale_list_page"
        // to "/", "/repay_list_page" and the depth stays 2. The replaced page's callback is
        // answered at once with no value, so its caller is not left waiting, and the later pop
        // lands on the root.
        NavigatorUtils::push(m_nav, "/repay_list_page", {.replace = true});
        QCOMPARE(m_nav->routeNames(), (QStringList{"/", "/repay_list_page"}));
        QVERIFY(!replacedResult.isValid());
        QCOMPARE(m_reported.last(), QString("/repay_list_page"));
        settle();
        QTRY_VERIFY(!replaced);
        NavigatorUtils::pop(m_nav->topPage());
        QCOMPARE(m_nav->routeNames(), QStringList{"/"});
    }

    void popToRootFromThreeDeep() {
        definePages({"/sale_list_page", "/repay_list_page", "/vip_report_page"});
        QList<QVariant> results;
        for (const auto &p : {"/sale_list_page", "/repay_list_page", "/vip_report_page"})
            NavigatorUtils::push(m_nav, p, {.resultCallback = [&](const QVariant &r) { results << r; }});
        // The three pushes follow each other without settling, and the depth already counts them
        // all: the root and three pages make 4.
        QCOMPARE(m_nav->depth(), 4);
        settle();
        auto *edit = m_nav->topPage()->findChild<QLineEdit *>("edit");
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        NavigatorUtils::popToRoot(m_nav->topPage());
        // Checked before settle(): the focus must leave the popped page at once, or keys typed
        // during the transition would still land in its field.
        QVERIFY(QApplication::focusWidget() != edit);
        QCOMPARE(m_nav->routeNames(), QStringList{"/"});
        // Each of the three pushes gets its own answer, the two pages in the middle included, and
        // none of them carries a value.
        QCOMPARE(results.size(), 3);
        for (const auto &r : results) QVERIFY(!r.isValid());
        settle();
        QVERIFY(m_nav->pageAt(0)->isVisible());
        // the first route is never popped
        NavigatorUtils::pop(m_nav->pageAt(0));
        QCOMPARE(m_nav->depth(), 1);
    }

    void argumentChecks_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<QString>("error");  // empty: accepted
        const QVariant none;
        QTest::newRow("map key missing") << "/repay_detail_page" << QVariant(QVariantMap{})
                                         << "Route /repay_detail_page: required argument \"repayId\" (integer) is missing";
        QTest::newRow("no arguments at all") << "/repay_detail_page" << none << "\"repayId\" (integer) is missing";
        // Text that looks like a number is not converted: "7" is refused where 7 is accepted.
        QTest::newRow("integer given as text") << "/repay_detail_page" << QVariant(QVariantMap{{"repayId", "7"}})
                                               << "argument \"repayId\" must be integer, got QString";
        QTest::newRow("not a map") << "/repay_detail_page" << QVariant(7) << "arguments must be a map";
        // This route takes a bare integer instead of a map, so its messages name no key.
        QTest::newRow("register without type") << "/register" << none << "required integer argument is missing";
        QTest::newRow("register with text") << "/register" << QVariant("1") << "argument must be an integer";
        QTest::newRow("register seller") << "/register" << QVariant(1) << "";
        QTest::newRow("object of another type") << "/modify_detail_record_page"
                                                << QVariant(QVariantMap{{"detailItem", QVariantMap{}}})
                                                << "argument \"detailItem\" must be SaleItem";
        QTest::newRow("web page without url") << "/webview_page" << QVariant(QVariantMap{{"title", "t"}})
                                              << "required argument \"url\" (text) is missing";
        QTest::newRow("optional keys absent")
            << "/borrow_or_prepay_repay_page" << QVariant(QVariantMap{{"type", 1}}) << "";
        QTest::newRow("optional amount of wrong type")
            << "/borrow_or_prepay_repay_page" << QVariant(QVariantMap{{"type", 1}, {"amount", "3"}})
            << "argument \"amount\" must be Decimal";
        // Money goes as the exact decimal only: a real would round it on the way.
        QTest::newRow("amount as a real")
            << "/borrow_or_prepay_repay_page" << QVariant(QVariantMap{{"type", 1}, {"amount", 500.0}})
            << "argument \"amount\" must be Decimal";
        QTest::newRow("amount as a decimal") << "/borrow_or_prepay_repay_page"
                                             << QVariant(RouteIds::moneyRepay(1, "b", 7, Decimal::fromInt(500))) << "";
        QTest::newRow("change log without entry id")
            << "/modify_debt_log_page" << QVariant(QVariantMap{{"buyerName", "b"}, {"recordId", 3}}) << "";
        QTest::newRow("change log without buyer name")
            << "/modify_debt_log_page" << QVariant(QVariantMap{{"recordId", 3}}) << "\"buyerName\" (text) is missing";
        QTest::newRow("route without arguments ignores them") << "/sale_list_page" << QVariant(5) << "";
        // The values travel percent-encoded in the path itself, so the row passes no separate
        // arguments.
        QTest::newRow("query: both present") << "/webView?title=%E5%B8%AE%E5%8A%A9&url=https%3A%2F%2Fa.b" << none << "";
        QTest::newRow("query: url missing") << "/webView?title=a" << none << "required query parameter \"url\" is missing";
    }
    void argumentChecks() {
        QFETCH(QString, path);
        QFETCH(QVariant, args);
        QFETCH(QString, error);
        // The table is keyed by the bare path, so the query is cut off for the lookup and handed
        // to the check separately. The check is called directly and no page is built.
        const auto *entry = RouteTable::find(PathRouter::pathOf(path));
        QVERIFY(entry);
        QString thrown;
        try {
            PathRouter::checkArguments(PathRouter::pathOf(path), entry->argRule, args, PathRouter::queryOf(path));
        } catch (const RouteArgumentError &e) {
            thrown = e.message();
        }
        // Accepted rows need a branch of their own: any message contains an empty text, so
        // contains() would pass them even when the check had thrown. For the others a part of the
        // message is enough.
        if (error.isEmpty())
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
        else
            QVERIFY2(thrown.contains(error), qPrintable(thrown));
    }

    void missingArgumentOpensNothing() {
        bool built = false;
        // The builder notes that it ran, which shows that the arguments are checked before a page
        // is created and not after.
        RouteTable::define(MoRoutes::router(), "/repay_detail_page", [&](const RouteArgs &a) {
            built = true;
            return probePage(a);
        });
        bool called = false;
        // Must stand before the push. It also works as a check: Qt Test fails the test if the
        // announced warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Route argument error: .*\"repayId\" \\(integer\\) is missing"));
        NavigatorUtils::push(m_nav, "/repay_detail_page", {.resultCallback = [&](const QVariant &) { called = true; }});
        QVERIFY(!built);
        QCOMPARE(m_nav->depth(), 1);
        // The caller is answered even though nothing opened. The answer may come after push() has
        // returned, so it is waited for.
        QTRY_VERIFY(called);
    }

    void unknownPathOpensNothing() {
        definePages({"/sale_list_page"});
        NavigatorUtils::push(m_nav, "/sale_list_page");
        settle();
        QWidget *current = m_nav->topPage();
        QVariant got(QStringLiteral("untouched"));
        QTest::ignoreMessage(QtDebugMsg, "未找到目标页");
        // A path the router does not know leaves the stack alone: the same page stays on top and
        // visible, and the caller's callback gets an invalid value in place of "untouched".
        NavigatorUtils::push(m_nav, "/no_such_page", {.resultCallback = [&](const QVariant &r) { got = r; }});
        QCOMPARE(m_nav->depth(), 2);
        QCOMPARE(m_nav->topPage(), current);
        QTRY_VERIFY(!got.isValid());
        QVERIFY(current->isVisible());
    }

    void popGuards() {
        definePages({"/sale_list_page"});
        NavigatorUtils::push(m_nav, "/sale_list_page");
        settle();
        QWidget *page = m_nav->topPage();
        bool allow = false;
        int asked = 0;
        // The guard counts how often it is asked and answers with allow, so one guard serves both
        // the refused and the allowed back action.
        m_nav->addPopGuard(page, [&] { ++asked; return allow; });
        QTest::keyClick(page->findChild<QLineEdit *>("edit"), Qt::Key_Escape);
        KitHooks::maybePop(page->findChild<QLabel *>());
        // Escape in the field and maybePop() from a label inside the page both reach the guard,
        // one call each, and with allow false the page stays at depth 2.
        QCOMPARE(asked, 2);
        QCOMPARE(m_nav->depth(), 2);
        allow = true;
        KitHooks::maybePop(page->findChild<QLabel *>());
        QCOMPARE(m_nav->depth(), 1);
        // the first route refuses the back action
        QVERIFY(!m_nav->maybePop());
    }

    void transitionByPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fade");
        QTest::newRow("sale entry fades") << "/add_sale_page" << true;
        QTest::newRow("debt detail fades") << "/buyer_debt_detail_page" << true;
        QTest::newRow("repayment form fades") << "/buyer_sale_repay_page" << true;
        QTest::newRow("sale list slides") << "/sale_list_page" << false;
        // The transition is chosen by the whole path text. With "?x=1" added, the path no longer
        // equals the fading "/add_sale_page" and falls back to the slide, though it opens the same
        // page.
        QTest::newRow("whole-path match only") << "/add_sale_page?x=1" << false;
    }
    void transitionByPath() {
        QFETCH(QString, path);
        QFETCH(bool, fade);
        QCOMPARE(TestHooks<NavigatorUtils>::_resolveTransition(path) == RouteTransition::Fade, fade);
        definePages({PathRouter::pathOf(path)});
        NavigatorUtils::push(m_nav, path);
        QWidget *page = m_nav->topPage();
        QVERIFY(m_nav->isAnimating());
        // Right after the push the two kinds differ in how they start: a fade puts an opacity
        // effect on the page, while a slide has no effect and starts one navigator width to the
        // right, at x = 400 in a window 400 wide.
        QCOMPARE(qobject_cast<QGraphicsOpacityEffect *>(page->graphicsEffect()) != nullptr, fade);
        if (!fade) QCOMPARE(page->x(), m_nav->width());
        QVERIFY(m_nav->pageAt(0)->isVisible());  // the page below shows during the transition
        settle();
        QCOMPARE(page->pos(), QPoint(0, 0));
        // The effect must be gone at the end of a fade, not merely fully opaque, since a widget
        // with an effect is painted through an extra pixmap.
        QVERIFY(!page->graphicsEffect());
        QVERIFY(!m_nav->pageAt(0)->isVisible());
        if (!fade) {
            // The picture goes to ROUTE_SHOTS_DIR, or to the current directory when that is not
            // set. The directory must exist and be writable, or the test fails. Both sliding rows
            // use the same file name, so the later one stays.
            const QString dir = qEnvironmentVariable("ROUTE_SHOTS_DIR", QDir::currentPath());
            QVERIFY(m_window->grab().save(dir + "/route_push_end.png"));
        }
    }

    void seeThroughRouteKeepsPageBelow() {
        auto *sheetLike = new QWidget;
        // The last field, false here, marks the route as see-through: the page below stays visible
        // even after the transition has ended.
        m_nav->push(sheetLike, {"/overlay", {}, RouteTransition::Fade, false});
        settle();
        QVERIFY(m_nav->pageAt(0)->isVisible());
        auto *opaque = new QWidget;
        m_nav->push(opaque, {"/opaque", {}, RouteTransition::None, true});
        settle();
        // An opaque route hides everything under it, not only its direct neighbour: the root two
        // levels down goes as well.
        QVERIFY(!m_nav->pageAt(0)->isVisible());
        QVERIFY(!sheetLike->isVisible());
        m_nav->pop();
        settle();
        // With the opaque page gone, visibility is worked out again down through the see-through
        // route, so the root and the sheet both come back.
        QVERIFY(m_nav->pageAt(0)->isVisible());
        QVERIFY(sheetLike->isVisible());
    }

    // A window-wide key bound on a page and on a see-through route above it goes to the top one
    // (Qt alone finds it ambiguous and fires neither); a key only the covered page binds waits,
    // and so do the route's own keys while a dialog is up.
    void shortcutsFollowTheTopLayer() {
        QStringList fired;
        // The shortcut belongs to its owner and goes with it, so popping the form also removes its
        // F2.
        const auto bind = [&](QWidget *owner, Qt::Key key, const QString &name) {
            auto *shortcut = new QShortcut(QKeySequence(key), owner);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, owner, [&fired, name] { fired << name; });
        };
        QWidget *below = m_nav->pageAt(0);
        bind(below, Qt::Key_F2, "below F2");
        bind(below, Qt::Key_F3, "below F3");
        auto *form = new QWidget;
        auto *field = new QLineEdit(form);
        bind(form, Qt::Key_F2, "form F2");
        m_nav->push(form, {"/form", {}, RouteTransition::Fade, false});
        settle();
        QVERIFY(below->isVisible());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Both pages are visible and both bind F2, yet only the form's fires. F3 is bound by the
        // covered page alone and fires nothing, which leaves one entry in the list.
        QTest::keyClick(field, Qt::Key_F2);
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(fired, QStringList{"form F2"});

        auto *card = new QLabel("dialog");
        OverlayLayer *layer = OverlayHost::of(m_window.get())->showDialog(card);
        QTRY_VERIFY(layer->isVisible());
        // Sent to whatever has the focus while the dialog is up. The form's F2 must stay silent,
        // so the list still holds the one entry from before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(fired, QStringList{"form F2"});
        layer->close();
        // Closing may take a while, and a layer still on top would go on holding the keys back, so
        // the test waits until none is left.
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());

        m_nav->pop();
        settle();
        fired.clear();
        QTest::keyClick(m_window.get(), Qt::Key_F2);
        QTest::keyClick(m_window.get(), Qt::Key_F3);
        // The covered page has its keys back: F2, which went to the form before, and F3, which
        // went nowhere.
        QCOMPARE(fired, (QStringList{"below F2", "below F3"}));
    }

    // Tab and Shift+Tab go round a see-through route; the page it covers is out of reach.
    void tabStaysInSeeThroughRoute() {
        auto *below = new QLineEdit(m_nav->pageAt(0));
        // A child added to a page that is already shown stays hidden until it is shown itself, and
        // a hidden field could not prove that Tab passes it by.
        below->show();
        auto *form = new QWidget;
        auto *first = new QLineEdit(form);
        auto *second = new QLineEdit(form);
        second->move(0, 40);
        m_nav->push(form, {"/form", {}, RouteTransition::None, false});
        settle();
        QVERIFY(below->isVisible());
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        // The second field is the last one of the form, so Tab has to wrap to the first and must
        // not run on to the field below. Shift+Tab from the first then tries the other end.
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(first->hasFocus());
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the test sends that
        // pair.
        QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(second->hasFocus());
        // After the pop the covered field must accept the focus again: the route keeps it out of
        // reach only while it is open.
        m_nav->pop();
        settle();
        below->setFocus();
        QTRY_VERIFY(below->hasFocus());
    }

    void webPageClosesItselfAfterOneFrame_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("args");
        QTest::newRow("query form") << "/webView?title=a&url=https%3A%2F%2Fexample.com" << QVariant();
        QTest::newRow("home web page") << "/webview_page" << QVariant(QVariantMap{{"title", "t"}, {"url", "https://x"}});
        QTest::newRow("mall protocol") << "/mall_protocol_web_view"
                                       << QVariant(QVariantMap{{"title", "t"}, {"url", "https://x"}});
    }
    void webPageClosesItselfAfterOneFrame() {
        QFETCH(QString, path);
        QFETCH(QVariant, args);
        QVariant got(QStringLiteral("untouched"));
        // No probe is defined here: the real WebViewPage must be built, from the query in the
        // first row and from the argument map in the others.
        NavigatorUtils::push(m_nav, path, {.arguments = args, .resultCallback = [&](const QVariant &r) { got = r; }});
        QCOMPARE(m_nav->depth(), 2);
        QVERIFY(qobject_cast<WebViewPage *>(m_nav->topPage()));
        // The test does nothing to close the page. Depth 2 above shows that it did open; it then
        // pops itself once the event loop runs, and the caller gets no value.
        QTRY_COMPARE(m_nav->depth(), 1);
        QVERIFY(!got.isValid());
    }

    void webPageAsOnlyRouteStays() {
        // A navigator of its own, with the web page as its first route, so there is nothing to go
        // back to when the page tries to close itself.
        Navigator nav;
        auto *page = new WebViewPage;
        nav.push(page, {"/webview_page"});
        nav.resize(200, 200);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // That nothing happens cannot be polled for, so the test gives the page a fixed 50 ms to
        // try and then looks at the depth.
        QTest::qWait(50);
        QCOMPARE(nav.depth(), 1);
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TstRoutes)
#include "tst_routes.moc"
