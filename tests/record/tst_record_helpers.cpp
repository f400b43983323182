/*
 * Checks the layout rules, texts and arithmetic behind the sale entry page by calling static
 * helpers and small value types, mostly without showing a window. Most tests come in pairs: a
 * `_data` slot fills a table whose rows sit on both sides of a threshold, and the slot of the same
 * name fetches one row and compares. Storage is closed and reopened around each test function and
 * data row, so a setting stored by one cannot reach the next. The theme is shared state outside
 * that cycle, so the contrast test puts it back itself. Sale items for the text and amount tests
 * come from one small builder that takes field names and strings.
 */
#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include "common/mo_storage.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_calculator.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_guide_dialog.h"
#include "home/page/add_sale/add_sale_page.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "provider/theme_provider.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_theme.h"
#include "support/test_env.h"
#include "util/string_extension.h"

namespace AL = AddSaleAdaptiveLayout;

namespace {
// Builds an item from name and value pairs; a field that isn't listed keeps the default of
// AddSaleItem, which several rows below rely on. The two flags, weight_unit and by_count, go
// through toLongLong(), so text that isn't a number would become 0. A misspelt name stops the
// whole run through qFatal instead of quietly testing an item that lacks the field.
AddSaleItem line(std::initializer_list<std::pair<const char *, QString>> fields) {
    AddSaleItem item;
    for (const auto &[key, value] : fields) {
        const QString k = QString::fromLatin1(key);
        if (k == "goods_name") item.goods_name = value;
        else if (k == "count") item.count = value;
        else if (k == "weight") item.weight = value;
        else if (k == "unit") item.unit = value;
        else if (k == "unit_name") item.unit_name = value;
        else if (k == "total_amount") item.total_amount = value;
        else if (k == "should_amount") item.should_amount = value;
        else if (k == "real_amount") item.real_amount = value;
        else if (k == "debt") item.debt = value;
        else if (k == "weight_unit") item.weight_unit = value.toLongLong();
        else if (k == "by_count") item.is_calculate_by_count = value.toLongLong();
        else if (k == "add_amount_1") item.add_amount_1 = value;
        else if (k == "add_name_1") item.add_name_1 = value;
        else if (k == "sub_amount_2") item.sub_amount_2 = value;
        else if (k == "note") item.note = value;
        else qFatal("unknown field");
    }
    return item;
}
// Unusable sizes for the overlay rules. NaN compares false with everything, so a plain min or max
// can let it through; it has to be tested apart from infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// Width rules, metrics, texts and arithmetic of the record tab's parts.
class TestRecordHelpers : public QObject {
    Q_OBJECT
    std::optional<TestStore> m_store;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Storage is closed first in
    // case it is still open, then a new TestStore replaces the old one, and only then is storage
    // opened, so that it opens with the new store in place.
    void init() {
        MoStorage::closeForTesting();
        m_store.emplace();
        MoStorage::init();
    }
    // Runs after a failed test too. Storage is closed while the store still exists; the other
    // order would destroy the store under open storage.
    void cleanup() {
        MoStorage::closeForTesting();
        m_store.reset();
    }

    // The rules change at 720 and at 1180, so rows stand on the last width before a step and on
    // the first one after it. The base text scale doesn't simply grow with the width: it is 1.12
    // at 719 but 1.1 at 720.
    void widthRules_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("font");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<QMargins>("padding");
        QTest::addColumn<double>("contentMax");
        QTest::addColumn<double>("bottomPad");
        QTest::addColumn<bool>("tighten");
        // Below 720 the content has no cap of its own, so the expected maximum is the width
        // itself: 375 gives 375 and 719 gives 719.
        QTest::newRow("375 phone") << 375.0 << 1.0 << 1.05 << QMargins(6, 6, 6, 6) << 375.0 << 8.0 << true;
        QTest::newRow("375 large font") << 375.0 << 1.24 << 1.05 * 1.24 << QMargins(6, 6, 6, 6) << 375.0 << 8.0 << true;
        QTest::newRow("719") << 719.0 << 1.0 << 1.12 << QMargins(6, 6, 6, 6) << 719.0 << 8.0 << true;
        QTest::newRow("720") << 720.0 << 1.0 << 1.1 << QMargins(18, 16, 18, 18) << 1100.0 << 20.0 << false;
        QTest::newRow("1179") << 1179.0 << 1.0 << 1.1 << QMargins(18, 16, 18, 18) << 1100.0 << 20.0 << false;
        QTest::newRow("1180") << 1180.0 << 1.0 << 1.18 << QMargins(24, 18, 24, 24) << 1200.0 << 20.0 << false;
        // The text scale is base times font, with a ceiling: 1.18 × 1.24 would be 1.4632, and 1.4
        // is expected. The phone row at 1.05 × 1.24 = 1.302 stays below the ceiling.
        QTest::newRow("1920 capped") << 1920.0 << 1.24 << 1.4 << QMargins(24, 18, 24, 24) << 1200.0 << 20.0 << false;
    }
    void widthRules() {
        QFETCH(double, w);
        QFETCH(double, font);
        QFETCH(double, textScale);
        // The scale is a product of doubles, so it is compared with a tolerance. The values below
        // come straight from a table or from the width and must match exactly.
        QCOMPARE_LE(std::abs(AL::pageTextScale(w, font) - textScale), 1e-9);
        QFETCH(QMargins, padding);
        QFETCH(double, contentMax);
        QFETCH(double, bottomPad);
        QFETCH(bool, tighten);
        QCOMPARE(AL::pagePadding(w), padding);
        QCOMPARE(AL::contentMaxWidth(w), contentMax);
        QCOMPARE(AL::scrollContentBottomPadding(w), bottomPad);
        QCOMPARE(AL::tightenPhoneText(w), tighten);
    }

