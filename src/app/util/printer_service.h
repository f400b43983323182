#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "engine/api/message_channels.h"

// One status report of the native printer side; this client keeps only the message.
struct PrinterStatusEvent {
    QString message;

    static PrinterStatusEvent fromMap(const QVariantMap &map);
};

// Receipt printing is switched off in the desktop client: every availability question answers
// no and every command does nothing. The channel exists so status reports would still be heard.
class PrinterService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kChannelName = "moaccount/printer";

    static PrinterService &instance();

    bool isFeatureAvailable() const { return false; }

    QCoro::Task<> connectSavedInBackground();
    QCoro::Task<> preparePrinter();
    QCoro::Task<bool> connectSavedPrinter();

    // Listens on the engine's channel; null detaches.
    void attachChannels(engine::MessageChannels *channels);
    // Detaches when `channels` is the one listened on (an engine going away); else nothing.
    void detachChannels(engine::MessageChannels *channels);
    engine::MessageChannels *attachedChannels() const { return m_channels; }

    // A call from the native side.
    engine::ChannelReply handleMethodCall(const QString &method, const QVariant &arguments);

Q_SIGNALS:
    void statusChanged(const PrinterStatusEvent &event);

private:
    PrinterService() = default;
    engine::MessageChannels *m_channels = nullptr;
};

Q_DECLARE_METATYPE(PrinterStatusEvent)
