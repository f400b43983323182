/*
 * Supplies both ends of the walk: what each route is opened with and what the pages get back when
 * they load. samplesOf turns the entries of one area into samples, with arguments that argumentsOf
 * builds, mostly by passing JSON through the data types' own fromJson. Server::install registers
 * the replies on the FakeApi and has to run before a page is opened; unanswered() then tells which
 * requests fell through to the default reply. Ids are shared between the two halves (buyer 31,
 * sale 9101, repayment 501, load 41), so change them together.
 */
#pragma once

// The arguments each route of the route table is opened with in the keyboard walk, and the
// server replies its page loads: a row or two in every list, so rows and tiles are there to reach.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QVariant>

#include <memory>

#include "common/json_value.h"
#include "debt/debt_samples.h"
#include "data/borrow_repay_info.h"
#include "data/car_goods_detail_info.h"
#include "data/car_goods_item.h"
#include "data/debt_buyer_info.h"
#include "data/mall_state.h"
#include "data/operation_logs_provider.h"
#include "data/operator_info.h"
#include "data/prepay_draw_info.h"
#include "routers/route_ids.h"
#include "data/sale_item.h"
#include "routers/route_table.h"
#include "sales/sales_samples.h"
#include "support/fake_api.h"
#include "support/money_report_samples.h"
#include "support/render_helpers.h"

