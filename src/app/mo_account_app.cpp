/*
 * Takes the app's root widget from the loading screen to the main frame and decides which first
 * screen is on view. start waits until the configuration is no longer loading, then showMainApp
 * builds the navigator once and subscribes to the guide, login, theme and font-scale state.
 * Changes to the first two lead to buildHome, changes to the others to applyFrameSettings. The
 * page reporter and the loading-theme memory are function-local statics, so they are shared across
 * the process and not tied to one MoAccountApp.
 */
#include "pages/dialogs/money_write_watch.h"
#include "mo_account_app.h"

#include <QApplication>
#include <QDebug>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "common/user_providers.h"
#include "engine/api/startup_trace.h"
#include "first_screens.h"
#include "shell/home_page.h"
#include "provider/config_providers.h"
#include "provider/theme_provider.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "upgrade/app_upgrade_checker.h"
#include "util/crash_report_service.h"
#include "util/font_scale_utils.h"
#include "util/operation_log/operation_log.h"
#include "util/operation_log/operation_log_home_tracker.h"
#include "util/operation_log/operation_log_route_observer.h"
#include "util/screen_utils.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/loading_overlay.h"
#include "widgets/text_scale.h"
#include "widgets/toast_layer.h"
#include "widgets/windows_close_confirm.h"

namespace {

// Created on first use and empty until setPageReporter fills it; while it is empty, page entries
// go to OperationLog.
MoAccountApp::PageReporter &pageReporter() {
    static MoAccountApp::PageReporter reporter;
    return reporter;
}

// The known flag is needed because a light theme with primary 0 is also the default content.
// Without it, a first request for exactly those values would look already applied.
struct LoadingThemeMemory {
    bool known = false;
    bool dark = false;
    QRgb primary = 0;
};

LoadingThemeMemory &loadingThemeMemory() {
    static LoadingThemeMemory memory;
    return memory;
}

// One frame of the navigator's route changes becomes one crash-report breadcrumb.
void addCrashBreadcrumbObserver(Navigator *navigator) {
    // A route that yields no page name is recorded with an empty one.
    auto name = [](const std::optional<OperationLogRoute> &route) {
        return OperationLogRouteObserver::pageName(route).value_or(QString());
    };
    // recordNavigation is given the page being left, then the page arrived at. Pushing B over A
    // records A, B; popping B records B, A. That is why the popped route comes first in the second
    // observer.
    navigator->addObservers({
        [name](const auto &route, const auto &previous) {
            CrashReportService::recordNavigation(QStringLiteral("didPush"), name(previous), name(route));
        },
        [name](const auto &route, const auto &next) {
            CrashReportService::recordNavigation(QStringLiteral("didPop"), name(route), name(next));
        },
        [name](const auto &route, const auto &replaced) {
            CrashReportService::recordNavigation(QStringLiteral("didReplace"), name(replaced), name(route));
        },
    });
}

// Announces a first screen to the operation log once it has been shown.
void trackAfterFirstFrame(const QString &name, QWidget *screen) {
    // The reporter is looked up when the page is announced, not when the tracker is made, so one
    // set in the meantime is still used.
    auto tracker = std::make_shared<OperationLogHomeTracker>(name, [](const QString &page) {
        if (pageReporter())
            pageReporter()(page);
        else
            OperationLog::pageEnter(page);
    });
    // The zero timer waits for the event loop and has the screen as its context, so a screen
    // destroyed before then is not announced. The lambda's shared pointer keeps the tracker alive
    // until it runs.
    QTimer::singleShot(0, screen, [tracker] { tracker->frameShown(); });
}

}  // namespace

// Settings and memory have to be reset together. If the memory stayed, the next
// updateLoadingThemeFor with the same theme would return early and leave the overlay on its
// default colours.
void configLoading() {
    LoadingOverlay::settings() = LoadingOverlay::Settings{};
    loadingThemeMemory() = LoadingThemeMemory{};
}

void updateLoadingTheme(QWidget *context) {
    Q_UNUSED(context);
    updateLoadingThemeFor(KitTheme::current().dark, ThemeProvider::kBrand);
}

// Writes the overlay settings only when the theme or the primary colour differs from the last
// call, so frequent callers such as applyFrameSettings on a resize cost little.
void updateLoadingThemeFor(bool dark, QRgb primary) {
    LoadingThemeMemory &memory = loadingThemeMemory();
    if (memory.known && memory.dark == dark && memory.primary == primary)
        return;
    memory = LoadingThemeMemory{true, dark, primary};
    LoadingOverlay::Settings &s = LoadingOverlay::settings();
    s.background = dark ? QColor::fromRgb(0xFF1F2623) : QColor(Qt::white);
    s.indicator = QColor::fromRgba(primary);
    s.text = dark ? QColor::fromRgb(0xFFF0F6F2) : QColor::fromRgb(0xFF20352B);
    // The opacity becomes an alpha from 0 to 255: 0.36 * 255 = 91.8 gives 92 in dark, 0.18 * 255 =
    // 45.9 gives 46 in light.
    s.mask = QColor(0, 0, 0, qRound((dark ? 0.36 : 0.18) * 255));
    s.fontPx = 13;
    s.fontWeight = 500;
}

