/*
 * Checks how the runner decides on a console and how it connects its plugins. The console rows run
 * SetUpConsole against a platform that logs calls, so both the order and the early exits can be
 * compared as lists. Registration is tested twice over: against a recording registry, which shows
 * the order and names, and against a real engine, where services are fetched back by name and
 * interface. In the engine tests RegisterPlugins has to run before a lookup through the engine's
 * context. The last test leaves plugins aside and covers channels with and without a handler.
 */
#include <QDesktopServices>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

#include "console.h"
#include "engine/engine.h"
#include "plugin_registrant.h"
#include "plugins/audio_player/audio_player.h"
#include "plugins/file_selector/file_selector.h"
#include "plugins/permission_handler/permission_handler.h"
#include "plugins/url_launcher/url_launcher.h"
#include "runner_test_platform.h"

using namespace runner;

namespace {

// Records the console calls in order; each answer is set by the test.
class ConsolePlatform : public TestPlatform {
public:
    using TestPlatform::TestPlatform;
    // The data-driven test overwrites all four before calling SetUpConsole, so these defaults
    // matter just for a platform used without such setup.
    bool attachOk = false, debugger = false, allocOk = false, reopenOk = true;
    QStringList calls;
    bool attachParentConsole() override { calls << "attach"; return attachOk; }
    bool debuggerPresent() override { calls << "debugger"; return debugger; }
    bool allocateConsole() override { calls << "allocate"; return allocOk; }
    // Logs before answering, so a failed reopen still leaves its entry; that is how the failing
    // row can show that both streams were tried.
    bool reopenOnConsole(runner::platform::StdStream s) override {
        calls << (s == runner::platform::StdStream::Output ? "reopen stdout" : "reopen stderr");
        return reopenOk;
    }
    void resyncStandardStreams() override { calls << "resync"; }
};

// Records which registrars are asked for and what each one registers.
class RecordingRegistry : public engine::PluginRegistry {
public:
    QStringList asked;
    QStringList services;

    // Hands whatever a plugin registers back to the owning registry as text, prefixed with the
    // plugin's name, for example "UrlLauncherPlugin:url_launcher".
    class Registrar : public engine::PluginRegistrar {
    public:
        Registrar(RecordingRegistry *owner, QString name) : m_owner(owner), m_name(std::move(name)) {}
        QString pluginName() const override { return m_name; }
        // Takes ownership and deletes the service at once, since the text entry is what the test
        // needs. A plugin must therefore not touch the service after this call.
        void addService(const QString &serviceName, QObject *service) override {
            m_owner->services << m_name + QLatin1Char(':') + serviceName;
            delete service;
        }
        // One hub serves the registrars of all plugins, as they would share the channels of one
        // engine.
        engine::MessageChannels *channels() override { return &m_owner->hub; }

    private:
        RecordingRegistry *m_owner;
        QString m_name;
    };

    // Makes a fresh registrar for each request, even for a name seen before. Holding them by
    // unique_ptr keeps the returned pointers valid while the vector grows.
    engine::PluginRegistrar *registrarForPlugin(const QString &name) override {
        asked << name;
        registrars.push_back(std::make_unique<Registrar>(this, name));
        return registrars.back().get();
    }
    // Has nothing to return, because addService has already deleted the object.
    QObject *service(const QString &) const override { return nullptr; }

    // Declared before registrars, so it is destroyed after them and their channels() pointer stays
    // valid until they are gone.
    engine::ChannelHub hub;
    std::vector<std::unique_ptr<Registrar>> registrars;
};

// Q_INTERFACES lets qobject_cast reach UrlLauncher from a plain QObject pointer, which is the form
// in which a registry holds services.
class FakeUrlLauncher : public QObject, public UrlLauncher {
    Q_OBJECT
    Q_INTERFACES(UrlLauncher)
public:
    QList<QUrl> launched;
    bool canLaunch(const QUrl &) override { return true; }
    bool launch(const QUrl &url) override {
        launched << url;
        return true;
    }
};

// Stands in for the system's handler of https links.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Has to be a slot: QDesktopServices finds it by the name "open" through the meta-object.
    void open(const QUrl &url) { opened << url; }
};

}  // namespace

