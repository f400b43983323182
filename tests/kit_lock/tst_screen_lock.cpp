/*
 * Exercises the lock-code rules and the full-page code pad that a navigator shows for unlocking or
 * for creating a code. The rule tests call static functions on plain text; the page tests build a
 * window with one base page, request a lock page, then tap or type digits and watch the entry
 * count, dots, heading and navigator depth. A request returns a task that becomes ready once its
 * page is gone, or at once when there is nothing to unlock. Digits entered while a wrong code is
 * still shaking are dropped, so a test has to wait for the clear before it tries again.
 */
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "routers/navigator.h"
#include "widgets/app_screen_lock.h"
#include "widgets/overlay_host.h"
#include "widgets/kit_theme.h"
#include "widgets/passcode_screen.h"
#include "support/test_hooks.h"

namespace {

// Builds the digest form a stored code may have: MD5 over the UTF-8 digits as 32 hex characters.
// toHex() gives lower case, hence toUpper(); one data row lowers it again to show that case does
// not matter.
QString md5Upper(const QString &code) {
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Md5).toHex()).toUpper();
}

// A window whose navigator holds one page with a text field, as the home shell would.
struct Shell {
    QWidget window;
    Navigator *nav;
    QLineEdit *edit;
    explicit Shell(QSize size) {
        auto *lay = new QVBoxLayout(&window);
        // Without margins the navigator is as wide as the window, which the size test relies on
        // when it compares 759 with 760.
        lay->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        lay->addWidget(nav);
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *title = new QLabel(QStringLiteral("首页 · 今日欠款 ¥1280"));
        QFont f = title->font();
        f.setPixelSize(28);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("color:#2E7D57"));
        col->addWidget(title);
        edit = new QLineEdit;
        col->addWidget(edit);
        col->addStretch(1);
        page->setStyleSheet(QStringLiteral("background:#F3F7F4"));
        // The base page makes the depth 1, so a lock page on top makes it 2; the depth checks
        // below count from here.
        nav->push(page, RouteOptions{QStringLiteral("/"), {}, RouteTransition::None, true});
        window.resize(size);
        window.show();
        // The result of the wait that follows is dropped, so a platform that never activates the
        // window does not stop the test. The focus checks ask the window for its own focus widget,
        // which does not depend on activation.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    // Null whenever the top page is something else, and screen() passes that null on. A test that
    // closes or covers the lock page must fetch its pointer beforehand.
    ScreenLockRoute *route() const { return qobject_cast<ScreenLockRoute *>(nav->topPage()); }
    PasscodeScreen *screen() const { return route() ? route()->screen() : nullptr; }
};

// Looks up one pad key per character and clicks them in order, so pass digits only; use the key
// names directly for the others.
void enter(PasscodeScreen *screen, const QString &digits) {
    for (QChar d : digits) QTest::mouseClick(screen->key(QString(d)), Qt::LeftButton);
}

// qInstallMessageHandler() takes a plain function pointer, which cannot capture anything, so the
// collected lines and the earlier handler live at file scope.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
void capture(QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
    g_lines << msg;
    // Hands the line on so that it still reaches the normal test output.
    if (g_previous) g_previous(type, ctx, msg);
}

}  // namespace

class TstScreenLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasLock");
        // Six only for a stored six-digit code; the digest rows expect four, since a digest does
        // not tell how long the code was.
        QTest::addColumn<int>("slots");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain four digits") << "1234" << true << 4 << "1234" << true;
        QTest::newRow("same digits, other order") << "1234" << true << 4 << "4321" << false;
        // The spaces belong to the stored text and not to the code: trimmed, it has six
        // characters, which gives six slots and matches the bare digits.
        QTest::newRow("six digits with spaces") << "  135790 " << true << 6 << "135790" << true;
        QTest::newRow("six digits, one wrong") << "  135790 " << true << 6 << "135791" << false;
        QTest::newRow("upper-case digest") << md5Upper("2580") << true << 4 << "2580" << true;
        QTest::newRow("digest, wrong code") << md5Upper("2580") << true << 4 << "2581" << false;
        // The leading zeros count: the code has to be digested as the text 0007, because the
        // number 7 would give another digest.
        QTest::newRow("lower-case digest") << md5Upper("0007").toLower() << true << 4 << "0007" << true;
        // Still counts as a lock because the text is not blank. It falls back to four slots, and
        // its first four digits are not accepted as the code.
        QTest::newRow("seven digits: not a code") << "1234567" << true << 4 << "1234" << false;
        QTest::newRow("empty") << "" << false << 4 << "1234" << false;
        // After trimming, both sides are empty and equal, yet this must not count as a match; a
        // blank store means there is no lock.
        QTest::newRow("only spaces") << "   " << false << 4 << "" << false;
        QTest::newRow("absent") << QString() << false << 4 << "0000" << false;
        QTest::newRow("nothing entered") << "1234" << true << 4 << "" << false;
    }
    void rules() {
        QFETCH(QString, stored);
        QFETCH(bool, hasLock);
        QFETCH(int, slots);
        QFETCH(QString, entered);
        QFETCH(bool, matches);
        QCOMPARE(AppScreenLock::hasLockPassword(stored), hasLock);
        QCOMPARE(AppScreenLock::inputDigitsFor(stored), slots);
        QCOMPARE(AppScreenLock::matchesLockPassword(entered, stored), matches);
    }

    void validCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("4") << "0000" << true;
        // Space and tab around the code are dropped before the length is judged, whereas the inner
        // space further down makes the text invalid.
        QTest::newRow("6 trimmed") << " 123456\t" << true;
        QTest::newRow("3") << "123" << false;
        QTest::newRow("7") << "1234567" << false;
        QTest::newRow("letters") << "12a4" << false;
        // QChar::isDigit() is true for these characters, so a check built on it would let them in;
        // the expected answer is no.
        QTest::newRow("full-width digits") << QStringLiteral("１２３４") << false;
        QTest::newRow("inner space") << "12 34" << false;
    }
    void validCode() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(AppScreenLock::isValidLockPassword(text), valid);
    }

    // Wrong codes shake and clear after 300 ms, any number of times; the right one closes the page.
    void unlockRetriesUntilCorrect() {
        Shell shell(QSize(900, 700));
        // The spaces around the stored code must not add slots: the checks below expect 6, not 8.
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral(" 135790 "));
        PasscodeScreen *screen = shell.screen();
        QVERIFY(screen);
        QCOMPARE(screen->heading(), QStringLiteral("请输入锁屏密码"));
        QCOMPARE(screen->digitCount(), 6);
        QCOMPARE(screen->dots()->count(), 6);
        // Repeats to show that wrong codes do not add up to a lockout: after each round the entry
        // is empty again and the task is still open.
        for (int attempt = 0; attempt < 4; ++attempt) {
            // Differs from the right code in the last digit only. No confirm key is pressed; the
            // sixth digit triggers the comparison.
            enter(screen, QStringLiteral("135791"));
            QVERIFY(screen->isShaking());
            QCOMPARE(screen->dots()->filled(), 6);
            enter(screen, QStringLiteral("1"));  // ignored until the entry is cleared
            QCOMPARE(screen->enteredCount(), 6);
            // The clear comes from a timer, so this polls; the constant is an upper limit and not
            // a fixed delay.
            QTRY_COMPARE_WITH_TIMEOUT(screen->enteredCount(), 0, kPatientWaitMs);
            QCOMPARE(screen->dots()->filled(), 0);
            QVERIFY(!task.isReady());
        }
        enter(screen, QStringLiteral("135790"));
        // The page has left the navigator as soon as the last digit is in, while the task is
        // polled because it may become ready a little later.
        QCOMPARE(shell.nav->depth(), 1);
        QTRY_VERIFY(task.isReady());
    }

    void deleteRemovesTheLastDigit() {
        Shell shell(QSize(900, 700));
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        PasscodeScreen *screen = shell.screen();
        QVERIFY(!screen->key(QStringLiteral("del"))->isEnabled());
        // 129 minus its last digit is 12, and 34 then completes 1234. If the delete did nothing,
        // the fourth digit would make 1293 and the page would stay.
        enter(screen, QStringLiteral("129"));
        QTest::mouseClick(screen->key(QStringLiteral("del")), Qt::LeftButton);
        enter(screen, QStringLiteral("34"));
        QCOMPARE(shell.nav->depth(), 1);
    }

    void unlockWithCallbackLeavesClosingToIt() {
        Shell shell(QSize(900, 700));
        int unlocked = 0;
        // With a callback the right code runs it and leaves the page up, so the depth stays 2. It
        // is the pop below that completes the task.
        auto task = AppScreenLock::showUnlock(shell.nav, md5Upper("2580"), [&] { ++unlocked; });
        PasscodeScreen *screen = shell.screen();
        QCOMPARE(screen->digitCount(), 4);
        enter(screen, QStringLiteral("2580"));
        QCOMPARE(unlocked, 1);
        QCOMPARE(shell.nav->depth(), 2);
        QCOMPARE(screen->enteredCount(), 0);  // ready for another try if the caller's work failed
        shell.nav->pop();
        QTRY_VERIFY(task.isReady());
    }

    void noLockShowsNothing() {
        Shell shell(QSize(900, 700));
        // Blank stored text means no lock, so the task is ready on return and no page is pushed; a
        // caller can wait on it without checking first.
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("   "));
        QVERIFY(task.isReady());
        QCOMPARE(shell.nav->depth(), 1);
    }

    // The unlock page refuses back (Escape, the navigator's back action); the create page allows it.
    void backIsRefusedOnlyWhenUnlocking() {
        Shell shell(QSize(900, 700));
        auto unlock = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        // The route takes the focus itself when shown, which is why the key events in these tests
        // are sent to it.
        QCOMPARE(shell.window.focusWidget(), shell.route());
        QTest::keyClick(shell.route(), Qt::Key_Escape);
        // False means that the navigator's back action was refused; the depth check then covers
        // Escape and this call together.
        QVERIFY(!shell.nav->maybePop());
        QCOMPARE(shell.nav->depth(), 2);
        QVERIFY(!unlock.isReady());
        enter(shell.screen(), QStringLiteral("1234"));
        QTRY_VERIFY(unlock.isReady());

        // The callback does nothing because no code is entered here; the page is left by Escape
        // alone, which also completes the task.
        auto create = AppScreenLock::showCreate(shell.nav, [](const QString &) {});
        QCOMPARE(shell.nav->depth(), 2);
        QTest::keyClick(shell.route(), Qt::Key_Escape);
        QCOMPARE(shell.nav->depth(), 1);
        QTRY_VERIFY(create.isReady());
    }

    // The unlock page covers the dialogs: open ones and ones presented meanwhile are hidden and
    // keep no focus; after the correct code they show again, the top one with its focus.
    void unlockCoversDialogs() {
        Shell shell(QSize(900, 700));
        // Dialogs are layers of this host and not navigator pages, so they do not show in the
        // depth and have to be checked through their own visibility.
        OverlayHost *host = OverlayHost::of(&shell.window);
        auto *dialogField = new QLineEdit;
        dialogField->setObjectName(QStringLiteral("dialogField"));
        OverlayLayer *open = host->showDialog(dialogField);
        QTRY_COMPARE(shell.window.focusWidget(), dialogField);
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        QVERIFY(open->isHidden());
        QCOMPARE(shell.window.focusWidget(), shell.route());
        // A line edit despite its name, so that any digit typed into it by mistake would show up
        // in its text.
        auto *laterButton = new QLineEdit;
        OverlayLayer *later = host->showDialog(laterButton);
        QVERIFY(later->isHidden());
        // Gives a focus request that the new dialog may have queued time to arrive before checking
        // that the route still has the focus.
        QTest::qWait(20);
        QCOMPARE(shell.window.focusWidget(), shell.route());
        // Two digits typed here and two tapped further down form a single entry, 1234, so both
        // ways of input must feed the same state.
        QTest::keyClicks(shell.route(), QStringLiteral("12"));
        QVERIFY(dialogField->text().isEmpty());
        QVERIFY(laterButton->text().isEmpty());
        enter(shell.screen(), QStringLiteral("34"));
        QTRY_VERIFY(task.isReady());
        QVERIFY(open->isVisible());
        QVERIFY(later->isVisible());
        // The dialog opened last is on top and gets the focus; closing it hands the focus to the
        // one beneath.
        QTRY_COMPARE(shell.window.focusWidget(), laterButton);
        later->close();
        QTRY_COMPARE(shell.window.focusWidget(), dialogField);
        open->close();
    }

    // The keyboard works the pad: digits of the main row and the keypad enter the code,
    // Backspace deletes the last one; Tab stays on the page and nothing reaches the page below.
    void typedKeysWorkThePad() {
        Shell shell(QSize(900, 700));
        // Puts the focus into the page below first, so the lock page has to take it away and a
        // leaking key would appear in this field.
        shell.edit->setFocus();
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        QCOMPARE(shell.window.focusWidget(), shell.route());
        QTest::keyClicks(shell.route(), QStringLiteral("12"));
        QCOMPARE(shell.screen()->enteredCount(), 2);
        QCOMPARE(shell.screen()->dots()->filled(), 2);
        QTest::keyClick(shell.route(), Qt::Key_Backspace);
        QCOMPARE(shell.screen()->enteredCount(), 1);
        QTest::keyClick(shell.route(), Qt::Key_Tab);
        QCOMPARE(shell.window.focusWidget(), shell.route());
        // Keys that are neither digits nor Backspace must leave the entry as it is; the count is
        // still 1 afterwards.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A})
            QTest::keyClick(shell.route(), key);
        QTest::keyClick(shell.route(), Qt::Key_2, Qt::ControlModifier);  // a shortcut, not a digit
        QCOMPARE(shell.screen()->enteredCount(), 1);
        // Sent to whatever holds the focus now, so a focus change caused by the earlier keys would
        // show up as a wrong count.
        QTest::keyClick(shell.window.focusWidget(), Qt::Key_2, Qt::KeypadModifier);
        QTest::keyClick(shell.window.focusWidget(), Qt::Key_3, Qt::KeypadModifier);
        // One digit was left after Backspace, and 2 and 3 make three; the 4 below completes 1234
        // and closes the page.
        QCOMPARE(shell.screen()->enteredCount(), 3);
        QCOMPARE(shell.edit->text(), QString());
        QTest::keyClick(shell.window.focusWidget(), Qt::Key_4);
        QTRY_VERIFY(task.isReady());
        QCOMPARE(shell.nav->depth(), 1);
        QCOMPARE(shell.edit->text(), QString());
    }

    // A wrong code typed shakes and clears as a tapped one does; the create page takes both
    // entries from the keyboard.
    void keyboardCreatesAndRetries() {
        Shell shell(QSize(900, 700));
        QStringList confirmed;
        auto task = AppScreenLock::showCreate(shell.nav, [&](const QString &code) { confirmed << code; });
        QTest::keyClicks(shell.route(), QStringLiteral("2468"));
        QCOMPARE(shell.screen()->heading(), QStringLiteral("请再次确认密码"));
        QTest::keyClicks(shell.route(), QStringLiteral("2469"));
        QVERIFY(shell.screen()->isShaking());
        QTest::keyClick(shell.route(), Qt::Key_1);  // ignored until the entry is cleared
        QCOMPARE(shell.screen()->enteredCount(), 4);
        // The heading of the first step shows that the remembered first entry is dropped too, so
        // the code has to be typed twice again.
        QTRY_COMPARE_WITH_TIMEOUT(shell.screen()->heading(), QStringLiteral("设置锁屏密码"), kPatientWaitMs);
        QTest::keyClicks(shell.route(), QStringLiteral("2468"));
        QTest::keyClicks(shell.route(), QStringLiteral("2468"));
        // Exactly one report: neither the first entry nor the mismatched pair may reach the
        // callback.
        QCOMPARE(confirmed, QStringList{QStringLiteral("2468")});
    }

    void createConfirmsOnlyAMatchingSecondEntry() {
        Shell shell(QSize(900, 700));
        QStringList confirmed;
        auto task = AppScreenLock::showCreate(shell.nav, [&](const QString &code) { confirmed << code; });
        PasscodeScreen *screen = shell.screen();
        QCOMPARE(screen->heading(), QStringLiteral("设置锁屏密码"));
        QCOMPARE(screen->digitCount(), 4);
        enter(screen, QStringLiteral("1234"));
        QCOMPARE(screen->heading(), QStringLiteral("请再次确认密码"));
        QVERIFY(confirmed.isEmpty());
        // The same digits as the first entry in another order, so the comparison has to respect
        // positions.
        enter(screen, QStringLiteral("1243"));
        QVERIFY(screen->isShaking());
        QVERIFY(confirmed.isEmpty());
        // After the shake the flow starts over from the first entry.
        QTRY_COMPARE_WITH_TIMEOUT(screen->heading(), QStringLiteral("设置锁屏密码"), kPatientWaitMs);
        // A different code from the first round, so a leftover 1234 would make this pair fail.
        enter(screen, QStringLiteral("5678"));
        enter(screen, QStringLiteral("5678"));
        QCOMPARE(confirmed, QStringList{QStringLiteral("5678")});
        QCOMPARE(shell.nav->depth(), 2);  // the caller closes it once stored

        QTest::mouseClick(screen->key(QStringLiteral("cancel")), Qt::LeftButton);
        QCOMPARE(shell.nav->depth(), 1);
        QTRY_VERIFY(task.isReady());
    }

    void unlockHasNoCancelKey() {
        Shell shell(QSize(900, 700));
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        // key() gives null for a key that the pad does not have; only the create page offers this
        // one.
        QCOMPARE(shell.screen()->key(QStringLiteral("cancel")), nullptr);
    }

    // The two widths sit on either side of the limit: from 760 on, the pad counts as a tablet and
    // gets smaller keys and text.
    void sizesFollowTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("key");
        QTest::addColumn<qreal>("label");
        QTest::addColumn<qreal>("heading");
        QTest::newRow("759") << 759 << 62 << 30.0 << 18.0;
        QTest::newRow("760") << 760 << 54 << 24.0 << 16.0;
    }
    void sizesFollowTheWindow() {
        QFETCH(int, width);
        QFETCH(int, key);
        QFETCH(qreal, label);
        QFETCH(qreal, heading);
        // The height is the same in both rows, which leaves the width as the only thing that can
        // change the sizes.
        Shell shell(QSize(width, 800));
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        PasscodeScreen *screen = shell.screen();
        QCOMPARE(TestHooks<AppScreenLock>::_isTablet(shell.nav), width >= 760);
        QCOMPARE(screen->key(QStringLiteral("5"))->diameter(), key);
        QCOMPARE(screen->key(QStringLiteral("5"))->labelPx(), label);
        QCOMPARE(screen->key(QStringLiteral("del"))->diameter(), key);
        QCOMPARE(screen->key(QStringLiteral("5"))->width(), key);
        QCOMPARE(screen->headingPixelSize(), heading);
    }

    // The route slides in from below and ends covering the navigator; it lets the page below show.
    void slidesUpOverThePageBelow() {
        Shell shell(QSize(900, 700));
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        ScreenLockRoute *route = shell.route();
        // Read straight after the request, while the slide has hardly begun, so the screen must
        // still be below its final place.
        QVERIFY(route->screen()->y() > 0);
        QTRY_COMPARE(route->progress(), 1.0);
        QCOMPARE(route->screen()->geometry(), shell.nav->rect());
        // The page below stays visible even when it is fully covered; the navigator must not hide
        // it.
        QVERIFY(shell.nav->pageAt(0)->isVisible());
    }

    void slidesDownWhileCovered() {
        Shell shell(QSize(900, 700));
        auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("1234"));
        // Kept in a variable because route() returns null as soon as another page is on top.
        ScreenLockRoute *route = shell.route();
        QTRY_COMPARE(route->progress(), 1.0);
        shell.nav->push(new QWidget, RouteOptions{QStringLiteral("/other"), {}, RouteTransition::None, true});
        QTRY_COMPARE(route->progress(), 0.0);
        // At progress 0 the screen is moved down by a fixed share of the route's height, rounded
        // because widget positions are whole pixels.
        QCOMPARE(route->screen()->y(), qRound(ScreenLockRoute::kSlideHeights * route->height()));
        shell.nav->pop();
        QTRY_COMPARE(route->progress(), 1.0);
        QCOMPARE(route->screen()->y(), 0);
        // Popping the other page must also give the focus back, or typed digits would no longer
        // reach the pad.
        QCOMPARE(shell.window.focusWidget(), route);
    }

    // No log line carries the lock code, whatever is entered.
    void lockCodeIsNeverLogged() {
        g_lines.clear();
        g_previous = qInstallMessageHandler(capture);
        {
            // The inner block destroys the shell while the capture is still on, so messages from
            // tearing it down are checked as well.
            Shell shell(QSize(900, 700));
            auto task = AppScreenLock::showUnlock(shell.nav, QStringLiteral("864209"));
            enter(shell.screen(), QStringLiteral("864208"));
            // Waits past the clear delay, since the right code would otherwise be dropped as input
            // during the shake.
            QTest::qWait(PasscodeScreen::kClearDelayMs + 50);
            enter(shell.screen(), QStringLiteral("864209"));
            auto create = AppScreenLock::showCreate(shell.nav, [](const QString &) {});
            // Eight digits in a row are both entries of the create flow, 9731 and its
            // confirmation.
            enter(shell.screen(), QStringLiteral("97319731"));
        }
        // Put back before the checks, because a failing QVERIFY2 returns from the function and
        // would leave the capture installed.
        qInstallMessageHandler(g_previous);
        for (const QString &line : std::as_const(g_lines)) {
            // The first five digits are common to the right and the wrong code, so one search
            // covers both.
            QVERIFY2(!line.contains(QStringLiteral("86420")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("9731")), qPrintable(line));
        }
    }

    // Pictures for review; runs only when MIROLTA_SHOTS_DIR names a folder.
    void screenshots() {
        const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("MIROLTA_SHOTS_DIR not set");
        QDir().mkpath(dir);
        for (bool dark : {false, true}) {
            KitTheme::setDark(dark);
            // One width above the tablet limit of 760 and one below it, so both key sizes are
            // pictured.
            for (QSize size : {QSize(1100, 760), QSize(420, 820)}) {
                Shell shell(size);
                auto task = AppScreenLock::showCreate(shell.nav, [](const QString &) {});
                // Half an entry, so the picture shows filled and empty dots together.
                enter(shell.screen(), QStringLiteral("12"));
                QTRY_COMPARE(shell.route()->progress(), 1.0);
                const QString name = QStringLiteral("%1/lock_create_%2_%3.png")
                                         .arg(dir, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(size.width());
                QVERIFY(shell.window.grab().save(name));
            }
        }
        KitTheme::setDark(false);
    }
};

QTEST_MAIN(TstScreenLock)
#include "tst_screen_lock.moc"
