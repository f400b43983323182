#pragma once

#include <memory>
#include <vector>

#include "routers/modular_router_provider.h"
#include "routers/path_router.h"

class MoRoutes {
public:
    // The app's one path router, kept for the process.
    static PathRouter &router();

    // Builds the route table: not-found handler, core paths, then each area's paths.
    static void initRoutes();

private:
    static std::vector<std::unique_ptr<ModularRouterProvider>> &_listRouter();
};
