/*
 * Supplies the hand-painted widgets of the statistics lists and their detail pages: a pulsing
 * skeleton, a view that switches between content, empty view and skeleton, a summary-and-content
 * split with its page frame, and small chips, tiles and record cards. A page feeds load flags to
 * setStatus(), which decides what the stack shows and creates the skeleton or empty view on
 * demand. The painted parts measure and draw in separate methods that repeat the same paddings,
 * gaps and fonts, so a number changed in one must change in the other. StatisticRecordCard keeps
 * no state: a list asks height() for the row, then calls paint() with the same `narrow` and a box
 * without spaceBelow().
 */
#include "pages/reports/statistic_status_views.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "pages/metrics/borrow_adaptive_layout.h"
#include "widgets/entity_palette.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "widgets/text_scale_scope.h"
#include "util/font_scale_utils.h"
#include "widgets/empty_view.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/kit_text.h"

namespace {

const QColor kInsightGreen(0xFF2D6A4F);
const QString kWaitLine = QStringLiteral("请稍候，正在获取最新记录");

// Points are given as fractions of `box`, so the drawing scales with it. The stroke is a tenth of
// the width but at least 1.4: a 20-wide box gets 2.0, a 12-wide one gets 1.4 instead of 1.2.
void paintInsightsIcon(QPainter &p, const QRectF &box, const QColor &c) {
    p.save();
    p.setPen(QPen(c, std::max<qreal>(1.4, box.width() / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    p.drawPolyline(QPolygonF({at(0.12, 0.78), at(0.38, 0.5), at(0.6, 0.66), at(0.88, 0.3)}));
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(at(0.88, 0.3), box.width() * 0.08, box.width() * 0.08);
    p.drawEllipse(at(0.12, 0.78), box.width() * 0.08, box.width() * 0.08);
    p.restore();
}

// Callers subtract paddings and may arrive at a negative width; it is raised to 0 before eliding.
QString elided(const QFont &f, const QString &text, qreal width) {
    return QFontMetricsF(f).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

// A font shrunk until `text` fits `width` on one line (never grown).
QFont fitFont(QFont f, const QString &text, qreal width) {
    // Works in pixels, so `f` must carry a pixel size: QFont::pixelSize() is -1 for a font set in
    // points. A 12 px font whose text is 200 wide in a 150 slot passes floor(12 * 150 / 200) = 9
    // to textPx().
    const qreal natural = QFontMetricsF(f).horizontalAdvance(text);
    if (natural > width && natural > 0 && width > 0) {
        const int px = KitMetrics::textPx(std::floor(f.pixelSize() * width / natural));
        f.setPixelSize(px);
    }
    return f;
}

}  // namespace

// ---- StatisticListLoadingView

StatisticListLoadingView::StatisticListLoadingView(const QString &text, bool compact, QWidget *parent)
    : QWidget(parent), m_text(text), m_compact(compact) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // One cycle is 1100 ms forwards and 1100 ms back, with an ease-in-out each way.
    m_anim = new QVariantAnimation(this);
    // The value runs linearly from 0 to 2 and the handler folds it at 1, so 0.25 on the way up and
    // 1.75 on the way down both give half = 0.25. The easing is applied after the fold, which
    // makes it 0.0625 both times and keeps the two halves mirror images.
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(2.0);
    m_anim->setDuration(2 * kPulseMs);
    m_anim->setLoopCount(-1);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        const double half = t <= 1.0 ? t : 2.0 - t;
        m_pulse = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(half);
        update();
    });
}

// Stopped while the members that the valueChanged handler writes still exist. The animation is a
// child object and is deleted later, by the base class destructor.
StatisticListLoadingView::~StatisticListLoadingView() { m_anim->stop(); }

// The pulse starts with the first show, not at construction. A show that follows setPulseForTest()
// starts it again and overwrites the fixed value.
void StatisticListLoadingView::showEvent(QShowEvent *) {
    if (m_anim->state() != QAbstractAnimation::Running) m_anim->start();
}

// The flag feeds itemCount(), isCompactSkeleton() and sizeHint(), so the parent layout has to ask
// for the size again as well as the view being repainted.
void StatisticListLoadingView::setHeightUnbounded(bool unbounded) {
    m_unbounded = unbounded;
    updateGeometry();
    update();
}

void StatisticListLoadingView::setPulseForTest(double p) {
    // Stopped first, or the next animation step would replace the value set here.
    m_anim->stop();
    m_pulse = p;
    update();
}

// A view built as compact does not take the table form, however wide it is. While the view has no
// width yet, the window's width stands in for it.
bool StatisticListLoadingView::isTabletSkeleton() const {
    return !m_compact && BorrowAdaptiveLayout::useTabletListLayout(this, width() > 0 ? width() : KitMetrics::windowSize(this).width());
}

// The limit of 280 counts only for a bounded height. In the unbounded case sizeHint() asks this
// method for its form, so reading height() would make the wanted height depend on the height
// already given.
bool StatisticListLoadingView::isCompactSkeleton() const {
    return m_compact || StatisticAdaptiveLayout::isLandscapePhone(this) || (!m_unbounded && height() < 280);
}

// Tablets get a fixed 8 rows, and an unbounded view a fixed 4 or 6 cards, because its height says
// nothing about the room available. Otherwise the count follows the height: 600 in the normal form
// gives floor(548 / 78) = 7, and 200 in the compact form gives floor(156 / 62) = 2, raised to 3.
// paintEvent() stops early when the rows reach the bottom.
int StatisticListLoadingView::itemCount() const {
    if (isTabletSkeleton()) return 8;
    const bool compact = isCompactSkeleton();
    if (m_unbounded) return compact ? 4 : 6;
    const int h = height();
    if (compact) return std::clamp(int(std::floor((h - 44) / 62.0)), 3, 6);
    return std::clamp(int(std::floor((h - 52) / 78.0)), 4, 8);
}

// paintHeading() tests the same condition itself when it decides whether to draw the second line;
// the two must agree.
bool StatisticListLoadingView::showsWaitLine() const {
    return isTabletSkeleton() || !StatisticAdaptiveLayout::isLandscapePhone(this);
}

// Each sum is top margin, circle and bottom margin as paintHeading() uses them, for example 8 + 32
// + 8 = 48 in the normal form. paintEvent() starts the first row at this height, so a different
// sum there would let the rows overlap the heading or drift from it.
int StatisticListLoadingView::headingHeight() const {
    if (isTabletSkeleton()) return 8 + 40 + 12;
    const bool compact = isCompactSkeleton();
    return (compact ? 4 + 28 + 6 : 8 + 32 + 8);
}

// Bounded, a plain default is enough because the count adapts to the height received. Unbounded,
// the hint must hold every item at the pitch paintEvent() uses: six normal cards need 48 + 6 * (60
// + 8) = 456, four compact ones 38 + 4 * (44 + 6) = 238.
QSize StatisticListLoadingView::sizeHint() const {
    if (!m_unbounded) return {320, 400};
    const int n = itemCount();
    if (isTabletSkeleton()) return {600, headingHeight() + n * (48 + 6)};
    const bool compact = isCompactSkeleton();
    return {320, headingHeight() + n * ((compact ? 44 : 60) + (compact ? 6 : 8))};
}

void StatisticListLoadingView::paintHeading(QPainter &p, bool tablet, bool compact) {
    const EntityThemePalette pal = entityPalette(this);
    QMargins in = tablet ? QMargins(4, 8, 4, 12) : compact ? QMargins(8, 4, 8, 6) : QMargins(12, 8, 12, 8);
    const int circle = tablet ? 40 : compact ? 28 : 32;
    const int icon = tablet ? 20 : compact ? 15 : 17;
    const QRectF c(in.left(), in.top(), circle, circle);
    p.setPen(Qt::NoPen);
    // The alpha moves from 0.18 to 0.26 with the pulse. The upper end is the 0.26 passed to
    // iconInk() below, so both have to be changed together.
    p.setBrush(KitMetrics::withAlpha(kInsightGreen, 0.18 + 0.08 * m_pulse));
    p.drawEllipse(c);
    // The icon shows on the circle at its strongest pulse, wherever the view lies.
    paintInsightsIcon(p, QRectF(c.center().x() - icon / 2.0, c.center().y() - icon / 2.0, icon, icon),
                      KitInk::iconInk(kInsightGreen, KitMetrics::withAlpha(kInsightGreen, 0.26), KitTheme::hardestSurface()));
    const qreal x = c.right() + (tablet ? 12 : compact ? 8 : 10);
    const qreal w = width() - in.right() - x;
    const QFont tf = KitMetrics::font(tablet ? 15 : compact ? 13 : 14, 700);
    const bool wait = tablet || !StatisticAdaptiveLayout::isLandscapePhone(this);
    const QFont wf = KitMetrics::font(12, 400);
    const qreal th = QFontMetricsF(tf).height();
    // `wh` includes the 2 px gap above the wait line. Title and wait line are thus centred on the
    // circle as one block, and the title alone is centred when there is no second line.
    const qreal wh = wait ? 2 + QFontMetricsF(wf).height() : 0;
    qreal y = c.center().y() - (th + wh) / 2;
    p.setFont(tf);
    p.setPen(pal.strongText);
    p.drawText(QRectF(x, y, w, th), Qt::AlignLeft | Qt::AlignVCenter, elided(tf, m_text, w));
    if (wait) {
        y += th + 2;
        p.setFont(wf);
        p.setPen(pal.mutedText);
        p.drawText(QRectF(x, y, w, wh - 2), Qt::AlignLeft | Qt::AlignVCenter, elided(wf, kWaitLine, w));
    }
}

void StatisticListLoadingView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const bool tablet = isTabletSkeleton();
    const bool compact = isCompactSkeleton();
    paintHeading(p, tablet, compact);
    // The count and the form come from the current size at each paint, so a resize needs no stored
    // state to be refreshed.
    const int n = itemCount();
    qreal y = headingHeight();
    p.save();
    p.setClipRect(QRectF(0, y, width(), height() - y));
    if (tablet) {
        // Relative column widths; they add up to the 82 used as divisor below. Changing an entry
        // means changing that divisor too, or the cells no longer end at the right inset.
        static const int parts[] = {22, 16, 14, 18, 12};
        for (int i = 0; i < n && y < height(); ++i) {
            const QRectF row(0, y, width(), 48);
            p.setOpacity(0.45 + 0.28 * m_pulse);
            p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.65), 1));
            p.setBrush(i % 2 == 1 ? KitMetrics::withAlpha(pal.softBackground, 0.72) : pal.surface);
            p.drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            // Takes off an inset of 12 on both sides and the four gaps between five cells. For a
            // 600-wide row 528 remain, and the first cell gets 528 * 22 / 82, about 142.
            const qreal inner = row.width() - 24 - 4 * 12;
            qreal x = 12;
            p.setPen(Qt::NoPen);
            p.setBrush(pal.headerBackground);
            for (int part : parts) {
                const qreal w = inner * part / 82.0;
                p.drawRoundedRect(QRectF(x, row.center().y() - 6, w, 12), 6, 6);
                x += w + 12;
            }
            y += 48 + 6;
        }
    } else {
        const qreal side = compact ? 8 : 12;
        const qreal cardH = compact ? 44 : 60;
        for (int i = 0; i < n && y < height(); ++i) {
            // Makes the bars grow from card to card so that the rows do not look identical. Card 3
            // has f = 0.24, giving bars of 0.66 and 0.40 of the free width; the clamps below stop
            // the growth at 0.78 and 0.52.
            const double f = 0.08 * i;
            const QRectF card(side, y, width() - 2 * side, cardH);
            p.setOpacity(0.42 + 0.28 * m_pulse);
            p.setPen(QPen(pal.outline, 1));
            p.setBrush(pal.surface);
            p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
            const qreal ix = compact ? 10 : 14;
            const qreal sq = compact ? 28 : 36;
            // The square is centred in the card's height, and the two bars beside it are centred
            // as a block of their own, gap included.
            const QRectF square(card.left() + ix, card.center().y() - sq / 2, sq, sq);
            p.setPen(Qt::NoPen);
            p.setBrush(pal.headerBackground);
            p.drawRoundedRect(square, compact ? 8 : 10, compact ? 8 : 10);
            const qreal bx = square.right() + (compact ? 8 : 12);
            const qreal rest = card.right() - ix - bx;
            const qreal b1 = compact ? 8 : 10, gap = compact ? 6 : 8, b2 = compact ? 6 : 8;
            const qreal by = card.center().y() - (b1 + gap + b2) / 2;
            p.drawRoundedRect(QRectF(bx, by, rest * std::clamp(0.42 + f, 0.42, 0.78), b1), 6, 6);
            p.setBrush(KitMetrics::withAlpha(pal.headerBackground, 0.7));
            p.drawRoundedRect(QRectF(bx, by + b1 + gap, rest * std::clamp(0.28 + 0.5 * f, 0.28, 0.52), b2), 6, 6);
            y += cardH + (compact ? 6 : 8);
        }
    }
    p.restore();
}

