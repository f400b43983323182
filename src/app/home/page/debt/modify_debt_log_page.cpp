/*
 * Shows a sale record's current figures in a card and, next to or under it, the list of changes
 * logged for it. The page asks for the record after its first paint; `sync` copies the answer into
 * `m_info`, derives the before/after rows into `m_rows`, and ends in `relayout`, which picks the
 * phone, tablet or two-column form and measures `m_heights`. The list's painter finds its data in
 * these by item index, so they have to be rebuilt together. Card and entries are painted by hand,
 * with their heights added up in separate functions: a change to a painted block needs the same
 * change in its height function.
 */
#include "home/page/debt/modify_debt_log_page.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>
#include <stdexcept>

#include "pages/parts/entity_loading_view.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_provider.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "pages/parts/entity_loading_view.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_loading_view.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"
#include "widgets/app_list_view.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/load_error_view.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kDeleteRed = QColor::fromRgba(0xFFC75146);
const QColor kChangeOrange = QColor::fromRgba(0xFFEF6C00);
const QColor kPaidGreen = QColor::fromRgba(0xFF2E8B57);

// Empty both when nobody is signed in and when there is no container yet.
std::optional<UserInfo> signedIn() {
    StateContainer *c = StateContainer::instance();
    return c ? c->read(UserProviders::userInfo) : std::nullopt;
}

QString dateText(qint64 seconds) { return MoDateUtils::serverDateText(seconds); }

// Rounded up to whole pixels, so stacked lines start on pixel edges at scale 1: 15 px text gives
// 21, 12 px gives 16.8 and so 17.
qreal lineH(qreal px) { return std::ceil(px * 1.4); }

// The height of `text` wrapped into `width`, at most `lines` lines.
qreal wrappedHeight(const QString &text, const QFont &font, qreal width, int lines) {
    const QFontMetricsF fm(font);
    // The 10000 px height is just room to measure in, so that it does not limit the text. The
    // width is kept at 1 or more because a narrow widget can leave nothing, or less, after its
    // padding.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max<qreal>(1, width), 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    // Short text keeps its own height; `lines` is a cap and not a fixed size.
    return std::min(r.height(), fm.lineSpacing() * lines);
}

