#include "data/money_write_outcomes.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

#include "common/user_providers.h"
#include "data/borrow_info.h"
#include "data/buyer_detail_provider.h"
#include "data/prepay_info.h"
#include "net/net_utils.h"

namespace {

// A buyer with more open records than this is not read whole: its outcome stays unknown.
constexpr qint64 kMaxRecordPages = 50;
constexpr int kRecordPageSize = 40;

template <class Page>
QCoro::Task<std::optional<MoneyWriteFigures>> readPages(QString path, qint64 buyerId) {
    MoneyWriteFigures figures;
    QSet<qint64> seen;
    for (qint64 page = 1;; ++page) {
        RequestArgs args;
        args.queryParameters = JsonValue{{QStringLiteral("buyer_id"), buyerId},
                                         {QStringLiteral("is_remain"), 1},
                                         {QStringLiteral("page"), page},
                                         {QStringLiteral("count"), kRecordPageSize}};
        std::optional<Page> reply;
        try {
            auto reading = NetUtils::requestData<Page>(Method::Get, path, args);
            reply = co_await std::move(reading);
        } catch (const MoException &) {
            co_return std::nullopt;
        }
        if (!reply)
            co_return std::nullopt;
        if (page == 1) {
            bool ok = false;
            figures.count = reply->total_count.trimmed().toLongLong(&ok);
            const std::optional<Decimal> total = Decimal::parse(reply->total_amount);
            if (!ok || !total)
                co_return std::nullopt;
            figures.total = *total;
        }
        for (const auto &row : reply->data) {
            const std::optional<Decimal> amount = Decimal::parse(row.amount);
            // A row twice (the list moved between two pages) would hide a new one.
            if (!amount || seen.contains(row.id))
                co_return std::nullopt;
            seen.insert(row.id);
            figures.records.append({row.id, row.date, *amount, row.note.trimmed()});
        }
        // A page whose number is not the one asked cannot be trusted to end the list.
        if (reply->cur_page != page)
            co_return std::nullopt;
        if (reply->data.isEmpty() || page >= reply->last_page)
            break;
        if (page >= kMaxRecordPages)
            co_return std::nullopt;
    }
    co_return figures;
}

bool sameLocalDay(qint64 a, qint64 b) {
    return QDateTime::fromSecsSinceEpoch(a).date() == QDateTime::fromSecsSinceEpoch(b).date();
}

MoneyWriteOutcome addOutcome(const SentMoneyWrite &sent, const MoneyWriteFigures &before, const MoneyWriteFigures &after) {
    QSet<qint64> known;
    for (const MoneyWriteFigures::Record &r : before.records)
        known.insert(r.id);
    QList<MoneyWriteFigures::Record> added;
    for (const MoneyWriteFigures::Record &r : after.records) {
        if (!known.contains(r.id))
            added.append(r);
    }
    if (added.isEmpty() && after.count == before.count && after.total == before.total)
        return MoneyWriteOutcome::notSaved;
    if (added.size() == 1 && added[0].amount == sent.amount && sameLocalDay(added[0].date, sent.date) &&
        added[0].note == sent.note.trimmed() && after.count == before.count + 1 &&
        after.total == before.total + sent.amount)
        return MoneyWriteOutcome::saved;
    return MoneyWriteOutcome::unknown;
}

MoneyWriteOutcome drawOutcome(const SentMoneyWrite &sent, const MoneyWriteFigures &before, const MoneyWriteFigures &after) {
    if (after.total == before.total)
        return MoneyWriteOutcome::notSaved;
    if (after.total == before.total - sent.amount)
        return MoneyWriteOutcome::saved;
    return MoneyWriteOutcome::unknown;
}

MoneyWriteOutcome repayOutcome(const SentMoneyWrite &sent, const MoneyWriteFigures &before, const MoneyWriteFigures &after) {
    if (before.debts.isEmpty())
        return MoneyWriteOutcome::unknown;
    Decimal owedBefore;
    Decimal owedAfter;
    bool unchanged = true;
    for (auto it = before.debts.cbegin(); it != before.debts.cend(); ++it) {
        owedBefore += it.value();
        const auto found = after.debts.constFind(it.key());
        if (found == after.debts.cend()) {
            // Not in a partial read: it may be open on a page not read.
            if (!after.complete)
                return MoneyWriteOutcome::unknown;
            unchanged = false;
            continue;
        }
        owedAfter += found.value();
        if (found.value() != it.value())
            unchanged = false;
    }
    if (unchanged)
        return MoneyWriteOutcome::notSaved;
    const bool settled = sent.settlesAll ? owedAfter.isZero() && owedBefore > Decimal()
                                         : owedBefore - owedAfter == sent.amount;
    return settled ? MoneyWriteOutcome::saved : MoneyWriteOutcome::unknown;
}

}  // namespace