// ---- StatisticQueryStatusView

StatisticQueryStatusView::StatisticQueryStatusView(QWidget *child, const QString &loadingText, bool compact,
                                                   QWidget *parent)
    : QWidget(parent), m_child(child), m_loadingText(loadingText), m_compact(compact) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The stacked layout reparents what it is given, so the child now belongs to this view. A null
    // child is accepted and leaves the stack without a content page.
    if (child) m_stack->addWidget(child);
    // Until the first real status arrives this reads as not loaded and without records, which
    // shows the skeleton.
    setStatus(false, false, true);
}

// The order of the tests matters: records or a failure win over the load flags. Loaded, idle and
// without records gives the empty view, but the same list while it reloads gives the skeleton, as
// does a list for which no load has begun.
void StatisticQueryStatusView::setStatus(bool isLoaded, bool isLoading, bool isEmpty, bool failed) {
    Shown next;
    if (!isEmpty || failed) next = Shown::content;
    else if (isLoaded && !isLoading) next = Shown::empty;
    else next = Shown::loading;
    // A repeated status leaves the current page alone, so a skeleton that is already pulsing is
    // not rebuilt and does not jump back to its start.
    if (m_set && next == m_shown) return;
    m_set = true;
    m_shown = next;
    switch (next) {
    case Shown::content:
        if (m_child) m_stack->setCurrentWidget(m_child);
        break;
    case Shown::empty:
        // Built on first need and then kept for later. It gets no parent here; addWidget()
        // provides one. emptyView() is null until this has run.
        if (!m_empty) {
            m_empty = new EmptyView(EmptyType::data, {}, m_compact);
            m_stack->addWidget(m_empty);
        }
        m_stack->setCurrentWidget(m_empty);
        break;
    case Shown::loading:
        // Unlike the empty view, a fresh skeleton is made for each loading phase, since the block
        // below discards the old one.
        if (!m_loading) {
            m_loading = new StatisticListLoadingView(m_loadingText, m_compact);
            m_stack->addWidget(m_loading);
        }
        m_stack->setCurrentWidget(m_loading);
        break;
    }
    // The skeleton's pulse runs only while it is shown.
    if (next != Shown::loading && m_loading) {
        // Runs after the switch above, when another page has become current. deleteLater() puts
        // the deletion off to the event loop, while the pointer is cleared at once, so
        // loadingView() returns null and the next loading phase builds a new skeleton.
        m_stack->removeWidget(m_loading);
        m_loading->deleteLater();
        m_loading = nullptr;
    }
}

