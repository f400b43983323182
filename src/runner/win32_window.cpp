/*
 * Wraps one native top-level window and routes its messages to a C++ object. Create passes the
 * object along as the creation parameter, WindowProcedure stores it as the window's user data, and
 * later messages reach HandleMessage through that pointer until the Destroy message clears it. The
 * window class is shared by all instances: the first Create registers it, and it is given up once
 * no object is left.
 */
#include "win32_window.h"

#include <algorithm>
#include <cstdint>

namespace runner {

using namespace platform;

int Win32Window::s_liveCount = 0;
bool Win32Window::s_classRegistered = false;

Rect ScaleToDpi(const Rect &logical, int dpi) {
    // Widened to 64 bits so the product cannot overflow before the division. At 144 dpi 1280
    // becomes 1920; at 120 dpi 10 becomes 12, the half being dropped.
    auto scale = [dpi](int v) { return int(std::int64_t(v) * dpi / 96); };
    return {scale(logical.x), scale(logical.y), scale(logical.width), scale(logical.height)};
}

Point CentredOrigin(const Rect &window, const Rect &workArea) {
    const int x = workArea.x + (workArea.width - window.width) / 2;
    const int y = workArea.y + (workArea.height - window.height) / 2;
    // A 1280x720 window in a 1920x1040 work area at 0,0 lands at 320,160. One 2000 wide would get
    // x = -40, so the clamp keeps its left edge, and likewise the top, on screen.
    return {std::max(x, workArea.x), std::max(y, workArea.y)};
}

void CentreInWorkArea(platform::Platform &platform, WindowHandle window) {
    if (!window)
        return;
    const std::optional<Rect> rect = platform.windowRect(window);
    if (!rect)
        return;
    const std::optional<Rect> workArea = platform.workAreaOf(window);
    if (!workArea)
        return;
    platform.moveWindow(window, CentredOrigin(*rect, *workArea));
}

bool ReadMaximizedFlag(platform::Platform &platform) {
    const RegistryValue v = platform.readRegistryValue(kRunnerRegistryKey, kMaximizedValueName);
    // A missing value or one of another type counts as not maximised.
    return v.type == RegistryType::Dword && v.dword != 0;
}

void ApplyTitleBarTheme(platform::Platform &platform, WindowHandle window) {
    const RegistryValue v = platform.readRegistryValue(kPersonalizeKey, kLightThemeValueName);
    if (v.type != RegistryType::Dword)
        return;
    platform.setDarkTitleBar(window, v.dword == 0);
}

Win32Window::Win32Window(platform::Platform &platform) : m_platform(platform) { ++s_liveCount; }

Win32Window::~Win32Window() {
    // Lowered before Destroy so that the last object sees a count of 0 there and unregisters the
    // class. Virtual calls made from here no longer reach a subclass's overrides.
    --s_liveCount;
    Destroy();
}

bool Win32Window::Create(const std::string &title, Point origin, Size size) {
    // A second Create replaces the earlier window. The class stays registered, because this object
    // is itself still counted.
    Destroy();
    if (!s_classRegistered)
        s_classRegistered = m_platform.registerWindowClass(kWindowClassName, &Win32Window::WindowProcedure);

    // The window does not exist yet, so the DPI is taken from the monitor nearest the requested
    // origin.
    const int dpi = m_platform.dpiNearestTo(origin);
    const Rect outer = ScaleToDpi({origin.x, origin.y, size.width, size.height}, dpi);
    const WindowHandle window = m_platform.createWindow(kWindowClassName, title, outer, this);
    if (!window)
        return false;
    m_window = window;
    ApplyTitleBarTheme(m_platform, window);
    return AfterCreate();
}

bool Win32Window::Show() { return m_window && m_platform.showWindow(m_window, m_startMaximized); }

void Win32Window::Destroy() {
    // Overrides must tolerate repeated calls: this runs even when there is no window, and the
    // Destroy message calls the hook as well.
    BeforeDestroy();
    if (m_window) {
        const WindowHandle window = m_window;
        m_platform.destroyWindow(window);
        m_window = nullptr;
    }
    if (s_liveCount == 0 && s_classRegistered) {
        m_platform.unregisterWindowClass(kWindowClassName);
        s_classRegistered = false;
    }
}

Rect Win32Window::ClientBounds() const { return m_window ? m_platform.clientRect(m_window) : Rect{}; }

void Win32Window::AttachContent(ContentHandle content) {
    m_content = content;
    if (!content || !m_window)
        return;
    m_platform.setContentParent(content, m_window);
    m_platform.setContentBounds(content, m_platform.clientRect(m_window));
    m_platform.focusContent(content);
}

void Win32Window::SetStartMaximized(bool maximized) {
    m_startMaximized = maximized;
    // Seeds the current state too, so a window closed before its first Size message writes the
    // same flag back.
    m_maximizedNow = maximized;
}

MessageResult Win32Window::WindowProcedure(platform::Platform &platform, WindowHandle window,
                                           const WindowMessage &message) {
    // The first point where handle and object meet. Messages that arrive while no object is stored
    // get default processing.
    if (message.kind == MessageKind::NonClientCreate) {
        auto *self = static_cast<Win32Window *>(message.createParam);
        platform.setUserData(window, self);
        platform.enableNonClientDpiScaling(window);
        if (self)
            self->m_window = window;
        return platform.defaultProcessing(window, message);
    }
    if (auto *self = static_cast<Win32Window *>(platform.userData(window)))
        return self->HandleMessage(window, message);
    return platform.defaultProcessing(window, message);
}

MessageResult Win32Window::HandleMessage(WindowHandle window, const WindowMessage &message) {
    switch (message.kind) {
    case MessageKind::Destroy: {
        // Read while the window still exists and before the members below are cleared.
        const bool maximized = m_maximizedNow || m_platform.isZoomed(window);
        // Not being able to remember the state is no reason to stop the close.
        m_platform.writeRegistryDword(kRunnerRegistryKey, kMaximizedValueName, maximized ? 1 : 0);
        m_window = nullptr;
        m_content = nullptr;
        // Cuts the link to the object, so messages still to come for this window bypass it.
        m_platform.setUserData(window, nullptr);
        BeforeDestroy();
        if (s_liveCount == 0 && s_classRegistered) {
            m_platform.unregisterWindowClass(kWindowClassName);
            s_classRegistered = false;
        }
        if (m_exitOnClose)
            m_platform.postQuit(0);
        return 0;
    }
    // Other size types, such as minimising, leave the flag alone: a maximised window closed while
    // minimised is still remembered as maximised.
    case MessageKind::Size:
        if (message.sizeType == SizeType::Maximized)
            m_maximizedNow = true;
        else if (message.sizeType == SizeType::Restored)
            m_maximizedNow = false;
        if (m_content)
            m_platform.setContentBounds(m_content, m_platform.clientRect(window));
        return 0;
    case MessageKind::Activate:
        if (m_content)
            m_platform.focusContent(m_content);
        return 0;
    case MessageKind::DpiChanged:
        m_platform.setWindowRect(window, message.suggested);
        return 0;
    case MessageKind::ColorizationChanged:
        ApplyTitleBarTheme(m_platform, window);
        return 0;
    default:
        return m_platform.defaultProcessing(window, message);
    }
}

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeDestroy() {}

}  // namespace runner
