/*
 * Shows one operation log entry beside the present state of the record it concerns: a prepayment,
 * a loan or a sale. The entry's target type is turned into a Target once, and that decides which
 * holder is subscribed to, loaded and read. load() asks the holder for the record, a change of its
 * state calls sync(), and sync() turns the state into a LogRecordContent for the view and picks
 * what is visible. The view knows nothing of the three record kinds; the content builders
 * translate them into titles, amounts and lines.
 */
#include "home/page/statistic/operate_logs_detail_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "home/page/statistic/money_report_parts.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "state/state_container.h"
#include "util/money_text.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/load_error_view.h"
#include "widgets/text_scale_scope.h"
#include "util/string_extension.h"

using namespace money_report;

namespace {

const QColor kBlue = QColor::fromRgba(0xFF2F6C8F);

// An amount text as currency: a text that is no number counts 0.
QString money(const QString &text) { return MoneyText::yuan(text); }

// Decides by the label's text, so the title label set in saleContent has to stay the same string
// to get the box icon. Other labels get the person.
LineIcon::Kind iconFor(const QString &label) {
    return label == QStringLiteral("货品") ? LineIcon::Kind::box : LineIcon::Kind::person;
}

// The summary bar of phones: the action as a pill, the buyer and object, the operator and date.
// What the entry lacks is left out, never drawn blank: no empty pill, no empty line.
class CompactLogSummary : public QWidget {
public:
    // Keeps its own copy of the entry, so painting does not depend on how long the caller's object
    // lives.
    explicit CompactLogSummary(const OperationLogsItem &e, QWidget *parent = nullptr) : QWidget(parent), m_e(e) {
        setObjectName(QStringLiteral("compactLogSummary"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Reserves both text lines, the 4 between them and 12 above and below, even if the entry fills
    // just one line. The bar's height thus does not vary with the entry, and paintEvent centres
    // what there is.
    QSize sizeHint() const override {
        const double s = TextScaleScope::of(this);
        return {320, int(24 + QFontMetricsF(KitMetrics::font(14 * s, 700)).height() + 4 +
                         QFontMetricsF(KitMetrics::font(12 * s)).height())};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        const double s = TextScaleScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.outline, 1));
        p.setBrush(pal.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        qreal x = 12;
        if (!m_e.oper_type.isEmpty()) {
            // Deletion is marked in red; other action texts share the orange.
            const QColor action = m_e.oper_type == QStringLiteral("删除") ? kDebtRed : kDrawOrange;
            const QFont pillFont = KitMetrics::font(12 * s, 700);
            // The 18 is 9 of padding on either side of the action text.
            const qreal pw = QFontMetricsF(pillFont).horizontalAdvance(m_e.oper_type) + 18;
            const QRectF pill(12, (height() - 24 * s) / 2, pw, 24 * s);
            p.setPen(Qt::NoPen);
            p.setBrush(KitMetrics::withAlpha(action, 0.12));
            p.drawRoundedRect(pill, 8, 8);
            p.setFont(pillFont);
            p.setPen(KitInk::markInk(action, KitMetrics::withAlpha(action, 0.12), pal.surface));
            p.drawText(pill, Qt::AlignCenter, m_e.oper_type);
            // Text starts 10 after the pill. Without a pill, x stays at the left padding of 12 and
            // the text takes over that room.
            x = pill.right() + 10;
        }
        const qreal w = width() - x - 12;
        const QString first = joined({m_e.buyer_name, m_e.target_type}, QStringLiteral(" "));
        const QString second = joined({m_e.oper_name, dateText(m_e.date)}, QStringLiteral("  "));
        const QFont one = KitMetrics::font(14 * s, 700);
        const QFont two = KitMetrics::font(12 * s);
        const qreal h1 = first.isEmpty() ? 0 : QFontMetricsF(one).height();
        const qreal h2 = second.isEmpty() ? 0 : QFontMetricsF(two).height();
        // The gap counts only between two lines, so a single line is centred by itself. With
        // heights of 20 and 17 in a bar of 65, the block is 41 high and starts at 12.
        const qreal gap = h1 > 0 && h2 > 0 ? 4 : 0;
        const qreal top = (height() - h1 - gap - h2) / 2;
        if (!first.isEmpty()) {
            p.setFont(one);
            p.setPen(pal.strongText);
            p.drawText(QRectF(x, top, w, h1), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(one).elidedText(first, Qt::ElideRight, w));
        }
        if (!second.isEmpty()) {
            p.setFont(two);
            p.setPen(pal.mutedText);
            p.drawText(QRectF(x, top + h1 + gap, w, h2), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(two).elidedText(second, Qt::ElideRight, w));
        }
    }

private:
    // The parts that hold a text, each isolated (a name may run right to left), joined by `gap`.
    static QString joined(const QStringList &parts, const QString &gap) {
        QStringList shown;
        for (const QString &part : parts)
            if (!part.trimmed().isEmpty())
                shown << StringExtension::isolated(part);
        return shown.join(gap);
    }

private:
    OperationLogsItem m_e;
};

}  // namespace

// ---- the record view ------------------------------------------------------------------------------

LogRecordView::LogRecordView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logRecordView"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The flag makes layouts ask heightForWidth; without it the view would not grow when its lines
    // wrap in a narrower column.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// The tablet flag changes paddings, fonts and line caps and so the height, which is why the
// geometry is announced again along with the repaint.
void LogRecordView::setContent(const LogRecordContent &content, bool tablet) {
    m_content = content;
    m_tablet = tablet;
    updateGeometry();
    update();
}

// Runs the layout without a painter, so measuring and painting go through the same code and cannot
// drift apart. The result is rounded up so that a fraction does not cut the bottom edge.
int LogRecordView::heightForWidth(int width) const { return int(std::ceil(layoutHeight(width, nullptr))); }

void LogRecordView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    layoutHeight(width(), &p);
}

// Measures the view at `width`; with a painter it also paints it.
qreal LogRecordView::layoutHeight(qreal width, QPainter *p) const {
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    const qreal pad = m_tablet ? 16 : 12;
    const qreal w = width - 2 * pad;
    // This lambda hides the widget's own height() inside the function, which is why the frame
    // below has to say this->height().
    const auto height = [](const QFont &f) { return QFontMetricsF(f).height(); };
    if (p) {
        p->setPen(QPen(pal.outline, 1));
        p->setBrush(pal.surface);
        p->drawRoundedRect(QRectF(0.5, 0.5, width - 1, this->height() - 1), m_tablet ? 18 : 12, m_tablet ? 18 : 12);
    }
    // y runs down the view from block to block. Each step that moves it stays outside the painter
    // checks; a step made only while painting would leave the measured height too small.
    qreal y = pad;
    // The title says which record this is at every size; its explaining line only where there is
    // room for it.
    if (!m_content.sectionTitle.isEmpty()) {
        const QFont tf = KitMetrics::font((m_tablet ? 15 : 14) * s, 700);
        const QFont lf = KitMetrics::font(12 * s);
        if (p) {
            p->setFont(tf);
            p->setPen(pal.strongText);
            p->drawText(QRectF(pad, y, w, height(tf)), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(tf).elidedText(m_content.sectionTitle, Qt::ElideRight, w));
        }
        y += height(tf);
        if (m_tablet) {
            if (p) {
                p->setFont(lf);
                p->setPen(pal.mutedText);
                p->drawText(QRectF(pad, y + 2, w, height(lf)), Qt::AlignLeft | Qt::AlignVCenter, m_content.sectionLine);
            }
            y += 2 + height(lf);
        }
        // The space below the heading belongs to the heading, so content without a section title
        // starts right at the padding.
        y += m_tablet ? 12 : 10;
    }
    // Title row.
    const QFont labelFont = KitMetrics::font(12 * s);
    const QFont valueFont = KitMetrics::font(15 * s, 700);
    // At least 20 scaled units high, so the 18 unit icon fits even when the value's font is lower.
    const qreal rowH = std::max(height(valueFont), 20 * s);
    if (p) {
        LineIcon::paint(p, QRectF(pad, y + (rowH - 18 * s) / 2, 18 * s, 18 * s), iconFor(m_content.titleLabel), m_content.accent);
        p->setFont(labelFont);
        p->setPen(pal.mutedText);
        const qreal lw = QFontMetricsF(labelFont).horizontalAdvance(m_content.titleLabel) + 2;
        p->drawText(QRectF(pad + 24 * s, y, lw, rowH), Qt::AlignLeft | Qt::AlignVCenter, m_content.titleLabel);
        p->setPen(pal.strongText);
        // The value gets what remains after the icon column of 24, the label and a gap of 12. It
        // is right-aligned, so it ends at the content's right edge.
        const qreal vx = pad + 24 * s + lw + 12;
        KitMetrics::drawFitted(p, QRectF(vx, y, pad + w - vx, rowH), m_content.titleValue, 15 * s, 700, Qt::AlignRight);
    }
    y += rowH + 12;
    // Three amount tiles.
    const QFont tileLabel = KitMetrics::font(12 * s);
    const qreal tileH = height(tileLabel) + 4 + height(KitMetrics::font(17 * s, 800));
    // The divisor is at least 1 because content without amounts would otherwise divide by zero.
    // The height of the tile row is added below even then.
    const qreal tw = w / std::max<qsizetype>(1, m_content.amounts.size());
    // The painter is part of the loop condition: the tiles have a fixed height, so a measuring
    // pass has nothing to learn from them.
    for (int i = 0; p && i < m_content.amounts.size(); ++i) {
        const auto &a = m_content.amounts[i];
        const qreal tx = pad + i * tw;
        if (i > 0)
            p->fillRect(QRectF(tx, y + 2, 1, tileH - 4), KitMetrics::withAlpha(pal.outline, 0.9));
        // The first tile is flush with the left edge, later ones start 12 after their divider. On
        // a phone view 360 wide, w is 336 and tw 112, so dividers stand at 124 and 236 and texts
        // start at 12, 136 and 248. A text width of tw - 14 = 98 ends the second at 234, 2 before
        // the next divider.
        const qreal ix = tx + (i > 0 ? 12 : 0);
        p->setFont(tileLabel);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(ix, y, tw - 14, height(tileLabel)), Qt::AlignLeft | Qt::AlignVCenter, a.label);
        p->setPen(KitInk::readable(a.color, pal.surface));
        KitMetrics::drawFitted(p, QRectF(ix, y + height(tileLabel) + 4, tw - 14, tileH - height(tileLabel) - 4), a.value,
                               17 * s, 800, Qt::AlignLeft);
    }
    y += tileH;
    // Lines.
    const QFont lineFont = KitMetrics::font(12 * s);
    for (const LogRecordContent::Line &line : m_content.lines) {
        // A phone caps each entry at two lines whatever its content asks for; a tablet uses the
        // entry's own cap. Both passes wrap at the same width, so they count the same lines.
        const QStringList lines = wrapLines(line.text, lineFont, w, m_tablet ? line.tabletLines : 2);
        // Added once per entry, so the wrapped lines of one text stay close together.
        y += 8;
        for (const QString &l : lines) {
            if (p) {
                p->setFont(lineFont);
                p->setPen(pal.bodyText);
                p->drawText(QRectF(pad, y, w, height(lineFont)), Qt::AlignLeft | Qt::AlignVCenter, l);
            }
            y += height(lineFont);
        }
    }
    // The latest change.
    if (m_content.recent) {
        y += 10;
        // The 12 is 6 above and 6 below the two texts, matching the offsets used when they are
        // painted.
        const qreal bh = 12 + height(tileLabel) + 4 + height(lineFont);
        if (p) {
            const QRectF box(pad, y, w, bh);
            p->setPen(Qt::NoPen);
            p->setBrush(pal.softBackground);
            p->drawRoundedRect(box, 10, 10);
            p->setFont(tileLabel);
            p->setPen(pal.mutedText);
            p->drawText(QRectF(box.left() + 10, box.top() + 6, box.width() - 20, height(tileLabel)),
                        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("最近操作"));
            p->setFont(lineFont);
            p->setPen(pal.strongText);
            p->drawText(QRectF(box.left() + 10, box.top() + 6 + height(tileLabel) + 4, box.width() - 20, height(lineFont)),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        m_content.recent->first + QStringLiteral("  ") + m_content.recent->second);
        }
        y += bh;
    }
    return y + pad;
}

