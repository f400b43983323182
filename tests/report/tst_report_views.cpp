// Report page layout, status and detail views, and the sale-record columns.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "common/json_value.h"
#include "common/mo_storage.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "pages/reports/statistic_status_views.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "support/test_env.h"
#include "widgets/empty_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"
#include "widgets/kit_metrics.h"

#include <cmath>

namespace {

// A window of `size` with `child` filling it.
struct Window {
    QWidget w;
    // The layout makes the child a child widget of w, which deletes it on destruction. Callers
    // therefore pass a widget made with new and must not delete it themselves.
    explicit Window(QSize size, QWidget *child = nullptr) {
        w.resize(size);
        auto *lay = new QVBoxLayout(&w);
        // Without margins the child gets the full window size, which the tests at exact
        // breakpoints such as 759 and 760 depend on.
        lay->setContentsMargins(0, 0, 0, 0);
        if (child) lay->addWidget(child);
        w.show();
        // A window that is not exposed leaves a warning in the log and the test carries on, so a
        // later failure about visibility or size may start here.
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("the test window was not exposed");
    }
};

// Amounts are passed as the strings the item stores, and the should amount doubles as the total.
// With the defaults, state and is_mljq are both 0, the unsettled case.
SaleItem sale(const QString &should, const QString &real, const QString &debt, qint64 state = 0, qint64 mljq = 0) {
    SaleItem s;
    s.buyer_name = QStringLiteral("张三");
    s.goods_name = QStringLiteral("白菜");
    s.should_amount = should;
    s.real_amount = real;
    s.debt = debt;
    s.state = state;
    s.is_mljq = mljq;
    s.count = QStringLiteral("3");
    s.unit = QStringLiteral("2.5");
    s.total_amount = should;
    s.is_calculate_by_count = 1;
    s.unit_name = QStringLiteral("件");
    return s;
}

}  // namespace

// The macro must stand at global scope, outside the unnamed namespace, and before saleRow_data()
// uses SaleItem as a column type.
Q_DECLARE_METATYPE(SaleItem)

class TestReportViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin two conditions. The height must be below 600, so 599 passes and 600 does not,
    // and the window must be wider than high, so the 500 by 500 square fails despite its low
    // height.
    void landscapePhone_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("expected");
        QTest::newRow("800x599") << QSize(800, 599) << true;
        QTest::newRow("800x600") << QSize(800, 600) << false;
        QTest::newRow("square") << QSize(500, 500) << false;
        QTest::newRow("portrait") << QSize(400, 800) << false;
    }
    void landscapePhone() {
        QFETCH(QSize, window);
        QTEST(StatisticAdaptiveLayout::isLandscapePhone(window), "expected");
    }

    // Padding steps up at a content width of 760, with 759.9 still in the smallest band. A
    // landscape phone window overrides the width altogether: at 900x500, both 1200 and 300 give 6,
    // 2, 6, 2.
    void pagePadding_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("width");
        QTest::addColumn<QMargins>("expected");
        QTest::newRow("1200") << QSize(1280, 720) << 1200.0 << QMargins(20, 18, 20, 16);
        QTest::newRow("760") << QSize(1280, 720) << 760.0 << QMargins(16, 14, 16, 12);
        QTest::newRow("759.9") << QSize(1280, 720) << 759.9 << QMargins(12, 12, 12, 12);
        QTest::newRow("landscape phone, wide") << QSize(900, 500) << 1200.0 << QMargins(6, 2, 6, 2);
        QTest::newRow("landscape phone, narrow") << QSize(900, 500) << 300.0 << QMargins(6, 2, 6, 2);
    }
    void pagePadding() {
        QFETCH(QSize, window);
        QFETCH(double, width);
        // The width under test is passed separately from the real window, whose size decides
        // whether the landscape phone rule applies.
        Window w(window);
        QTEST(StatisticAdaptiveLayout::pagePadding(width, &w.w), "expected");
    }

    // The largest of the three scales wins and is then held within 0.8 to 1.4. For example, 1.0,
    // 2.0 and 1.0 give 2.0, cut to 1.4, while 0.5, 0.6 and 0.7 give 0.7, raised to 0.8.
    void textScales_data() {
        QTest::addColumn<double>("page");
        QTest::addColumn<double>("ambient");
        QTest::addColumn<double>("option");
        QTest::addColumn<double>("expected");
        QTest::newRow("ambient wins") << 1.16 << 1.3 << 1.24 << 1.3;
        QTest::newRow("capped") << 1.0 << 2.0 << 1.0 << 1.4;
        QTest::newRow("floor") << 0.5 << 0.6 << 0.7 << 0.8;
    }
    void textScales() {
        QFETCH(double, page);
        QFETCH(double, ambient);
        QFETCH(double, option);
        QTEST(StatisticAdaptiveLayout::bodyTextScale(page, ambient, option), "expected");
    }

    // Scale and padding both step at 760 and 1180, and the neighbours 759 and 1179 guard the
    // edges. The font option multiplies the page's scale before the cap: at 2000 wide, 1.16 times
    // 1.24 is 1.4384, which is limited to 1.4.
    void settingsRules_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("option");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QMargins>("padding");
        QTest::newRow("375") << 375.0 << 1.0 << 1.0 << QMargins(12, 12, 12, 12);
        QTest::newRow("300") << 300.0 << 1.0 << 0.96 << QMargins(12, 12, 12, 12);
        QTest::newRow("759") << 759.0 << 1.0 << 1.0 << QMargins(12, 12, 12, 12);
        QTest::newRow("760") << 760.0 << 1.0 << 1.1 << QMargins(16, 14, 16, 12);
        QTest::newRow("1179") << 1179.0 << 1.0 << 1.1 << QMargins(16, 14, 16, 12);
        QTest::newRow("1180") << 1180.0 << 1.0 << 1.16 << QMargins(20, 18, 20, 16);
        QTest::newRow("2000 at 1.24") << 2000.0 << 1.24 << 1.4 << QMargins(20, 18, 20, 16);
    }
    void settingsRules() {
        QFETCH(double, width);
        QFETCH(double, option);
        QFETCH(double, scale);
        // The scale may be a product of doubles, so it is compared with a small tolerance; the
        // integer margins below can be compared exactly.
        QVERIFY(qAbs(SettingsAdaptiveLayout::pageTextScale(width, option) - scale) < 1e-9);
        QTEST(SettingsAdaptiveLayout::pagePadding(width), "padding");
    }

    // The window needs at least 600 in height and more width than height, and 760x600 still
    // qualifies. A given width can veto a fitting window, as 700 does in 1280x720. Infinity counts
    // as wide enough, but NaN does not.
    void tabletRule_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("width");  // < 0: none given
        QTest::addColumn<bool>("expected");
        QTest::newRow("1000x700") << QSize(1000, 700) << -1.0 << true;
        QTest::newRow("1280x720, width 700") << QSize(1280, 720) << 700.0 << false;
        QTest::newRow("800x580") << QSize(800, 580) << -1.0 << false;
        QTest::newRow("portrait 900x1200") << QSize(900, 1200) << -1.0 << false;
        QTest::newRow("square") << QSize(900, 900) << -1.0 << false;
        QTest::newRow("760x600") << QSize(760, 600) << -1.0 << true;
        QTest::newRow("infinite width") << QSize(1024, 768) << qInf() << true;
        QTest::newRow("not a number") << QSize(1024, 768) << qQNaN() << false;
    }
    void tabletRule() {
        QFETCH(QSize, window);
        QFETCH(double, width);
        // NaN has to be tested by itself because NaN >= 0 is false. Without that test it would
        // become "no width given", and the row would check the window alone instead of the NaN
        // case.
        const std::optional<double> w = std::isnan(width) || width >= 0 ? std::optional<double>(width) : std::nullopt;
        QTEST(statisticUseTabletListLayout(window, w), "expected");
    }

    // The body's scale follows the width it is given, wide -> narrow -> wide.
    void bodyScaleFollowsWidth() {
        // Closing the store keeps a font option saved by another test from changing the scales
        // expected below.
        MoStorage::closeForTesting();
        auto *body = new StatisticAdaptiveBody(new QLabel(QStringLiteral("x")), std::nullopt);
        Window w({1280, 720}, body);
        // The scale settles through resize events rather than at once, so each step waits for it.
        // At 1280 the body takes 1.16, at 600 it takes 1.0, and the second 1280 shows that nothing
        // sticks from the narrow state.
        QTRY_VERIFY(qAbs(body->appliedScale() - 1.16) < 1e-9);
        // The child must see the same scale that the body reports, not merely sit inside a body
        // that computed it.
        QCOMPARE(TextScaleScope::of(body->child()), body->appliedScale());
        w.w.resize(600, 900);
        QTRY_COMPARE(body->appliedScale(), 1.0);
        w.w.resize(1280, 720);
        QTRY_VERIFY(qAbs(body->appliedScale() - 1.16) < 1e-9);
    }

    void compactHeaderFollowsFontOption() {
        TestStore store;
        // The first reading is taken with the store closed, which gives the base height of 36.
        // Only after init() can an option be saved, and 36 times 1.24 is then 44.64.
        MoStorage::closeForTesting();
        QCOMPARE(StatisticAdaptiveLayout::compactHeaderHeight(), 36.0);
        MoStorage::init();
        MoStorage::setFontScale(1.24);
        QVERIFY(qAbs(StatisticAdaptiveLayout::compactHeaderHeight() - 44.64) < 1e-9);
        // The record card's text follows the option alone, limited to 0.8..1.32.
        QCOMPARE(StatisticRecordCard::textScale(), 1.24);
        MoStorage::setFontScale(0.8);
        QCOMPARE(StatisticRecordCard::textScale(), 0.8);
        // Closed again so that the 0.8 set above does not stay in force for the tests that follow.
        MoStorage::closeForTesting();
    }

    // Rows on hand win over everything, so a reload does not blank the list. Without rows, the
    // empty notice needs a finished load: never loaded, or loading again, shows the loading view
    // instead.
    void statusSwitch_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("shown");
        QTest::newRow("rows while reloading") << true << true << false << int(StatisticQueryStatusView::Shown::content);
        QTest::newRow("never loaded, idle") << false << false << true << int(StatisticQueryStatusView::Shown::loading);
        QTest::newRow("empty while loading") << true << true << true << int(StatisticQueryStatusView::Shown::loading);
        QTest::newRow("loaded empty") << true << false << true << int(StatisticQueryStatusView::Shown::empty);
    }
    void statusSwitch() {
        QFETCH(bool, loaded);
        QFETCH(bool, loading);
        QFETCH(bool, empty);
        auto *content = new QLabel(QStringLiteral("rows"));
        auto *status = new StatisticQueryStatusView(content, QStringLiteral("正在加载数据"));
        Window w({600, 900}, status);
        status->setStatus(loaded, loading, empty);
        QTEST(int(status->shown()), "shown");
        // The reported state is checked against the real widgets too, since shown() could be right
        // while the content stays hidden.
        if (status->shown() == StatisticQueryStatusView::Shown::content) QVERIFY(content->isVisible());
        if (status->shown() == StatisticQueryStatusView::Shown::empty) QCOMPARE(status->emptyView()->shownText(), QStringLiteral("暂无数据"));
    }

    // height is the view's own height, apart from the window's. compactArg is what the caller asks
    // for and compact is what results: at 270 high the view turns compact unasked. More height
    // means more items, 4 at 400 and 8 at 1200, and a landscape phone drops the wait line.
    void skeleton_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("compactArg");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("waitLine");
        QTest::newRow("400 high") << QSize(400, 900) << 400 << false << false << false << 4 << true;
        QTest::newRow("1200 high") << QSize(400, 1300) << 1200 << false << false << false << 8 << true;
        QTest::newRow("270 high") << QSize(400, 900) << 270 << false << false << true << 3 << true;
        QTest::newRow("compact 250") << QSize(400, 900) << 250 << true << false << true << 3 << true;
        QTest::newRow("tablet") << QSize(1280, 720) << 600 << false << true << false << 8 << true;
        QTest::newRow("tablet, compact asked") << QSize(1280, 720) << 600 << true << false << true << 6 << true;
        QTest::newRow("landscape phone") << QSize(800, 400) << 300 << false << false << true << 4 << false;
    }
    void skeleton() {
        QFETCH(QSize, window);
        QFETCH(int, height);
        QFETCH(bool, compactArg);
        QWidget host;
        host.resize(window);
        auto *view = new StatisticListLoadingView(QStringLiteral("正在加载数据"), compactArg, &host);
        // Placed by hand instead of through a layout, so the view can be lower than its window, as
        // with 270 in a window 900 high.
        view->setGeometry(0, 0, window.width(), height);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTEST(view->isTabletSkeleton(), "tablet");
        // The compact flag is compared for the non-tablet skeleton alone; on a tablet the item
        // count tells the two variants apart, 8 against 6.
        if (!view->isTabletSkeleton()) QTEST(view->isCompactSkeleton(), "compact");
        QTEST(view->itemCount(), "count");
        QTEST(view->showsWaitLine(), "waitLine");
        // Painting at any pulse works.
        view->setPulseForTest(0.5);
        // grab() renders the view into a pixmap, which runs its paint code at half pulse without
        // waiting for an animation.
        QVERIFY(!view->grab().isNull());
    }

    void skeletonUnbounded() {
        QWidget host;
        host.resize(400, 900);
        auto *view = new StatisticListLoadingView(QStringLiteral("x"), true, &host);
        // With no height limit the count cannot come from the space available, so it depends on
        // the form: 4 items when compact, 6 otherwise.
        view->setHeightUnbounded(true);
        QCOMPARE(view->itemCount(), 4);
        // Despite its name, this view is 400 wide in a host 400 wide; what sets it apart from the
        // first is that compact is not asked for.
        auto *wide = new StatisticListLoadingView(QStringLiteral("x"), false, &host);
        wide->setHeightUnbounded(true);
        wide->resize(400, 900);
        QCOMPARE(wide->itemCount(), 6);
    }

    // The window and the area given to the split view vary separately. Side by side, the summary
    // is 288 wide up to an area width of 1179 and 320 from 1180. Stacked, it takes the full width
    // of the area and a limited height.
    void splitView_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("summaryWidth");
        QTest::addColumn<int>("summaryHeight");  // checked when stacked
        QTest::newRow("1179 on a tablet") << QSize(1280, 800) << QSize(1179, 700)
                                          << int(StatisticDetailSplitView::Form::sideBySide) << 288 << 700;
        QTest::newRow("1180") << QSize(1280, 800) << QSize(1180, 700) << int(StatisticDetailSplitView::Form::sideBySide)
                              << 320 << 700;
        QTest::newRow("landscape phone") << QSize(800, 400) << QSize(780, 380)
                                         << int(StatisticDetailSplitView::Form::stacked) << 780 << 144;
        QTest::newRow("stacked 500 high") << QSize(600, 900) << QSize(580, 500)
                                          << int(StatisticDetailSplitView::Form::stacked) << 580 << 190;
    }
    void splitView() {
        QFETCH(QSize, window);
        QFETCH(QSize, area);
        QFETCH(int, summaryHeight);
        QWidget host;
        host.resize(window);
        auto *summary = new QWidget;
        // The summary asks for 600, more than any stacked height expected here, so the height
        // measured is the view's cap and not the summary's own wish.
        summary->setMinimumHeight(600);
        auto *split = new StatisticDetailSplitView(summary, new QWidget, &host);
        split->setGeometry(QRect(QPoint(0, 0), area));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTEST(int(split->form()), "form");
        QTEST(split->summaryWidth(), "summaryWidth");
        // Side by side the height column is not compared, so the 700 in those rows is only
        // informative.
        if (split->form() == StatisticDetailSplitView::Form::stacked) QCOMPARE(split->summaryHeight(), summaryHeight);
    }

    // The cap is no fixed share of the height: 300 gives 128, about 43 percent, while 700 gives
    // 240, about 34 percent. A low area thus keeps a usable summary and a high one leaves room for
    // the list.
    void stackedCap_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cap");
        QTest::newRow("300") << 300 << 128;
        QTest::newRow("500") << 500 << 190;
        QTest::newRow("700") << 700 << 240;
    }
    void stackedCap() {
        QFETCH(int, height);
        QTEST(StatisticDetailSplitView::stackedSummaryCap(height), "cap");
        // An unknown height has a cap of its own, 220, which does not depend on the row.
        QCOMPARE(StatisticDetailSplitView::stackedSummaryCap(std::nullopt), 220);
    }

    // A chip is boxed from a window width of 760 upwards, or at a smaller width when compact is
    // asked for, as the two rows at 759 show.
    void metricChip_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("boxed");
        QTest::newRow("759") << 759 << false << false;
        QTest::newRow("759 compact") << 759 << true << true;
        QTest::newRow("760") << 760 << false << true;
    }
    void metricChip() {
        QFETCH(int, windowWidth);
        QFETCH(bool, compact);
        auto *chip = new StatisticMetricChip(QStringLiteral("笔数"), QStringLiteral("12"), {}, {}, compact);
        Window w({windowWidth, 900}, chip);
        QTEST(chip->isBoxed(), "boxed");
    }

    // The window's shape picks the form: a landscape phone puts the filters in one row without a
    // card and leaves out the extra widget, while the other two sizes keep the card and show it.
    void filterCard_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("extraShown");
        QTest::newRow("landscape phone") << QSize(800, 400) << int(StatisticFilterCard::Form::landscapePhoneRow) << false;
        QTest::newRow("portrait phone") << QSize(400, 800) << int(StatisticFilterCard::Form::compactCard) << true;
        QTest::newRow("tablet") << QSize(1280, 720) << int(StatisticFilterCard::Form::card) << true;
    }
    void filterCard() {
        QFETCH(QSize, window);
        QFETCH(bool, extraShown);
        auto *primary = new QLabel(QStringLiteral("primary"));
        auto *secondary = new QLabel(QStringLiteral("secondary"));
        auto *extra = new QLabel(QStringLiteral("extra"));
        auto *card = new StatisticFilterCard(primary, secondary, extra);
        Window w(window, card);
        QTEST(int(card->form()), "form");
        QCOMPARE(extra->isVisible(), extraShown);
        if (card->form() == StatisticFilterCard::Form::landscapePhoneRow) {
            // In the row form the card is hidden, yet both filters stay in place side by side.
            // geometry() is relative to the parent, so these comparisons mean something only while
            // the two filters share one.
            QVERIFY(!card->cardWidget()->isVisible());
            QCOMPARE(primary->geometry().top(), secondary->geometry().top());
            // QRect::right() is the last column inside the rectangle, so a strict comparison is
            // enough to rule out overlap.
            QVERIFY(primary->geometry().right() < secondary->geometry().left());
        } else {
            QVERIFY(card->cardWidget()->isVisible());
            QVERIFY(primary->geometry().bottom() < secondary->geometry().top());
        }
    }

    // Wide → narrow → wide: the card follows the window both ways.
    void filterCardFollowsResizes() {
        auto *primary = new QLabel(QStringLiteral("p"));
        auto *secondary = new QLabel(QStringLiteral("s"));
        auto *card = new StatisticFilterCard(primary, secondary, new QLabel(QStringLiteral("e")));
        Window w({1280, 720}, card);
        w.w.resize(800, 400);
        QTRY_COMPARE(card->form(), StatisticFilterCard::Form::landscapePhoneRow);
        w.w.resize(1280, 720);
        QTRY_COMPARE(card->form(), StatisticFilterCard::Form::card);
        // Qt hides a widget that is given a new parent until it is shown again, so the form alone
        // would not prove that the filters are back on screen.
        QVERIFY(primary->isVisible() && secondary->isVisible());
    }

    // twoPane and wide are passed in by the caller, yet the window still has a say: on a landscape
    // phone two panes are requested, but the summary is dropped and the side panel width is 0.
    // Otherwise wide selects 320 over 288.
    void listScaffold_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("twoPane");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<int>("side");
        QTest::newRow("two panes, wide") << QSize(1280, 800) << true << true << true << 320;
        QTest::newRow("two panes") << QSize(1100, 800) << true << false << true << 288;
        QTest::newRow("portrait phone") << QSize(400, 800) << false << false << false << 0;
        QTest::newRow("landscape phone") << QSize(800, 400) << true << false << false << 0;
    }
    void listScaffold() {
        QFETCH(QSize, window);
        QFETCH(bool, twoPane);
        QFETCH(bool, wide);
        auto *summary = new QLabel(QStringLiteral("summary"));
        auto *scaffold = new StatisticAdaptiveListScaffold(summary, new QLabel(QStringLiteral("filter")),
                                                           new QLabel(QStringLiteral("content")), twoPane, wide);
        Window w(window, scaffold);
        QTEST(scaffold->summaryShown(), "summary");
        // Compares the scaffold's own answer with the label's real visibility, so the two cannot
        // drift apart.
        QCOMPARE(summary->isVisible(), scaffold->summaryShown());
        QTEST(scaffold->sidePanelWidth(), "side");
    }

    void metaTileShowsDashForEmpty() {
        StatisticDetailMetaTile tile({}, QStringLiteral("备注"), QString(), QColor(0xFF2E7D57));
        QCOMPARE(tile.shownValue(), QStringLiteral("-"));
    }

    void recordCardDetailsGap() {
        StatisticRecordCardData plain;
        plain.title = QStringLiteral("张三");
        // The copy differs from the plain card in its details alone, so subtracting the two
        // heights leaves just the gap plus one line of text.
        StatisticRecordCardData withDetails = plain;
        withDetails.details << StatisticRecordCardLine{QStringLiteral("明细"), {}, 12, 400};
        // The line height is measured with the card's current text scale instead of a fixed
        // number, so the expectation holds for whatever fonts and font option are in effect.
        const qreal line = QFontMetricsF(KitMetrics::font(12 * StatisticRecordCard::textScale())).height();
        // An empty subtitle puts the details 6 (narrow: 4) under the title.
        QVERIFY(qAbs(StatisticRecordCard::height(withDetails, 400, false) - StatisticRecordCard::height(plain, 400, false) -
                     (6 + line)) < 0.5);
        QVERIFY(qAbs(StatisticRecordCard::height(withDetails, 400, true) - StatisticRecordCard::height(plain, 400, true) -
                     (4 + line)) < 0.5);
    }

    // A card's number badge takes the theme's tones: in dark a dark tile with light digits, in
    // light a light tile with dark digits, in both forms of the card.
    void recordCardBadgeFollowsTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("light, wide") << false << false;
        QTest::newRow("dark, wide") << true << false;
        QTest::newRow("light, narrow") << false << true;
        QTest::newRow("dark, narrow") << true << true;
    }
    void recordCardBadgeFollowsTheTheme() {
        QFETCH(bool, dark);
        QFETCH(bool, narrow);
        KitTheme::setDark(dark);
        StatisticRecordCardData card;
        card.index = 8;
        card.title = QStringLiteral("李四");
        const EntityThemePalette pal = entityPalette();
        // The narrow card is tested on the surface colour and the wide one on the soft background.
        // The image is filled with it first, so that no pixel is left undefined.
        const QColor cardFill = narrow ? pal.surface : pal.softBackground;
        QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(cardFill);
        {
            // The inner scope ends the painter before any pixel is read from the image.
            QPainter p(&image);
            StatisticRecordCard::paint(&p, QRectF(0, 0, 400, 120), card, nullptr, narrow);
        }
        // The theme is global, so it is put back before the checks: a failing QCOMPARE returns at
        // once and would leave later tests in dark mode.
        KitTheme::setDark(false);
        // The badge's square starts at the card's padding; its digit sits in its middle.
        const int pad = narrow ? 9 : 12;
        // The padding and side must match the card's own layout. In the wide form the badge covers
        // pixels 12 to 39 both ways; in the narrow form, 9 to 32.
        const int side = narrow ? 24 : 28;
        const QRect badge(pad, pad, side, side);
        // Sampled near the top edge, at y 15 in the wide form, where the tile's colour is expected
        // without any of the digit over it.
        const QColor fill = image.pixelColor(badge.center().x(), badge.top() + 3);
        QColor digit = fill;
        // Searches the inside of the badge, away from its border, for the pixel whose lightness is
        // farthest from the tile. Antialiased edges are blends of both colours, so the extreme is
        // the nearest thing to the digit's true colour. If no digit was painted, digit stays equal
        // to fill and the contrast check fails.
        for (int y = badge.top() + 4; y < badge.bottom() - 3; ++y)
            for (int x = badge.left() + 4; x < badge.right() - 3; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightnessF() - fill.lightnessF()) > std::abs(digit.lightnessF() - fill.lightnessF()))
                    digit = c;
            }
        // The tile reads as part of its card's theme, its digit on the far side of it.
        QCOMPARE(fill.lightnessF() < 0.5, dark);
        QCOMPARE(cardFill.lightnessF() < 0.5, dark);
        // The sign matters as well as the distance: the digit must be lighter than a dark tile and
        // darker than a light one, by more than 0.4 on a scale from 0 to 1.
        QVERIFY2(dark ? digit.lightnessF() > fill.lightnessF() + 0.4 : digit.lightnessF() < fill.lightnessF() - 0.4,
                 qPrintable(QStringLiteral("tile %1, digit %2").arg(fill.name(), digit.name())));
    }

    // The same columns carry different titles for each side of a sale: user type 1 sees the buyer
    // and money received, type 2 the seller and money paid.
    void saleColumnsFollowTheAccount_data() {
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("seller") << qint64(1) << QStringList{"买家", "应收", "已收"};
        QTest::newRow("buyer") << qint64(2) << QStringList{"卖家", "应付", "已付"};
    }
    void saleColumnsFollowTheAccount() {
        QFETCH(qint64, userType);
        UserInfo user;
        user.user_type = userType;
        const auto cols = StatisticSaleItemTableConfig::columnsFor(user);
        QCOMPARE(cols.size(), 10);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        QTEST((QStringList{cols[1].title, cols[6].title, cols[7].title}), "titles");
        // Columns 6 to 8 hold amounts and are marked numeric, while the last column is not. Moving
        // a column means updating these positions and the cell positions in saleRow().
        QVERIFY(cols[6].numeric && cols[7].numeric && cols[8].numeric && !cols[9].numeric);
    }

    // An empty paid amount must read as ¥0 and not as a blank. An open sale shows its debt in red;
    // a settled one shows the settled text in green, with the amount written off added when
    // is_mljq is set, as in 105 due, 100 paid and 5 waived.
    void saleRow_data() {
        QTest::addColumn<SaleItem>("item");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("statusColor");
        QTest::newRow("nothing paid") << sale("7.5", "", "7.5") << "¥0" << "¥7.5" << QColor(0xFFC75146);
        QTest::newRow("settled") << sale("7.5", "7.5", "0", 1) << "¥7.5" << "已结清" << QColor(0xFF2E8B57);
        QTest::newRow("round-off") << sale("105", "100", "5", 1, 1) << "¥100" << "已结清(抹零¥5)" << QColor(0xFF2E8B57);
    }
    void saleRow() {
        QFETCH(SaleItem, item);
        QFETCH(QString, paid);
        QFETCH(QString, status);
        // The second argument is a zero-based index, so 4 comes out as row number 5 in the first
        // cell.
        const auto cells = StatisticSaleItemTableConfig::buildRow(item, 4);
        QCOMPARE(cells.size(), 10);
        QCOMPARE(cells[0].text, QStringLiteral("5"));
        QCOMPARE(cells[7].text, paid);
        // The paid amount keeps one colour in all three rows, even when nothing was paid; only the
        // status cell changes its colour with the state.
        QCOMPARE(cells[7].color, std::optional<QColor>(QColor(0xFF2E7D32)));
        QCOMPARE(cells[8].text, status);
        // The colour is optional, and dereferencing requires that the status cell has one set.
        QTEST(*cells[8].color, "statusColor");
        // An item built by sale() has nothing to show in columns 4 and 9, and the row fills them
        // with a dash instead of leaving them blank.
        QCOMPARE(cells[4].text, QStringLiteral("-"));
        QCOMPARE(cells[9].text, QStringLiteral("-"));
    }
};


// Supplies main(), which creates the application object and runs the test slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestReportViews)
#include "tst_report_views.moc"
