/*
 * Tests of toasts, the loading overlay and the confirm dialogs: which texts show, where a toast
 * lies, how long it stays, and what becomes of the layers when their window goes. Most cases show
 * a page, install a layer on it and then make calls such as Toast::show, which name no window and
 * reach the layer installed last, so the install has to come first. The loading counter is shared
 * by all tests and is emptied after each. Timing cases create a ManualTime before the toast and
 * move it by hand. Two cases check the placing on bare rectangles, and the last one saves pictures
 * in both themes.
 */
#include <QPointer>
#include <QtTest/QTest>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "support/manual_time.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "util/utils.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_theme.h"
#include "widgets/kit_text.h"
#include "widgets/loading_overlay.h"
#include "widgets/overlay_host.h"
#include "widgets/shown_part.h"
#include "widgets/tap_area.h"
#include "widgets/toast_layer.h"

namespace {

// A window that looks like a page, for the screenshots.
class FakePage : public QWidget {
public:
    FakePage() {
        resize(420, 640);
        auto *col = new QVBoxLayout(this);
        // The labels share the height of the page, so the first is tall enough to cover (30, 30),
        // the point loadingOverlaySwallowsClicks looks at.
        for (int i = 0; i < 8; ++i)
            col->addWidget(new QLabel(QStringLiteral("客户 %1    ¥%2").arg(i + 1).arg(120 * (i + 1))));
        setAutoFillBackground(true);
    }
};

// A heading drawn across its card: its text at its start, the rest of its box ground.
class PaintedHeading : public QWidget, public ShownPart {
public:
    using QWidget::QWidget;
    // The width is a set number and not measured from the text, so the box to keep clear of is the
    // same with any font. The paint below draws into this same box.
    QRect shownPart() const override { return QRect(0, 0, 222, height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.drawText(shownPart(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("今日总览"));
    }
};

// Makes the folder beside the test program on first use; mkpath also succeeds when it is already
// there, so each picture can ask for it anew.
QString shotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// Qt Test calls the private slots one by one; a slot ending in _data fills the table for the slot
// it is named after, which then runs once per row.
class TestToastLoading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, also one that a failed check left early, before its own hideLoading. A
    // count left above 0 would keep the overlay up in the next test after its last hide.
    void cleanup() {
        while (other_utils::loadingCount() > 0)
            other_utils::hideLoading();
    }

    // Follows the counter through 1, 2, 1 and 0: the overlay stays at 1 and goes at 0, and the
    // second show replaces the status text of the first.
    void nestedLoadingStaysUntilLastHide() {
        FakePage page;
        page.show();
        LoadingOverlay *overlay = LoadingOverlay::install(&page);
        other_utils::showLoading();
        QVERIFY(overlay->isShowing());
        QCOMPARE(overlay->status(), QStringLiteral("加载中，请稍候..."));
        other_utils::showLoading(QStringLiteral("正在保存"));
        QCOMPARE(overlay->status(), QStringLiteral("正在保存"));
        // The overlay must cover the page to its edges, or clicks near them would still reach the
        // widgets below.
        QCOMPARE(overlay->geometry(), page.rect());
        other_utils::hideLoading();
        QVERIFY(overlay->isShowing());
        QCOMPARE(other_utils::loadingCount(), 1);
        other_utils::hideLoading();
        QVERIFY(!overlay->isShowing());
        // An extra hide leaves the counter at 0; the next show still shows.
        other_utils::hideLoading();
        QCOMPARE(other_utils::loadingCount(), 0);
        // Had the extra hide taken the counter to -1, this show would bring it back only to 0.
        other_utils::showLoading();
        QVERIFY(overlay->isShowing());
        other_utils::hideLoading();
        QVERIFY(!overlay->isShowing());
    }

    void loadingOverlaySwallowsClicks() {
        FakePage page;
        page.show();
        QWidget *row = page.childAt(QPoint(30, 30));
        // Makes sure there is a label at the point, so that the last comparison is with a real
        // widget and not null with null.
        QVERIFY(qobject_cast<QLabel *>(row));
        LoadingOverlay *overlay = LoadingOverlay::install(&page);
        other_utils::showLoading();
        // childAt gives the topmost child that takes the mouse at a point, so it tells where a
        // click would land without sending one.
        QCOMPARE(page.childAt(QPoint(30, 30)), overlay);
        // A toast on top of it never takes the click.
        ToastLayer *toast = ToastLayer::install(&page);
        Toast::show(QStringLiteral("已保存"));
        // The toast lies over this point, yet the overlay is found: childAt passes over widgets
        // that are transparent to the mouse.
        QCOMPARE(page.childAt(toast->geometry().center()), overlay);
        other_utils::hideLoading();
        QCOMPARE(page.childAt(QPoint(30, 30)), row);
    }

    // The two ways in differ on blanks: Toast::show drops a text of spaces alone, while showToast
    // drops the empty text but shows three spaces.
    void toastBlankRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("viaToast");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Toast: text") << "已保存" << true << true;
        QTest::newRow("Toast: three blanks") << "   " << true << false;
        QTest::newRow("Toast: null") << QString() << true << false;
        QTest::newRow("showToast: three blanks") << "   " << false << true;
        QTest::newRow("showToast: empty") << "" << false << false;
    }
    void toastBlankRules() {
        QFETCH(QString, text);
        QFETCH(bool, viaToast);
        QFETCH(bool, shown);
        FakePage page;
        page.show();
        ToastLayer *layer = ToastLayer::install(&page);
        if (viaToast)
            Toast::show(text);
        else
            other_utils::showToast(text);
        // Checked straight after the call, with no event processing between: a toast is up, or
        // dropped, by the time the call returns.
        QCOMPARE(layer->isShowing(), shown);
        // The text must arrive untrimmed: the row that shows three blanks expects all three back.
        if (shown)
            QCOMPARE(layer->text(), text);
    }

