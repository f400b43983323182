/*
 * Drives a live window with synthetic Tab and Shift+Tab presses and reports where keyboard focus
 * goes wrong. A walk presses Tab until the focus returns to its starting widget, collecting the
 * stops in order and checking each landing for visibility, covering and a focus mark. Only a
 * closed cycle is then walked backwards and compared with the clickable controls found in the
 * entry on top, since both steps rely on the complete list. The checks move the real focus and
 * pump the event loop, so the window's state changes while they run. The free functions at the end
 * supply the geometry, pixel and naming rules.
 */
#include "support/focus_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest/QTest>

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "widgets/layer_stack.h"

namespace FocusWalk {

// Takes the dynamic type through typeid, so a subclass without its own Q_OBJECT still shows its
// real name, which metaObject() would not give. `w` must not be null.
QString className(const QWidget *w) {
    const char *mangled = typeid(*w).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    // __cxa_demangle returns a malloc'ed buffer, so it goes back through free; after a failed call
    // the pointer is null and free does nothing.
    std::free(plain);
    return name;
}

namespace {

// Linear light of an sRGB channel value, as the contrast formula takes it.
const std::array<double, 256> &linearTable() {
    // Built once on first use, because the power function would be costly for every pixel of
    // repeated grabs. Values 0 to 10 take the linear branch (10/255 = 0.039), 11 and up the power
    // curve (11/255 = 0.043).
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[size_t(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha is ignored.
double luminance(QRgb c) {
    const auto &t = linearTable();
    return 0.2126 * t[size_t(qRed(c))] + 0.7152 * t[size_t(qGreen(c))] + 0.0722 * t[size_t(qBlue(c))];
}

// Handling one event may post others, such as a repaint after a focus change, hence several
// passes. It does not wait for timers; checkMark polls for marks that appear later.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Null both when nothing has the focus and when another window has it, so a dialog that takes the
// focus counts as focus lost.
QWidget *focusIn(QWidget *window) {
    QWidget *f = QApplication::focusWidget();
    return f && f->window() == window ? f : nullptr;
}

// isAncestorOf is false for the widget itself, hence the separate equality test. A null on either
// side gives false.
bool holds(const QWidget *outer, const QWidget *w) { return outer && w && (outer == w || outer->isAncestorOf(w)); }

// Inside a scroll area's viewport: Tab may scroll it into view.
bool scrollable(const QWidget *w) {
    // Testing against the viewport rather than the area leaves out the area's own scroll bars,
    // which do not scroll.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p); area && area->viewport()->isAncestorOf(w))
            return true;
    return false;
}

// A part of a composite control that the control's own keys reach (a list's viewport, a spin
// box's editor, a scroll area's inside).
bool partOf(const QWidget *w, const QList<QPointer<QWidget>> &cycle) {
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (!cycle.contains(const_cast<QWidget *>(p)))
            continue;
        // A QScrollArea is left out on purpose: being a stop itself does not make the separate
        // controls inside it reachable, so each of those needs its own way in.
        if (qobject_cast<const QAbstractScrollArea *>(p) && !qobject_cast<const QScrollArea *>(p))
            return true;
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p))
            return true;
    }
    return false;
}

class Walker {
public:
    Walker(QWidget *window, const Options &options) : m_window(window), m_o(options) {
        // With a layer stack that has a key entry, only that entry's widgets may take the focus;
        // otherwise the whole window is the entry.
        LayerStack *stack = LayerStack::existing(window);
        m_entry = stack && stack->keyEntry() ? stack->keyEntry() : window;
    }

