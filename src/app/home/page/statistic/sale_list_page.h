#pragma once

#include <QWidget>

#include <memory>

#include "common/json_value.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class BuyerFilterField;
class MyAppBar;
class SaleRecordsContent;
class SaleReportBody;
class SaleReportBuyerFilter;
class SaleReportMetric;
class StatisticFilterCard;
class TimeSelectorPanel;

// The stored sales of the ledger (a buyer account: its purchases), page by page in the server's
// order, filtered by a time range and optionally one counterparty; each opens its detail sheet,
// from which it can be modified or deleted. Records, pages and the time filter live in the sale
// list holder; the page keeps its query and the counterparty field.
class SaleListPage : public QWidget, public TapCardDetailGuideMixin {
    Q_OBJECT
public:
    explicit SaleListPage(QWidget *parent = nullptr);
    ~SaleListPage() override;

    const JsonValue &query() const { return *m_query; }
    MyAppBar *appBar() const { return m_appBar; }
    SaleRecordsContent *content() const { return m_content; }
    bool isTabletLayout() const { return m_tablet; }
    // The field and panel of the form shown.
    BuyerFilterField *buyerField() const;
    TimeSelectorPanel *timePanel() const;
    // The tablet header's "记录数" and "当前页".
    QString recordCountText() const;
    QString pageText() const;

    void _pickBuyer();
    void _clearBuyer();
    void _showSaleDetail(const SaleItem &sale);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void firstLoad();
    void sync();
    void relayout();
    QWidget *buildTabletHeader();

    // Shared with the loads the page starts, so a reload after a delete still has it.
    std::shared_ptr<JsonValue> m_query = std::make_shared<JsonValue>(JsonValue::makeObject());
    MyAppBar *m_appBar = nullptr;
    SaleReportBuyerFilter *m_buyers = nullptr;
    BuyerFilterField *m_filterBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    TimeSelectorPanel *m_filterTime = nullptr;
    TimeSelectorPanel *m_headerTime = nullptr;
    SaleReportMetric *m_countMetric = nullptr;
    SaleReportMetric *m_pageMetric = nullptr;
    QWidget *m_tabletHeader = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    SaleRecordsContent *m_content = nullptr;
    SaleReportBody *m_body = nullptr;
    bool m_tablet = false;
    bool m_laidOut = false;
    SubscriptionScope m_subscriptions;
};
