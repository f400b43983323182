/*
 * Checks a photo slot widget through picking, viewing, copying and deleting a picture, with the
 * file dialogs answered by a fake. The slot reaches the fake through a plugin registry that is put
 * in place before each test, and queued answers stand in for the user's choice. Outcomes are read
 * from the widget's state, from the values passed to the owner's change callback, and from the
 * recorded toasts and suggested file names. Registry and toast presenter are pointers to members
 * of the test object, so they are set before the slot is built and cleared only after its window
 * is gone.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <stdexcept>

#include "common/app_plugins.h"
#include "plugins/file_selector/file_selector.h"
#include "provider/kit_services.h"
#include "support/test_env.h"
#include "widgets/entity_control_styles.h"
#include "util/toast.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/photo_viewer_dialog.h"
#include "widgets/selected_image.h"
#include "widgets/zoomable_image_view.h"

namespace {

// Answers the file dialogs from queues; an "!" answer makes the dialog throw.
class FakeFileSelector : public QObject, public FileSelector {
    Q_OBJECT
    Q_INTERFACES(FileSelector)
public:
    QStringList openAnswers;
    QString saveAnswer;
    QStringList suggested;
    QString saveFilePath(const QString &suggestedName, const QStringList &) override {
        // Recorded before answering, so an empty list means the save dialog was never opened,
        // while a cancelled one still leaves its name here.
        suggested << suggestedName;
        return saveAnswer;
    }
    QStringList openFilePaths(const QStringList &, bool) override {
        // Answers are used front first; once the queue is empty, the dialog behaves as if it had
        // been cancelled.
        const QString answer = openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
        if (answer == QLatin1String("!")) throw std::runtime_error("dialog failed");
        return answer.isEmpty() ? QStringList{} : QStringList{answer};
    }
};

class FakeRegistry : public engine::PluginRegistry {
public:
    // Typed as QObject because service() returns one; Q_INTERFACES on the fake lets qobject_cast
    // find the FileSelector interface behind it. Setting it to null plays an app without file
    // dialogs.
    QObject *selector = nullptr;
    engine::PluginRegistrar *registrarForPlugin(const QString &) override { return nullptr; }
    QObject *service(const QString &name) const override {
        return name == QLatin1String(FileSelector::kServiceName) ? selector : nullptr;
    }
};

QString writeImage(const QString &path, QSize size, QColor color) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    // A white upper left quarter keeps the picture from being one flat colour: 400x300 gets a
    // 200x150 block.
    p.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
    p.end();
    // Aborts outright, since the QVERIFY macros return without a value and cannot be used in a
    // function that returns a string.
    if (!img.save(path, "PNG")) qFatal("cannot write test image");
    return path;
}

// Keeps the order in which the buttons are found, so comparing with a list checks the order of the
// entries and not just their presence.
QStringList sheetEntries(OverlayLayer *layer) {
    QStringList texts;
    for (auto *b : layer->content()->findChildren<StyledButton *>()) texts << b->text();
    return texts;
}

void tapSheetEntry(OverlayLayer *layer, const QString &text) {
    for (auto *b : layer->content()->findChildren<StyledButton *>())
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            // Leaves the loop right after the click, because the click may close the sheet and
            // take the remaining buttons with it.
            return;
        }
    // Marks the test as failed but returns only from this helper; the calling test carries on with
    // its next line.
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

}  // namespace

class TstPhotoSlot : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    QTemporaryDir m_dir;
    FakeFileSelector m_selector;
    FakeRegistry m_registry;
    RecordingToast m_toastRecorder;
    // Refers into the recorder and therefore has to be declared after it, as members are
    // initialised in declaration order.
    QStringList &m_toasts = m_toastRecorder.shown;
    // One item per callback; an item without a value means the slot was emptied.
    QList<std::optional<PickedFile>> m_changes;
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window's widget tree, so it is gone after cleanup() and set again by init().
    SelectedImage *m_slot = nullptr;

    QString pathOf(const QString &name) const { return m_dir.filePath(name); }
    void pick(const QString &answer) {
        // Has to be queued before pickImage(), which asks the dialog at once; the tests read the
        // result right after this call.
        m_selector.openAnswers << answer;
        m_slot->pickImage();
    }

private Q_SLOTS:
    void initTestCase() {
        KitServices::install();
        writeImage(pathOf("a.png"), QSize(400, 300), Qt::darkGreen);
        writeImage(pathOf("b.png"), QSize(300, 600), Qt::darkBlue);
        // Named like a picture but filled with text, so a pick passes by name and fails when the
        // content is read.
        QFile junk(pathOf("junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
    }

    void init() {
        m_store = std::make_unique<TestStore>();
        // The fake lives as long as the test object, so answers left over from an earlier test
        // would otherwise be used by this one.
        m_selector.openAnswers.clear();
        m_selector.saveAnswer.clear();
        m_selector.suggested.clear();
        // Set each time because the "no file dialog" row replaces it with null.
        m_registry.selector = &m_selector;
        AppPlugins::setRegistry(&m_registry);
        m_toasts.clear();
        m_changes.clear();
        Toast::setPresenter(&m_toastRecorder);
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 700);
        auto *lay = new QVBoxLayout(m_window.get());
        m_slot = new SelectedImage(108, [this](const std::optional<PickedFile> &f) { m_changes << f; });
        lay->addWidget(m_slot);
        lay->addStretch(1);
        m_window->show();
    }

    void cleanup() {
        // The window goes first, so the slot is destroyed while the registry, the presenter and
        // the store are still in place.
        m_window.reset();
        Toast::setPresenter(nullptr);
        AppPlugins::setRegistry(nullptr);
        m_store.reset();
    }

    // The sheet offers what the slot holds; a pick fills it and tells the owner.
    void sheetFollowsTheSlot() {
        OverlayLayer *sheet = m_slot->openActionSheet();
        QCOMPARE(sheetEntries(sheet), (QStringList{"选择图片", "取消"}));
        // isHidden() looks at the button's own flag and does not depend on whether its parents are
        // shown.
        QVERIFY(m_slot->modifyButton()->isHidden());
        // Queued before the tap, since the tap runs the whole pick.
        m_selector.openAnswers << pathOf("a.png");
        tapSheetEntry(sheet, QStringLiteral("选择图片"));
        QVERIFY(m_slot->hasPreview());
        QCOMPARE(m_slot->pickedFile()->path, pathOf("a.png"));
        QCOMPARE(m_slot->pickedFile()->name, QStringLiteral("a.png"));
        QCOMPARE(m_changes.size(), 1);
        QCOMPARE(m_changes.last()->path, pathOf("a.png"));
        QVERIFY(!m_slot->modifyButton()->isHidden());

        sheet = m_slot->openActionSheet();
        QCOMPARE(sheetEntries(sheet), (QStringList{"查看图片", "选择图片", "删除图片", "取消"}));
        tapSheetEntry(sheet, QStringLiteral("取消"));
        // Polled because the sheet may take a moment to go away; a cancel must leave the photo
        // alone.
        QTRY_VERIFY(OverlayHost::of(m_slot)->layers().isEmpty());
        QVERIFY(m_slot->hasPreview());

        sheet = m_slot->openActionSheet();
        tapSheetEntry(sheet, QStringLiteral("删除图片"));
        QVERIFY(!m_slot->hasPreview());
        QVERIFY(!m_slot->pickedFile());
        // One change for the pick and one for the deletion; opening sheets and cancelling add
        // none.
        QCOMPARE(m_changes.size(), 2);
        QVERIFY(!m_changes.last().has_value());
    }

    // A cancelled pick keeps the photo the owner holds; failures toast and keep it too.
    void unsuccessfulPicksKeepThePhoto_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("noSelector");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("cancelled") << "" << false << QStringList{};
        QTest::newRow("dialog failed") << "!" << false << QStringList{"选择图片失败"};
        QTest::newRow("not a picture") << pathOf("junk.png") << false << QStringList{"选择图片失败"};
        // The file itself is a good picture, so the missing dialog is the only reason for this
        // failure.
        QTest::newRow("no file dialog") << pathOf("b.png") << true << QStringList{"选择图片失败"};
    }
    void unsuccessfulPicksKeepThePhoto() {
        QFETCH(QString, answer);
        QFETCH(bool, noSelector);
        QFETCH(QStringList, toasts);
        pick(pathOf("a.png"));
        QCOMPARE(m_changes.size(), 1);
        // Taken away only after the first pick, so the slot already holds a photo that the failure
        // could damage.
        if (noSelector) m_registry.selector = nullptr;
        pick(answer);
        QCOMPARE(m_toasts, toasts);
        // Still the single entry from the first pick: an unsuccessful attempt must not call the
        // owner.
        QCOMPARE(m_changes.size(), 1);
        QVERIFY(m_slot->hasPreview());
        QCOMPARE(m_slot->pickedFile()->path, pathOf("a.png"));
    }

    void ownerParameters() {
        pick(pathOf("a.png"));
        m_changes.clear();
        // The owner hands the file back: taken once, then the same path again changes nothing.
        m_slot->updateParams(PickedFile::fromPath(pathOf("a.png")), false);
        QCOMPARE(m_changes.size(), 1);
        m_changes.clear();
        m_slot->updateParams(PickedFile::fromPath(pathOf("a.png")), false);
        QVERIFY(m_changes.isEmpty());
        // clear turning true empties once.
        m_slot->updateParams(std::nullopt, true);
        QCOMPARE(m_changes.size(), 1);
        QVERIFY(!m_changes.last().has_value());
        QVERIFY(!m_slot->hasPreview());
        pick(pathOf("b.png"));
        // The clear flag was true in the previous call already, so the photo stays. Whatever this
        // hand-over reports is dropped before the call being tested.
        m_slot->updateParams(PickedFile::fromPath(pathOf("b.png")), true);
        m_changes.clear();
        m_slot->updateParams(PickedFile::fromPath(pathOf("b.png")), true);  // still true: not cleared again
        QVERIFY(m_changes.isEmpty());
        QVERIFY(m_slot->hasPreview());
        m_slot->updateParams(std::nullopt, false);
        m_slot->updateParams(std::nullopt, true);  // false in between: clears again
        // The single change comes from the second call; passing no file with the flag false
        // neither empties the slot nor reports anything.
        QCOMPARE(m_changes.size(), 1);
        QVERIFY(!m_slot->hasPreview());
        // A file with another path is taken over and reported.
        m_changes.clear();
        m_slot->updateParams(PickedFile::fromPath(pathOf("a.png")), false);
        QCOMPARE(m_changes.size(), 1);
        QCOMPARE(m_changes.last()->path, pathOf("a.png"));
        QVERIFY(m_slot->hasPreview());
    }

    void saveCopy_data() {
        QTest::addColumn<QString>("source");   // empty: nothing picked
        QTest::addColumn<QString>("target");   // empty: the save dialog is cancelled
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("copied") << "a.png" << "copy.png" << "a.png" << QStringList{"图片已保存"};
        // Nothing follows the last separator, so there is no file name to suggest and image.jpg is
        // expected in its place.
        QTest::newRow("path ends in a backslash") << "shot\\" << "copy.png" << "image.jpg" << QStringList{"图片已保存"};
        QTest::newRow("cancelled") << "a.png" << "" << "a.png" << QStringList{};
        // The target folder does not exist, so the dialog is answered but the copy fails.
        QTest::newRow("cannot write") << "a.png" << "missing/dir/copy.png" << "a.png" << QStringList{"保存图片失败"};
        QTest::newRow("nothing picked") << "" << "copy.png" << "" << QStringList{"保存图片失败"};
    }
    void saveCopy() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, suggested);
        QFETCH(QStringList, toasts);
        // Only this row needs a file with a backslash in its name, so it is made here from a.png.
        if (source == QLatin1String("shot\\")) QFile::copy(pathOf("a.png"), pathOf(source));
        if (!source.isEmpty()) pick(pathOf(source));
        // The rows share one folder; a copy left by an earlier row could otherwise let the content
        // check pass on an old file.
        QFile::remove(pathOf("copy.png"));
        // pathOf("") would name the folder itself, so a cancelled dialog needs an empty string of
        // its own.
        m_selector.saveAnswer = target.isEmpty() ? QString() : pathOf(target);
        m_slot->saveCopy();
        QCOMPARE(m_toasts, toasts);
        // With nothing picked the list must be empty: the failure is reported without opening the
        // save dialog.
        QCOMPARE(m_selector.suggested, source.isEmpty() ? QStringList{} : QStringList{suggested});
        if (toasts == QStringList{"图片已保存"}) {
            QFile a(pathOf(source)), b(pathOf(target));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            // Compared byte for byte, so the copy must be the source file itself and not the
            // picture encoded again.
            QCOMPARE(b.readAll(), a.readAll());
        }
    }

    // The picture dialog: fitted at first, zoom from there up to twice the covering size; its
    // save button closes it before the save dialog, and a cancelled save says nothing.
    void pictureDialog() {
        pick(pathOf("a.png"));
        PhotoViewerDialog *dialog = m_slot->viewImage();
        QVERIFY(dialog);
        // Turns null when the dialog is deleted, which is how the test sees later that it has
        // closed.
        QPointer<PhotoViewerDialog> guard(dialog);
        ZoomableImageView *view = dialog->view();
        QTRY_VERIFY(view->width() > 0);
        // The dialog leaves 20 pixels of the window's width free, so the 800 wide window gives
        // 780.
        QCOMPARE(dialog->width(), m_window->width() - 20);
        QCOMPARE(view->scale(), view->fitScale());
        const QRectF fitted = view->imageRect();
        QVERIFY(QRectF(view->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(fitted));
        // The factors 100 and 0.001 overshoot on purpose, so the scale has to stop at twice the
        // covering size and at the fitted size.
        view->zoomBy(100, view->rect().center());
        QCOMPARE(view->scale(), view->coverScale() * 2);
        view->zoomBy(0.001, view->rect().center());
        QCOMPARE(view->scale(), view->fitScale());
        // Panned far away, the picture still covers the view where it is larger than it.
        view->zoomBy(100, view->rect().center());
        view->panBy(QPointF(5000, 5000));
        QVERIFY(view->imageRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(QRectF(view->rect())));
        // Dragged right and down by 5000, the picture stops with its left and top edges on those
        // of the view, so no empty strip opens.
        QVERIFY(std::abs(view->imageRect().left()) < 0.01 && std::abs(view->imageRect().top()) < 0.01);

        m_selector.saveAnswer.clear();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        // Holds a name although the save was cancelled, which shows that the save dialog did open;
        // the toast list stays empty.
        QCOMPARE(m_selector.suggested, QStringList{QStringLiteral("a.png")});
        QVERIFY(m_toasts.isEmpty());
    }

    void closeMarkClosesThePictureDialog() {
        pick(pathOf("b.png"));
        QPointer<PhotoViewerDialog> dialog = m_slot->viewImage();
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QVERIFY(m_slot->hasPreview());
    }

    void screenshots() {
        const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("MIROLTA_SHOTS_DIR not set");
        QDir().mkpath(dir);
        for (bool dark : {false, true}) {
            KitTheme::setDark(dark);
            const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
            m_window->setStyleSheet(dark ? QStringLiteral("background:#101512") : QStringLiteral("background:#F3F5F4"));
            // The second theme starts with the photo from the first round, so the slot is emptied
            // before the empty picture is taken.
            m_slot->deleteImage();
            QTest::qWait(20);
            QVERIFY(m_window->grab(QRect(0, 0, 300, 140)).save(dir + QStringLiteral("/photo_slot_empty_%1.png").arg(tone)));
            pick(pathOf("a.png"));
            QTest::qWait(20);
            QVERIFY(m_window->grab(QRect(0, 0, 300, 140)).save(dir + QStringLiteral("/photo_slot_picked_%1.png").arg(tone)));
            OverlayLayer *sheet = m_slot->openActionSheet();
            // Gives the sheet time to settle before the picture is taken.
            QTest::qWait(400);
            QVERIFY(m_window->grab().save(dir + QStringLiteral("/photo_slot_sheet_%1.png").arg(tone)));
            sheet->close();
            QPointer<PhotoViewerDialog> dialog = m_slot->viewImage();
            QTest::qWait(400);
            QVERIFY(m_window->grab().save(dir + QStringLiteral("/photo_picture_dialog_%1.png").arg(tone)));
            dialog->close();
            // Lets the closed dialog go away before the next theme is applied.
            QTest::qWait(50);
        }
        KitTheme::setDark(false);
    }
};

QTEST_MAIN(TstPhotoSlot)
#include "tst_photo_slot.moc"
