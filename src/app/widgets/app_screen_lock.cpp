/*
 * Presents passcode pages as see-through routes over the navigator and decides whether an entered
 * code matches the stored one. showUnlock and showCreate fill a PasscodeScreen config; _push wraps
 * the screen in a ScreenLockRoute, hands it to the navigator's hook and calls enter(), which blurs
 * the page below and starts the slide. The caller then waits until complete() emits its signal,
 * either from the callback given to the navigator or from the route's destructor. One animated
 * value, m_progress, sets both the page's position and the darkness of the barrier.
 */
#include "widgets/app_screen_lock.h"

#include <QCryptographicHash>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/signal_wait.h"

namespace {

// Box blur over a quarter-size copy, three passes each way: close to a Gaussian of about 20 px.
QImage blurredCopy(const QImage &source) {
    if (source.isNull()) return {};
    const QSize full = source.size();
    // The lower bound of 1 keeps a very thin image from shrinking to nothing: a width of 3 would
    // give 0.
    QImage small = source.scaled(std::max(1, full.width() / 4), std::max(1, full.height() / 4), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A radius of 2 in the small copy reaches about 8 px to each side at full size.
    const int w = small.width(), h = small.height(), r = 2;
    QList<QRgb> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            // Gives pixel i along the current pass: a column of row l when horizontal, a row of
            // column l when vertical.
            auto at = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(small.scanLine(l))[i]
                                  : reinterpret_cast<QRgb *>(small.scanLine(i))[l];
            };
            // The line is copied first, because the averages are written in place and would
            // otherwise feed into their neighbours.
            for (int i = 0; i < n; ++i) line[i] = at(i);
            for (int i = 0; i < n; ++i) {
                int a = 0, rr = 0, g = 0, b = 0, c = 0;
                // The window is cut off at the borders and c counts what was really summed: pixel
                // 0 averages 3 pixels, an inner one 5. Dividing by a fixed 5 would darken the
                // edges.
                for (int k = std::max(0, i - r); k <= std::min(n - 1, i + r); ++k, ++c) {
                    const QRgb px = line[k];
                    a += qAlpha(px), rr += qRed(px), g += qGreen(px), b += qBlue(px);
                }
                at(i) = qRgba(rr / c, g / c, b / c, a / c);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    QImage out = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The sizes above are in device pixels; carrying the ratio over keeps the logical size on a
    // high-density screen.
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}

// Closes only this page: something pushed above it is left alone.
void closeIfTop(ScreenLockRoute *route) {
    if (route && KitHooks::routeHandlers().popIfTop) KitHooks::routeHandlers().popIfTop(route);
}

KitHooks::RoutePlace placeOf(QWidget *page) {
    const auto &place = KitHooks::routeHandlers().placeOf;
    return place ? place(page) : KitHooks::RoutePlace{};
}

// The route completes in its destructor too, which a queued wait would never hear.
QCoro::Task<> untilCompleted(QPointer<ScreenLockRoute> route) {
    SignalOrGone done(route.data(), &ScreenLockRoute::completed);
    co_await done;
}

}  // namespace

// ---- ScreenLockRoute

ScreenLockRoute::ScreenLockRoute(PasscodeScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen) {
    setObjectName(QStringLiteral("screenLockRoute"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The route now owns the screen, so deleting the route deletes the page with it.
    screen->setParent(this);
    m_enter = new QVariantAnimation(this);
    m_enter->setStartValue(0.0);
    m_enter->setEndValue(1.0);
    m_enter->setDuration(kEnterMsecs);
    m_enter->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_enter, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        layoutScreen();
        update();
    });
    layoutScreen();
}

ScreenLockRoute::~ScreenLockRoute() {
    // A navigator torn down without popping still releases whoever waits.
    complete();
}

// Reached from the navigator's callback as well as the destructor. The flag is set before anything
// else runs, so a second or nested call does nothing and the signal is emitted once.
void ScreenLockRoute::complete() {
    if (m_completed) return;
    m_completed = true;
    if (m_cover) m_cover->uncover(this);
    Q_EMIT completed();
}

// Has to follow the push, because the page below can be looked up only once the route has its
// place in the navigator.
void ScreenLockRoute::enter() {
    refreshBackdrop();
    setFocus(Qt::OtherFocusReason);
    m_enter->start();
    if (const auto &watch = KitHooks::routeHandlers().watchRoutes) watch(this, [this] { followCovering(); });
}

void ScreenLockRoute::followCovering() {
    // Covered by another route the page slides down the same way it came; uncovered, back up.
    const KitHooks::RoutePlace place = placeOf(this);
    const bool covered = place.inStack && !place.isTop;
    // Route changes that leave this page's own state as it was must not restart the slide.
    if (!place.inStack || covered == m_covered) return;
    m_covered = covered;
    // Started from a stop, an animation begins at the end its direction implies: backward runs the
    // progress from 1 to 0, forward from 0 to 1.
    m_enter->stop();
    m_enter->setDirection(covered ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    m_enter->start();
    if (!covered) setFocus(Qt::OtherFocusReason);
}

// Only the page moves; the route stays put, so its barrier covers the whole area throughout. At a
// height of 800 the page starts 1920 px down, is at 960 when the progress is 0.5 and ends at 0.
void ScreenLockRoute::layoutScreen() {
    const int dy = int(std::round((1.0 - m_progress) * kSlideHeights * height()));
    m_screen->setGeometry(0, dy, width(), height());
}

void ScreenLockRoute::refreshBackdrop() {
    // The route is see-through: what lies below is the previous page of the navigator.
    QWidget *below = placeOf(this).below;
    // The backdrop is a snapshot, so later changes in the page below do not show until this runs
    // again.
    m_screen->setBackdrop(below ? blurredCopy(below->grab().toImage()) : QImage());
}

void ScreenLockRoute::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The barrier darkens along with the slide: alpha 0.1 at half progress, 0.2 at the end.
    p.fillRect(rect(), KitMetrics::withAlpha(Qt::black, 0.2 * std::clamp(m_progress, 0.0, 1.0)));
}

void ScreenLockRoute::resizeEvent(QResizeEvent *) {
    layoutScreen();
    // Before the slide has begun no picture is needed, since enter() takes the first one itself.
    if (m_progress > 0) refreshBackdrop();
}

void ScreenLockRoute::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        e->ignore();  // the navigator's back action, which the unlock page refuses
        return;
    }
    m_screen->takeKey(e);
    e->accept();  // no key reaches the page below
}

