#include "app_main.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

#include <cstdio>
#include <optional>

#include "common/app_plugins.h"
#include "common/build_settings.h"
#include "common/mo_storage.h"
#include "common/session_hooks.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "engine/api/engine_context.h"
#include "engine/api/startup_trace.h"
#include "shell/home_page.h"
#include "mo_account_app.h"
#include "net/intercept.h"
#include "net/net_utils.h"
#include "util/printer_service.h"
#include "provider/kit_services.h"
#include "provider/theme_provider.h"
#include "routers/mo_routes.h"
#include "state/state_container.h"
#include "util/ali_oss.h"
#include "util/crash_report_service.h"
#include "util/location_reporter.h"
#include "util/operation_log/operation_log.h"
#include "util/wechat_utils.h"
#include "widgets/windows_close_confirm.h"

namespace {

QCoro::Task<> sequence(QPointer<MoAccountApp> root, engine::EngineContext *context) {
    AppMain::bindEngine(root, context);
    MoStorage::init();
    startup_trace::mark("app-storage");
    auto logInit = OperationLog::init();
    co_await std::move(logInit);
    OperationLog::appStart();
    startup_trace::mark("app-operation-log");
    AppMain::initNet();
    AliOss::init();
    auto wechat = WeChatUtils::init();
    co_await std::move(wechat);
    startup_trace::mark("app-services");

    auto *container = new StateContainer(QCoreApplication::instance());
    container->installAsInstance();
    AppMain::wireServices(*container);
    startup_trace::mark("app-theme");
    CrashReportService::syncUser(container->read(UserProviders::userInfo));
    MoRoutes::initRoutes();
    startup_trace::mark("app-routes");
    if (root)
        root->start(*container);
    configLoading();
    startup_trace::mark("app-sequence-done");
}

// Calls `then` once, after the first paint of `painted` has been drawn, or after `latestMs` when
// no paint comes (a window that starts minimised). Dies with `painted`.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *painted, int latestMs, std::function<void()> then)
        : QObject(painted), m_then(std::move(then)) {
        painted->installEventFilter(this);
        QTimer::singleShot(latestMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // The rest of the window's paint and its flush come first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire() {
        if (auto then = std::exchange(m_then, {}))
            then();
        deleteLater();
    }

    std::function<void()> m_then;
};

}  // namespace

namespace {

// Chinese and Japanese share the Han code points; without a Chinese system locale the font
// fallback can pick Japanese glyph forms. The app's text is simplified Chinese, so its CJK fonts
// come first after the system's own family (which keeps Latin text as it was).
void preferSimplifiedChineseGlyphs() {
    QFont f = QApplication::font();
    QStringList families = f.families();
    if (families.isEmpty()) families << f.family();
    for (const QString &cjk : {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")})
        if (!families.contains(cjk)) families << cjk;
    f.setFamilies(families);
    QApplication::setFont(f);
}

std::function<void(const QString &)> &startRefusalPresenter() {
    static std::function<void(const QString &)> present = [](const QString &message) {
        QMessageBox::critical(nullptr, QStringLiteral("无法启动"), message);
    };
    return present;
}

}  // namespace

namespace AppMain {

void setStartRefusalPresenter(std::function<void(const QString &)> present) {
    startRefusalPresenter() = std::move(present);
}

MoAccountApp *start(engine::EngineContext *context) {
    startup_trace::mark("app-start");
    if (const std::optional<QString> problem = BuildSettings::baseUrlProblem()) {
        std::fprintf(stderr, "%s\n", problem->toLocal8Bit().constData());
        std::fflush(stderr);
        if (const auto &present = startRefusalPresenter())
            present(*problem);
        return nullptr;
    }
    preferSimplifiedChineseGlyphs();
    HomePage::newStart();
    auto *root = new MoAccountApp;
    startup_trace::mark("app-root-view");
    // The loading screen is the first frame; the steps behind it start once it is on screen, so
    // that none of their work (the theme's style sheet, the first screen) can hold the frame up.
    QWidget *loading = root->findChild<QWidget *>(QStringLiteral("LoadingPage"));
    QPointer<MoAccountApp> guarded(root);
    new AfterFirstPaint(loading ? loading : root, 1000, [guarded, context] {
        if (guarded)
            (void)run(guarded, context);
    });
    return root;
}

QCoro::Task<> run(MoAccountApp *root, engine::EngineContext *context) {
    QPointer<MoAccountApp> guarded(root);
    auto body = CrashReportService::init([guarded, context]() { return sequence(guarded, context); });
    co_await std::move(body);
}

// The engine's registry and channels are this start's: the process-wide holders forget them when
// the root goes (the engine deletes the root before its services), so a later start in the same
// process never reaches into a torn-down engine, and the store is flushed and closed so that
// start reads the file afresh. Then the engine's close request goes through the root's
// confirmation.
void bindEngine(MoAccountApp *root, engine::EngineContext *context) {
    if (!context || !root)
        return;
    AppPlugins::setRegistry(context->registry);
    PrinterService::instance().attachChannels(context->channels);
    QObject::connect(root, &QObject::destroyed, [registry = context->registry, channels = context->channels] {
        if (AppPlugins::registry() == registry)
            AppPlugins::setRegistry(nullptr);
        PrinterService::instance().detachChannels(channels);
        MoStorage::close();
    });
    root->setCloseWindow([context] {
        if (context->closeWindow)
            context->closeWindow();
    });
    QPointer<MoAccountApp> guarded(root);
    context->closeRequested = [guarded, context]() -> bool {
        if (!guarded)
            return true;
        // An answer given at once decides this close; a later one closes the window itself.
        auto state = std::make_shared<int>(0);  // 0 waiting, 1 exit now, 2 stay
        auto inCall = std::make_shared<bool>(true);
        guarded->closeConfirm()->requestExit([state, inCall, context](WindowsCloseConfirm::Answer answer) {
            const bool exit = answer == WindowsCloseConfirm::Answer::Exit;
            if (*inCall)
                *state = exit ? 1 : 2;
            else if (exit && context->closeWindow)
                context->closeWindow();
        });
        *inCall = false;
        return *state == 1;
    };
}

void initNet() {
    net_utils::configNet({std::make_shared<AuthInterceptor>(), std::make_shared<OperationLogInterceptor>()});
}

void wireServices(StateContainer &container) {
    SessionManager::install();
    ThemeProvider::install(container);
    KitServices::install();
    SessionHooks::setCrashReportUserHandler([](const std::optional<SessionHooks::CrashReportUser> &user) {
        if (!user) {
            CrashReportService::clearUser();
            return;
        }
        UserInfo scoped;
        scoped.id = user->id;
        scoped.name = user->name;
        CrashReportService::syncUser(scoped);
    });
    SessionHooks::setAfterLoginHandler([](const UserInfo &) {
        (void)PrinterService::instance().connectSavedInBackground();
        (void)LocationReporter::reportIfNeeded();
    });
}

}  // namespace AppMain
