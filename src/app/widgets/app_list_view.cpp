/*
 * Draws a one-column list whose row heights, places and hit tests it works out itself, on top of a
 * model that holds nothing but a row count. Setters change the counts, heights or paging and reset
 * that model; the geometry code then measures rows into a table of tops, from which painting,
 * scrolling, cursor moves and mouse handling read. Painting goes through the delegate, which hands
 * the row to the view's painter callback or to the paging footer, and the footer asks for the next
 * page by being painted. The mouse, keyboard and animation code share one swiped item and one
 * signed offset: above zero shows leading actions, below zero trailing ones.
 */
#include "widgets/app_list_view.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QKeyEvent>
#include <QVariantAnimation>

#include <algorithm>

#include "widgets/focus_mark.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/load_more_footer.h"
#include "widgets/my_scroll_view.h"
#include "widgets/stored_callback.h"

namespace {

// Gives the base view something to count and index. Its data is empty because the delegate takes
// what it draws from the view, by row number.
class RowModel : public QAbstractListModel {
public:
    explicit RowModel(AppListView *view) : QAbstractListModel(view), m_view(view) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    void reset(int rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // Rows are announced by first and last number, both inclusive: 10 rows at 20 are reported as
    // 20 to 29. The count must be at least 1, and it may change only between the begin and end
    // calls.
    void insert(int at, int count) {
        beginInsertRows({}, at, at + count - 1);
        m_rows += count;
        endInsertRows();
    }
    int rows() const { return m_rows; }

private:
    AppListView *m_view;
    int m_rows = 0;
};

}  // namespace

// Draws one row in layers: the revealed swipe actions, then the row content beside them, or the
// plain row with its focus ring. It reads the view's hover, press and swipe state at paint time,
// so whoever changes that state must also ask for a repaint of the row.
class AppListDelegate : public QStyledItemDelegate {
public:
    explicit AppListDelegate(AppListView *view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        return QSize(1, m_view->rowExtent(index.row()));
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const int row = index.row();
        // Counts painted rows, the footer included.
        ++m_view->m_painted;
        if (m_view->isFooterRow(row)) {
            m_view->paintFooter(p, opt.rect);
            return;
        }
        AppListView::RowState st;
        st.hovered = row == m_view->m_hoverRow;
        st.pressed = row == m_view->m_pressRow;
        const int item = m_view->itemForRow(row);
        if (item >= 0 && item == m_view->m_swipeItem && m_view->m_swipeOffset != 0) {
            // Actions sit under the row at the side it was dragged away from; the row's edge slides
            // over them and its content is drawn in what is left, so avatar and texts stay seen.
            const bool leading = m_view->m_swipeOffset > 0;
            const QList<SwipeAction> actions =
                m_view->swipeActions(item, leading ? AppListView::SwipeSide::Leading : AppListView::SwipeSide::Trailing);
            // Keeps the actions out of the gap at the row's bottom: with a gap of 5 they end 4 px
            // above the row's lower edge.
            const QRect area = opt.rect.adjusted(0, 0, 0, -(m_view->focusBottomGap() - 1));
            p->save();
            p->setClipRect(area);
            // The edge from which the next action is laid. QRect::right() is the last pixel
            // inside, so the outer edge on that side is one more.
            int x = leading ? area.left() : area.right() + 1;
            for (int k = 0; k < actions.size(); ++k) {
                // Trailing actions are laid from the right end inwards, leading ones from the left end.
                const SwipeAction &a = leading ? actions[k] : actions[actions.size() - 1 - k];
                const QRect r = leading ? QRect(x, area.top(), a.width, area.height())
                                        : QRect(x - a.width, area.top(), a.width, area.height());
                // The label is white: the action's colour takes the shade of its hue that carries it.
                p->fillRect(r, KitInk::fillUnder(a.color));
                p->setPen(Qt::white);
                p->setFont(KitMetrics::font(a.fontPx, 600));
                p->drawText(r, Qt::AlignCenter, a.text);
                x += leading ? a.width : -a.width;
            }
            p->restore();
            p->save();
            const int offset = int(m_view->m_swipeOffset);
            // The content gets the part of the row not given to actions. In a row 400 wide, an
            // offset of -80 leaves the left 320 px, and an offset of 80 leaves the right 320 px.
            const QRect rest = leading ? opt.rect.adjusted(offset, 0, 0, 0) : opt.rect.adjusted(0, 0, offset, 0);
            p->setClipRect(rest);
            m_view->paintRow(p, rest, row, st);
            p->restore();
            return;
        }
        p->save();
        p->setClipRect(opt.rect);
        m_view->paintRow(p, opt.rect, row, st);
        p->restore();
        // The swiped branch has returned by now, so a row that is dragged open shows no focus
        // ring.
        if (row == m_view->currentIndex().row() && FocusRing::shown(m_view)) {
            // The keyboard's place in the list.
            FocusRing::paint(*p, m_view->focusRingRect(row, opt.rect), 18);
        }
    }

private:
    AppListView *m_view;
};

// Sets the base view up for pixel geometry and custom drawing. The model and the delegate are
// children of the view, which deletes them.
AppListView::AppListView(QWidget *parent) : QListView(parent) {
    m_model = new RowModel(this);
    setModel(m_model);
    setItemDelegate(new AppListDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // The geometry code treats scroll bar values as pixels, so scrolling must not go by item.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves with no button held would not arrive and the hover row could not
    // follow the pointer.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    useThinScrollBar(this);
    verticalScrollBar()->setSingleStep(24);
}

// The number of rows there should be: the items plus one footer row while paging. modelRows()
// tells what the model holds now, and the two differ until the model is reset or told of an
// insertion.
int AppListView::rowCount() const { return m_itemCount + (m_paging ? 1 : 0); }

// Must run after a change of item count, row heights or paging. The uniform mode measures a single
// row for the whole list, so a height builder or a footer of its own height rules it out.
void AppListView::reloadRows() {
    // Equal rows let the view skip measuring every row of a long list.
    m_uniform = uniformRows() && !m_extentBuilder && !m_paging;
    // Done before the reset: with an unchanged row count the old measurements would otherwise
    // still pass as complete.
    m_laidRows = 0;
    static_cast<RowModel *>(m_model)->reset(rowCount());
    // The open item may be gone after the list has shrunk.
    if (m_swipeItem >= m_itemCount) closeSwipe();
    // Rows carry the keyboard's mark; a list without any gets the window's ring round it.
    if (FocusRing::marksItself(this) != (m_itemCount > 0)) {
        FocusRing::setMarksItself(this, m_itemCount > 0);
        FocusMark::refreshWindowOf(this);
    }
}

void AppListView::setItemCount(int count) {
    m_itemCount = std::max(0, count);
    reloadRows();
}

// Grows the list without measuring the kept items again. The caller vouches that the first
// keptItems are unchanged. With 20 items, a count of 30 and 20 kept, rows 20 to 29 are inserted
// and a footer moves from row 20 to row 30. Other cases fall back to a full reset.
void AppListView::setItemCount(int count, int keptItems) {
    count = std::max(0, count);
    const int before = m_itemCount;
    const int modelRowsBefore = modelRows();
    if (keptItems <= 0 || keptItems != before || count <= before) {
        setItemCount(count);
        return;
    }
    // Set before rowCount() is asked below, since that is computed from it.
    m_itemCount = count;
    // The new items must follow the kept ones as rows of their own, before the footer; a list
    // that maps items to rows otherwise is laid out anew.
    const int added = rowCount() - modelRowsBefore;
    if (added != count - before || rowForItem(before) != before || (m_paging && rowForItem(before - 1) != before - 1)) {
        reloadRows();
        return;
    }
    static_cast<RowModel *>(m_model)->insert(before, added);
}

// A new painter only repaints; the measured heights stay as they are.
void AppListView::setRowPainter(RowPainter painter) {
    m_painter = std::move(painter);
    viewport()->update();
}

// Drops the builder too, because itemExtent() prefers it over the fixed height.
void AppListView::setItemExtent(int height) {
    m_extent = height;
    m_extentBuilder = {};
    reloadRows();
}

void AppListView::setItemExtentBuilder(std::function<int(int)> extent) {
    m_extentBuilder = std::move(extent);
    reloadRows();
}

int AppListView::itemExtent(int item) const { return m_extentBuilder ? m_extentBuilder(item) : m_extent; }

// The footer is tested first, as it has a height of its own and stands for no item.
int AppListView::rowExtent(int row) const {
    if (isFooterRow(row)) return LoadMoreFooter::kHeight;
    return itemExtent(itemForRow(row));
}

QRectF AppListView::focusRingRect(int, const QRect &rect) const {
    return QRectF(rect).adjusted(m_focusInset, 1, -m_focusInset, -m_focusBottomGap);
}

void AppListView::paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) {
    if (m_painter) m_painter(p, rect, itemForRow(row), state);
}

// Switching paging on or off adds or removes the footer row and needs a reset. A change of hasMore
// or of the callback alone needs a repaint, through which a visible footer starts asking again.
void AppListView::setPaging(bool enabled, bool hasMore, std::function<void()> loadMore) {
    const bool rowsChange = enabled != m_paging;
    m_paging = enabled;
    m_hasMore = hasMore;
    m_loadMore = std::move(loadMore);
    if (rowsChange) reloadRows();
    else viewport()->update();
}

void AppListView::setHasMore(bool hasMore) {
    m_hasMore = hasMore;
    viewport()->update();
}

// Painting is what triggers loading: a footer scrolled into view gets painted and so queues a
// request. The work is put off to the event loop because listeners may change the list, which must
// not happen in the middle of a paint.
void AppListView::paintFooter(QPainter *p, const QRect &rect) {
    LoadMoreFooter::paintFooter(p, rect, m_hasMore, this, m_footerPhase);
    if (!m_hasMore) return;
    // Reaching the footer asks for the next page, once per turn of the event loop.
    if (!m_loadQueued) {
        // Several paints before the timer fires share one request. The flag falls when it fires,
        // so while the footer stays in view with more to come, later repaints queue further
        // requests.
        m_loadQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_loadQueued = false;
            // The state may have changed between the paint and this turn of the loop.
            if (!m_hasMore) return;
            Q_EMIT loadMoreRequested();
            callStored(m_loadMore);
        });
    }
    if (!m_footerTick) {
        // One pending tick at a time. The repaint it asks for leads to the next tick, so the
        // animation stops by itself once the footer is out of view or nothing more is to come.
        m_footerTick = true;
        QTimer::singleShot(50, this, [this] {
            m_footerTick = false;
            // Runs from 0 to 29 and wraps; at 50 ms a step a full cycle takes about 1.5 seconds.
            m_footerPhase = (m_footerPhase + 1) % 30;
            if (m_paging) viewport()->update(visualRect(m_model->index(m_itemCount, 0)));
        });
    }
}

