#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "data/master_list_load.h"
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

// Loads the business report, one request at a time. A load asked for while one runs is not
// lost: the span and month asked last run when the running one ends, whose reply is then not
// shown. The state shows the span and month asked at once.
class VipReportNotifier : public Notifier<VipReportState> {
public:
    // Missing arguments take the state's values. Completes with whether the report that answers
    // this request (or a newer one that superseded it) arrived.
    QCoro::Task<bool> fetch(std::optional<int> months = std::nullopt,
                            std::optional<QString> calendarMonth = std::nullopt);
    void changeMonths(int months);
    void changeCalendarMonth(const QString &month);
    // Moves the calendar by n months; a month text that is not "year-month" is left alone.
    void shiftCalendarMonth(int n);

protected:
    void onDispose() override;

private:
    struct Query {
        int months = 6;
        QString calendarMonth;
        friend bool operator==(const Query &, const Query &) = default;
    };
    void start(const Query &query);
    void settleWaiting(bool ok);
    static QCoro::Task<> run(VipReportNotifier *self, LivenessToken alive, std::optional<LivenessToken> account,
                             Query query);

    std::optional<Query> m_running;
    std::optional<Query> m_next;
    QList<std::shared_ptr<LoadOutcome>> m_waiting;
};

class VipReportProvider {
public:
    // Lives while the report page watches it, so each visit starts afresh.
    static const NotifierHolder<VipReportNotifier> reportState;
};
