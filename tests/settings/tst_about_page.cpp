/*
 * Drives the about page with mouse and key events in a shown window, with a fake server behind it.
 * A case writes its log files first, then open() reaches the page through its route, and top()
 * finds whichever dialog lies uppermost. init() empties the log folder and registers the routes
 * anew, so files must be written after it and before the upload row is tapped. cleanup() lets the
 * dialogs settle before window and environment go.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

#include "common/build_settings.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/about_page.h"
#include "settings/setting_item.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "util/operation_log/operation_log_service.h"
#include "widgets/base_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"

namespace {

// Must name the folder that the log service itself uses, or the files written here would not show
// up as days to choose. init() and cleanup() delete it with all its content.
QString logFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/operation_logs");
}

bool writeLog(QDate day, const QByteArray &text) {
    if (!QDir().mkpath(logFolder()))
        return false;
    QFile f(logFolder() + u'/' + OperationLogService::fileNameForDate(day));
    // A short write counts as failure. The file is closed when f goes out of scope, so the text is
    // on disk when the caller goes on.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

}  // namespace

// The about page: the support contact and the upload of one day's operation log, from the
// choice of the day to what reaches the server and what each outcome shows.
class TestAboutPage : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    // The window is the only owner; these two turn null by themselves when it is destroyed.
    QPointer<Navigator> m_nav;
    QPointer<AboutPage> m_page;
    // Old files are cleaned up when the log folder is first used: June 2024 is recent here.
    std::unique_ptr<FixedClock> m_clock;

    // Starts on /home and pushes /about on top of it. The push is animated, so the page is only
    // taken once the animation has ended; clicks before that could miss their target.
    void open(QSize size = QSize(1280, 720)) {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), size, nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        NavigatorUtils::push(m_nav, QStringLiteral("/about"));
        QVERIFY(QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs));
        // Null if some other page came out on top, which the check below catches.
        m_page = qobject_cast<AboutPage *>(m_nav->topPage());
        QVERIFY(m_page);
    }
    // Finds a widget of type T in the uppermost overlay layer: its content first, then the
    // descendants. A layer that is closing counts as absent, so a dialog on its way out is not
    // taken for an open one. Returns null if there is no overlay, no layer or no match.
    template <class T>
    T *top() {
        OverlayHost *host = OverlayHost::existing(m_window.get());
        OverlayLayer *layer = host ? host->topLayer() : nullptr;
        if (!layer || layer->isClosing())
            return nullptr;
        if (auto *t = dynamic_cast<T *>(layer->content()))
            return t;
        for (QWidget *w : layer->content()->findChildren<QWidget *>())
            if (auto *t = dynamic_cast<T *>(w))
                return t;
        return nullptr;
    }
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    int uploads() { return int(env.api->requestsTo("upload_operation_log").size()); }
    // Starts the upload and confirms the picker's initial day.
    BaseDialog *pickInitialDay() {
        tap(m_page->uploadRow());
        DatePickerDialog *picker = nullptr;
        if (!QTest::qWaitFor([&] { return (picker = top<DatePickerDialog>()) != nullptr; }, kPatientWaitMs))
            return nullptr;
        tap(picker->confirmButton());
        BaseDialog *ask = nullptr;
        // Right after the tap the picker may still be uppermost and be found as a dialog, so it is
        // ruled out by type. If the question does not come in time the result is null, which the
        // caller has to check.
        const bool asked = QTest::qWaitFor([&] {
            ask = top<BaseDialog>();
            return ask && !dynamic_cast<DatePickerDialog *>(ask);
        });
        return asked ? ask : nullptr;
    }

private Q_SLOTS:
    void init() {
        // The clock is set before the environment and outlasts it in cleanup(), so setup and
        // teardown both run in June 2024.
        m_clock = std::make_unique<FixedClock>(localTime(2024, 6, 10, 9, 0, 0));
        env.setUp();
        QDir(logFolder()).removeRecursively();
        // The router is shared and init() runs for every case, so the routes of the case before
        // are dropped before they are registered again.
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        // The default reply; a case that needs a refusal replaces it before the upload.
        env.api->on("upload_operation_log", FakeApi::ok());
    }
    void cleanup() {
        // m_window is still null here if a case stopped before open().
        settleLayers(m_window.get());
        m_window.reset();
        QDir(logFolder()).removeRecursively();
        env.tearDown();
        m_clock.reset();
    }

    void uploadsTheChosenDay() {
        QVERIFY(writeLog(QDate(2024, 6, 3), "a\nb\n"));
        QVERIFY(writeLog(QDate(2024, 6, 5), "09:00|r|s=0\n\n09:01|b|s=0\n09:02|c|s=0\n"));
        open();
        tap(m_page->uploadRow());
        DatePickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = top<DatePickerDialog>()));
        CalendarMonthView *month = picker->monthView();
        // Today is 10 June, yet the picker starts on the 5th, the latest day that has a log.
        QCOMPARE(month->selectedDate(), QDate(2024, 6, 5));
        QVERIFY(month->isSelectable(QDate(2024, 6, 3)));
        // Only days with a file can be chosen: the 4th lies between two of them and is still
        // refused, as are the 6th and the 2nd on either side.
        QVERIFY(!month->isSelectable(QDate(2024, 6, 4)));
        QVERIFY(!month->isSelectable(QDate(2024, 6, 6)));
        QVERIFY(!month->isSelectable(QDate(2024, 6, 2)));
        tap(picker->confirmButton());
        BaseDialog *ask = nullptr;
        QTRY_VERIFY((ask = top<BaseDialog>()) && !dynamic_cast<DatePickerDialog *>(ask));
        QCOMPARE(ask->titleText()->text(), QStringLiteral("上报操作日志"));
        QCOMPARE(ask->content()->findChild<KitText *>()->text(),
                 QStringLiteral("将上报 2024-06-05 的操作日志，用于排查记账记录问题。确定上报吗？"));
        QCOMPARE(ask->confirmButton()->text(), QStringLiteral("上报"));
        // Holding the reply keeps the upload running long enough to look at the page meanwhile.
        env.api->hold("upload_operation_log");
        tap(ask->confirmButton());
        QVERIFY(env.api->waitForHeld("upload_operation_log"));
        QVERIFY(m_page->isUploading());
        QVERIFY(!m_page->uploadRow()->isActive());
        // A second tap while it runs does nothing.
        tap(m_page->uploadRow());
        // Gives a picker time to open, so that the null below means something.
        pumpEvents(50);
        QCOMPARE(top<DatePickerDialog>(), nullptr);
        env.api->release("upload_operation_log");
        QTRY_VERIFY(!m_page->isUploading());
        settleReplies();
        QCOMPARE(uploads(), 1);
        const FakeApiRequest r = env.api->lastRequest();
        QCOMPARE(r.part("date")->data, QByteArray("2024-06-05"));
        // The log has four lines, one of them blank; only the three with text are counted. The
        // file itself is sent whole, with the blank line, as the unzipped data below shows.
        QCOMPARE(r.part("line_count")->data, QByteArray("3"));
        QCOMPARE(r.part("file")->filename, QStringLiteral("operation_log_2024-06-05.log.gz"));
        QCOMPARE(FakeApi::gunzip(r.part("file")->data), QByteArray("09:00|r|s=0\n\n09:01|b|s=0\n09:02|c|s=0\n"));
        QCOMPARE(env.toast.shown.last(), QStringLiteral("上报成功"));
        QVERIFY(m_page->uploadRow()->isActive());
    }

    void nothingIsSentWithoutAYes_data() {
        QTest::addColumn<bool>("atPicker");
        QTest::newRow("picker cancelled") << true;
        QTest::newRow("取消 in the question") << false;
    }
    void nothingIsSentWithoutAYes() {
        QFETCH(bool, atPicker);
        QVERIFY(writeLog(QDate(2024, 6, 5), "x\n"));
        open();
        tap(m_page->uploadRow());
        DatePickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = top<DatePickerDialog>()));
        if (atPicker) {
            tap(picker->cancelButton());
        } else {
            tap(picker->confirmButton());
            BaseDialog *ask = nullptr;
            QTRY_VERIFY((ask = top<BaseDialog>()) && !dynamic_cast<DatePickerDialog *>(ask));
            tap(ask->cancelButton());
        }
        // The picker or the question has to be gone, whichever of them was cancelled.
        QTRY_VERIFY(!top<BaseDialog>());
        // A request sent by mistake gets time to arrive before the count is read.
        settleReplies();
        QCOMPARE(uploads(), 0);
        QVERIFY(!m_page->isUploading());
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<bool>("serverError");
        QTest::addColumn<QString>("toast");
        // The file exists, so the day can be chosen, but it has no line with text. That only shows
        // after the question has been confirmed.
        QTest::newRow("blank day") << QByteArray(" \n\n") << false << "当天没有操作日志";
        QTest::newRow("server refuses") << QByteArray("x\n") << true << "日志服务维护中";
    }
    void failures() {
        QFETCH(QByteArray, log);
        QFETCH(bool, serverError);
        QFETCH(QString, toast);
        QVERIFY(writeLog(QDate(2024, 6, 5), log));
        if (serverError)
            env.api->on("upload_operation_log", FakeApi::error(5001, QStringLiteral("日志服务维护中")));
        open();
        BaseDialog *ask = pickInitialDay();
        QVERIFY(ask);
        tap(ask->confirmButton());
        // Waits for exactly one toast, so a second message for the same failure would not go
        // unseen if it came at once.
        QTRY_COMPARE(env.toast.shown.size(), 1);
        QCOMPARE(env.toast.shown.last(), toast);
        QTRY_VERIFY(!m_page->isUploading());
    }

    void noLogFiles() {
        open();
        tap(m_page->uploadRow());
        QTRY_COMPARE(env.toast.shown, QStringList{"暂无可上报的操作日志"});
        // Without a file the toast takes the place of the picker; an empty calendar is never
        // offered.
        QCOMPARE(top<DatePickerDialog>(), nullptr);
    }

    void copyPutsThePhoneAlone() {
        open();
        // Cleared first, so that text from earlier cannot satisfy the check.
        QApplication::clipboard()->clear();
        m_page->copyButton()->setFocus(Qt::TabFocusReason);
        // Return on the focused button has to work like a click.
        QTest::keyClick(m_page->copyButton(), Qt::Key_Return);
        QCOMPARE(QApplication::clipboard()->text(), BuildSettings::supportPhone());
        QCOMPARE(env.toast.shown, QStringList{"客服电话已复制"});
    }

    // Goes wide, narrow and wide again with one page, so the switch has to work in both
    // directions. The side column is 360 at a width of 1280 and 330 at 1000; at 700 there is a
    // single column.
    void columnsFollowTheWidth() {
        open(QSize(1280, 720));
        QVERIFY(m_page->isTwoColumn());
        QCOMPARE(m_page->sideColumnWidth(), 360);
        m_window->resize(700, 720);
        // The new size reaches the page through events, so these have to run before the layout is
        // read.
        pumpEvents(30);
        QVERIFY(!m_page->isTwoColumn());
        QVERIFY(m_page->brandCard()->isVisible());
        QVERIFY(m_page->contactCard()->isVisible());
        // The two widgets may have different parents, so the row's position is translated into the
        // coordinates the card's y() uses. In one column the card comes below the row.
        QVERIFY(m_page->contactCard()->y() > m_page->uploadRow()->mapTo(m_page->contactCard()->parentWidget(), QPoint()).y());
        m_window->resize(1000, 720);
        pumpEvents(30);
        QVERIFY(m_page->isTwoColumn());
        QCOMPARE(m_page->sideColumnWidth(), 330);
    }
};

QTEST_MAIN(TestAboutPage)
#include "tst_about_page.moc"
