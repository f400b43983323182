/*
 * Declares the in-memory ledger of amounts to pay out for trucks. A single notifier keeps the
 * projects, records and filter settings together in one CarGoodsLedgerState, and the provider
 * class names the holders for that state and for the values derived from it. Filtering and totals
 * are worked out in the state's own types.
 */
#pragma once

#include <QList>
#include <QString>

#include "data/car_goods_ledger_state.h"
#include "state/holders.h"

// The truck payment ledger; it lives in memory only and never fails.
class CarGoodsLedgerNotifier : public Notifier<CarGoodsLedgerState> {
public:
    CarGoodsLedgerNotifier();

    void addProject(const QString &name);
    void removeProject(qint64 projectId);
    void addRecord(const QString &total, const QString &carNumber, qint64 date, const QString &note,
                   const QString &projectName);
    // The paid amount replaces the previous one.
    void processPay(const QString &paidAmount, qint64 payTime, const QString &payMethod, const QString &payNote,
                    qint64 recordId);
    void setKeyword(const QString &keyword);
    void setProjectFilter(const QString &project);
    // Takes the PayStatus values: 0 all, 1 open, 2 settled. CarGoodsLedgerState::filteredRecords()
    // filters nothing for other numbers.
    void setPayStatusFilter(int status);
    void changeTime(TimeFilterType timeFilterType, qint64 startDate, qint64 endDate);
};

class CarGoodsLedgerProvider {
public:
    static const NotifierHolder<CarGoodsLedgerNotifier> state;
    static const DerivedHolder<QList<CarGoodsProjectItem>> projects;
    static const DerivedHolder<TimeFilterType> timeFilterType;
    static const DerivedHolder<qint64> startDate;
    static const DerivedHolder<qint64> endDate;
    static const DerivedHolder<QList<CarGoodsLedgerRecord>> filteredRecords;
    static const DerivedHolder<CarGoodsLedgerSummary> summary;
};