// ---- the page ------------------------------------------------------------------------------------

OperateLogsDetailPage::Target OperateLogsDetailPage::targetOf(const QString &targetType) {
    // The texts must match exactly, and whatever is neither of these two, an empty type included,
    // is handled as a sale. The result is stored at construction and steers both load() and
    // sync().
    if (targetType == QStringLiteral("预存"))
        return Target::prepay;
    if (targetType == QStringLiteral("借款"))
        return Target::loan;
    return Target::sale;
}

QString OperateLogsDetailPage::titleOf(const OperationLogsItem &entry) {
    return StringExtension::isolated(entry.target_type) + QStringLiteral("操作日志详情");
}

LogRecordContent OperateLogsDetailPage::prepayContent(const PrepayLogsDetailInfo &info) {
    const PrepayDetailItem &d = info.cur_data;
    LogRecordContent c;
    c.sectionTitle = QStringLiteral("当前预存记录");
    c.sectionLine = QStringLiteral("展示当前预存余额和使用情况。");
    c.titleLabel = QStringLiteral("买家");
    // A missing name shows as a dash, so the title row is not left with a label and no value.
    c.titleValue = orDash(d.buyer_name);
    c.accent = kSeaGreen;
    c.amounts = {{QStringLiteral("预存"), money(d.amount), kSeaGreen},
                 {QStringLiteral("已用"), money(d.usedAmount()), kBrown},
                 {QStringLiteral("剩余"), money(d.remain_amount), kSeaGreen}};
    // An empty note adds no line, so the label does not stand alone. The 6 is the cap for tablets.
    if (!d.note.isEmpty())
        c.lines << LogRecordContent::Line{QStringLiteral("备注：") + d.note, 6};
    if (!info.mod_data.isEmpty())
        c.recent = std::pair(info.mod_data.first().oper_name, dateText(info.mod_data.first().date));
    return c;
}

