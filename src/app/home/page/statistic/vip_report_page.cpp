/*
 * Shows the business report as a scrolling page, plus a pressable card that opens it. The page
 * creates its blocks once, in the constructor, with empty data; render() then picks spinner,
 * failure card or report from the shared state and passes the data down. Month, span, retry and
 * refresh actions go to the notifier rather than to the widgets, and a change of report state
 * comes back through a subscription that calls render() again. The first fetch is queued until
 * after a paint. The entry card takes its height and its drawing from one set of measurements, so
 * the two stay in step.
 */
#include "home/page/statistic/vip_report_page.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>

#include <cmath>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/vip_report_notifier.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "home/page/statistic/vip_chart_geometry.h"
#include "home/page/statistic/vip_month_calendar.h"
#include "home/page/statistic/vip_report_charts.h"
#include "routers/route_navigator.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_text.h"
#include "widgets/line_icon.h"
#include "widgets/load_error_view.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"
#include "widgets/my_scroll_view.h"

using namespace VipReportLook;

namespace {

const QString kTitle = QStringLiteral("经营报表");
// Month counts offered as chips. render() selects a chip by comparing these with the state's
// months, so a state holding another number leaves no chip selected.
constexpr int kSpans[3] = {3, 6, 12};

// Null when there is no state container, so callers test the result before using it.
VipReportNotifier *reportNotifier(StateContainer *c) { return c ? &c->notifier(VipReportProvider::reportState) : nullptr; }

// Without a container the role is worked out from an empty user info instead of failing.
bool isBuyerAccount(StateContainer *c) {
    return SaleRoleLabels(c ? c->read(UserProviders::userInfo) : std::optional<UserInfo>()).isBuyerAccount();
}

}  // namespace

// ---- VipSpanChip

VipSpanChip::VipSpanChip(int months, std::function<void()> onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_months(months), m_anim(new QVariantAnimation(this)) {
    // The accessible name doubles as the visible label: paintEvent() draws accessibleName(), so
    // changing one changes the other.
    const QString label = QStringLiteral("近%1个月").arg(months);
    setObjectName(QStringLiteral("vipSpan%1").arg(months));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TextScaleScope::setBasePixelSize(this, 13);
    m_anim->setDuration(180);
    // m_progress runs from 0 (plain) to 1 (selected), and the colours are mixed from it at paint
    // time.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
}

void VipSpanChip::setSelected(bool selected) {
    // render() calls this on any state change, so without this return an unrelated update would
    // restart a fade in progress.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_anim->stop();
    // A hidden chip jumps straight to its end state. That covers the render() in the page's
    // constructor, so the initial selection does not fade in.
    if (!isVisible()) {
        m_progress = selected ? 1 : 0;
        update();
        return;
    }
    // Starting from the current progress keeps a reversal smooth: a chip deselected at 0.4 fades
    // from 0.4 to 0 instead of first jumping to 1.
    m_anim->setStartValue(m_progress);
    m_anim->setEndValue(selected ? 1.0 : 0.0);
    m_anim->start();
}

QSize VipSpanChip::sizeHint() const {
    const double s = TextScaleScope::of(this);
    // Measured at weight 700, the selected weight, though unselected text is drawn at 500, so
    // selecting a chip does not change its height. The two tens are the space above and below the
    // text.
    return {90, int(std::ceil(10 + QFontMetricsF(KitMetrics::font(13 * s, 700)).height() + 10))};
}

QRectF VipSpanChip::focusRingRect() const { return QRectF(rect()); }

void VipSpanChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal t = m_progress;
    p.setPen(QPen(mix(alpha(kAccent, 0x33), kAccent, t), 1));
    // fromRgba() is needed here because the plain QColor constructor for such a value ignores its
    // alpha byte, which would make this faint white opaque.
    p.setBrush(mix(QColor::fromRgba(0x0AFFFFFF), alpha(kAccent, 0x33), t));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double s = TextScaleScope::of(this);
    // The weight switches at once with m_selected, while the colours follow the animation.
    p.setFont(KitMetrics::font(13 * s, m_selected ? 700 : 500));
    p.setPen(mix(kMuted, kBright, t));
    p.drawText(r, Qt::AlignCenter, accessibleName());
}