QCoro::Task<std::optional<MoneyWriteFigures>> MoneyWriteFigures::readOpenRecords(MoneyWriteKind kind, qint64 buyerId) {
    if (kind == MoneyWriteKind::prepayment)
        return readPages<PrepayInfo>(QStringLiteral("prepay_list"), buyerId);
    return readPages<BorrowInfo>(QStringLiteral("borrow_list"), buyerId);
}

std::optional<MoneyWriteFigures> MoneyWriteFigures::debtsOf(const DebtBuyerDetailState &detail, qint64 buyerId,
                                                            const QList<qint64> &saleIds, bool wholeList) {
    if (detail.buyerId != buyerId || !detail.isLoaded || detail.isLoading || detail.hasError)
        return std::nullopt;
    const QSet<qint64> wanted(saleIds.cbegin(), saleIds.cend());
    MoneyWriteFigures figures;
    figures.complete = wholeList;
    for (const SaleItem &sale : detail.buyerDebtDetail.data) {
        if (!wanted.contains(sale.id))
            continue;
        const std::optional<Decimal> debt = Decimal::parse(sale.debt);
        if (!debt)
            return std::nullopt;
        figures.debts.insert(sale.id, *debt);
    }
    return figures;
}

MoneyWriteOutcome outcomeOf(MoneyWriteKind kind, const SentMoneyWrite &sent, const MoneyWriteFigures &before,
                            const MoneyWriteFigures &after) {
    switch (kind) {
    case MoneyWriteKind::prepayment:
    case MoneyWriteKind::loan:
        return addOutcome(sent, before, after);
    case MoneyWriteKind::draw:
    case MoneyWriteKind::loanRepayment:
        return drawOutcome(sent, before, after);
    case MoneyWriteKind::repayment:
        return repayOutcome(sent, before, after);
    }
    return MoneyWriteOutcome::unknown;
}

UnknownMoneyWrites::Key UnknownMoneyWrites::keyOf(StateContainer &container, qint64 buyerId, MoneyWriteKind kind) {
    const std::optional<UserInfo> &user = container.holder(UserProviders::userInfo).state();
    return Key{user ? user->id : 0, buyerId, kind};
}

const UnknownMoneyWrite *UnknownMoneyWrites::find(const Key &key) const {
    for (const UnknownMoneyWrite &w : state()) {
        if (w.key == key)
            return &w;
    }
    return nullptr;
}

quint64 UnknownMoneyWrites::mark(const Key &key, const SentMoneyWrite &sent,
                                 const std::optional<MoneyWriteFigures> &before) {
    QList<UnknownMoneyWrite> next = state();
    next.removeIf([&](const UnknownMoneyWrite &w) { return w.key == key; });
    next.append(UnknownMoneyWrite{key, sent, before, ++m_serial});
    setState(std::move(next));
    return m_serial;
}

void UnknownMoneyWrites::clear(const Key &key) {
    if (!find(key))
        return;
    QList<UnknownMoneyWrite> next = state();
    next.removeIf([&](const UnknownMoneyWrite &w) { return w.key == key; });
    setState(std::move(next));
}

std::optional<MoneyWriteOutcome> UnknownMoneyWrites::settle(const Key &key, quint64 serial,
                                                            const MoneyWriteFigures &after) {
    const UnknownMoneyWrite *write = find(key);
    if (!write || (serial != 0 && write->serial != serial))
        return std::nullopt;
    // Without figures from the send nothing can be told for certain.
    const MoneyWriteOutcome outcome =
        write->before ? outcomeOf(key.kind, write->sent, *write->before, after) : MoneyWriteOutcome::unknown;
    if (outcome != MoneyWriteOutcome::unknown)
        clear(key);
    return outcome;
}

const NotifierHolder<UnknownMoneyWrites> MoneyWriteOutcomes::unknownWrites{{.name = QStringLiteral("unknownMoneyWrites")}};
