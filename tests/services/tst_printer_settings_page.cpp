/*
 * Checks the printer settings page in its unsupported state: the summary appears from a width of
 * 768 up, and the status texts stay in place. Each case builds its own page, so nothing carries
 * over between rows.
 */
#include <QtTest/QTest>
#include <QLabel>

#include "printer/printer_settings_page.h"

class TestPrinterSettingsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryOnlyOnWideWindows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("summary");
        QTest::newRow("700") << 700 << false;
        QTest::newRow("767") << 767 << false;
        QTest::newRow("768") << 768 << true;
        QTest::newRow("800") << 800 << true;
    }
    void summaryOnlyOnWideWindows() {
        QFETCH(int, width);
        QFETCH(bool, summary);
        PrinterSettingsPage page;
        page.resize(width, 600);
        page.show();
        // isVisible() below is true only once the page itself is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.summaryShown(), summary);
        auto *heading = page.findChild<QLabel *>(QStringLiteral("printerStatusHeading"));
        QVERIFY(heading && heading->isVisible());
        QCOMPARE(heading->text(), QString("当前状态"));
        auto *text = page.findChild<QLabel *>(QStringLiteral("printerStatusText"));
        QVERIFY(text && text->text().contains(QStringLiteral("打印机连接、自动打印和打印还款凭证等功能均已屏蔽。")));
        // Resizing across the breakpoint switches without rebuilding.
        page.resize(summary ? 700 : 800, 600);
        // 700 and 767 grow to 800, 768 and 800 shrink to 700, so each row crosses the limit. The
        // value is read without waiting, so the switch has to happen during the resize.
        QCOMPARE(page.summaryShown(), !summary);
    }

    void stateIsNotSupported() {
        PrinterSettingsPage page;
        QVERIFY(!page.isLoading());
        QVERIFY(!page.status().supported);
        QVERIFY(!page.status().connected);
        QVERIFY(page.status().boundAddress.isEmpty());
        QVERIFY(!page.status().autoReconnect);
    }
};

QTEST_MAIN(TestPrinterSettingsPage)
#include "tst_printer_settings_page.moc"
