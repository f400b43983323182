/*
 * Shows how many bills are selected and their sum, and opens the repayment page for the buyer. The
 * selection lives in the state container: changes to its count or amount call sync(), which
 * rereads both, updates the summary and switches the button on or off. The compact form paints its
 * summary as one line of differently styled runs, while the wide form stacks two text widgets. A
 * press goes through pressRepay(), which checks the container again before navigating, so it does
 * not rely on the values last displayed.
 */
#include "home/page/debt/buyer_debt_repay_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "data/buyer_detail_provider.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/money_text.h"
#include "util/toast.h"
#include "widgets/edge_shadow.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"

namespace {
const QColor kRepayGreen = QColor::fromRgba(0xFF3E7E5A);
const QColor kDebtRed = QColor::fromRgba(0xFFC62828);
constexpr qreal kSummaryPx = 13;
constexpr qreal kIconPx = 16;
constexpr int kIconGap = 6;
// Cast upwards onto the list: offset 3, blur 10, the palette's shadow tint at 6 %.
constexpr int kShadowExtent = 10;
constexpr qreal kShadowAlpha = 0.06;


// A stretch of text in one font and colour. Runs are measured and drawn one after another to form
// a line of mixed weights.
struct SummaryRun {
    QString text;
    QFont font;
    QColor color;
};

// Joined, the runs must read the same as CompactRepaySummary::text() for a non-empty selection,
// since that string is the accessible name of what is painted. A count of 3 gives "已选 ", "3", "
// 笔，共 " and then the sum, which arrives already formatted.
QList<SummaryRun> summaryRuns(const QWidget *w, int count, const QString &sum) {
    const EntityThemePalette pal = entityPalette(w);
    const QFont plain = KitMetrics::font(kSummaryPx, 500);
    const QFont heavy = KitMetrics::font(kSummaryPx, 800);
    return {{QStringLiteral("已选 "), plain, pal.bodyText},
            {QString::number(count), heavy, pal.strongText},
            {QStringLiteral(" 笔，共 "), plain, pal.bodyText},
            {sum, heavy, CompactRepaySummary::sumColor(pal.surface)}};
}

// Each run is measured in its own font, because the heavy and plain weights advance differently.
qreal runsWidth(const QList<SummaryRun> &runs) {
    qreal w = 0;
    for (const SummaryRun &r : runs)
        w += QFontMetricsF(r.font).horizontalAdvance(r.text);
    return w;
}
}  // namespace

CompactRepaySummary::CompactRepaySummary(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("repaySummary"));
    // Ignored makes the layout disregard the hint's width, so a long sum cannot push the button
    // aside; paintEvent() fits the text to whatever width is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Sets the accessible name for the empty state before any selection is reported.
    setSelection(0, QString());
}

// Used by both forms of the bar, so the sum gets the same red on a given background.
QColor CompactRepaySummary::sumColor(const QColor &background) { return KitColors::readableOn(kDebtRed, background); }