namespace RouteSamples {

// The bed turns one sample into four test rows, two sizes by two themes, and pushes path and
// arguments onto the navigator as they stand here.
struct Sample {
    QString path;  // with its query, where the route takes one
    // Invalid for a route that argumentsOf has no entry for.
    QVariant arguments;
    // Picks the check walkRow makes: true waits for the navigator to fall back to depth 1 and
    // skips the Tab walk, false requires depth 2 and walks the page.
    bool closesItself = false;  // a web page: it opens nothing and goes after one frame
};

// Begins with an explicit array, so a call with no rows still yields an array.
inline JsonValue arrayOf(const QList<JsonValue> &rows) {
    JsonValue a = JsonValue::makeArray();
    for (const JsonValue &r : rows)
        a.append(r);
    return a;
}

// A list reply that is complete in itself: cur_page equals last_page, so there is no further page
// to ask for. total_count follows the rows (two rows give "2"), while total_amount is fixed and
// does not follow them.
inline JsonValue page(const QList<JsonValue> &rows) {
    return JsonValue{{"cur_page", 1}, {"last_page", 1}, {"total_count", QString::number(rows.size())},
                     {"total_amount", "1500"}, {"data", arrayOf(rows)}};
}

// The figures agree with one another: weight 10 at unit 2.5 makes 25, and 5 received leaves a debt
// of 20. Keep that when changing one of them.
inline JsonValue saleJson(qint64 id, const QString &buyer = QStringLiteral("王五")) {
    return JsonValue{{"id", id},           {"buyer_id", 31},         {"buyer_name", buyer},     {"goods_name", "白菜"},
                     {"count", "4"},        {"unit_name", "件"},      {"weight", "10"},          {"unit", "2.5"},
                     {"total_amount", "25"}, {"should_amount", "25"}, {"real_amount", "5"},      {"debt", "20"},
                     {"sale_date", 1741000000}, {"operate_date", 1741000000}, {"type", 1},   {"operator_name", "陈老板"}};
}

// Serves both as a row of debt_buyer_list and, through debtor(), as a page argument. The totals in
// the debt_buyer_list reply are worked out from these amounts by hand, so a change here needs one
// there.
inline JsonValue debtorJson(qint64 id, const QString &name) {
    return JsonValue{{"id", id},
                     {"name", name},
                     {"initials", name.left(1)},
                     {"debt_amount", "1280.5"},
                     {"debt_count", "2"},
                     {"prepay_amount", "500"},
                     {"prepay_count", "1"},
                     {"borrow_amount", "2000"},
                     {"borrow_count", "1"},
                     {"is_today", 1}};
}

// The sales side balances: 6000 due less 200 of debt is the 5800 received. It carries no "sales"
// array; the car_goods_detail reply adds one to a copy.
inline JsonValue carGoodsJson(qint64 id) {
    return JsonValue{{"id", id},          {"count", "120"},         {"weight", "2400"},   {"category", "白菜"},
                     {"cg_name_1", "运费"}, {"cg_amount_1", "300"},  {"should_pay", "5300"}, {"note", "一车白菜"},
                     {"date", 1741000000}, {"sale_count", "3"},     {"should_amount", "6000"}, {"debt_count", "1"},
                     {"debt", "200"},      {"repay_count", "1"},     {"real_amount", "5800"}, {"operator_name", "陈老板"}};
}

// The buyer the debt pages open on, parsed from the same JSON as the first row of debt_buyer_list,
// so the argument and the list agree.
inline DebtBuyerItem debtor() { return DebtBuyerItem::fromJson(debtorJson(31, QStringLiteral("王五"))); }

// The arguments of `path` as the screens that open it give them.
inline QVariant argumentsOf(const QString &path) {
    // Built once, on the first call, but it holds functions: only the argument of the route asked
    // for is made, and anew on each call. Keys are bare paths without a query. Some pages take the
    // value itself and others a QVariantMap, where the key must be spelled as the page reads it.
    static const QHash<QString, std::function<QVariant()>> table{
        {"/register", [] { return QVariant(1); }},
        {"/add_prepay_or_borrow_page", [] { return QVariant(1); }},
        {"/buyer_debt_detail_page", [] { return QVariant::fromValue(debtor()); }},
        {"/buyer_sale_repay_page", [] { return QVariant::fromValue(debtor()); }},
        {"/debt_share_view", [] { return QVariant::fromValue(debtor()); }},
        {"/borrow_or_prepay_repay_page",
         [] {
             // Buyer 31 and the amount of 500 match debtorJson, whose prepay_amount is "500".
             return QVariant(RouteIds::moneyRepay(2, QStringLiteral("王五"), 31, Decimal::fromInt(500)));
         }},
        {"/modify_detail_record_page",
         [] { return QVariant(QVariantMap{{"detailItem", QVariant::fromValue(SaleItem::fromJson(saleJson(9101)))}}); }},
        {"/modify_simple_record_page",
         [] { return QVariant(QVariantMap{{"detailItem", QVariant::fromValue(SaleItem::fromJson(saleJson(9101)))}}); }},
        {"/modify_debt_log_page",
         [] { return QVariant(QVariantMap{{"buyerName", QStringLiteral("王五")}, {"recordId", 9101}, {"id", 1}}); }},
        {"/repay_detail_page", [] { return QVariant(QVariantMap{{"repayId", 501}}); }},
        {"/repay_share_page", [] { return QVariant(QVariantMap{{"repayId", 501}}); }},
        {"/sale_goods_detail_page",
         [] { return QVariant(QVariantMap{{"goodsName", QStringLiteral("白菜")}, {"saleCount", QStringLiteral("4")}}); }},
        {"/borrow_repay_detail_page",
         [] {
             // The amount of 300 is what the two rows of the borrow_repay_detail reply add up to,
             // 200 and 100.
             const JsonValue row{{"id", 61}, {"buyer_name", "王五"}, {"operator_name", "陈老板"},
                                 {"amount", "300"}, {"date", 1741003600}, {"note", "还一部分"}};
             return QVariant(QVariantMap{{"borrowRepayItem", QVariant::fromValue(BorrowRepayItem::fromJson(row))}});
         }},
        {"/prepay_draw_detail_page",
         [] {
             const JsonValue row{{"id", 62}, {"buyer_name", "王五"}, {"operator_name", "陈老板"},
                                 {"amount", "200"}, {"date", 1741003600}, {"note", ""}};
             return QVariant(QVariantMap{{"prepayDrawItem", QVariant::fromValue(PrepayDrawItem::fromJson(row))}});
         }},
        {"/operate_logs_list_page", [] { return QVariant(QVariantMap{{"type", 1}}); }},
        {"/operate_logs_detail_page",
         [] {
             // Refers to sale 9101, the one the modify pages open, and is dated 3600 after that
             // sale's operate_date of 1741000000, so the change follows the sale.
             const JsonValue row{{"id", 7},           {"target_type", "销售"}, {"target_id", 9101}, {"oper_name", "陈老板"},
                                 {"date", 1741003600}, {"oper_type", "修改"}, {"buyer_name", "王五"}};
             return QVariant(QVariantMap{{"data", QVariant::fromValue(OperationLogsItem::fromJson(row))}});
         }},
        {"/car_goods_summary_page",
         [] {
             // The variant holds exactly a QList<CarGoodsItem>. Reading it as an unrelated type
             // gives a default-constructed value and no error, so a change of the item type has to
             // be made here too.
             return QVariant(QVariantMap{
                 {"items", QVariant::fromValue(QList<CarGoodsItem>{CarGoodsItem::fromJson(carGoodsJson(41)),
                                                                   CarGoodsItem::fromJson(carGoodsJson(42))})}});
         }},
        {"/car_goods_detail_page", [] { return QVariant(QVariantMap{{"carGoodsId", 41}}); }},
        {"/car_goods_modify_page",
         [] { return QVariant(QVariantMap{{"item", QVariant::fromValue(CarGoodsItem::fromJson(carGoodsJson(41)))}}); }},
        {"/modify_operator",
         [] {
             // The same operator as the first row of operator_list, with the same id, mobile and
             // permissions.
             const JsonValue op{{"id", 5}, {"name", "小李"}, {"mobile", "13800138001"},
                                {"can_sale", 1}, {"can_repay", 1}, {"can_modify", 0}};
             return QVariant(QVariantMap{{"operator", QVariant::fromValue(OperatorInfo::fromJson(op))}});
         }},
        {"/mall_product_detail",
         [] {
             const JsonValue product{{"name", "小票打印机"}, {"id", 100}, {"price", 299.0},
                                     {"price_desc", ""}, {"desc", "蓝牙小票打印机"}, {"need_addr", 1}};
             return QVariant(QVariantMap{{"product", QVariant::fromValue(MallProduct::fromJson(product))}});
         }},
        {"/webview_page", [] { return QVariant(QVariantMap{{"title", "帮助"}, {"url", "https://example.com"}}); }},
        {"/mall_protocol_web_view", [] { return QVariant(QVariantMap{{"title", "协议"}, {"url", "https://example.com"}}); }},
    };
    // An unlisted path is not an error: it gives an invalid QVariant, and the page opens without
    // arguments. A new route that needs some must be added to the table. The second pair of
    // parentheses calls the function that was found.
    const auto it = table.find(path);
    return it == table.end() ? QVariant() : it.value()();
}

// The routes of `area` with their arguments, each path once (a path two areas define is walked
// with the first).
inline QList<Sample> samplesOf(RouteTable::Area area) {
    QList<Sample> out;
    QStringList seen;
    for (const RouteTable::Entry &e : RouteTable::entries()) {
        // The path is noted before the area is tested, so entries of other areas count as well. If
        // a path stands first under one area and again under a second, the call for the second
        // leaves it out, even when only that area is walked. With the area tested first, the path
        // would be walked once for each.
        const bool first = !seen.contains(e.path);
        seen << e.path;
        if (e.area != area || !first)
            continue;
        // Arguments are looked up by the bare path, before a query is added below; with the query
        // on, the table would not find it.
        Sample s{e.path, argumentsOf(e.path)};
        // This route takes its input from the query and has no entry in the table. The values are
        // percent-encoded so that the colon and slashes of the url stay inside its value. shotName
        // cuts the path at the question mark, so the query stays out of file names.
        if (e.path == QLatin1String("/webView"))
            s.path += QStringLiteral("?title=%E5%B8%AE%E5%8A%A9&url=https%3A%2F%2Fexample.com");
        // Compares e.path and not s.path, which by now carries the query for /webView and would no
        // longer match.
        s.closesItself = e.path == QLatin1String("/webView") || e.path == QLatin1String("/webview_page") ||
                         e.path == QLatin1String("/mall_protocol_web_view");
        out << s;
    }
    return out;
}

// What the server answers the walk: lists with rows; other reads an empty success, listed so a
// page that needs more can be given it.
class Server {
public:
    // The replies are built here, once, so repeated requests get the same body; vip_report alone
    // builds its answer from the request. A path without a line of its own goes to the default
    // handler at the end.
    void install(FakeApi &api) {
        using namespace MoneyReportSamples;
        // The same user that signedInWindow signs in, so a page that reloads the profile gets the
        // user it already has.
        api.on(QStringLiteral("user_info"), FakeApi::ok(renderUser(1, 1).toJson()));
        api.on(QStringLiteral("total_statistics"),
               FakeApi::ok(JsonValue{{"debt_count", "7"}, {"debt_amount", "12345.67"}, {"prepay_count", "2"},
                                     {"prepay_amount", "300"}, {"borrow_count", "3"}, {"borrow_amount", "1500.5"}}));
        api.on(QStringLiteral("sale_list"), FakeApi::ok(SalesSamples::salePage(1, 6, 1)));
        api.on(QStringLiteral("today_sale_list"), FakeApi::ok(SalesSamples::todayPage(1, 6, 1)));
        api.on(QStringLiteral("sale_goods_list"), FakeApi::ok(SalesSamples::goodsRows(3)));
        api.on(QStringLiteral("sale_goods_detail"), FakeApi::ok(SalesSamples::salePage(1, 3, 1)));
        api.on(QStringLiteral("repay_list"), FakeApi::ok(repayPage(repayRows(3))));
        // 501 is the repayId the repay detail and share pages are opened with.
        api.on(QStringLiteral("sale_repay_detail"), FakeApi::ok(repayDetail(501, MoneyReportSamples::sales(3))));
        api.on(QStringLiteral("borrow_repay_list"), FakeApi::ok(pageOf(recordRows(3))));
        api.on(QStringLiteral("prepay_draw_list"), FakeApi::ok(pageOf(recordRows(3))));
        api.on(QStringLiteral("borrow_repay_detail"),
               FakeApi::ok(pageOf({loanRepayDetailRow(1, "200"), loanRepayDetailRow(2, "100")})));
        api.on(QStringLiteral("prepay_draw_detail"), FakeApi::ok(pageOf({drawDetailRow(1, "200"), drawDetailRow(2, "100")})));
        api.on(QStringLiteral("modify_logs"), FakeApi::ok(pageOf(logRows(3))));
        api.on(QStringLiteral("operation_logs"), FakeApi::ok(DebtSamples::logs()));
        // 31 is the id of debtor(), which the debt detail page is opened with.
        api.on(QStringLiteral("buyer_debt_detail"), FakeApi::ok(DebtSamples::detailPage(31, 1, 3, 1)));
        api.on(QStringLiteral("prepay_list"), FakeApi::ok(DebtSamples::prepayPage(3)));
        api.on(QStringLiteral("borrow_list"), FakeApi::ok(DebtSamples::borrowPage(3)));
        // The amounts are the sums of the two debtorJson rows: twice 1280.5 is 2561, twice 500 is
        // 1000 and twice 2000 is 4000.
        JsonValue debtors{{"debt_count", "2"},     {"debt_amount", "2561"}, {"prepay_count", "2"}, {"prepay_amount", "1000"},
                          {"borrow_count", "2"},   {"borrow_amount", "4000"},
                          {"data", arrayOf({debtorJson(31, QStringLiteral("王五")), debtorJson(32, QStringLiteral("李四"))})}};
        api.on(QStringLiteral("debt_buyer_list"), FakeApi::ok(debtors));
        api.on(QStringLiteral("buyer_list"),
               FakeApi::ok(arrayOf({JsonValue{{"id", 31}, {"name", "王五"}, {"initials", "W"}, {"mobile", "13800138000"}},
                                    JsonValue{{"id", 32}, {"name", "李四"}, {"initials", "L"}, {"mobile", "13800138002"}}})));
        api.on(QStringLiteral("goods_list"),
               FakeApi::ok(arrayOf({JsonValue{{"id", 7}, {"name", "白菜"}, {"unit", "件"}},
                                    JsonValue{{"id", 8}, {"name", "土豆"}, {"unit", "斤"}}})));
        // The same two loads the summary page is given as its argument.
        api.on(QStringLiteral("car_goods_list"), FakeApi::ok(page({carGoodsJson(41), carGoodsJson(42)})));
        // The detail reply is the list row of load 41 with its sales added, so the list and the
        // detail show the same figures.
        JsonValue load = carGoodsJson(41);
        load.insert(QStringLiteral("sales"), arrayOf({saleJson(9101), saleJson(9102, QStringLiteral("李四"))}));
        api.on(QStringLiteral("car_goods_detail"), FakeApi::ok(load));
        // A function and not a fixed body, because the calendar has to name the month that was
        // asked for: the calendar_month of the request comes back as month. Day 3 exists in every
        // month, so the one filled day fits whichever is requested.
        api.on(QStringLiteral("vip_report"), [](const FakeApiRequest &r) {
            JsonValue calendar = JsonValue::makeObject();
            calendar.insert(QStringLiteral("month"), r.queryValue(QStringLiteral("calendar_month")));
            calendar.insert(QStringLiteral("days"),
                            arrayOf({JsonValue{{"day", 3}, {"debt_amount", "120"}, {"repay_amount", "0"}}}));
            JsonValue data = JsonValue::makeObject();
            data.insert(QStringLiteral("summary"), JsonValue{{"sale_amount", "880"}, {"sale_count", "4"}});
            data.insert(QStringLiteral("calendar"), calendar);
            return FakeApi::ok(data);
        });
        // One price is a number and the other a string, so the walk covers both forms.
        api.on(QStringLiteral("product_list"),
               FakeApi::ok(arrayOf({JsonValue{{"name", "收银打印机"}, {"id", 100}, {"price", 399}, {"price_desc", ""},
                                              {"desc", "蓝牙小票打印机"}, {"need_addr", 1}},
                                    JsonValue{{"name", "打印纸"}, {"id", 101}, {"price", "12.5"}, {"price_desc", ""},
                                              {"desc", "一箱"}, {"need_addr", 1}}})));
        api.on(QStringLiteral("order_list"),
               FakeApi::ok(arrayOf({JsonValue{{"price", 399}, {"name", "收银打印机"}, {"order_status", 1},
                                              {"recv_name", "陈老板"}, {"recv_mobile", "13912345678"},
                                              {"recv_addr", "七号档口"}, {"express_number", "SF100"},
                                              {"out_trade_no", "T1"}, {"date", 1741000000}}})));
        api.on(QStringLiteral("operator_list"),
               FakeApi::ok(arrayOf({JsonValue{{"id", 5}, {"name", "小李"}, {"mobile", "13800138001"},
                                              {"can_sale", 1}, {"can_repay", 1}, {"can_modify", 0}},
                                    JsonValue{{"id", 6}, {"name", "小王"}, {"mobile", "13800138002"},
                                              {"can_sale", 1}, {"can_repay", 0}, {"can_modify", 0}}})));
        // The handler captures this copy of the pointer and not the Server itself. In
        // RouteFocusBed the server is declared after the FakeApi and so would be destroyed before
        // it; the copy keeps the list alive as long as the handler.
        auto shared = m_shared;
        api.setDefaultHandler([shared](const FakeApiRequest &r) {
            QMutexLocker lock(&shared->mutex);
            // Each path is noted once, however often pages ask for it, which keeps the report at
            // shutdown short.
            if (!shared->unanswered.contains(r.relativePath))
                shared->unanswered << r.relativePath;
            return FakeApi::ok(JsonValue::makeObject());
        });
    }

    // Returns a copy made while the lock is held, so the caller can read it while further requests
    // come in.
    QStringList unanswered() const {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->unanswered;
    }

private:
    // The list and the mutex that guards it sit in one object, so neither can outlive the other.
    struct Shared {
        QMutex mutex;
        QStringList unanswered;
    };
    // Made along with the Server, so unanswered() works before install() too and then gives an
    // empty list.
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace RouteSamples
