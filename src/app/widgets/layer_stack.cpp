#include "widgets/layer_stack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "widgets/focus_in_view.h"
#include "widgets/focus_mark.h"
#include "widgets/focus_ring.h"

namespace {

using Kind = LayerStack::Kind;

bool isPage(Kind k) { return k == Kind::Page || k == Kind::SeeThroughPage; }
// Kinds that sit in the window above the pages and hide under a page opened later or a cover.
bool hidesUnderPages(Kind k) { return k == Kind::Dialog || k == Kind::Sheet || k == Kind::Guide; }
// Kinds that keep the keyboard focus inside themselves while they take the keys.
bool keepsFocus(Kind k) { return k != Kind::Page && k != Kind::Toast; }

bool holds(const QWidget *outer, const QWidget *w) { return outer && w && (outer == w || outer->isAncestorOf(w)); }

// A scroll area is a Tab stop only as a document to read: it scrolls and holds no control, whose
// keys would reach it anyway.
bool readsAsDocument(const QScrollArea *area) {
    if (area->verticalScrollBar()->maximum() <= 0 && area->horizontalScrollBar()->maximum() <= 0) return false;
    const QWidget *content = area->widget();
    if (!content) return true;
    const auto inside = content->findChildren<QWidget *>();
    return std::none_of(inside.begin(), inside.end(), [area](const QWidget *c) {
        return (c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(area) && c->isEnabled() &&
               !qobject_cast<const QScrollBar *>(c);
    });
}

// A Tab stop: a control. A widget with a focus proxy hands its focus on, so the proxy is the stop.
bool focusable(const QWidget *w) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->focusProxy()) return false;
    const auto *area = qobject_cast<const QScrollArea *>(w);
    return !area || readsAsDocument(area);
}

// What a form is filled in by: a text field, a number box or a field that opens a picker.
bool isInput(const QWidget *w) {
    return w->inherits("QLineEdit") || w->inherits("QPlainTextEdit") || w->inherits("QTextEdit") ||
           w->inherits("QAbstractSpinBox") || w->property("pickerField").toBool();
}

// Whether a shortcut's context matches where the focus is now.
bool inContext(const QShortcut *shortcut, const QWidget *owner) {
    QWidget *focus = QApplication::focusWidget();
    switch (shortcut->context()) {
    case Qt::WidgetShortcut: return focus == owner;
    case Qt::WidgetWithChildrenShortcut: return focus && (focus == owner || owner->isAncestorOf(focus));
    case Qt::WindowShortcut: return owner->window() == QApplication::activeWindow();
    case Qt::ApplicationShortcut: return true;
    }
    return false;
}

}  // namespace

