#pragma once

#include <QWidget>

#include <memory>

#include "data/sale_goods_provider.h"
#include "pages/frames/report_frame.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "state/subscription_scope.h"

class AppListView;
class BuyerFilterField;
class PagedListBinding;
class QBoxLayout;
class QStackedLayout;
class ReportMetric;
class SearchTextField;
class StatisticFilterCard;
class StatisticQueryStatusView;
class StatisticSpreadsheetView;
class TimeSelectorPanel;

// One row per goods over a time range (the server's sums: sales, count, weight and amounts),
// narrowed to one goods name and one counterparty; a row opens the sales of that goods. Rows,
// time filter and totals live in the per-goods holder; the page keeps its query and two fields.
class SaleGoodsListPage : public ReportFrame {
    Q_OBJECT
public:
    explicit SaleGoodsListPage(QWidget *parent = nullptr);
    ~SaleGoodsListPage() override;

    bool showsTable() const { return m_showsTable; }
    AppListView *cardList() const { return m_list; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *shownBinding() const;
    StatisticQueryStatusView *statusView() const;
    // The tablet header's six figures: 货品样数, 欠款, 数量, 重量, amount due, amount paid.
    QStringList headerFigures() const;
    SearchTextField *goodsField() const;
    BuyerFilterField *buyerField() const;

    // The sales of a goods row: "/sale_goods_detail_page" with its name and number of sales.
    static void openDetail(QWidget *context, const SaleGoodsInfo &row);
    static QList<StatisticTableColumn> tableColumns();

protected:
    void followForm(RecordsForm form, std::optional<RecordsForm> before) override;

private:
    PagedListBinding *makeBinding(bool table);
    QWidget *buildTabletHeader();
    SearchTextField *makeGoodsField(bool compact);
    void setGoodsText(const QString &text);
    void sync();
    void syncStatus();

    QList<SaleGoodsInfo> m_rows;
    SearchTextField *m_filterGoods = nullptr;
    SearchTextField *m_headerGoods = nullptr;
    BuyerFilterField *m_filterBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    TimeSelectorPanel *m_filterTime = nullptr;
    TimeSelectorPanel *m_headerTime = nullptr;
    QBoxLayout *m_fieldsLayout = nullptr;
    QList<ReportMetric *> m_figures;
    QWidget *m_tabletHeader = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    AppListView *m_list = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    StatisticQueryStatusView *m_cardStatus = nullptr;
    StatisticQueryStatusView *m_tableStatus = nullptr;
    QStackedLayout *m_stack = nullptr;
    bool m_showsTable = false;
    mutable QList<int> m_heights;
    mutable int m_heightsWidth = -1;
    SubscriptionScope m_subscriptions;

    void _pickGoods();
    void _fetchData();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _clearGoods();
};
