#pragma once

#include <QString>

#include "common/book_info.h"
#include "common/user_info.h"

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

}  // namespace samples
