/*
 * Drives a real keyboard widget inside a shown window and checks its layout numbers and what a key
 * press sends out. Each page test builds a window-and-keyboard pair on the stack, then reads sizes
 * and icons from the keys or clicks them and compares the recorded events in order. The mute state
 * lives in a state container that is installed before each test and deleted after it, so keyboards
 * within one test share it and the next test starts from a new one. Sound handlers and the play
 * observer are set through static calls, so they outlast a test unless cleanup empties them.
 */
#include <QDir>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "provider/kit_services.h"
#include "state/holders.h"
#include "util/sound_manager.h"
#include "widgets/custom_numeric_keyboard.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_theme.h"

namespace {

// A window of a given size holding one keyboard as wide as `offered`.
struct Host {
    // The keyboard is created with this widget as its parent, so Qt deletes it together with the
    // window and the raw pointer below needs no delete.
    QWidget window;
    CustomNumericKeyboard *keyboard;
    QStringList events;
    // The key callback captures this, so a Host has to stay where it was built; its QWidget member
    // already rules out copying.
    Host(QSize window_size, int offered, bool compact = false, bool minusEnabled = true, bool floating = false) {
        keyboard = new CustomNumericKeyboard([this](const QString &v) { events << QStringLiteral("key:") + v; },
                                             QStringLiteral("保存"), compact, minusEnabled, floating, false, &window);
        window.resize(window_size);
        window.show();
        // The window has no layout, so the geometry is set by hand: the width is exactly what the
        // test offers, and the height is the keyboard's own hint, asked for once the window has
        // its final size.
        keyboard->setGeometry(0, 0, offered, keyboard->sizeHint().height());
    }
};

}  // namespace

class TstNumericKeyboard : public QObject {
    Q_OBJECT
    StateContainer *m_container = nullptr;

private Q_SLOTS:
    void init() {
        // Runs before each data row too, so a muted row such as "5 muted" leaves the sound on for
        // the row after it.
        m_container = new StateContainer;
        m_container->installAsInstance();
    }
    void cleanup() {
        // The test's Host is already gone here and the handler from keysThenSound refers to it, so
        // the hooks are emptied before another test can trigger them.
        KitHooks::setKeySoundHandlers({}, {});
        SoundManager::setPlayObserverForTesting({});
        delete m_container;
        m_container = nullptr;
    }

