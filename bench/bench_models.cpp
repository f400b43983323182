// Reading replies into models: a page of 20,000 sales (the longest list a screen loads at once)
// and the dashboard totals. Prints the median time of each over the rounds.
// Arguments: rounds (15), rows (20000).
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/sale_item.h"
#include "home/provider/home_provider.h"

namespace {

// Rows differ only in their id. Numbers come both as text and as JSON numbers ("should_amount" is
// "126.25", "debt" is 26.25), so the timed read meets both forms.
JsonValue salePage(int rows) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i) {
        data.append(JsonValue{{"id", qint64(i + 1)},
                              {"buyer_id", 7},
                              {"goods_name", "白菜"},
                              {"count", "3"},
                              {"weight", "50.5"},
                              {"unit", "2.5"},
                              {"unit_name", "件"},
                              {"total_amount", "126.25"},
                              {"should_amount", "126.25"},
                              {"real_amount", "100"},
                              {"debt", 26.25},
                              {"type", "1"},
                              {"note", "早市"},
                              {"is_calculate_by_count", 0},
                              {"state", 0},
                              {"sale_date", 1741132800},
                              {"operate_date", 1741132800},
                              {"buyer_name", "张三"},
                              {"operator_name", "李四"},
                              {"weight_unit", 1},
                              {"gross_weight", "0"},
                              {"tare_weight", "0"}});
    }
    return JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", data}};
}

// Each call is timed on its own and the middle sample returned: index 7 of the default 15.
// `rounds` must be at least 1, since an empty vector has no element to return.
template <class Read>
double medianMs(int rounds, Read read) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        read();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    // atoi() gives 0 for text that is not a number; raising it to 1 keeps medianMs() supplied with
    // a sample and, for `rows`, the division in the printout valid.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;

    // Built once outside the timer, and already a JsonValue, so the figure covers conversion to
    // models and not the parsing of JSON text.
    const JsonValue page = salePage(rows);
    // Collects sizes from the models and is printed at the end, so the reads have a visible result
    // and cannot be optimised away as unused.
    qsizetype read = 0;
    const double pageMs = medianMs(rounds, [&] { read += SaleInfo::fromJson(page).data.size(); });

    const JsonValue totals{{"debt_count", "12"},   {"debt_amount", "3020.5"}, {"prepay_count", 3},
                           {"prepay_amount", 200}, {"borrow_count", "0"},     {"borrow_amount", "0"},
                           {"today", JsonValue{{"debt_count", "1"}, {"repay_amount", "20"}}}};
    const double totalsMs = medianMs(rounds, [&] {
        // One reply is too short to time well alone. With 1,000 per round, the milliseconds of a
        // round equal the microseconds of one reply: 2.5 ms / 1000 = 2.5 us. The printout
        // therefore uses `totalsMs` unconverted, and changing this count means changing that line.
        for (int i = 0; i < 1000; ++i)
            read += TotalStatistics::fromJson(totals).today.repay_amount.size();
    });

    std::printf("sale page of %d rows: %.2f ms (%.3f us a row)\n", rows, pageMs, pageMs * 1000.0 / rows);
    std::printf("dashboard totals: %.3f us a reply\n", totalsMs);
    std::printf("(%lld values read, median of %d rounds)\n", static_cast<long long>(read), rounds);
    return 0;
}
