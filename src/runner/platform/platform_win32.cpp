/*
 * Implements the platform interface on Win32 calls. Registering a class stores its window
 * procedure in a process-wide map, and the classes registered here share one native procedure,
 * which finds the entry by class name, translates the message and calls the stored procedure. A
 * message handed on to defaultProcessing goes to the system with the native values it arrived
 * with. A class has to be registered before its windows are created and stay so while they live,
 * or their messages get only the system's default handling.
 */
#include "platform/platform_win32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>
#include <iostream>
#include <map>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DWMCOLORIZATIONCOLORCHANGED
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#endif

namespace runner::platform {

namespace {

// Has to match the icon's number in the executable's resources; otherwise LoadIconW finds nothing
// and the class gets a null icon.
constexpr int kAppIconId = 101;
// DWMWA_USE_IMMERSIVE_DARK_MODE on current systems.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// A native window procedure is a plain function with no object behind it, so the platform to pass
// on is kept here. The pointer doesn't own it: the platform must outlive the registration.
struct ClassEntry {
    Win32Platform *platform = nullptr;
    WindowProc proc = nullptr;
};

// Window classes by name; only the main thread touches them.
std::map<std::wstring, ClassEntry> &classes() {
    static std::map<std::wstring, ClassEntry> entries;
    return entries;
}

// Converts in two passes, one to measure and one to fill. The byte count is passed explicitly, so
// no terminator is counted: the two bytes of "é" give a length of 1. Empty input returns early
// because MultiByteToWideChar treats a zero length as an error; a failed conversion also gives an
// empty string.
std::wstring widen(const std::string &utf8) {
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), length);
    return out;
}

HWND hwnd(WindowHandle window) { return static_cast<HWND>(window); }
// Win32 stores edges, Rect an origin and a size: left 100 and right 900 become x 100 and width
// 800.
Rect toRect(const RECT &r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Looks the entry up by class name on each message because messages already arrive while
// CreateWindowExW is running, before any data could be attached to the window.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    const auto it = classes().find(className);
    if (it == classes().end() || !it->second.proc)
        return DefWindowProcW(window, message, wParam, lParam);

    WindowMessage m;
    // The untranslated values travel along so that defaultProcessing can pass exactly this message
    // to DefWindowProcW.
    m.nativeMessage = message;
    m.wParam = wParam;
    m.lParam = lParam;
    switch (message) {
    case WM_NCCREATE:
        m.kind = MessageKind::NonClientCreate;
        m.createParam = reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams;
        break;
    case WM_DESTROY:
        m.kind = MessageKind::Destroy;
        break;
    case WM_SIZE:
        m.kind = MessageKind::Size;
        m.sizeType = wParam == SIZE_MAXIMIZED   ? SizeType::Maximized
                     : wParam == SIZE_RESTORED  ? SizeType::Restored
                     : wParam == SIZE_MINIMIZED ? SizeType::Minimized
                                                : SizeType::Other;
        break;
    case WM_ACTIVATE:
        m.kind = MessageKind::Activate;
        break;
    case WM_DPICHANGED:
        m.kind = MessageKind::DpiChanged;
        // The system's RECT is only lent for the duration of the message, so its values are
        // copied.
        m.suggested = toRect(*reinterpret_cast<RECT *>(lParam));
        break;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        m.kind = MessageKind::ColorizationChanged;
        break;
    case WM_FONTCHANGE:
        m.kind = MessageKind::FontChange;
        break;
    case WM_CLOSE:
        m.kind = MessageKind::Close;
        break;
    default:
        m.kind = MessageKind::Other;
        break;
    }
    // The result is the answer Windows acts on: zero for WM_NCCREATE, for example, makes
    // CreateWindowExW fail.
    return LRESULT(it->second.proc(*it->second.platform, window, m));
}

}  // namespace

bool Win32Platform::attachParentConsole() { return AttachConsole(ATTACH_PARENT_PROCESS) != 0; }

bool Win32Platform::debuggerPresent() { return IsDebuggerPresent() != 0; }

