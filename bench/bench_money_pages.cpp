// Figures of the repay tab over 5,000 debtors, as a list (759 × 900) and as a grid (1280 × 720):
// one search change (filter, sort and the repaint that follows) and one scroll step. Prints
// numbers; no pass/fail. Arguments: rounds (40), debtors (5000).
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/mo_storage.h"
#include "data/debt_buyer_provider.h"
#include "home/page/sale_repay/debt_buyer_card_list.h"
#include "home/page/sale_repay/sale_repay_page.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/toast.h"

namespace {

// 20 characters, picked by i % 20. 王 sits at index 1, so debtors 1, 21, 41 and so on carry it: 250
// of 5,000 names for the search text 王.
const QString kSurnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何林罗高");

// The remainders spread the kinds of debtor. Debtor 20 is 张老板20 with initials "klb20", debt 740 /
// 10.0 = "74", two debts, a prepayment of 500 and borrowings of 1200.5, and is not marked for
// today. The integer remainder is taken before the division, so debts stay below 10,000 with at
// most one decimal.
JsonValue debtors(int n) {
    JsonValue rows = JsonValue::makeArray();
    for (int i = 1; i <= n; ++i) {
        rows.append(JsonValue{{"id", qint64(i)},
                              {"name", QString(kSurnames.mid(i % kSurnames.size(), 1) + QStringLiteral("老板%1").arg(i))},
                              {"initials", QStringLiteral("%1lb%2").arg(QChar(u'a' + (i * 7) % 26)).arg(i)},
                              {"debt_amount", QString::number((i * 37) % 100000 / 10.0)},
                              {"debt_count", QString::number(i % 9)},
                              {"prepay_amount", QString::fromLatin1(i % 4 ? "0" : "500")},
                              {"prepay_count", QString::fromLatin1(i % 4 ? "0" : "1")},
                              {"borrow_amount", QString::fromLatin1(i % 5 ? "0" : "1200.5")},
                              {"borrow_count", QString::fromLatin1(i % 5 ? "0" : "2")},
                              {"is_today", qint64(i % 3 == 0 ? 1 : 0)}});
    }
    // Only "debt_count" follows n; the other totals are fixed and are not sums of the rows.
    return JsonValue{{"debt_count", QString::number(n)}, {"debt_amount", "9999999"}, {"prepay_count", "0"},
                     {"prepay_amount", "0"}, {"borrow_count", "0"}, {"borrow_amount", "0"}, {"data", rows}};
}

void measure(StateContainer &c, QSize size, int rounds, const char *name) {
    QWidget window;
    QVBoxLayout *column = bench::showColumnWindow(window, size);
    auto *page = new SaleRepayPage;
    column->addWidget(page);
    window.show();
    QElapsedTimer wait;
    wait.start();
    // The rows arrive through the event loop, so it is pumped in slices of up to 20 ms until the
    // filtered list has some. After 20 s the run goes on regardless, and the printed row count
    // shows what was there.
    while (c.read(DebtBuyerProvider::filterDebtBuyerList).isEmpty() && wait.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();

    // The search alternates between texts that keep many, a few and all of the rows.
    const QStringList texts{QStringLiteral("老板1"), QStringLiteral("zlb"), QString(), QStringLiteral("王")};
    std::vector<double> search;
    // Sort and text both change each round. The texts repeat every four rounds and the sort every
    // two, so a given text always meets the same sort: 老板1 and the empty text with 0, zlb and 王
    // with 1. The default 40 rounds use each text ten times.
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        c.holder(DebtBuyerProvider::sortType).setState(i % 2);
        c.holder(DebtBuyerProvider::searchBuyerName).setState(texts[i % texts.size()]);
        // Paints at once, so filter, sort and drawing that result from the two state changes fall
        // within the sample.
        window.repaint();
        search.push_back(t.nsecsElapsed() / 1e6);
        // Events still queued are handled after the sample is stored, so they do not run into the
        // next one.
        QApplication::processEvents();
    }
    // With 40 rounds the last search was 王; clearing it lets the scroll steps, and the row count
    // printed below, cover the whole list.
    c.holder(DebtBuyerProvider::searchBuyerName).setState(QString());
    QApplication::processEvents();
    QScrollBar *bar = page->list()->verticalScrollBar();
    std::vector<double> scroll;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // The value clamps at the end of the list. The default 40 steps ask for 4,800 px in all.
        bar->setValue(bar->value() + 120);
        window.repaint();
        scroll.push_back(t.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    std::printf("%-5s %dx%d  rows %lld  columns %d\n", name, size.width(), size.height(),
                static_cast<long long>(page->list()->rows().size()), page->list()->columns());
    std::printf("  search change (filter, sort, repaint): median %.2f ms, worst %.2f ms (goal <= 16)\n",
                bench::median(search), bench::worst(search));
    std::printf("  scroll step of 120 px:                median %.2f ms, worst %.2f ms (goal <= 16)\n",
                bench::median(scroll), bench::worst(scroll));
}

}  // namespace

int main(int argc, char **argv) {
    // A platform chosen in the environment is kept, otherwise no display is needed. This has to
    // come before QApplication, whose constructor loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bench::quietDebugMessages();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
    TestStore store;
    MoStorage::init();
    FakeApi api;
    api.setSignatureCheck(false);
    configureNetFor(api);
    // The body is built once here, so generating the debtors is not repeated for each request.
    FakeApiReply reply = FakeApi::ok(debtors(count));
    // The loopback server would otherwise spend its time compressing; the client reads any type.
    reply.contentType = "application/octet-stream";
    api.on("debt_buyer_list", reply);
    StateContainer c;
    c.installAsInstance();
    RecordingToast toasts;
    Toast::setPresenter(&toasts);
    bench::signInSeller(c, bench::book());
    measure(c, QSize(759, 900), rounds, "list");
    if (!toasts.shown.isEmpty())
        std::printf("toasts: %s\n", qPrintable(toasts.shown.join(QStringLiteral(" | "))));
    measure(c, QSize(1280, 720), rounds, "grid");
    // Cleared while `toasts` still exists, because the presenter points at that local object.
    Toast::setPresenter(nullptr);
    return 0;
}
