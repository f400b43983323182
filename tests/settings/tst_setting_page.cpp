#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/share_providers.h"
#include "provider/config_providers.h"
#include "provider/theme_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "routers/route_table.h"
#include "settings/setting_item.h"
#include "settings/setting_provider.h"
#include "settings/setting_page.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_choice_sheet.h"
#include "support/net_fixture.h"
#include "util/font_scale_utils.h"
#include "util/screen_utils.h"
#include "widgets/text_scale.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/app_screen_lock.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/passcode_screen.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/tap_area.h"

namespace {

// Used for the sign-in and for the server's replies, so a reply changes just the fields a test
// sets on top. An empty pin means that the lock is off, and the balance of 36 is what the reward
// row shows as 36元.
UserInfo account(qint64 admin, const QString &pin = {}) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.mobile = QStringLiteral("13800001234");
    u.user_type = 1;
    u.is_admin = admin;
    u.book_id = 8;
    u.token = QStringLiteral("tok");
    u.balance = 36;
    u.lock_pwd = pin;
    return u;
}

// Clicks the on-screen keys one after another, so the screen has to stay alive until the last
// digit has been entered.
void enter(PasscodeScreen *screen, const QString &digits) {
    for (QChar d : digits)
        QTest::mouseClick(screen->key(QString(d)), Qt::LeftButton);
}

}  // namespace