    Result run() {
        QWidget *start = focusIn(m_window);
        // A window may open with no focus at all; the first Tab then has to place it.
        if (!start) {
            press(false);
            start = focusIn(m_window);
        }
        // Nothing takes the focus. The cycle is empty, so each clickable control that is in view
        // and uncovered becomes a fault, and a page without controls passes.
        if (!start) {
            checkEveryControlReached();
            return m_result;
        }
        if (!holds(m_entry, start))
            fault(QStringLiteral("the focus starts outside the entry on top: %1").arg(describe(start)));
        m_result.cycle << start;
        bool closed = false;
        // The first fault ends the walk, including one raised before the loop. The limit of 400
        // presses stops a focus chain that keeps yielding new widgets.
        for (int i = 0; i < 400 && m_result.faults.isEmpty(); ++i) {
            QWidget *from = focusIn(m_window);
            press(false);
            QWidget *now = focusIn(m_window);
            if (!now) {
                fault(QStringLiteral("Tab from %1 leaves the focus nowhere").arg(describe(from)));
                break;
            }
            // The start is checked here, on the return, since it was not reached by Tab before.
            // With stops A, B, C the third press lands on A and closes the cycle.
            if (now == start) {
                closed = true;
                check(now);
                break;
            }
            // A repeat other than the start is a closed inner loop, such as A, B, C, B, or a
            // widget that keeps the focus (B, B). Without this test it would run on to the limit.
            if (m_result.cycle.contains(now)) {
                fault(QStringLiteral("Tab from %1 goes round to %2 and never back to %3")
                          .arg(describe(from), describe(now), describe(start)));
                break;
            }
            m_result.cycle << now;
            check(now);
        }
        if (!closed) {
            if (m_result.faults.isEmpty())
                fault(QStringLiteral("Tab never comes back to %1").arg(describe(start)));
            return m_result;
        }
        walkBack(start);
        checkEveryControlReached();
        return m_result;
    }

private:
    void fault(const QString &text) { m_result.faults << text; }

    // With no focused widget the key goes to the window itself, so Tab can still place the focus.
    // Qt reports Shift+Tab as Key_Backtab, so the backward press sends that key with the modifier.
    void press(bool back) {
        QWidget *target = focusIn(m_window);
        if (!target)
            target = m_window;
        if (back)
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(target, Qt::Key_Tab);
        settle();
    }

    // Where the focus landed: a control of the entry on top, in view and on top, with a mark.
    void check(QWidget *w) {
        if (!holds(m_entry, w)) {
            fault(QStringLiteral("the focus lands outside the entry on top: %1").arg(describe(w)));
            return;
        }
        if (!w->isVisible() || !w->isEnabled() || w->width() <= 0 || w->height() <= 0) {
            fault(QStringLiteral("the focus lands on a hidden or disabled widget: %1").arg(describe(w)));
            return;
        }
        // Comes before the covering test, which would also report an empty rectangle as covered
        // and so give a misleading fault text.
        if (shownRect(w).isEmpty()) {
            fault(QStringLiteral("the focus lands out of view: %1").arg(describe(w)));
            return;
        }
        // The entry itself (a page without controls that takes the keys as a whole) is no control.
        if (w == m_entry)
            return;
        if (isCovered(w)) {
            const QWidget *top = m_window->childAt(shownRect(w).center());
            fault(QStringLiteral("the focus lands on a covered widget: %1 under %2").arg(describe(w), describe(top)));
            return;
        }
        checkMark(w);
    }

