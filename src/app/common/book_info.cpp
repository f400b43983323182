#include "common/book_info.h"

#include "net/json_utils.h"

BookInfo BookInfo::fromJson(const JsonValue &json) {
    using namespace JsonUtils;
    const JsonValue m = asMap(json);
    BookInfo b;
    b.id = asInt(m.value(QStringLiteral("id")));
    b.twz_name = asString(m.value(QStringLiteral("twz_name")));
    b.is_charge_print = asInt(m.value(QStringLiteral("is_charge_print")));
    b.is_repay_print = asInt(m.value(QStringLiteral("is_repay_print")));
    b.is_mljq = asInt(m.value(QStringLiteral("is_mljq")));
    b.is_penny = asInt(m.value(QStringLiteral("is_penny")));
    b.ml_amount = asString(m.value(QStringLiteral("ml_amount")));
    b.is_repay_sms = asInt(m.value(QStringLiteral("is_repay_sms")));
    b.book_name = asString(m.value(QStringLiteral("book_name")));
    b.is_remain_last_goods = asInt(m.value(QStringLiteral("is_remain_last_goods")));
    b.add_name_1 = asString(m.value(QStringLiteral("add_name_1")));
    b.add_name_2 = asString(m.value(QStringLiteral("add_name_2")));
    b.sub_name_1 = asString(m.value(QStringLiteral("sub_name_1")));
    b.sub_name_2 = asString(m.value(QStringLiteral("sub_name_2")));
    b.cg_name_1 = asString(m.value(QStringLiteral("cg_name_1")));
    b.cg_name_2 = asString(m.value(QStringLiteral("cg_name_2")));
    b.cg_name_3 = asString(m.value(QStringLiteral("cg_name_3")));
    b.cg_name_4 = asString(m.value(QStringLiteral("cg_name_4")));
    b.cg_name_5 = asString(m.value(QStringLiteral("cg_name_5")));
    b.cg_name_6 = asString(m.value(QStringLiteral("cg_name_6")));
    return b;
}

JsonValue BookInfo::toJson() const {
    return JsonValue{
        {QStringLiteral("id"), id},
        {QStringLiteral("twz_name"), twz_name},
        {QStringLiteral("is_charge_print"), is_charge_print},
        {QStringLiteral("is_repay_print"), is_repay_print},
        {QStringLiteral("is_mljq"), is_mljq},
        {QStringLiteral("is_penny"), is_penny},
        {QStringLiteral("ml_amount"), ml_amount},
        {QStringLiteral("is_repay_sms"), is_repay_sms},
        {QStringLiteral("book_name"), book_name},
        {QStringLiteral("is_remain_last_goods"), is_remain_last_goods},
        {QStringLiteral("add_name_1"), add_name_1},
        {QStringLiteral("add_name_2"), add_name_2},
        {QStringLiteral("sub_name_1"), sub_name_1},
        {QStringLiteral("sub_name_2"), sub_name_2},
        {QStringLiteral("cg_name_1"), cg_name_1},
        {QStringLiteral("cg_name_2"), cg_name_2},
        {QStringLiteral("cg_name_3"), cg_name_3},
        {QStringLiteral("cg_name_4"), cg_name_4},
        {QStringLiteral("cg_name_5"), cg_name_5},
        {QStringLiteral("cg_name_6"), cg_name_6},
    };
}

QString BookInfo::effectiveMlAmount() const {
    const QString t = ml_amount.trimmed();
    return t.isEmpty() ? QStringLiteral("100") : t;
}

QString BookInfo::cgNameAt(int index) const {
    switch (index) {
    case 1: return cg_name_1.trimmed();
    case 2: return cg_name_2.trimmed();
    case 3: return cg_name_3.trimmed();
    case 4: return cg_name_4.trimmed();
    case 5: return cg_name_5.trimmed();
    case 6: return cg_name_6.trimmed();
    default: return QString();
    }
}
