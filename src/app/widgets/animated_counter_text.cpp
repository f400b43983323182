/*
 * Draws an amount that rolls digit by digit from the value on screen to a new one. setValue starts
 * an animation from 0 to 1, whose ticks move m_shown from m_from towards the target, and
 * paintEvent places the digit strips by it. At rest or with reduced motion the full text is drawn
 * plainly instead. The Decimal in m_value settles the number of places, the size hint and the
 * accessible name; the doubles only drive the movement.
 */
#include "widgets/animated_counter_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "util/money_text.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"

namespace {
// One switch shared by all counters. Changing it requests no repaint; paintEvent reads it the next
// time it runs.
bool g_reducedMotion = false;
}

void AnimatedCounterText::setReducedMotion(bool on) { g_reducedMotion = on; }
bool AnimatedCounterText::reducedMotion() { return g_reducedMotion; }

QString AnimatedCounterText::formatAmount(double v) {
    const Decimal cents = MoneyText::centsOf(v);
    return cents.isValid() ? MoneyText::plain(cents) : QStringLiteral("0");
}

AnimatedCounterText::AnimatedCounterText(Decimal value, int durationMs, const QString &prefix, qreal fontPx,
                                         int weight, ColorFn color, QWidget *parent)
    : QWidget(parent), m_value(value), m_from(value.toDouble()), m_shown(value.toDouble()), m_duration(durationMs),
      m_prefix(prefix),
      m_px(fontPx), m_weight(weight), m_color(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_anim = new QVariantAnimation(this);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Halfway through the duration OutCubic yields 0.875, so a roll from 10 to 20 then stands
        // at 18.75.
        m_shown = m_from + (m_value.toDouble() - m_from) * v.toDouble();
        update();
    });
    setAccessibleName(fullText());
}

void AnimatedCounterText::setValue(Decimal value) {
    if (value == m_value) return;
    // Starts from what is on screen and not from the old target, so a change in the middle of a
    // roll goes on without a jump.
    m_from = m_shown;
    m_value = value;
    setAccessibleName(fullText());
    updateGeometry();
    if (g_reducedMotion || m_duration <= 0) {
        m_shown = value.toDouble();
        update();
        return;
    }
    // start() does nothing on a running animation, so it is stopped first to begin again at 0.
    m_anim->stop();
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setDuration(m_duration);
    m_anim->start();
}

void AnimatedCounterText::setPixelSize(qreal px) {
    if (px == m_px) return;
    m_px = px;
    updateGeometry();
    update();
}

bool AnimatedCounterText::isAnimating() const { return m_anim->state() == QAbstractAnimation::Running; }

QString AnimatedCounterText::fullText() const { return m_prefix + MoneyText::plain(m_value); }

int AnimatedCounterText::fractionDigits() const {
    const QString s = MoneyText::plain(m_value);
    const int dot = int(s.indexOf(QLatin1Char('.')));
    // "12.5" has 4 characters and its point at 2, which gives 4 - 2 - 1 = 1 decimal.
    return dot < 0 ? 0 : std::clamp(int(s.size()) - dot - 1, 0, 2);
}

QSize AnimatedCounterText::sizeHint() const {
    const QFontMetricsF fm(KitMetrics::font(m_px, m_weight));
    qreal digit = 0;
    // Each character after the prefix, the point and the sign included, is given the width of the
    // widest digit. The hint thus depends on the number of characters and not on which digits they
    // are.
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    const QString t = fullText();
    return QSize(int(std::ceil(fm.horizontalAdvance(m_prefix) + digit * (t.size() - m_prefix.size()))) + 2,
                 int(std::ceil(m_px * 1.0 + 4)));
}

void AnimatedCounterText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = KitMetrics::font(m_px, m_weight);
    const QColor color = m_color ? m_color(this) : entityPalette(this).strongText;
    p.setPen(color);
    // Scale down, never up, to fit the width.
    const qreal need = sizeHint().width();
    // A need of 120 in a width of 90 gives 0.75, so a 20 px font comes down to 15 before textPx.
    qreal scale = need > width() && need > 0 ? width() / need : 1.0;
    f.setPixelSize(KitMetrics::textPx(std::floor(m_px * scale)));
    p.setFont(f);
    const QFontMetricsF fm(f);
    const qreal lineH = fm.height();
    const qreal y0 = (height() - lineH) / 2;

    if (g_reducedMotion || !isAnimating()) {
        p.setClipRect(rect());
        p.drawText(QRectF(0, y0, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, fullText());
        return;
    }
    // Each place rolls with the continuous value: the digit strip of place 10^k sits at v / 10^k.
    qreal digitW = 0;
    for (char c = '0'; c <= '9'; ++c) digitW = std::max(digitW, fm.horizontalAdvance(QLatin1Char(c)));
    const int frac = fractionDigits();
    const double shown = std::abs(m_shown);
    const QString target = MoneyText::plain(m_value.abs());
    // The places come from the target, not from the moving value: "1234.5" has its point at 4 and
    // gets four whole places, and a roll down to 99 draws two from its first frame.
    const int intDigits = std::max(1, int(target.indexOf(QLatin1Char('.')) < 0 ? target.size() : target.indexOf(QLatin1Char('.'))));
    qreal x = 0;
    p.setClipRect(QRectF(0, y0, width(), lineH));
    // The sign is the target's for the whole roll, while the digits follow the absolute value of
    // m_shown.
    QString lead = m_prefix + (m_value.isNegative() ? QStringLiteral("-") : QString());
    p.drawText(QRectF(x, y0, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, lead);
    x += fm.horizontalAdvance(lead);
    auto drawPlace = [&](int k) {
        // For 47.25 the ones place has pos 7.25: the 7 is drawn a quarter line up and the 8
        // follows one line below it, with the clip hiding what leaves the line. The tens place has
        // 4.725. After 9 the next digit wraps to 0.
        const double pos = std::fmod(shown / std::pow(10.0, k), 10.0);
        const int d0 = int(std::floor(pos)) % 10;
        const double t = pos - std::floor(pos);
        const qreal off = t * lineH;
        p.drawText(QRectF(x, y0 - off, digitW, lineH), Qt::AlignCenter, QString::number(d0));
        p.drawText(QRectF(x, y0 - off + lineH, digitW, lineH), Qt::AlignCenter, QString::number((d0 + 1) % 10));
        x += digitW;
    };
    // drawPlace moves x on by one digit width at each call, so the places must be drawn from the
    // highest to the lowest, with the point in between.
    for (int k = intDigits - 1; k >= 0; --k) drawPlace(k);
    if (frac > 0) {
        p.drawText(QRectF(x, y0, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("."));
        x += fm.horizontalAdvance(QLatin1Char('.'));
        for (int k = -1; k >= -frac; --k) drawPlace(k);
    }
}
