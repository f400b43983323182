// Figures of the batch grid over 500 lines: opening it until its first paint, and one keystroke
// in the price of a middle row until the draft holds the new list and the window has repainted.
// Prints numbers; no pass/fail.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>

#include <cstdio>

#include "data/add_sale_provider.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "state/state_container.h"
#include "support/bench_helpers.h"
#include "support/test_fixture.h"

using bench::median;
using bench::worst;

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::quietDebugMessages();
    TestEnv env({.store = true, .api = false, .toasts = false});
    StateContainer &container = *env.container;
    BookInfo book = bench::book();
    book.add_name_1 = QStringLiteral("运费");
    bench::signInSeller(container, book);
    auto &draft = container.notifier(AddSaleProvider::addSaleState);
    QList<AddSaleItem> lines;
    for (int i = 0; i < 500; ++i) {
        AddSaleItem l;
        l.goods_name = QStringLiteral("货品%1").arg(i);
        l.count = QString::number(i % 7 + 1);
        l.weight = QString();
        l.unit = QStringLiteral("3.5");
        l.total_amount = QString::number((i % 7 + 1) * 3.5);
        l.is_calculate_by_count = 1;
        l.is_mljq = 0;
        l.unit_name = QStringLiteral("件");
        l.type = 3;
        lines << l;
    }
    draft.replaceBatchSaleData(lines);

    QWidget window;
    bench::showColumnWindow(window);

    BatchExcelSheet *sheet = nullptr;
    const std::vector<double> opens = bench::timeOpens(window, 10, sheet);
    std::printf("grid open over 500 lines until first paint: median %.2f ms, max %.2f ms\n", median(opens),
                worst(opens));

    sheet->focusCell(250, BatchSheetCol::price);
    QLineEdit *editor = sheet->editor();
    editor->end(false);
    QApplication::processEvents();
    // Paints of the rows count as the end of a keystroke: the edit, the draft, the page's
    // watchers and the repaint all happen before the event loop is idle again.
    bench::PaintCounter counter;
    sheet->rowsViewport()->installEventFilter(&counter);
    const bench::KeyFigures keys = bench::typeSevensAndBackspaces(editor, 300, [&] { return counter.paints; });
    const QString last = draft.state().saleData.value(250).total_amount.value_or(QString());
    std::printf("keystroke in a middle row's price until the rows have repainted (500 lines): "
                "median %.3f ms, max %.3f ms over %zu keys, %d without a paint (line total %s)\n",
                median(keys.ms), worst(keys.ms), keys.ms.size(), keys.unpainted, qPrintable(last));
    return 0;
}
