/*
 * Paints a rounded card with a soft shadow around one child, whose layout keeps free at the bottom
 * the same four pixels that painting leaves for the shadow.
 */
#include "pages/parts/borrow_prepay_surface_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"

namespace {
constexpr qreal kRadius = 18;
}

BorrowPrepaySurfaceCard::BorrowPrepaySurfaceCard(QWidget *child, QMargins padding, QWidget *parent)
    : QWidget(parent), m_child(child) {
    auto *lay = new QVBoxLayout(this);
    // Room for the shadow under the card.
    lay->setContentsMargins(padding + QMargins(0, 0, 0, 4));
    lay->setSpacing(0);
    if (child)
        lay->addWidget(child);
}

void BorrowPrepaySurfaceCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    // Half a pixel in on each side puts the 1 px outline on whole pixels; the bottom's 4.5 is that
    // half plus the 4 kept for the shadow.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5);
    // The blur as a few widening veils below the card (16 dark, 12 light).
    const QColor shadow = KitMetrics::withAlpha(pal.shadow, dark ? 0.18 : 0.04);
    const int veils = dark ? 4 : 3;
    // Later veils are lower, wider and fainter: their weights run 1, 2/3, 1/2 and, in dark only,
    // 2/5 of the shadow's alpha.
    for (int i = 0; i < veils; ++i) {
        QPainterPath sp;
        sp.addRoundedRect(card.translated(0, 2 + i).adjusted(-i, 0, i, i), kRadius + i, kRadius + i);
        p.fillPath(sp, KitMetrics::withAlpha(shadow, shadow.alphaF() * 2 / (i + 2)));
    }
    QPainterPath path;
    path.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(path, pal.surface);
    p.setPen(QPen(pal.outline, 1));
    p.drawPath(path);
}
