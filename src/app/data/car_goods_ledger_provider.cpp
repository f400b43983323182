/*
 * Holds a ledger of truck-load records with their projects and filters, and derives the visible
 * records and their totals. Each change edits a copy of the state and hands it over with one
 * setState, so watchers see related fields change together. Filters are merely stored by the
 * setters; they take effect when filteredRecords is computed, and the summary is built from that
 * result. The record id counter sits outside the notifier and so outlives any single ledger.
 */
#include "data/car_goods_ledger_provider.h"

#include <algorithm>


namespace {

// The next record id not yet handed out in this run. A ledger built after an account reset
// starts above it, so an id kept by an open pay dialog never reaches a newer record.
qint64 s_nextUnusedRecordId = 0;


}  // namespace

// Once a record with id 4 has been added the counter stands at 5, and the next ledger is built
// from 5.
CarGoodsLedgerNotifier::CarGoodsLedgerNotifier()
    : Notifier<CarGoodsLedgerState>(CarGoodsLedgerState::initial(s_nextUnusedRecordId)) {}

void CarGoodsLedgerNotifier::addProject(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto &projects = state().projects;
    // The comparison follows trimming but respects case: " Apple " counts as a duplicate of
    // "Apple", while "apple" becomes a project of its own.
    if (std::any_of(projects.begin(), projects.end(), [&](const CarGoodsProjectItem &p) { return p.name == trimmed; }))
        return;
    CarGoodsLedgerState next = state();
    // The seed is read before it is raised, and removing a project does not lower it, so a removed
    // project's id is not given to a later one in this ledger.
    next.projects.append({next.projectSeed, trimmed});
    ++next.projectSeed;
    setState(std::move(next));
}

// Records carry their project as a text, not as an id, so they keep it after the project is
// removed. A project filter set to that name stays in force too.
void CarGoodsLedgerNotifier::removeProject(qint64 projectId) {
    CarGoodsLedgerState next = state();
    next.projects.removeIf([projectId](const CarGoodsProjectItem &p) { return p.id == projectId; });
    setState(std::move(next));
}

void CarGoodsLedgerNotifier::addRecord(const QString &total, const QString &carNumber, qint64 date,
                                       const QString &note, const QString &projectName) {
    // Comes first so that a disposed ledger neither touches its state nor moves the shared
    // counter.
    if (isDisposed())
        return;
    CarGoodsLedgerState next = state();
    CarGoodsLedgerRecord record;
    record.id = next.recordSeed;
    record.carNumber = carNumber.trimmed();
    record.project = projectName.trimmed();
    record.total = total.trimmed();
    record.note = note.trimmed();
    record.date = date;
    // The newest entry goes to the front, whatever its `date` says.
    next.records.prepend(record);
    ++next.recordSeed;
    // The maximum keeps the counter from falling: if it stands at 9 and a ledger raises its own
    // seed from 5 to 6, it remains 9.
    s_nextUnusedRecordId = std::max(s_nextUnusedRecordId, next.recordSeed);
    setState(std::move(next));
}

// Replaces the earlier payment instead of adding to it: paying "30" and then "20" leaves "20". An
// unknown id changes no record, though setState still runs.
void CarGoodsLedgerNotifier::processPay(const QString &paidAmount, qint64 payTime, const QString &payMethod,
                                        const QString &payNote, qint64 recordId) {
    CarGoodsLedgerState next = state();
    for (CarGoodsLedgerRecord &r : next.records) {
        if (r.id != recordId)
            continue;
        r.paidAmount = paidAmount.trimmed();
        r.payTime = payTime;
        r.payMethod = payMethod.trimmed();
        r.payNote = payNote.trimmed();
    }
    setState(std::move(next));
}

void CarGoodsLedgerNotifier::setKeyword(const QString &keyword) {
    CarGoodsLedgerState next = state();
    next.keyword = keyword.trimmed();
    setState(std::move(next));
}

void CarGoodsLedgerNotifier::setProjectFilter(const QString &project) {
    CarGoodsLedgerState next = state();
    next.projectFilter = project.trimmed();
    setState(std::move(next));
}

void CarGoodsLedgerNotifier::setPayStatusFilter(int status) {
    CarGoodsLedgerState next = state();
    next.payStatusFilter = status;
    setState(std::move(next));
}

// The type and both dates go into one state, so a watcher never meets the new type with the old
// range. The order of the dates is not checked here.
void CarGoodsLedgerNotifier::changeTime(TimeFilterType timeFilterType, qint64 startDate, qint64 endDate) {
    CarGoodsLedgerState next = state();
    next.timeFilterType = timeFilterType;
    next.startDate = startDate;
    next.endDate = endDate;
    setState(std::move(next));
}

const NotifierHolder<CarGoodsLedgerNotifier> CarGoodsLedgerProvider::state{
    perAccount(QStringLiteral("carGoodsLedger"))};

const DerivedHolder<QList<CarGoodsProjectItem>> CarGoodsLedgerProvider::projects{
    [](DerivedReader &r) { return r.watch(CarGoodsLedgerProvider::state).projects; },
    {.name = QStringLiteral("carGoodsLedgerProjects"), .autoDispose = true}};

const DerivedHolder<TimeFilterType> CarGoodsLedgerProvider::timeFilterType =
    select(CarGoodsLedgerProvider::state, &CarGoodsLedgerNotifier::State::timeFilterType,
           {.name = QStringLiteral("carGoodsLedgerTimeFilterType"), .autoDispose = true});

const DerivedHolder<qint64> CarGoodsLedgerProvider::startDate =
    select(CarGoodsLedgerProvider::state, &CarGoodsLedgerNotifier::State::startDate,
           {.name = QStringLiteral("carGoodsLedgerStartDate"), .autoDispose = true});

const DerivedHolder<qint64> CarGoodsLedgerProvider::endDate =
    select(CarGoodsLedgerProvider::state, &CarGoodsLedgerNotifier::State::endDate,
           {.name = QStringLiteral("carGoodsLedgerEndDate"), .autoDispose = true});

const DerivedHolder<QList<CarGoodsLedgerRecord>> CarGoodsLedgerProvider::filteredRecords{
    [](DerivedReader &r) { return r.watch(CarGoodsLedgerProvider::state).filteredRecords(); },
    {.name = QStringLiteral("carGoodsLedgerFilteredRecords"), .autoDispose = true}};

// Adds up the filtered records, not the whole ledger, so the totals follow the filters.
const DerivedHolder<CarGoodsLedgerSummary> CarGoodsLedgerProvider::summary{
    [](DerivedReader &r) { return CarGoodsLedgerSummary::of(r.watch(CarGoodsLedgerProvider::filteredRecords)); },
    {.name = QStringLiteral("carGoodsLedgerSummary"), .autoDispose = true}};
