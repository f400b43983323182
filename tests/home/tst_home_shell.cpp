#include <QtTest/QTest>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTimer>

#include <qcoro/qcorotimer.h>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "shell/home_page.h"
#include "shell/splash_page.h"
#include "provider/config_providers.h"
#include "home/page/main/debt_summary_card.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "pages/parts/entity_surface_card.h"
#include "home/page/main/main_page.h"
#include "home/provider/home_provider.h"
#include "widgets/animated_counter_text.h"
#include "widgets/entity_control_styles.h"
#include "widgets/feature_guide_overlay.h"
#include "login/auth_test_fixture.h"
#include "routers/navigator.h"
#include "widgets/kit_text.h"
#include "routers/route_navigator.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "util/app_lifecycle.h"
#include "util/toast.h"
#include "widgets/toast_layer.h"

class TestHomeShell : public QObject {
    Q_OBJECT

    AuthFixture f;
    int m_unlocks = 0;
    std::shared_ptr<bool> m_release = std::make_shared<bool>(false);
    std::shared_ptr<int> m_running = std::make_shared<int>(0);

    // A plain function, not a capturing lambda: a coroutine lambda's captures die with the
    // presenter, while its frame keeps the parameters.
    static QCoro::Task<void> untilReleased(std::shared_ptr<bool> release, std::shared_ptr<int> running) {
        ++*running;
        while (!*release) {
            QTimer t;
            t.start(5);
            co_await t;
        }
        --*running;
    }

    void signIn(const QString &lockPwd = {}) {
        UserInfo u = authSampleUser();
        u.lock_pwd = lockPwd;
        f.container->notifier(UserProviders::userInfo).loginSuccess(u);
        f.container->notifier(BookProviders::bookInfo).onSuccess(authSampleBook());
        QVERIFY(f.container->read(UserProviders::isLogin));
    }
    // Whether `w` shows whole: inside every ancestor's rect and its window's.
    static bool wholeOnScreen(const QWidget *w) {
        const QWidget *win = w->window();
        const QRect whole(w->mapTo(win, QPoint()), w->size());
        for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget())
            if (!QRect(a->mapTo(win, QPoint()), a->size()).contains(whole)) return false;
        return true;
    }
    // What a resize set going has been laid out.
    static void settleLayouts() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<HomePage> openShell(int width) {
        auto page = std::make_unique<HomePage>();
        page->resize(width, 720);
        page->show();
        return page;
    }

