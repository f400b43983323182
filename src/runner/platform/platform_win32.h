/*
 * Declares the platform interface's Win32 form, which has no data members of its own: registered
 * classes live in a map in the source file, and user data is stored in the native window. The
 * usual path is to register a class, create and show a window, and run the message loop until
 * postQuit ends it. Native messages come back through a stored pointer to this object, so it must
 * outlive its registered classes.
 */
#pragma once

#include "platform/platform.h"

namespace runner::platform {

// The platform on Win32.
class Win32Platform : public Platform {
public:
    bool attachParentConsole() override;
    bool debuggerPresent() override;
    bool allocateConsole() override;
    bool reopenOnConsole(StdStream stream) override;
    void resyncStandardStreams() override;
    void initializeComApartment() override;
    void uninitializeCom() override;
    std::optional<std::u16string> commandLine() override;
    // A missing value gives a default RegistryValue, while one of another type gives Other with 0.
    // Keys are relative to HKEY_CURRENT_USER.
    RegistryValue readRegistryValue(const std::string &key, const std::string &name) override;
    bool writeRegistryDword(const std::string &key, const std::string &name, std::uint32_t value) override;
    int dpiNearestTo(Point point) override;
    std::optional<Rect> workAreaOf(WindowHandle window) override;
    bool registerWindowClass(const std::string &className, WindowProc proc) override;
    void unregisterWindowClass(const std::string &className) override;
    WindowHandle createWindow(const std::string &className, const std::string &title, const Rect &outer,
                              void *createParam) override;
    void destroyWindow(WindowHandle window) override;
    bool showWindow(WindowHandle window, bool maximized) override;
    // Empty for a null handle or a failed query, in screen coordinates with the frame included.
    std::optional<Rect> windowRect(WindowHandle window) override;
    Rect clientRect(WindowHandle window) override;
    bool isZoomed(WindowHandle window) override;
    bool moveWindow(WindowHandle window, Point origin) override;
    void setWindowRect(WindowHandle window, const Rect &outer) override;
    void setUserData(WindowHandle window, void *data) override;
    void *userData(WindowHandle window) override;
    void enableNonClientDpiScaling(WindowHandle window) override;
    void setDarkTitleBar(WindowHandle window, bool dark) override;
    void setContentParent(ContentHandle content, WindowHandle parent) override;
    void setContentBounds(ContentHandle content, const Rect &bounds) override;
    void focusContent(ContentHandle content) override;
    void requestClose(WindowHandle window) override;
    MessageResult defaultProcessing(WindowHandle window, const WindowMessage &message) override;
    int runMessageLoop() override;
    void postQuit(int exitCode) override;
};

}  // namespace runner::platform
