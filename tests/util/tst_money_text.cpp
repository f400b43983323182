/*
 * Checks how amounts become text, and how the loading and toast functions report to their
 * presenters. Amounts arrive as Decimal, as text or as double, and the rows ask for the same
 * rounding on each road: two decimals, halves away from zero, trailing zeros dropped. Only the
 * compact form and a book without decimals differ. Text that is not a number shows as 0 here,
 * while Decimal::parse refuses it. The loading and toast tests install a local recording object as
 * the global presenter and detach it before they end.
 */
#include <QRandomGenerator>
#include <QtTest/QTest>

#include <utility>

#include "common/book_info.h"
#include "data/book_amount_rules.h"
#include "util/money_text.h"
#include "util/other_utils.h"
#include "util/string_extension.h"
#include "util/toast.h"
#include "util/utils.h"
#include "widgets/kit_hooks.h"
#include "support/test_env.h"

namespace {

// Records what the loading code asks for. dismissals counts each call, not each change of visible,
// so dismissing an overlay that is already hidden can be seen.
class FakeLoading : public LoadingPresenter {
public:
    void show(const QString &status) override {
        visible = true;
        statuses << status;
    }
    void dismiss() override {
        visible = false;
        ++dismissals;
    }
    bool visible = false;
    QStringList statuses;
    int dismissals = 0;
};

}  // namespace

