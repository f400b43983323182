/*
 * Keeps the account's buyers sorted and tagged, and derives the searched list from them. Server
 * replies enter through prepare and local changes through _setData; both paths run
 * buildSortedList, so the rows have one order whichever way they came. Add, edit and delete send
 * their request through MasterListWrite and patch the list from its callbacks instead of loading
 * it again. The views then build on each other: state, plain list, and the list filtered by
 * keyword.
 */
#include "data/buyer_provider.h"

#include "data/az_index.h"
#include "data/master_list_write.h"
#include "net/json_utils.h"

// An argument left out keeps the old value. An empty list is a value, not an omission, and clears
// the rows.
BuyerState BuyerState::copyWith(std::optional<QList<BuyerItem>> newDatas, std::optional<bool> newIsLoaded,
                                std::optional<bool> newIsLoading) const {
    BuyerState next = *this;
    if (newDatas)
        next.datas = std::move(*newDatas);
    if (newIsLoaded)
        next.isLoaded = *newIsLoaded;
    if (newIsLoading)
        next.isLoading = *newIsLoading;
    return next;
}

std::optional<BuyerItem> BuyerState::getBuyerById(qint64 id) const {
    for (const BuyerItem &row : datas)
        if (row.id == id)
            return row;
    return std::nullopt;
}

// Gives nullopt both for an unknown id and for a buyer without a mobile, so it cannot serve as a
// test that the buyer exists.
std::optional<QString> BuyerState::getBuyerMobileById(qint64 id) const {
    const std::optional<BuyerItem> row = getBuyerById(id);
    return row ? row->mobile : std::nullopt;
}

QString BuyerState::getBuyerNameById(const QString &id) const {
    const std::optional<BuyerItem> row = getBuyerById(JsonUtils::parseInt(id).value_or(0));
    return row ? row->name : QString();
}

BuyerListTraits::Page BuyerListTraits::prepare(Page reply) { return BuyerStateNotifier::buildSortedList(reply); }

void BuyerStateNotifier::addBuyerItem(const JsonValue &body, std::function<void()> onDone,
                                      std::function<void()> onFailed) {
    saveBuyer(QStringLiteral("add_buyer"), body, std::move(onDone), std::move(onFailed));
}

void BuyerStateNotifier::modBuyerItem(const JsonValue &body, std::function<void()> onDone,
                                      std::function<void()> onFailed) {
    saveBuyer(QStringLiteral("modify_buyer"), body, std::move(onDone), std::move(onFailed));
}

void BuyerStateNotifier::saveBuyer(const QString &path, const JsonValue &body, std::function<void()> onDone,
                                   std::function<void()> onFailed) {
    // The row callback captures a bare `this`, so the notifier's liveness token goes along with
    // the request.
    MasterListWrite::apply<BuyerItem>(
        path, body, livenessToken(), std::move(onDone), [this](const BuyerItem &row) { _upsertBuyer(row); },
        std::move(onFailed));
}

void BuyerStateNotifier::delBuyerItem(const BuyerItem &item, std::function<void()> onDone) {
    // The callback takes the id by value, because `item` is only a reference and may be gone when
    // the reply arrives.
    const qint64 id = item.id;
    MasterListWrite::apply<NoData>(QStringLiteral("modify_buyer"), MasterListWrite::deleteBody(id), livenessToken(),
                                   std::move(onDone), [this, id](const std::optional<NoData> &) { _removeBuyer(id); });
}

void BuyerStateNotifier::_setData(const QList<BuyerItem> &rows, std::optional<bool> isLoading,
                                  std::optional<bool> isLoaded) {
    // The flags change places here: this method takes isLoading first, copyWith takes isLoaded
    // first. Both have the same type, so a mix-up would still compile.
    setState(state().copyWith(buildSortedList(rows), isLoaded, isLoading));
}

QList<BuyerItem> BuyerStateNotifier::buildSortedList(const QList<BuyerItem> &rows) {
    // The tag goes on through copyWith, which also resets sectionStart, so a flag from an earlier
    // sort is not carried over.
    return AzIndex::buildSortedList(rows, [](const BuyerItem &row, const QString &tag) { return row.copyWith(tag); });
}

void BuyerStateNotifier::_upsertBuyer(const BuyerItem &row) {
    // The whole list is sorted again, since an edited name or initials can move the row to another
    // group.
    _setData(MasterListWrite::upserted(state().datas, row));
}

void BuyerStateNotifier::_removeBuyer(qint64 id) {
    _setData(MasterListWrite::removed(state().datas, id));
}

QList<BuyerItem> BuyerProvider::filterByKeyword(const QList<BuyerItem> &rows, const QString &keyword) {
    return AzIndex::search(rows, keyword, [](const BuyerItem &row) {
        return QStringList{row.name.trimmed(), row.mobile.value_or(QString()), row.initials.trimmed()};
    });
}


// Stays above the holders made with select: they receive it while statics are initialised, which
// runs from top to bottom within a file.
const NotifierHolder<BuyerStateNotifier> BuyerProvider::buyerState{perAccount(QStringLiteral("buyerState"))};
const ValueHolder<QString> BuyerProvider::searchKeyword{QString(),
                                                        perAccount(QStringLiteral("buyerSearchKeyword"))};
const DerivedHolder<QList<BuyerItem>> BuyerProvider::buyerList{
    [](DerivedReader &r) { return r.watch(BuyerProvider::buyerState).datas; },
    perAccount(QStringLiteral("buyerList"))};
const DerivedHolder<bool> BuyerProvider::isLoaded =
    select(BuyerProvider::buyerState, &BuyerStateNotifier::State::isLoaded,
           perAccount(QStringLiteral("buyerIsLoaded")));
const DerivedHolder<bool> BuyerProvider::isLoading =
    select(BuyerProvider::buyerState, &BuyerStateNotifier::State::isLoading,
           perAccount(QStringLiteral("buyerIsLoading")));
const DerivedHolder<QList<BuyerItem>> BuyerProvider::filterBuyerList{
    [](DerivedReader &r) {
        return filterByKeyword(r.watch(BuyerProvider::buyerList), r.watch(BuyerProvider::searchKeyword));
    },
    perAccount(QStringLiteral("filterBuyerList"))};
