#include "widgets/focus_in_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// Clear of the view's edges: room for the focus ring and a glimpse of what lies beyond.
constexpr int kMargin = 16;

bool g_queued = false;

// A stretch of one axis of a scroll area's content, both ends in.
struct Span {
    int lo;
    int hi;
    int size() const { return hi - lo + 1; }
};

// Moves `bar` the least that brings `box` whole into `shown`, with up to kMargin to spare. A box
// larger than the view fills it instead, or, a text field, shows its `caret`.
void follow(QScrollBar *bar, Span box, std::optional<Span> caret, Span shown) {
    if (box.size() > shown.size() && !caret) {
        if (box.lo > shown.lo)
            bar->setValue(bar->value() + (box.lo - shown.lo));
        else if (box.hi < shown.hi)
            bar->setValue(bar->value() - (shown.hi - box.hi));
        return;
    }
    const Span want = box.size() > shown.size() ? *caret : box;
    if (want.lo >= shown.lo && want.hi <= shown.hi)
        return;
    const int margin = std::clamp((shown.size() - want.size()) / 2, 0, kMargin);
    if (want.hi + margin > shown.hi)
        bar->setValue(bar->value() + (want.hi + margin - shown.hi));
    else if (want.lo - margin < shown.lo)
        bar->setValue(bar->value() - (shown.lo - (want.lo - margin)));
}

// Brings `part` of `w` (its own coordinates; its whole rect when empty) into view in `area`.
void reveal(QScrollArea *area, QWidget *w, const QRect &part = {}) {
    const QWidget *content = area->widget();
    const QRect box = (part.isEmpty() ? w->rect() : part).translated(w->mapTo(content, QPoint(0, 0)));
    const QRect shown(-content->pos(), area->viewport()->size());
    // Where the keys write in a text field.
    std::optional<Span> caretX, caretY;
    if (part.isEmpty() && w->testAttribute(Qt::WA_InputMethodEnabled))
        if (const QRect r = w->inputMethodQuery(Qt::ImCursorRectangle).toRect(); r.isValid()) {
            const QRect caret = r.translated(box.topLeft());
            caretX = Span{caret.left(), caret.right()};
            caretY = Span{caret.top(), caret.bottom()};
        }
    follow(area->horizontalScrollBar(), {box.left(), box.right()}, caretX, {shown.left(), shown.right()});
    follow(area->verticalScrollBar(), {box.top(), box.bottom()}, caretY, {shown.top(), shown.bottom()});
}

// The same in a view that paints its items and scrolls them by the pixel (a card list): what
// lies in its viewport moves by as much as its bars.
void revealInView(QAbstractItemView *view, QWidget *w, const QRect &part) {
    const QRect box = part.translated(w->mapTo(view->viewport(), QPoint(0, 0)));
    const QRect shown = view->viewport()->rect();
    if (view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        follow(view->verticalScrollBar(), {box.top(), box.bottom()}, std::nullopt, {shown.top(), shown.bottom()});
    if (view->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel)
        follow(view->horizontalScrollBar(), {box.left(), box.right()}, std::nullopt, {shown.left(), shown.right()});
}

}  // namespace

namespace FocusInView {

void bring(QWidget *w) {
    if (!w || w->isWindow())
        return;
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            reveal(area, w);
        else if (auto *view = dynamic_cast<RevealsFocus *>(p))
            view->revealFocus();
    }
}

void bringPart(QWidget *w, const QRect &part) {
    if (!w || w->isWindow() || part.isEmpty())
        return;
    // Innermost first: an outer area then sees the part where the inner one left it.
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            reveal(area, w, part);
        else if (auto *view = qobject_cast<QAbstractItemView *>(p);
                 view && (view->viewport() == w || view->viewport()->isAncestorOf(w)))
            revealInView(view, w, part);
    }
}

void afterLayout() {
    if (g_queued)
        return;
    g_queued = true;
    // Behind what the change set off (the layouts it posted, the rebuilds they queued); a later
    // round that moves the field again resizes what holds it, or builds it again, and comes here.
    QMetaObject::invokeMethod(qApp, [] {
        g_queued = false;
        QWidget *now = QApplication::focusWidget();
        if (now && now->isVisible())
            bring(now);
    }, Qt::QueuedConnection);
}

void noteResize(QWidget *resized) {
    if (g_queued)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && (resized == focus || resized->isAncestorOf(focus)))
        afterLayout();
}

}  // namespace FocusInView
