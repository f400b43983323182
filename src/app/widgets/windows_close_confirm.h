#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/base_dialog.h"


// Guards the window against closing by accident: a close request is answered only after the
// user confirmed "确定要退出岚舟记账吗？" with "退出". One question at a time; a second request
// while it is open is answered with cancel at once.
class WindowsCloseConfirm : public QObject {
    Q_OBJECT
public:
    enum class Answer { Exit, Cancel };
    using Reply = std::function<void(Answer)>;

    // `navigatorHost` names the widget whose window presents the question (the root navigator);
    // while it returns none, requests are answered with exit at once.
    explicit WindowsCloseConfirm(std::function<QWidget *()> navigatorHost, QObject *parent = nullptr);

    // The hook the app's root calls for the runner's close request; `reply` runs once.
    void requestExit(Reply reply);

    // Convenience for a plain top-level window: holds back its close events and closes it for real
    // after "退出".
    void attachTo(QWidget *window);

    bool isShowing() const { return m_showing; }
    BaseDialog *dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QWidget *()> m_navigatorHost;
    bool m_showing = false;
    QPointer<BaseDialog> m_dialog;
    QPointer<QWidget> m_window;
    bool m_allowClose = false;
};

// Back requests on the home page: the first shows "再次点击退出应用", a second within `duration`
// (bound included) leaves the application.
class DoubleTapBackExitApp {
public:
    explicit DoubleTapBackExitApp(int durationMs = 2500) : m_durationMs(durationMs) {}
    // True when it left the application, false when it only showed the toast.
    bool isExit();

private:
    int m_durationMs;
    std::optional<QDateTime> m_last;
};
