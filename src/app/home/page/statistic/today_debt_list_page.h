#pragma once

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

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

// One calendar day's sales as the server lists them (today unless another day is picked), with
// the day's count, amount due and debt as the server sums them, optionally for one
// counterparty. Each record opens its detail sheet, from which it can be modified or deleted.
// The day's page lives in the home holder; the page keeps the day, the query and the field.
class TodayDebtListPage : public QWidget, public TapCardDetailGuideMixin {
    Q_OBJECT
public:
    explicit TodayDebtListPage(QWidget *parent = nullptr);
    ~TodayDebtListPage() override;

    // The day's figures as shown: count, amount due, debt.
    struct Figures {
        QString count;
        QString shouldAmount;
        QString debt;
    };
    Figures figures() const;

    const JsonValue &query() const { return *m_query; }
    QDateTime selectedDay() const { return m_day; }
    QString _pageTitle() const;
    bool _isSelectedToday() const;
    MyAppBar *appBar() const { return m_appBar; }
    SaleRecordsContent *content() const { return m_content; }
    bool isTabletLayout() const { return m_tablet; }
    BuyerFilterField *buyerField() const;

    // A new day: its range replaces the query's, the title follows, page 1 is loaded.
    void setSelectedDay(const QDateTime &day);
    void _pickBuyer();
    void _clearBuyer();
    QCoro::Task<> _pickDate();
    void _showDetailDialog(const SaleItem &sale);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _applySelectedDateToQuery();
    void _fetchList();
    void sync();
    void relayout();
    QWidget *buildTabletHeader();
    QWidget *buildListSummary();

    QDateTime m_day;
    std::shared_ptr<JsonValue> m_query = std::make_shared<JsonValue>(JsonValue::makeObject());
    MyAppBar *m_appBar = nullptr;
    SaleReportBuyerFilter *m_buyers = nullptr;
    BuyerFilterField *m_filterBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    QList<SaleReportMetric *> m_headerFigures;
    QList<SaleReportMetric *> m_summaryFigures;
    QWidget *m_summary = nullptr;
    QWidget *m_tabletHeader = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    SaleRecordsContent *m_content = nullptr;
    SaleReportBody *m_body = nullptr;
    bool m_tablet = false;
    bool m_laidOut = false;
    SubscriptionScope m_subscriptions;
};
