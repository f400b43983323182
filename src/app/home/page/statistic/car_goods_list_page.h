#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

#include "common/time_filter_type.h"
#include "data/car_goods_item.h"
#include "state/subscription_scope.h"
#include "widgets/global_element_key.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class AppListView;
class CarGoodsCompactButton;
class KitText;
class MyAppBar;
class PagedListBinding;
class QStackedLayout;
class StateContainer;
class StatisticSpreadsheetView;
class TimeSelectorPanel;

// The truck loads of the ledger within a time range: cards on narrow or portrait windows, the
// report table on wide landscape ones. The rows and the range live in the list holder; the page
// keeps only which loads are selected for the summary.
class CarGoodsListPage : public QWidget, public TapCardDetailGuideMixin {
public:
    explicit CarGoodsListPage(QWidget *parent = nullptr);
    ~CarGoodsListPage() override;

    bool isTableLayout() const { return m_tablet; }
    bool isSelected(qint64 id) const { return m_selected.contains(id); }
    // Every loaded row selected (and there is one).
    bool allSelected() const;
    QSet<qint64> selectedIds() const { return m_selected; }
    QString selectAllLabel() const;
    const QList<CarGoodsItem> &rows() const { return m_rows; }

    MyAppBar *appBar() const { return m_appBar; }
    AppListView *cardList() const { return m_cards; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *binding() const;
    TimeSelectorPanel *timePanel() const;
    CarGoodsCompactButton *summaryButton() const;
    CarGoodsCompactButton *selectAllButton() const;
    QString countText() const;

    void _toggleItem(qint64 id);
    void _toggleAll();
    void _onTimeChanged(TimeFilterType type, qint64 start, qint64 end);
    void _openSummary();
    void _openDetail(const CarGoodsItem &item);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    PagedListBinding *makeCardBinding();
    PagedListBinding *makeTableBinding();
    void sync();
    void syncSelection();
    void relayout();
    void paintCardRow(QPainter *p, const QRect &rect, int item, bool hovered);
    int cardRowHeight(int item) const;

    StateContainer &m_state;
    QList<CarGoodsItem> m_rows;
    QSet<qint64> m_selected;
    bool m_tablet = false;
    bool m_started = false;
    bool m_hasMore = false;
    bool m_moreQueued = false;
    std::function<void()> m_loadMore;

    MyAppBar *m_appBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_cardPanel = nullptr;
    QWidget *m_cardColumn = nullptr;
    QWidget *m_tablePanel = nullptr;
    AppListView *m_cards = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    TimeSelectorPanel *m_cardTime = nullptr;
    TimeSelectorPanel *m_tableTime = nullptr;
    CarGoodsCompactButton *m_cardSummary = nullptr;
    CarGoodsCompactButton *m_cardSelectAll = nullptr;
    CarGoodsCompactButton *m_tableSummary = nullptr;
    CarGoodsCompactButton *m_tableSelectAll = nullptr;
    KitText *m_count = nullptr;
    GlobalElementKey m_firstRowKey;
    SubscriptionScope m_subscriptions;
};
