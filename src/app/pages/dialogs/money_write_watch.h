#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "data/money_write_outcomes.h"
#include "state/subscription_scope.h"

class MoneyWriteForm;
class QWidget;
class StateContainer;

// Follows the signed-in account's money writes whose answer was lost while no form of their
// buyer and kind is open: reads their lists when they fall due and tells what it finds (a toast;
// the notice of a write stored twice beside its resend), so that no one has to open the form
// again to learn it. A form of the buyer and kind, once open, follows them itself.
class MoneyWriteWatch : public QObject {
    Q_OBJECT
public:
    // The watch of `container`, made on first use.
    static MoneyWriteWatch &of(StateContainer &container);
    ~MoneyWriteWatch() override;

    // A form writes for `key` (it follows that key's writes), or no longer does; `window` is
    // where a notice of what the watch finds later shows.
    void formOpened(const MoneyWriteJournal::Key &key);
    void formClosed(const MoneyWriteJournal::Key &key, QWidget *window);
    // The program's window: notices show on it while no form has closed yet, and the watch ends
    // with it.
    void showOn(QWidget *window);
    bool follows(const MoneyWriteJournal::Key &key) const;

private:
    explicit MoneyWriteWatch(StateContainer &container);
    // Follows every key of the signed-in account with writes left to tell and no form open.
    void reconcile();

    static QString keyText(const MoneyWriteJournal::Key &key);
    // Ends following `key`, after the call that got here.
    void drop(const QString &key);

    QPointer<StateContainer> m_container;
    QPointer<QWidget> m_window;
    QHash<QString, int> m_forms;  // forms open per key
    QHash<QString, QPointer<MoneyWriteForm>> m_follows;
    bool m_reconciling = false;
    bool m_ended = false;
    SubscriptionScope m_subscriptions;
};
