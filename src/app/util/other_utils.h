#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;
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

// A modal dialog in the overlay host of `context`'s window whose content fades in and springs up
// from 30 % of its height below; gives the layer's result when it closes. Every caller passes
// barrierDismissible = false.
QCoro::Task<QVariant> showElasticDialog(QWidget *context, std::function<QWidget *()> builder,
                                        bool barrierDismissible = false);

// The standard dialog without title: the message, "取消" and "确定". `onConfirm` closes the
// dialog itself when it wants to (OverlayLayer::containing(...)->close()).
QCoro::Task<QVariant> showConfirmDialog(QWidget *context, const QString &message, std::function<void()> onConfirm);

// After a sale date was picked: a reminder when the date is not today. Does nothing for today
// or a value below 1; completes when the reminder closes.
QCoro::Task<void> confirmSaleDateIfNotToday(QWidget *context, const QString &label, qint64 seconds);

// Presenters are not owned; reset them before they are destroyed. Null restores the default,
// which shows nothing.
void setLoadingPresenter(LoadingPresenter *presenter);
void setToastPresenter(ToastPresenter *presenter);

}  // namespace other_utils
