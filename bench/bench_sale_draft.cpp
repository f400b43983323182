// A 500-line sale draft: one line replaced with every derived holder of the draft watched, the open
// debt of the batch, and the content text a save sends. Prints the mean time per call.
// Arguments: rounds (200), lines (500).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include "data/add_sale_provider.h"
#include "state/state_container.h"

namespace {

// Fills a sale draft with generated batch lines, subscribes one shared counter to nine holders,
// and then times three loops: replacing a line, summing the open debt and building the content
// text. The loops share one draft, so the last two work on the lines as the first left them. A
// single timer is restarted between the loops, and each total goes to a helper that prints the
// mean beside its goal.
AddSaleItem batchLine(int i) {
    AddSaleItem line;
    line.buyer_id = 17;
    line.oper_id = 3;
    line.goods_name = QStringLiteral("白菜%1").arg(i);
    line.count = QString::number(i % 9 + 1);
    line.weight = QStringLiteral("%1.5").arg(i % 40 + 10);
    line.unit = QStringLiteral("2.35");
    line.unit_name = QStringLiteral("件");
    line.total_amount = QStringLiteral("%1.25").arg(i * 3 + 20);
    // total_amount is dereferenced here, so it must be set first.
    line.should_amount = *line.total_amount;
    line.real_amount = QStringLiteral("10");
    line.debt = QStringLiteral("%1.25").arg(i * 3 + 10);
    line.is_mljq = i % 3 == 0 ? 1 : 0;
    line.is_calculate_by_count = 0;
    line.state = 0;
    line.sale_date = 0;
    line.type = 3;
    line.note = QStringLiteral("早市");
    line.modify_date = 0;
    line.operate_date = 0;
    line.weight_unit = 1;
    line.gross_weight = QStringLiteral("0");
    line.tare_weight = QStringLiteral("0");
    return line;
}

void report(const char *what, qint64 totalNs, int rounds, double limitMs) {
    // 200 rounds in 100,000,000 ns give 0.5 ms per call. Going over the limit only adds a mark to
    // the line; the exit code stays 0.
    const double meanMs = double(totalNs) / rounds / 1e6;
    std::printf("%-44s %9.4f ms per call (goal <= %.0f ms)%s\n", what, meanMs, limitMs,
                meanMs <= limitMs ? "" : "  OVER");
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 500;

    StateContainer container;
    AddSaleNotifier &draft = container.notifier(AddSaleProvider::addSaleState);
    QList<AddSaleItem> data;
    for (int i = 0; i < lines; ++i)
        data.append(batchLine(i));
    draft.setSaleType(2);
    draft.replaceBatchSaleData(data);

    // Every holder a batch page watches.
    int wakes = 0;
    const auto count = [&wakes] { ++wakes; };
    // Subscribing comes after the draft is filled, so filling it is not part of the wake count.
    QList<Subscription> subscriptions{
        container.subscribe(AddSaleProvider::addSaleState, nullptr, count),
        container.subscribe(AddSaleProvider::saleType, nullptr, count),
        container.subscribe(AddSaleProvider::isPriceByCount, nullptr, count),
        container.subscribe(AddSaleProvider::isCalcPriceConverse, nullptr, count),
        container.subscribe(AddSaleProvider::isMljq, nullptr, count),
        container.subscribe(AddSaleProvider::isWeightByKg, nullptr, count),
        container.subscribe(AddSaleProvider::isGrossTareMode, nullptr, count),
        container.subscribe(AddSaleProvider::buyerItem, nullptr, count),
        container.subscribe(AddSaleProvider::goodsItem, nullptr, count),
    };

    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r) {
        // The line is copied, changed and written back, and the copy is part of the timed span.
        // The index wraps at the line count: 200 rounds over 500 lines touch the first 200 once
        // each.
        AddSaleItem line = draft.state().saleData.at(r % lines);
        // The round number makes the note differ from the one it replaces, so each update carries
        // a real change.
        line.note = QStringLiteral("改%1").arg(r);
        draft.updateSaleDataAt(r % lines, line);
    }
    const qint64 updateNs = timer.nsecsElapsed();

    timer.restart();
    Decimal debt;
    for (int r = 0; r < rounds; ++r)
        debt = draft.getDebtAmount(QStringLiteral("50"));
    const qint64 debtNs = timer.nsecsElapsed();

    timer.restart();
    qsizetype bytes = 0;
    for (int r = 0; r < rounds; ++r)
        bytes = AddSaleItem::contentText(draft.state().saleData).size();
    const qint64 contentNs = timer.nsecsElapsed();

    std::printf("sale draft of %d lines, %d rounds (draft watchers woken %d times)\n", lines, rounds, wakes);
    report("updateSaleDataAt, all holders watched", updateNs, rounds, 1);
    report("getDebtAmount", debtNs, rounds, 1);
    report("content text", contentNs, rounds, 10);
    // Printing the last debt and size puts the results of the loops to use, so their work cannot
    // be dropped as unused.
    std::printf("open debt %s, content %lld characters\n", qPrintable(debt.toString()), qint64(bytes));
    // The subscriptions end while the container and the counter their callback refers to are still
    // alive.
    for (Subscription s : subscriptions)
        s.unsubscribe();
    return 0;
}