// ---- StatisticDetailSplitView

StatisticDetailSplitView::StatisticDetailSplitView(QWidget *summary, QWidget *content, QWidget *parent)
    : QWidget(parent), m_summary(summary), m_content(content) {
    // The summary sits in a scroll area because the stacked form may give it less height than it
    // wants. The scroll area takes ownership of it; the content becomes a direct child. No layout
    // manages the two: relayout() sets their geometry on each resize.
    m_summaryScroll = new QScrollArea(this);
    m_summaryScroll->setFrameShape(QFrame::NoFrame);
    m_summaryScroll->setWidgetResizable(true);
    m_summaryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summaryScroll->setFocusPolicy(Qt::NoFocus);
    TextScaleScope::makeTransparent(m_summaryScroll);
    m_summaryScroll->setWidget(summary);
    content->setParent(this);
}

// An area 500 high gives 190; 300 would give 114 and is raised to 128; 700 would give 266 and is
// cut to 240.
int StatisticDetailSplitView::stackedSummaryCap(std::optional<int> height) {
    if (!height) return 220;
    return std::clamp(int(std::floor(0.38 * *height)), 128, 240);
}

int StatisticDetailSplitView::summaryWidth() const {
    return m_form == Form::sideBySide ? m_summaryScroll->width() : width();
}

