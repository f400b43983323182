#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <QMargins>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "common/json_value.h"

#include "common/user_info.h"
#include "pages/metrics/page_metrics.h"
#include "util/mo_date_utils.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class BuyerFilterField;
class MyAppBar;
class QVBoxLayout;
class StatisticAdaptiveBody;
class TextController;
struct SaleItem;

// Pieces the report pages share.
namespace ReportPages {
// The account's wording of a title: the seller's with no account or a seller account.
QString roleTitle(const std::optional<UserInfo> &user, const QString &seller, const QString &buyer);
std::optional<UserInfo> signedInUser();
// The name a counterparty filter field is found by: "筛选买家", "筛选卖家" for a buyer account.
QString buyerFieldName();
// The current local year, 1 January 00:00:00 to the last second of the year.
MoDateUtils::DateRange currentYear();
}  // namespace ReportPages

// The body of a report page: `column` in the report body, with the report page padding and at
// most `cap` wide, or in the tablet form edge to edge with small insets and no cap.
class ReportBody : public QWidget {
public:
    ReportBody(QWidget *column, int cap, QWidget *parent = nullptr);
    // A list report's column: `tabletHeader` over `content` in the tablet form, else the filter
    // card over it in the report list frame; setTablet shows the one of the form.
    ReportBody(QWidget *tabletHeader, QWidget *filterCard, QWidget *content, int cap, QWidget *parent = nullptr);
    void setTablet(bool tablet);
    bool isTablet() const { return m_tablet; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void applyInsets();
    StatisticAdaptiveBody *m_body;
    int m_cap;
    bool m_tablet = false;
    QWidget *m_tabletHeader = nullptr;
    QWidget *m_filterCard = nullptr;
};

// One figure of a report header: the label muted on the left and the value bold on the right,
// on one line, the value shrunk to fit. Painted, so a header holds no label widgets.
class ReportMetric : public QWidget {
public:
    using ColorFn = std::function<QColor(const QWidget *)>;
    ReportMetric(const QString &label, ColorFn valueColor = {}, qreal px = 13, QWidget *parent = nullptr);
    void setValue(const QString &value);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    // The label as drawn: whole unless the metric is narrower than its minimum size.
    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal labelWidth() const;
    QString m_label, m_value;
    ColorFn m_color;
    qreal m_px;
};

// A thin vertical divider between header figures.
class ReportDivider : public QWidget {
public:
    explicit ReportDivider(int height = 20, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The counterparty filter of a report page: the name every field of the page shows and the
// query's `buyer_id`. A choice or a clear changes both and asks the page to reload.
class ReportBuyerFilter : public QObject {
public:
    ReportBuyerFilter(QWidget *page, std::shared_ptr<JsonValue> query, std::function<void()> reload);
    TextController *text() const { return m_text; }
    // A field over the shared name, found by the keyboard as "筛选" + the counterparty word.
    BuyerFilterField *makeField(QMargins padding = {}, std::optional<int> height = std::nullopt);
    // The picker with the query's buyer as the current one; a choice sets it and reloads. A
    // picker closed without one, or after the page went, changes nothing.
    void pick();
    // Empties the name, removes `buyer_id` and reloads, also when none was set.
    void clear();

private:
    QPointer<QWidget> m_page;
    std::shared_ptr<JsonValue> m_query;
    std::function<void()> m_reload;
    TextController *m_text;
};

// The frame of a report page: tied to the account, the page colour behind a column of the app bar
// over the body, and the counterparty filter over the page's query. A resize gives the body its
// form and asks the page to follow it.
class ReportFrame : public QWidget, public TapCardDetailGuideMixin {
public:
    const JsonValue &query() const { return *m_query; }
    MyAppBar *appBar() const { return m_appBar; }
    bool isTabletLayout() const { return m_form == RecordsForm::tabletTable; }

protected:
    // `reload`: page 1 of the page's query, after the counterparty changed.
    ReportFrame(std::function<void()> reload, QWidget *parent);

    // The page's content follows the form (the tablet form: a header over the table, else the
    // filter card over the content); `before`: none on the first layout.
    virtual void followForm(RecordsForm form, std::optional<RecordsForm> before) = 0;
    // The detail sheet of a sale; `reload` runs after it changed or deleted the sale, also when
    // the page has closed by then.
    void showSaleSheet(const SaleItem &sale, std::function<void()> reload);

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

    // Shared with the loads the page starts, so a reload after a delete still has it.
    std::shared_ptr<JsonValue> m_query = std::make_shared<JsonValue>(JsonValue::makeObject());
    QVBoxLayout *m_column = nullptr;  // the app bar, then the body
    MyAppBar *m_appBar = nullptr;
    ReportBuyerFilter *m_buyers = nullptr;
    ReportBody *m_body = nullptr;

private:
    std::optional<RecordsForm> m_form;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _pickBuyer();
    void _clearBuyer();
};
