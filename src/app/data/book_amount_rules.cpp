/*
 * Reads, rounds, formats and checks the money texts of a book. The book decides whether pennies
 * are allowed, and no book means they are not. Checks come in two strengths: canAcceptMoneyInput()
 * runs on text still being typed and tolerates unfinished numbers, while the storage checks demand
 * a complete number and return a message for the first bad one. A result that cannot be
 * represented is shown as the overflow text.
 */
#include "data/book_amount_rules.h"

#include "util/money_text.h"

namespace {

bool isUnfinished(QStringView t) {
    return t.isEmpty() || t == u"-" || t == u"." || t == u"-.";
}

// Digits with at most one point and an optional sign: a number, whatever its size.
bool hasNumberShape(QStringView t) {
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+'))
        t = t.mid(1);
    bool point = false;
    bool digit = false;
    for (QChar c : t) {
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

int fractionDigits(QStringView text) {
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

}  // namespace

Decimal BookAmountRules::readNumber(const std::optional<QString> &text) {
    if (!text)
        return Decimal();
    const QStringView t = QStringView(*text).trimmed();
    if (const auto value = Decimal::parse(t))
        return *value;
    // A number that parse() refuses, or an overflow text read back, becomes invalid, so it is not
    // mistaken for the default value that blank or stray text gets.
    if (hasNumberShape(t) || t == kOverflowText)
        return Decimal::invalid();
    return Decimal();
}

bool BookAmountRules::allowsPenny(const std::optional<BookInfo> &book) { return book && book->is_penny == 1; }

QString BookAmountRules::formatMoney(bool allowsPennies, Decimal value) {
    const Decimal r = value.roundMoney(allowsPennies);
    return r.isValid() ? MoneyText::plain(r) : kOverflowText;
}

QString BookAmountRules::formatBookMoney(const std::optional<BookInfo> &book, Decimal value) {
    return formatMoney(allowsPenny(book), value);
}

// Rounds to a whole amount, "12.4" to "12", when the book has no pennies. Blank, unreadable or
// unroundable text comes back unchanged, so nothing the user typed is lost.
QString BookAmountRules::normalizeIntegerMoney(const QString &text, const std::optional<BookInfo> &book) {
    if (allowsPenny(book))
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    const auto value = Decimal::parse(trimmed);
    if (!value)
        return text;
    const Decimal r = value->rounded(0);
    return r.isValid() ? r.toString() : text;
}

bool BookAmountRules::hasFractionalAmount(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (const auto value = Decimal::parse(t))
        return fractionDigits(value->toString()) > 0;
    // Text that does not parse is judged by its shape: with one point, "x.50" has a fraction and
    // "x.00" has none, as trailing zeros are dropped.
    if (t.count(u'.') != 1)
        return false;
    QStringView frac = QStringView(t).mid(t.indexOf(u'.') + 1);
    while (frac.endsWith(u'0'))
        frac.chop(1);
    return !frac.isEmpty();
}

std::optional<QString> BookAmountRules::decimalAmountMessage(const QList<QString> &texts,
                                                              const std::optional<BookInfo> &book) {
    if (allowsPenny(book))
        return std::nullopt;
    for (const QString &text : texts) {
        if (hasFractionalAmount(text))
            return kIntegerMessage;
    }
    return std::nullopt;
}

// Checks lengths only, not that the characters are digits, so callers also need Decimal::parse().
bool BookAmountRules::hasValidStoredScale(QStringView text, bool allowIncomplete, int maxFractionDigits) {
    text = text.trimmed();
    if (text.startsWith(u'-'))
        text = text.mid(1);
    if (text.isEmpty())
        return allowIncomplete;
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() > 2)
        return false;
    QStringView whole = parts.first();
    // Leading zeros do not count towards the 8 whole digits: "00012345678" passes, "123456789"
    // does not.
    while (whole.startsWith(u'0'))
        whole = whole.mid(1);
    if (whole.size() > 8)
        return false;
    if (parts.size() == 1)
        return true;
    if (parts.at(1).isEmpty())
        return allowIncomplete;
    return parts.at(1).size() <= maxFractionDigits;
}

std::optional<QString> BookAmountRules::storageAmountError(const std::optional<QString> &text) {
    const QString t = text.value_or(QString()).trimmed();
    // A blank amount is no error; it just means that none was given.
    if (t.isEmpty())
        return std::nullopt;
    // "-", "." and other non-numbers would reach the server as they are.
    const auto value = Decimal::parse(t);
    if (!value || !hasValidStoredScale(t) || !value->withinMoneyLimit())
        return kStorageMessage;
    return std::nullopt;
}

std::optional<QString> BookAmountRules::storageAmountMessage(const QList<std::optional<QString>> &texts) {
    for (const auto &text : texts) {
        if (auto message = storageAmountError(text))
            return message;
    }
    return std::nullopt;
}

std::optional<QString> BookAmountRules::saleRecordAmountMessage(const std::optional<QString> &total,
                                                                const SaleAmounts &a) {
    return storageAmountMessage(
        {total, a.shouldAmount, a.realAmount, a.debt, a.addAmount1, a.addAmount2, a.subAmount1, a.subAmount2});
}

bool BookAmountRules::canAcceptMoneyInput(const QString &text, bool allowsPennies) {
    QString t = text.trimmed();
    if (isUnfinished(t))
        return true;
    // Without pennies the limit of 0 still lets "12." through, as its fraction is empty, but
    // refuses "12.5".
    if (!hasValidStoredScale(t, true, allowsPennies ? 2 : 0))
        return false;
    // The point is dropped so that the limit is checked on the finished number, "12" for "12.".
    if (t.endsWith(u'.'))
        t.chop(1);
    const auto value = Decimal::parse(t);
    return value && value->withinMoneyLimit();
}
