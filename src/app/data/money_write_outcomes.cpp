#include "data/money_write_outcomes.h"

#include <QDateTime>
#include <QHash>
#include <QSettings>
#include <QUuid>

#include <algorithm>

#include "common/clock.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/borrow_info.h"
#include "data/borrow_repay_info.h"
#include "data/prepay_draw_info.h"
#include "data/prepay_info.h"
#include "data/repay_detail_info.h"
#include "data/repay_info.h"
#include "net/net_utils.h"

namespace {

const QString kStoreGroup = QStringLiteral("money_writes");

qint64 startOfDay(QDate day) { return day.startOfDay().toSecsSinceEpoch(); }

template <class Item>
MoneyRecord recordOf(const Item &row, const Decimal &amount) {
    MoneyRecord r;
    r.id = row.id;
    if constexpr (requires { row.buyer_id; })
        r.buyerId = row.buyer_id;
    r.buyerName = row.buyer_name.trimmed();
    r.date = row.date;
    r.amount = amount;
    r.note = row.note.trimmed();
    r.operatorName = row.operator_name.trimmed();
    return r;
}

template <class Page>
QCoro::Task<std::optional<MoneyListRead>> readPages(QString path, qint64 buyerId, QDate day) {
    MoneyListPager pager(day);
    while (const qint64 page = pager.nextPage()) {
        RequestArgs args;
        args.queryParameters = JsonValue{{QStringLiteral("buyer_id"), buyerId},
                                         {QStringLiteral("start_date"), startOfDay(day)},
                                         {QStringLiteral("end_date"), startOfDay(day.addDays(1)) - 1},
                                         {QStringLiteral("page"), page},
                                         {QStringLiteral("count"), pager.pageSize()}};
        std::optional<Page> reply;
        try {
            auto reading = NetUtils::requestData<Page>(Method::Get, path, args);
            reply = co_await std::move(reading);
        } catch (const MoException &) {
        }
        std::optional<MoneyListPager::Page> got;
        if (reply) {
            got = MoneyListPager::Page{{}, reply->cur_page, reply->last_page};
            for (const auto &row : reply->data) {
                const std::optional<Decimal> amount = Decimal::parse(row.amount);
                if (!amount) {
                    got.reset();
                    break;
                }
                got->rows.append(recordOf(row, *amount));
            }
        }
        pager.take(got);
    }
    co_return pager.result();
}

bool sameDay(qint64 seconds, QDate day) { return QDateTime::fromSecsSinceEpoch(seconds).date() == day; }

QString kindName(MoneyWriteKind kind) {
    switch (kind) {
    case MoneyWriteKind::repayment: return QStringLiteral("repayment");
    case MoneyWriteKind::prepayment: return QStringLiteral("prepayment");
    case MoneyWriteKind::loan: return QStringLiteral("loan");
    case MoneyWriteKind::draw: return QStringLiteral("draw");
    case MoneyWriteKind::loanRepayment: return QStringLiteral("loanRepayment");
    }
    return {};
}

std::optional<MoneyWriteKind> kindOf(const QString &name) {
    for (MoneyWriteKind k : {MoneyWriteKind::repayment, MoneyWriteKind::prepayment, MoneyWriteKind::loan,
                             MoneyWriteKind::draw, MoneyWriteKind::loanRepayment}) {
        if (kindName(k) == name)
            return k;
    }
    return std::nullopt;
}

QString stateName(MoneyWriteMark::State s) {
    switch (s) {
    case MoneyWriteMark::State::sending: return QStringLiteral("sending");
    case MoneyWriteMark::State::unknown: return QStringLiteral("unknown");
    case MoneyWriteMark::State::saved: return QStringLiteral("saved");
    }
    return {};
}

// The write is unknown from now: a read must begin kNotSavedAfterMs after this on either clock.
void markFailed(MoneyWriteMark &m) {
    const MoneyStamp now = MoneyStamp::now();
    m.state = MoneyWriteMark::State::unknown;
    m.failedMs = now.ms;
    m.failedMono = now.mono;
    m.failedRun = MoneyStamp::run();
}

bool sameKey(const MoneyWriteMark &m, const MoneyWriteJournal::Key &key) {
    return m.account == key.account && m.sent.buyerId == key.buyer && m.kind == key.kind;
}

bool byTime(const MoneyWriteMark &a, const MoneyWriteMark &b) {
    if (a.sentAt < b.sentAt)
        return true;
    if (b.sentAt < a.sentAt)
        return false;
    return a.id < b.id;
}

JsonValue stampJson(const MoneyStamp &s) {
    return JsonValue{{QStringLiteral("ms"), s.ms},
                     {QStringLiteral("seq"), s.seq},
                     {QStringLiteral("mono"), s.mono},
                     {QStringLiteral("run"), s.runNumber}};
}

// A stamp of an older version has no run: it is older than any run that numbers its stamps.
MoneyStamp stampOf(const JsonValue &json) {
    return MoneyStamp{json.value(QStringLiteral("ms")).toInt(), json.value(QStringLiteral("seq")).toInt(),
                      json.value(QStringLiteral("mono")).toInt(), json.value(QStringLiteral("run")).toInt()};
}

// The records a read may settle writes with: beside the snapshot, not named by an answered write.
struct Candidates {
    QList<MoneyRecord> records;

    // Takes the first record `pick` chooses; none when there is none.
    template <class Pick>
    std::optional<MoneyRecord> take(Pick pick) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (pick(records[i]))
                return records.takeAt(i);
        }
        return std::nullopt;
    }
    template <class Pick>
    bool any(Pick pick) const {
        return std::any_of(records.cbegin(), records.cend(), pick);
    }
};

