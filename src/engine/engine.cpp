#include "engine/engine.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWidget>

#include "engine/api/startup_trace.h"

namespace engine {

void ChannelHub::setHandler(const QString &channel, Handler handler) {
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool ChannelHub::hasHandler(const QString &channel) const { return m_handlers.contains(channel); }

ChannelReply ChannelHub::invoke(const QString &channel, const QString &method, const QVariant &arguments) {
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd()) {
        ChannelReply reply;
        reply.status = ChannelReply::Status::NotImplemented;
        reply.errorMessage = QStringLiteral("No handler on channel %1").arg(channel);
        return reply;
    }
    // Copy: the handler may replace itself while it runs.
    const Handler handler = it.value();
    return handler(method, arguments);
}

class ServiceRegistry::Registrar : public PluginRegistrar {
public:
    Registrar(ServiceRegistry *owner, QString name) : m_owner(owner), m_name(std::move(name)) {}
    QString pluginName() const override { return m_name; }
    void addService(const QString &serviceName, QObject *service) override {
        m_owner->addService(serviceName, service);
    }
    MessageChannels *channels() override { return m_owner->m_channels; }

private:
    ServiceRegistry *m_owner;
    QString m_name;
};

ServiceRegistry::ServiceRegistry(MessageChannels *channels, QObject *serviceOwner)
    : m_channels(channels), m_serviceOwner(serviceOwner) {}

ServiceRegistry::~ServiceRegistry() = default;

PluginRegistrar *ServiceRegistry::registrarForPlugin(const QString &pluginName) {
    auto &slot = m_registrars[pluginName];
    if (!slot)
        slot = std::make_unique<Registrar>(this, pluginName);
    return slot.get();
}

QObject *ServiceRegistry::service(const QString &serviceName) const {
    return m_services.value(serviceName).data();
}

void ServiceRegistry::addService(const QString &serviceName, QObject *service) {
    if (!service)
        return;
    if (QObject *old = m_services.value(serviceName); old && old != service)
        delete old;
    service->setParent(m_serviceOwner);
    m_services.insert(serviceName, service);
}

Engine::Engine(QObject *parent) : QObject(parent), m_registry(&m_channels, this) {
    m_context.registry = &m_registry;
    m_context.channels = &m_channels;
    m_context.closeWindow = [this] {
        m_closeConfirmed = true;
        if (m_closeWindowImpl)
            m_closeWindowImpl();
    };
}

Engine::~Engine() {
    // The app's view goes before the services it may still hold on to.
    delete m_view.data();
}

void Engine::setView(QWidget *view) { m_view = view; }

std::optional<qintptr> Engine::handleTopLevelEvent(TopLevelEvent event) {
    if (event != TopLevelEvent::Close)
        return std::nullopt;
    if (m_closeConfirmed || !m_context.closeRequested)
        return std::nullopt;
    if (m_context.closeRequested())
        return std::nullopt;
    return 0;  // held back: the window stays
}

void Engine::reloadSystemFonts() {
    // Qt resolves fonts per draw; re-laying out the view picks up newly installed families.
    if (m_view) {
        QEvent fontChange(QEvent::FontChange);
        QApplication::sendEvent(m_view, &fontChange);
        m_view->updateGeometry();
        m_view->update();
    }
    if (m_context.fontsChanged)
        m_context.fontsChanged();
}

void Engine::setNextFrameCallback(std::function<void()> callback) { m_nextFrame = std::move(callback); }

void Engine::forceRedraw() {
    if (m_frameScheduled)
        return;
    m_frameScheduled = true;
    QTimer::singleShot(0, this, [this] { renderFrame(); });
}

void Engine::renderFrame() {
    m_frameScheduled = false;
    if (!m_view)
        return;
    // The window is still hidden: the frame polishes and lays out the view, so that the window
    // shows complete at its first paint. Painting it here as well would only draw it twice.
    m_view->ensurePolished();  // with its children
    if (QLayout *layout = m_view->layout())
        layout->activate();
    if (m_framesRendered++ == 0)
        startup_trace::mark("first-frame");
    if (auto callback = std::exchange(m_nextFrame, {}))
        callback();
}

}  // namespace engine