// The one application-wide event filter of the app: it hands each event the stacks care about
// (shortcuts, Esc reaching a window, focus changes, presses) to the stack of its window, and the
// resizes to what keeps the focused control in view.
class LayerStackRouter : public QObject {
public:
    static void ensureInstalled() {
        static QPointer<LayerStackRouter> installed;
        if (installed || !qApp) return;
        installed = new LayerStackRouter(qApp);
        qApp->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        switch (e->type()) {
        case QEvent::Shortcut: {
            auto *shortcut = qobject_cast<QShortcut *>(watched);
            auto *owner = shortcut ? qobject_cast<QWidget *>(shortcut->parent()) : nullptr;
            LayerStack *stack = owner ? LayerStack::existing(owner) : nullptr;
            return stack && stack->runShortcut(watched, e);
        }
        case QEvent::KeyPress: {
            if (!watched->isWidgetType()) return false;
            auto *w = static_cast<QWidget *>(watched);
            LayerStack *own = LayerStack::existing(w);
            if (own) own->dropParked();  // the user has moved on
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (!w->isWindow() || (key != Qt::Key_Escape && key != Qt::Key_Back)) return false;
            return own && own->backFromWindow();
        }
        case QEvent::FocusIn:
            if (watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
                // Qt scrolls to a control Tab reached only when the Tab started in the same area.
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) FocusInView::bring(w);
                if (LayerStack *stack = LayerStack::existing(w)) stack->keepFocusInside(w);
            }
            return false;
        case QEvent::Resize:
            // A resize or relayout around the focused control can leave it out of sight.
            if (watched->isWidgetType()) FocusInView::noteResize(static_cast<QWidget *>(watched));
            return false;
        case QEvent::MouseButtonPress:
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                // The window gets the press before its widgets, and before Qt moves the focus by it.
                if (LayerStack *stack = stackOf(window)) stack->notePressOnWindow();
            } else if (watched->isWidgetType())
                if (LayerStack *stack = LayerStack::existing(static_cast<QWidget *>(watched))) {
                    stack->keepKeysThroughReturnPress();
                    stack->dropParked();
                    // Focus rings are for the keyboard: a press hides them until it moves the focus.
                    FocusRing::pointerPressed(static_cast<QWidget *>(watched));
                    stack->dropFocusOnPress(static_cast<QWidget *>(watched), e);
                }
            return false;
        case QEvent::FocusOut:
            // Qt moves the focus on when the focused control is disabled: it waits to come back.
            if (watched->isWidgetType() && !static_cast<QWidget *>(watched)->isEnabled())
                if (LayerStack *stack = LayerStack::existing(static_cast<QWidget *>(watched)))
                    stack->park(static_cast<QWidget *>(watched));
            return false;
        case QEvent::EnabledChange:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isEnabled())
                if (LayerStack *stack = LayerStack::existing(static_cast<QWidget *>(watched)))
                    stack->unpark(static_cast<QWidget *>(watched));
            return false;
        default: return false;
        }
    }

private:
    using QObject::QObject;

    static LayerStack *stackOf(const QWindow *window) {
        if (!window) return nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return LayerStack::existing(top);
        return nullptr;
    }
};

LayerStack::LayerStack(QWidget *window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("layerStack"));
    window->installEventFilter(this);
    LayerStackRouter::ensureInstalled();
    new FocusMark(window);
}

LayerStack *LayerStack::of(QWidget *anyWidget) {
    if (LayerStack *s = existing(anyWidget)) return s;
    return new LayerStack(anyWidget->window());
}

LayerStack *LayerStack::existing(const QWidget *anyWidget) {
    if (!anyWidget) return nullptr;
    return anyWidget->window()->findChild<LayerStack *>(QString(), Qt::FindDirectChildrenOnly);
}

int LayerStack::indexOf(const QWidget *entry) const {
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].widget.data() == entry) return i;
    return -1;
}

void LayerStack::open(QWidget *entry, Kind kind, Hooks hooks) {
    if (!entry) return;
    if (int i = indexOf(entry); i >= 0) {
        // Opened again (the loading overlay shown anew): it stays where it is.
        m_entries[i].kind = kind;
        if (hooks.closer || hooks.backTarget || hooks.focusTarget) m_entries[i].hooks = std::move(hooks);
        raiseToasts();
        return;
    }
    if ((kind == Kind::Loading || kind == Kind::Toast) && entry->parentWidget() != m_window) {
        // A window-side entry made before its window was set up follows the window it shows in.
        entry->setParent(m_window);
    }
    Entry e{entry, kind, openerOf(QApplication::focusWidget()), false, false, std::move(hooks)};
    e.hadFocus = !e.savedFocus.control.isNull();
    int at = int(m_entries.size());
    if (kind == Kind::PageLoading) {
        // Right above its own page: what was opened over the page stays over its cover.
        for (int i = at - 1; i >= 0; --i)
            if (isPage(m_entries[i].kind) && holds(m_entries[i].widget, entry)) {
                at = i + 1;
                break;
            }
    } else if (isCovered() && hidesUnderPages(kind)) {
        // Opened under a cover: it shows, with its focus, when the cover goes.
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_covers.contains(m_entries[i].widget.data())) {
                at = i;
                break;
            }
    }
    m_entries.insert(at, e);
    connect(entry, &QObject::destroyed, this, &LayerStack::forget);
    restack();
    if (hidesUnderPages(kind) && !m_entries[at].hidden) entry->show();
    if (kind != Kind::Toast && !isPage(kind) && !m_entries[at].hidden) entry->raise();
    raiseToasts();
    if (keyEntryRecord() == &m_entries[at]) {
        if (isPage(kind)) {
            // After the page has set itself up: it may place the focus itself.
            QPointer<QWidget> page = entry;
            QTimer::singleShot(0, this, [this, page] {
                const Entry *top = keyEntryRecord();
                if (!page || !top || top->widget != page || placedItsFocus(page)) return;
                focusInto(*top);
            });
        } else {
            focusInto(m_entries[at]);
        }
    }
    Q_EMIT changed();
}

