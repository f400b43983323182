#include <QtTest/QTest>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

#include "app_main.h"
#include "common/app_plugins.h"
#include "common/build_settings.h"
#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "common/session_hooks.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "engine/api/engine_context.h"
#include "mo_account_app.h"
#include "util/printer_service.h"
#include "provider/config_providers.h"
#include "provider/theme_provider.h"
#include "routers/navigator.h"
#include "shell/splash_page.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "upgrade/app_upgrade_checker.h"
#include "util/crash_report_service.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "widgets/loading_overlay.h"
#include "widgets/layer_stack.h"
#include "util/font_scale_utils.h"
#include "util/screen_utils.h"
#include "widgets/text_scale.h"

namespace {

UserInfo sampleUser() {
    UserInfo u;
    u.id = 12;
    u.name = QStringLiteral("李四");
    u.mobile = QStringLiteral("13800001111");
    u.user_type = 1;
    u.book_id = 34;
    u.token = QStringLiteral("tok-abc");
    return u;
}

BookInfo sampleBook() {
    BookInfo b;
    b.id = 34;
    b.twz_name = QStringLiteral("三号摊位");
    return b;
}

// One engine's channels and registry, as far as the app sees them.
class FakeChannels : public engine::MessageChannels {
public:
    void setHandler(const QString &channel, Handler handler) override {
        if (handler)
            handlers.insert(channel, std::move(handler));
        else
            handlers.remove(channel);
    }
    bool hasHandler(const QString &channel) const override { return handlers.contains(channel); }
    engine::ChannelReply invoke(const QString &channel, const QString &method, const QVariant &arguments) override {
        return handlers.contains(channel) ? handlers.value(channel)(method, arguments) : engine::ChannelReply{};
    }
    QHash<QString, Handler> handlers;
};

class FakeRegistry : public engine::PluginRegistry {
public:
    engine::PluginRegistrar *registrarForPlugin(const QString &) override { return nullptr; }
    QObject *service(const QString &) const override { return nullptr; }
};

struct FakeEngine {
    FakeChannels channels;
    FakeRegistry registry;
    engine::EngineContext context;
    FakeEngine() {
        context.channels = &channels;
        context.registry = &registry;
    }
};

// The image-format plugins this process has loaded.
QStringList mappedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains("/imageformats/") && !found.contains(path))
            found << path;
    }
    return found;
}

