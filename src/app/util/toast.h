#pragma once

#include <QString>

// Whatever puts a toast on screen; the overlay layer installs one at start-up.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    virtual void show(const QString &text) = 0;
};

namespace Toast {

// A short toast (2 s). A null text or one that is blank after trimming shows nothing.
void show(const QString &text);

// Installs the presenter (not owned; reset it before it is destroyed). Null restores the
// default, which shows nothing.
void setPresenter(ToastPresenter *presenter);

}  // namespace Toast
