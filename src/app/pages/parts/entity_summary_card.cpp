/*
 * Paints a whole header card in one paintEvent, without child widgets or a layout: the ground, an
 * icon box at the left, a status pill at the right and two text lines between them. The pill has
 * to be measured before the texts, since their width is what it and the icon box leave. Texts,
 * icon and accent are kept from the constructor, while the palette is read at each paint.
 */
#include "pages/parts/entity_summary_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

using KitMetrics::withAlpha;

EntitySummaryCard::EntitySummaryCard(const QString &title, const QString &subtitle, const QString &statusText,
                                     const QIcon &icon, const QColor &accentColor, QWidget *parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle), m_status(statusText), m_icon(icon), m_accent(accentColor) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EntitySummaryCard::sizeHint() const { return QSize(320, 16 + 48 + 16); }

void EntitySummaryCard::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px outline is centred on pixel centres and is not cut at the widget's
    // edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 24, 24);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withAlpha(m_accent, 0.16));
    g.setColorAt(1, pal.surface);
    // The gradient starts translucent, so the solid surface goes under it; otherwise the parent
    // would show through the tinted corner.
    p.fillPath(path, pal.surface);
    p.fillPath(path, g);
    p.setPen(QPen(withAlpha(m_accent, 0.2), 1));
    p.drawPath(path);

    const QRectF iconBox(16, (height() - 48) / 2.0, 48, 48);
    QPainterPath ib;
    ib.addRoundedRect(iconBox, 16, 16);
    p.fillPath(ib, withAlpha(m_accent, 0.14));
    // A null icon leaves the tinted box empty.
    if (!m_icon.isNull()) {
        QPixmap pm = m_icon.pixmap(24, 24);
        QPainter tint(&pm);
        // SourceIn keeps the picture's alpha and replaces its colour, so the icon becomes a
        // one-colour shape.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The accent as it shows on its tint near the card's tinted corner.
        tint.fillRect(pm.rect(), KitInk::iconInk(m_accent, withAlpha(m_accent, 0.14),
                                                 KitColors::over(withAlpha(m_accent, 0.16), pal.surface)));
        tint.end();
        p.drawPixmap(QPointF(iconBox.x() + 12, iconBox.y() + 12), pm);
    }
    // Status pill at the right.
    const QFont pillFont = KitMetrics::font(11, 700);
    const QFontMetricsF pfm(pillFont);
    // The status is not elided: a long one widens the pill and takes the room from title and
    // subtitle.
    const qreal pillW = pfm.horizontalAdvance(m_status) + 20;
    const qreal pillH = pfm.height() + 12;
    const QRectF pill(width() - 16 - pillW, (height() - pillH) / 2, pillW, pillH);
    QPainterPath pp;
    pp.addRoundedRect(pill, pillH / 2, pillH / 2);
    const QColor pillFill = withAlpha(pal.surface, 0.9);
    p.fillPath(pp, pillFill);
    p.setFont(pillFont);
    p.setPen(KitInk::markInk(m_accent, pillFill, pal.surface));
    p.drawText(pill, Qt::AlignCenter, m_status);

    const qreal textX = iconBox.right() + 12;
    // In a card 320 wide with a pill of 60, the texts start at 76, the pill at 244, and 160 is
    // left for the texts; longer ones are elided.
    const qreal textW = pill.left() - 8 - textX;
    const QFont tf = KitMetrics::font(16, 700);
    const QFont sf = KitMetrics::font(12, 400);
    const QFontMetricsF tfm(tf), sfm(sf);
    const qreal blockH = tfm.height() + 4 + sfm.height();
    qreal y = (height() - blockH) / 2;
    p.setFont(tf);
    p.setPen(pal.strongText);
    p.drawText(QRectF(textX, y, textW, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(m_title, Qt::ElideRight, textW));
    y += tfm.height() + 4;
    p.setFont(sf);
    p.setPen(pal.mutedText);
    p.drawText(QRectF(textX, y, textW, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sfm.elidedText(m_subtitle, Qt::ElideRight, textW));
}
