#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "data/buyer_item.h"
#include "pages/frames/master_list_frame.h"
#include "state/subscription_scope.h"
#include "widgets/global_element_key.h"
#include "widgets/overlay_host.h"

class AzIndexListView;
class ListSwipeGuide;
class PagedListBinding;

// The buyer master list: an overview, every buyer A-Z with an index bar, swipe (or the context
// menu) to edit or delete, pull to reload, and a one-time guide to the swipe. The page always
// says "买家", whatever the account.
class BuyerListPage : public MasterListFrame {
    Q_OBJECT
public:
    explicit BuyerListPage(QWidget *parent = nullptr);
    ~BuyerListPage() override;

    AzIndexListView *list() const { return m_list; }
    OverviewPanel *overview() const { return m_overview; }
    PagedListBinding *binding() const { return m_binding; }
    ListSwipeGuide *swipeGuide() const { return m_guide.get(); }
    QStringList indexTags() const { return m_tags; }
    const QList<BuyerItem> &rows() const { return m_rows; }

    // "确定删除买家“…”吗？"
    static QString deleteQuestion(const BuyerItem &buyer);
    // The open delete dialog's layer, if any.
    OverlayLayer *deleteDialog() const { return m_deleteDialog; }

protected:
    void layoutChanged() override;

private:
    void sync();

    AzIndexListView *m_list;
    OverviewPanel *m_overview;
    PagedListBinding *m_binding = nullptr;
    std::unique_ptr<ListSwipeGuide> m_guide;
    GlobalElementKey m_firstRowKey;
    QList<BuyerItem> m_rows;
    QStringList m_tags;
    const void *m_tagsFrom = nullptr;  // the list object the tags were computed from
    QPointer<OverlayLayer> m_deleteDialog;
    SubscriptionScope m_subscriptions;

    void _edit(const BuyerItem &buyer);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // The question; "确定" deletes under the loading overlay and closes on success.
    void _showDeleteDialog(const BuyerItem &buyer);
};
