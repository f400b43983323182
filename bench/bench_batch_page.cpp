// Figures of the batch entry page in its grid layout over 500 lines: opening the page until its
// first paint, and one keystroke in the price of a middle row until the grid and the page's
// count and debt have repainted. The list layout's card list follows a change of the draft too:
// its figure is one line changed elsewhere until the cards have repainted. Prints numbers; no
// pass/fail.
#include <QApplication>
#include <QLineEdit>

#include <cstdio>

#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "home/page/add_sale/batch_record_page.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "support/test_fixture.h"

using bench::median;
using bench::PaintCounter;
using bench::worst;

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::quietDebugMessages();
    TestEnv env({.store = true, .api = false, .toasts = false});
    StateContainer &container = *env.container;
    bench::signInSeller(container, bench::book());
    auto &draft = container.notifier(AddSaleProvider::addSaleState);
    draft.setSaleType(2);
    QList<AddSaleItem> lines;
    for (int i = 0; i < 500; ++i) {
        AddSaleItem l;
        l.goods_name = QStringLiteral("货品%1").arg(i);
        l.count = QString::number(i % 7 + 1);
        l.unit = QStringLiteral("3.5");
        l.total_amount = QString::number((i % 7 + 1) * 35) + QStringLiteral(".5");
        l.should_amount = l.total_amount;
        l.debt = l.total_amount;
        l.is_calculate_by_count = 1;
        l.unit_name = QStringLiteral("件");
        l.type = 3;
        lines << l;
    }
    draft.replaceBatchSaleData(lines);

    QWidget window;
    bench::showColumnWindow(window);

    MoStorage::setBatchExcelSheet(true);
    BatchRecordPage *page = nullptr;
    const std::vector<double> opens = bench::timeOpens(window, 10, page);
    std::printf("batch page (grid) open over 500 lines until first paint: median %.2f ms, max %.2f ms\n",
                median(opens), worst(opens));

    auto *sheet = qobject_cast<BatchExcelSheet *>(page->sheet());
    sheet->focusCell(250, BatchSheetCol::price);
    QLineEdit *editor = sheet->editor();
    editor->end(false);
    QApplication::processEvents();
    PaintCounter rows, summary;
    sheet->rowsViewport()->installEventFilter(&rows);
    page->summaryRow()->installEventFilter(&summary);
    const bench::KeyFigures keys =
        bench::typeSevensAndBackspaces(editor, 300, [&] { return rows.paints + summary.paints; });
    std::printf("keystroke in a middle row's price until grid and page have repainted (500 lines): "
                "median %.3f ms, max %.3f ms over %zu keys, %d without a paint (debt %s)\n",
                median(keys.ms), worst(keys.ms), keys.ms.size(), keys.unpainted, qPrintable(page->debtText()));

    // The list layout: a line changed elsewhere until the cards have repainted.
    page->setSheetMode(false);
    QApplication::processEvents();
    PaintCounter cards;
    page->wideList()->viewport()->installEventFilter(&cards);
    std::vector<double> changes;
    for (int i = 0; i < 100; ++i) {
        AddSaleItem l = lines.at(1);
        l.real_amount = QString::number(i);
        QElapsedTimer t;
        t.start();
        draft.updateSaleDataAt(1, l);
        QApplication::processEvents();
        changes.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("list layout: one line changed until the cards have repainted (500 lines): median %.3f ms, "
                "max %.3f ms, %d paints\n",
                median(changes), worst(changes), cards.paints);
    delete page;
    return 0;
}
