/*
 * Measures, paints and hit-tests one stored sale as a card, and drives such cards in a list view.
 * SaleItemWidget keeps no state: its static functions work the geometry out again on every call
 * from the sale, the width, the form and the current text scale. Measuring, painting and the photo
 * chip's rectangle share helpers or repeat the same offsets, so a change to one has to be made in
 * the others or rows and drawing stop matching. SaleItemCardRows gives the list callbacks for row
 * height and painting, caches the heights with the key they were measured for, and filters the
 * list's events to tell a press on the chip from a tap on the card.
 */
#include "home/page/statistic/sale_item_widget.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/reports/statistic_status_views.h"
#include "state/state_container.h"
#include "util/string_extension.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/sale_image_button.h"

namespace {

// Space above the extras line, the note and the amount row. bodyHeight() and paintBody() both add
// it before each part that is present, in the same order.
constexpr qreal kGap = 4;
constexpr qreal kAmountRowHeight = 40;
// Not scaled, unlike the row around it: the divider stays 28 high and is centred, so at scale 1 it
// starts (40 - 28) / 2 = 6 below the row's top.
constexpr qreal kDividerHeight = 28;

double scale() { return StatisticRecordCard::textScale(); }
// Rounded up to whole pixels, so that a stack of lines adds up to the same height when it is
// measured and when it is painted.
qreal lineHeight(const QFont &f) { return std::ceil(QFontMetricsF(f).height()); }

// The fonts of the card's body, for the user's font option.
struct BodyFonts {
    QFont detail, small, name, date, goods, badge;
};
// Built anew on each call, so the fonts follow the current text scale; cached heights are dropped
// separately, through the scale in SaleItemCardRows::Key.
BodyFonts bodyFonts() {
    const double s = scale();
    return {KitMetrics::font(13 * s, 600), KitMetrics::font(12 * s),      KitMetrics::font(14 * s, 700),
            KitMetrics::font(12 * s),      KitMetrics::font(13 * s, 700), KitMetrics::font(11 * s, 700)};
}

bool regular(SaleItemWidget::Form form) { return form == SaleItemWidget::Form::regular; }

// The regular card's header: number, counterparty, date, goods and the arrow.
StatisticRecordCardData headerOf(const SaleItem &sale, int index) {
    // paint() passes the real row index, while height() and photoChipRect() pass 0. The layout
    // therefore relies on detailsTop() giving the same result for whatever number the header
    // shows.
    StatisticRecordCardData d;
    d.index = index + 1;
    d.title = SaleRoleLabels::counterpartyNameNow(sale.buyer_name);
    d.subtitle = SaleItemWidget::dateText(sale);
    d.trailing = StatisticRecordCardLine{SaleRoleLabels::goodsName(sale.goods_name), std::nullopt, 13, 700};
    d.tappable = true;
    d.showArrow = true;
    return d;
}

// The compact card's geometry inside its box.
constexpr qreal kCompactPad = 10;
// The badge grows less than the text: scale 0.9 still gives 24, and scale 1.5 stops at 24 * 1.18 =
// 28.32.
qreal compactBadge() { return 24 * std::clamp(scale(), 1.0, 1.18); }
// The content to the right of the badge. At scale 1 a card 400 wide from x = 0 gives left = 10 +
// 24 + 8 = 42 and a width of 390 - 42 = 348.
QRectF compactColumn(const QRectF &card) {
    const qreal left = card.left() + kCompactPad + compactBadge() + 8;
    return QRectF(left, card.top() + kCompactPad, card.right() - kCompactPad - left, card.height() - 2 * kCompactPad);
}

// The detail line of the compact card wraps; with a photo it leaves the chip's room on its right.
QStringList compactDetailLines(const SaleItem &sale, qreal width, const QFont &font) {
    // The chip's width plus a gap of 6 is taken off every line, not just the first. The floor of
    // 20 below keeps the wrap width positive on a very narrow card. Measuring and painting both
    // call this function, so they agree on the number of lines.
    const qreal room = sale.img_url.isEmpty() ? width : width - SaleImageButton::chipSize(true, scale()).width() - 6;
    return kitWrapLines(SaleItemWidget::detailText(sale), font, std::max<qreal>(room, 20));
}

// Heights of the body parts below the header (regular) or the name row (compact).
qreal detailBlockHeight(const SaleItem &sale, qreal width, SaleItemWidget::Form form, const BodyFonts &f) {
    const QSizeF chip = SaleImageButton::chipSize(!regular(form), scale());
    const qreal chipH = sale.img_url.isEmpty() ? 0 : chip.height();
    // The regular card shows the detail on one elided line, so its height does not depend on the
    // width; the compact one has to wrap the text to know it.
    if (regular(form))
        return std::max(lineHeight(f.detail), chipH);
    const qreal text = compactDetailLines(sale, width, f.detail).size() * lineHeight(f.detail);
    return std::max(text, chipH);
}

// Must add the same parts in the same order as paintBody(), with the same width. The extras and
// the note count only when they are not empty, while the amount row is always there: with neither,
// at scale 1, the result is the detail block + 4 + 40.
qreal bodyHeight(const SaleItem &sale, qreal width, SaleItemWidget::Form form, const BodyFonts &f) {
    qreal h = detailBlockHeight(sale, width, form, f);
    if (!sale.shouldAmountStr().isEmpty())
        h += kGap + lineHeight(f.small);
    if (!sale.note.isEmpty())
        h += kGap + SaleItemWidget::noteLines(sale, width, form).size() * lineHeight(f.small);
    return h + kGap + kAmountRowHeight * scale();
}

// The two text lines or the badge, whichever is taller. The date's line is counted even for a sale
// without a date.
qreal compactNameRowHeight(const BodyFonts &f) {
    return std::max(lineHeight(f.name) + lineHeight(f.date), compactBadge());
}

// The body below the header: detail line with the photo chip, extras, note and the amounts.
void paintBody(QPainter *p, const QRectF &area, const SaleItem &sale, SaleItemWidget::Form form, const BodyFonts &f,
               const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    const bool isRegular = regular(form);
    const qreal w = area.width();
    qreal y = area.top();
    // The same function that measured the row gives the block height here, so everything below
    // starts where bodyHeight() assumed.
    const qreal blockH = detailBlockHeight(sale, w, form, f);
    const QSizeF chip = SaleImageButton::chipSize(!isRegular, scale());
    p->setFont(f.detail);
    p->setPen(pal.strongText);
    const qreal lh = lineHeight(f.detail);
    if (isRegular) {
        const QString text = SaleItemWidget::detailText(sale);
        const qreal room = sale.img_url.isEmpty() ? w : w - chip.width() - 8;
        // On a very narrow card the room can fall below zero, so the width for eliding stops at 0.
        const QString shown = QFontMetricsF(f.detail).elidedText(text, Qt::ElideRight, std::max<qreal>(0, room));
        p->drawText(QRectF(area.left(), y, room, blockH), Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (!sale.img_url.isEmpty()) {
            // The chip follows the text as drawn, not the right edge. With w = 300 and a chip 60
            // wide, room is 232: a text 100 wide puts the chip at 108, and a full line puts it at
            // 240, where it ends exactly at 300. photoChipRect() repeats this sum.
            const qreal x = area.left() + std::min(room, QFontMetricsF(f.detail).horizontalAdvance(shown)) + 8;
            SaleImageButton::paintChip(p, QRectF(x, y + (blockH - chip.height()) / 2, chip.width(), chip.height()), false,
                                       false, context, scale());
        }
    } else {
        const QStringList lines = compactDetailLines(sale, w, f.detail);
        for (int i = 0; i < lines.size(); ++i)
            p->drawText(QRectF(area.left(), y + i * lh, w, lh), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        // In the compact form the chip sits at the top right whatever the text's length; the lines
        // were already wrapped to leave it room.
        if (!sale.img_url.isEmpty())
            SaleImageButton::paintChip(p, QRectF(area.right() - chip.width(), y, chip.width(), chip.height()), true, false,
                                       context, scale());
    }
    y += blockH;
    p->setFont(f.small);
    p->setPen(pal.mutedText);
    const qreal sh = lineHeight(f.small);
    const QString extras = sale.shouldAmountStr();
    if (!extras.isEmpty()) {
        y += kGap;
        p->drawText(QRectF(area.left(), y, w, sh), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(f.small).elidedText(extras, Qt::ElideRight, w));
        y += sh;
    }
    if (!sale.note.isEmpty()) {
        y += kGap;
        // Gets the same width and form as in bodyHeight(), so as many lines are drawn as were
        // counted.
        for (const QString &line : SaleItemWidget::noteLines(sale, w, form)) {
            p->drawText(QRectF(area.left(), y, w, sh), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += sh;
        }
    }
    y += kGap;

    // The amounts: three equal cells with a thin divider between them.
    std::optional<UserInfo> user;
    // Without a state container the user stays empty and amountCells() builds its labels from no
    // account.
    if (StateContainer *c = StateContainer::instance())
        user = c->read(UserProviders::userInfo);
    const QList<SaleItemWidget::AmountCell> cells = SaleItemWidget::amountCells(sale, user);
    const qreal rowH = kAmountRowHeight * scale();
    const qreal gap = 9;
    // Needs at least one cell. With w = 300 and three cells, cw is (300 - 2 * 9) / 3 = 94 and the
    // cells start at 0, 103 and 206.
    const qreal cw = (w - gap * (cells.size() - 1)) / cells.size();
    const QFont lf = KitMetrics::font(12 * scale());
    const qreal labelH = lineHeight(lf);
    const qreal valueH = std::ceil(16 * scale() * 1.3);
    // Centres label and value as one block in the row; when the two are taller than the row, the
    // block starts at the row's top instead of running up into the note.
    const qreal top = y + std::max<qreal>(0, (rowH - labelH - valueH) / 2);
    for (int i = 0; i < cells.size(); ++i) {
        const qreal x = area.left() + i * (cw + gap);
        if (i > 0) {
            p->setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.7), 1));
            // The half pixel puts the one-pixel line on a pixel's centre, so antialiasing does not
            // smear it over two columns. For x = 103 and a gap of 9, 98.5 rounds to 99 and the
            // line is drawn at 99.5.
            const qreal dx = std::round(x - gap / 2) + 0.5;
            p->drawLine(QPointF(dx, y + (rowH - kDividerHeight) / 2), QPointF(dx, y + (rowH + kDividerHeight) / 2));
        }
        // Keeps the text off the divider on its left. The width shrinks by the same amount, so the
        // cell's right edge does not move.
        const qreal inset = i > 0 ? 4 : 0;
        const QRectF cell(x + inset, top, cw - inset, labelH + valueH);
        p->setFont(lf);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(cell.left(), cell.top(), cell.width(), labelH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(lf).elidedText(cells[i].label, Qt::ElideRight, cell.width()));
        p->setPen(KitInk::readable(cells[i].color.value_or(pal.strongText), pal.softBackground));
        KitMetrics::drawFitted(p, QRectF(cell.left(), cell.top() + labelH, cell.width(), valueH), cells[i].value,
                               16 * scale(), 800, Qt::AlignLeft);
    }
}

}  // namespace

