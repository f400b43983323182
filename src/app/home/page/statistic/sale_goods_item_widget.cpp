/*
 * Measures and paints one goods row as a card with a header and wrapping chips, without creating a
 * widget. height() and paint() both run the row through headerOf(), chips() and chipBoxes(), so
 * the space reserved in the list follows what is drawn; a change to the layout has to go through
 * those helpers. Text size follows the record card's scale, and the labels of the two amounts
 * depend on the signed-in user.
 */
#include "home/page/statistic/sale_goods_item_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/reports/statistic_status_views.h"
#include "state/state_container.h"
#include "util/string_extension.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"

namespace {

constexpr qreal kChipGap = 6;

double scale() { return StatisticRecordCard::textScale(); }
QFont labelFont() { return KitMetrics::font(12 * scale()); }
QFont valueFont() { return KitMetrics::font(12 * scale(), 700); }
qreal chipHeight() { return std::ceil(24 * scale()); }
// Padding 10, label, gap 5, value, padding 10: a label of 24 and a value of 40.5 make 89.5,
// rounded up to 90. paint() repeats these offsets, so the two must change together.
qreal chipWidth(const SaleGoodsItemWidget::Chip &c) {
    return std::ceil(10 + QFontMetricsF(labelFont()).horizontalAdvance(c.label) + 5 +
                     QFontMetricsF(valueFont()).horizontalAdvance(c.value) + 10);
}

StatisticRecordCardData headerOf(const SaleGoodsInfo &row, int index) {
    StatisticRecordCardData d;
    d.index = index + 1;
    d.title = SaleRoleLabels::goodsName(row.goods_name);
    d.trailing = StatisticRecordCardLine{SaleGoodsItemWidget::countText(row), std::nullopt, 12, 400};
    d.tappable = true;
    d.showArrow = true;
    return d;
}

// The chips laid out left to right, wrapping within `width`.
QList<QRectF> chipBoxes(const QList<SaleGoodsItemWidget::Chip> &chips, qreal width) {
    QList<QRectF> boxes;
    qreal x = 0, y = 0;
    for (const auto &c : chips) {
        // A chip wider than the whole line is cut to the line; paint() then elides its value.
        const qreal w = std::min(chipWidth(c), width);
        // The x > 0 test stops a full-width first chip from leaving an empty line above it. At
        // scale 1 and width 200, chips of 90, 90 and 80 start at 0 and 96, then 192 + 80 passes
        // 200 and the third goes to x 0, y 30.
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight() + kChipGap;
        }
        boxes << QRectF(x, y, w, chipHeight());
        x += w + kChipGap;
    }
    return boxes;
}

std::optional<UserInfo> signedIn() {
    if (StateContainer *c = StateContainer::instance())
        return c->read(UserProviders::userInfo);
    return std::nullopt;
}

}  // namespace

QList<SaleGoodsItemWidget::Chip> SaleGoodsItemWidget::chips(const SaleGoodsInfo &row, const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    QList<Chip> out;
    if (!StringExtension::isEmptyOrZero(row.count))
        out << Chip{QStringLiteral("数量"), row.count, std::nullopt, false};
    if (!StringExtension::isEmptyOrZero(row.weight))
        out << Chip{QStringLiteral("重量"), row.weight, std::nullopt, false};
    // Debt and the two amounts are added even at zero, so the list has at least three chips.
    out << Chip{QStringLiteral("欠账"), StringExtension::formatCurrency(row.debt), KitInk::base(KitInk::Role::debt, false), true};
    out << Chip{labels.shouldAmountLabel(), StringExtension::formatCurrency(row.should_amount), std::nullopt, false};
    out << Chip{labels.realAmountLabel(), StringExtension::formatCurrency(row.real_amount), std::nullopt, false};
    return out;
}

QString SaleGoodsItemWidget::countText(const SaleGoodsInfo &row) {
    return QStringLiteral("共 ") + row.sale_count + QStringLiteral(" 笔");
}

int SaleGoodsItemWidget::height(const SaleGoodsInfo &row, qreal width, bool narrow) {
    const StatisticRecordCardData header = headerOf(row, 0);
    const qreal pad = StatisticRecordCard::padding(narrow);
    const QList<QRectF> boxes = chipBoxes(chips(row, signedIn()), width - 2 * pad);
    // Lines run downwards, so the last chip's bottom is the height of the group: 54 for two lines
    // at scale 1.
    const qreal chipsH = boxes.isEmpty() ? 0 : boxes.last().bottom();
    return int(std::ceil(StatisticRecordCard::detailsTop(header, narrow) + chipsH + pad +
                         StatisticRecordCard::spaceBelow(narrow)));
}

void SaleGoodsItemWidget::paint(QPainter *p, const QRectF &row, const SaleGoodsInfo &item, int index, bool narrow,
                                const QWidget *context, bool hovered) {
    const StatisticRecordCardData header = headerOf(item, index);
    // height() counted the space below the card into the row; taking it off here gives the card
    // itself.
    const QRectF card = row.adjusted(0, 0, 0, -StatisticRecordCard::spaceBelow(narrow));
    StatisticRecordCard::paint(p, card, header, context, narrow, hovered);
    const EntityThemePalette pal = entityPalette(context);
    const bool dark = entityIsDark(context);
    const qreal pad = StatisticRecordCard::padding(narrow);
    const QPointF origin(card.left() + pad, card.top() + StatisticRecordCard::detailsTop(header, narrow));
    const QList<Chip> list = chips(item, signedIn());
    const QList<QRectF> boxes = chipBoxes(list, card.width() - 2 * pad);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < list.size(); ++i) {
        const Chip &c = list[i];
        const QRectF box = boxes[i].translated(origin);
        QPainterPath path;
        // Half a pixel in, so the 1 px outline stays inside the box.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor fill = c.debt ? QColor::fromRgba(dark ? 0xFF4A2420 : 0xFFFDECEA) : pal.softBackground;
        p->fillPath(path, fill);
        p->setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.7), 1));
        p->drawPath(path);
        const QFont lf = labelFont(), vf = valueFont();
        const qreal lw = QFontMetricsF(lf).horizontalAdvance(c.label);
        p->setFont(lf);
        p->setPen(KitInk::markInk(pal.mutedText, fill, pal.surface));
        p->drawText(QRectF(box.left() + 10, box.top(), lw, box.height()), Qt::AlignLeft | Qt::AlignVCenter, c.label);
        p->setFont(vf);
        // The debt's red on its pink chip: the tint of it that reads there, in both themes.
        p->setPen(KitInk::markInk(c.color.value_or(pal.strongText), fill, pal.surface));
        // In a 90 px chip with a 24 px label the value runs from 39 to 80, 41 px for a text of
        // 40.5. The clamp to 0 covers a chip cut so narrow that the label takes it all.
        const QRectF valueBox(box.left() + 15 + lw, box.top(), std::max<qreal>(0, box.right() - 10 - (box.left() + 15 + lw)),
                              box.height());
        p->drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(vf).elidedText(c.value, Qt::ElideRight, valueBox.width()));
    }
    p->restore();
}
