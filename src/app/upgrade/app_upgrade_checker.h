#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

// Wraps the home screen and offers a newer release: once after the first frame and again each
// time the application becomes active. Shows nothing of its own.
class AppUpgradeChecker : public QWidget {
    Q_OBJECT
public:
    explicit AppUpgradeChecker(QWidget *child, QWidget *parent = nullptr);
    ~AppUpgradeChecker() override;

    QWidget *child() const { return m_child; }
    bool isChecking() const { return _checking; }
    QString promptedVersion() const { return _promptedVersion; }
    static bool isDialogShowing() { return _dialogShowing; }

Q_SIGNALS:
    // A check ran to its end (with or without a dialog); for tests and logs.
    void checkFinished();

private:
    QCoro::Task<void> checkSteps();

    QWidget *m_child;
    bool _checking = false;
    QString _promptedVersion;
    static bool _dialogShowing;  // one upgrade dialog in the whole program

    // Never throws: request and parsing failures end the check silently.
    QCoro::Task<void> _check();
};
