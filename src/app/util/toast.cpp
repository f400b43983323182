/*
 * Keeps one process-wide presenter pointer and forwards texts to it: showFailure picks the text,
 * show drops blank ones, present makes the call.
 */
#include "util/toast.h"

namespace {
// Stays null until setPresenter is called; present then returns false.
ToastPresenter *g_presenter = nullptr;
}

namespace Toast {

void show(const QString &text) {
    if (text.trimmed().isEmpty())
        return;
    present(text);
}

void showFailure(const QString &msg, const QString &fallback) {
    show(msg.trimmed().isEmpty() ? fallback : msg);
}

bool present(const QString &text) {
    if (!g_presenter)
        return false;
    g_presenter->show(text);
    return true;
}

void setPresenter(ToastPresenter *presenter) { g_presenter = presenter; }

ToastPresenter *presenter() { return g_presenter; }

}  // namespace Toast
