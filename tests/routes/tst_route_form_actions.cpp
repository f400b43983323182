// The main button of every form family stays whole in view on a low window: each form opened by
// its route with its sample arguments and made longer than the window, at 900x500 and 800x480,
// and while the window goes 1280x720 → 900x500 → 1280x720; on a high window it follows the
// fields. A form's last card keeps its shadow whole.
#include "routes/route_focus_bed.h"

#include <QBoxLayout>
#include <QGraphicsEffect>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

#include "widgets/entity_control_styles.h"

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

}  // namespace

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
