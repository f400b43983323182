/*
 * Derives the device id, system version and model from the host name and one OS version text. The
 * argument-free functions read the system and pass the text to pure functions, which hold the
 * fallbacks and length limits.
 */
#include "util/device.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace Device {

QCoro::Task<> initDeviceInfo() { co_return; }

std::optional<QString> deviceId() { return deviceIdFromHostName(QSysInfo::machineHostName()); }

QString systemVer() { return systemVerFrom(osVersionText()); }

QString deviceModel() { return deviceModelFrom(osVersionText()); }

QString osVersionText() {
    return QStringLiteral("\"%1\" %2").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

std::optional<QString> deviceIdFromHostName(const QString &hostName) {
    const QString id = hostName.trimmed().left(50);
    // A blank host name gives no id rather than an empty one.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QString systemVerFrom(const QString &text) {
    static const QRegularExpression re(QStringLiteral("\\d+\\.\\d+\\.\\d+"));
    const auto match = re.match(text);
    // The first match wins, even inside the product name: "Ubuntu 22.04.3 LTS" 6.5.0 gives
    // 22.04.3.
    const QString ver = match.hasMatch() ? match.captured(0) : QStringLiteral("Windows");
    return ver.left(20);
}

QString deviceModelFrom(const QString &text) {
    static const QRegularExpression re(QStringLiteral("\"([^\"]*)\""));
    const auto match = re.match(text);
    const QString model = match.hasMatch() ? match.captured(1).trimmed() : QString();
    // Empty or blank quotes fall back just like missing ones.
    return (model.isEmpty() ? QStringLiteral("Windows") : model).left(32);
}

}  // namespace Device