class TestRunnerPlugins : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The outcome travels as int, which spares the enum a metatype declaration.
    void consoleDecisionOrder_data() {
        QTest::addColumn<bool>("attach");
        QTest::addColumn<bool>("debugger");
        QTest::addColumn<bool>("alloc");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("outcome");
        const QStringList full{"attach", "debugger", "allocate", "reopen stdout", "reopen stderr", "resync"};
        // Debugger and allocation would succeed here too, so the single "attach" entry proves that
        // a successful attach stops the sequence.
        QTest::newRow("started from a prompt") << true << true << true << true << QStringList{"attach"}
                                               << int(ConsoleOutcome::Attached);
        QTest::newRow("desktop under a debugger") << false << true << true << true << full
                                                  << int(ConsoleOutcome::Allocated);
        // Allocation would work, yet it is not attempted: without a debugger the decision ends
        // after two calls.
        QTest::newRow("desktop, no debugger") << false << false << true << true
                                              << QStringList{"attach", "debugger"} << int(ConsoleOutcome::None);
        QTest::newRow("console cannot be allocated") << false << true << false << true
                                                     << QStringList{"attach", "debugger", "allocate"}
                                                     << int(ConsoleOutcome::None);
        // A failed reopen changes neither the remaining steps nor the outcome: stderr is still
        // tried after stdout, the resync still runs, and the console counts as allocated.
        QTest::newRow("reopen fails, both still tried") << false << true << true << false << full
                                                        << int(ConsoleOutcome::Allocated);
    }

    void consoleDecisionOrder() {
        QFETCH(bool, attach);
        QFETCH(bool, debugger);
        QFETCH(bool, alloc);
        QFETCH(bool, reopen);
        QFETCH(QStringList, calls);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        ConsolePlatform platform(dir.filePath(QStringLiteral("registry.ini")));
        platform.attachOk = attach;
        platform.debugger = debugger;
        platform.allocOk = alloc;
        platform.reopenOk = reopen;
        QCOMPARE(int(SetUpConsole(platform)), outcome);
        QCOMPARE(platform.calls, calls);
    }

    void pluginRegistrationOrder() {
        RecordingRegistry registry;
        RegisterPlugins(&registry);
        // Comparing whole lists makes the order part of the contract, so a new plugin has to be
        // added here at its exact place.
        QCOMPARE(registry.asked, (QStringList{"AudioPlayerPlugin", "FileSelectorPlugin", "PermissionHandlerPlugin",
                                              "CrashReporterPlugin", "UrlLauncherPlugin"}));
        // The crash reporter only gets its registrar.
        QCOMPARE(registry.services,
                 (QStringList{"AudioPlayerPlugin:audio_player", "FileSelectorPlugin:file_selector",
                              "PermissionHandlerPlugin:permission_handler", "UrlLauncherPlugin:url_launcher"}));
    }

    void registeredServicesHaveTheirInterfaces() {
        engine::Engine engine;
        RegisterPlugins(engine.registry());
        const engine::PluginRegistry *registry = engine.context()->registry;
        QVERIFY(engine::findService<AudioPlayer>(registry, QLatin1String(AudioPlayer::kServiceName)));
        QVERIFY(engine::findService<FileSelector>(registry, QLatin1String(FileSelector::kServiceName)));
        QVERIFY(engine::findService<UrlLauncher>(registry, QLatin1String(UrlLauncher::kServiceName)));
        auto *permissions =
            engine::findService<PermissionHandler>(registry, QLatin1String(PermissionHandler::kServiceName));
        QVERIFY(permissions);
        QCOMPARE(permissions->status(QStringLiteral("photos")), PermissionStatus::Granted);
        QCOMPARE(permissions->request(QStringLiteral("camera")), PermissionStatus::Granted);
        // Asked under the wrong interface, a service is not handed out.
        QVERIFY(!engine::findService<AudioPlayer>(registry, QLatin1String(UrlLauncher::kServiceName)));
        // An unknown name gives null just as a wrong interface does, so callers have to check the
        // result.
        QVERIFY(!engine::findService<AudioPlayer>(registry, QStringLiteral("nothing")));
    }

    // Tests (and later the app) can put a fake in place of a plugin's service.
    void fakeServiceReplacesPlugin() {
        engine::Engine engine;
        RegisterPlugins(engine.registry());
        auto *fake = new FakeUrlLauncher;
        // Registers under a name the real plugin has already used; the later registration wins.
        // The lookup goes by service name, so the registrar's own name "test" plays no part.
        engine.registry()->registrarForPlugin(QStringLiteral("test"))->addService(
            QLatin1String(UrlLauncher::kServiceName), fake);
        UrlLauncher *launcher =
            engine::findService<UrlLauncher>(engine.context()->registry, QLatin1String(UrlLauncher::kServiceName));
        // The cast is needed because UrlLauncher is the second base of the fake, so its address
        // differs from that of the object itself.
        QCOMPARE(launcher, static_cast<UrlLauncher *>(fake));
        QVERIFY(launcher->launch(QUrl(QStringLiteral("https://example.com/a"))));
        QCOMPARE(fake->launched.size(), 1);
    }

    void urlLauncherOpensThroughDesktopServices() {
        UrlSink sink;
        // The handler is set for the whole process and sends https links to the sink instead of a
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        engine::Engine engine;
        RegisterPlugins(engine.registry());
        auto *launcher =
            engine::findService<UrlLauncher>(engine.context()->registry, QLatin1String(UrlLauncher::kServiceName));
        QVERIFY(launcher->launch(QUrl(QStringLiteral("https://example.com/help?x=1"))));
        QVERIFY(!launcher->canLaunch(QUrl()));
        QVERIFY(!launcher->launch(QUrl()));
        // Unset before the compare, which returns early on failure, so that the handler does not
        // outlive the local sink.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // One entry also shows that the refused empty URL never reached the system.
        QCOMPARE(sink.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/help?x=1"))});
    }

    void audioPlayerRefusesMissingSound() {
        engine::Engine engine;
        RegisterPlugins(engine.registry());
        auto *player =
            engine::findService<AudioPlayer>(engine.context()->registry, QLatin1String(AudioPlayer::kServiceName));
        QVERIFY(!player->play(QUrl::fromLocalFile(QStringLiteral("/nonexistent/key.wav"))));
        QVERIFY(!player->play(QUrl()));
        // Nothing is playing at this point, so this checks that stopping is harmless then.
        player->stopAll();
    }

    // The printer channel has no native side: calls answer "not implemented" and nothing breaks.
    void unregisteredChannelFailsSoftly() {
        engine::Engine engine;
        RegisterPlugins(engine.registry());
        engine::MessageChannels *channels = engine.context()->channels;
        QVERIFY(!channels->hasHandler(QStringLiteral("moaccount/printer")));
        const engine::ChannelReply reply =
            channels->invoke(QStringLiteral("moaccount/printer"), QStringLiteral("print"), QVariantMap{{"x", 1}});
        QCOMPARE(reply.status, engine::ChannelReply::Status::NotImplemented);
        QVERIFY(!reply.ok());

        // Joins method and argument, so "m" and "1" come back as "m1" and prove that both reached
        // the handler.
        channels->setHandler(QStringLiteral("test/echo"), [](const QString &method, const QVariant &args) {
            return engine::ChannelReply{engine::ChannelReply::Status::Success, QVariant(QString(method + args.toString())), {}};
        });
        QCOMPARE(channels->invoke(QStringLiteral("test/echo"), QStringLiteral("m"), QStringLiteral("1")).value,
                 QVariant(QStringLiteral("m1")));
        // An empty function removes the handler, after which the same channel fails like one that
        // never had any.
        channels->setHandler(QStringLiteral("test/echo"), {});
        QVERIFY(!channels->invoke(QStringLiteral("test/echo"), QStringLiteral("m")).ok());
    }
};

QTEST_MAIN(TestRunnerPlugins)
#include "tst_runner_plugins.moc"