    // At 700x500 the compact flag decides between the two narrow presets. At 700x620 and 800x500
    // the flag is set as well, yet the large preset with its 58 pixel keys is expected.
    void presets_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("keyHeight");
        QTest::newRow("1000x700 large") << QSize(1000, 700) << false << int(CustomNumericKeyboard::Preset::large) << 58;
        QTest::newRow("700x500 compact") << QSize(700, 500) << true << int(CustomNumericKeyboard::Preset::narrowCompact) << 48;
        QTest::newRow("700x500 narrow") << QSize(700, 500) << false << int(CustomNumericKeyboard::Preset::narrow) << 58;
        QTest::newRow("700x620 shortest side 600") << QSize(700, 620) << true << int(CustomNumericKeyboard::Preset::large) << 58;
        QTest::newRow("800x500 wide landscape") << QSize(800, 500) << true << int(CustomNumericKeyboard::Preset::large) << 58;
    }
    void presets() {
        QFETCH(QSize, window);
        QFETCH(bool, compact);
        QFETCH(int, preset);
        QFETCH(int, keyHeight);
        // The offered width is 600 in every row, so differing presets can come from the window
        // size and the flag but not from the keyboard's width.
        Host host(window, 600, compact);
        QCOMPARE(int(host.keyboard->preset()), preset);
        QCOMPARE(host.keyboard->key(QStringLiteral("5"))->height(), keyHeight);
        const auto m = CustomNumericKeyboard::metricsFor(host.keyboard->preset());
        // Four key rows, the three gaps between them and the padding above and below; with 58
        // pixel keys the rows alone take 232.
        QCOMPARE(host.keyboard->height(), 4 * m.keyHeight + 3 * m.rowGap + 2 * m.padding);
        // The third argument overrides both size and flag: with it true, each row yields
        // keyboardOnly, even those that are large otherwise.
        QCOMPARE(int(CustomNumericKeyboard::presetFor(window, compact, true)),
                 int(CustomNumericKeyboard::Preset::keyboardOnly));
    }

    // In the large preset the width does not simply scale: 600 gives 105.6, but half of that offer
    // gives 72 rather than 52.8, and double gives 180 rather than 211.2. The narrow preset ignores
    // the offer.
    void sideColumns_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("offered");
        QTest::addColumn<qreal>("side");
        QTest::newRow("large, 600 offered") << QSize(1000, 700) << 600 << 105.6;
        QTest::newRow("large, 300 offered") << QSize(1000, 700) << 300 << 72.0;
        QTest::newRow("large, 1200 offered") << QSize(1300, 700) << 1200 << 180.0;
        QTest::newRow("narrow keeps 68") << QSize(700, 500) << 690 << 68.0;
        QTest::newRow("narrow keeps 68 when small") << QSize(700, 500) << 320 << 68.0;
    }
    void sideColumns() {
        QFETCH(QSize, window);
        QFETCH(int, offered);
        QFETCH(qreal, side);
        Host host(window, offered);
        QCOMPARE(host.keyboard->sideWidth(), side);
        // The columns sit inside the padding; the right one ends at the padding.
        const auto m = CustomNumericKeyboard::metricsFor(host.keyboard->preset());
        QCOMPARE(host.keyboard->key(QStringLiteral("sound"))->x(), m.padding);
        // right() is the last pixel inside the key, so 1 is added to get its outer edge. One pixel
        // of slack absorbs the rounding of fractional columns such as 105.6.
        QVERIFY(std::abs(host.keyboard->key(QStringLiteral("save"))->geometry().right() + 1 - (offered - m.padding)) <= 1);
        // Right column 2 : 3 : 2.
        const int del = host.keyboard->key(QStringLiteral("del"))->height();
        const int next = host.keyboard->key(QStringLiteral("next"))->height();
        // Cross-multiplied to stay in whole pixels: del 40 and next 60 give 0, next 61 gives 2 and
        // still passes, next 62 gives 4 and fails.
        QVERIFY(std::abs(next * 2 - del * 3) <= 3);
    }

    // onKey hears the key first, then the sound is asked for; "-" and the text keys never sound.
    void keysThenSound_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("muted");
        // The complete log expected from one click, so an extra sound or a swapped order fails as
        // well.
        QTest::addColumn<QStringList>("events");
        QTest::newRow("5") << "5" << false << QStringList{"key:5", "sound:5"};
        QTest::newRow("point") << "." << false << QStringList{"key:.", "sound:."};
        QTest::newRow("5 muted") << "5" << true << QStringList{"key:5"};
        QTest::newRow("minus") << "-" << false << QStringList{"key:-"};
        QTest::newRow("delete") << "del" << false << QStringList{"key:del"};
        QTest::newRow("next") << "next" << false << QStringList{"key:next"};
        QTest::newRow("action") << "save" << false << QStringList{"key:save"};
        QTest::newRow("clear") << "clear" << false << QStringList{"key:clear"};
        // The sound manager is asked for "k" and plays nothing for it.
        QTest::newRow("close") << "k" << false << QStringList{"key:k", "sound:k"};
        QTest::newRow("close muted") << "k" << true << QStringList{"key:k"};
    }
    void keysThenSound() {
        QFETCH(QString, key);
        QFETCH(bool, muted);
        QFETCH(QStringList, events);
        Host host(QSize(1000, 700), 600);
        // Sound requests go into the same list as the key callback; with two lists the order
        // between them could not be checked.
        KitHooks::setKeySoundHandlers({}, [&host](const QString &v) { host.events << QStringLiteral("sound:") + v; });
        if (muted) QTest::mouseClick(host.keyboard->key(QStringLiteral("sound")), Qt::LeftButton);
        QVERIFY(host.events.isEmpty());  // the sound key only flips the holder
        QTest::mouseClick(host.keyboard->key(key), Qt::LeftButton);
        QCOMPARE(host.events, events);
    }

    // With the app's services installed a digit reaches the key sounds; "k" plays nothing.
    void digitsReachTheKeySounds() {
        KitServices::install();
        QStringList played;
        SoundManager::setPlayObserverForTesting([&played](const QString &name) { played << name; });
        Host host(QSize(1000, 700), 600);
        QTest::mouseClick(host.keyboard->key(QStringLiteral("7")), Qt::LeftButton);
        QTest::mouseClick(host.keyboard->key(QStringLiteral("k")), Qt::LeftButton);
        QTest::mouseClick(host.keyboard->key(QStringLiteral(".")), Qt::LeftButton);
        // Polls until both names have arrived. "k" was clicked between the two digits, so its
        // absence from the middle shows it was skipped and is not merely late. The point key
        // arrives under the name "point".
        QTRY_COMPARE(played, (QStringList{"7", "point"}));
    }

    // The sound switch is one holder for every keyboard and the icon follows it.
    void soundSwitchIsShared() {
        // Both keyboards exist before the click, so the second one has to follow the change and
        // cannot pass by reading the state when it is built.
        Host a(QSize(1000, 700), 600), b(QSize(1000, 700), 600);
        QCOMPARE(b.keyboard->key(QStringLiteral("sound"))->iconName(), QStringLiteral("home/open_audio_black"));
        QTest::mouseClick(a.keyboard->key(QStringLiteral("sound")), Qt::LeftButton);
        QVERIFY(m_container->read(CustomNumericKeyboard::_isCloseAudio));
        QCOMPARE(b.keyboard->key(QStringLiteral("sound"))->iconName(), QStringLiteral("home/close_audio_black"));
        QCOMPARE(b.keyboard->key(QStringLiteral("k"))->iconName(), QStringLiteral("home/close_keyboard_black"));
        // Switched back from the other keyboard, to show that the change travels both ways.
        QTest::mouseClick(b.keyboard->key(QStringLiteral("sound")), Qt::LeftButton);
        QVERIFY(!m_container->read(CustomNumericKeyboard::_isCloseAudio));
        QCOMPARE(a.keyboard->key(QStringLiteral("sound"))->iconName(), QStringLiteral("home/open_audio_black"));
    }

    void disabledMinusSendsNothing() {
        // The last argument turns the minus key off at construction. The event list is not cleared
        // in between, so the final comparison also proves that the first click left nothing
        // behind.
        Host host(QSize(1000, 700), 600, false, false);
        QTest::mouseClick(host.keyboard->key(QStringLiteral("-")), Qt::LeftButton);
        QVERIFY(host.events.isEmpty());
        host.keyboard->setMinusEnabled(true);
        QTest::mouseClick(host.keyboard->key(QStringLiteral("-")), Qt::LeftButton);
        QCOMPARE(host.events, QStringList{QStringLiteral("key:-")});
    }

    void screenshots() {
        const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("MIROLTA_SHOTS_DIR not set");
        QDir().mkpath(dir);
        // The theme is set before each Host is built. Two themes and two window sizes give four
        // files, told apart by tone and window width.
        for (bool dark : {false, true}) {
            KitTheme::setDark(dark);
            for (auto [size, offered, compact] : {std::tuple{QSize(1000, 700), 640, false}, std::tuple{QSize(700, 500), 400, true}}) {
                Host host(size, offered, compact, false, true);
                host.window.setStyleSheet(dark ? QStringLiteral("background:#101512") : QStringLiteral("background:#F3F5F4"));
                // Lets the event loop run for layout and style changes before the picture is
                // taken.
                QTest::qWait(30);
                QVERIFY(host.keyboard->grab().save(QStringLiteral("%1/keyboard_%2_%3.png")
                                                       .arg(dir, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                       .arg(size.width())));
            }
        }
        KitTheme::setDark(false);
    }
};

// Supplies main() with an application object and runs the test slots; the moc include below is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TstNumericKeyboard)
#include "tst_numeric_keyboard.moc"
