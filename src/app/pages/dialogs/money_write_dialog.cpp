#include "pages/dialogs/money_write_dialog.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>

#include "common/clock.h"
#include "common/user_providers.h"
#include "data/debt_buyer_provider.h"
#include "home/provider/home_provider.h"
#include "state/state_container.h"
#include "util/money_text.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/overlay_host.h"

namespace {

// What the kind's records are called, and where the user finds them.
QString recordWord(MoneyWriteKind kind) {
    switch (kind) {
    case MoneyWriteKind::repayment: return QStringLiteral("还款");
    case MoneyWriteKind::prepayment: return QStringLiteral("预存款");
    case MoneyWriteKind::loan: return QStringLiteral("借款");
    case MoneyWriteKind::draw: return QStringLiteral("取预存款");
    case MoneyWriteKind::loanRepayment: return QStringLiteral("还借款");
    }
    return {};
}

QString listName(MoneyWriteKind kind) {
    switch (kind) {
    case MoneyWriteKind::repayment: return QStringLiteral("还货款记录");
    case MoneyWriteKind::prepayment: return QStringLiteral("预存款列表");
    case MoneyWriteKind::loan: return QStringLiteral("借款列表");
    case MoneyWriteKind::draw: return QStringLiteral("取预存款记录");
    case MoneyWriteKind::loanRepayment: return QStringLiteral("还借款记录");
    }
    return {};
}

QString recordLine(const MoneyRecord &r, const QString &buyerName, MoneyWriteKind kind) {
    const QString buyer = r.buyerName.isEmpty() ? buyerName : r.buyerName;
    QString line = buyer + QStringLiteral(" ") + recordWord(kind) + QStringLiteral(" ") + MoneyText::yuan(r.amount) +
                   QStringLiteral(" · ") +
                   QDateTime::fromSecsSinceEpoch(r.date).toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
    if (!r.note.isEmpty())
        line += QStringLiteral(" · ") + r.note;
    return line + QStringLiteral("（记录 ID ") + QString::number(r.id) + QStringLiteral("）");
}

// "确定新增…" asked after an earlier write was found stored: "确定再新增…".
QString askedAgain(QString question) {
    for (const QString &verb : {QStringLiteral("确定"), QStringLiteral("确认")}) {
        qsizetype at = question.startsWith(verb) ? 0 : question.indexOf(QLatin1Char('\n') + verb);
        if (at < 0)
            continue;
        at += question.startsWith(verb) ? verb.size() : verb.size() + 1;
        if (!question.mid(at).startsWith(QStringLiteral("再")))
            question.insert(at, QStringLiteral("再"));
        return question;
    }
    return question;
}

}  // namespace

void closeMoneyConfirm(const QPointer<BaseDialog> &dialog) {
    if (!dialog)
        return;
    OverlayLayer *layer = OverlayLayer::containing(dialog);
    if (layer && !layer->isClosing())
        layer->close();
}

bool isMoneyConfirmUp(const QPointer<BaseDialog> &dialog) {
    if (!dialog)
        return false;
    const OverlayLayer *layer = OverlayLayer::containing(dialog);
    return !layer || !layer->isClosing();
}

QString describeMoneyWrite(MoneyWriteKind kind, const SentMoneyWrite &sent) {
    // A repayment from the prepayment alone paid no cash: the sum it settled says what it was.
    const Decimal amount = sent.amount == Decimal() && sent.orAmount ? *sent.orAmount : sent.amount;
    const QDate day = sent.day();
    const QString dayText = day.year() == Clock::now().date().year()
                                ? day.toString(QStringLiteral("M月d日"))
                                : day.toString(QStringLiteral("yyyy年M月d日"));
    QString details = dayText;
    if (!sent.note.trimmed().isEmpty())
        details += QStringLiteral("，备注：") + sent.note.trimmed();
    return recordWord(kind) + QStringLiteral(" ") + MoneyText::yuan(amount) + QStringLiteral("（") + details +
           QStringLiteral("）");
}

