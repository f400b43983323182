#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/json_value.h"

// One goods position of a sale to one buyer, as the client sends it: the `content` of add_sale,
// modify_sale and add_car_goods is a list of these. Amounts and quantities stay the texts that
// were entered; an absent field is left out of the JSON.
struct AddSaleItem {
    using Text = std::optional<QString>;
    using Int = std::optional<qint64>;

    qint64 buyer_id = 0;  // 0: none
    qint64 oper_id = 0;   // 0: none
    QString goods_name;   // "": none
    Text count;
    Text weight;
    Text unit;
    Text unit_name;
    Text total_amount;
    Text should_amount;
    Text real_amount;
    Text debt;
    Int is_mljq;
    Int is_calculate_by_count;
    Int state;  // 1 settled, 0 owing
    Int sale_date;
    Text add_name_1;
    Text add_name_2;
    Text sub_name_1;
    Text sub_name_2;
    Text add_amount_1;
    Text add_amount_2;
    Text sub_amount_1;
    Text sub_amount_2;
    qint64 type = 0;  // 1 detailed, 2 quick, 3 batch; 0: none
    Text note;
    Int modify_date;
    Int operate_date;
    Text img_url;
    Int weight_unit;  // 1 斤, 2 公斤
    Text gross_weight;
    Text tare_weight;

    // The fields copyWith may replace; a field not given keeps its value.
    struct Changes {
        Text add_amount_1;
        Text add_amount_2;
        Text add_name_1;
        Text add_name_2;
        Int buyer_id;
        Text gross_weight;
        Text img_url;
        Text note;
        Int sale_date;
        Text sub_amount_1;
        Text sub_amount_2;
        Text sub_name_1;
        Text sub_name_2;
        Text tare_weight;
        Int weight_unit;
    };
    AddSaleItem copyWith(const Changes &changes) const;

    // Keys in the order the server documents them; ids and type only when not 0, goods_name only
    // when not empty, an empty count or weight as "0".
    JsonValue toJson() const;
    // The JSON text of a list of lines, non-ASCII written as is.
    static QString contentText(const QList<AddSaleItem> &lines);

    bool hasGrossTare() const;
    // "公斤" for weight_unit 2, else "斤".
    QString weightUnitText() const;
    // "(12斤(毛重)-2斤(皮重)=10斤)" when weighed gross/tare, else the net weight with its unit.
    QString weightPartStr() const;
    // "5件 x 10元/件 = 50元".
    QString totalAmountStr() const;

    friend bool operator==(const AddSaleItem &, const AddSaleItem &) = default;
};
