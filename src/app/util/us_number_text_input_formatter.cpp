#include "util/us_number_text_input_formatter.h"

#include "net/json_utils.h"

namespace {

// Why an edit is refused; the caller keeps the old value.
bool refused(const QString &text) {
    if (!text.isEmpty() && text != QLatin1String("0.001")) {
        // A text that does not read counts as 0.001, so one that reads as 0.001 in another
        // spelling is refused along with it.
        const double value = JsonUtils::parseDouble(text).value_or(0.001);
        if (value == 0.001)
            return true;
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const qsizetype next = text.indexOf(QLatin1Char('.'), dot + 1);
        const qsizetype decimals = (next < 0 ? text.size() : next) - dot - 1;
        if (decimals > 2)
            return true;
    }
    return JsonUtils::parseDouble(text).value_or(0) > 1000000;
}

}  // namespace

UsNumberTextInputFormatter::Value UsNumberTextInputFormatter::formatEditUpdate(const Value &oldValue,
                                                                               const Value &newValue) {
    if (newValue.text == QLatin1String("."))
        return {QStringLiteral("0."), newValue.caret + 1};
    if (refused(newValue.text))
        return oldValue;
    return newValue;
}

QValidator::State UsNumberTextInputFormatter::validate(QString &input, int &pos) const {
    if (input == QLatin1String(".")) {
        input = QStringLiteral("0.");
        pos += 1;
        return Acceptable;
    }
    return refused(input) ? Invalid : Acceptable;
}
