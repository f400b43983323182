#include "settings/settings_dialogs.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "pages/metrics/settings_adaptive_layout.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

namespace SettingsDialogs {

QCoro::Task<> alert(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                    std::function<void(BaseDialog *)> onConfirm) {
    const int windowWidth = KitMetrics::windowSize(context).width();
    auto showing = KitDialogs::showElasticDialog(context, [=]() -> QWidget * {
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(20, 4, 20, 18);
        auto *text = new KitText(message, 14, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
        text->setObjectName(QStringLiteral("alertMessage"));
        text->setMaxLines(6);
        text->setLineHeight(1.4);
        TextScaleScope::setBasePixelSize(text, 14);
        col->addWidget(text);
        auto slot = std::make_shared<QPointer<BaseDialog>>();
        auto *dialog = new BaseDialog(box, title, confirmLabel, [slot, onConfirm] {
            if (*slot && onConfirm)
                onConfirm(*slot);
        });
        *slot = dialog;
        dialog->setObjectName(QStringLiteral("settingsAlert"));
        TextScaleScope::setScale(dialog, SettingsAdaptiveLayout::pageTextScale(windowWidth));
        return dialog;
    });
    co_await std::move(showing);
}

QCoro::Task<bool> ask(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel) {
    auto yes = std::make_shared<bool>(false);
    auto showing = alert(context, title, message, confirmLabel, [yes](BaseDialog *dialog) {
        *yes = true;
        dialog->close(true);
    });
    co_await std::move(showing);
    co_return *yes;
}

}  // namespace SettingsDialogs