SaleItemWidget::Form SaleItemWidget::formFor(int windowWidth) {
    return KitMetrics::isWide(windowWidth) ? Form::regular : Form::compact;
}

SaleItemWidget::Form SaleItemWidget::formFor(const QWidget *context) {
    return formFor(KitMetrics::windowSize(context).width());
}

// paintBody() draws the cells from left to right in this order and divides by their number, so the
// list must not be empty. hasOpenDebt() chooses just the colour of the first cell; its label and
// value come from the sale's own settlement functions.
QList<SaleItemWidget::AmountCell> SaleItemWidget::amountCells(const SaleItem &sale, const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    const bool owing = sale.hasOpenDebt();
    return {{sale.settlementStatusLabel(), sale.settlementStatusValue(),
             QColor::fromRgba(owing ? kDebtRed : kSettledGreen)},
            {labels.shouldAmountLabel(), StringExtension::formatCurrency(sale.should_amount), std::nullopt},
            {labels.realAmountLabel(), paidText(sale), QColor::fromRgba(kPaidGreen)}};
}

QString SaleItemWidget::dateText(const SaleItem &sale) { return sale.getSaleDateFromTimestamp(); }

QString SaleItemWidget::detailText(const SaleItem &sale) { return sale.displayDetailStr(); }

// The prefix is part of the text that gets wrapped, so it takes up room on the note's first line.
QString SaleItemWidget::noteText(const SaleItem &sale) {
    return sale.note.isEmpty() ? QString() : QStringLiteral("备注：") + sale.note;
}

