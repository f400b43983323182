#pragma once

#include <QLineEdit>
#include <QValidator>
#include <QWidget>

class KitText;

// Input filter of the form fields: money keeps two decimals and at most 1000000, whole numbers and
// phone numbers keep digits only; an optional length limit (in characters, not UTF-16 units)
// refuses typing beyond it.
class KitInputValidator : public QValidator {
public:
    enum class Mode { Text, Decimal, Digits };
    KitInputValidator(Mode mode, int maxLength, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    // The number of user-visible characters (grapheme clusters) of `text`.
    static int characterCount(const QString &text);

private:
    Mode m_mode;
    int m_maxLength;
};

// A labelled form row: label with an optional red "*", an optional length counter, and a 40-high
// field whose filter follows its keyboard kind.
class TextFieldItem : public QWidget {
public:
    enum class KeyboardType { Text, Decimal, Number, Phone };

    TextFieldItem(const QString &label, bool isRequired = false, const QString &hintText = {},
                  KeyboardType keyboardType = KeyboardType::Text, int maxLength = 0, bool readOnly = false,
                  std::function<void()> onTap = {}, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString label() const { return m_label; }
    // The text the counter shows ("15/15"), empty without a limit.
    QString counterText() const;
    bool counterOverLimit() const;
    KitText *counter() const { return m_counter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLength();

    QString m_label;
    QLineEdit *m_edit;
    KitText *m_counter = nullptr;
    int m_maxLength;
    int m_length = 0;
    std::function<void()> m_onTap;
};
