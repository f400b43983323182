/*
 * Reads numbers from text, prints amounts and copies a phone number to the clipboard. Printing
 * takes two routes: a value that MoneyText can turn into valid cents is printed from that decimal,
 * and a finite one beyond it is rounded on its decimal digits by roundPlainText. formatCurrency
 * and moneyFractionDigits both build on formatDouble, so the decimals shown and the decimals
 * counted agree.
 */
#include "util/utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>

#include "util/money_text.h"
#include "util/toast.h"

namespace Utils {
namespace {

// Rounds a plain decimal text ("-123.4567") half away from zero to two decimals and prints it in
// the "0.##" form, digit by digit: for reals beyond the decimal type, which no amount reaches.
QString roundPlainText(const QString &plain) {
    QString s = plain;
    const bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    const qsizetype point = s.indexOf(u'.');
    QString whole = point < 0 ? s : s.left(point);
    QString frac = point < 0 ? QString() : s.mid(point + 1);
    // The third decimal alone decides: "2.345" rounds up, "2.3449" does not. With the sign already
    // cut off, rounding up means away from zero.
    const bool roundUp = frac.size() > 2 && frac.at(2) >= u'5';
    frac = frac.left(2).leftJustified(2, u'0');
    QString digits = whole + frac;
    if (roundUp) {
        // The carry runs leftwards over the joined digits. For "9.999" they are "999": each 9
        // turns to 0, i ends at -1, and the prepended 1 makes "1000", printed as "10".
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    whole = digits.left(digits.size() - 2);
    frac = digits.right(2);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (frac.endsWith(u'0'))
        frac.chop(1);
    QString out = frac.isEmpty() ? whole : whole + u'.' + frac;
    // Keeps "-0.001", which rounds to nothing, from printing as "-0".
    if (negative && out != u"0")
        out.prepend(u'-');
    return out;
}

}  // namespace

double getDouble(const QString &text) {
    // "1,234" is not a number here: a grouped text read as 1234 would be a silent guess.
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double d = locale.toDouble(QStringView(text).trimmed(), &ok);
    // A text that reads as infinity or NaN also ends as 0 here.
    return ok && std::isfinite(d) ? d : 0.0;
}

qint64 getInt(const QString &text) {
    bool ok = false;
    const qint64 v = QStringView(text).trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

QString formatDouble(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const Decimal cents = MoneyText::centsOf(value);
    if (cents.isValid())
        return MoneyText::plain(cents);
    // The 'f' format writes no exponent, so roundPlainText meets only digits, a sign and a point.
    return roundPlainText(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

int moneyFractionDigits(double value) {
    const QString s = formatDouble(value);
    const qsizetype point = s.indexOf(u'.');
    return point < 0 ? 0 : int(s.size() - point - 1);
}

QString formatCurrency(double value) { return u"¥" + formatDouble(value); }

void launchTelURL(const QString &phone) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(phone);
    Toast::show(QStringLiteral("号码已复制"));
}

}  // namespace Utils