// Judges open writes whose records could meet, all sent before the read began (oldest first);
// appends what it settles. A record can be a write's only where it is not in that write's own
// snapshot (a write without one: any record).
void judgeLinked(const QList<MoneyWriteMark> &linked, const QList<MoneyWriteMark> &marks, const MoneyListRead &read,
                 const QSet<qint64> &setAside, const MoneyReadContext &context, MoneyReadVerdict &verdict) {
    const MoneyWriteMark &first = linked.first();
    const std::optional<QSet<qint64>> &snapshot = first.snapshot;
    const auto linkedTo = [&linked](const SentMoneyWrite &w) {
        return std::any_of(linked.cbegin(), linked.cend(), [&w](const MoneyWriteMark &m) { return m.sent.couldMeet(w); });
    };
    // New beside `m`'s own snapshot.
    const auto freshFor = [&setAside](const MoneyWriteMark &m, const MoneyRecord &r) {
        return !setAside.contains(r.id) && (!m.snapshot || !m.snapshot->contains(r.id));
    };
    const auto couldBeOf = [&freshFor](const MoneyWriteMark &m, const MoneyRecord &r) {
        return freshFor(m, r) && m.sent.couldBe(r);
    };
    Candidates left;
    for (const MoneyRecord &r : read.records) {
        if (std::any_of(linked.cbegin(), linked.cend(), [&](const MoneyWriteMark &m) { return couldBeOf(m, r); }))
            left.records.append(r);
    }

    // Writes alike, each group in the order of its oldest.
    QList<QList<MoneyWriteMark>> groups;
    for (const MoneyWriteMark &m : linked) {
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&m](const QList<MoneyWriteMark> &group) { return group.first().sent.isAlike(m.sent); });
        if (g == groups.end())
            groups.append({m});
        else
            g->append(m);
    }
    QList<MoneyReadVerdict::Group> out(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        out[i].sent = groups[i].first().sent;
        out[i].of = int(groups[i].size());
    }
    const auto groupOf = [&groups](const SentMoneyWrite &w) -> qsizetype {
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (groups[i].first().sent.isAlike(w))
                return i;
        }
        return -1;
    };

    // A write answered as stored without naming its record stands for one record that could be
    // its own, where its record must be in the read and cannot be in the snapshot.
    for (const MoneyWriteMark &m : marks) {
        if (m.state != MoneyWriteMark::State::saved || m.recordId != 0 || m.checked || !linkedTo(m.sent))
            continue;
        if (snapshot && m.answered < first.snapshotBegan)
            continue;  // in the snapshot already
        if (!snapshot || m.sentAt < first.snapshotEnded || !(m.answered < read.began))
            return;  // in the snapshot or in the read, or neither: cannot be told
        std::optional<MoneyRecord> its = left.take([&](const MoneyRecord &r) { return m.sent.matches(r, context.operatorName); });
        if (!its)
            its = left.take([&m](const MoneyRecord &r) { return m.sent.couldBe(r); });
        if (!its)
            return;  // its record is gone: nothing here can be told
        if (const qsizetype g = groupOf(m.sent); g >= 0) {
            ++out[g].resentSaved;
            out[g].records.append(*its);
        }
    }
    // Resends answered with their record: shown beside what their group's writes made.
    for (const MoneyWriteMark &m : marks) {
        if (m.state != MoneyWriteMark::State::saved || m.recordId == 0 || (snapshot && snapshot->contains(m.recordId)))
            continue;
        const qsizetype g = groupOf(m.sent);
        if (g < 0)
            continue;
        ++out[g].resentSaved;
        for (const MoneyRecord &r : read.records) {
            if (r.id == m.recordId)
                out[g].records.append(r);
        }
    }

    // Stored: as many records made as sent as the group has writes, or fewer; none of them one a
    // write of another group could be, none without its operator's name; each new beside the
    // snapshot of the write it is taken for. Without a snapshot no record is known to be new.
    QList<MoneyRecord> claimed;
    QHash<qint64, MoneyWriteMark> takerOf;  // each claimed record's write
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const SentMoneyWrite &sent = out[i].sent;
        QList<MoneyRecord> made;
        bool unclear = false;
        for (const MoneyRecord &r : left.records) {
            // Only a record new beside a snapshot of the group's can be one of its.
            if (std::none_of(groups[i].cbegin(), groups[i].cend(), [&](const MoneyWriteMark &m) { return freshFor(m, r); }))
                continue;
            if (sent.matchesUnnamed(r))
                unclear = true;
            // Alike, but whose sales it settled is not known: it may be one of theirs, or another's.
            if (std::any_of(groups[i].cbegin(), groups[i].cend(),
                            [&](const MoneyWriteMark &m) { return m.sent.matchesUntold(r, context.operatorName); }))
                unclear = true;
            // Made by the operator under the name any of the group's writes was sent with, or now.
            if (std::none_of(groups[i].cbegin(), groups[i].cend(),
                             [&](const MoneyWriteMark &m) { return m.sent.matches(r, context.operatorName); }))
                continue;
            // A write ended by 已核对 may have made it; so may one found stored by a record it could
            // not be told from, while its own may yet come. (One alike these whose record shown
            // could be one of theirs only changes places with it: either way each made one.)
            const auto swapsWithGroup = [&](const MoneyWriteMark &c) {
                if (!c.sent.isAlike(sent))
                    return false;
                return std::any_of(read.records.cbegin(), read.records.cend(), [&](const MoneyRecord &its) {
                    return its.id == c.recordId && std::any_of(groups[i].cbegin(), groups[i].cend(), [&](const MoneyWriteMark &m) {
                               return (!m.snapshot || !m.snapshot->contains(its.id)) && m.sent.couldBe(its);
                           });
                });
            };
            if (std::any_of(marks.cbegin(), marks.cend(), [&](const MoneyWriteMark &c) {
                    const bool mayHave =
                        c.checked || (c.state == MoneyWriteMark::State::saved && !c.failedRun.isEmpty() && c.recordId != r.id &&
                                      (c.mayYetStore(read.began) || c.seen.contains(r.id) || !c.seenWhole) && !swapsWithGroup(c));
                    return mayHave && c.sent.day() == read.day && (!c.snapshot || !c.snapshot->contains(r.id)) &&
                           c.sent.couldBe(r);
                }))
                unclear = true;
            for (qsizetype j = 0; j < groups.size() && !unclear; ++j) {
                if (j == i)
                    continue;
                unclear = std::any_of(groups[j].cbegin(), groups[j].cend(),
                                      [&](const MoneyWriteMark &o) { return couldBeOf(o, r); });
            }
            made.append(r);
        }
        if (unclear || made.isEmpty() || made.size() > groups[i].size())
            continue;
        // A group with a write still out: its answer will tell (a record alike may be another's).
        const bool stillOut = std::any_of(groups[i].cbegin(), groups[i].cend(), [](const MoneyWriteMark &m) {
            return m.state == MoneyWriteMark::State::sending;
        });
        if (stillOut)
            continue;
        // Which of them made which record cannot be told: the asking form's own first, then the
        // one no other record could be; each taken only by a write with a snapshot that does not
        // hold it.
        QList<MoneyWriteMark> order = groups[i];
        const auto others = [&](const MoneyWriteMark &m, const MoneyRecord &r) {
            return std::count_if(left.records.cbegin(), left.records.cend(),
                                 [&](const MoneyRecord &o) { return o.id != r.id && couldBeOf(m, o); });
        };
        QList<std::pair<MoneyWriteMark, MoneyRecord>> taken;
        for (const MoneyRecord &r : made) {
            std::stable_sort(order.begin(), order.end(), [&](const MoneyWriteMark &a, const MoneyWriteMark &b) {
                const bool aOwn = !context.preferred.isEmpty() && a.id == context.preferred;
                const bool bOwn = !context.preferred.isEmpty() && b.id == context.preferred;
                if (aOwn != bOwn)
                    return aOwn;
                return others(a, r) < others(b, r);
            });
            const auto by = std::find_if(order.begin(), order.end(), [&](const MoneyWriteMark &m) {
                return m.snapshot && freshFor(m, r);
            });
            if (by == order.end()) {
                taken.clear();
                break;
            }
            taken.append({*by, r});
            order.erase(by);
        }
        for (const auto &[by, r] : taken) {
            takerOf.insert(r.id, by);
            out[i].saved << by.id;
            out[i].savedRecords << r.id;
            out[i].records.append(r);
            left.take([&r](const MoneyRecord &o) { return o.id == r.id; });
            claimed.append(r);
        }
    }

    // A record one of them could have made was shown and is gone since: which of them made the
    // records left cannot be told, so none is said not stored.
    const QSet<qint64> shown = read.ids();
    // A record taken for a write found stored that may have made a record gone since instead is
    // not surely that write's.
    // (Found stored, not answered: it may have made a record gone since, or another record shown
    // now that it could be, under a name of the operator the program never saw.)
    const auto doubtfulOwner = [&](const MoneyWriteMark &o) {
        if (o.isOpen() || o.recordId == 0 || o.failedRun.isEmpty() || o.checked)
            return false;
        const bool goneSince =
            std::any_of(o.seen.cbegin(), o.seen.cend(), [&](qint64 id) { return id != o.recordId && !shown.contains(id); });
        const bool another = std::any_of(read.records.cbegin(), read.records.cend(), [&](const MoneyRecord &r) {
            return r.id != o.recordId && !setAside.contains(r.id) && (!o.snapshot || !o.snapshot->contains(r.id)) &&
                   o.sent.couldBe(r);
        });
        return goneSince || another;
    };
    QSet<qint64> surelyAside = setAside;
    for (const MoneyWriteMark &o : marks) {
        if (doubtfulOwner(o))
            surelyAside.remove(o.recordId);
    }
    const auto goneOf = [&](const MoneyWriteMark &m) {
        QSet<qint64> ids;
        for (qint64 id : m.seen) {
            if (!shown.contains(id) && !surelyAside.contains(id))
                ids.insert(id);
        }
        return ids;
    };
    QSet<qint64> goneIds;
    for (const MoneyWriteMark &m : linked)
        goneIds.unite(goneOf(m));
    // Records taken as stored while one of them may have made a record gone since: another that
    // could have made one of those may have.
    const auto unsure = [&](const MoneyWriteMark &m) {
        return !goneIds.isEmpty() && std::any_of(claimed.cbegin(), claimed.cend(), [&](const MoneyRecord &r) { return couldBeOf(m, r); });
    };
    // Not stored: due, and no record left that could be it. Where a record it could have made was
    // counted for another write, only once every write that may yet make one is due.
    const bool allDue = std::all_of(linked.cbegin(), linked.cend(), [&read](const MoneyWriteMark &m) { return m.isDueBy(read.began); });
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (const MoneyWriteMark &m : groups[i]) {
            if (out[i].saved.contains(m.id) || !m.isDueBy(read.began))
                continue;
            const auto couldBeIt = [&](const MoneyRecord &r) { return couldBeOf(m, r); };
            if (left.any(couldBeIt) || unsure(m) || !goneOf(m).isEmpty())
                continue;
            // A record taken for one found stored that may have made a record gone since
            // instead: it may be this one's.
            const bool doubtful = std::any_of(marks.cbegin(), marks.cend(), [&](const MoneyWriteMark &o) {
                return doubtfulOwner(o) && std::any_of(read.records.cbegin(), read.records.cend(), [&](const MoneyRecord &r) {
                           return r.id == o.recordId && (!m.snapshot || !m.snapshot->contains(r.id)) && m.sent.couldBe(r);
                       });
            });
            if (doubtful)
                continue;
            if (!allDue && std::any_of(claimed.cbegin(), claimed.cend(), couldBeIt))
                continue;
            // A record taken for another write that could be this one's, where that write could be
            // a record left: which made which is not known.
            const bool swaps = std::any_of(claimed.cbegin(), claimed.cend(), [&](const MoneyRecord &r) {
                const auto by = takerOf.constFind(r.id);
                return couldBeIt(r) && by != takerOf.cend() &&
                       left.any([&](const MoneyRecord &x) { return couldBeOf(*by, x); });
            });
            if (swaps)
                continue;
            // Another write whose record it could be taken for may still make one: it may be this one's.
            const bool another = std::any_of(marks.cbegin(), marks.cend(), [&](const MoneyWriteMark &o) {
                return o.id != m.id && o.sent.couldMeet(m.sent) && o.mayYetStore(read.began);
            });
            if (another)
                continue;
            out[i].notSaved << m.id;
        }
        if (!out[i].saved.isEmpty() || !out[i].notSaved.isEmpty()) {
            if (!claimed.isEmpty())
                out[i].gone = goneIds;
            for (const MoneyWriteMark &m : groups[i])
                out[i].members << m.id;
            verdict.groups << out[i];
        }
    }
}

}  // namespace

