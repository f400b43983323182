#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "common/decimal.h"

class QVariantAnimation;

// A money amount whose digits roll from the previous value to the new one.
class AnimatedCounterText : public QWidget {
public:
    using ColorFn = std::function<QColor(const QWidget *)>;

    AnimatedCounterText(Decimal value, int durationMs, const QString &prefix = {}, qreal fontPx = 16,
                        int weight = 700, ColorFn color = {}, QWidget *parent = nullptr);

    void setValue(Decimal value);
    // The figure's size; the value and a roll under way stay.
    void setPixelSize(qreal px);
    Decimal value() const { return m_value; }
    QString fullText() const;
    int fractionDigits() const;
    bool isAnimating() const;

    // The platform's reduced-motion request: plain text, no rolling.
    static void setReducedMotion(bool on);
    static bool reducedMotion();

    // A rolling frame's figure, in the amounts' form (at rest the amount itself is written).
    static QString formatAmount(double v);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Decimal m_value;
    double m_from;
    double m_shown;
    int m_duration;
    QString m_prefix;
    qreal m_px;
    int m_weight;
    ColorFn m_color;
    QVariantAnimation *m_anim;
};
