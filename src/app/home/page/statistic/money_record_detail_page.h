#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "common/json_value.h"
#include "home/page/statistic/money_report_parts.h"
#include "home/page/statistic/report_detail_shell.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/list_source.h"
#include "state/subscription_scope.h"


// One loan repayment or one prepayment draw: a header with the record from the list row, and
// below it the loans it settled (the prepayments it used), as cards on a phone and as a table on
// a landscape phone (without the header) or a tablet (under a one-row header).
class MoneyRecordDetailPage : public ReportDetailShell {
    Q_OBJECT
public:
    // The record of the list row, shown in the header.
    struct Header {
        qint64 id = 0;
        QString buyerName;
        QString operatorName;
        QString amount;
        QString note;
        qint64 date = 0;
    };
    // One loan (prepayment) the record touched.
    struct Row {
        QString buyerName;
        QString operatorName;
        qint64 date = 0;
        QString amount;   // the loan's (prepayment's) amount
        QString applied;  // this repayment's (draw's) part of it
        QString before;   // its balance before
        QString remain;   // what it still owes (what is left of it)
        QString note;
    };
    // The record's holder and its page's rows.
    struct Source {
        ListSource list;
        std::function<QList<Row>()> rows;
    };
    struct Config {
        QString title;
        QString objectName;
        QString queryKey;         // "repay_id", "id"
        QString emptyBuyer;       // the compact header's name of a record without buyer
        QString compactAmount;    // "还款", "取款"
        QString tabletDate;       // "还款日期", "取款日期"
        QString tabletAmount;     // "还款金额", "取款金额"
        QColor accent;            // the record's amount
        bool firstRowSplit = false;  // the compact header's first row 4 : 6
        QString amountTitle;      // "借款金额", "预存金额"
        QString appliedTitle;     // "本次还款", "本次取款"
        QColor appliedColor;      // table
        QColor appliedCardColor;  // card
        QString beforeTitle;      // "还款前余额", "取款前余额"
        QString remainTitle;      // "剩余欠款", "剩余预存"
        bool loan = true;         // loans: the remainder owes (red) and rows carry notes
    };

    // Nothing remains: settled (loan) or used up (prepayment).
    static bool isClosed(const Row &row) { return !money_report::isPositive(row.remain); }
    static QList<StatisticTableColumn> tableColumns(const Config &config);
    static QList<StatisticTableCellData> tableRow(const Config &config, const Row &row, int index);
    static QList<money_report::Tile> cardTiles(const Config &config, const Row &row, bool dark);
    static QList<QList<money_report::Field>> compactFields(const Config &config, const Header &header);
    static QList<money_report::Field> tabletFields(const Config &config, const Header &header);

    const QList<Row> &rows() const { return m_rows; }
    const Header &header() const { return m_header; }

protected:
    MoneyRecordDetailPage(Config config, Source source, Header header, QWidget *parent);
    ~MoneyRecordDetailPage() override;

private:
    StatisticRecordCardData cardOf(int item) const;
    int cardHeight(int item, qreal width, bool narrow) const;
    void paintCard(QPainter *p, const QRectF &box, int item, bool narrow) const;

    Config m_config;
    Source m_source;
    Header m_header;
    QList<Row> m_rows;
    bool m_asked = false;  // this page's first load was asked for
    SubscriptionScope m_subscriptions;
};
