#include "support/render_helpers.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QNetworkReply>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "provider/theme_provider.h"
#include "routers/navigator.h"
#include "support/fake_api.h"
#include "support/reach_audit.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "util/font_scale_utils.h"
#include "widgets/entity_palette.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/kit_hooks.h"
#include "widgets/layer_stack.h"
#include "widgets/text_scale.h"
#include "widgets/toast_layer.h"

namespace {

struct AuditRun {
    bool on = false;
    int shots = 0;
    int unsettled = 0;  // scenes that never came to rest
    QStringList faulty;  // the shots with a fault, by name
    int guideScenes = 0;  // RenderGuideScene's alive
    QSet<QString> seenInScene;  // the tips marked seen in the guide scene
};

AuditRun &auditRun() {
    static AuditRun run;
    return run;
}

// Takes one running animation with an end (a spinner's loop has none) to its end: what it ends
// on is what the scene is shot at, no need to watch it move there. False when none runs.
bool finishAnAnimation() {
    QObjectList roots{QCoreApplication::instance()};
    for (QWidget *w : QApplication::topLevelWidgets())
        roots << w;
    for (QObject *root : std::as_const(roots))
        for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() >= 0 && a->totalDuration() >= 0) {
                a->setCurrentTime(a->totalDuration());
                return true;
            }
    return false;
}

// Runs what was posted and ends what moves, until neither is left (an ending animation may post
// or start another).
void finishInHand() {
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    do {
        while (dispatcher->processEvents(QEventLoop::AllEvents)) {
        }
    } while (finishAnAnimation());
}

// What keeps the scene from rest, or empty.
QString busyWith(int stepMs) {
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QObjectList roots{QCoreApplication::instance()};
    for (QWidget *w : QApplication::topLevelWidgets())
        roots << w;
    int replies = 0;
    for (QObject *root : std::as_const(roots)) {
        for (const QNetworkReply *r : root->findChildren<QNetworkReply *>())
            replies += r->isRunning() ? 1 : 0;
        for (const QTimer *t : root->findChildren<QTimer *>())
            if (t->isActive() && t->isSingleShot() && t->interval() <= stepMs)
                return QStringLiteral("a timer of %1 ms").arg(t->interval());
    }
    // QTimer::singleShot's timers are the dispatcher's.
    for (QObject *o : dispatcher->children())
        for (const QAbstractEventDispatcher::TimerInfo &t : dispatcher->registeredTimers(o))
            if (t.interval <= stepMs)
                return QStringLiteral("a single shot of %1 ms").arg(t.interval);
    if (replies > FakeApi::parkedEverywhere())
        return QStringLiteral("a reply");
    if (QThreadPool::globalInstance()->activeThreadCount() > 0)
        return QStringLiteral("work off the window's thread");
    return {};
}

// The first-use guides up in `w`'s window, one line each, unless a guide scene asked for them.
QStringList unaskedGuides(const QWidget *w) {
    const LayerStack *stack = auditRun().guideScenes > 0 ? nullptr : LayerStack::existing(w);
    if (!stack) return {};
    QStringList lines;
    for (const QWidget *guide : stack->entries({LayerStack::Kind::Guide})) {
        if (!guide->isVisible() || stack->isHidden(guide)) continue;
        const auto *spotlight = qobject_cast<const FeatureGuideOverlay *>(guide);
        const QString title = spotlight && spotlight->card() ? spotlight->card()->title() : QString();
        lines << QStringLiteral("a first-use guide no scene asked for covers the page: '%1' (%2)")
                     .arg(title, QString::fromLatin1(guide->metaObject()->className()));
    }
    return lines;
}

// The low windows a window of the app is audited for reach at besides its own size.
const QSize kLowWindows[] = {QSize(900, 500), QSize(800, 480)};

// What is out of reach in `w` as it shows; and, in an audit run, when `w` is a window of the app
// (one that holds a navigator: a user resizes it), in the same window made low, resized in place
// and back. Pictures are never shot after such a trip: a page that does not come back quite as it
// was would change them.
QStringList reachFaultsOf(QWidget *w) {
    QStringList lines = ReachAudit::reachFaults(w);
    if (!auditRun().on || !w->isWindow() || !w->findChild<Navigator *>())
        return lines;
    const QSize own = w->size();
    // Geometry only: a paint of the whole window at each size would cost as much as the trip.
    const bool updates = w->updatesEnabled();
    w->setUpdatesEnabled(false);
    for (const QSize &size : kLowWindows) {
        if (size == own)
            continue;
        w->resize(size);
        finishInHand();
        const QString at = QStringLiteral("at %1x%2: ").arg(size.width()).arg(size.height());
        for (const QString &line : ReachAudit::reachFaults(w))
            lines << at + line;
    }
    if (w->size() != own) {
        w->resize(own);
        finishInHand();
    }
    w->setUpdatesEnabled(updates);
    return lines;
}

}  // namespace

QString startRender(int argc, char **argv, const QString &fallback) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    // Every tip counts as seen but in a guide's own scene, where it counts as seen once marked.
    KitHooks::setHintStore(
        [](const QString &name) { return auditRun().guideScenes == 0 || auditRun().seenInScene.contains(name); },
        [](const QString &name) { auditRun().seenInScene.insert(name); });
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first == QLatin1String("--audit")) {
        auditRun().on = true;
        return {};
    }
    const QString out = first.isEmpty() ? fallback : first;
    QDir().mkpath(out);
    return out;
}

bool renderAudits() { return auditRun().on; }

