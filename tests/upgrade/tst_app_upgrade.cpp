/*
 * Tests the path from a release reply to the upgrade prompt: version comparison, reading the reply
 * into AppUpgradeInfo, opening the download page, and the checker that shows or withholds the
 * dialog. The data-driven cases at the top call the value code directly, while the later ones
 * build a real window, answer the app_upgrade/windows request through FakeApi and then look at the
 * overlay's top layer. Opened addresses and toasts are captured in members, so no browser starts.
 * Those members and the storage are renewed around every case, and a reply has to be registered
 * before the checker is created.
 */
#include <QtTest/QTest>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

#include "common/build_settings.h"
#include "common/mo_storage.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "upgrade/app_upgrade_checker.h"
#include "upgrade/app_upgrade_dialog.h"
#include "upgrade/app_upgrade_info.h"
#include "util/toast.h"
#include "util/version_utils.h"
#include "widgets/entity_control_styles.h"
#include "widgets/overlay_host.h"

namespace {

// Collects toast texts in the order they were shown, so a case can check both how many appeared
// and their wording.
struct ToastRecorder : ToastPresenter {
    QStringList texts;
    void show(const QString &text) override { texts << text; }
};

// Builds the release object from text. The force argument goes in without quotes, so the caller
// chooses the JSON type: 1 gives a number, while "1" with its own quotes gives a string.
JsonValue release(const QString &version, const QString &force, const QString &url = QStringLiteral("https://dl.example.com/setup.exe")) {
    return JsonValue::parse(QStringLiteral("{\"current_version\":\"%1\",\"upgrade_log\":\"修复若干问题\",\"is_force_upgrade\":%2,"
                                           "\"download_url\":\"%3\",\"store_url\":\"https://s\"}")
                                .arg(version, force, url));
}

// Returns null both when no layer is open and when the top layer holds some other widget, which
// lets callers poll it until the dialog appears.
AppUpgradeDialog *openDialog(QWidget *window) {
    OverlayLayer *layer = OverlayHost::of(window)->topLayer();
    return layer ? qobject_cast<AppUpgradeDialog *>(layer->content()) : nullptr;
}

}  // namespace

