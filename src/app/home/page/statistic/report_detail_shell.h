#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "data/load_failure.h"
#include "common/json_value.h"
#include "home/page/statistic/money_report_parts.h"
#include "state/subscription_scope.h"

class AppListView;
class MyAppBar;
class PagedListBinding;
class QStackedWidget;
class StatisticDetailScaffold;
class StatisticSpreadsheetView;
class StatisticSurfaceCard;
struct StatisticTableArgs;

// The frame of a report's detail page: app bar, a header of the record and its rows. Cards under
// the compact header on a phone (inside the detail scaffold), the table alone on a landscape
// phone, the table under a one-row header on a tablet. The rows come from a detail holder through
// the list binding; a resize switches forms without a request.
class ReportDetailShell : public QWidget {
    Q_OBJECT
public:
    using Form = money_report::ReportForm;

    // What a page gives the frame once its own members exist.
    struct Content {
        std::function<Subscription(QObject *context, std::function<void()> changed)> subscribe;
        std::function<int()> itemCount;
        std::function<bool()> hasMore;
        std::function<bool()> isLoaded;
        std::function<QCoro::Task<bool>(JsonValue &params)> load;
        std::function<void(JsonValue &params)> loadMore;
        std::function<std::optional<LoadFailure>()> failure;
        std::function<void(StatisticTableArgs &args)> fillTable;
        std::function<int(int item, qreal width, bool narrow)> cardHeight;
        std::function<void(QPainter *p, const QRectF &box, int item, bool narrow, bool hovered)> paintCard;
        std::function<void(int item)> openCard;  // none: cards do nothing on a tap
        // Puts the page's own cards into the list instead of the three above.
        std::function<void(AppListView *list)> installCards;
    };

    Form form() const { return m_form; }
    MyAppBar *appBar() const { return m_appBar; }
    AppListView *cardList() const { return m_list; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *shownBinding() const;
    money_report::SummaryCard *compactHeader() const { return m_compact; }
    money_report::SummaryBar *tabletHeader() const { return m_bar; }
    QWidget *tabletHeaderCard() const;
    JsonValue &query() { return m_params; }

protected:
    ReportDetailShell(const QString &title, const QString &objectName, QWidget *parent);
    ~ReportDetailShell() override;

    // Builds the views over `content`; the first load runs after the first frame with query().
    void build(Content content);
    void setHeader(const QList<QList<money_report::Field>> &compact, const QList<money_report::Field> &tablet);
    // The rows changed: repaint the cards.
    void rowsChanged();

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    PagedListBinding *makeBinding(bool table);
    void relayout();

    Content m_c;
    JsonValue m_params = JsonValue::makeObject();
    Form m_form = Form::cards;
    bool m_laidOut = false;
    MyAppBar *m_appBar = nullptr;
    money_report::SummaryCard *m_compact = nullptr;
    money_report::SummaryBar *m_bar = nullptr;
    StatisticSurfaceCard *m_barCard = nullptr;
    AppListView *m_list = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_splitSlot = nullptr;
    QWidget *m_tabletHost = nullptr;
    QWidget *m_tabletSlot = nullptr;
    StatisticDetailScaffold *m_scaffold = nullptr;
    QWidget *m_host = nullptr;
    SubscriptionScope m_subscriptions;
};
