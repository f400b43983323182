#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "state/state_holder.h"
#include "state/subscription_scope.h"
#include "widgets/windows_close_confirm.h"

class QStackedWidget;
class StateContainer;

// The screen of a signed-in user: four tabs (dashboard, repayments, reports, settings) with a
// side rail from 760 wide and a bottom bar below, the add button that opens the record tab, the
// unlock screen on return to the foreground, a stale-account refresh and the reset on logout.
class HomePage : public QWidget {
    Q_OBJECT
public:
    using TabBuilder = std::function<QWidget *()>;
    // Puts up the unlock screen for `pin` over `context`; completes when it closes.
    using UnlockPresenter = std::function<QCoro::Task<void>(QWidget *context, QString pin)>;

    struct TabEntry {
        QString label;
        QString icon;
    };
    static const QList<TabEntry> &tabEntries();
    // A new start of the app in this process: its first shell is a cold start again.
    static void newStart();

    explicit HomePage(QWidget *parent = nullptr);

    // The page of tab 1..3, built on its first visit; without one the tab stays an empty box.
    static void setTabBuilder(int index, TabBuilder builder);
    // Null restores the app's screen lock.
    static void setUnlockPresenter(UnlockPresenter presenter);

    bool railShown() const;
    int railWidth() const;
    bool bottomBarShown() const;
    QWidget *rail() const { return m_rail; }
    QWidget *bottomBar() const { return m_bottomBar; }
    // The page in slot `index`, none before its first visit.
    QWidget *tabPage(int index) const;
    int currentTab() const;
    bool isLockShowing() const { return _isLockShowing; }

    static bool hasLockPassword(const QString &pin);

protected:
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void applyWidth();
    void showTab(int index);
    void onLoginChanged(bool isLogin);
    void onResumed();
    void _showLockIfNeeded();
    QCoro::Task<> _presentLock(QString pin);
    QCoro::Task<> _refreshUserInfoIfLoggedIn();
    QString currentPin() const;

    StateContainer &m_state;
    SubscriptionScope m_subscriptions;
    bool _isLockShowing = false;
    bool m_lockScheduled = false;
    std::optional<QDateTime> _lastUnlockAt;
    QList<int> _visitedTabs{0};
    DoubleTapBackExitApp m_backExit{2500};

    QWidget *m_rail = nullptr;
    QWidget *m_bottomBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QList<QWidget *> m_slots;
    QList<QWidget *> m_pages;

    bool _shouldRefreshUserInfoOnResume() const;
};
