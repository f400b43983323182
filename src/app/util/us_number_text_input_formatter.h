#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>

// The input filter of amount fields: at most two decimals, at most 1,000,000, a lone "." becomes
// "0.". A refused edit keeps the field as it was.
class UsNumberTextInputFormatter : public QValidator {
    Q_OBJECT
public:
    // What a field lets through besides the limits. `number`: any text that reads as a number
    // ("1e3", "-5"); `plainDecimal`: ASCII digits with at most one point and nothing else, so an
    // exponent, a sign, "NaN" or "inf" never gets in, typed or pasted.
    enum class Spelling { number, plainDecimal };

    struct Value {
        QString text;
        int caret = 0;
        friend bool operator==(const Value &, const Value &) = default;
    };

    explicit UsNumberTextInputFormatter(QObject *parent = nullptr) : QValidator(parent) {}
    explicit UsNumberTextInputFormatter(Spelling spelling, QObject *parent = nullptr)
        : QValidator(parent), m_spelling(spelling) {}

    Spelling spelling() const { return m_spelling; }

    // The value to keep after an edit from `oldValue` to `newValue`.
    static Value formatEditUpdate(const Value &oldValue, const Value &newValue, Spelling spelling = Spelling::number);

    // Whether a finished text may be kept by a `plainDecimal` field: empty, or digits with at
    // most one point and two decimals, at most 1000000 (compared exactly, not in binary).
    static bool isPlainDecimal(QStringView text);

    // QLineEdit keeps its previous text and caret when an edit is Invalid, which is the refusal.
    State validate(QString &input, int &pos) const override;

private:
    Spelling m_spelling = Spelling::number;
};