void settleScene(int ms) {
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // A look now and then while another thread works: its end may post nothing.
    QTimer look;
    look.start(50);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        finishInHand();
        QString busy = busyWith(ms);
        // At rest only when nothing came in while it looked (work that ended meanwhile posted).
        if (busy.isEmpty() && dispatcher->processEvents(QEventLoop::AllEvents))
            busy = QStringLiteral("what was posted");
        if (busy.isEmpty()) return;
        if (clock.elapsed() > kPatientWaitMs) {
            std::fprintf(stderr, "settleScene: still busy with %s after %d ms\n", qPrintable(busy), kPatientWaitMs);
            ++auditRun().unsettled;
            return;
        }
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

int finishRender() {
    const AuditRun &run = auditRun();
    if (!run.on) return 0;
    if (run.unsettled > 0) {
        // A scene that never rests is audited at a moment that depends on the machine.
        std::printf("text audit: %d scenes never came to rest\n", run.unsettled);
        return 1;
    }
    if (run.faulty.isEmpty()) {
        std::printf("text audit: %d shots, every text and mark readable, every control in reach\n", run.shots);
        return 0;
    }
    std::printf("text audit: %lld of %d shots with faults: %s\n", qint64(run.faulty.size()), run.shots,
                qPrintable(run.faulty.join(QStringLiteral(", "))));
    return 1;
}

void renderShot(QWidget *w, const QString &dir, const QString &name, const QRect &area) {
    // A shot of a half-risen dialog or a half-counted figure shows a moment nobody reads. What
    // the scene waits for (replies, timers) is its own steps' to settle: waiting here would let a
    // later timer in on a slow machine.
    finishInHand();
    AuditRun &run = auditRun();
    const QStringList faults = unaskedGuides(w) + readabilityFaults(w) + reachFaultsOf(w);
    if (run.on) {
        ++run.shots;
        if (faults.isEmpty()) return;
        run.faulty << name;
        std::printf("%s\n", qPrintable(name));
    } else {
        const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
        (area.isEmpty() ? w->grab() : w->grab(area)).save(path);
        std::printf("%s\n", qPrintable(path));
    }
    // What a reviewer would miss in the picture: text too small or too faint to read, a control
    // out of reach.
    for (const QString &line : faults)
        std::printf("  ! %s\n", qPrintable(line));
    std::fflush(stdout);
}

RenderGuideScene::RenderGuideScene() {
    if (auditRun().guideScenes++ == 0) auditRun().seenInScene.clear();
}

RenderGuideScene::~RenderGuideScene() { --auditRun().guideScenes; }

void renderMotionShot(QWidget *w, const QString &dir, const QString &name) {
    if (auditRun().on) return;
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

void renderSave(const QImage &picture, const QString &path) {
    if (auditRun().on) return;
    picture.save(path);
    std::printf("%s\n", qPrintable(path));
}

QList<QSize> renderSizes(const QList<QSize> &defaults) {
    const QString given = qEnvironmentVariable("MIROLTA_RENDER_SIZES");
    QList<QSize> sizes;
    for (const QString &part : given.split(u',', Qt::SkipEmptyParts)) {
        const QStringList wh = part.trimmed().split(u'x');
        const int w = wh.value(0).toInt();
        const int h = wh.value(1).toInt();
        if (w > 0 && h > 0) sizes << QSize(w, h);
    }
    return sizes.isEmpty() ? defaults : sizes;
}

RenderThemePass::RenderThemePass(bool dark) : m_suffix(dark ? QStringLiteral("_dark") : QStringLiteral("_light")) {
    MoStorage::init();
    MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
    m_container.installAsInstance();
    ThemeProvider::install(m_container);
}

RenderFontOption::RenderFontOption(double option) : m_font(QApplication::font()) {
    MoStorage::setFontScale(option);
    KitHooks::setFontScaleHandler([option] { return option; });
    TextScale::set(option);
}

RenderFontOption::~RenderFontOption() {
    if (MoStorage::isInitialized()) MoStorage::setFontScale(1.0);
    KitHooks::setFontScaleHandler({});
    TextScale::set(1.0);
    QApplication::setFont(m_font);
}

double RenderFontOption::largest() { return FontScaleUtils::kOptions.last(); }

void RenderBackdrop::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

QSize renderSize(QSize size) {
    // MIROLTA_RENDER_SIZE=900x500 puts every page of a run in a window of that size, so one
    // program reviews its pages at a size it does not list (one output folder per size).
    const QByteArray forced = qgetenv("MIROLTA_RENDER_SIZE");
    const QList<QByteArray> parts = forced.split('x');
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return size;
}

RenderWindow::RenderWindow(QSize size, QWidget *home, const QString &homeRoute) {
    nav = navigatorIn(&window, renderSize(size), home, homeRoute);
}

void RenderWindow::show(int ms, bool toasts) {
    window.show();
    if (toasts)
        ToastLayer::install(&window);
    settleScene(ms);
}

UserInfo renderUser(qint64 type, qint64 admin) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.user_type = type;
    u.is_admin = admin;
    u.token = QStringLiteral("tok");
    return u;
}

BookInfo renderBook(bool penny) {
    BookInfo b;
    b.id = 8;
    b.is_penny = penny ? 1 : 0;
    return b;
}

void signInAs(StateContainer &c, const UserInfo &user, const BookInfo &book) {
    c.notifier(UserProviders::userInfo).loginSuccess(user);
    c.notifier(BookProviders::bookInfo).onSuccess(book);
}
