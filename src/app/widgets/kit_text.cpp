/*
 * Wraps, measures and paints the text of a widget. kitWrapLines splits a text at its hard breaks
 * and hands each paragraph to wrapParagraph, which cuts it to the width. heightForWidth, textRect
 * and paintEvent all go through that same wrapping and through lineStep, so a change to either
 * shifts the layout and the painting together. textRect repeats the font and eliding choices of
 * paintEvent and must be kept in step with it.
 */
#include "widgets/kit_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "widgets/kit_metrics.h"

KitText::KitText(const QString &text, qreal px, int weight, ColorFn color, QWidget *parent)
    : QWidget(parent), m_text(text), m_px(std::max(px, KitMetrics::kMinTextPx)), m_weight(weight), m_color(std::move(color)) {
    // Clicks pass through to the widget underneath, so a label does not block the row or button it
    // lies on.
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
    m_px = std::max(px, KitMetrics::kMinTextPx);
    if (m_widthPerPx > 0) setFixedWidth(int(std::ceil(m_widthPerPx * px)));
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
    // With the largest int for "never cut", the clamp in heightForWidth and the tests against 1
    // need no special case.
    m_maxLines = lines <= 0 ? std::numeric_limits<int>::max() : lines;
    if (m_maxLines > 1) {
        // A fixed height would hold the text to its one-line size hint whatever its width asks.
        QSizePolicy p = sizePolicy();
        // Layouts ask heightForWidth only when the size policy carries this flag.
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

void KitText::setScaledFixedWidth(qreal width) {
    // Kept as a ratio for setPixelSize: 84 wide at 14 px is 6 per pixel, so 16 px gives a width of
    // 96.
    m_widthPerPx = m_px > 0 ? width / m_px : 0;
    setFixedWidth(int(std::ceil(width)));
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

// The distance from one line to the next, in whole pixels: 13 px with a factor of 1.5 gives 20.
// Without a factor the font's own height counts.
static qreal lineStep(const QFontMetricsF &fm, qreal px, qreal factor) {
    return factor > 0 ? std::ceil(px * factor) : std::ceil(fm.height());
}

QSize KitText::sizeHint() const {
    const QFontMetricsF fm(currentFont());
    const qreal line = lineStep(fm, m_px, m_lineHeight);
    // The spare pixel keeps rounding from eliding a text that is given exactly its hint.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 1, int(line));
}

QSize KitText::minimumSizeHint() const {
    const QSize s = sizeHint();
    // Text that can shrink or wrap may be squeezed to any width; a plain line keeps up to 24
    // pixels.
    return QSize(m_scaleDown || m_maxLines > 1 ? 0 : std::min(s.width(), 24), s.height());
}

namespace {

bool breaksAfter(QChar c) {
    return c.isSpace() || c == QChar(0x00B7) || c == QLatin1Char('/') || c == QChar(0xFF0C) || c == QChar(0x3001) ||
           c == QLatin1Char(',');
}

bool breaksBefore(QChar c) {
    return c == QChar(0x300C) || c == QChar(0xFF08) || c == QLatin1Char('(') || c == QChar(0x300E);
}

// Closing marks stay with the character before them.
bool neverStartsLine(QChar c) {
    static const QString marks = QStringLiteral("，。、；：？！）」』》”’,.;:?!)");
    return marks.contains(c);
}

// One paragraph (no hard break inside) into `lines`; with `budget` above 0 it takes at most that
// many, the last one holding the rest.
void wrapParagraph(const QString &paragraph, const QFontMetricsF &fm, qreal width, int budget, QStringList &lines) {
    QString rest = paragraph;
    int taken = 0;
    while (!rest.isEmpty()) {
        // On the last line of the budget the rest is taken whole, however wide; the callers elide
        // it.
        if (fm.horizontalAdvance(rest) <= width || (budget > 0 && taken == budget - 1)) {
            lines << rest;
            return;
        }
        // The longest start that fits; its advance grows with its length, so the range is halved
        // (a character at a time measured a long note's every start).
        qsizetype fit = 0;
        // Throughout, the first `fit` characters fit and the first `over` do not; the check above
        // has shown that the whole rest is too wide. The search ends when the two are neighbours.
        for (qsizetype over = rest.size(); over - fit > 1;) {
            const qsizetype mid = fit + (over - fit) / 2;
            if (fm.horizontalAdvance(rest.left(mid)) <= width)
                fit = mid;
            else
                over = mid;
        }
        // A cut here would part a surrogate pair, so its first half moves to the next line.
        if (fit > 0 && fit < rest.size() && rest.at(fit - 1).isHighSurrogate()) --fit;
        // At least one character is taken even when none fits, or the loop would never end at a
        // width of 0.
        fit = std::max<qsizetype>(1, fit);
        // A separator in the line's last two thirds; one nearer its start would leave a stub.
        qsizetype cut = -1;
        // Runs backwards, so the last separator wins: with 12 characters fitting, cuts from 12
        // down to 5 are tried.
        for (qsizetype i = fit; i > fit / 3 && cut < 0; --i) {
            if (breaksAfter(rest.at(i - 1)) || (i < rest.size() && breaksBefore(rest.at(i))))
                cut = i;
        }
        if (cut <= 0) {
            // No separator was found. If 10 characters fit and the eleventh is a full stop, the
            // cut moves back to 9, so the stop takes the character before it along.
            cut = fit;
            while (cut > 1 && cut < rest.size() && neverStartsLine(rest.at(cut))) --cut;
        }
        QString line = rest.left(cut);
        while (line.size() > 1 && line.back().isSpace()) line.chop(1);
        lines << line;
        ++taken;
        // Blanks around the cut belong to neither line, so the next one does not start indented.
        rest = rest.mid(cut);
        while (!rest.isEmpty() && rest.front().isSpace()) rest.remove(0, 1);
    }
    if (taken == 0)
        lines << QString();  // an empty paragraph is a blank line
}

}  // namespace

// An empty text gives an empty list, so a caller must check before taking the last line.
QStringList kitWrapLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    const QFontMetricsF fm(font);
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // Dropping carriage returns makes a CRLF pair count as one break.
    QStringList paragraphs = QString(text).remove(u'\r').split(u'\n');
    // Trailing breaks add no height, but a text of nothing but breaks still keeps one blank line.
    while (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // Passes on the lines still left: with 3 allowed and 2 used, the budget is 1. The break
        // below leaves before it could reach 0, which would mean no limit.
        wrapParagraph(paragraphs[i], fm, width, maxLines > 0 ? maxLines - int(lines.size()) : 0, lines);
        if (maxLines > 0 && lines.size() >= maxLines && i + 1 < paragraphs.size()) {
            // The last line allowed holds the rest, its breaks as blanks (the painter elides it).
            lines.last() += u' ' + paragraphs.mid(i + 1).join(u' ');
            break;
        }
    }
    return lines;
}

static QStringList wrappedLines(const QString &text, const QFont &font, qreal width) {
    return kitWrapLines(text, font, width);
}

int KitText::heightForWidth(int w) const {
    const QFont f = currentFont();
    const QFontMetricsF fm(f);
    const qreal line = lineStep(fm, m_px, m_lineHeight);
    // Wrapped without a limit and then clamped: 5 lines with 3 allowed and a step of 20 give 60.
    // An empty text still takes one line's height.
    const int lines = std::clamp(int(wrappedLines(m_text, f, w).size()), 1, m_maxLines);
    return int(line * lines);
}

QRect KitText::textRect() const {
    if (m_text.isEmpty()) return {};
    QFont f = currentFont();
    if (m_scaleDown) f = KitMetrics::fitOneLine(f, m_text, width()).font;
    const QFontMetricsF fm(f);
    qreal w = 0;
    int lines = 1;
    if (m_maxLines == 1) {
        w = fm.horizontalAdvance(fm.elidedText(m_text, Qt::ElideRight, width()));
    } else {
        const QStringList all = kitWrapLines(m_text, f, width(), m_maxLines);
        // The last line may hold the whole rest, so the width is taken from the text as it is
        // elided for painting.
        for (const QString &l : all) w = std::max(w, fm.horizontalAdvance(fm.elidedText(l, Qt::ElideRight, width())));
        lines = int(all.size());
    }
    const int tw = std::min(width(), int(std::ceil(w)) + 1);
    const int x = m_align & Qt::AlignRight ? width() - tw : m_align & Qt::AlignHCenter ? (width() - tw) / 2 : 0;
    // A single line is aligned within the full height, while wrapped lines are stacked from the
    // top.
    const int h = m_maxLines == 1 ? height() : std::min(height(), int(std::ceil(lineStep(fm, m_px, m_lineHeight) * lines)));
    return QRect(x, 0, tw, h);
}

void KitText::paintEvent(QPaintEvent *) {
    // Besides saving work, this guarantees that the wrapped list below has a last line to elide.
    if (m_text.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = currentFont();
    if (m_scaleDown) f = KitMetrics::fitOneLine(f, m_text, width()).font;
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(currentColor());
    if (m_maxLines == 1) {
        const QString shown = fm.elidedText(m_text, Qt::ElideRight, width());
        p.drawText(rect(), int(m_align) | Qt::TextSingleLine, shown);
        return;
    }
    // Wrapped, cut after m_maxLines with an ellipsis on the last line.
    QStringList lines = kitWrapLines(m_text, f, width(), m_maxLines);
    lines.last() = fm.elidedText(lines.last(), Qt::ElideRight, width());
    const qreal step = lineStep(fm, m_px, m_lineHeight);
    qreal y = 0;
    for (const QString &l : lines) {
        // Each line is centred vertically in its own step, so only the horizontal part of the
        // alignment is used.
        p.drawText(QRectF(0, y, width(), step), int(m_align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, l);
        y += step;
    }
}
