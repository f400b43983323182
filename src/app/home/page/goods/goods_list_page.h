#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "data/goods_item.h"
#include "pages/frames/master_list_frame.h"
#include "state/subscription_scope.h"
#include "widgets/global_element_key.h"
#include "widgets/overlay_host.h"

class AppListView;
class ListFollowUpGuide;
class ListSwipeGuide;
class PagedListBinding;
struct EntityTileLook;

// The goods master list in the server's order: an overview, a star per row that marks a
// favourite at once, swipe (or the context menu) to edit or delete, pull to reload, and two
// one-time guides: the swipe, then the star.
class GoodsListPage : public MasterListFrame {
    Q_OBJECT
public:
    explicit GoodsListPage(QWidget *parent = nullptr);
    ~GoodsListPage() override;

    AppListView *list() const { return m_list; }
    OverviewPanel *overview() const { return m_overview; }
    PagedListBinding *binding() const { return m_binding; }
    ListSwipeGuide *swipeGuide() const { return m_swipeGuide.get(); }
    ListFollowUpGuide *favouriteGuide() const { return m_favouriteGuide.get(); }
    const QList<GoodsItem> &rows() const { return m_rows; }

    static EntityTileLook tileFor(const GoodsItem &goods);
    // The star's box of `item` in the list's viewport; empty when the row is not laid out.
    QRect starRect(int item) const;

    // "确定删除货品“…”吗？"
    static QString deleteQuestion(const GoodsItem &goods);
    OverlayLayer *deleteDialog() const { return m_deleteDialog; }

protected:
    void layoutChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    bool starShown() const;

    AppListView *m_list;
    OverviewPanel *m_overview;
    PagedListBinding *m_binding = nullptr;
    std::unique_ptr<ListSwipeGuide> m_swipeGuide;
    std::unique_ptr<ListFollowUpGuide> m_favouriteGuide;
    GlobalElementKey m_firstRowKey;
    GlobalElementKey m_firstStarKey;
    QList<GoodsItem> m_rows;
    int m_starPress = -1;
    QPointer<OverlayLayer> m_deleteDialog;
    SubscriptionScope m_subscriptions;

    void _edit(const GoodsItem &goods);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _showDeleteDialog(const GoodsItem &goods);
    void _toggle(const GoodsItem &goods);
};
