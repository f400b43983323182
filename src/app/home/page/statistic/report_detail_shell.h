#pragma once

#include <QList>
#include <QString>

#include "home/page/statistic/money_report_parts.h"
#include "pages/frames/detail_frame.h"

// A money report's detail page: the detail frame with the record's fields as its headers, rows
// of "label：value" on a phone and one row of tiles on a tablet.
class ReportDetailShell : public DetailFrame {
    Q_OBJECT
public:
    money_report::SummaryCard *compactHeader() const { return m_compact; }
    money_report::SummaryBar *tabletHeader() const { return m_bar; }

protected:
    ReportDetailShell(const QString &title, const QString &objectName, QWidget *parent);

    void setHeader(const QList<QList<money_report::Field>> &compact, const QList<money_report::Field> &tablet);

private:
    ReportDetailShell(const QString &title, const QString &objectName, money_report::SummaryCard *compact,
                      money_report::SummaryBar *bar, QWidget *parent);

    money_report::SummaryCard *m_compact;
    money_report::SummaryBar *m_bar;
};
