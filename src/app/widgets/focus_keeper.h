#pragma once

#include <QPointer>
#include <QString>
#include <QList>
#include <QWidget>

// Keeps the keyboard where it is while a form builds its fields again or moves them to another
// column (a resize across a breakpoint, new metrics, a switch that changes the rows). Made before
// the change, it notes the focused widget inside `scope` with its caret and selection, and parks
// the focus on `scope`, so no other field takes it (and runs its focus-in work) while the old ones
// hide, go or move. Gone, it gives the focus back to that widget or, where the widget was built
// again, to the one at its place in the new build (the same chain of object names, or of class,
// accessible name and rank among alike siblings, below `scope`), with the caret and selection it
// had while its text is the same. Without such a widget the focus stays on `scope`, inside the
// form; when the focus was outside `scope`, or something else took it meanwhile, it does nothing.
// `scope` must have no focus proxy.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget *scope);
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper &) = delete;
    FocusKeeper &operator=(const FocusKeeper &) = delete;

    // Whether the focus arriving now is given back by a keeper: a field that selects its text on
    // arrival leaves the caret and selection as they were.
    static bool givingBack();

    // How a widget is found again among the children of its parent: by its object name, or by
    // class and accessible name with its rank among alike siblings.
    struct Step {
        QString objectName;
        QString className;
        QString accessibleName;
        qsizetype rank = 0;
    };
    // The steps from `scope` down to `w` (inside it), and the shown widget they lead to now, if any.
    static QList<Step> pathTo(const QWidget *scope, QWidget *w);
    static QWidget *follow(QWidget *scope, const QList<Step> &path);

private:
    QWidget *successor() const;

    QPointer<QWidget> m_scope;
    QPointer<QWidget> m_focused;
    QList<Step> m_path;  // from `scope` down to the focused widget
    bool m_parked = false;
    // The text, caret and anchor (the other end of the selection) of a text field.
    bool m_hasText = false;
    QString m_text;
    int m_caret = 0;
    int m_anchor = 0;
};
