#include "widgets/focus_mark.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "widgets/focus_ring.h"
#include "widgets/layer_stack.h"

namespace {

constexpr char kRingBox[] = "focusRingBox";

class RingView : public QWidget {
public:
    explicit RingView(QWidget *host) : QWidget(host) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // `box` and the card it lies in (none: no card) in the ring's own coordinates.
    void setBox(const QRectF &box, qreal radius, const QRectF &card, qreal cardRadius) {
        if (box == m_box && radius == m_radius && card == m_card && cardRadius == m_cardRadius)
            return;
        m_box = box;
        m_radius = radius;
        m_card = card;
        m_cardRadius = cardRadius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        using namespace FocusRing;
        QPainter p(this);
        // Where the host leaves no room outside the box, that side of the ring comes inside it.
        QRectF outer = m_box.adjusted(-kReach, -kReach, kReach, kReach) & QRectF(rect());
        Corners radii = Corners::all(m_radius + kReach);
        if (!m_card.isNull())
            outer = fitInCard(outer, radii, m_card, m_cardRadius);
        FocusRing::paint(p, outer, radii);
    }

private:
    QRectF m_box;
    qreal m_radius = 0;
    QRectF m_card;
    qreal m_cardRadius = 0;
};

// Where the ring's host may be at most: the entry of the layer stack (a page, a dialog), the
// inside of a scroll area (so the ring scrolls with the control), the window.
bool isBoundary(const QWidget *h, const LayerStack *stack) {
    if (h->isWindow())
        return true;
    const QWidget *parent = h->parentWidget();
    const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    if (area && area->viewport() == parent)
        return true;
    return stack && stack->contains(h);
}

}  // namespace

FocusMark::FocusMark(QWidget *window) : QObject(window), m_window(window) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        follow(now && now->window() == m_window ? now : nullptr);
    });
}

FocusMark *FocusMark::of(const QWidget *anyWidget) {
    if (!anyWidget)
        return nullptr;
    for (QObject *child : anyWidget->window()->children())
        if (auto *mark = dynamic_cast<FocusMark *>(child))
            return mark;
    return nullptr;
}

void FocusMark::refreshWindowOf(const QWidget *anyWidget) {
    if (FocusMark *mark = of(anyWidget))
        mark->refresh();
}

void FocusMark::setRingBox(QWidget *control, QWidget *box) {
    if (control)
        control->setProperty(kRingBox, QVariant::fromValue(QPointer<QObject>(box)));
}

void FocusMark::refresh() {
    QWidget *f = QApplication::focusWidget();
    follow(f && f->window() == m_window ? f : nullptr);
}

QWidget *FocusMark::target() const { return m_ring && m_ring->isVisible() ? m_target.data() : nullptr; }

QWidget *FocusMark::ring() const { return m_ring && m_ring->isVisible() ? m_ring.data() : nullptr; }

void FocusMark::follow(QWidget *w) {
    if (w != m_target) {
        unwatch();
        m_target = w;
    }
    place();
}

void FocusMark::unwatch() {
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
}

void FocusMark::place() {
    QWidget *w = m_target;
    // A page or dialog that holds the keys itself is no control to ring.
    const LayerStack *stack = LayerStack::existing(m_window);
    const bool wanted = w && w->isVisible() && !w->isWindow() && w->window() == m_window && FocusRing::shown(w) &&
                        !FocusRing::marksItself(w) && !(stack && stack->contains(w));
    if (!wanted) {
        if (m_ring)
            m_ring->hide();
        // The control is watched still: shown again or moved into view, it gets its ring back.
        if (w && m_watched.isEmpty()) {
            w->installEventFilter(this);
            m_watched << w;
        }
        return;
    }
    m_placing = true;
    // The box the ring goes round, in the control's coordinates.
    const QWidget *boxOwner = w;
    if (const auto set = w->property(kRingBox).value<QPointer<QObject>>(); set && set->isWidgetType())
        boxOwner = static_cast<const QWidget *>(set.data());
    const auto *shape = dynamic_cast<const FocusRingShape *>(boxOwner);
    QRectF box = shape ? shape->focusRingRect() : QRectF(boxOwner->rect());
    const qreal radius = FocusRing::radiusOf(boxOwner, box);
    if (boxOwner != w)
        box.translate(w->mapFromGlobal(boxOwner->mapToGlobal(QPoint(0, 0))));
    const qreal reach = FocusRing::kReach;
    // The nearest rounded card the control lies in, within its entry.
    const QWidget *card = nullptr;
    for (const QWidget *h = w->parentWidget(); h && !card; h = h->parentWidget()) {
        if (FocusRing::cardRadiusOf(h))
            card = h;
        if (isBoundary(h, stack))
            break;
    }
    // The nearest ancestor with room for the whole ring, within the control's entry and card.
    QList<QPointer<QWidget>> chain{w};
    QWidget *host = nullptr;
    QRectF outer;
    for (QWidget *h = w->parentWidget(); h; h = h->parentWidget()) {
        host = h;
        chain << h;
        outer = box.translated(w->mapTo(h, QPoint(0, 0))).adjusted(-reach, -reach, reach, reach);
        if (QRectF(h->rect()).contains(outer) || isBoundary(h, stack) || h == card)
            break;
    }
    if (!host) {
        m_placing = false;
        return;
    }
    if (chain != m_watched) {
        unwatch();
        for (const QPointer<QWidget> &c : std::as_const(chain))
            c->installEventFilter(this);
        m_watched = chain;
    }
    if (!m_ring)
        m_ring = new RingView(host);
    else if (m_ring->parentWidget() != host)
        m_ring->setParent(host);
    const QRect geometry = outer.toAlignedRect() & host->rect();
    m_ring->setGeometry(geometry);
    // The card is the host or holds it.
    const QPoint cardAt = !card || card == host ? QPoint() : host->mapFrom(card, QPoint(0, 0));
    const QRectF cardBox = card ? QRectF(QRect(cardAt, card->size())).translated(-geometry.topLeft()) : QRectF();
    static_cast<RingView *>(m_ring.data())
        ->setBox(outer.adjusted(reach, reach, -reach, -reach).translated(-geometry.topLeft()), radius, cardBox,
                 card ? *FocusRing::cardRadiusOf(card) : 0);
    m_ring->raise();
    m_ring->show();
    m_placing = false;
}

bool FocusMark::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (!m_placing)
            place();
        break;
    default:
        break;
    }
    return false;
}
