// The main button of every form family stays whole in view on a low window: each form opened by
// its route with its sample arguments and made longer than the window, at 900x500 and 800x480,
// and while the window goes 1280x720 → 900x500 → 1280x720; on a high window it follows the
// fields. A form's last card keeps its shadow whole. What a press sends is in sight when pressed:
// each value in view, or said beside the button.
#include "routes/route_focus_bed.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QGraphicsEffect>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <utility>

#include "common/book_providers.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/detail_record_form.h"
#include "home/page/add_sale/detail_record_page.h"
#include "home/page/add_sale/simple_record_page.h"
#include "home/page/borrow/borrow_or_prepay_repay_page.h"
#include "home/page/prepay/add_prepay_or_borrow_page.h"
#include "widgets/text_field_item.h"
#include "home/page/sale_repay/buyer_sale_repay_page.h"
#include "home/page/sale_repay/repay_form_widgets.h"
#include "pages/frames/repay_form_scaffold.h"
#include "provider/config_providers.h"
#include "support/samples.h"
#include "util/font_scale_utils.h"
#include "util/screen_utils.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale.h"

namespace {

StyledButton *buttonOf(const QWidget *page, const QString &action) {
    for (StyledButton *b : page->findChildren<StyledButton *>())
        if (b->isVisible() && b->text().startsWith(action))
            return b;
    return nullptr;
}

// The page's scrolling part: the largest scroll area it shows.
QScrollArea *contentOf(const QWidget *page) {
    QScrollArea *best = nullptr;
    for (QScrollArea *a : page->findChildren<QScrollArea *>())
        if (a->isVisible() && (!best || a->width() * a->height() > best->width() * best->height()))
            best = a;
    return best;
}

// The lowest card of the fields whose shadow an effect draws.
QWidget *lastShadowedCard(const QScrollArea *content) {
    QWidget *last = nullptr;
    int lastBottom = -1;
    for (QWidget *w : content->widget()->findChildren<QWidget *>()) {
        const QGraphicsEffect *effect = w->graphicsEffect();
        if (!effect || !effect->isEnabled() || !w->isVisibleTo(content))
            continue;
        const int bottom = w->mapTo(content->widget(), QPoint(0, w->height())).y();
        if (bottom > lastBottom) {
            last = w;
            lastBottom = bottom;
        }
    }
    return last;
}

// What of the card's shadow the view would show, clipped by something between them: empty when
// nothing is.
QString shadowCut(QWidget *card, const QScrollArea *content) {
    const QWidget *view = content->viewport();
    const QRect reach = card->graphicsEffect()->boundingRectFor(QRectF(card->rect())).toAlignedRect().translated(
        card->mapTo(view, QPoint()));
    // The view's own sides are the page's edges: a shadow may run off them.
    QRect shown = reach;
    shown.setLeft(std::max(reach.left(), 0));
    shown.setRight(std::min(reach.right(), view->width() - 1));
    for (const QWidget *w = card->parentWidget(); w; w = w->parentWidget()) {
        const QRect clip(w->mapTo(view, QPoint()), w->size());
        if (!clip.contains(shown)) {
            const auto name = [](const QWidget *w) {
                return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
            };
            const auto text = [](QRect r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
            return QStringLiteral("%1 (%2) cuts the shadow (%3) of %4").arg(name(w), text(clip), text(shown), name(card));
        }
        if (w == view)
            break;
    }
    return {};
}

// A value a press sends: the field it is typed or shown in, and how the line beside the button
// says it (worked out once the form is filled).
struct Sent {
    QWidget *field = nullptr;
    QString said;
};
// Fills a form as a user would and names what its press sends.
using Fill = std::function<QList<Sent>(QWidget *page, StateContainer &state)>;

QList<Sent> fillDetailSale(QWidget *page, StateContainer &state) {
    static_cast<AddSalePage *>(page)->tapMode(0);
    auto *form = page->findChild<DetailRecordPage *>();
    if (!form)
        return {};
    using CT = ControllerType;
    auto &draft = state.notifier(AddSaleProvider::addSaleState);
    draft.setPriceByCount(false);
    draft.setBuyerItem(samples::buyer());
    DetailFormEngine *e = form->engine();
    e->setText(CT::goodsCount, QStringLiteral("3"));
    e->setText(CT::goodsWeight, QStringLiteral("30"));
    e->setText(CT::goodsPrice, QStringLiteral("5.5"));
    e->setText(CT::realAmount, QStringLiteral("37"));
    e->setText(CT::note, QStringLiteral("abZ"));
    const auto row = [form](CT i) { return static_cast<QWidget *>(form->form()->row(int(i))); };
    return {{row(CT::shouldAmount), QStringLiteral("应收 ¥165")},
            {row(CT::realAmount), QStringLiteral("已收 ¥37")},
            {row(CT::realAmount), QStringLiteral("欠款 ¥128")},
            {row(CT::note), QStringLiteral("含备注")},
            {row(CT::buyerName), QStringLiteral("张三")}};
}

QList<Sent> fillQuickSale(QWidget *page, StateContainer &state) {
    static_cast<AddSalePage *>(page)->tapMode(1);
    auto *form = page->findChild<SimpleRecordPage *>();
    if (!form)
        return {};
    state.notifier(AddSaleProvider::addSaleState).setBuyerItem(samples::buyer());
    auto &inputs = state.notifier(SaleInputProviders::saleInputManagerProvider(SimpleRecordPage::kKind));
    inputs.field(2)->setText(QStringLiteral("50"));
    inputs.field(4)->setText(QStringLiteral("abZ"));
    return {{form->field(2), form->field(2)->params().label + QStringLiteral(" ¥50")},
            {form->field(4), QStringLiteral("含备注")},
            {form->field(1), QStringLiteral("张三")}};
}

QList<Sent> fillRepayment(QWidget *page, StateContainer &) {
    auto *form = static_cast<BuyerSaleRepayPage *>(page);
    form->cashField()->setText(QStringLiteral("20"));
    form->noteField()->setPlainText(QStringLiteral("月底"));
    form->payMethods()->segment(1)->click();
    return {{form->cashField(), QStringLiteral("¥20")},
            {form->dateText(), QStringLiteral("日期 ") + form->dateText()->text()},
            {form->payMethods(), PayMethodSegments::nameOf(form->payMethods()->current())},
            {form->noteField(), QStringLiteral("含备注")}};
}

QList<Sent> fillDraw(QWidget *page, StateContainer &) {
    auto *form = static_cast<BorrowOrPrepayRepayPage *>(page);
    form->amountField()->setText(QStringLiteral("20"));
    form->noteField()->setPlainText(QStringLiteral("月底"));
    return {{form->amountField(), QStringLiteral("¥20")}, {form->noteField(), QStringLiteral("含备注")}};
}

QList<Sent> fillPrepayment(QWidget *page, StateContainer &) {
    auto *form = static_cast<AddPrepayOrBorrowPage *>(page);
    form->buyerField()->setText(QStringLiteral("张三"));
    form->amountField()->setText(QStringLiteral("300"));
    form->noteField()->setPlainText(QStringLiteral("月底"));
    return {{form->buyerField(), QStringLiteral("张三")},
            {form->dateField(), form->dateField()->text()},
            {form->amountField(), QStringLiteral("¥300")},
            {form->noteField(), QStringLiteral("含备注")}};
}

// A buyer's or goods' form: each typed row filled, named by its label.
Fill fillEntity(QList<std::pair<QString, QString>> typed) {
    return [typed](QWidget *page, StateContainer &) {
        QList<Sent> sent;
        for (QWidget *w : page->findChildren<QWidget *>())
            for (const auto &[label, text] : typed)
                if (auto *row = dynamic_cast<TextFieldItem *>(w); row && row->label() == label) {
                    row->lineEdit()->setText(text);
                    sent << Sent{row, label + QLatin1Char(' ') + text};
                }
        return sent;
    };
}

// Each value the press would send that shows neither whole in view nor in what the foot says
// (the line beside the button, the button's own text).
QStringList unseenValues(const QList<Sent> &sent, const QWidget *page, const QString &action) {
    const StyledButton *button = buttonOf(page, action);
    QString said = button ? button->text() : QString();
    // The line of the form shown (the record tab keeps the other entry modes, hidden).
    for (const QWidget *line : page->findChildren<QWidget *>(QStringLiteral("formSentLine")))
        if (line->isVisible() && whollyInView(line))
            said += QLatin1Char('\n') + line->accessibleName();
    QStringList unseen;
    for (const Sent &s : sent)
        if (!s.field || (!whollyInView(s.field) && !said.contains(s.said)))
            unseen << s.said;
    return unseen;
}

}  // namespace

Q_DECLARE_METATYPE(Fill)

class TstRouteFormActions : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;

private Q_SLOTS:
    void initTestCase() { m_bed.startUp(); }
    void cleanupTestCase() { m_bed.shutDown(); }

