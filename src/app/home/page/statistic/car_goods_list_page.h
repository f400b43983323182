#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

#include "data/car_goods_item.h"
#include "pages/frames/list_frame.h"
#include "state/subscription_scope.h"
#include "widgets/global_element_key.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class CarGoodsCompactButton;
class KitText;
class StateContainer;

// The truck loads of the ledger within a time range: cards on narrow or portrait windows, the
// report table on wide landscape ones. The rows and the range live in the list holder; the page
// keeps only which loads are selected for the summary.
class CarGoodsListPage : public ListFrame, public TapCardDetailGuideMixin {
public:
    explicit CarGoodsListPage(QWidget *parent = nullptr);
    ~CarGoodsListPage() override;

    bool isTableLayout() const { return isTableShown(); }
    bool isSelected(qint64 id) const { return m_selected.contains(id); }
    // Every loaded row selected (and there is one).
    bool allSelected() const;
    QSet<qint64> selectedIds() const { return m_selected; }
    QString selectAllLabel() const;
    const QList<CarGoodsItem> &rows() const { return m_rows; }

    CarGoodsCompactButton *summaryButton() const;
    CarGoodsCompactButton *selectAllButton() const;
    QString countText() const;

    // The selection marks' taps (a row's mark, the header's mark).
    void toggleItem(qint64 id);
    void toggleAll();

protected:
    void sync() override;
    void timeChanged() override;
    void layoutChanged(bool switched) override;

private:
    QWidget *buildCardHead();
    QWidget *buildTableHead();
    void fillTable(StatisticTableArgs &args);
    void syncSelection();
    void paintCardRow(QPainter *p, const QRect &rect, int item, bool hovered);
    int cardRowHeight(int item) const;

    StateContainer &m_state;
    QList<CarGoodsItem> m_rows;
    QSet<qint64> m_selected;
    bool m_hasMore = false;
    bool m_moreQueued = false;
    std::function<void()> m_loadMore;

    TimeSelectorPanel *m_cardTime = nullptr;
    TimeSelectorPanel *m_tableTime = nullptr;
    CarGoodsCompactButton *m_cardSummary = nullptr;
    CarGoodsCompactButton *m_cardSelectAll = nullptr;
    CarGoodsCompactButton *m_tableSummary = nullptr;
    CarGoodsCompactButton *m_tableSelectAll = nullptr;
    KitText *m_count = nullptr;
    GlobalElementKey m_firstRowKey;
    SubscriptionScope m_subscriptions;

    void _openSummary();
    void _openDetail(const CarGoodsItem &item);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
};