bool Win32Platform::allocateConsole() { return AllocConsole() != 0; }

// Redirects the existing stream object, so code already writing to stdout or stderr reaches the
// console. The process must have a console by then, attached or allocated.
bool Win32Platform::reopenOnConsole(StdStream stream) {
    FILE *reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stream == StdStream::Output ? stdout : stderr) == 0;
}

// Output attempted while there was no console can leave the C++ streams in a failed state, in
// which they drop further writes; clearing them belongs after the reopening.
void Win32Platform::resyncStandardStreams() {
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
}

// Applies to the calling thread, so the matching uninitializeCom has to run on that same thread.
void Win32Platform::initializeComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void Win32Platform::uninitializeCom() { CoUninitialize(); }

std::optional<std::u16string> Win32Platform::commandLine() {
    const wchar_t *line = GetCommandLineW();
    if (!line)
        return std::nullopt;
    // The cast below reads wchar_t units as UTF-16, which only works while both types have the
    // same size.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return std::u16string(reinterpret_cast<const char16_t *>(line));
}

// Asks for the type first, without data, so that a value of another type is reported as Other
// rather than as missing. Only a DWORD is then read.
RegistryValue Win32Platform::readRegistryValue(const std::string &key, const std::string &name) {
    const std::wstring k = widen(key), n = widen(name);
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.c_str(), RRF_RT_ANY, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    if (type != REG_DWORD)
        return {RegistryType::Other, 0};
    DWORD value = 0;
    // The first query left the stored size here; the second needs the capacity of the buffer.
    size = sizeof(value);
    // This can still fail after the first query succeeded, if the value was removed or changed in
    // between; it then counts as missing.
    if (RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return {};
    return {RegistryType::Dword, value};
}

bool Win32Platform::writeRegistryDword(const std::string &key, const std::string &name, std::uint32_t value) {
    HKEY handle = nullptr;
    // Opens the key if it exists and otherwise creates it, along with missing parent keys.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD data = value;
    const LONG result = RegSetValueExW(handle, widen(name).c_str(), 0, REG_DWORD,
                                       reinterpret_cast<const BYTE *>(&data), sizeof(data));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

int Win32Platform::dpiNearestTo(Point point) {
    const HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    // GetDpiForMonitor exists from Windows 8.1 on; looked up so older systems still start.
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiX = 0, dpiY = 0;
        const bool ok = getDpi && getDpi(monitor, 0, &dpiX, &dpiY) == S_OK;
        // getDpi points into this library, so it may be released only after the call.
        FreeLibrary(shcore);
        if (ok)
            return int(dpiX);
    }
    // Fallback: one DPI for the whole system, whichever monitor the point is on. 96 corresponds to
    // 100% scaling.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

std::optional<Rect> Win32Platform::workAreaOf(WindowHandle window) {
    // A null window is allowed and selects the primary monitor.
    const HMONITOR monitor = MonitorFromWindow(hwnd(window), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    return toRect(info.rcWork);
}

bool Win32Platform::registerWindowClass(const std::string &className, WindowProc proc) {
    const std::wstring name = widen(className);
    classes()[name] = ClassEntry{this, proc};
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kAppIconId));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Without a brush the default processing erases nothing, so the client area has to be painted
    // by the content or the window procedure.
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = classes().find(name)->first.c_str();
    if (RegisterClassW(&wc) == 0) {
        classes().erase(name);
        return false;
    }
    return true;
}

// Windows of the class should be destroyed first: UnregisterClassW fails while one exists, and
// once the entry is gone their messages bypass the stored procedure.
void Win32Platform::unregisterWindowClass(const std::string &className) {
    const std::wstring name = widen(className);
    UnregisterClassW(name.c_str(), GetModuleHandleW(nullptr));
    classes().erase(name);
}

WindowHandle Win32Platform::createWindow(const std::string &className, const std::string &title,
                                         const Rect &outer, void *createParam) {
    // The procedure sees createParam in NonClientCreate before this call returns, so it can't rely
    // on the caller having the handle yet.
    return CreateWindowExW(0, widen(className).c_str(), widen(title).c_str(), WS_OVERLAPPEDWINDOW, outer.x,
                           outer.y, outer.width, outer.height, nullptr, nullptr, GetModuleHandleW(nullptr),
                           createParam);
}

void Win32Platform::destroyWindow(WindowHandle window) {
    if (window)
        DestroyWindow(hwnd(window));
}

bool Win32Platform::showWindow(WindowHandle window, bool maximized) {
    // ShowWindow reports whether the window was visible before, not whether the call succeeded.
    return ShowWindow(hwnd(window), maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) != 0;
}

std::optional<Rect> Win32Platform::windowRect(WindowHandle window) {
    RECT r{};
    if (!window || !GetWindowRect(hwnd(window), &r))
        return std::nullopt;
    return toRect(r);
}

// The origin is 0,0, so only width and height carry information; if the call fails, the rectangle
// stays all zero.
Rect Win32Platform::clientRect(WindowHandle window) {
    RECT r{};
    GetClientRect(hwnd(window), &r);
    return toRect(r);
}

bool Win32Platform::isZoomed(WindowHandle window) { return IsZoomed(hwnd(window)) != 0; }

bool Win32Platform::moveWindow(WindowHandle window, Point origin) {
    // SWP_NOSIZE makes the two zero sizes ignored, and SWP_NOZORDER does the same for the null
    // insert-after handle.
    return SetWindowPos(hwnd(window), nullptr, origin.x, origin.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

void Win32Platform::setWindowRect(WindowHandle window, const Rect &outer) {
    SetWindowPos(hwnd(window), nullptr, outer.x, outer.y, outer.width, outer.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::setUserData(WindowHandle window, void *data) {
    SetWindowLongPtrW(hwnd(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void *Win32Platform::userData(WindowHandle window) {
    return reinterpret_cast<void *>(GetWindowLongPtrW(hwnd(window), GWLP_USERDATA));
}

void Win32Platform::enableNonClientDpiScaling(WindowHandle window) {
    // Present from Windows 10 1607 on; looked up so older systems still start.
    using EnableFn = BOOL(WINAPI *)(HWND);
    // User32 is already loaded, and GetModuleHandleW adds no reference, so unlike Shcore above
    // nothing is released.
    if (HMODULE user32 = GetModuleHandleW(L"User32.dll")) {
        if (auto enable = reinterpret_cast<EnableFn>(
                reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
            enable(hwnd(window));
    }
}

void Win32Platform::setDarkTitleBar(WindowHandle window, bool dark) {
    // The attribute is read as a four-byte BOOL; a one-byte bool would have the wrong size.
    const BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd(window), kImmersiveDarkModeAttribute, &value, sizeof(value));
}

void Win32Platform::setContentParent(ContentHandle content, WindowHandle parent) {
    SetParent(static_cast<HWND>(content), hwnd(parent));
}

void Win32Platform::setContentBounds(ContentHandle content, const Rect &bounds) {
    MoveWindow(static_cast<HWND>(content), bounds.x, bounds.y, bounds.width, bounds.height, TRUE);
}

void Win32Platform::focusContent(ContentHandle content) { SetFocus(static_cast<HWND>(content)); }

// Posted rather than sent, so it returns before the procedure sees Close, and the procedure may
// still decline by not passing it to defaultProcessing.
void Win32Platform::requestClose(WindowHandle window) { PostMessageW(hwnd(window), WM_CLOSE, 0, 0); }

// For Close this destroys the window, which in turn brings the Destroy message.
MessageResult Win32Platform::defaultProcessing(WindowHandle window, const WindowMessage &message) {
    return MessageResult(DefWindowProcW(hwnd(window), message.nativeMessage, WPARAM(message.wParam),
                                        LPARAM(message.lParam)));
}

int Win32Platform::runMessageLoop() {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with zero alone would
    // keep looping on errors.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

// Has to be called on the thread running the loop. Messages already posted are handled before the
// loop sees the quit.
void Win32Platform::postQuit(int exitCode) { PostQuitMessage(exitCode); }

}  // namespace runner::platform
