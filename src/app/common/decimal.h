#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// Exact decimal for money: a 64-bit count of millionths, so the product of two cent amounts is
// still exact. Multiply and divide go through 128-bit intermediates. A result that does not fit
// (or a division by zero) is an invalid value, never a wrapped one, and invalid stays invalid
// through further arithmetic.
class Decimal {
public:
    static constexpr int kFractionDigits = 6;
    static constexpr qint64 kScale = 1'000'000;

    constexpr Decimal() = default;  // 0

    static constexpr Decimal fromUnits(qint64 units) { return Decimal(units, true); }
    static Decimal fromInt(qint64 whole);
    static constexpr Decimal invalid() { return Decimal(0, false); }
    // Largest storable amount (absolute value) of a money field: 99999999.99.
    static constexpr Decimal moneyLimit() { return fromUnits(99'999'999'990'000LL); }

    // Strict reading of a plain decimal text: optional surrounding white space, an optional sign,
    // ASCII digits with at most one ".", at least one digit ("12", "-0.5", ".5", "12." pass;
    // "1e3", "NaN", "inf", "", "-", ".", "1,000" do not). Digits beyond the sixth decimal are
    // rounded half away from zero. Nothing when the text is not such a number or does not fit.
    static std::optional<Decimal> parse(QStringView text);

    // An amount as entered and stored: parse, round (to cents, or to whole yuan when the book has
    // no decimals), and accept only a rounded value within moneyLimit().
    static std::optional<Decimal> parseMoney(QStringView text, bool allowDecimals);

    // For display-only values: the shortest decimal text that reads back as `d`, so 1.005 gives
    // exactly 1.005. Invalid for NaN, infinities and values that do not fit.
    static Decimal fromDouble(double d);

    constexpr bool isValid() const { return m_valid; }
    constexpr qint64 units() const { return m_units; }
    constexpr bool isZero() const { return m_valid && m_units == 0; }
    constexpr bool isNegative() const { return m_valid && m_units < 0; }

    // Half away from zero to `places` decimals (0..6).
    Decimal rounded(int places) const;
    Decimal roundMoney(bool allowDecimals) const { return rounded(allowDecimals ? 2 : 0); }
    bool withinMoneyLimit() const;  // |value| <= 99999999.99
    Decimal abs() const;

    double toDouble() const;  // NaN when invalid

    // Rounded to two decimals with trailing zeros and point dropped ("61.5", "12", "-3.1"): the
    // form amounts are shown and sent in. Empty when invalid.
    QString toString() const;
    // Rounded to exactly `places` decimals (0..6), e.g. "61.50". Empty when invalid.
    QString toFixed(int places = 2) const;

    Decimal operator-() const;
    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator*(Decimal a, Decimal b);
    friend Decimal operator/(Decimal a, Decimal b);  // rounded half away from zero at 6 decimals
    Decimal &operator+=(Decimal b) { return *this = *this + b; }
    Decimal &operator-=(Decimal b) { return *this = *this - b; }
    Decimal &operator*=(Decimal b) { return *this = *this * b; }
    Decimal &operator/=(Decimal b) { return *this = *this / b; }

    // Invalid values compare unequal and unordered to everything, themselves included.
    friend constexpr bool operator==(Decimal a, Decimal b) {
        return a.m_valid && b.m_valid && a.m_units == b.m_units;
    }
    friend constexpr std::partial_ordering operator<=>(Decimal a, Decimal b) {
        if (!a.m_valid || !b.m_valid)
            return std::partial_ordering::unordered;
        return a.m_units <=> b.m_units;
    }

private:
    constexpr Decimal(qint64 units, bool valid) : m_units(units), m_valid(valid) {}

    qint64 m_units = 0;
    bool m_valid = true;
};
