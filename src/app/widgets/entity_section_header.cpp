/*
 * Draws a group label on a rounded band, either as a widget or, through the static paintHeader,
 * straight into a list delegate's painter.
 */
#include "widgets/entity_section_header.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"

EntitySectionHeader::EntitySectionHeader(const QString &label, QWidget *parent) : QWidget(parent), m_label(label) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EntitySectionHeader::sizeHint() const {
    const QFontMetricsF fm(KitMetrics::font(12, 700));
    // 28 is the 14 px text inset on both sides; 8 is the bottom margin. A font height of 15.2
    // gives 16 + 16 + 8 = 40, with 32 painted.
    return QSize(int(fm.horizontalAdvance(m_label)) + 28, int(std::ceil(fm.height())) + 16 + 8);
}

void EntitySectionHeader::paintHeader(QPainter *p, const QRectF &box, const QString &label, const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    // The painter may be a delegate's, so its font, pen and hints are put back.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    p->fillPath(path, pal.headerBackground);
    p->setFont(KitMetrics::font(12, 700));
    p->setPen(pal.bodyText);
    p->drawText(box.adjusted(14, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    p->restore();
}

void EntitySectionHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Leaves the 8 px that sizeHint adds below unpainted; change both together.
    paintHeader(&p, QRectF(0, 0, width(), height() - 8), m_label, this);
}
