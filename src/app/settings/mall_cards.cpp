/*
 * Measures and paints the product and order cards of the mall directly with a QPainter, without
 * child widgets. A product card is fitted into the box it is given: the name flows from the top,
 * the price is pinned to the bottom and the description gets the room between. An order card works
 * the other way round: orderHeight() gives the height for a width, and paintOrder() later fills a
 * box of that size. The two agree because they share orderLayout(), orderRows() and the line
 * wrapping, so a change to spacing or fonts in one has to be made in the other.
 */
#include "settings/mall_cards.h"

#include <QFontMetricsF>

#include <cmath>
#include <QPainter>
#include <QTextOption>

#include "pages/parts/entity_meta_chip.h"
#include "pages/parts/entity_surface_card.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"
#include "util/utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"

namespace MallCards {

namespace {

// kPad and kRowGap enter both the measured height and the painted positions of an order.
constexpr qreal kPad = 16;
constexpr qreal kLabelWidth = 64;
constexpr qreal kRowGap = 6;

// Takes the family from the context widget, or the application's default font when there is none,
// and replaces size and weight.
QFont fontOf(const QWidget *context, qreal px, int weight) {
    QFont f = context ? context->font() : QFont();
    f.setPixelSize(KitMetrics::textPx(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Paints `text` wrapped into at most `maxLines` lines from `top`; gives the height used.
qreal paintLines(QPainter *p, const QString &text, const QFont &font, const QColor &color, qreal left, qreal top,
                 qreal width, int maxLines) {
    // The step per line is the font height plus 2, also after the last line: two lines of a font
    // 17 high use 38. Eliding cuts a line that is still wider than the column.
    const QStringList lines = kitWrapLines(text, font, width, maxLines);
    const QFontMetricsF fm(font);
    p->setFont(font);
    p->setPen(color);
    qreal y = top;
    for (const QString &line : lines) {
        p->drawText(QRectF(left, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(line, Qt::ElideRight, width));
        y += fm.height() + 2;
    }
    return y - top;
}

// The measuring twin of paintLines(): same wrapping, same 2 extra per line. Three lines of a font
// 17 high give 57. If the two drift apart, order rows overlap or leave holes.
qreal linesHeight(const QString &text, const QFont &font, qreal width, int maxLines) {
    const qsizetype n = kitWrapLines(text, font, width, maxLines).size();
    return n * (QFontMetricsF(font).height() + 2);
}

}  // namespace

// The widget is not used, so the result depends on the accent alone.
QColor readableAccent(const QColor &accent, const QWidget *) { return KitInk::anywhere(accent); }

Kind kindOf(const MallProduct &product) {
    switch (product.id) {
    case 100: return {LineIcon::Kind::printer, QColor::fromRgba(0xFF275D89)};
    case 101: return {LineIcon::Kind::receipt, QColor::fromRgba(0xFF5B6F3A)};
    case 102: return {LineIcon::Kind::sms, QColor::fromRgba(0xFF8A5C2C)};
    default: return {LineIcon::Kind::bag, QColor::fromRgba(0xFFB86B2D)};
    }
}

// The painter's state is saved at the start and restored at the end, so pen, brush, font and hints
// do not leak into the next card.
void paintProduct(QPainter *p, const QRectF &box, const MallProduct &product, bool compact, const QWidget *context,
                  bool pressed) {
    const EntityThemePalette pal = entityPalette(context);
    Kind kind = kindOf(product);
    // Replaced before its first use, so tile, icon, chip and price start from the same adjusted
    // accent.
    kind.accent = readableAccent(kind.accent, context);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    EntitySurfaceCard::paintCard(p, box, pressed ? pal.softBackground : pal.surface, context);
    const qreal pad = compact ? 14 : kPad;
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);

    // Kind tile and chip.
    const qreal tile = compact ? 36 : 40;
    const QRectF tileRect(inner.left(), inner.top(), tile, tile);
    p->setPen(Qt::NoPen);
    const QColor tint = entityTintedBackground(context, kind.accent, 0.26, 0.14);
    p->setBrush(tint);
    p->drawRoundedRect(tileRect, 12, 12);
    // A full card has a 22 wide icon in its 40 tile, a compact one 19.8 in 36.
    const qreal icon = tile * 0.55;
    LineIcon::paint(p, QRectF(tileRect.center().x() - icon / 2, tileRect.center().y() - icon / 2, icon, icon),
                    kind.icon, KitInk::iconInk(kind.accent, tint, pressed ? pal.softBackground : pal.surface));
    const EntityChipLook chip{product.needsAddress() ? QStringLiteral("需收货地址") : QStringLiteral("在线服务"),
                              kind.accent, std::nullopt};
    // The chip is right-aligned and centred on the tile's height, so its size has to be known
    // before its position.
    const QSizeF chipSize = EntityMetaChip::chipSize(chip.label);
    EntityMetaChip::paintChip(p, QPointF(inner.right() - chipSize.width(), inner.top() + (tile - chipSize.height()) / 2),
                              chip, context);

    // Name and description.
    qreal y = tileRect.bottom() + (compact ? 8 : 12);
    // Moves on by the height really used, so a name of one line leaves more room for the
    // description than one of two.
    y += paintLines(p, product.name, fontOf(context, compact ? 15 : 16, 700), pal.strongText, inner.left(), y,
                    inner.width(), 2);
    y += 4;
    // A description of nothing but spaces counts as missing and gets the placeholder.
    const QString desc = product.desc.trimmed().isEmpty() ? QStringLiteral("暂无商品说明") : product.desc.trimmed();
    const QFont descFont = fontOf(context, 12.5, 400);
    // Needed before the price is drawn, because the price sits on the bottom edge and limits the
    // description. Its font must match priceFont below.
    const qreal priceHeight = QFontMetricsF(fontOf(context, compact ? 16 : 18, 800)).height();
    const qreal room = inner.bottom() - priceHeight - 6 - y;
    // With 60 of room and lines of 16 + 2 this gives int(3.33) = 3 lines; a full card then shows
    // up to 3, a compact one 2. At least one line is drawn even when the room is too small or
    // negative.
    const int fit = qMax(1, int(room / (QFontMetricsF(descFont).height() + 2)));
    paintLines(p, desc, descFont, pal.mutedText, inner.left(), y, inner.width(), qMin(compact ? 2 : 4, fit));

    // Price and arrow.
    const QFont priceFont = fontOf(context, compact ? 16 : 18, 800);
    p->setFont(priceFont);
    p->setPen(KitInk::readable(kind.accent, pal.surface));
    // The 24 kept free on the right hold the 18 wide arrow and a gap of 6, so a long price is
    // elided before it reaches the arrow.
    const QRectF priceRect(inner.left(), inner.bottom() - priceHeight, inner.width() - 24, priceHeight);
    p->drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(priceFont).elidedText(product.priceText(), Qt::ElideRight, priceRect.width()));
    LineIcon::paint(p, QRectF(inner.right() - 18, priceRect.center().y() - 9, 18, 18), LineIcon::Kind::forward,
                    pal.mutedText);
    p->restore();
}

// Height and painting both walk this list, so a row added here is measured and drawn without
// further changes. The order number is present even when empty, shown through orDash().
QList<std::pair<QString, QString>> orderRows(const MallOrder &order) {
    QList<std::pair<QString, QString>> rows{{QStringLiteral("订单号"), StringExtension::orDash(order.out_trade_no)}};
    const std::pair<const char *, QString> optional[] = {
        {"收货人", order.recv_name}, {"手机号", order.recv_mobile}, {"收货地址", order.recv_addr}};
    // Values of spaces alone are dropped like empty ones, and the rest are trimmed, so no blank
    // row takes up height.
    for (const auto &[label, value] : optional)
        if (!value.trimmed().isEmpty())
            rows.append({QString::fromUtf8(label), value.trimmed()});
    if (order.hasExpressNumber())
        rows.append({QStringLiteral("快递单号"), order.express_number.trimmed()});
    return rows;
}

namespace {

struct OrderLayout {
    QFont title, value, label;
    qreal headerHeight = 0;
    qreal chipHeight = 0;
    qreal labelWidth = kLabelWidth;  // wider when the text scale needs it
};

// Gathers the sizes that orderHeight() and paintOrder() must agree on; both have to be called with
// the same context and scale.
OrderLayout orderLayout(const QWidget *context, double scale) {
    OrderLayout l{fontOf(context, 15 * scale, 700), fontOf(context, 13 * scale, 500), fontOf(context, 12 * scale, 400)};
    // The heights come from sample labels, not from the order's own texts, so they are the same
    // for orders at one scale. The header is as tall as the larger of title and chip.
    l.headerHeight = qMax(QFontMetricsF(l.title).height(), EntityMetaChip::chipSize(QStringLiteral("状态"), scale).height());
    l.chipHeight = EntityMetaChip::chipSize(QStringLiteral("¥0"), scale).height();
    // Measured on a four-character label, the longest that orderRows() uses. An advance of 48.2
    // gives 49 + 10 = 59, so 64 is kept; an advance of 72 gives 82 and widens the column.
    l.labelWidth = qMax(kLabelWidth, std::ceil(QFontMetricsF(l.label).horizontalAdvance(QStringLiteral("收货地址"))) + 10);
    return l;
}

}  // namespace

// With a header of 24, a chip of 22 and two rows of 20 the sum is 16 + 24 + 10 + 22 + 10 = 82,
// then 26 for each row makes 134, and the end adds 16 - 6, giving 144.
int orderHeight(const MallOrder &order, qreal width, const QWidget *context, double scale) {
    const OrderLayout l = orderLayout(context, scale);
    const qreal valueWidth = width - 2 * kPad - l.labelWidth;
    qreal h = kPad + l.headerHeight + 10 + l.chipHeight + 10;
    for (const auto &row : orderRows(order))
        h += qMax(linesHeight(row.second, l.value, valueWidth, 3),
                  QFontMetricsF(l.label).height()) + kRowGap;
    // The last row has no gap after it, so one is taken back. Rounding up keeps a fraction of a
    // pixel from being cut off.
    return int(std::ceil(h + kPad - kRowGap));
}

// Follows the steps of orderHeight() in the same order. The box must be as wide as the width
// measured there, or values wrap into a different number of lines.
void paintOrder(QPainter *p, const QRectF &box, const MallOrder &order, const QWidget *context, double scale) {
    const EntityThemePalette pal = entityPalette(context);
    const OrderLayout l = orderLayout(context, scale);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    EntitySurfaceCard::paintCard(p, box, pal.surface, context);
    const QRectF inner = box.adjusted(kPad, kPad, -kPad, -kPad);

    // Name and status.
    const std::optional<QColor> statusColor = MallOrder::statusColor(order.order_status);
    // A status without a colour of its own is shown in the muted text colour.
    const EntityChipLook status{MallOrder::statusLabel(order.order_status),
                                statusColor ? readableAccent(*statusColor, context) : pal.mutedText, std::nullopt};
    const QSizeF statusSize = EntityMetaChip::chipSize(status.label, scale);
    EntityMetaChip::paintChip(p, QPointF(inner.right() - statusSize.width(), inner.top() + (l.headerHeight - statusSize.height()) / 2),
                              status, context, scale);
    p->setFont(l.title);
    p->setPen(pal.strongText);
    // The name gets what the status chip leaves, less a gap of 10, and is elided there.
    const QRectF nameRect(inner.left(), inner.top(), inner.width() - statusSize.width() - 10, l.headerHeight);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(l.title).elidedText(order.name, Qt::ElideRight, nameRect.width()));

    // Amount and time.
    qreal y = inner.top() + l.headerHeight + 10;
    qreal x = inner.left();
    // The two chips are set side by side, 8 apart, the second starting from the first one's
    // measured width.
    for (const QString &text : {Utils::formatCurrency(order.price),
                                MoDateUtils::serverDateText(order.date, QStringLiteral("yyyy-MM-dd HH:mm"))}) {
        const EntityChipLook chip{text, std::nullopt, std::nullopt};
        EntityMetaChip::paintChip(p, QPointF(x, y), chip, context, scale);
        x += EntityMetaChip::chipSize(text, scale).width() + 8;
    }
    y += l.chipHeight + 10;

    // Label and value rows.
    const qreal valueWidth = inner.width() - l.labelWidth;
    for (const auto &[label, value] : orderRows(order)) {
        p->setFont(l.label);
        p->setPen(pal.mutedText);
        // The label is centred in the height of one value line, so it stays level with the first
        // line when the value wraps.
        p->drawText(QRectF(inner.left(), y, l.labelWidth, QFontMetricsF(l.value).height()),
                    Qt::AlignLeft | Qt::AlignVCenter, label);
        const qreal used = paintLines(p, value, l.value, pal.bodyText, inner.left() + l.labelWidth, y, valueWidth, 3);
        // The same maximum as in orderHeight(): the taller of value and label decides where the
        // next row starts.
        y += qMax(used, QFontMetricsF(l.label).height()) + kRowGap;
    }
    p->restore();
}

}  // namespace MallCards
