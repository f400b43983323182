// Figures of the repayment share document over a repayment of many sales: its layout (the
// content built and measured) and its first paint at 1280 × 720 and at 759 × 900 (the compact
// form), each run on a fresh document, then one scroll step; and the peak resident set. The
// document paints only the rows in view and holds no widget per row. Prints numbers; no
// pass/fail. Arguments: rounds (20), sales (2000).
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/mo_storage.h"
#include "data/repay_detail_info.h"
#include "home/page/statistic/repay_share_view.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "support/money_report_samples.h"
#include "support/test_env.h"

namespace {

void measure(const RepayDetailInfo &detail, QSize size, int rounds, const char *name) {
    QWidget window;
    QVBoxLayout *column = bench::showColumnWindow(window, size);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
    window.show();
    QApplication::processEvents();
    const bool compact = size.width() < 760;
    std::vector<double> layout, paint, step;
    int children = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        auto *doc = new RepayShareDocument;
        doc->setContent(RepayShareView::contentFor(detail), compact);
        const int height = doc->heightForWidth(scroll->viewport()->width());
        layout.push_back(t.nsecsElapsed() / 1e6);
        if (height <= 0)
            std::printf("no height\n");
        t.restart();
        delete scroll->takeWidget();
        scroll->setWidget(doc);
        window.repaint();
        paint.push_back(t.nsecsElapsed() / 1e6);
        children = int(doc->findChildren<QWidget *>().size());
        QApplication::processEvents();
        t.restart();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 340);
        window.repaint();
        step.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s, %d sales: layout median %.2f ms (worst %.2f), first paint median %.2f ms (worst %.2f), "
                "scroll step median %.2f ms; %d child widgets in the document\n",
                name, int(detail.sales.size()), bench::median(layout), bench::worst(layout), bench::median(paint),
                bench::worst(paint), bench::median(step), children);
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::quietDebugMessages();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    TestStore store;
    MoStorage::init();
    StateContainer container;
    container.installAsInstance();
    bench::signInSeller(container, bench::book());

    const qint64 rssBefore = bench::peakRssKib();
    const RepayDetailInfo detail =
        RepayDetailInfo::fromJson(MoneyReportSamples::repayDetail(11, MoneyReportSamples::sales(count), 50, 50));
    measure(detail, QSize(1280, 720), rounds, "regular 1280x720");
    measure(detail, QSize(759, 900), rounds, "compact 759x900");
    const qint64 rssAfter = bench::peakRssKib();
    std::printf("peak RSS (VmHWM): %lld KiB before, %lld KiB after (+%lld KiB)\n", static_cast<long long>(rssBefore),
                static_cast<long long>(rssAfter), static_cast<long long>(rssAfter - rssBefore));
    return 0;
}
