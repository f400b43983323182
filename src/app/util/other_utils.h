#pragma once

#include <QString>

class ToastPresenter;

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

// Presenters are not owned; reset them before they are destroyed. Null restores the default,
// which shows nothing.
void setLoadingPresenter(LoadingPresenter *presenter);
void setToastPresenter(ToastPresenter *presenter);

}  // namespace other_utils
