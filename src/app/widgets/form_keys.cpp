/*
 * Turns Enter and Ctrl+S into clicks on a form's primary button. Enter is caught by an event
 * filter on the form, which sees the key presses its child widgets let through; Ctrl+S is a
 * shortcut of the whole window. Both helpers are children of the form and go with it, and both
 * hold the button through a QPointer, so the button may be destroyed first.
 */
#include "widgets/form_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {

class EnterSubmits : public QObject {
public:
    EnterSubmits(QWidget *form, QAbstractButton *primary) : QObject(form), m_form(form), m_primary(primary) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_form || event->type() != QEvent::KeyPress)
            return false;
        if (!FormKeys::isPlainEnter(static_cast<QKeyEvent *>(event)))
            return false;
        // A button the keyboard moved to acts for itself; anything else means "go".
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        // The primary button is left out here so that it goes through the enabled and visible
        // check below. A disabled button with the focus also falls through to the primary one.
        if (focused && focused != m_primary && m_form->isAncestorOf(focused) && focused->isEnabled()) {
            focused->click();
            return true;
        }
        if (m_primary && m_primary->isEnabled() && m_primary->isVisible())
            m_primary->click();
        // Taken even when the primary button can't be pressed, so the form's own key handling
        // never sees a plain Enter.
        return true;
    }

private:
    QWidget *m_form;
    QPointer<QAbstractButton> m_primary;
};

}  // namespace

namespace FormKeys {

void submitOnEnter(QWidget *form, QAbstractButton *primary) {
    // Owned by the form. On a second call for the same form the later filter runs first and, by
    // taking the key, hides it from the earlier one.
    if (form && primary)
        new EnterSubmits(form, primary);
}

void saveOnCtrlS(QWidget *form, QAbstractButton *primary) {
    if (!form || !primary)
        return;
    // A window-wide key: the layer stack lets it run only while the form's layer is on top.
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), form);
    save->setContext(Qt::WindowShortcut);
    QPointer<QAbstractButton> button(primary);
    QObject::connect(save, &QShortcut::activated, form, [button] {
        if (button && button->isEnabled() && button->isVisible())
            button->click();
    });
}

bool isPlainEnter(const QKeyEvent *e) {
    // The keypad flag is masked out before the test, so the keypad's Enter passes while
    // Shift+Enter or Ctrl+Enter does not.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier);
}

}  // namespace FormKeys
