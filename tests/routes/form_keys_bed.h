#pragma once

// What is typed stays where it was typed: a form opened by its route, the keys put on each of its
// fields in turn, and the window walked across a layout threshold and back (or the theme, or the
// font size). The focus stays on that field, whole in sight; a text field keeps its caret and
// selection, no field's text changes, and the next key lands in that field.
// And the keys come back into the form: after each sheet, dialog, picker or question a control
// opens is closed, and after the window has been away, they are on a shown control inside the page.

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "common/book_providers.h"
#include "home/page/add_sale/add_sale_page.h"
#include "pages/parts/form_action_foot.h"
#include "provider/config_providers.h"
#include "routes/route_focus_bed.h"
#include "util/font_scale_utils.h"
#include "util/screen_utils.h"
#include "widgets/frame_callback.h"
#include "widgets/text_scale.h"

namespace FormKeysBed {

// One form as a user reaches it: its route (with the sample arguments unless given), the
// account, the book, and what is done on the page the route opens.
struct Form {
    const char *name;
    const char *path;
    QVariant arguments;
    qint64 userType = 1;
    bool customAmounts = false;  // the book names a surcharge and a deduction
    std::function<void(QWidget *page)> reach;
};

// The record tab on an entry mode.
inline std::function<void(QWidget *)> recordMode(int mode) {
    return [mode](QWidget *page) { static_cast<AddSalePage *>(page)->tapMode(mode); };
}

// What changes around the form, step by step from where it opened.
struct Change {
    const char *name;
    QSize start;
    QList<QVariant> steps;  // a QSize: the window's size; a bool: the dark theme or not; a double: the font option
};

inline const QList<Change> &changes() {
    static const QList<Change> all{
        {"900x500 to 800x480 and back", QSize(900, 500), {QSize(800, 480), QSize(900, 500)}},
        {"800x480 to 1000x560 and back", QSize(800, 480), {QSize(1000, 560), QSize(800, 480)}},
        {"800x480 to 1280x720 and back", QSize(800, 480), {QSize(1280, 720), QSize(800, 480)}},
        {"across 1180 wide", QSize(1280, 720), {QSize(1100, 720), QSize(1280, 720)}},
        {"across 760 and 720 wide", QSize(800, 720), {QSize(700, 720), QSize(800, 720)}},
        {"across 600 high (landscape phone)", QSize(1000, 640), {QSize(1000, 560), QSize(1000, 640)}},
        {"1280x720 to 900x500, a portrait phone and back", QSize(1280, 720),
         {QSize(900, 500), QSize(420, 800), QSize(1280, 720)}},
        {"dark theme and back", QSize(900, 500), {QVariant(true), QVariant(false)}},
        {"largest font and back", QSize(900, 500), {QVariant(FontScaleUtils::kOptions.last()), QVariant(1.0)}},
    };
    return all;
}

namespace detail {

inline bool isTextField(const QWidget *w) {
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}

// The page's scrolling part, where its fields are: the largest scroll area it shows.
inline const QScrollArea *contentOf(const QWidget *page) {
    const QScrollArea *best = nullptr;
    for (const QScrollArea *a : page->findChildren<QScrollArea *>())
        if (a->isVisible() && (!best || a->width() * a->height() > best->width() * best->height()))
            best = a;
    return best;
}

// What the keys reach in the form: its text fields, and the other controls among its fields
// (switches, picker rows, choices), by a name that outlives their widgets: label (or text, or
// placeholder), class, and its place among controls of that name in reading order.
inline std::map<QString, QWidget *> controlsOf(const QWidget *page) {
    const QScrollArea *content = contentOf(page);
    QList<QWidget *> found;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (isTextField(w) ? (w->focusPolicy() & Qt::ClickFocus)
                           : (w->focusPolicy() & Qt::TabFocus) && content && content->widget() &&
                                 content->widget()->isAncestorOf(w) && !w->focusProxy())
            found << w;
    }
    const QWidget *window = page->window();
    std::sort(found.begin(), found.end(), [window](const QWidget *a, const QWidget *b) {
        const QPoint pa = a->mapTo(window, QPoint()), pb = b->mapTo(window, QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    std::map<QString, QWidget *> out;
    QHash<QString, int> seen;
    for (QWidget *w : std::as_const(found)) {
        QString name = w->accessibleName();
        if (name.isEmpty() && !isTextField(w))
            name = w->property("text").toString();
        if (name.isEmpty())
            name = w->property("placeholderText").toString();
        if (name.isEmpty())
            name = w->objectName();
        name = QStringLiteral("%1 [%2]").arg(name, FocusWalk::className(w));
        const int n = seen[name]++;
        out[n ? QStringLiteral("%1 #%2").arg(name).arg(n + 1) : name] = w;
    }
    return out;
}

// A field's text, caret and selection.
struct Keys {
    QString text;
    int caret = -1;
    int selectionStart = -1;
    int selectionLength = 0;
    friend bool operator==(const Keys &, const Keys &) = default;
};

inline Keys keysOf(const QWidget *w) {
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return {line->text(), line->cursorPosition(), line->selectionStart(), int(line->selectedText().size())};
    QTextCursor c;
    QString text;
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
        c = plain->textCursor();
        text = plain->toPlainText();
    } else if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
        c = rich->textCursor();
        text = rich->toPlainText();
    }
    return {text, c.position(), c.hasSelection() ? c.selectionStart() : -1, c.selectionEnd() - c.selectionStart()};
}

inline QString show(const Keys &k) {
    QString marked = k.text;
    if (k.selectionLength > 0)
        marked.insert(k.selectionStart + k.selectionLength, QLatin1Char(']')).insert(k.selectionStart, QLatin1Char('['));
    else if (k.caret >= 0)
        marked.insert(k.caret, QLatin1Char('|'));
    return QLatin1Char('"') + marked + QLatin1Char('"');
}

// The text after `digit` is typed over the selection, or at the caret.
inline QString typedInto(const Keys &k, QChar digit) {
    QString t = k.text;
    if (k.selectionLength > 0)
        return t.replace(k.selectionStart, k.selectionLength, digit);
    return t.insert(k.caret, digit);
}

inline QString rectText(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where `w` (the focused widget of `page`) is not whole in sight: outside the view of a scroll
// area that holds it (or, larger than that view, not filling it), or under the pinned foot of the
// form; empty when it is in sight.
inline QString outOfSight(const QWidget *w, const QWidget *page) {
    const QWidget *window = w->window();
    const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
    // Whole inside `view` along each axis; larger than the view, all the view shows.
    const auto within = [&box](const QRect &view) {
        const auto axis = [](int lo, int hi, int viewLo, int viewHi) {
            return hi - lo <= viewHi - viewLo ? lo >= viewLo && hi <= viewHi : lo <= viewLo && hi >= viewHi;
        };
        return axis(box.left(), box.right(), view.left(), view.right()) &&
               axis(box.top(), box.bottom(), view.top(), view.bottom());
    };
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const QRect view(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
        if (!within(view))
            return QStringLiteral("at %1, out of its view at %2").arg(rectText(box), rectText(view));
    }
    if (!within(window->rect()))
        return QStringLiteral("at %1, out of the window").arg(rectText(box));
    // (FormActionFoot has no meta-object of its own: found by its name.)
    for (const QWidget *foot : page->findChildren<QWidget *>(QStringLiteral("formActionFoot"))) {
        const QRect under(foot->mapTo(window, QPoint(0, 0)), foot->size());
        if (dynamic_cast<const FormActionFoot *>(foot) && foot->isVisible() && !foot->isAncestorOf(w) &&
            under.intersects(box))
            return QStringLiteral("at %1, under the form's foot at %2").arg(rectText(box), rectText(under));
    }
    return {};
}

inline QString keyOf(const std::map<QString, QWidget *> &fields, const QWidget *w) {
    for (const auto &[key, field] : fields)
        if (field == w)
            return key;
    return FocusWalk::describe(w);
}

inline QString stepName(const QVariant &step) {
    if (step.metaType() == QMetaType::fromType<QSize>())
        return QStringLiteral("%1x%2").arg(step.toSize().width()).arg(step.toSize().height());
    if (step.metaType() == QMetaType::fromType<bool>())
        return step.toBool() ? QStringLiteral("the dark theme") : QStringLiteral("the light theme");
    return QStringLiteral("font option %1").arg(step.toDouble());
}

// After whatever the change set off has run: the layouts, the calls queued by them and the work
// that waits for a painted frame (rows that take the keyboard after their first paint, select
// their text after the next). A dot on top of the window is painted in each frame, however the
// page below covers the window; between frames the wait sleeps until the next event comes.
inline bool settleFrames(QWidget *window) {
    auto *dot = window->findChild<QWidget *>(QStringLiteral("frameDot"), Qt::FindDirectChildrenOnly);
    if (!dot) {
        dot = new QWidget(window);
        dot->setObjectName(QStringLiteral("frameDot"));
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        dot->setGeometry(0, 0, 1, 1);
        dot->show();
    }
    dot->raise();
    for (int round = 0; round < 3; ++round) {
        bool painted = false;
        FrameCallback::afterPaint(dot, [&painted] { painted = true; });
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(kPatientWaitMs);
        while (!painted && limit.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!painted)
            return false;
    }
    return true;
}

}  // namespace detail

// The rows of a table over `forms`: each form with each change ("form", "change").
inline void addRows(const QList<Form> &forms) {
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("change");
    for (int f = 0; f < forms.size(); ++f)
        for (int c = 0; c < changes().size(); ++c)
            QTest::addRow("%s, %s", forms[f].name, changes()[c].name) << f << c;
}

// Opens `fm` in a window, puts the keys on each of its fields in turn and walks `ch` with them
// there; the faults found, none when it passes.
namespace detail {

// `fm` opened by its route in a signed-in window of `size`, reached as a user reaches it; the
// window is null when it never became active, the page null when the route opened none.
struct OpenForm {
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;
    QWidget *page = nullptr;
};

inline OpenForm openForm(TestEnv &env, const Form &fm, QSize size) {
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setHasShownBuyerAddSaleGuide();
    MoStorage::setHasShownTapCardDetailHint();
    MoStorage::setHasShownTapTableRowDetailHint();
    OpenForm open;
    open.window = RouteFocusBed::signedInWindow(env, size, false, open.nav);
    if (!open.window)
        return open;
    BookInfo book = renderBook();
    if (fm.customAmounts) {
        book.add_name_1 = QStringLiteral("运费");
        book.sub_name_1 = QStringLiteral("损耗");
    }
    signInAs(*env.container, renderUser(fm.userType, 1), book);
    const QString path = QString::fromUtf8(fm.path);
    NavigatorUtils::push(open.nav, path,
                         {.arguments = fm.arguments.isValid() ? fm.arguments : RouteSamples::argumentsOf(path)});
    if (open.nav->depth() != 2)
        return open;
    RouteFocusBed::settle(open.nav);
    if (fm.reach) {
        fm.reach(open.nav->topPage());
        RouteFocusBed::settle(open.nav);
    }
    open.page = open.nav->topPage();
    return open;
}

inline void closeForm(OpenForm &open) {
    if (open.window)
        settleLayers(open.window.get());
    open.window.reset();
    NavigatorProvider::instance().attach(nullptr);
    TextScale::set(1.0);
}

}  // namespace detail

inline QStringList walk(const Form &fm, const Change &ch) {
    using namespace detail;
    TestEnv env({.store = true, .api = false});
    OpenForm open = openForm(env, fm, ch.start);
    if (!open.window)
        return {QStringLiteral("the window never became active")};
    const std::unique_ptr<QWidget> &window = open.window;
    QStringList faults;
    const auto done = [&] {
        closeForm(open);
        return faults;
    };
    if (!open.page)
        return done() << QStringLiteral("no page opened");
    QWidget *page = open.page;
    const std::map<QString, QWidget *> first = settleFrames(window.get()) ? controlsOf(page) : std::map<QString, QWidget *>();
    if (first.empty())
        return done() << QStringLiteral("the form shows nothing the keys reach");
    double fontOption = 1.0;
    const auto apply = [&](const QVariant &step) {
        if (step.metaType() == QMetaType::fromType<QSize>()) {
            window->resize(step.toSize());
            // As the app's frame does on a resize: the layout's text scale follows the window.
            TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(step.toSize()), fontOption));
        } else if (step.metaType() == QMetaType::fromType<bool>()) {
            env.container->notifier(ConfigProviders::config).changeDarkMode(step.toBool() ? ThemeMode::dark : ThemeMode::light);
        } else {
            fontOption = step.toDouble();
            env.container->notifier(ConfigProviders::config).changeFontScale(fontOption);
            TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(window->size()), fontOption));
        }
    };
    for (const auto &[name, unused] : first) {
        // Each walk ends where it began. The control takes the keys; a text field "12" too,
        // with the caret between.
        std::map<QString, QWidget *> controls = controlsOf(page);
        QWidget *control = controls.count(name) ? controls.at(name) : nullptr;
        if (!control) {
            faults << QStringLiteral("%1 is gone").arg(name);
            continue;
        }
        control->setFocus(Qt::TabFocusReason);
        if (!settleFrames(window.get()))
            return done() << QStringLiteral("the window is no longer painted");
        const bool text = isTextField(control);
        if (text) {
            QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(control, QStringLiteral("12"));
            QTest::keyClick(control, Qt::Key_Left);
            if (!settleFrames(window.get()))
                return done() << QStringLiteral("the window is no longer painted");
        }
        Keys before = keysOf(control);
        if (QApplication::focusWidget() != control || (text && before.text != QStringLiteral("12"))) {
            faults << QStringLiteral("%1: takes no keys (%2, the focus on %3)")
                          .arg(name, show(before), keyOf(controls, QApplication::focusWidget()));
            continue;
        }
        const auto textsOf = [](const std::map<QString, QWidget *> &all) {
            QMap<QString, QString> texts;
            for (const auto &[key, w] : all)
                if (isTextField(w))
                    texts[key] = keysOf(w).text;
            return texts;
        };
        QMap<QString, QString> others = textsOf(controls);
        QChar digit = QLatin1Char('7');
        for (const QVariant &step : ch.steps) {
            const QString where = QStringLiteral("%1, after %2").arg(name, stepName(step));
            apply(step);
            if (!settleFrames(window.get()))
                return done() << QStringLiteral("the window is no longer painted");
            // With MIROLTA_SHOTS_DIR set: where the keys are after each step, for a look.
            saveShot(window.get(), QStringLiteral("%1 %2 %3 %4").arg(fm.name, ch.name, name, stepName(step)));
            controls = controlsOf(page);
            QWidget *now = QApplication::focusWidget();
            const QString nowKey = keyOf(controls, now);
            if (nowKey != name) {
                faults << QStringLiteral("%1: the focus went to %2").arg(where, nowKey);
                break;
            }
            // A form may scroll to the field in an animation (FormScroller): where it comes to rest.
            QString unseen = outOfSight(now, page);
            if (!unseen.isEmpty() && QTest::qWaitFor([&] { return !RouteFocusBed::moving(window.get()); }, 3000))
                unseen = outOfSight(now, page);
            if (!unseen.isEmpty()) {
                faults << QStringLiteral("%1: out of sight, %2").arg(where, unseen);
                break;
            }
            if (!text)
                continue;
            if (keysOf(now) != before) {
                faults << QStringLiteral("%1: %2 became %3").arg(where, show(before), show(keysOf(now)));
                break;
            }
            const QMap<QString, QString> texts = textsOf(controls);
            QStringList changed;
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                if (it.key() != name && others.contains(it.key()) && others.value(it.key()) != it.value())
                    changed << QStringLiteral("%1 \"%2\" → \"%3\"").arg(it.key(), others.value(it.key()), it.value());
            if (!changed.isEmpty()) {
                faults << QStringLiteral("%1: other fields changed: %2").arg(where, changed.join(QStringLiteral(", ")));
                break;
            }
            const QString expected = typedInto(before, digit);
            QTest::keyClicks(now, QString(digit));
            if (QApplication::focusWidget() != now || keysOf(now).text != expected) {
                faults << QStringLiteral("%1: \"%2\" typed into %3 made %4 (expected \"%5\")")
                              .arg(where, QString(digit), show(before), show(keysOf(now)), expected);
                break;
            }
            // The next step starts from a selection: the digit just typed.
            QTest::keyClick(now, Qt::Key_Left, Qt::ShiftModifier);
            before = keysOf(now);
            others = textsOf(controls);
            digit = QLatin1Char('5');
        }
    }
    return done();
}

