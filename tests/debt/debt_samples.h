/*
 * Builds fixed replies from nothing but their arguments, so a test can work out the expected
 * figures beforehand. detailPage() fills its rows with sale(), whose optional fields depend on
 * remainders of the sale's number; prepayPage() and borrowPage() do the same on a smaller scale,
 * and logs() pairs a current sale with its changes. Buyer 7 is the default throughout, so that
 * buyer(), the pages and the log describe one account. Amounts are mostly strings, while ids,
 * dates and page numbers are numbers.
 */
#pragma once

#include <QString>

#include "common/json_value.h"
#include "data/debt_buyer_info.h"

// Sample replies of a buyer's account for the debt screens' tests and pictures.
namespace DebtSamples {

// The debt equals detailPage()'s default, so the buyer passed to the page and the reply loaded for
// it agree.
inline DebtBuyerItem buyer(qint64 id = 7, const QString &name = QStringLiteral("陈记水果批发")) {
    DebtBuyerItem b;
    b.id = id;
    b.name = name;
    b.debt_amount = QStringLiteral("1280.5");
    return b;
}

// Sale `n` of buyer `buyer`: varied on purpose (a quick sale, notes, a photo, extras, gross/tare).
inline JsonValue sale(int n, qint64 buyerId = 7) {
    // Indexed by n % 6, so n must not be negative. Sale 1 gets the empty name, for the case of a
    // sale without goods.
    static const char *goods[] = {"红富士苹果", "", "白菜", "土豆", "香蕉", "西瓜"};
    // For n = 1 this gives weight "21", total_amount "52.5", should_amount "57.5" and debt "47.5".
    // The steps from total to should_amount (5 more) and on to debt (10 less) are the same for
    // each n, whether or not it carries a fee or a real_amount.
    JsonValue s{{"id", 1000 + n},
                {"buyer_id", buyerId},
                {"buyer_name", "陈记水果批发"},
                {"goods_name", goods[n % 6]},
                {"count", n % 3 == 0 ? "" : QString::number(n % 5 + 1)},
                {"unit_name", "箱"},
                {"weight", QString::number(20 + n)},
                {"weight_unit", n % 4 == 3 ? 2 : 1},
                {"unit", "2.5"},
                {"is_calculate_by_count", n % 5 == 4 ? 1 : 0},
                {"total_amount", QString::number(50 + n * 2.5)},
                {"should_amount", QString::number(55 + n * 2.5)},
                {"real_amount", n % 2 ? "10" : ""},
                {"debt", QString::number(45 + n * 2.5)},
                {"state", 0},
                {"sale_date", 1741000000 + n * 3600},
                {"operate_date", 1741000000 + n * 3600 + 60},
                {"operator_name", "王五"},
                {"type", n % 7 == 2 ? 2 : 1}};
    // The remainders overlap on purpose: sale 1 has the fee, the gross and tare weights and a
    // photo, sale 2 only the note.
    if (n % 3 == 1) {
        s.insert(QStringLiteral("add_name_1"), JsonValue(QStringLiteral("运费")));
        s.insert(QStringLiteral("add_amount_1"), JsonValue(QStringLiteral("5")));
    }
    // Gross less tare gives the weight above: for n = 1, 26 - 5 = 21.
    if (n % 4 == 1) {
        s.insert(QStringLiteral("gross_weight"), JsonValue(QString::number(25 + n)));
        s.insert(QStringLiteral("tare_weight"), JsonValue(QStringLiteral("5")));
    }
    if (n % 4 == 2)
        s.insert(QStringLiteral("note"), JsonValue(QStringLiteral("下午三点前送到档口，现金结一半，余下月底结清")));
    // A loopback address, so loading the photo contacts no outside host.
    if (n % 5 == 1)
        s.insert(QStringLiteral("img_url"), JsonValue(QStringLiteral("http://127.0.0.1:9/none.png")));
    return s;
}

// Page `page` of `rows` sales (numbered on from the earlier pages), `last` pages in all.
inline JsonValue detailPage(qint64 buyerId, int page, int rows, int last, const QString &debt = QStringLiteral("1280.5"),
                            const QString &prepay = QStringLiteral("300"), const QString &borrow = QStringLiteral("500")) {
    JsonValue data = JsonValue::makeArray();
    // Page 2 of 3 rows holds sales 3 to 5, with ids 1003 to 1005. Numbering and totals take all
    // pages to be `rows` long, so a shorter last page starts at a lower number than the earlier
    // pages reached.
    for (int i = 0; i < rows; ++i)
        data.append(sale((page - 1) * rows + i, buyerId));
    // debt, prepay and borrow decide which tabs the page shows; "0" leaves a tab out. The mobile
    // comes with page 1 alone and is padded with spaces, so that trimming is put to the test.
    return JsonValue{{"count", QString::number(rows * last)},
                     {"debt_amount", debt},
                     {"should_amount", "1500"},
                     {"real_amount", "219.5"},
                     {"prepay_amount", prepay},
                     {"borrow_amount", borrow},
                     {"filter_debt_amount", debt},
                     {"mobile", page == 1 ? " 13800001111 " : ""},
                     {"cur_page", page},
                     {"last_page", last},
                     {"list_count", rows * last},
                     {"data", data}};
}

// Even rows still have 150 left and carry a note, odd ones are used up. The ids depend on the row
// alone, so a second page repeats those of the first.
inline JsonValue prepayPage(int rows, int page = 1, int last = 1) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i)
        data.append(JsonValue{{"id", 300 + i},
                              {"date", 1741000000 + i * 86400},
                              {"amount", "200"},
                              {"remain_amount", i % 2 ? "0" : "150"},
                              {"note", i % 2 ? "" : "年前预存"},
                              {"buyer_name", "陈记水果批发"},
                              {"operator_name", i % 3 ? "王五" : ""}});
    // The count covers all pages: 2 rows on each of 2 pages give "4".
    return JsonValue{{"total_count", QString::number(rows * last)}, {"total_amount", "300"},
                     {"cur_page", page}, {"last_page", last}, {"data", data}};
}