// Only an empty string takes the fixed text; any other value, "0" included, goes through
// formatCurrency().
QString SaleItemWidget::paidText(const SaleItem &sale) {
    return sale.real_amount.isEmpty() ? QStringLiteral("¥0") : StringExtension::formatCurrency(sale.real_amount);
}

QStringList SaleItemWidget::noteLines(const SaleItem &sale, qreal width, Form form) {
    const QString text = noteText(sale);
    // Returning here also protects lines.last() below, which needs a list with at least one line.
    if (text.isEmpty())
        return {};
    const QFont f = bodyFonts().small;
    const int maxLines = regular(form) ? 2 : 1;
    // The last line carries whatever did not fit, cut with an ellipsis.
    QStringList lines = kitWrapLines(text, f, std::max<qreal>(width, 20), maxLines);
    lines.last() = QFontMetricsF(f).elidedText(lines.last(), Qt::ElideRight, std::max<qreal>(width, 20));
    return lines;
}

// Takes the space off the bottom only: a compact row 150 high holds a card 142 high, with the same
// top, left and width.
QRectF SaleItemWidget::cardRect(const QRectF &row, Form form) {
    const qreal below = regular(form) ? StatisticRecordCard::spaceBelow(false) : kCompactGap;
    return row.adjusted(0, 0, 0, -below);
}

