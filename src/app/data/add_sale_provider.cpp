/*
 * Holds the sale draft being entered, does its price and debt arithmetic, and sends saves, truck
 * loads and edits of stored sales. A draft change goes through update(), which publishes a changed
 * copy of the state. Both kinds of save pass refuseUnsendable(), then send(), which logs the
 * attempts, performs the request and decides whether its session may be used again. Saves and
 * modifications share m_gate, so one refuses to start while the other runs. The holders at the end
 * give screens single values derived from the draft.
 */
#include "data/add_sale_provider.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QUuid>

#include "data/add_sale_operation_log.h"
#include "data/book_amount_rules.h"
#include "data/car_goods_list_provider.h"
#include "data/debt_buyer_provider.h"
#include "home/provider/home_provider.h"
#include "net/base_entity.h"

namespace {

Decimal read(const QString &text) { return BookAmountRules::readNumber(text); }

// The round-off limit: a text that is not a number stands for 100.
Decimal readLimit(const QString &text) {
    // Only a text that fails to parse becomes 100: a limit of "0" parses and stays 0, which allows
    // no round-off.
    const auto value = Decimal::parse(text);
    return value ? *value : Decimal::fromInt(100);
}

// The st field for the result line of a save; the attempt lines get their fields from
// saveAttemptFields().
OperationLogFields stFields(int st) { return OperationLogFields{{QStringLiteral("st"), QString::number(st)}}; }

}  // namespace

// ---- draft changes --------------------------------------------------------------------------

void AddSaleNotifier::setSaleType(int type) {
    // Every set is published, also of the mode already shown.
    if (state().saleType == type)
        republish();
    else
        update({.saleType = type});
}

// Unlike setSaleType(), this publishes nothing when the mode is already the current one.
void AddSaleNotifier::setSaleTypeWithoutLog(int type) {
    if (state().saleType != type)
        update({.saleType = type});
}

// The optional is wrapped in a second one by the change set, so passing none arrives as "given,
// but empty" and clears the selection instead of keeping it.
void AddSaleNotifier::setGoodsItem(const std::optional<GoodsItem> &goods) { update({.selectGoodsItem = goods}); }
void AddSaleNotifier::setBuyerItem(const std::optional<BuyerItem> &buyer) { update({.selectBuyerItem = buyer}); }
void AddSaleNotifier::setBatchBuyerItem(const std::optional<BuyerItem> &buyer) { update({.batchBuyerItem = buyer}); }
void AddSaleNotifier::setPriceByCount(std::optional<bool> flag) { update({.isPriceByCount = flag}); }
void AddSaleNotifier::setCalcPriceConverse(std::optional<bool> flag) { update({.isCalcPriceConverse = flag}); }
void AddSaleNotifier::setMljq(std::optional<bool> flag) { update({.isMljq = flag}); }
void AddSaleNotifier::setWeightByKg(std::optional<bool> flag) { update({.isWeightByKg = flag}); }
void AddSaleNotifier::setGrossTareMode(std::optional<bool> flag) { update({.isGrossTareMode = flag}); }
void AddSaleNotifier::addSaleItem(const AddSaleItem &line) { update({.saleItem = std::optional(line)}); }

void AddSaleNotifier::addSaleData(const AddSaleItem &line) {
    // The published state is not edited in place: the list is copied, changed and handed back as a
    // new state. The other list changes below work the same way.
    QList<AddSaleItem> lines = state().saleData;
    lines.append(line);
    update({.saleData = std::move(lines)});
}

void AddSaleNotifier::updateSaleDataAt(qsizetype index, const AddSaleItem &line) {
    // The index is checked against the current list because a screen may still hold the position
    // of a line that has since been removed, and lines[index] must not run past the end.
    if (index < 0 || index >= state().saleData.size())
        return;
    QList<AddSaleItem> lines = state().saleData;
    lines[index] = line;
    update({.saleData = std::move(lines)});
}

void AddSaleNotifier::removeSaleData(qsizetype index) {
    if (index < 0 || index >= state().saleData.size())
        return;
    QList<AddSaleItem> lines = state().saleData;
    lines.removeAt(index);
    update({.saleData = std::move(lines)});
}

void AddSaleNotifier::replaceBatchSaleData(const QList<AddSaleItem> &lines) { update({.saleData = lines}); }

