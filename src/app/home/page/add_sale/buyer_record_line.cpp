/*
 * Derives what one sale line shows and whether it counts as settled, and checks a list of lines
 * before it is submitted. The functions keep no state: amounts stay texts and are parsed at each
 * use. The should and real texts feed the debt text, and the debt then decides between a round-off
 * settlement, a plain settlement and an amount still owed. Completeness is a separate test that
 * both the plain settlement and the submit check depend on.
 */
#include "home/page/add_sale/buyer_record_line.h"

#include <QDateTime>

#include <algorithm>

#include "common/clock.h"
#include "data/book_amount_rules.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"

namespace BuyerRecordLine {

namespace {

bool filled(const std::optional<QString> &t) { return t && !t->isEmpty(); }

Decimal read(const QString &text) { return BookAmountRules::readNumber(text); }

QString unitNameOf(const AddSaleItem &line) { return filled(line.unit_name) ? *line.unit_name : QStringLiteral("个"); }

}  // namespace

QString shouldText(const AddSaleItem &line) {
    if (filled(line.should_amount))
        return *line.should_amount;
    // Only an absent total becomes "0"; one that is present but empty is returned empty.
    return line.total_amount.value_or(QStringLiteral("0"));
}

QString realText(const AddSaleItem &line) { return line.real_amount.value_or(QString()); }

// A debt stored on the line wins over the subtraction. Without one, 120 due and 100 received give
// 20.
QString debtText(const AddSaleItem &line) {
    if (filled(line.debt))
        return *line.debt;
    return (read(shouldText(line)) - read(realText(line))).toString();
}

QString mlText(const std::optional<BookInfo> &book) {
    return book ? book->effectiveMlAmount() : QStringLiteral("100");
}

// Text that does not parse falls back to 100, the same limit mlText gives when there is no book.
Decimal mlLimit(const QString &mlText) {
    const auto value = Decimal::parse(mlText);
    return value ? *value : Decimal::fromInt(100);
}

bool isComplete(const AddSaleItem &line) {
    if (line.buyer_id == 0 || line.goods_name.isEmpty())
        return false;
    // Only presence is tested here, so a count of "0" passes as filled.
    const bool quantity = line.is_calculate_by_count == 1 ? filled(line.count) : filled(line.weight);
    return quantity && (filled(line.total_amount) || filled(line.should_amount));
}

// The debt must be above zero, so a fully paid line is never reported as rounded off. State 1
// settles a debt of any size; otherwise the limit is inclusive: with "100", a debt of 100 settles
// and 101 does not.
bool isMljqSettled(const AddSaleItem &line, const QString &debtText, const QString &mlText) {
    if (line.is_mljq != 1)
        return false;
    const Decimal debt = read(debtText);
    if (!(debt > Decimal()))
        return false;
    if (line.state == 1)
        return true;
    return debt <= mlLimit(mlText);
}

bool isSettled(const AddSaleItem &line, const QString &mlText) {
    const QString debt = debtText(line);
    if (isMljqSettled(line, debt, mlText))
        return true;
    // Overpaying gives a negative debt, which also settles, but a line still lacking its buyer,
    // goods, quantity or amount does not.
    return read(debt) <= Decimal() && isComplete(line);
}

// Runs the same tests in the same order as isSettled, so a change to one belongs in the other.
Status status(const AddSaleItem &line, const QString &mlText) {
    const QString debt = debtText(line);
    if (isMljqSettled(line, debt, mlText))
        return {QStringLiteral("抹零结清"), kSettledGreen};
    if (read(debt) <= Decimal() && isComplete(line))
        return {QStringLiteral("已结清"), kSettledGreen};
    return {amountText(debt), kOwedRed};
}

QString amountText(const QString &text) {
    if (text.isEmpty())
        return QStringLiteral("0");
    const Decimal value = read(text);
    // Unreadable text is shown as it was entered.
    return value.isValid() ? value.toString() : text;
}

QString detailText(const AddSaleItem &line) {
    QStringList amount;
    if (filled(line.count))
        amount << *line.count + unitNameOf(line);
    if (filled(line.weight))
        amount << *line.weight + line.weightUnitText();
    const QString amountPart = amount.join(QLatin1Char('/'));
    const QString priceUnit = line.is_calculate_by_count == 1 ? unitNameOf(line) : line.weightUnitText();
    // By count, with count "3", price "5", total "15" and no weight or unit name, this reads "3个 x
    // 5元/个 = 15元".
    if (!amountPart.isEmpty() && filled(line.unit) && filled(line.total_amount))
        return amountPart + u" x " + amountText(*line.unit) + u"元/" + priceUnit + u" = " +
               amountText(*line.total_amount) + u"元";
    if (filled(line.total_amount))
        return line.totalAmountStr();
    return QStringLiteral("待完善明细");
}

QString saleDateText(qint64 seconds) {
    // A line without its own date is dated today.
    if (seconds < 1)
        return Clock::now().toString(QStringLiteral("M-d"));
    return MoDateUtils::serverDateText(seconds, QStringLiteral("M-d"));
}

int incompleteCount(const QList<AddSaleItem> &lines) {
    return int(std::count_if(lines.cbegin(), lines.cend(), [](const AddSaleItem &l) { return !isComplete(l); }));
}

std::optional<QString> settleRefusal(const QList<AddSaleItem> &lines) {
    if (lines.isEmpty())
        return QStringLiteral("请先添加记账");
    if (const int n = incompleteCount(lines); n > 0)
        return QString(u"有 " + QString::number(n) + u" 条记录未完成，请完善后再提交");
    return std::nullopt;
}

QString deleteMessage(const AddSaleItem &line) {
    const QString name = line.goods_name.isEmpty() ? QStringLiteral("该货品") : line.goods_name;
    return u"确定删除“" + StringExtension::isolated(name) + u"”这条记录吗？";
}

}  // namespace BuyerRecordLine