LogRecordContent OperateLogsDetailPage::borrowContent(const BorrowLogsDetailInfo &info) {
    // Same shape as the prepayment's content, with the loan's figures: borrowed, repaid and still
    // owed. The amount still owed is red here, whereas a prepayment's remainder is a credit and
    // stays green.
    const BorrowDetailItem &d = info.cur_data;
    LogRecordContent c;
    c.sectionTitle = QStringLiteral("当前借款记录");
    c.sectionLine = QStringLiteral("展示当前借款状态与余额。");
    c.titleLabel = QStringLiteral("买家");
    c.titleValue = orDash(d.buyer_name);
    c.accent = KitInk::base(KitInk::Role::loan, false);
    c.amounts = {{QStringLiteral("借款"), money(d.amount), KitInk::base(KitInk::Role::loan, false)},
                 {QStringLiteral("已还"), money(d.repayAmount()), kGreen},
                 {QStringLiteral("剩余"), money(d.debt_amount), kDebtRed}};
    if (!d.note.isEmpty())
        c.lines << LogRecordContent::Line{QStringLiteral("备注：") + d.note, 6};
    if (!info.mod_data.isEmpty())
        c.recent = std::pair(info.mod_data.first().oper_name, dateText(info.mod_data.first().date));
    return c;
}

