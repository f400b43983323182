#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The lines `text` breaks into at `width` in `font`: each line break of the text starts a line; a
// line that must break breaks after a blank, "·", "/" or a comma, or before "「" or an opening
// bracket, when its part of the line has one; otherwise where the width ends (Han text has no
// blanks), never before closing punctuation.
// With `maxLines` above 0 the last line holds the whole rest (the painter elides it).
QStringList kitWrapLines(const QString &text, const QFont &font, qreal width, int maxLines = 0);

// A line (or a few lines) of text painted in a colour that is re-read on every paint, so it
// follows a theme switch. One line elides at the end; `scaleDown` shrinks the font to fit the
// width instead (never grows it).
class KitText : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor(const QWidget *)>;

    KitText(const QString &text, qreal px, int weight, ColorFn color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setPixelSize(qreal px);
    qreal pixelSize() const { return m_px; }
    void setWeight(int weight);
    void setColorFn(ColorFn color);
    void setAlignment(Qt::Alignment a);
    // Wrapped in as many lines as the width needs, cut with "…" after `lines`; 0: never cut.
    void setMaxLines(int lines);
    void setScaleDown(bool on);
    void setLetterSpacing(qreal px);
    void setLineHeight(qreal factor);
    // A fixed width of `width` at the current size that grows and shrinks with the pixel size, so
    // a label column holds as many characters at every text scale.
    void setScaledFixedWidth(qreal width);
    QColor currentColor() const { return m_color ? m_color(this) : QColor(Qt::black); }
    QFont currentFont() const;

    // Where its text is painted, in its own coordinates: as wide as its longest line, placed by
    // its alignment (a short title in a wide row takes only its start).
    QRect textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    qreal m_px;
    int m_weight;
    ColorFn m_color;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
    int m_maxLines = 1;
    bool m_scaleDown = false;
    qreal m_letterSpacing = 0;
    qreal m_lineHeight = 0;  // 0: the font's own
    qreal m_widthPerPx = 0;  // 0: the width is not tied to the size
};
