/*
 * Shows dialogs and bottom sheets as child widgets stretched over a window, and brief toasts in
 * its middle. The window's host wraps the content in a layer, starts the entry animation and opens
 * the layer on the window's layer stack with hooks for focus, back and closing. A single progress
 * value, driven by that animation, places the content and fades the barrier. Closing takes the
 * layer off the stack first, then plays an exit animation if one is set, and only then hands out
 * the result and deletes the layer.
 */
#include "widgets/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <utility>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/layer_stack.h"
#include "widgets/signal_wait.h"

// ---- OverlayLayer

OverlayLayer::OverlayLayer(QWidget *window, QWidget *content, Kind kind, bool dismissible)
    : QWidget(window), m_kind(kind), m_content(content), m_dismissible(dismissible) {
    // The barrier is a translucent tint over the page, so no system background may be filled in
    // beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
    // It holds the focus when its card has no control for it, but is no Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    // The layer is now the content's parent, so the content is deleted with it after a close.
    content->setParent(this);
    content->installEventFilter(this);
    setGeometry(window->rect());
    m_enter = new QVariantAnimation(this);
    m_enter->setStartValue(0.0);
    m_enter->setEndValue(1.0);
    m_enter->setDuration(260);
    // OutBack runs past 1.0 before it settles, so a dialog card rises slightly too far and drops
    // back. Code that reads the progress has to cope with values above 1.
    m_enter->setEasingCurve(kind == Kind::Dialog ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
    connect(m_enter, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        layoutContent();
        update();
    });
    // The content waits at its start offset until present() starts the animation.
    m_progress = 0;
    layoutContent();
}

// The search starts at `w` itself, so a layer is its own answer, and the nearest layer wins.
OverlayLayer *OverlayLayer::containing(const QWidget *w) {
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(const_cast<QWidget *>(p))) return layer;
    }
    return nullptr;
}

// Callbacks run in the order they were added, after closed() has been emitted.
void OverlayLayer::onClosed(std::function<void(const QVariant &)> callback) { m_callbacks << std::move(callback); }

// The first call decides: later ones are dropped with their results, even while the exit animation
// is still playing.
void OverlayLayer::close(const QVariant &result) {
    if (m_closing) return;
    m_closing = true;
    Q_EMIT closing();
    // Freezes the progress, so the entry no longer moves the content while an exit animation
    // plays.
    m_enter->stop();
    // The keys and the focus go back at once; the layer still swallows presses until it is gone.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
    // The flag is true only for a picker that closes with a choice; a cancelled picker passes
    // false.
    if (LayerStack *stack = LayerStack::existing(this)) stack->close(this, m_picker && result.isValid());
    if (m_exitAnimation) {
        // Moved into a local, so the function outlives its own call even if the layer is deleted
        // during it.
        const ExitAnimation exit = std::exchange(m_exitAnimation, {});
        QPointer<OverlayLayer> self(this);
        // `done` may come after the layer is gone, and then does nothing. The result is captured
        // by value because the caller's reference may have ended by then.
        exit([self, result] {
            if (self)
                self->finishClose(result);
        });
        return;
    }
    finishClose(result);
}

bool OverlayLayer::isUnderPage() const {
    LayerStack *stack = LayerStack::existing(this);
    return stack && stack->isHidden(this);
}

// The stack chooses the next control. The answer is true in either case, so Qt counts the Tab as
// handled.
bool OverlayLayer::focusNextPrevChild(bool next) {
    LayerStack::of(this)->moveFocus(this, next);
    return true;
}

QCoro::Task<QVariant> OverlayLayer::result(OverlayLayer *layer) {
    SignalOrGone closing(layer, &OverlayLayer::closed);
    const auto result = co_await closing;
    // A close without a result and a layer that vanished look alike to the waiter: both give an
    // invalid QVariant.
    co_return result ? std::get<0>(*result) : QVariant();
}

void OverlayLayer::finishClose(const QVariant &result) {
    // The focus may have returned to the layer while an exit animation played, so it is cleared
    // once more.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
    hide();
    // Copied before the signal goes out: a slot or callback that adds another callback cannot
    // disturb the loop, and the newcomer is not called.
    const auto callbacks = m_callbacks;
    Q_EMIT closed(result);
    for (const auto &cb : callbacks)
        if (cb) cb(result);
    // The close may have started in one of the layer's own event handlers, so deletion waits for
    // the event loop.
    deleteLater();
}

