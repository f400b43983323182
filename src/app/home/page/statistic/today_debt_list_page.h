#pragma once

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

#include "data/sale_item.h"
#include "home/page/statistic/sale_records_content.h"
#include "state/subscription_scope.h"

class BuyerFilterField;
class ReportMetric;
class StatisticFilterCard;

// One calendar day's sales as the server lists them (today unless another day is picked), with
// the day's count, amount due and debt as the server sums them, optionally for one
// counterparty. Each record opens its detail sheet, from which it can be modified or deleted.
// The day's page lives in the home holder; the page keeps the day, the query and the field.
class TodayDebtListPage : public SaleRecordsReportPage {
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

    QDateTime selectedDay() const { return m_day; }
    SaleRecordsContent *content() const { return m_content; }
    BuyerFilterField *buyerField() const;

    // A new day: its range replaces the query's, the title follows, page 1 is loaded.
    void setSelectedDay(const QDateTime &day);

private:
    void _applySelectedDateToQuery();
    void _fetchList();
    void sync();
    QWidget *buildTabletHeader();
    QWidget *buildListSummary();

    QDateTime m_day;
    BuyerFilterField *m_filterBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    QList<ReportMetric *> m_headerFigures;
    QList<ReportMetric *> m_summaryFigures;
    QWidget *m_summary = nullptr;
    QWidget *m_tabletHeader = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    SubscriptionScope m_subscriptions;

    QString _pageTitle() const;
    bool _isSelectedToday() const;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    QCoro::Task<> _pickDate();
    void _showDetailDialog(const SaleItem &sale);
};