// ---- swipe actions

void AppListView::setSwipeActions(std::function<QList<SwipeAction>(int)> actions) {
    // A row left open would keep an offset that fits the old actions' widths.
    m_swipeActions = std::move(actions);
    closeSwipe();
}

void AppListView::setLeadingSwipeActions(std::function<QList<SwipeAction>(int)> actions) {
    m_leadingSwipeActions = std::move(actions);
    closeSwipe();
}

// The source is asked anew on each call and nothing is cached, so painting, hit testing and
// dragging follow the item's current actions. A missing source or a negative item gives an empty
// list.
QList<SwipeAction> AppListView::swipeActions(int item, SwipeSide side) const {
    const auto &source = side == SwipeSide::Leading ? m_leadingSwipeActions : m_swipeActions;
    if (!source || item < 0) return {};
    return source(item);
}

// Zero means that there is nothing to open on this side.
int AppListView::swipeWidth(int item, SwipeSide side) const {
    int w = 0;
    for (const SwipeAction &a : swipeActions(item, side)) w += a.width;
    return w;
}

// Finds the action under x in the layout the delegate paints; the result is an index into that
// side's list, or -1. For a row ending at 400 with trailing widths 80 and 70 and an offset of
// -150, action 1 covers 330 to 399 and action 0 covers 250 to 329, so x = 340 gives 1.
int AppListView::swipeActionAt(const QRect &r, int x) const {
    if (m_swipeItem < 0 || m_swipeOffset == 0) return -1;
    if (m_swipeOffset > 0) {
        const QList<SwipeAction> actions = swipeActions(m_swipeItem, SwipeSide::Leading);
        int left = r.left();
        for (int i = 0; i < actions.size(); ++i) {
            // The last condition leaves out the part of an action still hidden under the row's
            // content while it is partly open.
            if (x >= left && x < left + actions[i].width && x < r.left() + int(m_swipeOffset)) return i;
            left += actions[i].width;
        }
        return -1;
    }
    const QList<SwipeAction> actions = swipeActions(m_swipeItem, SwipeSide::Trailing);
    int right = r.right() + 1;
    for (int i = int(actions.size()) - 1; i >= 0; --i) {
        if (x >= right - actions[i].width && x < right && x >= r.right() + 1 + int(m_swipeOffset)) return i;
        right -= actions[i].width;
    }
    return -1;
}

