// The report table with 20,000 sale rows: time from handing over the items to the first painted
// frame (width pass included), one wheel step down and sideways with its repaint, the width pass
// of an appended page of 60, and peak memory; a bare QTableView over the same rows is the anchor.
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/user_info.h"
#include "home/page/statistic/statistic_sale_item_table_config.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

qint64 peakRssKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QList<SaleItem> sales(int n, int offset = 0) {
    QList<SaleItem> out;
    out.reserve(n);
    const QStringList goods{"白菜", "土豆", "西红柿", "黄瓜", "大葱", "洋葱头"};
    const QStringList buyers{"张三", "李四", "王五", "赵六", "孙七老板", "周八"};
    for (int k = 0; k < n; ++k) {
        const int i = k + offset;
        SaleItem s;
        s.id = i + 1;
        s.buyer_name = buyers[i % buyers.size()] + QString::number(i % 97);
        s.goods_name = goods[i % goods.size()];
        s.count = QString::number(1 + i % 40);
        s.weight = QString::number(10 + i % 500);
        s.unit = QString::number(1 + i % 9) + QStringLiteral(".5");
        s.unit_name = QStringLiteral("件");
        s.is_calculate_by_count = i % 2;
        s.total_amount = QString::number(10 + i % 3000);
        s.should_amount = s.total_amount;
        s.real_amount = i % 3 == 0 ? QString() : QString::number(i % 100);
        s.debt = QString::number(i % 50);
        s.state = i % 5 == 0 ? 1 : 0;
        if (i % 4 == 0) {
            s.add_name_1 = QStringLiteral("运费");
            s.add_amount_1 = QString::number(i % 30);
        }
        s.note = i % 7 == 0 ? QStringLiteral("早市第二车") : QString();
        s.sale_date = 1715000000 + i * 60;
        out << s;
    }
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void wheel(QWidget *target, bool sideways) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                  sideways ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

class SaleModel : public QAbstractTableModel {
public:
    explicit SaleModel(QList<SaleItem> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 10; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return StatisticSaleItemTableConfig::buildRow(m_rows[index.row()], index.row()).value(index.column()).text;
    }

private:
    QList<SaleItem> m_rows;
};

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(14);
    QApplication::setFont(f);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const QList<SaleItem> items = sales(rows);
    UserInfo user;
    user.user_type = 1;
    const qint64 rssStart = peakRssKib();

    QWidget window;
    window.resize(1280, 720);
    auto *lay = new QVBoxLayout(&window);
    auto *table = new StatisticSpreadsheetList<SaleItem>;
    lay->addWidget(table);
    window.show();
    QApplication::processEvents();

    StatisticSpreadsheetList<SaleItem>::Args a;
    a.columns = StatisticSaleItemTableConfig::columnsFor(user);
    a.rowBuilder = [](const SaleItem &s, int i) { return StatisticSaleItemTableConfig::buildRow(s, i); };
    a.onRefresh = []() -> QCoro::Task<bool> { co_return true; };
    a.frozenColumnCount = 2;
    a.hasMore = false;

    QElapsedTimer t;
    t.start();
    int cells = 0;
    for (int i = 0; i < items.size(); ++i) cells += int(StatisticSaleItemTableConfig::buildRow(items[i], i).size());
    const double buildOnly = msSince(t);
    t.restart();
    a.items = items;
    table->setArguments(a);
    table->view()->viewport()->repaint();
    const double firstFrame = msSince(t);

    std::vector<double> down, side;
    for (int i = 0; i < 50; ++i) {
        t.restart();
        wheel(table->view()->viewport(), false);
        table->view()->viewport()->repaint();
        down.push_back(msSince(t));
        t.restart();
        wheel(table->view()->viewport(), i % 2 == 0);
        table->view()->viewport()->repaint();
        side.push_back(msSince(t));
    }

    // One further page of 60 rows: only its rows are measured.
    QList<SaleItem> more = items;
    more += sales(60, rows);
    a.items = more;
    t.restart();
    table->setArguments(a, StatisticItemsChange::appended);
    const double appendPass = msSince(t);
    const qint64 rssTable = peakRssKib();

    // The anchor: a bare QTableView with the texts formatted in data() and fixed row heights.
    QWidget window2;
    window2.resize(1280, 720);
    auto *lay2 = new QVBoxLayout(&window2);
    auto *view = new QTableView;
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(52);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    lay2->addWidget(view);
    window2.show();
    QApplication::processEvents();
    SaleModel model(items);
    t.restart();
    view->setModel(&model);
    view->viewport()->repaint();
    const double anchorFirst = msSince(t);
    std::vector<double> aDown, aSide;
    for (int i = 0; i < 50; ++i) {
        t.restart();
        wheel(view->viewport(), false);
        view->viewport()->repaint();
        aDown.push_back(msSince(t));
        t.restart();
        wheel(view->viewport(), i % 2 == 0);
        view->viewport()->repaint();
        aSide.push_back(msSince(t));
    }

    std::printf("rows: %d, 10 columns, 2 pinned, tablet mode at 1280x720\n", rows);
    std::printf("row builder alone over every row: %.1f ms (%d cells)\n", buildOnly, cells);
    std::printf("report table: items to first frame %.1f ms (width pass included)\n", firstFrame);
    std::printf("report table: wheel step down, median of 50 %.2f ms (worst %.2f)\n", median(down),
                *std::max_element(down.begin(), down.end()));
    std::printf("report table: wheel step sideways, median of 50 %.2f ms (worst %.2f)\n", median(side),
                *std::max_element(side.begin(), side.end()));
    std::printf("report table: appended page of 60, width pass and layout %.2f ms\n", appendPass);
    std::printf("QTableView anchor: model to first frame %.1f ms\n", anchorFirst);
    std::printf("QTableView anchor: wheel step down median %.2f ms, sideways median %.2f ms\n", median(aDown), median(aSide));
    std::printf("peak RSS: start %lld KiB, after the report table %lld KiB, at the end %lld KiB\n", rssStart, rssTable,
                peakRssKib());
    return 0;
}
