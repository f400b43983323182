// One truck load with 10,000 sales: the reply decoded, then from the holder taking it to the first
// paint of the detail page as a table (1280x720) and as cards (759x900); one scroll step of the
// table against a bare QTableView over the same rows in the same run; and the workbook export.
// Arguments: sales (10000), rounds (3).
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>

#include "data/car_goods_list_provider.h"
#include "home/page/statistic/car_goods_detail_page.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "util/share_excel_utils.h"
#include "widgets/app_list_view.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

// Each row agrees with itself: 50.5 × 2.5 = 126.25 to pay, and 126.25 − 100 = 26.25 still owed.
// Amounts are sent as strings, so decoding has to turn text into numbers for every row.
JsonValue detailJson(int sales) {
    JsonValue rows = JsonValue::makeArray();
    // Only the id and the sale date change with `i`; dates lie one second apart, so no two rows
    // are equal.
    for (int i = 0; i < sales; ++i)
        rows.append(JsonValue{{"id", 10000 + i},          {"buyer_id", 7},          {"buyer_name", "张三"},
                              {"goods_name", "白菜"},      {"count", "3"},           {"unit_name", "件"},
                              {"weight", "50.5"},          {"unit", "2.5"},          {"total_amount", "126.25"},
                              {"should_amount", "126.25"}, {"real_amount", "100"},   {"debt", "26.25"},
                              {"note", "早市"},            {"sale_date", 1741132800 + i}, {"type", 1}});
    // The totals are the row amounts times the default 10,000, such as 126.25 × 10,000 =
    // 1,262,500. They are literals and do not follow `sales`.
    return JsonValue{{"id", 5},          {"count", "30000"}, {"weight", "505000"}, {"category", "1"},
                     {"should_amount", "1262500"}, {"real_amount", "1000000"}, {"debt", "262500"},
                     {"cg_name_1", "运费"}, {"cg_amount_1", "800"}, {"operator_name", "老王"},
                     {"date", 1741132800}, {"sales", rows}};
}

// The anchor: the same rows formatted in data(), fixed row heights.
class SaleModel : public QAbstractTableModel {
public:
    explicit SaleModel(const QList<SaleItem> &rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex &) const override { return StatisticSaleItemTableConfig::kColumnCount; }
    QVariant data(const QModelIndex &i, int role) const override {
        // Every other role gets an empty variant, so the view falls back to its default font,
        // colours and alignment.
        if (role != Qt::DisplayRole) return {};
        // Nothing is cached: each request formats the cell again, so the cost of buildCell is part
        // of every repaint of the anchor.
        return StatisticSaleItemTableConfig::buildCell(m_rows[i.row()], i.row(), i.column()).text;
    }

private:
    // Shares its storage with the caller's list until one of them is changed, so building the
    // model copies no rows.
    QList<SaleItem> m_rows;
};