// Everything paint() will need, rounded up so that a row is not a fraction too short. For the
// compact card this is 10 + name row + 6 + body + 10 + 8, that is 34 more than the name row and
// the body.
int SaleItemWidget::height(const SaleItem &sale, qreal width, Form form) {
    const BodyFonts f = bodyFonts();
    if (regular(form)) {
        const StatisticRecordCardData header = headerOf(sale, 0);
        const qreal inner = width - 2 * StatisticRecordCard::padding(false);
        return int(std::ceil(StatisticRecordCard::detailsTop(header, false) + bodyHeight(sale, inner, form, f) +
                             StatisticRecordCard::padding(false) + StatisticRecordCard::spaceBelow(false)));
    }
    // The height of 1000 is arbitrary: only the column's width is read.
    const QRectF column = compactColumn(QRectF(0, 0, width, 1000));
    return int(std::ceil(kCompactPad + compactNameRowHeight(f) + 6 + bodyHeight(sale, column.width(), form, f) +
                         kCompactPad + kCompactGap));
}

// Repeats the chip placement of paintBody() in row coordinates. The pressed chip is painted over
// this rectangle and clicks are tested against it, so it must move together with the painting.
QRectF SaleItemWidget::photoChipRect(const QRectF &row, const SaleItem &sale, Form form) {
    if (sale.img_url.isEmpty())
        return {};
    const BodyFonts f = bodyFonts();
    const QRectF card = cardRect(row, form);
    if (regular(form)) {
        const StatisticRecordCardData header = headerOf(sale, 0);
        const qreal pad = StatisticRecordCard::padding(false);
        const qreal top = card.top() + StatisticRecordCard::detailsTop(header, false);
        const QSizeF chip = SaleImageButton::chipSize(false, scale());
        const qreal room = card.width() - 2 * pad - chip.width() - 8;
        // Measures the elided text, as the painting does; the full text's width would put the chip
        // too far right whenever the text is cut.
        const qreal textW = std::min(room, QFontMetricsF(f.detail).horizontalAdvance(
                                               QFontMetricsF(f.detail).elidedText(detailText(sale), Qt::ElideRight, room)));
        const qreal blockH = std::max(lineHeight(f.detail), chip.height());
        return QRectF(card.left() + pad + textW + 8, top + (blockH - chip.height()) / 2, chip.width(), chip.height());
    }
    const QRectF column = compactColumn(card);
    const QSizeF chip = SaleImageButton::chipSize(true, scale());
    // Starts below the name row plus the same 6 that height() and paint() use before the body.
    return QRectF(column.right() - chip.width(), column.top() + compactNameRowHeight(f) + 6, chip.width(), chip.height());
}

