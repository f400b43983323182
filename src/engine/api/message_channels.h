#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace engine {

struct ChannelReply {
    enum class Status { Success, Error, NotImplemented };
    Status status = Status::NotImplemented;
    QVariant value;
    QString errorMessage;

    bool ok() const { return status == Status::Success; }
};

// Named message channels between the app and native code. A call on a channel nobody handles
// answers NotImplemented; it never throws.
class MessageChannels {
public:
    using Handler = std::function<ChannelReply(const QString &method, const QVariant &arguments)>;

    virtual ~MessageChannels() = default;
    // An empty handler removes the channel.
    virtual void setHandler(const QString &channel, Handler handler) = 0;
    virtual bool hasHandler(const QString &channel) const = 0;
    virtual ChannelReply invoke(const QString &channel, const QString &method,
                                const QVariant &arguments = {}) = 0;
};

}  // namespace engine