int StatisticDetailSplitView::summaryHeight() const { return m_summaryScroll->height(); }

void StatisticDetailSplitView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Both forms leave a 12 px gap between the parts and cut a negative remainder to 0, so a small
// window gives the content an empty rectangle rather than an invalid one.
void StatisticDetailSplitView::relayout() {
    const int W = width(), H = height();
    if (BorrowAdaptiveLayout::useTabletListLayout(this, W)) {
        m_form = Form::sideBySide;
        // The summary column is fixed and the content takes what is left: with a column of 288 in
        // a width of 1000 it starts at 300 and is 700 wide.
        const int sw = KitMetrics::isExtraWide(W) ? 320 : 288;
        m_summaryScroll->setGeometry(0, 0, sw, H);
        m_content->setGeometry(sw + 12, 0, std::max(0, W - sw - 12), H);
        return;
    }
    m_form = Form::stacked;
    const int cap = stackedSummaryCap(H);
    // A summary with wrapping text must be measured at the real width. Otherwise the largest of
    // its hints and its minimum counts, so that a fixed minimum height is not overlooked.
    const int natural = m_summary->hasHeightForWidth()
                            ? m_summary->heightForWidth(W)
                            : std::max({m_summary->sizeHint().height(), m_summary->minimumSizeHint().height(),
                                        m_summary->minimumHeight()});
    // The summary takes its natural height up to the cap and scrolls beyond it. In a height of 500
    // a summary of 150 stays at 150 and the content starts at 162; one of 300 gets 190. The inner
    // max covers the -1 that QWidget reports when it has no height to offer.
    const int sh = std::min(cap, std::max(0, natural));
    m_summaryScroll->setGeometry(0, 0, W, sh);
    m_content->setGeometry(0, sh + 12, W, std::max(0, H - sh - 12));
}

