/*
 * Checks the kit's shared controls against literal expected values: theme colours, button sizes
 * and disabled looks, key and mouse presses, the app bar, the window classes and a width-capped
 * body. Tests that depend on layout, focus or painting first show their widgets in a window and
 * wait for it, while plain lookups are called directly. A `_data` slot feeds its rows to the slot
 * of the same name, often with sizes one pixel to either side of a breakpoint. The theme and the
 * pop handler outlive a test, so they are put back after each one; the callback test keeps its
 * state in statics and sets them afresh for each row.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QImage>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_meta_chip.h"
#include "pages/parts/entity_primary_button.h"
#include "widgets/entity_palette.h"
#include "support/widget_helpers.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/my_app_bar.h"
#include "widgets/tap_area.h"
#include "widgets/time_selector_panel.h"
#include "widgets/text_field_item.h"
#include "widgets/capped_width_body.h"

namespace {

// What a callback that replaces itself can still see once the control dropped the stored copy.
// Kept outside the closure: after the replacement the closure's own captures may be gone.
struct Reentry {
    // Hands a callback to the control under test. Each row points it at its own control, and the
    // running callback calls it again to replace itself.
    static inline std::function<void(std::function<void()>)> install;
    // Watches the token the first callback carries. Being weak, it keeps nothing alive, so it
    // expires as soon as the last copy of that callback is destroyed.
    static inline std::weak_ptr<int> watch;
    static inline int calls = 0;
    // Noted from inside the callback just after the replacement, the only moment that tells
    // whether the running copy outlived the stored one.
    static inline bool closureAlive = false;
};

}  // namespace

// Each slot stands alone and may run by itself or in any order, since none relies on widgets or
// settings left by another.
class TstKitControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this after each test and after each data row, also when a check failed and the
    // slot returned early, so tests needn't undo their own theme changes.
    void cleanup() {
        KitTheme::setDark(false);
        // The handlers set below capture locals of their test by reference, so one left in place
        // would point at variables that are gone.
        KitHooks::setMaybePopHandler({});
    }

    void paletteFollowsBrightness() {
        KitTheme::setDark(false);
        EntityThemePalette light = entityPalette();
        QCOMPARE(light.softBackground, QColor(0xF7, 0xFA, 0xF8));
        QCOMPARE(light.strongText, QColor(0x20, 0x35, 0x2B));
        QCOMPARE(light.shadow, QColor(0x28, 0x46, 0x3A));
        // Compared with the running scheme instead of a literal: the palette has to pass this
        // colour through, not hold its own.
        QCOMPARE(light.surface, KitTheme::current().surface);
        KitTheme::setDark(true);
        // Asked for again after the switch, because `light` is a value taken earlier and doesn't
        // change with the theme.
        EntityThemePalette dark = entityPalette();
        QCOMPARE(dark.softBackground, QColor(0x1C, 0x26, 0x21));
        QCOMPARE(dark.headerBackground, QColor(0x22, 0x30, 0x29));
        QCOMPARE(dark.mutedText, QColor(0x9A, 0xA9, 0xA2));
        QVERIFY(entityIsDark());
    }

    // Enter on a focused button presses it unless the button opts out.
    void enterPressesFocusedButton_data() {
        QTest::addColumn<int>("clickOnEnter");  // -1: left as it comes
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        const int byDefault = -1;
        QTest::newRow("return, by default") << byDefault << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // The keypad's Enter arrives with KeypadModifier set, so a button that accepted only an
        // event with no modifiers at all would miss it.
        QTest::newRow("keypad enter") << byDefault << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("ctrl+return goes on") << byDefault << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("switched on") << 1 << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("opted out") << 0 << int(Qt::Key_Return) << int(Qt::NoModifier) << 0;
    }
    void enterPressesFocusedButton() {
        QFETCH(int, clickOnEnter);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        int pressed = 0;
        StyledButton button(
            QStringLiteral("确定"), [](const QWidget *) { return EntityControlStyles::dialogConfirm(); },
            [&pressed] { ++pressed; });
        // The -1 rows skip the setter altogether, so they test the button's built-in default and
        // not a value passed in.
        if (clickOnEnter >= 0)
            button.setClickOnEnter(clickOnEnter == 1);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The key goes straight to the button, which is why an exposed window is enough here and
        // an active one isn't waited for.
        QTest::keyClick(&button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed, presses);
    }

    void outlineFallsBackToOnBackground() {
        KitColorScheme s = KitTheme::lightScheme();
        // With the optional outline emptied, the palette has to take another colour. onBackground
        // gets an unusual value so that a match can't come from the stock scheme.
        s.outline.reset();
        s.onBackground = QColor(0x12, 0x34, 0x56);
        KitTheme::setCurrent(s);
        QCOMPARE(entityPalette().outline, QColor(0x12, 0x34, 0x56));
    }

    void tintedBackgroundDefaults() {
        const QColor c(0x2E, 0x7D, 0x57);
        KitTheme::setDark(true);
        // Only lightAlpha given: the dark default 0.24 applies.
        QCOMPARE(qRound(entityTintedBackground(nullptr, c, 0.24, 0.3).alphaF() * 100), 24);
        // Alpha is compared as a rounded percentage because QColor stores it as an integer, so
        // 0.24 doesn't come back exactly.
        QCOMPARE(qRound(entityTintedBackground(nullptr, c).alphaF() * 100), 24);
        KitTheme::setDark(false);
        QCOMPARE(qRound(entityTintedBackground(nullptr, c).alphaF() * 100), 12);
        // rgb() leaves the alpha out, so this checks that tinting changes only the opacity and
        // keeps the colour's channels.
        QCOMPARE(entityTintedBackground(nullptr, c).rgb(), c.rgb());
    }

    void formSectionHeader_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("showHeader");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("subtitleShown");
        QTest::newRow("title and subtitle") << "基本信息" << "说明" << true << true << true;
        QTest::newRow("title only") << "基本信息" << "" << true << true << false;
        // A subtitle depends on its title: with no title it stays away even though the header is
        // switched on and the text is given.
        QTest::newRow("empty title hides subtitle too") << "" << "说明" << true << false << false;
        QTest::newRow("header switched off") << "基本信息" << "说明" << false << false << false;
    }
    void formSectionHeader() {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, showHeader);
        QFETCH(bool, titleShown);
        QFETCH(bool, subtitleShown);
        auto *child = new QLineEdit;
        EntityFormSection section(title, subtitle, {child}, false, showHeader);
        // The labels are looked up by object name, and a null result means that the section made
        // no such label, not merely that it is hidden.
        QCOMPARE(section.findChild<KitText *>(QStringLiteral("sectionTitle")) != nullptr, titleShown);
        QCOMPARE(section.findChild<KitText *>(QStringLiteral("sectionSubtitle")) != nullptr, subtitleShown);
        // The field sits two levels down, inside a holder that belongs to the section. That
        // parentage also makes the section delete it, so the test doesn't.
        QCOMPARE(child->parentWidget()->parentWidget(), &section);
    }

    // A card of labelled fields has one side inset: the header and the button line up with the
    // fields' own.
    void formSectionSharesTheFieldInset() {
        auto *field = new TextFieldItem(QStringLiteral("货品名称"), true, QStringLiteral("请输入货品名称"));
        auto *save = new EntityPrimaryButton(QStringLiteral("保存货品"));
        EntityFormSection section(QStringLiteral("基础信息"), QStringLiteral("说明"), {field, save});
        section.resize(520, section.sizeHint().height());
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        // The field, the title and the button sit at different depths, so their own x() values
        // can't be compared; each is mapped into the section's coordinates first.
        const int fieldX = field->lineEdit()->mapTo(&section, QPoint(0, 0)).x();
        const auto *title = section.findChild<KitText *>(QStringLiteral("sectionTitle"));
        QCOMPARE(title->mapTo(&section, QPoint(0, 0)).x(), fieldX);
        QCOMPARE(save->mapTo(&section, QPoint(0, 0)).x(), fieldX);
        // Maps the point at x = width, one past the last pixel, for both widgets, so equal results
        // mean equal right edges.
        QCOMPARE(save->mapTo(&section, QPoint(save->width(), 0)).x(),
                 field->lineEdit()->mapTo(&section, QPoint(field->lineEdit()->width(), 0)).x());
    }

    void metaChipDefaults() {
        KitTheme::setDark(true);
        // The same chip is asked under both themes without being rebuilt, so its colours must be
        // worked out when asked for. In dark the background is the foreground at 20%; in light it
        // is a fixed colour.
        EntityMetaChip onlyFg(QStringLiteral("常用"), QColor(0xB8, 0x6B, 0x2D));
        QCOMPARE(onlyFg.backgroundColor().rgb(), QColor(0xB8, 0x6B, 0x2D).rgb());
        QCOMPARE(qRound(onlyFg.backgroundColor().alphaF() * 100), 20);
        KitTheme::setDark(false);
        QCOMPARE(onlyFg.backgroundColor(), QColor(0xEA, 0xF2, 0xEC));
        EntityMetaChip plain(QStringLiteral("常用"));
        QCOMPARE(plain.foregroundColor(), QColor(0x31, 0x52, 0x42));
    }

    // The compact rule: a window narrower than 420 is compact.
    void compactRule_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("primaryHeight");
        QTest::addColumn<int>("radius");
        // The column is a qreal, so the rows write 14.0 and not 14: QtTest insists that the
        // streamed type matches the column's.
        QTest::addColumn<qreal>("font");
        QTest::addColumn<int>("secondaryHeight");
        QTest::newRow("419") << 419 << 44 << 12 << 14.0 << 40;
        QTest::newRow("420") << 420 << 50 << 16 << 15.0 << 44;
        QTest::newRow("1280") << 1280 << 50 << 16 << 15.0 << 44;
    }
    void compactRule() {
        QFETCH(int, width);
        QFETCH(int, primaryHeight);
        QFETCH(int, radius);
        QFETCH(qreal, font);
        QFETCH(int, secondaryHeight);
        auto *button = new EntityPrimaryButton(QStringLiteral("保存"), [] {});
        auto *secondary = new EntitySecondaryButton(QStringLiteral("取消"), [] {});
        QScopedPointer<QWidget> win(windowOf(QSize(width, 700), button));
        win->layout()->addWidget(secondary);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        // Read only once the window is up, because the style depends on the width of the window
        // the button ends up in.
        const ButtonStyle s = button->button()->currentStyle();
        QCOMPARE(s.minHeight, primaryHeight);
        QCOMPARE(s.radius, radius);
        QCOMPARE(s.fontPx, font);
        QCOMPARE(button->button()->height(), primaryHeight);
        // The button spans the whole window, 419 pixels in the first row, so nothing insets it.
        QCOMPARE(button->button()->width(), width);
        QCOMPARE(secondary->height(), secondaryHeight);
    }

    void buttonsSwitchSizeWhenTheWindowCrosses420() {
        auto *button = new EntityDestructiveButton(QStringLiteral("立即注销账号"), [] {});
        QScopedPointer<QWidget> win(windowOf(QSize(600, 700), button));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        QCOMPARE(button->height(), 50);
        win->resize(400, 700);
        // Polled instead of compared at once, since the new height may come only after the event
        // loop has handled the resize and the relayout.
        QTRY_COMPARE(button->height(), 44);
    }

    void disabledLooks() {
        KitTheme::setDark(false);
        QWidget host;
        host.resize(600, 600);
        const QColor primary = KitTheme::current().primary;
        // Built without a callback, which alone is what disables it.
        EntityPrimaryButton noCallback(QStringLiteral("保存"));
        QVERIFY(!noCallback.button()->isEnabled());
        QCOMPARE(qRound(noCallback.button()->paintedBackground().alphaF() * 100), 22);
        QCOMPARE(noCallback.button()->paintedBackground().rgb(), primary.rgb());
        KitTheme::setDark(true);
        // The same button after the theme switch: its fill goes from 22% to 28% of the primary
        // colour, so the look isn't fixed at construction.
        QCOMPARE(qRound(noCallback.button()->paintedBackground().alphaF() * 100), 28);

        // Still in the dark theme set above. Here only the fill fades, to 45%, while the text
        // stays solid white.
        EntityDestructiveButton destructive(QStringLiteral("立即注销账号"), {});
        QVERIFY(!destructive.isEnabled());
        QCOMPARE(destructive.paintedBackground().rgb(), QColor(0xC7, 0x51, 0x46).rgb());
        QCOMPARE(qRound(destructive.paintedBackground().alphaF() * 100), 45);
        QCOMPARE(destructive.paintedForeground(), QColor(Qt::white));

        // This button fades its text instead, to white at 65%.
        MyButton my(QStringLiteral("确定"), MyButton::Options{}, {});
        QCOMPARE(my.paintedForeground().rgb(), QColor(Qt::white).rgb());
        QCOMPARE(qRound(my.paintedForeground().alphaF() * 100), 65);
    }

    // A control calls its callback through a copy: the owner may hand it a new callback from
    // inside the call (a state publish that re-sets the owner's controls), and the closure that
    // runs must live until it returns.
    void callbackMayReplaceItself_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("time filter chip, click") << "time" << false;
        QTest::newRow("time filter chip, Space") << "time" << true;
        QTest::newRow("button, click") << "button" << false;
        QTest::newRow("button, Space") << "button" << true;
        QTest::newRow("tap area, click") << "tap" << false;
        QTest::newRow("tap area, Space") << "tap" << true;
    }
    // Gives the control a callback that holds a token, presses once, and lets the callback replace
    // itself while it runs. The token shows how long that callback lives: it must still exist
    // right after the replacement and be gone once the press is over.
    void callbackMayReplaceItself() {
        QFETCH(QString, control);
        QFETCH(bool, byKey);
        QWidget win;
        auto *lay = new QVBoxLayout(&win);
        QWidget *target = nullptr;
        if (control == "time") {
            auto *panel = new TimeSelectorPanel({.initialType = TimeFilterType::year});
            lay->addWidget(panel);
            // The panel takes its callback as part of its parameters, so replacing it means
            // setting them all again. The wrapper copies `cb`, and with it the token, into the
            // panel.
            Reentry::install = [panel](std::function<void()> cb) {
                panel->setParams({.onChanged = [cb](TimeFilterType, qint64, qint64) { cb(); },
                                  .initialType = TimeFilterType::year});
            };
            // The panel starts on year, so pressing month asks for a real change of kind.
            target = panel->kindButton(TimeFilterType::month);
        } else if (control == "button") {
            // Starts without a callback and so disabled; it can be pressed only once install has
            // given it one.
            auto *button = new EntityPrimaryButton(QStringLiteral("保存"));
            lay->addWidget(button);
            Reentry::install = [button](std::function<void()> cb) { button->button()->setOnPressed(std::move(cb)); };
            target = button->button();
        } else {
            auto *area = new TapArea;
            // A bare area has no content to give it a size, so it gets a fixed one for the click
            // to land in.
            area->setFixedSize(120, 40);
            lay->addWidget(area);
            Reentry::install = [area](std::function<void()> cb) { area->setOnTap(std::move(cb)); };
            target = area;
        }
        win.resize(420, 200);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));

        // Statics keep their values from row to row, so an earlier row's success could otherwise
        // hide a failure here.
        Reentry::calls = 0;
        Reentry::closureAlive = false;
        auto token = std::make_shared<int>(1);
        Reentry::watch = token;
        // The order inside matters: the control's stored copy is replaced first, and only then is
        // the token looked at. A token still alive at that point is held by the copy being run.
        Reentry::install([token] {
            ++Reentry::calls;
            Reentry::install([] {});
            Reentry::closureAlive = !Reentry::watch.expired();
        });
        // Drops the test's own hold on the token. With it kept, the token would look alive
        // whatever the control did, and the last check could never pass.
        token.reset();
        if (byKey) {
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Space);
        } else {
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        }
        // Cleared before the checks, because a failing one returns at once and would leave a
        // pointer to this row's control in the static.
        Reentry::install = {};
        QCOMPARE(Reentry::calls, 1);
        QVERIFY(Reentry::closureAlive);
        // Once the press is over the control holds just the empty replacement, so no copy of the
        // first callback may remain.
        QVERIFY(Reentry::watch.expired());
    }

    void pressingRunsTheCallbackOnlyWhenEnabled() {
        int presses = 0;
        EntityPrimaryButton enabled(QStringLiteral("保存"), [&] { ++presses; });
        enabled.resize(300, 50);
        enabled.show();
        QTest::mouseClick(enabled.button(), Qt::LeftButton);
        QCOMPARE(presses, 1);
        // Calling an empty std::function throws, so the click has to be stopped before it gets
        // that far.
        EntityDestructiveButton disabled(QStringLiteral("立即注销账号"), {});
        disabled.resize(300, 50);
        disabled.show();
        QTest::mouseClick(&disabled, Qt::LeftButton);  // nothing to run, nothing happens
        QCOMPARE(presses, 1);
    }

    // A button shows the window's focus ring when the keyboard brought the focus, not after a click.
    void focusRingOnlyForKeyboardFocus() {
        QWidget win;
        auto *lay = new QVBoxLayout(&win);
        auto *first = new MyButton(QStringLiteral("确定"), MyButton::Options{}, [] {});
        auto *second = new MyButton(QStringLiteral("取消"), MyButton::Options{}, [] {});
        lay->addWidget(first);
        lay->addWidget(second);
        win.resize(300, 200);
        LayerStack::of(&win);  // the window's ring comes with its layer stack
        win.show();
        win.activateWindow();
        // A widget reports focus only while its window is the active one, so being exposed isn't
        // enough for the hasFocus() checks below.
        QVERIFY(QTest::qWaitForWindowActive(&win));
        // The button and the ring's room round it.
        const auto around = [&win](QWidget *w) {
            // Grabbed from the window and not from the button, because the ring lies outside the
            // button's own rectangle.
            return win.grab(QRect(w->mapTo(&win, QPoint(0, 0)), w->size()).adjusted(-6, -6, 6, 6)).toImage();
        };
        // Both reference pictures are taken before any click or key, and the later ones are
        // compared with them pixel by pixel.
        const QImage firstPlain = around(first);
        const QImage secondPlain = around(second);
        // The pointer leaves after each click, so only the focus could change the picture.
        const auto clickAndLeave = [](QWidget *w) {
            QTest::mouseClick(w, Qt::LeftButton);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w, &leave);
        };
        clickAndLeave(first);
        QVERIFY(first->hasFocus());
        QCOMPARE(around(first), firstPlain);
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(around(second) != secondPlain);
        // The second button already has the focus from Tab, so this click moves no focus; the ring
        // must still go, on account of the click itself.
        clickAndLeave(second);
        QVERIFY(second->hasFocus());
        QCOMPARE(around(second), secondPlain);
    }

    // App bar classes by window size.
    void appBarClasses_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("buttonHeight");
        QTest::addColumn<qreal>("actionFont");
        // The short side is 500 here as in the next row. Being wider than tall is what gives this
        // one the lower bar.
        QTest::newRow("900x500 landscape phone") << QSize(900, 500) << 44 << 34 << 12.0;
        QTest::newRow("500x900 phone") << QSize(500, 900) << 52 << 38 << 13.0;
        QTest::newRow("1280x800 larger screen") << QSize(1280, 800) << 58 << 40 << 13.0;
        QTest::newRow("600x600 larger screen") << QSize(600, 600) << 58 << 40 << 13.0;
        // One pixel narrower than the row above: a short side of 599 is still a phone, while 600
        // is a larger screen.
        QTest::newRow("599x600 phone") << QSize(599, 600) << 52 << 38 << 13.0;
    }
    void appBarClasses() {
        QFETCH(QSize, window);
        QFETCH(int, height);
        QFETCH(int, buttonHeight);
        QFETCH(qreal, actionFont);
        // One action is given so that actionButtons().first() below has a button to return.
        auto *bar = new MyAppBar(QStringLiteral("买家管理"), {}, {{QStringLiteral("新增"), [] {}}});
        QScopedPointer<QWidget> win(windowOf(window, bar));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        QCOMPARE(bar->preferredHeight(), height);
        QCOMPARE(bar->height(), height);
        QCOMPARE(bar->backButton()->height(), buttonHeight);
        QCOMPARE(bar->metrics().actionFont, actionFont);
        QCOMPARE(bar->actionButtons().first()->height(), buttonHeight);
    }

    void appBarWithoutWindowCountsAsPhone() {
        MyAppBar bar(QStringLiteral("标题"));
        // 52 is the phone height from the table above; an unset size has to fall into that class
        // too.
        QCOMPARE(bar.preferredHeight(), 52);
        QCOMPARE(MyAppBar::deviceClassFor(QSize()), MyAppBar::DeviceClass::Phone);
    }

    void appBarFollowsWindowResize() {
        auto *bar = new MyAppBar(QStringLiteral("标题"));
        QScopedPointer<QWidget> win(windowOf(QSize(1280, 800), bar));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        QCOMPARE(bar->height(), 58);
        // Goes from a larger screen to a landscape phone, so the bar drops from 58 to 44 without
        // being rebuilt.
        win->resize(900, 500);
        QTRY_COMPARE(bar->height(), 44);
    }

    void actionPaddingOnPhone() {
        QCOMPARE(MyAppBar::metricsFor(MyAppBar::DeviceClass::Phone, 1).actionPadding, 12);
        QCOMPARE(MyAppBar::metricsFor(MyAppBar::DeviceClass::Phone, 2).actionPadding, 9);
        QCOMPARE(MyAppBar::metricsFor(MyAppBar::DeviceClass::LargerScreen, 1).actionPadding, 14);
    }

    void centredTitleStaysCentredWithoutActions() {
        auto *bar = new MyAppBar(QStringLiteral("副标题"), QStringLiteral("分享预览"));
        QScopedPointer<QWidget> win(windowOf(QSize(1280, 800), bar));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.data()));
        const QRect t = bar->titleRect();
        // The back button stands on one side with no action on the other, so the title must be
        // centred on the bar and not on the space left over. One pixel is allowed for integer
        // rounding: a title 100 wide starting at 590 has its centre at 639, while 1280 / 2 is 640.
        QVERIFY(std::abs(t.center().x() - bar->width() / 2) <= 1);
    }

    void backDropsFocusThenAsksToPop() {
        auto *bar = new MyAppBar(QStringLiteral("标题"));
        auto *edit = new QLineEdit;
        QScopedPointer<QWidget> win(windowOf(QSize(500, 900), bar));
        win->layout()->addWidget(edit);
        win->show();
        QVERIFY(QTest::qWaitForWindowActive(win.data()));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        // Starts as true, so the test also fails if the handler is never called.
        bool focusWhenPopped = true;
        QWidget *popContext = nullptr;
        KitHooks::setMaybePopHandler([&](QWidget *ctx) {
            popContext = ctx;
            // Sampled inside the handler, because the order is what counts: by the time the page
            // is asked to close, the field must have lost the focus already.
            focusWhenPopped = edit->hasFocus();
        });
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        QCOMPARE(popContext, bar);
        QVERIFY(!focusWhenPopped);
        QCOMPARE(bar->backButton()->accessibleName(), QStringLiteral("Back"));
    }

    // A focused app-bar button answers Enter as the kit's other buttons do; a modified Enter is
    // not a press.
    void appBarButtonsPressOnEnter_data() {
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("action, Return") << false << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("action, keypad Enter") << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("action, Ctrl+Return") << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("back, Return") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    }
    void appBarButtonsPressOnEnter() {
        QFETCH(bool, back);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, pressed);
        int presses = 0;
        // Back reports through this handler and the action through its own callback. Both raise
        // the same counter, so a key that set off both, or one of them twice, would show up as 2.
        KitHooks::setMaybePopHandler([&presses](QWidget *) { ++presses; });
        auto *bar = new MyAppBar(QStringLiteral("买家管理"), {}, {{QStringLiteral("新增"), [&presses] { ++presses; }}});
        QScopedPointer<QWidget> win(windowOf(QSize(1280, 800), bar));
        win->show();
        QVERIFY(QTest::qWaitForWindowActive(win.data()));
        QAbstractButton *button = back ? bar->backButton() : bar->actionButtons().first();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(presses, pressed ? 1 : 0);
    }

    void darkBarBackgroundTakesLightForeground() {
        MyAppBar darkBar(QStringLiteral("标题"), {}, {}, QColor(0x1F, 0x4D, 0x38));
        QVERIFY(darkBar.usesLightForeground());
        MyAppBar plain(QStringLiteral("标题"));
        // fromRgba reads the number as alpha, red, green, blue, so this is an opaque F7FAF8, the
        // same colour as the light palette's soft background.
        QCOMPARE(plain.resolvedBackground(), QColor::fromRgba(0xFFF7FAF8));
        QVERIFY(!plain.usesLightForeground());
    }

    // The window classes at their breakpoints: every layout switch of the app goes through them.
    void windowClasses_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("extraWide");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("landscapePhone");
        QTest::newRow("phone 375x812") << QSize(375, 812) << false << false << false << true << false;
        // One pixel short on both sides. A landscape phone isn't counted as a phone as well: the
        // two flags are never both true in these rows.
        QTest::newRow("759 wide, short side 599") << QSize(759, 599) << false << false << false << false << true;
        QTest::newRow("760 wide, short side 600") << QSize(760, 600) << true << false << true << false << false;
        // A tablet that isn't wide: the tablet rule goes by the short side, 600 here, and the wide
        // rule by the width alone.
        QTest::newRow("portrait tablet 600x900") << QSize(600, 900) << false << false << true << false << false;
        QTest::newRow("1179 wide") << QSize(1179, 800) << true << false << true << false << false;
        QTest::newRow("1180 wide") << QSize(1180, 800) << true << true << true << false << false;
        // A size that isn't set yet counts as a phone, so layouts start from the narrow form.
        QTest::newRow("empty") << QSize() << false << false << false << true << false;
    }
    void windowClasses() {
        QFETCH(QSize, window);
        QFETCH(bool, wide);
        QFETCH(bool, extraWide);
        QFETCH(bool, tablet);
        QFETCH(bool, phone);
        QFETCH(bool, landscapePhone);
        QCOMPARE(KitMetrics::isWide(window.width()), wide);
        QCOMPARE(KitMetrics::isExtraWide(window.width()), extraWide);
        QCOMPARE(KitMetrics::isTabletSize(window), tablet);
        QCOMPARE(KitMetrics::isPhone(window), phone);
        QCOMPARE(KitMetrics::isLandscapePhone(window), landscapePhone);
        QWidget host;
        // An unset QSize is -1 by -1 and no use for a widget, so the host gets a stand-by size and
        // the widget overload is left out for that row.
        host.resize(window.isValid() ? window : QSize(1, 1));
        if (window.isValid()) QCOMPARE(KitMetrics::isWide(&host), wide);
    }

    // A block that shows up inside a capped body makes the body taller at once: the layout above
    // asks it again instead of keeping the height it had.
    void cappedBodyFollowsItsContent() {
        auto *column = new QWidget;
        auto *col = new QVBoxLayout(column);
        // Without margins the column is exactly as tall as its visible blocks, which the check for
        // 40 below relies on.
        col->setContentsMargins(0, 0, 0, 0);
        auto *first = new QWidget;
        first->setFixedHeight(40);
        auto *later = new QWidget;
        later->setFixedHeight(300);
        // A hidden widget takes no room in a layout, so the body starts at the first block's 40
        // pixels.
        later->hide();
        col->addWidget(first);
        col->addWidget(later);
        auto *body = new CappedWidthBody(column, 500);
        std::unique_ptr<QWidget> window(windowOf(QSize(800, 900), body));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(body->height(), 40);
        later->show();
        // The two blocks make 40 + 300 = 340, and the layout's default spacing comes on top, hence
        // at least and not exactly.
        QTRY_VERIFY(body->height() >= 340);
        // The window is 800 wide, so the column would be wider than 500 if the cap didn't hold.
        QCOMPARE(column->width(), 500);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstKitControls)
#include "tst_kit_controls.moc"
