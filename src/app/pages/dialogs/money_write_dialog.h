#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "state/liveness_token.h"

class BaseDialog;
class QWidget;

// Closes the layer of a money write's confirmation (KitDialogs::showConfirmUntilWritten) when it
// is still up.
void closeMoneyConfirm(const QPointer<BaseDialog> &dialog);

class StateContainer;

// One money write of a page, from the press until its outcome. The pressed buttons stay
// disabled meanwhile; when the holder that sends it is reset before the outcome (another
// account), no outcome will come, so the write settles as cancelled.
//
// The money writes without a retry key may be stored although their reply was lost (the
// connection closed, a time-out): then the form keeps what was typed, the figures the write
// would change are asked again, the warning shows, and every later submit of the form asks first,
// naming the risk of recording it twice.
class PendingMoneyWrite {
public:
    static const QString kMaybeSavedText;

    bool isRunning() const { return m_running; }
    // A write of this form may have been stored without the form knowing.
    bool mayHaveSaved() const { return m_mayHaveSaved; }
    // The question before a submit; after a lost reply it names the risk first.
    QString confirmText(const QString &question) const;
    // The failure `code` of a write: false, doing nothing, unless it leaves the outcome unknown.
    // Then the dashboard's totals and `reload` (the form's own figures) are asked again, the
    // repay tab is marked for a reload and the warning shows, also when the form (`pending`) has
    // gone meanwhile.
    static bool settleLostReply(PendingMoneyWrite *pending, StateContainer *container, int code,
                                const std::function<void()> &reload);
    // `holderAlive`: the sending holder's token; `onReset` runs once if it dies first.
    void begin(LivenessToken holderAlive, std::function<void()> onReset);
    // The outcome arrived (or nothing was sent).
    void end();
    // Call whenever the sending holder notifies: a reset shows here.
    void holderChanged();

private:
    bool m_running = false;
    bool m_mayHaveSaved = false;
    LivenessToken m_alive;
    std::function<void()> m_onReset;
};
