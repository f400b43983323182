/*
 * Keeps one fixed list of the named paths with their areas and argument rules, and joins those
 * rules to the page builders that the area routers register. The list is built on the first call
 * of entries() and does not change afterwards. An area router calls define, which looks its path
 * up with find and passes the builder and the rules found on to the PathRouter. A new page
 * therefore needs two steps: an entry in buildEntries and a define call for the same path, since
 * an entry alone registers no builder.
 */
#include "routers/route_table.h"

namespace {

using A = RouteTable::Area;
using T = RouteArgType;

// Rule for a page whose arguments come as a map of named fields, each made by req or opt below.
RouteArgRule map(QList<RouteArgField> fields) { return {RouteArgForm::Map, std::move(fields)}; }

// `typeName` is filled only for T::Object fields, where it names the record type, such as
// "SaleItem". Text and integer fields leave it empty.
RouteArgField req(const char *key, T type, const char *typeName = "") {
    return {QString::fromLatin1(key), type, true, QByteArray(typeName)};
}

// Differs from req only in the required flag. "/borrow_or_prepay_repay_page", for example, must
// get `type` but may come without `buyerName`, `buyerId` and `amount`.
RouteArgField opt(const char *key, T type, const char *typeName = "") {
    return {QString::fromLatin1(key), type, false, QByteArray(typeName)};
}

// "/webView" takes the same two fields, but in Query form, so it spells out its own rule instead
// of using this one.
RouteArgRule titleAndUrl() { return map({req("title", T::Text), req("url", T::Text)}); }

QList<RouteTable::Entry> buildEntries() {
    // An entry written without a rule gets a default RouteArgRule. Such pages may still take
    // arguments: "/car_goods_detail_page" has no rule here, and its builder supplies a fallback
    // when the id is absent.
    auto e = [](A area, const char *path, RouteArgRule argRule = {}) {
        return RouteTable::Entry{area, QString::fromLatin1(path), std::move(argRule)};
    };
    return {
        e(A::Core, "/home"),
        e(A::Core, "/webView", RouteArgRule{RouteArgForm::Query, {req("title", T::Text), req("url", T::Text)}}),

        e(A::Login, "/choice_identity"),
        e(A::Login, "/login"),
        e(A::Login, "/register", RouteArgRule{RouteArgForm::BareInteger, {}}),

        e(A::Home, "/loading_page"),
        e(A::Home, "/home_page"),
        e(A::Home, "/splash_page"),
        e(A::Home, "/buyer_list_page"),
        e(A::Home, "/add_buyer_page"),
        e(A::Home, "/goods_list_page"),
        e(A::Home, "/add_goods_page"),
        e(A::Home, "/add_prepay_or_borrow_page"),
        e(A::Home, "/buyer_choice_list_page"),
        e(A::Home, "/prepay_list"),
        e(A::Home, "/detail_record_page"),
        e(A::Home, "/goods_choice_list_page"),
        e(A::Home, "/add_sale_page"),
        e(A::Home, "/sale_repay_page"),
        e(A::Home, "/buyer_debt_detail_page"),
        e(A::Home, "/borrow_list"),
        e(A::Home, "/buyer_sale_repay_page"),
        e(A::Home, "/batch_add_record_page"),
        e(A::Home, "/webview_page", titleAndUrl()),
        e(A::Home, "/borrow_or_prepay_repay_page",
          map({req("type", T::Integer), opt("buyerName", T::Text), opt("buyerId", T::Integer),
               opt("amount", T::Object, "Decimal")})),
        e(A::Home, "/modify_detail_record_page", map({req("detailItem", T::Object, "SaleItem")})),
        e(A::Home, "/modify_simple_record_page", map({req("detailItem", T::Object, "SaleItem")})),
        e(A::Home, "/modify_debt_log_page",
          map({req("buyerName", T::Text), req("recordId", T::Integer), opt("id", T::Integer)})),
        e(A::Home, "/today_debt_list_page"),
        e(A::Home, "/debt_share_view"),
        e(A::Home, "/car_settle_save_page"),

        e(A::Statistic, "/sale_list_page"),
        e(A::Statistic, "/repay_list_page"),
        e(A::Statistic, "/repay_detail_page", map({req("repayId", T::Integer)})),
        e(A::Statistic, "/repay_share_page"),
        e(A::Statistic, "/sale_goods_list_page"),
        e(A::Statistic, "/sale_goods_detail_page", map({req("goodsName", T::Text), req("saleCount", T::Text)})),
        e(A::Statistic, "/borrow_repay_list_page"),
        e(A::Statistic, "/borrow_repay_detail_page",
          map({req("borrowRepayItem", T::Object, "BorrowRepayItem")})),
        e(A::Statistic, "/prepay_draw_list_page"),
        e(A::Statistic, "/prepay_draw_detail_page", map({req("prepayDrawItem", T::Object, "PrepayDrawItem")})),
        e(A::Statistic, "/operate_logs_list_page", map({req("type", T::Integer)})),
        e(A::Statistic, "/operate_logs_detail_page", map({req("data", T::Object, "OperationLogsItem")})),
        // Also defined by the home area; both build the same page.
        e(A::Statistic, "/today_debt_list_page"),
        e(A::Statistic, "/today_debt_share_page"),
        e(A::Statistic, "/car_goods_ledger_page"),
        e(A::Statistic, "/car_goods_list_page"),
        e(A::Statistic, "/car_goods_summary_page"),
        e(A::Statistic, "/car_goods_detail_page"),
        e(A::Statistic, "/car_goods_modify_page"),
        e(A::Statistic, "/car_goods_share_page"),
        e(A::Statistic, "/vip_report_page"),

        e(A::Setting, "/book_setting"),
        e(A::Setting, "/custom_add_sale_item"),
        e(A::Setting, "/car_goods_setting"),
        e(A::Setting, "/add_operator"),
        e(A::Setting, "/modify_operator", map({req("operator", T::Object, "OperatorInfo")})),
        e(A::Setting, "/operator"),
        e(A::Setting, "/modify_pwd"),
        e(A::Setting, "/about"),
        e(A::Setting, "/recommond"),
        e(A::Setting, "/modify_mobile"),
        e(A::Setting, "/reset_pwd"),
        e(A::Setting, "/reward"),
        e(A::Setting, "/account_logout"),
        e(A::Setting, "/printer_settings"),
        e(A::Setting, "/mall"),
        e(A::Setting, "/mall_product_detail", map({req("product", T::Object, "MallProduct")})),
        e(A::Setting, "/mall_orders"),
        e(A::Setting, "/mall_protocol_web_view", titleAndUrl()),
    };
}

}  // namespace