    // Where a toast goes in a 900 x 500 window beside content it keeps clear of: centred when
    // it covers none, else the nearest clear place, keeping its gap and the window's margins.
    void toastKeepsClear_data() {
        // The centred place comes from (900 - 160) / 2 = 370 and (500 - 52) / 2 = 224. A moved
        // toast keeps a gap of 12 to the content, so its top is the content's bottom + 12, or the
        // content's top - 12 - 52.
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<int>("top");
        const QSize toast(160, 52);  // centred: 370..530 wide, 224..276 high
        QTest::newRow("nothing to keep clear of") << QList<QRect>{} << 224;
        QTest::newRow("beside the centre") << QList<QRect>{QRect(40, 200, 200, 100)} << 224;
        // Below is 322, 98 away from the centred 224; above would be 116, which is 108 away, so
        // below wins.
        QTest::newRow("an error view over the centre") << QList<QRect>{QRect(380, 180, 140, 130)} << 180 + 130 + 12;
        // Below would start at 472 and end at 524, past the window's 500, so only the place above,
        // at 136, is left.
        QTest::newRow("reaching low: above it") << QList<QRect>{QRect(380, 200, 140, 260)} << 200 - 12 - 52;
        // The gap runs from 200 to 300, and the centred toast at 224 to 276 keeps 24 on either
        // side, more than the 12 it needs.
        QTest::newRow("between two") << QList<QRect>{QRect(380, 100, 140, 100), QRect(380, 300, 140, 100)} << 224;
        // Above would start at -34 and below would end at 534. With neither inside the window, the
        // toast covers the content at the centre.
        QTest::newRow("no clear place: centred") << QList<QRect>{QRect(0, 30, 900, 440)} << 224;
    }
    void toastKeepsClear() {
        QFETCH(QList<QRect>, keepClear);
        QFETCH(int, top);
        const QRect placed = ToastLayer::placeIn(QRect(0, 0, 900, 500), QSize(160, 52), keepClear);
        QCOMPARE(placed.size(), QSize(160, 52));
        // Every row expects the centred left edge: here the toast gives way up or down, not
        // across.
        QCOMPARE(placed.left(), 370);
        QCOMPARE(placed.top(), top);
    }

