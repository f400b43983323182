#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "common/book_info.h"
#include "data/sale_item.h"

class QVBoxLayout;
class StateContainer;

// What the benchmark programs share: their figures, their window and their signed-in seller.
namespace bench {

double median(std::vector<double> v);
// Peak resident set of the process in KiB, from /proc (0 where there is none).
qint64 peakRssKib();
double worst(const std::vector<double> &v);
// "median M (low-high)" of the figures, two decimals.
QString range(std::vector<double> v);
// Resident set now, in KiB.
qint64 currentRssKib();
// Starts the peak resident set afresh at the present size (Linux: clear_refs), so a later
// peakRssKib() is the peak of what ran in between.
void resetPeakRss();
// CPU time of the calling thread in ms (what it ran, not what the machine made it wait).
double threadCpuMs();

// Qt's debug chatter stays out of the printed figures; warnings still go to stderr.
void quietDebugMessages();

// The benchmarks' book: id 8, amounts to the cent when `penny`.
BookInfo book(bool penny = true);
// Signs the benchmarks' seller (id 21) in, with `book` as the book.
void signInSeller(StateContainer &c, const BookInfo &book);

// Shows `window` at `size` with an empty column for the widget under measure.
QVBoxLayout *showColumnWindow(QWidget &window, QSize size = QSize(1280, 720));

// Counts paints of the widgets it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override;
};

// Opens a fresh W in `window`'s layout `runs` times, each timed until it has painted; the one
// opened before is deleted first and the last one stays in `opened`.
template <class W>
std::vector<double> timeOpens(QWidget &window, int runs, W *&opened) {
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        delete opened;
        QElapsedTimer t;
        t.start();
        opened = new W;
        window.layout()->addWidget(opened);
        opened->show();
        window.repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    return ms;
}

// Keystrokes into `editor`, a "7" and a Backspace in turn, each timed until the event loop is idle
// again; a key after which `paints()` has not grown counts as unpainted.
struct KeyFigures {
    std::vector<double> ms;
    int unpainted = 0;
};
KeyFigures typeSevensAndBackspaces(QWidget *editor, int keys, const std::function<int()> &paints);

// `n` stored sales of varied goods, buyers, weights, charges and dates, numbered from `offset`;
// `cardExtras` adds long notes and photo links, as the card reports show them.
QList<SaleItem> sampleSales(int n, int offset = 0, bool cardExtras = false);

// One wheel notch down over `target`, delivered as the system would, until its update is painted.
double wheelStep(QWidget *target);

}  // namespace bench
