#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

#include "support/net_fixture.h"
#include "engine/api/sound_effect.h"
#include "util/sound_manager.h"

namespace {
// Debug lines written while a test runs.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &msg) {
    // The manager writes from the window's thread; the audio module also writes from its loader
    // thread, whose lines are not ours (and would race with the test reading the list).
    if (type == QtDebugMsg && QThread::currentThread() == qApp->thread()) g_lines << msg;
    if (g_previous) g_previous(type, context, msg);
}

bool mapped(const QByteArray &library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

const QStringList kNames = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "point"};

// Every player the manager holds has finished loading its sound, ready or failed.
bool loadsSettled() {
    using Status = engine::SoundEffect::Status;
    for (const QString &name : kNames)
        if (engine::SoundEffect *p = SoundManager::playerForTesting(name))
            if (p->status() == Status::loading || p->status() == Status::null) return false;
    return true;
}

int linesStartingWith(const QString &prefix) {
    int n = 0;
    for (const QString &l : std::as_const(g_lines))
        if (l.startsWith(prefix)) ++n;
    return n;
}
}  // namespace

class TstSoundManager : public QObject {
    Q_OBJECT

private:
    QStringList m_played;

private Q_SLOTS:
    void initTestCase() {
        g_previous = qInstallMessageHandler(captureMessages);
    }

    void init() {
        qunsetenv(SoundManager::kDisableVariable);
        SoundManager::setAssetsFolderForTesting(QString());
        SoundManager::resetForTesting();
        m_played.clear();
        g_lines.clear();
        SoundManager::setPlayObserverForTesting([this](const QString &name) { m_played << name; });
    }

    // A test ends once the sounds it loaded have finished loading: a load the audio module still
    // runs when the program ends (or the next test replaces its player) is left to chance.
    void cleanup() {
        QTRY_VERIFY(loadsSettled());
    }

    void cleanupTestCase() {
        SoundManager::setPlayObserverForTesting({});
        SoundManager::resetForTesting();
        qInstallMessageHandler(g_previous);
    }

    // The audio stack is not loaded with the program: the sound module opens it with the first load.
    void multimediaOpensWithTheFirstSound() {
#ifdef Q_OS_LINUX
        QVERIFY(!mapped("libQt6Multimedia"));
        waitTask(SoundManager::preload());
        QVERIFY(mapped("libQt6Multimedia"));
        QVERIFY(SoundManager::playerForTesting(QStringLiteral("0")));
#endif
    }

    // One load for every caller; afterwards all eleven players exist and are decoded.
    void preloadLoadsEverySoundOnce() {
        auto first = SoundManager::preload();
        auto second = SoundManager::preload();
        QCOMPARE(SoundManager::playerForTesting(QStringLiteral("7")), nullptr);   // still pending
        waitTask(std::move(first));
        waitTask(std::move(second));

        for (const QString &name : kNames) {
            engine::SoundEffect *p = SoundManager::playerForTesting(name);
            QVERIFY2(p, qPrintable(name));
            QCOMPARE(p->status(), engine::SoundEffect::Status::ready);
        }
        engine::SoundEffect *seven = SoundManager::playerForTesting(QStringLiteral("7"));
        waitTask(SoundManager::preload());
        QCOMPARE(SoundManager::playerForTesting(QStringLiteral("7")), seven);   // kept, not reloaded
        QCOMPARE(linesStartingWith(QStringLiteral("按键音预加载失败: ")), 0);
    }

    void keyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("played");
        QTest::newRow("digit") << "7" << QStringList{"7"};
        QTest::newRow("zero") << "0" << QStringList{"0"};
        QTest::newRow("decimal point") << "." << QStringList{"point"};
        QTest::newRow("point by name") << "point" << QStringList{"point"};
        QTest::newRow("minus") << "-" << QStringList{};
        QTest::newRow("delete key") << "删除" << QStringList{};
        QTest::newRow("two digits") << "12" << QStringList{};
        QTest::newRow("letter") << "a" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("full-width digit") << "７" << QStringList{};
    }

    void keyText() {
        QFETCH(QString, text);
        QFETCH(QStringList, played);
        waitTask(SoundManager::preload());
        waitTask(SoundManager::playNumberSoundFromString(text));
        QCOMPARE(m_played, played);
    }

    // A key pressed again while its sound is still starting is not sounded twice; other keys are.
    void busyKeyIsNotStartedTwice() {
        auto a = SoundManager::playNumberSoundFromString(QStringLiteral("7"));
        auto b = SoundManager::playNumberSoundFromString(QStringLiteral("7"));
        auto c = SoundManager::playNumberSoundFromString(QStringLiteral("8"));
        waitTask(std::move(a));
        waitTask(std::move(b));
        waitTask(std::move(c));
        QCOMPARE(m_played, (QStringList{"7", "8"}));

        // Once started, the next press sounds again on the same player.
        engine::SoundEffect *seven = SoundManager::playerForTesting(QStringLiteral("7"));
        waitTask(SoundManager::playNumberSoundFromString(QStringLiteral("7")));
        QCOMPARE(m_played, (QStringList{"7", "8", "7"}));
        QCOMPARE(SoundManager::playerForTesting(QStringLiteral("7")), seven);
    }

    void switchedOffByEnvironment() {
        qputenv(SoundManager::kDisableVariable, "1");
        QVERIFY(!SoundManager::enabled());
        waitTask(SoundManager::preload());
        waitTask(SoundManager::playNumberSoundFromString(QStringLiteral("5")));
        QVERIFY(m_played.isEmpty());
        QCOMPARE(SoundManager::playerForTesting(QStringLiteral("5")), nullptr);
        qunsetenv(SoundManager::kDisableVariable);
        QVERIFY(SoundManager::enabled());
    }

    // Missing files: the load fails with one line, a key press tries again and fails softly.
    void missingSoundsFailSoftly() {
        QTemporaryDir empty;
        SoundManager::setAssetsFolderForTesting(empty.path());

        waitTask(SoundManager::preload());
        QCOMPARE(linesStartingWith(QStringLiteral("按键音预加载失败: ")), 1);

        waitTask(SoundManager::playNumberSoundFromString(QStringLiteral("3")));
        QCOMPARE(linesStartingWith(QStringLiteral("按键音预加载失败: ")), 2);   // the load is tried again
        QCOMPARE(linesStartingWith(QStringLiteral("重建按键音播放器失败: ")), 1);
        QVERIFY(m_played.isEmpty());

        // The next press after the files are back loads and sounds.
        SoundManager::setAssetsFolderForTesting(QString());
        waitTask(SoundManager::playNumberSoundFromString(QStringLiteral("3")));
        QCOMPARE(m_played, QStringList{"3"});
    }

    // A file that is there but cannot be decoded fails the load; the keys stay silent.
    void undecodableSoundFailsSoftly() {
        QTemporaryDir dir;
        for (const char *name : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "point"}) {
            QFile f(dir.filePath(name + QStringLiteral(".wav")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a wave file");
        }
        SoundManager::setAssetsFolderForTesting(dir.path());
        waitTask(SoundManager::preload());
        QCOMPARE(linesStartingWith(QStringLiteral("按键音预加载失败: ")), 1);
        SoundManager::setAssetsFolderForTesting(QString());
    }
};

QTEST_MAIN(TstSoundManager)
#include "tst_sound_manager.moc"
