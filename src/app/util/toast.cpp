#include "util/toast.h"

namespace {
ToastPresenter *g_presenter = nullptr;
}

namespace Toast {

void show(const QString &text) {
    if (text.trimmed().isEmpty() || !g_presenter)
        return;
    g_presenter->show(text);
}

void setPresenter(ToastPresenter *presenter) { g_presenter = presenter; }

}  // namespace Toast
