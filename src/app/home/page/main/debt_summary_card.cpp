/*
 * Draws the debt card and places its two live children, the counting figure and the eye button. A
 * single const computation turns a width into fonts, boxes and a total height; the size hints, the
 * child placement and the painting each run it afresh, so they agree as long as they ask with the
 * same width. New data and a change of the hidden state both end in a relayout and a repaint. The
 * counter shows the debt figure while amounts are visible, and the paint code draws the mask in
 * the same box while they are hidden. The hidden state is read from the store on construction and
 * written back only from the eye's tap.
 */
#include "home/page/main/debt_summary_card.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "common/mo_storage.h"
#include "widgets/kept_shadow_effect.h"
#include "widgets/text_scale_scope.h"
#include "util/money_text.h"
#include "widgets/animated_counter_text.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/load_asset_image.h"
#include "util/string_extension.h"

using KitMetrics::withAlpha;

namespace {

constexpr int kRadius = 24;
constexpr int kCounterMs = 860;

// DebtSummaryTheme: light texts on a green gradient; each kind of money keeps its colour.
const QColor kText = QColor(0xFF, 0xFF, 0xFF);
// Also handed to the eye's image in rebuildEye, so the icon and the secondary texts change
// together.
const QColor kSecondary = QColor(0xFF, 0xFF, 0xFF, 0xD0);
const QColor kDivider = QColor(0xFF, 0xFF, 0xFF, 0x2E);
// The card's green, darker than it was so that white and the pale figures read on it.
const QColor kGradientLight = QColor(0x2A, 0x71, 0x50);
const QColor kGradientDark = QColor(0x17, 0x4A, 0x33);
// The lighter circles over the card: one may lie under a figure at the gradient's lighter end.
const QColor kDecoration = QColor(255, 255, 255, 16);

// A figure is large and heavy, so it reads at 3:1 as an icon does: its colour where it does so on
// the lightest ground it may stand on (a circle over the lighter end), else the nearest tint of its
// hue that does.
QColor figureInk(const QColor &color) { return KitInk::iconInk(color, kDecoration, kGradientLight); }

// These three are worked out while the program's statics are set up, in the order they stand in
// this file. kDecoration and kGradientLight therefore have to stay above them, or figureInk would
// read colours not yet built.
const QColor kDebtRed = figureInk(QColor(0xFF, 0x80, 0x76));
const QColor kLoanBlue = figureInk(QColor(0xA8, 0xD4, 0xFF));
const QColor kPrepayOrange = figureInk(QColor(0xFF, 0xB7, 0x4D));

QFont fontOf(qreal px, int weight) {
    return KitMetrics::font(px, weight);
}

// Largest size not above `px` at which `text` fits `width`.
qreal fitSize(const QString &text, qreal px, int weight, qreal width) {
    // Text width grows about in proportion to the font size, so one measurement at full size is
    // enough and no search is needed.
    const qreal natural = QFontMetricsF(fontOf(px, weight)).horizontalAdvance(text);
    // An empty text measures 0 and would divide by zero below, so it keeps the asked size.
    if (natural <= width || natural <= 0)
        return px;
    // A text 400 wide at 40 px in a room of 300 gets 40 * 300 / 400 = 30 px. The floor of 6 keeps
    // the font valid when the room is 0; a text held at the floor may still be wider than its
    // room.
    return qMax<qreal>(6, px * width / natural);
}

// The tap target around the eye icon. It paints only a translucent disc while pressed; the icon is
// a child image that rebuildEye puts into its layout.
class EyeButton : public TapArea {
public:
    EyeButton(std::function<void()> onTap, QWidget *parent) : TapArea(std::move(onTap), parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (!isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

// One pass of the layout for a given width, returned by value and not kept between calls, so there
// is no cached copy to go stale when the data, the text scale or the hidden state changes.
struct DebtSummaryCard::Geometry {
    Metrics m;
    QFont greeting, title, count, label, metricCount, metricAmount;
    // Starts as the width class's size times the text scale and ends as the size at which the
    // figure fits beside the eye.
    qreal debtPx = 0;
    QRectF greetingRect;
    qreal divider1Y = 0;
    QRectF titleRow;
    QRectF amountRow;
    QRectF counter;
    QRectF eye;
    int eyeSize = 24;
    // Stays negative in the tablet body, and paintEvent takes that as "no second line".
    qreal divider2Y = -1;       // phone body
    // Stays a null line in the phone body, which paintEvent tests before drawing it.
    QLineF verticalDivider;     // tablet body
    QRectF metricsRow;
    int height = 0;
};

// Picks sizes by steps of width. The compact flag has its own limit at 520, apart from the steps
// at 360 and 460: a card 500 wide takes the 40 px figure and the side padding of 22, yet still the
// compact gaps and the small eye.
DebtSummaryCard::Metrics DebtSummaryCard::metricsFor(int w) {
    Metrics m{};
    m.compact = w < 520;
    m.tablet = KitMetrics::isWide(w);
    m.greeting = w < 360 ? 16 : (w < KitMetrics::kWideWidth ? 17 : 18);
    m.title = w < 360 ? 14 : (w < 460 ? 15 : (w < KitMetrics::kWideWidth ? 16 : 15));
    m.debtFigure = w < 360 ? 34 : (w < 460 ? 36 : (w < KitMetrics::kWideWidth ? 40 : (w < 980 ? 48 : 52)));
    m.base = w < 360 ? 12 : 13;
    if (w < 360) {
        m.sidePadding = 16;
        m.verticalPadding = 14;
    } else if (w < 460) {
        m.sidePadding = 18;
        m.verticalPadding = 18;
    } else if (w < KitMetrics::kWideWidth) {
        m.sidePadding = 22;
        m.verticalPadding = 18;
    } else {
        m.sidePadding = 20;
        m.verticalPadding = 16;
    }
    return m;
}

DebtSummaryCard::DebtSummaryCard(std::function<void()> onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent) {
    setObjectName(QStringLiteral("DebtSummaryCard"));
    setAccessibleName(QStringLiteral("累计欠款金额"));
    // The height is fixed by the content, and a layout asks heightForWidth only when the policy
    // carries the flag set below.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Read before the children are made, so the first icon and the counter's first visibility
    // already match the stored choice.
    _hideAmount = MoStorage::hideHomeDebtAmount();
    auto *shadow = new KeptShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0x1F, 0x5E, 0x40, 0x40));
    setGraphicsEffect(shadow);
    // Made once: the card lays itself out again inside Qt's catching up on a resize while it was
    // hidden, which holds off the updates of the card; a child made then would never paint.
    m_counter = new AnimatedCounterText(m_data.totalDebt, kCounterMs, QStringLiteral("¥"), 16, 800,
                                        [](const QWidget *) { return kDebtRed; }, this);
    m_counter->setObjectName(QStringLiteral("debtCounter"));
    // Presses on the figure go through to the card, so the number is part of the card's tap area.
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_eye = new EyeButton([this] { _toggleHideAmount(); }, this);
    m_eye->setObjectName(QStringLiteral("amountVisibilityButton"));
    new QHBoxLayout(m_eye);
    // The 6 px on each side make up the 12 that rebuildEye adds to the icon's size; change both
    // together.
    m_eye->layout()->setContentsMargins(6, 6, 6, 6);
    // The order matters from here: rebuildEye needs the button and its layout, and relayout needs
    // the button, its image and the counter.
    rebuildEye();
    relayout();
}

double DebtSummaryCard::scale() const {
    return TextScaleScope::of(this);
}

DebtSummaryCard::Metrics DebtSummaryCard::metrics() const {
    return metricsFor(width());
}

void DebtSummaryCard::setData(const DebtSummaryData &data) {
    // The page hands over the whole data on each state change. Equal data stops here, so the
    // counter is not given its value again and nothing is laid out.
    if (m_data == data)
        return;
    m_data = data;
    m_counter->setValue(data.totalDebt);
    // A longer amount may need a smaller font and moves the eye, so new data needs a new layout
    // and not just a repaint.
    relayout();
    update();
}

// The user's own choice: apply it, store it, then tell the listener. setAmountHidden has already
// flipped the member, so the two later steps pass on the new state.
void DebtSummaryCard::_toggleHideAmount() {
    setAmountHidden(!_hideAmount);
    MoStorage::setHideHomeDebtAmount(_hideAmount);  // skipped by the store while it is not open
    if (m_onHiddenChanged)
        m_onHiddenChanged(_hideAmount);
}

void DebtSummaryCard::setAmountHidden(bool hidden) {
    // Ends the round trip when the page's listener sets the state on this card again. This method
    // does not call the listener itself, so two cards can be kept alike without a loop.
    if (hidden == _hideAmount)
        return;
    _hideAmount = hidden;
    rebuildEye();
    relayout();
    update();
}

// The whole greeting as text. paintEvent puts its own together from the bare name, because it has
// to cut the name and still keep the ending.
QString DebtSummaryCard::greetingText() const {
    return StringExtension::isolated(m_data.name) + QStringLiteral("，您好");
}

QString DebtSummaryCard::debtAmountText() const {
    if (_hideAmount)
        return QString::fromUtf8(kHidden);
    return m_counter->fullText();
}

QString DebtSummaryCard::borrowAmountText() const {
    return _hideAmount ? QString::fromUtf8(kHidden) : QStringLiteral("￥") + MoneyText::plain(m_data.borrowAmount);
}

QString DebtSummaryCard::prepayAmountText() const {
    return _hideAmount ? QString::fromUtf8(kHidden) : QStringLiteral("￥") + MoneyText::plain(m_data.prepayAmount);
}

QString DebtSummaryCard::eyeImagePath() const {
    return m_eyeImage ? m_eyeImage->path() : QString();
}

// Replaces the icon for the present hidden state and width class. Its size rule must stay the same
// as the one for eyeSize in computeGeometry: relayout compares the two and would otherwise rebuild
// the icon on each pass.
void DebtSummaryCard::rebuildEye() {
    m_eye->setAccessibleName(_hideAmount ? QStringLiteral("显示金额") : QStringLiteral("隐藏金额"));
    const Metrics m = metrics();
    const int size = m.tablet ? 26 : (m.compact ? 22 : 24);
    // Deleting the old image also takes it out of the button's layout; on the first call the
    // pointer is null and nothing happens.
    delete m_eyeImage;
    m_eyeImage = new LoadAssetImage(_hideAmount ? QStringLiteral("amount_hide") : QStringLiteral("amount_show"), size,
                                    size, LoadAssetImage::Format::png, kSecondary, Qt::KeepAspectRatio, m_eye);
    m_eyeImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_eyeImage->setFixedSize(size, size);
    m_eye->layout()->addWidget(m_eyeImage);
    m_eye->setFixedSize(size + 12, size + 12);
    // A child made after its parent came on screen is not shown along with the parent, so it is
    // shown here.
    m_eyeImage->show();
}

// Works out the whole layout without touching the widget. The height is settled before the amount
// is fitted, so neither a long amount nor the mask changes the card's height; only the width and
// the fonts do.
DebtSummaryCard::Geometry DebtSummaryCard::computeGeometry(int w) const {
    Geometry g;
    g.m = metricsFor(w);
    const Metrics &m = g.m;
    const double s = scale();
    const qreal e = m.base;
    g.greeting = fontOf(m.greeting * s, 500);
    g.greeting.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    g.title = fontOf(m.title * s, 600);
    g.count = fontOf((e + 2) * s, 600);
    g.label = fontOf((e + 1.5) * s, 700);
    g.metricCount = fontOf((e + 1) * s, 500);
    // The smaller amounts follow the main figure's size: 0.72 * 40 + 3 = 31.8 px for a 40 px
    // figure, before the text scale.
    g.metricAmount = fontOf((0.72 * m.debtFigure + 3) * s, 800);
    g.debtPx = m.debtFigure * s;
    g.eyeSize = m.tablet ? 26 : (m.compact ? 22 : 24);
    const int eyeBox = g.eyeSize + 12;

    const qreal pad = m.sidePadding;
    // A width below the two paddings would give negative boxes, so the room stops at 0.
    const qreal inner = qMax<qreal>(0, w - 2 * pad);
    const qreal greetingH = QFontMetricsF(g.greeting).height();
    const qreal titleH = qMax(QFontMetricsF(g.title).height(), QFontMetricsF(g.count).height());
    // At text scale 1 the figure is at least as tall as the eye's box (34 against 34 on the
    // narrowest cards), so the box decides the row only when the texts are scaled down.
    const qreal amountH = qMax<qreal>(g.debtPx, eyeBox);
    const qreal metricsH = qMax(QFontMetricsF(g.label).height(), QFontMetricsF(g.metricCount).height()) + 4 +
                           QFontMetricsF(g.metricAmount).height();

    qreal y = m.verticalPadding;
    g.greetingRect = QRectF(pad, y, inner, greetingH);
    y += greetingH + (m.compact ? 14 : 16);
    g.divider1Y = y;
    y += 1;
    if (!m.tablet) {
        y += m.compact ? 14 : 18;
        g.titleRow = QRectF(pad, y, inner, titleH);
        y += titleH + (m.compact ? 12 : 18);
        g.amountRow = QRectF(pad, y, inner, amountH);
        y += amountH + (m.compact ? 14 : 16);
        g.divider2Y = y;
        y += 1 + (m.compact ? 12 : 14);
        g.metricsRow = QRectF(pad, y, inner, metricsH);
        y += metricsH;
    } else {
        y += 18;
        const qreal leftH = titleH + 16 + amountH;
        const qreal rowH = qMax(leftH, metricsH);
        // The divider takes 1 and a space of 22 on each side of it, 45 in all. At width 1000 the
        // inner width is 960, which leaves 915 to share 7 : 6, about 492.7 and 422.3. The metrics
        // then start 45 after the left part and end at 980, the right padding's edge.
        const qreal flexible = qMax<qreal>(0, inner - 44 - 1);
        const qreal leftW = flexible * 7 / 13;
        const qreal rightW = flexible - leftW;
        // The shorter of the two parts is centred in the row's height; the metrics get the same
        // treatment below.
        const qreal leftTop = y + (rowH - leftH) / 2;
        g.titleRow = QRectF(pad, leftTop, leftW, titleH);
        g.amountRow = QRectF(pad, leftTop + titleH + 16, leftW, amountH);
        // The middle of the 1 px line; paintEvent takes the half pixel off again to get its left
        // edge.
        const qreal dx = pad + leftW + 22 + 0.5;
        g.verticalDivider = QLineF(dx, y, dx, y + rowH);
        g.metricsRow = QRectF(pad + leftW + 45, y + (rowH - metricsH) / 2, rightW, metricsH);
        y += rowH;
    }
    y += m.verticalPadding;
    g.height = qCeil(y);

    const qreal gap = m.tablet ? 12 : 10;
    g.eye = QRectF(0, 0, eyeBox, eyeBox);
    const qreal counterRoom = qMax<qreal>(0, g.amountRow.width() - gap - eyeBox);
    // Measures the final total and not the number the counter is passing through, so the font and
    // the eye stay still while it counts.
    const QString shown = _hideAmount ? QString::fromUtf8(kHidden)
                                      : MoneyText::yuan(m_data.totalDebt);
    // At width 360 the row is 324 wide; less the gap of 10 and an eye box of 34 that leaves 280. A
    // total 350 wide at 36 px is therefore set at 28.8 px.
    g.debtPx = fitSize(shown, g.debtPx, 800, counterRoom);
    // Two spare pixels keep the last digit from being cut by rounding. The box is no wider than
    // the text needs, so the eye stands right after the amount.
    const qreal counterW = qMin(counterRoom, QFontMetricsF(fontOf(g.debtPx, 800)).horizontalAdvance(shown) + 2);
    // The box is 1.2 times the font size, centred on the row: at 40 px in a row of 40 it runs from
    // 4 above to 4 below.
    g.counter = QRectF(g.amountRow.left(), g.amountRow.top() + (amountH - g.debtPx) / 2 - g.debtPx * 0.1, counterW,
                       g.debtPx * 1.2);
    g.eye.moveTo(g.amountRow.left() + counterW + gap, g.amountRow.center().y() - eyeBox / 2.0);
    return g;
}

int DebtSummaryCard::heightForWidth(int w) const {
    return computeGeometry(w).height;
}

QSize DebtSummaryCard::sizeHint() const {
    // Before the first layout there may be no width, and 360 stands in for it.
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

QSize DebtSummaryCard::minimumSizeHint() const {
    return {200, heightForWidth(width() > 0 ? width() : 360)};
}

// Brings the children in line with the computed geometry. It runs after a change of size, font,
// data or hidden state, and does not repaint by itself.
void DebtSummaryCard::relayout() {
    const Geometry g = computeGeometry(width());
    // The icon changes size when a resize crosses a width class. rebuildEye does not come back
    // here, so this cannot recurse.
    if (m_eyeImage && m_eyeImage->width() != g.eyeSize)
        rebuildEye();
    m_eye->setGeometry(g.eye.toRect());
    m_counter->setPixelSize(qRound(g.debtPx));
    m_counter->setGeometry(g.counter.toRect());
    // While hidden, paintEvent writes the mask into the box the counter leaves free.
    m_counter->setVisible(!_hideAmount);
    // Asks the parent layout for a new height only when it differs. Once the layout has given that
    // height, the resize that follows finds them equal and the exchange ends.
    if (height() != g.height)
        updateGeometry();
}

void DebtSummaryCard::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void DebtSummaryCard::changeEvent(QEvent *e) {
    // The text scale arrives as a font change of the card.
    if (e->type() == QEvent::FontChange) {
        relayout();
        update();
    }
    QWidget::changeEvent(e);
}

void DebtSummaryCard::paintEvent(QPaintEvent *) {
    const Geometry g = computeGeometry(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Half a pixel inwards, so that the 1 px border lies wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    QLinearGradient bg(box.topLeft(), box.bottomRight());
    bg.setColorAt(0, kGradientLight);
    bg.setColorAt(1, kGradientDark);
    p.fillPath(shape, bg);
    p.save();
    // Both circles reach past the card: the upper one has its centre 30 from the right edge and a
    // radius of 110. The clip cuts them at the rounded corners, and the restore below lifts it
    // before the border is drawn.
    p.setClipPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(kDecoration);
    p.drawEllipse(QPointF(box.right() - 30, box.top() + 10), 110, 110);
    p.drawEllipse(QPointF(box.left() + 40, box.bottom() + 30), 80, 80);
    if (isDown())
        p.fillRect(box, QColor(255, 255, 255, 18));
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Greeting: the name is cut before "，您好".
    p.setFont(g.greeting);
    p.setPen(kSecondary);
    const QFontMetricsF gfm(g.greeting);
    const QString suffix = QStringLiteral("，您好");
    // The ending's width is taken off first, so a long name loses letters while the greeting stays
    // whole.
    const QString name = gfm.elidedText(m_data.name, Qt::ElideRight, g.greetingRect.width() - gfm.horizontalAdvance(suffix));
    p.drawText(g.greetingRect, Qt::AlignLeft | Qt::AlignVCenter, name + suffix);

    p.setPen(Qt::NoPen);
    p.setBrush(kDivider);
    p.drawRect(QRectF(g.m.sidePadding, g.divider1Y, width() - 2 * g.m.sidePadding, 1));
    if (g.divider2Y >= 0)
        p.drawRect(QRectF(g.m.sidePadding, g.divider2Y, width() - 2 * g.m.sidePadding, 1));
    if (!g.verticalDivider.isNull())
        p.drawRect(QRectF(g.verticalDivider.x1() - 0.5, g.verticalDivider.y1(), 1, g.verticalDivider.length()));

    // Title row: title and count on one baseline.
    const QFontMetricsF tfm(g.title), cfm(g.count);
    const QString countText = QStringLiteral("%1笔").arg(m_data.debtCount);
    // The larger ascent of the two fonts sets the baseline, so neither text rises above the row.
    const qreal baseline = g.titleRow.top() + qMax(tfm.ascent(), cfm.ascent());
    p.setFont(g.count);
    p.setPen(kSecondary);
    const qreal countW = cfm.horizontalAdvance(countText);
    p.drawText(QPointF(g.titleRow.right() - countW, baseline), countText);
    p.setFont(g.title);
    p.setPen(kText);
    p.drawText(QPointF(g.titleRow.left(), baseline),
               tfm.elidedText(QStringLiteral("累计欠款金额"), Qt::ElideRight, g.titleRow.width() - countW - 8));

    if (_hideAmount) {
        p.setFont(fontOf(g.debtPx, 800));
        p.setPen(kDebtRed);
        p.drawText(g.counter, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kHidden));
    }

    // Metrics: loans left, prepayments right.
    const qreal sideGap = g.m.compact ? 10 : 12;
    // In a row 324 wide with side gaps of 10 each half gets (324 - 20 - 1) / 2 = 151.5. The line
    // stands at 161.5, and the right half runs from 172.5 to 324.
    const qreal halfW = (g.metricsRow.width() - 2 * sideGap - 1) / 2;
    const QRectF left(g.metricsRow.left(), g.metricsRow.top(), halfW, g.metricsRow.height());
    const QRectF right(left.right() + 2 * sideGap + 1, g.metricsRow.top(), halfW, g.metricsRow.height());
    p.setPen(Qt::NoPen);
    p.setBrush(kDivider);
    p.drawRect(QRectF(left.right() + sideGap, g.metricsRow.top(), 1, g.metricsRow.height()));
    // Draws one half: label and count on the first line, the amount under them. The count is
    // measured first and shown whole; the label is cut to what is left, with 6 between them.
    const auto drawHalf = [&](const QRectF &r, const QString &label, qint64 count, const QString &amount,
                              const QColor &color) {
        const QFontMetricsF lfm(g.label), mfm(g.metricCount);
        const qreal lineH = qMax(lfm.height(), mfm.height());
        const QString c = QStringLiteral("%1笔").arg(count);
        p.setFont(g.metricCount);
        p.setPen(kSecondary);
        const qreal cw = mfm.horizontalAdvance(c);
        p.drawText(QRectF(r.right() - cw, r.top(), cw, lineH), Qt::AlignRight | Qt::AlignVCenter, c);
        p.setFont(g.label);
        p.setPen(kText);
        p.drawText(QRectF(r.left(), r.top(), r.width() - cw - 6, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                   lfm.elidedText(label, Qt::ElideRight, r.width() - cw - 6));
        // An amount is shrunk and not cut, as missing digits would make it read as another sum.
        const qreal px = fitSize(amount, g.metricAmount.pixelSize(), 800, r.width());
        p.setFont(fontOf(px, 800));
        p.setPen(color);
        p.drawText(QRectF(r.left(), r.top() + lineH + 4, r.width(), r.height() - lineH - 4),
                   Qt::AlignLeft | Qt::AlignVCenter, amount);
    };
    drawHalf(left, QStringLiteral("借款"), m_data.borrowCount, borrowAmountText(), kLoanBlue);
    drawHalf(right, QStringLiteral("预存"), m_data.prepayCount, prepayAmountText(), kPrepayOrange);
}