QRect AppListView::rowRect(int row) const { return visualRect(m_model->index(row, 0)); }

// Closes at once, without animation. The running animation is stopped first, or a later step could
// write its offset into a row opened afterwards.
void AppListView::closeSwipe() {
    if (m_swipeAnim) m_swipeAnim->stop();
    if (m_swipeItem < 0 && m_swipeOffset == 0) return;
    // Looked up before the item is cleared, since the repaint needs it.
    const int row = m_swipeItem >= 0 ? rowForItem(m_swipeItem) : -1;
    m_swipeItem = -1;
    m_swipeOffset = 0;
    if (row >= 0) viewport()->update(rowRect(row));
}

// A row that is partly open, while dragged or animated, counts as open too.
bool AppListView::isSwipeOpen(int item) const {
    return item >= 0 && item == m_swipeItem && m_swipeOffset != 0;
}

bool AppListView::isSwipeOpen(int item, SwipeSide side) const {
    return isSwipeOpen(item) && (side == SwipeSide::Leading) == (m_swipeOffset > 0);
}

// Opens one side fully, closing another open row or the opposite side first. Does nothing when the
// side has no actions, or when the row already stands at the target or is on its way there.
void AppListView::openSwipe(int item, bool animated, SwipeSide side) {
    const int w = swipeWidth(item, side);
    if (w <= 0 || item >= m_itemCount) return;
    const qreal target = side == SwipeSide::Leading ? qreal(w) : qreal(-w);
    if (item == m_swipeItem &&
        (m_swipeOffset == target || (m_swipeAnim && m_swipeAnim->state() == QAbstractAnimation::Running &&
                                     m_swipeAnim->endValue().toReal() == target)))
        return;
    if (m_swipeItem >= 0 && (m_swipeItem != item || (m_swipeOffset > 0) != (target > 0))) closeSwipe();
    // Set before the animation starts, because its steps are ignored while no item is swiped.
    m_swipeItem = item;
    const int row = rowForItem(item);
    if (!animated) {
        if (m_swipeAnim) m_swipeAnim->stop();
        m_swipeOffset = target;
        if (row >= 0) viewport()->update(rowRect(row));
        return;
    }
    // Created on first use and kept. The handler reads the swiped item at each step, so one
    // animation serves whichever row is open.
    if (!m_swipeAnim) {
        m_swipeAnim = new QVariantAnimation(this);
        m_swipeAnim->setDuration(220);
        m_swipeAnim->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_swipeAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            if (m_swipeItem < 0) return;
            m_swipeOffset = v.toReal();
            viewport()->update(rowRect(rowForItem(m_swipeItem)));
        });
    }
    m_swipeAnim->stop();
    // Starts from the present offset, so a row left partly open on the same side goes on from
    // there without a jump.
    m_swipeAnim->setStartValue(m_swipeOffset);
    m_swipeAnim->setEndValue(target);
    m_swipeAnim->start();
}

