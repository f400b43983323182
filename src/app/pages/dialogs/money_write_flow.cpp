#include "pages/dialogs/money_write_flow.h"

#include <algorithm>

#include "pages/dialogs/money_write_texts.h"

const QString MoneyWriteFlow::kMaybeSavedText = QStringLiteral("网络异常，记录可能已保存，请核对后再提交");
const QString MoneyWriteFlow::kSavedText = QStringLiteral("记录已保存");
const QString MoneyWriteFlow::kNotSavedText = QStringLiteral("记录未保存，可重新提交");
const QString MoneyWriteFlow::kCheckingText = QStringLiteral("正在核对上次提交的记录…");
const QString MoneyWriteFlow::kCheckedLabel = QStringLiteral("已核对");

MoneyWriteFlow::MoneyWriteFlow(JournalRef journal, Host &host, MoneyFormSetup setup)
    : m_journal(std::move(journal)), m_host(host), m_setup(std::move(setup)),
      m_self(std::make_shared<MoneyWriteFlow *>(this)) {
    m_key.kind = m_setup.kind;
}

MoneyWriteFlow::~MoneyWriteFlow() {
    *m_self = nullptr;
    // The form goes with its question: what a read told meanwhile is still said.
    m_asked.reset();
    flush();
}

void MoneyWriteFlow::setTarget(qint64 account, qint64 buyerId, const QString &buyerName, QDate day,
                               const QString &operatorName) {
    const MoneyWriteJournal::Key key{account, buyerId, m_setup.kind};
    const bool same = key == m_key && day == m_day;
    if (!(key == m_key))
        m_lastRead.clear();
    m_key = key;
    m_openSeen.clear();
    if (const MoneyWriteJournal *j = journal(); j && key.buyer > 0) {
        for (const MoneyWriteMark &m : j->open(key))
            m_openSeen << m.id;
    }
    m_buyerName = buyerName.trimmed();
    m_operatorName = operatorName.trimmed();
    m_day = day;
    if (same && (m_snapshot || m_reading))
        return;
    m_snapshot.reset();
    if (m_intent == Intent::pressed)
        m_intent = Intent::none;
    if (buyerId > 0 && day.isValid())
        check();
    m_host.redraw();
}

// ---- what the form shows

bool MoneyWriteFlow::mayHaveSaved() const {
    const MoneyWriteJournal *j = journal();
    return j && m_key.buyer > 0 && j->hasUnknown(m_key);
}

QList<MoneyWriteMark> MoneyWriteFlow::unknownWrites() const {
    QList<MoneyWriteMark> out;
    const MoneyWriteJournal *j = journal();
    if (!j || m_key.buyer <= 0)
        return out;
    for (const MoneyWriteMark &m : j->open(m_key)) {
        if (m.state == MoneyWriteMark::State::unknown)
            out.append(m);
    }
    return out;
}

QList<MoneyWriteMark> MoneyWriteFlow::openWrites() const {
    QList<MoneyWriteMark> out;
    const MoneyWriteJournal *j = journal();
    if (!j || m_key.buyer <= 0)
        return out;
    for (const MoneyWriteMark &m : j->open(m_key)) {
        // The form's own write still out is waited for, not asked about (unless a reset of its
        // holder lost its answer: then it is open as any other).
        if (m_sending && m.state == MoneyWriteMark::State::sending && m.id == *m_sentId)
            continue;
        out.append(m);
    }
    return out;
}

QList<MoneyWriteMark> MoneyWriteFlow::storedWrites() const {
    const MoneyWriteJournal *j = journal();
    if (!j || m_key.buyer <= 0)
        return {};
    return j->unacknowledged(m_key);
}

std::optional<bool> MoneyWriteFlow::ownStored() const {
    const MoneyWriteJournal *j = journal();
    const MoneyWriteMark *m = j && !m_sentId->isEmpty() ? j->find(*m_sentId) : nullptr;
    // Ended by the user (已核对), it was not found stored.
    if (!m || m->state != MoneyWriteMark::State::saved || m->checked || !m_sent)
        return std::nullopt;
    return m->failedRun.isEmpty();
}