QString describeMoneyWrites(MoneyWriteKind kind, const QList<MoneyWriteMark> &marks, const QString &separator) {
    constexpr qsizetype kNamed = 3;
    QStringList names;
    for (qsizetype i = 0; i < marks.size() && i < kNamed; ++i)
        names << describeMoneyWrite(kind, marks[i].sent);
    QString line = names.join(separator);
    if (marks.size() > kNamed)
        line += QStringLiteral(" 等 ") + QString::number(marks.size()) + QStringLiteral(" 笔");
    return line;
}

const QString PendingMoneyWrite::kMaybeSavedText = QStringLiteral("网络异常，记录可能已保存，请核对后再提交");
const QString PendingMoneyWrite::kSavedText = QStringLiteral("记录已保存");
const QString PendingMoneyWrite::kNotSavedText = QStringLiteral("记录未保存，可重新提交");
const QString PendingMoneyWrite::kCheckingText = QStringLiteral("正在核对上次提交的记录…");

PendingMoneyWrite::PendingMoneyWrite(QWidget *form) : m_form(form) {}

PendingMoneyWrite::~PendingMoneyWrite() = default;

void PendingMoneyWrite::begin(LivenessToken holderAlive, std::function<void()> onReset) {
    m_running = true;
    m_alive = std::move(holderAlive);
    m_onReset = std::move(onReset);
}

void PendingMoneyWrite::end() {
    m_running = false;
    m_onReset = {};
}

void PendingMoneyWrite::holderChanged() {
    if (!m_running || m_alive)
        return;
    auto onReset = std::move(m_onReset);
    end();
    if (onReset)
        onReset();
}

void PendingMoneyWrite::setTarget(StateContainer *container, qint64 buyerId, const QString &buyerName,
                                  MoneyWriteKind kind, QDate day) {
    const bool same = container == m_container && buyerId == m_buyerId && kind == m_kind && day == m_day;
    if (buyerId != m_buyerId || kind != m_kind || container != m_container)
        m_storedToName.clear();
    m_container = container;
    m_buyerId = buyerId;
    m_buyerName = buyerName.trimmed();
    m_kind = kind;
    m_day = day;
    if (same && (m_snapshot || m_reading))
        return;
    ++m_targetSerial;
    m_snapshot.reset();
    m_readForSend = false;
    m_afterRead = {};
    m_subscriptions.clear();
    if (container) {
        m_subscriptions << container->subscribe(MoneyWriteOutcomes::journal, this, [this] {
            scheduleDue();
            Q_EMIT changed();
        });
    }
    if (buyerId > 0 && day.isValid())
        check();
    Q_EMIT changed();
}

MoneyWriteJournal::Key PendingMoneyWrite::key() const {
    if (!m_container)
        return MoneyWriteJournal::Key{0, m_buyerId, m_kind};
    return MoneyWriteJournal::keyOf(*m_container, m_buyerId, m_kind);
}

bool PendingMoneyWrite::mayHaveSaved() const {
    return m_container && m_buyerId > 0 && m_container->notifier(MoneyWriteOutcomes::journal).hasUnknown(key());
}

QList<MoneyWriteMark> PendingMoneyWrite::unknownWrites() const {
    QList<MoneyWriteMark> out;
    if (!m_container || m_buyerId <= 0)
        return out;
    for (const MoneyWriteMark &m : m_container->notifier(MoneyWriteOutcomes::journal).open(key())) {
        if (m.state == MoneyWriteMark::State::unknown)
            out.append(m);
    }
    return out;
}

bool PendingMoneyWrite::askAgainIfStoredFound(BaseDialog *question, std::function<void()> askAgain) {
    if (!hasStoredToName())
        return false;
    closeMoneyConfirm(question);
    QTimer::singleShot(0, this, std::move(askAgain));
    return true;
}

