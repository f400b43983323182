#pragma once

#include <QString>

#include <optional>

// Rules the truck-load settlement and modify forms share.
namespace TruckLoadFields {

// The message that keeps a number field's text from being sent, none when it may go.
std::optional<QString> numberFieldMessage(const QString &label, const QString &text);

}  // namespace TruckLoadFields
