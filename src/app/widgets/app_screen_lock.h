#pragma once

#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "widgets/layer_stack.h"
#include "widgets/passcode_screen.h"
#include "widgets/kit_metrics.h"

class QVariantAnimation;

// The route that carries a passcode page: see-through (the page below stays in place, shown
// blurred), a black barrier at 0.2 and the page sliding up from 2.4 heights below. Typed digits
// and Backspace work the pad; no key reaches the pages below; Escape is the back action of the
// navigator.
class ScreenLockRoute : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSlideHeights = 2.4;
    static constexpr int kEnterMsecs = 320;

    explicit ScreenLockRoute(PasscodeScreen *screen, QWidget *parent = nullptr);
    ~ScreenLockRoute() override;

    PasscodeScreen *screen() const { return m_screen; }
    qreal progress() const { return m_progress; }
    // Runs the entry slide; called once the route is in its navigator.
    void enter();
    // Tells the waiting caller that the route is gone (once).
    void complete();
    // Keeps the dialogs and sheets of `stack` hidden until the route completes.
    void coverOverlays(LayerStack *stack) {
        m_cover = stack;
        stack->cover(this);
    }

Q_SIGNALS:
    void completed();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool) override { return true; }

private:
    void layoutScreen();
    void refreshBackdrop();
    void followCovering();

    PasscodeScreen *m_screen;
    QVariantAnimation *m_enter;
    qreal m_progress = 0;
    bool m_completed = false;
    bool m_covered = false;
    QPointer<LayerStack> m_cover;
};

// The account's screen lock. The lock code is the account's `lock_pwd`: the code itself or the
// MD5 hex digest of it; it is never written to a log.
//
// Start-up and resume: the home shell shows the unlock page with
//     AppScreenLock::showUnlock(NavigatorProvider::instance().navigatorContext(), user.lock_pwd);
// after its navigator exists. Nothing is shown when the account has no lock code.
class AppScreenLock {
public:
    static constexpr int kWideWidth = KitMetrics::kWideWidth;

    static bool hasLockPassword(const QString &stored);
    static bool isValidLockPassword(const QString &text);
    static int inputDigitsFor(const QString &stored);
    static bool matchesLockPassword(const QString &entered, const QString &stored);

    // Presents the unlock page over the navigator of `context` (the app's navigator when it has
    // none); completes when the page is closed, at once when there is no lock code. Back is
    // refused. Without `onUnlocked` a correct code closes the page; with it the callback must.
    static QCoro::Task<> showUnlock(QWidget *context, QString stored, std::function<void()> onUnlocked = {});
    // Presents the create page: the code is entered twice, `onConfirmed` receives it once both
    // entries agree (it stores it and closes the page). "取消" and back close the page.
    static QCoro::Task<> showCreate(QWidget *context, std::function<void(const QString &code)> onConfirmed);

    static void hideSoftKeyboard();

private:
    static const QRegularExpression &_pinPattern();
    static const QRegularExpression &_md5Pattern();
    // The route that presents `screen` on the navigator of `context`; null when there is none.
    static ScreenLockRoute *_push(PasscodeScreen *screen, QWidget *context, bool blockBack);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // Window width of at least 760.
    static bool _isTablet(const QWidget *context);
};
