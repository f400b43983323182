// What the reach audit (support/reach_audit.h) holds out of reach: a control that an ancestor or
// the window cuts, unless a scroll area it lies in brings it whole into view; a form's main action
// below the fold from 900x500 up; what is hidden, or under a dialog, left out.
#include <QtTest/QTest>

#include <QFrame>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <optional>

#include "pages/parts/entity_primary_button.h"
#include "support/reach_audit.h"
#include "widgets/layer_stack.h"

namespace {

using Fixture = std::function<void(QWidget *window)>;

// The parent owns the button, and `at` is in the parent's coordinates, while the expected texts
// give positions in the window's: (10, 64) in a panel at (20, 20) is reported as 30,84.
QPushButton *button(const QString &text, const QRect &at, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setGeometry(at);
    return b;
}

// A scroll area over the whole window, without frame or sideways bar, its inside `height` high.
QWidget *scrolling(QWidget *window, int height, int bottomGap = 0) {
    // The area fills the window down to `bottomGap`. With no frame its view is as high as the area
    // itself, so the pixel counts expected below follow straight from the window's height.
    auto *area = new QScrollArea(window);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setGeometry(0, 0, window->width(), window->height() - bottomGap);
    auto *inside = new QWidget;
    // The inside is 40 px narrower than the window, which leaves room for the vertical bar.
    // QScrollArea keeps this size because `widgetResizable` is off by default, so `height` alone
    // sets how far the area scrolls.
    inside->resize(window->width() - 40, height);
    area->setWidget(inside);
    return inside;
}

// A form: fields down a scrolling column 800 high, its primary button among them at `y` or,
// pinned (no `y`), under the column.
void form(QWidget *window, std::optional<int> y) {
    // The test is whether `y` is given, not its value, so a `y` of 0 would still put the button in
    // the column. Without it the area stops 64 px short of the window's bottom.
    QWidget *inside = scrolling(window, 800, y ? 0 : 64);
    // The last field starts at 16 + 64 * 6 = 400 and ends at 448, so a button placed at 476 or 736
    // overlaps none of them.
    for (int i = 0; i < 7; ++i)
        button(QStringLiteral("字段%1").arg(i), QRect(16, 16 + 64 * i, 400, 48), inside);
    auto *save = new EntityPrimaryButton(QStringLiteral("保存"), [] {}, y ? inside : window);
    // Pinned in a window 500 high, the button spans 444 to 492: below the area, which ends at 436,
    // and inside the window.
    save->setGeometry(16, y.value_or(window->height() - 56), 400, 48);
}

// A page of the window's layer stack, a button across its bottom edge.
void pageOfWindow(QWidget *window) {
    auto *page = new QWidget(window);
    // The object name shows up in the expected text as `QWidget#page`, so the two must change
    // together.
    page->setObjectName(QStringLiteral("page"));
    page->setGeometry(window->rect());
    button(QStringLiteral("删除"), QRect(20, window->height() - 20, 90, 40), page);
    LayerStack::of(window)->open(page, LayerStack::Kind::Page);
}

// Windows to audit, by name. The rows of `judgement_data` refer to these keys as plain text, so a
// key renamed here must be renamed there too. The map is built once, on the first call.
const QMap<QString, Fixture> &fixtures() {
    static const QMap<QString, Fixture> all{
        {QStringLiteral("cut by its parent"),
         [](QWidget *window) {
             auto *panel = new QWidget(window);
             panel->setObjectName(QStringLiteral("panel"));
             panel->setGeometry(20, 20, 300, 100);
             // The button ends at 64 + 40 = 104 in a panel 100 high, so 4 px are cut.
             button(QStringLiteral("确定"), QRect(10, 64, 120, 40), panel);
         }},
        {QStringLiteral("in a scroll area, below its view"),
         [](QWidget *window) { button(QStringLiteral("确定"), QRect(16, 900, 120, 40), scrolling(window, 1000)); }},
        {QStringLiteral("in a scroll area, past the end of its inside"),
         [](QWidget *window) { button(QStringLiteral("确定"), QRect(16, 980, 120, 40), scrolling(window, 1000)); }},
        {QStringLiteral("in a scroll area, taller than its view"),
         [](QWidget *window) {
             // At 480 high the calendar is 780 tall and ends at 820 of 2000. No scroll position
             // shows it whole, yet scrolling reaches every part of it.
             auto *calendar = new QWidget(scrolling(window, 2000));
             calendar->setGeometry(16, 40, 700, window->height() + 300);
             // A bare QWidget takes no focus by default; this policy lets it take focus by Tab and
             // by click, as a control would.
             calendar->setFocusPolicy(Qt::StrongFocus);
             calendar->setAccessibleName(QStringLiteral("日历"));
         }},
        {QStringLiteral("a key outside the window"),
         [](QWidget *window) { button(QStringLiteral("0"), QRect(20, window->height() + 8, 90, 40), window); }},
        {QStringLiteral("a key across the window's edge"),
         [](QWidget *window) { button(QStringLiteral("+"), QRect(20, window->height() - 36, 90, 40), window); }},
        {QStringLiteral("hidden"),
         [](QWidget *window) { button(QStringLiteral("0"), QRect(20, window->height() + 8, 90, 40), window)->hide(); }},
        {QStringLiteral("form, main action at the end"), [](QWidget *window) { form(window, 736); }},
        {QStringLiteral("form, main action half in view"), [](QWidget *window) { form(window, 476); }},
        {QStringLiteral("form, main action pinned"), [](QWidget *window) { form(window, std::nullopt); }},
        {QStringLiteral("under a dialog"),
         [](QWidget *window) {
             // The page and its cut button are the same as in "a page without a dialog", so only
             // the dialog opened after it can account for a different result.
             pageOfWindow(window);
             auto *dialog = new QWidget(window);
             dialog->setGeometry(200, 100, 400, 200);
             button(QStringLiteral("确定"), QRect(20, 140, 360, 40), dialog);
             LayerStack::of(window)->open(dialog, LayerStack::Kind::Dialog);
         }},
        {QStringLiteral("a page without a dialog"), pageOfWindow},
    };
    return all;
}

}  // namespace

class TstReachAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void judgement_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QStringList>("faults");
        // `low` sits exactly on the size from which a main action must be in view without
        // scrolling; `lower` is beneath it in both directions.
        const QSize low(900, 500), lower(800, 480);
        QTest::newRow("a button cut by its parent")
            << QStringLiteral("cut by its parent") << low
            << QStringList{QStringLiteral("QPushButton '确定' at 30,84 120x40: cut by QWidget#panel at bottom by 4 px")};
        // The button ends at 940 of 1000, so a scroll can show it whole even though it starts 400
        // px below the view.
        QTest::newRow("a button a scroll brings into view") << QStringLiteral("in a scroll area, below its view") << low
                                                           << QStringList{};
        // Here the button ends at 1020 of 1000. The scroll range stops at the inside's end, so the
        // last 20 px stay cut at any position.
        QTest::newRow("a button past the end of what its scroll area scrolls")
            << QStringLiteral("in a scroll area, past the end of its inside") << lower
            << QStringList{QStringLiteral("QPushButton '确定' at 16,980 120x40: cut by QWidget at bottom by 20 px")};
        QTest::newRow("a calendar taller than its scroll area's view, scrolled through a part at a time")
            << QStringLiteral("in a scroll area, taller than its view") << lower << QStringList{};
        QTest::newRow("a key outside the window")
            << QStringLiteral("a key outside the window") << lower
            << QStringList{QStringLiteral("QPushButton '0' at 20,488 90x40: outside the window, 8 px below its bottom")};
        QTest::newRow("a key across the window's edge")
            << QStringLiteral("a key across the window's edge") << low
            << QStringList{QStringLiteral("QPushButton '+' at 20,464 90x40: cut by the window at bottom by 4 px")};
        // The rectangle is that of the key outside the window; only `hide()` differs, and it
        // removes the fault.
        QTest::newRow("a hidden key") << QStringLiteral("hidden") << lower << QStringList{};
        // The view is 500 high and the button starts at 736, hence 236 px. It ends at 784 of 800,
        // so scrolling could reach it: the fault comes from the main action rule alone.
        QTest::newRow("a main action below the fold at 900x500")
            << QStringLiteral("form, main action at the end") << low
            << QStringList{QStringLiteral(
                   "StyledButton '保存' at 16,736 400x48: main action below the fold: outside QScrollArea, 236 px below its bottom")};
        // The button spans 476 to 524 against a view of 500, so half of its 48 px is cut.
        QTest::newRow("a main action half in view at 900x500")
            << QStringLiteral("form, main action half in view") << low
            << QStringList{QStringLiteral(
                   "StyledButton '保存' at 16,476 400x48: main action below the fold: cut by QScrollArea at bottom by 24 px")};
        // The same form as in the 900x500 row, but in the smaller window reaching the button by
        // scrolling is enough.
        QTest::newRow("a main action a scroll brings into view at 800x480")
            << QStringLiteral("form, main action at the end") << lower << QStringList{};
        QTest::newRow("a main action pinned under the scrolling fields at 900x500")
            << QStringLiteral("form, main action pinned") << low << QStringList{};
        QTest::newRow("a page's button under a dialog") << QStringLiteral("under a dialog") << low << QStringList{};
        QTest::newRow("the same button with no dialog over its page")
            << QStringLiteral("a page without a dialog") << low
            << QStringList{QStringLiteral("QPushButton '删除' at 20,480 90x40: cut by QWidget#page at bottom by 20 px")};
    }
    void judgement() {
        QFETCH(QString, fixture);
        QFETCH(QSize, window);
        QFETCH(QStringList, faults);
        QWidget w;
        // The size comes before the fixture, which reads the window's width and height to place
        // its widgets.
        w.resize(window);
        // The fixture runs before `show()`, since Qt does not show children added to a parent that
        // is already visible. A name missing from the map would yield an empty function, and
        // calling that throws.
        fixtures().value(fixture)(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The whole list is compared, so an extra fault, such as one for a form's field, fails the
        // row just as a missing one does.
        QCOMPARE(ReachAudit::reachFaults(&w), faults);
    }
};

QTEST_MAIN(TstReachAudit)
#include "tst_reach_audit.moc"
