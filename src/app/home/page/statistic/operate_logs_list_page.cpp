/*
 * Shows one kind of change-history entries as cards or a table and opens the tapped entry's page.
 * The constructor hands ListFrame a set of callbacks: a first load starts the fetch and copies the
 * holder's entries into m_entries through sync(), and counting, card painting, table rows and
 * opening then work on that copy by index. Because an index can outlive a change of the list, the
 * code that looks up an entry checks the range first. cardHeight() and paintCard() share their
 * paddings, badge sizes and fonts, so a change to one needs the same change in the other.
 */
#include "home/page/statistic/operate_logs_list_page.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

#include "common/user_providers.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "home/page/statistic/money_report_parts.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/list_source.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "util/string_extension.h"

using namespace money_report;

namespace {
// Added to the card's own height in both branches of cardHeight().
constexpr int kCardGap = 8;

OperationLogsNotifier &logsOf(StateContainer &c) { return c.notifier(OperationLogsProvider::operationLogsState); }

// The object text of both card forms: buyer A with type 借款 reads "A的借款记录". The table joins the
// same two fields without the extra words.
QString objectLine(const OperationLogsItem &e) {
    return StringExtension::isolated(e.buyer_name) + QStringLiteral("的") + StringExtension::isolated(e.target_type) + QStringLiteral("记录");
}
}  // namespace

// Static because the constructor needs it for the base class, before m_type is set. A missing user
// is treated like user type 1, and a type outside 1 to 3 gives an empty title.
QString OperateLogsListPage::titleFor(int type, const std::optional<UserInfo> &user) {
    switch (type) {
    case 1:
        return !user || user->user_type == 1 ? QStringLiteral("卖货记录操作日志") : QStringLiteral("买货记录操作日志");
    case 2:
        return QStringLiteral("借款记录操作日志");
    case 3:
        return QStringLiteral("预存款记录操作日志");
    default:
        return QString();
    }
}

// The match is exact, so an empty or unfamiliar action gets the orange. paintCard() passes the
// result through KitInk::readable() before drawing with it.
QColor OperateLogsListPage::actionColor(const QString &operType) {
    return operType == QStringLiteral("删除") ? kDebtRed : kDrawOrange;
}

// The leading FF of each value is the alpha byte, which fromRgba() keeps; without it the colour
// would be fully transparent.
QColor OperateLogsListPage::tableActionColor(const QString &operType) {
    return QColor::fromRgba(operType == QStringLiteral("删除") ? 0xFFF44336 : 0xFFFF9800);
}