// The names of two amounts depend on the user's role, so the content has to be rebuilt when the
// user changes as well as when the record does. It sets no recent change, so a sale shows no such
// box.
LogRecordContent OperateLogsDetailPage::saleContent(const SaleLogsDetailInfo &info, const std::optional<UserInfo> &user) {
    const SaleDetailItem &d = info.cur_data;
    const SaleRoleLabels labels(user);
    LogRecordContent c;
    c.sectionTitle = QStringLiteral("当前销售记录");
    c.sectionLine = QStringLiteral("展示当前日志对应的账单信息。");
    c.titleLabel = QStringLiteral("货品");
    c.titleValue = orDash(d.goods_name);
    c.accent = kBlue;
    c.amounts = {{QStringLiteral("欠款"), money(d.debt), kDebtRed},
                 {labels.shouldAmountLabel(), money(d.should_amount), kBlue},
                 {labels.realAmountLabel(), money(d.real_amount), kGreen}};
    // A record of type 2 shows a fixed text in place of its total amount text. This first line is
    // present for each sale, while the two below depend on their text.
    c.lines << LogRecordContent::Line{d.type == 2 ? QStringLiteral("快速记账") : d.totalAmountStr(), 6};
    const QString extras = d.shouldAmountStr();
    if (!extras.isEmpty())
        c.lines << LogRecordContent::Line{extras, 4};
    if (!d.note.isEmpty())
        c.lines << LogRecordContent::Line{QStringLiteral("备注：") + d.note, 6};
    return c;
}