namespace {
struct Run {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qint64 order = 0;
    qint64 number = 1;
};
Run &currentRun() {
    static Run run;
    return run;
}
}  // namespace

MoneyStamp MoneyStamp::now() {
    Run &r = currentRun();
    return MoneyStamp{Clock::nowMs(), ++r.order, Clock::monotonicMs(), r.number};
}

const QString &MoneyStamp::run() { return currentRun().id; }

void MoneyStamp::beginRun() {
    const qint64 number = currentRun().number;
    currentRun() = Run();
    currentRun().number = number + 1;
}

void MoneyStamp::numberAfter(qint64 number) {
    Run &r = currentRun();
    r.number = std::max(r.number, number + 1);
}

MoneyListPager::MoneyListPager(QDate day, int pageSize) : m_pageSize(pageSize) {
    m_read.day = day;
    m_read.began = MoneyStamp::now();
}

void MoneyListPager::fail() {
    m_done = true;
    m_result.reset();
}

void MoneyListPager::take(const std::optional<Page> &page) {
    if (m_done)
        return;
    // A page whose number is not the one asked cannot be trusted to end the list.
    if (!page || page->curPage != m_page)
        return fail();
    if (m_again) {
        // Rows the second pass shows first were stored while the list was read: before whatever
        // is sent after it, so they belong to what it read.
        for (const MoneyRecord &r : page->rows) {
            if (!m_again->contains(r.id) && !m_seen.contains(r.id))
                m_read.records.append(r);
            m_again->insert(r.id);
        }
        if (!page->rows.isEmpty() && m_page < page->lastPage && m_page < kMaxPages) {
            ++m_page;
            return;
        }
        // Every record the first pass showed is still there: none was deleted between its pages.
        for (qint64 id : std::as_const(m_seen)) {
            if (!m_again->contains(id))
                return fail();
        }
        m_read.ended = MoneyStamp::now();
        m_result = m_read;
        m_done = true;
        return;
    }
    for (const MoneyRecord &r : page->rows) {
        // A row twice (the list moved between two pages) would hide another.
        if (m_seen.contains(r.id))
            return fail();
        m_seen.insert(r.id);
        m_read.records.append(r);
    }
    if (page->rows.isEmpty() || m_page >= page->lastPage) {
        if (m_page > 1) {
            m_again = QSet<qint64>();
            m_page = 1;
            return;
        }
        m_read.ended = MoneyStamp::now();
        m_result = m_read;
        m_done = true;
        return;
    }
    if (m_page >= kMaxPages)
        return fail();
    ++m_page;
}