// ---- VipReportPage

VipReportPage::VipReportPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    setObjectName(QStringLiteral("VipReportPage"));
    setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(kTitle, {}, {}, kPage, this));

    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 24);
    col->setSpacing(12);

    // A load with nothing held yet.
    m_spinner = new QWidget(column);
    auto *spinLayout = new QVBoxLayout(m_spinner);
    spinLayout->setContentsMargins(0, 80, 0, 80);
    auto *spinner = new KitSpinner(28, 2.5, m_spinner);
    spinner->setColor(kAccent);
    spinLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addWidget(m_spinner);

    // The first load failed: nothing to show but what failed and a retry.
    m_error = new LoadErrorView([c = m_state] {
        // The returned task is dropped on purpose: the outcome reaches the page through the report
        // state it subscribes to.
        if (VipReportNotifier *notifier = reportNotifier(c))
            (void)notifier->fetch();
    });
    ButtonStyle retry;
    retry.foreground = kBright;
    retry.ground = kCardBottom;  // the report's own dark card, in either theme
    retry.border = kAccent;
    retry.minHeight = 36;
    retry.radius = 18;
    retry.padding = QMargins(28, 0, 28, 0);
    m_error->setLook({kBright, kMuted, retry});
    m_error->setMinimumHeight(220);
    m_errorCard = new VipChartCard(QString(), QString(), m_error, nullptr, column);
    m_errorCard->setObjectName(QStringLiteral("vipErrorCard"));
    col->addWidget(m_errorCard);

    // The report.
    m_calendar = new VipMonthCalendar({}, [c = m_state](int n) {
        if (VipReportNotifier *notifier = reportNotifier(c))
            notifier->shiftCalendarMonth(n);
    }, column);
    col->addWidget(m_calendar);

    m_chipRow = new QWidget(column);
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (int months : kSpans) {
        auto *chip = new VipSpanChip(months, [c = m_state, months] {
            if (VipReportNotifier *notifier = reportNotifier(c))
                notifier->changeMonths(months);
        }, m_chipRow);
        chips->addWidget(chip, 1);
        m_chips << chip;
    }
    col->addWidget(m_chipRow);

    // The empty summary and the false are placeholders; render() replaces both before the report
    // is shown.
    m_metrics = new VipMetricGrid({}, false, column);
    col->addWidget(m_metrics);

    m_trend = new VipTrendChart({}, false);
    m_trendCard = new VipChartCard(QStringLiteral("经营趋势"), QString(), m_trend, nullptr, column);
    m_trendCard->setObjectName(QStringLiteral("vipTrendCard"));
    col->addWidget(m_trendCard);

    m_rankRow = new QWidget(column);
    m_rankLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_rankRow);
    m_rankLayout->setContentsMargins(0, 0, 0, 0);
    m_rankLayout->setSpacing(12);
    m_goods = new VipRankBars({}, kAccent, QStringLiteral("¥"), QStringLiteral("本期暂无货品数据"));
    // The title stays empty here because it depends on whether the account buys or sells, which
    // render() looks up.
    m_goodsCard = new VipChartCard(QString(), QString(), m_goods, nullptr, m_rankRow);
    m_goodsCard->setObjectName(QStringLiteral("vipGoodsCard"));
    m_debtors = new VipRankBars({}, kDebt, QStringLiteral("¥"), QStringLiteral("当前无欠款客户"));
    m_debtorsCard = new VipChartCard(QStringLiteral("欠款客户排行"), QString(), m_debtors, nullptr, m_rankRow);
    m_debtorsCard->setObjectName(QStringLiteral("vipDebtorsCard"));
    // Equal stretch gives the two cards the same share of the row when side by side, and AlignTop
    // lets the shorter one keep its own height.
    m_rankLayout->addWidget(m_goodsCard, 1, Qt::AlignTop);
    m_rankLayout->addWidget(m_debtorsCard, 1, Qt::AlignTop);
    col->addWidget(m_rankRow);

    m_donut = new VipDonutChart({});
    m_structureCard = new VipChartCard(QStringLiteral("资金流入结构"), QStringLiteral("本期回款、预存与借款构成"), m_donut,
                                       nullptr, column);
    m_structureCard->setObjectName(QStringLiteral("vipStructureCard"));
    col->addWidget(m_structureCard);
    // Takes up spare height so that the blocks stay packed at the top.
    col->addStretch(1);

    m_scroll = new StatisticScrollBody(column, 960);
    m_scroll->setObjectName(QStringLiteral("vipReportScroll"));
    new PageScrollKeys(this, m_scroll);

    m_refresh = new AppRefreshIndicator(AppRefreshIndicator::fromOutcome([c = m_state]() -> QCoro::Task<bool> {
                                            // Unlike the retry and the first load, this path
                                            // awaits the fetch, because the indicator needs its
                                            // bool as the outcome. Without a notifier it finishes
                                            // at once with false.
                                            VipReportNotifier *notifier = reportNotifier(c);
                                            if (!notifier)
                                                co_return false;
                                            auto load = notifier->fetch();
                                            co_return co_await std::move(load);
                                        }),
                                        m_scroll, QStringLiteral("刷新成功"), kAccent);
    outer->addWidget(new StatisticPageSafeArea(m_refresh, this), 1);

    if (m_state) {
        m_subscriptions << m_state->subscribe(VipReportProvider::reportState, this, [this] { render(); });
        // User info matters too: the account's role decides the buying or selling wording of the
        // blocks.
        m_subscriptions << m_state->subscribe(UserProviders::userInfo, this, [this] { render(); });
    }
    // Must follow the creation of the blocks, since render() uses them without null checks.
    // Calling it here sets the starting content without waiting for a notification.
    render();
    applyWidth();
    // The callback runs later, when the page may already be deleted; the QPointer then reads as
    // null and no fetch starts.
    QPointer<VipReportPage> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (!self)
            return;
        if (VipReportNotifier *notifier = reportNotifier(self->m_state))
            (void)notifier->fetch();
    });
}


