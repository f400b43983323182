// One buyer's open sales: the whole chain of 200 pages x 60 rows from the loopback FakeApi into
// the debt-detail holder. Prints the total time, the time per page, the last pages against the
// first (each page's time from the page before it arrived: request, reply, decode, append and
// whoever listens) and the holder's memory; the same chain with the debt tab on screen as a
// table and as cards; then, with the 12,000 rows on screen as cards and as a table, the time
// from a row toggle, "全选" and a scroll step to the repainted window (each should stay within
// a 16 ms frame).
// Arguments: rounds (3), rows answered per page (60).
#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "data/buyer_detail_provider.h"
#include "home/page/debt/buyer_debt_detail_debt_view.h"
#include "state/state_container.h"
#include "widgets/app_list_view.h"
#include "support/bench_helpers.h"
#include "support/net_fixture.h"

namespace {

constexpr int kPages = 200;
int kRows = 60;  // the page size the holder asks for; a second argument changes what is answered

FakeApiReply pageReply(int page) {
    JsonValue rows = JsonValue::makeArray();
    for (int i = 0; i < kRows; ++i) {
        const qint64 id = qint64(page - 1) * kRows + i + 1;
        rows.append(JsonValue{{"id", id},
                              {"buyer_id", 7},
                              {"goods_name", "白菜"},
                              {"count", "3"},
                              {"weight", "50.5"},
                              {"unit", "2.5"},
                              {"unit_name", "件"},
                              {"total_amount", "126.25"},
                              {"should_amount", "126.25"},
                              {"operate_date", 1741132800},
                              {"real_amount", "100"},
                              {"debt", "26.25"},
                              {"note", "早市"},
                              {"sale_date", 1741132800},
                              {"buyer_name", "张三"},
                              {"operator_name", "李四"}});
    }
    FakeApiReply reply = FakeApi::ok(JsonValue{{"count", "12000"},
                                 {"debt_amount", "315000"},
                                 {"filter_debt_amount", "1575"},
                                 {"mobile", "13800001111"},
                                 {"cur_page", page},
                                 {"last_page", kPages},
                                 {"list_count", kPages * kRows},
                                 {"data", rows}});
    // Otherwise the loopback server spends most of the run compressing replies, which is not the
    // client's time; the client reads the body whatever its type.
    reply.contentType = "application/octet-stream";
    return reply;
}

qint64 textBytes(const QString &s) { return s.capacity() * qint64(sizeof(QChar)); }

// The rows and flags the state holds: the records and the text payloads they own (shared texts
// are counted once per row, so this is an upper bound).
qint64 stateBytes(const DebtBuyerDetailState &s) {
    qint64 bytes = s.buyerDebtDetail.data.capacity() * qint64(sizeof(SaleItem));
    for (const SaleItem &row : s.buyerDebtDetail.data) {
        for (const QString *text : {&row.goods_name, &row.count, &row.weight, &row.unit, &row.unit_name,
                                    &row.total_amount, &row.should_amount, &row.real_amount, &row.debt, &row.note,
                                    &row.buyer_name, &row.operator_name, &row.gross_weight, &row.tare_weight})
            bytes += textBytes(*text);
    }
    return bytes + s.selectedDebtList.capacity() * qint64(sizeof(bool));
}

// Runs `step` `reps` times, each followed by the repaint it asked for; the mean in ms.
template <class F>
double meanRepaintMs(int reps, F step) {
    QElapsedTimer timer;
    qint64 total = 0;
    for (int i = 0; i < reps; ++i) {
        QCoreApplication::processEvents();
        timer.start();
        step(i);
        // The update requests are posted; handling them paints the dirty parts of the window.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        total += timer.nsecsElapsed();
    }
    return total / 1e6 / reps;
}

// The debt tab over the loaded holder, as cards (759 wide) and as a table (1280 wide).
void benchRepaints(StateContainer &container) {
    DebtBuyerItem buyer;
    buyer.id = 7;
    auto &detail = container.notifier(BuyerDetailProvider::debtBuyerDetailState);
    const int rows = int(detail.state().buyerDebtDetail.data.size());
    for (const QSize size : {QSize(759, 900), QSize(1280, 720)}) {
        QWidget window;
        window.resize(size);
        auto *view = new BuyerDebtDetailDebtView(buyer, &window);
        view->setGeometry(window.rect());
        window.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        window.repaint();
        const bool table = view->isTabletLayout();
        QAbstractScrollArea *area = table ? static_cast<QAbstractScrollArea *>(view->table()->view())
                                          : static_cast<QAbstractScrollArea *>(view->list());
        const double toggle = meanRepaintMs(40, [&](int i) { detail.selectDebt(i % 8); });
        const double all = meanRepaintMs(10, [&](int i) { detail.selectAll(i % 2 == 0); });
        const double scroll = meanRepaintMs(40, [&](int i) {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(bar->value() + (i % 2 ? -1 : 1) * bar->singleStep() * 3);
        });
        std::printf("%d rows as %s (%dx%d): row toggle %.2f ms, 全选 %.2f ms, scroll step %.2f ms (frame budget 16 ms)\n",
                    rows, table ? "table" : "cards", size.width(), size.height(), toggle, all, scroll);
    }
}

// Times of the pages after the first: each from the arrival of the one before.
struct ChainRun {
    double totalMs = 0;
    std::vector<double> pageMs;  // pages 2..200
    int rows = 0;
    // The last ten pages against the first ten appended (medians of each).
    double ratio() const {
        if (pageMs.size() < 20)
            return 0;
        const std::vector<double> first(pageMs.begin(), pageMs.begin() + 10), last(pageMs.end() - 10, pageMs.end());
        return bench::median(last) / bench::median(first);
    }
    double firstMs() const { return pageMs.size() < 10 ? 0 : bench::median({pageMs.begin(), pageMs.begin() + 10}); }
    double lastMs() const { return pageMs.size() < 10 ? 0 : bench::median({pageMs.end() - 10, pageMs.end()}); }
};

// Fetches the whole chain into `container`'s holder and times each page.
ChainRun runChain(StateContainer &container, FakeApi &api) {
    auto &detail = container.notifier(BuyerDetailProvider::debtBuyerDetailState);
    ChainRun run;
    QEventLoop loop;
    QElapsedTimer timer;
    qint64 lastAt = -1;
    qsizetype lastRows = 0;
    container.subscribe(BuyerDetailProvider::debtBuyerDetailState, &loop, [&](const DebtBuyerDetailState &s) {
        const qsizetype rows = s.buyerDebtDetail.data.size();
        if (s.isLoaded && rows > lastRows) {
            const qint64 now = timer.nsecsElapsed();
            if (lastAt >= 0 && lastRows > 0)
                run.pageMs.push_back((now - lastAt) / 1e6);
            lastAt = now;
            lastRows = rows;
        }
        if (s.isLoaded && !s.isLoading && !s.isLoadingMore)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    api.clearRequests();
    timer.start();
    (void)detail.fetchData(JsonValue{{"buyer_id", 7}});
    loop.exec();
    run.totalMs = timer.nsecsElapsed() / 1e6;
    run.rows = int(detail.state().buyerDebtDetail.data.size());
    return run;
}

void printChains(const char *what, const std::vector<ChainRun> &runs) {
    std::vector<double> total, first, last, ratio;
    for (const ChainRun &r : runs) {
        total.push_back(r.totalMs);
        first.push_back(r.firstMs());
        last.push_back(r.lastMs());
        ratio.push_back(r.ratio());
    }
    std::printf("%s: whole chain (ms) %s\n", what, qPrintable(bench::range(total)));
    std::printf("  a page appended (ms): the first ten %s, the last ten %s\n", qPrintable(bench::range(first)),
                qPrintable(bench::range(last)));
    std::printf("  ratio last / first (goal <= 2): %s\n", qPrintable(bench::range(ratio)));
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (argc > 2)
        kRows = std::max(1, std::atoi(argv[2]));  // e.g. 1, to see the per-request cost alone

    QList<FakeApiReply> replies;
    for (int page = 1; page <= kPages; ++page)
        replies.append(pageReply(page));
    FakeApi api;
    api.on("buyer_debt_detail", [&replies](const FakeApiRequest &r) {
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        return replies.value(page - 1, FakeApi::error(404, QStringLiteral("no page")));
    });
    configureNetFor(api, fixedAuthSources(), {15000, 10000, 15000});

    std::printf("buyer debt chain: %d pages x %d rows\n", kPages, kRows);
    const qint64 rssBefore = bench::peakRssKib();
    StateContainer kept;
    std::vector<ChainRun> holderRuns;
    for (int round = 1; round <= rounds; ++round) {
        StateContainer own;
        // The last round's rows stay for the repaint figures.
        StateContainer &container = round == rounds ? kept : own;
        const ChainRun run = runChain(container, api);
        holderRuns.push_back(run);
        const DebtBuyerDetailState s = container.holder(BuyerDetailProvider::debtBuyerDetailState).state();
        std::printf("round %d: %d rows, %d requests, total %.1f ms, %.2f ms per page, state rows ~%.2f MiB\n", round,
                    run.rows, api.requestCount(), run.totalMs, run.totalMs / kPages, stateBytes(s) / (1024.0 * 1024.0));
    }
    const qint64 rssAfter = bench::peakRssKib();
    std::printf("peak RSS (VmHWM): %lld KiB before, %lld KiB after (+%lld KiB)\n", static_cast<long long>(rssBefore),
                static_cast<long long>(rssAfter), static_cast<long long>(rssAfter - rssBefore));
    printChains("the holder alone", holderRuns);

    // The same chain with the account's debt tab on screen, as the page shows it.
    for (const QSize size : {QSize(1280, 720), QSize(759, 900)}) {
        std::vector<ChainRun> viewRuns;
        bool table = false;
        for (int round = 1; round <= rounds; ++round) {
            StateContainer container;
            container.installAsInstance();
            DebtBuyerItem buyer;
            buyer.id = 7;
            QWidget window;
            window.resize(size);
            auto *view = new BuyerDebtDetailDebtView(buyer, &window);
            view->setGeometry(window.rect());
            window.show();
            QCoreApplication::processEvents();
            table = view->isTabletLayout();
            viewRuns.push_back(runChain(container, api));
        }
        printChains(table ? "with the debt tab as a table (1280x720)" : "with the debt tab as cards (759x900)", viewRuns);
    }

    kept.installAsInstance();
    benchRepaints(kept);
    return 0;
}
