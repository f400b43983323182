// Figures of the buyer picker over 3,000 buyers: time from the call to the first painted frame,
// and per keystroke of a typed query (filter, arrange and repaint). Prints numbers; no pass/fail.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/buyer_provider.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "state/state_container.h"
#include "widgets/overlay_host.h"
#include "support/test_hooks.h"

// Opens the picker ten times over made-up buyers, then types a query into the picker left open by
// the last round, so the opening loop has to come first. Both loops time synchronous repaints and
// hand their samples to a median that takes the upper middle value of an even count: index 5 of
// the ten sorted openings.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    StateContainer container;
    container.installAsInstance();

    static const QString kSurnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何林罗高");
    QList<BuyerItem> rows;
    for (int i = 1; i <= 3000; ++i) {
        const QString name = kSurnames.mid(i % kSurnames.size(), 1) + QStringLiteral("老板%1").arg(i);
        // Row 27 gets the surname at index 7 of the 20 (27 % 20) and the initials "blb27" (27 % 26
        // = 1, so 'b').
        rows << BuyerItem{.id = i,
                          .name = name,
                          .mobile = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                          .initials = QStringLiteral("%1lb%2").arg(QChar(u'a' + i % 26)).arg(i)};
    }
    hooks(container.notifier(BuyerProvider::buyerState))._setData(rows, false, true);

    QWidget window;
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> opens;
    BuyerPickerSheet *picker = nullptr;
    for (int round = 0; round < 10; ++round) {
        if (picker) {
            // The previous sheet is closed before the clock starts, so closing is not counted.
            OverlayLayer::containing(picker)->close();
            QCoreApplication::processEvents();
        }
        QElapsedTimer t;
        t.start();
        picker = showBuyerPicker(&window, 17, {});
        // repaint() paints before it returns, so the frame falls inside the timed span without
        // waiting for the event loop.
        picker->repaint();
        picker->grid()->viewport()->repaint();
        opens.push_back(t.nsecsElapsed() / 1e6);
    }
    // Let the entrance settle so the grid has its final size.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400) QCoreApplication::processEvents();

    std::vector<double> keys;
    const QString query = QStringLiteral("老板12");
    for (int round = 0; round < 20; ++round) {
        picker->searchEdit()->clear();
        // The text grows by one character a sample, from 老 to 老板12, so each key filters by a
        // longer prefix; 20 rounds of 4 keys give 80 samples. The clear is not timed.
        for (const QChar c : query) {
            QElapsedTimer t;
            t.start();
            picker->searchEdit()->insert(QString(c));
            picker->grid()->viewport()->repaint();
            keys.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    // findChildren searches at any depth, so nested widgets count too.
    const int widgets = int(picker->grid()->findChildren<QWidget *>().size());
    std::printf("buyer picker, 3000 buyers: open to first paint median %.2f ms (max %.2f ms)\n", median(opens),
                *std::max_element(opens.begin(), opens.end()));
    std::printf("per keystroke (filter, arrange, repaint) median %.3f ms, max %.3f ms over %zu keys\n", median(keys),
                *std::max_element(keys.begin(), keys.end()), keys.size());
    std::printf("chips painted by one grid widget: %d chips, %d child widgets in the grid\n",
                int(picker->grid()->chips().size()), widgets);
    return 0;
}