// Held data wins over the loading and error flags: during a reload, or after one that failed but
// kept its data, the report stays on screen. Spinner and failure card appear only while there is
// no data.
void VipReportPage::render() {
    const VipReportState state = m_state ? m_state->read(VipReportProvider::reportState) : VipReportState();
    // Before the first load has answered there is nothing to call "no data" yet.
    if ((state.isLoading || !state.isLoaded) && !state.data)
        m_content = Content::spinner;
    else if (!state.data)
        m_content = Content::failed;  // a report that loaded always has data
    else
        m_content = Content::report;

    m_spinner->setVisible(m_content == Content::spinner);
    m_errorCard->setVisible(m_content == Content::failed);
    m_error->setFailure(QStringLiteral("获取报表失败"), state.errorMsg);
    const bool report = m_content == Content::report;
    // The casts give the braced list a single element type, which a range-for over it requires.
    for (QWidget *block : {static_cast<QWidget *>(m_calendar), m_chipRow, static_cast<QWidget *>(m_metrics),
                           static_cast<QWidget *>(m_trendCard), m_rankRow, static_cast<QWidget *>(m_structureCard)})
        block->setVisible(report);
    // Runs after the visibility changes because setSelected() checks isVisible() to choose between
    // fading and jumping. It also runs before the early return, so the chips are already right
    // when the report appears.
    for (VipSpanChip *chip : std::as_const(m_chips))
        chip->setSelected(chip->months() == state.months);
    // Past this point data is present, which the dereference below relies on.
    if (!report)
        return;

    const VipReportData &data = *state.data;
    const bool buyer = isBuyerAccount(m_state);
    m_calendar->setMonth(data.calendar);
    m_metrics->setSummary(data.summary, buyer);
    m_trendCard->setSubtitle(buyer ? QStringLiteral("买货金额与回款金额按月对比") : QStringLiteral("卖货金额与回款金额按月对比"));
    m_trend->setPoints(data.trend, buyer);
    m_goodsCard->setTitle(buyer ? QStringLiteral("货品买货排行") : QStringLiteral("货品卖货排行"));
    m_goodsCard->setSubtitle(VipReportPage::rankSubtitle(QStringLiteral("按本期金额"), int(data.topGoods.size())));
    m_goods->setItems(data.topGoods);
    m_debtorsCard->setSubtitle(VipReportPage::rankSubtitle(QStringLiteral("当前未结清欠款"), int(data.topBuyers.size())));
    m_debtors->setItems(data.topBuyers);
    m_donut->setSlices(data.structure.slices());
}