// Built like prepayPage(), but the missing operator is two spaces instead of an empty string, so a
// blank name is covered as well.
inline JsonValue borrowPage(int rows, int page = 1, int last = 1) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i)
        data.append(JsonValue{{"id", 500 + i},
                              {"buyer_id", 7},
                              {"date", 1741000000 + i * 86400},
                              {"amount", "400"},
                              {"debt_amount", i % 2 ? "0" : "250"},
                              {"note", i % 2 ? "" : "进货周转"},
                              {"buyer_name", "陈记水果批发"},
                              {"operator_name", i % 3 ? "王五" : "  "}});
    return JsonValue{{"total_count", QString::number(rows * last)}, {"total_amount", "500"},
                     {"cur_page", page}, {"last_page", last}, {"data", data}};
}

inline JsonValue logs() {
    JsonValue cur{{"buyer_id", 7},        {"buyer_name", "陈记水果批发"}, {"goods_name", "红富士苹果"},
                  {"count", "3"},         {"unit_name", "箱"},             {"weight", "60"},
                  {"unit", "2.5"},        {"total_amount", "150"},        {"should_amount", "155"},
                  {"real_amount", "20"},  {"debt", "135"},                {"add_name_1", "运费"},
                  {"add_amount_1", "5"},  {"note", "周三送货"},             {"sale_date", 1741000000},
                  {"type", 1}};
    // The earlier state differs from the current sale in unit, debt, buyer and note, and keeps the
    // other fields.
    JsonValue before = cur;
    before.insert(QStringLiteral("unit"), JsonValue(QStringLiteral("2.2")));
    before.insert(QStringLiteral("debt"), JsonValue(QStringLiteral("120")));
    before.insert(QStringLiteral("buyer_id"), JsonValue(8));
    before.insert(QStringLiteral("note"), JsonValue(QString()));
    // Holds only some of the fields. Against `before`, unit, debt and buyer_id differ, while note
    // and count are the same on both sides.
    JsonValue after{{"unit", "2.5"}, {"debt", "135"}, {"buyer_id", 7}, {"note", ""}, {"count", "3"}};
    JsonValue mod = JsonValue::makeArray();
    mod.append(JsonValue{{"type", "修改"}, {"oper_name", "王五"}, {"date", 1741100000}, {"id", 41},
                         {"mod_before", before}, {"mod_after", after}});
    // A change without an operator whose only field, the note, is empty before and after, so there
    // is no difference to list.
    mod.append(JsonValue{{"type", "修改"}, {"oper_name", ""}, {"date", 1741200000}, {"id", 42},
                         {"mod_before", before}, {"mod_after", JsonValue{{"note", ""}}}});
    // A deletion that still carries both states, like the first change.
    mod.append(JsonValue{{"type", "删除"}, {"oper_name", "李四"}, {"date", 1741300000}, {"id", 43},
                         {"mod_before", before}, {"mod_after", after}});
    return JsonValue{{"cur_data", cur}, {"mod_data", mod}};
}

}  // namespace DebtSamples
