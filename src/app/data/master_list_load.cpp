/*
 * Lets a coroutine await a load's outcome; a known result returns directly, since its signal will
 * not fire again.
 */
#include "data/master_list_load.h"

#include <qcoro/qcorosignal.h>

QCoro::Task<bool> LoadOutcome::wait(std::shared_ptr<LoadOutcome> outcome) {
    if (const auto known = outcome->result())
        co_return *known;
    auto settled = qCoro(outcome.get(), &LoadOutcome::settled);
    const bool ok = co_await std::move(settled);
    co_return ok;
}
