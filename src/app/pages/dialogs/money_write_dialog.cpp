#include "pages/dialogs/money_write_dialog.h"

#include <QDebug>

#include <exception>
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
const QString PendingMoneyWrite::kSavedText = QStringLiteral("记录已保存");
const QString PendingMoneyWrite::kNotSavedText = QStringLiteral("记录未保存，可重新提交");

void PendingMoneyWrite::setTarget(StateContainer *container, qint64 buyerId, MoneyWriteKind kind) {
    m_container = container;
    m_buyerId = buyerId;
    m_kind = kind;
}

UnknownMoneyWrites::Key PendingMoneyWrite::key() const {
    if (!m_container)
        return UnknownMoneyWrites::Key{0, m_buyerId, m_kind};
    return UnknownMoneyWrites::keyOf(*m_container, m_buyerId, m_kind);
}

bool PendingMoneyWrite::mayHaveSaved() const {
    return m_container && m_container->notifier(MoneyWriteOutcomes::unknownWrites).find(key()) != nullptr;
}

QString PendingMoneyWrite::confirmText(const QString &question) const {
    if (!mayHaveSaved())
        return question;
    return QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n") + question;
}

void PendingMoneyWrite::answered(StateContainer *container, const UnknownMoneyWrites::Key &key) {
    if (container)
        container->notifier(MoneyWriteOutcomes::unknownWrites).clear(key);
}

bool PendingMoneyWrite::isServerAnswer(int code) {
    using namespace ExceptionHandle::Codes;
    // Below 1 nothing was sent (a busy holder, an amount refused before the request).
    if (code < 1 || ExceptionHandle::isUnknownOutcome(code))
        return false;
    return !(code >= kNetwork && code <= kCancel) && code != kUnknown;
}

bool PendingMoneyWrite::failed(int code, const SentMoneyWrite &sent, const std::optional<MoneyWriteFigures> &before,
                               MoneyWriteCheck check) {
    StateContainer *container = check.container;
    if (isServerAnswer(code))
        answered(container, check.key);
    if (!ExceptionHandle::isUnknownOutcome(code) || !container) {
        if (check.onSettled)
            check.onSettled();
        return false;
    }
    const quint64 serial = container->notifier(MoneyWriteOutcomes::unknownWrites).mark(check.key, sent, before);
    (void)container->notifier(HomeProvider::homeDataProvider).fetchData();
    container->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    (void)runCheck(serial, std::move(check));
    return true;
}

QCoro::Task<std::optional<MoneyWriteFigures>> PendingMoneyWrite::readSafely(
    std::function<QCoro::Task<std::optional<MoneyWriteFigures>>()> read) {
    std::optional<MoneyWriteFigures> figures;
    try {
        if (read) {
            auto reading = read();
            figures = co_await std::move(reading);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("money write read: ") + QString::fromUtf8(e.what());
        figures.reset();
    } catch (...) {
        figures.reset();
    }
    co_return figures;
}

QCoro::Task<> PendingMoneyWrite::runCheck(quint64 serial, MoneyWriteCheck check) {
    auto reading = readSafely(check.reread);
    const std::optional<MoneyWriteFigures> after = co_await std::move(reading);
    // The container (the app's data) may have gone while the read ran.
    const std::optional<MoneyWriteOutcome> outcome = check.container ? settle(check.container, check.key, serial, after)
                                                                     : std::nullopt;
    if (outcome == MoneyWriteOutcome::saved) {
        if (check.onSaved)
            check.onSaved();
    } else if (check.onSettled) {
        check.onSettled();
    }
}

QCoro::Task<> PendingMoneyWrite::settleMarkBy(QPointer<StateContainer> container, UnknownMoneyWrites::Key key,
                                              std::function<QCoro::Task<std::optional<MoneyWriteFigures>>()> read) {
    const quint64 serial = markOf(container, key);
    auto reading = readSafely(read);
    const std::optional<MoneyWriteFigures> after = co_await std::move(reading);
    if (serial != 0 && container)
        (void)settle(container, key, serial, after);
}

quint64 PendingMoneyWrite::markOf(StateContainer *container, const UnknownMoneyWrites::Key &key) {
    if (!container)
        return 0;
    const UnknownMoneyWrite *mark = container->notifier(MoneyWriteOutcomes::unknownWrites).find(key);
    return mark ? mark->serial : 0;
}

std::optional<MoneyWriteOutcome> PendingMoneyWrite::settle(StateContainer *container, const UnknownMoneyWrites::Key &key,
                                                           quint64 serial, const std::optional<MoneyWriteFigures> &after) {
    // Another account signed in meanwhile: its reads tell nothing of this write, and it is not
    // told of it.
    if (!container || UnknownMoneyWrites::keyOf(*container, key.buyer, key.kind) != key)
        return std::nullopt;
    UnknownMoneyWrites &marks = container->notifier(MoneyWriteOutcomes::unknownWrites);
    const UnknownMoneyWrite *mark = marks.find(key);
    if (!mark || mark->serial != serial)
        return std::nullopt;
    // A read that failed tells nothing: the mark stays.
    const MoneyWriteOutcome outcome = after ? *marks.settle(key, serial, *after) : MoneyWriteOutcome::unknown;
    switch (outcome) {
    case MoneyWriteOutcome::saved:
        // As after a success: the figures it changed are asked again.
        container->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        container->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
        Toast::show(kSavedText);
        break;
    case MoneyWriteOutcome::notSaved:
        Toast::show(kNotSavedText);
        break;
    case MoneyWriteOutcome::unknown:
        Toast::show(kMaybeSavedText);
        break;
    }
    return outcome;
}
