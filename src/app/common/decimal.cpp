/*
 * Does decimal arithmetic on whole numbers: m_units counts fractions of which kScale make one.
 * Sums, products and quotients are worked out in 128 bits and narrowed to qint64 only after fits()
 * has agreed. Overflow, division by zero or an invalid operand gives an invalid Decimal, which
 * stays invalid through later arithmetic, while the text parsers return nullopt instead. Rounding
 * is half away from zero.
 */
#include "common/decimal.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using int128 = __int128;

constexpr qint64 kPow10[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};

bool fits(int128 v) {
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

// num / den rounded half away from zero; den != 0.
int128 divRound(int128 num, int128 den) {
    int128 q = num / den;
    int128 r = num % den;
    if (r < 0)
        r = -r;
    const int128 d = den < 0 ? -den : den;
    // The sign comes from the operands because q itself may be 0: 5/2 goes from 2 to 3, -5/2 from
    // -2 to -3, and -1/2 from 0 to -1.
    if (2 * r >= d)
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return q;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

Decimal Decimal::fromInt(qint64 whole) {
    const int128 u = int128(whole) * kScale;
    return fits(u) ? fromUnits(qint64(u)) : invalid();
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int128 units = 0;
    int digits = 0;
    // Integer part; the bound keeps the 128-bit value far from overflow.
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        units = units * 10 + (text[i].unicode() - u'0');
        if (units > std::numeric_limits<qint64>::max())
            return std::nullopt;
        ++digits;
    }
    units *= kScale;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        int place = 0;
        bool roundUp = false;
        // Digits beyond kFractionDigits are still read, but only the first of them decides the
        // rounding; a 5 there already means at least half.
        for (; i < text.size() && isAsciiDigit(text[i]); ++i, ++digits, ++place) {
            const int d = text[i].unicode() - u'0';
            if (place < kFractionDigits)
                units += int128(d) * kPow10[kFractionDigits - 1 - place];
            else if (place == kFractionDigits)
                roundUp = d >= 5;
        }
        // Rounds the magnitude, since the sign is applied later; negative numbers therefore also
        // move away from zero.
        if (roundUp)
            units += 1;
    }
    // One digit on either side of the point is enough, so "5." and ".5" pass. A lone sign or
    // point, "1,000" and "1e3" are refused.
    if (i != text.size() || digits == 0)
        return std::nullopt;
    if (negative)
        units = -units;
    if (!fits(units))
        return std::nullopt;
    return fromUnits(qint64(units));
}

std::optional<Decimal> Decimal::parseMoney(QStringView text, bool allowDecimals) {
    const auto value = parse(text);
    if (!value)
        return std::nullopt;
    // The limit is applied to the rounded amount, not to the text as typed.
    const Decimal r = value->roundMoney(allowDecimals);
    if (!r.withinMoneyLimit())
        return std::nullopt;
    return r;
}

Decimal Decimal::fromDouble(double d) {
    // Bound before printing: a huge double would give hundreds of digits only to be refused.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e12)
        return invalid();
    // The shortest text that reads back as the same double is parsed, so 0.1 becomes exactly 0.1
    // and not its long binary expansion.
    const auto value = parse(QString::number(d, 'f', QLocale::FloatingPointShortest));
    return value ? *value : invalid();
}

Decimal Decimal::rounded(int places) const {
    if (!m_valid)
        return invalid();
    if (places >= kFractionDigits)
        return *this;
    // A step is the number of units in the last kept place. With a step of 100, 1250 units round
    // to 13 steps, giving 1300. Negative `places` counts as 0.
    const qint64 step = kPow10[kFractionDigits - qMax(places, 0)];
    const int128 r = divRound(m_units, step) * step;
    // Rounding away from zero near the end of the range can leave it.
    return fits(r) ? fromUnits(qint64(r)) : invalid();
}

bool Decimal::withinMoneyLimit() const {
    return m_valid && m_units <= moneyLimit().m_units && m_units >= -moneyLimit().m_units;
}

// The lowest qint64 gives an invalid result, because operator- refuses it.
Decimal Decimal::abs() const { return m_units < 0 ? -*this : *this; }

double Decimal::toDouble() const {
    if (!m_valid)
        return std::numeric_limits<double>::quiet_NaN();
    // Through the text so the result is the double nearest to the decimal value.
    return toFixed(kFractionDigits).toDouble();
}

