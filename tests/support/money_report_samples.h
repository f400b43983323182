/*
 * Builds the replies in layers: one function makes a single row as an object, another takes a
 * count and varies that row by index or id, and arrayOf turns the rows into the array that a page
 * or detail carries. Values are constants or follow from the arguments alone, so the same call
 * gives the same reply. Amounts are texts, while ids, dates and page numbers are integers.
 */
#pragma once

// Server replies of the repayment, loan-repayment, draw and change-history reports, for tests,
// renders and benchmarks.

#include <QList>
#include <QString>
#include <QStringList>

#include "common/json_value.h"

namespace MoneyReportSamples {

inline JsonValue arrayOf(const QList<JsonValue> &rows) {
    // Starting from an explicit array keeps an empty list an array without elements.
    JsonValue a = JsonValue::makeArray();
    for (const JsonValue &r : rows)
        a.append(r);
    return a;
}

// The date grows by 3600 with each id, so id 2 is dated 1741010800 and a higher id is a later
// repayment.
inline JsonValue repayRow(qint64 id, const QString &amount, qint64 method, const QString &note = {},
                          const QString &buyer = QStringLiteral("张三")) {
    return JsonValue{{"id", id},         {"buyer_name", buyer}, {"operator_name", QStringLiteral("老王")},
                     {"date", 1741003600 + id * 3600}, {"note", note}, {"amount", amount}, {"pay_method", method}};
}

// A page of repayments; `totals` adds the server's totals of the whole query.
inline JsonValue repayPage(const QList<JsonValue> &rows, qint64 cur = 1, qint64 last = 1, bool totals = false) {
    JsonValue page{{"cur_page", cur}, {"last_page", last}, {"data", arrayOf(rows)}};
    // The totals are constants that ignore `rows`, but agree among themselves: 1000 + 1500.5 + 500
    // = 3000.5. Without `totals` the keys are absent rather than zero.
    if (totals) {
        page.insert("total_count", "12");
        page.insert("total_amount", "3000.5");
        page.insert("cash_amount", "1000");
        page.insert("wechat_amount", "1500.5");
        page.insert("alipay_amount", "500");
    }
    return page;
}

// Cycles of different lengths mix the cases: five pay methods, a note on every third row from the
// first, and four buyer names, the last one empty. Row 4, for example, has amount 482, method 3, a
// note and no buyer name.
inline QList<JsonValue> repayRows(int n) {
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四水果批发"), QStringLiteral("王五"), QString()};
    QList<JsonValue> rows;
    for (int i = 0; i < n; ++i)
        rows << repayRow(i + 1, QString::number(120.5 * (i + 1)), i % 5, i % 3 == 0 ? QStringLiteral("月底结清上批货款") : QString(),
                         names[i % 4]);
    return rows;
}

// With the default debt the amounts agree: 50 * 2.5 = 125, and 130 less 50 leaves 80. Another
// `debt` changes that field alone. Odd and even ids differ in goods, and ids divisible by 3 carry
// a note.
inline JsonValue saleOf(qint64 id, int type = 1, const QString &debt = QStringLiteral("80")) {
    return JsonValue{{"id", id},
                     {"buyer_id", 7},
                     {"buyer_name", QStringLiteral("张三")},
                     {"goods_name", id % 2 ? QStringLiteral("白菜") : QStringLiteral("土豆")},
                     {"type", type},
                     {"count", "3"},
                     {"weight", "50"},
                     {"unit", "2.5"},
                     {"unit_name", QStringLiteral("件")},
                     {"total_amount", "125"},
                     {"should_amount", "130"},
                     {"real_amount", "50"},
                     {"debt", debt},
                     {"sale_date", 1741000000 + id * 60},
                     {"note", id % 3 ? QString() : QStringLiteral("隔夜货")},
                     {"repay_amount", "50"},
                     {"debt_before_repay", "130"}};
}

// The amount stays 300 whatever `sales` holds, and the page numbers refer to the sales inside the
// detail.
inline JsonValue repayDetail(qint64 id, const QList<JsonValue> &sales, qint64 cur = 1, qint64 last = 1,
                             const QString &buyer = QStringLiteral("张三"), const QString &note = QStringLiteral("现金还清")) {
    return JsonValue{{"id", id},          {"amount", "300"},    {"buyer_id", 7},     {"oper_id", 2},
                     {"date", 1741003600}, {"note", note},      {"buyer_name", buyer}, {"operator_name", QStringLiteral("老王")},
                     {"pay_method", 3},   {"cur_page", cur},    {"last_page", last}, {"sales", arrayOf(sales)}};
}

// The cases follow the id, not the position, so a second page asked for with a higher `from`
// continues the pattern. Ids divisible by 4 get type 2 and those divisible by 3 have no debt; id
// 12 has both.
inline QList<JsonValue> sales(int n, qint64 from = 1) {
    QList<JsonValue> rows;
    for (int i = 0; i < n; ++i)
        rows << saleOf(from + i, (from + i) % 4 == 0 ? 2 : 1, (from + i) % 3 == 0 ? QStringLiteral("0") : QStringLiteral("80"));
    return rows;
}

inline JsonValue recordRow(qint64 id, const QString &amount, const QString &note = {}, const QString &buyer = QStringLiteral("李四")) {
    return JsonValue{{"id", id},         {"buyer_name", buyer}, {"operator_name", QStringLiteral("阿明")},
                     {"amount", amount}, {"date", 1741003600 + id * 600}, {"note", note}};
}

inline JsonValue pageOf(const QList<JsonValue> &rows, qint64 cur = 1, qint64 last = 1) {
    return JsonValue{{"cur_page", cur}, {"last_page", last}, {"data", arrayOf(rows)}};
}

// Of the first four rows, the second has a note and the fourth an empty buyer name, passed
// explicitly because leaving the argument out would give the default name.
inline QList<JsonValue> recordRows(int n) {
    QList<JsonValue> rows;
    for (int i = 0; i < n; ++i)
        rows << recordRow(i + 1, QString::number(200 * (i + 1)), i % 3 == 1 ? QStringLiteral("分两次还，下月再还一半") : QString(),
                          i % 4 == 3 ? QString() : QStringLiteral("李四"));
    return rows;
}

// A `debt` of "200" fits the fixed amounts, 300 before less 100 repaid; other values are taken as
// given.
inline JsonValue loanRepayDetailRow(qint64 i, const QString &debt) {
    return JsonValue{{"repay_amount", "100"}, {"amount_before_repay", "300"}, {"date", 1741003600 + i * 60},
                     {"amount", "500"},       {"note", i % 2 ? QStringLiteral("先还一部分") : QString()},
                     {"debt_amount", debt},   {"buyer_name", QStringLiteral("李四")}, {"oper_name", QStringLiteral("阿明")}};
}

inline JsonValue drawDetailRow(qint64 i, const QString &remain) {
    return JsonValue{{"draw_amount", "100"}, {"amount_before_draw", "300"}, {"date", 1741003600 + i * 60},
                     {"buyer_name", QStringLiteral("李四")}, {"operator_name", QStringLiteral("阿明")},
                     {"amount", "500"},      {"remain_amount", remain}};
}

// A `targetId` of 0 means none was chosen and becomes id + 1000, so id 3 points at 1003 and a
// target of 0 can't be asked for.
inline JsonValue logRow(qint64 id, const QString &target, const QString &action, qint64 targetId = 0,
                        const QString &oper = QStringLiteral("老王")) {
    return JsonValue{{"id", id},          {"target_type", target}, {"target_id", targetId ? targetId : id + 1000},
                     {"oper_name", oper}, {"date", 1741003600 + id * 60}, {"oper_type", action},
                     {"buyer_name", QStringLiteral("张三")}};
}

// Target and action share one index, so only three pairs occur, not all nine; every fourth row has
// an empty operator name.
inline QList<JsonValue> logRows(int n) {
    const QStringList targets{QStringLiteral("预存"), QStringLiteral("借款"), QStringLiteral("销售")};
    const QStringList actions{QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("新增")};
    QList<JsonValue> rows;
    for (int i = 0; i < n; ++i)
        rows << logRow(i + 1, targets[i % 3], actions[i % 3], 0, i % 4 == 3 ? QString() : QStringLiteral("老王"));
    return rows;
}

// The two changes are listed newest first, 3600 apart.
inline JsonValue prepayLog() {
    return JsonValue{{"cur_data", JsonValue{{"amount", "500"}, {"remain_amount", "120.5"}, {"note", QStringLiteral("春节前预存")},
                                            {"buyer_name", QStringLiteral("张三")}}},
                     {"mod_data", arrayOf({JsonValue{{"oper_name", QStringLiteral("老王")}, {"date", 1741003600}},
                                           JsonValue{{"oper_name", QStringLiteral("阿明")}, {"date", 1741000000}}})}};
}

// The counterpart with nothing to list: an empty note, and `mod_data` present as an empty array.
inline JsonValue borrowLog() {
    return JsonValue{{"cur_data", JsonValue{{"amount", "800"}, {"debt_amount", "300"}, {"note", ""},
                                            {"buyer_name", QStringLiteral("李四")}}},
                     {"mod_data", JsonValue::makeArray()}};
}

}  // namespace MoneyReportSamples
