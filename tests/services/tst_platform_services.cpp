/*
 * Checks WeChat registration and the printer service without a real SDK or engine. The WeChat
 * cases use either the default state or a scripted SDK that notes each registration. The printer
 * cases attach in-memory channels and then call the handler the service installed there, the way
 * native code would. Both services keep state for the whole process, so cleanup() resets the one
 * and detaches the other after every case.
 */
#include <QtTest/QTest>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QVariantMap>

#include <memory>

#include "common/build_settings.h"
#include "util/printer_service.h"
#include "support/net_fixture.h"
#include "util/wechat_utils.h"

namespace {

// Channels as the engine keeps them: a call nobody handles answers NotImplemented.
class FakeChannels : public engine::MessageChannels {
public:
    // An empty handler removes the entry instead of storing it; otherwise hasHandler() would stay
    // true after a detach and invoke() would call an empty function.
    void setHandler(const QString &channel, Handler handler) override {
        if (handler)
            m_handlers.insert(channel, std::move(handler));
        else
            m_handlers.remove(channel);
    }
    bool hasHandler(const QString &channel) const override { return m_handlers.contains(channel); }
    engine::ChannelReply invoke(const QString &channel, const QString &method, const QVariant &arguments) override {
        const auto it = m_handlers.constFind(channel);
        if (it == m_handlers.constEnd())
            return {};
        return it.value()(method, arguments);
    }

private:
    QHash<QString, Handler> m_handlers;
};

// Gives the same answer to every registration and notes each as "appId|universalLink". The list
// belongs to the test, so it can still be read after the SDK has been handed over, and it must
// live as long as registrations may run.
class ScriptedSdk : public WeChatSdk {
public:
    explicit ScriptedSdk(bool answer, QStringList *appIds) : m_answer(answer), m_appIds(appIds) {}
    QCoro::Task<bool> registerApi(QString appId, bool, bool, QString universalLink) override {
        m_appIds->append(appId + u'|' + universalLink);
        co_return m_answer;
    }

private:
    bool m_answer;
    QStringList *m_appIds;
};

}  // namespace

class TestPlatformServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() {
        WeChatUtils::resetForTesting();
        // The service outlives the test object that holds the channels, so it must not keep a
        // pointer to them.
        PrinterService::instance().attachChannels(nullptr);
    }

    // No SDK here: registration fails quietly and start-up can go on.
    void wechatRegistrationFailsWithoutSdk() {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^微信初始化失败: .+"));
        QVERIFY(!waitTask(WeChatUtils::init()));
        QVERIFY(!WeChatUtils::isRegistered());
    }

    void wechatRegistrationOutcome_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("debugLine");
        QTest::newRow("registered") << true << "微信SDK初始化成功";
        QTest::newRow("refused") << false << "微信SDK注册失败";
    }
    void wechatRegistrationOutcome() {
        QFETCH(bool, answer);
        QFETCH(QString, debugLine);
        QStringList calls;
        WeChatUtils::setSdkForTesting(std::make_unique<ScriptedSdk>(answer, &calls));
        // Each ignoreMessage() covers one message and fails the case if that message does not
        // come. That is why a second one is set up below for the refusal only.
        QTest::ignoreMessage(QtDebugMsg, debugLine.toUtf8().constData());
        QCOMPARE(waitTask(WeChatUtils::init()), answer);
        // Nothing after the bar: the universal link is passed empty.
        QCOMPARE(calls, QStringList{BuildSettings::wechatAppId() + u'|'});
        // Registered once stays registered; a refusal is asked again.
        if (!answer)
            QTest::ignoreMessage(QtDebugMsg, debugLine.toUtf8().constData());
        QCOMPARE(waitTask(WeChatUtils::init()), answer);
        QCOMPARE(calls.size(), answer ? 1 : 2);
    }

    void printerIsUnavailable() {
        PrinterService &printer = PrinterService::instance();
        QVERIFY(!printer.isFeatureAvailable());
        // This call and the next give no result to check; what counts is that both finish without
        // a printer.
        waitTask(printer.connectSavedInBackground());
        waitTask(printer.preparePrinter());
        QVERIFY(!waitTask(printer.connectSavedPrinter()));
    }

    void printerStatusFromChannel_data() {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("message");
        QVariantMap full{{"status", 2}, {"message", QStringLiteral("已连接")}, {"address", "AA:BB"}};
        // The map is wrapped so that the cell has the column's type, QVariant; test data of
        // another type is rejected.
        QTest::newRow("text message") << QVariant(full) << "已连接";
        QTest::newRow("no arguments") << QVariant() << "";
        // The message need not be text: 42 arrives as "42", and the null in the next row as an
        // empty string.
        QTest::newRow("numeric message") << QVariant(QVariantMap{{"message", 42}}) << "42";
        QTest::newRow("null message") << QVariant(QVariantMap{{"message", QVariant::fromValue(nullptr)}}) << "";
    }
    void printerStatusFromChannel() {
        QFETCH(QVariant, arguments);
        QFETCH(QString, message);
        FakeChannels &channels = m_channels;
        PrinterService &printer = PrinterService::instance();
        printer.attachChannels(&channels);
        // Created after attaching, so the count covers the channel call alone.
        QSignalSpy spy(&printer, &PrinterService::statusChanged);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^PrinterService native status: .*"));
        const engine::ChannelReply reply = channels.invoke(PrinterService::kChannelName, "onPrinterStatusChanged", arguments);
        QVERIFY(reply.ok());
        QCOMPARE(spy.count(), 1);
        // First emission, first argument.
        QCOMPARE(spy.at(0).at(0).value<PrinterStatusEvent>().message, message);
    }

    void printerChannelRefusesOtherCalls() {
        FakeChannels &channels = m_channels;
        PrinterService &printer = PrinterService::instance();
        printer.attachChannels(&channels);
        QSignalSpy spy(&printer, &PrinterService::statusChanged);
        // A string where a map belongs is turned down, whereas the table above shows that no
        // arguments at all are accepted.
        QVERIFY(!channels.invoke(PrinterService::kChannelName, "onPrinterStatusChanged", QVariant(QStringLiteral("x"))).ok());
        // An unrelated method still gets an ok reply; the signal count of 0 is what shows that no
        // status came of it.
        QVERIFY(channels.invoke(PrinterService::kChannelName, "print", QVariant()).ok());
        QCOMPARE(spy.count(), 0);
        printer.attachChannels(nullptr);
        QVERIFY(!channels.hasHandler(PrinterService::kChannelName));
    }

private:
    FakeChannels m_channels;   // outlives every attach; cleanup() detaches
};

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
