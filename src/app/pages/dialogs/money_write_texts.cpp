/*
 * Builds the Chinese sentences that name money writes and stored records to the user: a write as
 * it was sent, a list of such writes, one day's records, a question asked again and the notice of
 * a duplicate. The functions keep no state. They share the two tables at the top, one word for the
 * record and one name for its list per kind, so a new kind has to be added to both.
 */
#include "pages/dialogs/money_write_texts.h"

#include <QDateTime>

#include "common/clock.h"
#include "util/money_text.h"

namespace {

// What the kind's records are called, and where the user finds them.
QString recordWord(MoneyWriteKind kind) {
    // There is no default case, so a compiler that warns of unhandled enum values can point here;
    // a value outside the cases gives an empty word.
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
    // The record's own buyer name wins; the caller's stands in only where the record has none.
    const QString buyer = r.buyerName.isEmpty() ? buyerName : r.buyerName;
    QString line = buyer + QStringLiteral(" ") + recordWord(kind) + QStringLiteral(" ") + MoneyText::yuan(r.amount) +
                   QStringLiteral(" · ") +
                   QDateTime::fromSecsSinceEpoch(r.date).toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
    if (!r.note.isEmpty())
        line += QStringLiteral(" · ") + r.note;
    return line + QStringLiteral("（记录 ID ") + QString::number(r.id) + QStringLiteral("）");
}

}  // namespace

QString describeMoneyWrite(MoneyWriteKind kind, const SentMoneyWrite &sent) {
    // A repayment from the prepayment alone paid no cash: the sum it settled says what it was.
    const Decimal amount = sent.amount == Decimal() && sent.orAmount ? *sent.orAmount : sent.amount;
    const QDate day = sent.day();
    // The year is shown only when it is not the current one: with the clock in 2025, a write of 17
    // December 2024 reads 2024年12月17日 and one of 17 December 2025 reads 12月17日.
    const QString dayText = day.year() == Clock::now().date().year()
                                ? day.toString(QStringLiteral("M月d日"))
                                : day.toString(QStringLiteral("yyyy年M月d日"));
    QString details = dayText;
    // Two repayments of one cash, one of them with the balance, are two different writes.
    if (sent.usesBalance)
        details += QStringLiteral("，使用预存抵扣");
    if (!sent.note.trimmed().isEmpty())
        details += QStringLiteral("，备注：") + sent.note.trimmed();
    return recordWord(kind) + QStringLiteral(" ") + MoneyText::yuan(amount) + QStringLiteral("（") + details +
           QStringLiteral("）");
}

QString describeMoneyWrites(MoneyWriteKind kind, const QList<MoneyWriteMark> &marks, const QString &separator,
                            qsizetype named) {
    QStringList names;
    for (qsizetype i = 0; i < marks.size() && i < named; ++i)
        names << describeMoneyWrite(kind, marks[i].sent);
    QString line = names.join(separator);
    // The number is the total, not the rest: five marks with `named` at 3 give three descriptions
    // and then 等 5 笔.
    if (marks.size() > named)
        line += QStringLiteral(" 等 ") + QString::number(marks.size()) + QStringLiteral(" 笔");
    return line;
}

QString describeDayRecords(MoneyWriteKind kind, QDate day, const QList<MoneyRecord> &records) {
    constexpr qsizetype kListed = 8;
    const QString dayText = day.year() == Clock::now().date().year() ? day.toString(QStringLiteral("M月d日"))
                                                                     : day.toString(QStringLiteral("yyyy年M月d日"));
    QString text = dayText + QStringLiteral("的") + listName(kind) + QStringLiteral("：");
    if (records.isEmpty())
        return text + QStringLiteral("没有记录");
    // At most kListed records get a line of their own; ten records give eight lines and a last one
    // with 等 10 笔.
    for (qsizetype i = 0; i < records.size() && i < kListed; ++i) {
        const MoneyRecord &r = records[i];
        QString line = recordWord(kind) + QStringLiteral(" ") + MoneyText::yuan(r.amount) + QStringLiteral(" · ") +
                       QDateTime::fromSecsSinceEpoch(r.date).toString(QStringLiteral("HH:mm"));
        if (!r.note.isEmpty())
            line += QStringLiteral(" · ") + r.note;
        if (!r.operatorName.isEmpty())
            line += QStringLiteral(" · ") + r.operatorName;
        text += QLatin1Char('\n') + line;
    }
    if (records.size() > kListed)
        text += QStringLiteral("\n等 ") + QString::number(records.size()) + QStringLiteral(" 笔");
    return text;
}

// Each verb is looked for at the very start and then right after a line break, 确定 before 确认. A
// verb in the middle of a line does not count, and a question without a match comes back
// unchanged.
QString askedAgainText(QString question) {
    for (const QString &verb : {QStringLiteral("确定"), QStringLiteral("确认")}) {
        qsizetype at = question.startsWith(verb) ? 0 : question.indexOf(QLatin1Char('\n') + verb);
        if (at < 0)
            continue;
        // Moves `at` behind the verb. At the start that is the verb's length; after a line break
        // `at` points to the break itself, which takes one more: in "A\n确定新增" it goes from 1 to 4,
        // in front of 新增.
        at += question.startsWith(verb) ? verb.size() : verb.size() + 1;
        // A question that already has 再 behind the verb keeps its one.
        if (!question.mid(at).startsWith(QStringLiteral("再")))
            question.insert(at, QStringLiteral("再"));
        return question;
    }
    return question;
}

QString duplicateText(MoneyWriteKind kind, const QString &what, const QList<MoneyRecord> &records,
                      const QString &buyerName) {
    QStringList lines;
    for (const MoneyRecord &r : records)
        lines << recordLine(r, buyerName, kind);
    return QStringLiteral("网络异常时提交的") + what + QStringLiteral("已保存，与再次提交的记录重复，共 ") +
           QString::number(lines.size()) + QStringLiteral(" 笔：\n") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\n请在") + listName(kind) + QStringLiteral("中核对，删除多余的一笔。");
}