// Carries the three widgets from summaryOf to the constructor. The box is the parent of the other
// two, so they live and die with it, and the pointers here own nothing.
struct OperateLogsDetailPage::Summary {
    QWidget *box;
    QWidget *tablet;
    QWidget *compact;
};

// The summary: five tiles on a tablet, one bar elsewhere; both built, one shown.
OperateLogsDetailPage::Summary OperateLogsDetailPage::summaryOf(const OperationLogsItem &entry) {
    // Binds an icon kind into a paint callback. The kind is captured by value, since the callback
    // is called long after this function has returned.
    const auto icon = [](LineIcon::Kind kind) {
        return [kind](QPainter *p, const QRectF &box, const QColor &color) { LineIcon::paint(p, box, kind, color); };
    };
    const QList<QWidget *> tiles{
        new StatisticDetailMetaTile(icon(LineIcon::Kind::person), QStringLiteral("操作人"), entry.oper_name, QColor(0xFF455A64)),
        new StatisticDetailMetaTile(icon(LineIcon::Kind::editNote), QStringLiteral("操作类型"), entry.oper_type, QColor(0xFF8A5B00)),
        new StatisticDetailMetaTile(icon(LineIcon::Kind::receipt), QStringLiteral("目标类型"), entry.target_type, QColor(0xFF2F6C8F)),
        new StatisticDetailMetaTile(icon(LineIcon::Kind::people), QStringLiteral("关联买家"), entry.buyer_name, QColor(0xFF2E7D57)),
        new StatisticDetailMetaTile(icon(LineIcon::Kind::calendar), QStringLiteral("操作时间"), dateText(entry.date), QColor(0xFF455A64))};
    Summary s;
    s.tablet = new StatisticSectionCard(QStringLiteral("日志摘要"),
                                        QStringLiteral("先确认操作人、对象和动作，再查看右侧当前单据详情。"), tiles, nullptr, 8);
    s.compact = new CompactLogSummary(entry);
    s.box = new QWidget;
    auto *sl = new QVBoxLayout(s.box);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(s.tablet);
    sl->addWidget(s.compact);
    sl->addStretch(1);
    return s;
}

// Delegates so that the summary is built exactly once and before the base class: DetailFrame needs
// the box among its arguments, and the members need the two widgets inside that same box.
OperateLogsDetailPage::OperateLogsDetailPage(const OperationLogsItem &entry, QWidget *parent)
    : OperateLogsDetailPage(entry, summaryOf(entry), parent) {}

OperateLogsDetailPage::OperateLogsDetailPage(const OperationLogsItem &entry, const Summary &summary, QWidget *parent)
    : DetailFrame({.title = titleOf(entry), .objectName = QStringLiteral("OperateLogsDetailPage"), .compactHeader = summary.box},
                  parent),
      m_entry(entry), m_target(targetOf(entry.target_type)), m_tabletSummary(summary.tablet),
      m_compactSummary(summary.compact) {
    // Record, loading view and error view share one column, and sync() leaves exactly one of them
    // visible.
    m_record = new LogRecordView;
    m_loading = new StatisticListLoadingView(QStringLiteral("正在加载数据"), true);
    auto *recordColumn = new QWidget;
    auto *rl = new QVBoxLayout(recordColumn);
    rl->setContentsMargins(0, 0, 0, 0);
    // The callback starts the same load again. It need not touch the views, because the outcome
    // comes back through the subscriptions.
    m_error = new LoadErrorView([this] { load(); });
    m_error->setMinimumHeight(240);
    rl->addWidget(m_loading);
    rl->addWidget(m_record);
    rl->addWidget(m_error);
    rl->addStretch(1);
    m_recordScroll = new QScrollArea;
    m_recordScroll->setObjectName(QStringLiteral("logRecordScroll"));
    m_recordScroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, which gives the record view a real width to wrap
    // at. Since its texts are wrapped, elided or fitted to that width, the horizontal scroll bar
    // can stay off.
    m_recordScroll->setWidgetResizable(true);
    m_recordScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextScaleScope::makeTransparent(m_recordScroll);
    m_recordScroll->setWidget(recordColumn);
    setContent(m_recordScroll);

    StateContainer &c = StateContainer::required();
    // Subscribes to the one holder this entry needs, so changes in the other two do not refresh
    // the page.
    switch (m_target) {
    case Target::prepay:
        m_subscriptions << c.subscribe(OperationLogsDetailProvider::prepayLogsDetailState, this, [this] { sync(); });
        break;
    case Target::loan:
        m_subscriptions << c.subscribe(OperationLogsDetailProvider::borrowLogsDetailState, this, [this] { sync(); });
        break;
    case Target::sale:
        // The second subscription is there because the amount labels come from the user's role; if
        // the user arrives after the record, the labels are redone.
        m_subscriptions << c.subscribe(OperationLogsDetailProvider::saleLogsDetailState, this, [this] { sync(); })
                        << c.subscribe(UserProviders::userInfo, this, [this] { sync(); });
        break;
    }
    // Loaded when the state is made, before the first frame; the holder picks up the rest.
    load();
    // Has to follow load(): the holder may still have another record's log, and asking for ours
    // makes it forget that one. Synced earlier, the page could show the other record as loaded.
    // This call also sets the first visibility without waiting for a state change.
    sync();
}