void LayerStack::forget(QObject *gone) {
    // Destroyed without closing (its page or window went): the entry leaves, and the focus goes
    // back once the destruction is over.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].widget.isNull() || m_entries[i].widget.data() == gone) {
            // The widget is half destroyed: only the entries above it are asked.
            const Entry &e = m_entries[i];
            const Entry *key = keyEntryRecord(i + 1);
            const bool wasKey = !key && !e.hidden && e.kind != Kind::Toast;
            const Opener saved = m_entries[i].savedFocus;
            const bool hadFocus = m_entries[i].hadFocus;
            m_entries.removeAt(i);
            m_covers.removeAll(gone);
            restack();
            if (wasKey) QTimer::singleShot(0, this, [this, saved, hadFocus] { giveFocusBack(saved, hadFocus); });
            Q_EMIT changed();
            return;
        }
}

void LayerStack::close(QWidget *entry, bool chosen) {
    const int i = indexOf(entry);
    if (i < 0) return;
    const Entry *key = keyEntryRecord();
    bool wasKey = key == &m_entries[i];
    if (!wasKey && !m_entries[i].hidden && entry->isHidden()) {
        // Hidden by its owner just before it closes: it held the keys when nothing above it does.
        wasKey = !key || indexOf(key->widget) < i;
    }
    const Opener saved = m_entries[i].savedFocus;
    const bool hadFocus = m_entries[i].hadFocus;
    m_entries.removeAt(i);
    m_covers.removeAll(entry);
    disconnect(entry, &QObject::destroyed, this, nullptr);
    restack();
    if (wasKey) {
        // A control of the entry that goes keeps no focus.
        if (QWidget *f = QApplication::focusWidget(); holds(entry, f)) f->clearFocus();
        giveFocusBack(saved, hadFocus);
        // After a choice the form goes on to the input that follows the field that asked for it.
        if (const Entry *top = keyEntryRecord(); chosen && top && saved.control &&
                                                 QApplication::focusWidget() == saved.control &&
                                                 saved.control->property("pickerField").toBool())
            focusNextInput(top->widget, saved.control);
    }
    Q_EMIT changed();
}

void LayerStack::replace(QWidget *from, QWidget *to, Kind kind) {
    const int i = indexOf(from);
    if (i < 0) {
        open(to, kind);
        return;
    }
    Entry &e = m_entries[i];
    disconnect(from, &QObject::destroyed, this, nullptr);
    e.widget = to;
    e.kind = kind;
    for (QObject *&c : m_covers)
        if (c == from) c = to;
    connect(to, &QObject::destroyed, this, &LayerStack::forget);
    restack();
    QPointer<QWidget> page = to;
    QTimer::singleShot(0, this, [this, page] {
        const Entry *top = keyEntryRecord();
        if (!page || !top || top->widget != page || placedItsFocus(page)) return;
        focusInto(*top);
    });
    Q_EMIT changed();
}

void LayerStack::setHooks(QWidget *entry, Hooks hooks) {
    if (int i = indexOf(entry); i >= 0) m_entries[i].hooks = std::move(hooks);
}

void LayerStack::closeAccountEntries() {
    // Top first, so each closes over what it came from; a closer may open or close others.
    QList<QPointer<QWidget>> closing;
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[i].hooks.closer && m_entries[i].kind != Kind::Toast && m_entries[i].kind != Kind::Loading)
            closing << m_entries[i].widget;
    for (const auto &w : closing) {
        const int i = indexOf(w);
        if (i < 0) continue;
        const auto closer = m_entries[i].hooks.closer;
        closer();
    }
}

