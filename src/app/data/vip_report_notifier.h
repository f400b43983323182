#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "data/vip_report_data.h"
#include "state/holders.h"

// Fields a copy of VipReportState replaces, besides the loading flag.
struct VipReportChanges {
    std::optional<VipReportData> data = {};
    std::optional<bool> isLoaded = {};
    std::optional<int> months = {};
    std::optional<QString> calendarMonth = {};
    std::optional<QString> errorMsg = {};
};

struct VipReportState {
    std::optional<VipReportData> data;
    bool isLoading = false;
    bool isLoaded = false;
    int months = 6;
    QString calendarMonth = VipReportMonth::current();
    QString errorMsg;

    VipReportState copyWith(bool isLoading, const VipReportChanges &changes = {}) const;
    friend bool operator==(const VipReportState &, const VipReportState &) = default;
};

// Loads the business report, one request at a time: a load asked for while one runs is dropped.
class VipReportNotifier : public Notifier<VipReportState> {
public:
    // Missing arguments take the state's values.
    void fetch(std::optional<int> months = std::nullopt, std::optional<QString> calendarMonth = std::nullopt);
    void changeMonths(int months);
    void changeCalendarMonth(const QString &month);
    // Moves the calendar by n months; a month text that is not "year-month" is left alone.
    void shiftCalendarMonth(int n);

private:
    static QCoro::Task<> run(VipReportNotifier *self, LivenessToken alive, std::optional<LivenessToken> account,
                             int months, QString calendarMonth);
};

class VipReportProvider {
public:
    // Lives while the report page watches it, so each visit starts afresh.
    static const NotifierHolder<VipReportNotifier> reportState;
};