QSet<qint64> MoneyListRead::ids() const {
    QSet<qint64> out;
    for (const MoneyRecord &r : records)
        out.insert(r.id);
    return out;
}

QCoro::Task<std::optional<MoneyListRead>> MoneyListRead::read(MoneyWriteKind kind, qint64 buyerId, QDate day) {
    switch (kind) {
    case MoneyWriteKind::prepayment: return readPages<PrepayInfo>(QStringLiteral("prepay_list"), buyerId, day);
    case MoneyWriteKind::loan: return readPages<BorrowInfo>(QStringLiteral("borrow_list"), buyerId, day);
    case MoneyWriteKind::draw: return readPages<PrepayDrawInfo>(QStringLiteral("prepay_draw_list"), buyerId, day);
    case MoneyWriteKind::loanRepayment:
        return readPages<BorrowRepayInfo>(QStringLiteral("borrow_repay_list"), buyerId, day);
    case MoneyWriteKind::repayment: break;
    }
    return readPages<RepayInfo>(QStringLiteral("repay_list"), buyerId, day);
}

QCoro::Task<std::optional<QList<qint64>>> MoneyListRead::readSales(qint64 recordId) {
    QList<qint64> ids;
    for (qint64 page = 1; page <= MoneyListPager::kMaxPages; ++page) {
        RequestArgs args;
        args.queryParameters = JsonValue{{QStringLiteral("repay_id"), recordId},
                                         {QStringLiteral("page"), page},
                                         {QStringLiteral("count"), MoneyListPager::kPageSize}};
        std::optional<RepayDetailInfo> reply;
        try {
            auto reading = NetUtils::requestData<RepayDetailInfo>(Method::Get, QStringLiteral("sale_repay_detail"), args);
            reply = co_await std::move(reading);
        } catch (const MoException &) {
        }
        // Another repayment's detail, or a page not asked, tells nothing of this one.
        if (!reply || (reply->id != 0 && reply->id != recordId) || reply->cur_page != page)
            co_return std::nullopt;
        for (const RepayDetailItem &sale : reply->sales) {
            if (sale.id <= 0)
                co_return std::nullopt;
            ids.append(sale.id);
        }
        if (reply->sales.isEmpty() || page >= reply->last_page) {
            // A repayment settles at least one sale: a detail without any tells nothing.
            if (ids.isEmpty())
                co_return std::nullopt;
            co_return SentMoneyWrite::salesOf(ids);
        }
    }
    co_return std::nullopt;
}

QDate SentMoneyWrite::day() const { return QDateTime::fromSecsSinceEpoch(date).date(); }

Decimal SentMoneyWrite::lowest() const { return orAmount ? std::min(amount, *orAmount) : amount; }

std::optional<Decimal> SentMoneyWrite::highest() const {
    if (usesBalance)
        return std::nullopt;
    return orAmount ? std::max(amount, *orAmount) : amount;
}

bool SentMoneyWrite::isAlike(const SentMoneyWrite &o) const {
    return buyerId == o.buyerId && amount == o.amount && orAmount == o.orAmount && usesBalance == o.usesBalance && day() == o.day() &&
           note.trimmed() == o.note.trimmed() && sales == o.sales;
}

