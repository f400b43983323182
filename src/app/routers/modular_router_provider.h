#pragma once

class PathRouter;

// One area's routes; the area adds its paths to the app's router.
class ModularRouterProvider {
public:
    virtual ~ModularRouterProvider() = default;
    virtual void initRouter(PathRouter &router) = 0;
};
