/*
 * Runs OperationLogUploader against a FakeApi server, with the day's log text supplied by the test
 * and the default sender left in place. Successful uploads are judged by the form the server
 * recorded, refusals by the exception and by the server having seen no request. The server must
 * exist and configureNetFor() must have run before an upload starts.
 */
#include <QtTest/QTest>
#include <QRandomGenerator>

#include "support/net_fixture.h"
#include "util/operation_log/operation_log_uploader.h"

namespace {

OperationLogUploader uploaderWithText(const QString &text) {
    return OperationLogUploader([text](QDate) -> QCoro::Task<QString> { co_return text; },
                                OperationLogUploader::defaultSend());
}

// Returns the exception's message, or a null string when the task succeeds. `code` is written only
// on failure, and exceptions of other types pass through.
QString failureText(QCoro::Task<> task, int *code = nullptr) {
    try {
        waitTask(std::move(task));
    } catch (const MoException &e) {
        if (code)
            *code = e.code();
        return e.msg();
    }
    return QString();
}

}  // namespace

class TestLogUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uploadsOneDay() {
        FakeApi api;
        api.on("upload_operation_log", FakeApi::ok());
        configureNetFor(api);
        // Five lines, two of them blank, so line_count must be 3. The file itself still holds all
        // five, as the gunzip comparison checks.
        const QString text = QStringLiteral("143005|b|s=0|bi=17|amt=500\n\n  \n143010|r|s=1|cd=0\n150000|x|n=张三\n");
        auto uploader = uploaderWithText(text);
        waitTask(uploader.uploadDate(QDate(2025, 3, 5)));

        const FakeApiRequest r = api.lastRequest();
        QVERIFY(r.signatureOk);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.parts.size(), 3);
        QCOMPARE(r.parts.at(0).name, QString("date"));
        QCOMPARE(r.parts.at(0).data, QByteArray("2025-03-05"));
        QCOMPARE(r.parts.at(1).name, QString("line_count"));
        QCOMPARE(r.parts.at(1).data, QByteArray("3"));
        QCOMPARE(r.parts.at(2).name, QString("file"));
        QCOMPARE(r.parts.at(2).filename, QString("operation_log_2025-03-05.log.gz"));
        bool ok = false;
        QCOMPARE(FakeApi::gunzip(r.parts.at(2).data, &ok), text.toUtf8());
        QVERIFY(ok);
    }

    void refusals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QString() << "当天没有操作日志";
        QTest::newRow("only blanks") << QString("\n  \n\t\n") << "当天没有操作日志";
    }
    // Text without a single non-blank line is refused before anything is sent, so the server needs
    // no handler.
    void refusals() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        FakeApi api;
        configureNetFor(api);
        auto uploader = uploaderWithText(text);
        int code = 0;
        QCOMPARE(failureText(uploader.uploadDate(QDate(2025, 3, 5)), &code), message);
        QCOMPARE(code, 9999);
        QCOMPARE(api.requestCount(), 0);
    }

    void tooLargeIsRefused() {
        // Random printable text compresses to about 82%: 12 MiB of it stays above the 8 MiB limit.
        QString text;
        text.reserve(12 * 1024 * 1024);
        auto *rng = QRandomGenerator::global();
        // '!' plus 0 to 93 covers '!' to '~', with no blank or newline. At 82%, 12 MiB shrinks to
        // about 9.8 MiB.
        while (text.size() < 12 * 1024 * 1024)
            text += QChar(char16_t(u'!' + rng->bounded(94)));
        FakeApi api;
        configureNetFor(api);
        auto uploader = uploaderWithText(text);
        QCOMPARE(failureText(uploader.uploadDate(QDate(2025, 3, 5))), QString("当天日志过大，请联系客服"));
        QCOMPARE(api.requestCount(), 0);
    }

    void serverFailureIsPassedOn() {
        FakeApi api;
        api.on("upload_operation_log", FakeApi::error(40010, "上传失败"));
        configureNetFor(api);
        // The text needs a non-blank line, or the upload would be refused locally and not reach
        // the server.
        auto uploader = uploaderWithText("a\n");
        QCOMPARE(failureText(uploader.uploadDate(QDate(2025, 3, 5))), QString("上传失败"));
        QCOMPARE(api.requestCount(), 1);
    }

    void lineCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("trailing newline") << "a\nb\n" << 2;
        QTest::newRow("no trailing newline") << "a\nb" << 2;
        QTest::newRow("blank between") << "a\n \nb\n\nc\n" << 3;
        // The '\r' left at the end of a line must neither add a line nor make one blank.
        QTest::newRow("crlf") << "a\r\nb\r\n" << 2;
    }
    void lineCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(OperationLogUploader::countLines(text), count);
    }
};

QTEST_GUILESS_MAIN(TestLogUpload)
#include "tst_log_upload.moc"