void LayerStack::cover(QObject *holder) {
    if (!holder || m_covers.contains(holder)) return;
    m_covers << holder;
    if (!(holder->isWidgetType() && contains(static_cast<QWidget *>(holder))))
        connect(holder, &QObject::destroyed, this, [this, holder] { uncover(holder); });
    restack();
    Q_EMIT changed();
}

void LayerStack::uncover(QObject *holder) {
    if (!m_covers.removeAll(holder)) return;
    const Entry *before = keyEntryRecord();
    const QWidget *beforeWidget = before ? before->widget.data() : nullptr;
    restack();
    const Entry *after = keyEntryRecord();
    if (after && after->widget != beforeWidget) focusInto(*after);
    Q_EMIT changed();
}

bool LayerStack::isHidden(const QWidget *entry) const {
    const int i = indexOf(entry);
    return i >= 0 && m_entries[i].hidden;
}

void LayerStack::restack() {
    int coverAt = -1;
    for (int i = 0; i < m_entries.size() && coverAt < 0; ++i)
        if (m_covers.contains(m_entries[i].widget.data())) coverAt = i;
    bool pageAbove = false;
    QList<QWidget *> shown;
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        Entry &e = m_entries[i];
        if (!e.widget) continue;
        if (hidesUnderPages(e.kind)) {
            const bool hide = pageAbove || (isCovered() && (coverAt < 0 || i < coverAt));
            if (hide != e.hidden) {
                e.hidden = hide;
                if (hide) {
                    e.widget->hide();
                } else {
                    if (e.widget->parentWidget() == m_window) e.widget->setGeometry(m_window->rect());
                    e.widget->show();
                    shown.prepend(e.widget);
                }
            }
        }
        if (isPage(e.kind)) pageAbove = true;
    }
    // Back in their order, under whatever was opened above them meanwhile.
    if (!shown.isEmpty()) {
        for (const Entry &e : m_entries)
            if (e.widget && !e.hidden && !isPage(e.kind) && e.kind != Kind::Toast &&
                e.widget->parentWidget() == m_window)
                e.widget->raise();
        raiseToasts();
    }
}

void LayerStack::raiseToasts() {
    for (const Entry &e : m_entries)
        if (e.widget && e.kind == Kind::Toast && e.widget->isVisible()) e.widget->raise();
}

const LayerStack::Entry *LayerStack::keyEntryRecord(int from) const {
    // The loading overlay is drawn above every page (and what lies inside one), those pushed
    // after it came included.
    bool loadingBelow = false;
    for (int i = from; i < m_entries.size(); ++i)
        if (const Entry &e = m_entries[i]; e.widget && e.kind == Kind::Loading && !e.widget->isHidden()) loadingBelow = true;
    for (int i = int(m_entries.size()) - 1; i >= from; --i) {
        const Entry &e = m_entries[i];
        if (!e.widget || e.hidden || e.kind == Kind::Toast) continue;
        if (!isPage(e.kind) && e.widget->isHidden()) continue;
        if ((isPage(e.kind) || e.kind == Kind::PageLoading) && loadingBelow) continue;
        return &e;
    }
    return nullptr;
}

QWidget *LayerStack::keyEntry() const {
    const Entry *e = keyEntryRecord();
    return e ? e->widget.data() : nullptr;
}

QWidget *LayerStack::entryOf(const QWidget *w) const {
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (holds(m_entries[i].widget, w)) return m_entries[i].widget;
    return nullptr;
}

bool LayerStack::takesKeys(const QWidget *w) const {
    const Entry *top = keyEntryRecord();
    if (!top || holds(top->widget, w)) return true;
    // Widgets beside the pages (outside every entry) keep their keys while a page is on top.
    return isPage(top->kind) && !entryOf(w);
}

QList<QWidget *> LayerStack::entries(std::initializer_list<Kind> kinds) const {
    QList<QWidget *> out;
    for (const Entry &e : m_entries)
        if (e.widget && std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end()) out << e.widget;
    return out;
}

