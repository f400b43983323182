// A buyer's account: which body the page shows for the holder's state, its tabs, the automatic
// close, the phone number, and the debt tab's loads, filters, selection and repay bar.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QtTest/QTest>

#include "common/user_providers.h"
#include "data/borrow_provider.h"
#include "data/buyer_provider.h"
#include "data/prepay_provider.h"
#include "debt/debt_fixture.h"
#include "widgets/load_error_view.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "widgets/base_dialog.h"
#include "home/page/debt/buyer_debt_detail_debt_view.h"
#include "home/page/debt/buyer_debt_detail_money_view.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "home/page/debt/buyer_debt_entry_tile.h"
#include "home/page/debt/buyer_debt_repay_bar.h"
#include "pages/frames/borrow_prepay_list_page.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "provider/paged_list_binding.h"
#include "support/test_fixture.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/my_app_bar.h"

namespace {

QStringList requestKeys(const FakeApiRequest &r) {
    QStringList keys;
    for (const auto &pair : r.query)
        keys << pair.first;
    return keys;
}

}  // namespace

class TstDebtPage : public QObject {
    Q_OBJECT

    DebtEnv m_env;
    QList<QVariant> m_results;

    BuyerDebtDetailPage *open(const QVariant &arg = QVariant::fromValue(DebtSamples::buyer())) {
        m_results.clear();
        NavigatorUtils::push(m_env.nav, "/buyer_debt_detail_page",
                             {.arguments = arg, .resultCallback = [this](const QVariant &r) { m_results << r; }});
        auto *page = qobject_cast<BuyerDebtDetailPage *>(m_env.nav->topPage());
        m_env.settle(400);
        return page;
    }
    BuyerDebtDetailDebtView *debtView(BuyerDebtDetailPage *page) {
        return page->tabView() ? qobject_cast<BuyerDebtDetailDebtView *>(page->tabView()->viewAt(0)) : nullptr;
    }

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    // ---- the page's body --------------------------------------------------------------------

