#include "routers/login_router.h"

#include "routers/path_router.h"

// Pages of this area register here as they are built.
void LoginRouter::initRouter(PathRouter &) {}
