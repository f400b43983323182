/*
 * Tests the runner's windows, from placement arithmetic up to a complete program run, on a
 * platform whose registry, DPI, work area and message loop are under the test's control. A typical
 * test sets values on the platform, creates a window, acts on the host widget behind its handle,
 * then reads geometry, stored values or quit codes. Engine tests inject fakeFactory(), whose entry
 * function reports to the FakeApp behind g_app. Showing, painting and deletion depend on the event
 * loop, so those results are waited for rather than read at once.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>

#include "engine_window.h"
#include "first_window_event.h"
#include "common/asset_locator.h"
#include "run_program.h"
#include "runner_test_platform.h"
#include "win32_window.h"

using namespace runner;
using runner::platform::MessageKind;
using runner::platform::Rect;
using runner::platform::WindowMessage;

// Lets Rect be used as a test data column and fetched with QFETCH. It has to stand outside the
// namespaces and before the first such use.
Q_DECLARE_METATYPE(runner::platform::Rect)

namespace {

// A window that counts its destroy hook.
class CountingWindow : public Win32Window {
public:
    using Win32Window::Win32Window;
    int beforeDestroyCalls = 0;

protected:
    void BeforeDestroy() override { ++beforeDestroyCalls; }
};

// The app side of the engine tests: keeps what the entry was given and answers the close hook.
struct FakeApp {
    QStringList arguments;
    // Borrowed from the engine that called the entry, so it is usable just as long as that
    // engine's window exists.
    engine::EngineContext *context = nullptr;
    bool allowClose = true;
    int closeAsked = 0;
    int fontsChanged = 0;
    // Makes the entry return no view, as an app that fails to start would.
    bool failView = false;
};
// The entry is a free function with no parameter for test state, so it finds the current FakeApp
// here. init() sets it and cleanup() clears it.
FakeApp *g_app = nullptr;

// Plays the app library's entry. Arguments and context are recorded before the failure check, so
// they are available even when no view is returned, while the hooks are installed just on success.
// The hooks read g_app when they run, not when they are set, so they must not fire after
// cleanup(). The returned widget has no parent yet; the engine window places it in its host.
QWidget *fakeEntry(const QStringList *arguments, engine::EngineContext *context) {
    g_app->arguments = *arguments;
    g_app->context = context;
    if (g_app->failView)
        return nullptr;
    context->closeRequested = [] {
        ++g_app->closeAsked;
        return g_app->allowClose;
    };
    context->fontsChanged = [] { ++g_app->fontsChanged; };
    return new QWidget;
}

// Passes the size and project through unchanged and adds fakeEntry as the explicit entry, so no
// app library has to be loaded.
EngineWindow::ControllerFactory fakeFactory() {
    return [](int w, int h, const engine::EngineProject &project) {
        return std::make_unique<engine::ViewController>(w, h, project, &fakeEntry);
    };
}

// Built from the runner's own constants, so the tests look in the same registry places as the code
// they check.
const QString kKey = QString::fromLatin1(kRunnerRegistryKey);
const QString kMaxName = QString::fromLatin1(kMaximizedValueName);
const QString kThemeKey = QString::fromLatin1(kPersonalizeKey);
const QString kThemeName = QString::fromLatin1(kLightThemeValueName);

}  // namespace

class TestRunnerWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<FakeApp> m_app;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a value stored by one row
    // cannot influence the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_platform = std::make_unique<TestPlatform>(m_dir->filePath(QStringLiteral("registry.ini")));
        m_app = std::make_unique<FakeApp>();
        g_app = m_app.get();
    }

    // The platform goes before the folder that holds its registry file. The FakeApp itself stays
    // until the next init() replaces it.
    void cleanup() {
        g_app = nullptr;
        m_platform.reset();
        m_dir.reset();
    }

    void scaleToDpi_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<Rect>("expected");
        QTest::newRow("100 %") << 96 << Rect{10, 10, 1280, 720};
        QTest::newRow("150 %") << 144 << Rect{15, 15, 1920, 1080};
        // 10 * 120 / 96 is 12.5 and becomes 12, while 1280 and 720 scale exactly to 1600 and 900.
        QTest::newRow("125 % truncates") << 120 << Rect{12, 12, 1600, 900};
        // 10 * 168 / 96 is 17.5 and becomes 17; rounding would give 18.
        QTest::newRow("175 % truncates") << 168 << Rect{17, 17, 2240, 1260};
    }

    // The window is created at the scaled rectangle of its monitor's DPI.
    void scaleToDpi() {
        QFETCH(int, dpi);
        QFETCH(Rect, expected);
        QCOMPARE(ScaleToDpi({10, 10, 1280, 720}, dpi), expected);

        // Must be set before Create, which reads the DPI to scale the rectangle it is given.
        m_platform->dpi = dpi;
        CountingWindow window(*m_platform);
        QVERIFY(window.Create("t", {10, 10}, {1280, 720}));
        const QRect g = hostOf(window.Handle())->geometry();
        QCOMPARE((Rect{g.x(), g.y(), g.width(), g.height()}), expected);
        // Create leaves the window hidden; showing is a separate step.
        QVERIFY(!hostOf(window.Handle())->isVisible());
    }

    void centredOrigin_data() {
        QTest::addColumn<Rect>("window");
        QTest::addColumn<Rect>("workArea");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // x is (1920 - 1296) / 2 = 312 and y is (1040 - 759) / 2 = 140.5, cut to 140.
        QTest::newRow("task bar below") << Rect{0, 0, 1296, 759} << Rect{0, 0, 1920, 1040} << 312 << 140;
        // x is 625 / 2 = 312.5, cut to 312. The window's present origin of 5, 5 has no influence;
        // its size alone counts.
        QTest::newRow("odd space truncates") << Rect{5, 5, 1296, 759} << Rect{0, 0, 1921, 1041} << 312 << 141;
        // The work area's own origin is added: 1920 + 280 / 2 = 2060 and 40 + 384 / 2 = 232.
        QTest::newRow("second monitor") << Rect{0, 0, 1000, 600} << Rect{1920, 40, 1280, 984} << 2060 << 232;
        // Plain centring would give x = -40 and y = -40. Instead the window starts at the work
        // area's top left corner, which keeps its title bar reachable.
        QTest::newRow("larger than the work area") << Rect{0, 0, 2000, 1200} << Rect{0, 40, 1920, 1040} << 0 << 40;
        // Each axis is limited separately: x stays at the left edge, 1920, while y is still
        // centred at (1040 - 700) / 2 = 170.
        QTest::newRow("wider only") << Rect{0, 0, 1930, 700} << Rect{1920, 0, 1920, 1040} << 1920 << 170;
    }

    void centredOrigin() {
        QFETCH(Rect, window);
        QFETCH(Rect, workArea);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(CentredOrigin(window, workArea), (runner::platform::Point{x, y}));
    }

    void centreMovesOnlyWithMonitorInformation() {
        // At 96 DPI the scale is 1, so the window keeps the 1296 x 759 used in the sums above.
        m_platform->dpi = 96;
        CountingWindow window(*m_platform);
        QVERIFY(window.Create("t", {10, 10}, {1296, 759}));
        QWidget *host = hostOf(window.Handle());

        // With no work area to centre in, the window has to stay where it is rather than move to a
        // made-up position.
        m_platform->noWorkArea = true;
        CentreInWorkArea(*m_platform, window.Handle());
        QCOMPARE(host->pos(), QPoint(10, 10));

        CentreInWorkArea(*m_platform, nullptr);  // no window: nothing to do, no crash

        m_platform->noWorkArea = false;
        m_platform->workArea = Rect{0, 0, 1920, 1040};
        CentreInWorkArea(*m_platform, window.Handle());
        QCOMPARE(host->pos(), QPoint(312, 140));
        // Centring moves the window and must leave its size alone.
        QCOMPARE(host->size(), QSize(1296, 759));
    }

    void readMaximizedFlag_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QVariant(QStringLiteral("dword:00000001")) << true;
        QTest::newRow("2 counts as maximised") << QVariant(QStringLiteral("dword:00000002")) << true;
        // All bits set is still just a non-zero value; a signed reading must not turn it into
        // false.
        QTest::newRow("any non-zero") << QVariant(QStringLiteral("dword:ffffffff")) << true;
        QTest::newRow("0") << QVariant(QStringLiteral("dword:00000000")) << false;
        // The type counts as well as the content: text "1" is not a dword and reads as not
        // maximised.
        QTest::newRow("text value") << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("malformed dword") << QVariant(QStringLiteral("dword:1")) << false;
        // An invalid QVariant tells the test to store nothing at all.
        QTest::newRow("no value") << QVariant() << false;
    }

    void readMaximizedFlag() {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        if (stored.isValid())
            m_platform->store(kKey, kMaxName, stored);
        QCOMPARE(ReadMaximizedFlag(*m_platform), expected);
    }

    // The steps are applied to the shown host in order, and the expected text is what the registry
    // holds after Destroy.
    void closingRemembersMaximised_data() {
        QTest::addColumn<bool>("startMaximized");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closed maximised") << false << QStringList{"max"} << "dword:00000001";
        QTest::newRow("restored then closed") << true << QStringList{"max", "normal"} << "dword:00000000";
        // Minimising must not clear the remembered state, or a window closed from the task bar
        // would come back unmaximised.
        QTest::newRow("minimised from maximised") << false << QStringList{"max", "min"} << "dword:00000001";
        QTest::newRow("never maximised") << false << QStringList{"normal"} << "dword:00000000";
        // With no steps, the value comes from the start state alone, so opening maximised and
        // closing again keeps the flag.
        QTest::newRow("started maximised, untouched") << true << QStringList{} << "dword:00000001";
    }

    void closingRemembersMaximised() {
        QFETCH(bool, startMaximized);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        auto window = std::make_unique<CountingWindow>(*m_platform);
        QVERIFY(window->Create("t", {10, 10}, {640, 480}));
        // Has to come before Show, which is where the start state takes effect.
        window->SetStartMaximized(startMaximized);
        window->Show();
        QWidget *host = hostOf(window->Handle());
        for (const QString &step : steps) {
            if (step == QLatin1String("max"))
                host->showMaximized();
            else if (step == QLatin1String("min"))
                host->showMinimized();
            else
                host->showNormal();
            // Lets the state change reach the window before the next step, so each step is seen by
            // itself.
            QCoreApplication::processEvents();
        }
        QVERIFY(!m_platform->storedValue(kKey, kMaxName).isValid());  // written only on destroy
        window->Destroy();
        QCOMPARE(m_platform->storedValue(kKey, kMaxName).toString(), expected);
        QVERIFY(window->Handle() == nullptr);
    }

    // The registry cannot be written: the window is still destroyed and the loop still told to end.
    void failedRegistryWriteStillEnds() {
        // A plain file stands where the registry's folder would have to be, so registry.ini can
        // neither be created nor written there.
        QFile blocker(m_dir->filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestPlatform platform(m_dir->filePath(QStringLiteral("not-a-folder/registry.ini")));
        // Confirms that writes really fail before the window is involved; otherwise the rest would
        // prove nothing.
        QVERIFY(!platform.writeRegistryDword("Software\\Mirolta", "WindowMaximized", 1));

        CountingWindow window(platform);
        QVERIFY(window.Create("t", {10, 10}, {640, 480}));
        // Turns null when the widget is deleted, which is how the test notices the destruction
        // without touching a dead object.
        QPointer<QWidget> host = hostOf(window.Handle());
        window.SetExitOnClose(true);
        host->close();
        // Deletion may be left to the event loop, so the test keeps processing events until it has
        // happened.
        QTRY_VERIFY(host.isNull());
        QVERIFY(window.Handle() == nullptr);
        // More than one call of the hook is accepted, whereas the quit below must be posted
        // exactly once.
        QVERIFY(window.beforeDestroyCalls >= 1);
        QCOMPARE(platform.quits, QList<int>{0});
        QCOMPARE(ReadMaximizedFlag(platform), false);
    }

    // The stored value says whether apps use the light theme, so the result is inverted: 0 gives a
    // dark title bar, 1 a light one.
    void titleBarFollowsAppMode_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("dark");
        QTest::newRow("dark mode (0)") << QVariant(QStringLiteral("dword:00000000")) << QVariant(true);
        QTest::newRow("light mode (1)") << QVariant(QStringLiteral("dword:00000001")) << QVariant(false);
        QTest::newRow("missing: unchanged") << QVariant() << QVariant();
        QTest::newRow("wrong type: unchanged") << QVariant(QStringLiteral("0")) << QVariant();
    }

    void titleBarFollowsAppMode() {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, dark);
        if (stored.isValid())
            m_platform->store(kThemeKey, kThemeName, stored);
        CountingWindow window(*m_platform);
        QVERIFY(window.Create("t", {10, 10}, {640, 480}));
        // Compared as QVariant, not bool, because a property that was never set has to stay
        // distinct from one set to false.
        QCOMPARE(hostOf(window.Handle())->property("darkTitleBar"), dark);
    }

    // The mode is read again only when the colour-change message comes.
    void colourChangeMessageRereadsMode() {
        m_platform->store(kThemeKey, kThemeName, QStringLiteral("dword:00000001"));
        CountingWindow window(*m_platform);
        QVERIFY(window.Create("t", {10, 10}, {640, 480}));
        QWidget *host = hostOf(window.Handle());
        QCOMPARE(host->property("darkTitleBar").toBool(), false);

        m_platform->store(kThemeKey, kThemeName, QStringLiteral("dword:00000000"));
        // Storing a new value has no effect by itself; the title bar keeps the mode read at
        // Create.
        QCOMPARE(host->property("darkTitleBar").toBool(), false);

        WindowMessage message;
        message.kind = MessageKind::ColorizationChanged;
        // Calls the window procedure directly, as the system would on delivering the message, so
        // no native message is needed.
        Win32Window::WindowProcedure(*m_platform, window.Handle(), message);
        QCOMPARE(host->property("darkTitleBar").toBool(), true);

        m_platform->store(kThemeKey, kThemeName, QStringLiteral("dword:00000001"));
        // A Qt theme change sent to the host leads to the same re-read as the message above.
        QEvent themeChange(QEvent::ThemeChange);
        QApplication::sendEvent(host, &themeChange);
        QCOMPARE(host->property("darkTitleBar").toBool(), false);
    }

    void dpiChangeTakesSuggestedRectangle() {
        CountingWindow window(*m_platform);
        QVERIFY(window.Create("t", {10, 10}, {640, 480}));
        WindowMessage message;
        message.kind = MessageKind::DpiChanged;
        // Already scaled: 960 x 720 is 1.5 times 640 x 480. The window must take the rectangle as
        // it stands, without scaling it again.
        message.suggested = Rect{40, 50, 960, 720};
        Win32Window::WindowProcedure(*m_platform, window.Handle(), message);
        QCOMPARE(hostOf(window.Handle())->geometry(), QRect(40, 50, 960, 720));
    }

    // Hidden until the engine's first frame, then shown in the remembered state, view filling it.
    void engineWindowShowsOnFirstFrame_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    void engineWindowShowsOnFirstFrame() {
        QFETCH(bool, maximized);
        EngineWindow window(*m_platform, engine::EngineProject{}, fakeFactory());
        QVERIFY(window.Create("岚舟记账", {10, 10}, {800, 500}));
        // Still in time after Create, because the first frame cannot arrive until events are
        // processed and the window stays hidden until then.
        window.SetStartMaximized(maximized);
        QWidget *host = hostOf(window.Handle());
        QWidget *view = window.controller()->view();
        QVERIFY(!host->isVisible());
        QCOMPARE(window.controller()->engine()->framesRendered(), 0);
        QCOMPARE(view->parentWidget(), host);
        // The view is laid out while the host is still hidden, so the first frame is drawn at the
        // right size.
        QCOMPARE(view->geometry(), host->rect());

        // Waiting here runs the event loop, which lets the engine render its first frame and so
        // show the window.
        QTRY_VERIFY(host->isVisible());
        QCOMPARE(window.controller()->engine()->framesRendered(), 1);
        QCOMPARE(host->isMaximized(), maximized);
        QCOMPARE(host->windowTitle(), QString::fromUtf8("岚舟记账"));
        // Checked again after showing, since maximising resizes the host and the view has to
        // follow.
        QCOMPARE(view->geometry(), host->rect());
    }

    // Start-up work the first frame need not wait for: the Show hook runs once, as the engine
    // window shows on its first frame (not at Create); the Paint hook once, at the first paint of
    // a shown window (a hidden widget rendered into a picture does not count).
    void firstWindowEventsRunOnceAsTheWindowShows() {
        int shown = 0, painted = 0;
        // Created before any widget, so that it can observe the events of everything that follows.
        FirstWindowEvents events([&] { ++shown; }, [&] { ++painted; });
        QWidget hidden;
        hidden.resize(40, 40);
        // Sends a real paint to a widget that is not shown, the case the Paint hook has to ignore.
        hidden.grab();
        QCOMPARE(painted, 0);

        EngineWindow window(*m_platform, engine::EngineProject{}, fakeFactory());
        QVERIFY(window.Create("t", {10, 10}, {800, 500}));
        QCOMPARE(shown, 0);
        QTRY_VERIFY(hostOf(window.Handle())->isVisible());
        QCOMPARE(shown, 1);
        // Painting follows the show at some later point in the event loop, hence the wait; the
        // Show hook has already run by then.
        QTRY_COMPARE(painted, 1);

        // A second window is shown and exposed to prove that neither hook fires again.
        QWidget other;
        other.resize(40, 40);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCoreApplication::processEvents();
        QCOMPARE(shown, 1);
        QCOMPARE(painted, 1);
    }

    void engineWindowFailsWithoutView() {
        // Set before Create, since Create is what runs the entry.
        m_app->failView = true;
        EngineWindow window(*m_platform, engine::EngineProject{}, fakeFactory());
        QVERIFY(!window.Create("t", {10, 10}, {800, 500}));
        // Accepts either a released controller or one without a view; null is tested first so the
        // second half cannot dereference it.
        QVERIFY(window.controller() == nullptr || window.controller()->view() == nullptr);
    }

    // The app's close hook sees the close first; only an agreed close destroys the window and
    // writes the registry.
    void closeGoesThroughAppHook() {
        auto window = std::make_unique<EngineWindow>(*m_platform, engine::EngineProject{}, fakeFactory());
        QVERIFY(window->Create("t", {10, 10}, {800, 500}));
        window->SetExitOnClose(true);
        QPointer<QWidget> host = hostOf(window->Handle());
        QTRY_VERIFY(host->isVisible());

        m_app->allowClose = false;
        host->close();
        // Gives queued work a chance to run, so that a close wrongly carried out later would show
        // up in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(m_app->closeAsked, 1);
        QVERIFY(!host.isNull());
        QVERIFY(window->Handle() != nullptr);
        // A refused close must leave no trace: no stored state and, on the next line, no quit.
        QVERIFY(!m_platform->storedValue(kKey, kMaxName).isValid());
        QVERIFY(m_platform->quits.isEmpty());

        // The user confirmed: the app closes the window without being asked again.
        m_app->context->closeWindow();
        QTRY_VERIFY(host.isNull());
        // Still 1, so closeWindow() bypassed the hook; asking again could trap the user in the
        // same question.
        QCOMPARE(m_app->closeAsked, 1);
        QVERIFY(window->Handle() == nullptr);
        // The controller goes with the window, so the context kept by the FakeApp is not used from
        // here on.
        QVERIFY(window->controller() == nullptr);
        QCOMPARE(m_platform->storedValue(kKey, kMaxName).toString(), QStringLiteral("dword:00000000"));
        QCOMPARE(m_platform->quits, QList<int>{0});
    }

    void fontChangeReloadsEngineFonts() {
        EngineWindow window(*m_platform, engine::EngineProject{}, fakeFactory());
        QVERIFY(window.Create("t", {10, 10}, {800, 500}));
        QCOMPARE(m_app->fontsChanged, 0);
        // Font changes arrive by two routes, this application signal and an event sent to the
        // host. The counter shows that each route causes exactly one reload.
        Q_EMIT qApp->fontDatabaseChanged();
        QCOMPARE(m_app->fontsChanged, 1);
        QEvent fontChange(QEvent::ApplicationFontChange);
        QApplication::sendEvent(hostOf(window.Handle()), &fontChange);
        QCOMPARE(m_app->fontsChanged, 2);
    }

    // Plugins are connected before the app can use them, and each service is reachable by name.
    void engineWindowRegistersPlugins() {
        EngineWindow window(*m_platform, engine::EngineProject{}, fakeFactory());
        QVERIFY(window.Create("t", {10, 10}, {800, 500}));
        // Uses the registry from the context given to the entry, the same way in which an app
        // would reach its services.
        const engine::PluginRegistry *registry = m_app->context->registry;
        for (const char *name : {"audio_player", "file_selector", "permission_handler", "url_launcher"})
            QVERIFY2(registry->service(QLatin1String(name)) != nullptr, name);
    }

    // The app library of the build, loaded the way the program loads it.
    void realAppLibraryGivesRootView() {
        engine::EngineProject project = engine::EngineProject::fromDataFolder(QStringLiteral(MIROLTA_APP_DATA_DIR));
        // The argument with a space checks that the list is passed on element by element and not
        // joined and split again.
        project.entryArguments = QStringList{"a", "b c"};
        // No entry function is passed, so the controller has to take it from the app library named
        // by the project.
        engine::ViewController controller(640, 360, project);
        QVERIFY2(controller.view(), qPrintable(controller.errorString()));
        QCOMPARE(controller.view()->size(), QSize(640, 360));
        // The arguments and assets path in the context must match the project the controller was
        // given.
        QCOMPARE(controller.engine()->context()->arguments, project.entryArguments);
        QCOMPARE(controller.engine()->context()->assetsPath, project.assetsPath);
    }

    // The build ships the assets in data/assets; a data folder copied elsewhere is looked at first.
    void assetsShipInDataFolder() {
        const QDir shipped(QStringLiteral(MIROLTA_APP_DATA_DIR "/assets"));
        for (const char *rel : {"images/logo.png", "images/nodata.json", "images/amount_hide.png", "sounds/0.wav",
                                "sounds/point.wav", "icons/app_icon.png"})
            QVERIFY2(QFileInfo::exists(shipped.filePath(QLatin1String(rel))), rel);
        QTemporaryDir elsewhere;
        QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("data/assets/images"))));
        // Just this one image is copied, so resolving to it shows that the lookup used the new
        // folder.
        const QString copy = elsewhere.filePath(QStringLiteral("data/assets/images/logo.png"));
        QVERIFY(QFile::copy(shipped.filePath(QStringLiteral("images/logo.png")), copy));
        const engine::EngineProject project =
            engine::EngineProject::fromDataFolder(elsewhere.filePath(QStringLiteral("data")));
        // Held statically by AssetLocator, so it reaches beyond this test and is put back to empty
        // at the end.
        AssetLocator::setAssetsDir(project.assetsPath);
        QCOMPARE(AssetLocator::resolve(QStringLiteral("assets/images/logo.png")), QFileInfo(copy).absoluteFilePath());
        AssetLocator::setAssetsDir({});
    }

    void dataFolderIsTakenFromProgramFolder() {
        // A relative folder is taken from the program's own folder, not the working directory, so
        // a start from elsewhere finds the same files. An absolute path is kept as it is.
        const engine::EngineProject relative = engine::EngineProject::fromDataFolder(QStringLiteral("data"));
        QCOMPARE(relative.appLibraryPath, QCoreApplication::applicationDirPath() + QStringLiteral("/data/app"));
        QCOMPARE(relative.icuDataPath, QCoreApplication::applicationDirPath() + QStringLiteral("/data/icudtl.dat"));
        const engine::EngineProject absolute = engine::EngineProject::fromDataFolder(QStringLiteral("/opt/m/data"));
        QCOMPARE(absolute.appLibraryPath, QStringLiteral("/opt/m/data/app"));
    }

    void runProgramEndsWithOneWhenNoView() {
        m_platform->lineSet = true;
        m_platform->line = u"prog";
        // The test binary's folder holds no data/ with an app library.
        QCOMPARE(RunProgram(*m_platform), 1);
        // The failure has to be noticed before the message loop, which would otherwise run with no
        // window to end it.
        QCOMPARE(m_platform->loopRuns, 0);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget *w) { return w->isVisible(); }));
    }

    // The whole start: arguments reach the app, the window is centred, hidden until the first
    // frame, maximised as remembered; a close ends the loop with 0.
    void runProgramStartsAndEnds() {
        m_platform->lineSet = true;
        // The quoted program path is dropped and the quoted "b c" stays one argument, leaving "a"
        // and "b c" for the app.
        m_platform->line = u"\"C:\\m\\mirolta.exe\" a \"b c\"";
        m_platform->dpi = 96;
        m_platform->workArea = Rect{0, 0, 1920, 1040};
        m_platform->store(kKey, kMaxName, QStringLiteral("dword:00000001"));
        QPointer<QWidget> host;
        bool hiddenBeforeLoop = false;
        QPoint posBeforeLoop;
        bool shownMaximized = false;
        // Runs in place of the platform's message loop. That is the one moment when the window
        // exists but its first frame has not been processed, so the hidden state and position can
        // be read here.
        m_platform->loop = [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->windowTitle() == QString::fromUtf8("岚舟记账"))
                    host = w;
            }
            if (!host)
                return -1;
            // Read before anything processes events; the wait below would already show and
            // maximise the window.
            hiddenBeforeLoop = !host->isVisible();
            posBeforeLoop = host->pos();
            if (QTest::qWaitFor([&] { return host->isVisible(); }, kPatientWaitMs))
                shownMaximized = host->isMaximized();
            host->close();
            // The qualified name calls the base class loop directly instead of the overridden one,
            // so the pending close and quit are handled by the real loop and its exit code is
            // passed on.
            return m_platform->QtPlatform::runMessageLoop();
        };
        QCOMPARE(RunProgram(*m_platform, fakeFactory()), 0);
        QCOMPARE(m_platform->loopRuns, 1);
        // The window may be deleted after RunProgram has returned, so its end is waited for.
        QTRY_VERIFY(host.isNull());
        QVERIFY(hiddenBeforeLoop);
        // Centred while still hidden: 1280 x 720 in 1920 x 1040.
        QCOMPARE(posBeforeLoop, QPoint(320, 160));
        QVERIFY(shownMaximized);
        QCOMPARE(m_app->arguments, (QStringList{"a", "b c"}));
        QCOMPARE(m_app->closeAsked, 1);
        // The flag was 1 at the start and the window was closed maximised, so closing has to write
        // 1 again.
        QCOMPARE(m_platform->storedValue(kKey, kMaxName).toString(), QStringLiteral("dword:00000001"));
    }
};

QTEST_MAIN(TestRunnerWindow)
#include "tst_runner_window.moc"
