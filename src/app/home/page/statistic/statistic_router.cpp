#include "home/page/statistic/statistic_router.h"

#include "routers/path_router.h"

// Pages of this area register here as they are built.
void StatisticRouter::initRouter(PathRouter &) {}
