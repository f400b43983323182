#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QPainter;
class QRectF;
class QWidget;

// Window-size classes and small drawing helpers shared by the kit's controls.
namespace KitMetrics {

// Window breakpoints, in logical pixels: every layout switch of the app uses these.
constexpr int kWideWidth = 760;           // side rail, tablet bodies, wider dialogs
constexpr int kExtraWideWidth = 1180;     // wide rail, widest dashboard
constexpr int kTabletShortestSide = 600;  // a tablet by its shortest side

constexpr bool isWide(int windowWidth) { return windowWidth >= kWideWidth; }
constexpr bool isExtraWide(int windowWidth) { return windowWidth >= kExtraWideWidth; }
constexpr bool isTabletSize(const QSize &window) {
    return (window.width() < window.height() ? window.width() : window.height()) >= kTabletShortestSide;
}

// Logical size of the window that holds `w`; an empty size when there is no widget.
QSize windowSize(const QWidget *w);
// The window that holds `w` is at least kWideWidth wide.
bool isWide(const QWidget *w);
// Wider than high with the shortest side below kTabletShortestSide.
bool isLandscapePhone(const QSize &window);
// Empty size or shortest side below kTabletShortestSide, and not a landscape phone.
bool isPhone(const QSize &window);

// The smallest text drawn anywhere (badges included): sizes scaled below it, by a narrow window's
// text scale or the smallest font option, stop here.
constexpr qreal kMinTextPx = 11;
// `px` rounded to whole pixels, never below kMinTextPx: the size a hand-made font takes.
int textPx(qreal px);
// A font of `px` logical pixels (at least kMinTextPx) and a CSS-like weight (400, 500, 600, 700,
// 800); the kit's texts are sized in pixels, so the user's text scale does not reach them unless a
// caller applies it.
QFont font(qreal px, int weight = 400);
QColor withAlpha(QColor c, qreal alpha);
// Text scaled down to fit stays legible: it shrinks to this size at the least (or its own size, when
// that is smaller, but never under kMinTextPx) and is elided with "…" beyond.
constexpr qreal kMinFittedPx = 12;
struct FittedText {
    QFont font;
    QString text;  // elided when even the smallest size does not fit
};
// `font` shrunk so that `text` fits `width` on one line (never grown), then elided.
FittedText fitOneLine(const QFont &font, const QString &text, qreal width);
// One line of `text` in `r`, vertically centred, its font of `px` shrunk to fit (never grown).
void drawFitted(QPainter *p, const QRectF &r, const QString &text, qreal px, int weight, Qt::Alignment align);

}  // namespace KitMetrics

// Calls `onChange` whenever the window that holds `target` is resized or `target` moves into
// another window; controls whose sizes follow the window use it to re-lay themselves out.
class WindowSizeFollower : public QObject {
public:
    WindowSizeFollower(QWidget *target, std::function<void()> onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rewatch();
    QWidget *m_target;
    QPointer<QWidget> m_window;
    std::function<void()> m_onChange;
};