// Gives the resting place, without the entry offset.
QRect OverlayLayer::contentGeometryFor(const QSize &area) const {
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSizeHint()).expandedTo(m_content->minimumSize());
    if (m_kind == Kind::Dialog) {
        const int w = std::min(hint.width(), area.width());
        int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : hint.height();
        // Leaves 24 px above and below: in an area 600 high, a card that wants 700 gets 552. If
        // its least height is 580, the next step raises it to 580, placed 10 px from the top.
        h = std::min(h, area.height() - 48);
        // A card that cannot be lower than its least height takes the margins' room, centred,
        // rather than being placed for a height it will not take and running past the foot.
        h = std::max(h, std::min(m_content->minimumHeight(), area.height()));
        return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, std::max(0, h));
    }
    // In an area 1000 wide the default gives a sheet 640 wide, starting at x 180.
    const int w = std::min(area.width(), m_sheetMaxWidth ? m_sheetMaxWidth(area.width()) : 640);
    int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : hint.height();
    // The fraction is cut off: an area 801 high allows 720, so the sheet starts at y 81.
    h = std::min(h, int(area.height() * 0.9));
    return QRect((area.width() - w) / 2, area.height() - h, w, h);
}

// An empty rule brings back the default cap.
void OverlayLayer::setSheetMaxWidth(WidthRule rule) {
    m_sheetMaxWidth = std::move(rule);
    layoutContent();
}

// Only the placement changes; the entry curve and the kind of the stack entry stay as they were
// when the layer was presented.
void OverlayLayer::setKind(Kind kind) {
    if (m_kind == kind) return;
    m_kind = kind;
    layoutContent();
    update();
}

void OverlayLayer::setBarrierColor(std::optional<QColor> color) {
    m_barrierColor = color;
    update();
}

void OverlayLayer::layoutContent() {
    QRect r = contentGeometryFor(size());
    const qreal p = m_progress;
    // A dialog starts 40 px low: at progress 0.5 it is 20 px low, at 1.05 it is 2 px too high. A
    // sheet starts its full height down, with the progress capped at 1 so that it never lifts off
    // the bottom edge.
    if (m_kind == Kind::Dialog) r.translate(0, int(std::round((1.0 - p) * 40)));
    else r.translate(0, int(std::round((1.0 - std::min(p, 1.0)) * r.height())));
    m_content->setGeometry(r);
}

void OverlayLayer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const qreal shown = std::clamp(m_progress, 0.0, 1.0);
    // A barrier colour takes precedence over the barrier opacity; its own alpha is scaled by the
    // progress.
    if (m_barrierColor) {
        p.fillRect(rect(), KitMetrics::withAlpha(*m_barrierColor, m_barrierColor->alphaF() * shown));
        return;
    }
    const bool dark = entityIsDark(this);
    // Half way through the entry in a light theme, the default tint is 0.42 * 0.5 = 0.21.
    p.fillRect(rect(), KitMetrics::withAlpha(entityPalette(this).shadow, m_barrierOpacity.value_or(dark ? 0.62 : 0.42) * shown));
}

void OverlayLayer::mousePressEvent(QMouseEvent *e) {
    m_pressOnBarrier = !m_content->geometry().contains(e->position().toPoint());
    e->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    // Press and release must both fall outside the content, so a drag that starts on the card and
    // ends on the barrier closes nothing.
    if (m_pressOnBarrier && m_dismissible && !m_content->geometry().contains(e->position().toPoint())) close();
    m_pressOnBarrier = false;
}

void OverlayLayer::wheelEvent(QWheelEvent *e) { e->accept(); }

void OverlayLayer::keyPressEvent(QKeyEvent *e) {
    // Escape is back: it closes any dialog or sheet (a tap outside may not); content that
    // refuses back takes the key before it gets here.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    e->accept();  // keys never reach the page below
}

void OverlayLayer::resizeEvent(QResizeEvent *) { layoutContent(); }

// Only watches: a changed size hint gets the content placed again, and false lets the content
// handle the event as usual.
bool OverlayLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_content && event->type() == QEvent::LayoutRequest) layoutContent();
    return false;
}

// ---- OverlayHost

OverlayHost::OverlayHost(QWidget *window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("overlayHost"));
}