    // The holder still holds another buyer: only the loading view until this buyer's page 1.
    void anotherBuyerShowsOnlyTheLoadingView() {
        m_env.loadDetail(8, 3, "90", "10", "0");
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 2, 1)));
        m_env.api->hold("buyer_debt_detail");
        BuyerDebtDetailPage *page = open();
        QCOMPARE(page->appBar()->title(), QStringLiteral("陈记水果批发"));
        QCOMPARE(page->body(), BuyerDebtDetailPage::Body::loading);
        QVERIFY(page->tabLabels().isEmpty());
        QVERIFY(!page->headerCard());
        QVERIFY(m_env.api->waitForHeld("buyer_debt_detail"));
        QCOMPARE(m_env.api->requestsTo("buyer_debt_detail").last().queryValue("buyer_id"), QStringLiteral("7"));
        m_env.api->release("buyer_debt_detail");
        QTRY_COMPARE(page->body(), BuyerDebtDetailPage::Body::tabs);
        QCOMPARE(page->tabLabels(), (QStringList{"欠账", "预存", "借款"}));
        QVERIFY(!page->loadingLayerShown());
    }

    // The same buyer again: header and tabs at once, then page 1 again under the layer, which
    // takes the clicks meant for the tabs.
    void sameBuyerShowsTabsThenReloadsUnderTheLayer() {
        m_env.loadDetail(7, 3, "90", "10", "5");
        m_env.api->hold("buyer_debt_detail");
        m_env.api->clearRequests();
        BuyerDebtDetailPage *page = open();
        QCOMPARE(page->tabLabels(), (QStringList{"欠账", "预存", "借款"}));
        QVERIFY(page->headerCard());
        QVERIFY(m_env.api->waitForHeld("buyer_debt_detail"));
        QTRY_VERIFY(page->loadingLayerShown());
        QCOMPARE(page->body(), BuyerDebtDetailPage::Body::tabs);
        const QPoint onStrip = page->tabStrip()->mapTo(m_env.window.get(), page->tabStrip()->segmentRect(1).center().toPoint());
        QTest::mouseClick(m_env.window->childAt(onStrip), Qt::LeftButton, {},
                          m_env.window->childAt(onStrip)->mapFrom(m_env.window.get(), onStrip));
        QCOMPARE(page->tabStrip()->currentIndex(), 0);
        m_env.api->release("buyer_debt_detail");
        QTRY_VERIFY(!page->loadingLayerShown());
    }

    // The reload's cover is an entry of the window's layer stack: the keyboard waits on it (Tab
    // cannot reach the covered tabs), comes back to the strip when the reload ends, and Esc on it
    // still leaves the page.
    void reloadCoverHoldsTheKeysUntilItGoes() {
        m_env.loadDetail(7, 3, "90", "10", "5");
        QPointer<BuyerDebtDetailPage> page = open();
        QTRY_VERIFY(!m_env.state().isLoading && !page->loadingLayerShown());
        auto *cover = page->findChild<QWidget *>(QStringLiteral("reloadLayer"));
        QVERIFY(cover);
        LayerStack *stack = LayerStack::of(m_env.window.get());
        m_env.window->activateWindow();
        page->tabStrip()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), page->tabStrip());

        const auto reload = [&] {
            m_env.api->hold("buyer_debt_detail");
            (void)m_env.detail().fetchData(JsonValue{{"buyer_id", 7}});
            QVERIFY(m_env.api->waitForHeld("buyer_debt_detail"));
            QTRY_VERIFY(page->loadingLayerShown());
        };
        reload();
        QCOMPARE(stack->keyEntry(), cover);
        QTRY_COMPARE(QApplication::focusWidget(), cover);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cover);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), cover);
        m_env.api->release("buyer_debt_detail");
        QTRY_VERIFY(!page->loadingLayerShown());
        QVERIFY(!stack->contains(cover));
        QTRY_COMPARE(QApplication::focusWidget(), page->tabStrip());

        reload();
        QTRY_COMPARE(QApplication::focusWidget(), cover);
        QTest::keyClick(cover, Qt::Key_Escape);
        QTRY_VERIFY(!page);
        QVERIFY(!stack->keyEntry() || !stack->keyEntry()->findChild<QWidget *>(QStringLiteral("reloadLayer")));
        m_env.api->release("buyer_debt_detail");
    }

    void withoutArgumentNothingIsAsked() {
        m_env.api->clearRequests();
        BuyerDebtDetailPage *page = open(QVariant());
        QCOMPARE(page->body(), BuyerDebtDetailPage::Body::error);
        QVERIFY(page->errorView());
        QVERIFY(!page->errorView()->retryButton());
        QVERIFY(page->errorView()->findChild<QWidget *>() != nullptr);
        QCOMPARE(page->appBar()->title(), QString());
        m_env.settle(200);
        QCOMPARE(m_env.api->requestsTo("buyer_debt_detail").size(), 0);
        QVERIFY(m_results.isEmpty());
    }

    void tabsFollowTheTotals_data() {
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<QString>("borrow");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("all three") << "1" << "2" << "3" << QStringList{"欠账", "预存", "借款"};
        QTest::newRow("prepay only") << "0" << "0.01" << "-3" << QStringList{"预存"};
        QTest::newRow("debt and loan") << "12.5" << "abc" << "1" << QStringList{"欠账", "借款"};
    }
    void tabsFollowTheTotals() {
        QFETCH(QString, debt);
        QFETCH(QString, prepay);
        QFETCH(QString, borrow);
        QFETCH(QStringList, tabs);
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 2, 1, debt, prepay, borrow)));
        BuyerDebtDetailPage *page = open();
        QTRY_COMPARE(page->tabLabels(), tabs);
        // One tab: no bar; its view directly under the header.
        QCOMPARE(page->tabStrip() != nullptr, tabs.size() > 1);
        QVERIFY(page->tabView()->isBuilt(0));
        QCOMPARE(page->tabView()->currentIndex(), 0);
    }

    // A reload that settles the debt: the tabs are built anew from the first one; a tab never
    // shown has sent nothing.
    void newTabSetStartsOverOnTheFirstTab() {
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 2, 1, "10", "5", "8")));
        m_env.api->on("borrow_list", FakeApi::ok(DebtSamples::borrowPage(1)));
        m_env.api->on("prepay_list", FakeApi::ok(DebtSamples::prepayPage(1)));
        BuyerDebtDetailPage *page = open();
        QTRY_COMPARE(page->tabLabels().size(), 3);
        m_env.settle(200);
        QCOMPARE(m_env.api->requestsTo("prepay_list").size(), 0);
        QCOMPARE(m_env.api->requestsTo("borrow_list").size(), 0);
        page->tabStrip()->setCurrentIndex(2);
        QTRY_COMPARE(m_env.api->requestsTo("borrow_list").size(), 1);
        QCOMPARE(m_env.api->requestsTo("prepay_list").size(), 0);
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", "5", "8")));
        (void)m_env.detail().fetchData(JsonValue{{"buyer_id", 7}});
        QTRY_COMPARE(page->tabLabels(), (QStringList{"预存", "借款"}));
        QCOMPARE(page->tabStrip()->currentIndex(), 0);
        QVERIFY(page->tabView()->isBuilt(0) && !page->tabView()->isBuilt(1));
    }

    // A reload that replaces the tabs while a money tab's first page is on its way: the old view
    // is gone when the reply comes, and the reply changes nothing.
    void tabsReplacedWhileAMoneyTabLoads() {
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 2, 1, "10", "5", "8")));
        m_env.api->on("borrow_list", FakeApi::ok(DebtSamples::borrowPage(1)));
        m_env.api->hold("borrow_list");
        BuyerDebtDetailPage *page = open();
        QTRY_COMPARE(page->tabLabels().size(), 3);
        page->tabStrip()->setCurrentIndex(2);
        QTRY_COMPARE(m_env.api->heldCount("borrow_list"), 1);
        QPointer<QWidget> oldTab = page->tabView()->viewAt(2);
        QVERIFY(oldTab);
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", "5", "8")));
        (void)m_env.detail().fetchData(JsonValue{{"buyer_id", 7}});
        QTRY_COMPARE(page->tabLabels(), (QStringList{"预存", "借款"}));
        QTRY_VERIFY(!oldTab);
        m_env.api->release("borrow_list");
        m_env.settle(300);
        QCOMPARE(page->tabStrip()->currentIndex(), 0);
    }

    // A tab change eases the segments' colours over: not at once, but it ends on the chosen look.
    void tabStripColoursEaseToTheChosenTab() {
        DebtTabStrip strip({QStringLiteral("欠账"), QStringLiteral("预存"), QStringLiteral("借款")}, false);
        strip.resize(420, 48);
        const QRgb primary = KitTheme::current().primary.rgb();
        const auto fillAt = [&strip](int i) {
            const QRectF seg = strip.segmentRect(i);
            return strip.grab().toImage().pixel(QPointF(seg.left() + 14, seg.center().y()).toPoint()) | 0xFF000000u;
        };
        QCOMPARE(fillAt(0), primary);
        const QRgb idle = fillAt(2);
        QVERIFY(idle != primary);
        strip.setCurrentIndex(2);
        QCOMPARE(fillAt(2), idle);  // no event has run the change yet
        QTRY_COMPARE(fillAt(2), primary);
        QTRY_COMPARE(fillAt(0), idle);
        // Back half-way: it turns from where it stands and still ends on the chosen tab.
        strip.setCurrentIndex(0);
        QTest::qWait(DebtTabStrip::kColourMs / 4);
        strip.setCurrentIndex(1);
        QTRY_COMPARE(fillAt(1), primary);
        QTRY_COMPARE(fillAt(0), idle);
        QTRY_COMPARE(fillAt(2), idle);
    }

    // Nothing open after a completed load: popped once with "refresh"; an error or a running
    // load never closes it.
    void closesItselfOnceWhenNothingIsOpen() {
        m_env.api->on("buyer_debt_detail", FakeApi::error(30003, "坏了"));
        BuyerDebtDetailPage *page = open();
        QTRY_COMPARE(page->body(), BuyerDebtDetailPage::Body::error);
        QCOMPARE(m_env.toast.shown, QStringList{"坏了"});
        QVERIFY(page->errorView()->retryButton());
        m_env.settle(100);
        QVERIFY(m_results.isEmpty());
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", "0", "-1")));
        page->errorView()->retryButton()->click();
        QTRY_COMPARE(m_results.size(), 1);
        QCOMPARE(m_results.first(), QVariant(QStringLiteral("refresh")));
        m_env.settle(100);
        QCOMPARE(m_results.size(), 1);
    }

    void phoneNumber_data() {
        QTest::addColumn<QString>("detailMobile");
        QTest::addColumn<QString>("listMobile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the detail's, trimmed") << " 138 " << "139" << "138";
        QTest::newRow("blank: the buyer list's") << "   " << "139" << "139";
        QTest::newRow("none anywhere") << "  " << "" << "";
    }
    void phoneNumber() {
        QFETCH(QString, detailMobile);
        QFETCH(QString, listMobile);
        QFETCH(QString, shown);
        JsonValue reply = DebtSamples::detailPage(7, 1, 1, 1);
        reply.insert(QStringLiteral("mobile"), JsonValue(detailMobile));
        m_env.api->on("buyer_debt_detail", FakeApi::ok(reply));
        JsonValue buyers = JsonValue::makeArray();
        buyers.append(buyerJson(7, "陈记", "cj", listMobile));
        m_env.api->on("buyer_list", FakeApi::ok(buyers));
        BuyerDebtDetailPage *page = open();
        // The buyer list was neither loaded nor loading: the load asked for it, once.
        QTRY_COMPARE(m_env.api->requestsTo("buyer_list").size(), 1);
        settleReplies();
        QTRY_COMPARE(page->phoneNumber(), shown);
        QCOMPARE(m_env.api->requestsTo("buyer_list").size(), 1);
        auto *phone = page->headerCard()->findChild<QAbstractButton *>("phoneButton");
        QCOMPARE(phone->isVisible(), !shown.isEmpty());
        if (!shown.isEmpty()) {
            phone->click();
            QCOMPARE(m_env.toast.shown.last(), QStringLiteral("号码已复制"));
        }
    }

    // Wide, narrow, wide again: the same tab views (with their filters) change form.
    void followsResizesWithoutRebuilding() {
        m_env.window->resize(1280, 720);
        m_env.loadDetail(7, 3, "90", "10", "0");
        BuyerDebtDetailPage *page = open();
        QPointer<BuyerDebtDetailDebtView> debt = debtView(page);
        QVERIFY(debt);
        QTRY_VERIFY(debt->isTabletLayout());
        debt->setGoodsText(QStringLiteral("梨"));
        m_env.window->resize(759, 900);
        m_env.settle(200);
        QVERIFY(debt);
        QVERIFY(!debt->isTabletLayout() && !page->isTabletLayout());
        QCOMPARE(debt->goodsText(), QStringLiteral("梨"));
        m_env.window->resize(1280, 720);
        m_env.settle(200);
        QVERIFY(debt && debt->isTabletLayout());
        QCOMPARE(page->tabView()->viewAt(0), debt.data());
    }

    // However short the window, at least three open sales show under the account's summary, tab
    // switch and list head (ten at the default window): a landscape window from 760 wide lists
    // them as the table under one-line headers, where cards would leave one in view; a tall
    // window keeps the cards.
    void severalSalesInView_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("least");
        QTest::newRow("1280 x 720") << QSize(1280, 720) << true << 10;
        QTest::newRow("900 x 500") << QSize(900, 500) << true << 3;
        QTest::newRow("759 x 900") << QSize(759, 900) << false << 3;
        QTest::newRow("420 x 800") << QSize(420, 800) << false << 3;
    }
    void severalSalesInView() {
        QFETCH(QSize, window);
        QFETCH(bool, table);
        QFETCH(int, least);
        m_env.window->resize(window);
        m_env.loadDetail(7, 12, "1280.5", "300", "500");
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = nullptr;
        QTRY_VERIFY((debt = debtView(page)) && !m_env.state().isLoading && debt->rows().size() == 12);
        QCOMPARE(page->isTabletLayout(), table);
        QCOMPARE(debt->isTabletLayout(), table);
        const auto inView = [&] {
            return debt->isTabletLayout() ? recordsWhollyInView(debt->table()->view()) : recordsWhollyInView(debt->list(), 12);
        };
        QTRY_VERIFY2(inView() >= least, qPrintable(QString::number(inView())));
        // To the other form and back: the same tab follows the window both ways.
        m_env.window->resize(table ? QSize(420, 800) : QSize(1280, 720));
        QTRY_COMPARE(debt->isTabletLayout(), !table);
        m_env.window->resize(window);
        QTRY_COMPARE(debt->isTabletLayout(), table);
        QTRY_VERIFY2(inView() >= least, qPrintable(QString::number(inView())));
    }

    // Nothing of the account is drawn under 11 px: the table's row numbers, marks and 全选, the
    // cards, at the default window and the small ones.
    void textsAtLeastElevenPixels_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x500") << QSize(900, 500);
        QTest::newRow("420x800") << QSize(420, 800);
    }
    void textsAtLeastElevenPixels() {
        QFETCH(QSize, size);
        m_env.window->resize(size);
        m_env.loadDetail(7, 12);
        BuyerDebtDetailPage *page = open();
        QTRY_COMPARE(page->body(), BuyerDebtDetailPage::Body::tabs);
        m_env.detail().selectDebt(1);
        m_env.settle(200);
        const QStringList small = textAuditLines(paintedTexts(m_env.window.get()), KitMetrics::kMinTextPx, 0);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(u'\n')));
    }

    // ---- the debt tab -----------------------------------------------------------------------

    void searchSendsTheFilters_data() {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("range");
        QTest::newRow("goods only, as typed") << " 苹果 " << false;
        QTest::newRow("range only") << "" << true;
        QTest::newRow("both") << "梨" << true;
    }
    void searchSendsTheFilters() {
        QFETCH(QString, goods);
        QFETCH(bool, range);
        m_env.loadDetail(7, 3);
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = debtView(page);
        QVERIFY(debt);
        QTRY_VERIFY(!m_env.state().isLoading);
        const FakeApiRequest first = m_env.api->requestsTo("buyer_debt_detail").last();
        QCOMPARE(requestKeys(first), (QStringList{"buyer_id", "page", "count"}));
        QCOMPARE(first.queryValue("count"), QStringLiteral("60"));
        // Whatever the opening still had on the way lands before the requests are cleared.
        settleReplies();
        debt->setGoodsText(goods);
        if (range)
            debt->setPendingRange(DebtDateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)});
        m_env.api->clearRequests();
        debt->fetchWithFilters();
        QVERIFY(m_env.api->waitForRequests(1));
        const FakeApiRequest r = m_env.api->requestsTo("buyer_debt_detail").last();
        QCOMPARE(r.queryValue("buyer_id"), QStringLiteral("7"));
        QCOMPARE(r.hasQuery("goods_name"), !goods.isEmpty());
        if (!goods.isEmpty())
            QCOMPARE(r.queryValue("goods_name"), goods);
        QCOMPARE(r.hasQuery("start_date"), range);
        if (range) {
            QCOMPARE(r.queryValue("start_date").toLongLong(), localTime(2025, 3, 1).toSecsSinceEpoch());
            QCOMPARE(r.queryValue("end_date").toLongLong(), localTime(2025, 3, 3, 23, 59, 59).toSecsSinceEpoch());
        }
        // The red dot and the chips; "清除" takes both away and reloads with buyer_id alone.
        QVERIFY(debt->hasAppliedFilters());
        QTRY_VERIFY(debt->appliedFilterBar()->isVisible());
        QCOMPARE(debt->appliedFilterBar()->findChildren<QWidget *>("filterChip").size(), int(!goods.isEmpty()) + int(range));
        // The bar's area grows to the whole bar, which is never squeezed on the way.
        QWidget *area = debt->appliedFilterArea();
        QWidget *bar = debt->appliedFilterBar();
        QTRY_VERIFY(area->height() > 0 && area->height() == bar->height());
        QVERIFY(bar->height() >= bar->minimumSizeHint().height());
        const int full = area->height();
        m_env.api->clearRequests();
        debt->appliedFilterBar()->findChild<QAbstractButton *>("clearFiltersButton")->click();
        QVERIFY(area->isVisible() && area->height() == full);  // it shrinks away, not at once
        QVERIFY(m_env.api->waitForRequests(1));
        QCOMPARE(requestKeys(m_env.api->requestsTo("buyer_debt_detail").last()), (QStringList{"buyer_id", "page", "count"}));
        QVERIFY(!debt->hasAppliedFilters());
        QTRY_VERIFY(!debt->appliedFilterBar()->isVisible());
        QCOMPARE(area->height(), 0);
    }

    // "全选" on page 1 of 130 rows: the rows of the later pages arrive selected.
    void selectAllReachesLaterPages() {
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) {
            const int page = r.queryValue("page").toInt();
            // Later pages come slowly enough that "全选" is pressed while they load, even on a busy machine.
            return FakeApi::ok(DebtSamples::detailPage(7, page, page == 3 ? 10 : 60, 3)).withDelay(page == 1 ? 0 : 1000);
        });
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = nullptr;
        QTRY_VERIFY((debt = debtView(page)) && !m_env.state().buyerDebtDetail.data.isEmpty());
        QVERIFY(m_env.state().isLoadingMore);
        page->findChild<QAbstractButton *>("selectAllButton")->click();
        QTRY_VERIFY(!m_env.state().isLoadingMore);
        QCOMPARE(m_env.state().selectedDebtList, QList<bool>(130, true));
        QCOMPARE(debt->headerCountText(), QStringLiteral("共 %1 笔").arg(m_env.state().buyerDebtDetail.list_count));
        page->findChild<QAbstractButton *>("selectAllButton")->click();
        QCOMPARE(m_env.state().selectedDebtList, QList<bool>(130, false));
    }

    // With the account open (cards or table, repay bar) the later pages are appended to the rows
    // where they stand: nothing on screen holds a copy that would make each page copy them all,
    // and the cards take a page as rows added after theirs (only those are measured), never as a
    // new list: the keyboard's card stays.
    void laterPagesAppendInPlace_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("cards") << QSize(759, 900);
        QTest::newRow("table") << QSize(1280, 720);
    }
    void laterPagesAppendInPlace() {
        QFETCH(QSize, window);
        m_env.window->resize(window);
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) {
            const int page = r.queryValue("page").toInt();
            FakeApiReply reply = FakeApi::ok(DebtSamples::detailPage(7, page, page == 3 ? 10 : 60, 3));
            return page == 1 ? reply : reply.heldAt(QStringLiteral("later"));
        });
        QList<const SaleItem *> starts;
        m_env.container->subscribe(BuyerDetailProvider::debtBuyerDetailState, this, [&](const DebtBuyerDetailState &s) {
            if (s.isLoaded && !s.buyerDebtDetail.data.isEmpty() && (starts.isEmpty() || s.buyerDebtDetail.data.size() > 60))
                starts << s.buyerDebtDetail.data.constData();
        });
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = nullptr;
        QTRY_VERIFY((debt = debtView(page)) && m_env.state().buyerDebtDetail.data.size() == 60);
        QVERIFY(m_env.api->waitForHeld(QStringLiteral("later")));
        int resets = 0, inserts = 0;
        connect(debt->list()->model(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        connect(debt->list()->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++inserts; });
        if (!debt->isTabletLayout())
            debt->list()->setCurrentIndex(debt->list()->model()->index(5, 0));
        m_env.api->release(QStringLiteral("later"));
        QTRY_VERIFY(!m_env.state().isLoadingMore && m_env.state().isLoaded && m_env.state().buyerDebtDetail.data.size() == 130);
        QCOMPARE(m_env.state().buyerDebtDetail.data.size(), 130);
        QCOMPARE(debt->isTabletLayout(), window.width() > 1000);
        QVERIFY(starts.size() >= 2);
        QCOMPARE(starts, QList<const SaleItem *>(starts.size(), starts.first()));
        // What the tab shows is every row, in order.
        QCOMPARE(debt->rows().size(), 130);
        QCOMPARE(debt->rows().at(129).id, m_env.state().buyerDebtDetail.data.at(129).id);
        if (debt->isTabletLayout())
            QCOMPARE(debt->table()->view()->arguments().itemCount, 130);
        else
            QCOMPARE(debt->list()->itemCount(), 130);
        if (!debt->isTabletLayout()) {
            QCOMPARE(resets, 0);
            QVERIFY(inserts >= 1);
            QCOMPARE(debt->list()->currentIndex().row(), 5);
        }
    }

    // A drag from row 3 to 7 and back to 5 leaves 3-5 selected and 6-7 as before the drag;
    // past the list's edge it reaches the edge row; a page arriving ends the drag.
    void dragSelectsARange() {
        m_env.loadDetail(7, 9);
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = debtView(page);
        m_env.detail().selectDebt(6);  // row 7 selected before the drag
        AppListView *list = debt->list();
        const auto rowCentre = [&](int item) {
            return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(item, 0)).center());
        };
        debt->onDragSelectStart(2);
        debt->onDragSelectUpdate(rowCentre(6));
        QCOMPARE(m_env.state().selectedDebtList.mid(0, 9), (QList<bool>{false, false, true, true, true, true, true, false, false}));
        debt->onDragSelectUpdate(rowCentre(4));
        QCOMPARE(m_env.state().selectedDebtList.mid(0, 9), (QList<bool>{false, false, true, true, true, false, true, false, false}));
        // Above the list: the row at its top edge.
        const QPoint above = list->viewport()->mapToGlobal(QPoint(20, -200));
        QCOMPARE(debt->debtIndexAt(above), std::optional<int>(list->indexAt(QPoint(20, 0)).row()));
        debt->onDragSelectEnd();
        QVERIFY(!debt->isDragging());
        // A page arriving mid-drag ends it.
        debt->onDragSelectStart(0);
        QVERIFY(debt->isDragging());
        // The same totals, so the tab stays and only its rows change.
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 10, 1, "1280.5", "0", "0")));
        (void)m_env.detail().fetchData(JsonValue{{"buyer_id", 7}});
        QTRY_COMPARE(m_env.state().buyerDebtDetail.data.size(), 10);
        QCOMPARE(debtView(page), debt);
        QVERIFY(!debt->isDragging());
    }

    // A click on a card toggles it; a drag by the handle selects what it passes over.
    void mouseOnTheCards() {
        m_env.loadDetail(7, 4);
        BuyerDebtDetailPage *page = open();
        AppListView *list = debtView(page)->list();
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(m_env.state().selectedDebtList, (QList<bool>{false, true, false, false}));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(m_env.state().selectedDebtList, (QList<bool>{false, false, false, false}));
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect third = list->visualRect(list->model()->index(2, 0));
        const QPoint handle(first.left() + 20, first.center().y());
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, handle);
        for (int y = handle.y(); y < third.center().y(); y += 12)
            QTest::mouseMove(list->viewport(), QPoint(handle.x(), y));
        QTest::mouseMove(list->viewport(), QPoint(handle.x(), third.center().y()));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(handle.x(), third.center().y()));
        QCOMPARE(m_env.state().selectedDebtList, (QList<bool>{true, true, true, false}));
    }

    // On the table a tap selects the row and fills it green; a row that is no longer selected
    // is painted as the rows round it: after a second tap, with the selection cleared, and after
    // the reload a repayment brings (whose rows come back unselected).
    void deselectedRowLosesItsFill_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("tapped again") << "tap";
        QTest::newRow("selection cleared") << "none";
        QTest::newRow("after a repayment") << "repay";
    }
    void deselectedRowLosesItsFill() {
        QFETCH(QString, how);
        m_env.window->resize(1280, 720);
        m_env.loadDetail(7, 6);
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = nullptr;
        QTRY_VERIFY((debt = debtView(page)) && debt->isTabletLayout() && debt->table()->view());
        // The table's view, as it stands now (the table may build another).
        const auto view = [debt] { return debt->table()->view(); };
        QTRY_VERIFY(view() && view()->arguments().itemCount == 6);
        // Where no cell paints: the left padding of the row's scrolled part. Row 3 has row 1's stripe.
        const auto fillOf = [&view](int row) {
            StatisticSpreadsheetView *v = view();
            const QRectF part = v->rowPartRect(row, false);
            const QPoint at(int(part.left()) + std::max(1, v->cellPadding() / 2), int(part.center().y()));
            return v->viewport()->grab().toImage().pixelColor(at);
        };
        const QColor plain = fillOf(3);
        QCOMPARE(fillOf(1), plain);
        const auto tap = [&view](int row) { view()->clickAt(view()->rowPartRect(row, false).center()); };
        tap(1);
        QCOMPARE(m_env.state().selectedDebtList.value(1), true);
        QVERIFY2(fillOf(1) != plain, "a tapped row shows it is selected");
        if (how == QLatin1String("tap")) {
            tap(1);
        } else if (how == QLatin1String("none")) {
            m_env.detail().selectAll(false);
        } else {
            // Sale 0 repaid in full: the rows come back one fewer, none of them selected (the same
            // totals, so the tab stays).
            m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 5, 1, "1280.5", "0", "0")));
            debt->repayBar()->repayButton()->click();
            QCOMPARE(m_env.nav->routeNames().last(), QStringLiteral("/buyer_sale_repay_page"));
            m_env.nav->pop(QStringLiteral("refresh_debt"));
            QTRY_VERIFY(m_env.state().isLoaded && m_env.state().buyerDebtDetail.data.size() == 5);
            QTRY_VERIFY(view() && view()->arguments().itemCount == 5);
            QCOMPARE(debtView(page), debt);
        }
        QCOMPARE(m_env.state().selectedDebtList.value(1), false);
        QTRY_COMPARE(fillOf(1), plain);
        QCOMPARE(view()->highlightedRow(), std::nullopt);
    }

    // ---- the repay bar ----------------------------------------------------------------------

    // Held down, "去还货款" shows it is pressed; let go elsewhere, it is back and nothing opened.
    void repayButtonPressedLook() {
        m_env.loadDetail(7, 3);
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(debtView(page) && !m_env.state().isLoading);
        m_env.detail().selectDebt(0);
        StyledButton *button = debtView(page)->repayBar()->repayButton();
        QTRY_VERIFY(button->isEnabled() && button->isVisible());
        const QPoint probe(8, button->height() / 2);
        const auto fillAt = [button, probe] { return QColor(button->grab().toImage().pixel(probe)); };
        const QColor idle = fillAt();
        QCOMPARE(idle.rgb(), QColor::fromRgba(0xFF3E7E5A).rgb());
        QTest::mousePress(button, Qt::LeftButton, {}, probe);
        QVERIFY(button->isDown());
        const QColor pressed = fillAt();
        QVERIFY2(pressed.rgb() != idle.rgb(), qPrintable(pressed.name()));
        QVERIFY(pressed.lightness() > idle.lightness());
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!button->isDown());
        QVERIFY(fillAt().lightness() < pressed.lightness());  // a hover tint may stay, not the press
        QCOMPARE(m_env.nav->topPage(), page);
    }

    void repayBar() {
        m_env.api->on("buyer_debt_detail", [](const FakeApiRequest &r) {
            const int page = r.queryValue("page").toInt();
            return FakeApi::ok(DebtSamples::detailPage(7, page, 3, 2)).withDelay(page == 1 ? 0 : 400);
        });
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(debtView(page));
        BuyerDebtRepayBar *bar = debtView(page)->repayBar();
        QVERIFY(!bar->repayButton()->isEnabled());
        QCOMPARE(bar->summaryText(), QStringLiteral("尚未选择账单"));
        // Everything selected while the second page is on its way: refused.
        QTRY_VERIFY(m_env.state().isLoadingMore);
        m_env.detail().selectAll(true);
        bar->pressRepay();
        QCOMPARE(m_env.toast.shown.last(), QStringLiteral("剩余账单仍在加载，请稍后再全选还款"));
        QCOMPARE(m_env.nav->topPage(), page);
        QTRY_VERIFY(!m_env.state().isLoadingMore);
        m_env.detail().selectAll(false);
        m_env.detail().selectDebt(1);
        QVERIFY(bar->repayButton()->isEnabled());
        bar->repayButton()->click();
        QCOMPARE(m_env.nav->routeNames().last(), QStringLiteral("/buyer_sale_repay_page"));
        QCOMPARE(m_env.nav->topPage()->property("args").value<DebtBuyerItem>().id, qint64(7));
        // Back: nothing is reloaded.
        m_env.api->clearRequests();
        m_env.nav->pop();
        m_env.settle(200);
        QCOMPARE(m_env.api->requestsTo("buyer_debt_detail").size(), 0);
        QCOMPARE(m_env.state().selectedDebtList.count(true), 1);
        // "refresh_debt": page 1 again, nothing selected.
        bar->repayButton()->click();
        m_env.nav->pop(QStringLiteral("refresh_debt"));
        QVERIFY(m_env.api->waitForRequests(1));
        // Page 1 answers at once, so page 2 may already follow it: look at the first.
        QCOMPARE(m_env.api->requestsTo("buyer_debt_detail").first().queryValue("page"), QStringLiteral("1"));
        QTRY_COMPARE(m_env.state().selectedDebtList.count(true), 0);
    }

    // The phone summary paints the count in the strong text and the sum in the debt red, after
    // it; in dark the red is lifted only as far as it must go to read on the bar. The cards'
    // The applied-filter bar's chips (label and value) and its clear button read at 4.5:1 on the
    // bar's amber in both themes.
    void appliedFiltersRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void appliedFiltersRead() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        const auto restore = qScopeGuard([] { KitTheme::setDark(false); });
        m_env.loadDetail(7, 3);
        BuyerDebtDetailPage *page = open();
        BuyerDebtDetailDebtView *debt = debtView(page);
        QTRY_VERIFY(debt && !m_env.state().isLoading);
        debt->setGoodsText(QStringLiteral("红富士苹果"));
        debt->setPendingRange(DebtDateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)});
        debt->fetchWithFilters();
        QWidget *bar = debt->appliedFilterBar();
        QTRY_VERIFY(bar->isVisible() && debt->appliedFilterArea()->height() == bar->height());
        QTRY_VERIFY(!m_env.state().isLoading);
        QWidget *layer = page->findChild<QWidget *>(QStringLiteral("reloadLayer"));
        QTRY_VERIFY(!layer || !layer->isVisible());
        // What the window shows where a widget lies: its ground is the page under the bar's tint,
        // which a grab of the widget alone would not paint.
        const auto shown = [](QWidget *w) {
            return w->window()->grab(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())).toImage();
        };
        const QColor barGround = commonestColor(shown(bar));
        auto *clear = bar->findChild<StyledButton *>(QStringLiteral("clearFiltersButton"));
        QVERIFY(clear);
        QVERIFY2(KitColors::contrast(clear->paintedForeground(), barGround) >= 4.5, qPrintable(barGround.name()));
        const QList<QWidget *> chips = bar->findChildren<QWidget *>(QStringLiteral("filterChip"));
        QCOMPARE(chips.size(), 2);
        for (QWidget *chip : chips) {
            const QImage img = shown(chip);
            const QColor ground = commonestColor(img);
            // The strongest pixel of the grey label (upper half) and of the coloured value (lower).
            double label = 1, value = 1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    double &best = y < img.height() / 2 ? label : value;
                    best = std::max(best, KitColors::contrast(img.pixelColor(x, y), ground));
                }
            QVERIFY2(label >= 4.5 && value >= 4.5,
                     qPrintable(chip->accessibleName() + QStringLiteral(": %1 / %2").arg(label).arg(value)));
        }
    }

    // "欠账" keeps the same red in light and reads in dark too.
    void compactSummaryColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void compactSummaryColours() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        const auto restore = qScopeGuard([] { KitTheme::setDark(false); });
        m_env.loadDetail(7, 3);
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(debtView(page) && !m_env.state().isLoading);
        m_env.detail().selectDebt(0);
        m_env.detail().selectDebt(2);
        BuyerDebtRepayBar *bar = debtView(page)->repayBar();
        QTRY_VERIFY(bar->summaryText().startsWith(QStringLiteral("已选 2 笔，共 ¥")));
        auto *summary = bar->findChild<CompactRepaySummary *>(QStringLiteral("repaySummary"));
        QVERIFY(summary && summary->isVisible());

        const EntityThemePalette pal = entityPalette(bar);
        const QColor red = CompactRepaySummary::sumColor(pal.surface);
        // A card's cell is painted in its colour as the ink rule gives it on the card's soft fill.
        const QColor cardRed =
            KitInk::readable(DebtEntryAmountMetricsRow::cells(SaleItem::fromJson(DebtSamples::sale(1)), page)[0].color,
                             pal.softBackground);
        for (const QColor &c : {red, cardRed}) {
            if (!dark)
                QCOMPARE(c.rgb(), QColor::fromRgba(0xFFC62828).rgb());
            QVERIFY(KitColors::contrast(c, pal.surface) >= 4.5);
            QVERIFY(c.red() > 2 * c.green());
        }
        QVERIFY(KitColors::contrast(cardRed, pal.softBackground) >= 4.5);  // a pressed card
        const QColor cardGreen =
            KitInk::readable(DebtEntryAmountMetricsRow::cells(SaleItem::fromJson(DebtSamples::sale(1)), page)[2].color,
                             pal.softBackground);
        if (dark) {
            QVERIFY(KitColors::contrast(cardGreen, pal.surface) >= 4.5);
            QVERIFY(KitColors::contrast(cardGreen, pal.softBackground) >= 4.5);
            QVERIFY(cardGreen.green() > cardGreen.red() && cardGreen.green() > cardGreen.blue());
        } else {
            QCOMPARE(cardGreen.rgb(), QColor::fromRgba(0xFF2E7D32).rgb());
        }

        const QImage image = summary->grab().toImage();
        int strongRight = -1, redLeft = image.width(), redCount = 0, strongCount = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qRgb(qRed(px), qGreen(px), qBlue(px)) == red.rgb()) {
                    ++redCount;
                    redLeft = std::min(redLeft, x);
                } else if (qRgb(qRed(px), qGreen(px), qBlue(px)) == pal.strongText.rgb()) {
                    ++strongCount;
                    strongRight = std::max(strongRight, x);
                }
            }
        }
        QVERIFY2(strongCount > 0 && redCount > 0, qPrintable(QStringLiteral("%1 %2").arg(strongCount).arg(redCount)));
        QVERIFY(strongRight < redLeft);
    }

    // "去还货款" carries its arrow on the left; the bar casts its shadow over the list above it.
    void repayBarIconAndShadow() {
        m_env.loadDetail(7, 3);
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(debtView(page) && !m_env.state().isLoading);
        m_env.detail().selectDebt(0);
        BuyerDebtRepayBar *bar = debtView(page)->repayBar();
        StyledButton *button = bar->repayButton();
        QTRY_VERIFY(button->isEnabled() && button->isVisible());
        const QImage image = button->grab().toImage();
        const int iconRight = button->currentStyle().padding.left() - 4;
        int light = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 12; x < iconRight; ++x)
                light += QColor(image.pixel(x, y)).lightness() > 200;
        QVERIFY2(light > 10, qPrintable(QString::number(light)));

        QWidget *shadow = bar->shadow();
        QVERIFY(shadow && shadow->isVisible());
        QCOMPARE(shadow->parentWidget(), bar->parentWidget());
        QCOMPARE(shadow->geometry().bottom() + 1, bar->y());
        QCOMPARE(shadow->width(), bar->width());
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
        // It follows the bar when the window changes size.
        m_env.window->resize(700, 820);
        QTRY_COMPARE(shadow->geometry().bottom() + 1, bar->y());
        QCOMPARE(shadow->width(), bar->width());
    }

    // On phones the bar runs edge to edge at the bottom while the list keeps the page padding;
    // the tablet bar is left where it was, also after a trip through the phone layout.
    void repayBarSpansThePhoneWidth() {
        m_env.window->resize(1280, 720);
        m_env.loadDetail(7, 3);
        BuyerDebtDetailPage *page = open();
        QPointer<BuyerDebtDetailDebtView> debt = debtView(page);
        QVERIFY(debt);
        QTRY_VERIFY(debt->isTabletLayout() && !m_env.state().isLoading);
        const auto inPage = [page](const QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
        const QRect tablet = inPage(debt->repayBar());
        QVERIFY(tablet.left() > 0 && tablet.right() < page->width() - 1);

        m_env.window->resize(759, 900);
        m_env.settle(200);
        QVERIFY(debt && !debt->isTabletLayout());
        BuyerDebtRepayBar *bar = debt->repayBar();
        QTRY_VERIFY(bar->isVisible());
        const QRect phone = inPage(bar);
        QCOMPARE(phone.left(), 0);
        QCOMPARE(phone.width(), page->width());
        QCOMPARE(phone.bottom(), page->height() - 1);
        const QRect list = inPage(debt->list());
        QCOMPARE(list.left(), 12);
        QCOMPARE(list.right(), page->width() - 13);
        QVERIFY(list.bottom() < phone.top());
        QWidget *shadow = bar->shadow();
        QVERIFY(shadow->isVisible());
        QCOMPARE(shadow->geometry().bottom() + 1, bar->y());
        QCOMPARE(shadow->width(), bar->width());
        QCOMPARE(shadow->x(), bar->x());

        m_env.window->resize(1280, 720);
        m_env.settle(200);
        QVERIFY(debt && debt->isTabletLayout());
        QCOMPARE(inPage(debt->repayBar()), tablet);
    }

    // ---- cards ------------------------------------------------------------------------------

    void cardTexts() {
        SaleItem s = SaleItem::fromJson(DebtSamples::sale(1));
        s.goods_name.clear();
        QCOMPARE(BuyerDebtEntryTile::goodsText(s), QStringLiteral("未命名货品"));
        s.type = 2;
        QCOMPARE(BuyerDebtEntryTile::saleLineText(s), QStringLiteral("快速记账"));
        s.sale_date = 0;
        QCOMPARE(BuyerDebtEntryTile::saleDateText(s), QString());
        s.real_amount.clear();
        s.debt = QStringLiteral("坏账");
        const QList<DebtAmountMetricCell> cells = DebtEntryAmountMetricsRow::cells(s, nullptr);
        QCOMPARE(cells[0].value, QStringLiteral("¥0"));
        QCOMPARE(cells[0].color, QColor::fromRgba(0xFFC62828));
        QCOMPARE(cells[1].label, QStringLiteral("应收"));
        QCOMPARE(cells[2].value, QStringLiteral("¥0"));
        QCOMPARE(cells[2].color, QColor::fromRgba(0xFF2E7D32));
        // The photo chip is there only with a photo.
        QVERIFY(BuyerDebtEntryTile::imageChipRect(QRectF(0, 0, 400, 200), s, 1.0).isEmpty() == s.img_url.isEmpty());
        s.img_url = QStringLiteral("http://x/y.png");
        QVERIFY(!BuyerDebtEntryTile::imageChipRect(QRectF(0, 0, 400, 200), s, 1.0).isEmpty());
    }

    void landscapePhoneRule_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("expected");
        QTest::newRow("square") << QSize(500, 500) << false;
        QTest::newRow("landscape 600 high") << QSize(1000, 600) << false;
        QTest::newRow("800 x 400") << QSize(800, 400) << true;
        QTest::newRow("portrait") << QSize(400, 800) << false;
    }
    void landscapePhoneRule() {
        QFETCH(QSize, window);
        QFETCH(bool, expected);
        QCOMPARE(DebtAdaptiveLayout::isLandscapePhone(window), expected);
    }

    // ---- the prepayment and loan tabs -------------------------------------------------------

    // Their own query, with no dates whatever range the list pages stored; the shared holder's
    // rows of another screen are not counted until this tab's load has answered.
    // A tab whose own first page failed shows no figure beside its error view.
    void moneyTabFailedShowsNoFigures_data() {
        QTest::addColumn<bool>("prepay");
        QTest::newRow("prepay") << true;
        QTest::newRow("loan") << false;
    }
    void moneyTabFailedShowsNoFigures() {
        QFETCH(bool, prepay);
        const QString path = prepay ? QStringLiteral("prepay_list") : QStringLiteral("borrow_list");
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", prepay ? "300" : "0",
                                                                                prepay ? "0" : "500")));
        m_env.api->on(path, FakeApi::error(50001, QStringLiteral("查询失败")));
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(page->tabView() && page->tabView()->isBuilt(0));
        auto *view = dynamic_cast<BuyerDebtMoneyTabView *>(page->tabView()->viewAt(0));
        QVERIFY(view);
        QTRY_COMPARE(view->phoneBinding()->shown(), PagedListBinding::Shown::error);
        QCOMPARE(view->barText(), QStringLiteral("共 - 笔，-"));
        QCOMPARE(view->summaryText(), prepay ? QStringLiteral("剩余预存 - ｜ 共 - 笔") : QStringLiteral("剩余借款 - ｜ 共 - 笔"));
    }

    void moneyTabsAskForTheirOwnRows_data() {
        QTest::addColumn<bool>("prepay");
        QTest::newRow("prepay") << true;
        QTest::newRow("loan") << false;
    }
    void moneyTabsAskForTheirOwnRows() {
        QFETCH(bool, prepay);
        const QString path = prepay ? QStringLiteral("prepay_list") : QStringLiteral("borrow_list");
        // The list page left its range and its rows in the shared holder.
        m_env.api->on(path, FakeApi::ok(prepay ? DebtSamples::prepayPage(5) : DebtSamples::borrowPage(5)));
        JsonValue listQuery = JsonValue::makeObject();
        if (prepay) {
            m_env.container->notifier(PrepayProvider::prepayListState).changeTime(TimeFilterType::month, 100, 200);
            (void)m_env.container->notifier(PrepayProvider::prepayListState).reqPrepayList(listQuery);
        } else {
            m_env.container->notifier(BorrowProvider::borrowListState).changeTime(TimeFilterType::month, 100, 200);
            (void)m_env.container->notifier(BorrowProvider::borrowListState).fetchBorrowList(listQuery);
        }
        QVERIFY(m_env.api->waitForRequests(1));
        m_env.settle(100);
        m_env.api->clearRequests();
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", prepay ? "300" : "0",
                                                                                prepay ? "0" : "500")));
        m_env.api->on(path, [prepay](const FakeApiRequest &q) {
            const int n = q.queryValue("page").toInt();
            return FakeApi::ok(prepay ? DebtSamples::prepayPage(2, n, 2) : DebtSamples::borrowPage(2, n, 2));
        });
        m_env.api->hold(path);
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(page->tabView() && page->tabView()->isBuilt(0));
        auto *view = dynamic_cast<BuyerDebtMoneyTabView *>(page->tabView()->viewAt(0));
        QVERIFY(view);
        QVERIFY(m_env.api->waitForHeld(path));
        QCOMPARE(view->shownRowCount(), 0);
        QCOMPARE(view->phoneBinding()->shown(), PagedListBinding::Shown::loading);
        // No figure before its own answer: not the list page's, not a made-up 0.
        QCOMPARE(view->barText(), QStringLiteral("共 - 笔，-"));
        QCOMPARE(view->summaryText(), prepay ? QStringLiteral("剩余预存 - ｜ 共 - 笔") : QStringLiteral("剩余借款 - ｜ 共 - 笔"));
        const FakeApiRequest r = m_env.api->requestsTo(path).first();
        QCOMPARE(requestKeys(r), prepay ? (QStringList{"is_remain", "buyer_id", "page", "count"})
                                        : (QStringList{"buyer_id", "is_remain", "page", "count"}));
        QCOMPARE(r.queryValue("count"), QStringLiteral("40"));
        m_env.api->release(path);
        // The footer asks for the next page: the same query, no dates; count and total stay.
        QTRY_COMPARE(view->shownRowCount(), 4);
        const FakeApiRequest more = m_env.api->requestsTo(path).last();
        QCOMPARE(more.queryValue("page"), QStringLiteral("2"));
        QVERIFY(!more.hasQuery("start_date") && !more.hasQuery("end_date"));
        QCOMPARE(more.queryValue("buyer_id"), QStringLiteral("7"));
        QCOMPARE(view->barText(), QStringLiteral("共 4 笔，¥%1").arg(prepay ? 300 : 500));
        QCOMPARE(view->summaryText(), QStringLiteral("%1 ¥%2 ｜ 共 4 笔").arg(prepay ? "剩余预存" : "剩余借款").arg(prepay ? 300 : 500));
        // The button: the form with the total; its result reloads the tab and the buyer.
        view->openForm();
        QWidget *form = m_env.nav->topPage();
        QCOMPARE(form->objectName(), QStringLiteral("/borrow_or_prepay_repay_page"));
        const QVariantMap args = form->property("args").toMap();
        QCOMPARE(args.value("type").toInt(), prepay ? 2 : 1);
        QCOMPARE(args.value("amount").value<Decimal>(), Decimal::fromInt(prepay ? 300 : 500));
        QCOMPARE(args.value("buyerId").toLongLong(), qint64(7));
        QCOMPARE(args.value("buyerName").toString(), QStringLiteral("陈记水果批发"));
        m_env.api->clearRequests();
        m_env.nav->pop(prepay ? QStringLiteral("refresh_prepay") : QStringLiteral("refresh_borrow"));
        // Page 1 of the tab again (its footer may go on to page 2) and the buyer's detail.
        QTRY_VERIFY(!m_env.api->requestsTo(path).isEmpty() && m_env.api->requestsTo("buyer_debt_detail").size() == 1);
        QCOMPARE(m_env.api->requestsTo(path).first().queryValue("page"), QStringLiteral("1"));
    }

    void moneyTabFailureShowsTheMessage() {
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", "300", "0")));
        m_env.api->on("prepay_list", FakeApi::error(30001, "预存查询失败"));
        open();
        QTRY_VERIFY(m_env.toast.shown.contains(QStringLiteral("预存查询失败")));
    }

    // A buyer without open records on a money tab: the small empty view, on phone and tablet.
    void moneyTabEmptyViewIsCompact_data() {
        QTest::addColumn<bool>("prepay");
        QTest::newRow("prepay") << true;
        QTest::newRow("loan") << false;
    }
    void moneyTabEmptyViewIsCompact() {
        QFETCH(bool, prepay);
        const QString path = prepay ? QStringLiteral("prepay_list") : QStringLiteral("borrow_list");
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", prepay ? "300" : "0",
                                                                                prepay ? "0" : "500")));
        m_env.api->on(path, FakeApi::ok(prepay ? DebtSamples::prepayPage(0) : DebtSamples::borrowPage(0)));
        BuyerDebtDetailPage *page = open();
        QTRY_VERIFY(page->tabView() && page->tabView()->isBuilt(0));
        auto *view = dynamic_cast<BuyerDebtMoneyTabView *>(page->tabView()->viewAt(0));
        QVERIFY(view);
        PagedListBinding *shown = view->isVisible() && view->tabletBinding()->isVisible() ? view->tabletBinding()
                                                                                           : view->phoneBinding();
        QTRY_COMPARE(shown->shown(), PagedListBinding::Shown::empty);
        QVERIFY(view->phoneBinding()->emptyView()->isCompact());
        QVERIFY(view->tabletBinding()->emptyView()->isCompact());
        QCOMPARE(shown->emptyView()->badgeDiameter(), 72);
    }

    // One kind, one look: a prepayment's amount in the tab's table as on its cards and in the
    // account's summary (the prepayment colour), a loan's likewise (the loan colour), and an open
    // loan's "未结清" as the loan list writes it. In both themes.
    void moneyKindsLookTheSame_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void moneyKindsLookTheSame() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        const auto restore = qScopeGuard([] { KitTheme::setDark(false); });
        m_env.window->resize(1280, 720);
        m_env.api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(7, 1, 0, 1, "0", "300", "500")));
        m_env.api->on("prepay_list", FakeApi::ok(DebtSamples::prepayPage(2)));
        m_env.api->on("borrow_list", FakeApi::ok(DebtSamples::borrowPage(2)));
        BuyerDebtDetailPage *page = open();
        QTRY_COMPARE(page->tabLabels(), (QStringList{"预存", "借款"}));
        struct Case {
            int tab;
            KitInk::Role kind;
        };
        for (const Case &c : {Case{0, KitInk::Role::prepay}, Case{1, KitInk::Role::loan}}) {
            page->tabStrip()->setCurrentIndex(c.tab);
            QTRY_VERIFY(page->tabView()->isBuilt(c.tab));
            auto *view = dynamic_cast<BuyerDebtMoneyTabView *>(page->tabView()->viewAt(c.tab));
            QVERIFY(view && view->isTabletLayout());
            QTRY_COMPARE(view->table()->arguments().itemCount, 2);
            const QList<StatisticTableCellData> row = view->table()->arguments().rowBuilder(0);
            QCOMPARE(row.value(3).text, c.tab == 0 ? QStringLiteral("¥200") : QStringLiteral("¥400"));
            QCOMPARE(row.value(3).color, std::optional<QColor>(KitInk::color(c.kind)));
            QCOMPARE(view->cardCells(0).value(0).color, KitInk::color(c.kind));
            if (c.kind == KitInk::Role::loan) {
                QCOMPARE(row.value(2).text, BorrowPrepayListPage::statusText(false, false));
                QCOMPARE(row.value(2).color, std::optional<QColor>(BorrowPrepayListPage::statusColor(false, false)));
            }
        }
    }

    void countFallsBackToTheRows() {
        QCOMPARE(BuyerDebtMoneyTabView::countOf(QStringLiteral("12"), 3), 12);
        QCOMPARE(BuyerDebtMoneyTabView::countOf(QStringLiteral("x"), 3), 3);
        QCOMPARE(BuyerDebtMoneyTabView::countOf(QString(), 0), 0);
    }
};

QTEST_MAIN(TstDebtPage)
#include "tst_debt_page.moc"
