#pragma once

#include "platform/platform.h"

namespace runner {

enum class ConsoleOutcome { Attached, Allocated, None };

// Attaches to the parent's console; failing that, under a debugger, opens one of its own with
// stdout and stderr reopened on it. Otherwise the program runs without a console.
ConsoleOutcome SetUpConsole(platform::Platform &platform);

}  // namespace runner