// Keys act on the current row's item. It is -1 without a current row or on the footer, and the
// item keys then go to the base class.
void AppListView::keyPressEvent(QKeyEvent *e) {
    const QModelIndex cur = currentIndex();
    const int item = cur.isValid() && !isFooterRow(cur.row()) ? itemForRow(cur.row()) : -1;
    const bool menuKey = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier));
    if (menuKey && item >= 0) {
        // The keyboard's way to a row's swipe actions.
        closeSwipe();
        if (QMenu *menu = buildContextMenu(item)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(viewport()->mapToGlobal(visualRect(cur).center()));
        }
        // The key is used up even if the item has no actions and no menu appears.
        return;
    }
    // Trailing actions are searched before leading ones, and the first deletion with a handler is
    // run. If there is none, the key goes on to the base class.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && item >= 0) {
        // The keyboard's swipe to "删除": the same confirmation as the action.
        for (SwipeSide side : {SwipeSide::Trailing, SwipeSide::Leading})
            for (const SwipeAction &a : swipeActions(item, side))
                if (a.isDeletion() && a.onTap) {
                    closeSwipe();
                    const auto run = a.onTap;
                    run(item);
                    return;
                }
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && item >= 0) {
        Q_EMIT itemClicked(item);
        return;
    }
    // Taken only while a row is open; otherwise Escape passes on, so that a surrounding window can
    // use it.
    if (e->key() == Qt::Key_Escape && m_swipeItem >= 0) {
        closeSwipe();
        return;
    }
    QListView::keyPressEvent(e);
}

