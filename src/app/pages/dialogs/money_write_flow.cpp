#include "pages/dialogs/money_write_flow.h"

#include <QDateTime>

#include <algorithm>

#include "common/clock.h"
#include "pages/dialogs/money_write_texts.h"

const QString MoneyWriteFlow::kMaybeSavedText = QStringLiteral("网络异常，记录可能已保存，请核对后再提交");
const QString MoneyWriteFlow::kSavedText = QStringLiteral("记录已保存");
const QString MoneyWriteFlow::kNotSavedText = QStringLiteral("记录未保存，可重新提交");
const QString MoneyWriteFlow::kCheckingText = QStringLiteral("正在核对上次提交的记录…");

MoneyWriteFlow::MoneyWriteFlow(JournalRef journal, Host &host, MoneyFormSpec spec)
    : m_journal(std::move(journal)), m_host(host), m_spec(std::move(spec)),
      m_self(std::make_shared<MoneyWriteFlow *>(this)) {
    m_key.kind = m_spec.kind;
}

MoneyWriteFlow::~MoneyWriteFlow() { *m_self = nullptr; }

void MoneyWriteFlow::setTarget(qint64 account, qint64 buyerId, const QString &buyerName, QDate day,
                               const QString &operatorName) {
    const MoneyWriteJournal::Key key{account, buyerId, m_spec.kind};
    const bool same = key == m_key && day == m_day;
    if (!(key == m_key))
        m_storedToName.clear();
    m_key = key;
    m_buyerName = buyerName.trimmed();
    m_operatorName = operatorName.trimmed();
    m_day = day;
    if (same && (m_snapshot || m_reading))
        return;
    ++m_targetSerial;
    m_snapshot.reset();
    m_readForSend = false;
    m_parked = Parked::none;
    if (buyerId > 0 && day.isValid())
        check();
    m_host.redraw();
}

void MoneyWriteFlow::typed(bool hasInput) { m_hasInput = hasInput; }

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

QString MoneyWriteFlow::warning() const {
    if (!mayHaveSaved())
        return {};
    QString text = kMaybeSavedText;
    // Which writes: the form may be empty, or dated another day, after a restart.
    if (const QList<MoneyWriteMark> lost = unknownWrites(); !lost.isEmpty())
        text += QLatin1Char('\n') + describeMoneyWrites(m_spec.kind, lost, QStringLiteral("\n"));
    if (isChecking())
        text += QLatin1Char('\n') + kCheckingText;
    return text;
}

QString MoneyWriteFlow::confirmText(const QString &question) {
    QString text;
    if (mayHaveSaved()) {
        text += QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n上次提交：") +
                describeMoneyWrites(m_spec.kind, unknownWrites()) + QLatin1Char('\n');
    }
    if (m_storedToName.isEmpty())
        return text + question;
    text += QStringLiteral("上次提交的") + m_storedToName.join(QStringLiteral("、")) + QStringLiteral("已保存。\n");
    // Named in this question: the user knows it now.
    m_storedToName.clear();
    return text + askedAgainText(question);
}

// ---- what the user does

void MoneyWriteFlow::press() {
    if (m_sending || !m_spec.draft)
        return;
    const std::variant<MoneyDraft, QString> built = m_spec.draft();
    if (const QString *refusal = std::get_if<QString>(&built)) {
        m_host.say(*refusal);
        return;
    }
    const MoneyDraft &draft = std::get<MoneyDraft>(built);
    if (waitForRead(Parked::press))
        return;
    if (!m_spec.alwaysAsks && !asks()) {
        send(draft);
        return;
    }
    m_asked = draft;
    m_questionUp = true;
    m_host.ask(confirmText(draft.question));
}