void SaleItemWidget::paint(QPainter *p, const QRectF &row, const SaleItem &sale, int index, Form form,
                           const QWidget *context, bool hovered, bool pressed) {
    const BodyFonts f = bodyFonts();
    const QRectF card = cardRect(row, form);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (regular(form)) {
        const StatisticRecordCardData header = headerOf(sale, index);
        // The header painter takes one highlight flag, so hover and press look alike on a regular
        // card; the compact card below tells them apart.
        StatisticRecordCard::paint(p, card, header, context, false, hovered || pressed);
        const qreal pad = StatisticRecordCard::padding(false);
        // paintBody() works from the left, top and width and never reads the area's height, so a
        // row that is too short is not clipped here.
        const QRectF body(card.left() + pad, card.top() + StatisticRecordCard::detailsTop(header, false),
                          card.width() - 2 * pad, card.height() - StatisticRecordCard::detailsTop(header, false) - pad);
        paintBody(p, body, sale, form, f, context);
        p->restore();
        return;
    }
    const EntityThemePalette pal = entityPalette(context);
    QPainterPath box;
    // Inset by half a pixel so that the one-pixel outline falls on whole pixels and stays inside
    // the card.
    box.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(box, pressed ? pal.softBackground : pal.surface);
    if (hovered && !pressed)
        p->fillPath(box, KitMetrics::withAlpha(pal.outline, 0.18));
    p->setPen(QPen(pal.outline, 1));
    p->drawPath(box);
    // The number on a rounded square.
    const qreal b = compactBadge();
    const QRectF badge(card.left() + kCompactPad, card.top() + kCompactPad, b, b);
    p->setPen(Qt::NoPen);
    p->setBrush(pal.softBackground);
    p->drawRoundedRect(badge, 7, 7);
    p->setPen(QPen(pal.outline, 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p->setFont(f.badge);
    p->setPen(pal.mutedText);
    p->drawText(badge, Qt::AlignCenter, QString::number(index + 1));
    // Counterparty over the date on five eighths, the goods on the other three.
    const QRectF column = compactColumn(card);
    // For a column 348 wide the name and date get 217.5, less a gap of 6, and the goods get the
    // remaining 130.5.
    const qreal leftW = column.width() * 5 / 8;
    const qreal nameH = lineHeight(f.name);
    const qreal dateH = lineHeight(f.date);
    p->setFont(f.name);
    p->setPen(pal.strongText);
    p->drawText(QRectF(column.left(), column.top(), leftW - 6, nameH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(f.name).elidedText(SaleRoleLabels::counterpartyNameNow(sale.buyer_name), Qt::ElideRight,
                                                 leftW - 6));
    const QString date = dateText(sale);
    // Without a date its line stays blank; nothing moves up, because the name row's height has
    // already counted it.
    if (!date.isEmpty()) {
        p->setFont(f.date);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(column.left(), column.top() + nameH, leftW - 6, dateH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(f.date).elidedText(date, Qt::ElideRight, leftW - 6));
    }
    p->setFont(f.goods);
    p->setPen(pal.strongText);
    const qreal goodsW = column.width() - leftW;
    // Uses the name's height although its own font is smaller, so both texts are centred on the
    // same line.
    p->drawText(QRectF(column.left() + leftW, column.top(), goodsW, nameH), Qt::AlignRight | Qt::AlignVCenter,
                QFontMetricsF(f.goods).elidedText(SaleRoleLabels::goodsName(sale.goods_name), Qt::ElideRight, goodsW));
    const qreal top = column.top() + compactNameRowHeight(f) + 6;
    paintBody(p, QRectF(column.left(), top, column.width(), column.bottom() - top), sale, form, f, context);
    p->restore();
}

// ---- SaleItemCardRows

SaleItemCardRows::SaleItemCardRows(AppListView *list, SaleAt saleAt, std::function<void(int)> onTap)
    : QObject(list), m_list(list), m_saleAt(std::move(saleAt)), m_onTap(std::move(onTap)) {
    // One inset has to serve both forms, since the form can change while the list lives; hence the
    // larger of the two spaces.
    list->setRowInsets(1, int(std::max(StatisticRecordCard::spaceBelow(false), SaleItemWidget::kCompactGap)));
    list->setItemExtentBuilder([this](int item) { return rowHeight(item); });
    list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        // The lookup can return null when the list asks for a row the page no longer has; such a
        // row stays unpainted.
        const SaleItem *sale = m_saleAt ? m_saleAt(item) : nullptr;
        if (!sale)
            return;
        // While the chip is held, the card is drawn unpressed and the chip is drawn once more on
        // top in its pressed look, so only the chip seems to react.
        const bool chipPressed = st.pressed && m_chipPressItem == item;
        SaleItemWidget::paint(p, QRectF(rect), *sale, item, form(), m_list, st.hovered, st.pressed && !chipPressed);
        if (chipPressed)
            SaleImageButton::paintChip(p, SaleItemWidget::photoChipRect(QRectF(rect), *sale, form()),
                                       form() == SaleItemWidget::Form::compact, true, m_list, StatisticRecordCard::textScale());
    });
    connect(list, &AppListView::itemClicked, this, [this](int item) {
        if (m_onTap && m_saleAt && m_saleAt(item))
            m_onTap(item);
    });
    // The viewport delivers the mouse and resize events, the list itself the Show event;
    // eventFilter() tells them apart by the watched object.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    // The form follows the window, not the list.
    new WindowSizeFollower(list, [this] { checkLayout(); });
    if (StateContainer *c = StateContainer::instance()) {
        // The guard keeps the callback from touching a list that is already gone. A repaint is
        // enough for the amounts, because their row has the same height whatever the labels say.
        QPointer<AppListView> guard(list);
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [guard] {
            if (guard)
                guard->viewport()->update();
        });
    }
}

