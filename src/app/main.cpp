// The one exported entry of the app library; the engine resolves it by name.
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <memory>

#include "app_main.h"
#include "mo_account_app.h"
#include "engine/api/engine_context.h"
#include "common/asset_locator.h"

extern "C" Q_DECL_EXPORT QWidget *mirolta_app_main(const QStringList *arguments,
                                                   engine::EngineContext *context) {
    Q_UNUSED(arguments);  // the host's command line is not read
    if (context)
        AssetLocator::setAssetsDir(context->assetsPath);
    return AppMain::start(context);
}
