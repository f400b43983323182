/*
 * Holds one process-wide set of handlers and passes the kit's requests on to them. Without a
 * handler a request falls back by kind: most do nothing or return a neutral value, exitApp quits
 * the event loop, and the open and save dialogs throw. A setter replaces the handler before it,
 * and installing an empty function brings the fallback back.
 */
#include "widgets/kit_hooks.h"

#include <QApplication>
#include <QWidget>

#include <stdexcept>

#include "util/toast.h"
#include "widgets/overlay_host.h"

namespace {

struct Hooks {
    KitHooks::VoidHandler dismissToasts;
    KitHooks::PopHandler pop;
    KitHooks::VoidHandler exit;
    KitHooks::VoidHandler preloadSounds;
    std::function<void(const QString &)> playSound;
    std::function<double()> fontScale;
    std::function<QStringList(const QStringList &)> openFiles;
    std::function<QCoro::Task<bool>(QString, QString)> saveCopy;
    std::function<QCoro::Task<QImage>(QString)> networkImage;
    std::function<bool(const QString &)> hintShown;
    std::function<void(const QString &)> markHint;
    KitHooks::RouteHandlers routes;
};

Hooks &hooks() {
    // Built on first use, so a handler can be installed even during static initialisation,
    // whatever the order of the source files.
    static Hooks h;
    return h;
}

}  // namespace

namespace KitHooks {

void showToast(const QString &text) {
    if (text.trimmed().isEmpty()) return;
    // The presenter goes first, and the overlay's toast is used only when it reports false. With
    // no active window either, the text is dropped.
    if (Toast::present(text)) return;
    if (QWidget *w = QApplication::activeWindow()) OverlayHost::of(w)->showToast(text);
}

void dismissAllToasts() {
    if (hooks().dismissToasts) hooks().dismissToasts();
}

void setDismissToastsHandler(VoidHandler handler) { hooks().dismissToasts = std::move(handler); }

void maybePop(QWidget *context) {
    if (hooks().pop) hooks().pop(context);
}

void setMaybePopHandler(PopHandler handler) { hooks().pop = std::move(handler); }

void exitApp() {
    if (hooks().exit) {
        hooks().exit();
        return;
    }
    QCoreApplication::quit();
}

void setExitAppHandler(VoidHandler handler) { hooks().exit = std::move(handler); }

void preloadKeySounds() {
    if (hooks().preloadSounds) hooks().preloadSounds();
}

void playKeySound(const QString &key) {
    if (hooks().playSound) hooks().playSound(key);
}

void setKeySoundHandlers(VoidHandler preload, std::function<void(const QString &key)> play) {
    hooks().preloadSounds = std::move(preload);
    hooks().playSound = std::move(play);
}

double fontScale() { return hooks().fontScale ? hooks().fontScale() : 1.0; }

void setFontScaleHandler(std::function<double()> handler) { hooks().fontScale = std::move(handler); }

QStringList openFilePaths(const QStringList &filters) {
    // ImagePicker::pickImage turns this into Outcome::failed, which keeps a missing dialog apart
    // from an empty list, its sign of a cancelled one.
    if (!hooks().openFiles) throw std::runtime_error("no file dialog");
    return hooks().openFiles(filters);
}

void setOpenFilesHandler(std::function<QStringList(const QStringList &filters)> handler) {
    hooks().openFiles = std::move(handler);
}

QCoro::Task<bool> saveCopyAs(QString source, QString suggestedName) {
    // Inside a coroutine the exception is stored in the returned task, so it surfaces where the
    // task is awaited and a try block round the call alone won't catch it.
    if (!hooks().saveCopy) throw std::runtime_error("no save dialog");
    auto saving = hooks().saveCopy(std::move(source), std::move(suggestedName));
    co_return co_await std::move(saving);
}

void setSaveCopyHandler(std::function<QCoro::Task<bool>(QString source, QString suggestedName)> handler) {
    hooks().saveCopy = std::move(handler);
}

QCoro::Task<QImage> loadNetworkImage(QString url) {
    if (!hooks().networkImage) co_return QImage();
    // The strings come by value because a coroutine can outlive its caller's arguments; the inner
    // task stays in this frame until it has finished.
    auto loading = hooks().networkImage(std::move(url));
    co_return co_await std::move(loading);
}

void setNetworkImageHandler(std::function<QCoro::Task<QImage>(QString url)> handler) {
    hooks().networkImage = std::move(handler);
}

// Without a reader this is false every time, so a hint that relies on it counts as new on each
// run.
bool hintShown(const QString &name) { return hooks().hintShown && hooks().hintShown(name); }

void markHintShown(const QString &name) {
    if (hooks().markHint) hooks().markHint(name);
}

void setHintStore(std::function<bool(const QString &name)> read, std::function<void(const QString &name)> mark) {
    hooks().hintShown = std::move(read);
    hooks().markHint = std::move(mark);
}

void setRouteHandlers(RouteHandlers handlers) { hooks().routes = std::move(handlers); }

// A reference to the live set: a later setRouteHandlers shows through it. Its members are empty
// until installed, and calling an empty std::function throws, so test a member before using it.
const RouteHandlers &routeHandlers() { return hooks().routes; }

}  // namespace KitHooks