    // What a toast had rather not cover, in tiers (the field typed in, then controls and tiles,
    // then texts): the nearest place clear of all of them, across too, else of all but the texts,
    // else of the field alone; marked content still comes first.
    void toastGivesUpTheLeastWanted_data() {
        // The columns after keepClear go from what the toast gives up last to what it gives up
        // first. The expected points are worked out for a 160 x 52 toast with a gap of 12, as in
        // toastKeepsClear.
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QList<QRect>>("typing");
        QTest::addColumn<QList<QRect>>("controls");
        QTest::addColumn<QList<QRect>>("texts");
        QTest::addColumn<QPoint>("at");
        // The quick form at 900 x 500: app bar, mode bar, five rows and the save button.
        const QList<QRect> rows{QRect(10, 4, 880, 40), QRect(18, 60, 864, 40), QRect(180, 120, 640, 46), QRect(180, 176, 640, 46), QRect(180, 230, 640, 46),
                                QRect(180, 284, 640, 46), QRect(180, 338, 640, 60), QRect(113, 404, 764, 50)};
        // The home at 900 x 500: the navigation, the summary card and the first two day's tiles.
        const QList<QRect> home{QRect(12, 110, 113, 380), QRect(166, 18, 706, 296), QRect(208, 406, 279, 200),
                                QRect(551, 406, 279, 200)};
        // The summary card reaches from 18 to 314 and so covers the centre. The first clear top is
        // 314 + 12 = 326; the toast then ends at 378, and the tiles start only at 406.
        QTest::newRow("nothing under the centre") << QList<QRect>{} << QList<QRect>{} << home << QList<QRect>{}
                                                  << QPoint(370, 224 + 102);
        // At (370, 326) the toast would touch the heading, which spans 234 to 404 across. Moving
        // it to 404 + 12 = 416 clears the text at the same height.
        QTest::newRow("bare ground beside a heading") << QList<QRect>{} << QList<QRect>{} << home
                                                      << QList<QRect>{QRect(234, 344, 170, 48)} << QPoint(416, 326);
        // This heading reaches from 182 to 856, which leaves no room for 160 on its right, and the
        // navigation is in the way on its left. The texts are given up first, which brings back
        // the place of the first row.
        QTest::newRow("no bare ground: over the heading, off the tiles")
            << QList<QRect>{} << QList<QRect>{} << home << QList<QRect>{QRect(182, 344, 674, 48)} << QPoint(370, 326);
        // The rows of the form fill the window too closely for any clear place, so all but the
        // field at 230 are given up. Above it is 166, 58 from the centre; below it would be 288,
        // 64 away.
        QTest::newRow("a form of fields: off the one typed in")
            << QList<QRect>{} << QList<QRect>{rows[4]} << rows << QList<QRect>{} << QPoint(370, 230 - 12 - 52);
        // The same form, but the place above the field, 166 to 218, now runs into the marked box
        // at 140 to 200, so the toast goes below the field, to 288.
        QTest::newRow("marked content first") << QList<QRect>{QRect(300, 140, 300, 60)} << QList<QRect>{rows[4]} << rows
                                              << QList<QRect>{} << QPoint(370, 230 + 46 + 12);
        QTest::newRow("nothing at all") << QList<QRect>{} << QList<QRect>{} << QList<QRect>{} << QList<QRect>{}
                                        << QPoint(370, 224);
    }
    void toastGivesUpTheLeastWanted() {
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QList<QRect>, typing);
        QFETCH(QList<QRect>, controls);
        QFETCH(QList<QRect>, texts);
        // The order of the list is the ranking: swapping two of the tiers would change which one
        // is covered first.
        const QRect placed = ToastLayer::placeIn(QRect(0, 0, 900, 500), QSize(160, 52), keepClear, {typing, controls, texts});
        QCOMPARE(placed.size(), QSize(160, 52));
        QTEST(placed.topLeft(), "at");
    }

