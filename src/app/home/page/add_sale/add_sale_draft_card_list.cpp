/*
 * Draws the pending sale lines as a scrolling list of cards and turns clicks, keys and swipes into
 * the callbacks held in the config. The constructor hands the base list a row painter, a swipe
 * action and a click handler; they read m_config.items when they run, so the stored list and the
 * row count have to change together. Painting goes from the static text helpers, which turn a
 * line's optional fields into display strings, through paintCard to paintFigures. Those helpers
 * hold no state and can be called without a list.
 */
#include "home/page/add_sale/add_sale_draft_card_list.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/decimal.h"
#include "pages/frames/entity_picker_frame.h"
#include "util/money_text.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/my_scroll_view.h"

using KitMetrics::drawFitted;
using KitMetrics::withAlpha;

namespace {

// A missing value and an empty string count the same here; a text such as "0" is filled and gets
// shown.
bool filled(const std::optional<QString> &t) { return t && !t->isEmpty(); }

// Just the value 2 means 公斤. A missing unit, 1 or another number falls back to 斤.
QString weightUnitOf(const AddSaleItem &item) {
    return item.weight_unit.value_or(0) == 2 ? QStringLiteral("公斤") : QStringLiteral("斤");
}

QString unitNameOf(const AddSaleItem &item) {
    return filled(item.unit_name) ? *item.unit_name : QStringLiteral("件");
}

const QColor kGreen600(0x43, 0xA0, 0x47);
const QColor kGreen700(0x38, 0x8E, 0x3C);

}  // namespace

AddSaleDraftCardList::AddSaleDraftCardList(Config config, QWidget *parent)
    : AppListView(parent), m_config(std::move(config)) {
    // The row is taller than the card by the gap: 124 + 8 = 132. paintCard takes the same kCardGap
    // off the bottom again, so a different value in one place would cut or stretch the card.
    setItemExtent(cardHeight() + kCardGap);
    useThinScrollBar(this);
    setRowPainter([this](QPainter *p, const QRect &rect, int item, const RowState &state) {
        paintCard(p, rect, item, state);
    });
    setSwipeActions([this](int item) {
        SwipeAction del;
        del.text = QStringLiteral("删除");
        del.color = QColor(0xE5, 0x39, 0x35);
        del.width = kDeleteWidth;
        // The index arrives at tap time and is checked again, because the list may have been
        // replaced by a shorter one since the swipe opened.
        del.onTap = [this](int index) {
            if (index >= 0 && index < m_config.items.size() && m_config.onDeleteEntry)
                m_config.onDeleteEntry(m_config.items.at(index), index);
        };
        Q_UNUSED(item);
        return QList<SwipeAction>{del};
    });
    connect(this, &AppListView::itemClicked, this, [this](int item) {
        if (m_config.onTapEntry && item >= 0 && item < m_config.items.size())
            m_config.onTapEntry(item);
    });
    setItemCount(int(m_config.items.size()));
}

// The items are stored before the count is set, so a row painted in between already finds its
// data. The explicit repaint covers new contents under an unchanged count.
void AddSaleDraftCardList::setItems(const QList<AddSaleItem> &items) {
    m_config.items = items;
    setItemCount(int(items.size()));
    viewport()->update();
}

int AddSaleDraftCardList::cardHeight() { return 124; }

// The index keeps two lines of the same goods apart, as in "苹果-0" and "苹果-1". It also means that a
// line's key changes when a line above it is removed.
QString AddSaleDraftCardList::cardKey(const AddSaleItem &item, int index) {
    return item.goods_name + QLatin1Char('-') + QString::number(index);
}

QString AddSaleDraftCardList::amountText(const std::optional<QString> &text) {
    if (!filled(text))
        return QStringLiteral("--");
    return MoneyText::plain(*text);
}

// With count "3", weight "12", unit price "5", total "60", no unit name and pricing by weight this
// gives "3件/12斤 x 5元/斤 = 60元". Count and weight are shown as stored; price and total go through
// amountText.
QString AddSaleDraftCardList::detailText(const AddSaleItem &item) {
    QStringList quantity;
    if (filled(item.count))
        quantity << *item.count + unitNameOf(item);
    if (filled(item.weight))
        quantity << *item.weight + weightUnitOf(item);
    const QString qty = quantity.join(QLatin1Char('/'));
    // The unit after the price follows the pricing mode, not the quantities that happen to be
    // filled: 1 means per piece, a missing or other value per weight.
    const QString priceUnit = item.is_calculate_by_count.value_or(0) == 1 ? unitNameOf(item) : weightUnitOf(item);
    // The equation needs a quantity, a price and a total. The total is the stored one and is not
    // multiplied out here, so the two sides can differ by an agreed rounding.
    if (!qty.isEmpty() && filled(item.unit) && filled(item.total_amount))
        return qty + QStringLiteral(" x ") + amountText(item.unit) + QStringLiteral("元/") + priceUnit +
               QStringLiteral(" = ") + amountText(item.total_amount) + QStringLiteral("元");
    // An incomplete line lists what it has: weight "12" and total "60" without a price give
    // "12斤，货款 60元".
    QStringList parts;
    if (!qty.isEmpty())
        parts << qty;
    if (filled(item.unit))
        parts << QStringLiteral("单价 ") + amountText(item.unit) + QStringLiteral("元/") + priceUnit;
    if (filled(item.total_amount))
        parts << QStringLiteral("货款 ") + amountText(item.total_amount) + QStringLiteral("元");
    return parts.isEmpty() ? QStringLiteral("待完善明细") : parts.join(QStringLiteral("，"));
}

