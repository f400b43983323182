#pragma once

#include <QList>
#include <QRect>
#include <QStringList>

#include "data/goods_item.h"
#include "pages/frames/master_list_frame.h"
#include "state/subscription_scope.h"

class AzIndexListView;
class MasterListSearchPanel;
class PagedListBinding;
struct EntityTileLook;

// A full page to choose one goods item: the favourites as buttons in a block reached by "★",
// every goods item A-Z below, or the matches of a search as plain rows. A row or a button closes
// the page with that goods item as the route's result.
class GoodsChoiceListPage : public MasterListFrame {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 42;
    static constexpr int kButtonHeight = 36;
    static constexpr int kButtonGap = 8;
    static inline const QString kFavouriteTag = QStringLiteral("★");

    explicit GoodsChoiceListPage(QWidget *parent = nullptr);
    ~GoodsChoiceListPage() override;

    AzIndexListView *list() const { return m_list; }
    MasterListSearchPanel *searchPanel() const { return m_search; }
    PagedListBinding *binding() const { return m_binding; }
    const QList<GoodsItem> &rows() const { return m_rows; }
    const QList<GoodsItem> &favourites() const { return m_favourites; }
    // "★" and the tags of the groups.
    QStringList indexLetters() const;

    // The favourites' buttons laid out in a block `width` wide (from its top left); the height
    // of the whole block (0 without favourites).
    static QList<QRect> buttonRects(const QList<GoodsItem> &favourites, int width, double scale, int *height = nullptr);
    static EntityTileLook tileFor(const GoodsItem &goods, bool dark);

protected:
    void layoutChanged() override;

private:
    void sync();
    void paintBlock(QPainter *p, const QRect &rect, int focused);

    AzIndexListView *m_list;
    MasterListSearchPanel *m_search;
    PagedListBinding *m_binding = nullptr;
    QList<GoodsItem> m_rows;
    QList<GoodsItem> m_favourites;
    bool m_chosen = false;
    SubscriptionScope m_subscriptions;

    void _choose(const GoodsItem &goods);
};
