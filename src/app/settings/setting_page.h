#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AppRefreshIndicator;
class KitText;
class QScrollArea;
class QVBoxLayout;
class SettingItem;
class SettingsChoiceSheet;
class SettingsDangerCard;
class SettingsSectionTitle;
class SettingsValueChip;
class SettingsAdaptiveBody;
class StateContainer;
class StyledButton;
class TapArea;
struct UserInfo;

// The "我的" tab: the signed-in account with a refresh, the settings in four sections, the
// logout card and the version line. From 760 wide the profile and a status card stand in a left
// column of their own.
class SettingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1120;
    static constexpr qint64 kRefreshGapMs = 8000;

    explicit SettingPage(QWidget *parent = nullptr);

    // The manual refresh of the account (button and pull). While one runs the same one is
    // awaited; within 8 s of a success nothing is sent. Gives whether the account was refreshed.
    QCoro::Task<bool> refresh();
    bool isRefreshing() const { return m_refreshing; }

    void openNameDialog();
    void changeMobile();
    void changeLock(bool on);
    SettingsChoiceSheet *openThemeSheet();
    SettingsChoiceSheet *openFontSheet();
    void confirmLogout();

    // What the page shows.
    SettingItem *row(const QString &title) const;
    bool isTwoColumn() const;
    int leftColumnWidth() const;
    QWidget *statusCard() const { return m_statusCard; }
    QList<SettingsValueChip *> statusChips() const { return m_statusChips; }
    KitText *nameText() const { return m_name; }
    SettingsValueChip *roleChip() const { return m_roleChip; }
    KitText *mobileText() const { return m_mobile; }
    TapArea *refreshButton() const;
    KitText *versionText() const { return m_version; }
    SettingsSectionTitle *accountSectionTitle() const { return m_accountTitle; }
    SettingsDangerCard *logoutCard() const { return m_logoutCard; }
    AppRefreshIndicator *refreshIndicator() const { return m_indicator; }
    QScrollArea *sectionsArea() const { return m_right; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    QWidget *buildProfileCard();
    QWidget *buildStatusCard();
    QWidget *buildSections();
    void render();
    void applyWidth(int width);
    void applyTextScale();
    std::optional<UserInfo> user() const;
    bool isAdmin() const;
    static QCoro::Task<> fetchShareQuietly(StateContainer *c);

    StateContainer *m_state;  // none in a bare window
    std::optional<QDateTime> m_lastRefresh;
    bool m_refreshing = false;
    std::optional<QFuture<bool>> m_pending;
    bool m_shownOnce = false;

    QVBoxLayout *m_pageLayout = nullptr;
    SettingsAdaptiveBody *m_body = nullptr;
    QScrollArea *m_left = nullptr;
    QVBoxLayout *m_leftColumn = nullptr;
    QScrollArea *m_right = nullptr;
    QVBoxLayout *m_rightColumn = nullptr;
    AppRefreshIndicator *m_indicator = nullptr;
    QWidget *m_profileCard = nullptr;
    QWidget *m_profileGap = nullptr;
    QWidget *m_statusCard = nullptr;
    QList<SettingsValueChip *> m_statusChips;
    KitText *m_name = nullptr;
    SettingsValueChip *m_roleChip = nullptr;
    KitText *m_mobile = nullptr;
    QWidget *m_refreshButton = nullptr;
    SettingsSectionTitle *m_accountTitle = nullptr;
    QList<SettingItem *> m_rows;
    SettingsDangerCard *m_logoutCard = nullptr;
    KitText *m_version = nullptr;
    SubscriptionScope m_subscriptions;
};
