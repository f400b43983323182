#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

// Device values sent in the request headers. Each is computed at the call.
namespace Device {

constexpr bool isOhos() { return false; }

// Start-up hook; nothing to prepare on this platform.
QCoro::Task<> initDeviceInfo();

std::optional<QString> deviceId();  // host name, trimmed, at most 50 characters
QString systemVer();                 // first "d.d.d" of the OS version text, else "Windows"
QString deviceModel();               // first quoted part of the OS version text, else "Windows"

// The OS version text: the product name in double quotes, then the kernel version.
QString osVersionText();

// The rules above as pure functions of their input text.
std::optional<QString> deviceIdFromHostName(const QString &hostName);
QString systemVerFrom(const QString &osVersionText);
QString deviceModelFrom(const QString &osVersionText);

}  // namespace Device
