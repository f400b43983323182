// Figures of the batch entry page in its grid layout over 500 lines: opening the page until its
// first paint, and one keystroke in the price of a middle row until the grid and the page's
// count and debt have repainted. The list layout's card list follows a change of the draft too:
// its figure is one line changed elsewhere until the cards have repainted. Prints numbers; no
// pass/fail.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "home/page/add_sale/batch_record_page.h"
#include "state/state_container.h"
#include "support/test_env.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Counts paints of the widgets it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    TestStore store;
    MoStorage::init();
    StateContainer container;
    container.installAsInstance();
    UserInfo user;
    user.id = 21;
    user.user_type = 1;
    user.token = QStringLiteral("tok");
    container.notifier(UserProviders::userInfo).loginSuccess(user);
    BookInfo book;
    book.id = 8;
    book.is_penny = 1;
    container.notifier(BookProviders::bookInfo).onSuccess(book);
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
    window.resize(1280, 720);
    auto *lay = new QVBoxLayout(&window);
    window.show();
    QApplication::processEvents();

    MoStorage::setBatchExcelSheet(true);
    std::vector<double> opens;
    BatchRecordPage *page = nullptr;
    for (int run = 0; run < 10; ++run) {
        delete page;
        QElapsedTimer t;
        t.start();
        page = new BatchRecordPage;
        lay->addWidget(page);
        page->show();
        window.repaint();
        opens.push_back(t.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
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
    std::vector<double> keys;
    int unpainted = 0;
    for (int i = 0; i < 300; ++i) {
        const bool digit = i % 2 == 0;
        const int before = rows.paints + summary.paints;
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, digit ? Qt::Key_7 : Qt::Key_Backspace, Qt::NoModifier,
                        digit ? QStringLiteral("7") : QString());
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        keys.push_back(t.nsecsElapsed() / 1e6);
        if (rows.paints + summary.paints == before)
            ++unpainted;
    }
    std::printf("keystroke in a middle row's price until grid and page have repainted (500 lines): "
                "median %.3f ms, max %.3f ms over %zu keys, %d without a paint (debt %s)\n",
                median(keys), worst(keys), keys.size(), unpainted, qPrintable(page->debtText()));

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
