// The report table: widths, modes, scrolling, load-more, row taps and refresh.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <functional>

#include "common/user_info.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "widgets/text_scale_scope.h"
#include "support/test_env.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_theme.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/overlay_host.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

// Ten pixels per character, whatever the style: widths in the tests are easy to follow.
double fakeMeasure(const QString &text, const StatisticTextStyle &) { return text.size() * 10.0; }

StatisticTableColumn col(const QString &title, double width, bool numeric = false,
                         StatisticColumnKind kind = StatisticColumnKind::text) {
    StatisticTableColumn c;
    c.title = title;
    c.width = width;
    c.numeric = numeric;
    c.kind = kind;
    return c;
}

using Rows = QList<QStringList>;

// A window of the given size holding one table that fills it.
struct Harness {
    QWidget window;
    StatisticSpreadsheetList<QStringList> *table;
    int builds = 0;

    explicit Harness(QSize size) {
        window.resize(size);
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        table = new StatisticSpreadsheetList<QStringList>;
        table->view()->setTextMeasurer(fakeMeasure);
        lay->addWidget(table);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the test window was not exposed");
    }
    StatisticSpreadsheetView *view() { return table->view(); }

    StatisticSpreadsheetList<QStringList>::Args args(const QList<StatisticTableColumn> &cols, const Rows &rows, int frozen = 0) {
        StatisticSpreadsheetList<QStringList>::Args a;
        a.items = rows;
        a.columns = cols;
        a.rowBuilder = [this](const QStringList &r, int) {
            ++builds;
            QList<StatisticTableCellData> cells;
            for (const QString &t : r) cells.append({t, {}, {}, {}});
            return cells;
        };
        a.frozenColumnCount = frozen;
        a.onRefresh = []() -> QCoro::Task<bool> { co_return true; };
        return a;
    }
    void set(const QList<StatisticTableColumn> &cols, const Rows &rows, int frozen = 0) {
        table->setArguments(args(cols, rows, frozen));
    }
};

// Calls back on each event of one type that reaches the object it watches.
class EventProbe : public QObject {
public:
    EventProbe(QEvent::Type type, std::function<void()> seen) : m_type(type), m_seen(std::move(seen)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

Rows manyRows(int n, int columns) {
    Rows rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        QStringList r;
        for (int c = 0; c < columns; ++c) r << QStringLiteral("r%1c%2").arg(i).arg(c);
        rows << r;
    }
    return rows;
}

// Wide figures in every cell: figures are never cut, so a table of them wider than the window
// scrolls sideways instead of giving up width.
Rows wideFigureRows(int n, int columns) {
    Rows rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        QStringList r;
        for (int c = 0; c < columns; ++c) r << QStringLiteral("%1.%2").arg(1000000000000LL + i).arg(c);
        rows << r;
    }
    return rows;
}

class SizedRenderer : public StatisticCellRenderer {
public:
    explicit SizedRenderer(QSizeF s) : m_size(s) {}
    QSizeF naturalSize() const override { return m_size; }
    void paint(QPainter *, const QRectF &, const QWidget *) const override {}
    bool click(const QPointF &) override {
        ++clicks;
        return true;
    }
    int clicks = 0;

private:
    QSizeF m_size;
};

// A painted part with a label of its own size: a row number and its mark, a 全选 pill.
class LabelRenderer : public StatisticCellRenderer {
public:
    LabelRenderer(QString text, QSizeF size, qreal px) : m_text(std::move(text)), m_size(size), m_px(px) {}
    QSizeF naturalSize() const override { return m_size; }
    void paint(QPainter *p, const QRectF &box, const QWidget *) const override {
        p->setFont(KitMetrics::font(m_px, 700));
        p->drawText(box, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QSizeF m_size;
    qreal m_px;
};

}  // namespace

class TestReportTable : public QObject {
    Q_OBJECT
    RecordingToast toastRecorder;
    QStringList &toasts = toastRecorder.shown;

private Q_SLOTS:
    void init() {
        toasts.clear();
        Toast::setPresenter(&toastRecorder);
    }
    void cleanup() { Toast::setPresenter(nullptr); }

    void columnRules_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<bool>("index");
        QTest::addColumn<bool>("flexible");
        QTest::newRow("序号 60") << "序号" << 60.0 << false << true << false;
        QTest::newRow("width 40") << "货品" << 40.0 << false << true << false;
        QTest::newRow("附加 numeric") << "附加" << 100.0 << true << false << true;
        QTest::newRow("欠款 numeric") << "欠款" << 84.0 << true << false << true;
        QTest::newRow("numeric") << "应收" << 84.0 << true << false << false;
        QTest::newRow("日期") << "日期" << 132.0 << false << false << false;
        QTest::newRow("重量") << "重量" << 80.0 << false << false << false;
        QTest::newRow("备注") << "备注" << 100.0 << false << false << true;
    }
    void columnRules() {
        QFETCH(QString, title);
        QFETCH(double, width);
        QFETCH(bool, numeric);
        const StatisticTableColumn c = col(title, width, numeric);
        QTEST(c.isIndexColumn(), "index");
        QTEST(c.isFlexible(), "flexible");
    }

    void fit_data() {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("target");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("flexible only") << QList<double>{44, 100, 100} << QStringList{"序号", "货品", "日期"} << 344.0
                                       << QList<double>{44, 200, 100};
        QTest::newRow("none flexible: all in proportion")
            << QList<double>{100, 100} << QStringList{"日期", "状态"} << 300.0 << QList<double>{150, 150};
        QTest::newRow("already wide enough") << QList<double>{100, 100} << QStringList{"货品", "备注"} << 200.4
                                             << QList<double>{100, 100};
        QTest::newRow("target 0") << QList<double>{100} << QStringList{"货品"} << 0.0 << QList<double>{100};
    }
    void fit() {
        QFETCH(QList<double>, widths);
        QFETCH(QStringList, titles);
        QFETCH(double, target);
        QList<StatisticTableColumn> cols;
        for (int i = 0; i < widths.size(); ++i) cols << col(titles[i], widths[i]);
        const auto out = fitStatisticTableColumns(cols, true, target);
        QList<double> got;
        for (const auto &c : out) got << c.width;
        QTEST(got, "expected");
    }

