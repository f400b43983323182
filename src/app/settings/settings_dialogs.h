#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class BaseDialog;
class QWidget;

// The alert dialogs of the settings pages: a title, a message, "取消" and one confirm button,
// with the page text scale of the window width.
namespace SettingsDialogs {

// Shows the alert over `context`'s window; "取消" closes it, the confirm button runs `onConfirm`
// with the dialog (which closes it when its work is done). Completes when the dialog is gone.
QCoro::Task<> alert(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                    std::function<void(BaseDialog *dialog)> onConfirm);

// The same alert as a question: true only when the confirm button closed it.
QCoro::Task<bool> ask(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel);

}  // namespace SettingsDialogs
