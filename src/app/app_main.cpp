#include "app_main.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

#include <memory>

#include "common/app_plugins.h"
#include "common/mo_storage.h"
#include "common/session_hooks.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "engine/api/engine_context.h"
#include "mo_account_app.h"
#include "net/intercept.h"
#include "net/net_utils.h"
#include "printer/printer_service.h"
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

// Step 1: the engine's close request goes through the root's confirmation.
void bindEngine(MoAccountApp *root, engine::EngineContext *context) {
    if (!context)
        return;
    AppPlugins::setRegistry(context->registry);
    PrinterService::instance().attachChannels(context->channels);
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

QCoro::Task<> sequence(QPointer<MoAccountApp> root, engine::EngineContext *context) {
    bindEngine(root, context);
    MoStorage::init();
    auto logInit = OperationLog::init();
    co_await std::move(logInit);
    OperationLog::appStart();
    AppMain::initNet();
    AliOss::init();
    auto wechat = WeChatUtils::init();
    co_await std::move(wechat);

    auto *container = new StateContainer(QCoreApplication::instance());
    container->installAsInstance();
    AppMain::wireServices(*container);
    CrashReportService::syncUser(container->read(UserProviders::userInfo));
    MoRoutes::initRoutes();
    if (root)
        root->start(*container);
    configLoading();
}

}  // namespace

namespace AppMain {

MoAccountApp *start(engine::EngineContext *context) {
    auto *root = new MoAccountApp;
    (void)run(root, context);
    return root;
}

QCoro::Task<> run(MoAccountApp *root, engine::EngineContext *context) {
    QPointer<MoAccountApp> guarded(root);
    auto body = CrashReportService::init([guarded, context]() { return sequence(guarded, context); });
    co_await std::move(body);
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