bool LayerStack::placedItsFocus(QWidget *page) const {
    // A focus Qt moved into the page (off the one it covered) does not count against its
    // marked first input.
    QWidget *focus = QApplication::focusWidget();
    if (!holds(page, focus)) return false;
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && isFirstInput(w) && focusable(w)) return w == focus;
    return true;
}

void LayerStack::markFirstInput(QWidget *input) {
    if (input) input->setProperty("firstInput", true);
}

bool LayerStack::isFirstInput(const QWidget *w) { return w && w->property("firstInput").toBool(); }

void LayerStack::markPickerField(QWidget *field) {
    if (field) field->setProperty("pickerField", true);
}

void LayerStack::focusInto(const Entry &e, bool wholeChain) {
    if (!e.widget || e.kind == Kind::Toast) return;
    QWidget *target = e.hooks.focusTarget ? e.hooks.focusTarget() : nullptr;
    QWidget *entry = e.widget;
    const auto scan = [&](bool whole, bool firstInput) {
        for (QWidget *w = entry->nextInFocusChain(); !target && w && w != entry; w = w->nextInFocusChain()) {
            if (!entry->isAncestorOf(w)) {
                if (!whole) break;
                continue;
            }
            if (focusable(w) && (!firstInput || isFirstInput(w))) target = w;
        }
    };
    // A form's marked input comes before its first control; a page whose contents were put in
    // after it (the first screen swapped under its host) has its controls elsewhere in the
    // window's chain: look there before the entry takes the focus.
    scan(true, true);
    scan(wholeChain, false);
    if (!target && !wholeChain) scan(true, false);
    (target ? target : entry)->setFocus(isPage(e.kind) ? Qt::OtherFocusReason : Qt::PopupFocusReason);
}

LayerStack::Opener LayerStack::openerOf(QWidget *focus) const {
    Opener o;
    if (!focus || focus->window() != m_window) return o;
    o.control = focus;
    QWidget *scope = entryOf(focus);
    o.scope = scope ? scope : m_window;
    for (QWidget *p = focus->parentWidget(); p && p != o.scope; p = p->parentWidget()) o.holders << p;
    for (QWidget *w = focus->nextInFocusChain(); w && w != focus; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && o.scope->isAncestorOf(w)) o.next << w;
    o.path = FocusKeeper::pathTo(o.scope, focus);
    return o;
}

bool LayerStack::canTakeKeysBack(const QWidget *w) const {
    return w && w != m_window && w->window() == m_window && indexOf(w) < 0 && w->isVisible() &&
           w->focusPolicy() != Qt::NoFocus && takesKeys(w);
}

QWidget *LayerStack::standIn(const Opener &o) const {
    const auto fits = [this](QWidget *w) { return w && focusable(w) && canTakeKeysBack(w); };
    // Built again at its place (a form that rebuilt its rows meanwhile).
    if (o.scope && !o.path.isEmpty())
        if (QWidget *again = FocusKeeper::follow(o.scope, o.path); again != o.control && fits(again)) return again;
    // The control it was part of (a grid whose cell editor closed).
    for (const QPointer<QWidget> &holder : o.holders)
        if (fits(holder)) return holder;
    for (const QPointer<QWidget> &next : o.next)
        if (fits(next)) return next;
    return nullptr;
}

