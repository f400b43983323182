#include "widgets/kit_hooks.h"

#include <QApplication>
#include <QWidget>

#include "util/toast.h"
#include "widgets/overlay_host.h"

namespace {

struct Hooks {
    KitHooks::VoidHandler dismissToasts;
    KitHooks::PopHandler pop;
    KitHooks::VoidHandler exit;
};

Hooks &hooks() {
    static Hooks h;
    return h;
}

}  // namespace

namespace KitHooks {

void showToast(const QString &text) {
    if (text.trimmed().isEmpty()) return;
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

}  // namespace KitHooks
