#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "data/load_failure.h"
#include "net/request_guard.h"
#include "state/notifier.h"

// One product of the mall: consumables and services paid for in the mobile app.
struct MallProduct {
    QString name;
    qint64 id = 0;  // 100 receipt printer, 101 printing paper, 102 SMS package
    double price = 0;
    QString price_desc;  // the price as the server words it; wins over `price` when not empty
    QString desc;
    qint64 need_addr = 0;  // 1: shipped goods that need a delivery address

    static MallProduct fromJson(const JsonValue &json);
    JsonValue toJson() const;
    bool isSmsProduct() const;
    bool needsAddress() const { return need_addr == 1; }
    // `price_desc`, or `price` as money ("¥12.5").
    QString priceText() const;

    friend bool operator==(const MallProduct &, const MallProduct &) = default;
};

// One order of the account.
struct MallOrder {
    double price = 0;
    QString name;
    qint64 order_status = 0;
    QString recv_name;
    QString recv_mobile;
    QString recv_addr;
    QString express_number;  // empty or "0" without a parcel
    QString out_trade_no;
    qint64 date = 0;  // epoch seconds

    static MallOrder fromJson(const JsonValue &json);
    JsonValue toJson() const;
    // 1, 3 and 4 are paid.
    static bool isPaidStatus(qint64 status);
    static QString statusLabel(qint64 status);
    // None for an unknown status: the muted text colour of the palette.
    static std::optional<QColor> statusColor(qint64 status);
    bool hasExpressNumber() const;

    friend bool operator==(const MallOrder &, const MallOrder &) = default;
};

// The answer of an order-status query.
struct MallOrderStatusResult {
    qint64 status = 0;
    static MallOrderStatusResult fromJson(const JsonValue &json);
    JsonValue toJson() const;
    friend bool operator==(const MallOrderStatusResult &, const MallOrderStatusResult &) = default;
};

struct MallState {
    QList<MallProduct> products;
    QList<MallOrder> orders;
    bool productsLoading = false;
    bool productsLoaded = false;  // a product request has ended at least once
    bool ordersLoading = false;
    bool ordersLoaded = false;

    // What a copy changes; an absent member keeps the old value.
    struct Change {
        std::optional<QList<MallProduct>> products;
        std::optional<QList<MallOrder>> orders;
        std::optional<bool> productsLoading;
        std::optional<bool> productsLoaded;
        std::optional<bool> ordersLoading;
        std::optional<bool> ordersLoaded;
    };
    MallState copyWith(Change change) const;

    friend bool operator==(const MallState &, const MallState &) = default;
};

// The mall's lists. Of two overlapping loads of one list the newer one counts; every load ends
// its loading flag, and a failure keeps the list that was there and is shown as a toast.
class MallStateNotifier : public Notifier<MallState> {
public:
    MallStateNotifier() : Notifier<MallState>(MallState{}) {}

    // True when the list arrived and was stored.
    QCoro::Task<bool> fetchProducts();
    // The first 50 orders only; the client never asks for more.
    QCoro::Task<bool> fetchOrders();
    // The newest list load failed, with what and why; none while one runs.
    const std::optional<LoadFailure> &loadFailure() const { return m_failure; }
    // Payments happen in the mobile app, so the desktop holds no order number to ask about:
    // this only says so. `onPaid` is never called and nothing is sent.
    QCoro::Task<std::optional<MallOrderStatusResult>> checkOrderStatus(std::function<void()> onPaid);

    static constexpr int kOrderCount = 50;

protected:
    void onDispose() override;

private:
    template <class T>
    QCoro::Task<bool> fetch(RequestGuard &guard, QString path, JsonValue query,
                            std::function<MallState::Change(bool loading)> flags,
                            std::function<MallState::Change(QList<T>)> rows);

    RequestGuard m_products;
    RequestGuard m_orders;
    std::optional<LoadFailure> m_failure;
};

Q_DECLARE_TYPEINFO(MallProduct, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(MallOrder, Q_RELOCATABLE_TYPE);
