#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/text_controller.h"

class KitText;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QValidator;

// One input row of the settings and truck-load forms: a label column on the left, a rounded
// input box taking the rest and an optional unit column on the right. The text lives in a
// controller that the caller owns; the row shows it and writes what is typed back into it.
class SettingsInlineField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hint;
        QString suffix;
        // A read-only row takes no typing; a tap (or Enter, Space, F4 with the keyboard focus on
        // it) runs onTap, which opens a picker.
        bool readOnly = false;
        std::function<void()> onTap;
        Qt::InputMethodHints keyboardType = Qt::ImhNone;
        // The input filter of a single-line row; the row takes it over.
        QValidator *inputFormatter = nullptr;
        int maxLines = 1;
        qreal labelWidth = 72;
        bool obscureText = false;
        // A text button inside the box at its right end; the row takes it over.
        QAbstractButton *trailing = nullptr;
        bool reserveSuffix = false;
        qreal suffixWidth = 18;
        bool wrapLabel = true;
    };

    // Without a controller the row keeps its own.
    SettingsInlineField(TextController *controller, Options options, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_o.label; }
    QString text() const;
    TextController *controller() const { return m_controller; }
    bool isMultiLine() const { return m_o.maxLines > 1 && !m_o.obscureText; }

    // The control that takes the keyboard: a line edit, or a text edit for several lines.
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    KitText *labelText() const { return m_labelText; }
    KitText *suffixText() const { return m_suffixText; }
    // The rounded input box, in the row's coordinates.
    QRect boxRect() const;

    // A locked row shows a text that can no longer be changed: it looks like a value, not a box to
    // type in, says `reason` (when given) at the box's end, and Tab passes it by.
    void setLocked(bool locked, const QString &reason = {});
    bool isLocked() const { return m_locked; }
    // The reason shown beside a locked text (hidden when not locked).
    KitText *lockNote() const { return m_lockNote; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncFromController();
    void syncToController();
    void applyLook();
    void fitMultiLineHeight();

    Options m_o;
    QPointer<TextController> m_controller;
    KitText *m_labelText = nullptr;
    KitText *m_suffixText = nullptr;
    QWidget *m_box = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QWidget *m_lockMark = nullptr;
    KitText *m_lockNote = nullptr;
    QString m_appliedSheet;
    bool m_syncing = false;
    bool m_locked = false;
};
