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
#include "data/money_write.h"
#include "pages/dialogs/money_write_dialog.h"
#include "pages/dialogs/write_in_flight.h"
#include "pages/frames/list_frame.h"
#include "provider/list_source.h"
#include "state/liveness_token.h"
#include "state/state_container.h"
#include "widgets/statistic_spreadsheet_list.h"

class BaseDialog;

// The prepayment list and the loan list: the records of a time range across all buyers (or one
// buyer), 40 a page, with the query's count and total; a record can be deleted after a
// confirmation. Cards with a side panel on phones, a table under a one-row header on tablets; a
// resize switches between them without a request. The holder is shared with a buyer's tabs, so
// its rows count only once this page's own first page has answered.
class BorrowPrepayListPage : public ListFrame {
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

    // A record as shown: the name trimmed ("未命名买家" when blank), the operator trimmed ("-" when
    // blank), the date as yy-MM-dd HH:mm, amounts that are no number as 0, closed when nothing
    // remains.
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
    bool isTabletLayout() const { return isWideHead(); }
    const QList<Row> &rows() const { return m_rows; }
    bool ownLoadAnswered() const { return m_ownLoaded; }
    // The metric chips of the shown header: count text and total text.
    QStringList metricTexts() const;
    BaseDialog *deleteDialog() const;
    bool isDeleting() const { return m_write.isRunning(); }

    // Page 1 with the page's buyer and the holder's time filter.
    QCoro::Task<bool> loadFirstPage();

    static QList<StatisticTableColumn> tableColumns(bool prepay);
    static QList<StatisticTableCellData> tableRow(bool prepay, const Row &row, int index);
    static QString statusText(bool prepay, bool closed);
    static QColor statusColor(bool prepay, bool closed);

protected:
    BorrowPrepayListPage(bool prepay, Source source, const QVariant &argument, QWidget *parent);
    ~BorrowPrepayListPage() override;

    void sync() override;
    void sourceChanged() override;
    void buyerChanged() override { reload(); }

private:
    void fillTable(struct StatisticTableArgs &args);
    QWidget *buildSidePanel();
    QWidget *buildCompactTabletHeader();
    int cardHeight(int item) const;
    void paintCard(QPainter *p, const QRect &rect, int item, bool pressed) const;
    void settleDelete();

    bool m_prepay;
    Source m_source;
    bool m_ownLoaded = false;
    QList<Row> m_rows;
    ListTotals m_totals;
    QList<class KitText *> m_sideMetrics;
    QList<class KitText *> m_headerMetrics;
    QPointer<BaseDialog> m_deleteDialog;
    WriteInFlight m_write;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _showDeleteDialog(const Row &row);
};