    // In a window of 900 x 500, a toast lies off the field being typed in, off the day's tiles
    // and cards, and off a heading's text drawn across its card, which it finds by itself.
    void toastLeavesWhatTheUserWorksWith_data() {
        QTest::addColumn<QString>("scene");
        QTest::newRow("a field typed in at the centre") << QStringLiteral("typing");
        QTest::newRow("tiles and a card at the centre") << QStringLiteral("tiles");
        QTest::newRow("a heading across the centre, its text at its start") << QStringLiteral("heading");
    }
    void toastLeavesWhatTheUserWorksWith() {
        QFETCH(QString, scene);
        QWidget page;
        page.resize(900, 500);
        QList<QRect> avoided;
        QLineEdit *typedIn = nullptr;
        if (scene == QStringLiteral("typing")) {
            // The fields stand 56 apart, so the third lies at 232 to 278, right where a centred
            // toast would go. Only that one goes into `avoided`; the toast may cover the other
            // four.
            for (int i = 0; i < 5; ++i) {
                auto *field = new QLineEdit(&page);
                field->setGeometry(180, 120 + 56 * i, 640, 46);
                if (i == 2)
                    typedIn = field;
            }
            avoided << typedIn->geometry();
        } else {
            for (const QRect &r : {QRect(166, 18, 706, 296), QRect(208, 406, 279, 150), QRect(551, 406, 279, 150)}) {
                // Nothing marks the tiles as content to keep clear of: the layer has to find them
                // in the page by itself.
                auto *tile = new TapArea({}, &page);
                tile->setGeometry(r);
                avoided << r;
            }
        }
        if (scene == QStringLiteral("heading")) {
            auto *heading = new PaintedHeading(&page);
            heading->setGeometry(182, 344, 674, 48);
            // Moves the heading's own box into page coordinates: 182 to 404 across and 344 to 392
            // down. The blank rest of the heading may be covered.
            avoided << heading->shownPart().translated(heading->pos());
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (typedIn) {
            page.activateWindow();
            typedIn->setFocus();
            // Activation may come later than asked for. The focus has to be in place before the
            // toast is shown, since nothing else sets this field apart from its neighbours.
            QTRY_COMPARE(QApplication::focusWidget(), typedIn);
        }
        ToastLayer *layer = ToastLayer::install(&page);
        Toast::show(QStringLiteral("图片上传失败，请稍后重试"));
        QVERIFY(layer->isShowing());
        const QRect toast = layer->geometry();
        // Without this check, a toast pushed out of the window would pass the loop below, since it
        // would meet no box.
        QVERIFY(page.rect().contains(toast));
        for (const QRect &box : avoided)
            QVERIFY2(!toast.intersects(box), qPrintable(QStringLiteral("toast at %1,%2").arg(toast.x()).arg(toast.y())));
    }

    // A toast shows for 2 s from its first frame; a new one starts the time anew.
    void toastGoesAfterTwoSeconds() {
        ManualTime time;
        FakePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ToastLayer *layer = ToastLayer::install(&page);
        Toast::show(QStringLiteral("第一条"));
        // The time starts only with the first frame, so the clock must not be moved before the
        // toast has asked for its time.
        QTRY_COMPARE(time.pending(), 1);
        time.advance(1500);
        Toast::show(QStringLiteral("第二条"));
        // asked() lists both requests, the replaced one too, so a second entry means that the new
        // toast has had its first frame.
        QTRY_COMPARE(time.asked(), (QList<int>{ToastLayer::kDisplayMs, ToastLayer::kDisplayMs}));
        // At 1500 + 1999 = 3499 the second toast is still up, though the first one's time would
        // have run out at 2000; one more millisecond ends it.
        time.advance(1999);
        QVERIFY(layer->isShowing());
        QCOMPARE(layer->text(), QStringLiteral("第二条"));
        time.advance(1);
        QVERIFY(!layer->isShowing());
    }

    // The toast of a write confirmed in a dialog, shown as the dialog closes: its time starts
    // with its first frame, not while the window is still busy closing the dialog, and the
    // dialog's exit, its layer going and the focus coming back leave it up for all of it.
    void resultToastKeepsItsWholeTime() {
        ManualTime time;
        FakePage page;
        auto *field = new QLineEdit(&page);
        page.layout()->addWidget(field);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Gives the focus a place to come back to once the dialog has gone, which is one of the
        // events the toast has to outlast.
        field->setFocus();
        ToastLayer *layer = ToastLayer::install(&page);
        QCoro::Task<QVariant> closed;
        QPointer<BaseDialog> dialog = KitDialogs::showConfirmUntilWritten(
            &page, {.message = QStringLiteral("确定还款 ¥20 吗？")},
            [](BaseDialog *shown) {
                shown->close(true);
                Toast::show(QStringLiteral("还款成功"));
            },
            &closed);
        QTRY_VERIFY(dialog && !dialog->graphicsEffect());
        dialog->confirmButton()->click();
        // click() runs the callback before it returns, so the toast is already up, but the event
        // loop has not run since and no frame can have been painted.
        QVERIFY(layer->isShowing());
        QCOMPARE(time.pending(), 0);  // nothing seen yet: no time spent
        QCOMPARE(waitTask(std::move(closed)), QVariant(true));
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Exactly one request after the dialog has gone and the focus is back: none of that
        // started the time a second time.
        QTRY_COMPARE(time.asked(), QList<int>{ToastLayer::kDisplayMs});
        time.advance(ToastLayer::kDisplayMs - 1);
        QVERIFY(layer->isShowing());
        QCOMPARE(layer->text(), QStringLiteral("还款成功"));
        time.advance(1);
        QVERIFY(!layer->isShowing());
    }

    // A window's layers leave the seams with it; layers installed later by another window stay.
    void uninstalledOnDestruction() {
        // Declared outside both blocks, so this page and its layers outlive each inner page.
        FakePage later;
        later.show();
        QPointer<ToastLayer> gone;
        QPointer<LoadingOverlay> goneLoading;
        ToastLayer *kept = nullptr;
        LoadingOverlay *keptLoading = nullptr;
        {
            FakePage page;
            gone = ToastLayer::install(&page);
            goneLoading = LoadingOverlay::install(&page);
            // Installed after the inner page's layers, so these are the current ones when that
            // page goes, and its going must not unhook them.
            kept = ToastLayer::install(&later);
            keptLoading = LoadingOverlay::install(&later);
        }
        QVERIFY(!gone);
        QVERIFY(!goneLoading);
        Toast::show(QStringLiteral("still here"));
        QCOMPARE(kept->text(), QStringLiteral("still here"));
        other_utils::showLoading();
        QVERIFY(keptLoading->isShowing());
        other_utils::hideLoading();

        {
            // The order is turned round: now the layers that go are the ones installed last, and
            // the older ones must not take their place.
            FakePage page;
            gone = ToastLayer::install(&page);
            goneLoading = LoadingOverlay::install(&page);
        }
        // The last installed went with its window: nothing reaches a deleted view or the older one.
        Toast::show(QStringLiteral("x"));
        other_utils::showToast(QStringLiteral("x"));
        // Still the text from before: neither of the two calls with "x" has reached the older
        // layer.
        QCOMPARE(kept->text(), QStringLiteral("still here"));
        other_utils::showLoading();
        QVERIFY(!keptLoading->isShowing());
        other_utils::hideLoading();
    }

    // The clipboard must hold the bare number, without a "tel:" in front, and the call, which is
    // given no window, reports through the installed toast layer.
    void telNumberIsCopied() {
        FakePage page;
        page.show();
        ToastLayer *layer = ToastLayer::install(&page);
        Utils::launchTelURL(QStringLiteral("13800138000"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("13800138000"));
        QCOMPARE(layer->text(), QStringLiteral("号码已复制"));
    }

    void confirmDialogRunsCallback() {
        FakePage page;
        page.show();
        int confirmed = 0;
        // The callback closes the layer itself, and the value it passes to close() is what the
        // task gives back at the end. The lambda refers to locals, so the task is waited for
        // before the test returns.
        auto showing = KitDialogs::showConfirmDialog(&page, QStringLiteral("确定删除这条记录吗？"), [&] {
            ++confirmed;
            OverlayHost::of(&page)->topLayer()->close(QStringLiteral("done"));
        });
        OverlayLayer *layer = OverlayHost::of(&page)->topLayer();
        QVERIFY(layer);
        auto *dialog = layer->findChild<BaseDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->cancelButton());
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("取消"));
        dialog->confirmButton()->click();
        QCOMPARE(confirmed, 1);
        // The exit plays first: the layer stays, still closing, and a second close changes nothing.
        QPointer<OverlayLayer> closing(layer);
        QVERIFY(closing && closing->isClosing() && closing->isVisible());
        closing->close(QStringLiteral("again"));
        // The first close decides the result: "again" came while the layer was closing and is
        // dropped.
        QCOMPARE(waitTask(std::move(showing)).toString(), QStringLiteral("done"));
        QTRY_VERIFY(!closing);
    }

