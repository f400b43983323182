#include "util/money_text.h"

#include <QLocale>

#include <cmath>


namespace MoneyText {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A plain decimal as a number's shortest text has it: an optional "-", digits without a leading
// zero, an optional "." with digits. The digits up to the third decimal, since rounding half away
// from zero to cents looks no further; nothing when the text is not of that form.
std::optional<QStringView> centsDigits(QStringView t) {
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
    if (i == n)
        return t;
    if (t[i] != u'.')
        return std::nullopt;
    const qsizetype fracStart = ++i;
    while (i < n && isDigit(t[i]))
        ++i;
    if (i != n || i == fracStart)
        return std::nullopt;
    return t.left(std::min(n, fracStart + 3));
}

// Texts that read back as themselves when read as a double: at most 15 significant digits and six
// decimals. Longer ones are read as a number, so that a text and its value show alike.
bool exactAsNumber(QStringView t) {
    qsizetype point = t.indexOf(u'.');
    if (point >= 0 && t.size() - point - 1 > 6)
        return false;
    qsizetype first = -1, last = -1, count = 0;
    for (QChar c : t) {
        if (!isDigit(c))
            continue;
        if (c != u'0') {
            if (first < 0)
                first = count;
            last = count;
        }
        ++count;
    }
    return first < 0 || last - first + 1 <= 15;
}

// `x` counted in `unit`s, rounded half away from zero to `places` (0 or 1) decimals, exactly.
QString inUnits(Decimal x, qint64 unit, int places) {
    const qint64 perDigit = places == 0 ? Decimal::kScale : Decimal::kScale / 10;
    const qint64 step = unit * perDigit;
    qint64 q = x.units() / step;
    const qint64 r = x.units() % step;
    if (2 * (r < 0 ? -r : r) >= step)
        q += x.units() < 0 ? -1 : 1;
    return Decimal::fromUnits(q * perDigit).toFixed(places);
}

Decimal centsOfDigits(QStringView digits) {
    const auto d = Decimal::parse(digits);
    return d ? d->rounded(2) : Decimal::invalid();
}

}  // namespace

Decimal centsOf(QStringView text) {
    if (const auto digits = centsDigits(text); digits && exactAsNumber(text))
        return centsOfDigits(*digits);
    // Read as a number, as the lenient reader does: C locale, no grouping, 0 when it does not read.
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return centsOf(ok && std::isfinite(value) ? value : 0.0);
}

Decimal centsOf(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e12)
        return Decimal::invalid();
    const QString shortest = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const auto digits = centsDigits(shortest);
    return digits ? centsOfDigits(*digits) : Decimal::invalid();
}

QString plain(Decimal amount) { return amount.toString(); }

QString yuan(Decimal amount) {
    const QString figure = amount.toString();
    return figure.isEmpty() ? figure : u"¥" + figure;
}

QString spacedYuan(Decimal amount) {
    const QString figure = amount.toString();
    return figure.isEmpty() ? figure : u"¥ " + figure;
}

QString plain(QStringView text) { return plain(centsOf(text)); }
QString yuan(QStringView text) { return yuan(centsOf(text)); }
QString spacedYuan(QStringView text) { return spacedYuan(centsOf(text)); }

QString compact(Decimal x) {
    if (!x.isValid())
        return QString();
    if (x >= Decimal::fromInt(100000000))
        return inUnits(x, 100000000, x < Decimal::fromInt(1000000000) ? 1 : 0) + u"亿";
    if (x >= Decimal::fromInt(10000))
        return inUnits(x, 10000, x < Decimal::fromInt(100000) ? 1 : 0) + u"万";
    const bool whole = x.units() % Decimal::kScale == 0;
    return x.toFixed(whole ? 0 : 1);
}

}  // namespace MoneyText
