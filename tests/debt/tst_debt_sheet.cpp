// The sale detail sheet (rows, groups, delete, modify, log, layouts), closing a saved modify
// page with what it was opened from, the change log page and the statement preview.
#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QtTest/QTest>

#include "common/user_providers.h"
#include "data/operation_logs_detail_provider.h"
#include "debt/debt_fixture.h"
#include "home/page/add_sale/modify_record_exit.h"
#include "home/page/debt/debt_share_view.h"
#include "home/page/debt/modify_debt_log_page.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "pages/frames/share_preview.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"

namespace {

using Entry = SaleDetailBottomSheet::Entry;

// Gives the labels of the first group with this title, in the order they are shown, so a
// comparison checks the order too. An unknown title gives an empty list, the same answer as a
// group without entries.
QStringList labelsOf(const QList<SaleDetailBottomSheet::Group> &groups, const QString &title) {
    for (const auto &g : groups)
        if (g.title == title) {
            QStringList out;
            for (const Entry &e : g.entries)
                out << e.label;
            return out;
        }
    return {};
}

QString valueOf(const QList<Entry> &entries, const QString &label) {
    for (const Entry &e : entries)
        if (e.label == label)
            return e.value;
    return QStringLiteral("<none>");
}

// Type 1 is the account the tests expect seller wording for (应收, 已收), type 2 the one with buyer
// wording (应付, 已付).
UserInfo account(qint64 type) {
    UserInfo u;
    u.id = 1;
    u.user_type = type;
    return u;
}

}  // namespace

// init and cleanup build and take down m_env around each test, so layers, toasts and requests
// don't carry over. Checks that must hold at once use QCOMPARE; those that wait for a reply or a
// closing layer use the QTRY forms.
class TstDebtSheet : public QObject {
    Q_OBJECT

    DebtEnv m_env;

    // Puts a plain label in place of a real page. The label keeps the pushed path as its object
    // name and the arguments in the property "args", so a test can read from the navigator's top
    // page where a button led and what it handed over.
    void probe(const char *path) {
        RouteTable::define(MoRoutes::router(), QString::fromLatin1(path), [](const RouteArgs &args) {
            auto *page = new QLabel(PathRouter::pathOf(args.path));
            page->setObjectName(PathRouter::pathOf(args.path));
            page->setProperty("args", args.arguments);
            return static_cast<QWidget *>(page);
        });
    }
    // One flag stands for both permissions, so a test gets the modify and delete buttons together
    // or neither of them. The wait lets the sheet open before a test clicks in it.
    SaleDetailBottomSheet *showSheet(const SaleItem &sale, std::function<void()> onDeleted = {}, bool flags = true) {
        auto *sheet = SaleDetailBottomSheet::show(m_env.nav, sale, std::move(onDeleted), flags, flags, 16);
        m_env.settle(400);
        return sheet;
    }
    // Looks in the top layer alone: the result is null when no layer is open or when the top one
    // holds no dialog. Getting the same pointer twice therefore also shows that the dialog is
    // still on top.
    BaseDialog *confirmDialog() {
        OverlayLayer *top = m_env.topLayer();
        return top ? top->findChild<BaseDialog *>() : nullptr;
    }

private Q_SLOTS:
    void init() { m_env.setUp(QSize(759, 900)); }
    void cleanup() {
        m_env.tearDown();
        MoRoutes::router().clear();
    }

    // ---- rows and groups --------------------------------------------------------------------

