/*
 * Drives the dialogs, the bottom sheet and the exit guards through real windows with simulated
 * mouse and keys. Most tests build a Window, show a dialog on a widget inside it, and then work
 * with the OverlayLayer that covers the window and carries the card. Confirming runs a callback
 * and leaves the dialog open; closing the layer delivers a result, and the layer object goes away
 * some time later. Layout, animation and focus settle through the event loop, hence the polling
 * checks. Toasts and application hooks are global, so init() and cleanup() install and remove the
 * test's own.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "support/test_env.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "util/toast.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/text_scale.h"
#include "widgets/text_scale_scope.h"
#include "widgets/windows_close_confirm.h"

namespace {

// The page under a dialog. Dialogs are shown on `below`, which also counts clicks that get
// through, and `edit` is a place for the keyboard focus to stray to.
struct Window {
    QWidget win;
    QPushButton *below;
    QLineEdit *edit;
    explicit Window(QSize size) {
        // The layout is installed on the window, so both widgets added to it become the window's
        // children and are destroyed with it.
        auto *lay = new QVBoxLayout(&win);
        below = new QPushButton(QStringLiteral("below"));
        edit = new QLineEdit;
        lay->addWidget(below);
        lay->addWidget(edit);
        win.resize(size);
        win.show();
    }
};

// The closing line break puts the question that follows on a line of its own. Repeated, the text
// also serves to make a message too tall for its window.
const QString kLostReply = QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n");

// Waits until the dialog's entrance has played: the card in place and painted plainly.
bool settledIn(BaseDialog *dialog) {
    // A dialog without a layer counts as not settled. The wait gives up with false, so callers
    // verify the result before they measure or read what is painted.
    return QTest::qWaitFor([dialog] {
        const OverlayLayer *layer = OverlayLayer::containing(dialog);
        return layer && layer->progress() >= 1.0 && !dialog->graphicsEffect();
    }, kPatientWaitMs);
}

// Two painted runs of text drawn over each other: side by side in part, their baselines closer
// than a line of their size.
QString overlapOf(const QList<PaintedText> &texts) {
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            // Each pair is looked at once. Sharing up to one pixel of width is allowed, so
            // neighbours on a line may touch. For two runs of 15 pixels the baselines must be at
            // least 13.5 apart: 20 passes, 10 is reported.
            const PaintedText &a = texts[i], &b = texts[j];
            const bool sideBySide = std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left()) > 1;
            if (sideBySide && std::abs(a.baseline.y() - b.baseline.y()) < 0.9 * std::min(a.px, b.px))
                return a.text + QStringLiteral(" / ") + b.text;
        }
    return {};
}

// An untitled question with a 确定 button. With `hideCancel` the cancel button and the divider are
// not created at all.
BaseDialog *confirmDialog(std::function<void()> onConfirm, bool hideCancel = false) {
    auto *text = new KitText(QStringLiteral("确定删除这条记录吗？"), 15, 400, {});
    return new BaseDialog(text, {}, QStringLiteral("确定"), std::move(onConfirm), true, hideCancel);
}

}  // namespace

class TstDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The recorder lives as long
    // as the test object, so toasts of the previous run have to be cleared.
    void init() {
        toasts.clear();
        Toast::setPresenter(&toastRecorder);
    }
    // Runs after a failed test too. The exit handler set by a test refers to that test's local
    // variables and must not outlive them.
    void cleanup() {
        Toast::setPresenter(nullptr);
        KitHooks::setExitAppHandler({});
        KitHooks::setDismissToastsHandler({});
    }

    void widthFollowsWindow_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("cardWidth");
        QTest::addColumn<qreal>("titleFont");
        // The layout changes at 760: below it the card is 270 wide with a 16 pixel title, from
        // there on 360 with 15. In a window of 320 the margins win, 320 - 2 * 40 = 240.
        QTest::newRow("759 narrow") << 759 << 270 << 16.0;
        QTest::newRow("760 wide") << 760 << 360 << 15.0;
        QTest::newRow("320 keeps 40 from the edges") << 320 << 240 << 16.0;
    }
    void widthFollowsWindow() {
        QFETCH(int, windowWidth);
        QFETCH(int, cardWidth);
        QFETCH(qreal, titleFont);
        Window w(QSize(windowWidth, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        auto *dialog = new BaseDialog(new QWidget, QStringLiteral("修改用户名"), QStringLiteral("确定"), {});
        // Any widget of the window will do as the anchor; the layer covers the whole window, as
        // its geometry below confirms.
        OverlayLayer *layer = dialog->showOn(w.below);
        QTRY_COMPARE(dialog->width(), cardWidth);
        QCOMPARE(dialog->titleText()->pixelSize(), titleFont);
        // Centred in the window once the entry animation is over.
        QTRY_COMPARE(dialog->geometry().center().y(), layer->rect().center().y());
        // Centres are whole pixels, so halving an odd size can put them one apart.
        QVERIFY(std::abs(dialog->geometry().center().x() - layer->rect().center().x()) <= 1);
        QCOMPARE(layer->geometry(), w.win.rect());
        layer->close();
    }

    void resizingTheWindowRelaysTheCard() {
        Window w(QSize(1000, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        auto *dialog = confirmDialog({});
        OverlayLayer *layer = dialog->showOn(w.below);
        QTRY_COMPARE(dialog->width(), 360);
        // The new width crosses the 760 limit while the dialog is open, so the card has to change
        // to the narrow layout and the layer has to follow the window.
        w.win.resize(700, 600);
        QTRY_COMPARE(dialog->width(), 270);
        QCOMPARE(layer->geometry(), QRect(0, 0, 700, 600));
        layer->close();
    }

    void buttonsRow() {
        Window w(QSize(800, 600));
        auto *single = confirmDialog({}, true);
        QCOMPARE(single->cancelButton(), nullptr);
        QCOMPARE(single->verticalDivider(), nullptr);
        OverlayLayer *layer = single->showOn(w.below);
        // With no cancel button the confirm button takes the full width of the card.
        QTRY_COMPARE(single->confirmButton()->width(), single->width());
        layer->close();

        auto *both = confirmDialog({});
        layer = both->showOn(w.below);
        QVERIFY(both->cancelButton());
        QVERIFY(both->verticalDivider());
        QTRY_VERIFY(both->cancelButton()->width() > 0);
        // The two buttons share the row, and a width that does not halve evenly leaves them a
        // pixel apart.
        QVERIFY(std::abs(both->cancelButton()->width() - both->confirmButton()->width()) <= 1);
        QCOMPARE(both->cancelButton()->text(), QStringLiteral("取消"));
        layer->close();
    }

    void confirmOnlyRunsTheCallback() {
        Window w(QSize(800, 600));
        int confirms = 0;
        auto *dialog = confirmDialog([&] { ++confirms; });
        // A QPointer, because the layer is deleted on its own some time after closing.
        QPointer<OverlayLayer> layer = dialog->showOn(w.below);
        // Starts as a valid value, so finding it invalid later proves that the close callback ran
        // and brought no result.
        QVariant result = QStringLiteral("unset");
        layer->onClosed([&](const QVariant &r) { result = r; });
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(confirms, 1);
        QVERIFY(layer && !layer->isClosing());  // the callback did not close it: still open
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!result.isValid());  // cancel closes without a result
        // The result arrives with the click, the deletion only later, so this one is polled.
        QTRY_VERIFY(layer.isNull());
    }

    void confirmStaysUpUntilTheWriteEnds_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirmLabel");
        QTest::newRow("question") << QString() << QStringLiteral("确定");
        QTest::newRow("titled alert") << QStringLiteral("注销账号") << QStringLiteral("注销");
    }
    // "确定" starts the write and leaves the dialog up; a failed write leaves it to be tried
    // again, the write that succeeds closes it with its result.
    void confirmStaysUpUntilTheWriteEnds() {
        QFETCH(QString, title);
        QFETCH(QString, confirmLabel);
        Window w(QSize(800, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        int writes = 0;
        // Receives the task that finishes with the dialog's result. It is separate from the
        // returned pointer, which turns null once the dialog is gone.
        QCoro::Task<QVariant> closed;
        QPointer<BaseDialog> dialog = KitDialogs::showConfirmUntilWritten(
            w.below, {.message = QStringLiteral("确定删除这条记录吗？"), .title = title, .confirmLabel = confirmLabel},
            [&](BaseDialog *shown) {
                // The first call returns without closing and so plays the failed write; the second
                // closes the dialog and hands over the result.
                if (++writes == 2)
                    shown->close(QStringLiteral("written"));
            },
            &closed);
        QVERIFY(dialog);
        QCOMPARE(dialog->confirmButton()->text(), confirmLabel);
        QCOMPARE(dialog->titleText() != nullptr, !title.isEmpty());
        QCOMPARE(dialog->findChild<KitText *>(QStringLiteral("confirmMessage"))->text(), QStringLiteral("确定删除这条记录吗？"));
        QVariant result;
        bool done = false;
        // The callback writes to locals of this test. `done` marks the arrival apart from the
        // value, which could itself be invalid.
        closed.then([&](const QVariant &r) {
            result = r;
            done = true;
        });
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(writes, 1);
        // The same dialog and button have to serve the second attempt.
        QVERIFY(dialog && !OverlayLayer::containing(dialog)->isClosing());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(writes, 2);
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(QStringLiteral("written")));
        QTRY_VERIFY(dialog.isNull());
    }

    // A dialog grows to its text: every line of the message shows whole, below the title and
    // above the buttons, no line over another, and the card stays inside the window.
    void dialogShowsItsWholeText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("fontScale");
        const QString longBuyer = QStringLiteral("确定删除买家“老李蔬菜档（城南第三农贸市场批发部东区二十八号摊位）”吗？");
        const QString logoff = QStringLiteral("账号注销后，该账号将无法再次登录，相关数据也会被清除。请确认这是不可逆操作。");
        // Each text is tried in a wide and in a narrow window, on either side of the 760 limit,
        // and the width in the row name keeps the names distinct.
        for (const QSize size : {QSize(1280, 720), QSize(420, 800)}) {
            const int at = size.width();
            QTest::addRow("one line %d", at) << QStringLiteral("确定删除这条记录吗？") << QString() << size << 1.0;
            QTest::addRow("question after a lost reply %d", at)
                << kLostReply + QStringLiteral("确定还款 ¥20 吗？") << QString() << size << 1.0;
            QTest::addRow("long amount after a lost reply %d", at)
                << kLostReply + QStringLiteral("确定使用预存款抵扣 ¥123456789012.99 吗？") << QString() << size << 1.0;
            QTest::addRow("long buyer name %d", at) << longBuyer << QString() << size << 1.0;
            QTest::addRow("titled alert, large font %d", at) << logoff << QStringLiteral("注销账号") << size << 1.4;
            QTest::addRow("question after a lost reply, large font %d", at)
                << kLostReply + QStringLiteral("确定新增预存款 ¥98765432.10 吗？") << QString() << size << 1.4;
        }
    }
    void dialogShowsItsWholeText() {
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QSize, window);
        QFETCH(double, fontScale);
        TextScale::set(fontScale);
        // The scale is captured by value, so the stored handler does not depend on this function's
        // variables.
        KitHooks::setFontScaleHandler([fontScale] { return fontScale; });
        Window w(window);
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        QPointer<BaseDialog> dialog =
            KitDialogs::showConfirmUntilWritten(w.below, {.message = message, .title = title}, [](BaseDialog *) {});
        QVERIFY(dialog);
        // A titled alert takes the page's text scale, the user's font option included.
        TextScaleScope::setScale(dialog, fontScale);
        // Geometry and painted text are read only after the entrance; before that the card may
        // still be moving or drawn through an effect.
        QVERIFY(settledIn(dialog));
        auto *text = dialog->findChild<KitText *>(QStringLiteral("confirmMessage"));
        // heightForWidth() is the height the message needs once wrapped at its present width, so a
        // smaller label would cut off lines. It is polled because the new scale has to pass
        // through the layout first.
        QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
        // The whole card in the window, its text not scrolled away.
        QVERIFY(w.win.rect().contains(dialog->geometry()));
        // A maximum of 0 means the message has nothing left to scroll to.
        QCOMPARE(dialog->body()->verticalScrollBar()->maximum(), 0);
        const QList<PaintedText> painted = paintedTexts(dialog);
        QString shown;
        for (const PaintedText &t : painted) {
            QVERIFY2(QRectF(dialog->rect()).contains(t.box), qPrintable(t.text));
            shown += t.text;
        }
        QVERIFY2(overlapOf(painted).isEmpty(), qPrintable(overlapOf(painted)));
        // Every character of the message is drawn, and the buttons below it.
        QString want = message;
        // The line break is never painted as a character. The rest is looked up one by one because
        // wrapping splits the message into several painted runs.
        want.remove(u'\n');
        for (const QChar c : std::as_const(want))
            QVERIFY2(c.isSpace() || shown.contains(c), qPrintable(QString(c)));
        // The label sits inside the scroll area, so both edges are mapped to the dialog before
        // they are compared.
        QVERIFY(text->mapTo(dialog, QPoint(0, text->height())).y() <= dialog->confirmButton()->mapTo(dialog, QPoint(0, 0)).y());
        dialog->close();
        settleLayers(&w.win);
        KitHooks::setFontScaleHandler({});
        TextScale::set(1.0);
    }

    // A window lower than the dialog would be: the card keeps to the window, its title and
    // buttons stay in view and the message scrolls between them, by the arrows too.
    void dialogTallerThanTheWindowScrollsItsText() {
        Window w(QSize(420, 300));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        QString message;
        // Twelve copies of the text, each with its own line break, are far taller than the 300
        // pixels of the window.
        for (int i = 0; i < 12; ++i)
            message += kLostReply;
        int confirmed = 0;
        QPointer<BaseDialog> dialog = KitDialogs::showConfirmUntilWritten(
            w.below, {.message = message, .title = QStringLiteral("提示")}, [&](BaseDialog *) { ++confirmed; });
        QVERIFY(settledIn(dialog));
        QVERIFY(w.win.rect().contains(dialog->geometry()));
        QScrollBar *bar = dialog->body()->verticalScrollBar();
        // Now there must be something to scroll, the opposite of the check for dialogs that fit.
        QTRY_VERIFY(bar->maximum() > 0);
        const QRect body = dialog->body()->geometry();
        QVERIFY(dialog->titleText()->geometry().bottom() <= body.top());
        QVERIFY(body.bottom() < dialog->confirmButton()->mapTo(dialog, QPoint(0, 0)).y());
        // The lower right corner of the button has to lie inside the card, so the message cannot
        // push the buttons out.
        QVERIFY(dialog->rect().contains(dialog->confirmButton()->mapTo(dialog, dialog->confirmButton()->rect().bottomRight())));
        // The focus may be on the dialog or on a widget in it; keys go to whichever has it, as
        // they would from a user.
        QTRY_VERIFY(dialog->hasFocus() || dialog->isAncestorOf(QApplication::focusWidget()));
        // End comes first because Up has nowhere to go from the top. Return then confirms once,
        // although the focus has been used for scrolling.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(bar->value() < bar->maximum());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(confirmed, 1);
        dialog->close();
        settleLayers(&w.win);
    }

    void layerSwallowsInputBelowAndKeepsFocus() {
        Window w(QSize(800, 600));
        // Keyboard focus needs an active window, not just an exposed one.
        QVERIFY(QTest::qWaitForWindowActive(&w.win));
        int belowClicks = 0;
        connect(w.below, &QPushButton::clicked, this, [&] { ++belowClicks; });
        auto *dialog = new SettingInputDialog(QStringLiteral("修改用户名"), QStringLiteral("请输入新的用户名"), false, {});
        OverlayLayer *layer = dialog->showOn(w.below);
        QTRY_VERIFY(dialog->input()->hasFocus());  // the field takes the keyboard on opening
        // One click goes to the window and one to the layer, both at the spot of the button, and
        // neither may reach it.
        QTest::mouseClick(&w.win, Qt::LeftButton, {}, w.below->geometry().center());
        QTest::mouseClick(layer, Qt::LeftButton, {}, w.below->geometry().center());
        QCOMPARE(belowClicks, 0);
        QVERIFY(!layer->isClosing());  // a tap outside does not dismiss it
        // Focus moved below the layer comes back inside it.
        w.edit->setFocus();
        QTRY_VERIFY(layer->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QCOMPARE(w.edit->text(), QString());
        QCOMPARE(dialog->input()->text(), QStringLiteral("ab"));
        // close() releases the page at once: the next click counts without waiting for the layer
        // to disappear.
        layer->close();
        QTest::mouseClick(w.below, Qt::LeftButton);
        QCOMPARE(belowClicks, 1);
    }

    void settingInputDialog_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<QStringList>("expectedToasts");
        // The toast joins 请输入 to the dialog's title, not to its hint. Nothing is confirmed in this
        // case.
        QTest::newRow("empty asks for input") << QString() << QStringList() << QStringList{QStringLiteral("请输入修改用户名")};
        // The text is handed over untrimmed, so blanks alone count as input and checking them is
        // left to the caller.
        QTest::newRow("text as typed") << QStringLiteral(" Li Si ") << QStringList{QStringLiteral(" Li Si ")} << QStringList();
        QTest::newRow("only spaces is not empty") << QStringLiteral("  ") << QStringList{QStringLiteral("  ")} << QStringList();
    }
    void settingInputDialog() {
        QFETCH(QString, typed);
        QFETCH(QStringList, confirmed);
        QFETCH(QStringList, expectedToasts);
        Window w(QSize(800, 600));
        QVERIFY(QTest::qWaitForWindowActive(&w.win));
        QStringList got;
        auto *dialog = new SettingInputDialog(QStringLiteral("修改用户名"), QStringLiteral("请输入新的用户名"), false,
                                              [&](const QString &t) { got << t; });
        QPointer<OverlayLayer> layer = dialog->showOn(w.below);
        QCOMPARE(dialog->input()->objectName(), QStringLiteral("setting_input"));
        QCOMPARE(dialog->titleText()->text(), QStringLiteral("修改用户名"));
        QTRY_VERIFY(dialog->input()->hasFocus());
        QTest::keyClicks(dialog->input(), typed);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(got, confirmed);
        QCOMPARE(toasts, expectedToasts);
        QVERIFY(layer && !layer->isClosing());  // the caller closes it
        layer->close();
    }

    void obscuredInput() {
        // Echo mode is set on construction, so the dialog can be checked on the stack without
        // being shown.
        SettingInputDialog d(QStringLiteral("密码"), QString(), true, {});
        QCOMPARE(d.input()->echoMode(), QLineEdit::Password);
    }

    void bottomSheetSitsAtTheBottom() {
        Window w(QSize(1000, 700));
        auto *content = new QWidget;
        // A bare widget has no size of its own, so the sheet needs this height to be visible.
        content->setMinimumHeight(200);
        OverlayLayer *layer = OverlayHost::of(w.below)->showBottomSheet(content);
        // QRect::bottom() is the last row inside, so a sheet touching the lower edge of a 700
        // pixel window ends at 699.
        QTRY_COMPARE(content->geometry().bottom(), 699);
        QCOMPARE(content->width(), 640);
        // A tap on the barrier dismisses a sheet.
        QVariant result = QStringLiteral("unset");
        layer->onClosed([&](const QVariant &r) { result = r; });
        // The point is near the top left corner, clear of the sheet. Unlike a dialog, the sheet
        // closes on such a tap, again without a result.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!result.isValid());
    }

    // Close confirmation.
    void twoCloseRequestsGiveOneDialog() {
        Window w(QSize(800, 600));
        // The guard asks this function for its window instead of being given one, so there may be
        // none at the time of a request.
        WindowsCloseConfirm guard([&] { return &w.win; });
        QList<WindowsCloseConfirm::Answer> answers;
        guard.requestExit([&](WindowsCloseConfirm::Answer a) { answers << a; });
        guard.requestExit([&](WindowsCloseConfirm::Answer a) { answers << a; });
        // The first request is still waiting for the user. The only answer so far belongs to the
        // second one, which is turned down at once and opens no dialog.
        QCOMPARE(answers, QList<WindowsCloseConfirm::Answer>{WindowsCloseConfirm::Answer::Cancel});
        QCOMPARE(OverlayHost::of(&w.win)->layers().size(), 1);
        QVERIFY(guard.dialog());
        QCOMPARE(guard.dialog()->confirmButton()->text(), QStringLiteral("退出"));
        QVERIFY(guard.dialog()->findChild<KitText *>()->text() == QStringLiteral("确定要退出岚舟记账吗？"));
        QCOMPARE(guard.dialog()->titleText(), nullptr);
        QTest::mouseClick(guard.dialog()->confirmButton(), Qt::LeftButton);
        // The click answers the first request, so each request has received one answer.
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.last(), WindowsCloseConfirm::Answer::Exit);
        QVERIFY(!guard.isShowing());
    }

    void exitClosesTheWindowAndCancelLeavesIt() {
        Window w(QSize(800, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&w.win));
        WindowsCloseConfirm guard([&] { return &w.win; });
        // From here a close of the window is held back and turned into the question, which is why
        // the window stays visible after close().
        guard.attachTo(&w.win);
        w.win.close();
        w.win.close();  // a second request while the question is open
        QVERIFY(w.win.isVisible());
        QCOMPARE(OverlayHost::of(&w.win)->layers().size(), 1);
        QTest::mouseClick(guard.dialog()->cancelButton(), Qt::LeftButton);
        QVERIFY(w.win.isVisible());
        QVERIFY(!guard.isShowing());
        // A later close asks again; this time "退出" closes the window.
        w.win.close();
        QVERIFY(w.win.isVisible());
        QVERIFY(guard.isShowing());
        // The close that follows the confirmation goes through without asking again.
        QTest::mouseClick(guard.dialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(!w.win.isVisible());
    }

    void noNavigatorYetExitsAtOnce() {
        // The cast gives the lambda a widget pointer as its return type. With no window there is
        // nowhere to ask, so the exit is granted immediately.
        WindowsCloseConfirm guard([] { return static_cast<QWidget *>(nullptr); });
        QList<WindowsCloseConfirm::Answer> answers;
        guard.requestExit([&](WindowsCloseConfirm::Answer a) { answers << a; });
        QCOMPARE(answers, QList<WindowsCloseConfirm::Answer>{WindowsCloseConfirm::Answer::Exit});
    }

    void doubleBackExit_data() {
        QTest::addColumn<int>("secondAtMs");
        QTest::addColumn<bool>("exits");
        // The second press still counts at exactly 2500 ms. A press at 2600 ms is treated as a
        // first one and asks again.
        QTest::newRow("at 2.5 s, bound included") << 2500 << true;
        QTest::newRow("at 1 s") << 1000 << true;
        QTest::newRow("at 2.6 s starts a new window") << 2600 << false;
    }
    void doubleBackExit() {
        QFETCH(int, secondAtMs);
        QFETCH(bool, exits);
        // Time comes from this clock and moves only when set, so the test does not wait and can
        // hit the limit exactly.
        FixedClock clock(localTime(2024, 5, 1, 10, 0, 0));
        int exitCalls = 0;
        KitHooks::setExitAppHandler([&] { ++exitCalls; });
        DoubleTapBackExitApp guard(2500);
        QVERIFY(!guard.isExit());
        QCOMPARE(toasts, QStringList{QStringLiteral("再次点击退出应用")});
        clock.set(clock.now().addMSecs(secondAtMs));
        QCOMPARE(guard.isExit(), exits);
        QCOMPARE(exitCalls, exits ? 1 : 0);
        // An exit adds no toast to the first one; a press that came too late shows the hint a
        // second time.
        QCOMPARE(toasts.size(), exits ? 1 : 2);
    }

private:
    // The recorder must be declared before the reference to its list, since members are
    // initialised in the order of declaration.
    RecordingToast toastRecorder;
    QStringList &toasts = toastRecorder.shown;
};

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