private Q_SLOTS:
    void init() {
        f.setUp();
        f.api->on("total_statistics", FakeApi::ok(JsonValue::makeObject()));
        m_unlocks = 0;
        *m_release = false;
        auto release = m_release;
        HomePage::setUnlockPresenter([this, release, running = m_running](QWidget *, QString) {
            ++m_unlocks;
            return untilReleased(release, running);
        });
    }
    void cleanup() {
        // A lock still shown is let go, so its wait ends before the next test (or the program).
        *m_release = true;
        QTRY_COMPARE(*m_running, 0);
        HomePage::setUnlockPresenter({});
        for (int i = 1; i <= 3; ++i)
            HomePage::setTabBuilder(i, {});
        f.tearDown();
    }

    void layoutRules_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<int>("railWidth");
        QTest::newRow("759 bottom bar") << 759 << false << 0;
        QTest::newRow("760 rail") << 760 << true << 144;
        QTest::newRow("1180 wide rail") << 1180 << true << 168;
    }
    void layoutRules() {
        QFETCH(int, width);
        QFETCH(bool, rail);
        QFETCH(int, railWidth);
        signIn();
        auto shell = openShell(width);
        QCOMPARE(shell->railShown(), rail);
        QCOMPARE(shell->bottomBarShown(), !rail);
        if (rail)
            QCOMPARE(shell->railWidth(), railWidth);
    }

    // The rail's slogan gets the lines it needs at the narrow rail width, both ways.
    void railSloganNotCut() {
        signIn();
        auto shell = openShell(760);
        for (int w : {760, 1280, 760}) {
            shell->resize(w, 720);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            auto *slogan = shell->findChild<KitText *>(QStringLiteral("railSlogan"));
            QVERIFY(slogan && slogan->isVisible());
            QVERIFY2(slogan->height() >= slogan->heightForWidth(slogan->width()),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(w).arg(slogan->height()).arg(slogan->heightForWidth(slogan->width()))));
        }
    }

    // Tab goes round the controls in reading order and never stops on a scroll area or a bare
    // container.
    void tabVisitsControlsInReadingOrder_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("order");
        const QStringList content{"DebtSummaryCard", "amountVisibilityButton", "todayTile_今日欠款", "todayTile_今日还款",
                                  "todayTile_今日预存", "todayTile_今日借款", "actionTile_买家管理", "actionTile_货品管理",
                                  "actionTile_预存款", "actionTile_借款"};
        QTest::newRow("rail") << 1000
                              << QStringList{"sideBarAddButton", "homeTab_0", "homeTab_1", "homeTab_2", "homeTab_3"} + content;
        QTest::newRow("bottom bar") << 500
                                    << content + QStringList{"homeTab_0", "homeTab_1", "bottomAddButton", "homeTab_2",
                                                             "homeTab_3"};
    }
    void tabVisitsControlsInReadingOrder() {
        QFETCH(int, width);
        QFETCH(QStringList, order);
        signIn();
        auto shell = openShell(width);
        shell->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.get()));
        QStringList stops;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell.get(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            if (!stops.isEmpty() && f->objectName() == stops.first())
                break;
            stops << f->objectName();
            const QString name = QString::fromLatin1(f->metaObject()->className()) + u':' + f->objectName();
            QVERIFY2(!qobject_cast<QAbstractScrollArea *>(f), qPrintable(name));
            // A control says what it is: a field, a button, or a named tap target.
            QVERIFY2(qobject_cast<QLineEdit *>(f) || qobject_cast<QAbstractButton *>(f) || !f->accessibleName().isEmpty(),
                     qPrintable(name));
        }
        const qsizetype start = stops.indexOf(order.first());
        QVERIFY(start >= 0);
        QCOMPARE(stops.mid(start) + stops.mid(0, start), order);
    }

    void adaptiveLayout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("option");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("bound");
        QTest::newRow("300, option 0.8") << 300 << 0.8 << 0.768 << 16 << -1;
        QTest::newRow("760") << 760 << 1.0 << 1.1 << 14 << 1120;
        QTest::newRow("1180") << 1180 << 1.0 << 1.18 << 16 << 1200;
        QTest::newRow("wide, largest option") << 2000 << 1.24 << 1.4 << 16 << 1200;
    }
    void adaptiveLayout() {
        QFETCH(int, width);
        QFETCH(double, option);
        QFETCH(double, scale);
        QFETCH(int, gap);
        QFETCH(int, bound);
        QVERIFY(qAbs(MainAdaptiveLayout::pageTextScale(width, option) - scale) < 1e-9);
        QCOMPARE(MainAdaptiveLayout::sectionGap(width), gap);
        QCOMPARE(MainAdaptiveLayout::contentMaxWidth(width).value_or(-1), bound);
    }

    // Tabs are built on their first visit and then kept as they were.
    void tabsBuiltOnFirstVisit() {
        signIn();
        int built = 0;
        HomePage::setTabBuilder(2, [&built] {
            ++built;
            return new QLabel(QStringLiteral("report"));
        });
        auto shell = openShell(900);
        QVERIFY(shell->tabPage(0));
        QVERIFY(!shell->tabPage(2));
        QTest::mouseClick(shell->rail()->findChild<QWidget *>(QStringLiteral("homeTab_2")), Qt::LeftButton);
        QCOMPARE(f.container->read(HomeProvider::homeIndexProvider), 2);
        QCOMPARE(shell->currentTab(), 2);
        QPointer<QWidget> report = shell->tabPage(2);
        QVERIFY(report);
        f.container->holder(HomeProvider::homeIndexProvider).setState(0);
        f.container->holder(HomeProvider::homeIndexProvider).setState(2);
        QCOMPARE(built, 1);
        QCOMPARE(shell->tabPage(2), report.data());
    }

    // Logout: tab 0 again and every pushed route closed.
    void logoutResetsShell() {
        signIn();
        QWidget window;
        window.resize(900, 700);
        auto *lay = new QVBoxLayout(&window);
        auto *nav = new Navigator(&window);
        lay->addWidget(nav);
        auto *shell = new HomePage;
        nav->push(shell, {"/home_page", {}, RouteTransition::None});
        window.show();
        f.container->holder(HomeProvider::homeIndexProvider).setState(2);
        nav->push(new QLabel(QStringLiteral("pushed")), {"/x", {}, RouteTransition::None});
        QCOMPARE(nav->depth(), 2);
        f.container->notifier(UserProviders::userInfo).logOut();
        QCOMPARE(f.container->read(HomeProvider::homeIndexProvider), 0);
        QTRY_COMPARE(nav->depth(), 1);
    }

    // Resume: one unlock screen at a time, none within a second after it closed, and none for
    // a blank code.
    void lockOnResume_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("expected");
        QTest::newRow("code set") << "1234" << 1;
        QTest::newRow("blank code") << "  " << 0;
    }
    void lockOnResume() {
        QFETCH(QString, pin);
        QFETCH(int, expected);
        FixedClock clock(localTime(2026, 5, 1, 10, 0));
        signIn(pin);
        auto shell = openShell(900);
        QTest::qWait(20);
        const int atStart = m_unlocks;
        AppLifecycle::instance()->emitResumed();
        AppLifecycle::instance()->emitResumed();
        QTest::qWait(30);
        QCOMPARE(m_unlocks - atStart, expected);
        if (!expected)
            return;
        QVERIFY(shell->isLockShowing());
        *m_release = true;
        QTRY_VERIFY(!shell->isLockShowing());
        *m_release = false;
        clock.advanceSecs(0);
        AppLifecycle::instance()->emitResumed();
        QTest::qWait(30);
        QCOMPARE(m_unlocks - atStart, 1);
        clock.advanceSecs(2);
        AppLifecycle::instance()->emitResumed();
        QTRY_COMPARE(m_unlocks - atStart, 2);
        *m_release = true;
    }

    // The account record is refreshed on resume once it is 6 hours old.
    void refreshesAccountAfterSixHours() {
        FixedClock clock(localTime(2026, 5, 1, 8, 0));
        f.api->on("user_info", FakeApi::ok(authSampleUser().toJson()));
        signIn();
        auto shell = openShell(900);
        clock.set(localTime(2026, 5, 1, 13, 59));
        AppLifecycle::instance()->emitResumed();
        QTest::qWait(100);
        QCOMPARE(f.api->requestsTo("user_info").size(), 0);
        clock.set(localTime(2026, 5, 1, 14, 0));
        AppLifecycle::instance()->emitResumed();
        QTRY_COMPARE(f.api->requestsTo("user_info").size(), 1);
    }

    // The hide switch masks the three amounts, keeps the counts and survives a new card.
    void hideAmountPersists() {
        DebtSummaryCard card({});
        card.resize(600, 300);
        card.setData({QStringLiteral("老板"), Decimal::fromDouble(1234.5), 3, 2, 1, Decimal::fromInt(80), Decimal::fromInt(0)});
        QCOMPARE(card.debtAmountText(), QStringLiteral("¥1234.5"));
        QCOMPARE(card.borrowAmountText(), QStringLiteral("￥0"));
        QCOMPARE(card.prepayAmountText(), QStringLiteral("￥80"));
        QTest::mouseClick(card.eyeButton(), Qt::LeftButton);
        QVERIFY(card.isAmountHidden());
        QVERIFY(MoStorage::hideHomeDebtAmount());
        DebtSummaryCard again({});
        QVERIFY(again.isAmountHidden());
        QCOMPARE(again.debtAmountText(), QStringLiteral("¥ ****"));
        QCOMPARE(again.borrowAmountText(), QStringLiteral("¥ ****"));
        QCOMPARE(again.prepayAmountText(), QStringLiteral("¥ ****"));
    }

    // The page keeps a card for each layout, and the eye is one: amounts hidden on one card stay
    // hidden on the card a resize brings in, and shown there again, are shown on the first.
    void eyeIsOneAcrossLayouts_data() {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("other");
        QTest::newRow("wide, then narrow") << QSize(1280, 800) << QSize(700, 700);
        QTest::newRow("narrow, then wide") << QSize(700, 700) << QSize(1280, 800);
    }
    void eyeIsOneAcrossLayouts() {
        QFETCH(QSize, first);
        QFETCH(QSize, other);
        signIn();
        MainPage page;
        page.resize(first);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        settleLayouts();
        // The masked amounts the card paints: the debt, the loans and the prepayments.
        const auto masked = [&page] {
            const QList<PaintedText> texts = paintedTexts(page.summaryCard());
            return int(std::count_if(texts.begin(), texts.end(),
                                 [](const PaintedText &t) { return t.text == QString::fromUtf8(DebtSummaryCard::kHidden); }));
        };
        DebtSummaryCard *firstCard = page.summaryCard();
        QVERIFY(!firstCard->isAmountHidden());
        QTest::mouseClick(firstCard->eyeButton(), Qt::LeftButton);
        QVERIFY(firstCard->isAmountHidden());

        page.resize(other);
        settleLayouts();
        DebtSummaryCard *otherCard = page.summaryCard();
        QVERIFY(otherCard != firstCard);
        QVERIFY(otherCard->isAmountHidden());
        QVERIFY(!otherCard->debtCounter()->isVisible());
        QCOMPARE(masked(), 3);
        QTest::mouseClick(otherCard->eyeButton(), Qt::LeftButton);
        QVERIFY(!otherCard->isAmountHidden());
        QVERIFY(!MoStorage::hideHomeDebtAmount());

        page.resize(first);
        settleLayouts();
        QCOMPARE(page.summaryCard(), firstCard);
        QVERIFY(!firstCard->isAmountHidden());
        QVERIFY(firstCard->debtCounter()->isVisible());
        QCOMPARE(masked(), 0);
    }

    // The open debt shows again when the home comes back from under a form in a window resized
    // meanwhile. The resize reaches the hidden home when Qt catches up on the window's pending
    // resizes before a visible widget is drawn into a picture (a card remaking its shadow for a
    // new size, as here; a fading page, each frame), and Qt holds off the updates of each widget
    // it reaches meanwhile: the card laying itself out then must still paint its figure after.
    void figureShowsAfterResizeUnderAForm_data() {
        QTest::addColumn<QSize>("resized");
        QTest::newRow("narrower figure") << QSize(1000, 700);
        QTest::newRow("phone card") << QSize(700, 700);
    }
    void figureShowsAfterResizeUnderAForm() {
        QFETCH(QSize, resized);
        f.api->on("total_statistics", FakeApi::ok(JsonValue{{"debt_amount", "678.79"}, {"debt_count", "7"}}));
        signIn();
        QWidget window;
        auto *home = new MainPage;
        Navigator *nav = navigatorIn(&window, QSize(1280, 720), home);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto figureShown = [home] {
            const QList<PaintedText> texts = paintedTexts(home->summaryCard());
            return std::any_of(texts.begin(), texts.end(), [](const PaintedText &t) { return t.text == QStringLiteral("¥678.79"); });
        };
        QTRY_VERIFY(figureShown());
        auto *form = new QWidget;
        (new QVBoxLayout(form))->addWidget(new EntitySurfaceCard(new QLabel(QStringLiteral("金额"))));
        nav->push(form, {QStringLiteral("/form"), {}, RouteTransition::None});
        QVERIFY(!home->isVisible());
        window.resize(resized);
        QVERIFY(waitForPaints(form));
        nav->pop();
        QTRY_VERIFY(home->isVisible() && !nav->isAnimating());
        settleLayouts();
        // Waited for: a blank figure stays blank, a drawn one may still be rolling to rest.
        QTRY_VERIFY(figureShown());
    }

    // The dashboard reloads when the flag is raised on another tab, and on resume once stale.
    void dashboardReloadRules() {
        FixedClock clock(localTime(2026, 5, 1, 9, 0));
        signIn();
        auto shell = openShell(900);
        QTRY_COMPARE(f.api->requestsTo("total_statistics").size(), 1);
        QTRY_VERIFY(!f.container->read(HomeProvider::homeDataProvider).isLoading);
        f.container->holder(HomeProvider::homeIndexProvider).setState(3);
        f.container->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        QTRY_COMPARE(f.api->requestsTo("total_statistics").size(), 2);
        QTRY_VERIFY(!f.container->read(HomeProvider::shouldRefreshHomeProvider));
        clock.advanceSecs(299);
        AppLifecycle::instance()->emitResumed();
        QTest::qWait(100);
        QCOMPARE(f.api->requestsTo("total_statistics").size(), 2);
        clock.advanceSecs(1);
        AppLifecycle::instance()->emitResumed();
        QTRY_COMPARE(f.api->requestsTo("total_statistics").size(), 3);
    }

    // Narrowing and widening again leaves the dashboard as a page opened at that size shows it.
    void dashboardFollowsResize() {
        signIn();
        const auto tiles = [](MainPage &page) {
            QList<QRect> out;
            for (QWidget *t : page.visibleTiles())
                out << QRect(t->mapTo(&page, QPoint()), t->size());
            out << QRect(page.summaryCard()->mapTo(&page, QPoint()), page.summaryCard()->size());
            return out;
        };
        const QSize wideSize(1280, 800), narrowSize(700, 700);
        MainPage wide, narrow, moving;
        wide.resize(wideSize);
        narrow.resize(narrowSize);
        moving.resize(wideSize);
        for (MainPage *p : {&wide, &narrow, &moving})
            p->show();
        settleLayouts();
        QVERIFY(moving.isWide());
        moving.resize(narrowSize);
        settleLayouts();
        QVERIFY(!moving.isWide());
        QCOMPARE(tiles(moving), tiles(narrow));
        moving.resize(wideSize);
        settleLayouts();
        QCOMPARE(tiles(moving), tiles(wide));
    }

    // A toast on the home keeps off the day's tiles and off the texts of the today heading, drawn
    // across its card, beside which it finds room: on a window opened low, and on one narrowed
    // while the toast shows (placed once the home has laid itself out anew).
    void toastKeepsOffTheDashboard_data() {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("size");
        QTest::newRow("900x500") << QSize(900, 500) << QSize(900, 500);
        QTest::newRow("1280x800, narrowed to 760x800") << QSize(1280, 800) << QSize(760, 800);
    }
    void toastKeepsOffTheDashboard() {
        QFETCH(QSize, from);
        QFETCH(QSize, size);
        signIn();
        auto shell = openShell(from.width());
        shell->resize(from);
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        settleLayouts();
        auto *page = shell->findChild<MainPage *>();
        QVERIFY(page && page->isVisible());
        ToastLayer *layer = ToastLayer::install(shell.get());
        Toast::show(QStringLiteral("网络异常，请检查你的网络"));
        shell->resize(size);
        settleLayouts();
        QVERIFY(layer->isShowing());
        const QRect toast = layer->geometry().adjusted(-ToastLayer::kClearGap, -ToastLayer::kClearGap,
                                                        ToastLayer::kClearGap, ToastLayer::kClearGap);
        // What it keeps off, read without it.
        layer->hide();
        QList<std::pair<QString, QRect>> avoided;
        for (QWidget *tile : page->visibleTiles())
            avoided.append({tile->objectName(), QRect(tile->mapTo(shell.get(), QPoint()), tile->size())});
        for (const PaintedText &t : paintedTexts(shell.get()))
            if (t.text == QStringLiteral("今日总览") || t.text == QStringLiteral("点击卡片可直接进入对应明细"))
                avoided.append({t.text, t.box.toAlignedRect()});
        QCOMPARE(avoided.size(), page->visibleTiles().size() + 2);
        for (const auto &[name, box] : avoided)
            QVERIFY2(!toast.intersects(box), qPrintable(QStringLiteral("the toast at %1,%2 over %3").arg(toast.x()).arg(toast.y()).arg(name)));
    }

    // Narrow windows get the quick-actions spotlight until it is dismissed once; wide ones never.
    void quickActionsGuide() {
        signIn();
        QVERIFY(!MoStorage::hasShownMainScrollHint());
        MainPage wide;
        wide.resize(1000, 700);
        wide.show();
        MainPage page;
        page.resize(400, 560);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.quickActionsGuide(), kPatientWaitMs);
        FeatureGuideOverlay *guide = page.quickActionsGuide();
        QCOMPARE(guide->card()->title(), QStringLiteral("快捷操作"));
        // Its two-line message is not cut.
        for (KitText *text : guide->card()->findChildren<KitText *>())
            QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(text->text()));
        QTRY_VERIFY(guide->highlight().has_value());
        // The section was scrolled into view and the hole lies round it, 4 and 2 wider.
        QWidget *section = page.quickActionsSection();
        const QRect target(section->mapTo(&page, QPoint()), section->size());
        QCOMPARE(guide->highlight()->toAlignedRect(), target.adjusted(-4, -2, 4, 2));
        QVERIFY(QRect(QPoint(), page.size()).contains(target));
        if (!qEnvironmentVariableIsEmpty("MIROLTA_SHOTS_DIR"))
            page.grab().save(qEnvironmentVariable("MIROLTA_SHOTS_DIR") + QStringLiteral("/dashboard_guide.png"));
        QVERIFY(!MoStorage::hasShownMainScrollHint());
        QVERIFY(!wide.quickActionsGuide());

        QTest::mouseClick(guide->card()->button(), Qt::LeftButton);
        QVERIFY(!page.quickActionsGuide());
        QVERIFY(MoStorage::hasShownMainScrollHint());
        MainPage again;
        again.resize(400, 560);
        again.show();
        QTest::qWait(1500);
        QVERIFY(!again.quickActionsGuide());
    }

    // Signed in wide, then narrowed, the quick-actions spotlight comes up; it follows every resize
    // after, down to a low window and back: its card whole in the window, the section whole in
    // view round the hole, the page under the cover taking no press or wheel; Esc and 知道了 close
    // it at every size.
    void quickActionsGuideFollowsResizes_data() {
        QTest::addColumn<int>("closeAt");
        QTest::addColumn<bool>("esc");
        const char *const sizes[] = {"420x800", "900x500", "800x480", "1280x720 again"};
        for (int at = 0; at < 4; ++at)
            for (bool esc : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(esc ? QStringLiteral("Esc") : QStringLiteral("知道了"),
                                                                      QLatin1String(sizes[at]))))
                    << at << esc;
    }
    void quickActionsGuideFollowsResizes() {
        QFETCH(int, closeAt);
        QFETCH(bool, esc);
        signIn();
        QVERIFY(!MoStorage::hasShownMainScrollHint());
        auto shell = openShell(1280);
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        auto *page = shell->findChild<MainPage *>();
        QVERIFY(page);
        settleLayouts();
        QVERIFY(!page->quickActionsGuide());
        const QList<QSize> trip{QSize(420, 800), QSize(900, 500), QSize(800, 480), QSize(1280, 720)};
        for (int step = 0; step <= closeAt; ++step) {
            const QSize size = trip[step];
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            shell->resize(size);
            if (step == 0) QTRY_VERIFY_WITH_TIMEOUT(page->quickActionsGuide(), kPatientWaitMs);
            FeatureGuideOverlay *guide = page->quickActionsGuide();
            QVERIFY(guide);
            QWidget *section = page->quickActionsSection();
            const auto inWindow = [&](const QWidget *w) { return QRect(w->mapTo(shell.get(), QPoint()), w->size()); };
            // The hole round the section of this layout, which shows whole in its scroll area.
            const auto holeOnSection = [&] {
                return guide->highlight() &&
                       guide->highlight()->toAlignedRect() == QRect(section->mapTo(page, QPoint()), section->size()).adjusted(-4, -2, 4, 2);
            };
            QTRY_VERIFY2(holeOnSection(), qPrintable(at));
            QVERIFY2(wholeOnScreen(section), qPrintable(at));
            const QRect card = inWindow(guide->card());
            QTRY_VERIFY2(shell->rect().contains(inWindow(guide->card())),
                         qPrintable(QStringLiteral("%1: card at %2,%3 %4x%5").arg(at).arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())));
            QVERIFY2(guide->card()->button()->isVisible(), qPrintable(at));

            // A press and a wheel on the dimmed page end at the cover: nothing opens, nothing scrolls.
            QList<QScrollBar *> bars;
            for (auto *area : page->findChildren<QAbstractScrollArea *>())
                bars << area->verticalScrollBar();
            QList<int> before;
            for (QScrollBar *bar : std::as_const(bars))
                before << bar->value();
            const QRect sectionInPage(section->mapTo(page, QPoint()), section->size());
            QPoint spot = sectionInPage.center();
            if (guide->card()->geometry().contains(spot)) spot = QPoint(sectionInPage.left() + 8, sectionInPage.top() + 8);
            QWidget *under = page->childAt(spot);
            QVERIFY2(under == guide || guide->isAncestorOf(under), qPrintable(at));
            QWheelEvent wheel(QPointF(spot), QPointF(page->mapToGlobal(spot)), QPoint(), QPoint(0, -240), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &wheel);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(page, spot));
            QCoreApplication::processEvents();
            for (int i = 0; i < bars.size(); ++i)
                QCOMPARE(bars[i]->value(), before[i]);
            QCOMPARE(page->quickActionsGuide(), guide);
            QVERIFY(!MoStorage::hasShownMainScrollHint());
        }
        FeatureGuideOverlay *guide = page->quickActionsGuide();
        if (esc) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == shell.get() ? focus : shell.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(guide->card()->button(), Qt::LeftButton);
        }
        QTRY_VERIFY(!page->quickActionsGuide());
        QVERIFY(MoStorage::hasShownMainScrollHint());
    }

    // The guide turns with the arrows and PageUp/PageDown; Enter enters only on the last page.
    void splashKeys() {
        SplashPage splash;
        splash.resize(800, 600);
        splash.show();
        QTest::keyClick(&splash, Qt::Key_Return);
        QVERIFY(!f.container->read(ConfigProviders::hadShowGuide));
        QTest::keyClick(&splash, Qt::Key_PageDown);
        QCOMPARE(splash.currentPage(), 1);
        QTest::keyClick(&splash, Qt::Key_PageUp);
        QCOMPARE(splash.currentPage(), 0);
        QTest::keyClick(&splash, Qt::Key_Right);
        QTest::keyClick(&splash, Qt::Key_Down);
        QTest::keyClick(&splash, Qt::Key_PageDown);
        QCOMPARE(splash.currentPage(), 2);
        QTest::keyClick(&splash, Qt::Key_Left);
        QCOMPARE(splash.currentPage(), 1);
        QTest::keyClick(&splash, Qt::Key_Right);
        QTest::keyClick(&splash, Qt::Key_Enter);
        QVERIFY(f.container->read(ConfigProviders::hadShowGuide));
    }

    // A tablet picture is read at the size it covers the page, not at its own 1600x1000 (6 MB
    // more behind the first screen), and read again when the window changes size.
    void splashReadsPicturesAtTheirDrawnSize() {
        SplashPage splash;
        splash.resize(1280, 720);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        splash.repaint();
        QCOMPARE(splash.pictureSize(0), QSize(1280, 800) * splash.devicePixelRatio());
        QVERIFY(splash.pictureSize(1).isEmpty());
        splash.resize(900, 600);
        splash.repaint();
        QCOMPARE(splash.pictureSize(0), QSize(960, 600) * splash.devicePixelRatio());
    }

    void todayFilter() {
        FixedClock clock(localTime(2026, 5, 1, 9, 30));
        const QVariantMap m = MainPage::todayFilterArguments();
        QCOMPARE(m.value("timeFilterType").toInt(), 1);
        QCOMPARE(m.value("startDate").toLongLong(), localTime(2026, 5, 1).toSecsSinceEpoch());
        QCOMPARE(m.value("endDate").toLongLong(), localTime(2026, 5, 2).toSecsSinceEpoch() - 1);
    }
};

QTEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
