// The report table with 20,000 sale rows: time from handing over the items to the first frame
// flushed (width pass included) against the same table at 60 rows, wheel steps down and sideways
// through the event loop, the width pass of an appended page of 60, and peak memory; a bare
// QTableView over the same rows is the anchor. Each round measures table and anchor, and the
// ratios are taken within a round. Usage: bench_report_table [rows] [rounds]
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/user_info.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "support/bench_helpers.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// One notch down, or sideways (a horizontal notch, right or back left).
void wheel(QWidget *target, bool sideways, bool back = false) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPoint delta = sideways ? QPoint(back ? 120 : -120, 0) : QPoint(0, -120);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

class SaleModel : public QAbstractTableModel {
public:
    explicit SaleModel(QList<SaleItem> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 10; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return StatisticSaleItemTableConfig::buildRow(m_rows[index.row()], index.row()).value(index.column()).text;
    }

private:
    QList<SaleItem> m_rows;
};

// A wheel notch delivered as the system would: posted, then the event loop runs until the update
// it caused is painted and flushed, so blitting and a full repaint are timed alike.
double wheelStep(QWidget *target, bool sideways, bool back = false) {
    QElapsedTimer t;
    t.start();
    wheel(target, sideways, back);
    QApplication::processEvents();
    return msSince(t);
}

struct TableRun {
    double firstFrame = 0;
    std::vector<double> down, side;
    double appendPass = 0;
    QList<double> widths;
};

StatisticSpreadsheetList<SaleItem>::Args tableArgs(const QList<SaleItem> &items) {
    UserInfo user;
    user.user_type = 1;
    StatisticSpreadsheetList<SaleItem>::Args a;
    a.columns = StatisticSaleItemTableConfig::columnsFor(user);
    a.rowBuilder = [](const SaleItem &s, int i) { return StatisticSaleItemTableConfig::buildRow(s, i); };
    a.cellBuilder = [](const SaleItem &s, int i, int c) { return StatisticSaleItemTableConfig::buildCell(s, i, c); };
    a.rowMeter = StatisticSaleItemTableConfig::measureRows;
    a.onRefresh = []() -> QCoro::Task<bool> { co_return true; };
    a.frozenColumnCount = 2;
    a.hasMore = false;
    a.items = items;
    return a;
}

