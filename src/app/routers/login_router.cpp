/*
 * Defines three routes whose factories build a new page on each call; only the register route
 * reads its arguments, narrowing the bare integer to int for the page's constructor, while the
 * others ignore theirs.
 */
#include "routers/login_router.h"

#include "login/choice_identity_page.h"
#include "login/login_page.h"
#include "login/register_page.h"
#include "routers/path_router.h"
#include "routers/route_table.h"

void LoginRouter::initRouter(PathRouter &router) {
    RouteTable::define(router, QStringLiteral("/login"), [](const RouteArgs &) { return new LoginPage; });
    RouteTable::define(router, QStringLiteral("/choice_identity"), [](const RouteArgs &) { return new ChoiceIdentityPage; });
    RouteTable::define(router, QStringLiteral("/register"),
                       [](const RouteArgs &args) { return new RegisterPage(int(args.bareInteger())); });
}
