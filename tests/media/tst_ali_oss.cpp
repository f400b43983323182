/*
 * Tests uploading a picture to object storage: naming, address, signature, failures and the limit
 * on parallel transfers. configFor() points a client at a FakeApi on the loopback address,
 * AliOss::init() puts it in the static AliOss::oss, and uploadImage() sends the file in a PUT and
 * gives the object key or throws. The client and AliOss::uploadWaitMs are shared by all tests, so
 * a test that uploads calls init() first, cleanup() restores the wait, and cleanupTestCase()
 * deletes the client.
 */
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/ali_oss.h"

namespace {
const QString kBucket = QStringLiteral("voucher-bucket");
const QString kKeyId = QStringLiteral("LTAItestkeyid0123456789A");
const QString kSecret = QStringLiteral("testsecret0123456789abcdefghij");

OssClientConfig configFor(const QString &endpoint) {
    OssClientConfig c;
    c.endpoint = endpoint;
    c.bucket = kBucket;
    c.region = QStringLiteral("test-region");
    c.accessKeyId = [] { return kKeyId; };
    c.accessKeySecret = [] { return kSecret; };
    return c;
}

QString md5Hex(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
}  // namespace

class TstAliOss : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

    QString writeFile(const QString &name, const QByteArray &data) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(data);
        return path;
    }

    // Runs an upload and gives the message of its failure, or "" on success.
    static QString failureOf(const QString &path, QString *key = nullptr) {
        try {
            const QString k = waitTask(AliOss::uploadImage(path));
            if (key) *key = k;
            return {};
        } catch (const AliOssUploadException &e) {
            return e.message;
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_photo = writeFile(QStringLiteral("IMG_0042.JPG"), QByteArray("\xff\xd8\xff\xe0 fake jpeg bytes"));
        QVERIFY(!m_photo.isEmpty());
    }

    void cleanup() {
        AliOss::uploadWaitMs = 30000;
    }

    void objectKey_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("capitals kept") << "/home/u/Pictures/IMG_0042.JPG" << ".JPG";
        QTest::newRow("png") << "/tmp/a.png" << ".png";
        QTest::newRow("last dot of the name") << "/tmp/photo.backup.jpeg" << ".jpeg";
        // A dot in a folder name does not start an extension: only what follows the last separator
        // is looked at, and the next rows show that a backslash counts as a separator too.
        QTest::newRow("dotted folder, no extension") << "/home/u/my.photos/scan" << "";
        QTest::newRow("dotted folder, windows") << "C:\\Users\\u\\pics.v2\\scan" << "";
        QTest::newRow("windows path with extension") << "C:\\Users\\u\\pics.v2\\scan.heic" << ".heic";
        QTest::newRow("eight characters") << "/tmp/a.abcdefgh" << ".abcdefgh";
        // Nine characters after the dot; eight is the longest kept. A refused extension is dropped
        // whole, not cut to fit.
        QTest::newRow("longer than eight") << "/tmp/a.abcdefghi" << "";
        QTest::newRow("not letters and digits") << "/tmp/a.jp-g" << "";
        QTest::newRow("slash smuggled in name") << "/tmp/a.jpg?x=1" << "";
        QTest::newRow("trailing dot") << "/tmp/photo." << "";
    }

    void objectKey() {
        QFETCH(QString, path);
        QFETCH(QString, suffix);
        const qint64 ms = 1772672823123;
        // The digest covers the whole path with the time appended as decimal digits, no separator
        // between; only the suffix stays readable.
        QCOMPARE(AliOss::objectKey(path, ms), md5Hex(path + QStringLiteral("1772672823123")) + suffix);
    }

    void objectKeyDependsOnTime() {
        QVERIFY(AliOss::objectKey(m_photo, 1000) != AliOss::objectKey(m_photo, 2000));
        QCOMPARE(AliOss::objectKey(m_photo, 1000), AliOss::objectKey(m_photo, 1000));
    }

    void bucketBaseUrl_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("base");
        QTest::newRow("host only") << "oss-test.example.com" << "https://voucher-bucket.oss-test.example.com/";
        QTest::newRow("https") << "https://oss-test.example.com" << "https://voucher-bucket.oss-test.example.com/";
        // On the loopback address the bucket goes into the path, since it cannot be a subdomain of
        // an IP address. Elsewhere it becomes the first label of the host, and plain http gives an
        // empty address.
        QTest::newRow("loopback http") << "http://127.0.0.1:8081" << "http://127.0.0.1:8081/voucher-bucket/";
        QTest::newRow("remote http refused") << "http://oss-test.example.com" << "";
        QTest::newRow("empty") << "" << "";
    }

    void bucketBaseUrl() {
        QFETCH(QString, endpoint);
        QFETCH(QString, base);
        OssClient client(configFor(endpoint));
        QCOMPARE(client.bucketBaseUrl(), base);
    }

    // The PUT carries the version-1 signature, computed here from the protocol's rules.
    void putIsSigned() {
        FakeApi api;
        api.setSignatureCheck(false);
        api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::text(200, ""); });
        AliOss::init(configFor(QStringLiteral("http://127.0.0.1:%1").arg(api.port())));
        // Fixed before the upload, because the key and the Date header are both made from the
        // current time and are recomputed below.
        FixedClock clock(localTime(2026, 3, 5, 9, 7, 3));   // 01:07:03 UTC

        QString key;
        QCOMPARE(failureOf(m_photo, &key), QString());
        QCOMPARE(key, md5Hex(m_photo + QString::number(clock.now().toMSecsSinceEpoch())) + QStringLiteral(".JPG"));
        QCOMPARE(AliOss::objectUrl(key), QStringLiteral("http://127.0.0.1:%1/voucher-bucket/").arg(api.port()) + key);

        QCOMPARE(api.requestCount(), 1);
        const FakeApiRequest r = api.lastRequest();
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.path, QLatin1Char('/') + kBucket + QLatin1Char('/') + key);
        QCOMPARE(r.body, QByteArray("\xff\xd8\xff\xe0 fake jpeg bytes"));

        const QByteArray date = "Thu, 05 Mar 2026 01:07:03 GMT";
        const QByteArray md5 = QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toBase64();
        QCOMPARE(r.header("Date"), date);
        QCOMPARE(r.header("Content-MD5"), md5);
        QCOMPARE(r.header("Content-Type"), QByteArray("image/jpeg"));
        // Method, MD5, type and date each end a line, then comes the resource as /bucket/key. No
        // x-oss- header takes part, so no line stands between date and resource.
        const QByteArray toSign = "PUT\n" + md5 + "\nimage/jpeg\n" + date + "\n/" + kBucket.toUtf8() + '/' + key.toUtf8();
        const QByteArray sig =
            QMessageAuthenticationCode::hash(toSign, kSecret.toUtf8(), QCryptographicHash::Sha1).toBase64();
        QCOMPARE(r.header("Authorization"), "OSS " + kKeyId.toUtf8() + ':' + sig);
    }

    void stringToSignSortsOssHeaders() {
        // Only names beginning with x-oss- count, whatever their case: they are lower-cased, their
        // values trimmed and the lines sorted, so acl precedes meta-b although it was given last.
        // Cache-Control is left out, and the empty MD5 keeps its empty line.
        const QByteArray text = OssClient::stringToSign("PUT", "", "image/png", "D",
                                                        {{"X-OSS-Meta-B", " 2 "}, {"Cache-Control", "x"}, {"x-oss-acl", "private"}},
                                                        QStringLiteral("/b/k.png"));
        QCOMPARE(text, QByteArray("PUT\n\nimage/png\nD\nx-oss-acl:private\nx-oss-meta-b:2\n/b/k.png"));
    }

    void failures_data() {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("missing file") << "missing" << AliOss::kFileMissing << 0;
        QTest::newRow("service refuses") << "refused" << AliOss::kFailed << 1;
        QTest::newRow("no connection") << "noconnection" << AliOss::kFailed << 0;
        QTest::newRow("client not created") << "noclient" << AliOss::kFailed << 0;
        QTest::newRow("no answer in time") << "timeout" << AliOss::kTimedOut << 1;
    }

    void failures() {
        QFETCH(QString, caseName);
        QFETCH(QString, message);
        QFETCH(int, requests);
        FakeApi api;
        api.setSignatureCheck(false);
        api.setDefaultHandler([caseName](const FakeApiRequest &) {
            if (caseName == QLatin1String("timeout")) return FakeApi::never();
            return FakeApi::text(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>");
        });
        const QString endpoint = QStringLiteral("http://127.0.0.1:%1").arg(api.port());
        AliOss::init(configFor(endpoint));
        QString path = m_photo;
        if (caseName == QLatin1String("missing")) path = m_dir.filePath(QStringLiteral("gone.jpg"));
        // Stopped after the port was read and the client set up, so the address is well formed but
        // nobody listens there.
        if (caseName == QLatin1String("noconnection")) api.stop();
        if (caseName == QLatin1String("noclient")) {
            delete AliOss::oss;
            AliOss::oss = nullptr;
        }
        if (caseName == QLatin1String("timeout")) AliOss::uploadWaitMs = 300;

        QCOMPARE(failureOf(path), message);
        QCOMPARE(api.requestCount(), requests);
        if (caseName == QLatin1String("timeout"))
            QCOMPARE(AliOss::oss->runningCount(), 1);   // still running, only no longer waited for
        api.stop();
    }

    // Five PUTs at once; the sixth starts only when one of them ends.
    void sixthUploadWaits() {
        FakeApi api;
        api.setSignatureCheck(false);
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Handlers block here until released, so they must run off the test's thread, or five
        // could not be held at once. The shared pointer is captured by value, which keeps the flag
        // alive for a handler that is still looping.
        api.setDefaultHandler([release](const FakeApiRequest &) {
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return FakeApi::text(200, "");
        });
        AliOss::init(configFor(QStringLiteral("http://127.0.0.1:%1").arg(api.port())));

        QList<QString> paths;
        for (int i = 0; i < 6; ++i) paths << writeFile(QStringLiteral("p%1.png").arg(i), QByteArray::number(i));
        int done = 0, failed = 0;
        // The captures live in the lambda object, not in the coroutine, so runOne and the counters
        // must outlive the uploads; the path is taken by value so that each coroutine has its own.
        auto runOne = [&](QString path) -> QCoro::Task<> {
            try {
                auto t = AliOss::uploadImage(path);
                co_await std::move(t);
            } catch (const AliOssUploadException &) {
                ++failed;
            }
            ++done;
        };
        // The returned task may be dropped: a QCoro task starts at once and runs on without its
        // handle, so six uploads are under way after the loop.
        for (const QString &p : paths) runOne(p);

        QVERIFY(api.waitForRequests(5));
        QVERIFY(!api.waitForRequests(6, 300));
        QCOMPARE(AliOss::oss->runningCount(), 5);
        QCOMPARE(AliOss::oss->waitingCount(), 1);

        release->store(true);
        QTRY_COMPARE(done, 6);
        QCOMPARE(failed, 0);
        QCOMPARE(api.requestCount(), 6);
    }

    // A test's wait deletes objects ahead of the calls still queued for them; the upload's outcome
    // must reach its waiter all the same (it was lost with the job, and the waiter hung).
    void outcomeOutlivesEarlyDeletions() {
        FakeApi api;
        api.setSignatureCheck(false);
        api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::text(200, ""); });
        AliOss::init(configFor(QStringLiteral("http://127.0.0.1:%1").arg(api.port())));

        bool done = false;
        QString key;
        auto runOne = [&](QString path) -> QCoro::Task<> {
            auto t = AliOss::uploadImage(path);
            key = co_await std::move(t);
            done = true;
        };
        runOne(writeFile(QStringLiteral("early.png"), "early"));

        QDeadlineTimer patience(kPatientWaitMs);
        // The request count keeps the loop from ending before the upload has begun, when nothing
        // is running or waiting yet.
        while (api.requestCount() < 1 || AliOss::oss->runningCount() + AliOss::oss->waitingCount() > 0) {
            QVERIFY(!patience.hasExpired());
            QCoreApplication::processEvents();
            // processEvents() does not promise to deliver deferred deletions, so they are sent
            // explicitly on each round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QTRY_VERIFY(done);
        QVERIFY(!key.isEmpty());
    }

    void cleanupTestCase() {
        // Done here rather than at exit, while the application object still exists. A null pointer
        // is fine for delete.
        delete AliOss::oss;
        AliOss::oss = nullptr;
    }
};

QTEST_GUILESS_MAIN(TstAliOss)
#include "tst_ali_oss.moc"
