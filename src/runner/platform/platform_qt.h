#pragma once

#include <QHash>
#include <QString>

#include "platform/platform.h"

namespace runner::platform {

// The platform on Qt (Linux): the registry is an INI file in the app-data folder, monitors and DPI
// come from QScreen, windows are top-level widgets and the message loop is Qt's event loop.
// Needs a QApplication.
class QtPlatform : public Platform {
public:
    // `registryFile` empty: "registry.ini" in the app-data folder.
    explicit QtPlatform(QString registryFile = {});

    QString registryFile() const { return m_registryFile; }

    bool attachParentConsole() override;
    bool debuggerPresent() override;
    bool allocateConsole() override;
    bool reopenOnConsole(StdStream stream) override;
    void resyncStandardStreams() override;
    void initializeComApartment() override;
    void uninitializeCom() override;
    std::optional<std::u16string> commandLine() override;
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

    // Registry text form of a DWORD, as in .reg files: "dword:0000002a".
    static QString dwordText(std::uint32_t value);

private:
    QString m_registryFile;
    QHash<QString, WindowProc> m_classes;
};

}  // namespace runner::platform
