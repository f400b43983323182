#pragma once

#include <QString>

// The loading overlay as the request layer and screens see it; the overlay view installs itself
// as the presenter at start-up.
class LoadingPresenter {
public:
    virtual ~LoadingPresenter() = default;
    virtual void show(const QString &status) = 0;  // also replaces the text while shown
    virtual void dismiss() = 0;
};

namespace other_utils {

// A toast of the loading-overlay service. Only an empty text is dropped: a blank one is shown.
void showToast(const QString &text);

// Counted overlay: every showLoading needs its hideLoading before the overlay goes away, so
// nested and overlapping requests share one overlay.
void showLoading(const QString &status = QStringLiteral("加载中，请稍候..."));
void hideLoading();
int loadingCount();

// The presenter is not owned; reset it before it is destroyed. Null restores the default,
// which shows nothing. Toasts go to the one presenter of Toast::setPresenter.
void setLoadingPresenter(LoadingPresenter *presenter);

}  // namespace other_utils