// Draws with the painter's current font and pen, so the caller sets both first. Whether the text
// is cut depends on `lines` and the box's width; the box's height just clips.
void drawWrapped(QPainter *p, const QRectF &box, const QString &text, int lines, Qt::Alignment align = Qt::AlignLeft) {
    const QFontMetricsF fm(p->font());
    p->save();
    p->setClipRect(box.adjusted(0, 0, 0, 1));
    // The half pixel absorbs rounding in the font metrics; without it, text that exactly fills its
    // lines could be cut.
    if (fm.boundingRect(QRectF(0, 0, box.width(), 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height() >
        fm.lineSpacing() * lines + 0.5) {
        // Too long: the last shown line ends in an ellipsis.
        QString cut = text;
        // The ellipsis is measured together with the text, since it can itself push the last line
        // over. One character goes per round until the whole fits, or until the ellipsis is left
        // alone.
        while (!cut.isEmpty() &&
               fm.boundingRect(QRectF(0, 0, box.width(), 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, cut + QStringLiteral("…"))
                       .height() > fm.lineSpacing() * lines + 0.5)
            cut.chop(1);
        p->drawText(box, int(align) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, cut + QStringLiteral("…"));
    } else {
        p->drawText(box, int(align) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    }
    p->restore();
}

}  // namespace

// ---- record card ---------------------------------------------------------------------------------

struct SaleRecordDetailCard::Lines {
    QString buyer, goods, date, saleLine, extras, note;
};

// The height of the heading block that `paintEvent` draws on the full card: 21 + 4 + 17 + 12 = 54.
// Its two fonts are not multiplied by the text scale, so neither is this.
int SaleRecordDetailCard::sectionHeaderHeight() { return int(lineH(15) + 4 + lineH(12) + 12); }

SaleRecordDetailCard::SaleRecordDetailCard(const SaleDetailItem &detail, bool compact, QWidget *parent)
    : QWidget(parent), m_detail(detail), m_compact(compact) {
    setObjectName(QStringLiteral("saleRecordCard"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Text wraps, so the height depends on the width. With this flag a layout asks
    // `heightForWidth` and does not settle for the size hint.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void SaleRecordDetailCard::setDetail(const SaleDetailItem &detail) {
    m_detail = detail;
    // A new record can wrap to a different number of lines or gain a note, so the height has to be
    // asked for again as well as the card repainted.
    updateGeometry();
    update();
}

void SaleRecordDetailCard::setCompact(bool compact) {
    // `relayout` calls this on each resize; the early return saves a new layout round when the
    // form stays the same.
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

QStringList SaleRecordDetailCard::shownTexts() const {
    QStringList out{m_detail.buyer_name.isEmpty() ? QStringLiteral("未知买家") : m_detail.buyer_name,
                    m_detail.goods_name.isEmpty() ? QStringLiteral("卖货记录") : m_detail.goods_name,
                    m_detail.type == 2 ? QStringLiteral("快速记账") : m_detail.totalAmountStr()};
    return out;
}

namespace {
// Font sizes carry the text scale; the padding and the line cap do not.
struct CardMetrics {
    qreal pad, title, small, body, amountLabel, amountValue;
    int lines;
};
CardMetrics cardMetrics(bool compact, double s) {
    return compact ? CardMetrics{12, 14 * s, 11 * s, 12 * s, 10 * s, 13 * s, 2}
                   : CardMetrics{16, 17 * s, 12 * s, 14 * s, 12 * s, 16 * s, 4};
}
}  // namespace

// Adds up the blocks in the order `paintEvent` draws them. A compact card at scale 1 starts with
// 24 + 20 + 4 + 16 + 6 = 70 and ends with 6 + 14 + 19 = 39 for the amounts, so 109 plus the
// wrapped line, its gap of 4 and the optional parts.
int SaleRecordDetailCard::heightForWidth(int w) const {
    const double s = TextScaleScope::of(this);
    const CardMetrics m = cardMetrics(m_compact, s);
    const qreal inner = w - m.pad * 2;
    qreal h = m.pad * 2 + lineH(m.title) + 4 + lineH(m.small) + 6 + (m_compact ? 0 : sectionHeaderHeight());
    const QString line = m_detail.type == 2 ? QStringLiteral("快速记账") : m_detail.totalAmountStr();
    h += wrappedHeight(line, KitMetrics::font(m.body), inner, m.lines) + 4;
    // One line is enough here, because the painter elides this text and does not wrap it. When it
    // is empty the block takes no room at all.
    if (!m_detail.shouldAmountStr().isEmpty())
        h += lineH(m.body) + 4;
    if (!m_detail.note.isEmpty())
        h += wrappedHeight(QStringLiteral("备注：") + m_detail.note, KitMetrics::font(m.small), inner, m.lines) + 4;
    h += 6 + lineH(m.amountLabel) + lineH(m.amountValue);
    return int(std::ceil(h));
}

// The 360 is a nominal width for callers that ask before one is known.
QSize SaleRecordDetailCard::sizeHint() const { return {360, heightForWidth(360)}; }

void SaleRecordDetailCard::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    const CardMetrics m = cardMetrics(m_compact, s);
    const std::optional<UserInfo> user = signedIn();
    const SaleRoleLabels labels(user);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    EntitySurfaceCard::paintCard(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pal.surface, this);
    const QRectF inner = QRectF(rect()).adjusted(m.pad, m.pad, -m.pad, -m.pad);
    // `y` walks down the card; each block adds its height and the gap after it, the same amounts
    // that `heightForWidth` sums.
    qreal y = inner.top();
    if (!m_compact) {
        // The full card is the section "原始账单".
        p.setPen(pal.strongText);
        p.setFont(KitMetrics::font(15, 700));
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH(15)), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("原始账单"));
        y += lineH(15) + 4;
        p.setPen(pal.mutedText);
        p.setFont(KitMetrics::font(12));
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH(12)), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("当前账单的主要金额与备注信息。"));
        y += lineH(12) + 12;
    }
    QFont title = KitMetrics::font(m.title, 800);
    const QFontMetricsF tfm(title);
    p.setFont(title);
    p.setPen(pal.strongText);
    const QString buyer = m_detail.buyer_name.isEmpty() ? QStringLiteral("未知买家") : m_detail.buyer_name;
    const QString goods = m_detail.goods_name.isEmpty() ? QStringLiteral("卖货记录") : m_detail.goods_name;
    // Buyer and goods each get half the width less 4 px and are elided on their own, so a long
    // name cannot run into the other and 8 px stay free between them.
    p.drawText(QRectF(inner.left(), y, inner.width() / 2 - 4, lineH(m.title)), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(buyer, Qt::ElideRight, inner.width() / 2 - 4));
    p.drawText(QRectF(inner.center().x() + 4, y, inner.width() / 2 - 4, lineH(m.title)), Qt::AlignRight | Qt::AlignVCenter,
               tfm.elidedText(goods, Qt::ElideRight, inner.width() / 2 - 4));
    y += lineH(m.title) + 4;
    p.setFont(KitMetrics::font(m.small));
    p.setPen(pal.mutedText);
    p.drawText(QRectF(inner.left(), y, inner.width(), lineH(m.small)), Qt::AlignLeft | Qt::AlignVCenter,
               dateText(m_detail.sale_date));
    y += lineH(m.small) + 6;
    const QString line = m_detail.type == 2 ? QStringLiteral("快速记账") : m_detail.totalAmountStr();
    QFont body = KitMetrics::font(m.body, 500);
    p.setFont(body);
    p.setPen(pal.bodyText);
    // The same height serves as the box and as the step to the next block, so what follows moves
    // up when the text is short.
    const qreal lh = wrappedHeight(line, body, inner.width(), m.lines);
    drawWrapped(&p, QRectF(inner.left(), y, inner.width(), lh), line, m.lines);
    y += lh + 4;
    const QString extras = m_detail.shouldAmountStr();
    if (!extras.isEmpty()) {
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH(m.body)), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(body).elidedText(extras, Qt::ElideRight, inner.width()));
        y += lineH(m.body) + 4;
    }
    if (!m_detail.note.isEmpty()) {
        QFont small = KitMetrics::font(m.small);
        p.setFont(small);
        p.setPen(pal.mutedText);
        const QString note = QStringLiteral("备注：") + m_detail.note;
        const qreal nh = wrappedHeight(note, small, inner.width(), m.lines);
        drawWrapped(&p, QRectF(inner.left(), y, inner.width(), nh), note, m.lines);
        y += nh + 4;
    }
    y += 6;
    const qreal colW = inner.width() / 3;
    struct Amount {
        QString label, value;
        QColor color;
    };
    const QList<Amount> amounts{{QStringLiteral("欠款"), StringExtension::toCurrency(m_detail.debt), kDeleteRed},
                                {labels.shouldAmountLabel(), StringExtension::toCurrency(m_detail.should_amount), pal.strongText},
                                {labels.realAmountLabel(), StringExtension::toCurrency(m_detail.real_amount), kPaidGreen}};
    for (int i = 0; i < 3; ++i) {
        const QRectF cell(inner.left() + i * colW, y, colW, lineH(m.amountLabel) + lineH(m.amountValue));
        if (i > 0) {
            p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.8), 1));
            p.drawLine(QPointF(cell.left(), cell.top() + 2), QPointF(cell.left(), cell.bottom() - 2));
        }
        // The second and third cells keep 8 px clear of the divider at their left edge; the first
        // has no divider and stays flush with the texts above.
        const QRectF text = cell.adjusted(i > 0 ? 8 : 0, 0, -4, 0);
        p.setPen(pal.mutedText);
        p.setFont(KitMetrics::font(m.amountLabel));
        p.drawText(QRectF(text.left(), text.top(), text.width(), lineH(m.amountLabel)), Qt::AlignLeft | Qt::AlignVCenter,
                   amounts[i].label);
        // The fixed red and green are adapted to the card's surface, which changes with the theme.
        p.setPen(KitInk::readable(amounts[i].color, pal.surface));
        KitMetrics::drawFitted(&p, QRectF(text.left(), text.top() + lineH(m.amountLabel), text.width(), lineH(m.amountValue)),
                               amounts[i].value, m.amountValue, 800, Qt::AlignLeft);
    }
}