// ---- MoAccountApp ----------------------------------------------------------------------------

MoAccountApp::MoAccountApp(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appRoot"));
    setWindowTitle(QStringLiteral("岚舟记账"));
    setAutoFillBackground(true);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // The bare frame: the loading screen only, no theme, navigator or overlay of its own.
    m_loadingFrame = FirstScreens::loadingPage(this);
    startup_trace::mark("app-loading-page");
    m_stack->addWidget(m_loadingFrame);  // shows it: polished, with its fonts resolved
    startup_trace::mark("app-fonts-styles");
    trackAfterFirstFrame(QStringLiteral("LoadingPage"), m_loadingFrame);

    // The close confirmation asks over the app's navigator; before it exists a close goes ahead.
    m_closeConfirm = new WindowsCloseConfirm([] { return NavigatorProvider::instance().navigatorContext(); }, this);
    QPointer<MoAccountApp> self(this);
    // The hook is static and can outlive this widget, so it holds a QPointer and does nothing once
    // the widget is gone.
    KitHooks::setExitAppHandler([self] {
        if (self)
            self->requestAppExit();
    });
    ToastLayer::install(this);
}

MoAccountApp::~MoAccountApp() {
    // Clears the key only if it still points at this navigator. If another app root has attached
    // its own since, that one must stay.
    if (NavigatorProvider::instance().navigatorKey().currentState() == m_navigator)
        NavigatorProvider::instance().navigatorKey().attach(nullptr);
}

std::shared_ptr<OperationLogRouteObserver> MoAccountApp::operationLogRouteObserver() {
    static auto observer = std::make_shared<OperationLogRouteObserver>();
    return observer;
}

// The answer arrives in a callback, possibly after this widget is gone, hence the check on self.
// An injected m_closeWindow takes precedence over closing the top-level window.
void MoAccountApp::requestAppExit() {
    QPointer<MoAccountApp> self(this);
    m_closeConfirm->requestExit([self](WindowsCloseConfirm::Answer answer) {
        if (answer != WindowsCloseConfirm::Answer::Exit || !self)
            return;
        if (self->m_closeWindow)
            self->m_closeWindow();
        else
            self->window()->close();
    });
}

void MoAccountApp::setPageReporter(PageReporter reporter) { pageReporter() = std::move(reporter); }

void MoAccountApp::start(StateContainer &container) {
    m_container = &container;
    // Runs for each status change, but the m_mainFrame test lets it build the main frame only
    // once. A failed configuration is logged and the app opens all the same.
    auto onStatus = [this](const ConfigInfoStatus &status) {
        if (status.phase == ConfigInfoStatus::Phase::loading || m_mainFrame)
            return;
        if (status.phase == ConfigInfoStatus::Phase::failed)
            qDebug().noquote() << "Config initialization error: " + status.error;
        showMainApp();
    };
    m_subscriptions << container.subscribe(ConfigProviders::configInfo, this, onStatus);
    // Handles a configuration that was settled before the subscription was made.
    onStatus(container.read(ConfigProviders::configInfo));
}

