/*
 * Notes the focused widget in the constructor and gives the focus back in the destructor, so a
 * keeper has to outlive the whole rebuild. pathTo() turns the widget into steps below the scope,
 * and successor() returns the old widget if it can still take focus there, else what follow()
 * finds along those steps. Noting and finding both go through matching(), which keeps the ranks
 * comparable.
 */
#include "widgets/focus_keeper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

#include "widgets/focus_in_view.h"

namespace {

bool g_givingBack = false;

QString classOf(const QWidget *w) { return QString::fromLatin1(w->metaObject()->className()); }

// The shown children of `parent` that `step` names (hidden ones are the old build on its way out).
QList<QWidget *> matching(const QWidget *parent, const FocusKeeper::Step &step) {
    QList<QWidget *> out;
    for (QObject *o : parent->children()) {
        if (!o->isWidgetType())
            continue;
        auto *w = static_cast<QWidget *>(o);
        if (w->isHidden() || w->isWindow() || w->objectName() != step.objectName)
            continue;
        // An object name decides alone; class and accessible name count only for a widget without
        // one.
        if (!step.objectName.isEmpty() || (classOf(w) == step.className && w->accessibleName() == step.accessibleName))
            out << w;
    }
    return out;
}

FocusKeeper::Step stepTo(QWidget *w) {
    FocusKeeper::Step step{w->objectName(), classOf(w), w->accessibleName(), 0};
    // The third of three alike siblings gets rank 2. A widget that matching() leaves out, being
    // hidden, has index -1 and is noted as rank 0.
    step.rank = std::max<qsizetype>(matching(w->parentWidget(), step).indexOf(w), 0);
    return step;
}

bool takesFocus(const QWidget *w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

}  // namespace

FocusKeeper::FocusKeeper(QWidget *scope) : m_scope(scope) {
    QWidget *focused = QApplication::focusWidget();
    if (!scope || !focused || focused == scope || !scope->isAncestorOf(focused) || focused->isWindow())
        return;
    m_focused = focused;
    m_path = pathTo(scope, focused);
    if (auto *line = qobject_cast<QLineEdit *>(focused)) {
        m_hasText = true;
        m_text = line->text();
        m_caret = line->cursorPosition();
        m_anchor = m_caret;
        if (line->hasSelectedText()) {
            const int start = line->selectionStart();
            const int end = start + int(line->selectedText().size());
            // The caret sits at one end of the selection and the anchor at the other: with 2 to 5
            // selected and the caret at 2, the anchor is 5, and the destructor's setSelection(5,
            // -3) puts the caret back at 2.
            m_anchor = m_caret == start ? end : start;
        }
    } else {
        QTextCursor cursor;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(focused)) {
            m_hasText = true;
            m_text = plain->toPlainText();
            cursor = plain->textCursor();
        } else if (auto *rich = qobject_cast<QTextEdit *>(focused)) {
            m_hasText = true;
            m_text = rich->toPlainText();
            cursor = rich->textCursor();
        }
        m_caret = cursor.position();
        m_anchor = cursor.anchor();
    }
    scope->setFocus(Qt::OtherFocusReason);
    // A focus handler may move the focus on at once, so only a focus found resting on the scope
    // counts as parked.
    m_parked = QApplication::focusWidget() == scope;
}

FocusKeeper::~FocusKeeper() {
    if (!m_parked || !m_scope || QApplication::focusWidget() != m_scope)
        return;
    QWidget *target = successor();
    if (!target)
        return;
    // Focus-in handlers run inside setFocus(), so givingBack() needs to be true only around this
    // call.
    g_givingBack = true;
    target->setFocus(Qt::OtherFocusReason);
    g_givingBack = false;
    // In its new place, which may lie out of the view.
    FocusInView::afterLayout();
    if (!m_hasText)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(target); line && line->text() == m_text) {
        if (m_anchor == m_caret)
            line->setCursorPosition(m_caret);
        else
            line->setSelection(m_anchor, m_caret - m_anchor);
        return;
    }
    const auto place = [this](auto *edit) {
        if (!edit || edit->toPlainText() != m_text)
            return;
        QTextCursor cursor = edit->textCursor();
        // Anchor first, then the caret with KeepAnchor: the other order would turn the selection
        // round.
        cursor.setPosition(m_anchor);
        cursor.setPosition(m_caret, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    };
    place(qobject_cast<QPlainTextEdit *>(target));
    place(qobject_cast<QTextEdit *>(target));
}

QWidget *FocusKeeper::successor() const {
    if (takesFocus(m_focused) && m_scope->isAncestorOf(m_focused))
        return m_focused;
    QWidget *at = follow(m_scope, m_path);
    return takesFocus(at) ? at : nullptr;
}

QList<FocusKeeper::Step> FocusKeeper::pathTo(const QWidget *scope, QWidget *w) {
    QList<Step> path;
    if (!scope || !scope->isAncestorOf(w))
        return path;
    for (; w && w != scope; w = w->parentWidget())
        path.prepend(stepTo(w));
    return path;
}

QWidget *FocusKeeper::follow(QWidget *scope, const QList<Step> &path) {
    QWidget *at = scope;
    for (const Step &step : path) {
        if (!at)
            return nullptr;
        // value() gives null for a rank past the end, as when a rebuild dropped a row; the next
        // round, or the caller, then sees no widget.
        at = matching(at, step).value(step.rank);
    }
    return path.isEmpty() ? nullptr : at;
}

bool FocusKeeper::givingBack() { return g_givingBack; }
