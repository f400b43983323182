#pragma once

// The operating-system services the runner needs, kept behind one interface so the same runner
// logic runs on Win32 and, through Qt, on Linux. Plain types only: the Win32 side builds without Qt.

#include <cstdint>
#include <optional>
#include <string>

namespace runner::platform {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point &) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size &) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect &) const = default;
};

// HWND on Win32, the host widget on Qt.
using WindowHandle = void *;
// The engine view's native window: HWND on Win32, the QWidget on Qt.
using ContentHandle = void *;

enum class MessageKind {
    NonClientCreate,      // WM_NCCREATE; createParam is the last argument of createWindow
    Destroy,              // WM_DESTROY
    Size,                 // WM_SIZE
    Activate,             // WM_ACTIVATE
    DpiChanged,           // WM_DPICHANGED; suggested is the new outer rectangle
    ColorizationChanged,  // WM_DWMCOLORIZATIONCOLORCHANGED
    FontChange,           // WM_FONTCHANGE
    Close,                // WM_CLOSE; default processing destroys the window
    Other,
};

enum class SizeType { Restored, Minimized, Maximized, Other };

struct WindowMessage {
    MessageKind kind = MessageKind::Other;
    SizeType sizeType = SizeType::Other;
    Rect suggested;
    void *createParam = nullptr;
    // The raw Win32 message, kept so default processing gets it back unchanged.
    unsigned int nativeMessage = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

using MessageResult = std::intptr_t;

class Platform;
using WindowProc = MessageResult (*)(Platform &platform, WindowHandle window, const WindowMessage &message);

enum class RegistryType { None, Dword, Other };

struct RegistryValue {
    RegistryType type = RegistryType::None;
    std::uint32_t dword = 0;
};

enum class StdStream { Output, Error };

class Platform {
public:
    virtual ~Platform() = default;

    // Console
    virtual bool attachParentConsole() = 0;
    virtual bool debuggerPresent() = 0;
    virtual bool allocateConsole() = 0;
    // Reopens the stream for writing on the console device "CONOUT$".
    virtual bool reopenOnConsole(StdStream stream) = 0;
    // Brings the C++ streams (and the engine's output) in line with the reopened C streams.
    virtual void resyncStandardStreams() = 0;

    // COM apartment of the calling thread
    virtual void initializeComApartment() = 0;
    virtual void uninitializeCom() = 0;

    // The process command line as UTF-16; none when it cannot be had.
    virtual std::optional<std::u16string> commandLine() = 0;

    // Values under HKEY_CURRENT_USER. Keys use backslashes ("Software\\Mirolta").
    virtual RegistryValue readRegistryValue(const std::string &key, const std::string &name) = 0;
    virtual bool writeRegistryDword(const std::string &key, const std::string &name, std::uint32_t value) = 0;

    // Monitors
    virtual int dpiNearestTo(Point point) = 0;
    // Work area of the monitor holding the window, or of the primary monitor.
    virtual std::optional<Rect> workAreaOf(WindowHandle window) = 0;

    // Windows
    virtual bool registerWindowClass(const std::string &className, WindowProc proc) = 0;
    virtual void unregisterWindowClass(const std::string &className) = 0;
    // Creates a hidden top-level window; `title` is UTF-8, `outer` in physical pixels.
    virtual WindowHandle createWindow(const std::string &className, const std::string &title,
                                      const Rect &outer, void *createParam) = 0;
    virtual void destroyWindow(WindowHandle window) = 0;
    virtual bool showWindow(WindowHandle window, bool maximized) = 0;
    virtual std::optional<Rect> windowRect(WindowHandle window) = 0;
    virtual Rect clientRect(WindowHandle window) = 0;
    virtual bool isZoomed(WindowHandle window) = 0;
    // Moves without changing size, Z order or activation.
    virtual bool moveWindow(WindowHandle window, Point origin) = 0;
    virtual void setWindowRect(WindowHandle window, const Rect &outer) = 0;
    virtual void setUserData(WindowHandle window, void *data) = 0;
    virtual void *userData(WindowHandle window) = 0;
    virtual void enableNonClientDpiScaling(WindowHandle window) = 0;
    virtual void setDarkTitleBar(WindowHandle window, bool dark) = 0;
    virtual void setContentParent(ContentHandle content, WindowHandle parent) = 0;
    virtual void setContentBounds(ContentHandle content, const Rect &bounds) = 0;
    virtual void focusContent(ContentHandle content) = 0;
    // Asks the window to close as if the user did (WM_CLOSE).
    virtual void requestClose(WindowHandle window) = 0;
    virtual MessageResult defaultProcessing(WindowHandle window, const WindowMessage &message) = 0;

    // Message loop
    virtual int runMessageLoop() = 0;
    virtual void postQuit(int exitCode) = 0;
};

}  // namespace runner::platform
