/*
 * Turns buyer and goods records into the looks of painted list tiles, and draws the star and arrow
 * used beside them. A tile's title and avatar both come from the same cleaned display name, so a
 * blank name gives the avatar of its substitute text. The list styling here fixes the row height
 * and gap that those tiles rely on.
 */
#include "pages/frames/master_list_rows.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "widgets/az_index_list_view.h"
#include "pages/frames/entity_picker_frame.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/my_scroll_view.h"

namespace MasterListRows {

QString displayName(const QString &name, const QString &unnamed) {
    const QString t = name.trimmed();
    return t.isEmpty() ? unnamed : t;
}

QString avatarText(const QString &displayName) {
    if (displayName.isEmpty()) return {};
    // A character outside the basic plane takes two UTF-16 units, so cutting after one would leave
    // half a surrogate pair. An emoji therefore gives 2 units, a Chinese character in common use
    // 1.
    return displayName.left(displayName.at(0).isHighSurrogate() ? 2 : 1);
}

// Tests that a mobile is present before looking into it; buyerSubtitle() relies on this result
// when it dereferences the same field.
bool hasMobile(const BuyerItem &buyer) { return buyer.mobile && !buyer.mobile->trimmed().isEmpty(); }

QString buyerSubtitle(const BuyerItem &buyer) {
    return hasMobile(buyer) ? *buyer.mobile : QStringLiteral("未填写手机号");
}

QString goodsSubtitle(const GoodsItem &goods) {
    QString s = QStringLiteral("单位：") + goods.unit;
    const QString price = goods.unitPrice();
    if (!price.isEmpty()) s += QStringLiteral(" · 售价：") + price;
    return s;
}

EntityTileLook buyerTile(const BuyerItem &buyer, const QString &unnamed, bool arrow) {
    EntityTileLook look;
    const QString name = displayName(buyer.name, unnamed);
    look.avatarText = avatarText(name);
    look.accentColor = kBuyerGreen;
    look.title = name;
    look.subtitle = buyerSubtitle(buyer);
    look.trailing = EntityChipLook{buyer.indexTag(), std::nullopt, std::nullopt};
    if (arrow) {
        // The size and the painter belong together: the painter draws in whatever box it is
        // handed.
        look.secondTrailingSize = QSizeF(14, 14);
        look.paintSecondTrailing = [](QPainter *p, const QRectF &box) { paintArrow(p, box, QColor::fromRgba(0xFFB1BDB7)); };
    }
    return look;
}

EntityTileLook goodsTile(const GoodsItem &goods) {
    EntityTileLook look;
    const QString name = displayName(goods.name, QStringLiteral("未命名货品"));
    look.avatarText = avatarText(name);
    look.accentColor = kGoodsAmber;
    look.title = name;
    look.subtitle = goodsSubtitle(goods);
    return look;
}

void paintStar(QPainter *p, const QRectF &box, bool filled, const QColor &outlineColor) {
    const QPointF c = box.center();
    const qreal outer = std::min(box.width(), box.height()) * 0.46;
    const qreal inner = outer * 0.45;
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        // Ten points 36 degrees apart, starting straight up since y grows downwards. Even points
        // lie on the outer radius, odd ones on the inner: a box 20 wide and high gives radii 9.2
        // and 4.14.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) star.moveTo(pt);
        else star.lineTo(pt);
    }
    star.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (filled) {
        p->fillPath(star, QColor::fromRgba(0xFFF0A03A));
    } else {
        // An open star still shows on the row's card: a mark of the goods' state.
        p->setPen(QPen(KitInk::iconInk(outlineColor, Qt::transparent, KitTheme::hardestSurface()), 1.6, Qt::SolidLine,
                       Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPath(star);
    }
    p->restore();
}

void paintArrow(QPainter *p, const QRectF &box, const QColor &color) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(KitInk::iconInk(color, Qt::transparent, KitTheme::hardestSurface()), 1.8, Qt::SolidLine, Qt::RoundCap,
                   Qt::RoundJoin));
    const QPointF c = box.center();
    // Both arms run at 45 degrees, as each covers h across and h down. In a 14 px box h is 4.48,
    // so the arrow is 4.48 wide and 8.96 high.
    const qreal h = box.height() * 0.32;
    p->drawPolyline(QList<QPointF>{QPointF(c.x() - h / 2, c.y() - h), QPointF(c.x() + h / 2, c.y()),
                                   QPointF(c.x() - h / 2, c.y() + h)});
    p->restore();
}

void styleTileList(AppListView *list, double scale) {
    // The extent includes the gap below the tile, and the row insets get the same kRowGap;
    // changing one without the other would misplace the card within its row.
    list->setItemExtent(EntityListTile::tileHeight(scale) + kRowGap);
    list->setRowInsets(1, kRowGap);
    useThinScrollBar(list);
    // The cast gives null for a list without A-Z groups, which then simply gets no header painter.
    if (auto *az = qobject_cast<AzIndexListView *>(list)) {
        // Headers as wide as the tiles, 8 above the first row of their group.
        az->setHeaderPainterIfUnset([az](QPainter *p, const QRect &rect, const QString &label) {
            // Only the painted part is shortened: a header row 40 high gets a header 32 high and 8
            // px of space under it.
            EntitySectionHeader::paintHeader(p, QRectF(rect.adjusted(0, 0, 0, -8)), label, az);
        });
    }
}

}  // namespace MasterListRows