// `step` is in the scroll bar's own units. setValue stops at the maximum, so a step taken at the
// end would time a repaint without any movement.
double scrollStep(QAbstractScrollArea *area, int step) {
    QScrollBar *v = area->verticalScrollBar();
    QElapsedTimer t;
    t.start();
    v->setValue(v->value() + step);
    // repaint() paints before it returns, whereas update() would only queue the paint and leave it
    // outside the measured time.
    area->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

struct OpenFigures {
    double firstPaint = 0;
};

// From the holder taking the reply to the first paint of `paintTarget` (a table or the cards).
double openDetail(StateContainer &c, const QSize &size, FakeApi &api, bool table, std::vector<double> *steps,
                  std::vector<double> *wheelSteps = nullptr) {
    // Lives on the stack, so the page placed in it goes away on return and each call measures a
    // newly built page.
    QWidget window;
    auto *col = bench::showColumnWindow(window, size);
    bench::PaintCounter counter;
    QElapsedTimer t;
    bool taken = false;
    // Subscribed before the page exists, so the change that brings the reply cannot be missed.
    auto sub = c.subscribe(CarGoodsListProvider::detailState, &window, [&] {
        const CarGoodsDetailState &s = c.notifier(CarGoodsListProvider::detailState).state();
        // Changes without loaded rows do not start the clock, and `taken` keeps later ones from
        // restarting it. With 0 sales the condition never holds, so the wait below runs to its 60
        // second limit.
        if (!taken && s.isLoaded && !s.detail.sales.isEmpty()) {
            taken = true;
            // Paints made while the page was still waiting for its data must not count as the
            // first paint of the detail.
            counter.paints = 0;
            t.start();
        }
    });
    // The page asks for its load after its first frame.
    auto *page = new CarGoodsDetailPage(5);
    QWidget *target = table ? page->table()->viewport() : page->cardList()->viewport();
    // A scroll area paints its content on its viewport, so that is where the paint events arrive.
    target->installEventFilter(&counter);
    col->addWidget(page);
    page->show();
    QElapsedTimer limit;
    limit.start();
    // Ends on the first paint after the reply. The clock is read after the loop, so the figure
    // also holds whatever else ran in that last pass of processEvents.
    while (!(taken && counter.paints > 0) && limit.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!taken || counter.paints == 0)
        std::fprintf(stderr, "no paint after the reply (taken %d, paints %d, requests %d, loading %d, loaded %d, sales %d, own %d)\n",
                     int(taken), counter.paints, api.requestCount(), int(c.read(CarGoodsListProvider::isDetailLoading)),
                     int(c.read(CarGoodsListProvider::isDetailLoaded)), int(c.read(CarGoodsListProvider::detailInfo).sales.size()),
                     int(page->showsOwnDetail()));
    const double ms = t.nsecsElapsed() / 1e6;
    // Scrolling comes after `ms` is taken, so it adds nothing to the opening time. `wheelSteps` is
    // used only when `steps` is given too.
    if (steps && table) {
        for (int i = 0; i < 30; ++i)
            steps->push_back(scrollStep(page->table(), 52 * 3));
        if (wheelSteps)
            for (int i = 0; i < 30; ++i)
                wheelSteps->push_back(bench::wheelStep(page->table()->viewport()));
    }
    return ms;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::quietDebugMessages();
    // Text that is not a number reads as 0, for the sales as for the rounds.
    const int sales = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    TestEnv env({.store = true});
    bench::signInSeller(*env.container, bench::book());
    const JsonValue reply = detailJson(sales);
    FakeApiReply answer = FakeApi::ok(reply);
    answer.contentType = "application/octet-stream";
    env.api->on("car_goods_detail", answer);

    // Serialised once, outside the rounds, so the decode figure covers only parsing the bytes and
    // filling the detail.
    const QByteArray bytes = reply.toJson();
    // Each round adds one sample to decode, table, cards and excel, and 30 to each of the step and
    // wheel lists: 90 with three rounds.
    std::vector<double> decode, table, cards, steps, anchorSteps, wheels, anchorWheels, excel;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        // Also feeds the anchor's model and the export further down, so both work on the same rows
        // as the page.
        const CarGoodsDetailInfo info = CarGoodsDetailInfo::fromJson(JsonValue::parse(bytes));
        decode.push_back(t.nsecsElapsed() / 1e6);

        // Dropped before each opening, so that the page has to load again instead of finding the
        // detail left by the previous one.
        env.container->invalidate(CarGoodsListProvider::detailState);
        table.push_back(openDetail(*env.container, QSize(1280, 720), *env.api, true, &steps, &wheels));
        env.container->invalidate(CarGoodsListProvider::detailState);
        cards.push_back(openDetail(*env.container, QSize(759, 900), *env.api, false, nullptr));

        // The anchor in the same round.
        QWidget window;
        auto *col = bench::showColumnWindow(window, QSize(1280, 720));
        // The view does not own its model. Declared after the window, the model is destroyed
        // first, and Qt then detaches the view from it.
        SaleModel model(info.sales);
        auto *view = new QTableView;
        // With fixed sections the view never measures contents to find a row height.
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(52);
        view->setModel(&model);
        col->addWidget(view);
        view->show();
        // Lets the first layout and paint happen here, so the first timed step does not pay for
        // them.
        QApplication::processEvents();
        for (int i = 0; i < 30; ++i)
            anchorSteps.push_back(scrollStep(view, 52 * 3));
        for (int i = 0; i < 30; ++i)
            anchorWheels.push_back(bench::wheelStep(view->viewport()));

        // Covers the whole export, since waitTask yields the path only once the task is done.
        t.restart();
        const QString path = waitTask(ShareExcelUtils::buildCarGoodsExcel(
            QStringLiteral("买家"), info.item, info.sales, QStringLiteral("已收"), QStringLiteral("应收"),
            QStringLiteral("八号摊")));
        excel.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(path);
    }
    // Goes to stderr, so stdout carries only the figures.
    for (const QString &shown : env.toast.shown)
        std::fprintf(stderr, "toast: %s\n", qPrintable(shown));
    std::printf("sales in the load: %d, rounds: %d\n", sales, rounds);
    std::printf("reply decoded into the detail (ms, median): %.1f\n", bench::median(decode));
    std::printf("holder to first paint, table 1280x720 (ms, median / worst): %.1f / %.1f\n", bench::median(table),
                bench::worst(table));
    std::printf("holder to first paint, cards 759x900 (ms, median / worst): %.1f / %.1f\n", bench::median(cards),
                bench::worst(cards));
    const double s = bench::median(steps), a = bench::median(anchorSteps);
    // The ratio is table over anchor: 6 ms against 4 ms prints 1.50. An anchor median of 0 prints
    // 0 instead of dividing by it.
    std::printf("scroll step, three rows, whole viewport repainted (ms, median): table %.2f, bare QTableView %.2f, "
                "ratio %.2f\n", s, a, a > 0 ? s / a : 0.0);
    const double w = bench::median(wheels), aw = bench::median(anchorWheels);
    std::printf("wheel step down, as the system delivers it (ms, median): table %.2f, bare QTableView %.2f, "
                "ratio %.2f\n", w, aw, aw > 0 ? w / aw : 0.0);
    std::printf("workbook export (ms, median / worst): %.1f / %.1f\n", bench::median(excel), bench::worst(excel));
    return 0;
}