namespace detail {

// Where the keys are, when that is not on a shown control inside `page`: the window, the page
// itself, a hidden widget, nowhere or outside the page; empty when they are on one.
inline QString misplacedKeys(const QWidget *page) {
    const QWidget *f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("nowhere");
    if (f == page->window())
        return QStringLiteral("on the window");
    if (f == page)
        return QStringLiteral("on the page itself");
    if (!f->isVisible())
        return QStringLiteral("on a hidden %1").arg(FocusWalk::describe(f));
    if (!page->isAncestorOf(f))
        return QStringLiteral("outside the page, on %1").arg(FocusWalk::describe(f));
    if (!(f->focusPolicy() & Qt::TabFocus) && !isTextField(f))
        return QStringLiteral("on %1, which is no control").arg(FocusWalk::describe(f));
    return {};
}

// Whether something lies over `page` and takes the keys: a dialog, sheet, picker or question, or
// a page pushed over it.
inline bool layerOver(const QWidget *page, Navigator *nav) {
    LayerStack *stack = LayerStack::existing(page);
    return nav->topPage() != page || (stack && stack->keyEntry() && stack->keyEntry() != page);
}

}  // namespace detail

// Opens `fm` and, with the keys on each of its controls in turn: Enter (and the form's F-keys)
// open what they open, which is closed by Esc and again by a choice (Down and Enter); whatever
// follows (a question) is closed by Esc. After each close, and after the window has gone to
// another window and come back, the keys are on a shown control inside the page. The faults found.
inline QStringList walkLayers(const Form &fm, QSize size, QWidget *other) {
    using namespace detail;
    TestEnv env({.store = true, .api = false});
    OpenForm open = openForm(env, fm, size);
    if (!open.window)
        return {QStringLiteral("the window never became active")};
    QWidget *window = open.window.get();
    Navigator *nav = open.nav;
    QStringList faults;
    const auto done = [&] {
        closeForm(open);
        return faults;
    };
    if (!open.page)
        return done() << QStringLiteral("no page opened");
    QWidget *page = open.page;
    if (!settleFrames(window))
        return done() << QStringLiteral("the window is no longer painted");
    const std::map<QString, QWidget *> first = controlsOf(page);
    if (first.empty())
        return done() << QStringLiteral("the form shows nothing the keys reach");
    const auto settled = [&] {
        (void)QTest::qWaitFor([&] { return !nav->isAnimating(); }, kPatientWaitMs);
        settleReplies();
        return settleFrames(window);
    };
    const auto check = [&](const QString &where) {
        if (const QString wrong = misplacedKeys(page); !wrong.isEmpty())
            faults << QStringLiteral("%1: the keys are %2").arg(where, wrong);
    };
    // Closes what lies over the page, one Esc at a time; false when it does not go.
    const auto closeAll = [&](const QString &where) {
        for (int i = 0; i < 4 && layerOver(page, nav); ++i) {
            QWidget *f = QApplication::focusWidget();
            QTest::keyClick(f ? f : window, Qt::Key_Escape);
            if (!settled())
                return false;
            if (!layerOver(page, nav))
                check(where);
        }
        return !layerOver(page, nav);
    };
    // Presses `key` on the focus; when it opens something: Esc, then the same again and a choice.
    const auto openAndClose = [&](const QString &name, Qt::Key key, bool alsoChoose) {
        for (const bool choose : {false, true}) {
            if (choose && !alsoChoose)
                return true;
            QWidget *f = QApplication::focusWidget();
            QTest::keyClick(f ? f : window, key);
            if (!settled())
                return false;
            if (!layerOver(page, nav))
                return true;
            const QString opened = QStringLiteral("%1, after %2 opened a layer and %3 closed it")
                                       .arg(name, QKeySequence(key).toString(),
                                            choose ? QStringLiteral("a choice") : QStringLiteral("Esc"));
            if (choose && nav->topPage() == page) {
                QWidget *in = QApplication::focusWidget();
                QTest::keyClick(in ? in : window, Qt::Key_Down);
                in = QApplication::focusWidget();
                QTest::keyClick(in ? in : window, Qt::Key_Return);
                if (!settled())
                    return false;
                if (!layerOver(page, nav))
                    check(opened);
            }
            if (!closeAll(opened)) {
                faults << QStringLiteral("%1: what it opened does not close by Esc").arg(name);
                return false;
            }
            // Where the keys went is where the next round starts from: back on this control.
            std::map<QString, QWidget *> now = controlsOf(page);
            if (!now.count(name))
                return true;
            now.at(name)->setFocus(Qt::TabFocusReason);
            if (!settled())
                return false;
        }
        return true;
    };
    const auto windowReturn = [&](const QString &name) {
        other->activateWindow();
        if (!QTest::qWaitForWindowActive(other))
            return false;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window) || !settled())
            return false;
        check(QStringLiteral("%1, after the window came back").arg(name));
        return true;
    };
    for (const auto &[name, unused] : first) {
        std::map<QString, QWidget *> controls = controlsOf(page);
        QWidget *control = controls.count(name) ? controls.at(name) : nullptr;
        if (!control || layerOver(page, nav))
            continue;
        control->setFocus(Qt::TabFocusReason);
        if (!settled())
            return done() << QStringLiteral("the window is no longer painted");
        if (!windowReturn(name))
            return done() << QStringLiteral("%1: the window does not come back").arg(name);
        // Enter in a text field moves on (or saves): only the others open things by it.
        const bool text = isTextField(control) && !control->property("pickerField").toBool();
        if (!text && !openAndClose(name, Qt::Key_Return, true))
            return done();
        // The pickers the form opens from anywhere in it, from this control.
        for (const Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
            controls = controlsOf(page);
            if (!controls.count(name) || layerOver(page, nav))
                break;
            controls.at(name)->setFocus(Qt::TabFocusReason);
            if (!settled())
                return done() << QStringLiteral("the window is no longer painted");
            if (!openAndClose(name, key, false))
                return done();
        }
        if (nav->topPage() != page)
            return done() << QStringLiteral("%1: the form is gone").arg(name);
    }
    return done();
}

