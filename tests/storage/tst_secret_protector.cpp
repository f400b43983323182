/*
 * Checks how SecretProtector seals a byte string into text marked "enc1:", opens it again, and
 * looks after its key file. The data-driven tests run one body over a table of plain values and
 * one over a table of damaged texts; the others put the key file into a given state (absent, wrong
 * size, removed, a symlink) and look at it after protect() or unprotect(). They share the helpers
 * above the class and a TestStore that is built anew around each run. The rule they pin down is
 * that protect() may create or replace the key file, while unprotect() only reads.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest/QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "common/secret_protector.h"
#include "support/test_env.h"

namespace {

// Uses lstat so that a symlink reports its own mode rather than its target's. The -1 on failure
// equals no real mode, so a comparison with 0600 then fails.
int fileMode(const QString &path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Drops the five characters of "enc1:", lets the change work on the raw sealed bytes, then encodes
// and marks them again, so the damage lies in the bytes and not in the text form.
QString withSealed(const QString &text, const std::function<void(QByteArray &)> &change) {
    QByteArray sealed = QByteArray::fromBase64(text.mid(5).toLatin1());
    change(sealed);
    return QStringLiteral("enc1:") + QString::fromLatin1(sealed.toBase64());
}

// Long enough to need the key before it can fail.
QString zeroSealed() {
    return QStringLiteral("enc1:") + QString::fromLatin1(QByteArray(40, '\0').toBase64());
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

class TestSecretProtector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no key file or state of
    // one case is carried by m_store into the next.
    void init() { m_store.emplace(); }
    void cleanup() { m_store.reset(); }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("token") << QByteArray("c2f1e0b9a8d7-token");
        QTest::newRow("utf-8 json") << QString::fromUtf8("{\"name\":\"张三\",\"lock_pwd\":\"1234\"}").toUtf8();
        // The length is given because a plain C string would end at its first zero byte and leave
        // this value empty.
        QTest::newRow("binary with zeros") << QByteArray("\0\1\2\0\xff", 5);
        QTest::newRow("long") << QByteArray(10000, 'x');
    }
    void roundTrip() {
        QFETCH(QByteArray, plain);
        const QString text = SecretProtector::protect(plain);
        QVERIFY(text.startsWith(QLatin1String("enc1:")));
        QVERIFY(SecretProtector::isProtected(text));
        // A value of one to three bytes could turn up in the sealed bytes by chance, and an empty
        // one is contained in anything.
        if (plain.size() >= 4)
            QVERIFY(!QByteArray::fromBase64(text.mid(5).toLatin1()).contains(plain));
        const auto back = SecretProtector::unprotect(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, plain);
    }

    void sameValueSealsDifferently() {
        const QString a = SecretProtector::protect("same secret");
        const QString b = SecretProtector::protect("same secret");
        QVERIFY(a != b);  // a fresh nonce per value
        QCOMPARE(SecretProtector::unprotect(a).value_or(QByteArray()), QByteArray("same secret"));
        QCOMPARE(SecretProtector::unprotect(b).value_or(QByteArray()), QByteArray("same secret"));
    }

    void tamperedValueDoesNotOpen_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("nonce byte flipped") << 0;
        QTest::newRow("cipher byte flipped") << 1;
        QTest::newRow("tag byte flipped") << 2;
        QTest::newRow("tag cut off") << 3;
        QTest::newRow("shorter than nonce and tag") << 4;
        QTest::newRow("not base64") << 5;
        QTest::newRow("no mark") << 6;
    }
    void tamperedValueDoesNotOpen() {
        QFETCH(int, kind);
        const QString good = SecretProtector::protect("token-123456");
        QString bad;
        switch (kind) {
        case 0: bad = withSealed(good, [](QByteArray &s) { s[0] = char(s[0] ^ 1); }); break;
        // The sealed bytes run nonce, cipher, tag, so index kNonceSize is the first cipher byte.
        case 1: bad = withSealed(good, [](QByteArray &s) { s[SecretProtector::kNonceSize] ^= 0x20; }); break;
        case 2: bad = withSealed(good, [](QByteArray &s) { s[s.size() - 1] ^= 0x01; }); break;
        case 3: bad = withSealed(good, [](QByteArray &s) { s.chop(SecretProtector::kTagSize); }); break;
        case 4: bad = withSealed(good, [](QByteArray &s) { s.truncate(20); }); break;
        case 5: bad = QStringLiteral("enc1:***not base64***"); break;
        case 6: bad = good.mid(5); break;
        }
        QVERIFY(!SecretProtector::unprotect(bad).has_value());
        // The untouched text must still open, which shows that the change made the other one fail
        // and not an unusable key.
        QVERIFY(SecretProtector::unprotect(good).has_value());
    }

    void keyFileIsOwnerOnly() {
        const QString path = SecretProtector::keyFilePath();
        QVERIFY(!path.isEmpty());
        QVERIFY(!QFile::exists(path));
        // Opening needs no key file and must not make one.
        QVERIFY(!SecretProtector::unprotect(zeroSealed()).has_value());
        QVERIFY(!QFile::exists(path));

        QVERIFY(!SecretProtector::protect("x").isEmpty());
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(QFileInfo(path).size(), qint64(SecretProtector::kKeySize));
    }

    void wrongSizeKeyFileIsReplaced() {
        const QString path = SecretProtector::keyFilePath();
        writeFile(path, QByteArray(10, 'k'));
        // A key file of the wrong size counts as no key when opening.
        QVERIFY(!SecretProtector::unprotect(zeroSealed()).has_value());
        QCOMPARE(QFileInfo(path).size(), qint64(10));  // reading never replaces it

        const QString text = SecretProtector::protect("after");
        QVERIFY(!text.isEmpty());
        QCOMPARE(QFileInfo(path).size(), qint64(SecretProtector::kKeySize));
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(SecretProtector::unprotect(text).value_or(QByteArray()), QByteArray("after"));
    }

    void valueOfALostKeyReadsAbsent() {
        const QString text = SecretProtector::protect("before");
        // With the file gone the value must not open, so a key remembered in memory from protect()
        // would fail this test.
        QVERIFY(QFile::remove(SecretProtector::keyFilePath()));
        QVERIFY(!SecretProtector::unprotect(text).has_value());
        QVERIFY(!SecretProtector::protect("new key").isEmpty());
        QVERIFY(!SecretProtector::unprotect(text).has_value());
    }

    void symlinkedKeyFileIsNotFollowed() {
        const QString path = SecretProtector::keyFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString target = QFileInfo(path).absolutePath() + QLatin1String("/elsewhere");
        // The target has exactly the size of a real key, so its length gives no reason to turn it
        // down; only the link does.
        writeFile(target, QByteArray(SecretProtector::kKeySize, 'A'));
        QVERIFY(QFile::link(target, path));

        const QString text = SecretProtector::protect("secret");
        QVERIFY(!text.isEmpty());
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(fileMode(path), 0600);
        QFile t(target);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray(SecretProtector::kKeySize, 'A'));  // target untouched
    }

private:
    std::optional<TestStore> m_store;
};

QTEST_GUILESS_MAIN(TestSecretProtector)
#include "tst_secret_protector.moc"