QString PendingMoneyWrite::confirmText(const QString &question) {
    QString text;
    if (mayHaveSaved()) {
        text += QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n上次提交：") +
                describeMoneyWrites(m_kind, unknownWrites()) + QLatin1Char('\n');
    }
    if (m_storedToName.isEmpty())
        return text + question;
    text += QStringLiteral("上次提交的") + m_storedToName.join(QStringLiteral("、")) + QStringLiteral("已保存。\n");
    // Named in this question: the user knows it now.
    m_storedToName.clear();
    return text + askedAgain(question);
}

MoneyWriteTracking PendingMoneyWrite::track(SentMoneyWrite sent) {
    QPointer<StateContainer> container = m_container;
    const MoneyWriteJournal::Key k = key();
    sent.buyerId = m_buyerId;
    sent.buyerName = m_buyerName;
    sent.note = sent.note.trimmed();
    if (container)
        sent.operatorName = MoneyWriteJournal::operatorOf(*container);
    const std::optional<MoneyListRead> snapshot = m_snapshot;
    std::shared_ptr<QString> sentId = m_sentId;
    sentId->clear();
    MoneyWriteTracking tracking;
    tracking.onSend = [container, k, sent, snapshot, sentId] {
        if (container)
            *sentId = container->notifier(MoneyWriteOutcomes::journal).begin(k, sent, snapshot);
    };
    tracking.onEnd = [container, sentId](const MoneyWriteEnd &end) {
        if (container && !sentId->isEmpty())
            container->notifier(MoneyWriteOutcomes::journal).end(*sentId, end);
    };
    return tracking;
}

bool PendingMoneyWrite::lost(std::function<void()> onSaved) {
    if (!m_container || m_sentId->isEmpty() || !m_container->notifier(MoneyWriteOutcomes::journal).isUnknown(*m_sentId))
        return false;
    m_onSaved = std::move(onSaved);
    (void)m_container->notifier(HomeProvider::homeDataProvider).fetchData();
    m_container->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    check();
    return true;
}

void PendingMoneyWrite::check() {
    if (m_reading) {
        m_again = true;
        return;
    }
    if (!m_container || m_buyerId <= 0 || !m_day.isValid())
        return;
    (void)runCheck();
}

QCoro::Task<> PendingMoneyWrite::runCheck() {
    QPointer<PendingMoneyWrite> self(this);
    m_reading = true;
    Q_EMIT changed();
    const MoneyWriteJournal::Key k = key();
    const quint64 serial = m_targetSerial;
    const MoneyWriteKind kind = m_kind;
    const qint64 buyerId = m_buyerId;
    // Records name their operator as the service names him now: read once as the form opens.
    if (!m_operatorNow) {
        m_operatorNow = QString();
        try {
            auto asking = UserInfoState::updateUserInfo();
            const UserInfo user = co_await std::move(asking);
            if (!self)
                co_return;
            if (user.id == k.account)
                m_operatorNow = user.name.trimmed();
        } catch (const std::exception &) {
            // Not read: the name the account was signed in with.
        }
        if (!self)
            co_return;
    }
    QList<QDate> days{m_day};
    for (const QDate &d : m_container->notifier(MoneyWriteOutcomes::journal).openDays(k)) {
        if (!days.contains(d))
            days << d;
    }
    bool told = false;
    for (const QDate &day : days) {
        std::optional<MoneyListRead> read;
        try {
            auto reading = MoneyListRead::read(kind, buyerId, day);
            read = co_await std::move(reading);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("money list read: ") + QString::fromUtf8(e.what());
        } catch (...) {
        }
        if (!self)
            co_return;
        // A snapshot read before stays one when a later read fails: what is new since is newer.
        if (serial == m_targetSerial && day == m_day && read) {
            m_snapshot = read;
            m_readForSend = false;
        }
        StateContainer *c = m_container;
        // Another account signed in meanwhile: its reads tell nothing of this one's writes.
        if (!read || !c || MoneyWriteJournal::keyOf(*c, buyerId, kind) != k)
            continue;
        const MoneyReadVerdict verdict = c->notifier(MoneyWriteOutcomes::journal)
                                             .settle(k, *read, MoneyReadContext{*m_sentId, operatorName()});
        if (!verdict.isEmpty()) {
            told = true;
            tell(verdict);
            if (!self)
                co_return;
        }
    }
    m_reading = false;
    if (m_again) {
        m_again = false;
        check();
        co_return;
    }
    // A submit waiting on this read asks next, naming the risk: a toast would only cover its question.
    if (!told && mayHaveSaved() && !m_afterRead)
        Toast::show(kMaybeSavedText + QStringLiteral("：") + describeMoneyWrites(m_kind, unknownWrites()));
    scheduleDue();
    auto then = std::move(m_afterRead);
    m_afterRead = {};
    Q_EMIT changed();
    if (self && then)
        then();
}

