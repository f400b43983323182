/*
 * Reads mall products and orders from JSON, words them for display and loads the two lists.
 * fetchProducts() and fetchOrders() share the coroutine fetch(): each hands it a guard, a path, a
 * query and two callbacks, one giving the flag changes and one placing the rows, both as a
 * MallState::Change that copyWith() merges into the state. With a guard per list, a product load
 * does not displace an order load.
 */
#include "data/mall_state.h"

#include "common/mo_exception.h"
#include "net/json_utils.h"
#include "net/net_utils.h"
#include "util/toast.h"
#include "util/utils.h"

namespace {

QString text(const JsonValue &json, const char *key) { return JsonUtils::asString(json.value(QLatin1String(key))); }
qint64 integer(const JsonValue &json, const char *key) { return JsonUtils::asInt(json.value(QLatin1String(key))); }
double real(const JsonValue &json, const char *key) { return JsonUtils::asDouble(json.value(QLatin1String(key))); }

}  // namespace

MallProduct MallProduct::fromJson(const JsonValue &json) {
    MallProduct p;
    p.name = text(json, "name");
    p.id = integer(json, "id");
    p.price = real(json, "price");
    p.price_desc = text(json, "price_desc");
    p.desc = text(json, "desc");
    p.need_addr = integer(json, "need_addr");
    return p;
}

JsonValue MallProduct::toJson() const {
    return JsonValue{{"name", name}, {"id", id},     {"price", price},
                     {"price_desc", price_desc}, {"desc", desc}, {"need_addr", need_addr}};
}

// Either sign is enough: id 205 named "短信包" counts, and so does id 102 under another name.
bool MallProduct::isSmsProduct() const { return id == 102 || name.contains(QStringLiteral("短信")); }

QString MallProduct::priceText() const { return price_desc.isEmpty() ? Utils::formatCurrency(price) : price_desc; }

MallOrder MallOrder::fromJson(const JsonValue &json) {
    MallOrder o;
    o.price = real(json, "price");
    o.name = text(json, "name");
    o.order_status = integer(json, "order_status");
    o.recv_name = text(json, "recv_name");
    o.recv_mobile = text(json, "recv_mobile");
    o.recv_addr = text(json, "recv_addr");
    o.express_number = text(json, "express_number");
    o.out_trade_no = text(json, "out_trade_no");
    o.date = integer(json, "date");
    return o;
}

JsonValue MallOrder::toJson() const {
    return JsonValue{{"price", price},
                     {"name", name},
                     {"order_status", order_status},
                     {"recv_name", recv_name},
                     {"recv_mobile", recv_mobile},
                     {"recv_addr", recv_addr},
                     {"express_number", express_number},
                     {"out_trade_no", out_trade_no},
                     {"date", date}};
}

bool MallOrder::isPaidStatus(qint64 status) { return status == 1 || status == 3 || status == 4; }

QString MallOrder::statusLabel(qint64 status) {
    switch (status) {
    case 1: return QStringLiteral("已支付");
    case 2: return QStringLiteral("支付失败");
    case 3: return QStringLiteral("待发货");
    case 4: return QStringLiteral("已发货");
    default: return QStringLiteral("状态未知");
    }
}

std::optional<QColor> MallOrder::statusColor(qint64 status) {
    switch (status) {
    case 1: return QColor::fromRgba(0xFF2E7D57);
    case 2: return QColor::fromRgba(0xFFC75146);
    case 3: return QColor::fromRgba(0xFFB86B2D);
    case 4: return QColor::fromRgba(0xFF275D89);
    default: return std::nullopt;
    }
}

// Trimmed before the test, so " 0 " counts as no parcel while "0012" counts as a number.
bool MallOrder::hasExpressNumber() const {
    const QString number = express_number.trimmed();
    return !number.isEmpty() && number != QStringLiteral("0");
}

MallOrderStatusResult MallOrderStatusResult::fromJson(const JsonValue &json) {
    return MallOrderStatusResult{integer(json, "status")};
}

JsonValue MallOrderStatusResult::toJson() const { return JsonValue{{"status", status}}; }

