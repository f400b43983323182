// Renders the record tab and its parts (mode bar and rail, calculator, guide, draft cards, form
// rows, save-success overlay), light and dark, to PNG files for review: render_record <out dir>.
#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "routers/home_router.h"
#include "home/page/add_sale/add_sale_calculator.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_guide_dialog.h"
#include "home/page/add_sale/add_sale_page.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_mark.h"
#include "widgets/overlay_host.h"

namespace {

// Type 1 is used for the seller and type 2 for the buyer; admin is 1 or 0.
void signIn(StateContainer &c, qint64 type, qint64 admin) { signInAs(c, renderUser(type, admin), renderBook(false)); }

// The record tab.
struct Shell : RenderWindow {
    AddSalePage *page;
    explicit Shell(QSize size) : RenderWindow(size) {
        // The tab is pushed before the window is shown, so the first frame already contains it.
        page = push(new AddSalePage, QStringLiteral("/add_sale_page"));
        show(150);
    }
};

// Every mode of the account's mode bar, as the tab shows it with the mode's panel.
void shootModes(Shell &s, const QString &out, const QString &who, QSize size, const QString &theme) {
    // A copy of the mode list, so the loop does not depend on the bar while tapMode changes the
    // tab.
    const auto modes = s.page->modeBar()->modes();
    for (const auto &m : modes) {
        s.page->tapMode(m.mode);
        settleScene(250);
        renderShot(&s.window, out,
                   QStringLiteral("mode%1_%2_%3x%4").arg(m.mode).arg(who).arg(size.width()).arg(size.height()) + theme);
    }
    // Goes back to the first mode, so the scenes that follow in the same window start from there.
    // This needs a bar with at least one mode.
    s.page->tapMode(modes.first().mode);
    settleScene(150);
}

// The calculator with three results in its history.
void shootCalculator(Shell &s, const QString &out, QSize size, const QString &theme) {
    // Leaves the dialog open at the end; a caller that goes on using the window has to close the
    // top layer itself.
    s.page->showFloatingCalculator();
    settleScene(300);
    // The calculator is found as the content of the topmost layer, so it must have opened and no
    // other layer may lie above it.
    auto *dialog = qobject_cast<AddSaleCalculatorDialog *>(OverlayHost::of(s.page)->topLayer()->content());
    // Each expression is typed key by key, with * and / turned into the × and ÷ key labels and
    // other characters passed as they are. By plain arithmetic the results are 42, an endless
    // 0.333… and 65 × 0.08 = 5.2, so the history gets a short, a long and a percent entry.
    for (const QString &e : {QStringLiteral("12*3.5"), QStringLiteral("1/3"), QStringLiteral("(100-35)*8%")}) {
        for (QChar ch : e)
            dialog->calculator()->press(ch == QLatin1Char('*')   ? QStringLiteral("×")
                                        : ch == QLatin1Char('/') ? QStringLiteral("÷")
                                                                 : QString(ch));
        // Ends the expression, which puts it in the history before the next one is typed.
        dialog->calculator()->press(QStringLiteral("="));
    }
    settleScene(100);
    const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    renderShot(&s.window, out, QStringLiteral("calculator_") + at + theme);
    // Opened by the keyboard: the focus ring round the keys.
    s.window.setAttribute(Qt::WA_KeyboardFocusChange, true);
    // The attribute is set by hand instead of by a real key press, so the focus mark has to be
    // told to look at the window again.
    FocusMark::refreshWindowOf(&s.window);
    settleScene(100);
    renderShot(&s.window, out, QStringLiteral("calculator_keyboard_") + at + theme);
    // Put back to false, so that later shots of this window, such as the guide, have no keyboard
    // ring.
    s.window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    FocusMark::refreshWindowOf(&s.window);
}

// Builds a draft item from plain strings. An empty string leaves its field unset instead of
// storing empty text, and the draft cards rely on that difference: an unset total is what marks an
// item as unfinished. Calculation by count is switched on; a caller that wants the other way
// resets it.
AddSaleItem item(const QString &name, const QString &count, const QString &unit, const QString &total,
                 const QString &real) {
    AddSaleItem i;
    i.goods_name = name;
    if (!count.isEmpty())
        i.count = count;
    if (!unit.isEmpty())
        i.unit = unit;
    if (!total.isEmpty())
        i.total_amount = total;
    if (!real.isEmpty())
        i.real_amount = real;
    i.is_calculate_by_count = 1;
    return i;
}

}  // namespace

