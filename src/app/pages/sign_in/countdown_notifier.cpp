/*
 * Counts down from 120 to 0 on a replaceable ticker and publishes each value as notifier state.
 * start() begins afresh, tick() steps, and stopTicker() ends the count.
 */
#include "pages/sign_in/countdown_notifier.h"

#include <QTimer>

namespace {

class TimerTicker : public CountdownTicker {
public:
    TimerTicker() { m_timer.setInterval(1000); }
    void start(std::function<void()> onTick) override {
        // Otherwise a second start() would leave the old callback connected and each timeout would
        // count twice.
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
        m_timer.start();
    }
    void stop() override {
        m_timer.stop();
        QObject::disconnect(m_connection);
    }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

CountdownNotifier::TickerFactory &tickerFactory() {
    static CountdownNotifier::TickerFactory factory;
    return factory;
}

}  // namespace

CountdownNotifier::CountdownNotifier() : Notifier<int>(0) {}

CountdownNotifier::~CountdownNotifier() {
    stopTicker();
}

void CountdownNotifier::setTickerFactory(TickerFactory factory) {
    tickerFactory() = std::move(factory);
}

void CountdownNotifier::start() {
    if (isDisposed())
        return;
    stopTicker();
    setState(kSeconds);
    // Made at the first start and then kept, so a later factory does not affect it.
    if (!m_ticker)
        m_ticker = tickerFactory() ? tickerFactory()() : std::make_unique<TimerTicker>();
    m_running = true;
    m_ticker->start([this] { tick(); });
}

void CountdownNotifier::tick() {
    if (!m_running)
        return;
    if (state() > 1) {
        setState(state() - 1);
        return;
    }
    // Stops before publishing 0, so a listener may call start() without being stopped again.
    stopTicker();
    setState(0);
}

void CountdownNotifier::stopTicker() {
    m_running = false;
    if (m_ticker)
        m_ticker->stop();
}

void CountdownNotifier::onDispose() {
    stopTicker();
}