// The count is the number of entries received, not a fixed limit: seven entries give "按本期金额 Top
// 7", none gives just "按本期金额".
QString VipReportPage::rankSubtitle(const QString &basis, int count) {
    // An empty ranking names no count: its card says why it is empty.
    return count > 0 ? basis + QStringLiteral(" Top ") + QString::number(count) : basis;
}

void VipReportPage::applyWidth() {
    const int w = width();
    const bool sideBySide = w >= KitMetrics::kWideWidth;
    // Resizing calls this repeatedly, so the direction is set only when the width crosses the
    // limit, sparing the row needless new layouts.
    if (sideBySide != m_sideBySide) {
        m_sideBySide = sideBySide;
        m_rankLayout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

void VipReportPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyWidth();
}

void VipReportPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), kPage);
}

// ---- VipReportSection

struct VipReportSection::Metrics {
    // Shared by heightForWidth() and paintEvent(). A row added to one must be added to the other,
    // or the drawing will no longer fit the reserved height.
    bool compact;
    QMargins insets;
    double radius;
    // headingPx and linePx are font sizes, while heading and line are the heights those fonts
    // measure. The gap fields are the space below the item they name.
    double chevron, gapChevron, heading, headingPx, gapHeading, line, linePx, gapLine;
    double chipHeight, chipRadius;
};