QList<qint64> SentMoneyWrite::salesOf(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool SentMoneyWrite::salesDiffer(const MoneyRecord &r) const {
    if (!sales || sales->isEmpty() || !r.sales)
        return false;
    return std::any_of(r.sales->cbegin(), r.sales->cend(), [this](qint64 id) { return !sales->contains(id); });
}

bool SentMoneyWrite::salesSame(const MoneyRecord &r) const {
    if (!sales)
        return true;
    return !sales->isEmpty() && r.sales && *r.sales == *sales;
}

bool SentMoneyWrite::couldMeet(const SentMoneyWrite &o) const {
    const std::optional<Decimal> most = highest();
    const std::optional<Decimal> otherMost = o.highest();
    return buyerId == o.buyerId && day() == o.day() && (!most || !(*most < o.lowest())) &&
           (!otherMost || !(*otherMost < lowest()));
}

bool SentMoneyWrite::couldBe(const MoneyRecord &r) const {
    if (r.buyerId != 0 && buyerId != 0 && r.buyerId != buyerId)
        return false;
    const std::optional<Decimal> most = highest();
    return sameDay(r.date, day()) && !(r.amount < lowest()) && (!most || !(*most < r.amount)) && !salesDiffer(r);
}

// The amount, day and note as sent, of no other buyer: what a record shows of the write but who made it.
static bool sameButOperator(const SentMoneyWrite &w, const MoneyRecord &r) {
    if (r.amount != w.amount && (!w.orAmount || r.amount != *w.orAmount))
        return false;
    if (!sameDay(r.date, w.day()) || r.note != w.note.trimmed())
        return false;
    return r.buyerId == 0 || w.buyerId == 0 || r.buyerId == w.buyerId;
}

bool SentMoneyWrite::matchesUnnamed(const MoneyRecord &r) const {
    return r.operatorName.isEmpty() && sameButOperator(*this, r);
}

// Made by the operator under his name as sent, or as he is named now.
static bool madeBy(const SentMoneyWrite &w, const MoneyRecord &r, const QString &operatorNow) {
    if (r.operatorName.isEmpty())
        return false;
    // A list names the operator as he was named when the record was stored, or as he is now.
    return r.operatorName == w.operatorName.trimmed() ||
           (!operatorNow.trimmed().isEmpty() && r.operatorName == operatorNow.trimmed());
}

bool SentMoneyWrite::matches(const MoneyRecord &r, const QString &operatorNow) const {
    return sameButOperator(*this, r) && madeBy(*this, r, operatorNow) && salesSame(r);
}

bool SentMoneyWrite::matchesUntold(const MoneyRecord &r, const QString &operatorNow) const {
    return sameButOperator(*this, r) && madeBy(*this, r, operatorNow) && !salesSame(r) && !salesDiffer(r);
}

// The 30 s are waited on the monotonic clock of the run that saw the failure (a mark found from
// another run waits them again from when this run found it): the wall clock, set back or forward,
// neither stalls nor shortens them.
bool MoneyWriteMark::isDueBy(const MoneyStamp &read) const {
    return state == State::unknown && failedRun == MoneyStamp::run() && read.mono >= failedMono + kNotSavedAfterMs;
}

bool MoneyWriteMark::mayYetStore(const MoneyStamp &read) const {
    if (state == State::sending)
        return true;
    if (failedRun.isEmpty())
        return false;  // answered
    return failedRun != MoneyStamp::run() || read.mono < failedMono + kNotSavedAfterMs;
}

qint64 MoneyWriteMark::dueIn(const MoneyStamp &now) const {
    if (failedRun != MoneyStamp::run())
        return kNotSavedAfterMs;
    return std::max<qint64>(failedMono + kNotSavedAfterMs - now.mono, 0);
}

JsonValue MoneyWriteMark::toJson() const {
    JsonValue seenIds = JsonValue::makeArray();
    QList<qint64> seenSorted(seen.cbegin(), seen.cend());
    std::sort(seenSorted.begin(), seenSorted.end());
    for (qint64 id : seenSorted)
        seenIds.append(id);
    JsonValue ids = JsonValue::makeArray();
    if (snapshot) {
        QList<qint64> sorted(snapshot->cbegin(), snapshot->cend());
        std::sort(sorted.begin(), sorted.end());
        for (qint64 id : sorted)
            ids.append(id);
    }
    JsonValue out{{QStringLiteral("id"), id},
                  {QStringLiteral("account"), account},
                  {QStringLiteral("kind"), kindName(kind)},
                  {QStringLiteral("buyer_id"), sent.buyerId},
                  {QStringLiteral("buyer_name"), sent.buyerName},
                  {QStringLiteral("amount"), sent.amount.toString()},
                  {QStringLiteral("or_amount"), sent.orAmount ? JsonValue(sent.orAmount->toString()) : JsonValue()},
                  {QStringLiteral("uses_balance"), sent.usesBalance},
                  {QStringLiteral("date"), sent.date},
                  {QStringLiteral("note"), sent.note},
                  {QStringLiteral("operator"), sent.operatorName},
                  {QStringLiteral("snapshot"), snapshot ? ids : JsonValue()},
                  {QStringLiteral("snapshot_began"), stampJson(snapshotBegan)},
                  {QStringLiteral("snapshot_ended"), stampJson(snapshotEnded)},
                  {QStringLiteral("sent"), stampJson(sentAt)},
                  {QStringLiteral("state"), stateName(state)},
                  {QStringLiteral("failed"), failedMs},
                  {QStringLiteral("failed_mono"), failedMono},
                  {QStringLiteral("failed_run"), failedRun},
                  {QStringLiteral("answered"), stampJson(answered)},
                  {QStringLiteral("record"), recordId},
                  {QStringLiteral("acknowledged"), acknowledged},
                  {QStringLiteral("checked"), checked},
                  {QStringLiteral("seen_whole"), seenWhole},
                  {QStringLiteral("seen"), seenIds}};
    if (sent.sales) {
        JsonValue sales = JsonValue::makeArray();
        for (qint64 id : *sent.sales)
            sales.append(id);
        out.insert(QStringLiteral("sales"), sales);
    }
    return out;
}

std::optional<MoneyWriteMark> MoneyWriteMark::fromJson(const JsonValue &json) {
    if (!json.isObject())
        return std::nullopt;
    MoneyWriteMark m;
    m.id = json.value(QStringLiteral("id")).toString();
    const std::optional<MoneyWriteKind> kind = kindOf(json.value(QStringLiteral("kind")).toString());
    const std::optional<Decimal> amount = Decimal::parse(json.value(QStringLiteral("amount")).toString());
    if (m.id.isEmpty() || !kind || !amount)
        return std::nullopt;
    m.kind = *kind;
    m.account = json.value(QStringLiteral("account")).toInt();
    m.sent.buyerId = json.value(QStringLiteral("buyer_id")).toInt();
    m.sent.buyerName = json.value(QStringLiteral("buyer_name")).toString();
    m.sent.amount = *amount;
    const JsonValue orAmount = json.value(QStringLiteral("or_amount"));
    if (!orAmount.isNull()) {
        m.sent.orAmount = Decimal::parse(orAmount.toString());
        if (!m.sent.orAmount)
            return std::nullopt;
    }
    // An older version kept a bound for a repayment using the balance: there is none.
    m.sent.usesBalance = json.value(QStringLiteral("uses_balance")).toBool() || !json.value(QStringLiteral("up_to")).isNull();
    m.sent.date = json.value(QStringLiteral("date")).toInt();
    m.sent.note = json.value(QStringLiteral("note")).toString();
    // A repayment kept by an older version does not name its sales: no record can be told to be
    // its own.
    if (m.kind == MoneyWriteKind::repayment) {
        QList<qint64> sales;
        const JsonValue ids = json.value(QStringLiteral("sales"));
        for (qsizetype i = 0; ids.isArray() && i < ids.size(); ++i) {
            const qint64 id = ids.at(i).toInt();
            if (id <= 0) {
                sales.clear();
                break;
            }
            sales.append(id);
        }
        m.sent.sales = SentMoneyWrite::salesOf(sales);
    }
    m.sent.operatorName = json.value(QStringLiteral("operator")).toString();
    const JsonValue ids = json.value(QStringLiteral("snapshot"));
    if (ids.isArray()) {
        QSet<qint64> set;
        for (qsizetype i = 0; i < ids.size(); ++i)
            set.insert(ids.at(i).toInt());
        m.snapshot = set;
    }
    m.snapshotBegan = stampOf(json.value(QStringLiteral("snapshot_began")));
    m.snapshotEnded = stampOf(json.value(QStringLiteral("snapshot_ended")));
    m.sentAt = stampOf(json.value(QStringLiteral("sent")));
    const QString state = json.value(QStringLiteral("state")).toString();
    m.state = state == stateName(State::saved)     ? State::saved
              : state == stateName(State::unknown) ? State::unknown
                                                   : State::sending;
    m.failedMs = json.value(QStringLiteral("failed")).toInt();
    m.failedMono = json.value(QStringLiteral("failed_mono")).toInt();
    m.failedRun = json.value(QStringLiteral("failed_run")).toString();
    m.answered = stampOf(json.value(QStringLiteral("answered")));
    m.recordId = json.value(QStringLiteral("record")).toInt();
    m.acknowledged = !json.contains(QStringLiteral("acknowledged")) || json.value(QStringLiteral("acknowledged")).toBool();
    m.checked = json.value(QStringLiteral("checked")).toBool();
    m.seenWhole = json.value(QStringLiteral("seen_whole")).toBool();
    const JsonValue seen = json.value(QStringLiteral("seen"));
    for (qsizetype i = 0; i < seen.size(); ++i)
        m.seen.insert(seen.at(i).toInt());
    return m;
}

MoneyReadVerdict judgeMoneyRead(const QList<MoneyWriteMark> &marks, const MoneyListRead &read,
                                const MoneyReadContext &context) {
    QList<MoneyWriteMark> open;
    QSet<qint64> setAside;
    for (const MoneyWriteMark &m : marks) {
        if (m.isOpen() && m.sent.day() == read.day)
            open.append(m);
        else if (!m.isOpen() && m.recordId != 0)
            setAside.insert(m.recordId);
    }
    std::sort(open.begin(), open.end(), byTime);
    // Writes whose records could meet, linked through each other.
    QList<QList<MoneyWriteMark>> linked;
    for (const MoneyWriteMark &m : open) {
        QList<MoneyWriteMark> joined{m};
        for (qsizetype i = linked.size() - 1; i >= 0; --i) {
            const bool meets = std::any_of(linked[i].cbegin(), linked[i].cend(),
                                           [&m](const MoneyWriteMark &o) { return o.sent.couldMeet(m.sent); });
            if (meets)
                joined = linked.takeAt(i) + joined;
        }
        std::sort(joined.begin(), joined.end(), byTime);
        linked.append(joined);
    }
    std::sort(linked.begin(), linked.end(), [](const QList<MoneyWriteMark> &a, const QList<MoneyWriteMark> &b) {
        return byTime(a.first(), b.first());
    });
    MoneyReadVerdict verdict;
    for (const QList<MoneyWriteMark> &writes : linked) {
        // A write sent after the read began may or may not show in it: it settles nothing of the
        // writes its record could be taken for, nor is it settled.
        const bool overtaken = std::any_of(writes.cbegin(), writes.cend(),
                                           [&read](const MoneyWriteMark &m) { return !(m.sentAt < read.began); });
        if (!overtaken)
            judgeLinked(writes, marks, read, setAside, context, verdict);
    }
    return verdict;
}

MoneyWriteJournal::MoneyWriteJournal() : Notifier(loaded()) {}

MoneyWriteJournal::MoneyWriteJournal(QList<MoneyWriteMark> found) : Notifier(QList<MoneyWriteMark>()), m_stored(false) {
    numberRun(found);
    for (MoneyWriteMark &m : found)
        restarted(m);
    std::sort(found.begin(), found.end(), byTime);
    setState(std::move(found));
}

void MoneyWriteJournal::numberRun(const QList<MoneyWriteMark> &found) {
    qint64 last = 0;
    for (const MoneyWriteMark &m : found)
        last = std::max({last, m.sentAt.runNumber, m.snapshotBegan.runNumber, m.snapshotEnded.runNumber, m.answered.runNumber});
    MoneyStamp::numberAfter(last);
}

bool MoneyWriteJournal::restarted(MoneyWriteMark &m) {
    if (m.state != MoneyWriteMark::State::sending && !m.failedRun.isEmpty() && m.failedRun != MoneyStamp::run()) {
        // Its monotonic figure is of another run: the 30 s start again on this one's.
        m.failedRun = MoneyStamp::run();
        m.failedMono = Clock::monotonicMs();
        return false;
    }
    if (m.state != MoneyWriteMark::State::sending)
        return false;
    markFailed(m);
    return true;
}

// Every write found "sending" was out in an earlier run (the program ended or crashed before its
// answer): its outcome is unknown from now.
QList<MoneyWriteMark> MoneyWriteJournal::loaded() {
    QList<MoneyWriteMark> marks;
    if (!MoStorage::isInitialized())
        return marks;
    QSettings &sp = MoStorage::sp();
    sp.beginGroup(kStoreGroup);
    const QStringList keys = sp.childKeys();
    for (const QString &key : keys) {
        std::optional<MoneyWriteMark> m = MoneyWriteMark::fromJson(JsonValue::parse(sp.value(key).toString()));
        if (m)
            marks.append(*m);
    }
    numberRun(marks);
    for (MoneyWriteMark &m : marks) {
        if (restarted(m))
            sp.setValue(m.id, QString::fromUtf8(m.toJson().toJson()));
    }
    sp.endGroup();
    std::sort(marks.begin(), marks.end(), byTime);
    return marks;
}

void MoneyWriteJournal::store(QList<MoneyWriteMark> next) {
    // Kept notes of stored writes serve while a write of their key is open, and through their day
    // and the next: a later write sent beside a list read before that answer sets its record aside.
    const QDate kept = Clock::now().date().addDays(-1);
    next.removeIf([&next, &kept](const MoneyWriteMark &m) {
        if (m.isOpen() || !(m.sent.day() < kept))
            return false;
        return std::none_of(next.cbegin(), next.cend(), [&m](const MoneyWriteMark &o) {
            return o.isOpen() && o.account == m.account && o.kind == m.kind && o.sent.buyerId == m.sent.buyerId;
        });
    });
    std::sort(next.begin(), next.end(), byTime);
    if (m_stored && MoStorage::isInitialized()) {
        QSettings &sp = MoStorage::sp();
        sp.beginGroup(kStoreGroup);
        // Only what this journal changed is written: a mark another copy settled meanwhile is
        // not written back, one it added is not removed.
        QHash<QString, const MoneyWriteMark *> before;
        for (const MoneyWriteMark &m : state())
            before.insert(m.id, &m);
        QSet<QString> kept;
        for (const MoneyWriteMark &m : next) {
            kept.insert(m.id);
            const MoneyWriteMark *was = before.value(m.id);
            if (!was || !(*was == m))
                sp.setValue(m.id, QString::fromUtf8(m.toJson().toJson()));
        }
        for (const MoneyWriteMark &m : state()) {
            if (!kept.contains(m.id))
                sp.remove(m.id);
        }
        sp.endGroup();
        // On disk at once: a crash right after a send must not lose the mark.
        sp.sync();
    }
    setState(std::move(next));
}

MoneyWriteJournal::Key MoneyWriteJournal::keyOf(StateContainer &container, qint64 buyerId, MoneyWriteKind kind) {
    const std::optional<UserInfo> &user = container.holder(UserProviders::userInfo).state();
    return Key{user ? user->id : 0, buyerId, kind};
}

QString MoneyWriteJournal::operatorOf(StateContainer &container) {
    const std::optional<UserInfo> &user = container.holder(UserProviders::userInfo).state();
    return user ? user->name.trimmed() : QString();
}

QList<MoneyWriteMark> MoneyWriteJournal::open(const Key &key) const {
    QList<MoneyWriteMark> out;
    for (const MoneyWriteMark &m : state()) {
        if (m.isOpen() && sameKey(m, key))
            out.append(m);
    }
    return out;
}

bool MoneyWriteJournal::hasUnknown(const Key &key) const {
    const QList<MoneyWriteMark> marks = open(key);
    return std::any_of(marks.cbegin(), marks.cend(),
                       [](const MoneyWriteMark &m) { return m.state == MoneyWriteMark::State::unknown; });
}

const MoneyWriteMark *MoneyWriteJournal::find(const QString &id) const {
    for (const MoneyWriteMark &m : state()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

QList<QDate> MoneyWriteJournal::openDays(const Key &key) const {
    QList<QDate> days;
    for (const MoneyWriteMark &m : open(key)) {
        if (!days.contains(m.sent.day()))
            days.append(m.sent.day());
    }
    return days;
}

QString MoneyWriteJournal::begin(const Key &key, const SentMoneyWrite &sent, const std::optional<MoneyListRead> &snapshot) {
    MoneyWriteMark m;
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.account = key.account;
    m.kind = key.kind;
    m.sent = sent;
    m.sent.buyerId = key.buyer;
    m.sent.note = sent.note.trimmed();
    // A repayment whose sales were not given cannot be told by any record.
    if (key.kind == MoneyWriteKind::repayment)
        m.sent.sales = SentMoneyWrite::salesOf(sent.sales.value_or(QList<qint64>()));
    if (snapshot && snapshot->day == sent.day()) {
        m.snapshot = snapshot->ids();
        m.snapshotBegan = snapshot->began;
        m.snapshotEnded = snapshot->ended;
    }
    m.sentAt = MoneyStamp::now();
    QList<MoneyWriteMark> next = state();
    next.append(m);
    store(std::move(next));
    return m.id;
}

void MoneyWriteJournal::end(const QString &id, const MoneyWriteEnd &end) {
    QList<MoneyWriteMark> next = state();
    for (qsizetype i = 0; i < next.size(); ++i) {
        MoneyWriteMark &m = next[i];
        if (m.id != id || m.state != MoneyWriteMark::State::sending)
            continue;
        switch (end.result) {
        case MoneyWriteEnd::Result::saved:
            m.state = MoneyWriteMark::State::saved;
            m.answered = MoneyStamp::now();
            m.recordId = end.recordId;
            // Known to the user once its form tells him (it leaves on the answer); an answer with
            // no form to reach tells no one.
            m.acknowledged = false;
            break;
        case MoneyWriteEnd::Result::refused:
        case MoneyWriteEnd::Result::notSent:
            next.removeAt(i);
            break;
        case MoneyWriteEnd::Result::unknown:
            markFailed(m);
            break;
        }
        break;
    }
    store(std::move(next));
}

void MoneyWriteJournal::dismiss(const QStringList &ids) {
    QList<MoneyWriteMark> next = state();
    bool changed = false;
    const MoneyStamp now = MoneyStamp::now();
    for (MoneyWriteMark &m : next) {
        if (m.state != MoneyWriteMark::State::unknown || !ids.contains(m.id))
            continue;
        // Ended, but it may have made a record the user saw: no later write of the day is taken
        // for a record it could be.
        m.state = MoneyWriteMark::State::saved;
        m.checked = true;
        m.answered = now;
        m.recordId = 0;
        m.acknowledged = true;
        changed = true;
    }
    if (changed)
        store(std::move(next));
}

QList<MoneyWriteMark> MoneyWriteJournal::unacknowledged(const Key &key) const {
    QList<MoneyWriteMark> out;
    for (const MoneyWriteMark &m : state()) {
        if (m.state == MoneyWriteMark::State::saved && !m.acknowledged && sameKey(m, key))
            out.append(m);
    }
    return out;
}

void MoneyWriteJournal::acknowledge(const QStringList &ids) {
    QList<MoneyWriteMark> next = state();
    bool changed = false;
    for (MoneyWriteMark &m : next) {
        if (!m.acknowledged && ids.contains(m.id)) {
            m.acknowledged = true;
            changed = true;
        }
    }
    if (changed)
        store(std::move(next));
}

bool MoneyWriteJournal::isUnknown(const QString &id) const {
    const MoneyWriteMark *m = find(id);
    return m && m->state == MoneyWriteMark::State::unknown;
}

bool MoneyWriteJournal::noteSeen(QList<MoneyWriteMark> &next, const Key &key, const MoneyListRead &read) const {
    bool changed = false;
    // What could be each open write's own record, as this read shows it.
    QSet<qint64> setAside;
    for (const MoneyWriteMark &m : next) {
        if (sameKey(m, key) && !m.isOpen() && m.recordId != 0)
            setAside.insert(m.recordId);
    }
    for (MoneyWriteMark &m : next) {
        // A record seen before its sales were read, of sales this write did not choose, was never its.
        for (const MoneyRecord &r : read.records) {
            if (sameKey(m, key) && m.sent.salesDiffer(r) && m.seen.remove(r.id))
                changed = true;
        }
        // Open, or found stored by a record it could not be told from; until a read begun after
        // it could no longer store has shown what it may have made.
        const bool follows = m.isOpen() || (m.state == MoneyWriteMark::State::saved && !m.failedRun.isEmpty() && !m.checked);
        // (A read begun before the send may show its record: one stored while it ran.)
        if (!sameKey(m, key) || !follows || m.seenWhole || m.sent.day() != read.day || !(m.sentAt < read.ended))
            continue;
        for (const MoneyRecord &r : read.records) {
            if (!setAside.contains(r.id) && (!m.snapshot || !m.snapshot->contains(r.id)) && m.sent.couldBe(r) &&
                !m.seen.contains(r.id)) {
                m.seen.insert(r.id);
                changed = true;
            }
        }
        if (m.state != MoneyWriteMark::State::sending && !m.mayYetStore(read.began)) {
            m.seenWhole = true;
            changed = true;
        }
    }
    return changed;
}

void MoneyWriteJournal::see(const Key &key, const MoneyListRead &read) {
    QList<MoneyWriteMark> next = state();
    if (noteSeen(next, key, read))
        store(std::move(next));
}

MoneyReadVerdict MoneyWriteJournal::settle(const Key &key, const MoneyListRead &read, const MoneyReadContext &context) {
    QList<MoneyWriteMark> ofKey;
    for (const MoneyWriteMark &m : state()) {
        if (sameKey(m, key))
            ofKey.append(m);
    }
    const MoneyReadVerdict verdict = judgeMoneyRead(ofKey, read, context);
    QList<MoneyWriteMark> next = state();
    bool changed = noteSeen(next, key, read);
    const MoneyStamp now = MoneyStamp::now();
    for (const MoneyReadVerdict::Group &g : verdict.groups) {
        // The records of the stored ones are named, so later reads set them aside; the user has
        // yet to acknowledge them.
        for (MoneyWriteMark &m : next) {
            const qsizetype i = g.saved.indexOf(m.id);
            if (i < 0)
                continue;
            m.state = MoneyWriteMark::State::saved;
            m.answered = now;
            m.recordId = g.savedRecords.value(i);
            m.acknowledged = false;
        }
        next.removeIf([&g](const MoneyWriteMark &m) { return g.notSaved.contains(m.id); });
        // Those left open that could have made a record taken as stored may have made one gone
        // since instead.
        for (MoneyWriteMark &m : next) {
            if (!m.isOpen() || !g.members.contains(m.id) || g.gone.isEmpty())
                continue;
            const bool couldTake = std::any_of(g.records.cbegin(), g.records.cend(), [&](const MoneyRecord &r) {
                return g.savedRecords.contains(r.id) && (!m.snapshot || !m.snapshot->contains(r.id)) && m.sent.couldBe(r);
            });
            if (couldTake)
                m.seen.unite(g.gone);
        }
        changed = true;
    }
    if (changed)
        store(std::move(next));
    return verdict;
}

namespace {

std::function<QList<MoneyWriteMark>()> &inMemory() {
    static std::function<QList<MoneyWriteMark>()> found;
    return found;
}

}  // namespace

void MoneyWriteOutcomes::setStoreInMemory(std::function<QList<MoneyWriteMark>()> found) { inMemory() = std::move(found); }

const NotifierHolder<MoneyWriteJournal> MoneyWriteOutcomes::journal{
    [](StateContainer &) {
        if (const auto &found = inMemory())
            return std::make_unique<MoneyWriteJournal>(found());
        return std::make_unique<MoneyWriteJournal>();
    },
    {.name = QStringLiteral("moneyWriteJournal")}};
