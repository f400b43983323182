#pragma once

#include <QList>
#include <QString>

#include "common/decimal.h"
#include "common/time_filter_type.h"

struct CarGoodsProjectItem {
    qint64 id = 0;
    QString name;

    friend bool operator==(const CarGoodsProjectItem &, const CarGoodsProjectItem &);
};
Q_DECLARE_TYPEINFO(CarGoodsProjectItem, Q_RELOCATABLE_TYPE);

// One registration of an amount to pay out for a truck.
struct CarGoodsLedgerRecord {
    qint64 id = 0;
    QString carNumber;
    QString project;
    QString total;
    QString paidAmount = QStringLiteral("0");
    QString payMethod;
    QString note;
    QString payNote;
    qint64 date = 0;
    qint64 payTime = 0;  // 0: never paid

    // Paid at least the total, and the total is above 0; unreadable texts count as 0.
    bool isSettled() const;

    friend bool operator==(const CarGoodsLedgerRecord &, const CarGoodsLedgerRecord &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(CarGoodsLedgerRecord, Q_RELOCATABLE_TYPE);

// Totals over the filtered records, exact.
struct CarGoodsLedgerSummary {
    int count = 0;
    Decimal total;
    Decimal paid;
    Decimal unpaid;  // total - paid, never below 0

    static CarGoodsLedgerSummary of(const QList<CarGoodsLedgerRecord> &records);

    friend bool operator==(const CarGoodsLedgerSummary &, const CarGoodsLedgerSummary &) = default;
};

struct CarGoodsLedgerState {
    enum PayStatus { allRecords = 0, openOnly = 1, settledOnly = 2 };

    QList<CarGoodsProjectItem> projects;
    QList<CarGoodsLedgerRecord> records;  // newest registration first
    TimeFilterType timeFilterType = TimeFilterType::year;
    qint64 startDate = 0;  // 0: no lower bound
    qint64 endDate = 0;    // 0: no upper bound
    QString keyword;
    QString projectFilter;  // empty: all projects
    int payStatusFilter = allRecords;
    qint64 projectSeed = 4;
    qint64 recordSeed = 0;

    // The built-in projects and a record seed at the start of the current local year, or at
    // `idFloor` when that is later.
    static CarGoodsLedgerState initial(qint64 idFloor = 0);

    // The records that pass the project, keyword, date and pay-status filters, in order.
    QList<CarGoodsLedgerRecord> filteredRecords() const;

    friend bool operator==(const CarGoodsLedgerState &, const CarGoodsLedgerState &) = default;
};
