/*
 * Keeps one MoneyWriteForm for each account, buyer and kind whose writes are still unknown in the
 * journal while no opened form covers that key. Journal changes, user changes and forms opening or
 * closing lead to reconcile(), which compares the wanted keys with the followers and makes or
 * drops the difference. The watch is a direct child of its container, which is how of() finds it
 * again.
 */
#include "pages/dialogs/money_write_watch.h"

#include <QWidget>

#include "common/clock.h"
#include "common/user_providers.h"
#include "pages/dialogs/money_write_dialog.h"
#include "state/state_container.h"

MoneyWriteWatch &MoneyWriteWatch::of(StateContainer &container) {
    if (auto *watch = container.findChild<MoneyWriteWatch *>(QString(), Qt::FindDirectChildrenOnly))
        return *watch;
    return *new MoneyWriteWatch(container);
}

MoneyWriteWatch::MoneyWriteWatch(StateContainer &container) : QObject(&container), m_container(&container) {
    m_subscriptions << container.subscribe(MoneyWriteOutcomes::journal, this, [this] { reconcile(); });
    m_subscriptions << container.subscribe(UserProviders::userInfo, this, [this] { reconcile(); });
    reconcile();
}

MoneyWriteWatch::~MoneyWriteWatch() {
    // The forms go while this object's members still exist; left to QObject's own clean-up of
    // children, they would outlive the hashes and the subscriptions.
    for (const QPointer<MoneyWriteForm> &f : std::as_const(m_follows))
        delete f.data();
}

QString MoneyWriteWatch::keyText(const MoneyWriteJournal::Key &key) {
    return QStringLiteral("%1/%2/%3").arg(key.account).arg(key.buyer).arg(int(key.kind));
}

bool MoneyWriteWatch::follows(const MoneyWriteJournal::Key &key) const {
    return !m_follows.value(keyText(key)).isNull();
}

void MoneyWriteWatch::formOpened(const MoneyWriteJournal::Key &key) {
    // A count, not a flag: two forms open on one key need two closings before the watch takes the
    // key back.
    ++m_forms[keyText(key)];
    reconcile();
}

void MoneyWriteWatch::formClosed(const MoneyWriteJournal::Key &key, QWidget *window) {
    const QString k = keyText(key);
    if (--m_forms[k] <= 0)
        m_forms.remove(k);
    if (window)
        m_window = window;
    reconcile();
}

void MoneyWriteWatch::showOn(QWidget *window) {
    m_window = window;
    if (!window)
        return;
    // The program's window gone, the program is ending: nothing more is read or said.
    connect(window, &QObject::destroyed, this, [this] {
        // Set before the followers are dropped, so that no later reconcile() makes new ones. The
        // loop runs over a copy of the keys because drop() takes entries out of the hash.
        m_ended = true;
        for (const QString &k : m_follows.keys())
            drop(k);
    });
}

void MoneyWriteWatch::drop(const QString &key) {
    const QPointer<MoneyWriteForm> f = m_follows.take(key);
    // The call may come from within the form's own flow.
    if (f)
        f->deleteLater();
}

void MoneyWriteWatch::reconcile() {
    StateContainer *c = m_container;
    if (!c || m_reconciling || m_ended)
        return;
    // Turns away a call that comes back here while a pass is running, so the hash is not changed
    // under its loops.
    m_reconciling = true;
    const std::optional<UserInfo> &user = c->holder(UserProviders::userInfo).state();
    const qint64 account = user ? user->id : 0;
    const MoneyWriteJournal &journal = c->notifier(MoneyWriteOutcomes::journal);
    // The keys with writes left to tell, and those writes.
    QHash<QString, MoneyWriteJournal::Key> keys;
    QHash<QString, QString> names;
    for (const MoneyWriteMark &m : journal.state()) {
        // Account 0 means nobody is signed in, and then no key is wanted and the followers end.
        if (m.account != account || account == 0 || m.state != MoneyWriteMark::State::unknown)
            continue;
        const MoneyWriteJournal::Key key{m.account, m.sent.buyerId, m.kind};
        const QString k = keyText(key);
        keys.insert(k, key);
        names.insert(k, m.sent.buyerName);
    }
    // Followers with nothing left to tell, or with a form open, or of another account, end.
    for (const QString &k : m_follows.keys()) {
        // An entry whose form is already gone is dropped too, which frees its key for a new
        // follower below.
        if (!m_follows.value(k) || !keys.contains(k) || m_forms.contains(k))
            drop(k);
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString &k = it.key();
        if (m_follows.contains(k) || m_forms.contains(k))
            continue;
        MoneyFormSetup setup;
        setup.kind = it->kind;
        auto *form = new MoneyWriteForm(m_window, c, setup, {});
        form->setParent(this);
        // Entered before setTarget(), so follows() already answers yes for whatever that call sets
        // off.
        m_follows.insert(k, form);
        form->setTarget(it->buyer, names.value(k), Clock::now().date());
    }
    m_reconciling = false;
}
