/*
 * Hosts an engine view in the native window. AfterCreate builds the controller, registers the
 * plugins, attaches the view and asks for a frame, whose arrival shows the window. Messages then
 * go to the engine first and to the base class if it gives no result. BeforeDestroy releases the
 * controller.
 */
#include "engine_window.h"

#include <QWidget>

#include "plugin_registrant.h"

namespace runner {

using namespace platform;

EngineWindow::EngineWindow(platform::Platform &platform, const engine::EngineProject &project,
                           ControllerFactory factory)
    : Win32Window(platform), m_project(project), m_factory(std::move(factory)) {
    if (!m_factory) {
        m_factory = [](int width, int height, const engine::EngineProject &p) {
            return std::make_unique<engine::ViewController>(width, height, p);
        };
    }
}

EngineWindow::~EngineWindow() {
    if (m_controller)
        m_controller.reset();
}

bool EngineWindow::AfterCreate() {
    if (!Win32Window::AfterCreate())
        return false;

    const Rect frame = ClientBounds();
    // Releases any earlier controller before the factory runs, so that two never exist side by
    // side.
    m_controller.reset();
    m_controller = m_factory(frame.width, frame.height, m_project);
    if (!m_controller || !m_controller->engine() || !m_controller->view())
        return false;

    engine::Engine *engine = m_controller->engine();
    RegisterPlugins(engine->registry());

    QWidget *view = m_controller->view();
    // On Win32 the child is the view's own native window.
#ifdef _WIN32
    AttachContent(reinterpret_cast<ContentHandle>(view->winId()));
#else
    AttachContent(view);
#endif

    // Handle() is read when the engine asks, not now, so no request is sent once the window is
    // gone.
    engine->setCloseWindow([this] {
        if (Handle())
            Platform().requestClose(Handle());
    });
    // Set before the redraw is forced, so that the frame it causes cannot be missed.
    engine->setNextFrameCallback([this] { Show(); });
    engine->forceRedraw();
    return true;
}

MessageResult EngineWindow::HandleMessage(WindowHandle window, const WindowMessage &message) {
    if (m_controller && m_controller->engine()) {
        const auto event = message.kind == MessageKind::Close ? engine::TopLevelEvent::Close
                                                              : engine::TopLevelEvent::Other;
        // A result ends the handling here: the base class does not see the message, so a Close
        // answered this way does not reach default processing.
        if (const auto result = m_controller->engine()->handleTopLevelEvent(event))
            return *result;
        if (message.kind == MessageKind::FontChange)
            m_controller->engine()->reloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message);
}

void EngineWindow::BeforeDestroy() { m_controller.reset(); }

}  // namespace runner