void OperateLogsDetailPage::load() {
    StateContainer &c = StateContainer::required();
    // Asks by the id of the record the entry points to, not by an id of the log entry itself.
    const JsonValue query{{QStringLiteral("id"), m_entry.target_id}};
    switch (m_target) {
    case Target::prepay:
        (void)c.notifier(OperationLogsDetailProvider::prepayLogsDetailState).fetchData(JsonValue(query));
        break;
    case Target::loan:
        (void)c.notifier(OperationLogsDetailProvider::borrowLogsDetailState).fetchData(JsonValue(query));
        break;
    case Target::sale:
        (void)c.notifier(OperationLogsDetailProvider::saleLogsDetailState).fetchData(JsonValue(query));
        break;
    }
}

OperateLogsDetailPage::~OperateLogsDetailPage() = default;

// Asks isHidden() and not isVisible(), because a child of a page that is not on screen yet is not
// visible even when sync() has chosen to show it.
bool OperateLogsDetailPage::showsLoading() const { return !m_loading->isHidden(); }

// Rebuilds everything from the holder's present state and keeps nothing from the previous call, so
// it may run at any time and in any number: after a state change, at construction or on a resize.
void OperateLogsDetailPage::sync() {
    StateContainer &c = StateContainer::required();
    const bool tablet = form() == Form::tabletTable;
    LogRecordContent content;
    // The holder forgets another record's log when this one is asked for, so "loaded" means ours.
    bool loaded = false;
    std::optional<LoadFailure> failure;
    switch (m_target) {
    case Target::prepay: {
        const auto &n = c.notifier(OperationLogsDetailProvider::prepayLogsDetailState);
        // Built even before anything is loaded; the content then comes from the holder's unfilled
        // state and is kept from view by the visibility rules below.
        content = prepayContent(n.state().info);
        loaded = n.state().isLoaded;
        failure = n.loadFailure();
        break;
    }
    case Target::loan: {
        const auto &n = c.notifier(OperationLogsDetailProvider::borrowLogsDetailState);
        content = borrowContent(n.state().info);
        loaded = n.state().isLoaded;
        failure = n.loadFailure();
        break;
    }
    case Target::sale: {
        const auto &n = c.notifier(OperationLogsDetailProvider::saleLogsDetailState);
        content = saleContent(n.state().info, c.read(UserProviders::userInfo));
        loaded = n.state().isLoaded;
        failure = n.loadFailure();
        break;
    }
    }
    // A failed load holds no record: a blank one would read as real figures.
    if (failure)
        m_error->setFailure(failure->title, failure->message);
    // Set before the visibility changes, so the record view already has its new content when it
    // appears.
    m_record->setContent(content, tablet);
    // A failure wins over the other two states. Loaded without failure shows the record, not
    // loaded without failure shows the loading view, and any failure shows the error alone, even
    // if the state also says loaded.
    m_record->setVisible(loaded && !failure);
    m_loading->setVisible(!loaded && !failure);
    m_error->setVisible(bool(failure));
    // Both summaries were built up front, so a change of form just swaps which one is shown.
    m_tabletSummary->setVisible(tablet);
    m_compactSummary->setVisible(!tablet);
}

void OperateLogsDetailPage::resizeEvent(QResizeEvent *e) {
    // The frame handles the new size first. sync() then asks form() again, since a resize can move
    // the page between the tablet and the phone layout, which changes the summary as well as the
    // record view.
    DetailFrame::resizeEvent(e);
    sync();
}