SaleItemWidget::Form SaleItemCardRows::form() const { return SaleItemWidget::formFor(m_list); }

void SaleItemCardRows::rowsChanged(int keptRows) {
    // Keeps the first heights and drops the rest: with 35 cached, keptRows = 20 leaves 20, 50
    // leaves 35, and a negative number leaves none.
    m_heights.resize(std::clamp<qsizetype>(keptRows, 0, m_heights.size()));
    m_list->viewport()->update();
}

// Entry i of m_heights belongs to item i, without gaps, so asking for item 5 with three heights
// cached measures items 3, 4 and 5. The 56 returned in the other cases is a placeholder and is
// never cached.
int SaleItemCardRows::rowHeight(int item) const {
    // A hidden list (the page shows its table) measures nothing; it lays out again when shown.
    if (!m_list->isVisible())
        return 56;
    const Key key{m_list->viewport()->width(), form(), StatisticRecordCard::textScale()};
    // Any change of width, form or scale makes all the cached heights wrong at once, so the whole
    // cache goes.
    if (!(key == m_key)) {
        m_key = key;
        m_heights.clear();
    }
    if (item < 0)
        return 56;
    while (m_heights.size() <= item) {
        const SaleItem *sale = m_saleAt ? m_saleAt(int(m_heights.size())) : nullptr;
        // Nothing is stored for a missing sale, so a later call tries the same item again.
        if (!sale)
            return 56;
        m_heights << SaleItemWidget::height(*sale, key.width, key.form);
        ++m_measured;
    }
    return m_heights[item];
}

