#include "support/reach_audit.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QGraphicsEffect>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>
#include <utility>

#include "pages/parts/entity_primary_button.h"
#include "support/focus_walk.h"
#include "widgets/entity_control_styles.h"
#include "widgets/layer_stack.h"

namespace ReachAudit {

namespace {

using FocusWalk::className;

// "StyledButton '0'": its class and what a user reads on it or hears of it.
QString describe(const QWidget *w) {
    QString out = className(w);
    for (const char *name : {"text", "placeholderText"}) {
        const QVariant v = w->property(name);
        if (v.canConvert<QString>() && !v.toString().isEmpty())
            return out + QStringLiteral(" '%1'").arg(v.toString());
    }
    if (!w->accessibleName().isEmpty())
        return out + QStringLiteral(" '%1'").arg(w->accessibleName());
    if (!w->objectName().isEmpty())
        out += QLatin1Char('#') + w->objectName();
    return out;
}

// What cuts: the window, or the ancestor by its class (a scroll area's viewport by its area).
QString nameOf(const QWidget *w, const QWidget *frame) {
    if (w == frame && frame->isWindow())
        return QStringLiteral("the window");
    const QString name = w->objectName();
    return className(w) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

bool isControl(const QWidget *w) {
    if (w->isWindow() || qobject_cast<const QScrollBar *>(w))
        return false;
    return FocusWalk::takesClicks(w) || (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

bool counts(const QWidget *w, const QWidget *frame) {
    if (!w->isVisibleTo(frame) || w->width() <= 0 || w->height() <= 0)
        return false;
    for (const QWidget *a = w; a && a != frame; a = a->parentWidget())
        if (auto *e = qobject_cast<const QGraphicsOpacityEffect *>(a->graphicsEffect()); e && e->isEnabled() && e->opacity() <= 0)
            return false;
    const LayerStack *stack = LayerStack::existing(frame);
    return !stack || stack->takesKeys(w);
}

namespace {

// A form's main action: the button of the kit's primary button.
bool isMainAction(const QWidget *w) {
    const auto *primary = dynamic_cast<const EntityPrimaryButton *>(w->parentWidget());
    return primary && static_cast<const QWidget *>(primary->button()) == w;
}

// The scroll area whose viewport `w` is, or none.
const QAbstractScrollArea *areaOfViewport(const QWidget *w) {
    auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w ? area : nullptr;
}

// The ways `w` scrolls with the scroll area that holds it: both for its viewport; for a band
// beside the viewport in the area's margin (a sheet's header above its rows), along the viewport.
Qt::Orientations scrollsWith(const QWidget *w, const QAbstractScrollArea *&area) {
    area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    if (!area)
        return {};
    const QRect view = area->viewport()->geometry();
    const QRect band = w->geometry();
    if (area->viewport() == w)
        return Qt::Horizontal | Qt::Vertical;
    if (band.left() == view.left() && band.right() == view.right() && !band.intersects(view))
        return Qt::Horizontal;
    if (band.top() == view.top() && band.bottom() == view.bottom() && !band.intersects(view))
        return Qt::Vertical;
    return {};
}

// How far `bar` scrolls on from where it is (`ahead`: towards its maximum), in pixels where its
// steps are pixels (a scroll area's inside, a list scrolled by pixel), else unknown but for
// whether it moves at all.
bool scrollsBy(const QAbstractScrollArea *area, const QScrollBar *bar, bool ahead, int px) {
    const int room = ahead ? bar->maximum() - bar->value() : bar->value() - bar->minimum();
    if (room <= 0)
        return false;
    const auto *view = qobject_cast<const QAbstractItemView *>(area);
    const bool pixels = qobject_cast<const QScrollArea *>(area) ||
                        (view && (bar->orientation() == Qt::Vertical ? view->verticalScrollMode()
                                                                    : view->horizontalScrollMode()) ==
                                     QAbstractItemView::ScrollPerPixel);
    return !pixels || room >= px;
}

// Where scrolling `area` least would bring `r` (viewport coordinates) whole into `view`, its
// viewport's rect; none when no scroll does. A control larger than the view (a month's calendar)
// is reached a part at a time: the scroll takes each of its parts through the view, and what
// shows of it at once is the view.
// `ways`: those `r` scrolls along (the others do not move it).
std::optional<QRect> scrolledInto(const QAbstractScrollArea *area, const QRect &r, const QRect &view,
                                  Qt::Orientations ways = Qt::Horizontal | Qt::Vertical) {
    // Along one way: where [lo, hi] comes to lie, or none.
    const auto along = [area, ways](const QScrollBar *bar, int lo, int hi, int viewLo,
                                    int viewHi) -> std::optional<std::pair<int, int>> {
        const bool larger = hi - lo > viewHi - viewLo;
        const bool moves = ways.testFlag(bar->orientation());
        if (lo < viewLo && (!moves || !scrollsBy(area, bar, false, viewLo - lo)))
            return std::nullopt;
        if (hi > viewHi && (!moves || !scrollsBy(area, bar, true, hi - viewHi)))
            return std::nullopt;
        if (larger)
            return std::pair{viewLo, viewHi};
        const int shift = lo < viewLo ? viewLo - lo : hi > viewHi ? viewHi - hi : 0;
        return std::pair{lo + shift, hi + shift};
    };
    const auto y = along(area->verticalScrollBar(), r.top(), r.bottom(), view.top(), view.bottom());
    const auto x = along(area->horizontalScrollBar(), r.left(), r.right(), view.left(), view.right());
    if (!x || !y)
        return std::nullopt;
    return QRect(QPoint(x->first, y->first), QPoint(x->second, y->second));
}

// "cut by X at bottom by 4 px", "outside X, 36 px below its bottom".
QString cutLine(const QRect &r, const QRect &bounds, const QString &by) {
    if (!r.intersects(bounds)) {
        const auto gap = [&](int px, const char *where) {
            return QStringLiteral("outside %1, %2 px %3").arg(by).arg(px).arg(QLatin1String(where));
        };
        if (r.top() > bounds.bottom())
            return gap(r.top() - bounds.bottom() - 1, "below its bottom");
        if (r.bottom() < bounds.top())
            return gap(bounds.top() - r.bottom() - 1, "above its top");
        if (r.left() > bounds.right())
            return gap(r.left() - bounds.right() - 1, "right of its right edge");
        return gap(bounds.left() - r.right() - 1, "left of its left edge");
    }
    QStringList sides;
    const auto side = [&sides](int px, const char *name) {
        if (px > 0)
            sides << QStringLiteral("at %1 by %2 px").arg(QLatin1String(name)).arg(px);
    };
    side(bounds.top() - r.top(), "top");
    side(r.bottom() - bounds.bottom(), "bottom");
    side(bounds.left() - r.left(), "left");
    side(r.right() - bounds.right(), "right");
    return QStringLiteral("cut by %1 %2").arg(by, sides.join(QStringLiteral(" and ")));
}

struct Cut {
    QString why;
    bool below = false;  // the part cut off lies below
};

// Why the part `r` (in `w`'s coordinates) of `w` is not whole in view, or none: the first of `w`
// and its ancestors up to `frame` whose rect cuts it, a scroll area's view counting as cutting only
// where no scroll (when `scroll`) brings it whole into view.
std::optional<Cut> cutOf(const QWidget *w, QRect r, const QWidget *frame, bool scroll) {
    for (const QWidget *at = w;;) {
        const QRect bounds = at->rect();
        if (!bounds.contains(r)) {
            const QAbstractScrollArea *area = nullptr;
            const Qt::Orientations ways = scrollsWith(at, area);
            const std::optional<QRect> moved = ways && scroll ? scrolledInto(area, r, bounds, ways) : std::nullopt;
            if (!moved)
                return Cut{cutLine(r, bounds, nameOf(areaOfViewport(at) ? area : at, frame)), r.bottom() > bounds.bottom()};
            r = *moved;
        }
        const QWidget *parent = at->parentWidget();
        if (at == frame || !parent)
            return std::nullopt;
        r.translate(at->pos());
        at = parent;
    }
}

}  // namespace

QStringList reachFaults(QWidget *frame) {
    const bool fold = frame->width() >= kFoldFrom.width() && frame->height() >= kFoldFrom.height();
    QStringList lines;
    for (const QWidget *w : frame->findChildren<QWidget *>()) {
        if (!isControl(w) || !counts(w, frame))
            continue;
        QString why;
        const QRect own(QPoint(0, 0), w->size());
        if (const std::optional<Cut> cut = cutOf(w, own, frame, true)) {
            why = cut->why;
        } else if (fold && isMainAction(w)) {
            if (const std::optional<Cut> unscrolled = cutOf(w, own, frame, false))
                why = (unscrolled->below ? QStringLiteral("main action below the fold: ")
                                         : QStringLiteral("main action out of view without scrolling: ")) +
                      unscrolled->why;
        }
        if (why.isEmpty())
            continue;
        const QPoint at = w->mapTo(frame, QPoint(0, 0));
        lines << QStringLiteral("%1 at %2,%3 %4x%5: %6")
                     .arg(describe(w), QString::number(at.x()), QString::number(at.y()), QString::number(w->width()),
                          QString::number(w->height()), why);
    }
    return lines;
}

QString cutBy(const QWidget *w, const QRect &part, const QWidget *frame) {
    const std::optional<Cut> cut = cutOf(w, part, frame, true);
    return cut ? cut->why : QString();
}

}  // namespace ReachAudit
