/*
 * Passes toasts on and counts overlapping loading requests, so the indicator closes only with the
 * last one.
 */
#include "util/other_utils.h"

#include "util/toast.h"

namespace {
int g_loadingCount = 0;

// Not owned: the presenter must stay alive until it is replaced or cleared with null.
LoadingPresenter *g_loadingPresenter = nullptr;
}  // namespace

namespace other_utils {

void showToast(const QString &text) {
    if (text.isEmpty())
        return;
    Toast::present(text);
}

void showLoading(const QString &status) {
    ++g_loadingCount;
    if (g_loadingPresenter)
        g_loadingPresenter->show(status);
}

void hideLoading() {
    // Stopping at zero keeps a surplus hide from cancelling a later show.
    if (g_loadingCount > 0)
        --g_loadingCount;
    if (g_loadingCount == 0 && g_loadingPresenter)
        g_loadingPresenter->dismiss();
}

int loadingCount() { return g_loadingCount; }

void setLoadingPresenter(LoadingPresenter *presenter) { g_loadingPresenter = presenter; }

}  // namespace other_utils
