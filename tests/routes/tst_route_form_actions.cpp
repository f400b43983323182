// The main button of every form family stays whole in view on a low window: each form opened by
// its route with its sample arguments and made longer than the window, at 900x500 and 800x480,
// and while the window goes 1280x720 → 900x500 → 1280x720; on a high window it follows the
// fields.
#include "routes/route_focus_bed.h"

#include <QBoxLayout>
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
};

QTEST_MAIN(TstRouteFormActions)
#include "tst_route_form_actions.moc"
