/*
 * Checks a number field's text, trimmed of outer spaces, and returns a message beginning with the
 * label when it fails.
 */
#include "pages/parts/truck_load_fields.h"

#include "util/us_number_text_input_formatter.h"

namespace TruckLoadFields {

std::optional<QString> numberFieldMessage(const QString &label, const QString &text) {
    if (UsNumberTextInputFormatter::isPlainDecimal(text.trimmed()))
        return std::nullopt;
    return label + QStringLiteral("只能填写数字，最多两位小数，不超过1000000");
}

}  // namespace TruckLoadFields