// Returns null when there is nothing to offer. The caller shows the menu and arranges its
// deletion; the view is its parent.
QMenu *AppListView::buildContextMenu(int item) {
    if (item < 0) return nullptr;
    QList<SwipeAction> actions = swipeActions(item, SwipeSide::Trailing);
    // Actions count as the same when their texts match, and the trailing one is kept.
    for (const SwipeAction &a : swipeActions(item, SwipeSide::Leading)) {
        // The same action on both sides is offered once.
        if (std::none_of(actions.cbegin(), actions.cend(), [&](const SwipeAction &b) { return b.text == a.text; }))
            actions << a;
    }
    if (actions.isEmpty()) return nullptr;
    auto *menu = new QMenu(this);
    for (const SwipeAction &a : actions) {
        // Copied into the closure, because the menu outlives this local list of actions.
        auto cb = a.onTap;
        menu->addAction(a.text, this, [cb, item] {
            if (cb) cb(item);
        });
    }
    return menu;
}

void AppListView::contextMenuEvent(QContextMenuEvent *e) {
    const QModelIndex idx = indexAt(e->pos());
    if (!idx.isValid() || isFooterRow(idx.row())) return;
    closeSwipe();
    if (QMenu *menu = buildContextMenu(itemForRow(idx.row()))) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
    }
}

// Starts a gesture that the move and release handlers carry on. A left press either goes to the
// open row or records a row and item that may become a click, a swipe or a scroll.
void AppListView::mousePressEvent(QMouseEvent *e) {
    FocusRing::pointerPressed(this);
    m_pressPos = e->position().toPoint();
    m_swiping = false;
    m_pressConsumed = false;
    const QModelIndex idx = indexAt(m_pressPos);
    const int row = idx.isValid() ? idx.row() : -1;
    const int item = row >= 0 && !isFooterRow(row) ? itemForRow(row) : -1;
    // Other buttons leave an open row and the drag candidate alone.
    if (e->button() != Qt::LeftButton) {
        QListView::mousePressEvent(e);
        return;
    }
    if (m_swipeItem >= 0) {
        // An open row: a press on one of its actions runs it; any other press only closes the row.
        const QRect r = rowRect(rowForItem(m_swipeItem));
        const int action = item == m_swipeItem ? swipeActionAt(r, m_pressPos.x()) : -1;
        if (action >= 0) {
            const SwipeSide side = m_swipeOffset > 0 ? SwipeSide::Leading : SwipeSide::Trailing;
            // The side and the handler are fetched before closing, which resets the offset they
            // depend on. The handler runs after closing, so it may change the list.
            auto cb = swipeActions(item, side).at(action).onTap;
            closeSwipe();
            if (cb) cb(item);
        } else {
            closeSwipe();
        }
        // Makes the following move and release do nothing, so the press that closed a row does not
        // also click or drag one.
        m_pressConsumed = true;
        return;
    }
    m_dragItem = item;
    // An open row is closed by the press above, so a drag begins with the row shut.
    m_dragBase = 0;
    m_pressRow = row;
    if (row >= 0) viewport()->update(rowRect(row));
    QListView::mousePressEvent(e);
}

