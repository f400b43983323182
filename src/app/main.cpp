// The one exported entry of the app library; the engine resolves it by name.
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <QtGlobal>

#include "engine/api/engine_context.h"

// Builds the root view. Until the app's own root view is in place this is a plain placeholder.
extern "C" Q_DECL_EXPORT QWidget *mirolta_app_main(const QStringList *arguments,
                                                   engine::EngineContext *context) {
    Q_UNUSED(arguments);
    Q_UNUSED(context);
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("appRoot"));
    root->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(root);
    auto *label = new QLabel(QStringLiteral("岚舟记账"), root);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return root;
}