bool MoneyWriteFlow::isDueUndecided(const MoneyWriteMark &m) const {
    if (m.state != MoneyWriteMark::State::unknown || !m.isDueBy(MoneyStamp::now()))
        return false;
    const auto read = m_lastRead.constFind(m.sent.day());
    return read == m_lastRead.cend() || !m.isDueBy(read->began) || read->began < m_endedAt;
}

QList<MoneyWriteMark> MoneyWriteFlow::undecidedWrites() const {
    QList<MoneyWriteMark> out;
    const MoneyWriteJournal *j = journal();
    if (!j || m_key.buyer <= 0)
        return out;
    const QList<MoneyWriteMark> open = j->open(m_key);
    for (const MoneyWriteMark &m : open) {
        if (m.state != MoneyWriteMark::State::unknown)
            continue;
        const auto read = m_lastRead.constFind(m.sent.day());
        // A write that ended after that read began may have made it tellable.
        if (read == m_lastRead.cend() || !m.isDueBy(read->began) || read->began < m_endedAt)
            continue;
        // A write of the day sent after that read began (the form's own too) may still make a
        // record it could tell by.
        const bool overtaken = std::any_of(open.cbegin(), open.cend(), [&](const MoneyWriteMark &o) {
            return o.sent.day() == m.sent.day() && !(o.sentAt < read->began);
        });
        if (!overtaken)
            out.append(m);
    }
    return out;
}

QString MoneyWriteFlow::warning() const {
    if (!mayHaveSaved())
        return {};
    QString text = kMaybeSavedText;
    // Which writes: the form may be empty, or dated another day, after a restart.
    text += QLatin1Char('\n') + describeMoneyWrites(m_setup.kind, unknownWrites(), QStringLiteral("\n"));
    const QList<MoneyWriteMark> undecided = undecidedWrites();
    if (undecided.isEmpty()) {
        if (isChecking())
            text += QLatin1Char('\n') + kCheckingText;
        return text;
    }
    // No read can tell: the user looks at the day's records and ends them himself.
    QList<QDate> days;
    for (const MoneyWriteMark &m : undecided) {
        if (!days.contains(m.sent.day()))
            days << m.sent.day();
    }
    for (const QDate &day : days)
        text += QLatin1Char('\n') + describeDayRecords(m_setup.kind, day, m_lastRead.value(day).records);
    // Which writes 已核对 ends: the others are still being checked.
    // Each by name: 已核对 ends exactly these.
    return text + QStringLiteral("\n无法自动核对：") + describeMoneyWrites(m_setup.kind, undecided, QStringLiteral("、"), undecided.size()) +
           QStringLiteral("。请对照以上记录核对后点“") + kCheckedLabel + QStringLiteral("”");
}

// ---- what the user does

void MoneyWriteFlow::press() {
    if (m_done || m_sending || isQuestionUp() || m_intent != Intent::none || !m_setup.draft)
        return;
    const std::variant<MoneyDraft, QString> built = m_setup.draft();
    if (const QString *refusal = std::get_if<QString>(&built)) {
        if (!refusal->isEmpty())
            say(*refusal);
        return;
    }
    m_intent = Intent::pressed;
    m_pressed = std::get<MoneyDraft>(built);
    m_readForIntent = false;
    proceed();
    m_host.redraw();
}

void MoneyWriteFlow::confirm() {
    if (m_done || !isQuestionUp() || m_sending || m_intent != Intent::asking)
        return;
    m_intent = Intent::confirmed;
    m_readForIntent = false;
    m_host.holdQuestion(true);
    // His answer to a question that named the stored writes: he knows of them now.
    if (MoneyWriteJournal *j = journal(); j && !m_asked->stored.isEmpty())
        j->acknowledge(m_asked->stored);
    proceed();
    m_host.redraw();
}

void MoneyWriteFlow::takeBack() {
    if (!m_asked)
        return;
    m_asked.reset();
    if (!m_sending)
        m_intent = Intent::none;
    flush();
    m_host.redraw();
}

void MoneyWriteFlow::checked() {
    MoneyWriteJournal *j = journal();
    const QList<MoneyWriteMark> undecided = undecidedWrites();
    if (!j || undecided.isEmpty() || m_sending)
        return;
    QStringList ids;
    for (const MoneyWriteMark &m : undecided)
        ids << m.id;
    j->dismiss(ids);
    schedule();
    m_host.redraw();
    proceed();
}