void SaleItemCardRows::checkLayout() {
    if (!m_list)
        return;
    // The new key is compared but not stored. rowHeight() stores it during the layout and empties
    // the cache as it does so; storing it here would make the old heights look current.
    const Key key{m_list->viewport()->width(), form(), StatisticRecordCard::textScale()};
    if (key == m_key)
        return;
    // Heights follow the width, the form and the text scale: the list lays its rows out again
    // and keeps its place.
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

std::optional<QRect> SaleItemCardRows::firstCardArea() const {
    if (!m_list || m_list->itemCount() == 0 || !m_saleAt || !m_saleAt(0))
        return std::nullopt;
    // Items and model rows are numbered separately, so item 0 has to be mapped to its row first.
    const QModelIndex idx = m_list->model()->index(m_list->rowForItem(0), 0);
    const QRect row = m_list->visualRect(idx);
    if (row.isEmpty())
        return std::nullopt;
    return SaleItemWidget::cardRect(QRectF(row), form()).toRect();
}

bool SaleItemCardRows::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // Only these concern the rows. The list's own teardown sends others (Destroy, ChildRemoved)
    // while it is half destroyed, when it must not be touched.
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    if (m_list && watched == m_list && type == QEvent::Show) {
        // A default key has width -1, which no real viewport has, so the next rowHeight() measures
        // afresh and replaces the placeholder heights handed out while the list was hidden.
        m_key = Key{};
        m_heights.clear();
        m_list->doItemsLayout();
        return false;
    }
    if (!m_list || watched != m_list->viewport())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Resize) {
        // A change of height alone leaves the key equal, and then no new layout is made.
        checkLayout();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    const QModelIndex idx = m_list->indexAt(pos);
    // Becomes -1 over empty space and over the footer row, so neither can count as a card.
    const int item = idx.isValid() && !m_list->isFooterRow(idx.row()) ? m_list->itemForRow(idx.row()) : -1;
    const SaleItem *sale = item >= 0 && m_saleAt ? m_saleAt(item) : nullptr;
    // The mouse position and visualRect() are both in viewport coordinates, so they can be
    // compared directly.
    const bool onChip = sale && SaleItemWidget::photoChipRect(QRectF(m_list->visualRect(idx)), *sale, form()).contains(pos);
    // Qt sends a double click in place of the second press, so it has to arm the chip too;
    // otherwise the second of two quick clicks would count as a tap on the card.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A press elsewhere or with another button resets this to -1, so an earlier chip press
        // cannot linger.
        m_chipPressItem = onChip && me->button() == Qt::LeftButton ? item : -1;
        // The list still sees the press (its pressed look), but the chip's release is its own.
        return false;
    }
    // Read and cleared in one step, so the press ends with this release wherever it lands and the
    // repaint below shows the chip unpressed.
    const int pressed = std::exchange(m_chipPressItem, -1);
    if (pressed < 0)
        return false;
    m_list->viewport()->update();
    // The photo opens only when the release is on the chip of the item that was pressed. Dragging
    // off it opens nothing, but the release is still kept from the list as a tap. onChip implies
    // that sale is not null.
    if (onChip && pressed == item)
        showSaleImageDialog(m_list, sale->img_url);
    // No card tap follows a press on the chip: the list's own release lands where nothing is.
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-10, -10), me->globalPosition(), me->button(), me->buttons(),
                     me->modifiers());
    // The substitute release goes to the list without passing through this filter. sendEvent()
    // returns only after delivery, so the filter is back in place before the next real event.
    m_list->viewport()->removeEventFilter(this);
    QCoreApplication::sendEvent(m_list->viewport(), &away);
    m_list->viewport()->installEventFilter(this);
    // Stops the real release here, since the list has already received the substitute one.
    return true;
}
