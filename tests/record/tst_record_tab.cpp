/*
 * Drives the add-sale page with mouse and key events against a test container and a stubbed API,
 * then compares what the page shows with what the providers and MoStorage hold. A typical case
 * signs in, seeds stored flags, goods and the draft, opens the page on a Navigator window, lets
 * events settle and checks both sides. That order matters, because the page reads the seeded state
 * when it is built and in a step after its first frame. The fixture, the window and the navigator
 * pointer are shared by the cases and renewed around each one. The entry slots are static, so
 * whatever a case installs there has to be taken out again.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_calculator.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_guide_dialog.h"
#include "home/page/add_sale/add_sale_page.h"
#include "routers/home_router.h"
#include "login/auth_test_fixture.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "routers/route_table.h"
#include "e2e/e2e_driver.h"
#include "support/focus_walk.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/custom_numeric_keyboard.h"
#include "widgets/entity_control_styles.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"

namespace {

// Fills just the fields these cases need. The id is what the rail's selectedId() and the draft are
// compared with, and the name may be empty, which batchRailTaps uses to reach the label for
// unnamed goods.
GoodsItem goods(qint64 id, const QString &name) {
    GoodsItem g;
    g.id = id;
    g.name = name;
    g.unit = QStringLiteral("件");
    g.is_often = QStringLiteral("1");
    return g;
}
}  // namespace

// The record tab: modes per account and book, the goods rail, the panel slots, the calculator
// and the first-use guide, driven through the page as a user would.
class TestRecordTab : public QObject {
    Q_OBJECT

    AuthFixture f;
    // Owns the window and with it the pages shown in it. Resetting it inside a case stands for
    // leaving the tab, while the container and the stored flags live on.
    std::unique_ptr<QWidget> m_window;
    // Not owned: it points into m_window and is stale once that is reset, until open() sets it
    // again.
    Navigator *m_nav = nullptr;

    // User type 1 is the seller and 2 the buyer; admin 0 makes an operator. The sample user's id
    // is 21, the account id in the storage calls below. Call this before seeding the draft or the
    // goods, since signing in with a new account starts both afresh.
    void signIn(qint64 userType = 1, qint64 bookId = 8, qint64 admin = 1) {
        UserInfo u = authSampleUser(userType);
        u.is_admin = admin;
        f.container->notifier(UserProviders::userInfo).loginSuccess(u);
        BookInfo b = authSampleBook();
        b.id = bookId;
        f.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // Looks the notifier up on each call, so no reference to it is kept from one case to the next.
    AddSaleNotifier &draft() { return f.container->notifier(AddSaleProvider::addSaleState); }
    // The mode held by the provider, not the one the mode bar shows. The two can differ until the
    // after-frame step has run, and restoreCases checks them separately for that reason.
    int storedMode() { return f.container->read(AddSaleProvider::saleType); }
    // Marks both guides as shown, so that no guide dialog lies over the page and takes the clicks
    // and the focus. It has to run before open(); the cases about the guide leave it out.
    void guidesSeen() {
        MoStorage::setHasShownSellerAddSaleGuide();
        MoStorage::setHasShownBuyerAddSaleGuide();
    }
    // Returns null when the window could not be shown. The caller has to check this with QVERIFY
    // itself, because a QVERIFY in a helper returns from the helper alone and the case would go
    // on.
    AddSalePage *open(QSize size = QSize(1280, 720)) {
        auto *page = new AddSalePage;
        if (!showOnNavigator(m_window, m_nav, size, page, QStringLiteral("/add_sale_page")))
            return nullptr;
        return page;
    }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget. The row has to be in view, as nothing scrolls to it first.
    void clickRail(AddSalePage *page, int item) {
        AppListView *list = page->rail()->list();
        const QRect r = list->visualRect(list->model()->index(item, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    // Qt Test runs this before every data row too, so each row starts from a fresh fixture.
    void init() {
        f.setUp();
        // Opening the page asks for the goods and buyer lists, so their answers have to be in
        // place before any case opens it.
        answerListsEmpty(*f.api);
    }
    // Runs after a failed case as well. The window goes first, while the container its page works
    // with is still up; tearDown() comes last.
    void cleanup() {
        m_window.reset();
        m_nav = nullptr;
        // One slot for each mode, 0 to 3. The factories and openers are static and some capture
        // locals of a case by reference, so leaving one installed would let a later case call into
        // a dead stack frame.
        for (int i = 0; i < 4; ++i)
            AddSaleEntrySlots::setPanelFactory(i, {});
        AddSaleEntrySlots::setBatchLineFormOpener({});
        AddSaleEntrySlots::setDetailOverlayOpener({});
        f.tearDown();
    }

    // Each row gives the mode shown right after construction and the one that holds once the
    // after-frame step has run. With draft 1 and a remembered 2, the page first shows 1 and then
    // moves to 2.
    void restoreCases_data() {
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<int>("draftMode");
        QTest::addColumn<int>("remembered");  // -1: nothing stored
        QTest::addColumn<int>("shownAtOnce");
        QTest::addColumn<int>("afterFrame");
        // Mode 3 belongs to buyers, so a seller's draft holding it falls back to 0.
        QTest::newRow("seller, draft 3, nothing remembered") << qint64(1) << 3 << -1 << 0 << 0;
        // The opposite fallback: modes 0 and 2 are not offered to a buyer and turn into 3, while
        // mode 1 is valid for both kinds of account.
        QTest::newRow("buyer just signed in") << qint64(2) << 0 << -1 << 3 << 3;
        QTest::newRow("buyer, remembered 1") << qint64(2) << 0 << 1 << 3 << 1;
        QTest::newRow("buyer, draft 2") << qint64(2) << 2 << -1 << 3 << 3;
        QTest::newRow("buyer, draft 1") << qint64(2) << 1 << -1 << 1 << 1;
        QTest::newRow("book remembers 2, draft 1") << qint64(1) << 1 << 2 << 1 << 2;
        // A remembered mode the account cannot use still replaces the draft's: 3 is turned into
        // the seller's 0, and the draft's valid 1 is not kept.
        QTest::newRow("seller, remembered buyer mode") << qint64(1) << 1 << 3 << 1 << 0;
    }
    void restoreCases() {
        QFETCH(qint64, userType);
        QFETCH(int, draftMode);
        QFETCH(int, remembered);
        QFETCH(int, shownAtOnce);
        QFETCH(int, afterFrame);
        signIn(userType);
        guidesSeen();
        // With -1 the store stays untouched, so the read at the end must still give nullopt, not a
        // default mode.
        if (remembered >= 0)
            MoStorage::setLastAddSaleType(8, remembered, 21);
        draft().setSaleType(draftMode);
        // What the page shows at once is checked before any event runs: showing the window
        // waits in the event loop, where the after-frame step may already run.
        auto *page = new AddSalePage;
        // Building the page corrects only what is shown. For a buyer with draft 0 the bar already
        // says 3 while the provider still holds 0.
        QCOMPARE(page->modeBar()->selectedMode(), shownAtOnce);
        QCOMPARE(storedMode(), draftMode);
        QVERIFY(showOnNavigator(m_window, m_nav, QSize(1280, 720), page, QStringLiteral("/add_sale_page")));
        settle();
        QCOMPARE(storedMode(), afterFrame);
        QCOMPARE(page->modeBar()->selectedMode(), afterFrame);
        QCOMPARE(page->panel()->currentIndex(), afterFrame);
        // The keyboard type has to move together with the mode, or typed keys would be routed for
        // another form.
        QCOMPARE(f.container->read(SaleInputProviders::keyboardTypeProvider), afterFrame);
        // A restore never writes.
        QCOMPARE(MoStorage::lastAddSaleType(8, 21), remembered >= 0 ? std::optional<int>(remembered) : std::nullopt);
        // A seller gets three segments, modes 0, 1 and 2. A buyer gets two, and they stand for
        // modes 3 and 1, so a segment's position is not its mode number.
        const QStringList labels = [&] {
            QStringList out;
            for (const auto &m : page->modeBar()->modes())
                out << m.label;
            return out;
        }();
        QCOMPARE(labels, userType == 1 ? QStringList({"明细记账", "快速记账", "批量记账"})
                                       : QStringList({"记账", "快速记账"}));
    }

    // The draft says 1 and the store 2, so panel index 2 after settling proves that the remembered
    // mode was applied before the tap on segment 1 replaces it.
    void tapRemembersPerAccountAndBook() {
        signIn();
        guidesSeen();
        MoStorage::setLastAddSaleType(8, 2, 21);
        draft().setSaleType(1);
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        QCOMPARE(page->panel()->currentIndex(), 2);
        QTest::mouseClick(page->modeBar(), Qt::LeftButton, {}, page->modeBar()->segmentRect(1).center());
        QCOMPARE(storedMode(), 1);
        // Mind the order of the ids: the key is built from account and then book, while
        // setLastAddSaleType() takes book, mode, account and lastAddSaleType() takes book,
        // account. A swap would compile, as all of them are integers.
        QCOMPARE(TestHooks<MoStorage>::_addSaleLastSaleTypeKey(21, 8), QStringLiteral("addSaleLastSaleType_21_8"));
        QCOMPARE(MoStorage::lastAddSaleType(8, 21), 1);
        QCOMPARE(MoStorage::lastAddSaleType(8, 22), std::nullopt);  // another account on this computer
        QCOMPARE(MoStorage::lastAddSaleType(9, 21), std::nullopt);
        // Ctrl+1..3 tap the segments in order; bar and rail are Tab stops that a click leaves
        // the focus alone on.
        QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(storedMode(), 2);
        QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(storedMode(), 0);
        // The shortcut goes the same way as a click: it stores the mode as well as switching to
        // it.
        QCOMPARE(MoStorage::lastAddSaleType(8, 21), 0);
        QCOMPARE(page->modeBar()->focusPolicy(), Qt::TabFocus);
        QCOMPARE(page->rail()->list()->focusPolicy(), Qt::TabFocus);
        QCOMPARE(page->rail()->allGoodsButton()->focusPolicy(), Qt::TabFocus);
    }

    // Tab reads a mode's form as it is laid out: from the app bar through the rows and inputs, then
    // its save button.
    void saveFollowsTheInputs_data() {
        // Width 400 lies below the 720 limit where the panel loses its frame, so both arrangements
        // of each form are walked.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1280, 720), QSize(400, 720)}) {
            QTest::addRow("detail %d", size.width()) << 0 << size;
            QTest::addRow("quick %d", size.width()) << 1 << size;
        }
    }
    void saveFollowsTheInputs() {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        // Puts the real entry forms into the slots. Without it the page would show empty
        // placeholder panels, with no inputs or save button to walk.
        HomeRouter::registerEntryPanels();
        signIn();
        guidesSeen();
        draft().setSaleType(mode);
        AddSalePage *page = open(size);
        QVERIFY(page);
        QWidget *panel = nullptr;
        // The assignment sits inside the condition on purpose: each retry asks for the slot's
        // widget again, which is null until the panel has been built.
        QTRY_VERIFY((panel = page->panel()->slotWidget(mode)) && panel->isVisible());
        // Searches anew on each call, since the form may still be filling in. It matches the start
        // of the text, so a longer label beginning with 保存 counts too, and hidden buttons are
        // passed over.
        const auto saveButton = [panel]() -> QAbstractButton * {
            for (QAbstractButton *b : panel->findChildren<QAbstractButton *>())
                if (b->text().startsWith(QStringLiteral("保存")) && b->isVisible())
                    return b;
            return nullptr;
        };
        QTRY_VERIFY(saveButton());
        QTRY_VERIFY(!panel->findChildren<QLineEdit *>().isEmpty());
        const FocusWalk::Result walk = FocusWalk::walk(m_window.get());
        QList<QWidget *> order;
        for (const QPointer<QWidget> &w : walk.cycle)
            order << w.data();
        // Kept only for the failure messages, which then show the whole Tab order.
        QStringList described;
        for (QWidget *w : order)
            described << FocusWalk::describe(w);
        // indexOf() gives -1 when the back button is not in the cycle. That has to be ruled out
        // before the rotation, which would otherwise start ahead of the list.
        const qsizetype back = order.indexOf(page->appBar()->findChild<QWidget *>(QStringLiteral("appBarBack")));
        QVERIFY2(back >= 0, qPrintable(described.join(QStringLiteral(" → "))));
        // The walk is a ring that may begin anywhere, so it is turned to start at the back button.
        // With back at 2, [input, save, back, other] becomes [back, other, input, save], and
        // positions can be compared.
        std::rotate(order.begin(), order.begin() + back, order.end());
        const qsizetype save = order.indexOf(saveButton());
        QVERIFY2(save >= 0, qPrintable(described.join(QStringLiteral(" → "))));
        // Guards against an empty success: at least one text input of the panel has to come before
        // the save button.
        QVERIFY(std::any_of(order.begin(), order.begin() + save, [panel](QWidget *w) {
            return panel->isAncestorOf(w) && (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w));
        }));
        // After the save button no stop may lie inside the panel, which makes it the form's last
        // one.
        for (qsizetype i = save + 1; i < order.size(); ++i)
            QVERIFY2(!panel->isAncestorOf(order[i]), qPrintable(FocusWalk::describe(order[i]) + QStringLiteral(" after 保存: ") +
                                                                described.join(QStringLiteral(" → "))));
    }

    // Book id 0 counts as no book. Mode 2 is stored for book 1, so borrowing another book's memory
    // would show up as 2 instead of the seller's fallback 0. The later tap changes the draft but
    // must store nothing under book 0.
    void noBookIdNeverReadsOrWrites() {
        signIn(1, 0);
        guidesSeen();
        MoStorage::setLastAddSaleType(1, 2, 21);
        draft().setSaleType(3);
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        QCOMPARE(storedMode(), 0);  // made valid for a seller, nothing read
        QVERIFY(!page->restoredBookId());
        QTest::mouseClick(page->modeBar(), Qt::LeftButton, {}, page->modeBar()->segmentRect(1).center());
        QCOMPARE(storedMode(), 1);
        QCOMPARE(MoStorage::lastAddSaleType(0, 21), std::nullopt);
    }

    void batchRailTaps_data() {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("sheet on") << true;
        QTest::newRow("sheet off") << false;
    }
    // The same two taps have two outcomes. With the sheet on, each adds a line to saleData and the
    // form opener stays unused; with it off, each calls the opener and no line is added.
    void batchRailTaps() {
        QFETCH(bool, sheet);
        signIn();
        guidesSeen();
        MoStorage::setBatchExcelSheet(sheet);
        int opened = 0;
        AddSaleEntrySlots::setBatchLineFormOpener([&](QWidget *, std::optional<int> index) {
            // An empty index asks for a new line rather than an edit. QVERIFY leaves only this
            // lambda, so a wrong index also skips the count below.
            QVERIFY(!index);
            ++opened;
        });
        // Sets the goods state directly, without a request. The second item has no name, to check
        // the label the rail gives it.
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData({goods(1, QStringLiteral("白菜")), goods(2, QString())}, false, true);
        draft().setSaleType(2);
        // Set before the taps because new lines take their unit from the draft; the check below
        // expects weight_unit 2 for it.
        draft().setWeightByKg(true);
        MoStorage::setLastAddSaleType(8, 2, 21);
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        QCOMPARE(page->rail()->goods().size(), 2);
        QCOMPARE(AddSaleLeftRail::entryLabel(page->rail()->goods().at(1)), QStringLiteral("未命名货品"));
        clickRail(page, 0);
        clickRail(page, 0);
        // A copy taken after both taps. Tapping the same row twice leaves it selected, so a second
        // tap does not toggle it off.
        const AddSaleState s = f.container->read(AddSaleProvider::addSaleState);
        QCOMPARE(s.selectGoodsItem->id, 1);
        QCOMPARE(page->rail()->selectedId(), 1);
        if (sheet) {
            QCOMPARE(s.saleData.size(), 2);
            QCOMPARE(s.saleData.at(1).goods_name, QStringLiteral("白菜"));
            QCOMPARE(s.saleData.at(1).weight_unit, 2);
            QCOMPARE(opened, 0);
        } else {
            QCOMPARE(s.saleData.size(), 0);
            QCOMPARE(opened, 2);
        }
    }

    // In mode 1 a tap only sets the draft's goods item: no line is added and no overlay opens. In
    // the buyer's mode 3 the same tap calls the overlay opener.
    void railTapOtherModes() {
        signIn();
        guidesSeen();
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData({goods(5, QStringLiteral("土豆"))}, false, true);
        int overlays = 0;
        AddSaleEntrySlots::setDetailOverlayOpener([&](QWidget *, std::optional<int>) { ++overlays; });
        draft().setSaleType(1);
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        clickRail(page, 0);
        QCOMPARE(f.container->read(AddSaleProvider::goodsItem).id, 5);
        QVERIFY(f.container->read(AddSaleProvider::addSaleState).saleData.isEmpty());
        QCOMPARE(overlays, 0);
        // A buyer's buying list opens the detail form over it for a new line.
        m_window.reset();
        // The old window is already gone, so no page is listening while the account changes. The
        // goods have to be seeded again afterwards.
        signIn(2);  // a new account starts a fresh draft and goods list
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData({goods(5, QStringLiteral("土豆"))}, false, true);
        page = open();
        settle();
        QCOMPARE(storedMode(), 3);
        // A buyer's segment 1 is mode 1 and segment 0 is mode 3. Going there and back shows that
        // the opener also works in a mode reached by tapping.
        QTest::mouseClick(page->modeBar(), Qt::LeftButton, {}, page->modeBar()->segmentRect(1).center());
        QCOMPARE(storedMode(), 1);
        QTest::mouseClick(page->modeBar(), Qt::LeftButton, {}, page->modeBar()->segmentRect(0).center());
        QCOMPARE(storedMode(), 3);
        clickRail(page, 0);
        // The counter was still 0 after the seller's tap, so this one call comes from the buyer's.
        QCOMPARE(overlays, 1);
    }

    // The loaded flags live in the container and not in the page, which is why dropping the window
    // and opening a new page must leave both request counts at 1.
    void firstOpenLoadsListsOnce() {
        signIn();
        guidesSeen();
        AddSalePage *page = open();
        QVERIFY(page);
        QVERIFY(!page->rail()->showsEmptyText());  // not loaded yet: an empty list, no text
        QTRY_VERIFY(f.container->read(GoodsProvider::isLoaded));
        QTRY_VERIFY(f.container->read(BuyerProvider::isLoaded));
        settle();
        QCOMPARE(f.api->requestsTo("goods_list").size(), 1);
        QCOMPARE(f.api->requestsTo("buyer_list").size(), 1);
        // The empty text needs a finished load with no goods in it; before that, an empty list
        // says nothing yet.
        QVERIFY(page->rail()->showsEmptyText());
        // A second visit finds the lists loaded and asks for nothing.
        m_window.reset();
        open();
        settle();
        QCOMPARE(f.api->requestsTo("goods_list").size(), 1);
        QCOMPARE(f.api->requestsTo("buyer_list").size(), 1);
    }

    void panelsAreKeptAndTypedCountSurvives() {
        signIn();
        guidesSeen();
        int built = 0;
        // Counts its calls, to show that a panel is built once and then kept.
        AddSaleEntrySlots::setPanelFactory(0, [&] {
            ++built;
            auto *form = new QLabel(QStringLiteral("detail form"));
            form->setObjectName(QStringLiteral("detailForm"));
            return form;
        });
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        QCOMPARE(page->panel()->slotWidget(0)->objectName(), QStringLiteral("detailForm"));
        // Slots are filled on the first visit, so mode 1 has no widget until it is tapped.
        QVERIFY(!page->panel()->slotWidget(1));
        page->tapMode(1);
        // A slot without a factory gets a placeholder named after its index.
        QCOMPARE(page->panel()->slotWidget(1)->objectName(), QStringLiteral("emptyPanel_1"));
        page->tapMode(0);
        // Coming back to mode 0 shows the kept widget; a second build would lose what the form
        // held.
        QCOMPARE(built, 1);
        QCOMPARE(page->panel()->visitedIndexes(), (QSet<int>{0, 1}));
        // A count typed on the detailed form is there after going back and reopening.
        f.container->notifier(SaleInputProviders::saleInputManagerProvider(0)).field(2)->setText(QStringLiteral("7"));
        m_nav->pop();
        // A longer settle, so that the pop is finished before the depth is read.
        settle(400);
        QCOMPARE(m_nav->depth(), 1);
        page = new AddSalePage;
        m_nav->push(page, {"/add_sale_page", {}, RouteTransition::None});
        settle();
        // The text belongs to the input manager of mode 0 in the container, so it outlives the
        // page it was typed on.
        QCOMPARE(f.container->notifier(SaleInputProviders::saleInputManagerProvider(0)).field(2)->text(),
                 QStringLiteral("7"));
    }

    // Signs in a user without a book. The page then has no body, but the app bar and its
    // calculator button must still work.
    void noBookShowsBarAndCalculator() {
        f.container->notifier(UserProviders::userInfo).loginSuccess(authSampleUser());
        guidesSeen();
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        QVERIFY(!page->hasBookBody());
        QVERIFY(page->appBar()->isVisible());
        QCOMPARE(page->appBar()->title(), QStringLiteral("记账"));
        QTest::mouseClick(page->appBar()->actionButtons().first(), Qt::LeftButton);
        OverlayLayer *layer = OverlayHost::of(page)->topLayer();
        QVERIFY(layer);
        auto *dialog = qobject_cast<AddSaleCalculatorDialog *>(layer->content());
        QVERIFY(dialog);
        settle();
        // The dialog has to give the calculator the focus by itself, as the keys below go to
        // whichever widget holds it.
        QCOMPARE(QApplication::focusWidget(), dialog->calculator());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6*7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Enter evaluates 6*7 and leaves exactly one entry in the history.
        QCOMPARE(page->calcHistory().items().size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!OverlayHost::of(page)->topLayer());
        // The history outlives the dialog.
        QTest::mouseClick(page->appBar()->actionButtons().first(), Qt::LeftButton);
        QCOMPARE(page->calcHistory().items().first().result, QStringLiteral("42"));
    }

    // Every key of the calculator whole, on top and pressable at any window, the history panel
    // giving way first, the dialog whole inside the window; and so again after the window went
    // to the desktop size and back.
    void calculatorKeysInReach_data() {
        // The history column says whether the panel with its clear button fits. Width alone does
        // not decide it: 420x800 has room for it and 420x480 has not.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("history");
        QTest::addColumn<int>("leastKey");  // the least key height
        QTest::newRow("900x500") << QSize(900, 500) << true << 30;
        QTest::newRow("800x480") << QSize(800, 480) << true << 30;
        QTest::newRow("420x800") << QSize(420, 800) << true << 30;
        QTest::newRow("1280x720") << QSize(1280, 720) << true << 30;
        QTest::newRow("700x400") << QSize(700, 400) << false << 30;
        // Lower than six rows of keys at their least need: they shrink, whole.
        QTest::newRow("600x360") << QSize(600, 360) << false << 26;
        QTest::newRow("420x480, no room for the history") << QSize(420, 480) << false << 30;
        QTest::newRow("300x400") << QSize(300, 400) << false << 30;
    }
    void calculatorKeysInReach() {
        QFETCH(QSize, size);
        QFETCH(bool, history);
        QFETCH(int, leastKey);
        signIn();
        guidesSeen();
        AddSalePage *page = open(size);
        QVERIFY(page);
        settle();
        page->showFloatingCalculator();
        OverlayLayer *layer = OverlayHost::of(page)->topLayer();
        auto *dialog = qobject_cast<AddSaleCalculatorDialog *>(layer->content());
        QVERIFY(dialog);
        FloatingCalculator *calc = dialog->calculator();
        // The checks below rely on the order of this list. With "=" last, its result is the newest
        // entry once every key has been pressed.
        QList<StyledButton *> keys = calc->findChildren<StyledButton *>();
        QCOMPARE(keys.last()->text(), QStringLiteral("="));
        // Works out the current geometry on each call, so QTRY_VERIFY can repeat it while a layout
        // is still moving. A key has to be inside the view, uncovered and at least leastKey high.
        const auto whole = [&] {
            for (StyledButton *key : keys)
                if (!whollyInView(key) || FocusWalk::isCovered(key) || key->height() < leastKey)
                    return false;
            return true;
        };
        QTRY_VERIFY(whole());
        // Waits for the opening transition to end, so that the dialog's place and the clicks are
        // checked at rest.
        QTRY_COMPARE(layer->progress(), 1.0);
        QVERIFY2(whollyInView(dialog), qPrintable(QStringLiteral("dialog at %1,%2 %3x%4")
                                                      .arg(dialog->x())
                                                      .arg(dialog->y())
                                                      .arg(dialog->width())
                                                      .arg(dialog->height())));
        // Each key does its part from a press: after "12", C clears, ⌫ takes the 2 back, = puts
        // the result in the history, any other key adds itself.
        for (StyledButton *key : keys) {
            const QString k = key->text();
            calc->press(QStringLiteral("C"));
            calc->press(QStringLiteral("1"));
            calc->press(QStringLiteral("2"));
            const QPoint centre = key->rect().center();
            // QTest::mouseClick sends the event straight to the key, even when another widget lies
            // over it. Looking up the child at that point proves that a real click would land
            // there too.
            QCOMPARE(m_window->childAt(key->mapTo(m_window.get(), centre)), key);
            QTest::mouseClick(key, Qt::LeftButton, {}, centre);
            // A digit 7 gives "127" and a plus gives "12+". After "=" the line holds the result,
            // which for a lone 12 is "12" again.
            const QString expected = k == QStringLiteral("C")   ? QString()
                                     : k == QStringLiteral("⌫") ? QStringLiteral("1")
                                     : k == QStringLiteral("=") ? QStringLiteral("12")
                                                                : QStringLiteral("12") + k;
            QCOMPARE(calc->expression(), expected);
        }
        // The newest entry comes first, and "=" was the last key pressed.
        QCOMPARE(page->calcHistory().items().first().expression, QStringLiteral("12"));
        // With a result in it, the history shows its 清空 where it has room.
        QTRY_COMPARE(dialog->clearButton()->isVisible(), history);
        // The keyboard: digits, operators, Backspace and Enter.
        calc->press(QStringLiteral("C"));
        calc->setFocus();
        // Backspace takes the 4 off "12+34", and the typed * and / turn into × and ÷, which gives
        // "12+3×2-6÷3".
        QTest::keyClicks(calc, QStringLiteral("12+34"));
        QTest::keyClick(calc, Qt::Key_Backspace);
        QTest::keyClicks(calc, QStringLiteral("*2-6/3"));
        QCOMPARE(calc->expression(), QStringLiteral("12+3×2-6÷3"));
        QTest::keyClick(calc, Qt::Key_Return);
        // Multiplication and division bind first: 12 + 6 - 2 = 16. Working from left to right
        // would give 8.
        QCOMPARE(calc->displayText(), QStringLiteral("16"));
        QCOMPARE(page->calcHistory().items().first().result, QStringLiteral("16"));
        // The window goes to the desktop size and back: the keys follow it both ways.
        m_window->resize(1280, 720);
        QTRY_VERIFY(dialog->clearButton()->isVisible());
        QTRY_VERIFY(whole());
        m_window->resize(size);
        // At 1280x720 the history shows for every row; back at the row's own size it has to give
        // way again where the row says so.
        QTRY_COMPARE(dialog->clearButton()->isVisible(), history);
        QTRY_VERIFY(whole());
        QVERIFY(whollyInView(dialog));
    }

    // The goods rail shows a long name whole, on the lines it takes, on the narrow rails of low
    // windows as on a wide one; the one chosen too, in its bolder face.
    void railShowsLongNamesWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("800 x 480") << QSize(800, 480) << false;
        QTest::newRow("800 x 480, chosen") << QSize(800, 480) << true;
        QTest::newRow("900 x 500") << QSize(900, 500) << false;
        QTest::newRow("1280 x 720") << QSize(1280, 720) << true;
    }
    void railShowsLongNamesWhole() {
        QFETCH(QSize, size);
        QFETCH(bool, chosen);
        signIn();
        guidesSeen();
        const QString name = QStringLiteral("红富士苹果（精选一级）");
        // The long name sits in row 1 and the short one in row 0, so the texts of the two rows can
        // be told apart by position.
        hooks(f.container->notifier(GoodsProvider::goodsState))._setData({goods(1, QStringLiteral("大白菜")), goods(2, name)}, false, true);
        // Chosen through the draft before the page opens, so the first painting already uses the
        // bolder face.
        if (chosen)
            draft().setGoodsItem(goods(2, name));
        AddSalePage *page = open(size);
        QVERIFY(page);
        settle();
        AppListView *list = page->rail()->list();
        QTRY_COMPARE(page->rail()->goods().size(), 2);
        QCOMPARE(page->rail()->selectedId(), chosen ? 2 : 0);
        // What its row paints, line by line, inside the row.
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QStringList lines;
        // Keeps only the texts drawn at a point inside this row; both positions are in viewport
        // coordinates.
        for (const e2e::DrawnText &t : e2e::drawnTexts(list->viewport()))
            if (row.contains(t.at.toPoint()))
                lines << t.text;
        // More than one line proves that the name was wrapped. Joined together, the lines must
        // equal the name exactly, so an ellipsis or a dropped character fails.
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(lines.join(QString()) == name, qPrintable(lines.join(QLatin1Char('|'))));
    }

    // 720 and 719 lie on either side of the limit: one pixel less takes the frame away and narrows
    // the rail from 84 to 74.
    void layoutFollowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rail");
        QTest::addColumn<bool>("framed");
        QTest::newRow("1180") << 1180 << 108 << true;
        QTest::newRow("980") << 980 << 96 << true;
        QTest::newRow("720") << 720 << 84 << true;
        QTest::newRow("719") << 719 << 74 << false;
        QTest::newRow("350") << 350 << 68 << false;
    }
    void layoutFollowsWidth() {
        QFETCH(int, width);
        QFETCH(int, rail);
        QFETCH(bool, framed);
        signIn();
        guidesSeen();
        // Each row starts at 1400, shrinks and grows back, so the layout has to follow later
        // resizes and not just the first size.
        AddSalePage *page = open(QSize(1400, 800));
        QVERIFY(page);
        settle();
        QCOMPARE(page->rail()->width(), 108);
        m_window->resize(width, 800);
        settle();
        QCOMPARE(page->rail()->width(), rail);
        QCOMPARE(page->panel()->isFramed(), framed);
        m_window->resize(1400, 800);
        settle();
        QCOMPARE(page->rail()->width(), 108);
        QVERIFY(page->panel()->isFramed());
        // The keypad is there for the key routing but never shown on this page.
        auto *keypad = page->findChild<CustomNumericKeyboard *>();
        QVERIFY(keypad && !keypad->isVisible());
    }

    // Leaves out guidesSeen(), so the guide opens over the page. It goes from the split layout,
    // 640 wide, to the single one, 340 wide, and back.
    void guideFollowsWindow() {
        signIn(1, 8, 1);
        AddSalePage *page = open(QSize(1280, 720));
        QVERIFY(page);
        settle();
        auto *guide = qobject_cast<AddSaleGuideDialog *>(OverlayHost::of(page)->topLayer()->content());
        QVERIFY(guide);
        QVERIFY(guide->layoutInUse().split);
        QCOMPARE(guide->width(), 640);
        m_window->resize(420, 800);
        settle();
        QVERIFY(!guide->layoutInUse().split);
        QCOMPARE(guide->width(), 340);
        // At this window height the guide may be at most 752 high, leaving 48 free.
        QVERIFY(guide->height() <= 800 - 48);
        m_window->resize(1280, 720);
        settle();
        QVERIFY(guide->layoutInUse().split);
        QCOMPARE(guide->width(), 640);
    }

    // The closing button shows whole at every size, however low (the steps scroll above it),
    // also after a trip through the other layout; Enter on the guide presses it.
    void guideButtonInView_data() {
        // The administrator's guide has a formula card that the operator's lacks, so 900x500 is
        // tried with both contents.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qint64>("admin");
        QTest::newRow("1280 x 720") << QSize(1280, 720) << qint64(1);
        QTest::newRow("900 x 500, operator") << QSize(900, 500) << qint64(0);
        QTest::newRow("900 x 500, administrator") << QSize(900, 500) << qint64(1);
        QTest::newRow("420 x 800") << QSize(420, 800) << qint64(1);
        QTest::newRow("600 x 260") << QSize(600, 260) << qint64(1);
    }
    void guideButtonInView() {
        QFETCH(QSize, window);
        QFETCH(qint64, admin);
        signIn(1, 8, admin);
        AddSalePage *page = open(window);
        QVERIFY(page);
        settle();
        auto *guide = qobject_cast<AddSaleGuideDialog *>(OverlayHost::of(page)->topLayer()->content());
        QVERIFY(guide);
        // Picks a size on the other side of 1000 in width: a 1280 window goes through 900x500, the
        // narrower ones through 1280x720.
        const QSize other = window.width() >= 1000 ? QSize(900, 500) : QSize(1280, 720);
        for (QSize size : {window, other, window}) {
            m_window->resize(size);
            settle();
            QTRY_VERIFY2(whollyInView(guide->startButton()), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
        // The button must still have the focus after the three resizes, or Enter would not reach
        // it.
        QCOMPARE(QApplication::focusWidget(), guide->startButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!OverlayHost::of(page)->topLayer());
        QVERIFY(MoStorage::hasShownSellerAddSaleGuide());
    }

    // Closing the guide with Esc counts as having seen it. The seller and buyer flags are
    // separate, so closing the seller's guide leaves the buyer's still to come.
    void guideOncePerAccountKind() {
        signIn(1, 8, 0);
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        OverlayLayer *layer = OverlayHost::of(page)->topLayer();
        QVERIFY(layer);
        auto *guide = qobject_cast<AddSaleGuideDialog *>(layer->content());
        QVERIFY(guide);
        QVERIFY(!guide->formulaButton());  // an operator gets no formula card
        QCOMPARE(QApplication::focusWidget(), guide->startButton());
        QCOMPARE(guide->startButton()->text(), QStringLiteral("知道了，开始记账"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!OverlayHost::of(page)->topLayer());
        QVERIFY(MoStorage::hasShownSellerAddSaleGuide());
        QVERIFY(!MoStorage::hasShownBuyerAddSaleGuide());
        m_window.reset();
        // Same account, new page: the stored flag alone keeps the guide away.
        page = open();
        settle();
        QVERIFY(!OverlayHost::of(page)->topLayer());
        // The buyer account on the same computer gets its own guide once; Enter closes it.
        m_window.reset();
        signIn(2, 8, 0);
        page = open();
        settle();
        layer = OverlayHost::of(page)->topLayer();
        QVERIFY(layer && qobject_cast<AddSaleGuideDialog *>(layer->content()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!OverlayHost::of(page)->topLayer());
        QVERIFY(MoStorage::hasShownBuyerAddSaleGuide());
    }

    // The home shell's "记一笔" and "+" push this route; it now opens the record tab.
    void routeOpensRecordTab() {
        signIn();
        guidesSeen();
        // Fills the route table, without which the push by path below would find no page.
        MoRoutes::initRoutes();
        // This page is opened directly just to get a window and navigator; it is popped again so
        // that the pushed route starts from depth 1.
        AddSalePage *first = open();
        QVERIFY(first);
        m_nav->pop();
        QTRY_COMPARE(m_nav->depth(), 1);
        NavigatorUtils::push(m_nav, QStringLiteral("/add_sale_page"));
        QTRY_VERIFY(qobject_cast<AddSalePage *>(m_nav->topPage()));
        // This toast, "target page not found", is what an unknown path would show.
        QVERIFY(!f.toast.shown.contains(QStringLiteral("未找到目标页")));
        // The keys go to the new page, not to what had the focus below it.
        QTRY_VERIFY((QApplication::focusWidget() && m_nav->topPage()->isAncestorOf(QApplication::focusWidget())) ||
                    QApplication::focusWidget() == m_nav->topPage());
        // Esc goes back to the dashboard.
        QTest::keyClick(m_nav, Qt::Key_Escape);
        QTRY_COMPARE(m_nav->depth(), 1);
    }

    // The route's builder runs during the push and notes whether the seller's flag was stored by
    // then. Checking the flag afterwards would not show which of the two came first.
    void guideFormulaStoresFlagFirst() {
        bool flagAtPush = false;
        int pushed = 0;
        RouteTable::define(MoRoutes::router(), QStringLiteral("/custom_add_sale_item"), [&](const RouteArgs &) {
            flagAtPush = MoStorage::hasShownSellerAddSaleGuide();
            ++pushed;
            return new QLabel(QStringLiteral("formula"));
        });
        // Admin 1 is needed, as an operator's guide has no formula button to click.
        signIn(1, 8, 1);
        AddSalePage *page = open();
        QVERIFY(page);
        settle();
        auto *guide = qobject_cast<AddSaleGuideDialog *>(OverlayHost::of(page)->topLayer()->content());
        QVERIFY(guide && guide->formulaButton());
        QTest::mouseClick(guide->formulaButton(), Qt::LeftButton);
        QTRY_COMPARE(pushed, 1);
        QVERIFY(flagAtPush);
    }
};

// Creates the QApplication that the widgets need and runs the private slots as test cases. The
// .moc include has to follow because the Q_OBJECT class is defined in a .cpp file; without it the
// meta-object code would be missing at link time.
QTEST_MAIN(TestRecordTab)
#include "tst_record_tab.moc"