// ---- change entries ------------------------------------------------------------------------------

QList<OperationLogItem::ChangeRow> OperationLogItem::changeRows(const SaleModifyData &change, const BuyerState &buyers,
                                                               const std::optional<UserInfo> &account) {
    QList<ChangeRow> rows;
    // A deletion, or an entry lacking one of its two sides, has nothing to compare. The empty list
    // makes `height` and `paint` leave out the divider and the rows.
    if (change.type == QStringLiteral("删除") || !change.mod_before || !change.mod_after)
        return rows;
    for (const QString &key : change.changedKeys) {
        QString before, after;
        // The stored value is an id, so the names are looked up in the buyer list. They can turn
        // up after the log does, and the page therefore runs `sync` again when the buyers change.
        if (key == QStringLiteral("buyer_id")) {
            before = buyers.getBuyerNameById(QString::number(change.mod_before->buyer_id)).trimmed();
            after = buyers.getBuyerNameById(QString::number(change.mod_after->buyer_id)).trimmed();
        } else {
            before = change.mod_before->getPropertyValue(key).trimmed();
            after = change.mod_after->getPropertyValue(key).trimmed();
        }
        // Nothing readable on either side makes no row, for example a text that went from empty to
        // blanks. With one side empty the row stays and that side is drawn as "-".
        if (before.isEmpty() && after.isEmpty())
            continue;
        // Rows keep the order of `changedKeys`, and both `height` and `paint` rely on getting this
        // same list.
        rows << ChangeRow{QStringLiteral("原") + change.mod_before->getPropertyName(key, account), before, after};
    }
    return rows;
}