void CompactRepaySummary::setSelection(int count, const QString &sum) {
    m_count = count;
    m_sum = sum;
    setAccessibleName(text());
    // The size hint depends on the text, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

QString CompactRepaySummary::text() const {
    return m_count > 0 ? QStringLiteral("已选 %1 笔，共 %2").arg(m_count).arg(m_sum) : QStringLiteral("尚未选择账单");
}

QSize CompactRepaySummary::sizeHint() const {
    // The heavy font sets the height even for the unselected text, so the bar does not change
    // height when the first bill is selected.
    const qreal h = QFontMetricsF(KitMetrics::font(kSummaryPx, 800)).height();
    const qreal w = m_count > 0 ? runsWidth(summaryRuns(this, m_count, m_sum))
                                : QFontMetricsF(KitMetrics::font(kSummaryPx, 500)).horizontalAdvance(text());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// A minimum width of zero lets the summary shrink below its text, which is then elided or scaled
// down.
QSize CompactRepaySummary::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void CompactRepaySummary::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_count <= 0) {
        const QFont f = KitMetrics::font(kSummaryPx, 500);
        p.setFont(f);
        p.setPen(entityPalette(this).mutedText);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, width()));
        return;
    }
    QList<SummaryRun> runs = summaryRuns(this, m_count, m_sum);
    const qreal natural = runsWidth(runs);
    // The runs shrink together, so the count and the sum keep their weight against the words.
    if (natural > width() && natural > 0) {
        // Text 200 wide in a width of 150 gives 0.75, and 13 × 0.75 = 9.75 is floored to 9, so
        // rounding does not make it wider again. The factor stops at 0.5, which keeps the size
        // from going below 6 before textPx().
        const qreal scale = std::max<qreal>(0.5, width() / natural);
        for (SummaryRun &r : runs)
            r.font.setPixelSize(KitMetrics::textPx(std::floor(kSummaryPx * scale)));
    }
    qreal ascent = 0, descent = 0;
    for (const SummaryRun &r : runs) {
        const QFontMetricsF fm(r.font);
        ascent = std::max(ascent, fm.ascent());
        descent = std::max(descent, fm.descent());
    }
    // All runs share one baseline, found by centring the tallest ascent plus descent. With height
    // 20, ascent 12 and descent 4 it is (20 - 16) / 2 + 12 = 14.
    const qreal baseline = (height() - ascent - descent) / 2 + ascent;
    qreal x = 0;
    for (const SummaryRun &r : runs) {
        p.setFont(r.font);
        p.setPen(r.color);
        p.drawText(QPointF(x, baseline), r.text);
        // Measured with the run's possibly reduced font, so the next run starts where this one
        // ends.
        x += QFontMetricsF(r.font).horizontalAdvance(r.text);
    }
}