OverlayHost *OverlayHost::of(QWidget *anyWidget) {
    QWidget *win = anyWidget->window();
    // A layer's own widgets resolve to the window below the layer.
    if (auto *existing = win->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    // As a direct child of the window, the host is found by the next lookup and is deleted with
    // the window.
    return new OverlayHost(win);
}

OverlayHost *OverlayHost::existing(const QWidget *anyWidget) {
    if (!anyWidget) return nullptr;
    return anyWidget->window()->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
}

OverlayLayer *OverlayHost::showBottomSheet(QWidget *content, const SheetOptions &options) {
    OverlayLayer *layer = present(content, OverlayLayer::Kind::BottomSheet, options.barrierDismissible);
    layer->setBarrierColor(options.barrierColor);
    // present() has already placed the sheet at the default width; setting a rule lays it out
    // again.
    if (options.maxWidth) layer->setSheetMaxWidth(options.maxWidth);
    return layer;
}

OverlayLayer *OverlayHost::showDialog(QWidget *content, bool barrierDismissible) {
    return present(content, OverlayLayer::Kind::Dialog, barrierDismissible);
}

OverlayLayer *OverlayHost::showBottomSheet(QWidget *content, bool barrierDismissible) {
    return present(content, OverlayLayer::Kind::BottomSheet, barrierDismissible);
}

OverlayLayer *OverlayHost::present(QWidget *content, OverlayLayer::Kind kind, bool dismissible) {
    auto *layer = new OverlayLayer(m_window, content, kind, dismissible);
    layer->m_enter->start();
    // The hooks hold a guarded pointer, so a call after the layer is gone does nothing.
    QPointer<OverlayLayer> guard(layer);
    LayerStack::Hooks hooks;
    // The first field of the content, else the content itself: Enter then reaches the content's
    // own action rather than whichever button comes first.
    hooks.focusTarget = [guard]() -> QWidget * {
        if (!guard) return nullptr;
        QWidget *content = guard->content();
        if (QWidget *proxy = content->focusProxy()) return proxy;
        // The focus chain is a ring through the window, so the search ends on coming back to the
        // content or on leaving it. A card that holds only buttons gets the focus itself.
        for (QWidget *w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain()) {
            if (!content->isAncestorOf(w)) break;
            if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && !w->isHidden() && !qobject_cast<QAbstractButton *>(w))
                return w;
        }
        return content;
    };
    hooks.backTarget = [guard]() -> QWidget * { return guard ? guard->content() : nullptr; };
    // Closing from the stack gives no result, so a picker closed this way counts as cancelled.
    hooks.closer = [guard] {
        if (guard) guard->close();
    };
    LayerStack::of(m_window)->open(
        layer, kind == OverlayLayer::Kind::Dialog ? LayerStack::Kind::Dialog : LayerStack::Kind::Sheet, std::move(hooks));
    return layer;
}

OverlayLayer *OverlayHost::topLayer() const {
    const QList<OverlayLayer *> all = layers();
    return all.isEmpty() ? nullptr : all.last();
}

// Read from the stack on each call, so there is no second list to keep in step with it.
QList<OverlayLayer *> OverlayHost::layers() const {
    QList<OverlayLayer *> out;
    LayerStack *stack = LayerStack::existing(m_window);
    if (!stack) return out;
    for (QWidget *w : stack->entries({LayerStack::Kind::Dialog, LayerStack::Kind::Sheet}))
        if (auto *l = qobject_cast<OverlayLayer *>(w); l && !l->isClosing()) out << l;
    return out;
}

namespace {

class ToastBubble : public QWidget {
public:
    ToastBubble(QWidget *window, const QString &text) : QWidget(window), m_text(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("kitToast"));
        const QFontMetrics fm(KitMetrics::font(14, 500));
        // Leaves 24 px to each window edge and 20 px of padding: a window 360 wide allows a bubble
        // of 312, and text wider than 272 is elided when painted.
        const int w = std::min(window->width() - 48, fm.horizontalAdvance(text) + 40);
        resize(std::max(80, w), fm.height() + 22);
        move((window->width() - width()) / 2, (window->height() - height()) / 2);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, QColor(0x20, 0x28, 0x24, 0xE6));
        // Has to match the font the constructor measured with, or the text would not fit the
        // bubble.
        p.setFont(KitMetrics::font(14, 500));
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter,
                   p.fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 40));
    }

private:
    QString m_text;
};

}  // namespace

void OverlayHost::showToast(const QString &text, int msecs) {
    if (text.trimmed().isEmpty()) return;
    auto *bubble = new ToastBubble(m_window, text);
    bubble->show();
    LayerStack::of(m_window)->open(bubble, LayerStack::Kind::Toast);
    // The bubble is the timer's context, so nothing fires if the window deletes it first.
    QTimer::singleShot(msecs, bubble, &QObject::deleteLater);
}
