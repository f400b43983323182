#pragma once

#include "routers/modular_router_provider.h"

class HomeRouter : public ModularRouterProvider {
public:
    void initRouter(PathRouter &router) override;
    // The record tab's mode panels and line-form openers (part of initRouter; also for programs
    // that show the record tab without the route table).
    static void registerEntryPanels();
};
