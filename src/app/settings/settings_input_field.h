#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/line_icon.h"
#include "widgets/text_controller.h"

class KitText;
class QAbstractButton;
class QLineEdit;
class QValidator;

// A labelled single-line input of the account pages: the label above a rounded box with a
// prefix icon, the text and an optional button at the right end (sending an SMS code). The text
// lives in a controller that the calling page owns.
class SettingsInputField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hint;
        LineIcon::Kind icon = LineIcon::Kind::editNote;
        Qt::InputMethodHints keyboardType = Qt::ImhNone;
        bool obscureText = false;
        bool readOnly = false;
        QAbstractButton *trailing = nullptr;     // taken over
        QValidator *inputFormatter = nullptr;    // taken over
    };
    SettingsInputField(TextController *controller, Options options, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_line; }
    KitText *labelText() const { return m_label; }
    TextController *controller() const { return m_controller; }

    // A locked field shows a text that can no longer be changed: it looks like a value with a
    // lock, not a box to type in, and Tab passes it by.
    void setLocked(bool locked);
    bool isLocked() const;

private:
    Options m_o;
    QPointer<TextController> m_controller;
    KitText *m_label;
    QWidget *m_box = nullptr;
    QLineEdit *m_line;
    QWidget *m_lockMark = nullptr;
};