    // Compares the control without and with focus, and counts the pixels whose contrast changes
    // enough. It must end with the focus back on `w`, because the next Tab starts from there.
    void checkMark(QWidget *w) {
        const int m = m_o.markMargin;
        // The margin takes in marks painted just outside the control, by a parent for example; the
        // window's edge cuts it off.
        const QRect box = QRect(w->mapTo(m_window, QPoint(0, 0)), w->size()).adjusted(-m, -m, m, m) & m_window->rect();
        const QPointer<QWidget> guard(w);
        w->clearFocus();
        settle();
        const QImage plain = m_window->grab(box).toImage();
        // Losing the focus can hide or delete the control, for instance an inline editor, so the
        // guard is tested before `w` is used again.
        if (!guard || !guard->isVisible()) {
            fault(QStringLiteral("a control goes when its focus leaves it: %1").arg(guard ? describe(guard) : QString()));
            return;
        }
        // The Tab reason matters: some controls draw their mark only for keyboard focus.
        w->setFocus(Qt::TabFocusReason);
        settle();
        if (focusIn(m_window) != w) {
            fault(QStringLiteral("%1 does not take the focus back").arg(describe(w)));
            return;
        }
        // Small controls cannot reach a fixed count, so the demand is capped at the perimeter: a
        // 16 by 16 control never needs more than 64 pixels.
        const int need = std::min(m_o.strongPixels, 2 * (w->width() + w->height()));
        int strong = 0;
        QImage focused;
        // Grabs repeatedly because a mark may fade in. `focused` and `strong` keep the last try,
        // which the fault text and the saved images use.
        const bool changed = QTest::qWaitFor(
            [&] {
                focused = m_window->grab(box).toImage();
                strong = strongChanges(plain, focused, m_o.ratio);
                return strong >= need;
            },
            m_o.markWaitMs);
        // What changed on its own meanwhile (an animation, a caret) is no mark: only pixels that
        // are as they were once the focus has left again count.
        QImage again;
        // The recount can only lower `strong`, so a control that passed the wait may still fail
        // below.
        if (changed) {
            w->clearFocus();
            settle();
            again = m_window->grab(box).toImage();
            w->setFocus(Qt::TabFocusReason);
            settle();
            strong = strongChanges(plain, focused, m_o.ratio, &again);
        }
        if (strong < need && !m_o.shotsDir.isEmpty()) {
            QDir().mkpath(m_o.shotsDir);
            // The number of faults so far serves as the index; this control's fault is added
            // afterwards, so the first one gets mark_0_.
            const QString name = QStringLiteral("%1/mark_%2_").arg(m_o.shotsDir).arg(m_result.faults.size());
            plain.save(name + QStringLiteral("plain.png"));
            focused.save(name + QStringLiteral("focused.png"));
            if (!again.isNull())
                again.save(name + QStringLiteral("again.png"));
        }
        if (strong < need)
            fault(QStringLiteral("no focus mark on %1: %2 pixels change by %3:1, %4 needed")
                      .arg(describe(w))
                      .arg(strong)
                      .arg(m_o.ratio)
                      .arg(need));
    }

    // Expects the focus on the start, where the closed cycle left it.
    void walkBack(QWidget *start) {
        const auto &cycle = m_result.cycle;
        const qsizetype n = cycle.size();
        for (qsizetype k = 1; k <= n; ++k) {
            QWidget *from = focusIn(m_window);
            press(true);
            // With n = 3 the presses expect stops 2, 1 and 0; the last one is the start.
            QWidget *expected = cycle[(n - k) % n];
            QWidget *now = focusIn(m_window);
            if (now != expected) {
                fault(QStringLiteral("Shift+Tab from %1 goes to %2, Tab came from %3")
                          .arg(describe(from), describe(now), describe(expected)));
                return;
            }
        }
        if (focusIn(m_window) != start)
            fault(QStringLiteral("Shift+Tab does not come back to %1").arg(describe(start)));
    }

    void checkEveryControlReached() {
        const auto &cycle = m_result.cycle;
        for (QWidget *c : m_entry->findChildren<QWidget *>()) {
            if (!takesClicks(c) || !c->isVisible() || !c->isEnabled() || c->width() <= 0 || c->height() <= 0)
                continue;
            // A control also counts as reached when its focus proxy is a stop, or when the keys of
            // a composite stop around it serve it.
            if (cycle.contains(c) || (c->focusProxy() && cycle.contains(c->focusProxy())) || partOf(c, cycle))
                continue;
            // A row or tile whose own control is the stop (the input of a tapped form row).
            if (std::any_of(cycle.begin(), cycle.end(), [c](const QPointer<QWidget> &s) { return c->isAncestorOf(s); }))
                continue;
            const QRect shown = shownRect(c);
            // Out of view is excused only where no scroll area could bring the control in; in
            // view, only when something covers it.
            if (shown.isEmpty() ? !scrollable(c) : isCovered(c))
                continue;
            fault(QStringLiteral("Tab never reaches %1").arg(describe(c)));
        }
    }