QString AddSaleDraftCardList::adjustText(const AddSaleItem &item) {
    // The parts refer to the item's own fields without copying them, which holds because they do
    // not outlive this call.
    struct Part {
        const std::optional<QString> &amount;
        const std::optional<QString> &name;
        const char *sign;
    };
    const Part parts[] = {{item.add_amount_1, item.add_name_1, "+"},
                          {item.add_amount_2, item.add_name_2, "+"},
                          {item.sub_amount_1, item.sub_name_1, "-"},
                          {item.sub_amount_2, item.sub_name_2, "-"}};
    QStringList out;
    for (const Part &part : parts) {
        // The amount decides: a name without an amount is dropped, while an amount without a name
        // appears alone, such as "+5".
        if (!filled(part.amount))
            continue;
        QString piece = QLatin1String(part.sign) + amountText(part.amount);
        if (filled(part.name))
            piece += QLatin1Char('(') + *part.name + QLatin1Char(')');
        out << piece;
    }
    return out.join(QStringLiteral("  "));
}

// The status is either a word or an amount still owed. The known words are tested first; after
// that a number equal to zero, such as "0.00", counts as settled, and a text that does not parse
// keeps the status figure.
bool AddSaleDraftCardList::hideDebtMetric(const QString &status) {
    if (status == QStringLiteral("未完成"))
        return false;
    if (status == QStringLiteral("已结清") || status == QStringLiteral("抹零结清"))
        return true;
    const auto d = Decimal::parse(status);
    return d && d->isZero();
}

// This does not test whether the line is settled: an open status would also give 已结清. paintCard
// therefore asks hideDebtMetric first.
QString AddSaleDraftCardList::settledBadge(const QString &status) {
    return status == QStringLiteral("抹零结清") ? status : QStringLiteral("已结清");
}

void AddSaleDraftCardList::keyPressEvent(QKeyEvent *e) {
    // Without a current row this is -1, which fails the range checks below, so the key goes on to
    // the base list.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && row >= 0 && row < m_config.items.size()) {
        if (m_config.onTapEntry)
            m_config.onTapEntry(row);
        return;
    }
    if (e->key() == Qt::Key_Delete && row >= 0 && row < m_config.items.size()) {
        // The swipe is closed before the callback, which may change the list under the open row.
        closeSwipe();
        if (m_config.onDeleteEntry)
            m_config.onDeleteEntry(m_config.items.at(row), row);
        return;
    }
    AppListView::keyPressEvent(e);
}