namespace {
// Sizes of an entry by form; the text sizes are scaled, the padding and the gap between rows are
// not.
struct EntryMetrics {
    qreal badge, oper, small, label, value, pad, rowGap;
};
EntryMetrics entryMetrics(bool compact, double s) {
    return compact ? EntryMetrics{11 * s, 13 * s, 11 * s, 11 * s, 12 * s, 10, 6}
                   : EntryMetrics{13 * s, 16 * s, 13 * s, 13 * s, 15 * s, 14, 8};
}
// The space between two entries belongs to the entry above: `height` includes it and `paint`
// leaves it empty at the bottom of the box.
constexpr qreal kEntryGap = 10;

qreal changeRowHeight(const OperationLogItem::ChangeRow &row, qreal width, const EntryMetrics &m) {
    // The row loses 10 px of padding at each side and 24 px in the middle for the arrow; the
    // values share the rest. A 320 px row gives each (320 - 44) / 2 = 138. `paint` splits the row
    // the same way.
    const qreal half = (width - 20 - 24) / 2;
    const qreal before = wrappedHeight(row.before.isEmpty() ? QStringLiteral("-") : row.before, KitMetrics::font(m.value), half, 2);
    // Measured in bold because the new value is drawn in bold, which can wrap earlier than the
    // regular weight of the old one.
    const qreal after = wrappedHeight(row.after.isEmpty() ? QStringLiteral("-") : row.after, KitMetrics::font(m.value, 700), half, 2);
    // The taller value decides, so the two sides can wrap to different line counts within one
    // frame.
    return 8 + lineH(m.label) + 4 + std::max(before, after) + 8;
}
}  // namespace

int OperationLogItem::height(const SaleModifyData &, const QList<ChangeRow> &rows, qreal width, bool compact, double scale) {
    // A phone entry without rows at scale 1 comes to 20 for the padding, 22 for the head, 4, 16
    // for the date and the gap of 10, together 72.
    const EntryMetrics m = entryMetrics(compact, scale);
    qreal h = m.pad * 2 + std::max(lineH(m.oper), lineH(m.badge) + 6) + 4 + lineH(m.small);
    if (!rows.isEmpty()) {
        // Space, divider and space. `paint` steps over the same 17 px as 8 and then 9.
        h += 8 + 1 + 8;
        for (int i = 0; i < rows.size(); ++i)
            h += changeRowHeight(rows[i], width - m.pad * 2, m) + (i > 0 ? m.rowGap : 0);
    }
    return int(std::ceil(h + kEntryGap));
}

