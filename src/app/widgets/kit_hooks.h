#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

// Seams through which the kit reaches services of the app (toast layer, navigator, application
// exit, sounds, files, images, stored flags). The app installs the real handlers (the services
// through KitServices::install, the navigator when one is built); tests install recorders.
namespace KitHooks {

using PopHandler = std::function<void(QWidget *context)>;
using VoidHandler = std::function<void()>;

// Shows a short toast through the one toast presenter (Toast::setPresenter); blank texts show
// nothing. Without a presenter the text goes to the overlay host's own toast.
void showToast(const QString &text);

void dismissAllToasts();
void setDismissToastsHandler(VoidHandler handler);

// Pops the page that holds `context` when its navigator allows it; without a handler nothing.
void maybePop(QWidget *context);
void setMaybePopHandler(PopHandler handler);

// Leaves the application; without a handler it quits the event loop.
void exitApp();
void setExitAppHandler(VoidHandler handler);

// The key sounds of the numeric keyboard; without a handler the keyboard is silent.
void preloadKeySounds();
void playKeySound(const QString &key);
void setKeySoundHandlers(VoidHandler preload, std::function<void(const QString &key)> play);

// The user's font scale; 1.0 without a handler.
double fontScale();
void setFontScaleHandler(std::function<double()> handler);

// Paths chosen in the desktop's open dialog for `filters`; empty when cancelled. Throws
// std::exception when no dialog can be shown (also without a handler).
QStringList openFilePaths(const QStringList &filters);
void setOpenFilesHandler(std::function<QStringList(const QStringList &filters)> handler);

// Copies `source` to a path the user chooses in the save dialog: true when written, false when
// cancelled. Throws std::exception when it cannot be written (also without a handler).
QCoro::Task<bool> saveCopyAs(QString source, QString suggestedName);
void setSaveCopyHandler(std::function<QCoro::Task<bool>(QString source, QString suggestedName)> handler);

// An image from the network through the app's image cache; a null image when it cannot be had
// (also without a handler).
QCoro::Task<QImage> loadNetworkImage(QString url);
void setNetworkImageHandler(std::function<QCoro::Task<QImage>(QString url)> handler);

// Stored "already shown" flags of the one-time hints ("tapCardDetail", "tapTableRowDetail").
// Without a store a hint counts as not shown and marking it stores nothing.
bool hintShown(const QString &name);
void markHintShown(const QString &name);
void setHintStore(std::function<bool(const QString &name)> read, std::function<void(const QString &name)> mark);

// The navigator, as the kit's own see-through routes (the screen lock) need it.
struct RoutePlace {
    bool inStack = false;
    bool isTop = false;
    QWidget *below = nullptr;  // the page right below, or null
};
struct RouteHandlers {
    // Pushes `page` without transition as a see-through route over the navigator of `context`
    // (the app's navigator when it has none); `onPopped` runs when the route leaves; `blockBack`
    // refuses the back action. False, nothing pushed, when there is no navigator.
    std::function<bool(QWidget *context, QWidget *page, bool blockBack, VoidHandler onPopped)> pushSeeThrough;
    // Pops `page` when it is the top route; a page above it is left alone.
    std::function<void(QWidget *page)> popIfTop;
    std::function<RoutePlace(QWidget *page)> placeOf;
    // Runs `onChange` whenever the routes of `page`'s navigator change, while `page` lives.
    std::function<void(QWidget *page, VoidHandler onChange)> watchRoutes;
};
void setRouteHandlers(RouteHandlers handlers);
const RouteHandlers &routeHandlers();

}  // namespace KitHooks
