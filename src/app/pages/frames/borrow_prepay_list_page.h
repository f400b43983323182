#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "common/decimal.h"
#include "common/json_value.h"
#include "common/time_filter_type.h"
#include "data/money_write.h"
#include "pages/dialogs/money_write_dialog.h"
#include "provider/list_source.h"
#include "state/liveness_token.h"
#include "state/state_container.h"
#include "state/subscription_scope.h"
#include "widgets/statistic_spreadsheet_list.h"

class AppListView;
class BaseDialog;
class BorrowPrepaySurfaceCard;
class BuyerFilterField;
class CappedWidthBody;
class MyAppBar;
class PagedListBinding;
class QStackedLayout;
class StatisticSpreadsheetView;
class TextController;
class TimeSelectorPanel;

// The prepayment list and the loan list: the records of a time range across all buyers (or one
// buyer), 40 a page, with the query's count and total; a record can be deleted after a
// confirmation. Cards with a side panel on phones, a table under a one-row header on tablets; a
// resize switches between them without a request. The holder is shared with a buyer's tabs, so
// its rows count only once this page's own first page has answered.
class BorrowPrepayListPage : public QWidget {
    Q_OBJECT
public:
    // One record as the page shows it.
    struct Row {
        qint64 id = 0;
        QString name;      // trimmed, "未命名买家" when blank
        QString dateText;  // yy-MM-dd HH:mm
        Decimal amount;    // A
        Decimal settled;   // D: drawn or repaid
        Decimal remain;    // R
        QString note;
        QString operatorName;
        bool closed = false;  // R <= 0: used up or settled
    };
    // What the page reads of and asks from its list holder: the holder's list, its rows as the
    // page shows them, and its delete.
    struct Source {
        ListSource list;
        std::function<QList<Row>()> rows;
        std::function<int(const JsonValue &body, std::function<void()> success, MoneyWrite::Failure failure)> remove;
    };

    // A record as shown: the name trimmed ("未命名买家" when blank), the date as yy-MM-dd HH:mm,
    // amounts that are no number as 0, closed when nothing remains.
    static Row rowFrom(qint64 id, qint64 date, const QString &buyerName, const QString &amount, const QString &remain,
                       const QString &settled, const QString &note, const QString &operatorName);
    // The source over a list holder: its rows through `rowOf`, its delete through `remove`.
    template <class N, class Item>
    static Source sourceOf(const NotifierHolder<N> &decl, Row (*rowOf)(const Item &),
                           int (N::*remove)(const JsonValue &, std::function<void()>, MoneyWrite::Failure)) {
        StateContainer *c = &StateContainer::required();
        return {ListSource::of(decl), ListSource::rows(decl, rowOf),
                [c, d = &decl, remove](const JsonValue &body, std::function<void()> success, MoneyWrite::Failure failure) {
                    return (c->notifier(*d).*remove)(body, std::move(success), std::move(failure));
                }};
    }

    bool isPrepay() const { return m_prepay; }
    bool isTabletLayout() const { return m_tablet; }
    MyAppBar *appBar() const { return m_appBar; }
    AppListView *cardList() const { return m_list; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *phoneBinding() const { return m_phoneBinding; }
    PagedListBinding *tabletBinding() const { return m_tabletBinding; }
    PagedListBinding *shownBinding() const;
    BuyerFilterField *buyerField() const;
    TimeSelectorPanel *timePanel() const;
    const QList<Row> &rows() const { return m_rows; }
    bool ownLoadAnswered() const { return m_ownLoaded; }
    // The metric chips of the shown header: count text and total text.
    QStringList metricTexts() const;
    JsonValue requestParams() const { return m_params; }
    BaseDialog *deleteDialog() const;
    bool isDeleting() const { return m_write.isRunning(); }

    void _initializeTimeFilter();
    void _handleTimeFilterChanged(TimeFilterType type, qint64 start, qint64 end);
    void _openBuyerSelector();
    void _clearBuyerFilter();
    void _showDeleteDialog(const Row &row);
    // Page 1 with the page's buyer and the holder's time filter.
    QCoro::Task<bool> loadFirstPage();

    static QList<StatisticTableColumn> tableColumns(bool prepay);
    static QList<StatisticTableCellData> tableRow(bool prepay, const Row &row, int index);
    static QString statusText(bool prepay, bool closed);
    static QColor statusColor(bool prepay, bool closed);

protected:
    BorrowPrepayListPage(bool prepay, Source source, const QVariant &argument, QWidget *parent);
    ~BorrowPrepayListPage() override;

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    PagedListBinding *makeBinding(bool tablet);
    void fillTable(struct StatisticTableArgs &args);
    QWidget *buildSidePanel();
    QWidget *buildCompactTabletHeader();
    // The time panels' parameters at the holder's range.
    TimeSelectorPanel::Params timeParams(bool compact);
    void sync();
    void relayout();
    int cardHeight(int item) const;
    void paintCard(QPainter *p, const QRect &rect, int item, bool pressed) const;
    void settleDelete();

    bool m_prepay;
    Source m_source;
    QVariant m_argument;
    bool m_initialized = false;
    bool m_ownLoaded = false;
    bool m_tablet = false;
    bool m_laidOut = false;
    JsonValue m_params = JsonValue::makeObject();
    QList<Row> m_rows;
    ListTotals m_totals;
    MyAppBar *m_appBar = nullptr;
    TextController *m_buyerText = nullptr;
    QWidget *m_sidePanel = nullptr;
    QWidget *m_tabletHeader = nullptr;
    BuyerFilterField *m_sideBuyer = nullptr;
    BuyerFilterField *m_headerBuyer = nullptr;
    TimeSelectorPanel *m_sideTime = nullptr;
    TimeSelectorPanel *m_headerTime = nullptr;
    QList<class KitText *> m_sideMetrics;
    QList<class KitText *> m_headerMetrics;
    AppListView *m_list = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_phoneBinding = nullptr;
    PagedListBinding *m_tabletBinding = nullptr;
    QStackedLayout *m_stack = nullptr;
    CappedWidthBody *m_body = nullptr;
    QWidget *m_column = nullptr;
    QPointer<BaseDialog> m_deleteDialog;
    PendingMoneyWrite m_write;
    SubscriptionScope m_subscriptions;
};
