#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "widgets/focus_keeper.h"

// The one z-ordered stack of a window: every entry above the page ground (pages, see-through
// pages, dialogs, sheets, covers, the loading overlay, spotlight guides, toasts) is opened and
// closed here, and the stack alone decides which entry is on top and takes the keys:
// - when an entry closes, the keys go back to the control that had them when it opened (a picker
//   closed with a choice over the field that opened it moves on to the next control); where that
//   control is gone or hidden, to the same control built again, else the control that held it (a
//   grid whose cell editor went), else the next control of its page in Tab order, else the first
//   input of the entry on top: never to the window, a page itself or a hidden widget;
// - a control that loses the focus because it was disabled (a submit button while its request
//   runs) gets it back when it is enabled again, unless a key or a press came meanwhile;
// - a page opens with the focus on its first input where it marks one, else its first control;
// - Tab stays inside the top entry, Esc with the focus nowhere goes to the top entry;
// - a press that brings the window back (it comes while another window is active) leaves the keys
//   on the control that had them unless it meets another control;
// - window-wide shortcuts run only for the entry on top (pages: for the top page, and only
//   while no modal entry is above it);
// - dialogs, sheets and guides under a page opened later, or under a cover, are hidden and
//   take no focus until that page or cover goes, then come back as they were;
// - toasts stay above every entry and never take the focus;
// - a page's own loading cover (PageLoading) lies inside its page, under the app bar and under
//   the pages opened later: it takes the keys like a dialog, and Esc on it is the page's back.
// The navigator's routes and the overlay host's layers are doors into it.
class LayerStack : public QObject {
    Q_OBJECT
public:
    enum class Kind { Page, SeeThroughPage, Dialog, Sheet, Loading, PageLoading, Guide, Toast };

    // The stack of the window that holds `anyWidget`, created on first use.
    static LayerStack *of(QWidget *anyWidget);
    // The stack of `anyWidget`'s window when one exists; never creates one.
    static LayerStack *existing(const QWidget *anyWidget);

    QWidget *window() const { return m_window; }

    // Opens `entry` on top of the stack (a page, dialog or sheet opened while a cover is held
    // goes under the cover). Entries of the window side (loading overlay, toast) are made
    // children of the window.
    struct Hooks {
        // How the per-account reset closes it; none: left to its owner (pages go with their navigator).
        std::function<void()> closer;
        // Where Esc goes when the focus is nowhere and it is on top (default: the entry).
        std::function<QWidget *()> backTarget;
        // Where the focus goes when it takes the keys with no focus of its own to get back
        // (default: its first focusable control, else itself).
        std::function<QWidget *()> focusTarget;
    };
    void open(QWidget *entry, Kind kind, Hooks hooks = {});
    // Takes `entry` out; when it held the keys, the focus goes back to where it was when the
    // entry opened (`chosen`, a picker's choice, over a picker field: on to the next control),
    // else to what stands for that control (see the class comment), else to the first input of
    // the entry now on top.
    void close(QWidget *entry, bool chosen = false);
    // `to` takes the place of `from` (a replaced route): what `from` hid stays hidden.
    void replace(QWidget *from, QWidget *to, Kind kind);
    bool contains(const QWidget *entry) const { return indexOf(entry) >= 0; }

    void setHooks(QWidget *entry, Hooks hooks);
    // Closes every entry of the signed-in area that has a closer (dialogs, sheets, see-through
    // pages, guides), top first.
    void closeAccountEntries();
    // A press outside the focused control drops the focus (the app's windows).
    void setPressDropsFocus(bool on) { m_pressDropsFocus = on; }
    // Whether a press at `globalPos` falls on the focused control's box grown by 16 on every side.
    static bool pressKeepsFocus(const QWidget *focused, const QPoint &globalPos);

    // While a cover is held (a page that must stay above everything, such as the unlock page),
    // the dialogs, sheets and guides under it are hidden and take no focus, those opened
    // meanwhile included; when the last cover goes (or its holder is destroyed) they come back
    // and the top one gets its focus back.
    void cover(QObject *holder);
    void uncover(QObject *holder);
    bool isCovered() const { return !m_covers.isEmpty(); }

