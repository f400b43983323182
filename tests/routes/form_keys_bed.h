#pragma once

// What is typed stays where it was typed: a form opened by its route, the keys put on each of its
// fields in turn, and the window walked across a layout threshold and back (or the theme, or the
// font size). The focus stays on that field, whole in sight; a text field keeps its caret and
// selection, no field's text changes, and the next key lands in that field.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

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
inline QStringList walk(const Form &fm, const Change &ch) {
    using namespace detail;
    TestEnv env({.store = true, .api = false});
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setHasShownBuyerAddSaleGuide();
    MoStorage::setHasShownTapCardDetailHint();
    MoStorage::setHasShownTapTableRowDetailHint();
    Navigator *nav = nullptr;
    std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, ch.start, false, nav);
    if (!window)
        return {QStringLiteral("the window never became active")};
    BookInfo book = renderBook();
    if (fm.customAmounts) {
        book.add_name_1 = QStringLiteral("运费");
        book.sub_name_1 = QStringLiteral("损耗");
    }
    signInAs(*env.container, renderUser(fm.userType, 1), book);
    const QString path = QString::fromUtf8(fm.path);
    NavigatorUtils::push(nav, path, {.arguments = fm.arguments.isValid() ? fm.arguments : RouteSamples::argumentsOf(path)});
    QStringList faults;
    const auto done = [&] {
        settleLayers(window.get());
        window.reset();
        NavigatorProvider::instance().attach(nullptr);
        TextScale::set(1.0);
        return faults;
    };
    if (nav->depth() != 2)
        return done() << QStringLiteral("no page opened");
    RouteFocusBed::settle(nav);
    if (fm.reach) {
        fm.reach(nav->topPage());
        RouteFocusBed::settle(nav);
    }
    QWidget *page = nav->topPage();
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

// The table of a test program: its forms, each with each change, one row each.
class Table {
public:
    explicit Table(QList<Form> forms) : m_forms(std::move(forms)) {}

    void startUp() { m_bed.startUp(); }
    void shutDown() { m_bed.shutDown(); }
    void addRows() const { FormKeysBed::addRows(m_forms); }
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
};

}  // namespace FormKeysBed
