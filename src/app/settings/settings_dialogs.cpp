/*
 * Shows a confirm dialog and suspends the calling coroutine until it is gone; the yes/no question
 * is the same alert with a callback that records the answer and then closes the dialog.
 */
#include "settings/settings_dialogs.h"

#include "pages/metrics/settings_adaptive_layout.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"

namespace SettingsDialogs {

QCoro::Task<> alert(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                    std::function<void(BaseDialog *)> onConfirm) {
    QCoro::Task<QVariant> closed;
    BaseDialog *dialog = KitDialogs::showConfirmUntilWritten(
        context, {.message = message, .title = title, .confirmLabel = confirmLabel}, std::move(onConfirm), &closed);
    // Without a dialog only the name and the scale are skipped; the wait below still runs.
    if (dialog) {
        dialog->setObjectName(QStringLiteral("settingsAlert"));
        TextScaleScope::setScale(dialog, SettingsAdaptiveLayout::pageTextScale(KitMetrics::windowSize(context).width()));
    }
    co_await std::move(closed);
}

QCoro::Task<bool> ask(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel) {
    // Owned by the callback and this coroutine together, and still false if the dialog goes
    // without a confirm.
    auto yes = std::make_shared<bool>(false);
    auto showing = alert(context, title, message, confirmLabel, [yes](BaseDialog *dialog) {
        *yes = true;
        dialog->close(true);
    });
    co_await std::move(showing);
    co_return *yes;
}

}  // namespace SettingsDialogs