BuyerDebtRepayBar::BuyerDebtRepayBar(bool compact, const DebtBuyerItem &buyer, ResultCallback onResult, QWidget *parent)
    : QWidget(parent), m_compact(compact), m_buyer(buyer), m_onResult(std::move(onResult)) {
    setObjectName(QStringLiteral("repayBar"));
    // Qt does not clear the background for such a widget, so paintEvent() has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *row = new QHBoxLayout(this);
    // Eight above and below in both forms: at 1280 × 720 the table over the bar keeps ten rows.
    row->setContentsMargins(compact ? 12 : 16, 8, compact ? 12 : 16, 8);
    row->setSpacing(12);
    auto *summary = new QVBoxLayout;
    summary->setSpacing(2);
    if (compact) {
        m_compactSummary = new CompactRepaySummary(this);
        summary->addWidget(m_compactSummary);
    } else {
        m_line1 = new KitText(QString(), 13, 500, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
        m_line1->setObjectName(QStringLiteral("repaySummary"));
        summary->addWidget(m_line1);
        m_line2 = new KitText(QString(), 22, 800, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
        m_line2->setScaleDown(true);
        summary->addWidget(m_line2);
        // Lines as tight as their characters, whatever room the font leaves around them: the
        // two stand beside the button and take no more height than it.
        m_line1->setLineHeight(1.2);
        m_line2->setLineHeight(1.1);
    }
    // The stretch gives the summary all spare width, while the button keeps its own size.
    row->addLayout(summary, 1);
    m_button = new StyledButton(
        QStringLiteral("去还货款"),
        [compact](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::primaryElevated(w, compact ? 38 : 44, 10);
            s.background = kRepayGreen;
            s.foreground = Qt::white;
            s.disabledBackground = KitMetrics::withAlpha(kRepayGreen, 0.35);
            s.disabledForeground = Qt::white;
            // The left padding leaves room for the icon drawn at x = 16: 16 + 16 + 6 = 38 is where
            // the label may start.
            s.padding = QMargins(16 + int(kIconPx) + kIconGap, 0, 16, 0);
            s.icon = LineIcon::Kind::exchange;  // the two-way arrow
            s.iconPx = kIconPx;
            s.iconX = 16;
            return s;
        },
        [this] { pressRepay(); }, this);
    m_button->setObjectName(QStringLiteral("repayButton"));
    m_button->setAccessibleName(QStringLiteral("去还货款"));
    m_button->setClickOnEnter(true);
    row->addWidget(m_button);

    m_shadow = new EdgeShadow(this, EdgeShadow::Edge::above, kShadowExtent,
                              KitMetrics::withAlpha(entityPalette(this).shadow, kShadowAlpha));

    if (StateContainer *c = StateContainer::instance()) {
        // Count and amount are watched separately, and either callback rereads both, so it does
        // not matter which one is reported first.
        m_subscriptions << c->subscribe(BuyerDetailProvider::selectCount, this, [this] { sync(); })
                        << c->subscribe(BuyerDetailProvider::selectAmount, this, [this] { sync(); });
    }
    // Fills in a selection that already exists when the bar is created, without waiting for a
    // change.
    sync();
}

// In the wide form this is the first line, without the sum, which stands in the second.
QString BuyerDebtRepayBar::summaryText() const { return m_compact ? m_compactSummary->text() : m_line1->text(); }

QWidget *BuyerDebtRepayBar::shadow() const { return m_shadow->widget(); }

void BuyerDebtRepayBar::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    m_count = c->read(BuyerDetailProvider::selectCount);
    m_amount = c->read(BuyerDetailProvider::selectAmount);
    const QString sum = MoneyText::yuan(m_amount);
    const bool any = m_count > 0;
    if (m_compact) {
        m_compactSummary->setSelection(m_count, sum);
    } else {
        m_line1->setText(any ? QStringLiteral("已选 %1 笔").arg(m_count) : QStringLiteral("尚未选择账单"));
        m_line2->setText(sum);
        // The colour is passed as a function of the widget, so it is looked up from the palette
        // rather than fixed here.
        m_line2->setColorFn(any ? KitText::ColorFn([](const QWidget *w) { return CompactRepaySummary::sumColor(entityPalette(w).surface); })
                                : KitText::ColorFn([](const QWidget *w) { return entityPalette(w).mutedText; }));
    }
    // With nothing selected the button is disabled and also loses its handler; the next non-empty
    // selection restores both.
    m_button->setEnabled(any);
    if (any)
        m_button->setOnPressed([this] { pressRepay(); });
    else
        m_button->setOnPressed({});
}

void BuyerDebtRepayBar::pressRepay() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    // Blocks only the combination: with everything selected while more bills are still loading,
    // the user is told to wait and select all again. A partial selection may go on during loading.
    if (c->read(BuyerDetailProvider::isLoadingMore) && c->read(BuyerDetailProvider::isAllSelected)) {
        Toast::show(QStringLiteral("剩余账单仍在加载，请稍后再全选还款"));
        return;
    }
    // Looks at the selected bills themselves, not at the count shown in the bar, so the page is
    // not opened with an empty selection.
    if (c->read(BuyerDetailProvider::selectDebtListData).isEmpty()) {
        Toast::show(QStringLiteral("请先选择要还款的账单"));
        return;
    }
    // The page receives the buyer as its argument, and its result goes to the callback given to
    // the constructor; the bar does not handle it.
    NavigatorUtils::push(this, QStringLiteral("/buyer_sale_repay_page"),
                         {.arguments = QVariant::fromValue(m_buyer), .resultCallback = m_onResult});
}

void BuyerDebtRepayBar::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    // The theme may have changed since the last paint; the band follows.
    m_shadow->setTint(KitMetrics::withAlpha(pal.shadow, kShadowAlpha));
    QPainter p(this);
    p.fillRect(rect(), pal.surface);
    p.setPen(QPen(pal.outline, 1));
    // Half a pixel down, the 1 px pen covers exactly the top row of pixels instead of straddling
    // the widget's edge.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