void MoneyWriteFlow::holderChanged() {
    if (!m_sending || m_sendAlive)
        return;
    // Its answer will not come here: the write is open as any other until the journal tells.
    m_sending = false;
    m_intent = Intent::none;
    closeQuestion();
    if (const std::optional<bool> answered = ownStored())
        finish(*answered);
    m_host.redraw();
}

// ---- the one place a write goes out from

void MoneyWriteFlow::proceed() {
    if (m_done || m_sending || m_intent == Intent::none)
        return;
    if (waitsForRead())
        return;
    const std::variant<MoneyDraft, QString> built = m_setup.draft();
    if (const QString *refusal = std::get_if<QString>(&built)) {
        m_intent = Intent::none;
        closeQuestion();
        if (!refusal->isEmpty())
            say(*refusal);
        m_host.redraw();
        return;
    }
    const MoneyDraft &draft = std::get<MoneyDraft>(built);
    // Changed while the press waited: the press was for what it held then; nothing goes.
    if (m_intent == Intent::pressed && m_pressed && !draft.sameAs(*m_pressed)) {
        m_intent = Intent::none;
        flush();
        m_host.redraw();
        return;
    }
    const QList<MoneyWriteMark> open = openWrites();
    QStringList openIds;
    for (const MoneyWriteMark &m : open)
        openIds << m.id;
    QStringList storedIds;
    for (const MoneyWriteMark &m : storedWrites())
        storedIds << m.id;
    if (!m_setup.alwaysAsks && open.isEmpty() && storedIds.isEmpty() && !isQuestionUp()) {
        send(draft);
        return;
    }
    // The question up names what is known now and what would go out now, or it is asked again
    // (the stored writes it named the 确定 acknowledged).
    const bool named = m_asked && m_asked->open == openIds &&
                       std::all_of(storedIds.cbegin(), storedIds.cend(),
                                   [this](const QString &id) { return m_asked->stored.contains(id); }) &&
                       draft.sameAs(m_asked->draft);
    if (named && m_intent == Intent::confirmed) {
        send(draft);
        return;
    }
    if (named && m_intent == Intent::asking)
        return;
    ask(draft, openIds, storedIds);
}

bool MoneyWriteFlow::waitsForRead() {
    // A read that began may settle an earlier write.
    if (m_reading)
        return true;
    if (m_readForIntent)
        return false;
    // Without a snapshot a write could never be found stored; a due write may be told now.
    bool read = !m_snapshot;
    for (const MoneyWriteMark &m : unknownWrites())
        read = read || isDueUndecided(m);
    if (!read)
        return false;
    m_readForIntent = true;
    check();
    return m_reading;
}

