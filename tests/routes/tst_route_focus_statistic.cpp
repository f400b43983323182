// Every page of the statistics area, at the desktop size and a narrow width, light and dark: Tab and Shift+Tab
// go round every control that takes clicks and back to the start, each stop is in view and on
// top, and each shows a focus mark that stands out from its unfocused look.
#include "routes/route_focus_bed.h"

class TstRouteFocusStatistic : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;

private Q_SLOTS:
    void initTestCase() { m_bed.startUp(); }
    void cleanupTestCase() { m_bed.shutDown(); }

    void walk_data() {
        RouteFocusBed::addRows({RouteTable::Area::Statistic});
    }
    void walk() {
        QFETCH(QString, path);
        QFETCH(QVariant, arguments);
        QFETCH(bool, closesItself);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QStringList faults = m_bed.walkRow(path, arguments, closesItself, size, dark);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }
};

QTEST_MAIN(TstRouteFocusStatistic)
#include "tst_route_focus_statistic.moc"
