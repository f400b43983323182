#pragma once

#include <thread>

// Fills the font database on a worker: the system's font configuration, the toolkit's font list
// and the fallback fonts for Chinese. Started once the window is on its way to the screen, so its
// first paint waits only for what is left; started earlier, the worker's file mapping slowed the
// toolkit's start and the app library's load on two cores by more than it saved.
class FontWarmup {
public:
    FontWarmup() = default;
    ~FontWarmup();
    FontWarmup(const FontWarmup &) = delete;
    FontWarmup &operator=(const FontWarmup &) = delete;

    // The application object must exist and outlive finish().
    void start();
    // Waits for the worker, if it started.
    void finish();

private:
    std::thread m_thread;
};
