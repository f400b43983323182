#include "util/string_extension.h"

#include "util/money_text.h"
#include "util/utils.h"

namespace StringExtension {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Beyond the decimal type a text is no amount; it keeps the reading as a real number.
QString formatDouble(const QString &text) {
    const Decimal cents = MoneyText::centsOf(text);
    return cents.isValid() ? MoneyText::plain(cents) : Utils::formatDouble(Utils::getDouble(text));
}

QString formatCurrency(const QString &text) { return u"¥" + formatDouble(text); }

bool formatsAsItself(QStringView t) {
    // An optional "-", 1 to 12 whole digits without a leading zero, and one or two decimals not
    // ending in 0: MoneyText reads it digit by digit and the "0.##" form writes the same characters.
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    const qsizetype wholeStart = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    const qsizetype whole = i - wholeStart;
    if (whole < 1 || whole > 12 || (whole > 1 && t[wholeStart] == u'0')) return false;
    if (i == t.size()) return !(wholeStart == 1 && whole == 1 && t[1] == u'0');  // "-0" shows as "0"
    if (t[i] != u'.') return false;
    const qsizetype frac = t.size() - i - 1;
    if (frac < 1 || frac > 2) return false;
    for (qsizetype k = i + 1; k < t.size(); ++k)
        if (!isDigit(t[k])) return false;
    return t.back() != u'0';
}

QString toCurrency(const QString &text) { return u"¥ " + formatDouble(text); }

bool isEmptyOrZero(const QString &text) {
    // Told from the characters directly: tables ask this several times for every row.
    const qsizetype n = text.size();
    if (n == 0) return true;
    if (n == 2 || n > 4 || text[0] != u'0') return false;
    for (qsizetype i = 2; i < n; ++i)
        if (text[i] != u'0') return false;
    return n == 1 || text[1] == u'.';
}

QString orDash(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

QString isolated(const QString &text) {
    constexpr char16_t kPopIsolate = 0x2069;
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(char16_t(0x2068));  // first strong isolate
    // The text's own isolates are balanced first: a closing mark without its opening one would
    // end this isolate early, an opening one left open would swallow its closing mark.
    int open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068) {
            ++open;
        } else if (u == kPopIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        out += c;
    }
    for (; open > 0; --open)
        out += QChar(kPopIsolate);
    out += QChar(kPopIsolate);
    return out;
}

}  // namespace StringExtension