void OperationLogItem::paint(QPainter *p, const QRectF &box, const SaleModifyData &change, const QList<ChangeRow> &rows,
                             std::optional<qint64> highlightId, bool compact, double scale, const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    const EntryMetrics m = entryMetrics(compact, scale);
    const bool deletion = change.type == QStringLiteral("删除");
    const QColor kind = deletion ? kDeleteRed : kChangeOrange;
    const bool lit = isHighlighted(change, highlightId);
    // The bottom edge also gives up the gap to the next entry: a 72 px box holds a card 60.8 px
    // high. The 0.6 px keep the border's stroke inside the box.
    const QRectF card = box.adjusted(0.6, 0.6, -0.6, -kEntryGap - 0.6);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(lit ? KitMetrics::withAlpha(kind, entityIsDark(context) ? 0.18 : 0.1) : pal.surface);
    p->setPen(QPen(lit ? KitMetrics::withAlpha(kind, 0.42) : pal.outline, 1));
    p->drawRoundedRect(card, 14, 14);
    const QRectF inner = card.adjusted(m.pad, m.pad, -m.pad, -m.pad);
    qreal y = inner.top();
    // The head is as tall as the operator's line or the badge with its 6 px of padding, whichever
    // is more; badge, operator and id are all centred in it.
    const qreal headH = std::max(lineH(m.oper), lineH(m.badge) + 6);
    // The kind badge.
    QFont bf = KitMetrics::font(m.badge, 700);
    // 8 px of padding on each side of the type's text, which is printed as it arrives.
    const qreal bw = QFontMetricsF(bf).horizontalAdvance(change.type) + 16;
    const QRectF badge(inner.left(), y + (headH - lineH(m.badge) - 6) / 2, bw, lineH(m.badge) + 6);
    p->setPen(Qt::NoPen);
    p->setBrush(KitMetrics::withAlpha(kind, 0.12));
    p->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    // The lit card is a see-through tint over whatever holds it (the page, a section's card): its
    // badge is reckoned over the theme's hardest surface, so it reads on any of them.
    const QColor cardGround =
        lit ? KitColors::over(KitMetrics::withAlpha(kind, entityIsDark(context) ? 0.18 : 0.1), KitTheme::hardestSurface())
            : pal.surface;
    p->setPen(KitInk::markInk(kind, KitMetrics::withAlpha(kind, 0.12), cardGround));
    p->setFont(bf);
    p->drawText(badge, Qt::AlignCenter, change.type);
    // The id at the right, the operator between.
    QFont sf = KitMetrics::font(m.small);
    const QString idText = QStringLiteral("#") + QString::number(change.id);
    // The id is measured before the operator is drawn, because the name gets what is left between
    // badge and id and is elided to that width.
    const qreal idW = QFontMetricsF(sf).horizontalAdvance(idText) + 4;
    p->setFont(sf);
    p->setPen(pal.mutedText);
    p->drawText(QRectF(inner.right() - idW, y, idW, headH), Qt::AlignRight | Qt::AlignVCenter, idText);
    QFont of = KitMetrics::font(m.oper, 800);
    p->setFont(of);
    p->setPen(pal.strongText);
    const qreal ox = badge.right() + 8;
    p->drawText(QRectF(ox, y, inner.right() - idW - ox - 6, headH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(of).elidedText(change.oper_name.isEmpty() ? QStringLiteral("未知操作人") : change.oper_name,
                                             Qt::ElideRight, inner.right() - idW - ox - 6));
    y += headH + 4;
    p->setFont(sf);
    p->setPen(pal.mutedText);
    p->drawText(QRectF(inner.left(), y, inner.width(), lineH(m.small)), Qt::AlignLeft | Qt::AlignVCenter, dateText(change.date));
    y += lineH(m.small);
    if (!rows.isEmpty()) {
        y += 8;
        p->setPen(QPen(pal.outline, 1));
        p->drawLine(QPointF(inner.left(), y + 0.5), QPointF(inner.right(), y + 0.5));
        y += 9;
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0)
                y += m.rowGap;
            const ChangeRow &row = rows[i];
            const qreal h = changeRowHeight(row, inner.width(), m);
            const QRectF r(inner.left(), y, inner.width(), h);
            // Pen and brush are set anew for each row, since the texts of the row before have
            // changed the pen.
            p->setPen(QPen(pal.outline, 1));
            p->setBrush(pal.softBackground);
            p->drawRoundedRect(r, 10, 10);
            const QRectF ri = r.adjusted(10, 8, -10, -8);
            p->setPen(pal.mutedText);
            p->setFont(KitMetrics::font(m.label, 700));
            p->drawText(QRectF(ri.left(), ri.top(), ri.width(), lineH(m.label)), Qt::AlignLeft | Qt::AlignVCenter, row.label);
            const qreal vy = ri.top() + lineH(m.label) + 4;
            // Old value, 24 px for the arrow, new value: the same split that `changeRowHeight`
            // measured with.
            const qreal half = (ri.width() - 24) / 2;
            p->setFont(KitMetrics::font(m.value));
            p->setPen(pal.bodyText);
            drawWrapped(p, QRectF(ri.left(), vy, half, ri.bottom() - vy), row.before.isEmpty() ? QStringLiteral("-") : row.before, 2);
            p->setPen(pal.mutedText);
            // The arrow sits level with the first line of the values, also when they wrap to two.
            p->drawText(QRectF(ri.left() + half, vy, 24, lineH(m.value)), Qt::AlignCenter, QStringLiteral("→"));
            p->setFont(KitMetrics::font(m.value, 700));
            p->setPen(pal.strongText);
            // Aligned right, so the new value ends at the row's edge, opposite the old one.
            drawWrapped(p, QRectF(ri.left() + half + 24, vy, half, ri.bottom() - vy),
                        row.after.isEmpty() ? QStringLiteral("-") : row.after, 2, Qt::AlignRight);
            y += h;
        }
    }
    p->restore();
}

