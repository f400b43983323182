/*
 * Checks how the app configuration travels between persistent storage, the state container and the
 * applied theme. Cases either fill MoStorage and then read the providers through a new
 * StateContainer, or call the config notifier and look at what was stored, published or applied.
 * The stored values must be in place before the container reads them, and init and cleanup swap
 * the store around each case to keep the cases apart.
 */
#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QWidget>
#include <QtTest/QTest>

#include <optional>

#include "common/mo_storage.h"
#include "provider/config_providers.h"
#include "provider/theme_provider.h"
#include "state/state_container.h"
#include "support/test_env.h"
#include "widgets/kit_theme.h"

class TestAppConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. Storage still open is closed before the
    // store is replaced, and MoStorage::init comes last, once the new store exists.
    void init() {
        MoStorage::closeForTesting();
        m_store.emplace();
        MoStorage::init();
    }
    void cleanup() {
        MoStorage::closeForTesting();
        m_store.reset();
    }

    void storedFontScaleSnapsOnLoad_data() {
        QTest::addColumn<QVariant>("stored");  // invalid: key absent
        QTest::addColumn<double>("loaded");
        QTest::newRow("0.9 tie below 1 goes down") << QVariant(0.9) << 0.8;
        QTest::newRow("1.06 tie at or above 1 goes up") << QVariant(1.06) << 1.12;
        // 1.18 looks like a tie between 1.12 and 1.24, which would go up, but in binary doubles it
        // lies slightly nearer 1.12, so the tie rule does not apply.
        QTest::newRow("1.18 nearer 1.12 in doubles") << QVariant(1.18) << 1.12;
        QTest::newRow("0.5 below range") << QVariant(0.5) << 0.8;
        QTest::newRow("2.0 above range") << QVariant(2.0) << 1.24;
        QTest::newRow("absent") << QVariant() << 1.0;
    }
    void storedFontScaleSnapsOnLoad() {
        QFETCH(QVariant, stored);
        QFETCH(double, loaded);
        // Written through the raw settings key, so an unsnapped value can reach the loader. The
        // row with an invalid QVariant leaves the key unset and expects the default 1.0.
        if (stored.isValid())
            MoStorage::sp().setValue(QStringLiteral("fontScale"), stored);
        StateContainer container;
        QCOMPARE(container.read(ConfigProviders::config).fontScale, loaded);
        QCOMPARE(container.read(ConfigProviders::fontScale), loaded);
    }

    void loadsEveryFieldFromStore() {
        MoStorage::setHasShowGuide();
        MoStorage::setThemeMode(ThemeMode::dark);
        MoStorage::setFontScale(1.12);
        StateContainer container;
        const AppConfigState s = container.read(ConfigProviders::config);
        QVERIFY(s.hadShowGuide);
        QCOMPARE(s.themeMode, ThemeMode::dark);
        QCOMPARE(s.fontScale, 1.12);
        QCOMPARE(s.locale, MoStorage::locale());
    }

    // The stored value and the published one agree, and both are the snapped option.
    void changeFontScaleStoresSnappedValue() {
        StateContainer container;
        QList<double> published;
        container.subscribe(ConfigProviders::fontScale, this, [&](double v) { published << v; });
        container.notifier(ConfigProviders::config).changeFontScale(1.3);
        QCOMPARE(MoStorage::fontScale(), 1.24);
        // 1.3 is above the largest option, so 1.24 is published. The single entry also shows that
        // subscribing does not deliver the current value.
        QCOMPARE(published, QList<double>{1.24});
        container.notifier(ConfigProviders::config).changeFontScale(1.24);
        QCOMPARE(published.size(), 1);  // same value: no second notice
    }

    void guideSeenIsStoredAndPublished() {
        StateContainer container;
        QVERIFY(!container.read(ConfigProviders::hadShowGuide));
        int notices = 0;
        container.subscribe(ConfigProviders::hadShowGuide, this, [&](bool) { ++notices; });
        container.notifier(ConfigProviders::config).setHadShowGuide();
        QVERIFY(MoStorage::hasShowGuide());
        QVERIFY(container.read(ConfigProviders::hadShowGuide));
        QCOMPARE(notices, 1);
    }

    // A mode change reaches the application palette, live widgets and the UI kit at once.
    void themeModeSwitchChangesPalette() {
        StateContainer container;
        // Fixes the starting mode before the theme is installed, so the first colours do not
        // depend on a default.
        container.notifier(ConfigProviders::config).changeDarkMode(ThemeMode::light);
        ThemeProvider::install(container);
        QWidget page;
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF4, 0xF7, 0xF3));
        QCOMPARE(page.palette().color(QPalette::Window), QColor(0xF4, 0xF7, 0xF3));
        QVERIFY(!KitTheme::current().dark);

        container.notifier(ConfigProviders::config).changeDarkMode(ThemeMode::dark);
        QCOMPARE(MoStorage::themeMode(), ThemeMode::dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x0E, 0x14, 0x11));
        // Polls while events are processed, because a live widget may take the new palette
        // slightly later than the application, whose own palette is compared without waiting.
        QTRY_COMPARE(page.palette().color(QPalette::Window), QColor(0x0E, 0x14, 0x11));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(0xF0, 0xF6, 0xF2));
        QVERIFY(KitTheme::current().dark);
        QCOMPARE(KitTheme::current().surface, QColor(0x15, 0x1C, 0x18));
        QCOMPARE(qApp->styleSheet(), ThemeProvider::darkTheme().styleSheet);

        container.notifier(ConfigProviders::config).changeDarkMode(ThemeMode::light);
        QTRY_COMPARE(page.palette().color(QPalette::Window), QColor(0xF4, 0xF7, 0xF3));
        QVERIFY(!KitTheme::current().dark);
    }

private:
    std::optional<TestStore> m_store;
};

QTEST_MAIN(TestAppConfig)
#include "tst_app_config.moc"