// Rewrites buyer_id and sale_date in the lines only; batchBuyerItem is not touched and has to be
// set separately.
void AddSaleNotifier::updateSaleData(qint64 saleDate, const BuyerItem &buyer) {
    QList<AddSaleItem> lines;
    lines.reserve(state().saleData.size());
    for (const AddSaleItem &line : state().saleData)
        lines.append(line.copyWith({.buyer_id = buyer.id, .sale_date = saleDate}));
    update({.saleData = std::move(lines)});
}

void AddSaleNotifier::clearDraft(const ClearDraftOptions &options) {
    // All the clearing is collected into one change set, so watchers see a single new state and no
    // half-cleared draft.
    AddSaleState::Changes changes{.clearSaleItem = true,
                                  .clearGoodsItem = !options.keepGoodsSelection,
                                  .clearBuyerItem = !options.keepBuyerSelection};
    if (options.clearBatchData) {
        changes.saleData = QList<AddSaleItem>();
        // The empty inner optional is what clears the batch buyer. Assigning std::nullopt would
        // leave the outer one unset, and copyWith() would keep the old buyer.
        changes.batchBuyerItem = std::optional<BuyerItem>();
    }
    update(changes);
    // Without this, entering the very same sale again after a transport failure could reuse the
    // old session and look like a retry of the cleared one.
    dropSession();
}

// ---- arithmetic -----------------------------------------------------------------------------

Decimal AddSaleNotifier::calcTotalPrice(const QString &price, const QString &count, const QString &weight) const {
    // With price 2.5, count 10 and weight 40 the total is 25 by pieces and 100 by weight. An unset
    // flag means by weight.
    return read(price) * read(state().isPriceByCount.value_or(false) ? count : weight);
}

// The inverse of calcTotalPrice(), but weight comes before count here and after it there. All are
// texts, so swapped arguments compile unnoticed.
Decimal AddSaleNotifier::calcUnitPrice(const QString &total, const QString &weight, const QString &count) const {
    const Decimal divisor = read(state().isPriceByCount.value_or(false) ? count : weight);
    // A blank or zero quantity is normal while a form is being filled in, so it gives 0 instead of
    // a division by zero. Otherwise total 100 and weight 40 give 2.5.
    if (divisor.isZero())
        return Decimal();
    return read(total) / divisor;
}

Decimal AddSaleNotifier::calcShouldAmount(const QString &total, const QString &add1, const QString &add2,
                                          const QString &sub1, const QString &sub2) {
    // Both additions raise the amount due and both deductions lower it: 100 + 5 + 3 - 2 - 1 = 105.
    // Nothing stops the result at zero.
    return read(total) + read(add1) + read(add2) - read(sub1) - read(sub2);
}

QString AddSaleNotifier::calcDebt(const QString &due, const QString &received) {
    return BookAmountRules::formatMoney(true, read(due) - read(received));
}

int AddSaleNotifier::isSettle(const QString &due, const QString &received, const QString &limitText,
                              bool roundOff) {
    const Decimal total = read(due);
    const Decimal already = read(received);
    const Decimal debt = total - already;
    const Decimal limit = readLimit(limitText);
    int result = 0;
    QString reason;
    // Full payment and overpayment settle first, whatever the round-off option says. After that,
    // due 100, received 95 and limit 10 leave a debt of 5: settled with round-off, owing without
    // it. A debt equal to the limit is still settled.
    if (debt <= Decimal()) {
        result = 1;
        reason = QStringLiteral("debt<=0");
    } else if (roundOff && debt <= limit) {
        result = 1;
        reason = QStringLiteral("mljq debt<=ml");
    } else {
        reason = roundOff ? QStringLiteral("mljq debt>ml") : QStringLiteral("not mljq and debt>0");
    }
    // Logs the raw texts beside the numbers read from them, so a text that was read as something
    // unexpected shows up in the line.
    qDebug().noquote() << u"isSettle: totalAmount=" + due + u" alreadyAmount=" + received + u" mlAmount=" +
                              limitText + u" isMljq=" + (roundOff ? u"true" : u"false") + u" total=" +
                              total.toString() + u" already=" + already.toString() + u" ml=" + limit.toString() +
                              u" debt=" + debt.toString() + u" result=" + QString::number(result) + u" reason=" +
                              reason;
    return result;
}