// Taken by value so that fetched lists are moved into the copy. An empty list is a present value
// and replaces the old rows.
MallState MallState::copyWith(Change change) const {
    MallState next = *this;
    if (change.products)
        next.products = std::move(*change.products);
    if (change.orders)
        next.orders = std::move(*change.orders);
    if (change.productsLoading)
        next.productsLoading = *change.productsLoading;
    if (change.productsLoaded)
        next.productsLoaded = *change.productsLoaded;
    if (change.ordersLoading)
        next.ordersLoading = *change.ordersLoading;
    if (change.ordersLoaded)
        next.ordersLoaded = *change.ordersLoaded;
    return next;
}

// The path, query and callbacks are taken by value, so the coroutine's frame owns them across the
// wait; guard is a reference and must be one of the notifier's own.
template <class T>
QCoro::Task<bool> MallStateNotifier::fetch(RequestGuard &guard, QString path, JsonValue query,
                                           std::function<MallState::Change(bool loading)> flags,
                                           std::function<MallState::Change(QList<T>)> rows) {
    // Taken before the wait, because afterwards the notifier may be gone. The check behind the
    // wait tests alive first: guard is a member of the notifier and must not be touched once that
    // is dead.
    const LivenessToken alive = livenessToken();
    const RequestToken token = guard.start();
    m_failure.reset();
    setState(state().copyWith(flags(true)));
    std::optional<QList<T>> list;
    QString failure;
    bool cancelled = false;
    try {
        RequestArgs args;
        args.queryParameters = std::move(query);
        args.cancelToken = token.cancelToken;
        auto request = NetUtils::requestData<QList<T>>(Method::Get, path, args);
        list = co_await std::move(request);
    } catch (const MoException &e) {
        failure = e.msg();
        // Code 1007 marks a cancelled request: if it is still the current one its flags are
        // settled below, but no failure is kept or shown.
        cancelled = e.code() == 1007;
    } catch (...) {
        failure = QStringLiteral("未知异常");
    }
    // A newer load of the list, or a reset of the account, has taken over: it settles the flags.
    if (!alive || !guard.isCurrent(token))
        co_return false;
    if (list) {
        // Flags and rows travel in one Change, so no state shows the loading ended with the old
        // rows. rows() fills just one of the two lists; the other stays absent and copyWith()
        // keeps it.
        MallState::Change change = flags(false);
        MallState::Change stored = rows(std::move(*list));
        change.products = std::move(stored.products);
        change.orders = std::move(stored.orders);
        setState(state().copyWith(std::move(change)));
        co_return true;
    }
    // Set ahead of setState(), since it is not part of MallState and code reacting to the change
    // may read loadFailure().
    if (!cancelled)
        m_failure = LoadFailure{QStringLiteral("获取数据失败"), failure};
    setState(state().copyWith(flags(false)));
    if (!cancelled)
        Toast::showFailure(failure, QStringLiteral("获取数据失败"));
    co_return false;
}

QCoro::Task<bool> MallStateNotifier::fetchProducts() {
    return fetch<MallProduct>(
        m_products, QStringLiteral("product_list"), JsonValue(),
        [](bool loading) {
            // While loading, the loaded flag is left absent, so a reload keeps an earlier true.
            // The end of a request sets it, after a failure too: flags(true) gives loading true,
            // flags(false) gives loading false and loaded true.
            return MallState::Change{.productsLoading = loading,
                                     .productsLoaded = loading ? std::nullopt : std::optional<bool>(true)};
        },
        [](QList<MallProduct> rows) { return MallState::Change{.products = std::move(rows)}; });
}

QCoro::Task<bool> MallStateNotifier::fetchOrders() {
    JsonValue query = JsonValue::makeObject();
    query.insert(QStringLiteral("page"), 1);
    query.insert(QStringLiteral("count"), kOrderCount);
    return fetch<MallOrder>(
        m_orders, QStringLiteral("order_list"), std::move(query),
        [](bool loading) {
            return MallState::Change{.ordersLoading = loading,
                                     .ordersLoaded = loading ? std::nullopt : std::optional<bool>(true)};
        },
        [](QList<MallOrder> rows) { return MallState::Change{.orders = std::move(rows)}; });
}

QCoro::Task<std::optional<MallOrderStatusResult>> MallStateNotifier::checkOrderStatus(std::function<void()> onPaid) {
    Q_UNUSED(onPaid);
    Toast::show(QStringLiteral("缺少订单号，无法查询订单状态"));
    co_return std::nullopt;
}

// Either list may have a load in flight, so both guards are cancelled; a fetch() that resumes
// later then fails its check and leaves the state alone.
void MallStateNotifier::onDispose() {
    m_products.cancel();
    m_orders.cancel();
}