void MoneyWriteFlow::confirm() {
    if (!m_questionUp || m_sending)
        return;
    // A read that began while the question was up is waited for: it may settle an earlier write.
    if (waitForRead(Parked::confirm)) {
        m_host.holdQuestion(true);
        return;
    }
    // A read since the question found an earlier write stored: asked again, naming it.
    if (!m_storedToName.isEmpty()) {
        m_questionUp = false;
        m_host.closeQuestion();
        press();
        return;
    }
    const std::variant<MoneyDraft, QString> built = m_spec.draft();
    if (const QString *refusal = std::get_if<QString>(&built)) {
        m_questionUp = false;
        m_host.closeQuestion();
        m_host.say(*refusal);
        return;
    }
    const MoneyDraft &draft = std::get<MoneyDraft>(built);
    // What would go out moved while the question was up: asked again with it.
    if (m_asked && !draft.sameAs(*m_asked)) {
        m_questionUp = false;
        m_host.closeQuestion();
        press();
        return;
    }
    send(draft);
}

void MoneyWriteFlow::takeBack() {
    m_questionUp = false;
    m_host.redraw();
}

void MoneyWriteFlow::holderChanged() {
    if (!m_sending || m_sendAlive)
        return;
    m_sending = false;
    m_questionUp = false;
    m_host.closeQuestion();
    m_host.redraw();
}

bool MoneyWriteFlow::waitForRead(Parked what) {
    if (m_reading) {
        m_parked = what;
        m_host.redraw();
        return true;
    }
    if (m_snapshot || m_readForSend || m_key.buyer <= 0 || !m_day.isValid())
        return false;
    m_readForSend = true;
    m_parked = what;
    check();
    return true;
}

void MoneyWriteFlow::resume(Parked parked) {
    switch (parked) {
    case Parked::none: return;
    case Parked::press: press(); return;
    case Parked::confirm:
        // A question taken back meanwhile sends nothing.
        if (m_questionUp)
            confirm();
        return;
    }
}

// ---- the send

void MoneyWriteFlow::send(const MoneyDraft &draft) {
    if (m_sending || !draft.go)
        return;
    SentMoneyWrite sent = draft.sent;
    sent.buyerId = m_key.buyer;
    sent.buyerName = m_buyerName;
    sent.note = sent.note.trimmed();
    sent.operatorName = m_operatorName;
    const std::optional<MoneyListRead> snapshot = m_snapshot;
    const MoneyWriteJournal::Key key = m_key;
    JournalRef journalOf = m_journal;
    std::shared_ptr<QString> sentId = m_sentId;
    sentId->clear();
    MoneyWriteTracking tracking;
    tracking.onSend = [journalOf, key, sent, snapshot, sentId] {
        if (MoneyWriteJournal *j = journalOf ? journalOf() : nullptr)
            *sentId = j->begin(key, sent, snapshot);
    };
    tracking.onEnd = [journalOf, sentId](const MoneyWriteEnd &end) {
        MoneyWriteJournal *j = journalOf ? journalOf() : nullptr;
        if (j && !sentId->isEmpty())
            j->end(*sentId, end);
    };
    m_sending = true;
    m_sent = draft;
    if (m_questionUp)
        m_host.holdQuestion(true);
    std::weak_ptr<MoneyWriteFlow *> self = m_self;
    const MoneySend out = draft.go(tracking, [self](const MoneyReply &reply) {
        if (const auto flow = self.lock(); flow && *flow)
            (*flow)->replied(reply);
    });
    m_sendAlive = out.alive;
    if (out.code == MoneyWrite::kBusyCode) {
        m_sending = false;
        if (m_questionUp)
            m_host.holdQuestion(false);
    }
    m_host.redraw();
}

void MoneyWriteFlow::replied(const MoneyReply &reply) {
    if (!m_sending || !m_sent)
        return;
    m_sending = false;
    const MoneyDraft draft = *m_sent;
    m_questionUp = false;
    m_host.closeQuestion();
    if (reply.ok) {
        m_host.leave(draft, true);
        m_host.redraw();
        return;
    }
    MoneyWriteJournal *j = journal();
    // A lost reply leaves the form as typed until the buyer's records read again tell what became of it.
    if (j && !m_sentId->isEmpty() && j->isUnknown(*m_sentId)) {
        m_leaveIfFound = true;
        m_host.lostReply(draft);
        check();
    } else {
        m_host.failed(reply.code, reply.msg);
    }
    m_host.redraw();
}

// ---- the reads

void MoneyWriteFlow::check() {
    if (m_reading) {
        m_again = true;
        return;
    }
    if (m_key.buyer <= 0 || !m_day.isValid())
        return;
    startRead();
}

