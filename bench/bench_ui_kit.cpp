// Figures of the UI kit: a virtualised list of 20,000 rows (time to first paint, one scroll step)
// and the paint time of the app bar and of a dialog. Prints numbers; no pass/fail.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "widgets/entity_palette.h"
#include "widgets/app_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper of
// the two middle values: for 200 samples that is index 100. No samples give 0.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QElapsedTimer t;

    // List: build, lay out and paint the first frame.
    t.start();
    // Built with the clock already running, so construction, row setup and the frame's allocation
    // all count towards the first paint.
    AppListView list;
    list.setItemExtent(64);
    // Runs for each painted row during render(). It holds `list` by reference, which works because
    // the list outlives every call.
    list.setRowPainter([&list](QPainter *p, const QRect &r, int item, const AppListView::RowState &) {
        const EntityThemePalette pal = entityPalette(&list);
        // Insets of 4 above and below turn a 64 pixel row into a 56 pixel card, with 8 pixels
        // between neighbours.
        p->fillRect(r.adjusted(12, 4, -12, -4), pal.surface);
        p->setPen(pal.strongText);
        p->setFont(KitMetrics::font(15, 700));
        p->drawText(r.adjusted(24, 0, -24, 0), Qt::AlignVCenter, QStringLiteral("买家 %1").arg(item));
    });
    list.setItemCount(20000);
    list.resize(500, 900);
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    // Paints into the image without the list ever being shown, so no window system time is
    // included.
    list.render(&frame);
    const double firstPaintMs = t.nsecsElapsed() / 1e6;

    std::vector<double> steps;
    for (int i = 0; i < 200; ++i) {
        t.restart();
        // 64 × 3 = 192 per step makes 38,400 over 200 steps, far from the end of 20,000 × 64 =
        // 1,280,000, so each step really moves.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 64 * 3);
        list.render(&frame);
        steps.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("list 20000 rows: first paint %.2f ms, scroll step (3 rows + repaint) median %.3f ms, max %.3f ms\n",
                firstPaintMs, median(steps), *std::max_element(steps.begin(), steps.end()));

    // App bar.
    QWidget win;
    auto *lay = new QVBoxLayout(&win);
    auto *bar = new MyAppBar(QStringLiteral("买家管理"), {}, {{QStringLiteral("新增"), [] {}}});
    lay->addWidget(bar);
    lay->addStretch(1);
    win.resize(1280, 800);
    win.show();
    // The layout gives the bar its final size here, which the image below is then sized from.
    QCoreApplication::processEvents();
    QImage barImg(bar->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> barPaints;
    for (int i = 0; i < 200; ++i) {
        t.restart();
        bar->render(&barImg);
        barPaints.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("app bar 1280x58: paint median %.3f ms\n", median(barPaints));

    // Dialog card.
    auto *text = new KitText(QStringLiteral("确定删除这条记录吗？"), 15, 400, {});
    auto *dialog = new BaseDialog(text, {}, QStringLiteral("确定"), [] {}, true, false);
    dialog->showOn(&win);
    // The dialog, too, must be laid out before its size is read for the image and the printed
    // line.
    QCoreApplication::processEvents();
    QImage dlgImg(dialog->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> dlgPaints;
    for (int i = 0; i < 200; ++i) {
        t.restart();
        dialog->render(&dlgImg);
        dlgPaints.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("dialog %dx%d: paint median %.3f ms\n", dialog->width(), dialog->height(), median(dlgPaints));
    return 0;
}