// Without the left button this tracks the hover row. With it, the gesture becomes a swipe once it
// is clearly sideways, and until then moves go to the base class.
void AppListView::mouseMoveEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    if (!(e->buttons() & Qt::LeftButton)) {
        const QModelIndex idx = indexAt(pos);
        const int row = idx.isValid() ? idx.row() : -1;
        if (row != m_hoverRow) {
            if (m_hoverRow >= 0) viewport()->update(rowRect(m_hoverRow));
            m_hoverRow = row;
            if (row >= 0) viewport()->update(rowRect(row));
        }
        QListView::mouseMoveEvent(e);
        return;
    }
    if (m_pressConsumed) return;
    const QPoint d = pos - m_pressPos;
    // Sideways means over 8 px and over 1.5 times the vertical distance: (12, 6) passes since 12 >
    // 9, while (12, 9) does not since 12 < 13.5. The item must also have actions on some side.
    if (!m_swiping && m_dragItem >= 0 &&
        swipeWidth(m_dragItem, SwipeSide::Trailing) + swipeWidth(m_dragItem, SwipeSide::Leading) > 0 &&
        std::abs(d.x()) > 8 &&
        std::abs(d.x()) > std::abs(d.y()) * 1.5) {
        m_swiping = true;
        m_swipeItem = m_dragItem;
        if (m_pressRow >= 0) viewport()->update(rowRect(m_pressRow));
        // The row stops looking pressed once it is being swiped.
        m_pressRow = -1;
    }
    if (m_swiping) {
        const int trailing = swipeWidth(m_swipeItem, SwipeSide::Trailing);
        const int leading = swipeWidth(m_swipeItem, SwipeSide::Leading);
        // The row cannot be dragged past its actions. With 150 px trailing and none leading, a
        // drag of -200 gives -150 and one of +40 gives 0.
        m_swipeOffset = std::clamp<qreal>(m_dragBase + d.x(), -trailing, leading);
        viewport()->update(rowRect(rowForItem(m_swipeItem)));
        return;
    }
    if (std::abs(d.y()) > QApplication::startDragDistance()) {
        // Dragging the list drops the keyboard focus of any field.
        if (QWidget *f = QApplication::focusWidget(); f && f != this) f->clearFocus();
    }
    QListView::mouseMoveEvent(e);
}

// Ends the gesture as a consumed press, a swipe that snaps open or shut, or a click. The pressed
// row is kept in a local, since the member is cleared first to take off the pressed look.
void AppListView::mouseReleaseEvent(QMouseEvent *e) {
    const int pressRow = m_pressRow;
    m_pressRow = -1;
    if (pressRow >= 0) viewport()->update(rowRect(pressRow));
    if (m_pressConsumed) {
        m_pressConsumed = false;
        return;
    }
    if (m_swiping) {
        m_swiping = false;
        // With 150 px of trailing actions, a release at -75 or beyond opens to -150, and one at
        // -74 closes the row.
        const int trailing = swipeWidth(m_swipeItem, SwipeSide::Trailing);
        const int leading = swipeWidth(m_swipeItem, SwipeSide::Leading);
        // Past half of a side's actions the row snaps open on that side, else it closes.
        if (trailing > 0 && m_swipeOffset <= -trailing / 2.0) {
            m_swipeOffset = -trailing;
        } else if (leading > 0 && m_swipeOffset >= leading / 2.0) {
            m_swipeOffset = leading;
        } else {
            closeSwipe();
            return;
        }
        viewport()->update(rowRect(rowForItem(m_swipeItem)));
        return;
    }
    QListView::mouseReleaseEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    // A click needs the release on the row that was pressed, and the footer does not count.
    if (e->button() == Qt::LeftButton && idx.isValid() && idx.row() == pressRow && !isFooterRow(idx.row())) {
        const int item = itemForRow(idx.row());
        if (item >= 0) Q_EMIT itemClicked(item);
    }
}

void AppListView::leaveEvent(QEvent *e) {
    if (m_hoverRow >= 0) viewport()->update(rowRect(m_hoverRow));
    m_hoverRow = -1;
    QListView::leaveEvent(e);
}

// ---- row geometry

int AppListView::modelRows() const { return static_cast<RowModel *>(m_model)->rows(); }

// Measures rows up to, but not including, upTo. m_tops holds one entry more than there are rows,
// so a row's height is the difference of two neighbours: heights 40, 60 and 50 give tops 0, 40,
// 100 and 150. In uniform mode row 0 is measured for all and the table is not used.
void AppListView::layRows(int upTo) {
    const int rows = modelRows();
    if (m_uniform) {
        m_uniformExtent = rows > 0 ? std::max(0, rowExtent(0)) : 0;
        m_laidRows = rows;
        return;
    }
    upTo = std::min(upTo, rows);
    // The model may hold fewer rows than were measured before.
    m_laidRows = std::clamp(m_laidRows, 0, rows);
    m_tops.resize(size_t(rows) + 1);
    m_tops[0] = 0;
    for (int r = m_laidRows; r < upTo; ++r)
        m_tops[size_t(r) + 1] = m_tops[size_t(r)] + std::max(0, rowExtent(r));
    m_laidRows = std::max(m_laidRows, upTo);
}

