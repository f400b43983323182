#pragma once

#include <QString>

#include "common/json_value.h"
#include "debt/debt_samples.h"

// Sample replies of the sale reports for their tests and pictures.
namespace SalesSamples {

// Sale `n` of the whole ledger: the debt samples with several counterparties and a settled one.
inline JsonValue sale(int n) {
    JsonValue s = DebtSamples::sale(n, 7 + n % 3);
    if (n % 3 == 1)
        s.insert(QStringLiteral("buyer_name"), JsonValue(QStringLiteral("老李蔬菜档（东门市场二号棚）")));
    if (n % 4 == 3) {
        s.insert(QStringLiteral("state"), JsonValue(1));
        s.insert(QStringLiteral("debt"), JsonValue(QStringLiteral("3")));
        s.insert(QStringLiteral("is_mljq"), JsonValue(1));
    }
    return s;
}

// Page `page` of `rows` sales (numbered on from the earlier pages), `last` pages in all.
inline JsonValue salePage(int page, int rows, int last) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i)
        data.append(sale((page - 1) * rows + i));
    return JsonValue{{"cur_page", page}, {"last_page", last}, {"data", data}};
}

// A day's page with the server's figures for the whole day.
inline JsonValue todayPage(int page, int rows, int last, const QString &count = QStringLiteral("97"),
                           const QString &should = QStringLiteral("8650.5"), const QString &debt = QStringLiteral("5320")) {
    JsonValue p = salePage(page, rows, last);
    p.insert(QStringLiteral("count"), JsonValue(count));
    p.insert(QStringLiteral("should_amount"), JsonValue(should));
    p.insert(QStringLiteral("real_amount"), JsonValue(QStringLiteral("3330.5")));
    p.insert(QStringLiteral("debt_amount"), JsonValue(debt));
    return p;
}

// The rows of the sales-by-goods report.
inline JsonValue goodsRows(int n = 6) {
    static const char *names[] = {"红富士苹果", "白菜", "土豆", "香蕉", "西瓜", "山东大葱", "赣南脐橙", "冬瓜"};
    JsonValue rows = JsonValue::makeArray();
    for (int i = 0; i < n; ++i)
        rows.append(JsonValue{{"goods_name", names[i % 8]},
                              {"sale_count", QString::number(3 + i * 2)},
                              {"count", i % 3 == 1 ? "0" : QString::number(12 + i)},
                              {"weight", i % 4 == 2 ? "" : QString::number(150.5 + i * 20)},
                              {"should_amount", QString::number(1200 + i * 310.5)},
                              {"real_amount", QString::number(600 + i * 100)},
                              {"debt", i == 5 ? "n/a" : QString::number(600 + i * 210.5)}});
    return rows;
}

}  // namespace SalesSamples
