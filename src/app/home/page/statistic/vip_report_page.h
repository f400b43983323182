#pragma once

#include <QList>
#include <QWidget>

#include "state/subscription_scope.h"
#include "widgets/tap_area.h"

class LoadErrorView;
class AppRefreshIndicator;
class QBoxLayout;
class QScrollArea;
class StateContainer;
class VipChartCard;
class VipDonutChart;
class VipMetricGrid;
class VipMonthCalendar;
class VipRankBars;
class VipTrendChart;
class KitText;

// One chip of the report's span: "近3个月", "近6个月" or "近12个月".
class VipSpanChip : public TapArea {
public:
    VipSpanChip(int months, std::function<void()> onTap, QWidget *parent = nullptr);
    int months() const { return m_months; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    QRectF focusRingRect() const override;

private:
    int m_months;
    bool m_selected = false;
    qreal m_progress = 0;  // 0 plain .. 1 selected, animated
    class QVariantAnimation *m_anim;
};

// The business report: month calendar, span chips, summary metrics, trend, rankings and inflow
// structure, in a fixed dark look. It loads after its first frame and reloads by pull, chip or
// month arrow through the report holder.
class VipReportPage : public QWidget {
public:
    explicit VipReportPage(QWidget *parent = nullptr);

    enum class Content { spinner, failed, report };
    Content content() const { return m_content; }
    AppRefreshIndicator *refreshIndicator() const { return m_refresh; }
    VipMonthCalendar *calendar() const { return m_calendar; }
    QList<VipSpanChip *> spanChips() const { return m_chips; }
    LoadErrorView *errorView() const { return m_error; }
    VipMetricGrid *metricGrid() const { return m_metrics; }
    VipChartCard *trendCard() const { return m_trendCard; }
    VipTrendChart *trendChart() const { return m_trend; }
    VipChartCard *goodsCard() const { return m_goodsCard; }
    VipChartCard *debtorsCard() const { return m_debtorsCard; }
    VipRankBars *goodsBars() const { return m_goods; }
    VipDonutChart *donut() const { return m_donut; }
    bool rankingSideBySide() const { return m_sideBySide; }
    // A ranking card's subtitle: `basis` and "Top n", the count left out for an empty ranking.
    static QString rankSubtitle(const QString &basis, int count);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    void applyWidth();

    StateContainer *m_state;  // none in a bare window
    SubscriptionScope m_subscriptions;
    Content m_content = Content::spinner;
    AppRefreshIndicator *m_refresh = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_spinner = nullptr;
    VipChartCard *m_errorCard = nullptr;
    LoadErrorView *m_error = nullptr;
    VipMonthCalendar *m_calendar = nullptr;
    QWidget *m_chipRow = nullptr;
    QList<VipSpanChip *> m_chips;
    VipMetricGrid *m_metrics = nullptr;
    VipChartCard *m_trendCard = nullptr;
    VipTrendChart *m_trend = nullptr;
    QWidget *m_rankRow = nullptr;
    QBoxLayout *m_rankLayout = nullptr;
    VipChartCard *m_goodsCard = nullptr;
    VipChartCard *m_debtorsCard = nullptr;
    VipRankBars *m_goods = nullptr;
    VipRankBars *m_debtors = nullptr;
    VipChartCard *m_structureCard = nullptr;
    VipDonutChart *m_donut = nullptr;
    bool m_sideBySide = false;
};

// The statistics tab's entry card of the business report: one tap target that opens it.
class VipReportSection : public TapArea {
public:
    explicit VipReportSection(QWidget *parent = nullptr);
    bool isCompact() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    QRectF focusRingRect() const override;

private:
    struct Metrics;
    Metrics metrics() const;
};
