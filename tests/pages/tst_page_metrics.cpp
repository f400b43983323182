// Padding and text scale of each page family at the edges of its breakpoints, read through the
// layouts the pages call.
#include <QMargins>
#include <QString>
#include <QtTest>

#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "pages/metrics/prepay_adaptive_layout.h"

// Each row names a family, a width and the values expected there; familyRules picks the layout
// class from the family name. Widths come in pairs on both sides of a breakpoint, such as 759 and
// 760, so a comparison that is off by one pixel fails a row.
class TestPageMetrics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void familyRules_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("width");
        QTest::addColumn<QMargins>("padding");
        QTest::addColumn<double>("scale");  // < 0: the family keeps the inherited scale
        const QMargins phone(12, 12, 12, 12);
        // Width 300 and width 759 share the phone padding but not the scale, 0.96 against 1.0:
        // text scale also varies inside a padding band.
        QTest::newRow("home 300") << "home" << 300 << phone << 0.96;
        QTest::newRow("home 759") << "home" << 759 << phone << 1.0;
        QTest::newRow("home 760") << "home" << 760 << QMargins(22, 18, 22, 24) << 1.1;
        QTest::newRow("home 1179") << "home" << 1179 << QMargins(22, 18, 22, 24) << 1.1;
        QTest::newRow("home 1180") << "home" << 1180 << QMargins(28, 20, 28, 28) << 1.18;
        // The sale forms: wide from 720, and larger text on a phone.
        QTest::newRow("sale 375") << "sale" << 375 << QMargins(6, 6, 6, 6) << 1.05;
        QTest::newRow("sale 719") << "sale" << 719 << QMargins(6, 6, 6, 6) << 1.12;
        // Crossing into the wide form lowers the scale from 1.12 to 1.1 while the padding grows,
        // so the scale does not simply rise with width.
        QTest::newRow("sale 720") << "sale" << 720 << QMargins(18, 16, 18, 18) << 1.1;
        QTest::newRow("sale 1180") << "sale" << 1180 << QMargins(24, 18, 24, 24) << 1.18;
        QTest::newRow("money 759") << "money" << 759 << phone << -1.0;
        QTest::newRow("money 760") << "money" << 760 << QMargins(18, 16, 18, 20) << -1.0;
        QTest::newRow("money 1180") << "money" << 1180 << QMargins(24, 18, 24, 24) << -1.0;
    }
    void familyRules() {
        QFETCH(QString, family);
        QFETCH(int, width);
        QFETCH(QMargins, padding);
        QFETCH(double, scale);
        QMargins got;
        // Stays at -1.0 for a family whose branch sets no scale, which is the value the money rows
        // expect.
        double gotScale = -1.0;
        if (family == u"home") {
            got = MainAdaptiveLayout::pagePadding(width);
            gotScale = MainAdaptiveLayout::pageTextScale(width, 1.0);
        } else if (family == u"sale") {
            got = AddSaleAdaptiveLayout::pagePadding(width);
            gotScale = AddSaleAdaptiveLayout::pageTextScale(width, 1.0);
        } else {
            // Takes any family other than home and sale, so a new family needs its own branch or
            // its rows are measured against this layout.
            got = PrepayAdaptiveLayout::pagePadding(width);
        }
        QCOMPARE(got, padding);
        // Compares with an absolute tolerance because the scales are doubles; the message prints
        // the scale obtained, which a bare QVERIFY would not show.
        QVERIFY2(qAbs(gotScale - scale) < 1e-9, qPrintable(QString::number(gotScale)));
    }
};

QTEST_MAIN(TestPageMetrics)
#include "tst_page_metrics.moc"