    void rowsAndGroups() {
        const std::optional<UserInfo> seller = account(1);
        SaleItem s = SaleItem::fromJson(DebtSamples::sale(5));
        s.gross_weight = QStringLiteral("30");
        s.tare_weight = QStringLiteral("5");
        s.weight_unit = 2;
        // Pricing by weight: the unit price is then shown per weight unit, here ¥2.5/公斤. The last
        // check of this test sets it to 1 and gets the same price per 箱.
        s.is_calculate_by_count = 0;
        // The extra takes the name of the fixed 备注 row on purpose, which is why that label is
        // expected twice in 时间与备注 below.
        s.add_name_1 = QStringLiteral("备注");
        s.add_amount_1 = QStringLiteral("3");
        // A repay date of zero means none was recorded and has to read 未还款, not the date that a
        // zero timestamp would give.
        s.repay_date = 0;
        // Two steps: detailEntries makes the flat list of label and value, groupDetails sorts that
        // list under titles. Both need the same account, because the labels change with it and the
        // grouping has to recognise them.
        QList<Entry> entries = SaleDetailBottomSheet::detailEntries(s, seller);
        auto groups = SaleDetailBottomSheet::groupDetails(entries, seller);
        QCOMPARE(labelsOf(groups, "货品信息"), (QStringList{"货品名称", "数量", "毛重", "皮重", "重量", "单价", "总价"}));
        QCOMPARE(valueOf(entries, "毛重"), QStringLiteral("30公斤"));
        QCOMPARE(valueOf(entries, "单价"), QStringLiteral("¥2.5/公斤"));
        QCOMPARE(valueOf(entries, "还款日期"), QStringLiteral("未还款"));
        // An extra named like a fixed label joins that label's group; no other extra: no group.
        QCOMPARE(labelsOf(groups, "时间与备注"), (QStringList{"备注", "记账日期", "操作日期", "操作人", "备注"}));
        QVERIFY(labelsOf(groups, "附加项").isEmpty());
        QCOMPARE(labelsOf(groups, "金额"), (QStringList{"应收", "已收", "欠款", "还款日期"}));

        // A quick, settled sale for a buyer account, priced per piece.
        s.type = 2;
        // With nothing owed the 金额 group gains a 状态 row reading 已结清. The unsettled sale above has
        // no such row.
        s.debt = QStringLiteral("0");
        // This name matches no fixed label, so the extra now gets the group 附加项 to itself.
        s.add_name_1 = QStringLiteral("运费");
        const std::optional<UserInfo> buyer = account(2);
        entries = SaleDetailBottomSheet::detailEntries(s, buyer);
        groups = SaleDetailBottomSheet::groupDetails(entries, buyer);
        // The sale still carries its count and both weights; type 2 alone leaves the goods name as
        // the one row of this group.
        QCOMPARE(labelsOf(groups, "货品信息"), QStringList{"货品名称"});
        QCOMPARE(labelsOf(groups, "附加项"), QStringList{"运费"});
        QCOMPARE(labelsOf(groups, "金额"), (QStringList{"应付", "已付", "欠款", "还款日期", "状态"}));
        QCOMPARE(valueOf(entries, "欠款"), QStringLiteral("¥0"));
        QCOMPARE(valueOf(entries, "状态"), QStringLiteral("已结清"));
        QCOMPARE(SaleDetailBottomSheet::title(buyer), QStringLiteral("买货记录详情"));
        // Without an account the title falls back to the seller's wording.
        QCOMPARE(SaleDetailBottomSheet::title(std::nullopt), QStringLiteral("卖货记录详情"));
        s.type = 1;
        s.is_calculate_by_count = 1;
        QCOMPARE(valueOf(SaleDetailBottomSheet::detailEntries(s, buyer), "单价"), QStringLiteral("¥2.5/箱"));
    }

