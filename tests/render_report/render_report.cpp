// Renders the report table and the report status views, light and dark, at the sizes a review
// looks at, to PNG files: render_report <out dir>.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>


#include "common/user_info.h"
#include "widgets/line_icon.h"
#include "widgets/overlay_host.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/theme_provider.h"
#include "util/money_text.h"
#include "widgets/kit_theme.h"
#include "widgets/statistic_spreadsheet_list.h"

#include "support/render_helpers.h"
#include "support/widget_helpers.h"

namespace {

// Gives one widget the padding of a report page around it. The layout makes the child part of this
// backdrop, so destroying the Page destroys the widget too.
class Page : public RenderBackdrop {
public:
    explicit Page(QWidget *child) {
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(child);
    }
    void resizeEvent(QResizeEvent *e) override {
        // The padding depends on the width, so it is worked out again at each resize. Set once in
        // the constructor, it would belong to whatever width the widget had before it got its
        // size.
        layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(width(), this));
        QWidget::resizeEvent(e);
    }
};

// Every field is derived from the row index, so two runs give the same rows and their pictures can
// be compared. Both name lists have five entries, so the same buyer and goods pair comes back
// every five rows.
QList<SaleItem> sales(int n, bool longTexts) {
    QList<SaleItem> out;
    const QStringList goods{"白菜", "土豆", "西红柿", "黄瓜", "大葱"};
    const QStringList buyers{"张三", "李四", "王五", "赵六", "孙七老板"};
    for (int i = 0; i < n; ++i) {
        SaleItem s;
        s.id = i + 1;
        s.buyer_name = buyers[i % buyers.size()];
        s.goods_name = goods[i % goods.size()];
        // Counts run from 3 to 9 and start over: row 6 has 9, row 7 has 3 again.
        s.count = QString::number(3 + i % 7);
        s.weight = QString::number(50 + i * 3);
        s.unit = QStringLiteral("2.5");
        s.unit_name = QStringLiteral("件");
        s.is_calculate_by_count = i % 2;
        // Count times the unit price of 2.5, so row 1 has 4 × 2.5 = 10. The count term must stay
        // equal to the one above.
        s.total_amount = QString::number((3 + i % 7) * 2.5);
        s.should_amount = s.total_amount;
        // Rows 0, 3, 6 and so on have a null string here, so the table is also drawn with this
        // amount absent.
        s.real_amount = i % 3 == 0 ? QString() : QStringLiteral("5");
        s.debt = i % 4 == 1 ? QStringLiteral("0") : QStringLiteral("2.5");
        // Uses the same test as the debt above, so rows 1, 5 and 9 have state 1 together with a
        // debt of 0. Changing one test alone would produce rows that contradict themselves.
        s.state = i % 4 == 1 ? 1 : 0;
        // Picks rows 5, 13, 21 and so on, which all satisfy i % 4 == 1 as well. The flag therefore
        // appears only on rows with state 1, while rows 1 and 9 show that state without it.
        s.is_mljq = i % 8 == 5 ? 1 : 0;
        // Only even rows get the extra fee and the note, so neighbouring rows hold different
        // amounts of text.
        if (longTexts && i % 2 == 0) {
            s.add_name_1 = QStringLiteral("运费");
            s.add_amount_1 = QStringLiteral("12");
            s.note = QStringLiteral("早市第二车，明天一起结");
        }
        // A fixed start plus one hour per row keeps the dates independent of the clock.
        s.sale_date = 1715000000 + i * 3600;
        out << s;
    }
    return out;
}

// Builds a table of 40 sales. It has no parent, so the caller must place it in a layout or another
// widget that takes it over.
StatisticSpreadsheetList<SaleItem> *saleTable(bool longTexts) {
    auto *t = new StatisticSpreadsheetList<SaleItem>;
    StatisticSpreadsheetList<SaleItem>::Args a;
    a.items = sales(40, longTexts);
    UserInfo user;
    user.user_type = 1;
    a.columns = StatisticSaleItemTableConfig::columnsFor(user);
    // Keeps the first seven columns at most. mid() returns what there is when the list is shorter.
    if (!longTexts) a.columns = a.columns.mid(0, 7);
    a.rowBuilder = [](const SaleItem &s, int i) { return StatisticSaleItemTableConfig::buildRow(s, i); };
    a.cellBuilder = [](const SaleItem &s, int i, int c) { return StatisticSaleItemTableConfig::buildCell(s, i, c); };
    a.rowMeter = StatisticSaleItemTableConfig::measureRows;
    a.hasMore = true;
    // Nothing is awaited, so a refresh ends at once with true and needs no network.
    a.onRefresh = []() -> QCoro::Task<bool> { co_return true; };
    a.rowActions = [](const SaleItem &, int) {
        StatisticTableRowAction edit;
        edit.icon = [](QPainter *p, const QRectF &b, const QColor &c) { LineIcon::paint(p, b, LineIcon::Kind::editNote, c); };
        edit.label = QStringLiteral("修改");
        // A copy of the first action, so both share the same icon painter and only the label
        // differs.
        StatisticTableRowAction del = edit;
        del.label = QStringLiteral("删除");
        return QList<StatisticTableRowAction>{edit, del};
    };
    a.frozenColumnCount = 2;
    t->setArguments(a);
    return t;
}


