#pragma once

#include <QColor>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "widgets/global_element_key.h"
#include "widgets/line_icon.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AppRefreshIndicator;
class DebtSummaryCard;
class FeatureGuideOverlay;
class QScrollArea;
class QBoxLayout;
class QVBoxLayout;
class StateContainer;

// TodayEntry: one tile of today's figures.
struct TodayEntry {
    QString title;
    QString amountText;
    qint64 count = 0;
    LineIcon::Kind icon;
    QColor color;
    QString route;
    bool withTodayMap = false;
    bool isEmpty() const { return amountText == QStringLiteral("¥0"); }
};

// QuickActionItem: one shortcut.
struct QuickActionItem {
    QString label;
    LineIcon::Kind icon;
    QColor color;
    QString route;
    QVariant arguments;
};

// The dashboard tab: the debt summary card, today's four figures and four shortcuts. Narrow
// windows stack the sections in one scrolling column; from 760 the page fills the window with
// the card above two panels.
class MainPage : public QWidget {
    Q_OBJECT
public:
    explicit MainPage(QWidget *parent = nullptr);

    // The today map the tiles hand to their lists: day filter from local midnight to the next
    // midnight minus one second.
    static QVariantMap todayFilterArguments();

    bool isWide() const { return m_wide; }
    bool panelsSideBySide() const { return m_sideBySide; }
    DebtSummaryCard *summaryCard() const;
    AppRefreshIndicator *refreshIndicator() const { return m_refresh; }
    QList<TodayEntry> todayEntries() const;
    QList<QuickActionItem> quickActions() const;
    // Tiles of the layout in use, in order: four today tiles, then four actions.
    QList<QWidget *> visibleTiles() const;
    QMargins contentMargins() const;
    int boundWidth() const;
    int sectionGapInUse() const { return m_gap; }
    int effectiveWidth() const { return m_effectiveWidth; }
    // The quick-actions spotlight while it is on screen.
    FeatureGuideOverlay *quickActionsGuide() const { return m_guide; }
    QWidget *quickActionsSection() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void buildStacked();
    void buildTablet();
    void applyWidth();
    void render();
    void onResumed();
    void _scheduleQuickActionsGuide();
    void _performQuickActionsGuide();
    bool _quickActionsGuideStopped() const;
    void _quickActionsGuideAttempt(int attempt);
    void _scrollToQuickActions();
    void _showQuickActionsGuide();
    void _dismissQuickActionsGuide();

    StateContainer &m_state;
    SubscriptionScope m_subscriptions;
    AppRefreshIndicator *m_refresh = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    // Narrow
    QWidget *m_stacked = nullptr;
    QWidget *m_stackedBody = nullptr;
    DebtSummaryCard *m_stackedCard = nullptr;
    QList<QWidget *> m_stackedTiles;
    // Wide
    QWidget *m_tablet = nullptr;
    QScrollArea *m_tabletScroll = nullptr;
    QWidget *m_tabletColumn = nullptr;
    DebtSummaryCard *m_tabletCard = nullptr;
    QWidget *m_band = nullptr;
    QBoxLayout *m_bandLayout = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_todayPanel = nullptr;
    QWidget *m_actionsPanel = nullptr;
    QList<QWidget *> m_tabletTiles;

    GlobalElementKey m_guideKey;
    QWidget *m_stackedActions = nullptr;
    FeatureGuideOverlay *m_guide = nullptr;
    bool m_guidePending = false;
    bool m_guideShown = false;  // put up during this page's life; never reset

    bool m_wide = false;
    bool m_sideBySide = false;
    int m_gap = 16;
    int m_effectiveWidth = 0;

    QCoro::Task<bool> _refreshData(bool clearRefreshFlag = false);
};