// The order must match the cells of tableRow(), which are paired with these columns by position.
// The constructor's frozenColumnCount also counts from this list's start.
QList<StatisticTableColumn> OperateLogsListPage::tableColumns() {
    StatisticTableColumn id = StatisticTableColumn::of(QStringLiteral("对象ID"), 72, true);
    id.alignment = Qt::AlignCenter;
    return {StatisticTableColumn::of(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
            StatisticTableColumn::of(QStringLiteral("操作人"), 96),
            StatisticTableColumn::of(QStringLiteral("类型"), 68),
            StatisticTableColumn::of(QStringLiteral("对象"), 120),
            id,
            StatisticTableColumn::of(QStringLiteral("日期"), 132, false, StatisticColumnKind::date)};
}

// The index is zero-based and shown one-based, so index 0 reads "1". The ID cell holds target_id,
// the record concerned, whereas the cards print the entry's own id.
QList<StatisticTableCellData> OperateLogsListPage::tableRow(const OperationLogsItem &e, int index) {
    return {cell(QString::number(index + 1)), cell(e.oper_name, std::nullopt, 700),
            cell(e.oper_type, tableActionColor(e.oper_type), 700), cell(e.buyer_name + e.target_type),
            cell(QString::number(e.target_id)), cell(dateText(e.date))};
}

// paintCard() reads the result by position: three texts for a tablet, four for the compact line.
// An empty operator gets a substitute name on the tablet and stays empty in the compact form.
QStringList OperateLogsListPage::cardTexts(const OperationLogsItem &e, bool tablet) {
    const QString id = QStringLiteral("  #") + QString::number(e.id);
    if (tablet)
        return {e.oper_name.isEmpty() ? QStringLiteral("未知操作人") : e.oper_name, e.oper_type,
                objectLine(e) + QStringLiteral(" · ") + dateText(e.date) + id};
    // The spaces are the gaps between the texts, since paintCard() sets the compact runs end to
    // end.
    return {e.oper_name, QLatin1Char(' ') + e.oper_type + QLatin1Char(' '), objectLine(e) + QStringLiteral("  "),
            dateText(e.date) + id};
}

OperateLogsListPage::OperateLogsListPage(int type, QWidget *parent)
    : ListFrame(titleFor(type, StateContainer::required().read(UserProviders::userInfo)), QStringLiteral("OperateLogsListPage"),
                ListSource::of(OperationLogsProvider::operationLogsState), parent),
      m_type(type), m_state(StateContainer::required()) {
    // Entries of another kind an earlier visit left are not this page's until it asked.
    setList({.options = {.firstPage =
                             [this] {
                                 // Must be set before sync() below, which otherwise leaves the
                                 // list empty.
                                 m_asked = true;
                                 // The task starts running at this call, so the holder has already
                                 // reacted to the new query when sync() copies its entries.
                                 // Syncing first could pick up another kind's entries.
                                 QCoro::Task<bool> running = logsOf(m_state).fetchData(query());
                                 sync();
                                 return running;
                             },
                         .ownRows = [this] { return m_asked; },
                         .count = [this] { return int(m_entries.size()); }},
             .cardsName = QStringLiteral("logCards"),
             .tableName = QStringLiteral("logTable"),
             .cardHeight = [this](int) { return cardHeight(); },
             .paintCard = [this](QPainter *p, const QRect &rect, int item,
                                 const AppListView::RowState &st) { paintCard(p, rect, item, st.hovered || st.pressed); },
             .open = [this](int item) { openEntry(item); },
             .fillTable =
                 [this](StatisticTableArgs &args) {
                     // The table keeps these callbacks, so they hold a guarded pointer that turns
                     // null once the page is destroyed, not a bare this.
                     QPointer<OperateLogsListPage> self(this);
                     args.columns = tableColumns();
                     args.rowBuilder = [self](int i) -> QList<StatisticTableCellData> {
                         // The list may have shrunk since the table took its count; such a row
                         // comes out empty.
                         if (!self || i < 0 || i >= self->m_entries.size())
                             return {};
                         return tableRow(self->m_entries.at(i), i);
                     };
                     // Builds the handler shared by the row tap and the row's detail action. It
                     // keeps the index, not the entry, so a tap opens whatever stands at that
                     // position by then.
                     const auto open = [self](int i) {
                         return [self, i] {
                             if (self)
                                 self->openEntry(i);
                         };
                     };
                     args.rowTapBuilder = [open](int i) -> std::function<void()> { return open(i); };
                     args.rowActions = [open](int i) -> QList<StatisticTableRowAction> { return {detailAction(open(i))}; };
                     // The number and operator columns.
                     args.frozenColumnCount = 2;
                 },
             .layout = [](const QWidget *page, int w) {
                 return Layout{.table = StatisticAdaptiveLayout::isLandscapePhone(page),
                               .padding = StatisticAdaptiveLayout::pagePadding(w, page),
                               .maxWidth = BorrowAdaptiveLayout::useTabletListLayout(page, w) ? 960 : 1120};
             },
             .start = [this] { query().insert(QStringLiteral("type"), m_type); }});
}

OperateLogsListPage::~OperateLogsListPage() = default;

// Reads the user anew on each call, so it can differ from the title given to the frame at
// construction if the user has changed since.
QString OperateLogsListPage::title() const { return titleFor(m_type, m_state.read(UserProviders::userInfo)); }

bool OperateLogsListPage::isTabletCards() const { return BorrowAdaptiveLayout::useTabletListLayout(this); }

void OperateLogsListPage::sync() {
    // Entries an earlier visit left may be of another kind: none until this page asked (the
    // holder drops another kind's entries once asked).
    m_entries = m_asked ? logsOf(m_state).state().info.data : QList<OperationLogsItem>();
}

void OperateLogsListPage::layoutChanged(bool switched) {
    // The card form (tablet or compact) follows the window.
    if (!switched)
        cardList()->reloadRows();
}

// The entry's own target_type picks the route, not m_type. Prepayments and loans hand over the
// whole entry; anything else goes to the sale's change page with just the buyer's name and the two
// ids.
void OperateLogsListPage::openEntry(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    // A copy, so it stays valid if sync() replaces m_entries during the push.
    const OperationLogsItem e = m_entries.at(index);
    if (e.target_type == QStringLiteral("预存") || e.target_type == QStringLiteral("借款")) {
        NavigatorUtils::push(this, QStringLiteral("/operate_logs_detail_page"),
                             {.arguments = QVariantMap{{QStringLiteral("data"), QVariant::fromValue(e)}}});
    } else {
        NavigatorUtils::push(this, QStringLiteral("/modify_debt_log_page"),
                             {.arguments = RouteIds::saleChanges(e.buyer_name, e.target_id, e.id)});
    }
}

// Padding above and below, plus the taller of badge and text, rounded up, plus the gap. On a
// tablet with text no taller than the badge: 28 + 36 + 8 = 72.
int OperateLogsListPage::cardHeight() const {
    const double s = StatisticRecordCard::textScale();
    if (isTabletCards())
        return int(std::ceil(14 * 2 + std::max<qreal>(36, QFontMetricsF(KitMetrics::font(16 * s, 700)).height() + 6 +
                                                               QFontMetricsF(KitMetrics::font(13 * s)).height()))) +
               kCardGap;
    // With a font height of 25.4 this is 45.4, rounded up to 46, plus 8 = 54; up to a height of 22
    // the badge decides and it is 50.
    return int(std::ceil(10 * 2 + std::max<qreal>(22, QFontMetricsF(KitMetrics::font(13 * s, 700)).height()))) + kCardGap;
}

void OperateLogsListPage::paintCard(QPainter *p, const QRect &rect, int item, bool hovered) const {
    if (item < 0 || item >= m_entries.size())
        return;
    const OperationLogsItem &e = m_entries[item];
    const bool tablet = isTabletCards();
    const EntityThemePalette pal = entityPalette(cardList());
    const double s = StatisticRecordCard::textScale();
    const QColor ground = hovered ? pal.softBackground : pal.surface;
    // Depends on the ground chosen just above, so the action's ink is fitted to the hovered and
    // the plain card separately.
    const QColor action = KitInk::readable(actionColor(e.oper_type), ground);
    const QStringList texts = cardTexts(e, tablet);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the 1-wide outline inside the rect.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setPen(QPen(pal.outline, 1));
    p->setBrush(ground);
    p->drawRoundedRect(box, tablet ? 14 : 10, tablet ? 14 : 10);
    const qreal pad = tablet ? 14 : 10;
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    // Position badge.
    const qreal side = tablet ? 36 : 22;
    const QRectF badge(inner.left(), inner.center().y() - side / 2, side, side);
    p->setPen(QPen(pal.outline, 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(badge, tablet ? 10 : 8, tablet ? 10 : 8);
    p->setPen(pal.mutedText);
    // Left out of the text scale because the badge around it has a fixed side.
    p->setFont(KitMetrics::font(tablet ? 14 : 11, 700));
    p->drawText(badge, Qt::AlignCenter, QString::number(item + 1));
    // Chevron.
    const qreal a = tablet ? 14 : 10;
    const QPointF c(inner.right() - a / 2, inner.center().y());
    p->setPen(QPen(KitMetrics::withAlpha(pal.mutedText, 0.75), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->drawPolyline(QPolygonF({c + QPointF(-a * 0.2, -a * 0.35), c + QPointF(a * 0.15, 0), c + QPointF(-a * 0.2, a * 0.35)}));
    const qreal x = badge.right() + (tablet ? 12 : 8);
    // Text ends 6 before the chevron's box.
    const qreal right = inner.right() - a - 6;
    if (tablet) {
        const QFont nameFont = KitMetrics::font(16 * s, 700);
        const qreal nh = QFontMetricsF(nameFont).height();
        const QFont lineFont = KitMetrics::font(13 * s);
        const qreal lh = QFontMetricsF(lineFont).height();
        // Centres name, gap of 6 and second line as one block; cardHeight() reserves the same sum.
        const qreal top = inner.center().y() - (nh + 6 + lh) / 2;
        p->setFont(nameFont);
        p->setPen(pal.strongText);
        // At most 60% of the text width, which leaves room for the action pill: 180 of 300.
        const QString name = QFontMetricsF(nameFont).elidedText(texts[0], Qt::ElideRight, (right - x) * 0.6);
        const qreal nw = QFontMetricsF(nameFont).horizontalAdvance(name);
        p->drawText(QRectF(x, top, nw + 2, nh), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!texts[1].isEmpty()) {
            const QFont pillFont = KitMetrics::font(12 * s, 700);
            // Adds 8 on either side of the text.
            const qreal pw = QFontMetricsF(pillFont).horizontalAdvance(texts[1]) + 16;
            const QRectF pill(x + nw + 8, top + (nh - 20 * s) / 2, pw, 20 * s);
            p->setPen(Qt::NoPen);
            const QColor tint = KitMetrics::withAlpha(action, 0.12);
            p->setBrush(tint);
            p->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            p->setFont(pillFont);
            // The tint is translucent, so the ink is worked out from both the tint and the ground
            // beneath it.
            p->setPen(KitInk::markInk(action, tint, ground));
            p->drawText(pill, Qt::AlignCenter, texts[1]);
        }
        p->setFont(lineFont);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(x, top + nh + 6, right - x, lh), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(lineFont).elidedText(texts[2], Qt::ElideRight, right - x));
    } else {
        // One line: operator (bold), action (coloured), object, then date and id (small, muted).
        struct Run {
            QString text;
            QFont font;
            QColor color;
        };
        // Same order as the compact list from cardTexts().
        const QList<Run> runs{{texts[0], KitMetrics::font(13 * s, 700), pal.strongText},
                              {texts[1], KitMetrics::font(13 * s, 600), action},
                              {texts[2], KitMetrics::font(13 * s), pal.bodyText},
                              {texts[3], KitMetrics::font(12 * s), pal.mutedText}};
        qreal rx = x;
        for (const Run &r : runs) {
            // Once the room is used up, the remaining runs are dropped.
            if (rx >= right)
                break;
            // Each run may take what the earlier ones left: with 200 of room and runs of 60 and 40
            // drawn, the third is elided to 100.
            const QString t = QFontMetricsF(r.font).elidedText(r.text, Qt::ElideRight, right - rx);
            const qreal tw = QFontMetricsF(r.font).horizontalAdvance(t);
            p->setFont(r.font);
            p->setPen(r.color);
            p->drawText(QRectF(rx, inner.top(), tw + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
            rx += tw;
        }
    }
    p->restore();
}