    // The day counts, not the hours between: 8:00 on the clock's own day brings no dialog, while
    // 23:59 the evening before does. Zero and negative seconds bring none either, though read as
    // times they would be far from today.
    void saleDateReminder_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("dialog");
        const FixedClock probe(localTime(2026, 3, 10, 15, 0));
        QTest::newRow("today") << localTime(2026, 3, 10, 8, 0).toSecsSinceEpoch() << false;
        QTest::newRow("zero") << qint64(0) << false;
        QTest::newRow("negative") << qint64(-5) << false;
        QTest::newRow("yesterday") << localTime(2026, 3, 9, 23, 59).toSecsSinceEpoch() << true;
    }
    void saleDateReminder() {
        QFETCH(qint64, seconds);
        QFETCH(bool, dialog);
        FixedClock clock(localTime(2026, 3, 10, 15, 0));
        FakePage page;
        page.show();
        auto reminding = KitDialogs::confirmSaleDateIfNotToday(&page, QStringLiteral("销售日期"), seconds);
        OverlayLayer *layer = OverlayHost::of(&page)->topLayer();
        // The layer is looked up straight after the call, so the dialog has to open before the
        // task first waits.
        QCOMPARE(layer != nullptr, dialog);
        if (layer) {
            auto *base = layer->findChild<BaseDialog *>();
            // The reminder offers a single button: it informs and leaves no choice to cancel.
            QVERIFY(!base->cancelButton());
            QStringList lines;
            for (KitText *t : base->content()->findChildren<KitText *>())
                lines << t->text();
            QCOMPARE(lines, (QStringList{QStringLiteral("当前选择的销售日期是"), QStringLiteral("2026-03-09"),
                                         QStringLiteral("不是今天。")}));
            base->confirmButton()->click();
        }
        // Both kinds of row end here: without a dialog the task has nothing to wait for, and with
        // one the click above lets it finish.
        waitTask(std::move(reminding));
    }

    void screenshots() {
        for (bool dark : {false, true}) {
            KitTheme::setDark(dark);
            FakePage page;
            // The page and its labels are plain Qt widgets that take their colours from the
            // palette, so the theme's colours have to be put there by hand.
            QPalette pal = page.palette();
            pal.setColor(QPalette::Window, KitTheme::current().scaffoldBackground);
            pal.setColor(QPalette::WindowText, KitTheme::current().onBackground);
            page.setPalette(pal);
            page.show();
            ToastLayer::install(&page);
            LoadingOverlay *overlay = LoadingOverlay::install(&page);
            Toast::show(QStringLiteral("刷新过于频繁，请稍后再试"));
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QVERIFY(page.grab().save(shotDir() + QStringLiteral("/toast_%1.png").arg(theme)));
            // The toast is still up at this point, so the second picture shows the overlay
            // together with it.
            other_utils::showLoading();
            QVERIFY(page.grab().save(shotDir() + QStringLiteral("/loading_%1.png").arg(theme)));
            other_utils::hideLoading();
            QVERIFY(!overlay->isShowing());
        }
        // The theme is a setting of the whole program, so it is put back to light for whatever
        // runs afterwards.
        KitTheme::setDark(false);
    }
};

QTEST_MAIN(TestToastLoading)
#include "tst_toast_loading.moc"