void AddSaleDraftCardList::paintCard(QPainter *p, const QRect &rowRect, int index, const RowState &state) {
    if (index < 0 || index >= m_config.items.size())
        return;
    const AddSaleItem &item = m_config.items.at(index);
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px outline on whole pixels and keeps it inside the row.
    const QRectF card = QRectF(rowRect.adjusted(0, 0, 0, -kCardGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setPen(QPen(withAlpha(pal.outline, 0.7), 1));
    p->setBrush(state.pressed ? pal.softBackground : pal.surface);
    p->drawRoundedRect(card, 14, 14);
    // The ring sits 1 px inside the outline, so its radius is 13 instead of 14 and the two curves
    // stay parallel.
    if (hasFocus() && currentIndex().row() == index) {
        p->setPen(QPen(primary, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(card.adjusted(1, 1, -1, -1), 13, 13);
    }
    const QRectF inner = card.adjusted(14, 12, -14, -12);
    const AddSaleDraftListStatus status =
        m_config.statusOf ? m_config.statusOf(item) : AddSaleDraftListStatus{QString(), pal.bodyText};
    const bool settled = hideDebtMetric(status.text);

    // Header: name, badge, subtitle.
    qreal x = inner.left();
    const QRectF header(inner.left(), inner.top(), inner.width(), 22);
    QFont nameFont = KitMetrics::font(16, 700);
    p->setFont(nameFont);
    p->setPen(goodsNameColor(this));
    const QString name = item.goods_name.isEmpty() ? QStringLiteral("未命名货品") : item.goods_name;
    const QFontMetricsF nfm(nameFont);
    const QString shownName = nfm.elidedText(name, Qt::ElideRight, inner.width() * 0.6);
    p->drawText(QRectF(x, header.top(), inner.width() * 0.6, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                shownName);
    // The position moves on by the width of the shown, perhaps shortened, name and not by the 60%
    // reserved for it, so badge and subtitle follow a short name closely.
    x += nfm.horizontalAdvance(shownName) + 8;
    if (settled)
        x += paintSettledBadge(p, x, header.center().y(), settledBadge(status.text)) + 6;
    if (m_config.showSubtitle && m_config.subtitleOf) {
        const QString sub = m_config.subtitleOf(item).value_or(QString());
        if (!sub.isEmpty()) {
            p->setFont(KitMetrics::font(12, 500));
            p->setPen(pal.mutedText);
            p->drawText(QRectF(x, header.top(), inner.right() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(p->font()).elidedText(sub, Qt::ElideRight, std::max<qreal>(0, inner.right() - x)));
        }
    }
    // Detail line.
    QStringList pieces{detailText(item)};
    // Adjustments and note share one shortened line with the detail text, so the note at the end
    // is the first to be cut.
    const QString adjust = adjustText(item);
    if (!adjust.isEmpty())
        pieces << adjust;
    if (item.note && !item.note->trimmed().isEmpty())
        pieces << QStringLiteral("备注：") + item.note->trimmed();
    p->setFont(KitMetrics::font(13, 500));
    p->setPen(pal.bodyText);
    const QRectF detail(inner.left(), header.bottom() + 6, inner.width(), 18);
    p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(p->font()).elidedText(pieces.join(QStringLiteral("  ·  ")), Qt::ElideRight, detail.width()));
    // Figures.
    QList<Figure> figures;
    // A settled card has two figures instead of three: the amount due then moves from the centre
    // to the left edge, while the amount paid stays at the right.
    if (!settled)
        figures << Figure{m_config.statusLabel, status.text, status.color, Qt::AlignLeft};
    const QString should = m_config.shouldAmountOf ? m_config.shouldAmountOf(item) : QString();
    figures << Figure{m_config.shouldLabel, amountText(should), pal.strongText,
                      settled ? Qt::AlignLeft : Qt::AlignHCenter};
    figures << Figure{m_config.realLabel, amountText(item.real_amount),
                      filled(item.real_amount) ? kGreen700 : pal.mutedText, Qt::AlignRight};
    const qreal top = detail.bottom() + 10;
    paintFigures(p, QRectF(inner.left(), top, inner.width(), inner.bottom() - top), figures, pal.mutedText);
    p->restore();
}

// Labels take the top 16 px and values start at 18. The painter's pen is left changed; paintCard's
// save and restore contain that.
void AddSaleDraftCardList::paintFigures(QPainter *p, const QRectF &area, const QList<Figure> &figures,
                                        const QColor &labelColor) {
    // An empty list must leave here, as the column width divides by its size.
    if (figures.isEmpty())
        return;
    const qreal colW = area.width() / figures.size();
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const Figure &f = figures[i];
        const QRectF col(area.left() + i * colW, area.top(), colW, area.height());
        p->setPen(labelColor);
        drawFitted(p, QRectF(col.left(), col.top(), col.width(), 16), f.label, 12, 500, f.align);
        // A figure's own colour (owed red, received green, unfinished purple) as it reads on the card.
        p->setPen(KitInk::anywhere(f.color));
        drawFitted(p, QRectF(col.left(), col.top() + 18, col.width() - 4, col.height() - 18), f.value, 20, 800,
                   f.align);
    }
}

QColor AddSaleDraftCardList::goodsNameColor(const QWidget *context) {
    return entityIsDark(context) ? entityPalette(context).strongText : KitTheme::current().primary;
}


// The 12 is 6 px of padding at each end. The font has to match the one paintSettledBadge draws
// with, or the text would not fit its pill.
qreal AddSaleDraftCardList::settledBadgeWidth(const QString &text) {
    return QFontMetricsF(KitMetrics::font(11, 700)).horizontalAdvance(text) + 12;
}

qreal AddSaleDraftCardList::paintSettledBadge(QPainter *p, qreal x, qreal centerY, const QString &text) {
    const qreal bw = settledBadgeWidth(text);
    // The height of 18 with a radius of 9 gives fully round ends.
    const QRectF br(x, centerY - 9, bw, 18);
    const QColor fill = withAlpha(kGreen600, 0.14);
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(br, 9, 9);
    p->setFont(KitMetrics::font(11, 700));
    p->setPen(KitInk::markInk(kGreen600, fill, KitTheme::current().surface));
    p->drawText(br, Qt::AlignCenter, text);
    p->restore();
    return bw;
}