// ---- AppScreenLock

const QRegularExpression &AppScreenLock::_pinPattern() {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4,6}$"));
    return re;
}

const QRegularExpression &AppScreenLock::_md5Pattern() {
    static const QRegularExpression re(QStringLiteral("^[a-fA-F0-9]{32}$"));
    return re;
}

bool AppScreenLock::hasLockPassword(const QString &stored) { return !stored.trimmed().isEmpty(); }

bool AppScreenLock::isValidLockPassword(const QString &text) { return _pinPattern().match(text.trimmed()).hasMatch(); }

// Gives the number of slots on the unlock page. A stored plain code such as 12345 gives 5; a
// digest does not tell the length of its code, so it gets 4, the length showCreate asks for.
int AppScreenLock::inputDigitsFor(const QString &stored) {
    const QString s = stored.trimmed();
    return isValidLockPassword(s) ? int(s.size()) : 4;
}

// A blank value on either side never matches. The stored text is compared as a plain code first;
// only if it has the form of an MD5 digest is the entered code hashed as UTF-8 and compared.
// toHex() yields lower case, so the stored digest is lowered to match.
bool AppScreenLock::matchesLockPassword(const QString &entered, const QString &stored) {
    const QString s = stored.trimmed();
    const QString e = entered.trimmed();
    if (s.isEmpty() || e.isEmpty()) return false;
    if (e == s) return true;
    if (!_md5Pattern().match(s).hasMatch()) return false;
    return QString::fromLatin1(QCryptographicHash::hash(e.toUtf8(), QCryptographicHash::Md5).toHex()) == s.toLower();
}

bool AppScreenLock::_isTablet(const QWidget *context) { return KitMetrics::windowSize(context).width() >= kWideWidth; }

void AppScreenLock::hideSoftKeyboard() {
    if (auto *im = QGuiApplication::inputMethod()) im->hide();
}

// Returns null when there is no push handler or it refuses; the route and its screen are deleted
// by then, so the caller must not use the screen again.
ScreenLockRoute *AppScreenLock::_push(PasscodeScreen *screen, QWidget *context, bool blockBack) {
    hideSoftKeyboard();
    auto *route = new ScreenLockRoute(screen);
    // The navigator may call back after the route has been destroyed, so the callback holds a
    // guarded pointer.
    QPointer<ScreenLockRoute> guard(route);
    const auto &push = KitHooks::routeHandlers().pushSeeThrough;
    // The route slides itself up.
    if (!push || !push(context, route, blockBack, [guard] {
            if (guard) guard->complete();
        })) {
        delete route;
        return nullptr;
    }
    // The unlock page stays above every dialog and sheet until it closes.
    if (blockBack) route->coverOverlays(LayerStack::of(route));
    route->enter();
    return route;
}

QCoro::Task<> AppScreenLock::showUnlock(QWidget *context, QString stored, std::function<void()> onUnlocked) {
    stored = stored.trimmed();
    if (stored.isEmpty()) co_return;
    // The callbacks are built before the route exists, so they share this holder, which is filled
    // once _push returns.
    auto route = std::make_shared<QPointer<ScreenLockRoute>>();
    PasscodeScreen::Config c;
    c.mode = PasscodeScreen::Mode::Unlock;
    c.title = QStringLiteral("请输入锁屏密码");
    c.digits = inputDigitsFor(stored);
    c.correctString = QString(c.digits, QLatin1Char('0'));  // only sets the slots; the validator decides
    c.validator = [stored](const QString &entered) { return matchesLockPassword(entered, stored); };
    // The default closes the page only while it is on top; a caller's own callback replaces it
    // entirely, so nothing here closes the page then.
    c.onUnlocked = onUnlocked ? onUnlocked : std::function<void()>([route] { closeIfTop(*route); });
    c.onOpened = [] { hideSoftKeyboard(); };
    *route = _push(new PasscodeScreen(std::move(c)), context, true);
    co_await untilCompleted(*route);
}

// Unlike the unlock page, this one is pushed without blocking back, and so without covering the
// dialogs and sheets.
QCoro::Task<> AppScreenLock::showCreate(QWidget *context, std::function<void(const QString &code)> onConfirmed) {
    auto route = std::make_shared<QPointer<ScreenLockRoute>>();
    PasscodeScreen::Config c;
    c.mode = PasscodeScreen::Mode::Create;
    c.title = QStringLiteral("设置锁屏密码");
    c.confirmTitle = QStringLiteral("请再次确认密码");
    c.digits = 4;
    c.onConfirmed = [onConfirmed](const QString &code) {
        // The code is checked against the same rule that inputDigitsFor uses for plain codes; one
        // that fails it is dropped without a call. The page is not closed here, which leaves that
        // to the callback.
        if (onConfirmed && isValidLockPassword(code)) onConfirmed(code);
    };
    c.onCancelled = [route] { closeIfTop(*route); };
    c.onOpened = [] { hideSoftKeyboard(); };
    *route = _push(new PasscodeScreen(std::move(c)), context, false);
    co_await untilCompleted(*route);
}
