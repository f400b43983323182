#include "widgets/form_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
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
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->modifiers() & ~(Qt::KeypadModifier))
            return false;
        // A button the keyboard moved to acts for itself; anything else means "go".
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (focused && focused != m_primary && m_form->isAncestorOf(focused) && focused->isEnabled()) {
            focused->click();
            return true;
        }
        if (m_primary && m_primary->isEnabled() && m_primary->isVisible())
            m_primary->click();
        return true;
    }

private:
    QWidget *m_form;
    QPointer<QAbstractButton> m_primary;
};

}  // namespace

namespace FormKeys {

void submitOnEnter(QWidget *form, QAbstractButton *primary) {
    if (form && primary)
        new EnterSubmits(form, primary);
}

}  // namespace FormKeys
