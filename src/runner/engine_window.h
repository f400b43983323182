#pragma once

#include <functional>
#include <memory>

#include "engine/view_controller.h"
#include "win32_window.h"

namespace runner {

// The main window: runs the app in an engine view that fills it, shows itself on the engine's
// first frame and lets the engine see every window message first.
class EngineWindow : public Win32Window {
public:
    using ControllerFactory = std::function<std::unique_ptr<engine::ViewController>(
        int width, int height, const engine::EngineProject &project)>;

    EngineWindow(platform::Platform &platform, const engine::EngineProject &project,
                 ControllerFactory factory = {});
    ~EngineWindow() override;

    engine::ViewController *controller() const { return m_controller.get(); }

protected:
    platform::MessageResult HandleMessage(platform::WindowHandle window,
                                          const platform::WindowMessage &message) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    engine::EngineProject m_project;
    ControllerFactory m_factory;
    std::unique_ptr<engine::ViewController> m_controller;
};

}  // namespace runner