    // Every text of the sheet reads at 4.5:1 on the rows' ground in both themes (the paid green and
    // the debt red of the amounts included).
    void textsReadOnTheirRows_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void textsReadOnTheirRows() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        SaleItem s = SaleItem::fromJson(DebtSamples::sale(1));
        s.real_amount = QStringLiteral("10");
        SaleDetailBottomSheet *sheet = showSheet(s, {}, false);
        // All texts are measured against this one ground, also those that are not part of a row.
        const QColor rows = entityPalette(sheet).softBackground;
        // Counts the texts really measured. If findChildren returned nothing, the loop would pass
        // without a single check, so the test also asks for more than ten.
        int checked = 0;
        for (KitText *text : sheet->findChildren<KitText *>()) {
            if (text->text().isEmpty())
                continue;
            ++checked;
            // 4.5:1 is the WCAG AA ratio for normal text. The message names the text and its
            // colour, so a failing pair can be found without a debugger.
            QVERIFY2(KitColors::contrast(text->currentColor(), rows) >= 4.5,
                     qPrintable(text->text() + QStringLiteral(": ") + text->currentColor().name()));
        }
        QVERIFY(checked > 10);
        // The theme is set through a static call and outlives the sheet, so it goes back to light
        // for the tests that follow.
        KitTheme::setDark(false);
    }

    // Without the flags the two buttons are not built at all: their accessors return null, so
    // callers have to test them before use. The log button stays and takes the full width of its
    // parent.
    void actionsFollowTheFlags() {
        SaleDetailBottomSheet *sheet = showSheet(SaleItem::fromJson(DebtSamples::sale(1)), {}, false);
        QVERIFY(!sheet->modifyButton() && !sheet->deleteButton());
        QVERIFY(sheet->logButton()->isVisible());
        QCOMPARE(sheet->logButton()->width(), sheet->logButton()->parentWidget()->width());
    }

    // 修改 opens the form of the sale's kind; 日志 the log without an entry to highlight.
    void modifyAndLogPushTheirRoutes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("route");
        QTest::newRow("quick sale") << 2 << "/modify_simple_record_page";
        QTest::newRow("detailed sale") << 1 << "/modify_detail_record_page";
    }
    void modifyAndLogPushTheirRoutes() {
        QFETCH(int, type);
        QFETCH(QString, route);
        // All three routes are defined in both cases, so a button that opens the wrong form shows
        // up as a wrong object name.
        for (const char *p : {"/modify_simple_record_page", "/modify_detail_record_page", "/modify_debt_log_page"})
            probe(p);
        SaleItem s = SaleItem::fromJson(DebtSamples::sale(1));
        s.type = type;
        SaleDetailBottomSheet *sheet = showSheet(s);
        sheet->modifyButton()->click();
        // Read straight after the click, without waiting: the push has to happen inside the click
        // handler.
        QCOMPARE(m_env.nav->topPage()->objectName(), route);
        QCOMPARE(m_env.nav->topPage()->property("args").toMap().value("detailItem").value<SaleItem>().id, s.id);
        m_env.nav->pop();
        m_env.settle(300);
        QVERIFY(m_env.topLayer());  // the sheet stayed under the form
        sheet->logButton()->click();
        const QVariantMap args = m_env.nav->topPage()->property("args").toMap();
        QCOMPARE(m_env.nav->topPage()->objectName(), QStringLiteral("/modify_debt_log_page"));
        QCOMPARE(args.value("recordId").toLongLong(), s.id);
        QCOMPARE(args.value("buyerName").toString(), s.buyer_name);
        // The key itself must be missing. A zero would still be an id to look for, while the log
        // page treats "no id" as nothing to highlight.
        QVERIFY(!args.contains("id"));
    }

    void landscapePhoneShowsTwoPanels() {
        // The window takes its low, wide size before the sheet is shown, so this first part tests
        // the layout chosen on opening. The second part resizes the window under an open sheet.
        m_env.window->resize(800, 400);
        m_env.settle(100);
        SaleDetailBottomSheet *sheet = showSheet(SaleItem::fromJson(DebtSamples::sale(1)));
        QVERIFY(sheet->isLandscapeLayout());
        QCOMPARE(m_env.topLayer()->kind(), OverlayLayer::Kind::Dialog);
        QVERIFY(sheet->findChild<QWidget *>("landscapeSidePanel"));
        QVERIFY(sheet->findChild<QWidget *>("landscapeDetailPanel"));
        // Back to a tall window: the portrait sheet.
        m_env.window->resize(759, 900);
        m_env.settle(200);
        // The same pointer is used after the resize: the sheet widget has to survive the change of
        // its layer from Dialog to BottomSheet.
        QVERIFY(!sheet->isLandscapeLayout());
        QCOMPARE(m_env.topLayer()->kind(), OverlayLayer::Kind::BottomSheet);
    }

    // ---- delete -----------------------------------------------------------------------------

    // 确定 sends one delete and waits for it; success closes the dialog, then the sheet, then
    // runs onDeleted.
    void deleteClosesDialogThenSheetThenCallsBack() {
        m_env.api->on("modify_sale", FakeApi::ok());
        // Holding the reply keeps the request in flight until release below, so the disabled
        // button and the second click can be checked with no race against the answer.
        m_env.api->hold("modify_sale");
        int calls = 0;
        bool sheetGoneFirst = false;
        // The order is judged inside the callback, at the moment it runs. A layer that is still on
        // top but already closing counts as gone, since layers may take a while to leave.
        SaleDetailBottomSheet *sheet = showSheet(SaleItem::fromJson(DebtSamples::sale(3)), [&] {
            ++calls;
            OverlayHost *host = OverlayHost::existing(m_env.window.get());
            sheetGoneFirst = !host->topLayer() || host->topLayer()->isClosing();
        });
        // Taken before the dialog opens, because afterwards the top layer is the dialog's. The
        // QPointer turns null when the layer is deleted, which is what the waits at the end look
        // for.
        QPointer<OverlayLayer> sheetLayer = m_env.topLayer();
        sheet->deleteButton()->click();
        m_env.settle(400);
        BaseDialog *dialog = confirmDialog();
        QVERIFY(dialog);
        QPointer<OverlayLayer> dialogLayer = OverlayLayer::containing(dialog);
        QVERIFY(dialog->findChildren<KitText *>().size() >= 1);
        dialog->confirmButton()->click();
        QVERIFY(!dialog->confirmButton()->isEnabled());
        // A click on the disabled button must not reach the server: exactly one request is counted
        // below.
        dialog->confirmButton()->click();
        QVERIFY(m_env.api->waitForHeld("modify_sale"));
        QCOMPARE(m_env.api->requestsTo("modify_sale").size(), 1);
        // The whole body is compared, so the delete may send nothing beyond the id of the sale and
        // the flag.
        QCOMPARE(m_env.api->requestsTo("modify_sale").first().body, QByteArray(R"({"id":1003,"is_delete":1})"));
        m_env.api->release("modify_sale");
        QTRY_COMPARE(calls, 1);
        QVERIFY(sheetGoneFirst);
        QTRY_VERIFY(!sheetLayer);
        QTRY_VERIFY(!dialogLayer);
        m_env.settle(50);
        QVERIFY(m_env.toast.shown.isEmpty());
    }

    void deleteFailureKeepsTheDialog() {
        m_env.api->on("modify_sale", FakeApi::error(30003, "记录已结算，不能删除"));
        int calls = 0;
        SaleDetailBottomSheet *sheet = showSheet(SaleItem::fromJson(DebtSamples::sale(3)), [&] { ++calls; });
        sheet->deleteButton()->click();
        m_env.settle(400);
        BaseDialog *dialog = confirmDialog();
        dialog->confirmButton()->click();
        // The list must hold exactly this one text, so a second, general error beside the server's
        // message fails too.
        QTRY_COMPARE(m_env.toast.shown, QStringList{"记录已结算，不能删除"});
        QCOMPARE(confirmDialog(), dialog);
        // The button works again, so the user can retry from the dialog that stayed open.
        QVERIFY(dialog->confirmButton()->isEnabled());
        QCOMPARE(calls, 0);
        // Closed before the window goes, so the dialog's wait ends.
        QPointer<OverlayLayer> dialogLayer = OverlayLayer::containing(dialog);
        dialog->close();
        QTRY_VERIFY(!dialogLayer);
        m_env.settle(50);
    }

    // A success that comes after the sheet was closed still reloads (the callback runs) but
    // touches no layer and shows nothing.
    void lateSuccessStillCallsBack() {
        m_env.api->on("modify_sale", FakeApi::ok());
        m_env.api->hold("modify_sale");
        int calls = 0;
        SaleDetailBottomSheet *sheet = showSheet(SaleItem::fromJson(DebtSamples::sale(3)), [&] { ++calls; });
        sheet->deleteButton()->click();
        m_env.settle(400);
        QPointer<OverlayLayer> dialogLayer = OverlayLayer::containing(confirmDialog());
        confirmDialog()->confirmButton()->click();
        QVERIFY(m_env.api->waitForHeld("modify_sale"));
        // Closes from the top down, first the dialog and then the sheet. The wait in each round
        // lets the closed layer leave; without it topLayer could hand back the same one.
        while (OverlayLayer *l = m_env.topLayer()) {
            l->close();
            m_env.settle(300);
        }
        QTRY_VERIFY(!dialogLayer);
        // Released once both layers are gone, so the handler of the reply runs without the widgets
        // it was started from.
        m_env.api->release("modify_sale");
        QTRY_COMPARE(calls, 1);
        QVERIFY(m_env.toast.shown.isEmpty());
    }

    // ---- a saved modify closes its page and what it came from --------------------------------

    void savedModifyClosesPageAndSource_data() {
        QTest::addColumn<bool>("overSheet");
        QTest::newRow("over the detail sheet") << true;
        QTest::newRow("over a page") << false;
    }
    void savedModifyClosesPageAndSource() {
        QFETCH(bool, overSheet);
        // QPointers are used for the page and the modify form because closing may delete them; the
        // checks at the end have to tell "deleted" from "still there".
        QPointer<QWidget> under = new QLabel(QStringLiteral("report"));
        m_env.nav->push(under, {.name = QStringLiteral("/report"), .transition = RouteTransition::None});
        QPointer<OverlayLayer> sheet;
        if (overSheet) {
            showSheet(SaleItem::fromJson(DebtSamples::sale(1)));
            sheet = m_env.topLayer();
        }
        QPointer<QWidget> modify = new QLabel(QStringLiteral("modify"));
        m_env.nav->push(modify, {.name = QStringLiteral("/modify"), .transition = RouteTransition::None});
        m_env.settle(200);
        // What counts as the source depends on what lies under the form. With a sheet there, the
        // sheet closes and the report page stays on top; without one, the report page is popped
        // together with the form.
        ModifyRecordExit::closePageAndSource(modify);
        m_env.settle(500);
        // Either outcome is accepted: the form is deleted already, or it still exists but is no
        // longer a page of the navigator.
        QVERIFY(!modify || !m_env.nav->pageOf(modify));
        if (overSheet) {
            QVERIFY(!sheet || sheet->isClosing());
            QCOMPARE(m_env.nav->topPage(), under.data());
        } else {
            // One page left shows that both the form and the report were popped. Had the form
            // closed alone, the depth would be 2.
            QCOMPARE(m_env.nav->depth(), 1);
        }
    }

    // ---- the change log ---------------------------------------------------------------------

    void changeLog() {
        // Buyer 7 is the one buyer the lookup knows, so the log's change from 8 to 7 has a name on
        // one side.
        m_env.setBuyers({BuyerItem{.id = 7, .name = QStringLiteral("陈记")}});
        m_env.api->on("operation_logs", FakeApi::ok(DebtSamples::logs()));
        NavigatorUtils::push(m_env.nav, "/modify_debt_log_page",
                             {.arguments = QVariantMap{{"buyerName", "陈记"}, {"recordId", 1005}, {"id", 41}}});
        auto *page = dynamic_cast<ModifyDebtLogPage *>(m_env.nav->topPage());
        QVERIFY(page);
        QVERIFY(m_env.api->waitForRequests(1));
        const FakeApiRequest r = m_env.api->requestsTo("operation_logs").first();
        // The two ids must not be mixed up: recordId names the sale and goes into the query, while
        // the argument "id" (41) names one log entry and serves the highlight.
        QCOMPARE(r.queryValue("id"), QStringLiteral("1005"));
        QCOMPARE(r.queryValue("type"), QStringLiteral("1"));
        QTRY_VERIFY(!page->showsLoading());
        // The subtitle counts the log entries, also the two that end up without a row.
        QCOMPARE(page->subtitle(), QStringLiteral("共 3 条，按时间顺序展示每次字段调整。"));
        const auto &rows = page->changeRows();
        QCOMPARE(rows.size(), 3);
        // The first: price, debt, buyer (8 is unknown: "-"), count shown even unchanged; the
        // note is empty on both sides: no row.
        QStringList labels;
        for (const auto &row : rows[0])
            labels << row.label;
        QCOMPARE(labels, (QStringList{"原单价", "原欠款", "原买家", "原数量"}));
        QCOMPARE(rows[0][2].before, QString());
        QCOMPARE(rows[0][2].after, QStringLiteral("陈记"));
        QVERIFY(rows[1].isEmpty());  // only empty keys
        QVERIFY(rows[2].isEmpty());  // a deletion
        const auto info = m_env.container->read(OperationLogsDetailProvider::saleLogsDetail);
        // The highlight goes by the id of an entry: the first matches 41, the second does not, and
        // with no id given none is marked.
        QVERIFY(OperationLogItem::isHighlighted(info.mod_data[0], 41));
        QVERIFY(!OperationLogItem::isHighlighted(info.mod_data[1], 41));
        QVERIFY(!OperationLogItem::isHighlighted(info.mod_data[0], std::nullopt));
        QCOMPARE(page->appBar()->title(), QStringLiteral("卖货记录修改日志"));
        QVERIFY(!page->isTwoColumns());
        // The title follows the account in place: the keyboard stays on the back button.
        page->appBar()->backButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(page->appBar()->backButton()->hasFocus());
        // Another account signs in while the page is open. The title has to change in the existing
        // bar, since a rebuilt bar would drop the focus just set on its button.
        signInAs(*m_env.container, renderUser(2), renderBook());
        QCOMPARE(page->appBar()->title(), QStringLiteral("买货记录修改日志"));
        // Runs the pending deletions now. A replaced back button would otherwise live until the
        // event loop turned and could still hold the focus in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::focusWidget(), page->appBar()->backButton());
    }

    void changeLogColumns_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("two");
        QTest::newRow("1280 x 720") << QSize(1280, 720) << true;
        // The switch to two columns lies above a window width of 970 and at or below 1000.
        QTest::newRow("1000 x 700") << QSize(1000, 700) << true;
        QTest::newRow("970 x 700") << QSize(970, 700) << false;
        QTest::newRow("759 x 900") << QSize(759, 900) << false;
    }
    void changeLogColumns() {
        QFETCH(QSize, window);
        QFETCH(bool, two);
        m_env.window->resize(window);
        m_env.api->on("operation_logs", FakeApi::ok(DebtSamples::logs()));
        NavigatorUtils::push(m_env.nav, "/modify_debt_log_page", {.arguments = QVariantMap{{"buyerName", ""}, {"recordId", 1}}});
        auto *page = dynamic_cast<ModifyDebtLogPage *>(m_env.nav->topPage());
        QTRY_VERIFY(!page->showsLoading());
        m_env.settle(100);
        QCOMPARE(page->isTwoColumns(), two);
    }

    void changeLogFailure_data() {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server's message") << "日志不存在" << "日志不存在";
        QTest::newRow("no message") << QString() << "获取日志详情失败";
    }
    void changeLogFailure() {
        QFETCH(QString, msg);
        QFETCH(QString, toast);
        // A null text picks a raw reply that has no msg key at all, so the page has to fall back
        // on its own wording. The other case carries the server's message, which is shown as it
        // is.
        m_env.api->on("operation_logs", msg.isNull() ? FakeApi::text(200, R"({"code":30003,"data":null})")
                                                     : FakeApi::error(30003, msg));
        NavigatorUtils::push(m_env.nav, "/modify_debt_log_page", {.arguments = QVariantMap{{"buyerName", ""}, {"recordId", 1}}});
        auto *page = dynamic_cast<ModifyDebtLogPage *>(m_env.nav->topPage());
        QTRY_COMPARE(m_env.toast.shown, QStringList{toast});
        QTRY_VERIFY(!page->showsLoading());
        QVERIFY(page->changeRows().isEmpty());
        // An empty buyerName from the route reads 未知买家 on the card, which is still filled although
        // loading the log failed.
        QCOMPARE(page->recordCard()->shownTexts().mid(0, 2), (QStringList{"未知买家", "卖货记录"}));
    }

    // ---- the statement preview --------------------------------------------------------------

    void preview() {
        m_env.loadDetail(7, 3, "100", "0", "0");
        NavigatorUtils::push(m_env.nav, "/debt_share_view", {.arguments = QVariant::fromValue(DebtSamples::buyer())});
        auto *view = dynamic_cast<DebtShareView *>(m_env.nav->topPage());
        QVERIFY(view);
        DebtShareContent c = view->capture()->content();
        QCOMPARE(c.buyerName, QStringLiteral("陈记水果批发"));
        // Sales are loaded but none is selected, so the statement starts at zero: it follows the
        // selection and not the loaded list.
        QCOMPARE(c.count, 0);
        QCOMPARE(c.debtText, QStringLiteral("¥0"));
        QVERIFY(c.prepayText.isEmpty());
        // The table and its padding, or the window's width where that is narrower.
        QCOMPARE(view->capture()->naturalWidth(), 992);
        QTRY_VERIFY(view->capture()->width() > 0);
        QVERIFY(view->capture()->width() <= view->scrollArea()->viewport()->width());
        QCOMPARE(SharePreview::tableWidth(DebtShareCapture::columnsFor("已收", "应收")), 964.0);
        m_env.detail().selectDebt(0);
        m_env.detail().selectDebt(2);
        // Read again after selecting, since the content fetched earlier is a copy.
        c = view->capture()->content();
        QCOMPARE(c.count, 2);
        QCOMPARE(c.sales.first().id, qint64(1000));
        QCOMPARE(c.debtText, QStringLiteral("¥95"));
        // The cells: the report row without its counterparty.
        SaleItem quick = SaleItem::fromJson(DebtSamples::sale(2));
        quick.state = 1;
        quick.is_mljq = 1;
        // A settled sale with the round-off flag that still carries a debt of 5: the amount is
        // shown as written off in the state cell, not as money owed.
        quick.debt = QStringLiteral("5");
        const auto cells = DebtShareCapture::cellsFor(quick, 0);
        QCOMPARE(cells.size(), 9);
        // Index 0 is printed as row number 1.
        QCOMPARE(cells[0].text, QStringLiteral("1"));
        QCOMPARE(cells[2].text, QStringLiteral("快速记账"));
        QCOMPARE(cells[7].text, QStringLiteral("已结清(抹零¥5)"));
        QCOMPARE(cells[7].color, QColor::fromRgba(0xFF2E8B57));
    }

    void previewPrepayAndWording() {
        signInAs(*m_env.container, renderUser(2), renderBook());
        m_env.loadDetail(7, 1, "100", "12.5", "0");
        // Needs no open page: the content is put together from the current account and the loaded
        // detail. The 12.5 comes back as prepayment, whereas the zero in the test before gave an
        // empty text.
        const DebtShareContent c = DebtShareView::contentNow(QString());
        QCOMPARE(c.prepayText, QStringLiteral("¥12.5"));
        QCOMPARE(c.shouldTitle, QStringLiteral("应付"));
        QCOMPARE(c.realTitle, QStringLiteral("已付"));
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TstDebtSheet)
#include "tst_debt_sheet.moc"