// Brings the geometry up to date before it is read. It is const for the sake of visualRect() and
// indexAt(), yet it fills the measurements. In batched mode it may return with only the first rows
// measured, so callers must keep to m_laidRows or use layThrough().
void AppListView::ensureLaidOut() const {
    // A reset posts the layout; whoever asks for a place before it ran gets it now.
    auto *self = const_cast<AppListView *>(this);
    self->executeDelayedItemsLayout();
    const int rows = modelRows();
    if (m_laidRows == rows && (m_uniform || m_tops.size() == size_t(rows) + 1))
        return;
    if (!m_uniform && layoutMode() == Batched) {
        // The first rows are shown before the rest are measured.
        self->layRows(std::max(m_laidRows, std::max(1, batchSize())));
        // The remaining rows are measured by the timer, a batch per turn of the event loop.
        if (m_laidRows < rows)
            self->queueNextBatch();
        return;
    }
    self->layRows(rows);
}

// Afterwards rowTop() is valid for this row and the next, which gives the row's height. The row
// must exist in the model; the callers check that.
void AppListView::layThrough(int row) const {
    ensureLaidOut();
    if (row < m_laidRows)
        return;
    const_cast<AppListView *>(this)->layRows(row + 1);
    // The scroll range follows with the next batch.
    const_cast<AppListView *>(this)->queueNextBatch();
}

// Measures one more batch on the next turn of the event loop. updateGeometries() there leads back
// to ensureLaidOut(), which queues the next batch while rows remain.
void AppListView::queueNextBatch() {
    if (m_batchQueued)
        return;
    m_batchQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that the calls below can queue again.
        m_batchQueued = false;
        if (m_laidRows < modelRows())
            layRows(m_laidRows + std::max(1, batchSize()));
        updateGeometries();
        viewport()->update();
    });
}

// Outside uniform mode the row may be at most m_laidRows; that last value gives the bottom of the
// measured rows.
int AppListView::rowTop(int row) const { return m_uniform ? row * m_uniformExtent : m_tops[size_t(row)]; }

// The height of the rows measured so far (all of them unless the list is batched).
int AppListView::contentHeight() const { return rowTop(m_laidRows); }

// Takes y in content coordinates, scroll offset included, and gives -1 outside the measured rows.
// With tops 0, 40, 100 and 150, y = 40 finds 100 as the first greater top, at index 2, and so
// gives row 1. A row of no height is passed over.
int AppListView::rowAtY(int y) const {
    const int rows = m_laidRows;
    if (y < 0 || y >= contentHeight())
        return -1;
    if (m_uniform)
        return m_uniformExtent > 0 ? std::min(rows - 1, y / m_uniformExtent) : -1;
    // The last row whose top is at or above y.
    const auto end = m_tops.begin() + rows + 1;
    return int(std::upper_bound(m_tops.begin(), end, y) - m_tops.begin()) - 1;
}

void AppListView::doItemsLayout() {
    // Measured again when a place is next asked for (the base's layout updates the geometries).
    m_laidRows = 0;
    // Calls the base of QListView on purpose: QListView's own item layout would compete with the
    // table of tops.
    QAbstractItemView::doItemsLayout();
}

void AppListView::rowsInserted(const QModelIndex &parent, int start, int end) {
    // Rows before the inserted ones keep their places: only the rest are measured.
    m_laidRows = std::min(m_laidRows, start);
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

// The range is in pixels and covers the rows measured so far: 1000 px of content in a 400 px
// viewport scrolls from 0 to 600. It grows as batches are added.
void AppListView::updateGeometries() {
    ensureLaidOut();
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

// The place in viewport coordinates, which may lie outside the visible part. Rows up to this one
// are measured if need be. An index that is invalid or of another model gives an empty rectangle.
QRect AppListView::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != m_model)
        return {};
    const int row = index.row();
    if (row >= modelRows())
        return {};
    layThrough(row);
    const int top = rowTop(row);
    return QRect(0, top - verticalOffset(), viewport()->width(), rowTop(row + 1) - top);
}

// Points below the measured rows give an invalid index, even if a batched list has more to come.
QModelIndex AppListView::indexAt(const QPoint &point) const {
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    ensureLaidOut();
    const int row = rowAtY(point.y() + verticalOffset());
    return row >= 0 ? m_model->index(row, 0) : QModelIndex();
}

