/*
 * Paints the repay totals as three tiles on a gradient, with the number of buyers below. The
 * setters only store values and ask for a repaint, and for a new layout when the size changes;
 * painting derives everything from the stored info, form and scale. tilesOf feeds both paintEvent
 * and shownTexts, so the figures and their order agree.
 */
#include "home/page/sale_repay/sale_repay_summary_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "home/page/sale_repay/debt_buyer_card.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

using KitMetrics::withAlpha;

namespace {

struct Tile {
    // An address, not a copy: the kind must outlive the tile.
    const DebtMoneyKind *kind;
    QString count;
    QString amount;
};

// The order is the order on screen, left to right. paintEvent indexes exactly three entries, so
// the list and its loop must change together.
QList<Tile> tilesOf(const DebtBuyerInfo &info) {
    return {{&DebtMoneyKind::debt(), DebtBuyerCard::countText(info.debt_count), DebtBuyerCard::amountText(info.debt_amount)},
            {&DebtMoneyKind::prepay(), DebtBuyerCard::countText(info.prepay_count),
             DebtBuyerCard::amountText(info.prepay_amount)},
            {&DebtMoneyKind::loan(), DebtBuyerCard::countText(info.borrow_count),
             DebtBuyerCard::amountText(info.borrow_amount)}};
}

}  // namespace

SaleRepaySummaryCard::SaleRepaySummaryCard(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SaleRepaySummaryCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Needs no updateGeometry, because the size hint does not depend on the figures.
void SaleRepaySummaryCard::setInfo(const DebtBuyerInfo &info) {
    m_info = info;
    update();
}

void SaleRepaySummaryCard::setTablet(bool tablet) {
    if (tablet == m_tablet)
        return;
    m_tablet = tablet;
    updateGeometry();
    update();
}

void SaleRepaySummaryCard::setTextScale(double scale) {
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QStringList SaleRepaySummaryCard::shownTexts() const {
    QStringList out;
    for (const Tile &t : tilesOf(m_info))
        out << t.kind->label << t.count << t.amount;
    out << QStringLiteral("共 ") + QString::number(m_info.data.size()) + QStringLiteral(" 位买家");
    return out;
}

QSize SaleRepaySummaryCard::sizeHint() const {
    const double s = m_scale;
    // The height follows the text scale but the width does not: the list form at scale 1.25 asks
    // for 360 by 140. With the fixed vertical policy, this is the height a layout gives the card.
    return {m_tablet ? 880 : 360, int((m_tablet ? 138 : 112) * s)};
}

QSize SaleRepaySummaryCard::minimumSizeHint() const { return {200, sizeHint().height()}; }

void SaleRepaySummaryCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tablet form enlarges the contents by a further 12 percent, on top of the page's text
    // scale.
    const double s = m_scale * (m_tablet ? 1.12 : 1.0);
    const bool dark = entityIsDark(this);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The white caption sits on the whole gradient: its lighter end takes the shade that carries it.
    const QColor start = dark ? QColor::fromRgba(0xFF1E4D3A) : QColor::fromRgba(0xFF2E7D57);
    const QColor end = dark ? QColor::fromRgba(0xFF163A2C) : KitInk::fillUnder(QColor::fromRgba(0xFF4CA37A));
    const QColor lighter = dark ? start : end;
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    QPainterPath path;
    path.addRoundedRect(card, 18, 18);
    p.fillPath(path, g);

    const qreal pad = (m_tablet ? 16 : 12) * s;
    const qreal captionH = 20 * s;
    const qreal gap = 8 * s;
    // The caption's strip is taken off the bottom before the tiles are sized. At 360 by 112 and
    // scale 1 the card is 359 by 111, the area 335 by 67 and each tile (335 - 16) / 3, about 106
    // wide.
    const QRectF area = card.adjusted(pad, pad, -pad, -pad - captionH);
    const qreal tileW = (area.width() - 2 * gap) / 3;
    const QList<Tile> tiles = tilesOf(m_info);
    for (int i = 0; i < 3; ++i) {
        const QRectF tile(area.left() + i * (tileW + gap), area.top(), tileW, area.height());
        QPainterPath tp;
        tp.addRoundedRect(tile, 12, 12);
        const QColor tileFill = dark ? QColor(255, 255, 255, 26) : QColor(255, 255, 255, 235);
        // The fill is translucent, so text colours are chosen against the blend computed next, not
        // against the fill alone.
        p.fillPath(tp, tileFill);
        // The tile over the gradient's lighter end: figures on it are read against that.
        const QColor tileGround = KitColors::over(tileFill, lighter);
        const Tile &t = tiles[i];
        const QColor color = dark ? t.kind->headerDark : t.kind->headerLight;
        const qreal inset = 10 * s;
        p.fillRect(QRectF(tile.left() + inset, tile.top() + inset + 2 * s, 3 * s, 14 * s), color);
        // The bar takes 3 of the 8 units skipped here, leaving 5 before the label. Label and count
        // share this rectangle from opposite ends.
        const QRectF head(tile.left() + inset + 8 * s, tile.top() + inset, tile.width() - 2 * inset - 8 * s, 18 * s);
        p.setFont(KitMetrics::font(12 * s, 600));
        p.setPen(dark ? QColor(255, 255, 255, 220) : QColor::fromRgba(0xFF37474F));
        p.drawText(head, Qt::AlignLeft | Qt::AlignVCenter, t.kind->label);
        p.setFont(KitMetrics::font(12 * s, 500));
        p.setPen(dark ? QColor(255, 255, 255, 190) : KitInk::colorOn(KitInk::Role::muted, tileGround));
        p.drawText(head, Qt::AlignRight | Qt::AlignVCenter, t.count);
        p.setPen(KitInk::colorOn(t.kind->figure, tileGround));
        // The amount gets what is left under the heading: in a tile 67 high at scale 1 the heading
        // ends at 28, and the amount runs from 32 to 59.
        KitMetrics::drawFitted(&p, QRectF(tile.left() + inset, head.bottom() + 4 * s, tile.width() - 2 * inset,
                                         tile.bottom() - head.bottom() - inset - 2 * s),
                               t.amount, 20 * s, 800, Qt::AlignLeft);
    }
    p.setFont(KitMetrics::font(12 * s, 500));
    p.setPen(Qt::white);
    p.drawText(QRectF(card.left(), card.bottom() - pad / 2 - captionH, card.width(), captionH), Qt::AlignCenter,
               QStringLiteral("共 ") + QString::number(m_info.data.size()) + QStringLiteral(" 位买家"));
}
