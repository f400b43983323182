#pragma once

#include <QColor>
#include <QPointer>

#include "routers/navigator.h"
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "state/state_holder.h"
#include "state/subscription_scope.h"

class OperationLogRouteObserver;
class QStackedLayout;
class StateContainer;
class WindowsCloseConfirm;

// Applies the loading overlay's fixed settings.
void configLoading();
// Recolours the loading overlay from the theme in effect, only when its brightness or primary
// colour changed since the last call.
void updateLoadingTheme(QWidget *context);
void updateLoadingThemeFor(bool dark, QRgb primary);

// The root view: the bare loading frame while the start-up configuration runs, then the main
// frame with the navigator, whose first route shows the splash guide, the home shell or the login
// page as the guide flag and the sign-in state say. It never navigates by itself.
class MoAccountApp : public QWidget {
    Q_OBJECT
public:
    using PageReporter = std::function<void(const QString &pageName)>;

    explicit MoAccountApp(QWidget *parent = nullptr);
    ~MoAccountApp() override;

    // Builds on `container` (which must outlive the view) and reads the start-up configuration.
    void start(StateContainer &container);

    static std::shared_ptr<OperationLogRouteObserver> operationLogRouteObserver();
    // Where first-screen page names go; the operation log by default. For tests.
    static void setPageReporter(PageReporter reporter);

    bool isMainFrameShown() const { return m_mainFrame != nullptr; }
    QString firstScreenName() const { return m_homeName; }
    QWidget *firstScreen() const { return m_homeScreen; }
    Navigator *navigator() const { return m_navigator; }
    WindowsCloseConfirm *closeConfirm() const { return m_closeConfirm; }
    // Leaving from inside the app (a second back on the home page) asks as the window's close
    // button does; after "退出" the window closes through `closeWindow` (the engine's own close,
    // which does not ask again), else the top-level window closes.
    void requestAppExit();
    void setCloseWindow(std::function<void()> closeWindow) { m_closeWindow = std::move(closeWindow); }
    double textScale() const { return m_textScale; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMainApp();
    void buildHome();
    void applyFrameSettings();

    StateContainer *m_container = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingFrame = nullptr;
    QWidget *m_mainFrame = nullptr;
    QPointer<Navigator> m_navigator;
    QWidget *m_homeHost = nullptr;
    QPointer<QWidget> m_homeScreen;
    QString m_homeName;
    WindowsCloseConfirm *m_closeConfirm = nullptr;
    std::function<void()> m_closeWindow;
    double m_textScale = 1.0;
    SubscriptionScope m_subscriptions;
};
