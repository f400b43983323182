#pragma once

#include <QString>

// Whatever puts a toast on screen; the overlay layer installs one at start-up.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    virtual void show(const QString &text) = 0;
};

// The one toast seam: Toast::show, other_utils::showToast and KitHooks::showToast all end in the
// presenter installed here, each after its own rule for blank texts.
namespace Toast {

// A short toast (2 s). A null text or one that is blank after trimming shows nothing.
void show(const QString &text);

// The toast of a failure: the server's or the transport's message, or the screen's own failure
// text ("获取数据失败", "操作失败", ...) when the message is null or blank, so a failure is
// never silent.
void showFailure(const QString &msg, const QString &fallback);

// Hands `text` to the presenter as it is; callers apply their own blank rule first. False when no
// presenter is installed.
bool present(const QString &text);

// Installs the presenter (not owned; reset it before it is destroyed). Null restores the default,
// which shows nothing.
void setPresenter(ToastPresenter *presenter);
ToastPresenter *presenter();

}  // namespace Toast