    // Hidden by a page above it or by a cover.
    bool isHidden(const QWidget *entry) const;
    // The entry on top that takes the keys (never a toast, never a hidden one), or none.
    QWidget *keyEntry() const;
    // Whether keys and window-wide shortcuts of `w` run: it lies in the entry that takes the
    // keys, or outside every entry while the top one is a page.
    bool takesKeys(const QWidget *w) const;
    // The entry that holds `w`, or none.
    QWidget *entryOf(const QWidget *w) const;
    // Gives the entry on top the focus (its first control) unless the focus is inside it already.
    void focusTop();
    // Moves the focus to the next (previous) control inside `entry`, wrapping around.
    void moveFocus(QWidget *entry, bool next);
    // The entries of these kinds, bottom to top.
    QList<QWidget *> entries(std::initializer_list<Kind> kinds) const;

    // Marks a shortcut that runs together with the others of its key on the same entry (each
    // list's refresh key on a page of two lists) instead of clashing with them.
    static void runsWithTwins(QObject *shortcut);

    // Marks `input` as the first input of its form: the entry that holds it takes the focus
    // there, not on its first control (an app bar's back button).
    static void markFirstInput(QWidget *input);
    static bool isFirstInput(const QWidget *w);
    // Marks `field` as one that opens a picker: after a choice the form goes on past it.
    static void markPickerField(QWidget *field);

Q_SIGNALS:
    void changed();

private:
    friend class LayerStackRouter;
    // The control that had the keys when an entry opened, and where to look when it is gone.
    struct Opener {
        QPointer<QWidget> control;
        QPointer<QWidget> scope;                  // the entry it lay in, else the window
        QList<QPointer<QWidget>> holders;         // its parents inside `scope`, nearest first
        QList<QPointer<QWidget>> next;            // the Tab stops after it inside `scope`
        QList<FocusKeeper::Step> path;            // from `scope` down to it, to find it built again
    };
    struct Entry {
        QPointer<QWidget> widget;
        Kind kind;
        Opener savedFocus;     // the focus of the window when the entry opened
        bool hadFocus = false;  // some control had the focus then
        bool hidden = false;           // by a page above it or a cover
        Hooks hooks;
    };

    explicit LayerStack(QWidget *window);
    int indexOf(const QWidget *entry) const;
    void forget(QObject *gone);
    // The entry that takes the keys among those from index `from` up.
    const Entry *keyEntryRecord(int from = 0) const;
    void restack();
    void focusInto(const Entry &e, bool wholeChain = false);
    Opener openerOf(QWidget *focus) const;
    // Whether `w` may take the keys given back: a shown control of this window that takes keys now,
    // neither the window nor an entry itself.
    bool canTakeKeysBack(const QWidget *w) const;
    // The control that stands for `opener` once it is gone or hidden; none when nothing does.
    QWidget *standIn(const Opener &opener) const;
    void giveFocusBack(const Opener &opener, bool hadFocus);
    void focusNextInput(QWidget *entry, QWidget *from);
    // Whether the focus is in `page` where it wants it (on its first input, where it marks one).
    bool placedItsFocus(QWidget *page) const;
    void keepFocusInside(QWidget *focused);
    bool runShortcut(QObject *watched, QEvent *event);
    bool backFromWindow();
    void dropFocusOnPress(QWidget *target, QEvent *event);
    // A press seen by its window, before the widgets and before Qt moves the focus by it; then by
    // the widget it reached (see the class comment).
    void notePressOnWindow();
    void keepKeysThroughReturnPress();
    void raiseToasts();
    // A control that lost the focus while disabled waits for it (see the class comment).
    void park(QWidget *control);
    void unpark(QWidget *control);
    void dropParked() { m_parked = {}; }

    QWidget *m_window;
    QList<Entry> m_entries;
    QList<QObject *> m_covers;
    bool m_pressDropsFocus = false;
    bool m_returnPress = false;
    QPointer<QWidget> m_keysBeforeReturn;
    bool m_inBack = false;
    bool m_refocusQueued = false;
    struct Parked {
        QPointer<QWidget> control;
        QPointer<QWidget> stand;  // where the focus went meanwhile
    } m_parked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