void LayerStack::giveFocusBack(const Opener &opener, bool hadFocus) {
    const Entry *top = keyEntryRecord();
    QWidget *saved = opener.control;
    const bool usable = canTakeKeysBack(saved);
    if (usable && saved->isEnabled()) {
        saved->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Disabled for now (its request is still settling): it gets the focus back once enabled.
    const auto parkSaved = qScopeGuard([this, saved, usable] {
        if (usable) m_parked = {saved, QApplication::focusWidget()};
    });
    // Nowhere when the entry came: nowhere again, unless the entry now on top keeps its focus.
    if (!top || (!hadFocus && !keepsFocus(top->kind))) return;
    // The entry on top holds the focus on one of its controls already.
    if (QWidget *now = QApplication::focusWidget(); holds(top->widget, now) && now != top->widget) return;
    // The window or an entry itself had the keys: there is no control to stand in for.
    if (hadFocus && opener.control != opener.scope)
        if (QWidget *w = standIn(opener)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    // The focus it came from is gone with its page: the entry on top takes it, at its first input.
    QWidget *entry = top->widget;
    QWidget *input = nullptr;
    if (!top->hooks.focusTarget)
        for (QWidget *w = entry->nextInFocusChain(); w && w != entry; w = w->nextInFocusChain()) {
            if (!entry->isAncestorOf(w) || !isInput(w) || !focusable(w) || !canTakeKeysBack(w)) continue;
            if (!input || isFirstInput(w)) input = w;
            if (isFirstInput(w)) break;
        }
    if (input) input->setFocus(Qt::OtherFocusReason);
    else focusInto(*top, true);
}

void LayerStack::park(QWidget *control) {
    if (control->window() != m_window) return;
    m_parked = {control, QApplication::focusWidget()};
}

void LayerStack::unpark(QWidget *control) {
    if (m_parked.control != control) return;
    const Parked parked = std::exchange(m_parked, {});
    QWidget *focus = QApplication::focusWidget();
    const bool untouched = !focus || focus == parked.stand || focus == m_window;
    if (untouched && control->isVisible() && control->focusPolicy() != Qt::NoFocus && takesKeys(control))
        control->setFocus(Qt::OtherFocusReason);
}

void LayerStack::keepFocusInside(QWidget *focused) {
    const Entry *top = keyEntryRecord();
    if (!top || !keepsFocus(top->kind) || focused->window() != m_window || holds(top->widget, focused)) return;
    if (m_refocusQueued) return;
    m_refocusQueued = true;
    // Focus that lands below the top entry is taken back once the change that moved it is done.
    QTimer::singleShot(0, this, [this] {
        m_refocusQueued = false;
        const Entry *now = keyEntryRecord();
        if (!now || !keepsFocus(now->kind) || holds(now->widget, QApplication::focusWidget())) return;
        QWidget *f = QApplication::focusWidget();
        if (f && f->window() != m_window) return;
        focusInto(*now);
    });
}

void LayerStack::focusTop() {
    const Entry *top = keyEntryRecord();
    // Widgets added to the entry later sit further along the window's chain: walk it all.
    if (top && !holds(top->widget, QApplication::focusWidget())) focusInto(*top, true);
}

void LayerStack::focusNextInput(QWidget *entry, QWidget *from) {
    // Reading on: the chain wraps round to the form's top, which is not "next".
    const QPoint at = from->mapTo(entry, QPoint(0, 0));
    const auto after = [&](const QWidget *w) {
        const QPoint p = w->mapTo(entry, QPoint(0, 0));
        return p.y() > at.y() || (p.y() == at.y() && p.x() > at.x());
    };
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (entry->isAncestorOf(w) && focusable(w) && isInput(w) && after(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    moveFocus(entry, true);  // no input after it: the next control
}

void LayerStack::moveFocus(QWidget *entry, bool next) {
    if (!entry) return;
    QWidget *from = QApplication::focusWidget();
    const bool inside = holds(entry, from);
    // From nowhere in the entry, Tab goes to its first control and Shift+Tab to its last.
    QWidget *start = inside ? from : entry;
    for (QWidget *w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) break;
        if (w != from && entry->isAncestorOf(w) && focusable(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    if (inside) {
        // The only control: the keyboard is there all the same, and its ring shows it.
        from->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        FocusMark::refreshWindowOf(from);
        from->update();
    } else if (const int i = indexOf(entry); i >= 0) {
        focusInto(m_entries[i]);
    }
}

bool LayerStack::runShortcut(QObject *watched, QEvent *e) {
    auto *shortcut = qobject_cast<QShortcut *>(watched);
    QWidget *owner = shortcut ? qobject_cast<QWidget *>(shortcut->parent()) : nullptr;
    if (!owner) return false;
    auto *event = static_cast<QShortcutEvent *>(e);
    if (!event->isAmbiguous()) return !takesKeys(owner);
    // A key bound both in a covered page and in the entry on top is ambiguous to Qt, which then
    // fires neither: the one that takes keys gets it.
    QList<QShortcut *> open;
    for (QShortcut *other : m_window->findChildren<QShortcut *>()) {
        auto *otherOwner = qobject_cast<QWidget *>(other->parent());
        if (!other->isEnabled() || !other->keys().contains(event->key()) || !otherOwner || !otherOwner->isVisible() ||
            !otherOwner->isEnabled() || !inContext(other, otherOwner) || !takesKeys(otherOwner))
            continue;
        open << other;
    }
    if (open.size() > 1) {
        // Two on the entry on top: the one around the focus, or twins that all run; else a real
        // clash, left as Qt has it.
        QWidget *focus = QApplication::focusWidget();
        QList<QShortcut *> around;
        for (QShortcut *s : std::as_const(open))
            if (holds(static_cast<QWidget *>(s->parent()), focus)) around << s;
        const bool twins = std::all_of(open.cbegin(), open.cend(), [](const QShortcut *s) {
            return s->property("runsWithTwins").toBool();
        });
        if (around.size() == 1) open = around;
        else if (!twins) return false;
    }
    QList<QPointer<QShortcut>> running(open.cbegin(), open.cend());
    for (const QPointer<QShortcut> &s : running)
        if (s) Q_EMIT s->activated();
    return true;
}

void LayerStack::runsWithTwins(QObject *shortcut) {
    if (shortcut) shortcut->setProperty("runsWithTwins", true);
}

bool LayerStack::backFromWindow() {
    // Where the focus is nowhere, or no control took the key, Esc is back all the same: the
    // entry on top gets it, so its own refusals hold.
    const Entry *top = keyEntryRecord();
    if (!top || m_inBack) return top != nullptr;
    QWidget *target = top->hooks.backTarget ? top->hooks.backTarget() : top->widget.data();
    if (!target) return true;
    m_inBack = true;  // the key comes back to the window when nothing below takes it
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &esc);
    m_inBack = false;
    return true;
}

void LayerStack::dropFocusOnPress(QWidget *target, QEvent *event) {
    if (!m_pressDropsFocus || target->window() != m_window) return;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused == m_window || focused->window() != m_window) return;
    if (!pressKeepsFocus(focused, static_cast<QMouseEvent *>(event)->globalPosition().toPoint())) focused->clearFocus();
}

void LayerStack::notePressOnWindow() {
    m_returnPress = !m_window->isActiveWindow();
    m_keysBeforeReturn = m_returnPress ? m_window->focusWidget() : nullptr;
}

void LayerStack::keepKeysThroughReturnPress() {
    if (!std::exchange(m_returnPress, false)) return;
    QWidget *before = std::exchange(m_keysBeforeReturn, nullptr);
    QWidget *now = m_window->focusWidget();
    // Qt gave the focus a click gives to what the press met; unless that is a control (a Tab stop),
    // only a page's ground or a form's scroll area, the control that had the keys keeps them. The
    // window is not active yet, so no focus event runs; its activation gives them back.
    if (m_window->isActiveWindow() || !before || !now || now == before || focusable(now) ||
        before->window() != m_window || !before->isVisible() || !before->isEnabled())
        return;
    before->setFocus(Qt::ActiveWindowFocusReason);
}

bool LayerStack::pressKeepsFocus(const QWidget *focused, const QPoint &globalPos) {
    if (!focused || !focused->isVisible() || focused->width() <= 0 || focused->height() <= 0) return false;
    const QRect box(focused->mapToGlobal(QPoint(0, 0)), focused->size());
    return box.adjusted(-16, -16, 16, 16).contains(globalPos);
}

bool LayerStack::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        for (const Entry &e : m_entries)
            if (e.widget && (e.kind == Kind::Dialog || e.kind == Kind::Sheet) && e.widget->parentWidget() == m_window)
                e.widget->setGeometry(m_window->rect());
    }
    return false;
}
