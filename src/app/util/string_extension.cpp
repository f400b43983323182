#include "util/string_extension.h"

#include <optional>

#include "common/decimal.h"
#include "util/utils.h"

namespace StringExtension {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A text whose reading as a double gives back its own digits: an optional "-", digits without a
// leading zero, an optional "." with digits; at most 15 significant digits and 6 decimals. Such
// a text is formatted from its digits (no double in between) with the same result; every other
// text ("1e3", " 8", ".5", more digits) keeps the reading as a number.
std::optional<Decimal> plainDecimal(QStringView t) {
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && t[i] == u'-')
        ++i;
    const qsizetype wholeStart = i;
    while (i < n && isDigit(t[i]))
        ++i;
    const qsizetype wholeEnd = i;
    if (wholeEnd == wholeStart || (t[wholeStart] == u'0' && wholeEnd - wholeStart > 1))
        return std::nullopt;
    qsizetype fracEnd = i;
    if (i < n) {
        if (t[i] != u'.')
            return std::nullopt;
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigit(t[i]))
            ++i;
        if (i != n || i == fracStart || i - fracStart > 6)
            return std::nullopt;
        fracEnd = i;
    }
    // Significant digits: from the first to the last non-zero digit, the point left out.
    qsizetype first = -1, last = -1, count = 0;
    for (qsizetype k = wholeStart; k < fracEnd; ++k) {
        if (!isDigit(t[k]))
            continue;
        if (t[k] != u'0') {
            if (first < 0)
                first = count;
            last = count;
        }
        ++count;
    }
    if (first >= 0 && last - first + 1 > 15)
        return std::nullopt;
    return Decimal::parse(t);
}

}  // namespace

QString formatDouble(const QString &text) {
    if (const auto d = plainDecimal(text))
        return d->toString();
    return Utils::formatDouble(Utils::getDouble(text));
}

QString formatCurrency(const QString &text) { return u"¥" + formatDouble(text); }

bool formatsAsItself(QStringView t) {
    // An optional "-", 1 to 12 whole digits without a leading zero, and one or two decimals not
    // ending in 0: plainDecimal reads it exactly and the "0.##" form writes the same characters.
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