void AppListView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid() || index.model() != m_model)
        return;
    const int row = index.row();
    if (row >= modelRows())
        return;
    layThrough(row);
    const int top = rowTop(row), height = rowTop(row + 1) - top, page = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    // The scroll bar cuts values to its range, so the range must reach the row before the value is
    // set.
    if (bar->maximum() < contentHeight() - page)
        updateGeometries();  // a batched list measured on to the row
    // Stays as it is if the row is already in view. With a page of 400 at value 0, a row at 500 of
    // height 60 needs 160, which puts its bottom at the lower edge.
    int target = bar->value();
    switch (hint) {
    case EnsureVisible:
        if (top < target)
            target = top;
        else if (top + height > target + page)
            target = std::min(top, top + height - page);  // a row taller than the view shows its top
        break;
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = top + height - page;
        break;
    case PositionAtCenter:
        target = top - (page - height) / 2;
        break;
    }
    bar->setValue(target);
}

int AppListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int AppListView::verticalOffset() const { return verticalScrollBar()->value(); }

void AppListView::scrollContentsBy(int dx, int dy) {
    // Areas waiting for a repaint must move along with the pixels shifted below, or the wrong
    // places would be redrawn.
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

// Moves over model rows, so the footer can become current; keyPressEvent() then finds no item for
// it. Without a current row any move starts at the first one.
QModelIndex AppListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    ensureLaidOut();
    const int rows = modelRows();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(0, 0);
    int row = current.row();
    layThrough(row);
    const int page = viewport()->height();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(rows - 1, row + 1);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MovePageUp: {
        // With rows of 100 and a page of 400, row 7 goes to the row at 300, which is row 3. If a
        // tall row would keep the cursor in place, it moves by one row.
        const int to = rowAtY(std::max(0, rowTop(row) - page));
        row = to >= 0 && to < row ? to : std::max(0, row - 1);
        break;
    }
    case MovePageDown: {
        // Held to the last measured pixel, because rowAtY() gives -1 beyond it.
        const int to = rowAtY(std::min(contentHeight() - 1, rowTop(row) + page));
        row = to > row ? to : std::min(rows - 1, row + 1);
        break;
    }
    case MoveLeft:
    case MoveRight:
        break;  // one column
    }
    return m_model->index(row, 0);
}

void AppListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) {
    ensureLaidOut();
    const QRect r = rect.normalized();
    const int rows = modelRows();
    const int offset = verticalOffset();
    const int first = rowAtY(std::max(0, r.top() + offset));
    if (rows == 0 || first < 0 || r.right() < 0 || r.left() >= viewport()->width()) {
        // An empty selection is still passed on, so that flags which clear the old one take
        // effect.
        selectionModel()->select(QItemSelection(), flags);
        return;
    }
    const int lastAt = rowAtY(r.bottom() + offset);
    // A rectangle reaching below the content ends at the last measured row.
    const int last = lastAt >= 0 ? lastAt : m_laidRows - 1;
    selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)), flags);
}

QRegion AppListView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.model() != m_model)
            continue;
        // Rows of a range lie directly below one another, so the first and last rectangles joined
        // cover those between.
        const QRect top = visualRect(m_model->index(range.top(), 0));
        const QRect bottom = visualRect(m_model->index(range.bottom(), 0));
        region += top.united(bottom);
    }
    return region;
}

// Looks up the first row at the top of the dirty area and goes down until a row starts below it.
// Rows not measured yet are left out and appear after their batch, which repaints the viewport.
void AppListView::paintEvent(QPaintEvent *e) {
    ensureLaidOut();
    const int rows = m_laidRows;
    const QRect area = e->rect();
    const int offset = verticalOffset();
    int row = rowAtY(std::max(0, area.top() + offset));
    if (rows == 0 || row < 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const int width = viewport()->width();
    // Only the rows the dirty area crosses are painted.
    for (; row < rows; ++row) {
        const int top = rowTop(row) - offset;
        if (top > area.bottom())
            break;
        const QModelIndex index = m_model->index(row, 0);
        option.rect = QRect(0, top, width, rowTop(row + 1) - rowTop(row));
        // Starts afresh for each row, or the selected and focus flags of one row would carry over
        // to the next.
        option.state = base;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
