#include "pages/dialogs/money_write_dialog.h"

#include <memory>

#include "data/debt_buyer_provider.h"
#include "home/provider/home_provider.h"
#include "net/error_handle.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"
#include "widgets/overlay_host.h"

void closeMoneyConfirm(const QPointer<BaseDialog> &dialog) {
    if (!dialog)
        return;
    OverlayLayer *layer = OverlayLayer::containing(dialog);
    if (layer && !layer->isClosing())
        layer->close();
}

void PendingMoneyWrite::begin(LivenessToken holderAlive, std::function<void()> onReset) {
    m_running = true;
    m_alive = std::move(holderAlive);
    m_onReset = std::move(onReset);
}

void PendingMoneyWrite::end() {
    m_running = false;
    m_onReset = {};
}

void PendingMoneyWrite::holderChanged() {
    if (!m_running || m_alive)
        return;
    auto onReset = std::move(m_onReset);
    end();
    if (onReset)
        onReset();
}

const QString PendingMoneyWrite::kMaybeSavedText = QStringLiteral("网络异常，记录可能已保存，请核对后再提交");

QString PendingMoneyWrite::confirmText(const QString &question) const {
    if (!m_mayHaveSaved)
        return question;
    return QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n") + question;
}

bool PendingMoneyWrite::settleLostReply(PendingMoneyWrite *pending, StateContainer *container, int code,
                                        const std::function<void()> &reload) {
    if (!ExceptionHandle::isUnknownOutcome(code))
        return false;
    if (pending)
        pending->m_mayHaveSaved = true;
    if (container) {
        (void)container->notifier(HomeProvider::homeDataProvider).fetchData();
        container->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    }
    if (reload)
        reload();
    Toast::show(kMaybeSavedText);
    return true;
}