std::optional<QString> AddSaleNotifier::mljqOverLimitMessage(const QString &received, bool roundOff,
                                                             const QString &limitText, const QString &due) {
    if (!roundOff)
        return std::nullopt;
    // With limit 100 and due 300, receiving 199.996 leaves 100.004, which passes thanks to the
    // slack below; receiving 199.99 leaves 100.01 and returns the message.
    const Decimal debt = read(due) - read(received);
    const Decimal limit = readLimit(limitText);
    // A half-cent of slack, so a debt that prints as the limit is not refused.
    if (debt > limit + Decimal::fromUnits(5'000))
        return u"抹零金额不能超过" + limit.toString() + u"元，当前欠款" + debt.toString() + u"元";
    return std::nullopt;
}

Decimal AddSaleNotifier::getDebtAmount(const QString &limitText) const {
    const Decimal limit = readLimit(limitText);
    Decimal sum;
    for (const AddSaleItem &line : state().saleData) {
        const Decimal debt = BookAmountRules::readNumber(line.debt.value_or(QStringLiteral("0")));
        // With limit 10, round-off lines owing 8, or owing 30 with state 1, are skipped, while a
        // round-off line owing 30 with another state counts in full. A negative debt is never
        // skipped, so an overpaid line of -5 beside that 30 brings the sum down to 25.
        if (line.is_mljq == 1 && debt > Decimal() && (line.state == 1 || debt <= limit))
            continue;
        sum += debt;
    }
    return sum;
}

// ---- writes ---------------------------------------------------------------------------------

std::optional<QString> AddSaleNotifier::storageMessage(const QList<AddSaleItem> &lines) {
    // Stops at the first line with an amount that is refused, so the user gets one message at a
    // time.
    for (const AddSaleItem &line : lines) {
        const auto message = BookAmountRules::saleRecordAmountMessage(
            line.total_amount, {.shouldAmount = line.should_amount,
                                .realAmount = line.real_amount,
                                .addAmount1 = line.add_amount_1,
                                .addAmount2 = line.add_amount_2,
                                .subAmount1 = line.sub_amount_1,
                                .subAmount2 = line.sub_amount_2,
                                .debt = line.debt});
        if (message)
            return message;
    }
    return std::nullopt;
}

void AddSaleNotifier::refuseUnsendable(int st, const QList<AddSaleItem> &lines, const QString &emptyReason,
                                       const QString &emptyMessage) const {
    // The running write is checked first, so a second press is reported as busy even if the draft
    // is also empty or wrong. Each refusal writes its log line before throwing, since no request
    // follows that would write one.
    if (isSaving()) {
        AddSaleOperationLog::saveResult(st, false, kBusyCode, QStringLiteral("重复保存"));
        throw MoException(kBusyCode, QString());
    }
    if (lines.isEmpty()) {
        AddSaleOperationLog::validationFailed(emptyReason, st);
        throw MoException(-1, emptyMessage);
    }
    if (const auto message = storageMessage(lines)) {
        AddSaleOperationLog::validationFailed(*message, st);
        throw MoException(-1, *message);
    }
}

QCoro::Task<std::optional<MoException>> AddSaleNotifier::trySaveSale(std::optional<ClearDraftOptions> afterSuccess) {
    // The MoException handler comes first so that its code survives; callers tell busy and
    // cancelled saves apart by that code.
    try {
        auto saving = saveSale(afterSuccess);
        co_await std::move(saving);
    } catch (const MoException &e) {
        co_return e;
    } catch (const std::exception &e) {
        co_return MoException(-1, QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<> AddSaleNotifier::saveSale(std::optional<ClearDraftOptions> afterSuccess) {
    // Mode and lines come from one copy of the draft, so edits made while the request is under way
    // do not alter what is sent or logged.
    const AddSaleState draft = state();
    const int st = draft.saleType;
    QList<AddSaleItem> lines;
    // Modes 2 and 3 send the list, the others the single saleItem. If that is not set, lines stays
    // empty and refuseUnsendable() reports the sale as incomplete.
    if (st == 2 || st == 3)
        lines = draft.saleData;
    else if (draft.saleItem)
        lines.append(*draft.saleItem);
    refuseUnsendable(st, lines, kIncompleteSale, kIncompleteSale);
    // The content text has to be built before lines is moved into send(), which still needs the
    // lines for the attempt log.
    JsonValue body{{QStringLiteral("content"), AddSaleItem::contentText(lines)}};
    auto sending = send(QStringLiteral("add_sale"), std::move(body), std::move(lines), st, afterSuccess);
    co_await std::move(sending);
}

QCoro::Task<> AddSaleNotifier::saveCarGoods(const QString &category, const QString &count,
                                            const QMap<int, QString> &amounts, const QMap<int, QString> &names,
                                            qint64 date, const QString &note, const QString &shouldPay,
                                            const QString &weight, std::optional<ClearDraftOptions> afterSuccess) {
    const int st = state().saleType;
    // Takes saleData in whatever mode the draft is; a lone saleItem is not part of a load.
    QList<AddSaleItem> lines = state().saleData;
    // An empty list is logged with one text and shown to the user with another, hence the two
    // arguments.
    refuseUnsendable(st, lines, kIncompleteLoad, kEmptyLoad);
    JsonValue body{{QStringLiteral("content"), AddSaleItem::contentText(lines)},
                   {QStringLiteral("count"), count},
                   {QStringLiteral("weight"), weight},
                   {QStringLiteral("category"), category},
                   {QStringLiteral("date"), date},
                   {QStringLiteral("note"), note},
                   {QStringLiteral("should_pay"), shouldPay}};
    // The cost pairs must be in the body before send(), because the session digest is computed
    // over the whole body.
    CarGoodsDetailNotifier::appendCostPairs(body, names, amounts);
    auto sending = send(QStringLiteral("add_car_goods"), std::move(body), std::move(lines), st, afterSuccess);
    co_await std::move(sending);
}

QCoro::Task<> AddSaleNotifier::send(QString path, JsonValue body, QList<AddSaleItem> lines, int st,
                                    std::optional<ClearDraftOptions> afterSuccess) {
    // path and body are copied here, not moved, since sessionFor() reads them again further down
    // in the same initializer.
    MoneyWriteRequest request{
        .code = AddSaleOperationLog::kSave,
        .fields = stFields(st),
        .path = path,
        .body = body,
        .headers = {{QStringLiteral("session"), sessionFor(path, body)}},
        .attempts = AddSaleOperationLog::saveAttemptFields(AddSaleOperationLog::itemsPayload(lines), st),
        .fieldsBeforeResult = true,
    };
    // Taken before the wait, because the notifier may be gone when the request returns. After the
    // wait no member may be touched unless this token still holds.
    const LivenessToken alive = livenessToken();
    auto writing = MoneyWrite::perform<NoData>(m_gate, std::move(request));
    // The failure is kept rather than passed on at once, so that the session is settled before the
    // caller hears of it.
    std::optional<MoException> failure;
    try {
        co_await std::move(writing);
    } catch (const MoException &e) {
        failure = e;
    }
    // A reset draft has a session of its own; only the result line was for this one.
    if (alive) {
        // On success the session is used up. Without afterSuccess the draft stays as it is, and
        // clearing it is left to the caller through applySaveSuccess().
        if (!failure) {
            dropSession();
            if (afterSuccess)
                applySaveSuccess(*afterSuccess);
        } else if (failure->isTransportFailure()) {
            // A transport failure leaves open whether the request arrived. Keeping the session
            // lets an unchanged second attempt carry the same header as the first.
            m_sessionRetryable = true;
        } else {
            dropSession();
        }
    }
    // Thrown even when the notifier is gone, so the waiting caller does not take the failure for a
    // success.
    if (failure)
        throw *failure;
}

QString AddSaleNotifier::sessionFor(const QString &path, const JsonValue &body) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(path.toUtf8() + '\n' + body.toJson()), QCryptographicHash::Sha256);
    // The old session is reused only if one exists, its last use ended in a transport failure, and
    // path and body are unchanged. Pressing save again after a lost connection repeats it;
    // correcting a price first changes the digest and gives a new one.
    if (m_saleSession.isEmpty() || !m_sessionRetryable || digest != m_sessionDigest)
        m_saleSession = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_sessionDigest = digest;
    // Permission to reuse lasts for one attempt: send() must see another transport failure to
    // grant it again.
    m_sessionRetryable = false;
    return m_saleSession;
}

void AddSaleNotifier::dropSession() {
    m_saleSession.clear();
    m_sessionDigest.clear();
    m_sessionRetryable = false;
}

void AddSaleNotifier::modifySaleData(const JsonValue &params, std::function<void(const JsonValue &)> onSuccess,
                                     MoneyWrite::Failure onError, int kind, const std::optional<SaleItem> &original) {
    if (isSaving()) {
        AddSaleOperationLog::saveResult(kind, false, kBusyCode, QStringLiteral("重复提交"));
        if (onError)
            onError(kBusyCode, QStringLiteral("请勿重复提交"));
        return;
    }
    // The delete test chooses the log code and log fields only; path and body are the same for an
    // edit and a delete.
    const bool isDelete = AddSaleOperationLog::isDeleteParams(params);
    const QString id = OperationLogCodec::value(params.value(QStringLiteral("id"))).value_or(QString());
    // normalizeModifyParams() serves the log line alone. The request below sends params unchanged.
    const OperationLogFields attempt =
        isDelete ? AddSaleOperationLog::deleteAttemptFields(original, id, kind)
                 : AddSaleOperationLog::modifyAttemptFields(AddSaleOperationLog::normalizeModifyParams(params), id, kind);
    MoneyWriteRequest request{
        .code = isDelete ? AddSaleOperationLog::kDelete : AddSaleOperationLog::kModify,
        .fields = AddSaleOperationLog::stored(id, kind),
        .path = QStringLiteral("modify_sale"),
        .body = params,
        .attempts = QList<OperationLogFields>{attempt},
        .fieldsBeforeResult = true,
    };
    // Sends no session header, unlike send(), so repeating a modification is not marked as a
    // retry. A success without data reaches the callback as an empty JsonValue.
    MoneyWrite::send<JsonValue>(
        m_gate, livenessToken(), std::move(request),
        [onSuccess = std::move(onSuccess)](const std::optional<JsonValue> &data) {
            if (onSuccess)
                onSuccess(data.value_or(JsonValue()));
        },
        std::move(onError));
}

void AddSaleNotifier::applySaveSuccess(const ClearDraftOptions &options) {
    clearDraft(options);
    // Without a container there are no holders to reach, so the flags are skipped, but the draft
    // has already been cleared.
    if (StateContainer *c = container()) {
        c->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        c->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    }
}

// ---- holders --------------------------------------------------------------------------------

namespace {

// Differs from a plain BuyerItem() in that mobile is set explicitly to an empty text.
BuyerItem emptyBuyer() {
    BuyerItem buyer;
    buyer.mobile = QString();
    return buyer;
}
}  // namespace

const NotifierHolder<AddSaleNotifier> AddSaleProvider::addSaleState{
    perAccount(QStringLiteral("addSaleState"))};

// Watches the whole draft but yields one field of it. This holder may be disposed with its last
// watcher, while the draft itself lives on in addSaleState.
const DerivedHolder<int> AddSaleProvider::saleType{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).saleType; },
    {.name = QStringLiteral("addSaleSaleType"), .autoDispose = true}};
// Unset and false look the same here and in the flag holders below; code that must tell them apart
// has to read the draft.
const DerivedHolder<bool> AddSaleProvider::isPriceByCount{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).isPriceByCount.value_or(false); },
    {.name = QStringLiteral("addSaleIsPriceByCount"), .autoDispose = true}};
