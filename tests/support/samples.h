#pragma once

#include <QString>

#include "common/book_info.h"
#include "common/user_info.h"
#include "data/buyer_item.h"
#include "data/goods_item.h"

// The sample account and book most tests sign in with.
namespace samples {

inline UserInfo user(qint64 id = 12) {
    UserInfo u;
    u.id = id;
    u.name = QStringLiteral("李四");
    u.mobile = QStringLiteral("13800001111");
    u.user_type = 1;
    u.book_id = 34;
    u.token = QStringLiteral("tok-abc");
    return u;
}

inline BookInfo book() {
    BookInfo b;
    b.id = 34;
    b.twz_name = QStringLiteral("三号摊位");
    b.is_penny = 1;
    return b;
}

// The goods and buyer the sale forms are filled with.
inline GoodsItem goods(qint64 id = 7, const QString &name = QStringLiteral("白菜"),
                       const QString &unit = QStringLiteral("件"), const QString &unitPrice = {}) {
    GoodsItem g;
    g.id = id;
    g.name = name;
    g.unit = unit;
    g.unit_price = unitPrice;
    return g;
}

inline BuyerItem buyer(qint64 id = 12, const QString &name = QStringLiteral("张三")) {
    BuyerItem b;
    b.id = id;
    b.name = name;
    return b;
}

}  // namespace samples
