#pragma once

#include <QList>
#include <QStringList>

#include "data/buyer_item.h"
#include "pages/frames/master_list_frame.h"
#include "state/subscription_scope.h"

class AzIndexListView;
class EntitySurfaceCard;
class MasterListSearchPanel;
class PagedListBinding;

// A full page to choose one buyer: search by name, mobile or initials; the A-Z list while the
// search is blank, the matches otherwise. A row (click, or Enter on it) closes the page with that
// buyer as the route's result. The search lives in the shared keyword, emptied when the page
// opens and when it goes.
class BuyerChoiceListPage : public MasterListFrame {
    Q_OBJECT
public:
    explicit BuyerChoiceListPage(QWidget *parent = nullptr);
    ~BuyerChoiceListPage() override;

    AzIndexListView *list() const { return m_list; }
    MasterListSearchPanel *searchPanel() const { return m_search; }
    PagedListBinding *binding() const { return m_binding; }
    const QList<BuyerItem> &rows() const { return m_rows; }
    QStringList indexTags() const { return m_tags; }
    QString counterpartyWord() const { return m_word; }

protected:
    void layoutChanged() override;
    void showEvent(QShowEvent *) override;

private:
    void sync();
    void clearKeyword();

    QString m_word;
    AzIndexListView *m_list;
    MasterListSearchPanel *m_search;
    PagedListBinding *m_binding = nullptr;
    QList<BuyerItem> m_rows;
    QStringList m_tags;
    const void *m_tagsFrom = nullptr;
    bool m_chosen = false;
    bool m_watchingRoutes = false;
    SubscriptionScope m_subscriptions;

    void _choose(const BuyerItem &buyer);
};