const DerivedHolder<bool> AddSaleProvider::isCalcPriceConverse{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).isCalcPriceConverse.value_or(false); },
    {.name = QStringLiteral("addSaleIsCalcPriceConverse"), .autoDispose = true}};
const DerivedHolder<bool> AddSaleProvider::isMljq{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).isMljq.value_or(false); },
    {.name = QStringLiteral("addSaleIsMljq"), .autoDispose = true}};
const DerivedHolder<bool> AddSaleProvider::isWeightByKg{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).isWeightByKg.value_or(false); },
    {.name = QStringLiteral("addSaleIsWeightByKg"), .autoDispose = true}};
const DerivedHolder<bool> AddSaleProvider::isGrossTareMode{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).isGrossTareMode.value_or(false); },
    {.name = QStringLiteral("addSaleIsGrossTareMode"), .autoDispose = true}};
// Follows the buyer selected on the form, not batchBuyerItem. Because an empty buyer replaces
// none, watchers must test the id to see whether one is chosen.
const DerivedHolder<BuyerItem> AddSaleProvider::buyerItem{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).selectBuyerItem.value_or(emptyBuyer()); },
    {.name = QStringLiteral("addSaleBuyerItem"), .autoDispose = true}};
const DerivedHolder<GoodsItem> AddSaleProvider::goodsItem{
    [](DerivedReader &r) { return r.watch(AddSaleProvider::addSaleState).selectGoodsItem.value_or(GoodsItem()); },
    {.name = QStringLiteral("addSaleGoodsItem"), .autoDispose = true}};
