/*
 * Checks a static padding function directly and three body widgets by their real geometry, both
 * from data tables. The body test builds one of the widgets around a plain child, shows it at a
 * given width and compares the child's rectangle. It then shrinks and widens the same widget, so a
 * layout computed just once would fail.
 */
#include <QtTest/QTest>

#include <QMargins>
#include <QWidget>

#include <memory>
#include <optional>

#include "pages/metrics/borrow_adaptive_body.h"
#include "pages/metrics/prepay_adaptive_layout.h"
#include "home/page/sale_repay/sale_repay_adaptive_body.h"

// The money pages' padding and the three width-capping bodies.
class TestMoneyLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagePadding_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<QMargins>("padding");
        // The widths come in pairs just below and exactly at a limit, so the larger padding must
        // start at 1180.0 and 760.0 themselves. QMargins takes left, top, right, bottom.
        QTest::newRow("1179.9") << 1179.9 << QMargins(18, 16, 18, 20);
        QTest::newRow("1180") << 1180.0 << QMargins(24, 18, 24, 24);
        QTest::newRow("759.9") << 759.9 << QMargins(12, 12, 12, 12);
        QTest::newRow("760") << 760.0 << QMargins(18, 16, 18, 20);
    }
    void pagePadding() {
        QFETCH(double, width);
        QFETCH(QMargins, padding);
        QCOMPARE(PrepayAdaptiveLayout::pagePadding(width), padding);
    }

    // Each body gives its child the width it has, at most its maximum, at the top centre.
    void bodies_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<int>>("maxWidth");
        QTest::addColumn<int>("space");
        QTest::addColumn<QRect>("child");
        const char *names[] = {"prepayment", "repayment", "loan"};
        for (int kind : {0, 1, 2}) {
            const QByteArray name = names[kind];
            QTest::newRow(QByteArray(name + ", unbounded").constData()) << kind << std::optional<int>() << 1400 << QRect(0, 0, 1400, 300);
            // The spare width is halved: (1400 - 1120) / 2 = 140 on the left.
            QTest::newRow(QByteArray(name + ", 1120 in 1400").constData()) << kind << std::optional<int>(1120) << 1400 << QRect(140, 0, 1120, 300);
            QTest::newRow(QByteArray(name + ", 1120 in 700").constData()) << kind << std::optional<int>(1120) << 700 << QRect(0, 0, 700, 300);
        }
    }
    void bodies() {
        QFETCH(int, kind);
        QFETCH(std::optional<int>, maxWidth);
        QFETCH(int, space);
        QFETCH(QRect, child);
        auto *inner = new QWidget;
        std::unique_ptr<QWidget> body;
        if (kind == 0)
            body.reset(new PrepayAdaptiveBody(inner, maxWidth));
        else if (kind == 1)
            body.reset(new SaleRepayAdaptiveBody(inner, maxWidth));
        else
            body.reset(new BorrowAdaptiveBody(inner, maxWidth));
        body->resize(space, 300);
        body->show();
        QTRY_COMPARE(inner->geometry(), child);
        // Narrow and wide again.
        body->resize(500, 300);
        // 500 is below the 1120 cap, so the bounded and unbounded rows expect the same width.
        // Polling gives a posted layout pass time to run.
        QTRY_COMPARE(inner->width(), 500);
        body->resize(space, 300);
        QTRY_COMPARE(inner->geometry(), child);
    }
};

QTEST_MAIN(TestMoneyLayout)
#include "tst_money_layout.moc"