QString Decimal::toFixed(int places) const {
    if (!m_valid)
        return QString();
    places = qBound(0, places, kFractionDigits);
    const Decimal r = rounded(places);
    if (!r.m_valid)
        return QString();
    // Work on the magnitude in 128 bits: the minimum qint64 has no positive counterpart.
    int128 mag = r.m_units;
    const bool negative = mag < 0;
    if (negative)
        mag = -mag;
    const qint64 whole = qint64(mag / kScale);
    // After rounding, the digits divided away here are zeros, so nothing is lost. Padding below
    // restores leading zeros: a fraction of 5 at two places prints as "05".
    const qint64 frac = qint64(mag % kScale) / kPow10[kFractionDigits - places];
    QString out;
    if (negative && mag != 0)
        out += u'-';
    out += QString::number(whole);
    if (places > 0)
        out += u'.' + QString::number(frac).rightJustified(places, u'0');
    return out;
}

// Prints at most two decimals and drops trailing zeros: 12.50 gives "12.5", 12.05 gives "12.05"
// and 12.00 gives "12". An invalid value gives an empty text.
QString Decimal::toString() const {
    const Decimal r = rounded(2);
    if (!r.m_valid)
        return QString();
    // Written backwards into a small buffer: long tables format thousands of these.
    const quint64 mag = r.m_units < 0 ? 0 - quint64(r.m_units) : quint64(r.m_units);
    // Exact, since the value is already rounded to two places. The unsigned subtraction above
    // yields the right magnitude even for the lowest qint64.
    quint64 cents = mag / quint64(kPow10[kFractionDigits - 2]);
    char16_t buf[32];
    int at = 32;
    const int frac = int(cents % 100);
    if (frac != 0) {
        if (frac % 10 != 0)
            buf[--at] = char16_t(u'0' + frac % 10);
        buf[--at] = char16_t(u'0' + frac / 10);
        buf[--at] = u'.';
    }
    quint64 whole = cents / 100;
    // Runs at least once, so a zero whole part still prints its "0".
    do {
        buf[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (r.m_units < 0 && cents != 0)
        buf[--at] = u'-';
    // QString copies the characters, so the local buffer may go.
    return QString(reinterpret_cast<const QChar *>(buf + at), 32 - at);
}

Decimal Decimal::operator-() const {
    if (!m_valid || m_units == std::numeric_limits<qint64>::min())
        return invalid();
    return fromUnits(-m_units);
}

Decimal operator+(Decimal a, Decimal b) {
    if (!a.m_valid || !b.m_valid)
        return Decimal::invalid();
    // Added in 128 bits so that an overflow is seen by fits() and cannot wrap.
    const int128 r = int128(a.m_units) + b.m_units;
    return fits(r) ? Decimal::fromUnits(qint64(r)) : Decimal::invalid();
}

Decimal operator-(Decimal a, Decimal b) {
    if (!a.m_valid || !b.m_valid)
        return Decimal::invalid();
    const int128 r = int128(a.m_units) - b.m_units;
    return fits(r) ? Decimal::fromUnits(qint64(r)) : Decimal::invalid();
}

// Each operand carries the scale, so the raw product carries it twice and one factor is divided
// out. At a scale of 100, 1.5 * 2 is 150 * 200 / 100 = 300, which is 3.
Decimal operator*(Decimal a, Decimal b) {
    if (!a.m_valid || !b.m_valid)
        return Decimal::invalid();
    // |a|,|b| < 2^63, so the product fits in 127 bits.
    const int128 r = divRound(int128(a.m_units) * b.m_units, Decimal::kScale);
    return fits(r) ? Decimal::fromUnits(qint64(r)) : Decimal::invalid();
}

Decimal operator/(Decimal a, Decimal b) {
    if (!a.m_valid || !b.m_valid || b.m_units == 0)
        return Decimal::invalid();
    // The dividend is scaled up first so the quotient keeps its fraction. At a scale of 100, 1 / 8
    // is 10000 / 800 = 12.5, rounded to 13, which is 0.13.
    const int128 r = divRound(int128(a.m_units) * Decimal::kScale, b.m_units);
    return fits(r) ? Decimal::fromUnits(qint64(r)) : Decimal::invalid();
}