// Shows the content in a Page on the stack and saves one picture. The content must be on the heap,
// and is gone when this returns. The optional prepare step runs on the visible page, while
// pointers to the content are still valid.
void shoot(QWidget *content, QSize size, const QString &dir, const QString &name,
           const std::function<void()> &prepare = {}) {
    Page page(content);
    page.resize(renderSize(size));
    page.show();
    // Delivers the show, resize and layout events first, because prepare may ask for row
    // positions. The second round below delivers what prepare itself has set off.
    QApplication::processEvents();
    if (prepare) prepare();
    QApplication::processEvents();
    renderShot(&page, dir, name);
}

QWidget *summaryPanel() {
    auto *w = new QWidget;
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new StatisticMetricChip(QStringLiteral("笔数"), QStringLiteral("40")));
    lay->addWidget(new StatisticMetricChip(QStringLiteral("应收合计"), MoneyText::yuan(u"1280.5"), QColor(0xFFC75146)));
    auto icon = [](QPainter *p, const QRectF &b, const QColor &c) { LineIcon::paint(p, b, LineIcon::Kind::calendar, c); };
    lay->addWidget(new StatisticDetailMetaTile(icon, QStringLiteral("还款日期"), QStringLiteral("2024-05-06 07:08"),
                                               QColor(0xFF2E7D57)));
    // The null value shows how a tile looks with nothing to display.
    lay->addWidget(new StatisticDetailMetaTile(icon, QStringLiteral("备注"), QString(), QColor(0xFF315242)));
    // Takes up the spare height, so the chips and tiles stay together at the top.
    lay->addStretch(1);
    return w;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString dir = startRender(argc, argv, QStringLiteral("shots/report"));
    for (bool dark : {false, true}) {
        // Both theme settings are switched before the widgets of this pass are built, so no
        // picture mixes the two.
        ThemeProvider::apply(dark ? ThemeMode::dark : ThemeMode::light);
        KitTheme::setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const QSize &s : {QSize(1280, 720), QSize(800, 400), QSize(600, 900)}) {
            auto *table = saleTable(true);
            shoot(table, s, dir, QStringLiteral("table_overflow_%1_%2").arg(theme).arg(s.width()), [table] {
                // Index 2 is an even row, so the clicked row is one with the extra fee and the
                // note from sales().
                table->view()->clickAt(table->view()->rowPartRect(2, false).center());
                // The click marks the row and opens its actions: the shot is of the marked row.
                for (OverlayLayer *layer : table->window()->findChildren<OverlayLayer *>())
                    layer->close();
                // The column change comes before the scrolling because it can alter the horizontal
                // range, and setValue() cuts its argument to the range of that moment.
                table->view()->onColumnResize(2, 40);
                table->view()->horizontalScrollBar()->setValue(120);
                table->view()->verticalScrollBar()->setValue(60);
            });
        }
        shoot(saleTable(false), {1280, 720}, dir, QStringLiteral("table_fitted_%1").arg(theme));
        auto *status = new StatisticQueryStatusView(new QWidget, QStringLiteral("正在加载数据"));
        // These flags give the skeleton, and (true, false, true) further down gives the empty
        // view.
        status->setStatus(false, true, true);
        shoot(status, {1280, 720}, dir, QStringLiteral("skeleton_tablet_%1").arg(theme));
        auto *phone = new StatisticQueryStatusView(new QWidget, QStringLiteral("正在加载欠账记录"));
        phone->setStatus(false, true, true);
        shoot(phone, {400, 800}, dir, QStringLiteral("skeleton_phone_%1").arg(theme));
        auto *landscape = new StatisticQueryStatusView(new QWidget, QStringLiteral("正在加载数据"));
        landscape->setStatus(false, true, true);
        shoot(landscape, {800, 400}, dir, QStringLiteral("skeleton_landscape_%1").arg(theme));
        auto *empty = new StatisticQueryStatusView(new QWidget, QStringLiteral("正在加载数据"));
        empty->setStatus(true, false, true);
        shoot(empty, {1280, 720}, dir, QStringLiteral("empty_%1").arg(theme));
        for (const QSize &s : {QSize(1280, 720), QSize(600, 900)}) {
            // The split view has only part of the width for the table, which is built in its
            // shorter form without extra texts.
            auto *split = new StatisticDetailSplitView(summaryPanel(), saleTable(false));
            shoot(new StatisticDetailScaffold(split), s, dir, QStringLiteral("split_%1_%2").arg(theme).arg(s.width()));
        }
    }
    return finishRender();
}
