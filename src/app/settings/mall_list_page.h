#pragma once

#include <QWidget>

#include "data/mall_state.h"
#include "provider/paged_list_binding.h"
#include "state/subscription_scope.h"

class MyAppBar;
class QVBoxLayout;
class SettingsHeroCard;

// The frame the two mall lists share: the app bar with its centred title, the settings page
// insets of the width, a body at most 1120 wide holding a hero card (shown only where the page
// says) over the list binding.
class MallListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1120;

    MyAppBar *appBar() const { return m_appBar; }
    SettingsHeroCard *heroCard() const { return m_hero; }
    PagedListBinding *binding() const { return m_binding; }

protected:
    // The app bar shows `title` centred and, when given, the action `actionLabel` (onAction()).
    MallListPage(const QString &title, const QString &actionLabel, SettingsHeroCard *hero, QWidget *parent);
    virtual void onAction() {}
    // Installs a binding of the mall holder under the hero card and loads at once. The page
    // counts its own rows; `loaded` tells whether its list has ended a load; `fetch` loads it.
    void setBinding(PagedListView view, std::function<int()> count, std::function<bool(const MallState &)> loaded,
                    std::function<QCoro::Task<bool>(MallStateNotifier &)> fetch, const QString &emptyText);
    // Runs on every width change, after the insets were applied.
    virtual void applyWidth(int width) = 0;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

    SubscriptionScope m_subscriptions;

private:
    void relayout(int width);

    MyAppBar *m_appBar;
    SettingsHeroCard *m_hero;
    PagedListBinding *m_binding = nullptr;
    QVBoxLayout *m_pad = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_heroGap = nullptr;
};
