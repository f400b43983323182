/*
 * Provides a sample user, a matching account book and a TestEnv preset with store and ticker
 * switched on, for tests of the sign-in code.
 */
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "common/book_info.h"
#include "common/mo_storage.h"
#include "common/user_info.h"
#include "pages/sign_in/countdown_notifier.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "util/other_utils.h"

// Only the user type varies. book_id 8 is the id of authSampleBook, so change the two together.
inline UserInfo authSampleUser(qint64 type = 1) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.mobile = QStringLiteral("13900002222");
    u.user_type = type;
    u.book_id = 8;
    u.token = QStringLiteral("tok-new");
    return u;
}

inline BookInfo authSampleBook() {
    BookInfo b;
    b.id = 8;
    b.book_name = QStringLiteral("八号账本");
    return b;
}

// Store, fake server, state container, recorded toasts and a hand-driven countdown clock.
struct AuthFixture : TestEnv {
    AuthFixture() : TestEnv({.store = true, .ticker = true}, Deferred{}) {}
};