void MoneyWriteFlow::startRead() {
    m_reading = true;
    m_told = false;
    m_host.redraw();
    // Records name their operator as the service names him now: read once as the form opens.
    if (!m_operatorRead) {
        m_host.readOperator(++m_ticket);
        return;
    }
    m_readDays = {m_day};
    if (const MoneyWriteJournal *j = journal()) {
        for (const QDate &d : j->openDays(m_key)) {
            if (!m_readDays.contains(d))
                m_readDays << d;
        }
    }
    readNextDay();
}

void MoneyWriteFlow::operatorRead(quint64 ticket, const std::optional<QString> &name) {
    if (ticket != m_ticket || !m_reading)
        return;
    m_operatorRead = name ? name->trimmed() : QString();
    startRead();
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
    const QDate day = m_readDays.takeFirst();
    // A snapshot read before stays one when a later read fails: what is new since is newer.
    if (day == m_day && read) {
        m_snapshot = read;
        m_readForSend = false;
    }
    if (read) {
        if (MoneyWriteJournal *j = journal()) {
            const MoneyReadVerdict verdict = j->settle(m_key, *read, MoneyReadContext{*m_sentId, operatorNow()});
            if (!verdict.isEmpty()) {
                m_told = true;
                tell(verdict);
            }
        }
    }
    readNextDay();
}

void MoneyWriteFlow::finishRead() {
    m_reading = false;
    if (m_again) {
        m_again = false;
        check();
        return;
    }
    // A submit waiting on this read asks next, naming the risk: a toast would only cover its question.
    if (!m_told && mayHaveSaved() && m_parked == Parked::none)
        m_host.say(kMaybeSavedText + QStringLiteral("：") + describeMoneyWrites(m_spec.kind, unknownWrites()));
    scheduleDue();
    const Parked parked = m_parked;
    m_parked = Parked::none;
    m_host.redraw();
    resume(parked);
}

QString MoneyWriteFlow::operatorNow() const {
    if (m_operatorRead && !m_operatorRead->isEmpty())
        return *m_operatorRead;
    return m_operatorName;
}

void MoneyWriteFlow::tell(const MoneyReadVerdict &verdict) {
    bool mine = false;
    bool anySaved = false;
    // Typed before the form says an earlier write was stored: the submit of it asks first.
    const bool typedBefore = m_parked != Parked::none || m_hasInput;
    for (const MoneyReadVerdict::Group &g : verdict.groups) {
        const qsizetype saved = g.saved.size();
        const qsizetype notSaved = g.notSaved.size();
        const bool own = g.saved.contains(*m_sentId);
        const QString what = describeMoneyWrite(m_spec.kind, g.sent);
        mine = mine || own;
        anySaved = anySaved || saved > 0;
        if (saved > 0 && !own && typedBefore && !m_storedToName.contains(what))
            m_storedToName << what;
        if (saved + g.resentSaved >= 2) {
            // The same write stored twice: both named, so one can be deleted.
            m_host.notice(QStringLiteral("记录重复"), duplicateText(m_spec.kind, what, g.records, m_buyerName));
        } else if (saved > 0) {
            // The question that follows names it.
            if (!own && m_parked != Parked::none)
                continue;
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
            m_host.say(line);
        } else if (g.resentSaved > 0) {
            m_host.say(QStringLiteral("上次提交未保存，再次提交的记录已保存：") + what);
        } else if (notSaved > 0) {
            m_host.say(kNotSavedText + QStringLiteral("：") + what);
        }
    }
    if (anySaved)
        m_host.foundStored();
    if (mine && m_leaveIfFound && m_sent) {
        m_leaveIfFound = false;
        m_storedToName.clear();
        m_host.leave(*m_sent, false);
    }
}

void MoneyWriteFlow::scheduleDue() {
    if (m_key.buyer <= 0)
        return;
    const MoneyStamp now = MoneyStamp::now();
    // The next write to fall due; one past due but undecided waits for a read that tells.
    qint64 next = 0;
    for (const MoneyWriteMark &m : unknownWrites()) {
        const qint64 left = m.dueIn(now);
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
    scheduleDue();
    m_host.redraw();
}
