/*
 * Runs the buyer and goods list pages in a window against a fake server and checks what they show,
 * send and store. A test registers answers on m_env.api, opens a page through the navigator, waits
 * with the QTRY_ macros until the answer has arrived, and then reads the page, its binding, the
 * recorded toasts or the request log. Steps that a click would not reach directly go through
 * hooks(). Guide tests create a ManualTime before the page opens, so the guide delays move only
 * when the test steps them. The tests share m_env and the stored guide flags, both set up again
 * before every data row.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "provider/config_providers.h"
#include "support/text_audit.h"
#include "util/font_scale_utils.h"
#include "widgets/kit_hooks.h"
#include "home/page/buyer/buyer_list_page.h"
#include "pages/frames/master_list_guides.h"
#include "pages/frames/master_list_rows.h"
#include "home/page/goods/goods_list_page.h"
#include "list_page_fixture.h"
#include "provider/paged_list_binding.h"
#include "widgets/load_error_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/az_index_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/toast_layer.h"
#include "widgets/empty_view.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/my_app_bar.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "home/page/buyer/add_buyer_page.h"
#include "home/page/goods/add_goods_page.h"
#include "util/string_extension.h"
#include "support/test_hooks.h"

namespace {

// Wraps rows as the JSON array a list endpoint answers with. No rows give an empty array, which
// the pages treat as a successful load with nothing in it.
JsonValue arrayOf(const QList<JsonValue> &rows) {
    JsonValue a = JsonValue::makeArray();
    for (const JsonValue &r : rows) a.append(r);
    return a;
}

// Builds a buyer for the app's own state, while buyerJson builds one as a server row. Leaving out
// mobile keeps the optional unset, which differs from a mobile made of blanks.
BuyerItem buyer(qint64 id, const QString &name, const QString &initials, std::optional<QString> mobile = {}) {
    return BuyerItem{.id = id, .name = name, .mobile = mobile, .initials = initials};
}

// Price and favourite mark are strings, as in the model: "1" in often marks a favourite, "0" does
// not. The defaults give a plain item without a price.
GoodsItem goods(qint64 id, const QString &name, const QString &unit = QStringLiteral("箱"),
                const QString &often = QStringLiteral("0"), const QString &price = QStringLiteral("0")) {
    GoodsItem g;
    g.id = id;
    g.name = name;
    g.unit = unit;
    g.unit_price = price;
    g.is_often = often;
    // The initials here are just the first character of the name, so "白菜" gets "白" and not the
    // "bc" that the server rows carry. Don't use this helper where Latin initials matter.
    g.initials = name.left(1);
    return g;
}

// Clicks the middle of an action box of the open row (0: "编辑", 1: "删除").
void clickSwipeAction(AppListView *list, int item, int action) {
    // The item number is turned into a view row first, because the list also has groups and the
    // two counts can differ.
    const QRect r = list->visualRect(list->model()->index(list->rowForItem(item), 0));
    // QRect::right() is one pixel short of the real edge, hence the + 1. Two boxes of 72 px end at
    // that edge and + 36 aims at the middle of one: action 0 lands 108 px before the edge, action
    // 1 lands 36 px before it. The row must be open already, or the click hits the row itself.
    const int x = r.right() + 1 - (2 - action) * 72 + 36;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, r.top() + 20));
}

}  // namespace

// Qt Test calls init and cleanup around each test and each data row, so no row sees the state of
// the one before. A slot ending in _data fills the table for the slot of the same name.
class TstListPages : public QObject {
    Q_OBJECT

    PickerEnv m_env;

    // Registering an endpoint again changes its later answers, which tests use to turn a failure
    // into a success. A delay above 0 leaves time to observe the state before the answer.
    void serveBuyers(const QList<JsonValue> &rows, int delay = 0) {
        m_env.api->on("buyer_list", FakeApi::ok(arrayOf(rows)).withDelay(delay));
    }
    void serveGoods(const QList<JsonValue> &rows, int delay = 0) {
        m_env.api->on("goods_list", FakeApi::ok(arrayOf(rows)).withDelay(delay));
    }
    // Returns as soon as the page is pushed. Its load is still running then, so callers wait for
    // rows or for a shown state before they touch the list.
    BuyerListPage *openBuyers() { return openPage<BuyerListPage>(m_env.nav, "/buyer_list_page"); }
    GoodsListPage *openGoods() { return openPage<GoodsListPage>(m_env.nav, "/goods_list_page"); }

private Q_SLOTS:
    void init() {
        // 1280 x 720 is wide enough for the layout with the side panel. Tests that need another
        // one resize the window themselves.
        m_env.setUp(QSize(1280, 720));
        // No guide unless a test asks for one.
        MoStorage::setHasShownBuyerListSwipeHint();
        // Each guide has its own flag. A test that wants a guide removes that flag's key from the
        // store before it opens the page, since the page decides during the visit.
        MoStorage::setHasShownGoodsListSwipeHint();
        MoStorage::setHasShownGoodsListOftenHint();
    }
    void cleanup() { m_env.tearDown(); }

    void layout_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("side");
        QTest::addColumn<QMargins>("padding");
        // The rows pin the steps of the layout. A side panel of 300 becomes 272 between widths
        // 1180 and 1179, and the padding changes with it. 800x1200 and 900x1000 are taller than
        // wide and expect the stacked form with side width 0, although both are wider than a
        // phone. At 500 the horizontal padding drops from 16 to 12.
        QTest::newRow("buyers 1200x800") << "/buyer_list_page" << QSize(1200, 800) << true << 300 << QMargins(20, 18, 20, 16);
        QTest::newRow("buyers 1100x800") << "/buyer_list_page" << QSize(1100, 800) << true << 272 << QMargins(16, 14, 16, 12);
        QTest::newRow("buyers 800x1200") << "/buyer_list_page" << QSize(800, 1200) << false << 0 << QMargins(16, 8, 16, 8);
        QTest::newRow("goods 1180x800") << "/goods_list_page" << QSize(1180, 800) << true << 300 << QMargins(20, 18, 20, 16);
        QTest::newRow("goods 1179x800") << "/goods_list_page" << QSize(1179, 800) << true << 272 << QMargins(16, 14, 16, 12);
        QTest::newRow("goods 900x1000") << "/goods_list_page" << QSize(900, 1000) << false << 0 << QMargins(16, 8, 16, 8);
        QTest::newRow("goods 500x900") << "/goods_list_page" << QSize(500, 900) << false << 0 << QMargins(12, 8, 12, 8);
    }
    void layout() {
        QFETCH(QString, path);
        QFETCH(QSize, window);
        QFETCH(bool, tablet);
        QFETCH(int, side);
        QFETCH(QMargins, padding);
        m_env.setBuyers({buyer(1, "张三", "zs")});
        m_env.setGoods({goods(1, "白菜")});
        m_env.window->resize(window);
        NavigatorUtils::push(m_env.nav, path);
        // Both pages are checked through their common frame class, so one test body serves either
        // path. A page that stops deriving from it fails at the next line.
        auto *page = qobject_cast<MasterListFrame *>(m_env.nav->topPage());
        QVERIFY(page);
        // The page takes the new window size with a delay, so the width is awaited before any
        // geometry is read.
        QTRY_COMPARE(page->width(), window.width());
        QCOMPARE(page->isTabletLayout(), tablet);
        QCOMPARE(page->sideWidth(), side);
        QCOMPARE(page->bodyPadding(), padding);
        QWidget *panel = page->sideScroll();
        QWidget *content = page->content();
        // Panel and content may have different parents. Mapping both corners to the page gives
        // coordinates that can be compared.
        const QPoint p = panel->mapTo(page, QPoint(0, 0));
        const QPoint c = content->mapTo(page, QPoint(0, 0));
        if (tablet) {
            QCOMPARE(p.y(), c.y());
            // Side by side: equal tops and a gap of exactly 12 px between the panel's right edge
            // and the content.
            QCOMPARE(c.x() - (p.x() + panel->width()), 12);
        } else {
            // Stacked: the content starts at or below the panel's bottom edge, and both have the
            // same width.
            QVERIFY(c.y() > p.y() + panel->height() - 1);
            QCOMPARE(panel->width(), content->width());
        }
        // The body never grows past 1120.
        QVERIFY(content->mapTo(page, QPoint(content->width(), 0)).x() - p.x() <= 1120);
    }

    // Wide, narrow and wide again without reopening the page: one width draws one layout, the
    // overview panel included, whatever sizes the window went through.
    void followsResizes_data() {
        QTest::addColumn<QSize>("narrow");
        QTest::newRow("phone width") << QSize(500, 900);
        QTest::newRow("just below the wide width") << QSize(759, 800);
    }
    void followsResizes() {
        QFETCH(QSize, narrow);
        m_env.setBuyers({buyer(1, "张三", "zs")});
        m_env.window->resize(1280, 800);
        auto *page = openBuyers();
        QTRY_VERIFY(page->isTabletLayout());
        QVERIFY(page->overview()->isWide());
        // The layout flag changes before the child widgets have settled. The pause makes the sizes
        // noted next the final ones, and the same pause comes before they are compared at the end.
        QTest::qWait(50);
        const QRect panelBefore = page->overview()->geometry();
        const QSize sideBefore = page->sideScroll()->size();
        m_env.window->resize(narrow);
        QTRY_VERIFY(!page->isTabletLayout());
        QVERIFY(!page->overview()->isWide());
        // In the stacked form the panel must shrink to a flat strip. A height left over from the
        // wide layout would exceed 120.
        QVERIFY(page->sideScroll()->height() < 120);
        m_env.window->resize(1280, 800);
        QTRY_VERIFY(page->isTabletLayout());
        QCOMPARE(page->sideWidth(), 300);
        QTest::qWait(50);
        QCOMPARE(page->overview()->geometry(), panelBefore);
        QCOMPARE(page->sideScroll()->size(), sideBefore);
    }

    // The rows as the page shows them, the overview and the index.
    void buyerRows() {
        // The 20 ms delay keeps the page in its loading state long enough for the check right
        // after opening. The four rows cover a Latin initial, one starting with a digit, an empty
        // one, and a mobile made of blanks.
        serveBuyers({buyerJson(1, "阿明", "am", "13800000000"), buyerJson(2, "九叔", "9ab"), buyerJson(3, "  ", ""),
                     buyerJson(4, "张三", "zs", "   ")},
                    20);
        UserInfo account;
        account.user_type = 2;  // a buyer account: the page still says 买家
        MoStorage::setUserinfo(account);
        auto *page = openBuyers();
        QCOMPARE(page->appBar()->title(), QStringLiteral("买家"));
        QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::loading);
        QTRY_COMPARE(page->rows().size(), 4);
        QCOMPARE(page->binding()->shown(), PagedListBinding::Shown::list);
        QCOMPARE(page->indexTags(), (QStringList{"A", "Z", "#"}));
        QCOMPARE(page->list()->groups(), (QStringList{"A", "Z", "#"}));
        QCOMPARE(page->overview()->values(), (QList<int>{4, 1}));
        // A, Z, then "#" for initials that start with a digit or are empty, in the server's order.
        const QList<BuyerItem> &rows = page->rows();
        QCOMPARE(rows[2].name, QStringLiteral("九叔"));
        QCOMPARE(rows[2].indexTag(), QStringLiteral("#"));
        QCOMPARE(MasterListRows::buyerTile(rows[0], "未命名买家", false).subtitle, QStringLiteral("13800000000"));
        // rows[1] is 张三, who moved ahead of the two "#" rows. His mobile is three spaces, which
        // counts as not filled in.
        QCOMPARE(MasterListRows::buyerTile(rows[1], "未命名买家", false).subtitle, QStringLiteral("未填写手机号"));
        // A name of blanks gets the fallback title, and the avatar takes its first character from
        // that title, not from the raw name.
        const EntityTileLook blank = MasterListRows::buyerTile(rows[3], "未命名买家", false);
        QCOMPARE(blank.title, QStringLiteral("未命名买家"));
        QCOMPARE(blank.avatarText, QStringLiteral("未"));
        QCOMPARE(blank.trailing->label, QStringLiteral("#"));
        // The same list object keeps its index; an edited buyer brings a new one.
        const QStringList before = page->indexTags();
        // Puts the buyer straight into the state, as a finished edit would, without a request.
        // "bob" files it under B, so the tag appears between A and Z and not at the end.
        hooks(m_env.buyers())._upsertBuyer(buyer(5, "Bob", "bob"));
        QCOMPARE(page->indexTags(), (QStringList{"A", "B", "Z", "#"}));
        QVERIFY(before != page->indexTags());
    }

    // An empty list: the empty view, no pull, no guide; a failed load with no rows shows the error
    // view in its place, the same way.
    void emptyList_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("loaded empty") << false;
        QTest::newRow("load failed") << true;
    }
    void emptyList() {
        QFETCH(bool, fails);
        // The flag is removed so that the guide would be allowed. If it still stays away, the
        // reason is the missing rows and not a flag that init stored.
        MoStorage::sp().remove(QStringLiteral("buyerListSwipeHintShown"));
        if (fails) m_env.api->on("buyer_list", FakeApi::error(500, "服务器异常"));
        else serveBuyers({});
        // Must exist before the page opens, so that a delay asked for during the visit lands on
        // this clock.
        ManualTime time;
        auto *page = openBuyers();
        QTRY_COMPARE(page->binding()->shown(), fails ? PagedListBinding::Shown::error : PagedListBinding::Shown::empty);
        if (fails)
            QCOMPARE(page->binding()->errorView()->message(), QStringLiteral("服务器异常"));
        else
            QCOMPARE(page->binding()->emptyView()->shownText(), QStringLiteral("暂无买家"));
        QVERIFY(!page->binding()->refreshIndicator()->isVisible());
        // The keyboard is on a control in view, never on the hidden list.
        QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(QApplication::focusWidget()->isVisible());
        // A failed load shows its message twice, in the error view and as a toast. An empty result
        // is no error and toasts nothing.
        QCOMPARE(m_env.toast.shown, fails ? QStringList{"服务器异常"} : QStringList{});
        // 2000 ms is well past the 500 ms after which the guide would appear on a list with rows.
        time.advance(2000);
        QVERIFY(!page->swipeGuide()->isVisible());
        QVERIFY(!page->swipeGuide()->isScheduled());
    }

    // Swipe actions: "删除" at the edge, "编辑" before it; edit pushes the add page with the id.
    void swipeEdit() {
        // The buyer is in the state before the page opens, and the server then answers with the
        // same row, so the reload doesn't change what gets edited.
        m_env.setBuyers({buyer(12, "王五", "ww")});
        serveBuyers({buyerJson(12, "王五", "ww")});
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 1);
        page->list()->openSwipe(0, false);
        QVERIFY(page->list()->isSwipeOpen(0));
        clickSwipeAction(page->list(), 0, 0);
        // Depth 1 is the start page, 2 the list and 3 the edit page.
        QTRY_COMPARE(m_env.nav->depth(), 3);
        auto *edit = qobject_cast<AddBuyerPage *>(m_env.nav->topPage());
        QVERIFY(edit);
        QCOMPARE(edit->editId(), std::optional<qint64>(12));
        // Opening the edit page also closes the row, so the user doesn't come back to a row left
        // open.
        QVERIFY(!page->list()->isSwipeOpen(0));
    }

    // The delete question follows the font size the user chose: at the largest its text and
    // buttons are larger than at the standard, and its whole text shows in the window.
    void deleteQuestionFollowsTheFontSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("420 x 800") << QSize(420, 800);
    }
    void deleteQuestionFollowsTheFontSize() {
        QFETCH(QSize, window);
        m_env.window->resize(window);
        // The handler asks for the current scale at each call, so a change of the setting reaches
        // the kit's widgets without setting the handler again.
        KitHooks::setFontScaleHandler([] { return FontScaleUtils::currentScale(); });
        auto &config = m_env.container->notifier(ConfigProviders::config);
        // A failing QVERIFY returns from the function at once. The guard still puts back scale 1.0
        // and the empty handler, which would otherwise leak into later tests.
        const auto restore = qScopeGuard([&] {
            config.changeFontScale(1.0);
            KitHooks::setFontScaleHandler({});
        });
        // Long enough to need several lines in the narrow window, which is where text could be cut
        // off or run into the buttons.
        const QString name = QStringLiteral("老李蔬菜档（城南第三农贸市场批发部东区二十八号摊位）");
        serveBuyers({buyerJson(12, name, "ll"), buyerJson(13, "赵六", "zl")});
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 2);
        // Index 0 holds the sizes at scale 1.0 and index 1 those at the largest option, in the
        // order of the loop.
        QList<qreal> messagePx, buttonPx;
        for (const double option : {1.0, FontScaleUtils::kOptions.last()}) {
            config.changeFontScale(option);
            page->list()->openSwipe(0, false);
            clickSwipeAction(page->list(), 0, 1);
            // A QPointer turns null when the layer is deleted. The end of the loop waits for that,
            // so the second pass can't pick up the dialog of the first.
            QPointer<OverlayLayer> layer = page->deleteDialog();
            QVERIFY(layer);
            QPointer<BaseDialog> dialog = layer->findChild<BaseDialog *>();
            // The entrance played: the card in place and painted plainly.
            QTRY_VERIFY(layer->progress() >= 1.0 && !dialog->graphicsEffect());
            auto *text = dialog->findChild<KitText *>("confirmMessage");
            messagePx << text->pixelSize();
            buttonPx << dialog->confirmButton()->currentStyle().fontPx;
            // Whole: the card in the window, the text as high as its lines, every character drawn
            // above the buttons.
            QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
            const QRect card(dialog->mapTo(m_env.window.get(), QPoint(0, 0)), dialog->size());
            QVERIFY(m_env.window->rect().contains(card));
            // A maximum of 0 means there is nothing to scroll, so the whole question is visible at
            // once even at the largest size.
            QCOMPARE(dialog->body()->verticalScrollBar()->maximum(), 0);
            QString shown;
            // Wrapped text may be painted in several pieces, so they are joined before the search.
            // The loop below asks only whether each character occurs, not in which order.
            for (const PaintedText &t : paintedTexts(dialog))
                shown += t.text;
            for (const QChar c : text->text())
                QVERIFY2(shown.contains(c), qPrintable(QString(c) + " of " + shown));
            // Both points are mapped to the dialog: the bottom of the text may touch the top of
            // the button but not pass it.
            QVERIFY(text->mapTo(dialog, QPoint(0, text->height())).y() <= dialog->confirmButton()->mapTo(dialog, QPoint(0, 0)).y());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!layer);
        }
        QVERIFY2(messagePx[1] > messagePx[0], qPrintable(QStringLiteral("%1 px, then %2 px").arg(messagePx[0]).arg(messagePx[1])));
        QVERIFY2(buttonPx[1] > buttonPx[0], qPrintable(QStringLiteral("%1 px, then %2 px").arg(buttonPx[0]).arg(buttonPx[1])));
    }

    // Delete: the question, the request under the overlay, the row gone and the dialog closed on
    // success; a failure toasts and keeps the dialog; "取消" sends nothing.
    void deleteBuyer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("question");
        // The name is inserted through StringExtension::isolated, so the expected question has to
        // be built with the same call; a plain concatenation would not match. The second row
        // expects the fallback name, since a blank one would leave empty quotes.
        QTest::newRow("named") << "王五" << "确定删除买家“" + StringExtension::isolated("王五") + "”吗？";
        QTest::newRow("blank name") << "  " << "确定删除买家“" + StringExtension::isolated("未命名买家") + "”吗？";
    }
    void deleteBuyer() {
        QFETCH(QString, name);
        QFETCH(QString, question);
        serveBuyers({buyerJson(12, name, "ww"), buyerJson(13, "赵六", "zl")});
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 2);
        page->list()->openSwipe(0, false);
        // Row 0 is buyer 12 in both data rows, because its initials "ww" sort before "zl" whatever
        // the name is.
        clickSwipeAction(page->list(), 0, 1);
        OverlayLayer *layer = page->deleteDialog();
        QVERIFY(layer);
        QVERIFY(!layer->isBarrierDismissible());
        auto *dialog = layer->findChild<BaseDialog *>();
        QCOMPARE(dialog->findChild<KitText *>("confirmMessage")->text(), question);
        // "取消": nothing sent.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Closing takes time, so the test waits until the page has let go of the dialog before it
        // counts requests and opens the next one.
        QTRY_VERIFY(!page->deleteDialog());
        QCOMPARE(m_env.api->requestsTo("modify_buyer").size(), 0);
        // A failure keeps the dialog open.
        m_env.api->on("modify_buyer", FakeApi::error(3002, "该买家有欠款，不能删除").withDelay(20));
        // Opens the question directly; the way through the swipe was covered above. The old dialog
        // is gone by now, so the pointer has to be fetched again.
        hooks(page)._showDeleteDialog(page->rows()[0]);
        dialog = page->deleteDialog()->findChild<BaseDialog *>();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(m_env.toast.shown, QStringList{"该买家有欠款，不能删除"});
        QVERIFY(page->deleteDialog());
        QCOMPARE(page->rows().size(), 2);
        // Success: the body, the row removed, the dialog closed.
        m_env.api->on("modify_buyer", FakeApi::ok().withDelay(20));
        // The same dialog is confirmed a second time, which shows that its button works again
        // after the refusal.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->deleteDialog());
        QCOMPARE(page->rows().size(), 1);
        // The body is compared byte for byte: the id goes out as a string, the delete mark as a
        // number, and nothing else is sent.
        QCOMPARE(m_env.api->requestsTo("modify_buyer").last().body, QByteArray(R"({"id":"12","is_delete":1})"));
    }

    // The delete question takes the keyboard itself: Enter answers "确定", not the "取消" that
    // comes first in the tab order.
    void deleteByEnter() {
        serveBuyers({buyerJson(12, "王五", "ww")});
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 1);
        m_env.api->on("modify_buyer", FakeApi::ok().withDelay(20));
        hooks(page)._showDeleteDialog(page->rows()[0]);
        QPointer<BaseDialog> dialog = page->deleteDialog()->findChild<BaseDialog *>();
        // keyClick delivers the key to the widget it is given, focused or not. This check is
        // therefore what proves that the dialog itself holds the keyboard.
        QTRY_COMPARE(QApplication::focusWidget(), dialog.data());
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(!page->deleteDialog());
        QCOMPARE(m_env.api->requestsTo("modify_buyer").size(), 1);
        QCOMPARE(page->rows().size(), 0);
    }

    // A refused delete keeps its dialog open and shows the server's message above it, also
    // when the toast layer was made by a root view before it went into its window.
    void refusedDeleteToastAboveDialog() {
        auto *root = new QWidget;
        ToastLayer *toasts = ToastLayer::install(root);
        // A widget is hidden when it gets a new parent, so it has to be shown again below. lower()
        // then puts this root under its siblings, the hardest place from which to show a toast
        // above a dialog.
        root->setParent(m_env.window.get());
        root->setGeometry(m_env.window->rect());
        root->show();
        root->lower();
        serveBuyers({buyerJson(12, "王五", "ww")});
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 1);
        m_env.api->on("modify_buyer", FakeApi::error(100031, "该买家有未结清的账单，不能删除"));
        hooks(page)._showDeleteDialog(page->rows()[0]);
        auto *dialog = page->deleteDialog()->findChild<BaseDialog *>();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The message arrives in this layer and not in the fixture's recorder, which is why the
        // last line of the test makes the recorder the presenter again.
        QTRY_COMPARE(toasts->text(), QStringLiteral("该买家有未结清的账单，不能删除"));
        QVERIFY(toasts->isShowing());
        QVERIFY(page->deleteDialog());
        const QImage shot = m_env.window->grab().toImage();
        // The probe sits 6 px below the toast's top edge, halfway across. A gray value under 80 of
        // 255 is taken as the toast's dark surface; a dialog or page drawn over it would be
        // lighter.
        const QPoint probe = toasts->mapTo(m_env.window.get(), QPoint(toasts->width() / 2, 6));
        QVERIFY2(qGray(shot.pixel(probe)) < 80, "the toast is drawn under the dialog");
        Toast::setPresenter(&m_env.toast);
    }

    // A delete whose answer comes after a logout changes nothing.
    void deleteAfterLogoutChangesNothing() {
        serveBuyers({buyerJson(12, "王五", "ww")});
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 1);
        m_env.api->on("modify_buyer", FakeApi::ok().withDelay(80));
        hooks(page)._showDeleteDialog(page->rows()[0]);
        QPointer<OverlayLayer> dialog = page->deleteDialog();
        QTest::mouseClick(dialog->findChild<BaseDialog *>()->confirmButton(), Qt::LeftButton);
        // Request 1 is the list load, request 2 the delete. The logout must come after the delete
        // was sent but within the 80 ms before its answer.
        QVERIFY(m_env.api->waitForRequests(2));
        m_env.setBuyers({buyer(12, "王五", "ww")});
        SessionDataReset::clear(*m_env.container);
        m_env.setBuyers({buyer(12, "王五", "ww")});  // the next account's list, same id
        // Longer than the 80 ms delay, so the late answer has arrived. Had it been applied, it
        // would have removed id 12 from the new account's list and left 0 rows.
        QTest::qWait(200);
        QCOMPARE(m_env.buyers().state().datas.size(), 1);
    }

    // The list loads on every opening, loaded or not.
    void loadsOnEveryOpening() {
        serveBuyers({buyerJson(1, "张三", "zs")});
        serveGoods({goodsJson(1, "白菜", "bc")});
        for (int i = 1; i <= 2; ++i) {
            openBuyers();
            // The log runs over both rounds, so round i expects exactly i requests: one for each
            // opening, and none skipped because the data was already loaded.
            QTRY_COMPARE(m_env.api->requestsTo("buyer_list").size(), i);
            NavigatorUtils::pop(m_env.nav->topPage());
            openGoods();
            QTRY_COMPARE(m_env.api->requestsTo("goods_list").size(), i);
            NavigatorUtils::pop(m_env.nav->topPage());
            // Waits until the navigator is back at the start page, so that the next round opens
            // from the same depth.
            QTRY_COMPARE(m_env.nav->depth(), 1);
        }
    }

    // The pull: "刷新成功" after a reload that succeeded; a second pull within 5 s is refused;
    // after a failed one the next pull runs at once.
    void pullToRefresh_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("buyers") << "/buyer_list_page";
        QTest::newRow("goods") << "/goods_list_page";
    }
    void pullToRefresh() {
        QFETCH(QString, path);
        const bool buyers = path == "/buyer_list_page";
        const QString endpoint = buyers ? "buyer_list" : "goods_list";
        // Time stands still unless the test moves it, so the 5 s limit doesn't depend on how fast
        // the test runs.
        FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        if (buyers) serveBuyers({buyerJson(1, "张三", "zs")}, 20);
        else serveGoods({goodsJson(1, "白菜", "bc")}, 20);
        NavigatorUtils::push(m_env.nav, path);
        QWidget *top = m_env.nav->topPage();
        PagedListBinding *binding = buyers ? qobject_cast<BuyerListPage *>(top)->binding()
                                           : qobject_cast<GoodsListPage *>(top)->binding();
        // The load on opening counts as request 1, the failed pull will be 2 and the successful
        // one 3.
        QTRY_COMPARE(m_env.api->requestsTo(endpoint).size(), 1);
        QTRY_COMPARE(binding->shown(), PagedListBinding::Shown::list);
        AppRefreshIndicator *pull = binding->refreshIndicator();
        // A failed reload: its error, no success toast, and the next pull runs.
        m_env.api->on(endpoint, FakeApi::error(1, "加载失败了").withDelay(20));
        pull->triggerRefresh();
        QTRY_VERIFY(!pull->isRefreshing());
        QCOMPARE(m_env.toast.shown, QStringList{"加载失败了"});
        QCOMPARE(binding->shown(), PagedListBinding::Shown::list);  // the rows stay
        m_env.api->on(endpoint, buyers ? FakeApi::ok(arrayOf({buyerJson(1, "张三", "zs")})).withDelay(20)
                                       : FakeApi::ok(arrayOf({goodsJson(1, "白菜", "bc")})).withDelay(20));
        pull->triggerRefresh();
        // The toast waits for the outcome.
        QCOMPARE(m_env.toast.shown.size(), 1);
        QTRY_COMPARE(m_env.toast.shown, (QStringList{"加载失败了", "刷新成功"}));
        QCOMPARE(m_env.api->requestsTo(endpoint).size(), 3);
        // The clock hasn't moved since the success, so 4 s later the pull falls inside the limit.
        // The failed pull was followed by another at the same instant, which shows that a failure
        // doesn't start the limit.
        clock.advanceSecs(4);
        pull->triggerRefresh();
        QTRY_COMPARE(m_env.toast.lastShown(), QStringLiteral("刷新过于频繁，请稍后再试"));
        // An answer takes 20 ms. After 60 ms a wrongly sent request would show up in the log.
        QTest::qWait(60);
        QCOMPARE(m_env.api->requestsTo(endpoint).size(), 3);
    }

    // The swipe guide on a steppable clock.
    void buyerSwipeGuide() {
        MoStorage::sp().remove(QStringLiteral("buyerListSwipeHintShown"));
        serveBuyers({buyerJson(1, "张三", "zs"), buyerJson(2, "李四", "ls")});
        ManualTime time;
        auto *page = openBuyers();
        QTRY_COMPARE(page->rows().size(), 2);
        // One pending delay means the guide has been scheduled. Stepping the clock earlier would
        // pass before there was anything to fire.
        QTRY_VERIFY(time.pending() == 1);
        ListSwipeGuide *guide = page->swipeGuide();
        QVERIFY(guide->isScheduled());
        time.advance(499);
        QVERIFY(!guide->isVisible());
        time.advance(1);
        QVERIFY(guide->isVisible());
        FeatureGuideOverlay *overlay = guide->overlay();
        QCOMPARE(overlay->parentWidget(), page);  // over the app bar too
        QCOMPARE(overlay->card()->title(), QStringLiteral("左滑管理买家"));
        QVERIFY(!page->list()->isSwipeOpen(0));
        time.advance(320);
        // The opening animation runs on real time, not on ManualTime, so this check has to wait.
        // The later openings are checked at once.
        QTRY_VERIFY(page->list()->isSwipeOpen(0));  // first opening animated
        // A row closed meanwhile opens again at the next request.
        page->list()->closeAllSwipes();
        time.advance(120);
        QVERIFY(page->list()->isSwipeOpen(0));
        // Two action boxes of 72 px each, moved to the left.
        QCOMPARE(page->list()->swipeOffset(), -144.0);
        // A tap on the mask does nothing.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(guide->isVisible());
        QVERIFY(!MoStorage::hasShownBuyerListSwipeHint());
        // "知道了": hidden, row closed, then stored; the series stops.
        QTest::mouseClick(overlay->card()->button(), Qt::LeftButton);
        QVERIFY(!guide->isVisible());
        QVERIFY(!page->list()->isSwipeOpen(0));
        QVERIFY(MoStorage::hasShownBuyerListSwipeHint());
        time.advance(2000);
        QVERIFY(!page->list()->isSwipeOpen(0));
        // The guide shows at 500 and asks for 320; at 820 the row opens and 120 is asked for; at
        // 940 it opens again and asks for another 120. The button cancels that last one, so the
        // 2000 ms step adds nothing.
        QCOMPARE(time.asked(), (QList<int>{500, 320, 120, 120}));
        QVERIFY(!guide->isScheduled());
    }

    // The openings stop after 8 requests; leaving while the guide shows brings it back next time.
    void buyerGuideSeriesAndRevisit() {
        MoStorage::sp().remove(QStringLiteral("buyerListSwipeHintShown"));
        serveBuyers({buyerJson(1, "张三", "zs")});
        ManualTime time;
        auto *page = openBuyers();
        QTRY_VERIFY(time.pending() == 1);
        // Goes through the whole series in one step: 500 to show, 320 to the first opening, then 7
        // times 120 for the other openings. The extra 1000 ms would expose a ninth request in the
        // list below.
        time.advance(500 + 320 + 7 * 120 + 1000);
        QCOMPARE(time.asked(), (QList<int>{500, 320, 120, 120, 120, 120, 120, 120, 120}));
        QVERIFY(page->swipeGuide()->isVisible());
        QVERIFY(!page->swipeGuide()->isScheduled());
        // Leaves without pressing the button. The flag is stored only by the button, so the next
        // visit shows the guide again.
        NavigatorUtils::pop(page);
        QTRY_COMPARE(m_env.nav->depth(), 1);
        page = openBuyers();
        QTRY_VERIFY(time.pending() == 1);
        time.advance(500);
        QVERIFY(page->swipeGuide()->isVisible());
    }

    // Goods rows: subtitle with and without a price, chip, star.
    void goodsRows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("often");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("chip");
        QTest::newRow("no price") << "白菜" << "0" << "0" << "白菜" << "单位：箱" << "箱";
        QTest::newRow("price 12.5") << "白菜" << "0" << "12.5" << "白菜" << "单位：箱 · 售价：12.5" << "箱";
        // An empty price is treated like "0" and leaves out the price part. For a favourite the
        // chip shows "常用" in place of the unit, which still stands in the subtitle.
        QTest::newRow("favourite") << "白菜" << "1" << "" << "白菜" << "单位：箱" << "常用";
        QTest::newRow("blank name") << " " << "0" << "0" << "未命名货品" << "单位：箱" << "箱";
    }
    void goodsRows() {
        QFETCH(QString, name);
        QFETCH(QString, often);
        QFETCH(QString, price);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, chip);
        // tileFor is static and works on the item alone, so no page or server is needed.
        const EntityTileLook look = GoodsListPage::tileFor(goods(1, name, "箱", often, price));
        QCOMPARE(look.title, title);
        QCOMPARE(look.avatarText, title.left(1));
        QCOMPARE(look.subtitle, subtitle);
        QCOMPARE(look.trailing->label, chip);
    }

    // The server's order; the star flips at once with the count; a failure restores and toasts;
    // two quick switches end with the second one's answer.
    void goodsFavourites() {
        serveGoods({goodsJson(3, "土豆", "td"), goodsJson(1, "白菜", "bc", "箱", "1"), goodsJson(2, "萝卜", "lb")});
        auto *page = openGoods();
        QTRY_COMPARE(page->rows().size(), 3);
        QCOMPARE(page->rows()[0].name, QStringLiteral("土豆"));
        // Three goods, one of them a favourite. The second number follows the star in the checks
        // below: 2 right after the click, 1 again after the failure.
        QCOMPARE(page->overview()->values(), (QList<int>{3, 1}));
        m_env.api->on("modify_goods", FakeApi::error(5, "网络不稳定").withDelay(30));
        // A click on row 0's star.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, page->starRect(0).center());
        QCOMPARE(page->overview()->values(), (QList<int>{3, 2}));
        QVERIFY(page->rows()[0].isFavourite());
        QTRY_COMPARE(m_env.toast.shown, QStringList{"网络不稳定"});
        QVERIFY(!page->rows()[0].isFavourite());
        QCOMPARE(page->overview()->values(), (QList<int>{3, 1}));
        QCOMPARE(m_env.api->requestsTo("modify_goods").first().json().value("is_often").toInt(), 1);
        // Two switches; the first answer arrives last and counts for nothing.
        // The first switch (to favourite) is answered last, whichever request arrives first.
        m_env.api->on("modify_goods", [](const FakeApiRequest &req) {
            const int often = req.json().value("is_often").toInt();
            // The answer repeats the value that was asked for. Switch 1 asks for 1 and is answered
            // after 150 ms, switch 2 asks for 0 and is answered after 10 ms, so the outdated "1"
            // comes in last.
            return FakeApi::ok(goodsJson(3, "土豆", "td", "箱", QString::number(often))).withDelay(often == 1 ? 150 : 10);
        });
        hooks(page)._toggle(page->rows()[0]);
        // rows() is read again on purpose: the first call has already flipped the star, so this
        // one switches it back.
        hooks(page)._toggle(page->rows()[0]);
        QVERIFY(!page->rows()[0].isFavourite());
        // Must outlast the slower answer of 150 ms, or the check would pass before the outdated
        // answer could do harm.
        QTest::qWait(300);
        QVERIFY(!page->rows()[0].isFavourite());
        QCOMPARE(page->overview()->values(), (QList<int>{3, 1}));
    }

    // The goods delete works as the buyer one.
    void deleteGoods() {
        serveGoods({goodsJson(7, "白菜", "bc")});
        auto *page = openGoods();
        QTRY_COMPARE(page->rows().size(), 1);
        page->list()->openSwipe(0, false);
        clickSwipeAction(page->list(), 0, 1);
        auto *dialog = page->deleteDialog()->findChild<BaseDialog *>();
        QCOMPARE(dialog->findChild<KitText *>("confirmMessage")->text(), QStringLiteral("确定删除货品“") + StringExtension::isolated(QStringLiteral("白菜")) + QStringLiteral("”吗？"));
        m_env.api->on("modify_goods", FakeApi::ok().withDelay(20));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->deleteDialog());
        QCOMPARE(m_env.api->requestsTo("modify_goods").last().body, QByteArray(R"({"id":"7","is_delete":1})"));
        // With its only row deleted the page has to move from the list to the empty view, not stay
        // on a list without rows.
        QTRY_COMPARE(page->binding()->shown(), PagedListBinding::Shown::empty);
        QCOMPARE(page->binding()->emptyView()->shownText(), QStringLiteral("暂无货品"));
    }

    // Goods guides: the favourite guide 400 ms after the swipe guide is dismissed.
    void goodsGuidesInOrder() {
        MoStorage::sp().remove(QStringLiteral("goodsListSwipeHintShown"));
        MoStorage::sp().remove(QStringLiteral("goodsListOftenHintShown"));
        serveGoods({goodsJson(1, "白菜", "bc")});
        ManualTime time;
        auto *page = openGoods();
        QTRY_VERIFY(time.pending() == 1);
        time.advance(500);
        QVERIFY(page->swipeGuide()->isVisible());
        QCOMPARE(page->swipeGuide()->overlay()->card()->title(), QStringLiteral("左滑管理货品"));
        // The two guides never overlap: the second isn't even scheduled while the first is
        // showing.
        QVERIFY(!page->favouriteGuide()->isScheduled());
        // Plays the swipe guide's openings to the end, 1160 ms in all. Nothing is pending after
        // that, so the one delay seen after the button belongs to the favourite guide.
        time.advance(320 + 7 * 120);
        QTest::mouseClick(page->swipeGuide()->overlay()->card()->button(), Qt::LeftButton);
        QVERIFY(MoStorage::hasShownGoodsListSwipeHint());
        QVERIFY(!page->list()->isSwipeOpen(0));
        QTRY_VERIFY(time.pending() == 1);
        time.advance(399);
        QVERIFY(!page->favouriteGuide()->isVisible());
        time.advance(1);
        QVERIFY(page->favouriteGuide()->isVisible());
        FeatureGuideOverlay *overlay = page->favouriteGuide()->overlay();
        QCOMPARE(overlay->card()->title(), QStringLiteral("设置常用货品"));
        QTRY_VERIFY(overlay->highlight().has_value());
        // starRect is in viewport coordinates and the highlight in those of the page, so the star
        // is moved by the viewport's offset. The highlight leaves 6 px around it on each side.
        const QRect star = page->starRect(0).translated(page->list()->viewport()->mapTo(page, QPoint(0, 0)));
        QCOMPARE(overlay->highlight()->toRect(), star.adjusted(-6, -6, 6, 6));
        QTest::mouseClick(overlay->card()->button(), Qt::LeftButton);
        QVERIFY(!page->favouriteGuide()->isVisible());
        QVERIFY(MoStorage::hasShownGoodsListOftenHint());
    }

    // With the swipe flag stored only, the favourite guide comes on the visit; without goods none.
    void goodsFavouriteGuideAlone_data() {
        QTest::addColumn<bool>("hasGoods");
        QTest::newRow("one goods item") << true;
        QTest::newRow("no goods") << false;
    }
    void goodsFavouriteGuideAlone() {
        QFETCH(bool, hasGoods);
        // Only this flag is removed. The swipe flag from init stays, so the favourite guide has no
        // other guide to wait for.
        MoStorage::sp().remove(QStringLiteral("goodsListOftenHintShown"));
        serveGoods(hasGoods ? QList<JsonValue>{goodsJson(1, "白菜", "bc")} : QList<JsonValue>{});
        ManualTime time;
        auto *page = openGoods();
        QTRY_VERIFY(m_env.goods().state().isLoaded);
        // Gives the page real time to react to the load and schedule its guide. ManualTime can
        // only fire delays that were already asked for.
        QTest::qWait(50);
        time.advance(1000);
        QCOMPARE(page->favouriteGuide()->isVisible(), hasGoods);
        QVERIFY(!page->swipeGuide()->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include must stay below the
// class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(TstListPages)
#include "tst_list_pages.moc"
