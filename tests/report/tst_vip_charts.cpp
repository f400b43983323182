// The business report's charts and month calendar: the geometry they draw by, and what the
// controls show and do.
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "common/clock.h"
#include "e2e/e2e_driver.h"
#include "home/page/statistic/vip_chart_geometry.h"
#include "home/page/statistic/vip_month_calendar.h"
#include "home/page/statistic/vip_report_charts.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"

namespace geo = VipChartGeometry;

namespace {

// Builds a month the way a calendar expects it: one entry for each day the grid counts, both
// totals "0". An entry in `given` replaces the generated day with the same number; if two share a
// number the last one wins, and a number outside the month is dropped.
VipCalendarMonth monthWith(const QString &month, const QList<VipCalendarDay> &given) {
    VipCalendarMonth m;
    m.month = month;
    m.debtAmount = QStringLiteral("0");
    m.repayAmount = QStringLiteral("0");
    // The date is the fallback for a month text that cannot be read, so with a readable month it
    // has no effect on the day count.
    const geo::CalendarGrid g = geo::calendarGrid(month, QDate(2000, 1, 1));
    for (int d = 1; d <= g.dayCount; ++d) {
        VipCalendarDay day;
        day.day = d;
        // Padded to two digits, so "2024-05" and day 3 give "2024-05-03", the form the detail
        // heading is checked against.
        day.date = QStringLiteral("%1-%2").arg(month).arg(d, 2, 10, QLatin1Char('0'));
        for (const VipCalendarDay &x : given)
            if (x.day == d)
                day = x;
        m.days << day;
    }
    return m;
}

// The date is always in May 2024. `monthWith` copies the whole entry, date included, so pass these
// days only to a "2024-05" month or their dates will not match it.
VipCalendarDay dayOf(int d, const QString &debt, const QString &repay) {
    VipCalendarDay day;
    day.day = d;
    day.date = QStringLiteral("2024-05-%1").arg(d, 2, 10, QLatin1Char('0'));
    day.debt_amount = debt;
    day.repay_amount = repay;
    return day;
}

}  // namespace