// The router is created on the first call, so code that runs during start-up can use it whatever
// the order of static initialisation. It starts without pages until the area routers have
// registered theirs.
PathRouter &RouteTable::appRouter() {
    static PathRouter r;
    return r;
}

// As the list is const and lives until the process ends, the pointers that find returns into it
// stay valid.
const QList<RouteTable::Entry> &RouteTable::entries() {
    static const QList<Entry> table = buildEntries();
    return table;
}

// Compares whole paths, case included, and the first match wins. "/today_debt_list_page" is listed
// twice, so the result is its Home entry and never the Statistic one; do not rely on `area` for
// that path. Both entries carry the default rule, so the arguments are treated alike.
const RouteTable::Entry *RouteTable::find(const QString &path) {
    for (const auto &e : entries())
        if (e.path == path) return &e;
    // Callers must handle null, as define does below.
    return nullptr;
}

void RouteTable::define(PathRouter &router, const QString &path, PathRouter::PageBuilder builder) {
    const Entry *entry = find(path);
    // This stops only builds with assertions on. Where they are compiled out, an unlisted path
    // goes on to the next line, whose null check registers the page with a default rule instead of
    // dereferencing null.
    Q_ASSERT_X(entry, "RouteTable::define", qPrintable(path));
    router.define(path, std::move(builder), entry ? entry->argRule : RouteArgRule{});
}
