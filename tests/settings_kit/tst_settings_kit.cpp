/*
 * Builds settings widgets, drives them with synthetic clicks and keys, and compares what their
 * accessors report. QtTest calls init() and cleanup() around each test function, and around each
 * data row of one, so every run gets a fresh window and column. Tests that need focus or input
 * pass a heap widget through show(); tests that just read state build theirs on the stack, with no
 * window. Expected results come from counters and lists filled by callbacks, or from a text
 * controller.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "settings/settings_input_field.h"
#include "support/test_fixture.h"
#include "widgets/entity_palette.h"
#include "widgets/text_controller.h"

// The settings kit's rows, tiles and cards: which parts react, what counts as empty and what a
// control leaves out.
class TestSettingsKit : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    QVBoxLayout *m_column = nullptr;

    // Pass a widget made with new: the layout reparents it to the window, which deletes it in
    // cleanup(). The same pointer comes back with its own type, so a test can create, show and
    // keep a row in one expression.
    template <class W>
    W *show(W *w) {
        m_column->addWidget(w);
        m_window->show();
        // QVERIFY can't be used here, because on failure it returns without a value and this
        // function must return w. A timeout therefore leaves a warning and the test goes on.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("the window was not exposed");
        // A widget gets real keyboard focus from setFocus() just while its window is the active
        // one.
        QApplication::setActiveWindow(m_window.get());
        return w;
    }
    static void tapAt(QWidget *w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }

private Q_SLOTS:
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 400);
        m_column = new QVBoxLayout(m_window.get());
    }
    // Deletes the layout and the shown widgets too; m_column dangles until the next init().
    void cleanup() { m_window.reset(); }

    void linkRow_data() {
        QTest::addColumn<bool>("withTap");
        QTest::newRow("with a tap action") << true;
        QTest::newRow("without: looks disabled") << false;
    }
    void linkRow() {
        QFETCH(bool, withTap);
        int taps = 0;
        // The value is three spaces, which must count as no value at all.
        auto *row = show(new SettingItem({.title = QStringLiteral("主题模式"),
                                          .onTap = withTap ? std::function<void()>([&] { ++taps; }) : std::function<void()>(),
                                          .value = QStringLiteral("   "),
                                          .icon = LineIcon::Kind::darkMode}));
        QCOMPARE(row->value(), QString());
        QCOMPARE(row->isActive(), withTap);
        QCOMPARE(row->titleColor(), withTap ? entityPalette(row).strongText : entityPalette(row).mutedText);
        QCOMPARE(row->focusPolicy() == Qt::NoFocus, !withTap);
        // The click lands 10 pixels from the right edge, far from the title, so the whole row has
        // to react. With Return and Space that makes 3 taps, or 0 without an action.
        tapAt(row, QPoint(row->width() - 10, row->height() / 2));
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(taps, withTap ? 3 : 0);
    }

    void switchRowReactsOnlyToItsSwitch() {
        QList<bool> asked;
        auto *row = show(new SettingItem({.title = QStringLiteral("开启抹零结清"),
                                          .value = QStringLiteral("便于处理尾数和快速结算"),
                                          .isSwitch = true,
                                          .switchValue = true,
                                          .onSwitchChanged = [&](bool on) { asked << on; }}));
        QVERIFY(row->isActive());
        QCOMPARE(row->focusPolicy(), Qt::NoFocus);
        tapAt(row, QPoint(60, row->height() / 2));
        QVERIFY(asked.isEmpty());
        SettingsSwitch *sw = row->switchControl();
        tapAt(sw, sw->rect().center());
        sw->setFocus();
        QTest::keyClick(sw, Qt::Key_Space);
        // Both requests are false because the switch stays at true until told otherwise, so each
        // one asks for the opposite of true. A switch that flipped itself would give false, then
        // true.
        QCOMPARE(asked, (QList<bool>{false, false}));
        // It shows what it is given, not what was asked for.
        QVERIFY(sw->value());
        row->setSwitchValue(false);
        QVERIFY(!sw->value());
        // The subtitle takes room under the title.
        auto *plain = new SettingItem({.title = QStringLiteral("开启抹零结清"), .isSwitch = true});
        // Both heights are taken at the same width, so the subtitle makes the difference. The
        // plain row has no parent and is deleted by hand.
        QVERIFY(row->heightForWidth(400) > plain->heightForWidth(400));
        delete plain;
    }

    void infoTileText_data() {
        QTest::addColumn<QString>("value");
        // QFETCH must name exactly this type. An empty optional means no placeholder was given,
        // which selects the "Not set" text for a blank value.
        QTest::addColumn<std::optional<QString>>("placeholder");
        QTest::addColumn<QString>("shown");
        QTest::newRow("value") << "13800001234" << std::optional<QString>() << "13800001234";
        QTest::newRow("spaces, placeholder") << "  " << std::optional<QString>(QStringLiteral("未绑定")) << "未绑定";
        QTest::newRow("spaces, no placeholder") << "  " << std::optional<QString>() << "Not set";
    }
    void infoTileText() {
        QFETCH(QString, value);
        QFETCH(std::optional<QString>, placeholder);
        QFETCH(QString, shown);
        SettingsInfoTile tile({.label = QStringLiteral("手机号"), .value = value, .placeholder = placeholder,
                               .accentColor = QColor(0x2E7D57)});
        QCOMPARE(tile.displayedText(), shown);
        QCOMPARE(tile.focusPolicy(), Qt::NoFocus);
    }

    void emptyPartsAreLeftOut() {
        SettingsSectionTitle noSubtitle(QStringLiteral("账号"), QString());
        // An empty subtitle gives a null pointer, not an empty label, so callers must check before
        // using it.
        QCOMPARE(noSubtitle.subtitleText(), nullptr);
        SettingsSectionTitle withSubtitle(QStringLiteral("账号"), QStringLiteral("注销等账号相关操作"));
        QVERIFY(withSubtitle.subtitleText());
        SettingsHeroCard noBadge(QStringLiteral("推荐人"), QStringLiteral("说明"), QString(), LineIcon::Kind::personAdd,
                                 QColor(0x275D89));
        QCOMPARE(noBadge.badgeChip(), nullptr);
        SettingsHeroCard badge(QStringLiteral("推荐人"), QStringLiteral("说明"), QStringLiteral("已绑定"),
                               LineIcon::Kind::personAdd, QColor(0x275D89));
        QCOMPARE(badge.badgeChip()->text(), QStringLiteral("已绑定"));
    }

    void chipBackground() {
        const QColor blue(0x27, 0x5D, 0x89);
        SettingsValueChip tinted(QStringLiteral("浅色"), blue);
        // The expected colour comes from the same helper and the same widget, so the check holds
        // whatever palette is active. A background passed as third argument is used unchanged.
        QCOMPARE(tinted.backgroundColor(), entityTintedBackground(&tinted, blue, 0.2, 0.12));
        SettingsValueChip given(QStringLiteral("账号安全"), blue, QColor(0xEAF3FB));
        QCOMPARE(given.backgroundColor(), QColor(0xEAF3FB));
    }

    void inputFieldSharesItsController() {
        TextController text(QStringLiteral("138"));
        auto *field = show(new SettingsInputField(&text, {.label = QStringLiteral("手机号"), .hint = QStringLiteral("请输入手机号"),
                                                          .icon = LineIcon::Kind::phone, .obscureText = true}));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("138"));
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("00"));
        // Typing goes in at the end, so "138" and "00" make "13800". Password mode hides the
        // characters on screen, while the controller gets the real text.
        QCOMPARE(text.text(), QStringLiteral("13800"));
        text.setText(QStringLiteral("1"));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestSettingsKit)
#include "tst_settings_kit.moc"
