#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "state/liveness_token.h"

class BaseDialog;
class QWidget;

// The confirmation of a money write: the app's elastic dialog, not closed by a tap outside, a
// dialog without title holding the message centred, "取消" and "确定". "确定" runs `onConfirm`
// with the dialog; it does not close it. Gives the dialog.
BaseDialog *showMoneyConfirm(QWidget *context, const QString &message, std::function<void(BaseDialog *)> onConfirm);

// Closes the dialog's layer when it is still up.
void closeMoneyConfirm(const QPointer<BaseDialog> &dialog);

// One money write of a page, from the press until its outcome. The pressed buttons stay
// disabled meanwhile; when the holder that sends it is reset before the outcome (another
// account), no outcome will come, so the write settles as cancelled.
class PendingMoneyWrite {
public:
    bool isRunning() const { return m_running; }
    // `holderAlive`: the sending holder's token; `onReset` runs once if it dies first.
    void begin(LivenessToken holderAlive, std::function<void()> onReset);
    // The outcome arrived (or nothing was sent).
    void end();
    // Call whenever the sending holder notifies: a reset shows here.
    void holderChanged();

private:
    bool m_running = false;
    LivenessToken m_alive;
    std::function<void()> m_onReset;
};
