#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "upgrade/app_upgrade_info.h"

class StyledButton;
class KitText;

enum class AppUpgradeAction { later, upgrade };

// The card that announces a newer release. Presented modally in the window's overlay host; a tap
// outside never closes it, and a forced release cannot be closed at all.
class AppUpgradeDialog : public QWidget {
    Q_OBJECT
public:
    explicit AppUpgradeDialog(const AppUpgradeInfo &info, QWidget *parent = nullptr);

    const AppUpgradeInfo &info() const { return m_info; }
    StyledButton *laterButton() const { return m_later; }
    StyledButton *upgradeButton() const { return m_upgrade; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> openStore();
    void finish(const QVariant &result);
    QSize screenSize() const;
    bool compact() const;

    AppUpgradeInfo m_info;
    StyledButton *m_later = nullptr;
    StyledButton *m_upgrade = nullptr;
    bool m_opening = false;
};

// Opens the dialog over `context`'s window and gives what the user chose: later, upgrade, or
// nothing when it was closed another way.
QCoro::Task<std::optional<AppUpgradeAction>> showAppUpgradeDialog(QWidget *context, AppUpgradeInfo info);