// ---- the page ------------------------------------------------------------------------------------

QString ModifyDebtLogPage::title(const std::optional<UserInfo> &user) {
    // The same sale is a purchase from the buyer's side, so a buyer account reads "买货" where
    // others read "卖货".
    return SaleRoleLabels(user).isBuyerAccount() ? QStringLiteral("买货记录修改日志") : QStringLiteral("卖货记录修改日志");
}

// The record id says what to fetch; the optional id marks the log entry to highlight. Building
// runs in a fixed order: widgets, subscriptions, a first `sync` from whatever the holder has, and
// the fetch once the page has been painted.
ModifyDebtLogPage::ModifyDebtLogPage(qint64 recordId, std::optional<qint64> id, QWidget *parent)
    : QWidget(parent), m_recordId(recordId), m_highlight(id) {
    setObjectName(QStringLiteral("ModifyDebtLogPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar = new MyAppBar(title(signedIn()), {}, {}, std::nullopt, this);
    col->addWidget(m_appBar);

    m_content = new QWidget;
    m_stack = new QStackedLayout(m_content);
    m_loading = new EntityLoadingView(QStringLiteral("正在加载中"), m_content);
    m_main = new QWidget(m_content);
    auto *mainLay = new QBoxLayout(QBoxLayout::TopToBottom, m_main);
    mainLay->setContentsMargins(0, 0, 0, 0);
    // Starts with a default record so that the card can be measured and laid out before an answer
    // arrives.
    m_card = new SaleRecordDetailCard(SaleDetailItem::getDefault(), true);
    // The scroll area matters in the two-column form, where the card can be taller than the page.
    // In the stacked form `relayout` makes the area as high as the card.
    m_cardScroll = new QScrollArea(m_main);
    m_cardScroll->setWidget(m_card);
    m_cardScroll->setWidgetResizable(true);
    m_cardScroll->setFrameShape(QFrame::NoFrame);
    m_cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextScaleScope::makeTransparent(m_cardScroll);
    mainLay->addWidget(m_cardScroll);

    // Created without a parent: `relayout` puts it into the section card or straight into the
    // host, depending on the form.
    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("changeList"));
    m_list->setAccessibleName(QStringLiteral("修改记录"));
    m_list->setPaging(true, false, {});
    // The 60 px stand in for an item that has no measured height yet.
    m_list->setItemExtentBuilder([this](int item) { return m_heights.value(item, 60); });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &) {
        // An item outside the current log is skipped, because the painter runs later than the call
        // that set the count and indexes the list directly.
        if (item < 0 || item >= m_info.mod_data.size())
            return;
        OperationLogItem::paint(p, QRectF(rect), m_info.mod_data[item], m_rows.value(item), m_highlight, !m_tablet,
                                TextScaleScope::of(m_list), m_list);
    });
    m_listHost = new QWidget(m_main);
    auto *hostLay = new QVBoxLayout(m_listHost);
    hostLay->setContentsMargins(0, 0, 0, 0);
    m_sectionSlot = new QWidget;
    new QVBoxLayout(m_sectionSlot);
    m_sectionSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_section = new DebtSectionCard(QStringLiteral("修改记录"), QString(), QMargins(14, 14, 14, 8), true, m_sectionSlot,
                                    m_listHost);
    hostLay->addWidget(m_section);
    mainLay->addWidget(m_listHost, 1);
    // The retry callback holds the page weakly, so it does nothing once the page is gone.
    QPointer<ModifyDebtLogPage> page(this);
    m_error = new LoadErrorView(
        [page] {
            if (StateContainer *c = StateContainer::instance(); c && page)
                (void)c->notifier(OperationLogsDetailProvider::saleLogsDetailState)
                    .fetchData(JsonValue{{QStringLiteral("id"), page->m_recordId}});
        },
        m_content);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_main);
    m_stack->addWidget(m_error);
    m_body = new DebtAdaptiveBody(m_content, 1240, [](const QWidget *, int width) {
        return SettingsAdaptiveLayout::pageTextScale(width);
    });
    col->addWidget(m_body, 1);

    StateContainer &c = StateContainer::required();
    // The log brings the data; the user decides the title and the field labels; the buyers give
    // the names behind changed buyer ids. Each of them can alter row texts and so their heights,
    // hence the full `sync`.
    m_subscriptions << c.subscribe(OperationLogsDetailProvider::saleLogsDetailState, this, [this] { sync(); })
                    << c.subscribe(UserProviders::userInfo, this, [this] { sync(); })
                    << c.subscribe(BuyerProvider::buyerState, this, [this] { sync(); });
    sync();
    relayout();
    QPointer<ModifyDebtLogPage> self(this);
    // Waiting for the paint lets the page appear before the request starts. The page may be closed
    // by then, so the callback checks its weak pointer before using the record id.
    FrameCallback::afterPaint(this, [self] {
        StateContainer *c = StateContainer::instance();
        if (!self || !c)
            return;
        (void)c->notifier(OperationLogsDetailProvider::saleLogsDetailState)
            .fetchData(JsonValue{{QStringLiteral("id"), self->m_recordId}});
    });
}

