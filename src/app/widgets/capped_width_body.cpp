/*
 * Sizes and centres one child without a layout. A resize or a new cap leads to place(), which
 * first settles the text scale and then sets the child's geometry, because the child's height may
 * depend on that scale. heightForWidth() measures through the same childWidth() that place() uses,
 * so the height asked for matches the width given.
 */
#include "widgets/capped_width_body.h"

#include <QEvent>
#include <QResizeEvent>

#include "widgets/text_scale_scope.h"

CappedWidthBody::CappedWidthBody(QWidget *child, std::optional<int> maxWidth, ScaleRule scaleRule, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth), m_scaleRule(std::move(scaleRule)) {
    child->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The child is not in a layout of ours: when its content asks for another height, the
    // layout above has to ask us again.
    child->installEventFilter(this);
}

bool CappedWidthBody::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_child && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void CappedWidthBody::setMaxWidth(std::optional<int> maxWidth) {
    if (m_maxWidth == maxWidth) return;
    m_maxWidth = maxWidth;
    updateGeometry();
    // updateGeometry() only notifies the layout above; if our own size stays the same no resize
    // follows, so the child is placed here.
    place();
}

int CappedWidthBody::childWidth(int w) const { return std::max(0, m_maxWidth ? std::min(w, *m_maxWidth) : w); }

int CappedWidthBody::heightForWidth(int w) const {
    const int cw = childWidth(w);
    if (m_child->hasHeightForWidth()) return m_child->heightForWidth(cw);
    return m_child->sizeHint().height();
}

QSize CappedWidthBody::sizeHint() const {
    const int w = m_child->sizeHint().width();
    return {w, heightForWidth(w)};
}

QSize CappedWidthBody::minimumSizeHint() const { return {0, m_child->minimumSizeHint().height()}; }

void CappedWidthBody::place() {
    if (m_scaleRule) {
        const double s = m_scaleRule(this, width());
        if (s != m_scale || TextScaleScope::of(this) != s) {
            m_scale = s;
            TextScaleScope::setScale(this, s);
        }
    }
    const int cw = childWidth(width());
    // With a cap of 600 and a width of 800 the child starts at x = 100.
    m_child->setGeometry((width() - cw) / 2, 0, cw, height());
}

void CappedWidthBody::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    place();
}