// Items handed over to the first frame flushed, then wheel steps (the last run also appends a page).
TableRun runTable(const QList<SaleItem> &items, int steps, bool append) {
    TableRun r;
    QWidget window;
    window.resize(1280, 720);
    auto *lay = new QVBoxLayout(&window);
    auto *table = new StatisticSpreadsheetList<SaleItem>;
    lay->addWidget(table);
    window.show();
    QApplication::processEvents();
    auto a = tableArgs(items);
    QElapsedTimer t;
    t.start();
    table->setArguments(a);
    QApplication::processEvents();
    r.firstFrame = msSince(t);
    for (int i = 0; i < steps; ++i) {
        r.down.push_back(wheelStep(table->view()->viewport(), false));
        r.side.push_back(wheelStep(table->view()->viewport(), true, i % 2));
    }
    r.widths = table->view()->resolvedWidths();
    if (append) {
        QList<SaleItem> more = items;
        more += bench::sampleSales(60, int(items.size()));
        a.items = more;
        t.restart();
        table->setArguments(a, StatisticItemsChange::appended);
        r.appendPass = msSince(t);
    }
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(14);
    QApplication::setFont(f);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    const QList<SaleItem> items = bench::sampleSales(rows);
    const QList<SaleItem> few = bench::sampleSales(60);
    const qint64 rssStart = bench::peakRssKib();

    QElapsedTimer t;
    t.start();
    int cells = 0;
    for (int i = 0; i < items.size(); ++i) cells += int(StatisticSaleItemTableConfig::buildRow(items[i], i).size());
    const double buildOnly = msSince(t);

    // Warm-up: fonts and glyph caches of both widgets.
    runTable(few, 2, false);

    // The anchor: a bare QTableView with the texts formatted in data() and fixed row heights.
    QWidget window2;
    window2.resize(1280, 720);
    auto *lay2 = new QVBoxLayout(&window2);
    auto *view = new QTableView;
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(52);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lay2->addWidget(view);
    window2.show();
    QApplication::processEvents();

    std::vector<double> first, first60, aFirst, down, side, aDown, aSide, append;
    std::vector<double> rFirst, rFirst60, rDown, rSide;  // ratios, each from one round
    qint64 rssTable = 0;
    for (int round = 0; round < rounds; ++round) {
        const TableRun big = runTable(items, 30, true);
        rssTable = std::max(rssTable, bench::peakRssKib());
        const TableRun small = runTable(few, 0, false);
        SaleModel model(items);
        view->setModel(nullptr);
        QApplication::processEvents();
        t.restart();
        view->setModel(&model);
        // The anchor's columns as wide as the table's, so it scrolls sideways as far.
        for (int c = 0; c < big.widths.size(); ++c) view->horizontalHeader()->resizeSection(c, int(big.widths[c]));
        view->horizontalScrollBar()->setSingleStep(40);
        QApplication::processEvents();
        const double anchorFirst = msSince(t);
        std::vector<double> ad, as;
        for (int i = 0; i < 30; ++i) {
            ad.push_back(wheelStep(view->viewport(), false));
            as.push_back(wheelStep(view->viewport(), true, i % 2));
        }
        view->setModel(nullptr);
        first.push_back(big.firstFrame);
        first60.push_back(small.firstFrame);
        aFirst.push_back(anchorFirst);
        down.push_back(bench::median(big.down));
        side.push_back(bench::median(big.side));
        aDown.push_back(bench::median(ad));
        aSide.push_back(bench::median(as));
        append.push_back(big.appendPass);
        rFirst.push_back(big.firstFrame / small.firstFrame);
        rFirst60.push_back(small.firstFrame / anchorFirst);
        rDown.push_back(bench::median(big.down) / bench::median(ad));
        rSide.push_back(bench::median(big.side) / bench::median(as));
    }
    const auto range = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return QStringLiteral("median %1 (%2-%3)").arg(bench::median(v), 0, 'f', 2).arg(v.front(), 0, 'f', 2).arg(v.back(), 0, 'f', 2);
    };

    std::printf("rows: %d, 10 columns, 2 pinned, tablet mode at 1280x720; %d rounds, 30 wheel steps each way a round\n",
                rows, rounds);
    std::printf("row builder alone over every row: %.1f ms (%d cells)\n", buildOnly, cells);
    std::printf("report table, items to first frame flushed (ms): %s\n", qPrintable(range(first)));
    std::printf("report table at 60 rows, first frame (ms): %s\n", qPrintable(range(first60)));
    std::printf("QTableView anchor, model to first frame (ms): %s\n", qPrintable(range(aFirst)));
    std::printf("  ratio %d rows / 60 rows (goal <= 2): %s\n", rows, qPrintable(range(rFirst)));
    std::printf("  ratio 60 rows / anchor (goal <= 1.5): %s\n", qPrintable(range(rFirst60)));
    std::printf("wheel step down through the event loop (ms): table %s, anchor %s\n", qPrintable(range(down)),
                qPrintable(range(aDown)));
    std::printf("  ratio table / anchor (goal <= 1): %s\n", qPrintable(range(rDown)));
    std::printf("wheel step sideways through the event loop (ms): table %s, anchor %s\n", qPrintable(range(side)),
                qPrintable(range(aSide)));
    std::printf("  ratio table / anchor (goal <= 1): %s\n", qPrintable(range(rSide)));
    std::printf("appended page of 60, width pass and layout (ms, goal <= 1): %s\n", qPrintable(range(append)));
    std::printf("peak RSS: start %lld KiB, with the report table %lld KiB, at the end %lld KiB\n", rssStart, rssTable,
                bench::peakRssKib());
    return 0;
}
