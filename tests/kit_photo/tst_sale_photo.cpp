/*
 * Drives the sale picture dialog, and the button that opens it, against a local fake HTTP server;
 * window, server and store are rebuilt around each test run. A case usually registers a reply for
 * a path, opens the dialog on that address and polls its state until it is shown or failed. The
 * cache file on disk is then compared with the bytes served. Cases that close a dialog hold it in
 * a QPointer and wait for it to become null, since closing does not have to destroy it at once.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "provider/kit_services.h"
#include "support/fake_api.h"
#include "support/test_env.h"
#include "util/network_image_cache.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/photo_viewer_dialog.h"
#include "widgets/sale_image_button.h"
#include "widgets/zoomable_image_view.h"

namespace {

// Encodes in memory, so the same bytes can be served and later compared with the cache file. The
// inner rectangle takes half of each side: for 800 x 1200 it starts at (200, 300) and measures 400
// x 600.
QByteArray pngBytes(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(0x2E, 0x7D, 0x57));
    QPainter p(&img);
    p.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2), QColor(0xF5, 0xE6, 0xC8));
    // Painting has to end before the image is read for encoding.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

FakeApiReply image(const QByteArray &bytes) {
    FakeApiReply r;
    r.body = bytes;
    r.contentType = "image/png";
    return r;
}

}  // namespace

class TstSalePhoto : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QWidget> m_window;
    // Portrait, 2:3, so in the 1000 x 700 window the height is what limits the fitted size.
    QByteArray m_png = pngBytes(QSize(800, 1200));

    // The two parts are simply joined, so paths are passed without a leading slash. Usable only
    // between init() and cleanup(), while m_api exists.
    QString url(const QString &path) const { return m_api->baseUrl() + path; }

private Q_SLOTS:
    void init() {
        KitServices::install();
        m_store = std::make_unique<TestStore>();
        m_api = std::make_unique<FakeApi>();
        // url() adds no signature to the addresses, so the server must not ask for one.
        m_api->setSignatureCheck(false);
        m_window = std::make_unique<QWidget>();
        // The size limits checked in loadsOnceThenFromTheCache() are worked out from this size.
        m_window->resize(1000, 700);
        m_window->show();
    }
    // The window goes first and takes its child widgets along, while the server and the store
    // still exist.
    void cleanup() {
        m_window.reset();
        m_api.reset();
        m_store.reset();
    }

    // An address of blanks counts as empty: the result is null, which callers have to expect, and
    // no layer is left on the window.
    void emptyAddressOpensNothing() {
        QCOMPARE(showSaleImageDialog(m_window.get(), QStringLiteral("  ")), nullptr);
        QVERIFY(OverlayHost::of(m_window.get())->layers().isEmpty());
    }

    // The first view downloads and keeps the picture under a hash of its address; the next one
    // needs no server.
    void loadsOnceThenFromTheCache() {
        m_api->on(QStringLiteral("img/sale1.png"), image(m_png));
        // The query holds slashes and dots that could lead out of the cache folder if the address
        // itself became the file name.
        const QString address = url(QStringLiteral("img/sale1.png?x=1&y=../../a"));
        QPointer<PhotoViewerDialog> dialog = showSaleImageDialog(m_window.get(), address);
        QCOMPARE(dialog->state(), PhotoViewerDialog::State::loading);
        QTRY_COMPARE(dialog->state(), PhotoViewerDialog::State::shown);
        QCOMPARE(m_api->requestCount(), 1);

        // Fitted inside 92 % of the width and 80 % of the height, keeping the picture's shape.
        const QRect box = dialog->pictureBox();
        // 92 % of 1000 is 920 and 80 % of 700 is 560. The scale is the smaller of 920/800 and
        // 560/1200, about 0.467, which gives roughly 373 x 560.
        QVERIFY(box.width() <= 920 && box.height() <= 560);
        QVERIFY(std::abs(box.height() - 560) <= 1);
        // Width to height must stay 2:3. One pixel of rounding in the width shifts this difference
        // by 3, hence the tolerance: 373 * 3 - 560 * 2 is -1.
        QVERIFY(std::abs(box.width() * 3 - box.height() * 2) <= 3);
        QCOMPARE(dialog->view()->geometry(), box);

        const QFileInfo cached(NetworkImageCache::cacheFileFor(address));
        QVERIFY(cached.exists());
        // Exactly 64 lowercase hex digits, with no extension and nothing taken from the address.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(cached.fileName()).hasMatch());
        QCOMPARE(QDir(cached.absolutePath()), QDir(NetworkImageCache::cacheFolder()));

        dialog->close();
        QTRY_VERIFY(!dialog);
        // With the server stopped, the second view can only succeed from what the first one kept.
        m_api->stop();
        dialog = showSaleImageDialog(m_window.get(), address);
        QTRY_COMPARE(dialog->state(), PhotoViewerDialog::State::shown);
        // The view holds the picture at full size, not scaled down to the box.
        QCOMPARE(dialog->view()->image().size(), QSize(800, 1200));
    }

    // A cache file that exists but does not decode counts as a miss: one request is made and the
    // served bytes replace the file.
    void unreadableCacheFileIsFetchedAgain() {
        m_api->on(QStringLiteral("img/a.png"), image(m_png));
        const QString address = url(QStringLiteral("img/a.png"));
        // QFile does not create folders, and nothing has been downloaded yet in this case that
        // could have made this one.
        QDir().mkpath(NetworkImageCache::cacheFolder());
        QFile broken(NetworkImageCache::cacheFileFor(address));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("half a picture");
        broken.close();
        QPointer<PhotoViewerDialog> dialog = showSaleImageDialog(m_window.get(), address);
        QTRY_COMPARE(dialog->state(), PhotoViewerDialog::State::shown);
        QCOMPARE(m_api->requestCount(), 1);
        QFile again(NetworkImageCache::cacheFileFor(address));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), m_png);
    }

    // Anything that does not give a picture over http(s) shows the failure and caches nothing.
    void failuresShowTheMessage_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("404") << "404";
        QTest::newRow("not a picture") << "text";
        QTest::newRow("local file") << "file";
        QTest::newRow("other scheme") << "ftp";
        QTest::newRow("no host") << "nohost";
    }
    void failuresShowTheMessage() {
        QFETCH(QString, kind);
        // Lives until the case ends, so the local picture still exists while the dialog handles
        // its address.
        QTemporaryDir dir;
        QString address;
        if (kind == QLatin1String("404")) {
            address = url(QStringLiteral("img/missing.png"));
        } else if (kind == QLatin1String("text")) {
            // The status is 200, so the failure has to come from the body not being a picture.
            m_api->on(QStringLiteral("img/t.png"), FakeApi::text(200, "<html>oops</html>"));
            address = url(QStringLiteral("img/t.png"));
        } else if (kind == QLatin1String("file")) {
            QFile f(dir.filePath(QStringLiteral("local.png")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(m_png);
            f.close();
            // The file is a valid picture; only its scheme can be the reason for refusing it.
            address = QUrl::fromLocalFile(f.fileName()).toString();
        } else if (kind == QLatin1String("ftp")) {
            address = QStringLiteral("ftp://127.0.0.1/a.png");
        } else {
            address = QStringLiteral("http:///a.png");
        }
        QPointer<PhotoViewerDialog> dialog = showSaleImageDialog(m_window.get(), address);
        QTRY_COMPARE(dialog->state(), PhotoViewerDialog::State::failed);
        auto *text = dialog->findChild<KitText *>();
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("图片加载失败"));
        QVERIFY(!dialog->view()->isVisible());
        QVERIFY(!QFileInfo::exists(NetworkImageCache::cacheFileFor(address)));
    }

    void barrierAndCloseButtonClose() {
        m_api->on(QStringLiteral("img/a.png"), image(m_png));
        QPointer<PhotoViewerDialog> dialog = showSaleImageDialog(m_window.get(), url(QStringLiteral("img/a.png")));
        QTRY_COMPARE(dialog->state(), PhotoViewerDialog::State::shown);
        OverlayLayer *layer = OverlayLayer::containing(dialog);
        QVERIFY(layer->isBarrierDismissible());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);

        // This time the click does not wait for the picture, so the barrier has to work in
        // whatever state the dialog is in.
        dialog = showSaleImageDialog(m_window.get(), url(QStringLiteral("img/a.png")));
        layer = OverlayLayer::containing(dialog);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!dialog);
    }

    void buttonOpensTheDialog() {
        m_api->on(QStringLiteral("img/a.png"), image(m_png));
        auto *lay = new QVBoxLayout(m_window.get());
        auto *wide = new SaleImageButton(url(QStringLiteral("img/a.png")), false);
        auto *compact = new SaleImageButton(url(QStringLiteral("img/a.png")), true);
        lay->addWidget(wide);
        lay->addWidget(compact);
        QCOMPARE(wide->text(), QStringLiteral("查看图片"));
        QVERIFY(compact->sizeHint().height() < wide->sizeHint().height());
        // Widgets added to a window already on screen are shown from the event loop, so the click
        // has to wait for that.
        QTRY_VERIFY(compact->isVisible());
        QTest::mouseClick(compact, Qt::LeftButton);
        auto *dialog = m_window->findChild<PhotoViewerDialog *>();
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->state(), PhotoViewerDialog::State::shown);
    }

    void screenshots() {
        const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("MIROLTA_SHOTS_DIR not set");
        QDir().mkpath(dir);
        m_api->on(QStringLiteral("img/a.png"), image(m_png));
        // Without an answer the dialog stays in its loading state long enough to be captured.
        m_api->on(QStringLiteral("img/slow.png"), FakeApi::never());
        for (bool dark : {false, true}) {
            KitTheme::setDark(dark);
            const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
            m_window->setStyleSheet(dark ? QStringLiteral("background:#101512") : QStringLiteral("background:#F3F5F4"));
            // The second pass finds the layout of the first; a widget can have only one.
            auto *lay = m_window->layout() ? m_window->layout() : new QVBoxLayout(m_window.get());
            auto *button = new SaleImageButton(url(QStringLiteral("img/a.png")), false);
            lay->addWidget(button);
            QTest::qWait(30);
            QVERIFY(button->grab().save(dir + QStringLiteral("/sale_image_button_%1.png").arg(tone)));
            const QStringList kinds{QStringLiteral("img/a.png"), QStringLiteral("img/slow.png"), QStringLiteral("img/none.png")};
            const QStringList names{QStringLiteral("shown"), QStringLiteral("loading"), QStringLiteral("failed")};
            for (int i = 0; i < kinds.size(); ++i) {
                QPointer<PhotoViewerDialog> dialog = showSaleImageDialog(m_window.get(), url(kinds[i]));
                // A fixed wait, because the three dialogs end in different states and the slow one
                // never finishes.
                QTest::qWait(600);
                QVERIFY(m_window->grab().save(dir + QStringLiteral("/sale_photo_%1_%2.png").arg(names[i], tone)));
                dialog->close();
                QTest::qWait(30);
            }
            // Otherwise the dark pass would show two buttons.
            delete button;
        }
        // The theme is global, so it is put back for whatever runs next.
        KitTheme::setDark(false);
    }
};

QTEST_MAIN(TstSalePhoto)
#include "tst_sale_photo.moc"
