#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>

#include "common/json_value.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class KitText;
class MyAppBar;
class QVBoxLayout;
class SaleRecordsContent;
class ReportBody;
class ReportMetric;
class StatisticDetailScaffold;

// The sales of one goods within the range of the sales-by-goods report, page by page, each opened
// read-only in the sale detail sheet. The route gives the goods name and its number of sales.
class SaleGoodsDetailPage : public QWidget, public TapCardDetailGuideMixin {
    Q_OBJECT
public:
    SaleGoodsDetailPage(const QString &goodsName, const QString &saleCount, QWidget *parent = nullptr);
    ~SaleGoodsDetailPage() override;

    const JsonValue &query() const { return *m_query; }
    MyAppBar *appBar() const { return m_appBar; }
    SaleRecordsContent *content() const { return m_content; }
    bool isTabletLayout() const { return m_tablet; }
    // "当前筛选区间" when the report's range has an end at 0, else "yy-MM-dd HH:mm 至 yy-MM-dd HH:mm".
    static QString _buildDateRangeLabel(qint64 start, qint64 end);
    QString dateRangeText() const;

    void _showSaleDetail(const SaleItem &sale);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *buildTabletHeader();
    QWidget *buildSummaryPanel();
    void sync();
    void relayout();

    QString m_goodsName;
    QString m_saleCount;
    std::shared_ptr<JsonValue> m_query = std::make_shared<JsonValue>(JsonValue::makeObject());
    MyAppBar *m_appBar = nullptr;
    SaleRecordsContent *m_content = nullptr;
    QWidget *m_tabletForm = nullptr;
    QVBoxLayout *m_tabletContent = nullptr;
    StatisticDetailScaffold *m_detailForm = nullptr;
    QVBoxLayout *m_detailContent = nullptr;
    ReportBody *m_body = nullptr;
    ReportMetric *m_headerRange = nullptr;
    KitText *m_summaryRange = nullptr;
    bool m_tablet = false;
    bool m_laidOut = false;
    SubscriptionScope m_subscriptions;
};
