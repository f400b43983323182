/*
 * Plugs the login area into the app's route table through ModularRouterProvider.
 */
#pragma once

#include "routers/modular_router_provider.h"

class LoginRouter : public ModularRouterProvider {
public:
    void initRouter(PathRouter &router) override;
};