// Qt Test runs all cases on one object, so members keep their values from case to case unless
// init() resets them.
class TestAppUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { waitTask(VersionUtils::initVersionInfo()); }

    void init() {
        // The store has to exist before MoStorage::init(), and cleanup() goes the other way round:
        // storage is closed first, then the store is destroyed.
        m_store.emplace();
        MoStorage::init();
        m_opened.clear();
        m_openResult = true;
        // The opener reads m_openResult at the time of the call, so a case can still switch it to
        // false after init() and make every open attempt fail.
        AppUpgradeInfo::setUrlOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return m_openResult;
        });
        Toast::setPresenter(&m_toasts);
        m_toasts.texts.clear();
    }
    void cleanup() {
        // The presenter and the opener both refer to this object, so they are detached after each
        // case.
        Toast::setPresenter(nullptr);
        AppUpgradeInfo::setUrlOpener({});
        MoStorage::closeForTesting();
        m_store.reset();
    }

    void compareVersions_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("result");
        // Parts compare as numbers: 9 is less than 10, although as text "9" would sort after "10".
        QTest::newRow("numeric part") << "1.2.9" << "1.2.10" << -1;
        QTest::newRow("newer") << "1.4.10" << "1.4.9" << 1;
        QTest::newRow("missing part is 0") << "1.2" << "1.2.0" << 0;
        QTest::newRow("build suffix ignored") << "1.3.0+45" << "1.3" << 0;
        QTest::newRow("pre-release text dropped") << "1.3.0-beta" << "1.3.0" << 0;
        QTest::newRow("leading letter is 0") << "v2.0" << "0.0" << 0;
        // An empty second version, or one with nothing before its suffix, compares as equal and
        // not as 0, since 1.0 against 0 would give 1. The rule is one-sided: an empty first
        // version does rank below 0.0.1.
        QTest::newRow("second empty") << "1.0" << "" << 0;
        QTest::newRow("second only suffix") << "1.0" << "+45" << 0;
        QTest::newRow("first empty") << "" << "0.0.1" << -1;
        QTest::newRow("blanks trimmed") << " 2.1 " << "2. 1" << 0;
        // The second part is too large for a 64-bit integer and ends up below 1, so the whole
        // version ranks lower than 1.1.
        QTest::newRow("huge piece") << "1.99999999999999999999" << "1.1" << -1;
    }
    void compareVersions() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, result);
        QCOMPARE(compareAppVersion(first, second), result);
    }

    void forcedFlag_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("forced");
        // The raw column holds JSON source, quotes included. The number 1, the text "1" and the
        // literal true force an upgrade; the text "true" does not.
        QTest::newRow("text 1") << "\"1\"" << true;
        QTest::newRow("number 1") << "1" << true;
        QTest::newRow("number 1.0") << "1.0" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("text true") << "\"true\"" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("null") << "null" << false;
    }
    void forcedFlag() {
        QFETCH(QString, raw);
        QFETCH(bool, forced);
        // The blanks around 2.0.0 check that parsing trims the version. An installed 2.0 then
        // needs no upgrade, because its missing third part counts as 0.
        const AppUpgradeInfo info = AppUpgradeInfo::fromJson(release(QStringLiteral(" 2.0.0 "), raw));
        QCOMPARE(info.isForceUpgrade, forced);
        QCOMPARE(info.currentVersion, QStringLiteral("2.0.0"));
        QVERIFY(info.requiresUpgrade(QStringLiteral("1.9.9")));
        QVERIFY(!info.requiresUpgrade(QStringLiteral("2.0")));
        // With the log cleared, displayLog() falls back to a built-in sentence whose wording
        // depends on the force flag.
        AppUpgradeInfo noLog = info;
        noLog.upgradeLog.clear();
        QCOMPARE(noLog.displayLog(), forced ? QStringLiteral("官网已发布新版本，请下载更新后继续使用。")
                                            : QStringLiteral("官网已发布新版本，建议下载更新后继续使用。"));
    }

    // Server addresses other than web pages never reach the platform.
    void openStoreOpensOnlyWebPages_data() {
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<bool>("usesDownload");
        QTest::newRow("https") << "https://dl.example.com/a.exe" << true;
        QTest::newRow("http") << "http://dl.example.com/a.exe" << true;
        // For this row and those below, the expected address is the website from BuildSettings,
        // not the download address.
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("custom scheme") << "ms-settings:windowsupdate" << false;
        QTest::newRow("bare path") << "/downloads/a.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openStoreOpensOnlyWebPages() {
        QFETCH(QString, downloadUrl);
        QFETCH(bool, usesDownload);
        AppUpgradeInfo info;
        info.currentVersion = QStringLiteral("9.0.0");
        info.downloadUrl = downloadUrl;
        QVERIFY(waitTask(info.openStore()));
        // Exactly one address may be opened, so a successful download link must not be followed by
        // the website as well.
        QCOMPARE(m_opened.size(), 1);
        const QUrl opened(m_opened.first());
        QVERIFY(opened.scheme() == QLatin1String("http") || opened.scheme() == QLatin1String("https"));
        QCOMPARE(m_opened.first(), usesDownload ? downloadUrl : BuildSettings::websiteUrl());
    }

    void openStoreToastsWhenNothingOpened() {
        m_openResult = false;
        AppUpgradeInfo info;
        info.downloadUrl = QStringLiteral("https://dl.example.com/a.exe");
        QVERIFY(!waitTask(info.openStore()));
        // Both attempts are refused: the download address first, then a second one. Only after
        // that does a single toast name the website's host for the user to visit by hand.
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_toasts.texts.size(), 1);
        const QString host = QUrl(BuildSettings::websiteUrl()).host();
        // Without this check an empty host would let the comparison below pass on the bare prefix.
        QVERIFY(!host.isEmpty());
        QCOMPARE(m_toasts.texts.first(), QStringLiteral("无法打开官网，请手动访问 ") + host);
    }

    void laterSilencesTheRelease() {
        FakeApi api;
        configureNetFor(api);
        api.on("app_upgrade/windows", FakeApi::ok(release(QStringLiteral("999.0.0"), QStringLiteral("0"))));
        QWidget window;
        window.resize(800, 600);
        auto *checker = new AppUpgradeChecker(new QWidget, &window);
        checker->resize(window.size());
        window.show();
        QSignalSpy checks(checker, &AppUpgradeChecker::checkFinished);
        QTRY_VERIFY(openDialog(&window));
        AppUpgradeDialog *dialog = openDialog(&window);
        QCOMPARE(api.requestsTo("app_upgrade/windows").size(), 1);
        QCOMPARE(api.lastRequest().method, QByteArray("GET"));
        QVERIFY(dialog->laterButton());
        dialog->laterButton()->click();
        // The click takes effect asynchronously, so the stored version and the closing of the
        // dialog are both polled.
        QTRY_COMPARE(MoStorage::dismissedAppUpgradeVersion(), QStringLiteral("999.0.0"));
        QTRY_VERIFY(!AppUpgradeChecker::isDialogShowing());

        // A resume asks again but the dismissed release stays quiet, also for a new wrapper.
        int before = checks.size();
        // Emitting the signal by hand stands in for the app becoming active again. The count was
        // taken beforehand, so the wait below ends only on a check that finishes after this point.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(checks.size() > before);
        QCOMPARE(api.requestsTo("app_upgrade/windows").size(), 2);
        QTRY_VERIFY(!OverlayHost::of(&window)->topLayer());
        delete checker;
        checker = new AppUpgradeChecker(new QWidget, &window);
        // The new checker has no memory of the earlier prompt, so its silence must come from the
        // version kept in storage.
        QSignalSpy fresh(checker, &AppUpgradeChecker::checkFinished);
        QTRY_COMPARE(fresh.size(), 1);
        QVERIFY(!OverlayHost::of(&window)->topLayer());

        // A higher release shows again.
        api.on("app_upgrade/windows", FakeApi::ok(release(QStringLiteral("999.0.1"), QStringLiteral("0"))));
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(openDialog(&window));
        QCOMPARE(openDialog(&window)->info().currentVersion, QStringLiteral("999.0.1"));
        // Deleting the checker while its dialog is open must also reset the showing state, which
        // is static and would otherwise leak into later cases.
        delete checker;
        QVERIFY(!AppUpgradeChecker::isDialogShowing());
    }

    void openedDownloadClosesUntilRestart() {
        FakeApi api;
        configureNetFor(api);
        api.on("app_upgrade/windows", FakeApi::ok(release(QStringLiteral("999.0.0"), QStringLiteral("0"))));
        QWidget window;
        window.resize(800, 600);
        auto *checker = new AppUpgradeChecker(new QWidget, &window);
        window.show();
        QSignalSpy checks(checker, &AppUpgradeChecker::checkFinished);
        QTRY_VERIFY(openDialog(&window));
        openDialog(&window)->upgradeButton()->click();
        QTRY_VERIFY(!AppUpgradeChecker::isDialogShowing());
        QCOMPARE(m_opened, QStringList{QStringLiteral("https://dl.example.com/setup.exe")});
        // Following the download link stores no dismissal. The version is remembered only in the
        // checker, as promptedVersion(), and that is enough to keep the next resume quiet although
        // it does send another request.
        QVERIFY(MoStorage::dismissedAppUpgradeVersion().isEmpty());
        QCOMPARE(checker->promptedVersion(), QStringLiteral("999.0.0"));
        const int before = checks.size();
        const int asked = api.requestsTo("app_upgrade/windows").size();
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(checks.size() > before);
        QCOMPARE(api.requestsTo("app_upgrade/windows").size(), asked + 1);
        QTRY_VERIFY(!OverlayHost::of(&window)->topLayer());
        delete checker;
    }

    void forcedReleaseKeepsTheDialog() {
        FakeApi api;
        configureNetFor(api);
        api.on("app_upgrade/windows", FakeApi::ok(release(QStringLiteral("999.0.0"), QStringLiteral("1"))));
        MoStorage::setDismissedAppUpgradeVersion(QStringLiteral("999.0.0"));  // not consulted
        QWidget window;
        window.resize(800, 600);
        auto *checker = new AppUpgradeChecker(new QWidget, &window);
        window.show();
        QTRY_VERIFY(openDialog(&window));
        AppUpgradeDialog *dialog = openDialog(&window);
        QVERIFY(!dialog->laterButton());
        QCOMPARE(dialog->upgradeButton()->text(), QStringLiteral("前往官网下载"));

        OverlayLayer *layer = OverlayHost::of(&window)->topLayer();
        // Tries the ways out one by one: Escape, a click near the layer's corner and the upgrade
        // button itself. The same dialog object must survive them all.
        QTest::keyClick(layer, Qt::Key_Escape);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        dialog->upgradeButton()->click();
        QTRY_COMPARE(m_opened.size(), 1);
        // Something that should not happen cannot be polled for, so a fixed wait gives a wrong
        // close time to begin.
        QTest::qWait(50);
        QCOMPARE(openDialog(&window), dialog);
        QVERIFY(!layer->isClosing());
        QVERIFY(AppUpgradeChecker::isDialogShowing());

        // While it is open a resume makes no request.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTest::qWait(50);
        QCOMPARE(api.requestsTo("app_upgrade/windows").size(), 1);
        delete checker;
        QVERIFY(!AppUpgradeChecker::isDialogShowing());
    }

    void noDialogForOlderOrFailedReplies_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("older release") << 0;
        QTest::newRow("empty version") << 1;
        QTest::newRow("server error") << 2;
        QTest::newRow("data not an object") << 3;
    }
    void noDialogForOlderOrFailedReplies() {
        QFETCH(int, kind);
        FakeApi api;
        configureNetFor(api);
        switch (kind) {
        // The older release and the empty version are both marked as forced, which shows that the
        // force flag alone does not bring up a dialog.
        case 0: api.on("app_upgrade/windows", FakeApi::ok(release(QStringLiteral("0.0.0"), QStringLiteral("1")))); break;
        case 1: api.on("app_upgrade/windows", FakeApi::ok(release(QString(), QStringLiteral("1")))); break;
        case 2: api.on("app_upgrade/windows", FakeApi::error(500, QStringLiteral("服务器错误"))); break;
        default: api.on("app_upgrade/windows", FakeApi::ok(JsonValue::parse(QStringLiteral("[1,2]")))); break;
        }
        QWidget window;
        window.resize(800, 600);
        auto *checker = new AppUpgradeChecker(new QWidget, &window);
        QSignalSpy checks(checker, &AppUpgradeChecker::checkFinished);
        window.show();
        // checkFinished is expected for failed replies too. Waiting for it matters, because before
        // the reply arrives there is no layer anyway and the check below would prove nothing.
        QTRY_VERIFY(checks.size() >= 1);
        QTRY_VERIFY(!checker->isChecking());
        QVERIFY(api.requestsTo("app_upgrade/windows").size() >= 1);
        QVERIFY(!OverlayHost::of(&window)->topLayer());
        QVERIFY(!checker->isChecking());
        delete checker;
    }

    // Screenshots of the two dialog forms, light only (the dialog follows the palette).
    void renderDialogs() {
        for (bool forced : {false, true}) {
            QWidget window;
            window.resize(800, 600);
            window.show();
            AppUpgradeInfo info = AppUpgradeInfo::fromJson(release(QStringLiteral("2.4.0"), forced ? "1" : "0"));
            info.upgradeLog = QStringLiteral("1. 新增送货单打印\n2. 修复若干问题");
            // Shows the dialog directly, without a checker or a request. The returned task stays
            // pending until the dialog is closed.
            auto showing = showAppUpgradeDialog(&window, info);
            // Gives the dialog time to be laid out and painted before the window is grabbed.
            QTest::qWait(400);
            const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
            QDir().mkpath(dir);
            QVERIFY(window.grab().save(dir + (forced ? "/upgrade_forced.png" : "/upgrade.png")));
            // Closing the layer from code works for the forced form as well, unlike Escape. No
            // button was chosen, so the task yields an empty optional.
            OverlayHost::of(&window)->topLayer()->close();
            QVERIFY(!waitTask(std::move(showing)).has_value());
        }
    }

private:
    // Optional so that init() can build a new store for each case and cleanup() can destroy it at
    // a set moment.
    std::optional<TestStore> m_store;
    QStringList m_opened;
    bool m_openResult = true;
    ToastRecorder m_toasts;
};

// Supplies main() with the application object that the widgets and qApp need. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAppUpgrade)
#include "tst_app_upgrade.moc"