// ---- StatisticDetailScaffold

StatisticDetailScaffold::StatisticDetailScaffold(StatisticDetailSplitView *body, QWidget *parent)
    : QWidget(parent), m_split(body) {
    auto *lay = new QVBoxLayout(this);
    m_body = new StatisticAdaptiveBody(body, KitMetrics::kExtraWideWidth);
    lay->addWidget(m_body);
    // The width is provisional before the first layout; resizeEvent() sets the margins again from
    // the real one.
    lay->setContentsMargins(StatisticAdaptiveLayout::pagePadding(width(), this));
}

void StatisticDetailScaffold::resizeEvent(QResizeEvent *e) {
    layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(e->size().width(), this));
    QWidget::resizeEvent(e);
}

// ---- StatisticMetricChip

StatisticMetricChip::StatisticMetricChip(const QString &label, const QString &value, std::optional<QColor> valueColor,
                                         std::optional<QColor> backgroundColor, bool compact, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value), m_valueColor(valueColor), m_background(backgroundColor),
      m_compact(compact) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // isBoxed() can change with the window while the chip itself is not resized. The callback
    // therefore renews the size hint as well as the picture.
    new WindowSizeFollower(this, [this] {
        updateGeometry();
        update();
    });
}

void StatisticMetricChip::setValue(const QString &value) {
    m_value = value;
    updateGeometry();
    update();
}

bool StatisticMetricChip::isBoxed() const { return m_compact || KitMetrics::isWide(this); }

// Must use the fonts, paddings and gaps of paintEvent() for both forms. The vertical policy is
// Fixed, so the height returned here is the one the chip gets in a layout. The extra 2 px of width
// make up for the fraction lost in the conversion to int: a compact chip with 60 px of text asks
// for 60 + 16 + 2 = 78.
QSize StatisticMetricChip::sizeHint() const {
    const double s = TextScaleScope::of(this);
    if (isBoxed()) {
        const QFont lf = KitMetrics::font(12 * s), vf = KitMetrics::font((m_compact ? 12 : 14) * s, 700);
        const int ph = m_compact ? 8 : 10, pv = m_compact ? 6 : 8;
        const int w = int(std::max(QFontMetricsF(lf).horizontalAdvance(m_label), QFontMetricsF(vf).horizontalAdvance(m_value))) + 2 * ph + 2;
        const int h = int(QFontMetricsF(lf).height() + (m_compact ? 3 : 4) + QFontMetricsF(vf).height()) + 2 * pv;
        return {w, h};
    }
    const QFont lf = KitMetrics::font(12 * s), vf = KitMetrics::font(13 * s, 800);
    const int w = int(std::max(QFontMetricsF(lf).horizontalAdvance(m_label), QFontMetricsF(vf).horizontalAdvance(m_value))) + 4 + 2;
    return {w, int(QFontMetricsF(lf).height() + 2 + QFontMetricsF(vf).height()) + 4};
}

void StatisticMetricChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    const bool boxed = isBoxed();
    // Values of the bare form; the boxed form replaces them below, together with the fonts.
    qreal ph = 2, pv = 2, gap = 2;
    QFont lf = KitMetrics::font(12 * s), vf = KitMetrics::font(13 * s, 800);
    if (boxed) {
        ph = m_compact ? 8 : 10;
        pv = m_compact ? 6 : 8;
        gap = m_compact ? 3 : 4;
        lf = KitMetrics::font(12 * s);
        vf = KitMetrics::font((m_compact ? 12 : 14) * s, 700);
        p.setPen(Qt::NoPen);
        p.setBrush(m_background.value_or(pal.softBackground));
        const qreal r = m_compact ? 10 : 12;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
    const qreal w = width() - 2 * ph;
    p.setFont(lf);
    p.setPen(pal.mutedText);
    const qreal lh = QFontMetricsF(lf).height();
    p.drawText(QRectF(ph, pv, w, lh), Qt::AlignLeft | Qt::AlignVCenter, elided(lf, m_label, w));
    // Twice the line width is passed, since the text may wrap. With w = 80 a value 150 wide keeps
    // its font size, while one 200 wide is scaled by 160 / 200.
    vf = fitFont(vf, m_value, w * 2);
    p.setFont(vf);
    // Boxed, the value reads on the box; bare, on whatever holds the chip (a card, the page).
    const QColor value = m_valueColor.value_or(pal.strongText);
    p.setPen(boxed ? KitInk::markInk(value, m_background.value_or(pal.softBackground), pal.surface) : KitInk::anywhere(value));
    p.drawText(QRectF(ph, pv + lh + gap, w, height() - pv * 2 - lh - gap), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
               m_value);
}

// ---- StatisticRecordCard

double StatisticRecordCard::textScale() { return std::clamp(FontScaleUtils::currentScale(), 0.8, 1.32); }

bool StatisticRecordCard::isNarrow(const QWidget *context) { return !KitMetrics::isWide(context); }

namespace {
// Fonts and badge edge shared by height(), detailsTop() and paint(), so that measuring and drawing
// start from the same sizes.
struct CardFonts {
    QFont title, subtitle, badge;
    qreal badgeSize;
};
CardFonts cardFonts(bool narrow) {
    const double s = StatisticRecordCard::textScale();
    // Only the narrow badge grows with the text scale, and it does not shrink: at 0.8 it stays 24,
    // at 1.32 it stops at 24 * 1.18 = 28.32. The wide badge is 28 at every scale.
    const double badgeFactor = narrow ? std::clamp(s, 1.0, 1.18) : 1.0;
    return {KitMetrics::font((narrow ? 14 : 15) * s, narrow ? 800 : 700), KitMetrics::font(12 * s),
            KitMetrics::font((narrow ? 11 : 12) * s, 700), (narrow ? 24 : 28) * badgeFactor};
}
QFont lineFont(const StatisticRecordCardLine &l) { return KitMetrics::font(l.px * StatisticRecordCard::textScale(), l.weight); }
}  // namespace

// The width is ignored because each text takes a single line, shortened or shrunk instead of
// wrapped. With a narrow card, a title 18 high, a subtitle of 15 and two details of 15, the block
// is 18 + 2 + 15 = 35, which beats the badge of 24; the details add 6 + 30, the padding 18 and the
// space below 7, in total 96.
qreal StatisticRecordCard::height(const StatisticRecordCardData &d, qreal, bool narrow) {
    const CardFonts f = cardFonts(narrow);
    const qreal pad = narrow ? 9 : 12;
    qreal block = QFontMetricsF(f.title).height();
    if (!d.subtitle.isEmpty()) block += (narrow ? 2 : 4) + QFontMetricsF(f.subtitle).height();
    // Measured with the unshrunk font. paint() may shrink the amount to its cap but does not
    // enlarge it, so the reserved height suffices.
    if (d.trailing) block = std::max(block, QFontMetricsF(lineFont(*d.trailing)).height());
    qreal content = std::max(block, f.badgeSize);
    if (!d.details.isEmpty()) {
        content += d.subtitle.isEmpty() ? (narrow ? 4 : 6) : (narrow ? 6 : 10);
        for (const auto &l : d.details) content += QFontMetricsF(lineFont(l)).height();
    }
    return content + 2 * pad + spaceBelow(narrow);
}

// Repeats the header part of height() but adds the gap even when there are no detail lines, for
// callers that paint their own body there. In the example at height() it gives 9 + 35 + 6 = 50,
// and 50 + 30 + 9 + 7 is again 96.
qreal StatisticRecordCard::detailsTop(const StatisticRecordCardData &d, bool narrow) {
    const CardFonts f = cardFonts(narrow);
    qreal block = QFontMetricsF(f.title).height();
    if (!d.subtitle.isEmpty()) block += (narrow ? 2 : 4) + QFontMetricsF(f.subtitle).height();
    if (d.trailing) block = std::max(block, QFontMetricsF(lineFont(*d.trailing)).height());
    return padding(narrow) + std::max(block, f.badgeSize) + (d.subtitle.isEmpty() ? (narrow ? 4 : 6) : (narrow ? 6 : 10));
}