    QWidget *m_window;
    QWidget *m_entry;
    Options m_o;
    Result m_result;
};

}  // namespace

// Accepts null, so messages can name a lost focus. A button might read "QPushButton save [Save]
// (no Tab stop)".
QString describe(const QWidget *w) {
    if (!w)
        return QStringLiteral("(none)");
    QStringList texts;
    // Read by property name to cover many classes without casts; a class lacking one yields an
    // invalid variant, which is skipped.
    for (const char *name : {"text", "placeholderText", "title"}) {
        const QVariant v = w->property(name);
        if (v.canConvert<QString>() && !v.toString().isEmpty())
            texts << v.toString();
    }
    if (!w->accessibleName().isEmpty())
        texts << w->accessibleName();
    QString out = className(w);
    if (!w->objectName().isEmpty())
        out += QLatin1Char(' ') + w->objectName();
    if (!texts.isEmpty())
        out += QStringLiteral(" [") + texts.join(QStringLiteral(" | ")) + QLatin1Char(']');
    if (!(w->focusPolicy() & Qt::TabFocus))
        out += QStringLiteral(" (no Tab stop)");
    if (w->focusProxy())
        out += QStringLiteral(" (focus proxy)");
    return out;
}

// Judges the kind of widget only; callers test visibility and size. The cursor must be set on the
// widget itself, since a label inside a tile inherits the tile's hand and would otherwise count as
// a control.
bool takesClicks(const QWidget *w) {
    // Scroll bars are driven by the keys of what they scroll, as everywhere on the desktop.
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents) || w->isWindow() || qobject_cast<const QScrollBar *>(w))
        return false;
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
        qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
        qobject_cast<const QTabBar *>(w))
        return true;
    // Tiles, rows and painted controls show the pointing hand where a click does something.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// The result is in window coordinates, cut by each ancestor in turn: a child at y 90, 30 high, in
// a parent 100 high keeps 10 rows. Overlapping siblings are not considered; isCovered does that.
QRect shownRect(const QWidget *w) {
    const QWidget *window = w->window();
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

bool isCovered(const QWidget *w) {
    const QRect shown = shownRect(w);
    if (shown.isEmpty())
        return true;
    // Only the centre of the visible part decides. childAt passes over widgets transparent to the
    // mouse, and null means bare window, which covers nothing.
    const QWidget *top = w->window()->childAt(shown.center());
    return top && !holds(w, top);
}

int strongChanges(const QImage &a, const QImage &b, double ratio, const QImage *aAgain) {
    // One common format lets the scan lines be read as QRgb and whole pixels be compared with a
    // single test.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    const QImage z = aAgain ? aAgain->convertToFormat(QImage::Format_RGB32) : QImage();
    int count = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        const QRgb *r = aAgain && row < z.height() ? reinterpret_cast<const QRgb *>(z.constScanLine(row)) : nullptr;
        for (int col = 0; col < std::min(x.width(), y.width()); ++col) {
            // With a third image, a pixel counts only if it has returned to its value in the first
            // one.
            if (p[col] == q[col] || (r && (col >= z.width() || r[col] != p[col])))
                continue;
            const double la = luminance(p[col]), lb = luminance(q[col]);
            // The ratio runs from 1 for equal luminance to 21 for black against white; grey 128
            // turning white gives about 3.95.
            if ((std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= ratio)
                ++count;
        }
    }
    return count;
}

Result walk(QWidget *window, const Options &options) { return Walker(window, options).run(); }

}  // namespace FocusWalk
