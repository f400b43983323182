#include "data/money_write_outcomes.h"

#include <QDateTime>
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
#include "data/repay_info.h"
#include "net/net_utils.h"

namespace {

// A buyer's day with more records than this is not read whole: its writes stay unknown.
constexpr qint64 kMaxRecordPages = 50;
constexpr int kRecordPageSize = 40;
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
    MoneyListRead read;
    read.day = day;
    read.began = MoneyStamp::now();
    QSet<qint64> seen;
    for (qint64 page = 1;; ++page) {
        RequestArgs args;
        args.queryParameters = JsonValue{{QStringLiteral("buyer_id"), buyerId},
                                         {QStringLiteral("start_date"), startOfDay(day)},
                                         {QStringLiteral("end_date"), startOfDay(day.addDays(1)) - 1},
                                         {QStringLiteral("page"), page},
                                         {QStringLiteral("count"), kRecordPageSize}};
        std::optional<Page> reply;
        try {
            auto reading = NetUtils::requestData<Page>(Method::Get, path, args);
            reply = co_await std::move(reading);
        } catch (const MoException &) {
            co_return std::nullopt;
        }
        if (!reply)
            co_return std::nullopt;
        for (const auto &row : reply->data) {
            const std::optional<Decimal> amount = Decimal::parse(row.amount);
            // A row twice (the list moved between two pages) would hide another.
            if (!amount || seen.contains(row.id))
                co_return std::nullopt;
            seen.insert(row.id);
            read.records.append(recordOf(row, *amount));
        }
        // A page whose number is not the one asked cannot be trusted to end the list.
        if (reply->cur_page != page)
            co_return std::nullopt;
        if (reply->data.isEmpty() || page >= reply->last_page)
            break;
        if (page >= kMaxRecordPages)
            co_return std::nullopt;
    }
    read.ended = MoneyStamp::now();
    co_return read;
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

bool sameKey(const MoneyWriteMark &m, const MoneyWriteJournal::Key &key) {
    return m.account == key.account && m.sent.buyerId == key.buyer && m.kind == key.kind;
}

bool byTime(const MoneyWriteMark &a, const MoneyWriteMark &b) {
    return a.sentAt != b.sentAt ? a.sentAt < b.sentAt : a.id < b.id;
}

JsonValue stampJson(const MoneyStamp &s) { return JsonValue{{QStringLiteral("ms"), s.ms}, {QStringLiteral("seq"), s.seq}}; }

MoneyStamp stampOf(const JsonValue &json) {
    return MoneyStamp{json.value(QStringLiteral("ms")).toInt(), json.value(QStringLiteral("seq")).toInt()};
}

// Judges one group of open writes alike each other; appends what it settles.
void judgeGroup(const QList<MoneyWriteMark> &group, const QList<MoneyWriteMark> &marks, const MoneyListRead &read,
                MoneyReadVerdict &verdict) {
    const MoneyWriteMark &first = group.first();
    const SentMoneyWrite &sent = first.sent;
    // Alike writes known stored: a record named by its answer is theirs; one without a name is
    // counted where it cannot be in the snapshot and must show in the read.
    QSet<qint64> known;
    int explained = 0;
    int resentSaved = 0;
    for (const MoneyWriteMark &m : marks) {
        if (m.state != MoneyWriteMark::State::saved || !m.sent.isAlike(sent))
            continue;
        if (m.recordId != 0) {
            known.insert(m.recordId);
            if (!first.snapshot || !first.snapshot->contains(m.recordId))
                ++resentSaved;
            continue;
        }
        if (first.snapshot && m.answered < first.snapshotBegan)
            continue;  // in the snapshot already
        if (!first.snapshot || m.sentAt < first.snapshotEnded || !(m.answered < read.began))
            return;  // in the snapshot or in the read, or neither: cannot be told
        ++explained;
        ++resentSaved;
    }
    QList<MoneyRecord> records;
    bool unnamed = false;
    for (const MoneyRecord &r : read.records) {
        if (!sent.mayBe(r) || (first.snapshot && first.snapshot->contains(r.id)))
            continue;
        if (!known.contains(r.id)) {
            records.append(r);
            unnamed = unnamed || (r.operatorName.isEmpty() && !sent.operatorName.isEmpty());
        }
    }
    QList<MoneyRecord> shown = records;
    for (const MoneyRecord &r : read.records) {
        if (known.contains(r.id))
            shown.append(r);
    }
    const auto ready = [&read](const MoneyWriteMark &m) {
        return m.state == MoneyWriteMark::State::unknown && m.failedMs + kNotSavedAfterMs <= read.began.ms;
    };
    const bool allReady = std::all_of(group.cbegin(), group.cend(), ready);
    MoneyReadVerdict::Group out;
    out.sent = sent;
    out.records = shown;
    out.resentSaved = resentSaved;
    if (!first.snapshot) {
        // Without a snapshot no record is known to be new: only a day without any alike record
        // tells something.
        if (!records.isEmpty() || explained > 0 || !allReady)
            return;
        for (const MoneyWriteMark &m : group)
            out.notSaved << m.id;
        verdict.groups << out;
        return;
    }
    const qsizetype stored = records.size() - explained;
    if (stored < 0 || stored > group.size() || (stored > 0 && unnamed))
        return;
    if (stored == group.size() || allReady) {
        for (qsizetype i = 0; i < group.size(); ++i)
            (i < stored ? out.saved : out.notSaved) << group[i].id;
    } else if (stored == 0) {
        for (const MoneyWriteMark &m : group) {
            if (ready(m))
                out.notSaved << m.id;
        }
        if (out.notSaved.isEmpty())
            return;
    } else {
        return;
    }
    verdict.groups << out;
}

}  // namespace

