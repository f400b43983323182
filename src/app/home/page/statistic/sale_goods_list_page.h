#pragma once

#include <QWidget>

#include <memory>

#include "common/json_value.h"
#include "data/sale_goods_provider.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "state/subscription_scope.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class AppListView;
class BuyerFilterField;
class MyAppBar;
class PagedListBinding;
class QBoxLayout;
class QStackedLayout;
class SaleReportBody;
class SaleReportBuyerFilter;
class SaleReportMetric;
class SearchTextField;
class StatisticFilterCard;
class StatisticQueryStatusView;
class StatisticSpreadsheetView;
class TimeSelectorPanel;

// One row per goods over a time range (the server's sums: sales, count, weight and amounts),
// narrowed to one goods name and one counterparty; a row opens the sales of that goods. Rows,
// time filter and totals live in the per-goods holder; the page keeps its query and two fields.
class SaleGoodsListPage : public QWidget, public TapCardDetailGuideMixin {
    Q_OBJECT
public:
    explicit SaleGoodsListPage(QWidget *parent = nullptr);
    ~SaleGoodsListPage() override;

    const JsonValue &query() const { return *m_query; }
    MyAppBar *appBar() const { return m_appBar; }
    bool isTabletLayout() const { return m_tablet; }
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

    void _pickGoods();
    void _clearGoods();
    void _pickBuyer();
    void _clearBuyer();
    void _fetchData();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    PagedListBinding *makeBinding(bool table);
    QWidget *buildTabletHeader();
    SearchTextField *makeGoodsField(bool compact);
    void setGoodsText(const QString &text);
    void sync();
    void relayout();

    std::shared_ptr<JsonValue> m_query = std::make_shared<JsonValue>(JsonValue::makeObject());
    QList<SaleGoodsInfo> m_rows;
    MyAppBar *m_appBar = nullptr;
    SaleReportBuyerFilter *m_buyers = nullptr;
    SearchTextField *m_filterGoods = nullptr;
    SearchTextField *m_headerGoods = nullptr;
    BuyerFilterField *m_filterBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    TimeSelectorPanel *m_filterTime = nullptr;
    TimeSelectorPanel *m_headerTime = nullptr;
    QBoxLayout *m_fieldsLayout = nullptr;
    QList<SaleReportMetric *> m_figures;
    QWidget *m_tabletHeader = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    AppListView *m_list = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    StatisticQueryStatusView *m_cardStatus = nullptr;
    StatisticQueryStatusView *m_tableStatus = nullptr;
    QStackedLayout *m_stack = nullptr;
    SaleReportBody *m_body = nullptr;
    bool m_tablet = false;
    bool m_showsTable = false;
    bool m_laidOut = false;
    mutable QList<int> m_heights;
    mutable int m_heightsWidth = -1;
    SubscriptionScope m_subscriptions;
};
