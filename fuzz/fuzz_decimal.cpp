// The money reader: any text parses or is refused, a parsed value prints back to itself, and
// arithmetic on parsed values never overflows silently.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "common/decimal.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Two operands split at the first NUL; each is read as UTF-8 like typed text.
    const char *chars = reinterpret_cast<const char *>(data);
    size_t cut = 0;
    while (cut < size && chars[cut] != '\0')
        ++cut;
    const QString left = QString::fromUtf8(chars, qsizetype(cut));
    const QString right = cut < size ? QString::fromUtf8(chars + cut + 1, qsizetype(size - cut - 1))
                                     : QString();

    const auto a = Decimal::parse(left);
    if (a) {
        FUZZ_CHECK(a->isValid());
        FUZZ_CHECK(Decimal::parse(a->toFixed(6)) == *a);
        const QString shown = a->toString();
        if (!shown.isEmpty())
            FUZZ_CHECK(Decimal::parse(shown) == a->rounded(2));
        (void)a->toDouble();
        (void)Decimal::fromDouble(a->toDouble());
    }
    for (bool allowDecimals : {true, false}) {
        if (const auto money = Decimal::parseMoney(left, allowDecimals)) {
            FUZZ_CHECK(money->withinMoneyLimit());
            FUZZ_CHECK(money->rounded(allowDecimals ? 2 : 0) == *money);
        }
    }
    const auto b = Decimal::parse(right);
    if (a && b) {
        const Decimal results[] = {*a + *b, *a - *b, *a * *b, *a / *b, -*a, a->abs()};
        for (const Decimal &r : results) {
            if (r.isValid())
                FUZZ_CHECK(Decimal::parse(r.toFixed(6)) == r);
        }
        if (b->isZero())
            FUZZ_CHECK(!(*a / *b).isValid());
    }
    return 0;
}
