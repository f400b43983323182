/*
 * Gives the home area its width rules, a body that caps and centres one child, and a titled
 * dashboard card. Padding and text scale come from the home family in PageMetrics, while the
 * content cap and section gap are decided here. MainAdaptiveBody places its child without a
 * layout: its height calculation and its placement both go through childWidth, so the height it
 * asks for fits the width the child will get.
 */
#include "pages/metrics/main_adaptive_layout.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "pages/metrics/page_metrics.h"
#include "pages/parts/entity_surface_card.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"
#include "util/font_scale_utils.h"
#include "widgets/kit_text.h"

double MainAdaptiveLayout::pageTextScale(int width, std::optional<double> fontOption) {
    return PageMetrics::textScale(PageFamily::home, width, fontOption);
}

// Extra wide is tested first because such a width also passes the wide test.
std::optional<int> MainAdaptiveLayout::contentMaxWidth(int width) {
    if (KitMetrics::isExtraWide(width))
        return 1200;
    if (KitMetrics::isWide(width))
        return 1120;
    return std::nullopt;
}

QMargins MainAdaptiveLayout::pagePadding(int width) { return PageMetrics::padding(PageFamily::home, width); }

// Only the middle band takes 14: a width of 500 gives 16, 900 gives 14 and 1300 gives 16 again.
int MainAdaptiveLayout::sectionGap(int width) {
    return KitMetrics::isWide(width) && !KitMetrics::isExtraWide(width) ? 14 : 16;
}

// ---- MainAdaptiveBody

MainAdaptiveBody::MainAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth) {
    // No layout adopts the child, so it is reparented by hand. It must not be null, as the size
    // methods use it unchecked.
    child->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void MainAdaptiveBody::setMaxWidth(std::optional<int> maxWidth) {
    if (m_maxWidth == maxWidth)
        return;
    m_maxWidth = maxWidth;
    updateGeometry();
    // A new cap need not change this widget's own size, so no resize event may follow; the child
    // is placed here by the rule of resizeEvent. At 1300 wide with a cap of 1200 it sits at x =
    // 50.
    const int cw = childWidth(width());
    m_child->setGeometry((width() - cw) / 2, 0, cw, height());
}

int MainAdaptiveBody::childWidth(int w) const {
    return qMax(0, m_maxWidth ? qMin(w, *m_maxWidth) : w);
}

int MainAdaptiveBody::heightForWidth(int w) const {
    const int cw = childWidth(w);
    if (m_child->hasHeightForWidth())
        return m_child->heightForWidth(cw);
    return m_child->sizeHint().height();
}

QSize MainAdaptiveBody::sizeHint() const {
    const int w = m_child->sizeHint().width();
    return {w, heightForWidth(w)};
}

// The width may shrink to nothing, but the height stays what the child needs at the current width,
// or at its hinted width while this one is 0.
QSize MainAdaptiveBody::minimumSizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

void MainAdaptiveBody::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const int cw = childWidth(e->size().width());
    m_child->setGeometry((e->size().width() - cw) / 2, 0, cw, e->size().height());
}

// ---- MainDashboardSection

MainDashboardSection::MainDashboardSection(const QString &title, const QString &subtitle, QWidget *child,
                                           QMargins padding, QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The subtitle depends on the title: with an empty title both are left out together with their
    // spacing.
    m_titleShown = !title.isEmpty();
    if (m_titleShown) {
        auto *t = new KitText(title, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, inner);
        TextScaleScope::setBasePixelSize(t, 16);
        col->addWidget(t);
        m_subtitleShown = !subtitle.isEmpty();
        if (m_subtitleShown) {
            col->addSpacing(4);
            auto *s = new KitText(subtitle, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, inner);
            TextScaleScope::setBasePixelSize(s, 12);
            col->addWidget(s);
        }
        col->addSpacing(m_subtitleShown ? 12 : 8);
    }
    col->addWidget(child);
    outer->addWidget(new EntitySurfaceCard(inner, padding, std::nullopt, this));
}