// The table of a test program: its forms, each with each change, one row each.
class Table {
public:
    explicit Table(QList<Form> forms) : m_forms(std::move(forms)) {}

    void startUp() {
        m_bed.startUp();
        // What the user glances at while the form's window is away.
        m_other = std::make_unique<QWidget>();
        m_other->setWindowTitle(QStringLiteral("消息"));
        m_other->setGeometry(40, 40, 320, 200);
        new QLineEdit(m_other.get());
        m_other->show();
    }
    void shutDown() {
        m_other.reset();
        m_bed.shutDown();
    }
    void addRows() const { FormKeysBed::addRows(m_forms); }
    // The rows of the walk over what the forms open: each form at a desktop and a phone size.
    void addLayerRows() const {
        QTest::addColumn<int>("form");
        QTest::addColumn<QSize>("size");
        for (int f = 0; f < m_forms.size(); ++f)
            for (const QSize size : {QSize(1280, 720), QSize(420, 800)})
                QTest::addRow("%s, %dx%d", m_forms[f].name, size.width(), size.height()) << f << size;
    }
    void walkLayersRow() const {
        QFETCH(int, form);
        QFETCH(QSize, size);
        const QStringList faults = walkLayers(m_forms[form], size, m_other.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }
    // The row of the test function running now.
    void walkRow() const {
        QFETCH(int, form);
        QFETCH(int, change);
        const QStringList faults = walk(m_forms[form], changes()[change]);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }

private:
    QList<Form> m_forms;
    RouteFocusBed m_bed;
    std::unique_ptr<QWidget> m_other;
};

}  // namespace FormKeysBed