const QString kGroup = QString::fromLatin1(SessionDataReset::kGroup);
const ValueHolder<int> kCounterA{0, {.name = "counterA", .group = kGroup}};
const ValueHolder<int> kCounterB{0, {.name = "counterB", .group = kGroup}};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_env.setUp();
        SessionManager::install();
        m_pages.clear();
        MoAccountApp::setPageReporter([this](const QString &name) { m_pages << name; });
        SessionHooks::setCrashReportUserHandler([](const std::optional<SessionHooks::CrashReportUser> &u) {
            if (!u)
                CrashReportService::clearUser();
            else
                CrashReportService::syncUser(UserInfo{.id = u->id, .name = u->name});
        });
    }
    void cleanup() {
        m_root.reset();
        Toast::setPresenter(nullptr);
        MoAccountApp::setPageReporter({});
        SessionHooks::setCrashReportUserHandler({});
        net_utils::setSessionExpiredHandler({});
        m_env.tearDown();
    }

    // A fresh profile's first screen is the guide; its picture is read in the format its file
    // names. Left to find the format itself, the reader loads every image-format plugin (about a
    // megabyte) to ask each. First of the tests: none before has read a picture in this process.
    void guideLoadsNoImagePlugin() {
        startRoot();
        m_root->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_root->isMainFrameShown(), kPatientWaitMs);
        auto *guide = dynamic_cast<SplashPage *>(m_root->firstScreen());
        QVERIFY(guide);
        QTRY_VERIFY(guide->pictureSize(0).isValid());
        QCOMPARE(mappedImagePlugins(), QStringList());
    }

    // The base URL in effect: https anywhere, http on a loopback address, a path ending in v2/
    // ("…/v2" is completed). Any other value stops the start before a request goes out with the
    // stored token, naming the variable and the rule.
    void baseUrlRule_data() {
        QTest::addColumn<QString>("value");  // %1: the loopback server's port
        QTest::addColumn<QString>("used");   // the base in effect; empty: the start is refused
        QTest::newRow("loopback http") << "http://127.0.0.1:%1/v2/" << "http://127.0.0.1:%1/v2/";
        QTest::newRow("v2 completed") << "http://127.0.0.1:%1/v2" << "http://127.0.0.1:%1/v2/";
        QTest::newRow("localhost") << "http://localhost:%1/v2/" << "http://localhost:%1/v2/";
        QTest::newRow("https, any host") << "https://api.example.com/app/v2/" << "https://api.example.com/app/v2/";
        QTest::newRow("http, another host") << "http://192.0.2.7:%1/v2/" << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/v2/" << "";
        QTest::newRow("another version") << "http://127.0.0.1:%1/v3/" << "";
        QTest::newRow("no path") << "http://127.0.0.1:%1" << "";
        QTest::newRow("v2 inside a name") << "https://api.example.com/xv2/" << "";
        QTest::newRow("query") << "https://api.example.com/v2/?a=1" << "";
        QTest::newRow("user and password") << "https://u:secret@api.example.com/v2/" << "";
        QTest::newRow("blank") << "" << "";
    }
    void baseUrlRule() {
        QFETCH(QString, value);
        QFETCH(QString, used);
        MoStorage::setHasShowGuide();
        MoStorage::setUserinfo(UserInfo{.id = 12, .name = QStringLiteral("李四"), .token = QStringLiteral("tok-abc")});
        const QString port = QString::number(m_env.api->port());
        const auto withPort = [&port](QString text) { return text.replace(QStringLiteral("%1"), port); };
        qputenv("MIROLTA_BASE_URL", withPort(value).toUtf8());
        BuildSettings::reload();
        QStringList shown;
        AppMain::setStartRefusalPresenter([&shown](const QString &message) { shown << message; });
        const auto restore = qScopeGuard([this] {
            AppMain::setStartRefusalPresenter({});
            configureNetFor(*m_env.api);
        });
        if (!used.isEmpty()) {
            QCOMPARE(BuildSettings::baseUrlProblem(), std::nullopt);
            QCOMPARE(BuildSettings::baseUrl(), withPort(used));
            return;
        }
        QVERIFY(BuildSettings::baseUrlProblem());
        QCOMPARE(BuildSettings::baseUrl(), QString());
        std::unique_ptr<MoAccountApp> root(AppMain::start(nullptr));
        QVERIFY(!root);
        QCOMPARE(shown.size(), 1);
        for (const QString &part : {QStringLiteral("MIROLTA_BASE_URL"), QStringLiteral("https"), QStringLiteral("v2/")})
            QVERIFY2(shown[0].contains(part), qPrintable(shown[0]));
        QVERIFY(!shown[0].contains(QStringLiteral("secret")));
        QTest::qWait(300);
        QCOMPARE(m_env.api->requestCount(), 0);
    }

    // The first screen follows the store and the server's answers to the start-up refresh.
    void firstScreen_data() {
        QTest::addColumn<bool>("guideShown");
        QTest::addColumn<bool>("storedAccount");
        QTest::addColumn<bool>("storedBook");
        QTest::addColumn<QString>("server");  // "up", "down", "expired", "up-no-book"
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("refetched");
        QTest::addColumn<QString>("toast");

        QTest::newRow("empty store") << false << false << false << "up" << "SplashPage" << false << "";
        QTest::newRow("guide seen, no account") << true << false << false << "up" << "LoginPage" << false << "";
        QTest::newRow("stored, server up") << true << true << true << "up" << "HomePage" << true << "";
        QTest::newRow("stored without book, server up")
            << true << true << false << "up" << "HomePage" << true << "";
        QTest::newRow("stored without book, server down")
            << true << true << false << "down" << "LoginPage" << false << "网络异常，请检查你的网络";
        QTest::newRow("stored, server down")
            << true << true << true << "down" << "HomePage" << false << "网络异常，请检查你的网络";
        QTest::newRow("stored, session expired")
            << true << true << true << "expired" << "LoginPage" << false << "登录已过期";
    }
    void firstScreen() {
        QFETCH(bool, guideShown);
        QFETCH(bool, storedAccount);
        QFETCH(bool, storedBook);
        QFETCH(QString, server);
        QFETCH(QString, screen);
        QFETCH(bool, refetched);
        QFETCH(QString, toast);

        if (guideShown)
            MoStorage::setHasShowGuide();
        if (storedAccount)
            MoStorage::setUserinfo(sampleUser());
        if (storedBook)
            MoStorage::setBookInfo(sampleBook());
        MoStorage::setPhone(QStringLiteral("13800001111"));

        UserInfo fresh = sampleUser();
        fresh.name = QStringLiteral("李四新");
        if (server == QLatin1String("expired"))
            m_env.api->on(QStringLiteral("user_info"), FakeApi::error(100140, QStringLiteral("登录已过期")).withDelay(30));
        else
            m_env.api->on(QStringLiteral("user_info"), FakeApi::ok(fresh.toJson()).withDelay(30));
        m_env.api->on(QStringLiteral("book_info"), FakeApi::ok(sampleBook().toJson()));
        if (server == QLatin1String("down"))
            m_env.api->stop();

        startRoot();
        QVERIFY(!m_root->isMainFrameShown());  // the loading screen comes first
        QTRY_VERIFY_WITH_TIMEOUT(m_root->isMainFrameShown(), kPatientWaitMs);
        QCOMPARE(m_root->firstScreenName(), screen);
        QTRY_COMPARE(m_pages, (QStringList{"LoadingPage", screen}));
        // Splash stands alone; home and login sit inside the upgrade checker.
        QCOMPARE(qobject_cast<AppUpgradeChecker *>(m_root->firstScreen()) != nullptr, screen != "SplashPage");

        if (server != QLatin1String("down")) {
            QCOMPARE(m_env.api->requestsTo(QStringLiteral("user_info")).size(), storedAccount ? 1 : 0);
            QCOMPARE(m_env.api->requestsTo(QStringLiteral("book_info")).size(), refetched ? 1 : 0);
        }
        const auto user = m_env.container->read(UserProviders::userInfo);
        if (refetched) {
            QVERIFY(user);
            QCOMPARE(user->name, QStringLiteral("李四新"));
            QCOMPARE(MoStorage::userinfo()->name, QStringLiteral("李四新"));
        }
        if (server == QLatin1String("expired")) {
            QVERIFY(!user);
            QVERIFY(!MoStorage::userinfo());
            QVERIFY(!CrashReportService::currentUser());
            QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
        }
        if (server == QLatin1String("down") && storedBook) {
            QVERIFY(user);  // offline: the stored account stays in effect
            QCOMPARE(user->name, QStringLiteral("李四"));
        }
        // The start-up's own toast comes first; the home screen may add its own after it.
        if (toast.isEmpty())
            QVERIFY(!m_toast.shown.contains(QStringLiteral("网络异常，请检查你的网络")));
        else
            QCOMPARE(m_toast.shown.value(0), toast);
    }

    // Signing out swaps the first screen to login, without navigation, and resets the group.
    void logoutShowsLogin() {
        MoStorage::setHasShowGuide();
        MoStorage::setUserinfo(sampleUser());
        MoStorage::setBookInfo(sampleBook());
        m_env.api->on(QStringLiteral("user_info"), FakeApi::ok(sampleUser().toJson()));
        m_env.api->on(QStringLiteral("book_info"), FakeApi::ok(sampleBook().toJson()));
        startRoot();
        QTRY_COMPARE_WITH_TIMEOUT(m_root->firstScreenName(), QStringLiteral("HomePage"), kPatientWaitMs);
        m_env.container->holder(kCounterA).setState(3);
        m_env.container->holder(kCounterB).setState(4);
        const int depth = m_root->navigator()->depth();

        m_env.container->notifier(UserProviders::userInfo).logOut();
        QCOMPARE(m_root->firstScreenName(), QStringLiteral("LoginPage"));
        QCOMPARE(m_root->navigator()->depth(), depth);
        QCOMPARE(m_env.container->read(kCounterA), 0);
        QCOMPARE(m_env.container->read(kCounterB), 0);
        QVERIFY(!MoStorage::userinfo());
        QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
        QTRY_COMPARE(m_pages.last(), QStringLiteral("LoginPage"));
    }

    // A theme switch repaints with the new palette at once and recolours the loading overlay.
    void themeAndFontScaleApplyAtOnce() {
        MoStorage::setHasShowGuide();
        startRoot();
        QTRY_VERIFY_WITH_TIMEOUT(m_root->isMainFrameShown(), kPatientWaitMs);
        ThemeProvider::install(*m_env.container);

        auto &config = m_env.container->notifier(ConfigProviders::config);
        config.changeDarkMode(ThemeMode::dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), ThemeProvider::darkTheme().palette.color(QPalette::Window));
        QCOMPARE(LoadingOverlay::settings().background, QColor::fromRgb(0xFF1F2623));
        QCOMPARE(LoadingOverlay::settings().mask.alpha(), qRound(0.36 * 255));
        config.changeDarkMode(ThemeMode::light);
        QCOMPARE(QApplication::palette().color(QPalette::Window), ThemeProvider::lightTheme().palette.color(QPalette::Window));
        QCOMPARE(LoadingOverlay::settings().background, QColor(Qt::white));

        // Text follows the font option at once: the layout scale times the option.
        auto expectedPx = [](double option) {
            return int(std::lround(TextScale::kBasePx * FontScaleUtils::combine(ScreenUtils::layoutTextScale(), option)));
        };
        config.changeFontScale(1.0);
        const int standard = QApplication::font().pixelSize();
        QCOMPARE(standard, expectedPx(1.0));
        config.changeFontScale(1.24);
        QCOMPARE(QApplication::font().pixelSize(), expectedPx(1.24));
        QVERIFY(QApplication::font().pixelSize() > standard);
        QCOMPARE(m_root->textScale(), TextScale::current());
        config.changeFontScale(1.0);
        QCOMPARE(QApplication::font().pixelSize(), standard);
    }

    // The app holds the engine's registry and channels, and its store open, only while the root
    // that got them lives: a second start in the same process (a new engine) never reaches the
    // first one's.
    void engineForgottenWithRoot() {
        const QString printer = QString::fromLatin1(PrinterService::kChannelName);
        auto first = std::make_unique<FakeEngine>();
        startRoot();
        AppMain::bindEngine(m_root.get(), &first->context);
        QCOMPARE(AppPlugins::registry(), &first->registry);
        QVERIFY(first->channels.hasHandler(printer));
        QCOMPARE(PrinterService::instance().attachedChannels(), &first->channels);

        m_root.reset();
        QCOMPARE(AppPlugins::registry(), nullptr);
        QCOMPARE(PrinterService::instance().attachedChannels(), nullptr);
        QVERIFY(!first->channels.hasHandler(printer));
        QVERIFY(!MoStorage::isInitialized());  // flushed; the next start reads the file again
        first.reset();
        MoStorage::init();

        FakeEngine second;
        startRoot();
        AppMain::bindEngine(m_root.get(), &second.context);
        QCOMPARE(AppPlugins::registry(), &second.registry);
        QVERIFY(second.channels.invoke(printer, QStringLiteral("onPrinterStatusChanged"), QVariantMap{}).ok());
        // A root of an earlier start going late leaves the current start's engine alone.
        auto stale = std::make_unique<MoAccountApp>();
        FakeEngine other;
        AppMain::bindEngine(stale.get(), &other.context);
        AppMain::bindEngine(m_root.get(), &second.context);
        stale.reset();
        MoStorage::init();
        QCOMPARE(AppPlugins::registry(), &second.registry);
        QVERIFY(second.channels.hasHandler(printer));
        m_root.reset();
        QCOMPARE(AppPlugins::registry(), nullptr);
        QVERIFY(!second.channels.hasHandler(printer));
    }

    // A press within 16 px of the focused field keeps its focus; one farther away drops it.
    void tapOutsideUnfocuses() {
        MoStorage::setHasShowGuide();
        startRoot();
        m_root->resize(400, 600);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        QTRY_VERIFY_WITH_TIMEOUT(m_root->isMainFrameShown(), kPatientWaitMs);
        // A plain area above the first screen, so that no press lands on a page's own field.
        auto *area = new QWidget(m_root.get());
        area->setGeometry(m_root->rect());
        area->setFocusPolicy(Qt::NoFocus);
        area->show();
        area->raise();
        auto *field = new QLineEdit(area);
        field->setGeometry(50, 50, 100, 30);
        field->show();
        m_root->activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(50 + 100 + 10, 55));
        QVERIFY(field->hasFocus());
        QVERIFY(LayerStack::pressKeepsFocus(field, field->mapToGlobal(QPoint(-16, -16))));
        QVERIFY(!LayerStack::pressKeepsFocus(field, field->mapToGlobal(QPoint(-17, 0))));

        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(250, 300));
        QVERIFY(!field->hasFocus());
    }

private:
    void startRoot() {
        m_root = std::make_unique<MoAccountApp>();
        m_root->resize(1280, 720);
        // The root installs its own toast layer; record toasts here instead.
        Toast::setPresenter(&m_toast);
        m_toast.shown.clear();
        m_root->start(*m_env.container);
    }

    // startRoot() records the toasts itself, from the start of the root on.
    TestEnv m_env{{.store = true, .toasts = false}, TestEnv::Deferred{}};
    std::unique_ptr<MoAccountApp> m_root;
    RecordingToast m_toast;
    QStringList m_pages;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