int main(int argc, char **argv) {
    // Has to be set before QApplication is constructed, because the platform is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_record_out"));
    // The mode panels as the app registers them.
    HomeRouter::registerEntryPanels();
    FakeApi api;
    // Requests for lists get empty answers; the goods in the pictures come from the test hook
    // below.
    answerListsEmpty(api);
    configureNetFor(api);

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        QList<GoodsItem> often;
        const QStringList names{QStringLiteral("大白菜"), QStringLiteral("红富士苹果（精选一级）"), QString(),
                                QStringLiteral("土豆"), QStringLiteral("西红柿"), QStringLiteral("黄瓜")};
        // Ids follow the index plus one, and each row is marked as often used. The third name is
        // empty on purpose of the list, so id 3 shows how a row without a name is drawn.
        for (int i = 0; i < names.size(); ++i) {
            GoodsItem g;
            g.id = i + 1;
            g.name = names[i];
            g.is_often = QStringLiteral("1");
            often << g;
        }
        // Seller tab, wide and narrow.
        signIn(c, 1, 1);
        hooks(c.notifier(GoodsProvider::goodsState))._setData(often, false, true);
        // With both guides marked as shown, the tab does not open one by itself over the shots;
        // the guide scenes below open it explicitly.
        MoStorage::setHasShownSellerAddSaleGuide();
        MoStorage::setHasShownBuyerAddSaleGuide();
        // Index 1 is the long name with brackets, so the form has to fit it at both widths.
        c.notifier(AddSaleProvider::addSaleState).setGoodsItem(often[1]);
        for (QSize size : {QSize(1280, 720), QSize(719, 900)}) {
            // One window serves the tab, the modes, the calculator and the guide in turn, so each
            // step must leave it ready for the next.
            Shell s(size);
            renderShot(&s.window, out, QStringLiteral("tab_seller_%1x%2").arg(size.width()).arg(size.height()) + theme);
            shootModes(s, out, QStringLiteral("seller"), size, theme);
            shootCalculator(s, out, size, theme);
            // shootCalculator leaves its dialog open; it is closed here and given time to go
            // before the guide opens.
            OverlayHost::of(s.page)->topLayer()->close();
            settleScene(300);
            // Across the calls in this function the first flag carries admin and the second picks
            // the buyer's guide over the seller's. The callback ignores its result, as the scene
            // just needs the picture.
            showAddSaleGuideDialog(s.page, true, false, [](bool) {});
            settleScene(300);
            renderShot(&s.window, out, QStringLiteral("guide_seller_%1x%2").arg(size.width()).arg(size.height()) + theme);
        }
        {
            Shell s(QSize(420, 800));
            // The seller is still signed in here; the second flag, now true, is what asks for the
            // buyer's guide.
            showAddSaleGuideDialog(s.page, true, true, [](bool) {});
            settleScene(300);
            renderShot(&s.window, out, QStringLiteral("guide_buyer_420x800") + theme);
            OverlayHost::of(s.page)->topLayer()->close();
            settleScene(300);
            s.page->showFloatingCalculator();
            settleScene(300);
            renderShot(&s.window, out, QStringLiteral("calculator_420x800") + theme);
        }
        // Low windows: every key whole, the history beside them or giving way.
        for (QSize size : {QSize(900, 500), QSize(800, 480), QSize(700, 400), QSize(600, 360), QSize(420, 480)}) {
            // The window ends with the loop turn, so the open calculator needs no closing. These
            // sizes differ from the ones used above, which keeps the calculator file names apart.
            Shell s(size);
            shootCalculator(s, out, size, theme);
        }
        // A low window: the steps scroll above the closing button, which stays in view.
        for (bool admin : {false, true}) {
            Shell s(QSize(900, 500));
            showAddSaleGuideDialog(s.page, admin, false, [](bool) {});
            settleScene(300);
            // The account kind is part of the name because both turns use the same window size.
            renderShot(&s.window, out, QStringLiteral("guide_seller_%1_900x500").arg(admin ? "admin" : "operator") + theme);
        }
        // Buyer tab.
        signIn(c, 2, 0);
        // The goods are set again after this sign-in instead of counting on the earlier list to
        // survive it.
        hooks(c.notifier(GoodsProvider::goodsState))._setData(often, false, true);
        c.notifier(AddSaleProvider::addSaleState).setGoodsItem(often[3]);
        for (QSize size : {QSize(1280, 720), QSize(719, 900)}) {
            // The calculator is left out for the buyer: its file names carry no account, so
            // shooting it at these sizes would overwrite the seller's pictures.
            Shell s(size);
            renderShot(&s.window, out, QStringLiteral("tab_buyer_%1x%2").arg(size.width()).arg(size.height()) + theme);
            shootModes(s, out, QStringLiteral("buyer"), size, theme);
        }
        // Draft cards.
        {
            AddSaleDraftCardList::Config cfg;
            // An item with neither count nor total, calculated the other way, with a named
            // addition of 5, an unnamed deduction of 1.50 and a note, so the card has to show its
            // adjustments.
            AddSaleItem adj = item(QStringLiteral("土豆"), QString(), QStringLiteral("4"), QString(), QString());
            adj.is_calculate_by_count = 0;
            adj.add_amount_1 = QStringLiteral("5");
            adj.add_name_1 = QStringLiteral("运费");
            adj.sub_amount_2 = QStringLiteral("1.50");
            adj.note = QStringLiteral("明早送货");
            // Four cases: paid in full (3 × 12 = 36, 36 received), partly paid (10 × 8.5 = 85, 50
            // received), the unfinished item with adjustments, and an item with nothing set.
            cfg.items = {item(QStringLiteral("大白菜"), QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("36"),
                              QStringLiteral("36")),
                         item(QStringLiteral("红富士苹果"), QStringLiteral("10"), QStringLiteral("8.5"),
                              QStringLiteral("85"), QStringLiteral("50")),
                         adj, AddSaleItem()};
            cfg.shouldLabel = QStringLiteral("应收");
            cfg.realLabel = QStringLiteral("已收");
            cfg.statusLabel = QStringLiteral("状态");
            // The missing total is tested first. In the empty item both amounts are unset and
            // would compare equal, so without this order it would be shown as settled. The ¥35 is
            // fixed text that fits the one item reaching the last line: 85 − 50 = 35.
            cfg.statusOf = [](const AddSaleItem &i) {
                if (!i.total_amount)
                    return AddSaleDraftListStatus{QStringLiteral("未完成"), QColor(0x8E24AA)};
                if (i.real_amount == i.total_amount)
                    return AddSaleDraftListStatus{QStringLiteral("已结清"), QColor(0x43A047)};
                return AddSaleDraftListStatus{QStringLiteral("欠 ¥35"), QColor(0xE53935)};
            };
            // An unset total is shown as 0, which covers the last two items.
            cfg.shouldAmountOf = [](const AddSaleItem &i) { return i.total_amount.value_or(QStringLiteral("0")); };
            QWidget host;
            host.resize(900, 600);
            host.setAutoFillBackground(true);
            // The page colour is put into the Window role, so the strip round the list is painted
            // like the app's page in the current theme.
            QPalette pal = host.palette();
            pal.setColor(QPalette::Window, entityPageBackgroundColor(&host));
            host.setPalette(pal);
            auto *list = new AddSaleDraftCardList(cfg, &host);
            // Placed by hand, as the host has no layout: 16 + 868 + 16 = 900 and 16 + 568 + 16 =
            // 600 leave an even margin of 16.
            list->setGeometry(16, 16, 868, 568);
            host.show();
            settleScene(100);
            renderShot(&host, out, QStringLiteral("draft_cards") + theme);
        }
        // Form rows.
        {
            QWidget host;
            host.resize(620, 360);
            auto *col = new QVBoxLayout(&host);
            // Manager 0 belongs to another sale type than the quick form's manager 1. It is taken
            // by reference because the rows below use its controllers directly.
            SaleInputManager &m = c.notifier(SaleInputProviders::saleInputManagerProvider(0));
            m.field(2)->setText(QStringLiteral("12"));
            m.field(15)->setText(QStringLiteral("-1.5"));
            // One set of metrics serves the four rows, so their labels and inputs are laid out by
            // the same figures.
            const auto metrics = AddSaleFormLayoutMetrics::fromMaxWidth({}, true, 1.0, 580);
            AddSaleFormField::Params picker;
            picker.metrics = metrics;
            picker.label = QStringLiteral("货品名称");
            picker.hintText = QStringLiteral("点击选择");
            picker.controller = m.field(0);
            picker.showPickerArrow = true;
            picker.onTap = [] {};
            AddSaleFormField::Params count;
            count.metrics = metrics;
            count.label = QStringLiteral("货品数量");
            count.controller = m.field(2);
            count.onTap = [] {};
            count.suffixUnit = QStringLiteral("件");
            count.isFocus = true;
            count.helperText = QStringLiteral("回车跳到下一项，Ctrl+S 保存");
            count.options = {new AddSaleInlineOption(QStringLiteral("按件计价"), true, {}, metrics.optionFontSize, true)};
            // Copying count keeps its metrics, tap handler and helper text. The options must be
            // replaced: the copy holds a pointer to the same option widget, and a widget can sit
            // in just one row.
            AddSaleFormField::Params tare = count;
            tare.label = QStringLiteral("皮重");
            tare.controller = m.field(15);
            tare.isFocus = false;
            tare.suffixUnit = QStringLiteral("斤");
            tare.options = {new AddSaleInlineOption(QStringLiteral("公斤"), false, {}, metrics.optionFontSize, true)};
            // Starts from fresh parameters instead of a copy, so this row has no helper text,
            // option or tap handler. Without an input border it reads as a result, not an entry.
            AddSaleFormField::Params due;
            due.metrics = metrics;
            due.label = QStringLiteral("应收金额");
            due.controller = m.field(11);
            due.showInputBorder = false;
            due.textColor = QColor(0xE53935);
            due.fontSize = 18;
            due.suffixUnit = QStringLiteral("元");
            m.field(11)->setText(QStringLiteral("36"));
            for (const auto &p : {picker, count, tare, due})
                col->addWidget(new AddSaleFormField(p, &host));
            host.show();
            settleScene(100);
            renderShot(&host, out, QStringLiteral("form_rows") + theme);
        }
        // The save-success overlay at about 200 and 800 ms: frames of its animation, for review
        // only; then at rest, all in place before it fades (audited like every scene).
        SaleSaveSuccessOverlay::setManualClock(true);
        const SaleSaveSuccessInfo book{QStringLiteral("记账成功"), Decimal::fromDouble(1234.5), QStringLiteral("张三"),
                                       QStringLiteral("白菜"), 3, QStringLiteral("已入账"), SaleSuccessScene::book};
        const SaleSaveSuccessInfo repay{QStringLiteral("还款成功"), Decimal::fromInt(800), QStringLiteral("李四"),
                                        QStringLiteral("微信 · 预存款"), 2, QStringLiteral("已收款"), SaleSuccessScene::repay};
        // Both messages are shot at both sizes; the name in the pair starts the file name and
        // keeps the two sets apart.
        for (const auto &[info, name] : {std::pair{book, QStringLiteral("overlay")}, std::pair{repay, QStringLiteral("overlay_repay")}}) {
            for (QSize size : {QSize(1280, 720), QSize(420, 800)}) {
                const QString at = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height()) + theme;
                Shell s(size);
                showSaleSaveSuccessOn(s.page, info);
                settleScene(60);
                // Null when no overlay is showing, so the loops below test it before they advance
                // the clock.
                SaleSaveSuccessOverlay *o = SaleSaveSuccessOverlay::active();
                // While the card still turns and grows in, with the ripples out; the seal on its way.
                for (int i = 0; i < 12 && o; ++i)
                    o->advance(16);
                // The 12 steps of 16 ms above bring the animation to 192 ms. The clock stands
                // still between steps, so this wait lets the frame be painted without moving it
                // on.
                settleScene(20);
                renderMotionShot(&s.window, out, name + QStringLiteral("_entering") + at);
                // The count goes on from 12 instead of starting again: 38 more steps make 50 in
                // all, and 50 × 16 = 800 ms.
                for (int i = 12; i < 50 && o; ++i)
                    o->advance(16);
                settleScene(20);
                renderMotionShot(&s.window, out, name + at);
                // At rest: the last frame before the fade, frame by frame as the counter counts.
                const double rest = SaleSaveSuccessOverlay::kFadeStart;
                // value() is the share of the animation already played, so the rest is multiplied
                // by the duration to get milliseconds. The last step is cut to fit: with 5 ms left
                // it advances 5 instead of 16 and stops at the start of the fade. The small
                // tolerance keeps rounding from causing endless tiny steps.
                while (o && o->value() < rest - 1e-9)
                    o->advance(std::min(16.0, (rest - o->value()) * SaleSaveSuccessOverlay::kDurationMs));
                settleScene(20);
                renderShot(&s.window, out, name + QStringLiteral("_rest") + at);
                // One long step carries the animation on through its fade, and the wait below lets
                // the overlay go before the window does. The pointer is not used after this; the
                // next turn asks for the active overlay afresh.
                if (o)
                    o->advance(3000);
                settleScene(60);
            }
        }
        // The manual clock is a static switch shared by all overlays, so it is turned off again
        // before the pass ends.
        SaleSaveSuccessOverlay::setManualClock(false);
    }
    return finishRender();
}