    // With the keyboard shown the inset rises from 226 to 256 at 420. From 1180 on it falls back
    // to 20, the same as with no keyboard, which fits the width at which the keyboard may move to
    // the side. The 419.5 row shows that the width isn't rounded before it is compared.
    void insetsAndBounds_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("inset");
        QTest::newRow("400 shown") << true << 400.0 << 226.0;
        QTest::newRow("419.5 shown") << true << 419.5 << 226.0;
        QTest::newRow("420 shown") << true << 420.0 << 256.0;
        QTest::newRow("1179 shown") << true << 1179.0 << 256.0;
        QTest::newRow("1180 shown") << true << 1180.0 << 20.0;
        QTest::newRow("400 hidden") << false << 400.0 << 20.0;
    }
    void insetsAndBounds() {
        QFETCH(bool, keyboard);
        QFETCH(double, w);
        QFETCH(double, inset);
        QCOMPARE(AL::scrollBottomInset(keyboard, w), inset);
    }

    // overlayPanelConstraints takes the height first and the width second but returns a QSizeF of
    // width by height, so (300, 500) comes back as 500 × 300. Mixing up the two would still
    // compile.
    void overlayBounds() {
        QCOMPARE(AL::overlayPanelConstraints(300, 500), QSizeF(500, 300));
        // The lower bounds differ: an unusable width becomes 0, an unusable height becomes 1.
        // Infinity is treated like NaN and not as "no limit".
        QCOMPARE(AL::overlayPanelConstraints(kNaN, -5), QSizeF(0, 1));
        QCOMPARE(AL::overlayPanelConstraints(kInf, kInf), QSizeF(0, 1));
        // The height limit leaves 34 free: 600 - 34 = 566. For 20 the difference would be
        // negative, so the floor of 1 applies, as it does for NaN.
        QCOMPARE(AL::overlayPanelMaxHeight(600), 566.0);
        QCOMPARE(AL::overlayPanelMaxHeight(20), 1.0);
        QCOMPARE(AL::overlayPanelMaxHeight(kNaN), 1.0);
        QVERIFY(!AddSaleOverlaySheet::footerPinned(184));
        QVERIFY(AddSaleOverlaySheet::footerPinned(185));
        // On the wide window the panel is 560 wide and leaves 32 of the height: 600 - 32 = 568. On
        // the phone it follows the window, 400 - 28 = 372 wide and 700 - 34 = 666 high, and is
        // placed at the top.
        const auto desk = AddSaleOverlayStage::placementFor(QSize(800, 600));
        QCOMPARE(desk.panelWidth, 560.0);
        QCOMPARE(desk.panelMaxHeight, 568.0);
        QVERIFY(!desk.top);
        const auto phone = AddSaleOverlayStage::placementFor(QSize(400, 700));
        QCOMPARE(phone.panelWidth, 372.0);
        QCOMPARE(phone.panelMaxHeight, 666.0);
        QVERIFY(phone.top);
        // In a very low window the margin is given up: the limit is the full 150, not 150 - 32 =
        // 118.
        QCOMPARE(AddSaleOverlayStage::placementFor(QSize(800, 150)).panelMaxHeight, 150.0);
    }

    // The keyboard goes beside the form only when three things hold together: it is visible, the
    // side panel is allowed and the width is at least 1180. The rows take these away one at a
    // time. Under the form it spans the window up to 900, so 700 stays 700 while 1179 is capped.
    void keyboardViewport_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("allowSide");
        QTest::addColumn<bool>("side");
        QTest::addColumn<int>("keyboardWidth");
        QTest::newRow("1180 side") << 1180 << true << true << true << 440;
        QTest::newRow("1179 under, capped") << 1179 << true << true << false << 900;
        QTest::newRow("1180 side not allowed") << 1180 << true << false << false << 900;
        QTest::newRow("700 under, uncapped") << 700 << true << true << false << 700;
        QTest::newRow("1400 hidden") << 1400 << false << true << false << 0;
    }
    void keyboardViewport() {
        QFETCH(int, w);
        QFETCH(bool, visible);
        QFETCH(bool, allowSide);
        QFETCH(bool, side);
        QFETCH(int, keyboardWidth);
        // The 600 in the last argument shows up in none of the expected widths: the keyboard gets
        // 440, 900, the window width or 0.
        const auto g = AddSaleKeyboardViewport::compute(QSize(w, 800), {.keyboardVisible = visible, .allowSidePanel = allowSide},
                                                        QSize(600, 260));
        QCOMPARE(g.side, side);
        QCOMPARE(g.keyboard.width(), keyboardWidth);
        // Beside the form, the keyboard's 440 and a gap of 14 come off the width, so 1180 leaves
        // 726. Otherwise the main area keeps the full width, even where the keyboard below it is
        // capped at 900.
        if (side)
            QCOMPARE(g.main.width(), w - 14 - 440);
        else
            QCOMPARE(g.main.width(), w);
    }

    // From 720 on there are two columns with a gap of 12: (720 - 12) / 2 = 354, and the second
    // starts at 354 + 12 = 366. Rows are 10 apart, so the third field begins at 40 + 10 = 50.
    void fieldGridAndBody() {
        const auto two = AddSaleFieldGrid::slotRects(720, {40, 40, 40});
        QCOMPARE(two[0], QRect(0, 0, 354, 40));
        QCOMPARE(two[1], QRect(366, 0, 354, 40));
        QCOMPARE(two[2], QRect(0, 50, 354, 40));
        // One pixel less gives a single column, and the row gap shrinks to 4: 40 + 4 = 44.
        const auto one = AddSaleFieldGrid::slotRects(719, {40, 40});
        QCOMPARE(one[1], QRect(0, 44, 719, 40));
        // With no limit given, 1200 applies and the rest is split evenly: (1500 - 1200) / 2 = 150
        // on the left. kUnlimited is a value of its own, distinct from giving nothing.
        QCOMPARE(AddSaleAdaptiveBody::contentRect(QSize(1500, 600), std::nullopt), QRect(150, 0, 1200, 600));
        QCOMPARE(AddSaleAdaptiveBody::contentRect(QSize(1500, 600), AddSaleAdaptiveBody::kUnlimited),
                 QRect(0, 0, 1500, 600));
        // A limit of 300 has no effect in a body 700 wide; the content still fills it.
        QCOMPARE(AddSaleAdaptiveBody::contentRect(QSize(700, 600), 300.0), QRect(0, 0, 700, 600));
    }

    // Compact starts below 360 and lowers the base row height from 42 to 38. The scale multiplies
    // that base but is held between 1 and 1.35: 1.2 gives 50.4, 2 gives 56.7 (51.3 when compact)
    // and 0.8 leaves 42. Font sizes don't follow the scale; they depend on the compact and wide
    // flags.
    void metrics_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("labelFont");
        QTest::addColumn<double>("optionFont");
        QTest::addColumn<double>("rowHeight");
        QTest::newRow("359 compact") << 359.0 << false << 1.0 << true << 12.0 << 12.0 << 38.0;
        QTest::newRow("360") << 360.0 << false << 1.0 << false << 13.0 << 12.0 << 42.0;
        QTest::newRow("wide") << 500.0 << true << 1.2 << false << 14.0 << 13.0 << 42 * 1.2;
        QTest::newRow("scale 2") << 500.0 << true << 2.0 << false << 14.0 << 13.0 << 42 * 1.35;
        QTest::newRow("scale 2 compact") << 300.0 << false << 2.0 << true << 12.0 << 12.0 << 38 * 1.35;
        QTest::newRow("scale below 1") << 500.0 << false << 0.8 << false << 13.0 << 12.0 << 42.0;
    }
    // Column widths depend on the fonts of the machine that runs the test, so they are checked by
    // relation (whole pixels, wider than, equal to) and not against fixed numbers. Row heights are
    // products of doubles and get a tolerance.
    void metrics() {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(double, scale);
        QFETCH(bool, compact);
        QFETCH(double, labelFont);
        QFETCH(double, optionFont);
        QFETCH(double, rowHeight);
        const auto m = AddSaleFormLayoutMetrics::fromMaxWidth({}, wide, scale, width);
        QCOMPARE(m.compact, compact);
        QCOMPARE(m.labelFontSize, labelFont);
        QCOMPARE(m.optionFontSize, optionFont);
        QCOMPARE_LE(std::abs(m.rowHeight - rowHeight), 1e-9);
        QCOMPARE(m.fieldFontSize, compact ? 16.0 : 17.0);
        QCOMPARE(m.hintFontSize, compact ? 15.0 : 16.0);
        QCOMPARE(m.unitFontSize, compact ? 13.0 : 14.0);
        // Measured columns are whole pixels plus their margins.
        QCOMPARE(m.labelColumnWidth, std::floor(m.labelColumnWidth));
        QVERIFY(m.labelColumnWidth > 6);
        // A longer extra label widens the label column; an empty one does not.
        const auto wider = AddSaleFormLayoutMetrics::fromMaxWidth({QStringLiteral("+运费和包装费用")}, wide, scale, width);
        QVERIFY(wider.labelColumnWidth > m.labelColumnWidth);
        QCOMPARE(AddSaleFormLayoutMetrics::fromMaxWidth({QString()}, wide, scale, width).labelColumnWidth,
                 m.labelColumnWidth);
        // The unit column fits the widest unit; the optional unit arguments change nothing.
        QCOMPARE(m.unitReserveWidth,
                 AddSaleFormLayoutMetrics::measureUnitTextWidth(QStringLiteral("元/公斤"), m.unitFontSize) + 4);
        QCOMPARE(AddSaleFormLayoutMetrics::fromMaxWidth({}, wide, scale, width, true, 99.0, 9.0), m);
        // The fifth argument decides whether room is kept for the options; left out, it behaves as
        // true, as the comparison above shows.
        QVERIFY(!AddSaleFormLayoutMetrics::fromMaxWidth({}, wide, scale, width, false).reserveOptionsSlot);
    }

    // A sign is put in front only when the name has none. A sign already typed wins over the flag,
    // so "+运费" keeps its plus although it is subtracted. An empty name stays empty and doesn't
    // become a lone sign.
    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("subtract");
        QTest::addColumn<QString>("label");
        QTest::newRow("sub") << "运费" << true << "-运费";
        QTest::newRow("add") << "运费" << false << "+运费";
        QTest::newRow("keeps plus") << "+运费" << true << "+运费";
        QTest::newRow("keeps minus") << "-筐" << false << "-筐";
        QTest::newRow("empty") << "" << false << "";
    }
    void labels() {
        QFETCH(QString, name);
        QFETCH(bool, subtract);
        QFETCH(QString, label);
        QCOMPARE(formatAdjustFieldLabel(name, subtract), label);
    }

    // In a narrow slot a four-character label breaks after the second character; a wide slot keeps
    // it on one line, and a two-character label has nothing to break. The text used for measuring
    // is the first line alone, so 抹零结清 is measured as 抹零.
    void optionLabels() {
        QCOMPARE(formatInlineOptionLabel(QStringLiteral("按件计价"), false), QStringLiteral("按件\n计价"));
        QCOMPARE(formatInlineOptionLabel(QStringLiteral("按件计价"), true), QStringLiteral("按件计价"));
        QCOMPARE(formatInlineOptionLabel(QStringLiteral("公斤"), false), QStringLiteral("公斤"));
        QCOMPARE(inlineOptionLabelMeasureText(QStringLiteral("抹零结清")), QStringLiteral("抹零"));
        QCOMPARE(inlineOptionLabelMeasureText(QStringLiteral("公斤")), QStringLiteral("公斤"));
        // Narrow slots measure only the first line, so they are narrower than wide ones.
        QVERIFY(AddSaleFormLayoutMetrics::maxOptionSlotWidth(false, 12) < AddSaleFormLayoutMetrics::maxOptionSlotWidth(true, 12));
    }

    // The filter judges the whole text after each change, so it must accept unfinished input: "-"
    // and "-." are no numbers yet, but refusing them would make a negative tare impossible to
    // type. Empty text passes so that a field can be cleared. Digits are ASCII only; a test such
    // as QChar::isDigit() would let other scripts through.
    void decimalFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tare");
        QTest::addColumn<bool>("ok");
        QTest::newRow("tare minus") << "-" << true << true;
        QTest::newRow("tare minus point") << "-." << true << true;
        QTest::newRow("tare negative") << "-1.5" << true << true;
        QTest::newRow("other minus") << "-" << false << false;
        QTest::newRow("second point") << "1.2." << false << false;
        QTest::newRow("letters") << "1a" << false << false;
        QTest::newRow("minus inside") << "1-2" << true << false;
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("digits") << "12.50" << false << true;
        QTest::newRow("other scripts' digits") << QStringLiteral("١٢") << false << false;
    }
    void decimalFilter() {
        QFETCH(QString, text);
        QFETCH(bool, tare);
        QFETCH(bool, ok);
        QCOMPARE(SaleDecimalTextInputFormatter::accepts(text, tare), ok);
    }

    // An empty result marks a row that must fail with the given message. A missing closing
    // parenthesis is forgiven, a missing operand is not.
    void calculator_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("result");  // empty: error
        QTest::addColumn<QString>("error");
        QTest::newRow("third") << "1÷3" << "0.333333" << "";
        // With binary doubles this sum is slightly above 0.3; here the arithmetic has to be
        // decimal.
        QTest::newRow("exact tenths") << "0.1+0.2" << "0.3" << "";
        QTest::newRow("precedence") << "2+3×4" << "14" << "";
        QTest::newRow("parentheses") << "(2+3)*4" << "20" << "";
        QTest::newRow("percent") << "50%×80" << "40" << "";
        QTest::newRow("sign") << "-3-(-2)" << "-1" << "";
        QTest::newRow("open parenthesis closes") << "(1+2" << "3" << "";
        QTest::newRow("divide by zero") << "5/(2-2)" << "" << "不能除以0";
        QTest::newRow("trailing operator") << "5+" << "" << "算式不完整";
        QTest::newRow("two points") << "1.2.3" << "" << "算式不完整";
        QTest::newRow("script text") << "Math.max(1,2)" << "" << "算式不完整";
        // The product is about 10^22, beyond what a result may hold, and must come back as an
        // error and not as a wrapped or rounded number.
        QTest::newRow("overflow") << "99999999999×99999999999" << "" << "结果超出范围";
    }
    void calculator() {
        QFETCH(QString, expr);
        QFETCH(QString, result);
        QFETCH(QString, error);
        const auto r = CalcEvaluator::evaluate(expr);
        if (result.isEmpty()) {
            QVERIFY(!r.value);
            QCOMPARE(r.error, error);
        } else {
            // QVERIFY2 leaves the function when it fails, so the value below is only dereferenced
            // when there is one.
            QVERIFY2(r.value, qPrintable(r.error));
            QCOMPARE(_formatCalcNumber(*r.value), result);
        }
    }

    // The keypad as a trader presses it: each key of `keys` in turn, then the big figure and the
    // expression line above it.
    void calculatorPresses_data() {
        // The third column is the expression as it stands after the last key. "=" isn't part of
        // it, so "200+10%=" leaves "200+10%".
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("line");
        // % after + and -: a share of what stands before it; in a chain, of the total so far.
        QTest::newRow("add a share") << "200+10%=" << "220" << "200+10%";
        QTest::newRow("take a share off") << "200-10%=" << "180" << "200-10%";
        QTest::newRow("share shown before =") << "200+10%" << "220" << "200+10%";
        // The second share is taken from the running total: 200 + 20 = 220, then 5% of 220 is 11,
        // which makes 231. Taking both from 200 would give 230.
        QTest::newRow("shares in a chain") << "200+10%+5%=" << "231" << "200+10%+5%";
        QTest::newRow("share of a product") << "2×50+10%=" << "110" << "2×50+10%";
        // 3.3% of 12.5 is 0.4125, so the sum is 12.9125 with no rounding.
        QTest::newRow("share of a decimal, exact") << "12.5+3.3%=" << "12.9125" << "12.5+3.3%";
        // Anywhere else % is a hundredth.
        QTest::newRow("times a percentage") << "200×10%=" << "20" << "200×10%";
        QTest::newRow("divided by a percentage") << "200÷10%=" << "2000" << "200÷10%";
        QTest::newRow("a percentage alone") << "50%=" << "0.5" << "50%";
        // The % belongs to a factor here, not directly to the +, so 20 × 0.1 = 2 is added to 100.
        // Read as a share of 100 it would give a different sum.
        QTest::newRow("a percentage inside a product") << "100+20×10%=" << "102" << "100+20×10%";
        QTest::newRow("a share in parentheses") << "(200+10%)×2=" << "440" << "(200+10%)×2";
        QTest::newRow("precedence") << "12.5+3×2=" << "18.5" << "12.5+3×2";
        // After "=": ⌫ edits the figure shown, a digit starts anew, an operator or % goes on.
        QTest::newRow("⌫ after =") << "12.5+3×2=⌫" << "18" << "18";
        // The first ⌫ turns 18.5 into 18, dropping the point along with the 5; otherwise the
        // second would only remove the point and leave 18 and not 1.
        QTest::newRow("⌫ twice after =") << "12.5+3×2=⌫⌫" << "1" << "1";
        QTest::newRow("% after ⌫ after =") << "12.5+3×2=⌫%" << "0.18" << "18%";
        QTest::newRow("⌫ after = of a whole") << "200+10%=⌫" << "22" << "22";
        // The result is -2. Without its digit only a minus would remain, so the expression becomes
        // empty and the figure 0.
        QTest::newRow("⌫ after = of a negative") << "3-5=⌫" << "0" << "";
        QTest::newRow("digit after =") << "12.5+3×2=7" << "7" << "7";
        // The expression keeps the text as typed, ".5", while the figure is written as a number,
        // 0.5.
        QTest::newRow("point after =") << "12.5+3×2=.5" << "0.5" << ".5";
        QTest::newRow("operator after =") << "12.5+3×2=+1.5=" << "20" << "18.5+1.5";
        QTest::newRow("times after =") << "12.5+3×2=×2" << "37" << "18.5×2";
        QTest::newRow("% after =") << "12.5+3×2=%" << "0.185" << "18.5%";
        QTest::newRow("share after =") << "200=+10%=" << "220" << "200+10%";
        // ⌫ while typing: the figure follows what is left.
        QTest::newRow("⌫ a digit") << "12+34⌫" << "15" << "12+3";
        // An operator at the end is ignored for the figure, so "12+" shows 12, although pressing
        // "=" on such an expression is an error for the evaluator.
        QTest::newRow("⌫ to an operator") << "12+3⌫" << "12" << "12+";
        QTest::newRow("⌫ all") << "12⌫⌫" << "0" << "";
        // After an error there is no figure to edit, so ⌫ works on the expression: "5÷0" becomes
        // "5÷", which shows 5.
        QTest::newRow("⌫ after an error edits the expression") << "5÷0=⌫" << "5" << "5÷";
    }
    // Sends one QChar per key press. This works because each key symbol in the table, ⌫ included,
    // is a single UTF-16 unit; a symbol that needs two would arrive as two broken presses.
    void calculatorPresses() {
        QFETCH(QString, keys);
        QFETCH(QString, figure);
        QFETCH(QString, line);
        FloatingCalculator calc({});
        for (QChar key : keys)
            calc.press(QString(key));
        QCOMPARE(calc.displayText(), figure);
        QCOMPARE(calc.expression(), line);
    }

    // An entry is trimmed before it is stored and compared, so " 1+1 " and "1+1" count as the same
    // and the repeat is dropped. Blank expressions and calculations without a value are not
    // recorded.
    void calcHistory() {
        CalcHistory h;
        h.add(QStringLiteral(" 1+1 "), Decimal::fromInt(2));
        h.add(QStringLiteral("1+1"), Decimal::fromInt(2));  // "=" twice
        QCOMPARE(h.items().size(), 1);
        QCOMPARE(h.items().first().expression, QStringLiteral("1+1"));
        h.add(QStringLiteral("   "), Decimal::fromInt(2));
        h.add(QStringLiteral("5/0"), std::nullopt);
        QCOMPARE(h.items().size(), 1);
        // Ten more entries on top of the first make eleven, one over the limit of ten. The newest
        // stands first, so the list runs from 11 down to 2 and "1+1" has dropped out.
        for (int i = 2; i <= 11; ++i)
            h.add(QStringLiteral("%1+0").arg(i), Decimal::fromInt(i));
        QCOMPARE(h.items().size(), 10);
        QCOMPARE(h.items().first().result, QStringLiteral("11"));
        QCOMPARE(h.items().last().result, QStringLiteral("2"));  // the oldest went
        QCOMPARE(_formatCalcNumber(*Decimal::parse(u"0.5")), QStringLiteral("0.5"));
        QCOMPARE(_formatCalcNumber(Decimal::fromInt(12)), QStringLiteral("12"));
    }

    // The dialog stops growing at 720 × 520 side by side. Below that it leaves 48 of the height,
    // 500 - 48 = 452, but in the lowest window only 16, 400 - 16 = 384, to save room for the keys.
    // A history height of 0 means the history is left out.
    void calcLayout_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<int>("history");
        QTest::newRow("1000x700") << QSize(1000, 700) << true << QSize(720, 520) << 468;
        QTest::newRow("portrait tablet") << QSize(700, 1000) << false << QSize(480, 620) << 168;
        QTest::newRow("phone") << QSize(400, 800) << false << QSize(368, 576) << 148;
        // Low windows: the history goes beside the keys, or gives way to them.
        QTest::newRow("900x500") << QSize(900, 500) << true << QSize(720, 452) << 408;
        QTest::newRow("800x480") << QSize(800, 480) << true << QSize(720, 432) << 388;
        QTest::newRow("420x480") << QSize(420, 480) << false << QSize(360, 432) << 0;
        QTest::newRow("300x400 fits") << QSize(300, 400) << false << QSize(268, 384) << 0;
    }
    void calcLayout() {
        QFETCH(QSize, window);
        QFETCH(bool, sideBySide);
        QFETCH(QSize, dialog);
        QFETCH(int, history);
        const auto l = CalcDialogLayout::of(window, 0, 1.0);
        QCOMPARE(l.sideBySide, sideBySide);
        QCOMPARE(QSize(l.width, l.height), dialog);
        QCOMPARE(l.historyHeight, history);
        // These relations hold for each row whatever its numbers: the dialog fits the window, and
        // header plus body make up its height. Only when stacked do the keys and the history add
        // up to the body; side by side they share the same height.
        QVERIFY(l.width <= window.width() && l.height <= window.height());
        QCOMPARE(l.headerHeight + l.bodyHeight, l.height);
        if (!sideBySide)
            QCOMPARE(l.calculatorHeight + l.historyHeight, l.bodyHeight);
        // Six whole rows of keys, unless the window itself is lower than they need.
        if (window.height() >= l.headerHeight + FloatingCalculator::kMinHeight + 2 * CalcDialogLayout::kMinMargin)
            QVERIFY(l.calculatorHeight >= FloatingCalculator::kMinHeight);
    }

    // Compact ends at 420. The tablet rows show that width alone doesn't split the dialog: 800 ×
    // 800 stays stacked, 1280 × 720 is split.
    void guideLayout_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("insetH");
        QTest::addColumn<int>("maxHeight");
        QTest::newRow("420 not compact") << QSize(420, 800) << false << false << false << 400 << 40 << 752;
        QTest::newRow("419 compact") << QSize(419, 800) << true << false << false << 400 << 28 << 752;
        QTest::newRow("portrait tablet") << QSize(600, 900) << false << true << false << 520 << 72 << 836;
        QTest::newRow("square tablet stacked") << QSize(800, 800) << false << true << false << 520 << 72 << 736;
        QTest::newRow("landscape split") << QSize(1280, 720) << false << true << true << 640 << 72 << 656;
        // The height limit is the window less a margin, 800 - 48 = 752 or 900 - 64 = 836 on a
        // tablet, but at least 240: here 260 - 48 = 212 is raised to 240. The next row shows that
        // the window wins over that floor, so 200 stays 200.
        QTest::newRow("low window") << QSize(500, 260) << false << false << false << 400 << 40 << 240;
        QTest::newRow("lower than 240") << QSize(500, 200) << false << false << false << 400 << 40 << 200;
    }
    // stackFormulaActions has no column because it follows from two others: it is off only for a
    // window that is neither compact nor tablet, such as 420 × 800.
    void guideLayout() {
        QFETCH(QSize, window);
        QFETCH(bool, compact);
        QFETCH(bool, tablet);
        QFETCH(bool, split);
        QFETCH(int, maxWidth);
        QFETCH(int, insetH);
        QFETCH(int, maxHeight);
        const auto l = GuideLayout::of(window, 0, 1.0);
        QCOMPARE(l.compact, compact);
        QCOMPARE(l.tablet, tablet);
        QCOMPARE(l.split, split);
        QCOMPARE(l.maxWidth, maxWidth);
        QCOMPARE(l.insets.left(), insetH);
        QCOMPARE(l.maxHeight, maxHeight);
        QCOMPARE(l.stackFormulaActions, compact || tablet);
    }

    // The detail line uses the best data there is: the full calculation, then quantity and total,
    // then the price alone, then a placeholder. In AddSaleItem, `unit` holds the price and
    // `unit_name` the word for the unit.
    void draftCardTexts_data() {
        QTest::addColumn<AddSaleItem>("item");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("adjust");
        QTest::newRow("by pieces") << line({{"count", "3"}, {"unit", "12"}, {"total_amount", "36"}, {"by_count", "1"}})
                                   << "3件 x 12元/件 = 36元" << "";
        // A weight_unit of 2 selects 公斤 for both the quantity and the price. The next row leaves
        // weight_unit at its default and gets 斤.
        QTest::newRow("kilograms") << line({{"weight", "10.5"}, {"weight_unit", "2"}, {"unit", "4"}, {"total_amount", "42"}})
                                   << "10.5公斤 x 4元/公斤 = 42元" << "";
        QTest::newRow("price only") << line({{"unit", "4"}}) << "单价 4元/斤" << "";
        QTest::newRow("nothing") << AddSaleItem() << "待完善明细" << "";
        // Amounts lose trailing zeros: "30.50" is shown as 30.5, and "1.50" in the next row as
        // 1.5.
        QTest::newRow("count and total") << line({{"count", "2"}, {"unit_name", "箱"}, {"total_amount", "30.50"}})
                                         << "2箱，货款 30.5元" << "";
        // Adjustments don't complete the detail, which keeps its placeholder. A name is added in
        // parentheses only where there is one, and two spaces separate the entries.
        QTest::newRow("adjustments")
            << line({{"add_amount_1", "5"}, {"add_name_1", "运费"}, {"sub_amount_2", "1.50"}}) << "待完善明细"
            << "+5(运费)  -1.5";
    }
    void draftCardTexts() {
        QFETCH(AddSaleItem, item);
        QFETCH(QString, detail);
        QFETCH(QString, adjust);
        QCOMPARE(AddSaleDraftCardList::detailText(item), detail);
        QCOMPARE(AddSaleDraftCardList::adjustText(item), adjust);
    }

    // The debt figure is hidden for a zero and for the two exact settled texts. "欠 0" contains a
    // zero but isn't one, so it stays visible, as does text that says the line is unfinished.
    void draftCardFigures() {
        QVERIFY(AddSaleDraftCardList::hideDebtMetric(QStringLiteral("0")));
        QVERIFY(AddSaleDraftCardList::hideDebtMetric(QStringLiteral("已结清")));
        QVERIFY(AddSaleDraftCardList::hideDebtMetric(QStringLiteral("抹零结清")));
        QVERIFY(!AddSaleDraftCardList::hideDebtMetric(QStringLiteral("欠 0")));
        QVERIFY(!AddSaleDraftCardList::hideDebtMetric(QStringLiteral("未完成")));
        QVERIFY(!AddSaleDraftCardList::hideDebtMetric(QStringLiteral("12.5")));
        QCOMPARE(AddSaleDraftCardList::settledBadge(QStringLiteral("0")), QStringLiteral("已结清"));
        QCOMPARE(AddSaleDraftCardList::settledBadge(QStringLiteral("抹零结清")), QStringLiteral("抹零结清"));
        // Missing and empty amounts show "--", while text that can't be read as a number shows
        // "0". Real amounts are rounded to two places without digit grouping: 12345.678 becomes
        // 12345.68.
        QCOMPARE(AddSaleDraftCardList::amountText(std::nullopt), QStringLiteral("--"));
        QCOMPARE(AddSaleDraftCardList::amountText(QString()), QStringLiteral("--"));
        QCOMPARE(AddSaleDraftCardList::amountText(QStringLiteral("0")), QStringLiteral("0"));
        QCOMPARE(AddSaleDraftCardList::amountText(QStringLiteral("abc")), QStringLiteral("0"));
        QCOMPARE(AddSaleDraftCardList::amountText(QStringLiteral("12345.678")), QStringLiteral("12345.68"));
        // The position is part of the key, so two identical lines still get different cards.
        AddSaleItem a;
        a.goods_name = QStringLiteral("白菜");
        QVERIFY(AddSaleDraftCardList::cardKey(a, 0) != AddSaleDraftCardList::cardKey(a, 1));
    }

    // The goods name stays readable on the card in either theme (at least 4.5:1 against the
    // card), and keeps the theme's green where that reads.
    void draftCardNameContrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The theme is global, so the colours are read first, the light theme is put back next and the
    // checks come last. A failing QVERIFY2 returns at once; if it stood before the reset, later
    // tests would run in the dark theme.
    void draftCardNameContrast() {
        QFETCH(bool, dark);
        ThemeProvider::apply(dark ? ThemeMode::dark : ThemeMode::light);
        // Relative luminance as WCAG defines it: each sRGB channel is made linear first, then
        // weighted, with green counting most.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const QColor name = AddSaleDraftCardList::goodsNameColor(nullptr);
        const double a = luminance(name), b = luminance(entityPalette().surface);
        // The lighter colour goes on top whichever it is, so the ratio is at least 1. Black on
        // white gives 1.05 / 0.05 = 21.
        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        const QColor primary = KitTheme::current().primary;
        ThemeProvider::apply(ThemeMode::light);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        // Only the light theme must use the primary colour unchanged. The dark one may use another
        // shade, as long as the contrast holds.
        if (!dark)
            QCOMPARE(name, primary);
    }

    // The amount is the first usable one of should_amount, total_amount and debt. A should_amount
    // of "0" is passed over, so the first item shows 120; when none can be read the result is a
    // default Decimal.
    void successInfo() {
        const auto one = SaleSaveSuccessInfo::fromItem(QStringLiteral("张三"),
                                                       line({{"goods_name", "白菜"}, {"should_amount", "0"}, {"total_amount", "120"}}));
        QCOMPARE(one.amount, Decimal::fromInt(120));
        QCOMPARE(one.title, QStringLiteral("记账成功"));
        QCOMPARE(one.sealText, QStringLiteral("已入账"));
        QCOMPARE(one.subtitle(), StringExtension::isolated(QStringLiteral("张三")) + QStringLiteral(" · ") + StringExtension::isolated(QStringLiteral("白菜")));
        QCOMPARE(SaleSaveSuccessInfo::amountOf(line({{"debt", "35"}})), Decimal::fromInt(35));
        QCOMPARE(SaleSaveSuccessInfo::amountOf(line({{"should_amount", "x"}, {"total_amount", "?"}, {"debt", "y"}})), Decimal());
        // A list of one is described like a single item, by its goods name. Without a buyer the
        // subtitle has no separator either.
        const auto single = SaleSaveSuccessInfo::fromItems({line({{"goods_name", "萝卜"}, {"total_amount", "8"}})});
        QCOMPARE(single.goodsName, QStringLiteral("萝卜"));
        QCOMPARE(single.subtitle(), StringExtension::isolated(QStringLiteral("萝卜")));
        const QList<AddSaleItem> three{line({{"goods_name", "a"}, {"should_amount", "0.1"}}),
                                       line({{"goods_name", "b"}, {"should_amount", "0.2"}}),
                                       line({{"goods_name", "c"}, {"total_amount", "1"}})};
        // Several items show their number in place of a name. The amounts are picked per item and
        // then added: 0.1 + 0.2 + 1 = 1.3, where the 1 comes from a total because that item has no
        // should_amount. The sum is compared exactly.
        const auto many = SaleSaveSuccessInfo::fromItems(three, std::nullopt, QStringLiteral("张三"));
        QCOMPARE(many.subtitle(), StringExtension::isolated(QStringLiteral("张三")) + QStringLiteral(" · 共3笔"));
        QCOMPARE(many.amount, *Decimal::parse(u"1.3"));
        // An amount passed in replaces the sum, so 99.5 is shown and not 1.3.
        QCOMPARE(SaleSaveSuccessInfo::fromItems(three, *Decimal::parse(u"99.5"), {}, QStringLiteral("扎帐成功")).amount,
                 *Decimal::parse(u"99.5"));
        // A buyer name made only of spaces counts as none; otherwise the subtitle would begin with
        // a blank and a separator.
        SaleSaveSuccessInfo blank = one;
        blank.buyerName = QStringLiteral("   ");
        QCOMPARE(blank.subtitle(), StringExtension::isolated(QStringLiteral("白菜")));
        QCOMPARE(SuccessLayout::of(QSize(1920, 1080)).cardMaxWidth, 540.0);
        QCOMPARE(SuccessLayout::of(QSize(1000, 700)).cardMaxWidth, 460.0);
        QCOMPARE(SuccessLayout::of(QSize(420, 800)).cardMaxWidth, 320.0);
        // The number of particles depends on the scene. Generating the same scene twice must give
        // the same colour at the same index, so the burst can't draw its colours from a fresh
        // random seed.
        QCOMPARE(BurstParticle::generate(SaleSuccessScene::book).size(), 46);
        QCOMPARE(BurstParticle::generate(SaleSuccessScene::repay).size(), 32);
        QCOMPARE(BurstParticle::generate(SaleSuccessScene::book).at(5).color,
                 BurstParticle::generate(SaleSuccessScene::book).at(5).color);
    }

    // A stored mode may not suit the current role, so it is mapped when shown. Sellers keep 1 and
    // 2 and get 0 for anything else listed here; buyers keep only 1 and otherwise get 3.
    void modesAndRail_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<int>("shown");
        QTest::newRow("seller 3") << 3 << false << 0;
        QTest::newRow("seller 2") << 2 << false << 2;
        QTest::newRow("seller 1") << 1 << false << 1;
        QTest::newRow("seller 9") << 9 << false << 0;
        QTest::newRow("buyer 0") << 0 << true << 3;
        QTest::newRow("buyer 2") << 2 << true << 3;
        QTest::newRow("buyer 1") << 1 << true << 1;
    }
    void modesAndRail() {
        QFETCH(int, stored);
        QFETCH(bool, buyer);
        QFETCH(int, shown);
        QCOMPARE(AddSalePage::shownModeFor(stored, buyer), shown);
    }

    // The body width picks the step, not the area: the 719 row has a larger area than the 720 row
    // (700 against 680) and still gets the narrower rail. A small area matters only in the last
    // row, where 359 brings the rail down to 68.
    void railWidth_data() {
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("rail");
        QTest::newRow("1180") << 1180 << 1100 << 108;
        QTest::newRow("980") << 980 << 900 << 96;
        QTest::newRow("720") << 720 << 680 << 84;
        QTest::newRow("719") << 719 << 700 << 74;
        QTest::newRow("under 360") << 370 << 359 << 68;
    }
    void railWidth() {
        QFETCH(int, body);
        QFETCH(int, area);
        QFETCH(int, rail);
        QCOMPARE(AddSalePage::railWidthFor(body, area), rail);
    }

    // The two types use `unit` differently: in GoodsItem it is the name of the unit, in
    // AddSaleItem the price. So "袋" goes to unit_name and unit_price goes to unit. A price of "0"
    // becomes an empty field, and a missing unit name falls back to 件. The flag picks weight_unit,
    // 2 for true and 1 for false.
    void batchSheetLine() {
        GoodsItem g;
        g.id = 4;
        g.name = QStringLiteral("土豆");
        g.unit_price = QStringLiteral("0");
        AddSaleItem l = batchSheetItemFromGoods(g, true);
        QCOMPARE(l.goods_name, QStringLiteral("土豆"));
        QCOMPARE(l.unit, QString());
        QCOMPARE(l.unit_name, QStringLiteral("件"));
        QCOMPARE(l.weight_unit, 2);
        QCOMPARE(l.type, 3);
        QCOMPARE(l.gross_weight, QStringLiteral("0"));
        g.unit = QStringLiteral("袋");
        g.unit_price = QStringLiteral("2.5");
        l = batchSheetItemFromGoods(g, false);
        QCOMPARE(l.unit, QStringLiteral("2.5"));
        QCOMPARE(l.unit_name, QStringLiteral("袋"));
        QCOMPARE(l.weight_unit, 1);
        // The sheet is on by default in a new store, and the stored false turns it off. With
        // storage closed the setting can't be read and the default applies again. cleanup() then
        // closes storage a second time, so closing twice has to be harmless.
        QVERIFY(batchUsesExcelSheet());
        MoStorage::setBatchExcelSheet(false);
        QVERIFY(!batchUsesExcelSheet());
        MoStorage::closeForTesting();
        QVERIFY(batchUsesExcelSheet());
    }
};

// Supplies main() with an application object, which font measuring needs. The .moc file has to be
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRecordHelpers)
#include "tst_record_helpers.moc"
