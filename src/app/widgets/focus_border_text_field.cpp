/*
 * Paints a label, a value box and a chevron by hand and turns a click or an activating key into a
 * call of the tap callback. Measurements start from the window's width: labelBoxWidth() builds on
 * isNarrow(), and valueBoxRect() places the box after the label. The callback's owner hands a
 * picked value back through setValue(), as nothing here changes it otherwise.
 */
#include "widgets/focus_border_text_field.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"

FocusBorderTextField::FocusBorderTextField(Options options, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_o(std::move(options)), m_onTap(std::move(onTap)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fonts, paddings and the hinted height hang on the window's width, which can change while the
    // field keeps its own size, so the layout is told as well as the painting.
    new WindowSizeFollower(this, [this] {
        updateGeometry();
        update();
    });
}

void FocusBorderTextField::setValue(const QString &value) {
    m_value = value;
    update();
}

// The label and its column feed both size hints, so the layout is told; setValue() can skip that,
// as no hint looks at the value.
void FocusBorderTextField::setOptions(Options options) {
    m_o = std::move(options);
    updateGeometry();
    update();
}

bool FocusBorderTextField::isNarrow() const { return KitMetrics::windowSize(this).width() < 430; }

bool FocusBorderTextField::usesPlainDateText() const {
    static const QStringList dateLabels = {QStringLiteral("卖货日期"), QStringLiteral("买货日期"), QStringLiteral("日期")};
    return dateLabels.contains(m_o.label) && KitMetrics::windowSize(this).width() < 720;
}

static QFont labelFont(bool narrow) { return KitMetrics::font(narrow ? 12 : 13, 700); }

// A compact label gets exactly its text's width and ignores labelWidth. Otherwise a narrow window
// sets a floor: a labelWidth of 20 gives 32 there and 20 elsewhere.
qreal FocusBorderTextField::labelBoxWidth() const {
    if (m_o.compactLabel) return QFontMetricsF(labelFont(isNarrow())).horizontalAdvance(m_o.label);
    return isNarrow() ? std::max<qreal>(32, m_o.labelWidth) : m_o.labelWidth;
}

QRectF FocusBorderTextField::valueBoxRect() const {
    const bool narrow = isNarrow();
    const qreal pad = narrow ? 0 : 2;
    const qreal gap = (narrow || m_o.compactLabel) ? 4 : 6;
    // With a 64 px label column in a wide window x is 2 + 64 + 6 = 72, so a field 300 wide leaves
    // 226 for the box. The width stops at zero when the label takes up the whole field.
    const qreal x = pad + labelBoxWidth() + gap;
    return QRectF(x, pad, std::max<qreal>(0, width() - pad - x), height() - 2 * pad);
}

QSize FocusBorderTextField::sizeHint() const {
    const bool narrow = isNarrow();
    return QSize(int(labelBoxWidth()) + 160, narrow ? 36 : 44 + 4);
}

QSize FocusBorderTextField::minimumSizeHint() const { return QSize(int(labelBoxWidth()) + 48, sizeHint().height()); }

void FocusBorderTextField::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const bool narrow = isNarrow();
    const bool dark = entityIsDark(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Label, scaled down to fit its box unless it is compact.
    const qreal pad = narrow ? 0 : 2;
    QFont lf = labelFont(narrow);
    const qreal boxW = labelBoxWidth();
    if (!m_o.compactLabel) lf = KitMetrics::fitOneLine(lf, m_o.label, boxW).font;
    p.setFont(lf);
    p.setPen(pal.bodyText);
    Qt::Alignment h = Qt::AlignLeft;
    if (m_o.labelAlign & Qt::AlignHCenter) h = Qt::AlignHCenter;
    else if (m_o.labelAlign & (Qt::AlignRight | Qt::AlignJustify)) h = Qt::AlignRight;
    p.drawText(QRectF(pad, 0, boxW, height()), int(h | Qt::AlignVCenter) | Qt::TextSingleLine, m_o.label);

    // Value box.
    const QRectF box = valueBoxRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, pal.softBackground);
    p.setPen(QPen(KitMetrics::withAlpha(pal.outline, dark ? 0.9 : 0.7), hasFocus() ? 1.5 : 1));
    p.drawPath(path);

    const qreal hp = narrow ? 5 : 8;
    const qreal chevron = narrow ? 18 : 20;
    // Takes off both paddings, the chevron's column and 2 px between: a 225 px outline in a wide
    // window leaves 225 - 16 - 2 - 20 = 187 for text.
    const QRectF valueArea(box.left() + hp, box.top(), box.width() - 2 * hp - 2 - chevron, box.height());
    const bool empty = m_value.isEmpty();
    QFont vf;
    if (usesPlainDateText()) vf = KitMetrics::font(empty ? (narrow ? 12 : 13) : (narrow ? 12 : 13), 600);
    else vf = empty ? KitMetrics::font(narrow ? 12 : 14, 400) : KitMetrics::font(m_o.fontSize - (narrow ? 0.5 : 0), 600);
    QFontMetricsF vfm(vf);
    QString shown = empty ? m_o.hintText : m_value;
    if (usesPlainDateText()) {
        const KitMetrics::FittedText fit = KitMetrics::fitOneLine(vf, shown, valueArea.width());
        vf = fit.font;
        shown = fit.text;
        // elidedText() below must measure with the fitted font; the old metrics could cut text
        // that now fits.
        vfm = QFontMetricsF(vf);
    }
    p.setFont(vf);
    p.setPen(empty ? pal.mutedText : pal.strongText);
    p.drawText(valueArea.translated(0, m_o.valueOffsetY), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               vfm.elidedText(shown, Qt::ElideRight, valueArea.width()));

    // Chevron right.
    const QPointF c(box.right() - hp - chevron / 2, box.center().y());
    p.setPen(QPen(pal.mutedText, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal a = chevron * 0.18;
    QPainterPath ch;
    ch.moveTo(c + QPointF(-a * 0.6, -a * 1.4));
    ch.lineTo(c + QPointF(a * 0.8, 0));
    ch.lineTo(c + QPointF(-a * 0.6, a * 1.4));
    p.drawPath(ch);
}

void FocusBorderTextField::mouseReleaseEvent(QMouseEvent *e) {
    if (rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

void FocusBorderTextField::keyPressEvent(QKeyEvent *e) {
    // Without a callback these keys pass to the base class like the others, which leaves them for
    // the parent.
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}