MoneyStamp MoneyStamp::now() {
    static qint64 order = 0;
    return MoneyStamp{Clock::nowMs(), ++order};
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

QDate SentMoneyWrite::day() const { return QDateTime::fromSecsSinceEpoch(date).date(); }

bool SentMoneyWrite::isAlike(const SentMoneyWrite &o) const {
    return buyerId == o.buyerId && amount == o.amount && orAmount == o.orAmount && day() == o.day() &&
           note.trimmed() == o.note.trimmed();
}

bool SentMoneyWrite::mayBe(const MoneyRecord &r) const {
    if (r.amount != amount && (!orAmount || r.amount != *orAmount))
        return false;
    if (!sameDay(r.date, day()) || r.note != note.trimmed())
        return false;
    if (r.buyerId != 0 && buyerId != 0 && r.buyerId != buyerId)
        return false;
    if (!r.buyerName.isEmpty() && !buyerName.trimmed().isEmpty() && r.buyerName != buyerName.trimmed())
        return false;
    return r.operatorName.isEmpty() || operatorName.trimmed().isEmpty() || r.operatorName == operatorName.trimmed();
}

JsonValue MoneyWriteMark::toJson() const {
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
                  {QStringLiteral("date"), sent.date},
                  {QStringLiteral("note"), sent.note},
                  {QStringLiteral("operator"), sent.operatorName},
                  {QStringLiteral("snapshot"), snapshot ? ids : JsonValue()},
                  {QStringLiteral("snapshot_began"), stampJson(snapshotBegan)},
                  {QStringLiteral("snapshot_ended"), stampJson(snapshotEnded)},
                  {QStringLiteral("sent"), stampJson(sentAt)},
                  {QStringLiteral("state"), stateName(state)},
                  {QStringLiteral("failed"), failedMs},
                  {QStringLiteral("answered"), stampJson(answered)},
                  {QStringLiteral("record"), recordId}};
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
    m.sent.date = json.value(QStringLiteral("date")).toInt();
    m.sent.note = json.value(QStringLiteral("note")).toString();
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
    m.answered = stampOf(json.value(QStringLiteral("answered")));
    m.recordId = json.value(QStringLiteral("record")).toInt();
    return m;
}

MoneyReadVerdict judgeMoneyRead(const QList<MoneyWriteMark> &marks, const MoneyListRead &read) {
    QList<MoneyWriteMark> open;
    for (const MoneyWriteMark &m : marks) {
        if (m.isOpen() && m.sent.day() == read.day)
            open.append(m);
    }
    std::sort(open.begin(), open.end(), byTime);
    MoneyReadVerdict verdict;
    QSet<QString> grouped;
    for (const MoneyWriteMark &m : open) {
        if (grouped.contains(m.id))
            continue;
        QList<MoneyWriteMark> group;
        bool overtaken = false;
        for (const MoneyWriteMark &other : open) {
            if (!other.sent.isAlike(m.sent))
                continue;
            grouped.insert(other.id);
            // A write sent after the read began may or may not show in it: it settles nothing of
            // its group, nor is it settled.
            if (!(other.sentAt < read.began))
                overtaken = true;
            group.append(other);
        }
        if (!overtaken)
            judgeGroup(group, marks, read, verdict);
    }
    return verdict;
}

