#pragma once

#include <future>
#include <thread>

// Fills the font database on a worker while the main thread starts up: the system's font
// configuration is read while the toolkit connects to the display, the toolkit's font list and
// the fallback fonts for Chinese while the app library loads. The first text the main thread
// measures then waits only for what is left.
class FontWarmup {
public:
    // Before the application object: only what needs no toolkit.
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup &) = delete;
    FontWarmup &operator=(const FontWarmup &) = delete;

    // The application object exists: the toolkit's part may run.
    void toolkitReady();
    // Waits for the worker; the application object must outlive this.
    void finish();

private:
    std::promise<bool> m_toolkit;
    std::thread m_thread;
    bool m_told = false;
};
