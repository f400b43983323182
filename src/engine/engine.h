#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/api/engine_context.h"


namespace engine {

class ChannelHub : public MessageChannels {
public:
    void setHandler(const QString &channel, Handler handler) override;
    bool hasHandler(const QString &channel) const override;
    ChannelReply invoke(const QString &channel, const QString &method, const QVariant &arguments) override;

private:
    QHash<QString, Handler> m_handlers;
};

class ServiceRegistry : public PluginRegistry {
public:
    explicit ServiceRegistry(MessageChannels *channels, QObject *serviceOwner);
    ~ServiceRegistry() override;
    PluginRegistrar *registrarForPlugin(const QString &pluginName) override;
    QObject *service(const QString &serviceName) const override;

    void addService(const QString &serviceName, QObject *service);

private:
    class Registrar;
    MessageChannels *m_channels;
    QObject *m_serviceOwner;
    std::map<QString, std::unique_ptr<Registrar>> m_registrars;
    QHash<QString, QPointer<QObject>> m_services;
};

// Window events the engine looks at before the window does.
enum class TopLevelEvent { Close, Other };

// One running engine: the context handed to the app, the plugin services and channels, and the
// frame scheduling of the view.
class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    EngineContext *context() { return &m_context; }
    ServiceRegistry *registry() { return &m_registry; }
    ChannelHub *channels() { return &m_channels; }

    void setView(QWidget *view);
    QWidget *view() const { return m_view; }

    // Handled events return their result; the window's own handling is skipped then.
    std::optional<qintptr> handleTopLevelEvent(TopLevelEvent event);
    // How the engine closes its window once the app has agreed.
    void setCloseWindow(std::function<void()> closeWindow) { m_closeWindowImpl = std::move(closeWindow); }

    void reloadSystemFonts();
    void setNextFrameCallback(std::function<void()> callback);
    // Renders a frame of the view even when nothing changed; the next-frame callback runs after it.
    void forceRedraw();

    int framesRendered() const { return m_framesRendered; }

private:
    void renderFrame();

    ChannelHub m_channels;
    ServiceRegistry m_registry;
    EngineContext m_context;
    QPointer<QWidget> m_view;
    std::function<void()> m_closeWindowImpl;
    std::function<void()> m_nextFrame;
    bool m_closeConfirmed = false;
    bool m_frameScheduled = false;
    int m_framesRendered = 0;
};

}  // namespace engine
