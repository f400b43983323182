#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "data/buyer_item.h"
#include "data/paged_list_state.h"
#include "state/holders.h"

class QWidget;

struct BuyerState {
    QList<BuyerItem> datas;  // sorted and tagged
    bool isLoaded = false;
    bool isLoading = false;

    BuyerState copyWith(std::optional<QList<BuyerItem>> datas = std::nullopt, std::optional<bool> isLoaded = std::nullopt,
                        std::optional<bool> isLoading = std::nullopt) const;

    std::optional<BuyerItem> getBuyerById(qint64 id) const;
    std::optional<QString> getBuyerMobileById(qint64 id) const;
    // Unparsable text looks up id 0.
    QString getBuyerNameById(const QString &id) const;

    friend bool operator==(const BuyerState &, const BuyerState &) = default;
};

struct BuyerListTraits {
    using Page = QList<BuyerItem>;
    static constexpr const char *kPath = "buyer_list";
    static constexpr int kCount = 0;
    static constexpr ListVariant kVariant = ListVariant::guarded;
    static constexpr auto kPage = &BuyerState::datas;
    static Page prepare(Page reply);
};

// The account's buyers, loaded in one request and changed in place by add, edit and delete.
class BuyerStateNotifier : public PagedListNotifier<BuyerState, BuyerListTraits> {
public:
    void fetchBuyerList() { fetchData(); }
    // `onDone` runs after a success was applied (the page closes its dialog or route there);
    // `onFailed` after a failure was shown.
    void addBuyerItem(const JsonValue &body, std::function<void()> onDone, std::function<void()> onFailed = {});
    void modBuyerItem(const JsonValue &body, std::function<void()> onDone, std::function<void()> onFailed = {});
    void delBuyerItem(const BuyerItem &item, std::function<void()> onDone);

    static QList<BuyerItem> buildSortedList(const QList<BuyerItem> &rows);

private:
    void saveBuyer(const QString &path, const JsonValue &body, std::function<void()> onDone,
                   std::function<void()> onFailed);

    void _removeBuyer(qint64 id);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _setData(const QList<BuyerItem> &rows, std::optional<bool> isLoading = std::nullopt,
                  std::optional<bool> isLoaded = std::nullopt);
    void _upsertBuyer(const BuyerItem &row);
};

class BuyerProvider {
public:
    static const NotifierHolder<BuyerStateNotifier> buyerState;
    static const ValueHolder<QString> searchKeyword;
    static const DerivedHolder<QList<BuyerItem>> buyerList;
    static const DerivedHolder<bool> isLoaded;
    static const DerivedHolder<bool> isLoading;
    // Rows whose name, mobile or initials contain the trimmed, lower-cased keyword.
    static const DerivedHolder<QList<BuyerItem>> filterBuyerList;

    static QList<BuyerItem> filterByKeyword(const QList<BuyerItem> &rows, const QString &keyword);
};
