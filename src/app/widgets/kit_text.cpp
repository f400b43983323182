#include "widgets/kit_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "widgets/kit_metrics.h"

KitText::KitText(const QString &text, qreal px, int weight, ColorFn color, QWidget *parent)
    : QWidget(parent), m_text(text), m_px(px), m_weight(weight), m_color(std::move(color)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KitText::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    updateGeometry();
    update();
}

void KitText::setPixelSize(qreal px) {
    m_px = px;
    updateGeometry();
    update();
}

void KitText::setWeight(int weight) {
    m_weight = weight;
    updateGeometry();
    update();
}

void KitText::setColorFn(ColorFn color) {
    m_color = std::move(color);
    update();
}

void KitText::setAlignment(Qt::Alignment a) {
    m_align = a;
    update();
}

void KitText::setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    if (m_maxLines > 1) {
        // A fixed height would hold the text to its one-line size hint whatever its width asks.
        QSizePolicy p = sizePolicy();
        p.setHeightForWidth(true);
        if (p.verticalPolicy() == QSizePolicy::Fixed)
            p.setVerticalPolicy(QSizePolicy::Preferred);
        setSizePolicy(p);
    }
    updateGeometry();
}

void KitText::setScaleDown(bool on) {
    m_scaleDown = on;
    update();
}

void KitText::setLetterSpacing(qreal px) {
    m_letterSpacing = px;
    updateGeometry();
}

void KitText::setLineHeight(qreal factor) {
    m_lineHeight = factor;
    updateGeometry();
}

QFont KitText::currentFont() const {
    QFont f = KitMetrics::font(m_px, m_weight);
    if (m_letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return f;
}

static qreal lineStep(const QFontMetricsF &fm, qreal px, qreal factor) {
    return factor > 0 ? std::ceil(px * factor) : std::ceil(fm.height());
}

QSize KitText::sizeHint() const {
    const QFontMetricsF fm(currentFont());
    const qreal line = lineStep(fm, m_px, m_lineHeight);
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 1, int(line));
}

QSize KitText::minimumSizeHint() const {
    const QSize s = sizeHint();
    return QSize(m_scaleDown || m_maxLines > 1 ? 0 : std::min(s.width(), 24), s.height());
}

// The lines `text` breaks into at `width`, as it is painted (words, else anywhere: CJK text
// has no spaces to break at).
static QStringList wrappedLines(const QString &text, const QFont &font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

int KitText::heightForWidth(int w) const {
    const QFont f = currentFont();
    const QFontMetricsF fm(f);
    const qreal line = lineStep(fm, m_px, m_lineHeight);
    const int lines = std::clamp(int(wrappedLines(m_text, f, w).size()), 1, m_maxLines);
    return int(line * lines);
}

void KitText::paintEvent(QPaintEvent *) {
    if (m_text.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = currentFont();
    QFontMetricsF fm(f);
    if (m_scaleDown) {
        const qreal need = fm.horizontalAdvance(m_text);
        if (need > width() && need > 0) {
            f.setPixelSize(std::max(1, int(m_px * width() / need)));
            fm = QFontMetricsF(f);
        }
    }
    p.setFont(f);
    p.setPen(currentColor());
    if (m_maxLines == 1) {
        const QString shown = fm.elidedText(m_text, Qt::ElideRight, width());
        p.drawText(rect(), int(m_align) | Qt::TextSingleLine, shown);
        return;
    }
    // Word-wrapped, cut after m_maxLines with an ellipsis on the last line.
    QStringList lines = wrappedLines(m_text, f, width());
    if (lines.size() > m_maxLines) {
        const QString last = m_text.mid(m_text.indexOf(lines[m_maxLines - 1]));
        lines = lines.mid(0, m_maxLines);
        lines.last() = fm.elidedText(last, Qt::ElideRight, width());
    }
    const qreal step = lineStep(fm, m_px, m_lineHeight);
    qreal y = 0;
    for (const QString &l : lines) {
        p.drawText(QRectF(0, y, width(), step), int(m_align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, l);
        y += step;
    }
}