// The stored writes' names, each once with how many there are (alike writes read the same).
static QStringList namesOf(MoneyWriteKind kind, const QList<MoneyWriteMark> &marks) {
    QStringList names;
    QList<int> counts;
    for (const MoneyWriteMark &m : marks) {
        const QString what = describeMoneyWrite(kind, m.sent);
        const qsizetype at = names.indexOf(what);
        if (at < 0) {
            names << what;
            counts << 1;
        } else {
            ++counts[at];
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (counts[i] > 1)
            names[i] += QStringLiteral(" 共 ") + QString::number(counts[i]) + QStringLiteral(" 笔");
    }
    return names;
}

QString MoneyWriteFlow::questionText(const MoneyDraft &draft, const QList<MoneyWriteMark> &open,
                                     const QList<MoneyWriteMark> &stored) const {
    QString text;
    if (!open.isEmpty()) {
        text += QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n上次提交：") +
                describeMoneyWrites(m_setup.kind, open) + QLatin1Char('\n');
    }
    if (stored.isEmpty())
        return text + draft.question;
    text += QStringLiteral("上次提交的") + namesOf(m_setup.kind, stored).join(QStringLiteral("、")) +
            QStringLiteral("已保存。\n");
    return text + askedAgainText(draft.question);
}

void MoneyWriteFlow::ask(const MoneyDraft &draft, const QStringList &openIds, const QStringList &storedIds) {
    QList<MoneyWriteMark> open;
    for (const MoneyWriteMark &m : openWrites()) {
        if (openIds.contains(m.id))
            open << m;
    }
    QList<MoneyWriteMark> stored;
    for (const MoneyWriteMark &m : storedWrites()) {
        if (storedIds.contains(m.id))
            stored << m;
    }
    m_asked = Asked{openIds, storedIds, draft};
    m_intent = Intent::asking;
    // What the question names of stored writes, it tells.
    const QStringList names = namesOf(m_setup.kind, stored);
    m_later.removeIf([&names](const Saying &s) {
        return s.byQuestion && !s.names.isEmpty() &&
               std::any_of(names.cbegin(), names.cend(), [&s](const QString &n) { return n.section(QStringLiteral(" 共 "), 0, 0) == s.names; });
    });
    m_host.ask(questionText(draft, open, stored));
    m_host.redraw();
}

void MoneyWriteFlow::closeQuestion() {
    if (m_asked) {
        m_asked.reset();
        m_host.closeQuestion();
    }
    flush();
}

void MoneyWriteFlow::send(const MoneyDraft &draft) {
    if (m_sending || m_done || !draft.go)
        return;
    SentMoneyWrite sent = draft.sent;
    sent.buyerId = m_key.buyer;
    sent.buyerName = m_buyerName;
    sent.note = sent.note.trimmed();
    sent.operatorName = operatorNow();
    const std::optional<MoneyListRead> snapshot = m_snapshot;
    const MoneyWriteJournal::Key key = m_key;
    JournalRef journalOf = m_journal;
    // Set as it goes out: a send refused as busy leaves the form's earlier write its own.
    std::shared_ptr<QString> sentId = m_sentId;
    MoneyWriteTracking tracking;
    // Each write ends its own mark: after a reset of its holder an earlier write may end after a
    // later one went out.
    auto thisId = std::make_shared<QString>();
    tracking.onSend = [journalOf, key, sent, snapshot, sentId, thisId] {
        if (MoneyWriteJournal *j = journalOf ? journalOf() : nullptr)
            *sentId = *thisId = j->begin(key, sent, snapshot);
    };
    tracking.onEnd = [journalOf, thisId](const MoneyWriteEnd &end) {
        MoneyWriteJournal *j = journalOf ? journalOf() : nullptr;
        if (j && !thisId->isEmpty())
            j->end(*thisId, end);
    };
    m_sending = true;
    m_intent = Intent::none;
    m_sent = draft;
    if (isQuestionUp())
        m_host.holdQuestion(true);
    else
        flush();  // what a read told while the press waited, before the write goes
    std::weak_ptr<MoneyWriteFlow *> self = m_self;
    const MoneySend out = draft.go(tracking, [self](const MoneyReply &reply) {
        if (const auto flow = self.lock(); flow && *flow)
            (*flow)->replied(reply);
    });
    m_sendAlive = out.alive;
    if (out.code == MoneyWrite::kBusyCode) {
        // Another write of the holder still runs: nothing went out; the question stands.
        m_sending = false;
        if (isQuestionUp()) {
            m_intent = Intent::asking;
            m_host.holdQuestion(false);
        }
    }
    m_host.redraw();
}

void MoneyWriteFlow::replied(const MoneyReply &reply) {
    if (!m_sending || !m_sent || m_done)
        return;
    m_sending = false;
    if (reply.ok) {
        finish(true);
        return;
    }
    const MoneyDraft draft = *m_sent;
    closeQuestion();
    MoneyWriteJournal *j = journal();
    // A lost reply leaves the form as typed until the buyer's records read again tell what became of it.
    if (j && !m_sentId->isEmpty() && j->isUnknown(*m_sentId)) {
        m_host.lostReply(draft);
        check();
    } else {
        m_host.failed(reply.code, reply.msg);
    }
    m_host.redraw();
}

void MoneyWriteFlow::finish(bool answered) {
    if (m_done)
        return;
    m_done = true;
    m_intent = Intent::none;
    // Nothing more is read for a form that is done.
    m_reading = false;
    m_readDays.clear();
    m_dueAt = 0;
    closeQuestion();
    // Leaving on its answer tells the user his write is stored. (One found by a read may be an
    // alike write's record taken for it: a later question still names it.)
    if (MoneyWriteJournal *j = journal(); j && answered && m_sent && !m_sentId->isEmpty())
        j->acknowledge({*m_sentId});
    m_host.redraw();
    if (m_sent)
        m_host.leave(*m_sent, answered);
}

// ---- what is said

void MoneyWriteFlow::say(const QString &text, const QString &names) { sayLater(Saying{{}, text, names, true, {}}); }

void MoneyWriteFlow::sayLater(Saying saying) {
    m_later << std::move(saying);
    // Nothing lies over a question, or over one about to be asked.
    if (!isQuestionUp() && m_intent == Intent::none)
        flush();
}

void MoneyWriteFlow::flush() {
    if (isQuestionUp())
        return;
    const QList<Saying> later = std::exchange(m_later, {});
    for (const Saying &s : later) {
        if (s.title.isEmpty()) {
            m_host.say(s.text);
            continue;
        }
        // Answered, the notice acknowledges the stored writes it names, also once the form is gone.
        JournalRef journalOf = m_journal;
        const QStringList ids = s.acknowledges;
        m_host.notice(s.title, s.text, [journalOf, ids] {
            if (MoneyWriteJournal *j = journalOf ? journalOf() : nullptr; j && !ids.isEmpty())
                j->acknowledge(ids);
        });
    }
}

// ---- the reads

void MoneyWriteFlow::check() {
    if (m_reading) {
        m_again = true;
        return;
    }
    if (m_done || m_key.buyer <= 0 || !m_day.isValid())
        return;
    startRead();
}

void MoneyWriteFlow::startRead() {
    m_reading = true;
    m_told = false;
    m_readFailed = false;
    m_salesFailed = false;
    m_salesFor.reset();
    m_readDays.clear();
    m_host.redraw();
    // Records name their operator by his name then or now: read before each read, so that what
    // a write is sent with and what a read is judged by are his names as they stand.
    m_host.readOperator(++m_ticket);
}

void MoneyWriteFlow::operatorRead(quint64 ticket, const std::optional<QString> &name) {
    if (ticket != m_ticket || !m_reading || !m_readDays.isEmpty())
        return;
    if (name)
        m_operatorRead = name->trimmed();
    else if (!m_operatorRead)
        m_operatorRead = QString();
    m_readDays = {m_day};
    if (const MoneyWriteJournal *j = journal()) {
        for (const QDate &d : j->openDays(m_key)) {
            if (!m_readDays.contains(d))
                m_readDays << d;
        }
    }
    readNextDay();
}

void MoneyWriteFlow::readNextDay() {
    if (m_readDays.isEmpty()) {
        finishRead();
        return;
    }
    m_host.readList(++m_ticket, m_readDays.first());
}

void MoneyWriteFlow::listRead(quint64 ticket, const std::optional<MoneyListRead> &read) {
    if (ticket != m_ticket || !m_reading || m_readDays.isEmpty())
        return;
    if (!read) {
        m_readDays.takeFirst();
        m_readFailed = true;
        readNextDay();
        return;
    }
    MoneyListRead told = *read;
    withSales(told);
    const QList<qint64> wanted = salesWanted(told);
    if (wanted.isEmpty()) {
        dayRead(std::move(told));
        return;
    }
    // Which sales a repayment settled tells it from another alike: read before any verdict. What
    // it shows is seen now (a record gone before the verdict may have been a write's).
    if (MoneyWriteJournal *j = journal())
        j->see(m_key, told);
    m_salesFor = std::move(told);
    m_host.readSales(++m_ticket, wanted);
}

void MoneyWriteFlow::salesRead(quint64 ticket, const QHash<qint64, QList<qint64>> &sales) {
    if (ticket != m_ticket || !m_reading || m_readDays.isEmpty() || !m_salesFor)
        return;
    MoneyListRead read = *std::exchange(m_salesFor, std::nullopt);
    for (auto it = sales.cbegin(); it != sales.cend(); ++it) {
        if (!it.value().isEmpty())
            m_salesOf.insert(it.key(), SentMoneyWrite::salesOf(it.value()));
    }
    withSales(read);
    // One left unread: nothing it could be is said stored, and it is asked again soon.
    if (!salesWanted(read).isEmpty())
        m_salesFailed = true;
    dayRead(std::move(read));
}

void MoneyWriteFlow::withSales(MoneyListRead &read) const {
    for (MoneyRecord &r : read.records) {
        const auto known = m_salesOf.constFind(r.id);
        if (known != m_salesOf.cend())
            r.sales = *known;
    }
}

QList<qint64> MoneyWriteFlow::salesWanted(const MoneyListRead &read) const {
    QList<qint64> wanted;
    const MoneyWriteJournal *j = journal();
    if (!j || m_setup.kind != MoneyWriteKind::repayment)
        return wanted;
    QSet<qint64> answered;
    // The writes a verdict of this read could be about: open, or found stored by a record they
    // could not be told from.
    QList<const MoneyWriteMark *> telling;
    bool anyOpen = false;
    for (const MoneyWriteMark &m : j->state()) {
        if (m.account != m_key.account || m.sent.buyerId != m_key.buyer || m.kind != m_key.kind)
            continue;
        if (!m.isOpen() && m.recordId != 0)
            answered.insert(m.recordId);
        if (m.sent.day() != read.day || !m.sent.sales || m.sent.sales->isEmpty())
            continue;
        anyOpen = anyOpen || m.isOpen();
        if (m.isOpen() || (!m.failedRun.isEmpty() && !m.checked))
            telling << &m;
    }
    if (!anyOpen)
        return wanted;
    for (const MoneyRecord &r : read.records) {
        if (r.sales || answered.contains(r.id))
            continue;
        const bool tells = std::any_of(telling.cbegin(), telling.cend(), [&r](const MoneyWriteMark *m) {
            return (!m->snapshot || !m->snapshot->contains(r.id)) && m->sent.couldBe(r);
        });
        if (tells)
            wanted << r.id;
    }
    return wanted;
}

void MoneyWriteFlow::dayRead(MoneyListRead read) {
    const QDate day = m_readDays.takeFirst();
    m_lastRead.insert(day, read);
    // A snapshot read before stays one when a later read fails: what is new since is newer.
    if (day == m_day)
        m_snapshot = read;
    if (MoneyWriteJournal *j = journal()) {
        // What it settles of the form's own write, this read tells.
        m_settling = true;
        const MoneyReadVerdict verdict = j->settle(m_key, read, MoneyReadContext{*m_sentId, operatorNow()});
        m_settling = false;
        if (!verdict.isEmpty()) {
            m_told = true;
            tell(verdict);
            if (m_done) {
                m_reading = false;
                m_readDays.clear();
                return;
            }
        }
    }
    readNextDay();
}

void MoneyWriteFlow::finishRead() {
    m_reading = false;
    // What this read settled sets records aside that may tell another write now.
    if (m_again || (m_told && mayHaveSaved())) {
        m_again = false;
        check();
        return;
    }
    // A read that told nothing: the writes it is about are named, once for as long as they stay
    // as they are (and once more where no read can tell them any more).
    QStringList unknown;
    for (const MoneyWriteMark &m : unknownWrites())
        unknown << m.id;
    for (const MoneyWriteMark &m : undecidedWrites())
        unknown << m.id + QStringLiteral("?");
    // (Without a form the reminder has nothing to point at: only verdicts are told.)
    if (m_setup.draft && !m_told && m_intent == Intent::none && !isQuestionUp() && !unknown.isEmpty() && unknown != m_warned)
        say(kMaybeSavedText + QStringLiteral("：") + describeMoneyWrites(m_setup.kind, unknownWrites()));
    m_warned = unknown;
    schedule();
    m_host.redraw();
    // What waited for this read goes on; a question up is asked again where it no longer names
    // what is known.
    proceed();
}

QString MoneyWriteFlow::operatorNow() const {
    if (m_operatorRead && !m_operatorRead->isEmpty())
        return *m_operatorRead;
    return m_operatorName;
}

// Alike writes read the same: how many a verdict is about, where more than one.
static QString timesText(qsizetype times) {
    return times > 1 ? QStringLiteral("；") + QString::number(times) + QStringLiteral(" 次提交均未保存") : QString();
}

void MoneyWriteFlow::tell(const MoneyReadVerdict &verdict) {
    bool mine = false;
    bool anySaved = false;
    for (const MoneyReadVerdict::Group &g : verdict.groups) {
        const qsizetype saved = g.saved.size();
        const qsizetype notSaved = g.notSaved.size();
        const bool own = !m_sentId->isEmpty() && g.saved.contains(*m_sentId);
        const QString what = describeMoneyWrite(m_setup.kind, g.sent);
        mine = mine || own;
        anySaved = anySaved || saved > 0;
        if (saved > 0 && saved + g.resentSaved >= 2 && g.records.size() >= 2) {
            // The same write stored twice: both named, so one can be deleted; its answer
            // acknowledges the stored ones.
            QString text = duplicateText(m_setup.kind, what, g.records, m_buyerName);
            if (notSaved > 0)
                text += QStringLiteral("\n另有 ") + QString::number(notSaved) + QStringLiteral(" 次提交未保存。");
            sayLater(Saying{QStringLiteral("记录重复"), text, own ? QString() : what, false, g.saved});
        } else if (saved > 0) {
            QString line = kSavedText + QStringLiteral("：") + what;
            if (g.of > 1) {
                line += QStringLiteral("；") + QString::number(g.of) + QStringLiteral(" 次提交中 ") +
                        QString::number(saved) + QStringLiteral(" 次已保存");
                if (notSaved > 0)
                    line += QStringLiteral("，另 ") + QString::number(notSaved) + QStringLiteral(" 次未保存");
                const qsizetype open = g.of - saved - notSaved;
                if (open > 0)
                    line += QStringLiteral("，另 ") + QString::number(open) + QStringLiteral(" 次待核对");
            }
            // A question that names it tells it instead, unless there is more to tell of the group.
            sayLater(Saying{{}, line, own ? QString() : what, notSaved == 0, {}});
        } else if (g.resentSaved > 0 && notSaved > 0) {
            say(QStringLiteral("上次提交未保存，再次提交的记录已保存：") + what + timesText(notSaved));
        } else if (notSaved > 0) {
            say(kNotSavedText + QStringLiteral("：") + what + timesText(notSaved));
        }
    }
    if (anySaved)
        m_host.foundStored();
    if (mine)
        finish(false);
}

void MoneyWriteFlow::schedule() {
    if (m_key.buyer <= 0 || m_done)
        return;
    const MoneyStamp now = MoneyStamp::now();
    // The next write to fall due; one due that no read since could tell is read for again, and
    // one no read could tell is looked for now and then (a record another device deletes or adds
    // may tell it).
    qint64 next = 0;
    const QList<MoneyWriteMark> undecided = undecidedWrites();
    for (const MoneyWriteMark &m : unknownWrites()) {
        qint64 left = m.dueIn(now);
        if (left == 0 && isDueUndecided(m))
            left = m_readFailed ? kRetryMs : 1;
        else if (left == 0 && std::any_of(undecided.cbegin(), undecided.cend(), [&m](const MoneyWriteMark &u) { return u.id == m.id; }))
            left = m_salesFailed ? kRetryMs : kNotSavedAfterMs;
        if (left > 0 && (next == 0 || left < next))
            next = left;
    }
    if (next == 0) {
        m_dueAt = 0;
        return;
    }
    const qint64 target = now.mono + next;
    if (m_dueAt > now.mono && m_dueAt <= target)
        return;
    m_dueAt = target;
    // A wall clock set back makes the wait long: the check comes in steps, each in a timer's range.
    m_host.wakeIn(std::clamp<qint64>(next, 1, kNotSavedAfterMs));
}

void MoneyWriteFlow::wake() {
    if (m_dueAt == 0)
        return;
    m_dueAt = 0;
    check();
}

void MoneyWriteFlow::journalChanged() {
    if (m_done)
        return;
    // The form's own write stored: answered where its answer could not reach it (a reset of its
    // holder), or found by another form's read or the watch's. The form is done. (Found by its
    // own read, that read tells it.)
    if (!m_sending && !m_settling) {
        if (const std::optional<bool> answered = ownStored()) {
            finish(*answered);
            return;
        }
    }
    // A write that ended since the last reads may have made another tellable: they are stale.
    QStringList open;
    if (const MoneyWriteJournal *j = journal(); j && m_key.buyer > 0) {
        for (const MoneyWriteMark &m : j->open(m_key))
            open << m.id;
    }
    const bool ended = std::any_of(m_openSeen.cbegin(), m_openSeen.cend(), [&open](const QString &id) { return !open.contains(id); });
    m_openSeen = open;
    if (ended) {
        m_endedAt = MoneyStamp::now();
        m_dueAt = 0;
    }
    schedule();
    m_host.redraw();
    // A write ended elsewhere: a question up names what is known now.
    if (m_intent == Intent::asking)
        proceed();
}
