#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>

#include "common/json_value.h"
#include "data/sale_item.h"
#include "pages/frames/detail_frame.h"
#include "state/subscription_scope.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class KitText;
class SaleRecordsContent;
class ReportMetric;

// The sales of one goods within the range of the sales-by-goods report, page by page, each opened
// read-only in the sale detail sheet. The route gives the goods name and its number of sales.
class SaleGoodsDetailPage : public DetailFrame, public TapCardDetailGuideMixin {
    Q_OBJECT
public:
    SaleGoodsDetailPage(const QString &goodsName, const QString &saleCount, QWidget *parent = nullptr);
    ~SaleGoodsDetailPage() override;

    const JsonValue &query() const { return *m_query; }
    SaleRecordsContent *content() const { return m_content; }
    bool isTabletLayout() const { return form() == Form::tabletTable; }
    QString dateRangeText() const;

protected:
    void followForm(Form form) override;

private:
    struct Headers {
        QWidget *tablet = nullptr;
        ReportMetric *tabletRange = nullptr;
        QWidget *summary = nullptr;
        KitText *summaryRange = nullptr;
    };
    SaleGoodsDetailPage(const QString &goodsName, Headers headers, QWidget *parent);
    static Headers buildHeaders(const QString &goodsName, const QString &saleCount);
    void sync();

    std::shared_ptr<JsonValue> m_query = std::make_shared<JsonValue>(JsonValue::makeObject());
    SaleRecordsContent *m_content = nullptr;
    ReportMetric *m_headerRange = nullptr;
    KitText *m_summaryRange = nullptr;
    SubscriptionScope m_subscriptions;

    // "当前筛选区间" when the report's range has an end at 0, else "yy-MM-dd HH:mm 至 yy-MM-dd HH:mm".
    static QString _buildDateRangeLabel(qint64 start, qint64 end);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _showSaleDetail(const SaleItem &sale);
};
