#pragma once

#include <QWidget>

#include <memory>

#include "data/sale_item.h"
#include "home/page/statistic/sale_records_content.h"
#include "state/subscription_scope.h"

class BuyerFilterField;
class ReportMetric;
class StatisticFilterCard;
class TimeSelectorPanel;

// The stored sales of the ledger (a buyer account: its purchases), page by page in the server's
// order, filtered by a time range and optionally one counterparty; each opens its detail sheet,
// from which it can be modified or deleted. Records, pages and the time filter live in the sale
// list holder; the page keeps its query and the counterparty field.
class SaleListPage : public SaleRecordsReportPage {
    Q_OBJECT
public:
    explicit SaleListPage(QWidget *parent = nullptr);
    ~SaleListPage() override;

    SaleRecordsContent *content() const { return m_content; }
    // The field and panel of the form shown.
    BuyerFilterField *buyerField() const;
    TimeSelectorPanel *timePanel() const;
    // The tablet header's "记录数" and "当前页".
    QString recordCountText() const;
    QString pageText() const;

private:
    void firstLoad();
    void sync();
    QWidget *buildTabletHeader();

    BuyerFilterField *m_filterBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    TimeSelectorPanel *m_filterTime = nullptr;
    TimeSelectorPanel *m_headerTime = nullptr;
    ReportMetric *m_countMetric = nullptr;
    ReportMetric *m_pageMetric = nullptr;
    QWidget *m_tabletHeader = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    SubscriptionScope m_subscriptions;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _showSaleDetail(const SaleItem &sale);
};
