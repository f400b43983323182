#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace runner {

inline constexpr const char *kWindowClassName = "RUNNER_MAIN_WINDOW";
inline constexpr const char *kRunnerRegistryKey = "Software\\Mirolta";
inline constexpr const char *kMaximizedValueName = "WindowMaximized";
inline constexpr const char *kPersonalizeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const char *kLightThemeValueName = "AppsUseLightTheme";

// Logical to physical pixels at `dpi` (96 = 100 %), each value truncated toward zero.
platform::Rect ScaleToDpi(const platform::Rect &logical, int dpi);

// Origin that centres `window` in `workArea`, never left of or above the work area.
platform::Point CentredOrigin(const platform::Rect &window, const platform::Rect &workArea);

// Moves the window to the centre of its monitor's work area; leaves it when anything is missing.
void CentreInWorkArea(platform::Platform &platform, platform::WindowHandle window);

// True only when the stored value is a DWORD other than 0.
bool ReadMaximizedFlag(platform::Platform &platform);

// Dark title bar when the user's app mode is dark (AppsUseLightTheme = 0); no value, no change.
void ApplyTitleBarTheme(platform::Platform &platform, platform::WindowHandle window);

// A top-level window whose messages go to a virtual handler; it keeps one child content sized
// and focused and remembers in the registry whether it was closed maximised.
class Win32Window {
public:
    explicit Win32Window(platform::Platform &platform);
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Title in UTF-8; origin and size in logical pixels. The window stays hidden.
    bool Create(const std::string &title, platform::Point origin, platform::Size size);
    bool Show();
    void Destroy();
    platform::WindowHandle Handle() const { return m_window; }
    platform::Rect ClientBounds() const;
    void AttachContent(platform::ContentHandle content);
    void SetExitOnClose(bool exitOnClose) { m_exitOnClose = exitOnClose; }
    void SetStartMaximized(bool maximized);

    bool startMaximized() const { return m_startMaximized; }
    bool maximizedNow() const { return m_maximizedNow; }

    static platform::MessageResult WindowProcedure(platform::Platform &platform,
                                                   platform::WindowHandle window,
                                                   const platform::WindowMessage &message);

protected:
    virtual platform::MessageResult HandleMessage(platform::WindowHandle window,
                                                  const platform::WindowMessage &message);
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

    platform::Platform &Platform() const { return m_platform; }

private:
    platform::Platform &m_platform;
    bool m_exitOnClose = false;
    bool m_startMaximized = false;
    bool m_maximizedNow = false;
    platform::WindowHandle m_window = nullptr;
    platform::ContentHandle m_content = nullptr;

    static int s_liveCount;
    static bool s_classRegistered;
};

}  // namespace runner
