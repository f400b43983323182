// The sale reports' records. The sale list's table at 1280x720 over 20,000 sales (or as many as
// asked, e.g. 200,000), through the page's content (list binding, the table's row builder): rows
// handed over to the first frame flushed, and wheel steps down, each against a bare QTableView
// over the same rows in the same round; the memory the rows take and the peak the page adds over
// them. The sale cards at 759 (compact) and 800 (regular) wide: a page of 40 appended, the
// relayout after a resize, one screen painted. Peak memory at the end.
// Usage: bench_sales_reports [rows] [rounds]
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/user_info.h"
#include "home/page/statistic/sale_item_widget.h"
#include "home/page/statistic/sale_records_content.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

// The rows the content shows, as a holder the bench fills.
const ValueHolder<QList<SaleItem>> kRows{QList<SaleItem>(), {.name = QStringLiteral("benchSaleRows")}};

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

QString range(const std::vector<double> &v) { return bench::range(v); }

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

// The page's content over the bench holder, in a window of `size`.
struct Content {
    QWidget window;
    SaleRecordsContent *content = nullptr;

    Content(StateContainer &c, QSize size, bool table) {
        c.holder(kRows).setState({});
        StateContainer *pc = &c;
        PagedListSource source;
        source.subscribe = [pc](QObject *context, std::function<void()> changed) {
            return pc->subscribe(kRows, context, std::move(changed));
        };
        source.itemCount = [pc] { return int(pc->read(kRows).size()); };
        source.hasMore = [] { return true; };
        source.isLoaded = [] { return true; };
        source.load = [](JsonValue &) -> QCoro::Task<bool> { co_return true; };
        source.loadMore = [](JsonValue &) {};
        source.refresh = []() -> QCoro::Task<bool> { co_return true; };
        SaleRecordsContent::Options o;
        o.source = std::move(source);
        o.rows = [pc] { return pc->read(kRows); };
        o.onOpen = [](const SaleItem &) {};
        content = new SaleRecordsContent(std::move(o));
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(content);
        window.resize(size);
        window.show();
        content->setTable(table);
        QApplication::processEvents();
    }
};

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(14);
    QApplication::setFont(f);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    StateContainer container;
    container.installAsInstance();
    // The rows' own memory: what the process grew by while they were made.
    const qint64 rssBeforeRows = bench::currentRssKib();
    const QList<SaleItem> items = bench::sampleSales(rows, 0, true);
    const qint64 rowsKib = bench::currentRssKib() - rssBeforeRows;

    // Warm-up: fonts and glyph caches of both widgets.
    {
        Content warm(container, QSize(1280, 720), true);
        container.holder(kRows).setState(bench::sampleSales(60, 0, true));
        QApplication::processEvents();
    }

    QWidget anchorWindow;
    anchorWindow.resize(1280, 720);
    auto *lay = new QVBoxLayout(&anchorWindow);
    auto *view = new QTableView;
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(52);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lay->addWidget(view);
    anchorWindow.show();
    QApplication::processEvents();

    std::vector<double> first, aFirst, down, aDown, rFirst, rDown, above, rMemory;
    QElapsedTimer t;
    for (int round = 0; round < rounds; ++round) {
        Content table(container, QSize(1280, 720), true);
        bench::resetPeakRss();
        const qint64 rssBefore = bench::currentRssKib();
        t.start();
        container.holder(kRows).setState(items);
        QApplication::processEvents();
        first.push_back(msSince(t));
        above.push_back(double(bench::peakRssKib() - rssBefore));
        rMemory.push_back(rowsKib > 0 ? (rowsKib + above.back()) / double(rowsKib) : 0);
        std::vector<double> d;
        for (int i = 0; i < 30; ++i) d.push_back(bench::wheelStep(table.content->table()->viewport()));
        const QList<double> widths = table.content->table()->resolvedWidths();

        SaleModel model(items);
        view->setModel(nullptr);
        QApplication::processEvents();
        t.restart();
        view->setModel(&model);
        for (int c = 0; c < widths.size(); ++c) view->horizontalHeader()->resizeSection(c, int(widths[c]));
        QApplication::processEvents();
        aFirst.push_back(msSince(t));
        std::vector<double> ad;
        for (int i = 0; i < 30; ++i) ad.push_back(bench::wheelStep(view->viewport()));
        view->setModel(nullptr);
        down.push_back(bench::median(d));
        aDown.push_back(bench::median(ad));
        rFirst.push_back(first.back() / aFirst.back());
        rDown.push_back(down.back() / aDown.back());
    }

    std::printf("sale list table: %d sales, 10 columns, 2 pinned, 1280x720, through the page's content; %d rounds\n",
                rows, rounds);
    std::printf("rows to first frame flushed (ms, goal <= 50 at 20,000): %s\n", qPrintable(range(first)));
    std::printf("QTableView anchor, model to first frame (ms): %s\n", qPrintable(range(aFirst)));
    std::printf("  ratio table / anchor (goal <= 2 at 20,000, <= 3 at 200,000): %s\n", qPrintable(range(rFirst)));
    std::printf("wheel step down (ms): table %s, anchor %s\n", qPrintable(range(down)), qPrintable(range(aDown)));
    std::printf("  ratio table / anchor (goal <= 1): %s\n", qPrintable(range(rDown)));
    std::printf("memory: the rows' own %lld KiB; the page's first frame peaks above them by (KiB) %s\n",
                static_cast<long long>(rowsKib), qPrintable(range(above)));
    std::printf("  ratio peak / the rows' own (goal <= 1.2 at 200,000): %s\n", qPrintable(range(rMemory)));

    for (int width : {759, 800}) {
        std::vector<double> append, relayout, paint;
        for (int round = 0; round < rounds; ++round) {
            Content cards(container, QSize(width, 900), false);
            const QList<SaleItem> base = bench::sampleSales(400, 0, true);
            container.holder(kRows).setState(base);
            QApplication::processEvents();
            // A page of 40 after the rows shown.
            t.restart();
            container.holder(kRows).setState(base + bench::sampleSales(40, 400, true));
            QApplication::processEvents();
            append.push_back(msSince(t));
            // One pixel wider: every card's height is measured again and the rows laid out.
            t.restart();
            cards.window.resize(width + 1, 900);
            QApplication::processEvents();
            relayout.push_back(msSince(t));
            cards.window.resize(width, 900);
            QApplication::processEvents();
            AppListView *list = cards.content->cardList();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
            QApplication::processEvents();
            t.restart();
            list->viewport()->repaint();
            paint.push_back(msSince(t));
        }
        std::printf("cards at %d wide (%s), 440 sales (goal <= 16 ms each):\n", width,
                    SaleItemWidget::formFor(width) == SaleItemWidget::Form::regular ? "regular" : "compact");
        std::printf("  append a page of 40 (ms): %s\n", qPrintable(range(append)));
        std::printf("  relayout after a resize (ms): %s\n", qPrintable(range(relayout)));
        std::printf("  paint one screen (ms): %s\n", qPrintable(range(paint)));
    }
    std::printf("peak RSS: %lld KiB\n", bench::peakRssKib());
    return 0;
}