// The "我的" tab over a loopback server: what it shows for each account, the manual refresh and
// its throttle, and every change it makes itself (name, mobile, lock, theme, font, logout).
class TestSettingPage : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true, .ticker = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    // The navigator is given this page when it is built, and the QPointer goes null with it, so it
    // does not own the page.
    QPointer<SettingPage> m_page;
    std::unique_ptr<FixedClock> m_clock;
    // Holds what the test's mobile page returns when it closes. One test object runs all functions
    // and init does not reset this value, so a test sets it before tapping the row.
    QVariant m_mobileResult;

    UserInfoState &users() { return env.container->notifier(UserProviders::userInfo); }

    // The book carries only the id 8, which matches the account's book_id; its other fields keep
    // their defaults.
    void signIn(const UserInfo &u) {
        users().loginSuccess(u);
        BookInfo b;
        b.id = 8;
        env.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    void open(QSize size = QSize(1280, 720)) {
        m_window = std::make_unique<QWidget>();
        m_page = new SettingPage;
        m_nav = navigatorIn(m_window.get(), size, m_page, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Qt reports a focus widget only for the active window, and the keyboard tests read
        // QApplication::focusWidget throughout.
        QApplication::setActiveWindow(m_window.get());
        // The sharing prompt is asked for after the first frame.
        QTRY_VERIFY(count("share_count") == 1);
        // The first share_count reply must be fully handled before the record is cleared. After
        // that a count of 1 for share_count means that a refresh asked for it, not the opening of
        // the page.
        settleReplies();
        env.api->clearRequests();
    }
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    int count(const QString &path) { return int(env.api->requestsTo(path).size()); }
    // Returns null unless the lock route is on top, so tests can poll it until the screen appears.
    PasscodeScreen *lockScreen() {
        auto *route = qobject_cast<ScreenLockRoute *>(m_nav->topPage());
        return route ? route->screen() : nullptr;
    }
    // Looks at the content of the top layer first and then at its descendants, because a dialog
    // may be wrapped in another widget. Null means that no layer is open or that the top one holds
    // no T.
    template <class T>
    T *topContent() {
        OverlayHost *host = OverlayHost::existing(m_window.get());
        OverlayLayer *layer = host ? host->topLayer() : nullptr;
        if (!layer)
            return nullptr;
        if (auto *t = dynamic_cast<T *>(layer->content()))
            return t;
        for (QWidget *w : layer->content()->findChildren<QWidget *>())
            if (auto *t = dynamic_cast<T *>(w))
                return t;
        return nullptr;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each row of its table, so rows do
    // not inherit recorded requests, answers or clock time from one another.
    void init() {
        // The clock is fixed before the environment starts and released after it is torn down, so
        // code run in between sees the test's time.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 0, 0));
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        // The mobile-change page of the test hands back whatever the test set.
        RouteTable::define(MoRoutes::router(), QStringLiteral("/modify_mobile"), [this](const RouteArgs &) {
            auto *page = new QWidget;
            // The pop is delayed by one turn of the event loop because the page is still being
            // built here and is not yet on the navigator. Using the page as context drops the call
            // if the page is destroyed first.
            QTimer::singleShot(0, page, [page, this] { NavigatorUtils::pop(page, m_mobileResult); });
            return page;
        });
        env.api->on("share_count", FakeApi::ok(JsonValue{{"count", 1}}));
        // Echoes only name and lock_pwd, on top of a fresh administrator without a PIN. A body of
        // {"lock_pwd": "1234"} comes back with that PIN, and one with "" comes back with the lock
        // off.
        env.api->on("modify_user_info", [](const FakeApiRequest &r) {
            UserInfo u = account(1);
            const JsonValue body = r.json();
            if (body.contains("name"))
                u.name = body.value("name").toString();
            if (body.contains("lock_pwd"))
                u.lock_pwd = body.value("lock_pwd").toString();
            return FakeApi::ok(u.toJson());
        });
    }
    void cleanup() {
        // Layers are settled while their window exists, and the window goes before the environment
        // its page depends on.
        settleLayers(m_window.get());
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // ---- what it shows ----

    void showsTheAccount_data() {
        QTest::addColumn<int>("who");  // 0 none, 1 operator, 2 administrator
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("reward");
        QTest::addColumn<bool>("adminRows");
        QTest::newRow("no account") << 0 << "未登录" << "用户 · 操作员" << "请先完善手机号信息" << "0元" << false;
        QTest::newRow("operator") << 1 << "王五" << "卖家 · 操作员" << "13800001234" << "36元" << false;
        QTest::newRow("administrator") << 2 << "王五" << "卖家 · 管理员" << "13800001234" << "36元" << true;
    }
    void showsTheAccount() {
        QFETCH(int, who);
        QFETCH(QString, name);
        QFETCH(QString, chip);
        QFETCH(QString, mobile);
        QFETCH(QString, reward);
        QFETCH(bool, adminRows);
        // Maps the table's numbers to the account: 2 becomes is_admin 1 and 1 becomes is_admin 0.
        // For 0 nobody signs in, and the page has to show its placeholder texts.
        if (who > 0)
            signIn(account(who == 2 ? 1 : 0));
        open();
        QCOMPARE(m_page->nameText()->text(), name);
        QCOMPARE(m_page->roleChip()->text(), chip);
        QCOMPARE(m_page->mobileText()->text(), mobile);
        QCOMPARE(m_page->row("奖励金")->value(), reward);
        QCOMPARE(m_page->row("账本设置")->isVisible(), adminRows);
        QCOMPARE(m_page->row("操作员管理")->isVisible(), adminRows);
        QCOMPARE(m_page->accountSectionTitle()->subtitleText()->text(),
                 adminRows ? QStringLiteral("基础资料、账本参数与操作员权限统一管理")
                           : QStringLiteral("维护本机登录资料，账本与权限由管理员管理"));
        QVERIFY(m_page->versionText()->text().startsWith(QStringLiteral("当前版本 ")));
        // Applies to the operator and to the missing account alike: the rows can be tapped, but
        // they answer with a toast and open neither a dialog nor a page. The toasts are cleared in
        // each round so that the list must hold exactly one.
        if (!adminRows) {
            for (const char *title : {"修改用户名", "修改手机号"}) {
                env.toast.shown.clear();
                tap(m_page->row(title));
                QCOMPARE(env.toast.shown, QStringList{"暂无权限可以操作"});
            }
            QCOMPARE(topContent<SettingInputDialog>(), nullptr);
            QCOMPARE(m_nav->depth(), 1);
        }
    }

    void columnsFollowTheWidth_data() {
        // The widths lie on both sides of two thresholds. From 760 the page has two columns with a
        // left one of 330, and from 1180 the left one grows to 360; in one column the left width
        // reads 0.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::addColumn<int>("left");
        QTest::newRow("759") << 759 << false << 0;
        QTest::newRow("760") << 760 << true << 330;
        QTest::newRow("1179") << 1179 << true << 330;
        QTest::newRow("1180") << 1180 << true << 360;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, two);
        QFETCH(int, left);
        // Signs in with a PIN because the first status chip is expected to say that the lock is
        // on.
        signIn(account(1, QStringLiteral("1234")));
        open(QSize(1400, 800));
        // Down and back up again: the page follows without being rebuilt.
        for (int w : {width, 1400, width}) {
            m_window->resize(w, 800);
            pumpEvents(30);
        }
        QCOMPARE(m_page->isTwoColumn(), two);
        QCOMPARE(m_page->leftColumnWidth(), left);
        QCOMPARE(m_page->statusCard()->isVisible(), two);
        if (two)
            QCOMPARE(m_page->statusChips()[0]->text(), QStringLiteral("锁屏已启用"));
    }

    // ---- manual refresh ----

    void refreshIsSingleAndThrottledAfterSuccess() {
        signIn(account(1));
        open();
        env.api->on("user_info", FakeApi::ok(account(1).toJson()));
        // With the reply held, the second tap is sure to arrive while the first refresh is
        // running. It must be ignored, so a single user_info request and a single success toast
        // remain.
        env.api->hold("user_info");
        tap(m_page->refreshButton());
        tap(m_page->refreshButton());
        QVERIFY(env.api->waitForHeld("user_info"));
        QVERIFY(m_page->isRefreshing());
        env.api->release("user_info");
        QTRY_VERIFY(!m_page->isRefreshing());
        settleReplies();
        QCOMPARE(count("user_info"), 1);
        // A refresh that succeeds also asks for the share count once; the request made at opening
        // was cleared by open.
        QCOMPARE(count("share_count"), 1);
        QCOMPARE(env.toast.shown, QStringList{"刷新成功"});

        // 5 s later nothing is sent; after 8 s it is.
        m_clock->advanceSecs(5);
        env.toast.shown.clear();
        tap(m_page->refreshButton());
        settleReplies();
        QCOMPARE(env.toast.shown, QStringList{"刷新过于频繁，请稍后再试"});
        QCOMPARE(count("user_info"), 1);
        m_clock->advanceSecs(4);
        tap(m_page->refreshButton());
        QTRY_COMPARE(count("user_info"), 2);
        QTRY_VERIFY(!m_page->isRefreshing());
    }

    // By keys: Tab reaches the profile's refresh button before the sections, in both layouts,
    // and Enter on it refreshes; F5 and Ctrl+R refresh the tab as a pull does, under the same
    // throttle.
    void refreshByKeyboard() {
        signIn(account(1));
        open();
        env.api->on("user_info", FakeApi::ok(account(1).toJson()));
        QWidget *button = m_page->refreshButton();
        // 700 gives one column and 1280 two. Going back to 700 checks that the Tab order is also
        // right after the layout has been rearranged, not just when first built.
        for (int width : {700, 1280, 700}) {
            m_window->resize(width, 720);
            QTRY_COMPARE(m_page->isTwoColumn(), width >= 760);
            QTRY_VERIFY(button->isVisible());
            QWidget *firstRow = m_page->row(QStringLiteral("账本设置"));
            firstRow->setFocus(Qt::TabFocusReason);
            // Walks the order in both directions: backwards from the first row has to land on the
            // refresh button, and Tab from there has to return to that row.
            QTest::keyClick(firstRow, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), firstRow);
        }
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_COMPARE(count("user_info"), 1);
        QTRY_VERIFY(!m_page->isRefreshing());
        // Nine seconds put the F5 outside the throttle. The later Ctrl+R comes 2 seconds after the
        // second refresh, so it gets the throttle toast and the count stays at 2.
        m_clock->advanceSecs(9);
        QTest::keyClick(button, Qt::Key_F5);
        QTRY_COMPARE(count("user_info"), 2);
        QTRY_VERIFY(!m_page->isRefreshing());
        // The success toast of the F5 refresh has to be in before the list is cleared, or it could
        // turn up among the toasts expected for Ctrl+R.
        settleReplies();
        env.toast.shown.clear();
        m_clock->advanceSecs(2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
        settleReplies();
        QCOMPARE(env.toast.shown, QStringList{"刷新过于频繁，请稍后再试"});
        QCOMPARE(count("user_info"), 2);
    }

    void refreshFailures_data() {
        QTest::addColumn<bool>("serverError");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server message") << true << "账号状态异常" << "账号状态异常";
        // A message made of blanks counts as none, so the page's own failure text is shown. For
        // the dropped connection the table leaves the text open, and the test asks only for
        // exactly one toast.
        QTest::newRow("blank server message") << true << " " << "刷新失败，请稍后重试";
        QTest::newRow("connection dropped") << false << "" << "";
    }
    void refreshFailures() {
        QFETCH(bool, serverError);
        QFETCH(QString, msg);
        QFETCH(QString, toast);
        signIn(account(1));
        open();
        env.api->on("user_info", serverError ? FakeApi::error(4001, msg) : FakeApi::dropConnection());
        tap(m_page->refreshButton());
        QTRY_VERIFY(!m_page->isRefreshing());
        settleReplies();
        QCOMPARE(env.toast.shown.size(), 1);
        if (!toast.isEmpty())
            QCOMPARE(env.toast.shown.first(), toast);
        QVERIFY(!env.toast.shown.contains(QStringLiteral("刷新成功")));
        // The share count is requested only after user_info has succeeded, so a failed refresh
        // leaves it at 0 since opening.
        QCOMPARE(count("share_count"), 0);
        // No throttle after a failure: an immediate retry goes out.
        env.api->on("user_info", FakeApi::ok(account(1).toJson()));
        tap(m_page->refreshButton());
        QTRY_COMPARE(count("user_info"), 2);
        QTRY_VERIFY(!m_page->isRefreshing());
    }

    void failedShareCountIsSilentAndKeepsThePrompt() {
        signIn(account(1));
        // Replaces the default answer before open, so the page loads 7 at its start. That value
        // has to survive the failing request later on.
        env.api->on("share_count", FakeApi::ok(JsonValue{{"count", 7}}));
        open();
        QCOMPARE(env.container->read(ShareProviders::shareInfo)->count, 7);
        env.api->on("user_info", FakeApi::ok(account(1).toJson()));
        env.api->on("share_count", FakeApi::error(500, QStringLiteral("忙")));
        tap(m_page->refreshButton());
        QTRY_VERIFY(!m_page->isRefreshing());
        settleReplies();
        // The refresh as a whole still counts as a success: the error text of the share count must
        // not appear beside the success toast.
        QCOMPARE(env.toast.shown, QStringList{"刷新成功"});
        QCOMPARE(env.container->read(ShareProviders::shareInfo)->count, 7);
    }

    void pullCountsOnlySuccessfulRefreshes() {
        signIn(account(1));
        open();
        env.api->on("user_info", FakeApi::error(4001, QStringLiteral("失败了")));
        AppRefreshIndicator *pull = m_page->refreshIndicator();
        // The clock does not move between the two pulls, so the second one also shows that a
        // failed pull starts no throttle.
        pull->triggerRefresh();
        QTRY_COMPARE(pull->lastResult(), std::optional(AppRefreshIndicator::Result::Failed));
        env.api->on("user_info", FakeApi::ok(account(1).toJson()));
        pull->triggerRefresh();
        QTRY_COMPARE(pull->lastResult(), std::optional(AppRefreshIndicator::Result::Ran));
        settleReplies();
        QCOMPARE(count("user_info"), 2);
        QCOMPARE(env.toast.shown.count(QStringLiteral("刷新成功")), 1);
    }

    void shareCountReadsLeniently() {
        // The count arrives as the string "3" and is read as 3, the missing interval_days becomes
        // 0, and in the last check a numeric msg becomes the string "5".
        env.api->on("share_count", FakeApi::ok(JsonValue{{"count", "3"}, {"title", "分享"}}));
        const ShareCountInfo info = waitTask(env.container->notifier(ShareProviders::shareInfo).fetch());
        QCOMPARE(info.count, 3);
        QCOMPARE(info.interval_days, 0);
        QCOMPARE(env.container->read(ShareProviders::shareInfo), std::optional(info));
        QCOMPARE(ShareCountInfo::fromJson(info.toJson()), info);
        QCOMPARE(ShareReportResult::fromJson(JsonValue{{"msg", 5}}).msg, QStringLiteral("5"));
    }

    // The SMS state of the account pages: the sent flag goes with the last page that watches it,
    // the countdown runs on, and neither is reset with the account.
    void smsStateOfTheAccountPages() {
        StateContainer &c = *env.container;
        QObject page;
        // The subscription stands in for an open account page and keeps the sent flag alive. It is
        // taken before the flag is set, so that the flag has a watcher for as long as it is true.
        Subscription watching = c.subscribe(SettingProvider::isSendAuthCode, &page, [] {});
        c.holder(SettingProvider::isSendAuthCode).setState(true);
        c.notifier(SettingProvider::countdown).start();
        env.ticker->tick(5);
        watching.unsubscribe();
        // Gives the release of the unwatched flag time to run. The countdown has had five ticks by
        // then and must read kSeconds - 5, which the logout below must not change either.
        pumpEvents(10);
        QVERIFY(!c.read(SettingProvider::isSendAuthCode));
        QCOMPARE(c.read(SettingProvider::countdown), CountdownNotifier::kSeconds - 5);
        signIn(account(1));
        users().logOut();
        QCOMPARE(c.read(SettingProvider::countdown), CountdownNotifier::kSeconds - 5);
    }

    // ---- changes ----

    void nameDialog() {
        signIn(account(1));
        open();
        tap(m_page->row("修改用户名"));
        auto *dialog = topContent<SettingInputDialog>();
        QVERIFY(dialog);
        // A name of spaces is stopped in the page: a toast appears, no request is made and the
        // dialog stays open for the next attempt.
        dialog->input()->setText(QStringLiteral("   "));
        tap(dialog->confirmButton());
        QCOMPARE(env.toast.shown, QStringList{"请输入用户名"});
        QCOMPARE(count("modify_user_info"), 0);

        env.api->on("modify_user_info", FakeApi::error(4002, QStringLiteral("名称不可用")));
        dialog->input()->setText(QStringLiteral(" 赵六 "));
        QTest::keyClick(dialog->input(), Qt::Key_Return);
        QTRY_COMPARE(count("modify_user_info"), 1);
        settleReplies();
        // The body holds the trimmed name, although the field still contains the spaces around it.
        QCOMPARE(env.api->lastRequest().json(), (JsonValue{{"name", "赵六"}}));
        QCOMPARE(env.toast.shown.last(), QStringLiteral("名称不可用"));
        QCOMPARE(topContent<SettingInputDialog>(), dialog);

        // The lambda is called on the spot and builds the reply once. The page is then expected to
        // show the name from this reply.
        env.api->on("modify_user_info", FakeApi::ok([] {
            UserInfo u = account(1);
            u.name = QStringLiteral("赵六");
            return u.toJson();
        }()));
        // The text was not touched after the refusal, so confirming again sends the same name; a
        // refused dialog has to remain usable.
        tap(dialog->confirmButton());
        QTRY_COMPARE(env.toast.lastShown(), QStringLiteral("修改成功"));
        QTRY_COMPARE(topContent<SettingInputDialog>(), nullptr);
        QCOMPARE(m_page->nameText()->text(), QStringLiteral("赵六"));
    }

    void mobileChangeSendsOnlyACompleteResult_data() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("sent");
        // Only a map with both mobile and code leads to a request. The other rows leave out the
        // code, return nothing, or return a bare string, and each must end without one.
        QTest::newRow("mobile and code") << QVariant(QVariantMap{{"mobile", "13900002222"}, {"code", "5678"}}) << true;
        QTest::newRow("code missing") << QVariant(QVariantMap{{"mobile", "13900002222"}}) << false;
        QTest::newRow("back without result") << QVariant() << false;
        QTest::newRow("not a map") << QVariant(QStringLiteral("13900002222")) << false;
    }
    void mobileChangeSendsOnlyACompleteResult() {
        QFETCH(QVariant, result);
        QFETCH(bool, sent);
        signIn(account(1));
        open();
        m_mobileResult = result;
        tap(m_page->row("修改手机号"));
        QTRY_COMPARE(m_nav->depth(), 1);
        settleReplies();
        QCOMPARE(count("modify_user_info"), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(env.api->lastRequest().json(), (JsonValue{{"mobile", "13900002222"}, {"code", "5678"}}));
            QCOMPARE(env.toast.shown.last(), QStringLiteral("修改成功"));
        }
    }

    void lockOnSendsTheNewPin() {
        signIn(account(1));
        open();
        m_page->row("锁屏密码")->switchControl()->setFocus();
        QTest::keyClick(m_page->row("锁屏密码")->switchControl(), Qt::Key_Space);
        QTRY_VERIFY(lockScreen());
        // The switch shows the stored value until the server took the PIN.
        QVERIFY(!m_page->row("锁屏密码")->switchControl()->value());
        // The PIN is entered twice, once to choose it and once to repeat it; only then is the
        // request sent.
        enter(lockScreen(), QStringLiteral("1234"));
        enter(lockScreen(), QStringLiteral("1234"));
        QTRY_COMPARE(count("modify_user_info"), 1);
        QCOMPARE(env.api->lastRequest().json(), (JsonValue{{"lock_pwd", "1234"}}));
        QTRY_COMPARE(env.toast.lastShown(), QStringLiteral("设置成功"));
        // The lock screen has to be gone and its animation finished before the row behind it is
        // checked.
        QVERIFY(waitPlain([&] { return m_nav->depth() == 1 && !m_nav->isAnimating(); }));
        QVERIFY(m_page->row("锁屏密码")->switchControl()->value());
        QCOMPARE(m_page->row("锁屏密码")->value(), QStringLiteral("已启用"));
    }

    void lockOff_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("success") << false;
        QTest::newRow("server refuses: the screen closes, the lock stays") << true;
    }
    void lockOff() {
        QFETCH(bool, fails);
        signIn(account(1, QStringLiteral("1234")));
        open();
        if (fails)
            env.api->on("modify_user_info", FakeApi::error(4003, QStringLiteral("稍后再试")));
        tap(m_page->row("锁屏密码")->switchControl());
        QTRY_VERIFY(lockScreen());
        // Turning the lock off takes one entry of the current PIN, and the request then carries an
        // empty lock_pwd.
        enter(lockScreen(), QStringLiteral("1234"));
        QTRY_COMPARE(count("modify_user_info"), 1);
        QCOMPARE(env.api->lastRequest().json(), (JsonValue{{"lock_pwd", ""}}));
        QVERIFY(waitPlain([&] { return m_nav->depth() == 1 && !m_nav->isAnimating(); }));
        QCOMPARE(env.toast.shown.last(), fails ? QStringLiteral("稍后再试") : QStringLiteral("已关闭锁屏密码"));
        // The expected switch value equals fails: a refusal leaves the stored PIN and the switch
        // on, and a success turns it off.
        QCOMPARE(m_page->row("锁屏密码")->switchControl()->value(), fails);
    }

    void lockOffWithoutPinDoesNothing() {
        signIn(account(1));
        open();
        // Calls the method directly because the switch is already off for this account, so a tap
        // would ask to turn the lock on. Without a PIN there is nothing to verify, so neither a
        // lock screen nor a request may follow.
        m_page->changeLock(false);
        pumpEvents(50);
        QCOMPARE(m_nav->depth(), 1);
        QCOMPARE(count("modify_user_info"), 0);
    }

    void fontSheetMarksTheSnappedOption_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("marked");
        // A stored scale between the options is marked at a fixed one: 1.05 still counts as 标准
        // while 1.1 counts as 大, so the change lies above 1.05 and no higher than 1.1.
        QTest::newRow("1.05") << 1.05 << "标准";
        QTest::newRow("1.1") << 1.1 << "大";
    }
    void fontSheetMarksTheSnappedOption() {
        QFETCH(double, stored);
        QFETCH(QString, marked);
        MoStorage::setFontScale(stored);
        // The value was written straight to storage, so the config provider has to be invalidated
        // to read it again.
        env.container->invalidate(ConfigProviders::config);
        signIn(account(1));
        open();
        SettingsChoiceSheet *sheet = m_page->openFontSheet();
        QCOMPARE(sheet->tiles()[sheet->marked()]->label(), marked);
        QStringList details;
        for (auto *t : sheet->tiles())
            details << t->label();
        QCOMPARE(details, (QStringList{"小", "标准", "大", "特大"}));
    }

    void sheetsChangeByKeyboard() {
        signIn(account(1));
        open();
        SettingsChoiceSheet *sheet = m_page->openThemeSheet();
        // The keys go to the focused tile, so the test waits for the first one to have the focus.
        // Two steps down from there reach the third tile, the dark theme.
        QTRY_VERIFY(sheet->tiles()[0]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(env.container->read(ConfigProviders::themeMode), ThemeMode::dark);
        QTRY_COMPARE(m_page->row("主题模式")->value(), QStringLiteral("深色"));
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());

        m_page->openFontSheet();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());
        // Escape closes the sheet without choosing, so the scale stays at 1.0.
        QCOMPARE(env.container->read(ConfigProviders::fontScale), 1.0);
    }

    // 主题模式 and 字体大小 by keys only: Tab to the row, Enter opens its sheet, a choice by Down
    // and Enter (or Esc) closes it. The keys are back on the row, never on the window, and the
    // next Tab goes on to the row below it.
    void sheetsGiveTheKeysBackToTheirRow_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("below");
        // Two window sizes, two ways of closing and two rows give eight cases. The column below
        // names the row that the next Tab must reach.
        for (const QSize size : {QSize(1280, 720), QSize(420, 800)})
            for (const bool choose : {true, false}) {
                const QString how = choose ? QStringLiteral("Down and Enter") : QStringLiteral("Esc");
                QTest::addRow("主题模式, %s, %dx%d", qPrintable(how), size.width(), size.height())
                    << QStringLiteral("主题模式") << choose << size << QStringLiteral("字体大小");
                QTest::addRow("字体大小, %s, %dx%d", qPrintable(how), size.width(), size.height())
                    << QStringLiteral("字体大小") << choose << size << QStringLiteral("奖励金");
            }
    }
    void sheetsGiveTheKeysBackToTheirRow() {
        QFETCH(QString, title);
        QFETCH(bool, choose);
        QFETCH(QSize, size);
        QFETCH(QString, below);
        // A choice that changes the look: light to dark, 标准 to 大.
        MoStorage::setThemeMode(ThemeMode::light);
        env.container->invalidate(ConfigProviders::config);
        signIn(account(1));
        // As the app's frame does: the theme restyles the application, the font option scales
        // the text of every page.
        ThemeProvider::install(*env.container);
        // The theme and the text scale belong to the whole application and would carry over into
        // later tests. The guard puts them back on each way out, including the early return of a
        // failed check.
        const auto restore = qScopeGuard([] {
            ThemeProvider::apply(ThemeMode::light);
            TextScale::set(1.0);
        });
        const Subscription frame = env.container->subscribe(ConfigProviders::fontScale, qApp, [size](double option) {
            TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(size), option));
        });
        // Sets the starting scale for this window size by hand before the page is built; the
        // subscription above takes care of the change made through the sheet.
        TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(size), 1.0));
        open(size);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        SettingItem *row = m_page->row(title);
        // The window serves as the target for the first Tab if nothing has the focus yet. The loop
        // stops after 60 presses, so a row outside the Tab order ends in a failure and not in an
        // endless loop.
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        for (int i = 0; i < 60 && QApplication::focusWidget() != row; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : from, Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == row, "Tab never reaches the row");
        QTest::keyClick(row, Qt::Key_Return);
        OverlayLayer *sheet = nullptr;
        // The assignment inside the check is intended: it is repeated until a layer appears, and
        // sheet then holds that layer.
        QTRY_VERIFY((sheet = OverlayHost::of(m_window.get())->topLayer()));
        // The keys below go to the focus widget, so the sheet must have taken the focus first;
        // otherwise Down would be sent to the row behind it.
        QTRY_VERIFY(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));
        const QString before = row->value();
        if (choose) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());
        // After a choice this waits for the row to show a new value. After Escape the second half
        // is true at once, so nothing is waited for.
        QTRY_VERIFY(row->value() != before || !choose);
        // Restyling and rescaling may still be under way, so the focus is read only after these
        // events, when a late loss of focus would show.
        pumpEvents(50);
        QWidget *now = QApplication::focusWidget();
        // On failure the message names the class, object name and accessible name of the widget
        // that has the focus, or says that none has.
        QVERIFY2(now == row, qPrintable(now ? QStringLiteral("%1 %2 %3").arg(now->metaObject()->className(), now->objectName(),
                                                                        now->accessibleName())
                                            : QStringLiteral("nowhere")));
        QTest::keyClick(now, Qt::Key_Tab);
        // The cast gives both sides the same pointer type, which the QCOMPARE template requires.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_page->row(below)));
    }

    void chipsGrowWithTheFontScale() {
        signIn(account(1));
        open();
        SettingsChoiceSheet *sheet = m_page->openFontSheet();
        // Tile 1 has the focus at the default scale, so one step down picks the next larger
        // option.
        QTRY_VERIFY(sheet->tiles()[1]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());
        pumpEvents(50);
        QList<SettingsValueChip *> chips = m_page->statusChips();
        chips << m_page->roleChip();
        // A chip narrower than its size hint would cut its text, so each width is measured against
        // the hint for the enlarged font.
        for (SettingsValueChip *chip : chips)
            QVERIFY2(chip->width() >= chip->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(chip->text()).arg(chip->width()).arg(chip->sizeHint().width())));
    }

    void logout() {
        signIn(account(1));
        open();
        tap(m_page->logoutCard()->actionButton());
        BaseDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = topContent<BaseDialog>()));
        QCOMPARE(dialog->titleText()->text(), QStringLiteral("退出登录"));
        tap(dialog->cancelButton());
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());
        // Cancelling closes the dialog and leaves the account signed in.
        QVERIFY(env.container->read(UserProviders::userInfo));

        tap(m_page->logoutCard()->actionButton());
        // The first dialog has been closed, so the pointer is fetched anew before it is used
        // again.
        QTRY_VERIFY((dialog = topContent<BaseDialog>()));
        tap(dialog->confirmButton());
        // Confirming clears the user and the book together, and both are checked right after the
        // click without waiting, so the local logout must not depend on a reply.
        QVERIFY(!env.container->read(UserProviders::userInfo));
        QVERIFY(!env.container->read(BookProviders::bookInfo));
        QTRY_VERIFY(!OverlayHost::of(m_window.get())->topLayer());
    }
};

QTEST_MAIN(TestSettingPage)
#include "tst_setting_page.moc"