void MoAccountApp::showMainApp() {
    m_mainFrame = new QWidget(this);
    m_mainFrame->setObjectName(QStringLiteral("mainFrame"));
    auto *layout = new QVBoxLayout(m_mainFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(m_mainFrame);
    m_navigator->setObjectName(QStringLiteral("rootNavigator"));
    layout->addWidget(m_navigator);
    // Both observers are attached before the push of "/" below, so they are in place for the first
    // route too.
    NavigatorProvider::instance().attach(m_navigator, operationLogRouteObserver());
    addCrashBreadcrumbObserver(m_navigator);

    // This host stays the root route for good. buildHome exchanges the screen inside it, so moving
    // between guide, login and home leaves the navigator's own stack alone.
    m_homeHost = new QWidget;
    m_homeHost->setObjectName(QStringLiteral("firstScreenHost"));
    auto *homeLayout = new QVBoxLayout(m_homeHost);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    m_navigator->push(m_homeHost, RouteOptions{QStringLiteral("/"), {}, RouteTransition::None});

    // The main frame becomes current before the loading frame is taken out, so the stack does not
    // pass through a state with no page. Removing it from the layout does not delete it, hence the
    // deleteLater.
    m_stack->addWidget(m_mainFrame);
    m_stack->setCurrentWidget(m_mainFrame);
    m_stack->removeWidget(m_loadingFrame);
    m_loadingFrame->deleteLater();
    m_loadingFrame = nullptr;

    LoadingOverlay::install(this);
    // The window's layer stack owns Esc, focus and shortcuts; with the focus nowhere, Esc on the
    // first page is the home shell's back. A press outside the focused control drops the focus.
    LayerStack *stack = LayerStack::of(this);
    stack->setPressDropsFocus(true);
    QPointer<MoAccountApp> self(this);
    // The home shell is searched for at each call, so the hook yields null while the guide or the
    // login page is up.
    stack->setHooks(m_homeHost, {.backTarget = [self]() -> QWidget * {
        return self && self->m_homeScreen ? self->m_homeScreen->findChild<HomePage *>() : nullptr;
    }});

    StateContainer &c = *m_container;
    m_subscriptions << c.subscribe(ConfigProviders::hadShowGuide, this, [this] { buildHome(); });
    m_subscriptions << c.subscribe(UserProviders::isLogin, this, [this] { buildHome(); });
    m_subscriptions << c.subscribe(ConfigProviders::themeMode, this, [this] { applyFrameSettings(); });
    m_subscriptions << c.subscribe(ConfigProviders::fontScale, this, [this] { applyFrameSettings(); });
    // Applied before buildHome so that the first screen is created with the text scale already
    // set.
    applyFrameSettings();
    buildHome();
    // Writes whose answer was lost in an earlier run are followed from the start.
    MoneyWriteWatch::of(c).showOn(this);
    startup_trace::mark("app-main-frame");
}

void MoAccountApp::applyFrameSettings() {
    // Resize events also arrive while only the loading screen exists, and that screen takes no
    // frame settings.
    if (!m_mainFrame || !m_container)
        return;
    // The theme the configured mode stands for, whoever applies it to the application first.
    updateLoadingThemeFor(ThemeProvider::themeFor(m_container->read(ConfigProviders::themeMode)).dark,
                          ThemeProvider::kBrand);
    ScreenUtils::config(this);
    m_textScale = FontScaleUtils::combine(ScreenUtils::layoutTextScale(), m_container->read(ConfigProviders::fontScale));
    TextScale::set(m_textScale);
}

void MoAccountApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyFrameSettings();  // the layout text scale follows the width
}

// Picks the screen from the two flags. The guide comes first: with hadShowGuide false the result
// is SplashPage even for a signed-in user, and only after that does isLogin choose between home
// and login.
void MoAccountApp::buildHome() {
    if (!m_homeHost || !m_container)
        return;
    const bool guideShown = m_container->read(ConfigProviders::hadShowGuide);
    const bool signedIn = m_container->read(UserProviders::isLogin);
    const QString name = !guideShown ? QStringLiteral("SplashPage")
                         : signedIn  ? QStringLiteral("HomePage")
                                     : QStringLiteral("LoginPage");
    // Either flag can trigger a call without changing the outcome. Signing in while the guide is
    // up still gives SplashPage, so the running screen keeps its state.
    if (name == m_homeName && m_homeScreen)
        return;
    const bool switching = m_homeScreen != nullptr;
    // The change can be triggered from code of the old screen itself, so it is hidden at once but
    // deleted only later from the event loop.
    if (m_homeScreen) {
        m_homeScreen->hide();
        m_homeScreen->deleteLater();
    }
    m_homeName = name;

    QWidget *screen = nullptr;
    if (name == QLatin1String("SplashPage")) {
        screen = FirstScreens::splashPage(nullptr);
    } else {
        // Home and login are wrapped in the upgrade checker, the guide is not. m_homeScreen may
        // therefore be the wrapper, which is why the back hook looks for HomePage among its
        // children.
        QWidget *page = name == QLatin1String("HomePage") ? FirstScreens::homePage(nullptr)
                                                          : FirstScreens::loginPage(nullptr);
        screen = new AppUpgradeChecker(page);
    }
    m_homeScreen = screen;
    m_homeHost->layout()->addWidget(screen);
    screen->show();
    // The per-account reset: no dialog, sheet or page of the account signed in before stays.
    if (switching) {
        if (LayerStack *stack = LayerStack::existing(this))
            stack->closeAccountEntries();
        // Once the new screen has set itself up, it has the keyboard.
        QPointer<MoAccountApp> self(this);
        // Bound to the new screen, so the focus call is dropped if that screen is destroyed first.
        QTimer::singleShot(0, screen, [self] {
            if (LayerStack *stack = self ? LayerStack::existing(self) : nullptr)
                stack->focusTop();
        });
    }
    // A screen that takes keys itself (the guide's arrows and Enter) has them from the start.
    if (screen->focusPolicy() != Qt::NoFocus)
        screen->setFocus(Qt::OtherFocusReason);

    trackAfterFirstFrame(name, screen);
}
