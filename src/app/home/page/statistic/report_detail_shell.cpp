/*
 * Gives report detail pages one frame with two headers, a card for the compact form and a bar for
 * the tablet form. setHeader() fills both at once, so either one is current when the form changes.
 */
#include "home/page/statistic/report_detail_shell.h"

ReportDetailShell::ReportDetailShell(const QString &title, const QString &objectName, QWidget *parent)
    : ReportDetailShell(title, objectName, new money_report::SummaryCard, new money_report::SummaryBar, parent) {}

// Takes the two headers ready made, so the same pointers reach the frame and the members.
ReportDetailShell::ReportDetailShell(const QString &title, const QString &objectName, money_report::SummaryCard *compact,
                                     money_report::SummaryBar *bar, QWidget *parent)
    : DetailFrame({.title = title,
                   .objectName = objectName,
                   .compactHeader = compact,
                   .tabletHeader = bar,
                   .textScale = &DetailFrame::rowsTextScale},
                  parent),
      m_compact(compact), m_bar(bar) {}

void ReportDetailShell::setHeader(const QList<QList<money_report::Field>> &compact,
                                  const QList<money_report::Field> &tablet) {
    m_compact->setRows(compact);
    m_bar->setFields(tablet);
}
