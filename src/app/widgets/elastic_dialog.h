#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>

class BaseDialog;
class QWidget;

namespace KitDialogs {

// A modal dialog in the overlay host of `context`'s window whose content fades in and springs up
// from 30 % of its height below; gives the layer's result when it closes. Every caller passes
// barrierDismissible = false.
QCoro::Task<QVariant> showElasticDialog(QWidget *context, std::function<QWidget *()> builder,
                                        bool barrierDismissible = false);

// The standard dialog without title: the message, "取消" and "确定". `onConfirm` closes the
// dialog itself when it wants to (OverlayLayer::containing(...)->close()).
QCoro::Task<QVariant> showConfirmDialog(QWidget *context, const QString &message, std::function<void()> onConfirm);

// A question before a write that stays up until the write ends: "确定" hands the dialog to
// `onConfirm`, which closes it (BaseDialog::close) once the write has succeeded, so a failure
// leaves it up to be tried again or cancelled. Without a title the message shows centred under no
// title; with one, as the body of a titled alert. Gives the dialog; `closed` (when given) receives
// the task that completes with the layer's result when it closes.
struct ConfirmUntilWritten {
    QString message;
    QString title;
    QString confirmLabel = QStringLiteral("确定");
};
BaseDialog *showConfirmUntilWritten(QWidget *context, const ConfirmUntilWritten &what,
                                    std::function<void(BaseDialog *)> onConfirm,
                                    QCoro::Task<QVariant> *closed = nullptr);

// A notice with a title, the message and one button that closes it; completes when it is closed.
QCoro::Task<void> showNotice(QWidget *context, const QString &title, const QString &message, const QString &button);

// After a sale date was picked: a reminder when the date is not today. Does nothing for today
// or a value below 1; completes when the reminder closes.
QCoro::Task<void> confirmSaleDateIfNotToday(QWidget *context, const QString &label, qint64 seconds);

}  // namespace KitDialogs