ModifyDebtLogPage::~ModifyDebtLogPage() = default;

bool ModifyDebtLogPage::showsLoading() const { return m_stack->currentWidget() == m_loading; }

QString ModifyDebtLogPage::subtitle() const {
    // The number is taken from `m_info`, so `sync` has to store the new log before it sets the
    // subtitle.
    return QStringLiteral("共 %1 条，按时间顺序展示每次字段调整。").arg(m_info.mod_data.size());
}

void ModifyDebtLogPage::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    auto &holder = c->notifier(OperationLogsDetailProvider::saleLogsDetailState);
    const auto &s = holder.state();
    // Another record's history is never shown: the loading view stands until this one's answer.
    const std::optional<LoadFailure> &failure = holder.loadFailure();
    // The error view takes over just when there are no entries to show. If a later fetch fails
    // while entries are held, they are not replaced by the error.
    if (failure && s.info.mod_data.isEmpty()) {
        m_error->setFailure(failure->title, failure->message);
        m_stack->setCurrentWidget(m_error);
    } else {
        m_stack->setCurrentWidget(s.isLoaded ? m_main : m_loading);
    }
    // A copy, because painting and resizing read it between two runs of `sync`, without going to
    // the holder.
    m_info = s.info;
    const std::optional<UserInfo> user = c->read(UserProviders::userInfo);
    const BuyerState &buyers = c->holder(BuyerProvider::buyerState).state();
    // Rebuilt from the start so that `m_rows[i]` belongs to `mod_data[i]`; a change without rows
    // still adds its empty list to keep the places aligned.
    m_rows.clear();
    for (const SaleModifyData &change : std::as_const(m_info.mod_data))
        m_rows << OperationLogItem::changeRows(change, buyers, user);
    // Has to come before `relayout`, which measures the card to fix the height of its scroll area.
    m_card->setDetail(m_info.cur_data);
    m_section->setSubtitle(subtitle());
    // The title follows the account, in the same bar: the keyboard's place on it stays.
    m_appBar->setTitles(title(user));
    // Last, since it needs the new card, rows and log to measure the entries and set the item
    // count.
    relayout();
}

void ModifyDebtLogPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The width decides the form, the wrapping and so the height of each entry; all of it is
    // worked out again on a resize.
    relayout();
}

void ModifyDebtLogPage::relayout() {
    // Before the first layout the body has no width of its own, and the page's width stands in.
    const int b = m_body->width() > 0 ? m_body->width() : width();
    m_tablet = BorrowAdaptiveLayout::useTabletListLayout(this, b);
    // Width alone is not enough, the tablet form is needed too. A tablet page of 979 px stacks
    // card and list 12 px apart; at 980 they stand side by side with 16 px between.
    m_twoColumns = m_tablet && b >= 980;
    // Set before the card is measured, because the stacked form takes its width from
    // `contentsRect`, which leaves out these margins.
    m_content->setContentsMargins(SettingsAdaptiveLayout::pagePadding(b));
    auto *lay = static_cast<QBoxLayout *>(m_main->layout());
    lay->setDirection(m_twoColumns ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    lay->setSpacing(m_twoColumns ? 16 : (m_tablet ? 12 : 8));
    // The form changes the card's fonts, padding and heading, so it has to be set before
    // `heightForWidth` is asked below.
    m_card->setCompact(!m_tablet);
    if (m_twoColumns) {
        m_cardScroll->setFixedWidth(KitMetrics::isExtraWide(b) ? 420 : 380);
        // Releases the fixed height left by the stacked form, so the card's column can fill the
        // page's height.
        m_cardScroll->setMinimumHeight(0);
        m_cardScroll->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // The reverse: drops the fixed width of the two-column form before the height is fixed.
        m_cardScroll->setMinimumWidth(0);
        m_cardScroll->setMaximumWidth(QWIDGETSIZE_MAX);
        const int cw = std::max(1, m_content->contentsRect().width());
        // The area gets the card's full height, so the card does not scroll and the list takes the
        // remaining space.
        m_cardScroll->setFixedHeight(m_card->heightForWidth(cw));
    }
    // The list: inside the section card on tablets, bare on phones.
    auto *hostLay = static_cast<QVBoxLayout *>(m_listHost->layout());
    if (m_tablet) {
        // Moved just when the form has really changed, or on the first run when the list has no
        // parent. Other resizes leave it in place.
        if (m_list->parentWidget() != m_sectionSlot) {
            hostLay->removeWidget(m_list);
            m_list->setParent(m_sectionSlot);
            m_sectionSlot->layout()->addWidget(m_list);
            // Qt hides a widget when its parent changes, so it has to be shown again after the
            // move.
            m_list->show();
        }
        m_section->show();
    } else {
        if (m_list->parentWidget() != m_listHost) {
            m_sectionSlot->layout()->removeWidget(m_list);
            m_list->setParent(m_listHost);
            hostLay->addWidget(m_list, 1);
        }
        // The empty section card would otherwise still take up room above the bare list.
        m_section->hide();
        m_list->show();
    }
    // Entry heights follow the width and the form.
    const qreal w = std::max(1, m_list->viewport()->width());
    const double scale = TextScaleScope::of(m_list);
    // One height per log entry, in the log's order, since the extent builder looks them up by item
    // index.
    m_heights.clear();
    for (int i = 0; i < m_info.mod_data.size(); ++i)
        m_heights << OperationLogItem::height(m_info.mod_data[i], m_rows.value(i), w, !m_tablet, scale);
    // Set after the heights, so the list finds the new ones when it asks for the items' extents.
    m_list->setItemCount(int(m_info.mod_data.size()));
}

void ModifyDebtLogPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The page paints its own ground; the card's scroll area is made transparent in the
    // constructor so that this colour shows around the card.
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
