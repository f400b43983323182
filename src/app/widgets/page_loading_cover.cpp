#include "widgets/page_loading_cover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/layer_stack.h"

PageLoadingCover::PageLoadingCover(QWidget *content, QWidget *page) : QWidget(page), m_content(content) {
    auto *col = new QVBoxLayout(this);
    col->addWidget(content);
    hide();
}

PageLoadingCover::~PageLoadingCover() = default;

void PageLoadingCover::setShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        show();
        raise();
        // A page not yet in its window enters the stack when it is first shown there.
        if (isVisible())
            enterStack();
        return;
    }
    if (QWidget *f = QApplication::focusWidget(); f && (f == this || isAncestorOf(f)))
        clearFocus();
    hide();
    if (std::exchange(m_inStack, false))
        if (LayerStack *stack = LayerStack::existing(this))
            stack->close(this);
}

void PageLoadingCover::enterStack() {
    if (m_inStack)
        return;
    m_inStack = true;
    // The stack saves the focus it takes and gives it back on close.
    LayerStack::of(this)->open(this, LayerStack::Kind::PageLoading);
}

void PageLoadingCover::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (m_shown)
        enterStack();
}

void PageLoadingCover::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), KitMetrics::withAlpha(entityPageBackgroundColor(this), 0.72));
    // The spinner and its text on the page colour itself: the page's own texts would show
    // through between their letters.
    const QRect held = m_content ? m_content->childrenRect().translated(m_content->pos()) : QRect();
    if (held.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(entityPageBackgroundColor(this));
    p.drawRoundedRect(QRectF(held).adjusted(-24, -16, 24, 16), 16, 16);
}

void PageLoadingCover::mousePressEvent(QMouseEvent *e) { e->accept(); }
void PageLoadingCover::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }
void PageLoadingCover::wheelEvent(QWheelEvent *e) { e->accept(); }

bool PageLoadingCover::focusNextPrevChild(bool next) {
    LayerStack::of(this)->moveFocus(this, next);
    return true;
}
