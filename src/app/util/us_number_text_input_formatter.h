#pragma once

#include <QString>
#include <QValidator>

// The input filter of amount fields: at most two decimals, at most 1,000,000, a lone "." becomes
// "0.". A refused edit keeps the field as it was.
class UsNumberTextInputFormatter : public QValidator {
    Q_OBJECT
public:
    struct Value {
        QString text;
        int caret = 0;
        friend bool operator==(const Value &, const Value &) = default;
    };

    using QValidator::QValidator;

    // The value to keep after an edit from `oldValue` to `newValue`.
    static Value formatEditUpdate(const Value &oldValue, const Value &newValue);

    // QLineEdit keeps its previous text and caret when an edit is Invalid, which is the refusal.
    State validate(QString &input, int &pos) const override;
};