// Qt Test runs the private slots in turn, and a slot whose name ends in `_data` supplies the rows
// for the slot it is named after. The geometry tests need no widget, the text tests draw a widget
// that was never shown, and the tests that need a real window or its width hand it to `m_window`.
class TestVipCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed one. The
    // window goes with its children here, so no widget of one case is left on screen to take the
    // input of the next.
    void cleanup() { m_window.reset(); }

    // ---- compact amounts

    void compactAmount_data() {
        // The column names and types must match the QFETCH lines of the test that reads them,
        // because Qt looks them up by name at run time.
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 1234.0 << "1234";
        QTest::newRow("one decimal") << 1234.56 << "1234.6";
        // The unit is chosen from the raw amount, before rounding: 9999.99 is below 10000, so it
        // stays plain and its one decimal rounds up to 10000.0 rather than turning into 1.0万.
        QTest::newRow("rounds up below 万") << 9999.99 << "10000.0";
        QTest::newRow("万 with a decimal") << 12345.0 << "1.2万";
        // 99999 / 10000 is 9.9999, still below 10, so it keeps a decimal and rounds to 10.0. One
        // more yuan gives exactly 10 and the decimal goes, as the next row shows.
        QTest::newRow("万 rounds to 10.0") << 99999.0 << "10.0万";
        QTest::newRow("万 whole from 100000") << 100000.0 << "10万";
        // 9999.9999万 rounds to a whole 10000万. It does not move up to 1.0亿, since the raw amount
        // is still below 100000000.
        QTest::newRow("just below 亿") << 99999999.0 << "10000万";
        QTest::newRow("亿 with a decimal") << 123456789.0 << "1.2亿";
        QTest::newRow("亿 whole") << 1000000000.0 << "10亿";
        // The size of a negative amount is past 10000, yet it gets no unit. Code that compared
        // absolute values would break this row.
        QTest::newRow("negative stays plain") << -12345.6 << "-12345.6";
    }
    void compactAmount() {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(vipCompactAmount(x), text);
    }

    // ---- trend bars

    void trendSlots_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("slot");
        QTest::addColumn<double>("bar");
        // 300 / 30 gives a slot of 10. Two bars of 2.8 and the gap of 4 take 9.6, so a pair still
        // fits inside its slot.
        QTest::newRow("30 points in 300") << 30 << 300.0 << 10.0 << 2.8;
        // 600 / 2 gives a slot of 300, where a bar in proportion would be far too wide, so its
        // width stops at 14.
        QTest::newRow("2 points in 600: bar capped") << 2 << 600.0 << 300.0 << 14.0;
    }
    void trendSlots() {
        QFETCH(int, n);
        QFETCH(double, width);
        QFETCH(double, slot);
        QFETCH(double, bar);
        QList<double> sales, repays;
        // The same amounts at each point, so only the count and the width can change the result.
        for (int i = 0; i < n; ++i)
            sales << 100, repays << 50;
        const geo::TrendLayout t = geo::trendBars(sales, repays, QSizeF(width, 180));
        QCOMPARE(t.slot, slot);
        QVERIFY(qFuzzyCompare(t.barWidth, bar));
        QCOMPARE(t.bars.size(), n);
        for (const geo::TrendBar &b : t.bars) {
            QVERIFY(qFuzzyCompare(b.sale.width(), bar));
            QVERIFY(qFuzzyCompare(b.repay.width(), bar));
        }
    }

    // Pairs straddle the slot's centre 4 apart; heights are shares of the usable height.
    void trendBarPlacement() {
        // Three points in 300 give slots of 100 with centres at 50, 150 and 250. The values
        // include a zero and a negative amount to cover the bars that must stay flat.
        const geo::TrendLayout t = geo::trendBars({200, 50, -10}, {100, 0, 20}, QSizeF(300, 180));
        QCOMPARE(t.baseline, 156.0);  // H - 24
        QCOMPARE(t.usable, 148.0);    // H - 32
        // The maximum is taken over both series together, which keeps sales and repayments on one
        // scale: 100 of 200 is half of 148, the 74 checked below.
        QCOMPARE(t.max, 200.0);
        const geo::TrendBar &first = t.bars[0];
        QCOMPARE(first.centre, 50.0);
        QCOMPARE(first.sale.right(), first.centre - 2);
        QCOMPARE(first.sale.left(), first.centre - 2 - t.barWidth);
        QCOMPARE(first.repay.left(), first.centre + 2);
        QCOMPARE(first.sale.bottom(), 156.0);
        QCOMPARE(first.sale.height(), 148.0);
        QCOMPARE(first.repay.height(), 74.0);
        QCOMPARE(t.bars[1].repay.height(), 0.0);
        QCOMPARE(t.bars[2].sale.height(), 0.0);  // a negative amount leaves no bar
        QCOMPARE(t.bars[2].centre, 250.0);
        // Labels: a slot wide, centred, 6 under the baseline.
        QCOMPARE(first.label, QRectF(0, 162, 100, 18));
    }

    // With a maximum of 0 a share would be 0 / 0. The heights must come out as true zeros; a NaN
    // would fail the comparison below as well.
    void trendAllZeroDrawsNoBars() {
        const geo::TrendLayout t = geo::trendBars({0, 0}, {0, 0}, QSizeF(200, 180));
        QCOMPARE(t.max, 0.0);
        for (const geo::TrendBar &b : t.bars)
            QVERIFY(b.sale.height() == 0 && b.repay.height() == 0);
    }

    void trendLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // Labels longer than six characters lose their first five, the year and its dash:
        // "2024-05" has seven and becomes "05". Shorter ones are kept, as "24年05月" with exactly
        // six shows.
        QTest::newRow("year and month") << "2024-05" << "05";
        QTest::newRow("longer") << "2024-05-01" << "05-01";
        QTest::newRow("six characters whole") << "24年05月" << "24年05月";
        QTest::newRow("short whole") << "5月" << "5月";
    }
    void trendLabels() {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(geo::trendLabelText(label), shown);
    }

    void trendChartTexts() {
        VipTrendChart seller({{QStringLiteral("2024-04"), QStringLiteral("10"), QStringLiteral("0")},
                              {QStringLiteral("2024-05"), QStringLiteral("0"), QStringLiteral("0")}},
                             false);
        // No layout manages this widget, so the test gives it the size a layout would, asking the
        // widget for the height that goes with the width.
        seller.resize(300, seller.heightForWidth(300));
        const QStringList texts = e2e::drawnStrings(&seller);
        for (const QString &t : {QStringLiteral("卖货"), QStringLiteral("回款"), QStringLiteral("04"), QStringLiteral("05")})
            QVERIFY2(texts.contains(t), qPrintable(texts.join(u'|')));
        // Both months are in 2024, so no line for the years is added to the height.
        // `trendChartFigures` checks the case where it is.
        QCOMPARE(seller.chartRect().height(), 180.0);

        // The flag switches the first legend entry from selling to buying; the repayment entry
        // stays the same.
        VipTrendChart buyer({{QStringLiteral("1月"), QStringLiteral("1"), QStringLiteral("1")}}, true);
        QCOMPARE(buyer.legend(), (QStringList{QStringLiteral("买货"), QStringLiteral("回款")}));

        VipTrendChart empty({}, false);
        empty.resize(300, empty.heightForWidth(300));
        // Without points the widget asks for a lower height than a chart, just enough for the
        // hint.
        QCOMPARE(empty.height(), 88);
        QCOMPARE(e2e::drawnStrings(&empty), QStringList{QStringLiteral("暂无趋势数据")});
    }

    // The value axis steps 1, 2, 2.5 or 5 times a power of ten, at most four steps to the top.
    void trendAxis_data() {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("top");
        // Steps of 5000 would need eight to pass 36100, so the step is 10000 and four of them
        // reach 40000.
        QTest::newRow("sample report") << 36100.0 << 10000.0 << 40000.0;
        // 200 is itself a multiple of 50, so the top stays at the maximum and no spare step is
        // added.
        QTest::newRow("exact top") << 200.0 << 50.0 << 200.0;
        // A step of 25 would need five to pass 123. The next one, 50, gets there in three, at 150.
        QTest::newRow("fewer steps") << 123.0 << 50.0 << 150.0;
        // 20000 would need five steps to cover 90000, while 25000 does it in four. Without the 2.5
        // in the series the step would jump to 50000.
        QTest::newRow("2.5 step") << 90000.0 << 25000.0 << 100000.0;
        QTest::newRow("nothing") << 0.0 << 0.0 << 0.0;
    }
    void trendAxis() {
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(double, top);
        const geo::TrendAxis axis = geo::trendAxis(max);
        QCOMPARE(axis.step, step);
        QCOMPARE(axis.top, top);
        // An axis without a maximum has no ticks. The return matters, because `first()` and
        // `last()` must not be called on an empty list.
        if (max <= 0) {
            QVERIFY(axis.ticks.isEmpty());
            return;
        }
        QCOMPARE(axis.ticks.first(), 0.0);
        QCOMPARE(axis.ticks.last(), top);
        // Five ticks are four steps plus the one at 0.
        QVERIFY(axis.ticks.size() <= 5);
        QVERIFY(top >= max);
    }

    void trendAxisLabels_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("below 万") << 5000.0 << "5000";
        QTest::newRow("whole 万") << 10000.0 << "1万";
        // Steps of 2.5 times a power of ten give values like this, so the decimal must be kept,
        // while a whole value such as 1万 is written without ".0".
        QTest::newRow("half 万") << 25000.0 << "2.5万";
        QTest::newRow("亿") << 100000000.0 << "1亿";
    }
    void trendAxisLabels() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(geo::trendAxisLabel(value), text);
    }

    // Bars are shares of the axis top, so a bar reaching a gridline has that gridline's value.
    void trendBarsOnTheAxis() {
        // For 30000 the step is 10000 and the top 30000, so the first bar has the full height and
        // the second two thirds of it.
        const geo::TrendAxis axis = geo::trendAxis(30000);
        const geo::TrendLayout t = geo::trendBars({30000}, {20000}, QSizeF(100, 180), axis.top);
        QCOMPARE(t.bars[0].sale.top(), geo::trendAxisY(30000, axis.top, t.baseline, t.usable));
        QCOMPARE(t.bars[0].repay.top(), geo::trendAxisY(20000, axis.top, t.baseline, t.usable));
        // The single slot runs from 0 to 100: 99 is still in it, and 101 is past the last slot,
        // which is reported as -1.
        QCOMPARE(geo::trendSlotAt(t, 99), 0);
        QCOMPARE(geo::trendSlotAt(t, 101), -1);
    }

    void trendYears_data() {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("years");
        // The result has one text per label, empty where no year is drawn. Years appear only when
        // the labels span more than one, and then only at the first month of each.
        QTest::newRow("one year: none") << QStringList{"2024-07", "2024-08"} << QStringList{"", ""};
        QTest::newRow("crossing") << QStringList{"2024-11", "2024-12", "2025-01", "2025-02"}
                                  << QStringList{"2024", "", "2025", ""};
        QTest::newRow("not year-month") << QStringList{"1月", "2月"} << QStringList{"", ""};
    }
    void trendYears() {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, years);
        QCOMPARE(geo::trendYearTexts(labels), years);
    }

    // Months that all read 0 have nothing to draw: the empty hint, not an empty axis.
    void trendAllZeroIsEmpty() {
        // The list has two points, so the check for emptiness must look at the amounts and not
        // only at the count.
        VipTrendChart chart({{QStringLiteral("2024-11"), QStringLiteral("0"), QStringLiteral("0")},
                             {QStringLiteral("2024-12"), QStringLiteral("0"), QStringLiteral("0")}},
                            false);
        chart.resize(300, chart.heightForWidth(300));
        QVERIFY(chart.isEmpty());
        QCOMPARE(chart.height(), 88);
        QCOMPARE(e2e::drawnStrings(&chart), QStringList{QStringLiteral("暂无趋势数据")});
    }

    // The axis, the years across the turn of the year and the figures of the month shown: the
    // last one, then the one under the pointer, then the one chosen with the arrow keys.
    void trendChartFigures() {
        // The window owns the chart through its parent link and is freed at the end of the test.
        // The pointer and key checks below need a chart inside a window that is really shown.
        auto window = std::make_unique<QWidget>();
        auto *chart = new VipTrendChart({{QStringLiteral("2024-12"), QStringLiteral("36100"), QStringLiteral("22000")},
                                         {QStringLiteral("2025-01"), QStringLiteral("30270.5"), QStringLiteral("0")}},
                                        false, window.get());
        chart->resize(400, chart->heightForWidth(400));
        // The months cross from 2024 to 2025, so a line for the years is added to the usual 180.
        QCOMPARE(chart->chartRect().height(), 180.0 + geo::kTrendYearLine);
        // Taken before any pointer or key input, so the figures are those of the last month. They
        // are written in full, ¥30270.5, while the axis uses short labels up to 4万.
        QStringList texts = e2e::drawnStrings(chart);
        for (const QString &t : {QStringLiteral("0"), QStringLiteral("1万"), QStringLiteral("4万"), QStringLiteral("2024"),
                                 QStringLiteral("2025"), QStringLiteral("01"), QStringLiteral("2025-01"),
                                 QStringLiteral("卖货 ¥30270.5"), QStringLiteral("回款 ¥0")})
            QVERIFY2(texts.contains(t), qPrintable(t + u" in " + texts.join(u'|')));
        QCOMPARE(chart->shownPoint(), 1);

        window->resize(400, chart->height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRectF plot = chart->plotRect();
        // With two slots, a quarter of the plot's width is the middle of the first one. The move
        // may arrive later through the event loop, hence the waiting comparison that follows.
        QTest::mouseMove(chart, QPoint(int(plot.left() + plot.width() / 4), int(plot.center().y())));
        QTRY_COMPARE(chart->shownPoint(), 0);
        QVERIFY(e2e::drawnStrings(chart).contains(QStringLiteral("卖货 ¥36100")));

        chart->setFocus();
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->selectedPoint(), 0);
        QTest::keyClick(chart, Qt::Key_Right);
        // The second press has no month to go to: the selection must stay on the last point, index
        // 1, and not run past the list or wrap round.
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->selectedPoint(), 1);
    }

    // ---- ranking

    void rankFraction_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("fraction");
        // The share is the value over the maximum, held between 0 and 1 so that a bar cannot leave
        // its track. A maximum of 0 gives 0 instead of a division.
        QTest::newRow("half") << 5.0 << 10.0 << 0.5;
        QTest::newRow("held to 1") << 20.0 << 10.0 << 1.0;
        QTest::newRow("held to 0") << -3.0 << 10.0 << 0.0;
        QTest::newRow("no maximum") << 5.0 << 0.0 << 0.0;
    }
    void rankFraction() {
        QFETCH(double, value);
        QFETCH(double, max);
        QFETCH(double, fraction);
        QCOMPARE(geo::rankFraction(value, max), fraction);
    }

    // Server order kept; a value that is no number is 0; ranks 1-3 in the accent.
    void rankRows() {
        // The largest amount is deliberately in last place. This shows that the scale comes from
        // the maximum of all rows, 12345, and not from the first one.
        VipRankBars bars({{QStringLiteral("白菜"), QStringLiteral("100")},
                          {QStringLiteral("土豆"), QStringLiteral("abc")},
                          {QStringLiteral("黄瓜"), QStringLiteral("150")},
                          {QStringLiteral("大葱"), QStringLiteral("12345")}},
                         VipReportLook::kAccent, QStringLiteral("¥"), QStringLiteral("无"));
        const QList<VipRankBars::Row> rows = bars.rows();
        // Checked before the rows are indexed: QCOMPARE leaves the test on a mismatch, so the
        // lines below cannot read past the end.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].name, QStringLiteral("白菜"));
        QCOMPARE(rows[1].value, QStringLiteral("¥0"));
        QCOMPARE(rows[1].fraction, 0.0);
        QCOMPARE(rows[3].value, QStringLiteral("¥1.2万"));
        QCOMPARE(rows[3].fraction, 1.0);
        QVERIFY(qFuzzyCompare(rows[2].fraction, 150.0 / 12345.0));
        QList<bool> top;
        for (const VipRankBars::Row &r : rows)
            top << r.top;
        // The accent goes by position, not by amount: the fourth row has the largest value and is
        // still not among the top ones.
        QCOMPARE(top, (QList<bool>{true, true, true, false}));

        VipRankBars empty({}, VipReportLook::kDebt, QStringLiteral("¥"), QStringLiteral("当前无欠款客户"));
        empty.resize(300, empty.heightForWidth(300));
        QCOMPARE(e2e::drawnStrings(&empty), QStringList{QStringLiteral("当前无欠款客户")});
    }

    // ---- donut

    void donutArcs() {
        // The weights add up to 4, so the sweeps are 90, 90 and 180 degrees. The first arc starts
        // at -90, and each later one starts where the one before it ended.
        const QList<geo::DonutArc> arcs = geo::donutArcs({1, 1, 2});
        QCOMPARE(arcs.size(), 3);
        QCOMPARE(arcs[0].startDegrees, -90.0);
        QCOMPARE(arcs[0].sweepDegrees, 90.0);
        QCOMPARE(arcs[1].startDegrees, 0.0);
        QCOMPARE(arcs[2].startDegrees, 90.0);
        QCOMPARE(arcs[2].sweepDegrees, 180.0);

        const QList<geo::DonutArc> one = geo::donutArcs({42});
        QCOMPARE(one[0].startDegrees, -90.0);
        QCOMPARE(one[0].sweepDegrees, 360.0);

        // A total of 0 must give empty arcs, not a division by zero.
        for (const geo::DonutArc &a : geo::donutArcs({0, 0}))
            QCOMPARE(a.sweepDegrees, 0.0);
        // The circle is 104 across and centred: (200 - 104) / 2 is 48 and (120 - 104) / 2 is 8.
        QCOMPARE(geo::donutCircle(QSizeF(200, 120)), QRectF(48, 8, 104, 104));
    }

    // One slice paints a full ring in its colour; no slices, the hint.
    void donutChart() {
        VipDonutChart one({{QStringLiteral("货款回笼"), Decimal::fromInt(300), QColor(124, 184, 160)}});
        one.resize(320, one.heightForWidth(320));
        QImage img(one.size(), QImage::Format_ARGB32_Premultiplied);
        // Black beneath, so a spot the ring did not reach shows up as a wrong colour instead of
        // leftover memory.
        img.fill(Qt::black);
        one.render(&img);
        // Top, right, bottom and left of the ring (radius 52 round the donut's centre).
        const QPointF c(60, one.height() / 2.0);
        for (const QPointF &at : {c + QPointF(0, -52), c + QPointF(52, 0), c + QPointF(0, 52), c + QPointF(-52, 0)})
            QCOMPARE(img.pixelColor(at.toPoint()), QColor(124, 184, 160));
        // The total in the middle is written without the currency sign and the slice's own amount
        // with it, so both "300" and "¥300" must be found.
        const QStringList texts = e2e::drawnStrings(&one);
        for (const QString &t : {QStringLiteral("合计"), QStringLiteral("300"), QStringLiteral("货款回笼"), QStringLiteral("¥300")})
            QVERIFY2(texts.contains(t), qPrintable(texts.join(u'|')));

        VipDonutChart none({});
        none.resize(320, none.heightForWidth(320));
        QCOMPARE(e2e::drawnStrings(&none), QStringList{QStringLiteral("本期暂无资金流入")});
    }

    // ---- metric grid

    void metricGrid() {
        // 520 is the narrowest width with four tiles in one row; one less and they stand two by
        // two.
        QCOMPARE(geo::metricRows(520), 1);
        QCOMPARE(geo::metricRows(519), 2);
        const QList<QRectF> row = geo::metricTiles(520, 70);
        // Three gaps of 10 leave 490 of the 520, or 122.5 for each of the four tiles. The last
        // tile starts after three tiles and three gaps.
        QCOMPARE(row[3], QRectF(3 * 122.5 + 30, 0, 122.5, 70));
        const QList<QRectF> two = geo::metricTiles(410, 70);
        // Two columns in 410 are (410 - 10) / 2 = 200 wide. The fourth tile is in the second
        // column, at 210, and one tile plus a gap down, at 80.
        QCOMPARE(two[3], QRectF(210, 80, 200, 70));

        VipReportSummary summary;
        summary.sale_amount = QStringLiteral("1234.5");
        summary.sale_count = QStringLiteral("18");
        // The trailing zero must go: "12.50" is shown as ¥12.5.
        summary.borrow_amount = QStringLiteral("12.50");
        VipMetricGrid grid(summary, false);
        const QList<VipMetricGrid::Tile> tiles = grid.tiles();
        QCOMPARE(tiles[0].label, QStringLiteral("本期卖货"));
        QCOMPARE(tiles[0].value, QStringLiteral("¥1234.5"));
        QCOMPARE(tiles[0].note, QStringLiteral("18 笔"));
        QCOMPARE(tiles[1].note, QStringLiteral("含现结"));
        QCOMPARE(tiles[2].note, QStringLiteral("未结清合计"));
        QCOMPARE(tiles[3].note, QStringLiteral("借款 ¥12.5"));
        // The same figures with the buyer flag set: the existing grid has to change its labels,
        // not only its amounts.
        grid.setSummary(summary, true);
        QCOMPARE(grid.tiles()[0].label, QStringLiteral("本期买货"));
        QVERIFY(grid.heightForWidth(519) > grid.heightForWidth(520));
    }

    // ---- month calendar

    void calendarRows_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("rows");
        // `lead` is the number of blank cells before the 1st in a week that starts on Monday. The
        // rows are lead plus days over 7, rounded up: 0 + 28 gives 4, and 6 + 31 = 37 gives 6.
        QTest::newRow("28 days from a Monday") << "2021-02" << 0 << 28 << 4;
        QTest::newRow("31 days from a Sunday") << "2023-01" << 6 << 31 << 6;
        QTest::newRow("leap February from a Thursday") << "2024-02" << 3 << 29 << 5;
        // The reference date is 20 May 2024, and May 2024 starts on a Wednesday: two blanks and 31
        // days, 33 cells in 5 rows.
        QTest::newRow("unreadable month is today's") << "2024-xx" << 2 << 31 << 5;  // 2024-05
        QTest::newRow("missing year is today's") << "" << 2 << 31 << 5;
    }
    void calendarRows() {
        QFETCH(QString, month);
        QFETCH(int, lead);
        QFETCH(int, days);
        QFETCH(int, rows);
        const geo::CalendarGrid g = geo::calendarGrid(month, QDate(2024, 5, 20));
        QCOMPARE(g.lead, lead);
        QCOMPARE(g.dayCount, days);
        QCOMPARE(g.rows, rows);
        QCOMPARE(geo::calendarDayAt(g, lead), 1);
        // Blank cells have day 0. In the row with no lead this asks for cell -1, so an index below
        // the grid must also be answered with 0.
        QCOMPARE(geo::calendarDayAt(g, lead - 1), 0);
        QCOMPARE(geo::calendarDayAt(g, lead + days), 0);
    }

    void calendarCells() {
        const geo::CalendarGrid g = geo::calendarGrid(QStringLiteral("2023-01"), QDate(2024, 1, 1));
        QCOMPARE(geo::calendarCellOf(g, 1), 6);
        // A column is 700 / 7 = 100 wide and its cell 97, set in by 1.5. Cell 6 is the last
        // column, at 601.5; cell 7 opens the next row, one height plus a gap of 2 down.
        QCOMPARE(geo::calendarCellRect(6, 700, 64), QRectF(601.5, 0, 97, 64));
        QCOMPARE(geo::calendarCellRect(7, 700, 64), QRectF(1.5, 66, 97, 64));
        // Six rows have five gaps between them, 394 in all; no gap is counted after the last row.
        // The point tested at 397 is therefore below the grid.
        QCOMPARE(geo::calendarGridHeight(g, 64), 6 * 64.0 + 5 * 2);
        QCOMPARE(geo::calendarCellAt(QPointF(650, 10), 700, 64, g), 6);
        QCOMPARE(geo::calendarCellAt(QPointF(650, 65), 700, 64, g), -1);  // between rows
        QCOMPARE(geo::calendarCellAt(QPointF(10, 6 * 66 + 1), 700, 64, g), -1);  // below the grid
    }

    void calendarCellHeight_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("height");
        // The rows stand on both sides of the two limits, 1180 and 760, since an off-by-one there
        // would change the height of the whole calendar.
        QTest::newRow("1180") << 1180 << 76;
        QTest::newRow("1179") << 1179 << 68;
        QTest::newRow("760") << 760 << 68;
        QTest::newRow("759") << 759 << 58;
    }
    void calendarCellHeight() {
        QFETCH(int, windowWidth);
        QFETCH(int, height);
        auto *body = new VipCalendarBody;
        // The cell height follows the width of the window around the body, so the body has to be
        // placed in one; it need not be shown for this.
        m_window.reset(windowOf(QSize(windowWidth, 900), body));
        QCOMPARE(body->cellHeight(), height);
        // The height must also hold for the cells laid out after a month is set, not just for the
        // value the body reports.
        body->setMonth(monthWith(QStringLiteral("2024-05"), {}));
        QCOMPARE(body->dayRect(1).height(), double(height));
    }

    // A day's amounts stay at 12 px at least: the cells are tall and wide enough for two of them.
    void calendarAmountsKeepTheirSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("repay");
        QTest::newRow("759, long amounts") << QSize(759, 900) << "12345678.9" << "99999.99";
        QTest::newRow("800 x 1200") << QSize(800, 1200) << "12345678.9" << "99999.99";
        QTest::newRow("1280 x 720") << QSize(1280, 720) << "12345678.9" << "99999.99";
        QTest::newRow("420, usual amounts") << QSize(420, 800) << "52000" << "860";
    }
    void calendarAmountsKeepTheirSize() {
        QFETCH(QSize, window);
        QFETCH(QString, debt);
        QFETCH(QString, repay);
        auto *calendar = new VipMonthCalendar(monthWith(QStringLiteral("2024-05"), {dayOf(8, debt, repay)}), [](int) {});
        show(windowOf(window, calendar));
        VipCalendarBody *body = calendar->body();
        // Both amounts must be present, or the size check below could pass with only one line to
        // fit.
        QCOMPARE(body->dayLines(8).size(), 2);
        QVERIFY2(body->amountPixelSize(8) >= 12, qPrintable(QString::number(body->amountPixelSize(8))));
    }

    // Today is marked on its own month only; a click selects, a second clears, another month clears,
    // a reply for the same month keeps the selection.
    void calendarSelection() {
        // Fixes today at 20 May 2024 before the calendar is built; without it the checks on today
        // would depend on the day the test is run.
        FixedClock clock(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
        QList<int> asked;
        auto *calendar = new VipMonthCalendar(monthWith(QStringLiteral("2024-05"), {dayOf(3, "120", "0"), dayOf(4, "0", "35.5")}),
                                              [&asked](int n) { asked << n; });
        show(windowOf(QSize(800, 900), calendar));
        VipCalendarBody *body = calendar->body();
        QCOMPARE(calendar->monthTitle(), QStringLiteral("2024年5月"));
        QVERIFY(body->isToday(20));
        QVERIFY(!body->isToday(21));

        // Outlines: the selected day full accent, today faint, another day fainter still.
        body->tapDay(22);
        QImage shot;
        // Measures how strong an outline is: the highest red value in three pixel rows around the
        // cell's top edge, 12 in from its left side. Taking the maximum allows for an edge that
        // falls between two pixels.
        const auto edgeRed = [&](int day) {
            const QRectF r = body->dayRect(day);
            int red = 0;
            for (int y = int(r.top()) - 1; y <= int(r.top()) + 1; ++y)
                red = std::max(red, shot.pixelColor(int(r.left()) + 12, y).red());
            return red;
        };
        // The selection fades in: drawn again until its outline has come.
        const auto outlined = [&] {
            // A new black image for each attempt, since painting over the last one would add up
            // translucent outlines.
            shot = QImage(body->size(), QImage::Format_ARGB32_Premultiplied);
            shot.fill(Qt::black);
            // Empty render flags leave out the window background, so the red values come from what
            // the body paints itself.
            body->render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
            return edgeRed(22) > edgeRed(20) && edgeRed(20) > edgeRed(21);
        };
        QTRY_VERIFY2(outlined(), qPrintable(QStringLiteral("%1 %2 %3").arg(edgeRed(22)).arg(edgeRed(20)).arg(edgeRed(21))));
        // The second tap clears the selection. The wait that follows lets the height settle, so
        // that the value stored next is a sound base for the later comparisons.
        body->tapDay(22);
        QTRY_COMPARE(body->height(), body->heightForWidth(body->width()));

        const int withoutDetail = body->height();
        QTest::mouseClick(body, Qt::LeftButton, {}, body->dayRect(3).center().toPoint());
        QCOMPARE(body->selectedDay(), std::optional<int>(3));
        QCOMPARE(body->detailDay()->date, QStringLiteral("2024-05-03"));
        QTRY_VERIFY(body->height() > withoutDetail);
        // Need not be the final height: it is only used to check that the body is lower again once
        // the selection is cleared.
        const int withDetail = body->height();
        QVERIFY(e2e::drawnStrings(body).contains(QStringLiteral("2024-05-03 明细")));
        QVERIFY(e2e::drawnStrings(body).contains(QStringLiteral("当日欠款")));
        // A click on another day moves the selection at once; the old day does not have to be
        // cleared first.
        QTest::mouseClick(body, Qt::LeftButton, {}, body->dayRect(4).center().toPoint());
        QCOMPARE(body->selectedDay(), std::optional<int>(4));
        QTest::mouseClick(body, Qt::LeftButton, {}, body->dayRect(4).center().toPoint());
        QCOMPARE(body->selectedDay(), std::nullopt);
        QTRY_VERIFY(body->height() < withDetail);

        // Only repayments: one line; neither: none.
        QCOMPARE(body->dayLines(4), QStringList{QStringLiteral("35.5")});
        // An amount of "0" gets no line in the cell, so day 3 shows its debt alone.
        QCOMPARE(body->dayLines(3), QStringList{QStringLiteral("120")});
        QVERIFY(body->dayLines(5).isEmpty());

        body->tapDay(3);
        // Day 3 now has 99 instead of 120. New figures for the month on screen must not close the
        // detail the user is reading.
        calendar->setMonth(monthWith(QStringLiteral("2024-05"), {dayOf(3, "99", "0")}));
        QCOMPARE(body->selectedDay(), std::optional<int>(3));
        calendar->setMonth(monthWith(QStringLiteral("2024-06"), {}));
        QCOMPARE(body->selectedDay(), std::nullopt);
        QCOMPARE(calendar->monthTitle(), QStringLiteral("2024年6月"));
        // June has a 20th too, so the mark must compare the whole date and not only the day
        // number.
        QVERIFY(!body->isToday(20));

        QTest::mouseClick(calendar->backButton(), Qt::LeftButton);
        QTest::mouseClick(calendar->forwardButton(), Qt::LeftButton);
        QTest::keyClick(calendar->forwardButton(), Qt::Key_Return);
        // Back asks for -1 and forward for 1, by mouse or by Return. Only these three are
        // recorded, so the two `setMonth` calls above did not ask for a month themselves.
        QCOMPARE(asked, (QList<int>{-1, 1, 1}));
    }

    // The arrow keys move over the days and Enter selects.
    void calendarKeyboard() {
        auto *calendar = new VipMonthCalendar(monthWith(QStringLiteral("2024-05"), {}), [](int) {});
        show(windowOf(QSize(800, 900), calendar));
        VipCalendarBody *body = calendar->body();
        body->setFocus(Qt::TabFocusReason);
        // The cursor starts on the 1st. Down adds a week, to the 8th, and Right a day, to the 9th,
        // which Return then selects.
        QTest::keyClick(body, Qt::Key_Down);
        QTest::keyClick(body, Qt::Key_Right);
        QTest::keyClick(body, Qt::Key_Return);
        QCOMPARE(body->selectedDay(), std::optional<int>(9));
        // Space acts like Return, and on the day already selected it clears the selection.
        QTest::keyClick(body, Qt::Key_Space);
        QCOMPARE(body->selectedDay(), std::nullopt);
        // From the 9th the cursor goes to 16, 23 and 30. The next step would be 37, so it is held
        // at 31, the last day, and the remaining presses leave it there.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(body, Qt::Key_Down);
        QCOMPARE(body->cursorDay(), 31);
    }

    // Totals, weekdays and legend texts.
    void calendarTexts() {
        VipCalendarMonth month = monthWith(QStringLiteral("2024-05"), {});
        month.debtAmount = QStringLiteral("1200.50");
        // A total that is no number is shown as ¥0, just like a bad value in the ranking.
        month.repayAmount = QStringLiteral("abc");
        auto *calendar = new VipMonthCalendar(month, [](int) {});
        show(windowOf(QSize(800, 900), calendar));
        const QStringList texts = e2e::drawnStrings(calendar->body());
        for (const QString &t : {QStringLiteral("本月欠款"), QStringLiteral("¥1200.5"), QStringLiteral("本月回款"),
                                 QStringLiteral("¥0"), QStringLiteral("一"), QStringLiteral("日"), QStringLiteral("欠款"),
                                 QStringLiteral("回款"), QStringLiteral("31")})
            QVERIFY2(texts.contains(t), qPrintable(t + QStringLiteral(" in ") + texts.join(u'|')));
        QCOMPARE(calendar->title(), QStringLiteral("每日欠款 / 回款"));
        QCOMPARE(calendar->subtitle(), QStringLiteral("点击日期查看当天明细"));
    }

private:
    // Takes ownership of the window and destroys the one held before. It waits until the window is
    // exposed, because clicks and drawing depend on it. A failed wait is recorded as a test
    // failure but returns only from this helper.
    void show(QWidget *window) {
        m_window.reset(window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Owns the window of the running test and, through it, the widgets placed inside. The plain
    // pointers the tests keep to a calendar or body are valid only until this is reset.
    std::unique_ptr<QWidget> m_window;
};

// Supplies `main`, which creates the application object and runs the tests. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVipCharts)
#include "tst_vip_charts.moc"
