#pragma once

#include <QString>

#include <functional>

class QWidget;

// Seams through which the kit reaches services of the app's root (toast layer, navigator,
// application exit). The root installs the real handlers; tests install recorders.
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

}  // namespace KitHooks
