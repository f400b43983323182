/*
 * Receives printer status calls over the engine's channel and turns them into the statusChanged
 * signal, while the connect and prepare coroutines finish at once without work. attachChannels
 * installs a handler that forwards to handleMethodCall, which checks the arguments and emits. The
 * channels pointer is not owned, so detachChannels has to run before that object goes away.
 */
#include "util/printer_service.h"

#include <QDebug>
#include <QMetaType>

PrinterStatusEvent PrinterStatusEvent::fromMap(const QVariantMap &map) {
    PrinterStatusEvent event;
    const QVariant message = map.value(QStringLiteral("message"));
    // A missing or null message leaves the event's text empty; other values go through QVariant's
    // string conversion.
    if (message.isValid() && !message.isNull())
        event.message = message.toString();
    return event;
}

PrinterService &PrinterService::instance() {
    // Never deleted, so the `this` captured by the channel handler stays valid until the process
    // ends.
    static PrinterService *service = new PrinterService;
    return *service;
}

QCoro::Task<> PrinterService::connectSavedInBackground() {
    co_return;
}

QCoro::Task<> PrinterService::preparePrinter() {
    co_return;
}

QCoro::Task<bool> PrinterService::connectSavedPrinter() {
    co_return false;
}

void PrinterService::attachChannels(engine::MessageChannels *channels) {
    // Clearing the old handler first keeps at most one channels object forwarding here.
    if (m_channels)
        m_channels->setHandler(QString::fromLatin1(kChannelName), {});
    m_channels = channels;
    if (!m_channels)
        return;
    m_channels->setHandler(QString::fromLatin1(kChannelName), [this](const QString &method, const QVariant &arguments) {
        return handleMethodCall(method, arguments);
    });
}

void PrinterService::detachChannels(engine::MessageChannels *channels) {
    if (channels && m_channels == channels)
        attachChannels(nullptr);
}

engine::ChannelReply PrinterService::handleMethodCall(const QString &method, const QVariant &arguments) {
    engine::ChannelReply reply;
    reply.status = engine::ChannelReply::Status::Success;
    // Other methods are answered with success and emit nothing.
    if (method != QLatin1String("onPrinterStatusChanged"))
        return reply;
    QVariantMap map;
    // A call without arguments counts as an empty map and still emits.
    if (arguments.isValid() && !arguments.isNull()) {
        if (arguments.metaType() != QMetaType::fromType<QVariantMap>()) {
            reply.status = engine::ChannelReply::Status::Error;
            reply.errorMessage = QStringLiteral("onPrinterStatusChanged expects a map");
            return reply;
        }
        map = arguments.toMap();
    }
    QDebug(QtDebugMsg).noquote() << QStringLiteral("PrinterService native status: ") << map;
    Q_EMIT statusChanged(PrinterStatusEvent::fromMap(map));
    return reply;
}
