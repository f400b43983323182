#pragma once

#include <functional>
#include <memory>

#include "state/holders.h"

// Calls back once a second until stopped. The default one is a QTimer; tests install a ticker
// they advance by hand, so a two-minute countdown runs in no time.
class CountdownTicker {
public:
    virtual ~CountdownTicker() = default;
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
};

// Seconds left before another SMS code may be requested; 0 when idle.
class CountdownNotifier : public Notifier<int> {
public:
    static constexpr int kSeconds = 120;
    using TickerFactory = std::function<std::unique_ptr<CountdownTicker>()>;

    CountdownNotifier();
    ~CountdownNotifier() override;

    // Restarts the count at 120, one step a second down to 0.
    void start();
    bool isRunning() const { return m_running; }

    // Null restores the QTimer ticker. Notifiers created afterwards use the new factory.
    static void setTickerFactory(TickerFactory factory);

protected:
    void onDispose() override;

private:
    void tick();
    void stopTicker();

    std::unique_ptr<CountdownTicker> m_ticker;
    bool m_running = false;
};
