// Figures of the batch grid over 500 lines: opening it until its first paint, and one keystroke
// in the price of a middle row until the draft holds the new list and the window has repainted.
// Prints numbers; no pass/fail.
#include <QAbstractScrollArea>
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
#include "home/page/add_sale/batch_excel_sheet.h"
#include "state/state_container.h"
#include "support/test_env.h"

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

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
    book.add_name_1 = QStringLiteral("运费");
    container.notifier(BookProviders::bookInfo).onSuccess(book);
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
    window.resize(1280, 720);
    auto *lay = new QVBoxLayout(&window);
    window.show();
    QApplication::processEvents();

    std::vector<double> opens;
    BatchExcelSheet *sheet = nullptr;
    for (int run = 0; run < 10; ++run) {
        delete sheet;
        QElapsedTimer t;
        t.start();
        sheet = new BatchExcelSheet;
        lay->addWidget(sheet);
        sheet->show();
        window.repaint();
        opens.push_back(t.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    std::printf("grid open over 500 lines until first paint: median %.2f ms, max %.2f ms\n", median(opens),
                *std::max_element(opens.begin(), opens.end()));

    sheet->focusCell(250, BatchSheetCol::price);
    QLineEdit *editor = sheet->editor();
    editor->end(false);
    QApplication::processEvents();
    // Paints of the rows count as the end of a keystroke: the edit, the draft, the page's
    // watchers and the repaint all happen before the event loop is idle again.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    sheet->rowsViewport()->installEventFilter(&counter);
    std::vector<double> keys;
    int unpainted = 0;
    for (int i = 0; i < 300; ++i) {
        const bool digit = i % 2 == 0;
        const int key = digit ? Qt::Key_7 : Qt::Key_Backspace;
        const QString text = digit ? QStringLiteral("7") : QString();
        const int before = counter.paints;
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        keys.push_back(t.nsecsElapsed() / 1e6);
        if (counter.paints == before)
            ++unpainted;
    }
    const QString last = draft.state().saleData.value(250).total_amount.value_or(QString());
    std::printf("keystroke in a middle row's price until the rows have repainted (500 lines): "
                "median %.3f ms, max %.3f ms over %zu keys, %d without a paint (line total %s)\n",
                median(keys), *std::max_element(keys.begin(), keys.end()), keys.size(), unpainted, qPrintable(last));
    return 0;
}
