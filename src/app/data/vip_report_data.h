#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "common/decimal.h"
#include "common/json_value.h"

// The business report as the server computes it for the ledger book. Amounts and counts stay
// the server's decimal texts; missing or unreadable figures read as their defaults.

struct VipReportSummary {
    QString sale_amount = QStringLiteral("0");
    QString sale_count = QStringLiteral("0");
    QString repay_amount = QStringLiteral("0");
    QString debt_amount = QStringLiteral("0");
    QString prepay_amount = QStringLiteral("0");
    QString borrow_amount = QStringLiteral("0");

    static VipReportSummary fromJson(const JsonValue &json);
    friend bool operator==(const VipReportSummary &, const VipReportSummary &) = default;
};

struct VipTrendPoint {
    QString label;
    QString sale_amount = QStringLiteral("0");
    QString repay_amount = QStringLiteral("0");

    static VipTrendPoint fromJson(const JsonValue &json);
    friend bool operator==(const VipTrendPoint &, const VipTrendPoint &);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(VipTrendPoint, Q_RELOCATABLE_TYPE);

// One ranking row; the key of its value depends on the ranking (`amount` or `debt`).
struct VipRankItem {
    QString name = QStringLiteral("-");
    QString value = QStringLiteral("0");

    static VipRankItem fromJson(const JsonValue &json, const QString &valueKey);
    friend bool operator==(const VipRankItem &, const VipRankItem &);
};
Q_DECLARE_TYPEINFO(VipRankItem, Q_RELOCATABLE_TYPE);

struct VipStructureSlice {
    QString label;
    Decimal value;
    QColor color;

    friend bool operator==(const VipStructureSlice &, const VipStructureSlice &);
};
Q_DECLARE_TYPEINFO(VipStructureSlice, Q_RELOCATABLE_TYPE);

struct VipStructure {
    QString received_amount = QStringLiteral("0");
    QString repay_amount = QStringLiteral("0");
    QString prepay_in = QStringLiteral("0");
    QString borrow_in = QStringLiteral("0");

    static VipStructure fromJson(const JsonValue &json);
    // The slices with a value above 0: goods payments (repaid plus received), prepayments, loans.
    QList<VipStructureSlice> slices() const;
    friend bool operator==(const VipStructure &, const VipStructure &) = default;
};

struct VipCalendarDay {
    int day = 0;
    QString date;
    QString debt_amount = QStringLiteral("0");
    QString repay_amount = QStringLiteral("0");

    static VipCalendarDay fromJson(const JsonValue &json);
    bool hasDebt() const;
    bool hasRepay() const;
    friend bool operator==(const VipCalendarDay &, const VipCalendarDay &);
};
Q_DECLARE_TYPEINFO(VipCalendarDay, Q_RELOCATABLE_TYPE);

// One month of the calendar, always with one day per day of the month, in order.
struct VipCalendarMonth {
    QString month;  // normalised "yyyy-MM"
    QString debtAmount;
    QString repayAmount;
    QList<VipCalendarDay> days;

    // An unreadable month falls back to the current one; days outside the month are ignored
    // and missing ones are filled with zero amounts; missing month totals are the days' sums.
    static VipCalendarMonth fromJson(const JsonValue &json);
    friend bool operator==(const VipCalendarMonth &, const VipCalendarMonth &) = default;
};

struct VipReportData {
    VipReportSummary summary;
    QList<VipTrendPoint> trend;
    QList<VipRankItem> topGoods;   // values from `amount`
    QList<VipRankItem> topBuyers;  // values from `debt`
    VipStructure structure;
    VipCalendarMonth calendar;

    static VipReportData fromJson(const JsonValue &json);
    friend bool operator==(const VipReportData &, const VipReportData &) = default;
};

namespace VipReportMonth {

// The current month of Clock::now() as "yyyy-MM".
QString current();
// "yyyy-MM" with a zero-padded four-digit year.
QString format(int year, int month);

}  // namespace VipReportMonth
