#pragma once

#include <QColor>
#include <QListView>
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractListModel;

// One action revealed by dragging a row sideways (also offered on the row's context menu).
struct SwipeAction {
    QString text;
    QColor color;
    std::function<void(int item)> onTap;
    int width = 72;
    qreal fontPx = 14;

    // "删除" is the row's deletion: the Delete key on the focused row runs it.
    bool isDeletion() const { return text == QStringLiteral("删除"); }
};

// The app's long list: rows are painted by a delegate when they come into view, never built as
// widgets, so a list of any length costs only its visible rows. With paging on, one extra row at
// the end shows the load-more footer and asks the owner for the next page. The list places its
// rows itself (row tops summed once, kept while rows are only added at the end), so a further
// page measures only its own rows.
class AppListView : public QListView {
    Q_OBJECT
public:
    struct RowState {
        bool hovered = false;
        bool pressed = false;
    };
    using RowPainter = std::function<void(QPainter *p, const QRect &rect, int item, const RowState &state)>;

    explicit AppListView(QWidget *parent = nullptr);

    void setItemCount(int count);
    // A further page: the first `keptItems` items are the ones shown already, in their places and
    // sizes, and only the items after them are measured. Anything else is laid out anew.
    void setItemCount(int count, int keptItems);
    int itemCount() const { return m_itemCount; }
    void setRowPainter(RowPainter painter);
    void setItemExtent(int height);
    // Per-row heights given up front, so long tables need no measuring.
    void setItemExtentBuilder(std::function<int(int item)> extent);
    int itemExtent(int item) const;

    // Paging: the footer row says "正在加载更多" and asks for more while `hasMore`, else "已经到底了".
    void setPaging(bool enabled, bool hasMore, std::function<void()> loadMore);
    void setHasMore(bool hasMore);
    bool hasMore() const { return m_hasMore; }
    bool pagingEnabled() const { return m_paging; }
    bool isFooterRow(int row) const { return m_paging && row == m_itemCount; }

    // The trailing side: actions at the row's right end, revealed by a drag to the left. The
    // leading side: actions at its left end, revealed by a drag to the right. An empty list means
    // the row has no actions on that side.
    enum class SwipeSide { Trailing, Leading };
    void setSwipeActions(std::function<QList<SwipeAction>(int item)> actions);
    void setLeadingSwipeActions(std::function<QList<SwipeAction>(int item)> actions);
    int openSwipeItem() const { return m_swipeItem; }
    // Negative while the trailing side is open, positive while the leading side is.
    qreal swipeOffset() const { return m_swipeOffset; }
    void closeSwipe();
    // Opens `item`'s actions of `side` from code (a guide shows the swipe); a row already open on
    // that side stays as it is. Another open row (or side) closes first.
    void openSwipe(int item, bool animated = true, SwipeSide side = SwipeSide::Trailing);
    // Closes every open row (there is at most one).
    void closeAllSwipes() { closeSwipe(); }
    bool isSwipeOpen(int item) const;
    bool isSwipeOpen(int item, SwipeSide side) const;
    // The menu offered instead of a swipe (right click, menu key): the trailing actions, then the
    // leading ones not already listed under the same text; owned by the caller.
    class QMenu *buildContextMenu(int item);

    // Where a row's card sits: `inset` from the sides, `bottomGap` above the row's bottom (the gap
    // between painted cards). The keyboard ring and the swipe actions keep to it.
    void setRowInsets(int inset, int bottomGap) { m_focusInset = inset, m_focusBottomGap = bottomGap; }
    int focusInset() const { return m_focusInset; }
    int focusBottomGap() const { return m_focusBottomGap; }

    // Rows painted since the counter was last reset; the list never paints rows out of view.
    int paintedRowCount() const { return m_painted; }
    void resetPaintedRowCount() { m_painted = 0; }

    // Maps a list row to the caller's item index; the A-Z list inserts header rows.
    virtual int itemForRow(int row) const { return row; }
    virtual int rowForItem(int item) const { return item; }
    virtual int rowExtent(int row) const;
    virtual void paintRow(QPainter *p, const QRect &rect, int row, const RowState &state);
    // Where the keyboard's ring goes on the current row `rect`; a row of several cards rings one.
    virtual QRectF focusRingRect(int row, const QRect &rect) const;

    // Model rows in the view (items, headers and the footer).
    virtual int rowCount() const;
    virtual bool uniformRows() const { return true; }
    void reloadRows();

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Measures every row again (after the caller changed what their extents are).
    void doItemsLayout() override;

Q_SIGNALS:
    void itemClicked(int item);
    void loadMoreRequested();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    friend class AppListDelegate;
    void paintFooter(QPainter *p, const QRect &rect);
    int swipeWidth(int item, SwipeSide side = SwipeSide::Trailing) const;
    QList<SwipeAction> swipeActions(int item, SwipeSide side) const;
    // The action under `x` of the open row whose rect is `r`; -1 when none.
    int swipeActionAt(const QRect &r, int x) const;
    QRect rowRect(int row) const;
    // Row geometry in content coordinates (0 at the first row's top).
    int modelRows() const;
    // Measures rows up to (not including) `rows`; the rows before keep their places.
    void layRows(int rows);
    void ensureLaidOut() const;
    // Makes `row`'s place known (a batched list measures on to it).
    void layThrough(int row) const;
    void queueNextBatch();
    int rowTop(int row) const;
    int contentHeight() const;
    // The row at content height `y`, or -1 past the last row.
    int rowAtY(int y) const;

    QAbstractListModel *m_model;
    int m_itemCount = 0;
    RowPainter m_painter;
    int m_extent = 56;
    std::function<int(int)> m_extentBuilder;
    // Equal rows (m_uniformExtent each) need no table of tops; otherwise m_tops[r] is row r's top
    // and m_tops[rows] the end, valid for the first m_laidRows rows.
    bool m_uniform = true;
    int m_uniformExtent = 0;
    std::vector<int> m_tops{0};
    int m_laidRows = 0;
    // A batched list (layout mode Batched) measures a batch a turn of the event loop.
    bool m_batchQueued = false;
    bool m_paging = false;
    bool m_hasMore = false;
    bool m_loadQueued = false;
    std::function<void()> m_loadMore;
    int m_footerPhase = 0;
    bool m_footerTick = false;
    std::function<QList<SwipeAction>(int)> m_swipeActions;
    std::function<QList<SwipeAction>(int)> m_leadingSwipeActions;
    int m_swipeItem = -1;
    qreal m_swipeOffset = 0;
    int m_dragItem = -1;
    QPoint m_pressPos;
    qreal m_dragBase = 0;
    bool m_swiping = false;
    bool m_pressConsumed = false;
    int m_hoverRow = -1;
    int m_pressRow = -1;
    int m_painted = 0;
    int m_focusInset = 1;
    int m_focusBottomGap = 1;
    QPointer<class QVariantAnimation> m_swipeAnim;
};