MoneyWriteJournal::MoneyWriteJournal() : Notifier(loaded()) {}

// Every write found "sending" was out in an earlier run (the program ended or crashed before its
// answer): its outcome is unknown from now.
QList<MoneyWriteMark> MoneyWriteJournal::loaded() {
    QList<MoneyWriteMark> marks;
    if (!MoStorage::isInitialized())
        return marks;
    QSettings &sp = MoStorage::sp();
    sp.beginGroup(kStoreGroup);
    const QStringList keys = sp.childKeys();
    QStringList cutOff;
    for (const QString &key : keys) {
        std::optional<MoneyWriteMark> m = MoneyWriteMark::fromJson(JsonValue::parse(sp.value(key).toString()));
        if (!m)
            continue;
        if (m->state == MoneyWriteMark::State::sending) {
            m->state = MoneyWriteMark::State::unknown;
            m->failedMs = Clock::nowMs();
            sp.setValue(key, QString::fromUtf8(m->toJson().toJson()));
        }
        marks.append(*m);
    }
    sp.endGroup();
    std::sort(marks.begin(), marks.end(), byTime);
    return marks;
}

void MoneyWriteJournal::store(QList<MoneyWriteMark> next) {
    // Kept notes of stored writes serve only while a write of their key is open.
    next.removeIf([&next](const MoneyWriteMark &m) {
        if (m.isOpen())
            return false;
        return std::none_of(next.cbegin(), next.cend(), [&m](const MoneyWriteMark &o) {
            return o.isOpen() && o.account == m.account && o.kind == m.kind && o.sent.buyerId == m.sent.buyerId;
        });
    });
    std::sort(next.begin(), next.end(), byTime);
    if (MoStorage::isInitialized()) {
        QSettings &sp = MoStorage::sp();
        sp.beginGroup(kStoreGroup);
        QSet<QString> kept;
        for (const MoneyWriteMark &m : next) {
            kept.insert(m.id);
            const QString text = QString::fromUtf8(m.toJson().toJson());
            if (sp.value(m.id).toString() != text)
                sp.setValue(m.id, text);
        }
        for (const QString &key : sp.childKeys()) {
            if (!kept.contains(key))
                sp.remove(key);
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
            break;
        case MoneyWriteEnd::Result::refused:
        case MoneyWriteEnd::Result::notSent:
            next.removeAt(i);
            break;
        case MoneyWriteEnd::Result::unknown:
            m.state = MoneyWriteMark::State::unknown;
            m.failedMs = Clock::nowMs();
            break;
        }
        break;
    }
    store(std::move(next));
}

bool MoneyWriteJournal::isUnknown(const QString &id) const {
    const MoneyWriteMark *m = find(id);
    return m && m->state == MoneyWriteMark::State::unknown;
}

MoneyReadVerdict MoneyWriteJournal::settle(const Key &key, const MoneyListRead &read) {
    QList<MoneyWriteMark> ofKey;
    for (const MoneyWriteMark &m : state()) {
        if (sameKey(m, key))
            ofKey.append(m);
    }
    const MoneyReadVerdict verdict = judgeMoneyRead(ofKey, read);
    if (verdict.isEmpty())
        return verdict;
    QList<MoneyWriteMark> next = state();
    const MoneyStamp now = MoneyStamp::now();
    for (const MoneyReadVerdict::Group &g : verdict.groups) {
        // The records of the stored ones are named, so later reads tell them from others.
        QSet<qint64> claimed;
        for (const MoneyWriteMark &m : next) {
            if (m.state == MoneyWriteMark::State::saved && m.recordId != 0)
                claimed.insert(m.recordId);
        }
        QList<qint64> records;
        for (const MoneyRecord &r : g.records) {
            if (!claimed.contains(r.id))
                records << r.id;
        }
        for (MoneyWriteMark &m : next) {
            if (g.saved.contains(m.id)) {
                m.state = MoneyWriteMark::State::saved;
                m.answered = now;
                m.recordId = records.isEmpty() ? 0 : records.takeFirst();
            }
        }
        next.removeIf([&g](const MoneyWriteMark &m) { return g.notSaved.contains(m.id); });
    }
    store(std::move(next));
    return verdict;
}

const NotifierHolder<MoneyWriteJournal> MoneyWriteOutcomes::journal{{.name = QStringLiteral("moneyWriteJournal")}};