QString PendingMoneyWrite::operatorName() const {
    if (m_operatorNow && !m_operatorNow->isEmpty())
        return *m_operatorNow;
    return m_container ? MoneyWriteJournal::operatorOf(*m_container) : QString();
}

bool PendingMoneyWrite::waitForRead(std::function<void()> then) {
    if (m_reading) {
        m_afterRead = std::move(then);
        Q_EMIT changed();
        return true;
    }
    if (m_snapshot || m_readForSend || !m_container || m_buyerId <= 0 || !m_day.isValid())
        return false;
    m_readForSend = true;
    m_afterRead = std::move(then);
    check();
    return true;
}

void PendingMoneyWrite::tell(const MoneyReadVerdict &verdict) {
    StateContainer *c = m_container;
    bool mine = false;
    bool anySaved = false;
    // Typed before the form says an earlier write was stored: the submit of it asks first.
    const bool typedBefore = bool(m_afterRead) || (m_typed && m_typed());
    for (const MoneyReadVerdict::Group &g : verdict.groups) {
        const qsizetype saved = g.saved.size();
        const qsizetype notSaved = g.notSaved.size();
        const bool own = g.saved.contains(*m_sentId);
        const QString what = describeMoneyWrite(m_kind, g.sent);
        mine = mine || own;
        anySaved = anySaved || saved > 0;
        if (saved > 0 && !own && typedBefore && !m_storedToName.contains(what))
            m_storedToName << what;
        if (saved + g.resentSaved >= 2) {
            // The same write stored twice: both named, so one can be deleted.
            QStringList lines;
            for (const MoneyRecord &r : g.records)
                lines << recordLine(r, m_buyerName, m_kind);
            const QString message = QStringLiteral("网络异常时提交的") + what +
                                    QStringLiteral("已保存，与再次提交的记录重复，共 ") + QString::number(lines.size()) +
                                    QStringLiteral(" 笔：\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n请在") +
                                    listName(m_kind) + QStringLiteral("中核对，删除多余的一笔。");
            if (m_form)
                (void)KitDialogs::showNotice(m_form, QStringLiteral("记录重复"), message, QStringLiteral("知道了"));
        } else if (saved > 0) {
            // The question that follows names it.
            if (!own && m_afterRead)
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
            Toast::show(line);
        } else if (g.resentSaved > 0) {
            Toast::show(QStringLiteral("上次提交未保存，再次提交的记录已保存：") + what);
        } else if (notSaved > 0) {
            Toast::show(kNotSavedText + QStringLiteral("：") + what);
        }
    }
    if (anySaved && c) {
        // As after a success: the figures the writes changed are asked again.
        c->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        c->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    }
    if (mine && m_onSaved) {
        auto onSaved = std::move(m_onSaved);
        m_onSaved = {};
        m_storedToName.clear();
        onSaved();
    }
}

void PendingMoneyWrite::scheduleDue() {
    if (!m_container || m_buyerId <= 0)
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
    const int wait = int(std::clamp<qint64>(next, 1, kNotSavedAfterMs));
    QPointer<PendingMoneyWrite> self(this);
    Clock::singleShot(wait, this, [self, target] {
        if (!self || self->m_dueAt != target)
            return;
        self->m_dueAt = 0;
        self->check();
    });
}