    void mainActionInView_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");  // how the main button's text starts
        QTest::addColumn<QList<QSize>>("sizes");  // the window's sizes in turn
        struct Form {
            const char *family;
            const char *path;
            const char *action;
        };
        const Form forms[] = {
            {"repayment", "/buyer_sale_repay_page", "确认还款"},
            {"draw", "/borrow_or_prepay_repay_page", "确认取款"},
            {"new prepayment", "/add_prepay_or_borrow_page", "确认新增预存款"},
            {"new goods", "/add_goods_page", "保存货品"},
            {"new operator", "/add_operator", "保存操作员"},
            {"operator", "/modify_operator", "保存修改"},
            {"shop order with address", "/mall_product_detail", "微信支付"},
            {"registration", "/register", "完成注册"},
        };
        const std::pair<const char *, QList<QSize>> walks[] = {
            {"900x500", {QSize(900, 500)}},
            {"800x480", {QSize(800, 480)}},
            {"1280x720 to 900x500 and back", {QSize(1280, 720), QSize(900, 500), QSize(1280, 720)}},
        };
        for (const Form &f : forms)
            for (const auto &[walk, sizes] : walks)
                QTest::addRow("%s, %s", f.family, walk)
                    << QString::fromUtf8(f.path) << QString::fromUtf8(f.action) << sizes;
    }
    void mainActionInView() {
        QFETCH(QString, path);
        QFETCH(QString, action);
        QFETCH(QList<QSize>, sizes);
        TestEnv env({.store = true, .api = false});
        Navigator *nav = nullptr;
        std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, sizes.first(), false, nav);
        QVERIFY(window);
        NavigatorUtils::push(nav, path, {.arguments = RouteSamples::argumentsOf(path)});
        QCOMPARE(nav->depth(), 2);
        RouteFocusBed::settle(nav);
        QWidget *page = nav->topPage();
        // As long as a busy form gets (a lost write's warning, every row shown, a large font): a
        // block of a window's height above the fields.
        QScrollArea *content = contentOf(page);
        QVERIFY(content && content->widget() && content->widget()->layout());
        auto *block = new QWidget;
        block->setFixedHeight(720);
        static_cast<QBoxLayout *>(content->widget()->layout())->insertWidget(0, block);
        block->show();
        for (const QSize size : sizes) {
            window->resize(size);
            QTRY_COMPARE(page->window()->size(), size);
            QTRY_VERIFY(content->verticalScrollBar()->maximum() > 0);
            // Seen from the top of the fields, as the form opens.
            content->verticalScrollBar()->setValue(0);
            StyledButton *button = nullptr;
            QTRY_VERIFY2((button = buttonOf(page, action)) && whollyInView(button) && !FocusWalk::isCovered(button),
                         qPrintable(QStringLiteral("%1 at %2x%3").arg(action).arg(size.width()).arg(size.height())));
        }
        // Without the block, on a high window the fields fit and the button follows them (past
        // the page's own padding under its last card), not at the window's foot.
        delete block;
        window->resize(1280, 1000);
        QTRY_VERIFY(content->verticalScrollBar()->maximum() == 0);
        StyledButton *button = buttonOf(page, action);
        QVERIFY(button);
        const auto gap = [&] {
            return button->mapTo(window.get(), QPoint()).y() - content->mapTo(window.get(), QPoint(0, content->height())).y();
        };
        QTRY_VERIFY2(gap() <= 40, qPrintable(QStringLiteral("%1 lies %2 px under the fields").arg(action).arg(gap())));
        settleLayers(window.get());
        window.reset();
        NavigatorProvider::instance().attach(nullptr);
    }

    // A form saved at the largest font on a low window, longer than it: wherever its fields are
    // scrolled, each value the press sends is in view or said beside the button, which names
    // the amounts a sale records and that a note goes with it.
    void sentValuesInSight_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("custom");  // the book names a surcharge and a deduction
        QTest::addColumn<bool>("block");   // a block a window high above the fields
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QSize>("size");
        struct Form {
            const char *family;
            const char *path;
            const char *action;
            bool custom;
            bool block;
            Fill fill;
        };
        const Form forms[] = {
            {"明细记账", "/add_sale_page", "保存", true, false, fillDetailSale},
            {"快速记账", "/add_sale_page", "保存记录", true, false, fillQuickSale},
            {"repayment", "/buyer_sale_repay_page", "确认还款", false, true, fillRepayment},
            {"draw", "/borrow_or_prepay_repay_page", "确认取款", false, true, fillDraw},
            {"new prepayment", "/add_prepay_or_borrow_page", "确认新增预存款", false, true, fillPrepayment},
            {"new buyer", "/add_buyer_page", "保存买家", false, true,
             fillEntity({{QStringLiteral("姓名"), QStringLiteral("李四")},
                         {QStringLiteral("手机号"), QStringLiteral("13800000000")}})},
            {"new goods", "/add_goods_page", "保存货品", false, true,
             fillEntity({{QStringLiteral("货品名称"), QStringLiteral("白菜")},
                         {QStringLiteral("默认售价"), QStringLiteral("3.5")}})},
        };
        for (const Form &f : forms)
            for (const QSize size : {QSize(900, 500), QSize(420, 800)})
                QTest::addRow("%s, %dx%d", f.family, size.width(), size.height())
                    << QString::fromUtf8(f.path) << QString::fromUtf8(f.action) << f.custom << f.block << f.fill << size;
    }
    void sentValuesInSight() {
        QFETCH(QString, path);
        QFETCH(QString, action);
        QFETCH(bool, custom);
        QFETCH(bool, block);
        QFETCH(Fill, fill);
        QFETCH(QSize, size);
        TestEnv env({.store = true, .api = false});
        MoStorage::setHasShownSellerAddSaleGuide();
        Navigator *nav = nullptr;
        std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, size, false, nav);
        QVERIFY(window);
        const double largest = FontScaleUtils::kOptions.last();
        const auto detach = qScopeGuard([&] {
            settleLayers(window.get());
            window.reset();
            NavigatorProvider::instance().attach(nullptr);
            TextScale::set(1.0);
        });
        BookInfo book = renderBook();
        if (custom) {
            book.add_name_1 = QStringLiteral("运费");
            book.sub_name_1 = QStringLiteral("损耗");
        }
        signInAs(*env.container, renderUser(1, 1), book);
        env.container->notifier(ConfigProviders::config).changeFontScale(largest);
        TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(size), largest));
        NavigatorUtils::push(nav, path, {.arguments = RouteSamples::argumentsOf(path)});
        QCOMPARE(nav->depth(), 2);
        RouteFocusBed::settle(nav);
        QWidget *page = nav->topPage();
        const QList<Sent> sent = fill(page, *env.container);
        QVERIFY(!sent.isEmpty());
        RouteFocusBed::settle(nav);
        // The fields the values are in scroll in the form's content.
        QScrollArea *content = nullptr;
        for (QWidget *w = sent.first().field; w && !content; w = w->parentWidget())
            content = qobject_cast<QScrollArea *>(w);
        QVERIFY(content && content->widget());
        if (block) {
            auto *above = new QWidget;
            above->setFixedHeight(720);
            static_cast<QBoxLayout *>(content->widget()->layout())->insertWidget(0, above);
            above->show();
        }
        QScrollBar *bar = content->verticalScrollBar();
        // On the low window it is longer than the window (a high one may hold it whole).
        if (size.height() <= 500)
            QTRY_VERIFY2(bar->maximum() > 0, "the form fits the window");
        // As it opens, scrolled to its end, and in between.
        for (const int step : {0, 2, 1}) {
            bar->setValue(bar->maximum() * step / 2);
            QStringList unseen;
            QTRY_VERIFY2((unseen = unseenValues(sent, page, action)).isEmpty(),
                         qPrintable(QStringLiteral("scrolled %1/2: %2 neither in view nor beside %3")
                                        .arg(step).arg(unseen.join(QStringLiteral(", ")), action)));
        }
    }

    // A form's last card shows its shadow whole: nothing between it and the view cuts it, at the
    // view's end, at any window size and in either theme.
    void lastCardShadowWhole_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("card");  // the card's name; none: the lowest card
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        const QList<QSize> sizes{QSize(1280, 720), QSize(900, 500), QSize(800, 480), QSize(420, 800)};
        const JsonValue service{{"name", "短信套餐"}, {"id", 101}, {"price", 30.0},
                                {"price_desc", ""}, {"desc", "还款、欠款提醒短信"}, {"need_addr", 0}};
        struct Form {
            const char *family;
            QString path;
            QVariant arguments;
            QString card;
            QList<QSize> sizes;
        };
        const Form forms[] = {
            // The forms on the repayment scaffold: a card of rows, and below it (the repayment's) a
            // card of its own.
            {"repayment", "/buyer_sale_repay_page", RouteSamples::argumentsOf("/buyer_sale_repay_page"), {}, sizes},
            {"draw", "/borrow_or_prepay_repay_page", RouteSamples::argumentsOf("/borrow_or_prepay_repay_page"), {}, sizes},
            {"loan repayment", "/borrow_or_prepay_repay_page",
             QVariant(RouteIds::moneyRepay(1, QStringLiteral("王五"), 31, Decimal::fromInt(500))), {}, sizes},
            // A settings page: its cards straight in its column, and a shop order's payment card
            // beside (or under) the product's.
            {"book settings", "/book_setting", {}, {}, sizes},
            {"shop order", "/mall_product_detail",
             QVariant(QVariantMap{{"product", QVariant::fromValue(MallProduct::fromJson(service))}}),
             QStringLiteral("paymentCard"), sizes},
            // The form card of new goods, alone and centred on a wide window, above its tips card on
            // a narrow one.
            {"new goods", "/add_goods_page", {}, QStringLiteral("formPanel"), {QSize(1280, 720), QSize(500, 900), QSize(420, 800)}},
        };
        for (const Form &f : forms)
            for (const QSize size : f.sizes)
                for (const bool dark : {false, true})
                    QTest::addRow("%s, %dx%d, %s", f.family, size.width(), size.height(), dark ? "dark" : "light")
                        << f.path << f.arguments << f.card << size << dark;
    }
    void lastCardShadowWhole() {
        QFETCH(QString, path);
        QFETCH(QVariant, arguments);
        QFETCH(QString, card);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        TestEnv env({.store = true, .api = false});
        Navigator *nav = nullptr;
        std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, size, dark, nav);
        QVERIFY(window);
        const auto detach = qScopeGuard([&] {
            settleLayers(window.get());
            window.reset();
            NavigatorProvider::instance().attach(nullptr);
        });
        NavigatorUtils::push(nav, path, {.arguments = arguments});
        QCOMPARE(nav->depth(), 2);
        RouteFocusBed::settle(nav);
        QScrollArea *content = contentOf(nav->topPage());
        QVERIFY(content && content->widget());
        QWidget *shadowed = card.isEmpty() ? lastShadowedCard(content) : content->widget()->findChild<QWidget *>(card);
        QVERIFY(shadowed && shadowed->graphicsEffect());
        // At the fields' end, the card's foot in view and nothing left to lay out.
        QScrollBar *bar = content->verticalScrollBar();
        const auto footShown = [&] {
            bar->setValue(bar->maximum());
            const int foot = shadowed->mapTo(content->viewport(), QPoint(0, shadowed->height())).y();
            return shadowed->isVisible() && foot > 0 && foot <= content->viewport()->height();
        };
        QTRY_VERIFY(footShown());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString cut = shadowCut(shadowed, content);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
};

QTEST_MAIN(TstRouteFormActions)
#include "tst_route_form_actions.moc"