class TestMoneyText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The one formatter, on the exact type: every form of one amount, and the amounts whose
    // rounding a binary value or a second rounding would get wrong.
    void moneyForms_data() {
        // The compact form gives large positive amounts in units of 万 (ten thousand) or 亿 (hundred
        // million) with at most one decimal: 48210.75 is 4.821075万 and shows as 4.8万.
        QTest::addColumn<QString>("amount");  // read exactly (Decimal::parse)
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("compact");
        QTest::newRow("whole") << "55" << "55" << "55";
        QTest::newRow("one decimal") << "57.50" << "57.5" << "57.5";
        QTest::newRow("two decimals") << "48210.75" << "48210.75" << "4.8万";
        QTest::newRow("no grouping") << "1280.5" << "1280.5" << "1280.5";
        QTest::newRow("half away up") << "2.675" << "2.68" << "2.7";
        QTest::newRow("half away down") << "-2.675" << "-2.68" << "-2.7";
        // The plain form gives 0 without a sign. The compact form writes 0.0 here: it shows no
        // decimal for a whole amount such as 55, but keeps one for this amount.
        QTest::newRow("below a cent") << "-0.004" << "0" << "0.0";
        // The unit follows the amount before rounding: 99999999.995 is under a hundred million, so
        // it stays in 万 and shows as 10000万, not 1亿.
        QTest::newRow("rounds to a new digit") << "99999999.995" << "100000000" << "10000万";
        QTest::newRow("limit") << "99999999.99" << "99999999.99" << "10000万";
        QTest::newRow("negative 万 stays plain") << "-12345.6" << "-12345.6" << "-12345.6";
        // 1.45 is a true half here and becomes 1.5. As a double, 1.45 lies slightly below the half
        // and would give 1.4.
        QTest::newRow("万 rounds half away") << "14500" << "14500" << "1.5万";
        QTest::newRow("亿 whole") << "1000000000" << "1000000000" << "10亿";
    }
    void moneyForms() {
        QFETCH(QString, amount);
        QFETCH(QString, plain);
        QFETCH(QString, compact);
        const Decimal d = *Decimal::parse(amount);
        QCOMPARE(MoneyText::plain(d), plain);
        // The symbol goes before the sign, as in ¥-2.68, because both yuan forms are the plain
        // text with a prefix.
        QCOMPARE(MoneyText::yuan(d), u"¥" + plain);
        QCOMPARE(MoneyText::spacedYuan(d), u"¥ " + plain);
        QCOMPARE(MoneyText::compact(d), compact);
        // A text of the amount shows the same.
        QCOMPARE(MoneyText::yuan(amount), u"¥" + plain);
    }

    // Rounding to cents looks at the third decimal of the text only: a second rounding at the
    // sixth decimal would carry 1.0049999995 up to 1.01.
    void centsOfTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nines beyond six decimals") << "1.0049999995" << "1";
        QTest::newRow("nines within six decimals") << "1.004999" << "1";
        QTest::newRow("negative half") << "-0.005" << "-0.01";
        // An exponent is read here although Decimal::parse refuses one, so giving MoneyText::plain
        // a text is more lenient than parsing it first.
        QTest::newRow("exponent") << "1e3" << "1000";
        QTest::newRow("plus sign") << "+5" << "5";
        QTest::newRow("blanks") << " 8.10 " << "8.1";
        // Unreadable text shows as 0, and a grouping comma makes the whole text unreadable:
        // 1,280.5 gives 0, not 1 or 1280.5.
        QTest::newRow("not a number") << "abc" << "0";
        QTest::newRow("grouped") << "1,280.5" << "0";
        QTest::newRow("empty") << "" << "0";
    }
    void centsOfTexts() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(MoneyText::plain(text), shown);
    }

    void invalidAmountShowsNothing() {
        // The product 1.8e13 is above the largest Decimal of about 9.2e12. An empty text keeps a
        // failed computation apart from a real ¥0.
        const Decimal overflow = Decimal::fromInt(9'000'000'000'000LL) * Decimal::fromInt(2);
        QVERIFY(!overflow.isValid());
        QCOMPARE(MoneyText::yuan(overflow), QString());
        QCOMPARE(MoneyText::compact(overflow), QString());
    }

    // A computed real is shown from its shortest decimal text: 0.1 + 0.2 is 0.3, 1.005 is 1.01.
    void centsOfComputedReals() {
        QCOMPARE(MoneyText::plain(MoneyText::centsOf(0.1 + 0.2)), QStringLiteral("0.3"));
        QCOMPARE(MoneyText::plain(MoneyText::centsOf(1.005)), QStringLiteral("1.01"));
        // As a double the product is 61.49999999999999; rounded to cents it is 61.50, and the
        // trailing zero is dropped.
        QCOMPARE(MoneyText::plain(MoneyText::centsOf(4.1 * 15)), QStringLiteral("61.5"));
    }

    // The book decides the rounding of an amount it computes (whole yuan without decimals), never
    // the form: a cent book drops trailing zeros like every amount.
    void bookKinds_data() {
        QTest::addColumn<int>("isPenny");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cent book, cents") << 1 << "57.50" << "57.5";
        QTest::newRow("cent book, whole") << 1 << "55.00" << "55";
        QTest::newRow("cent book, half cent") << 1 << "0.125" << "0.13";
        // Without decimals a half goes away from zero: 61.5 to 62 and -2.5 to -3. The cent book
        // rounds 0.125 to 0.13 by the same rule.
        QTest::newRow("whole book rounds half away") << 0 << "61.5" << "62";
        QTest::newRow("whole book, negative") << 0 << "-2.5" << "-3";
        QTest::newRow("whole book, below half") << 0 << "2.49" << "2";
    }
    void bookKinds() {
        QFETCH(int, isPenny);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        BookInfo book;
        book.is_penny = isPenny;
        QCOMPARE(BookAmountRules::formatBookMoney(book, *Decimal::parse(amount)), shown);
    }

    void formatDouble_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Counts the decimals left after rounding and trimming, not those of the value: 12.50
        // gives 1, and 1.004 gives 0 since it shows as 1.
        QTest::addColumn<int>("fractionDigits");
        QTest::newRow("integral") << 12.0 << "12" << 0;
        QTest::newRow("trailing zero") << 12.50 << "12.5" << 1;
        QTest::newRow("1.005 half away") << 1.005 << "1.01" << 2;
        QTest::newRow("1.006") << 1.006 << "1.01" << 2;
        QTest::newRow("1.004") << 1.004 << "1" << 0;
        QTest::newRow("negative") << -3.10 << "-3.1" << 1;
        QTest::newRow("negative half away") << -2.675 << "-2.68" << 2;
        QTest::newRow("no grouping") << 1234567.8 << "1234567.8" << 1;
        QTest::newRow("rounds into the integer") << 99.995 << "100" << 0;
        QTest::newRow("rounds to a new digit") << 9.999 << "10" << 0;
        QTest::newRow("below a cent") << 0.004 << "0" << 0;
        QTest::newRow("negative below a cent") << -0.004 << "0" << 0;
        // Negative zero compares equal to 0.0, so a test for value < 0 does not catch it, yet
        // printf-style formatting would write -0.
        QTest::newRow("negative zero") << -0.0 << "0" << 0;
        QTest::newRow("binary sum") << 0.1 + 0.2 << "0.3" << 1;
        QTest::newRow("leading zero") << 0.05 << "0.05" << 2;
        // Doubles of this size, past 2^53, hold only even integers, so the literal ending in 67 is
        // stored as the one ending in 68. The value is also far above the Decimal range of about
        // 9.2e12 and still has to be printed.
        QTest::newRow("beyond the decimal type") << 12345678901234567.0 << "12345678901234568" << 0;
        QTest::newRow("tiny") << 1e-9 << "0" << 0;
    }
    void formatDouble() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(int, fractionDigits);
        // Both functions are given the same value, so the digit count cannot drift from the text
        // it describes.
        QCOMPARE(Utils::formatDouble(value), text);
        QCOMPARE(Utils::moneyFractionDigits(value), fractionDigits);
    }

    void formatCurrency_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << 1234.5 << "¥1234.5";
        QTest::newRow("negative") << -20.0 << "¥-20";
        QTest::newRow("zero") << 0.0 << "¥0";
        QTest::newRow("no grouping") << 12345678.9 << "¥12345678.9";
        QTest::newRow("rounds") << 1.005 << "¥1.01";
    }
    void formatCurrency() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Utils::formatCurrency(value), text);
    }

    void getNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("real");
        QTest::addColumn<qint64>("integer");
        // getInt takes whole numbers only and does not truncate: 12.5 gives 0, not 12, and further
        // down 1e3 gives 0 where getDouble gives 1000.
        QTest::newRow("decimal") << "12.5" << 12.5 << 0LL;
        QTest::newRow("whole") << "42" << 42.0 << 42LL;
        QTest::newRow("surrounding blanks") << "  -7 \n" << -7.0 << -7LL;
        QTest::newRow("negative decimal") << "-0.25" << -0.25 << 0LL;
        QTest::newRow("empty") << "" << 0.0 << 0LL;
        QTest::newRow("letters") << "abc" << 0.0 << 0LL;
        QTest::newRow("trailing letters") << "12abc" << 0.0 << 0LL;
        QTest::newRow("grouping") << "1,234" << 0.0 << 0LL;
        QTest::newRow("NaN") << "NaN" << 0.0 << 0LL;
        QTest::newRow("infinity") << "inf" << 0.0 << 0LL;
        QTest::newRow("overflowing exponent") << "1e400" << 0.0 << 0LL;
        QTest::newRow("exponent") << "1e3" << 1000.0 << 0LL;
        // 1e20 is above the qint64 maximum of about 9.2e18; the integer reading gives 0 instead of
        // clamping or wrapping.
        QTest::newRow("integer too large") << "99999999999999999999" << 1e20 << 0LL;
    }
    void getNumbers() {
        QFETCH(QString, text);
        QFETCH(double, real);
        QFETCH(qint64, integer);
        QCOMPARE(Utils::getDouble(text), real);
        QCOMPARE(Utils::getInt(text), integer);
    }

    void stringForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("spacedCurrency");
        QTest::newRow("trailing zero") << "1234.50" << "1234.5" << "¥1234.5" << "¥ 1234.5";
        QTest::newRow("not a number") << "abc" << "0" << "¥0" << "¥ 0";
        QTest::newRow("empty") << "" << "0" << "¥0" << "¥ 0";
        QTest::newRow("negative") << "-20.00" << "-20" << "¥-20" << "¥ -20";
        QTest::newRow("half away") << "1.005" << "1.01" << "¥1.01" << "¥ 1.01";
        QTest::newRow("blanks") << " 8 " << "8" << "¥8" << "¥ 8";
    }
    void stringForms() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(QString, currency);
        QFETCH(QString, spacedCurrency);
        QCOMPARE(StringExtension::formatDouble(text), plain);
        QCOMPARE(StringExtension::formatCurrency(text), currency);
        QCOMPARE(StringExtension::toCurrency(text), spacedCurrency);
    }

    // Plain decimal texts are formatted digit by digit; the result must be the one the reading
    // as a number gives, for the texts that take that road and for those that do not.
    void textFormsMatchTheNumberReading_data() {
        QTest::addColumn<QString>("text");
        // The fixed texts mix plain decimals near a rounding edge with other forms, such as
        // exponents, blanks and full-width digits. The full-width row is why the texts are read
        // with fromUtf8; Latin-1 would garble it.
        for (const char *t : {"0", "-0", "-0.004", "0.005", "-0.005", "1.005", "2.675", "-2.675", "99.995", "9.999",
                              "0.000001", "1.0049999995", "1.00499999", "12345678901.123", "123456789012345",
                              "1234567890123456", "9200000000000", "9300000000000.5", "999999999999.995",
                              "12345678.125", "007.5", "00", "-", "", ".5", "5.", "+5", " 8 ", "1e3", "1E-2", "inf",
                              "nan", "1,000", "0x10", "１２", "12.3.4", "--1", "1 000", "12.50", "-20.00",
                              "0.30000000000000004", "4.1", "61.5", "100.000000", "-0.5", "-0.05", "0.5", "0.05",
                              "999999999999.99", "-999999999999.9", "1.5x", "3.-5", "12.", "-12.10"})
            QTest::newRow(t) << QString::fromUtf8(t);
        // Random plain decimals of every length around the limits of the exact road.
        QRandomGenerator rng(20240506);
        for (int i = 0; i < 400; ++i) {
            QString t = rng.bounded(4) == 0 ? QStringLiteral("-") : QString();
            const int whole = 1 + int(rng.bounded(16));
            for (int k = 0; k < whole; ++k) t += QChar(u'0' + (k == 0 && whole > 1 ? 1 + rng.bounded(9) : rng.bounded(10)));
            const int frac = int(rng.bounded(9));
            if (frac > 0) t += u'.';
            for (int k = 0; k < frac; ++k) t += QChar(u'0' + rng.bounded(10));
            // The index keeps row names apart when two random texts happen to be equal.
            QTest::newRow(qPrintable(QStringLiteral("random %1 %2").arg(i).arg(t))) << t;
        }
        // Short amounts as stored sales hold them, with zeros where they change the form.
        for (int i = 0; i < 200; ++i) {
            QString t = rng.bounded(4) == 0 ? QStringLiteral("-") : QString();
            const int whole = 1 + int(rng.bounded(4));
            // In one case of three the first digit is drawn from 0 to 9, so texts with leading
            // zeros can occur.
            for (int k = 0; k < whole; ++k) t += QChar(u'0' + (k == 0 && rng.bounded(3) ? 1 + rng.bounded(9) : rng.bounded(10)));
            const int frac = int(rng.bounded(4));
            if (frac > 0) t += u'.';
            // At least one decimal in three is 0, which makes trailing zeros common; a third
            // decimal makes a text need rounding.
            for (int k = 0; k < frac; ++k) t += QChar(u'0' + (rng.bounded(3) ? rng.bounded(10) : 0));
            QTest::newRow(qPrintable(QStringLiteral("short %1 %2").arg(i).arg(t))) << t;
        }
    }
    void textFormsMatchTheNumberReading() {
        QFETCH(QString, text);
        // The road from text to double and back to text is the reference for the direct one.
        const QString byNumber = Utils::formatDouble(Utils::getDouble(text));
        QCOMPARE(StringExtension::formatDouble(text), byNumber);
        QCOMPARE(StringExtension::formatCurrency(text), QStringLiteral("¥") + byNumber);
        // Told without formatting (the table's width pass relies on it): never wrongly, and
        // for every amount of up to twelve whole figures.
        const bool itself = StringExtension::formatDouble(text) == text;
        // A yes from formatsAsItself has to be right: 12.50 must get a no, since it shows as 12.5.
        // A needless no is tolerated only for texts with more than twelve whole figures, which the
        // next line leaves out.
        if (StringExtension::formatsAsItself(text)) QVERIFY(itself);
        if (itself && text.section(u'.', 0, 0).remove(u'-').size() <= 12) QVERIFY(StringExtension::formatsAsItself(text));
    }

    void isEmptyOrZero_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("result");
        // The match is on the text, not the value: empty, 0, 0.0 and 0.00 pass, while 0.000, 00
        // and -0 do not, though they are zero as numbers.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("0.0") << "0.0" << true;
        QTest::newRow("0.00") << "0.00" << true;
        QTest::newRow("0.000") << "0.000" << false;
        QTest::newRow("blank zero") << " 0" << false;
        QTest::newRow("negative zero") << "-0" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("blank") << " " << false;
        for (const char *t : {"0.", "00", "000", "0.01", "00.0", "0.0 ", "1.00", "0,00"})
            QTest::newRow(t) << QString::fromLatin1(t) << false;
    }
    void isEmptyOrZero() {
        QFETCH(QString, text);
        QFETCH(bool, result);
        QCOMPARE(StringExtension::isEmptyOrZero(text), result);
    }

    void loadingCounterNests() {
        FakeLoading overlay;
        // The presenter and the counter are global to other_utils. The slot relies on a counter of
        // 0 at the start and has to leave it so.
        other_utils::setLoadingPresenter(&overlay);
        QCOMPARE(other_utils::loadingCount(), 0);

        other_utils::showLoading();
        other_utils::showLoading(QStringLiteral("保存中"));
        // A second show while the overlay is up passes on its own status, and a show without a
        // text uses the default one.
        QCOMPARE(overlay.statuses, QStringList({"加载中，请稍候...", "保存中"}));
        // Two shows are open, so the first hide only lowers the counter from 2 to 1; the second
        // reaches 0 and dismisses.
        other_utils::hideLoading();
        QVERIFY(overlay.visible);
        QCOMPARE(overlay.dismissals, 0);
        other_utils::hideLoading();
        QVERIFY(!overlay.visible);
        QCOMPARE(overlay.dismissals, 1);

        // An extra hide dismisses again but never takes the counter below 0, so the next show
        // still needs only one hide.
        other_utils::hideLoading();
        QCOMPARE(overlay.dismissals, 2);
        QCOMPARE(other_utils::loadingCount(), 0);
        other_utils::showLoading();
        QVERIFY(overlay.visible);
        other_utils::hideLoading();
        QVERIFY(!overlay.visible);

        // Detaches the overlay before it goes out of scope; a later show would otherwise call
        // through a dangling pointer.
        other_utils::setLoadingPresenter(nullptr);
        other_utils::showLoading();  // no presenter: counted, nothing shown, no crash
        QCOMPARE(other_utils::loadingCount(), 1);
        other_utils::hideLoading();
        QCOMPARE(other_utils::loadingCount(), 0);
    }

    // Every toast path ends in the one presenter, each with its own rule for blank texts.
    void toastBlankRules_data() {
        // The overlay path drops only the empty text, while Toast::show and KitHooks::showToast
        // drop blank ones too. A padded text passes with its blanks in place, so they are looked
        // at but not trimmed away.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("viaToast");
        QTest::addColumn<bool>("viaOverlay");
        QTest::addColumn<bool>("viaKit");
        QTest::newRow("text") << "保存成功" << true << true << true;
        QTest::newRow("three blanks") << "   " << false << true << false;
        QTest::newRow("empty") << "" << false << false << false;
        QTest::newRow("null") << QString() << false << false << false;
        QTest::newRow("padded text") << " 好 " << true << true << true;
    }
    void toastBlankRules() {
        QFETCH(QString, text);
        QFETCH(bool, viaToast);
        QFETCH(bool, viaOverlay);
        QFETCH(bool, viaKit);
        RecordingToast toast;
        Toast::setPresenter(&toast);
        Toast::show(text);
        // Takes the recorded texts and empties the list, so each path is judged on its own toasts.
        const QStringList fromToast = std::exchange(toast.shown, {});
        other_utils::showToast(text);
        const QStringList fromOverlay = std::exchange(toast.shown, {});
        KitHooks::showToast(text);
        const QStringList fromKit = std::exchange(toast.shown, {});
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the pointer to a local object in place.
        Toast::setPresenter(nullptr);
        QCOMPARE(fromToast, viaToast ? QStringList{text} : QStringList{});
        QCOMPARE(fromOverlay, viaOverlay ? QStringList{text} : QStringList{});
        QCOMPARE(fromKit, viaKit ? QStringList{text} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestMoneyText)
#include "tst_money_text.moc"