void StatisticRecordCard::paint(QPainter *p, const QRectF &box, const StatisticRecordCardData &d, const QWidget *ctx,
                                bool narrow, bool hovered) {
    const EntityThemePalette pal = entityPalette(ctx);
    const CardFonts f = cardFonts(narrow);
    const qreal pad = narrow ? 9 : 12;
    const qreal radius = narrow ? 12 : 16;
    // The painter belongs to the caller and is used for further rows, so pens, fonts and hints are
    // put back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(pal.outline, 1));
    p->setBrush(narrow ? pal.surface : pal.softBackground);
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // The hover tint lies over the card's fill but under its text, and only cards that can be
    // tapped get it.
    if (hovered && d.tappable) {
        p->setPen(Qt::NoPen);
        p->setBrush(KitMetrics::withAlpha(pal.outline, 0.25));
        p->drawRoundedRect(box, radius, radius);
    }
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    const qreal titleH = QFontMetricsF(f.title).height();
    const qreal subH = d.subtitle.isEmpty() ? 0 : (narrow ? 2 : 4) + QFontMetricsF(f.subtitle).height();
    // The tallest of title block, badge and trailing amount, as in height(). Everything in the
    // header row is placed against it.
    const qreal lineH = std::max({titleH + subH, f.badgeSize, d.trailing ? QFontMetricsF(lineFont(*d.trailing)).height() : 0.0});
    // Badge.
    const qreal badgeY = d.showArrow ? inner.top() + (lineH - f.badgeSize) / 2 : inner.top();
    const QRectF badge(inner.left(), badgeY, f.badgeSize, f.badgeSize);
    if (narrow) {
        p->setPen(QPen(pal.outline, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->setPen(pal.mutedText);
    } else {
        // A tile of the theme's header tone, so that it sits in the card in dark as in light.
        p->setPen(Qt::NoPen);
        p->setBrush(pal.headerBackground);
        p->drawRoundedRect(badge, 10, 10);
        p->setPen(pal.bodyText);
    }
    p->setFont(f.badge);
    p->drawText(badge, Qt::AlignCenter, QString::number(d.index));
    // Arrow.
    qreal right = inner.right();
    if (d.showArrow) {
        const qreal a = narrow ? 12 : 14;
        const QPointF c(right - a / 2, inner.top() + lineH / 2);
        p->setPen(QPen(KitMetrics::withAlpha(pal.mutedText, 0.75), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPolyline(QPolygonF({c + QPointF(-a * 0.2, -a * 0.35), c + QPointF(a * 0.15, 0), c + QPointF(-a * 0.2, a * 0.35)}));
        right -= a + (narrow ? 4 : 8);
    }
    const qreal left = badge.right() + (narrow ? 7 : 10);
    // Trailing amount, scaled down to fit its cap.
    if (d.trailing) {
        const qreal cap = narrow ? 108 : 140;
        QFont tf = lineFont(*d.trailing);
        tf = fitFont(tf, d.trailing->text, cap);
        // One pixel of slack is added to the measured width. The cap still applies if the shrunk
        // font turns out wider than it.
        const qreal tw = std::min(cap, QFontMetricsF(tf).horizontalAdvance(d.trailing->text) + 1);
        p->setFont(tf);
        p->setPen(d.trailing->color.value_or(pal.strongText));
        const qreal ty = d.showArrow ? inner.top() + (lineH - QFontMetricsF(tf).height()) / 2 : inner.top();
        p->drawText(QRectF(right - tw, ty, tw, QFontMetricsF(tf).height()), Qt::AlignRight | Qt::AlignVCenter, d.trailing->text);
        right -= tw + (narrow ? 8 : 10);
    }
    const qreal blockY = d.showArrow ? inner.top() + (lineH - titleH - subH) / 2 : inner.top();
    p->setFont(f.title);
    p->setPen(pal.strongText);
    p->drawText(QRectF(left, blockY, right - left, titleH), Qt::AlignLeft | Qt::AlignVCenter, elided(f.title, d.title, right - left));
    if (!d.subtitle.isEmpty()) {
        // The subtitle is shrunk to the free width, where the title above is cut with an ellipsis.
        const QFont sf = fitFont(f.subtitle, d.subtitle, right - left);
        p->setFont(sf);
        p->setPen(pal.mutedText);
        p->drawText(QRectF(left, blockY + titleH + (narrow ? 2 : 4), right - left, QFontMetricsF(sf).height()),
                    Qt::AlignLeft | Qt::AlignVCenter, d.subtitle);
    }
    // Starts from the header row's full height, not from the last text drawn, so the details land
    // where detailsTop() says. They use the whole inner width and run under the badge too.
    qreal y = inner.top() + lineH;
    if (!d.details.isEmpty()) {
        y += d.subtitle.isEmpty() ? (narrow ? 4 : 6) : (narrow ? 6 : 10);
        for (const auto &l : d.details) {
            const QFont lf = lineFont(l);
            const qreal h = QFontMetricsF(lf).height();
            p->setFont(lf);
            p->setPen(l.color.value_or(pal.bodyText));
            p->drawText(QRectF(inner.left(), y, inner.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                        elided(lf, l.text, inner.width()));
            y += h;
        }
    }
    p->restore();
}

// ---- StatisticDetailMetaTile

StatisticDetailMetaTile::StatisticDetailMetaTile(IconPainter icon, const QString &label, const QString &value,
                                                 QColor color, QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_label(label), m_value(value), m_color(color) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and a value that wraps to two
    // lines would get no extra height.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// The dash also means that the wrapping code is not handed an empty text; paintEvent() takes the
// last of the wrapped lines and needs at least one.
QString StatisticDetailMetaTile::shownValue() const { return m_value.isEmpty() ? QStringLiteral("-") : m_value; }

QSize StatisticDetailMetaTile::sizeHint() const { return {200, heightForWidth(200)}; }

// Text width is the tile less two insets of 12, the 36 badge and a gap of 10, so 200 leaves 130,
// the same as in paintEvent(). The lower limit of 10 keeps the wrap width positive in a very small
// tile. A label 15 high and two value lines of 16 make 15 + 4 + 32 = 51, plus 24 is 75; short
// values end at 60, set by the badge.
int StatisticDetailMetaTile::heightForWidth(int w) const {
    const double s = TextScaleScope::of(this);
    const QFont lf = KitMetrics::font(12 * s), vf = KitMetrics::font(13 * s, 700);
    const qreal textW = std::max(10, w - 24 - 36 - 10);
    const qreal valueH = kitWrapLines(shownValue(), vf, textW, 2).size() * QFontMetricsF(vf).height();
    return int(std::ceil(std::max<qreal>(36, QFontMetricsF(lf).height() + 4 + valueH) + 24));
}

void StatisticDetailMetaTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QRectF badge(12, (height() - 36) / 2.0, 36, 36);
    p.setPen(Qt::NoPen);
    const QColor tint = KitMetrics::withAlpha(m_color, 0.12);
    p.setBrush(tint);
    p.drawRoundedRect(badge, 12, 12);
    // An empty painter is allowed and leaves just the tinted badge; calling an empty std::function
    // would throw.
    if (m_icon)
        m_icon(&p, QRectF(badge.center().x() - 9, badge.center().y() - 9, 18, 18), KitInk::iconInk(m_color, tint, pal.softBackground));
    const QFont lf = KitMetrics::font(12 * s), vf = KitMetrics::font(13 * s, 700);
    const qreal x = badge.right() + 10, w = width() - 12 - x;
    const qreal lh = QFontMetricsF(lf).height();
    // At most two lines, broken by the kit's rule; the second ends in an ellipsis when the text
    // runs longer.
    QStringList lines = kitWrapLines(shownValue(), vf, w, 2);
    lines.last() = elided(vf, lines.last(), w);
    const qreal vh = lines.size() * QFontMetricsF(vf).height();
    // Label, gap and value are centred as one block, using the number of lines really produced, so
    // a single-line value stays level with the badge.
    qreal y = (height() - lh - 4 - vh) / 2;
    p.setFont(lf);
    p.setPen(pal.mutedText);
    p.drawText(QRectF(x, y, w, lh), Qt::AlignLeft | Qt::AlignVCenter, elided(lf, m_label, w));
    y += lh + 4;
    p.setFont(vf);
    p.setPen(pal.strongText);
    // The lines are joined with line feeds and drawn without a wrap flag, so the breaks stay those
    // that heightForWidth() counted.
    p.drawText(QRectF(x, y, w, vh), Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
}
