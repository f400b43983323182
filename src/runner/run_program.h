#pragma once

#include <functional>
#include <memory>

#include "engine_window.h"
#include "platform/platform.h"

namespace runner {

inline constexpr const char *kMainWindowTitle = "岚舟记账";
inline constexpr platform::Point kMainWindowOrigin{10, 10};
inline constexpr platform::Size kMainWindowSize{1280, 720};
inline constexpr const char *kDataFolder = "data";

// The whole program after the toolkit is up: console, COM, engine project, arguments, main window,
// placement, remembered maximised state and the message loop. Returns the exit code: 0 after the
// loop, 1 when the main window (with its engine) cannot be made.
int RunProgram(platform::Platform &platform, EngineWindow::ControllerFactory factory = {});

}  // namespace runner
