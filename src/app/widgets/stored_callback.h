#pragma once

#include <functional>
#include <utility>

// Calls a callback a control keeps, through a copy. The call may lead the owner to hand the
// control a new callback (a state publish that re-sets the owner's controls), which must not
// destroy the closure that is still running and reading its captures.
template <typename... Params, typename... Args>
void callStored(const std::function<void(Params...)> &stored, Args &&...args) {
    if (!stored)
        return;
    const std::function<void(Params...)> running = stored;
    running(std::forward<Args>(args)...);
}