// The whole card is one button: the three chips inside are only painted and have no taps of their
// own.
VipReportSection::VipReportSection(QWidget *parent)
    : TapArea([this] { NavigatorUtils::push(this, QStringLiteral("/vip_report_page")); }, parent) {
    setObjectName(QStringLiteral("VipReportSection"));
    setAccessibleName(kTitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TextScaleScope::setBasePixelSize(this, 14);
}

// Judged by the window's width, not the card's, so a narrow card in a wide window still uses the
// roomy look.
bool VipReportSection::isCompact() const { return !KitMetrics::isWide(KitMetrics::windowSize(this).width()); }

VipReportSection::Metrics VipReportSection::metrics() const {
    const double s = TextScaleScope::of(this);
    const bool c = isCompact();
    Metrics m{};
    m.compact = c;
    m.insets = c ? QMargins(12, 10, 12, 10) : QMargins(16, 16, 14, 16);
    m.radius = c ? 16 : 20;
    m.chevron = c ? 14 : 16;
    m.gapChevron = c ? 6 : 12;
    m.headingPx = (c ? 16 : 18) * s;
    m.heading = QFontMetricsF(KitMetrics::font(m.headingPx, 800)).height();
    m.gapHeading = c ? 2 : 6;
    m.linePx = (c ? 12 : 12.5) * s;
    m.line = QFontMetricsF(KitMetrics::font(m.linePx, 400)).height();
    m.gapLine = c ? 8 : 12;
    const double label = QFontMetricsF(KitMetrics::font(12 * s, 600)).height();
    // Compact puts icon and label side by side, so the taller one counts: a 16-high label gives 6
    // + 16 + 6 = 28. The wide look stacks them: 10 + 18 + 4 + 16 + 10 = 58. Icons keep their size
    // whatever the text scale.
    m.chipHeight = c ? 6 + std::max(14.0, label) + 6 : 10 + 18 + 4 + label + 10;
    m.chipRadius = c ? 8 : 12;
    return m;
}

// The width is ignored because the texts are single lines that never wrap. In the compact look,
// with a heading 22 high and line and label 16 each, the sum is 10 + 14 + 6 + 22 + 2 + 16 + 8 + 28
// + 10 = 116. Rounding up keeps a fractional height from being cut off.
int VipReportSection::heightForWidth(int) const {
    const Metrics m = metrics();
    return int(std::ceil(m.insets.top() + m.chevron + m.gapChevron + m.heading + m.gapHeading + m.line + m.gapLine +
                         m.chipHeight + m.insets.bottom()));
}

QSize VipReportSection::sizeHint() const { return {320, heightForWidth(320)}; }

QRectF VipReportSection::focusRingRect() const { return QRectF(rect()); }

void VipReportSection::resizeEvent(QResizeEvent *e) {
    TapArea::resizeEvent(e);
    // Crossing the limit changes the height the card needs, and the parent layout has to be told
    // to ask for it again.
    updateGeometry();  // compact or not follows the window
}

void VipReportSection::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics m = metrics();
    const double s = TextScaleScope::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, kCardTop);
    fill.setColorAt(1, kCardBottom);
    p.setPen(QPen(alpha(kAccent, isDown() ? 0x99 : 0x52), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, m.radius, m.radius);
    // The pressed look lays a translucent accent layer over the finished card, without a pen so
    // the brighter border is not drawn twice.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(kAccent, 0x18));
        p.drawRoundedRect(r, m.radius, m.radius);
    }

    // Insets are taken from the full rectangle, not the half-pixel one, to match the sum in
    // heightForWidth(). From here y moves down by the same heights and gaps, in the same order.
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(m.insets));
    double y = inner.top();
    LineIcon::paint(&p, QRectF(inner.right() - m.chevron, y, m.chevron, m.chevron), LineIcon::Kind::forward, kMuted);
    y += m.chevron + m.gapChevron;
    p.setFont(KitMetrics::font(m.headingPx, 800));
    p.setPen(kBright);
    p.drawText(QRectF(inner.left(), y, inner.width(), m.heading), Qt::AlignLeft | Qt::AlignVCenter, kTitle);
    y += m.heading + m.gapHeading;
    const QFont lf = KitMetrics::font(m.linePx, 400);
    p.setFont(lf);
    p.setPen(kMuted);
    p.drawText(QRectF(inner.left(), y, inner.width(), m.line), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(lf).elidedText(QStringLiteral("经营趋势 · 货品排行 · 欠款分析 · 资金结构"), Qt::ElideRight,
                                            inner.width()));
    y += m.line + m.gapLine;

    struct Chip {
        QString label;
        LineIcon::Kind icon;
    };
    const Chip chips[3] = {{QStringLiteral("趋势"), LineIcon::Kind::lineChart},
                           {QStringLiteral("排行"), LineIcon::Kind::barChart},
                           {QStringLiteral("结构"), LineIcon::Kind::pieChart}};
    // Three chips share the width left after two gaps of 8: an inner width of 316 gives chips of
    // 100, starting at 0, 108 and 216.
    const double chipW = (inner.width() - 16) / 3;
    const QFont cf = KitMetrics::font(12 * s, 600);
    const QFontMetricsF cm(cf);
    for (int i = 0; i < 3; ++i) {
        const QRectF chip(inner.left() + i * (chipW + 8), y, chipW, m.chipHeight);
        p.setPen(QPen(alpha(kAccent, 0x33), 1));
        p.setBrush(alpha(kAccent, 0x1A));
        p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), m.chipRadius, m.chipRadius);
        p.setFont(cf);
        p.setPen(kBright);
        if (m.compact) {
            const double tw = cm.horizontalAdvance(chips[i].label);
            // Centres icon, gap and label as one group: a label 24 wide makes 14 + 6 + 24 = 44, so
            // the icon starts 22 left of the centre and the text 20 after that.
            const double left = chip.center().x() - (14 + 6 + tw) / 2;
            LineIcon::paint(&p, QRectF(left, chip.center().y() - 7, 14, 14), chips[i].icon, kAccent);
            p.setPen(kBright);
            // The extra pixel of width leaves room for rounding in the measured text.
            p.drawText(QRectF(left + 20, chip.top(), tw + 1, chip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       chips[i].label);
        } else {
            // The offsets 10, 18 and 4 repeat those in the wide chipHeight, so a change here needs
            // the same change in metrics().
            LineIcon::paint(&p, QRectF(chip.center().x() - 9, chip.top() + 10, 18, 18), chips[i].icon, kAccent);
            p.setPen(kBright);
            p.drawText(QRectF(chip.left(), chip.top() + 10 + 18 + 4, chip.width(), cm.height()), Qt::AlignCenter,
                       chips[i].label);
        }
    }
}