    // Where the excess comes from: the lowest rank's room above its floors, in proportion, then
    // the next rank's.
    void shrink_data() {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<double>>("floors");
        QTest::addColumn<QList<int>>("ranks");
        QTest::addColumn<double>("target");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("fits: unchanged") << QList<double>{100, 200} << QList<double>{50, 50} << QList<int>{} << 300.0
                                         << QList<double>{100, 200};
        QTest::newRow("in proportion to the room") << QList<double>{100, 300, 84} << QList<double>{100, 100, 84}
                                                   << QList<int>{} << 384.0 << QList<double>{100, 200, 84};
        QTest::newRow("two columns share") << QList<double>{150, 250, 100} << QList<double>{50, 50, 100} << QList<int>{}
                                           << 400.0 << QList<double>{116.6666666666667, 183.3333333333333, 100};
        QTest::newRow("not enough room: floors") << QList<double>{150, 250, 100} << QList<double>{100, 120, 100}
                                                 << QList<int>{} << 200.0 << QList<double>{100, 120, 100};
        QTest::newRow("lowest rank alone") << QList<double>{150, 250, 300} << QList<double>{50, 50, 50}
                                           << QList<int>{3, 1, 0} << 600.0 << QList<double>{150, 250, 200};
        QTest::newRow("lowest rank at its floor, the next gives")
            << QList<double>{150, 250, 300} << QList<double>{50, 50, 50} << QList<int>{3, 1, 0} << 400.0
            << QList<double>{150, 200, 50};
        QTest::newRow("one rank shares in proportion")
            << QList<double>{150, 250, 300} << QList<double>{50, 50, 50} << QList<int>{3, 0, 0} << 550.0
            << QList<double>{150, 183.3333333333333, 216.6666666666667};
        QTest::newRow("every rank at its floor") << QList<double>{150, 250, 300} << QList<double>{100, 50, 50}
                                                 << QList<int>{3, 1, 0} << 100.0 << QList<double>{100, 50, 50};
    }
    void shrink() {
        QFETCH(QList<double>, widths);
        QFETCH(QList<double>, floors);
        QFETCH(QList<int>, ranks);
        QFETCH(double, target);
        QFETCH(QList<double>, expected);
        const QList<double> got = shrinkStatisticTableColumns(widths, floors, target, ranks);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) QVERIFY2(qAbs(got[i] - expected[i]) < 1e-6, qPrintable(QString::number(got[i])));
    }

    // In every mode a table narrower than its area is widened to it: rows span the header.
    void rowsSpanTheArea_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("tablet") << QSize(1280, 720);
        QTest::newRow("landscape phone") << QSize(900, 500);
        QTest::newRow("regular") << QSize(600, 900);
    }
    void rowsSpanTheArea() {
        QFETCH(QSize, window);
        Harness h(window);
        h.set({col("序号", 44), col("货品", 100), col("应收", 84, true)}, {{"1", "白菜", "12"}}, 1);
        double sum = 0;
        for (double w : h.view()->resolvedWidths()) sum += w;
        QVERIFY2(qAbs(sum - h.view()->viewport()->width()) < 0.5,
                 qPrintable(QStringLiteral("%1 of %2").arg(sum).arg(h.view()->viewport()->width())));
        QCOMPARE(h.view()->rowPartRect(0, false).right(), double(h.view()->viewport()->width()));
    }

    // Too wide for its area the table gives up text width first: every column stays in view,
    // figures and dates whole, a cut text keeps its whole text as the cell's tooltip.
    void widerTableShrinksTextFirst_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("tablet") << QSize(1280, 720);
        QTest::newRow("landscape phone") << QSize(900, 500);
    }
    void widerTableShrinksTextFirst() {
        QFETCH(QSize, window);
        Harness h(window);
        const QString note(120, QChar(u'备'));
        h.set({col("序号", 44), col("备注", 400), col("日期", 132), col("应收", 84, true), col("已收", 84, true)},
              {{"1", note, "2025-03-03 11:06:40", "12345678.9", "1"}, {"2", "-", "", "5", "0"}});
        StatisticSpreadsheetView *v = h.view();
        double sum = 0;
        for (double w : v->resolvedWidths()) sum += w;
        QVERIFY(sum <= v->viewport()->width() + 0.5);
        QCOMPARE(v->horizontalScrollBar()->maximum(), 0);
        // The figures and the date are whole: no tooltip, as nothing is cut.
        const QRectF row = v->rowPartRect(0, true);
        const auto cellCentre = [&](int c) { return QPointF(v->headerCellRect(c).center().x(), row.center().y()); };
        QVERIFY(v->cellToolTip(cellCentre(3)).isEmpty());
        QVERIFY(v->cellToolTip(cellCentre(2)).isEmpty());
        QCOMPARE(v->cellToolTip(cellCentre(1)), note);
        // Narrower than even the floors: it scrolls sideways instead.
        h.window.resize(window.width() == 1280 ? 800 : 420, window.height());
        h.set({col("序号", 44), col("日期", 132), col("应收", 84, true), col("已收", 84, true), col("欠款", 84, true),
               col("剩余", 84, true), col("预存", 84, true)},
              {{"1", "2025-03-03 11:06:40", "12345678.9", "12345678.9", "12345678.9", "12345678.9", "12345678.9"}});
        QTRY_VERIFY(v->horizontalScrollBar()->maximum() > 0);
    }

    // A table short of width first gives up the room around every column's widest text, which
    // cuts nothing; then the account line and the note take a second line; then it cuts the
    // note, the account line, other text, and names last, never below six characters. Figures
    // and dates stay whole.
    void cutsNotesFirstAndNamesLast_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QStringList>("cut");
        QTest::addColumn<QStringList>("twoLines");
        QTest::newRow("tablet, room for every text") << QSize(1600, 720) << QStringList{} << QStringList{};
        QTest::newRow("tablet, the note on two lines") << QSize(1400, 720) << QStringList{} << QStringList{"备注"};
        QTest::newRow("tablet, then the account line on two lines")
            << QSize(1150, 700) << QStringList{} << QStringList{"记账明细", "备注"};
        QTest::newRow("tablet, then the note cut") << QSize(1000, 700) << QStringList{"备注"} << QStringList{"记账明细", "备注"};
        QTest::newRow("tablet, then the account line cut")
            << QSize(900, 700) << QStringList{"记账明细", "备注"} << QStringList{"记账明细", "备注"};
        QTest::newRow("tablet, then other text") << QSize(790, 700) << QStringList{"记账明细", "附加", "备注"}
                                                 << QStringList{"记账明细", "备注"};
        QTest::newRow("tablet, then names") << QSize(760, 700) << QStringList{"买家", "货品", "记账明细", "附加", "备注"}
                                            << QStringList{"记账明细", "备注"};
        QTest::newRow("regular, every text at its floor")
            << QSize(600, 900) << QStringList{"买家", "货品", "记账明细", "附加", "备注"} << QStringList{"记账明细", "备注"};
        QTest::newRow("landscape phone, the short date and the note cut")
            << QSize(900, 500) << QStringList{"备注"} << QStringList{"记账明细", "备注"};
    }
    void cutsNotesFirstAndNamesLast() {
        QFETCH(QSize, window);
        QFETCH(QStringList, cut);
        QFETCH(QStringList, twoLines);
        Harness h(window);
        // The first row holds every column's widest text.
        const QString note(40, QChar(u'备'));
        const QStringList first{"1", QString(9, QChar(u'买')), QString(8, QChar(u'货')), QString(30, 'x'),
                                "+ 5(运费) + 3(装车)", "2025-03-03 11:06:40", "12345.5", note};
        h.set({col("序号", 44, false, StatisticColumnKind::index), col("买家", 96, false, StatisticColumnKind::name),
               col("货品", 88, false, StatisticColumnKind::name), col("记账明细", 280, false, StatisticColumnKind::detail),
               col("附加", 128), col("日期", 132, false, StatisticColumnKind::date), col("应收", 84, true),
               col("备注", 100, false, StatisticColumnKind::note)},
              {first, {"2", "张三", "白菜", "x", "-", "2025-03-04 11:06:40", "5", "-"}});
        StatisticSpreadsheetView *v = h.view();
        const QList<StatisticTableColumn> &cols = v->arguments().columns;
        const QList<double> widths = v->resolvedWidths();
        const StatisticTableGeometry &geo = v->geometryValues();
        // Ten pixels a character (the fake measurer) at the body size.
        const auto fits = [&](int characters, double width) { return width >= characters * 10 * geo.bodyFont / 14.0 + 2 * v->cellPadding() + 1.5; };
        QStringList shownCut, shownOnTwoLines;
        int highest = -1;
        for (int c = 0; c < cols.size(); ++c) {
            const QString shown = v->shownCellText(0, c);
            if (fits(int(shown.size()), widths[c]))
                continue;
            // A note or an account line shows whole on two lines at half its width.
            if (cols[c].takesTwoLines()) {
                shownOnTwoLines << cols[c].title;
                if (fits(int(shown.size() + 1) / 2, widths[c]))
                    continue;
            }
            shownCut << cols[c].title;
            highest = std::max(highest, cols[c].shrinkRank());
        }
        const QString at = QStringLiteral(" in %1").arg(v->viewport()->width());
        QVERIFY2(shownCut == cut, qPrintable(shownCut.join(' ') + at));
        QVERIFY2(shownOnTwoLines == twoLines, qPrintable(shownOnTwoLines.join(' ') + at));
        // Six characters whole and the ellipsis, in every text column.
        for (int c : {1, 2, 3, 4, 7})
            QVERIFY2(fits(6 + 1, widths[c]), qPrintable(cols[c].title + ": " + QString::number(widths[c])));
        QCOMPARE(v->leastTextWidth(), 70 * geo.bodyFont / 14.0 + 2 * v->cellPadding() + 2);
        // A rank is cut only once the ranks below it stand at their floors (six characters).
        for (int c = 0; c < cols.size(); ++c)
            if (cut.contains(cols[c].title) && cols[c].shrinkRank() < highest)
                QVERIFY2(qAbs(widths[c] - v->leastTextWidth()) < 0.5, qPrintable(cols[c].title + ": " + QString::number(widths[c])));
        // The date is whole, with a two-figure year where the table is short of room.
        QCOMPARE(v->shownCellText(0, 5), v->showsShortDates() ? QStringLiteral("25-03-03 11:06:40") : first[5]);
        QVERIFY(fits(int(v->shownCellText(0, 5).size()), widths[5]));
        // The cut note keeps its whole text as the tooltip.
        if (cut.contains(QStringLiteral("备注"))) {
            const QRectF row = v->rowPartRect(0, true);
            QCOMPARE(v->cellToolTip(QPointF(v->headerCellRect(7).center().x(), row.center().y())), note);
        }
    }

    // A table with room to spare first makes its cut names whole, then its other texts, before
    // the account line and the note take more than they need.
    void spareRoomMakesNamesWholeFirst_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("regular") << QSize(700, 900);
        QTest::newRow("landscape phone") << QSize(900, 500);
    }
    void spareRoomMakesNamesWholeFirst() {
        QFETCH(QSize, window);
        Harness h(window);
        const QString name(14, QChar(u'买'));
        h.set({col("序号", 44, false, StatisticColumnKind::index), col("买家", 96, false, StatisticColumnKind::name),
               col("记账明细", 280, false, StatisticColumnKind::detail), col("备注", 100, false, StatisticColumnKind::note)},
              {{"1", name, QString(12, 'x'), "-"}});
        StatisticSpreadsheetView *v = h.view();
        QVERIFY(v->mode() != StatisticTableMode::tablet);
        const QList<double> widths = v->resolvedWidths();
        const StatisticTableGeometry &geo = v->geometryValues();
        const double whole = name.size() * 10 * geo.bodyFont / 14.0 + 2 * v->cellPadding() + 1.5;
        QVERIFY2(widths[1] >= whole, qPrintable(QString::number(widths[1]) + " < " + QString::number(whole)));
        double total = 0;
        for (double w : widths) total += w;
        QVERIFY(qAbs(total - v->viewport()->width()) < 1.0);
    }

    // A blank value reads "-" in every mode; a cell the row leaves out stays empty.
    void blankValuesReadDash_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QSize(1280, 720) << "" << "-";
        QTest::newRow("blanks") << QSize(1280, 720) << "  " << "-";
        QTest::newRow("a name") << QSize(1280, 720) << "王五" << "王五";
        QTest::newRow("empty, regular") << QSize(600, 900) << "" << "-";
        QTest::newRow("empty, landscape phone") << QSize(900, 500) << "" << "-";
    }
    void blankValuesReadDash() {
        QFETCH(QSize, window);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Harness h(window);
        h.set({col("序号", 44), col("操作人", 88), col("备注", 100)}, {{"1", text}});
        QCOMPARE(h.view()->shownCellText(0, 1), shown);
        QCOMPARE(h.view()->shownCellText(0, 2), QString());
    }

    // A column of controls (a selection mark in each row, select-all in the header) is not
    // squeezed when the table is short of width: the controls keep their natural size.
    void controlsKeepTheirNaturalWidth() {
        Harness h({1280, 720});
        StatisticTableColumn select = col(QString(), 92);
        select.header = std::make_shared<SizedRenderer>(QSizeF(76, 24));
        auto a = h.args({select, col("货品", 88, false, StatisticColumnKind::name),
                         col("备注", 100, false, StatisticColumnKind::note)},
                        {{"", "白菜", QString(300, 'x')}});
        a.rowBuilder = [](const QStringList &r, int) {
            QList<StatisticTableCellData> cells{{QString(), {}, {}, std::make_shared<SizedRenderer>(QSizeF(58, 20))}};
            for (int c = 1; c < r.size(); ++c) cells.append({r[c], {}, {}, {}});
            return cells;
        };
        h.table->setArguments(a);
        StatisticSpreadsheetView *v = h.view();
        const QList<double> widths = v->resolvedWidths();
        QVERIFY(widths[2] < v->columnWidths()[2]);  // the note was cut
        QVERIFY2(widths[0] >= 76 + 8 && widths[0] >= 58 + 2 * v->cellPadding(), qPrintable(QString::number(widths[0])));
    }

    // The pinned pane ends with the rows: below them the table is one surface, no grey block
    // and no stub row under the pinned columns.
    void pinnedPaneEndsWithTheData_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pinnedPaneEndsWithTheData() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        Harness h({1280, 720});
        h.set({col("序号", 44), col("日期", 132), col("货品", 100), col("备注", 200)}, {{"1", "a", "b", "c"}, {"2", "d", "e", "f"}},
              2);
        StatisticSpreadsheetView *v = h.view();
        QCOMPARE(v->mode(), StatisticTableMode::tablet);
        QCOMPARE(v->dataBottom(), double(v->geometryValues().headerHeight + 2 * v->geometryValues().rowHeight));
        const QImage shot = v->viewport()->grab().toImage();
        const QColor surface = entityPalette(v).surface;
        const int below = int(v->footerRect().bottom()) + 20;
        QVERIFY(below < shot.height() - 20);
        for (int x : {4, int(v->pinnedWidth()) - 10, int(v->pinnedWidth()) - 1, int(v->pinnedWidth()) + 3})
            QCOMPARE(QColor(shot.pixel(x, below)).rgb(), surface.rgb());
        // The footer lies under the whole table, centred on it.
        QCOMPARE(v->footerRect().left(), 0.0);
        QCOMPARE(v->footerRect().width(), double(v->viewport()->width()));
        KitTheme::setDark(false);
    }

    void alignment() {
        QCOMPARE(statisticTableResolvedAlignment(col("应收", 84, true), true), Qt::AlignRight | Qt::AlignVCenter);
        // Amounts are right-aligned at every width, whatever the column's own alignment.
        QCOMPARE(statisticTableResolvedAlignment(col("应收", 84, true), false), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(statisticTableResolvedAlignment(col("序号", 44), true), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(statisticTableResolvedAlignment(col("货品", 88), true), Qt::AlignLeft | Qt::AlignVCenter);
        StatisticTableColumn left = col("货品", 88);
        left.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QCOMPARE(statisticTableResolvedAlignment(left, false), left.alignment);
        QCOMPARE(statisticTableTextAlign(Qt::AlignRight | Qt::AlignVCenter), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(statisticTableTextAlign(Qt::AlignCenter), Qt::Alignment(Qt::AlignHCenter));
    }

    // The tablet width pass: title and text cells measured, children and missing cells not.
    void tabletContentWidths_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("given");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("text") << "货品" << 50.0 << false << QString(10, 'x') << 100 * 1.12 + 36;
        QTest::newRow("never below given") << "货品" << 200.0 << false << "x" << 200.0;
        QTest::newRow("cap 1600") << "货品" << 50.0 << false << QString(200, 'x') << 1600.0;
        QTest::newRow("numeric at least 112") << "应收" << 84.0 << true << "123" << 112.0;
        QTest::newRow("date shortened") << "日期" << 50.0 << false << "2024-05-06 07:08:09" << 170 * 1.12 + 36;
        QTest::newRow("title wider") << "很长的一个标题文字" << 50.0 << false << "x" << 90 * 1.12 + 36;
    }
    void tabletContentWidths() {
        QFETCH(QString, title);
        QFETCH(double, given);
        QFETCH(bool, numeric);
        QFETCH(QString, text);
        QFETCH(double, expected);
        Harness h({1280, 720});
        h.set({col(title, given, numeric), col("备注", 100)}, {{text, "a"}});
        QCOMPARE(h.view()->mode(), StatisticTableMode::tablet);
        QCOMPARE(h.view()->columnWidths().at(0), expected);
    }

    void childAndMissingCellsAreNotMeasured() {
        Harness h({1280, 720});
        auto a = h.args({col("货品", 50), col("备注", 60), col("状态", 70)}, {{"xxxxxxxxxx", "y", "z"}});
        a.rowBuilder = [](const QStringList &, int) {
            QList<StatisticTableCellData> cells;
            StatisticTableCellData child;
            child.text = QString(30, 'x');
            child.child = std::make_shared<SizedRenderer>(QSizeF(500, 20));
            cells << child;
            return cells;  // one cell for three columns
        };
        h.table->setArguments(a);
        QCOMPARE(h.view()->columnWidths(), (QList<double>{20 * 1.12 + 36, 60, 70}));
    }

    void fittingAndDragging() {
        Harness h({1280, 720});
        const QList<StatisticTableColumn> cols{col("序号", 44), col("货品", 100), col("日期", 100)};
        h.set(cols, {{"1", "a", "b"}});
        const double W = h.view()->viewport()->width();
        const auto stored = h.view()->columnWidths();
        auto resolved = h.view()->resolvedWidths();
        // Only the flexible column takes the room; stored widths stay unfitted.
        QCOMPARE(resolved[0], stored[0]);
        QCOMPARE(resolved[2], stored[2]);
        QVERIFY(qAbs(resolved[0] + resolved[1] + resolved[2] - W) < 0.01);
        QVERIFY(stored[1] < resolved[1]);

        h.view()->onColumnResize(1, 0.3);
        QVERIFY(!h.view()->userResizedColumns());
        // The drag starts from the stored width, not the fitted one.
        h.view()->onColumnResize(1, 40);
        QCOMPARE(h.view()->columnWidths()[1], std::min(560.0, stored[1] + 40));
        QVERIFY(h.view()->userResizedColumns());
        resolved = h.view()->resolvedWidths();
        QCOMPARE(resolved[1], h.view()->columnWidths()[1]);
        QVERIFY(qAbs(resolved[0] + resolved[1] + resolved[2] - W) < 0.01);  // the last column takes the rest

        // New rows with the same columns keep the drag; content widths stop following data.
        h.set(cols, {{"1", QString(40, 'x'), "b"}});
        QVERIFY(h.view()->userResizedColumns());
        QCOMPARE(h.view()->columnWidths()[1], std::min(560.0, stored[1] + 40));
        // A changed title resets every width and the drag.
        h.set({col("序号", 44), col("商品", 100), col("日期", 100)}, {{"1", "a", "b"}});
        QVERIFY(!h.view()->userResizedColumns());
    }

    void dragClamps_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("expected");
        QTest::newRow("tiny") << 100.0 << 0.3 << 100.0;
        QTest::newRow("min 48") << 50.0 << -30.0 << 48.0;
        QTest::newRow("max 560") << 550.0 << 40.0 << 560.0;
    }
    void dragClamps() {
        QFETCH(double, start);
        QFETCH(double, delta);
        Harness h({600, 900});  // regular: widths are the given ones
        h.set({col("货品", start), col("备注", 100)}, {{"a", "b"}});
        h.view()->onColumnResize(0, delta);
        QTEST(h.view()->columnWidths()[0], "expected");
    }

    void dragStripWorksInEveryMode_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("tablet") << QSize(1280, 720);
        QTest::newRow("landscape phone") << QSize(800, 400);
        QTest::newRow("regular") << QSize(600, 900);
    }
    void dragStripWorksInEveryMode() {
        QFETCH(QSize, window);
        Harness h(window);
        h.set({col("货品", 200), col("备注", 200), col("状态", 100)}, {{"a", "b", "c"}});
        const double before = h.view()->columnWidths()[0];
        const QRectF cell = h.view()->headerCellRect(0);
        QWidget *vp = h.view()->viewport();
        // 3 beyond the right edge still grabs the strip; 9 inside does not.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(int(cell.right() + 2), int(cell.center().y())));
        QTest::mouseMove(vp, QPoint(int(cell.right() + 22), int(cell.center().y())));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(int(cell.right() + 22), int(cell.center().y())));
        QCOMPARE(h.view()->columnWidths()[0], before + 20);
        const QRectF moved = h.view()->headerCellRect(0);
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(int(moved.right() - 9), int(moved.center().y())));
        QTest::mouseMove(vp, QPoint(int(moved.right() + 11), int(moved.center().y())));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(int(moved.right() + 11), int(moved.center().y())));
        QCOMPARE(h.view()->columnWidths()[0], before + 20);
    }

    void modes_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("heights");  // header, row, footer, actions
        QTest::newRow("tablet") << QSize(1280, 720) << int(StatisticTableMode::tablet) << QList<int>{40, 40, 44, 64};
        QTest::newRow("landscape phone") << QSize(800, 400) << int(StatisticTableMode::landscapePhone)
                                         << QList<int>{30, 30, 36, 52};
        QTest::newRow("regular") << QSize(600, 900) << int(StatisticTableMode::regular) << QList<int>{36, 36, 50, 52};
    }
    void modes() {
        QFETCH(QSize, window);
        QFETCH(QList<int>, heights);
        Harness h(window);
        auto a = h.args({col("货品", 100)}, {{"a"}});
        a.rowActions = [](const QStringList &, int) { return QList<StatisticTableRowAction>{}; };
        h.table->setArguments(a);
        QTEST(int(h.view()->mode()), "mode");
        const auto &g = h.view()->geometryValues();
        QCOMPARE((QList<int>{g.headerHeight, g.rowHeight, g.footerHeight, h.view()->actionsWidth()}), heights);
    }

    void landscapePhoneClampsTextScale() {
        QCOMPARE(StatisticTableGeometry::of(StatisticTableMode::landscapePhone).bodyFont, 12.0);
        Harness h({800, 400});
        TextScaleScope::setScale(&h.window, 1.4);
        h.set({col("货品", 100)}, {{"a"}});
        QCOMPARE(h.view()->textScale(), 1.12);
        h.window.resize(1280, 720);
        QTRY_COMPARE(h.view()->mode(), StatisticTableMode::tablet);
        QCOMPARE(h.view()->textScale(), 1.4);
    }

    // The width pass that builds single cells, and the one that sums the pieces of the texts
    // without building them, give the widths of the pass over whole rows, with the font's
    // measurer and with the fake one, over sales of every shape: amounts that format to
    // themselves and amounts that do not, combining marks and surrogate pairs (measured whole),
    // weights with gross and tare, dates outside the usual years.
    void cellBuilderWidthsMatchWholeRows_data() {
        QTest::addColumn<bool>("realFont");
        QTest::addColumn<int>("rows");
        QTest::newRow("font, 1 row") << true << 1;
        QTest::newRow("font, 120 rows") << true << 120;
        QTest::newRow("font, 600 rows") << true << 600;
        QTest::newRow("font, 6000 rows (two threads)") << true << 6000;
        QTest::newRow("fake, 1200 rows") << false << 1200;
    }
    void cellBuilderWidthsMatchWholeRows() {
        QFETCH(bool, realFont);
        QFETCH(int, rows);
        const QStringList odd{"12.50", "1e3", "007.5", "-0", "0.005", "99.995", "-12.05", ".5", "12.", "1234567890123",
                              "-0.5", "abc", ""};
        QList<SaleItem> sales;
        for (int i = 0; i < rows; ++i) {
            SaleItem s;
            s.buyer_name = i % 11 == 3 ? QStringLiteral("一个名字很长很长的买家")
                           : i % 29 == 8 ? QStringLiteral("Cafe\u0301 Zoe\u0308 一二三四五六七")
                                         : QStringLiteral("张三");
            s.goods_name = i % 31 == 9 ? QStringLiteral("白菜\U0001F96C\U0001F96C\U0001F96C\U0001F96C\U0001F96C")
                                       : QStringLiteral("白菜");
            s.count = i % 8 == 1 ? QStringLiteral("0.00") : QString::number(i % 13);
            s.weight = i % 5 ? QString::number(i * 7 % 1000) : QString();
            if (i % 12 == 5) {
                s.gross_weight = QString::number(60 + i % 40);
                s.tare_weight = i % 24 == 5 ? QStringLiteral("0") : QStringLiteral("10.5");
            }
            s.weight_unit = i % 3 == 0 ? 2 : 1;
            s.unit = i % 6 == 2 ? odd[i % odd.size()] : QStringLiteral("%1.%2").arg(i % 30).arg(i % 100);
            s.unit_name = i % 10 == 4 ? QStringLiteral("箱子") : QStringLiteral("件");
            s.is_calculate_by_count = i % 2;
            s.total_amount = i % 9 == 2 ? odd[(i / 9) % odd.size()]
                                        : QString::number(i * 37 % 100000) + (i % 3 ? QStringLiteral(".5") : QString());
            s.should_amount = i % 17 == 4 ? QStringLiteral("-12.05") : i % 7 == 3 ? odd[i % odd.size()] : s.total_amount;
            s.real_amount = i % 4 ? QString::number(i % 900) : i % 8 ? QString() : odd[(i / 8) % odd.size()];
            s.debt = i % 5 == 2 ? odd[(i / 5) % odd.size()] : QString::number(i % 60);
            s.state = i % 6 == 0;
            s.is_mljq = i % 9 == 0;
            s.type = i % 10 == 7 ? 2 : 1;
            if (i % 4 == 0) {
                s.add_name_1 = QStringLiteral("运费");
                s.add_amount_1 = QString::number(i % 30);
            }
            if (i % 6 == 1) {
                s.add_name_2 = QStringLiteral("装卸费");
                s.add_amount_2 = odd[i % odd.size()];
                s.sub_name_2 = QStringLiteral("抹零");
                s.sub_amount_2 = QStringLiteral("0.5");
            }
            s.note = i % 7 == 0 ? QStringLiteral("早市第二车") : i % 13 == 6 ? QStringLiteral("a\u20DD\U0001F600") : QString();
            // No date, dates of every hour, years that keep four figures and years that do not.
            s.sale_date = i % 19 == 5    ? 0
                          : i % 23 == 6  ? 4102444800LL + i * 86400
                          : i % 37 == 11 ? 253402300799LL + i * 86400 * 400LL
                          : i % 41 == 12 ? -62135596800LL + i
                                         : 1715000000 + i * 3700;
            // Long tables are metered on two threads: the widest cells late in either half, in
            // characters met before and in characters met there first.
            if (rows >= 4000 && i == rows - 3) s.buyer_name = QStringLiteral("张三张三张三张三张三张三张三张三张三张三");
            if (rows >= 4000 && i == rows - 7) s.note = QStringLiteral("鲜货到请速取谢谢合作鲜货到请速取谢谢合作");
            if (rows >= 4000 && i == rows / 2 + 100) s.goods_name = QStringLiteral("红富士苹果礼盒装特级红富士苹果礼盒装");
            if (rows >= 4000 && i == rows / 2 - 100) s.unit_name = QStringLiteral("大号泡沫箱装");
            sales << s;
        }
        UserInfo user;
        user.user_type = 1;
        QList<double> widths[3];
        for (int by : {0, 1, 2}) {  // whole rows, single cells, summed pieces
            Harness h({1280, 720});
            if (realFont) h.view()->setTextMeasurer({});
            StatisticSpreadsheetList<SaleItem> table;
            h.window.layout()->addWidget(&table);
            table.view()->setTextMeasurer(realFont ? StatisticTextMeasurer() : StatisticTextMeasurer(fakeMeasure));
            StatisticSpreadsheetList<SaleItem>::Args a;
            a.items = sales;
            a.columns = StatisticSaleItemTableConfig::columnsFor(user);
            a.rowBuilder = [](const SaleItem &s, int i) { return StatisticSaleItemTableConfig::buildRow(s, i); };
            if (by > 0)
                a.cellBuilder = [](const SaleItem &s, int i, int c) { return StatisticSaleItemTableConfig::buildCell(s, i, c); };
            if (by > 1) a.rowMeter = StatisticSaleItemTableConfig::measureRows;
            table.setArguments(a);
            QCOMPARE(table.view()->mode(), StatisticTableMode::tablet);
            widths[by] = table.view()->columnWidths();
            h.window.layout()->removeWidget(&table);
        }
        QCOMPARE(widths[1], widths[0]);
        QCOMPARE(widths[2], widths[0]);
    }

    // The composed texts are the pieces the width pass sums, in order.
    void salePiecesJoinToTheTexts() {
        SaleItem s;
        s.count = QStringLiteral("3");
        s.unit_name = QStringLiteral("件");
        s.gross_weight = QStringLiteral("60");
        s.tare_weight = QStringLiteral("10");
        s.weight = QStringLiteral("50");
        s.unit = QStringLiteral("2.50");
        s.total_amount = QStringLiteral("125.0");
        s.add_amount_2 = QStringLiteral("5");
        s.add_name_2 = QStringLiteral("装卸费");
        s.sub_amount_1 = QStringLiteral("1.005");
        s.sub_name_1 = QStringLiteral("抹零");
        s.debt = QStringLiteral("8.5");
        s.is_mljq = 1;
        s.state = 1;
        QCOMPARE(s.totalAmountStr(), QStringLiteral("3件/(60斤(毛重)-10斤(皮重)=50斤) x 2.5元/斤 = 125元"));
        QCOMPARE(s.shouldAmountStr(), QStringLiteral(" + 5(装卸费) - 1.01(抹零)"));
        QCOMPARE(s.settlementStatusValue(), QStringLiteral("已结清(抹零¥8.5)"));
        s.state = 0;
        QCOMPARE(s.settlementStatusValue(), QStringLiteral("¥8.5"));
    }

    // Scrolling moves the painted pixels and paints what it uncovers: after every step the
    // window shows exactly what a full paint shows.
    void scrolledPixelsMatchAFullPaint_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frozen");
        QTest::newRow("tablet, pinned") << QSize(1280, 720) << 2;
        QTest::newRow("tablet, none pinned") << QSize(1280, 720) << 0;
        QTest::newRow("phone size") << QSize(420, 800) << 1;
    }
    void scrolledPixelsMatchAFullPaint() {
        QFETCH(QSize, size);
        QFETCH(int, frozen);
        Harness h(size);
        QList<StatisticTableColumn> cols;
        for (int c = 0; c < 9; ++c) cols << col(QStringLiteral("列%1").arg(c), 150, true);
        h.set(cols, wideFigureRows(300, 9), frozen);
        QApplication::processEvents();
        QWidget *vp = h.view()->viewport();
        const auto wheel = [vp](QPoint delta) {
            const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
            QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
            QApplication::processEvents();
        };
        const QList<QPoint> steps{{0, -120}, {0, -120}, {-120, 0}, {0, 120}, {-120, 0}, {120, 0}, {0, -40}, {0, -120}};
        int sideways = 0;
        for (int i = 0; i < steps.size(); ++i) {
            wheel(steps[i]);
            sideways = std::max(sideways, h.view()->horizontalOffset());
            if (i == 6) {
                h.view()->verticalScrollBar()->setValue(h.view()->verticalScrollBar()->value() + 1);
                QApplication::processEvents();
            }
            const QImage shown = h.window.screen()->grabWindow(h.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage full = h.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!shown.isNull() && shown.size() == full.size(), qPrintable(QString::number(i)));
            // Antialiased edges cut by the exposed strip may round one step apart.
            const int worst = largestChannelDifference(shown, full);
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("step %1: a pixel differs by %2").arg(i).arg(worst)));
        }
        QVERIFY(h.view()->verticalOffset() > 0);
        QVERIFY(sideways > 0);
    }

    // Pinned columns keep their place; header and body of the scrolled part move together.
    void pinnedScrolling() {
        Harness h({1280, 720});
        QList<StatisticTableColumn> cols;
        for (int i = 0; i < 10; ++i) cols << col(QStringLiteral("列%1").arg(i), 240, true);
        h.set(cols, wideFigureRows(12000, 10), 2);
        StatisticSpreadsheetView *v = h.view();
        const double P = v->pinnedWidth();
        const double W = v->viewport()->width();
        double S = 0;
        for (int i = 2; i < 10; ++i) S += v->resolvedWidths()[i];
        QCOMPARE(v->horizontalScrollBarShown(), S > W - P + 0.5);
        QVERIFY(v->horizontalScrollBarShown());

        const QRectF pinnedBefore = v->headerCellRect(0);
        const QRectF scrolledBefore = v->headerCellRect(3);
        // Shift+wheel scrolls sideways and starts no refresh.
        int refreshes = 0;
        auto a = h.args(cols, wideFigureRows(12000, 10), 2);
        a.onRefresh = [&refreshes]() -> QCoro::Task<bool> {
            ++refreshes;
            co_return true;
        };
        h.table->setArguments(a);
        QWheelEvent shiftWheel(QPointF(600, 300), v->viewport()->mapToGlobal(QPointF(600, 300)), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &shiftWheel);
        QCOMPARE(v->verticalOffset(), 0);
        // Scrolled left by the wheel at the start: nothing; scroll right with the bar first.
        v->horizontalScrollBar()->setValue(200);
        QCOMPARE(v->headerCellRect(0), pinnedBefore);
        QCOMPARE(v->headerCellRect(3).left(), scrolledBefore.left() - 200);
        QCOMPARE(v->rowPartRect(5, false).left(), P - 200);
        QWheelEvent shiftBack(QPointF(600, 300), v->viewport()->mapToGlobal(QPointF(600, 300)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &shiftBack);
        QVERIFY(v->horizontalOffset() < 200);
        QCOMPARE(refreshes, 0);

        // The wheel over either part scrolls the one vertical offset.
        for (QPointF at : {QPointF(20, 300), QPointF(900, 300)}) {
            const int before = v->verticalOffset();
            QWheelEvent down(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(v->viewport(), &down);
            QVERIFY(v->verticalOffset() > before);
            QCOMPARE(v->rowPartRect(10, true).top(), v->rowPartRect(10, false).top());
        }
        QCOMPARE(refreshes, 0);

        // Only the rows in view (and the cache beyond) are built when painting.
        h.builds = 0;
        v->verticalScrollBar()->setValue(300000);
        v->viewport()->repaint();
        const int inView = v->viewport()->height() / v->geometryValues().rowHeight + 2;
        const int cache = StatisticSpreadsheetView::kCacheExtent / v->geometryValues().rowHeight + 1;
        QVERIFY2(h.builds <= inView + 2 * cache, qPrintable(QString::number(h.builds)));
    }

    void appendedPageMeasuresOnlyItsRows() {
        Harness h({1280, 720});
        const QList<StatisticTableColumn> cols{col("货品", 100), col("备注", 100)};
        Rows rows = manyRows(60, 2);
        h.set(cols, rows);
        h.view()->viewport()->repaint();
        h.builds = 0;
        rows += manyRows(60, 2);
        auto a = h.args(cols, rows);
        h.table->setArguments(a, StatisticItemsChange::appended);
        h.view()->viewport()->repaint();
        // The width pass builds the 60 new rows; the rows in view were built before and are kept.
        QCOMPARE(h.builds, 60);
        const auto appended = h.view()->columnWidths();
        // Anything but an append builds the rows in view again.
        h.builds = 0;
        h.table->setArguments(h.args(cols, rows));
        QCOMPARE(h.view()->columnWidths(), appended);
        h.view()->viewport()->repaint();
        QVERIFY2(h.builds > 120, qPrintable(QString::number(h.builds)));
        h.builds = 0;
        const QList<StatisticTableColumn> other{col("货品", 100), col("数量", 100)};
        h.table->setArguments(h.args(other, rows + manyRows(1, 2)), StatisticItemsChange::appended);
        h.view()->viewport()->repaint();
        QVERIFY2(h.builds > 121, qPrintable(QString::number(h.builds)));
    }

    // A long list does not hold its first frame up measuring every row: the first rows are
    // measured before it, the rest in pieces after it, and the columns end as wide as the whole
    // list's widest texts.
    void longListMeasuresTheRestAfterTheFrame() {
        Harness h({1280, 720});
        const QList<StatisticTableColumn> cols{col("货品", 50), col("备注", 50)};
        Rows rows = manyRows(65000, 2);
        rows.last()[1] = QString(60, 'x');
        h.set(cols, rows);
        const double first = h.view()->columnWidths().at(1);
        QVERIFY2(first < 600 * 1.12 + 36, qPrintable(QString::number(first)));
        QTRY_COMPARE(h.view()->columnWidths().at(1), 600 * 1.12 + 36);
        // The other column from every row as well.
        QCOMPARE(h.view()->columnWidths().at(0), QStringLiteral("r64999c0").size() * 10 * 1.12 + 36);
    }

    // The first frame waits for the first rows' widths only: the window paints before any later
    // piece is measured, and the pieces go on after it until every row is measured.
    void longListPaintsBeforeTheLaterPieces() {
        Harness h({1280, 720});
        int builtAtPaint = -1;
        bool set = false;
        EventProbe probe(QEvent::Paint, [&] {
            if (set && builtAtPaint < 0)
                builtAtPaint = h.builds;
        });
        h.view()->viewport()->installEventFilter(&probe);
        const int rows = 40000;
        h.set({col("货品", 50)}, manyRows(rows, 1));
        set = true;
        const int firstPass = h.builds;
        QVERIFY2(firstPass < rows, qPrintable(QString::number(firstPass)));
        QTRY_VERIFY(builtAtPaint >= 0);
        // The paint builds the rows it shows and nothing more.
        QVERIFY2(builtAtPaint - firstPass < 100, qPrintable(QStringLiteral("%1 %2").arg(firstPass).arg(builtAtPaint)));
        QTRY_VERIFY(h.builds >= rows);
        QCOMPARE(h.view()->columnWidths().at(0), QStringLiteral("r39999c0").size() * 10 * 1.12 + 36);
    }

    void loadMore() {
        Harness h({1280, 720});
        int calls = 0;
        auto a = h.args({col("货品", 100)}, manyRows(3, 1));
        a.hasMore = true;
        a.onLoadMore = [&calls] { ++calls; };
        h.table->setArguments(a);
        // Several footer builds in one turn give one call.
        h.view()->verticalScrollBar()->setValue(0);
        h.table->setArguments(a);
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QTest::qWait(20);
        QCOMPARE(calls, 1);
        // A short list asks again after each page until there is no more.
        a.items = manyRows(6, 1);
        h.table->setArguments(a);
        QTRY_COMPARE(calls, 2);
        a.hasMore = false;
        h.table->setArguments(a);
        QTest::qWait(20);
        QCOMPARE(calls, 2);
        // A call queued when the table goes is dropped.
        a.hasMore = true;
        a.items = manyRows(7, 1);
        h.table->setArguments(a);
        delete h.table;
        QTest::qWait(20);
        QCOMPARE(calls, 2);
    }

    void longListAsksOnlyNearTheEnd() {
        Harness h({1280, 720});
        int calls = 0;
        auto a = h.args({col("货品", 100)}, manyRows(500, 1));
        a.hasMore = true;
        a.onLoadMore = [&calls] { ++calls; };
        h.table->setArguments(a);
        QTest::qWait(20);
        QCOMPARE(calls, 0);
        h.view()->verticalScrollBar()->setValue(h.view()->verticalScrollBar()->maximum());
        QTRY_COMPARE(calls, 1);
    }

    void rowTaps_data() {
        QTest::addColumn<int>("actionCount");
        QTest::addColumn<bool>("tapBuilder");   // a row tap builder that returns none
        QTest::addColumn<bool>("clickActions"); // click the actions cell, not the row
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("one action, row click") << 1 << false << false << QStringList{"a0"} << false;
        QTest::newRow("three actions, actions cell") << 3 << false << true << QStringList{"a0"} << false;
        QTest::newRow("three actions, row click") << 3 << false << false << QStringList{} << true;
        QTest::newRow("tap builder says none") << 3 << true << false << QStringList{} << false;
        QTest::newRow("tap builder, actions cell") << 3 << true << true << QStringList{"a0"} << false;
        QTest::newRow("no actions") << 0 << false << false << QStringList{} << false;
    }
    void rowTaps() {
        QFETCH(int, actionCount);
        QFETCH(bool, tapBuilder);
        QFETCH(bool, clickActions);
        QFETCH(bool, sheet);
        Harness h({600, 900});
        QStringList ran;
        auto a = h.args({col("货品", 100), col("备注", 100)}, manyRows(3, 2));
        a.rowActions = [&ran, actionCount](const QStringList &, int) {
            QList<StatisticTableRowAction> list;
            for (int i = 0; i < actionCount; ++i)
                list.append({{}, QStringLiteral("动作%1").arg(i), [&ran, i] { ran << QStringLiteral("a%1").arg(i); }});
            return list;
        };
        if (tapBuilder) a.rowTapBuilder = [](const QStringList &, int) { return std::function<void()>(); };
        h.table->setArguments(a);
        StatisticSpreadsheetView *v = h.view();
        const QPointF at = clickActions ? v->actionsCellRect(1).center() : v->rowPartRect(1, true).topLeft() + QPointF(20, 10);
        v->clickAt(at);
        QTEST(ran, "ran");
        OverlayLayer *top = OverlayHost::of(&h.window)->topLayer();
        QCOMPARE(top != nullptr, sheet);
        if (!sheet) return;
        // Choosing the second entry closes the sheet, then runs it.
        auto entries = top->content()->findChildren<QAbstractButton *>();
        QCOMPARE(entries.size(), 3);
        entries[1]->click();
        QTRY_VERIFY(!OverlayHost::of(&h.window)->topLayer());
        QTRY_COMPARE(ran, QStringList{"a1"});
    }

    void emptyActionListKeepsTheCell() {
        Harness h({1280, 720});
        auto a = h.args({col("货品", 100)}, manyRows(2, 1));
        a.rowActions = [](const QStringList &, int) { return QList<StatisticTableRowAction>{}; };
        h.table->setArguments(a);
        QCOMPARE(h.view()->actionsCellRect(0).width(), 64.0);
        // The row still lines up with the "操作" header: the table is wider by the actions column.
        QVERIFY(qAbs(h.view()->resolvedWidths()[0] + 64 - h.view()->viewport()->width()) < 0.01);
    }

    void tabletMark() {
        Harness h({1280, 720});
        h.set({col("货品", 100), col("备注", 100), col("状态", 100)}, manyRows(5, 3), 1);
        StatisticSpreadsheetView *v = h.view();
        v->clickAt(v->rowPartRect(3, false).center());
        QCOMPARE(v->highlightedRow(), std::optional<int>(3));
        // Four rows keep the mark on index 3, three rows clear it.
        h.set({col("货品", 100), col("备注", 100), col("状态", 100)}, manyRows(4, 3), 1);
        QCOMPARE(v->highlightedRow(), std::optional<int>(3));
        h.set({col("货品", 100), col("备注", 100), col("状态", 100)}, manyRows(3, 3), 1);
        QCOMPARE(v->highlightedRow(), std::nullopt);
        // Outside tablet mode a click marks nothing.
        h.window.resize(600, 900);
        QTRY_COMPARE(v->mode(), StatisticTableMode::regular);
        v->clickAt(v->rowPartRect(1, true).center());
        QCOMPARE(v->highlightedRow(), std::nullopt);
    }

    // Painted parts keep their size in every mode, however narrow their column was given and
    // however the table is squeezed: their column is as wide as they are, their labels stay at
    // their own size.
    void paintedPartsKeepTheirSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("tablet 1280x720") << QSize(1280, 720);
        QTest::newRow("landscape phone 900x500") << QSize(900, 500);
        QTest::newRow("phone 420x800") << QSize(420, 800);
    }
    void paintedPartsKeepTheirSize() {
        QFETCH(QSize, window);
        Harness h(window);
        StatisticTableColumn select = col(QString(), 44);
        select.kind = StatisticColumnKind::index;
        select.header = std::make_shared<LabelRenderer>(QStringLiteral("取消全选"), QSizeF(82, 36), 12);
        auto a = h.args({select, col("货品", 300), col("备注", 600), col("金额", 120, true)}, manyRows(6, 4));
        a.rowBuilder = [](const QStringList &r, int index) {
            QList<StatisticTableCellData> cells{{{}, {}, {}, std::make_shared<LabelRenderer>(QString::number(index + 1), QSizeF(68, 24), 13)}};
            for (qsizetype c = 1; c < r.size(); ++c) cells.append({r[c], {}, {}, {}});
            return cells;
        };
        h.table->setArguments(a);
        QTRY_VERIFY(h.view()->resolvedWidths().size() == 4);
        const auto g = h.view()->geometryValues();
        QVERIFY(h.view()->resolvedWidths()[0] >= 82 + 8);
        QVERIFY(h.view()->resolvedWidths()[0] >= 68 + 2 * h.view()->cellPadding());
        pumpEvents(50);
        const QList<PaintedText> texts = paintedTexts(h.view()->viewport());
        QStringList labels;
        for (const PaintedText &t : texts) {
            labels << t.text;
            QVERIFY2(t.px >= KitMetrics::kMinTextPx - 0.05, qPrintable(QStringLiteral("%1 at %2 px").arg(t.text).arg(t.px)));
        }
        QVERIFY(labels.contains(QStringLiteral("取消全选")));
        QVERIFY(labels.contains(QStringLiteral("1")));
    }

    void headerRendererTakesClicks() {
        Harness h({1280, 720});
        auto pill = std::make_shared<SizedRenderer>(QSizeF(40, 20));
        StatisticTableColumn c = col("选择", 80);
        c.header = pill;
        h.set({c, col("货品", 100)}, manyRows(2, 2));
        const QRectF cell = h.view()->headerCellRect(0);
        // Left-aligned in tablet mode, inside a padding of 4.
        h.view()->clickAt(QPointF(cell.left() + 10, cell.center().y()));
        QCOMPARE(pill->clicks, 1);
        h.view()->clickAt(QPointF(cell.right() - 10, cell.center().y()));
        QCOMPARE(pill->clicks, 1);
    }

    // The spotlight guide finds the first row: over the whole width in the pinned layout, and not
    // at all while there are no rows.
    void firstRowKey() {
        Harness h({1280, 720});
        GlobalElementKey key;
        auto a = h.args({col("货品", 100), col("备注", 100)}, manyRows(5, 2), 1);
        a.firstRowKey = key;
        h.table->setArguments(a);
        QCOMPARE(key.currentWidget(), h.view()->viewport());
        const auto g = h.view()->geometryValues();
        QCOMPARE(key.currentArea(), std::optional<QRect>(QRect(0, g.headerHeight, h.view()->viewport()->width(), g.rowHeight)));
        h.view()->verticalScrollBar()->setValue(40);
        QCOMPARE(key.currentArea()->top(), g.headerHeight);
        a.items = {};
        h.table->setArguments(a);
        QCOMPARE(key.currentArea(), std::nullopt);
    }

    void keyboardRowsAndEnter() {
        Harness h({600, 900});
        QStringList ran;
        auto a = h.args({col("货品", 100)}, manyRows(50, 1));
        a.rowTapBuilder = [&ran](const QStringList &r, int) { return std::function<void()>([&ran, r] { ran << r[0]; }); };
        h.table->setArguments(a);
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        // Tab focus makes the first row in view the current one.
        h.view()->clearFocus();
        h.view()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(h.view()->hasFocus());
        QTest::keyClick(h.view(), Qt::Key_Down);
        QTest::keyClick(h.view(), Qt::Key_Down);
        QTest::keyClick(h.view(), Qt::Key_Return);
        QCOMPARE(ran, QStringList{"r2c0"});
        QTest::keyClick(h.view(), Qt::Key_End);
        QVERIFY(h.view()->verticalOffset() > 0);
    }

    // The action cell by keys: Delete on the focused row runs its "删除" (a row without one
    // ignores it), the menu key and Shift+F10 list the row's actions in the action sheet.
    void keyboardReachesRowActions() {
        Harness h({1280, 720});
        QStringList ran;
        auto a = h.args({col("货品", 100)}, manyRows(4, 1));
        a.rowActions = [&ran](const QStringList &r, int i) {
            QList<StatisticTableRowAction> actions{{{}, QStringLiteral("详情"), [&ran, r] { ran << QStringLiteral("详情 ") + r[0]; }}};
            if (i != 1)
                actions << StatisticTableRowAction{{}, QStringLiteral("删除"), [&ran, r] { ran << QStringLiteral("删除 ") + r[0]; }};
            return actions;
        };
        h.table->setArguments(a);
        h.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        h.view()->clearFocus();
        h.view()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(h.view()->hasFocus());
        QTest::keyClick(h.view(), Qt::Key_Delete);
        QCOMPARE(ran, QStringList{"删除 r0c0"});
        QTest::keyClick(h.view(), Qt::Key_Down);
        QTest::keyClick(h.view(), Qt::Key_Delete);
        QCOMPARE(ran, QStringList{"删除 r0c0"});
        for (const auto &[key, mods] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(h.view(), key, mods);
            OverlayHost *host = OverlayHost::existing(&h.window);
            QVERIFY(host && host->topLayer());
            // The sheet's first entry has the focus: Enter runs it.
            QTRY_VERIFY(QApplication::focusWidget() && host->topLayer()->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!host->topLayer());
        }
        QCOMPARE(ran, (QStringList{"删除 r0c0", "详情 r1c0", "详情 r1c0"}));
    }

    void refreshOutcome() {
        FixedClock clock(localTime(2026, 5, 6, 9));
        Harness h({1280, 720});
        bool ok = false;
        int runs = 0;
        auto a = h.args({col("货品", 100)}, manyRows(2, 1));
        a.onRefresh = [&]() -> QCoro::Task<bool> {
            ++runs;
            co_return ok;
        };
        h.table->setArguments(a);
        AppRefreshIndicator *r = h.table->refreshIndicator();
        r->triggerRefresh();
        QTRY_COMPARE(r->lastResult(), std::optional(AppRefreshIndicator::Result::Failed));
        QCOMPARE(toasts, QStringList());
        ok = true;
        r->triggerRefresh();
        QTRY_COMPARE(r->lastResult(), std::optional(AppRefreshIndicator::Result::Ran));
        QCOMPARE(toasts, QStringList{"刷新成功"});
        clock.advanceSecs(4);
        r->triggerRefresh();
        QTRY_COMPARE(r->lastResult(), std::optional(AppRefreshIndicator::Result::Throttled));
        QCOMPARE(toasts.last(), QStringLiteral("刷新过于频繁，请稍后再试"));
        QCOMPARE(runs, 2);
    }
};

QTEST_MAIN(TestReportTable)
#include "tst_report_table.moc"
