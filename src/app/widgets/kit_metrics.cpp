/*
 * Sorts windows into size classes and builds fonts whose pixel size stops at kMinTextPx.
 * drawFitted asks font for the wanted size, has fitOneLine shrink or elide the text, then paints
 * the result. WindowSizeFollower filters the events of a widget and of the window around it, and
 * calls back when either asks for a new layout.
 */
#include "widgets/kit_metrics.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace KitMetrics {

QSize windowSize(const QWidget *w) {
    if (!w) return {};
    return w->window()->size();
}

bool isWide(const QWidget *w) { return isWide(windowSize(w).width()); }

bool isLandscapePhone(const QSize &s) {
    return s.width() > s.height() && !isTabletSize(s);
}

// 390x844 is a phone, 844x390 only a landscape phone, and 800x1200 neither. A square window below
// the tablet side counts as a phone, and so does one without a size.
bool isPhone(const QSize &s) {
    const bool zero = s.width() <= 0 && s.height() <= 0;
    return (zero || !isTabletSize(s)) && !isLandscapePhone(s);
}

FittedText fitOneLine(const QFont &base, const QString &text, qreal width) {
    FittedText out{base, text};
    // A font set in points reports no pixel size, so it is converted at 96 dpi: 12 pt gives 16 px.
    const qreal px = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF() * 96.0 / 72.0;
    const qreal need = QFontMetricsF(base).horizontalAdvance(text);
    if (need <= width || need <= 0) return out;
    const qreal floor = std::max(kMinTextPx, std::min(px, kMinFittedPx));
    // Truncated, so that rounding does not push the text past the width: 16 px needing 120 in a
    // width of 90 gives 12.
    const int fitted = int(px * std::max<qreal>(width, 0) / need);
    out.font.setPixelSize(std::max(int(std::ceil(floor)), fitted));
    // Measured again, because the floor may have won over the fitted size and advances need not
    // scale exactly with it.
    const QFontMetricsF fm(out.font);
    if (fm.horizontalAdvance(text) > width) out.text = fm.elidedText(text, Qt::ElideRight, std::max<qreal>(width, 0));
    return out;
}

void drawFitted(QPainter *p, const QRectF &r, const QString &text, qreal px, int weight, Qt::Alignment align) {
    const FittedText fit = fitOneLine(font(px, weight), text, r.width());
    p->setFont(fit.font);
    p->drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, fit.text);
}

int textPx(qreal px) { return std::max(int(kMinTextPx), qRound(px)); }

QFont font(qreal px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(textPx(px));
    QFont::Weight qw = QFont::Normal;
    if (weight >= 800) qw = QFont::ExtraBold;
    else if (weight >= 700) qw = QFont::Bold;
    else if (weight >= 600) qw = QFont::DemiBold;
    else if (weight >= 500) qw = QFont::Medium;
    f.setWeight(qw);
    return f;
}

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return c;
}

}  // namespace KitMetrics

WindowSizeFollower::WindowSizeFollower(QWidget *target, std::function<void()> onChange)
    : QObject(target), m_target(target), m_onChange(std::move(onChange)) {
    target->installEventFilter(this);
    rewatch();
}

void WindowSizeFollower::rewatch() {
    QWidget *win = m_target->window();
    if (win == m_window) return;
    // The target's own filter, installed by the constructor, must stay when the target is itself
    // the window. A destroyed window has already cleared the QPointer.
    if (m_window && m_window != m_target) m_window->removeEventFilter(this);
    m_window = win;
    if (m_window && m_window != m_target) m_window->installEventFilter(this);
}

bool WindowSizeFollower::eventFilter(QObject *watched, QEvent *event) {
    // Show also catches an ancestor that moved to another window, which sends the target no
    // ParentChange.
    if (watched == m_target && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        rewatch();
        if (m_onChange) m_onChange();
    } else if (event->type() == QEvent::Resize && watched == m_window) {
        if (m_onChange) m_onChange();
    }
    // The event is only observed; true would keep it from the watched widget.
    return false;
}
