#include <QtTest/QTest>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include <atomic>
#include <memory>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "data/buyer_detail_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/money_write_outcomes.h"
#include "pages/dialogs/money_write_notice.h"
#include "data/sale_repay_provider.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "home/page/sale_repay/buyer_sale_repay_page.h"
#include "pages/frames/repay_form_scaffold.h"
#include "home/page/sale_repay/repay_form_widgets.h"
#include "home/provider/home_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "support/manual_time.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "util/string_extension.h"
#include "support/render_helpers.h"

namespace {

// One open sale of buyer 7 with its debt and operate date.
JsonValue sale(qint64 id, const QString &debt, qint64 date = 1714000000) {
    return JsonValue{{"id", id}, {"buyer_id", 7}, {"goods_name", "白菜"}, {"debt", debt}, {"operate_date", date}};
}

JsonValue detailOf(const QList<JsonValue> &rows, const QString &prepay) {
    JsonValue data = JsonValue::makeArray();
    for (const JsonValue &r : rows)
        data.append(r);
    return JsonValue{{"count", QString::number(rows.size())}, {"prepay_amount", prepay}, {"cur_page", 1},
                     {"last_page", 1}, {"data", data}};
}

const QString kRisk = QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n");
// The repayment of the tests as every verdict and question names it.
const QString kLost120 = QStringLiteral("上次提交：还款 ¥120（4月25日）\n");
const QString kNamed120 = QStringLiteral("：还款 ¥120（4月25日）");

QString confirmText(BaseDialog *dialog) {
    auto *text = dialog ? dialog->findChild<KitText *>(QStringLiteral("confirmMessage")) : nullptr;
    return text ? text->text() : QString();
}

// The server's repayments of buyer 7: `repay_list` and `sale_repay`, which stores a record and
// then answers as told ("ok", "hangUp", "502"; "lost:" + a fault stores nothing; a fault + "=" +
// an amount stores that amount, as the service does with the part of the balance it used); and
// `sale_repay_detail`, the sales each record settled. Handlers run on the server's threads.
struct Repayments {
    struct State {
        QMutex lock;
        QList<JsonValue> records;
        QHash<qint64, QList<qint64>> sales;  // of each record
        bool detailDown = false;
        int sends = 0;
        bool listDown = false;
        int listFailures = 0;
        int listReads = 0;  // answered, whatever the answer
        QString fault = QStringLiteral("ok");
        qint64 nextId = 300;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void serve(FakeApi &api) const {
        const std::shared_ptr<State> st = state;
        api.on("total_statistics", FakeApi::ok(JsonValue::makeObject()));
        api.on("repay_list", [st](const FakeApiRequest &) {
            QMutexLocker locked(&st->lock);
            ++st->listReads;
            if (st->listDown)
                return FakeApi::dropConnection();
            if (st->listFailures > 0) {
                --st->listFailures;
                return FakeApi::dropConnection();
            }
            JsonValue data = JsonValue::makeArray();
            for (const JsonValue &r : st->records)
                data.append(r);
            return FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", data}});
        });
        api.on("sale_repay", [st](const FakeApiRequest &request) {
            QMutexLocker locked(&st->lock);
            ++st->sends;
            QString fault = st->fault;
            st->fault = QStringLiteral("ok");
            const bool lost = fault.startsWith(QStringLiteral("lost:"));
            if (lost)
                fault = fault.mid(5);
            QString amount;
            if (const qsizetype at = fault.indexOf(QLatin1Char('=')); at >= 0) {
                amount = fault.mid(at + 1);
                fault = fault.left(at);
            }
            if (!lost) {
                const JsonValue content = JsonValue::parse(request.json().value("content").toString());
                const JsonValue chosen = content.value("sale_id");
                for (qsizetype i = 0; i < chosen.size(); ++i)
                    st->sales[st->nextId] << chosen.at(i).value("id").toString().toLongLong();
                st->records << JsonValue{{"id", st->nextId++},
                                         {"buyer_name", "张三"},
                                         {"operator_name", "陈老板"},
                                         {"date", content.value("repay_date").toInt()},
                                         {"note", content.value("note").toString()},
                                         {"amount", amount.isEmpty() ? content.value("repay_amount").toText() : amount},
                                         {"pay_method", 3}};
            }
            if (fault == QLatin1String("hangUp"))
                return FakeApi::hangUp();
            if (fault == QLatin1String("drop"))
                return FakeApi::dropConnection();
            if (fault == QLatin1String("502"))
                return FakeApi::text(502, "<html><body><h1>502 Bad Gateway</h1></body></html>");
            return FakeApi::ok(JsonValue{{"repay_id", st->nextId - 1}});
        });
        api.on("sale_repay_detail", [st](const FakeApiRequest &request) {
            QMutexLocker locked(&st->lock);
            if (st->detailDown)
                return FakeApi::dropConnection();
            const qint64 id = request.queryValue("repay_id").toLongLong();
            JsonValue sales = JsonValue::makeArray();
            for (qint64 sale : st->sales.value(id))
                sales.append(JsonValue{{"id", sale}, {"buyer_id", 7}, {"repay_amount", "20"}});
            return FakeApi::ok(JsonValue{{"id", id}, {"cur_page", 1}, {"last_page", 1}, {"sales", sales}});
        });
    }
    // Another device's repayment of `sales`, by the same operator.
    void storeElsewhere(const QString &amount, qint64 date, const QList<qint64> &sales) const {
        QMutexLocker locked(&state->lock);
        state->sales[state->nextId] = sales;
        state->records << JsonValue{{"id", state->nextId++}, {"buyer_name", "张三"}, {"operator_name", "陈老板"},
                                    {"date", date},         {"note", ""},            {"amount", amount},
                                    {"pay_method", 3}};
    }
    void setDetailDown(bool down) const {
        QMutexLocker locked(&state->lock);
        state->detailDown = down;
    }

    int listReads() const {
        QMutexLocker locked(&state->lock);
        return state->listReads;
    }
    int sends() const {
        QMutexLocker locked(&state->lock);
        return state->sends;
    }
    void setListDown(bool down) const {
        QMutexLocker locked(&state->lock);
        state->listDown = down;
    }
    void failNext(const QString &fault) const {
        QMutexLocker locked(&state->lock);
        state->fault = fault;
    }
    void failListReads(int n) const {
        QMutexLocker locked(&state->lock);
        state->listFailures = n;
    }
};

}  // namespace

Q_DECLARE_METATYPE(JsonValue)

// The repayment form over a loopback server: what it starts with, how the tiles and the cash
// field follow each other, which submits it refuses, what it sends and what each outcome leaves.
class TestRepayForm : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;
    QList<QVariant> m_results;

    void setBook(qint64 isMljq, const QString &mlAmount = {}) {
        BookInfo b;
        b.id = 8;
        b.is_penny = 1;
        b.is_mljq = isMljq;
        b.ml_amount = mlAmount;
        env.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // The buyer's open sales with their debts, all selected unless `select` is false.
    void setDebts(const QStringList &debts, const QString &prepay, bool select = true) {
        QList<JsonValue> rows;
        for (int i = 0; i < debts.size(); ++i)
            rows << sale(11 + i, debts[i]);
        env.api->on("buyer_debt_detail", FakeApi::ok(detailOf(rows, prepay)));
        auto &detail = env.container->notifier(BuyerDetailProvider::debtBuyerDetailState);
        detail.fetchData(JsonValue{{"buyer_id", 7}});
        QTRY_VERIFY(env.container->read(BuyerDetailProvider::isLoaded));
        if (select)
            detail.selectAll(true);
    }
    // Three open sales, 300 and 200 of them selected (11 and 12); the dashboard's totals answer.
    void selectTwoOfThree() {
        setDebts({"300", "200", "50"}, "0", false);
        auto &detail = env.container->notifier(BuyerDetailProvider::debtBuyerDetailState);
        detail.selectDebt(0);
        detail.selectDebt(1);
        env.api->on("total_statistics", FakeApi::ok(JsonValue::makeObject()));
    }
    BuyerSaleRepayPage *open(const QString &name = QStringLiteral("张三")) {
        DebtBuyerItem buyer;
        buyer.id = 7;
        buyer.name = name;
        NavigatorUtils::push(m_nav, QStringLiteral("/buyer_sale_repay_page"),
                             {.arguments = QVariant::fromValue(buyer),
                              .resultCallback = [this](const QVariant &r) { m_results << r; }});
        QPointer<BuyerSaleRepayPage> page = qobject_cast<BuyerSaleRepayPage *>(m_nav->topPage());
        const auto ready = [&] { return !page || (page->isReady() && !page->isReading() && !m_nav->isAnimating()); };
        if (page && !QTest::qWaitFor(ready, PatientWait::limit()))
            qWarning("the form never became ready");
        return page;
    }
    static void typeCash(BuyerSaleRepayPage *page, const QString &text) {
        page->cashField()->setFocus();
        page->cashField()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(page->cashField(), Qt::Key_Backspace);
        else
            typeText(page->cashField(), text);
    }
    // Types `cash`, submits and confirms by the keyboard; the reply is lost (as the ledger was
    // told). Returns once the form has read after it and takes input again; a caller goes on
    // only where the test has not failed here.
    void repayAndLoseTheReply(const QPointer<BuyerSaleRepayPage> &page, const QString &cash) {
        QVERIFY2(page, "the form is not open");
        typeCash(page, cash);
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY2(page->confirmDialog(), "the repayment asked nothing");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QTRY_VERIFY(!env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        QTRY_VERIFY(!page || page->submitButton()->isEnabled());
        QVERIFY2(page, "the form closed after its reply was lost");
    }
    // Esc leaves the form with its write lost. The watch then reads the list at once; that read is
    // answered before the caller changes what the list gives, so it takes no failure meant for
    // the form opened next.
    static void leaveWithTheWriteLost(const QPointer<BuyerSaleRepayPage> &page, const Repayments &ledger) {
        QVERIFY2(page, "the form is not open");
        const int reads = ledger.listReads();
        QTest::keyClick(page->cashField(), Qt::Key_Escape);
        QTRY_VERIFY(!page);
        QTRY_VERIFY(ledger.listReads() > reads);
    }
    // The program started again on the store it left: the marks of writes are read back from
    // it, the account is signed in again and the buyer's open sales read again.
    void restart(const QStringList &debts, const QString &prepay) {
        env.container->invalidate(MoneyWriteOutcomes::journal);
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller());
        setBook(0);
        setDebts(debts, prepay);
    }
    bool flagsRaised() {
        return env.container->read(HomeProvider::shouldRefreshHomeProvider) &&
               env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider);
    }
    SaleRepayNotifier &pending() { return env.container->notifier(SaleRepayProvider::saleRepayState); }
    static UserInfo seller() {
        UserInfo u;
        u.id = 501;
        u.name = QStringLiteral("陈老板");
        return u;
    }

private Q_SLOTS:
    void initTestCase() { SaleSaveSuccessOverlay::setManualClock(true); }

    void init() {
        m_clock = std::make_unique<FixedClock>(localTime(2024, 4, 25, 8, 6, 40));  // 1714003600
        env.setUp();
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller());
        // The form reads the buyer's repayments of the day; none unless a test says so.
        env.api->on("repay_list", FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", JsonValue::makeArray()}}));
        m_results.clear();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(759, 900));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        setBook(0);
    }
    void cleanup() {
        if (SaleSaveSuccessOverlay *shown = SaleSaveSuccessOverlay::active())
            shown->advance(5000);
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // ---- start ----

    void startsFromAKnownState_data() {
        QTest::addColumn<bool>("storedSms");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<qint64>("isMljq");
        QTest::newRow("sms stored on, balance, round-off book") << true << "50" << qint64(1);
        QTest::newRow("nothing stored, no balance, plain book") << false << "0" << qint64(0);
    }
    void startsFromAKnownState() {
        QFETCH(bool, storedSms);
        QFETCH(QString, prepay);
        QFETCH(qint64, isMljq);
        MoStorage::sp().setValue(QString::fromLatin1(BuyerSaleRepayPage::kSmsKey), storedSms);
        setBook(isMljq);
        setDebts({"100", "200"}, prepay);
        // Values an earlier repayment left behind.
        pending().setPayType(1);
        pending().setIsUsePrepay(1);
        pending().setIsMljq(1);
        pending().setIsSendSms(storedSms ? 0 : 1);
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        QCOMPARE(page->scaffold()->appBar()->title(), StringExtension::isolated(QStringLiteral("张三")) + QStringLiteral("-还货款"));
        QCOMPARE(page->scaffold()->buyerLabelText(), QStringLiteral("买 家"));
        QCOMPARE(page->cashField()->text(), QString());
        QCOMPARE(pending().state().payType, qint64(3));
        QCOMPARE(page->payMethods()->current(), qint64(3));
        QCOMPARE(pending().state().isUsePrepay, qint64(0));
        QCOMPARE(pending().state().isMljq, qint64(0));
        QCOMPARE(pending().state().isSendSms, qint64(storedSms ? 1 : 0));
        QCOMPARE(page->smsSwitch()->isOn(), storedSms);
        QCOMPARE(page->debtText()->text(), QStringLiteral("¥ 300"));
        QCOMPARE(page->dateText()->text(), QStringLiteral("2024-04-25"));
        QCOMPARE(page->prepayTile()->isVisibleTo(page), prepay != "0");
        QCOMPARE(page->roundOffTile()->isVisibleTo(page), isMljq == 1);
        QCOMPARE(page->submitButton()->text(), QStringLiteral("确认还款"));
    }

    // The SMS choice is stored at once and is where the next form starts.
    void smsChoicePersists() {
        setDebts({"100"}, "0");
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        QVERIFY(!page->smsSwitch()->isOn());
        page->smsSwitch()->setFocus();
        QTest::keyClick(page->smsSwitch(), Qt::Key_Space);
        QVERIFY(page->smsSwitch()->isOn());
        QCOMPARE(MoStorage::sp().value(QString::fromLatin1(BuyerSaleRepayPage::kSmsKey)).toBool(), true);
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());
        pending().setIsSendSms(0);
        page = open(QStringLiteral("李四"));
        QCOMPARE(pending().state().isSendSms, qint64(1));
    }

    // ---- the tiles and the cash field ----

    void prepayTileAndFullAmount_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<QString>("cashBefore");
        QTest::addColumn<bool>("turnOn");
        QTest::addColumn<QString>("cashAfter");
        QTest::addColumn<QString>("fullAmount");
        QTest::newRow("balance covers the debt") << "300" << "500" << "" << true << "0" << "0";
        QTest::newRow("balance covers within half a cent") << "300" << "299.996" << "120" << true << "0" << "0";
        QTest::newRow("cash above the rest comes down") << "300" << "100" << "250" << true << "200" << "200";
        QTest::newRow("cash below the rest stays") << "300" << "100" << "150" << true << "150" << "200";
        QTest::newRow("off with 0 empties") << "300" << "100" << "0" << false << "" << "300";
        QTest::newRow("off with an amount keeps it") << "300" << "100" << "50" << false << "50" << "300";
        QTest::newRow("off with text that is no amount empties") << "300" << "100" << "12a" << false << "" << "300";
    }
    void prepayTileAndFullAmount() {
        QFETCH(QString, selected);
        QFETCH(QString, prepay);
        QFETCH(QString, cashBefore);
        QFETCH(bool, turnOn);
        QFETCH(QString, cashAfter);
        QFETCH(QString, fullAmount);
        setDebts({selected}, prepay);
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        if (!turnOn)
            hooks(page)._onUsePrepayChanged(true);
        typeCash(page, cashBefore);
        page->prepayTile()->setFocus();
        QTest::keyClick(page->prepayTile(), Qt::Key_Space);
        QCOMPARE(page->prepayTile()->isOn(), turnOn);
        QCOMPARE(page->cashField()->text(), cashAfter);
        QTest::mouseClick(page->fillButton(), Qt::LeftButton);
        QCOMPARE(page->cashField()->text(), fullAmount);
    }

    void roundOffLabel_data() {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<bool>("usePrepay");
        QTest::addColumn<QString>("label");
        QTest::newRow("a rest to write off") << "100" << false << "抹零结清（抹零 ¥20）";
        QTest::newRow("the balance counts") << "100" << true << "抹零结清（抹零 ¥15）";
        QTest::newRow("paid in full") << "120" << false << "抹零结清";
        QTest::newRow("overpaid") << "130" << false << "抹零结清";
    }
    void roundOffLabel() {
        QFETCH(QString, cash);
        QFETCH(bool, usePrepay);
        QFETCH(QString, label);
        setBook(1);
        setDebts({"120"}, "5");
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        QCOMPARE(page->roundOffTile()->label(), QStringLiteral("抹零结清"));
        QTest::mouseClick(page->roundOffTile(), Qt::LeftButton);
        QCOMPARE(pending().state().isMljq, qint64(1));
        if (usePrepay)
            hooks(page)._onUsePrepayChanged(true);
        typeCash(page, cash);
        QCOMPARE(page->roundOffTile()->label(), label);
    }

    // ---- submit ----

    void refusedSubmits_data() {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<bool>("usePrepay");
        QTest::addColumn<QString>("mlAmount");  // empty: no round-off
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("toast");
        const QString invalid = QStringLiteral("请输入有效的还款金额");
        QTest::newRow("nothing selected") << false << "0" << false << "" << "50" << "请先选择需要还款的记录";
        QTest::newRow("empty cash") << true << "0" << false << "" << "" << invalid;
        QTest::newRow("letters after digits") << true << "500" << true << "" << "12a" << invalid;
        QTest::newRow("exponent") << true << "0" << false << "" << "1e3" << invalid;
        QTest::newRow("NaN") << true << "0" << false << "" << "NaN" << invalid;
        QTest::newRow("a lone minus") << true << "0" << false << "" << "-" << invalid;
        QTest::newRow("nine integer digits") << true << "0" << false << "" << "123456789" << invalid;
        QTest::newRow("rounds to nothing") << true << "0" << false << "" << "0.004" << invalid;
        QTest::newRow("negative with the balance") << true << "50" << true << "" << "-5" << "预存款不足，请输入有效的还款金额";
        QTest::newRow("round-off beyond the limit") << true << "0" << false << "100" << "5" << "抹零金额不能超过100元";
        QTest::newRow("a limit with blanks") << true << "0" << false << " 50 " << "50" << "抹零金额不能超过50元";
    }
    void refusedSubmits() {
        QFETCH(bool, select);
        QFETCH(QString, prepay);
        QFETCH(bool, usePrepay);
        QFETCH(QString, mlAmount);
        QFETCH(QString, cash);
        QFETCH(QString, toast);
        setBook(mlAmount.isEmpty() ? 0 : 1, mlAmount);
        setDebts({"105.3"}, prepay, select);
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        if (!mlAmount.isEmpty())
            hooks(page)._setIsMljq(true);
        if (usePrepay)
            hooks(page)._onUsePrepayChanged(true);
        typeCash(page, cash);
        env.toast.shown.clear();
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QCOMPARE(env.toast.shown, QStringList{toast});
        QVERIFY(!page->confirmDialog());
        QCOMPARE(page->cashField()->text(), cash);
    }

    void confirmations_data() {
        QTest::addColumn<QStringList>("debts");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<bool>("usePrepay");
        QTest::addColumn<QString>("mlAmount");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("message");
        QTest::newRow("the balance alone") << QStringList{"300"} << "500" << true << "" << "" << "确定使用预存款抵扣 ¥300 吗？";
        QTest::newRow("cash and the balance") << QStringList{"300"} << "100" << true << "" << "200" << "确定还款 ¥200 吗？";
        QTest::newRow("cash above the debt") << QStringList{"300"} << "0" << false << "" << "350"
                                             << "还款金额 ¥350 大于所选欠款 ¥300\n确定还款 ¥350 吗？";
        QTest::newRow("cash above a debt in cents") << QStringList{"7.3"} << "0" << false << "" << "20"
                                                    << "还款金额 ¥20 大于所选欠款 ¥7.3\n确定还款 ¥20 吗？";
        QTest::newRow("round-off within the limit after rounding")
            << QStringList{"105.3"} << "0" << false << "100" << "5.296" << "确定还款 ¥5.3 吗？";
        QTest::newRow("blank limit is 100") << QStringList{"100", "20"} << "0" << false << " " << "20" << "确定还款 ¥20 吗？";
        QTest::newRow("limit that is no number is 100")
            << QStringList{"120"} << "0" << false << "abc" << "20" << "确定还款 ¥20 吗？";
    }
    void confirmations() {
        QFETCH(QStringList, debts);
        QFETCH(QString, prepay);
        QFETCH(bool, usePrepay);
        QFETCH(QString, mlAmount);
        QFETCH(QString, cash);
        QFETCH(QString, message);
        setBook(mlAmount.isEmpty() ? 0 : 1, mlAmount);
        setDebts(debts, prepay);
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        if (!mlAmount.isEmpty())
            hooks(page)._setIsMljq(true);
        if (usePrepay)
            hooks(page)._onUsePrepayChanged(true);
        typeCash(page, cash);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(page->confirmDialog());
        QCOMPARE(confirmText(page->confirmDialog()), message);
        QVERIFY(env.api->requestsTo("sale_repay").isEmpty());
        // Esc takes the question back; nothing is sent.
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed as its question was taken back");
        QVERIFY(env.api->requestsTo("sale_repay").isEmpty());
    }

    // Enter submits, Enter again confirms; one request with the exact content, then the
    // overlay, the flags and the pop with "refresh_debt".
    void repaysByKeyboard_data() {
        QTest::addColumn<QStringList>("debts");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<double>("overlayAmount");
        QTest::addColumn<QString>("labels");
        QTest::newRow("cash and the balance")
            << QStringList{"300"} << "100" << "200"
            << QByteArray(R"({"sale_id":[{"id":"11","date":"1714000000"}],"buyer_id":"7","is_mljq":0,"is_send_sms":1,)"
                          R"("repay_amount":200.0,"repay_date":1714003600,"is_use_prepay":1,"note":" 月底 ","pay_method":3})")
            << 300.0 << StringExtension::isolated("张三") + " · " + StringExtension::isolated("现金 · 预存款");
        QTest::newRow("the balance alone, two sales")
            << QStringList{"100", "200"} << "500" << ""
            << QByteArray(R"({"sale_id":[{"id":"11","date":"1714000000"},{"id":"12","date":"1714000000"}],"buyer_id":"7",)"
                          R"("is_mljq":0,"is_send_sms":1,"repay_amount":0.0,"repay_date":1714003600,"is_use_prepay":1,)"
                          R"("note":" 月底 ","pay_method":3})")
            << 300.0 << StringExtension::isolated("张三") + " · " + StringExtension::isolated("预存款") + " · 共2笔";
    }
    // The note: one line growing to two as it wraps, at most 15 characters typed or pasted, no
    // line break; Enter goes to the form.
    void noteGrowsToTwoLines() {
        QWidget form;
        auto *note = new RepayNoteEdit(RepayFormScaffold::kNoteMax, &form);
        note->setFixedWidth(120);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int oneLine = note->height();
        note->setFocus();
        typeText(note, QStringLiteral("月底"));
        QCOMPARE(note->shownLines(), 1);
        QCOMPARE(note->height(), oneLine);
        typeText(note, QStringLiteral("一二三四五六七八九十一二三四五六七"));
        QCOMPARE(note->text(), QStringLiteral("月底一二三四五六七八九十一二三"));
        QCOMPARE(note->shownLines(), 2);
        QVERIFY(note->height() > oneLine);
        note->setPlainText(QStringLiteral("早\n晚"));
        QCOMPARE(note->text(), QStringLiteral("早 晚"));
        QCOMPARE(note->shownLines(), 1);
        QCOMPARE(note->height(), oneLine);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(note, &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(note->text(), QStringLiteral("早 晚"));
    }

    void repaysByKeyboard() {
        QFETCH(QStringList, debts);
        QFETCH(QString, prepay);
        QFETCH(QString, cash);
        QFETCH(QByteArray, content);
        QFETCH(double, overlayAmount);
        QFETCH(QString, labels);
        MoStorage::sp().setValue(QString::fromLatin1(BuyerSaleRepayPage::kSmsKey), true);
        setDebts(debts, prepay);
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 99}}).withDelay(30));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        page->noteField()->setFocus();
        typeText(page->noteField(), QStringLiteral(" 月底 "));
        typeCash(page, cash);
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY2(dialog, "the repayment asked nothing");
        QTRY_VERIFY(!dialog || QApplication::focusWidget() == dialog);  // Enter now answers the dialog
        QVERIFY2(dialog, "the question closed before it was answered");
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Return);  // a second confirm while the first runs
        QVERIFY2(dialog, "the question closed before its write was answered");
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QTRY_VERIFY(!page);
        QCOMPARE(env.api->requestsTo("sale_repay").size(), 1);
        const FakeApiRequest sent = env.api->requestsTo("sale_repay").first();
        QVERIFY(sent.signatureOk);
        QCOMPARE(sent.json().value("content").toString().toUtf8(), content);
        QCOMPARE(m_results, QList<QVariant>{QStringLiteral("refresh_debt")});
        QVERIFY(flagsRaised());
        QTRY_VERIFY(!dialog);
        SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
        QVERIFY(overlay);
        QCOMPARE(overlay->info().title, QStringLiteral("还款成功"));
        QCOMPARE(overlay->info().amount, Decimal::fromDouble(overlayAmount));
        QCOMPARE(overlay->info().sealText, QStringLiteral("已收款"));
        QCOMPARE(overlay->info().scene, SaleSuccessScene::repay);
        QCOMPARE(overlay->info().subtitle(), labels);
        QVERIFY(env.toast.shown.isEmpty());
    }

    void failureKeepsTheForm_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("server message") << 20001 << "账单已变更" << QStringList{"账单已变更"};
        QTest::newRow("no message") << 20001 << "" << QStringList{"还款失败"};
    }
    void failureKeepsTheForm() {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QStringList, toasts);
        setDebts({"300"}, "0");
        env.api->on("sale_repay", FakeApi::error(code, msg).withDelay(20));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        typeCash(page, QStringLiteral("120"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY2(dialog, "the repayment asked nothing");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page || !page->isSending());
        QTRY_VERIFY(!dialog);
        QVERIFY2(page, "the form closed on a refusal");
        QCOMPARE(env.toast.shown, toasts);
        QCOMPARE(page->cashField()->text(), QStringLiteral("120"));
        QVERIFY(!flagsRaised());
        QVERIFY(m_results.isEmpty());
        // A refusal is no lost reply: nothing is read again and the question stays the plain one.
        settleReplies();
        QCOMPARE(env.api->requestsTo("total_statistics").size(), 0);
        QCOMPARE(env.api->requestsTo("buyer_debt_detail").size(), 1);
        // The form can send again.
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 1}}));
        QVERIFY2(page, "the form closed");
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QCOMPARE(confirmText(page->confirmDialog()), QStringLiteral("确定还款 ¥120 吗？"));
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::mouseClick(page->confirmDialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page);
        QCOMPARE(env.api->requestsTo("sale_repay").size(), 2);
    }

    // The selection emptied while the dialog was up: the confirm sends nothing and says why.
    void confirmWithoutSelectionSendsNothing() {
        setDebts({"300"}, "0");
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 1}}));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        typeCash(page, QStringLiteral("120"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY(dialog);
        env.container->notifier(BuyerDetailProvider::debtBuyerDetailState).selectAll(false);
        QVERIFY(env.container->read(BuyerDetailProvider::selectDebtListData).isEmpty());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(env.toast.shown, QStringList{"请先选择需要还款的记录"});
        QVERIFY(page);
        QVERIFY(!page->isSending());
        settleReplies();
        QCOMPARE(env.api->requestsTo("sale_repay").size(), 0);
        QVERIFY(m_results.isEmpty());
    }

    // The repayment's answer is lost: the connection closed, or a gateway answered with its own
    // page. The form stays as typed and reads the buyer's repayments of the day: its own record
    // there is "saved" at once, as a success; "not saved" waits for a read begun 30 s after the
    // failure. Meanwhile the form says it is checking and the question names the risk, and a cash
    // amount above what the selected sales now owe.
    void lostReplySettlesByItsOwnRecord_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<JsonValue>("after");  // the buyer's sales read again
        QTest::addColumn<QString>("question");  // the next submit's; none when saved at once
        QTest::newRow("connection closed, stored") << "hangUp" << true
                                                   << detailOf({sale(11, "180"), sale(12, "200"), sale(13, "50")}, "0")
                                                   << QString();
        QTest::newRow("a gateway's 502 page, stored") << "502" << true
                                                      << detailOf({sale(11, "180"), sale(12, "200"), sale(13, "50")}, "0")
                                                      << QString();
        QTest::newRow("reply cut off, not stored")
            << "drop" << false << detailOf({sale(11, "300"), sale(12, "200"), sale(13, "50")}, "0")
            << kRisk + kLost120 + "确定还款 ¥120 吗？";
        QTest::newRow("not stored, the debt left is below the cash")
            << "hangUp" << false << detailOf({sale(12, "7.3"), sale(13, "50")}, "0")
            << kRisk + kLost120 + "还款金额 ¥120 大于所选欠款 ¥7.3\n确定还款 ¥120 吗？";
    }
    void lostReplySettlesByItsOwnRecord() {
        QFETCH(QString, fault);
        QFETCH(bool, stored);
        QFETCH(JsonValue, after);
        QFETCH(QString, question);
        ManualTime time;
        selectTwoOfThree();
        const FakeApiReply before = FakeApi::ok(detailOf({sale(11, "300"), sale(12, "200"), sale(13, "50")}, "0"));
        const FakeApiReply later = FakeApi::ok(after);
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(stored ? fault : QStringLiteral("lost:") + fault);
        env.api->on("buyer_debt_detail", [ledger, before, later](const FakeApiRequest &) {
            return ledger.sends() > 0 ? later : before;
        });
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        QCOMPARE(int(env.api->requestsTo("repay_list").size()), 1);  // the snapshot
        typeCash(page, QStringLiteral("120"));
        QCOMPARE(page->debtText()->text(), QStringLiteral("¥ 500"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::mouseClick(page->confirmDialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!env.toast.shown.isEmpty());
        QCOMPARE(ledger.sends(), 1);
        // The buyer's repayments of that day.
        const FakeApiRequest reread = env.api->requestsTo("repay_list").last();
        QCOMPARE(reread.queryValue("buyer_id"), QStringLiteral("7"));
        QCOMPARE(reread.queryValue("start_date"), QString::number(localTime(2024, 4, 25).toSecsSinceEpoch()));
        QTRY_COMPARE(int(env.api->requestsTo("total_statistics").size()), 1);
        if (question.isEmpty()) {
            QCOMPARE(env.toast.shown, QStringList{MoneyWriteFlow::kSavedText + kNamed120});
            QTRY_VERIFY(!page);
            QCOMPARE(m_results, QList<QVariant>{QStringLiteral("refresh_debt")});
            QVERIFY(flagsRaised());
            SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
            QVERIFY(overlay);
            QCOMPARE(overlay->info().title, QStringLiteral("还款成功"));
            return;
        }
        QCOMPARE(env.toast.shown, QStringList{MoneyWriteFlow::kMaybeSavedText + kNamed120});
        QVERIFY(page);
        QTRY_VERIFY(!page || !page->isSending());
        QVERIFY2(page, "the form closed meanwhile");
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        QTRY_VERIFY(!page || page->submitButton()->isEnabled());
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(page->cashField()->text(), QStringLiteral("120"));
        QCOMPARE(page->notice()->text(), MoneyWriteFlow::kMaybeSavedText + QStringLiteral("\n还款 ¥120（4月25日）\n") +
                                             MoneyWriteFlow::kCheckingText);
        // Asked again, and taken back: nothing goes out.
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(page->confirmDialog());
        QCOMPARE(confirmText(page->confirmDialog()), question);
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        // 30 s after the failure its record is still missing: not saved, and the question is plain.
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_COMPARE(env.toast.shown, QStringList{MoneyWriteFlow::kNotSavedText + kNamed120});
        QTRY_VERIFY(!page || page->notice()->text().isEmpty());
        QVERIFY2(page, "the form closed meanwhile");
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(!confirmText(page->confirmDialog()).startsWith(kRisk));
        QTest::mouseClick(page->confirmDialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page);
        QCOMPARE(ledger.sends(), 2);
    }

    // The reply is lost and the repayments cannot be read after it: the mark outlives the form.
    // The buyer's repayment form opened again reads them; while that fails the question names the
    // risk, and once a read shows the repayment it is settled as saved.
    void lostMarkOutlivesTheForm() {
        selectTwoOfThree();
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("hangUp"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        ledger.setListDown(true);
        typeCash(page, QStringLiteral("120"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::mouseClick(page->confirmDialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        QTRY_VERIFY(!page || !page->isSending());
        QVERIFY2(page, "the form closed meanwhile");
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");

        // Esc leaves; the form again: the read fails, the question names the risk.
        QTest::keyClick(page->cashField(), Qt::Key_Escape);
        QTRY_VERIFY(!page);
        env.toast.shown.clear();
        page = open();
        QVERIFY2(page, "the form is not open");
        QTRY_VERIFY(!env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        QTRY_VERIFY(!page || !page->isReading());
        QVERIFY2(page, "the form closed meanwhile");
        typeCash(page, QStringLiteral("120"));
        env.toast.shown.clear();
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QTRY_VERIFY(!page || page->confirmDialog());  // after one more read of the repayments
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(confirmText(page->confirmDialog()), kRisk + kLost120 + "确定还款 ¥120 吗？");
        // The question names the risk; no toast of it lies over the question.
        QCOMPARE(env.toast.shown, QStringList());
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        QVERIFY2(page, "the form closed meanwhile");
        leaveWithTheWriteLost(page, ledger);
        if (QTest::currentTestFailed())
            return;

        // A read that shows the repayment settles it, said once; a toast is no acknowledgement, so
        // the question of the next repayment names it.
        ledger.setListDown(false);
        env.toast.shown.clear();
        page = open();
        QVERIFY2(page, "the form is not open");
        QTRY_COMPARE(env.toast.shown, QStringList{MoneyWriteFlow::kSavedText + kNamed120});
        QTRY_VERIFY(!page || !page->isReading());
        QVERIFY2(page, "the form closed meanwhile");
        typeCash(page, QStringLiteral("120"));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QTRY_VERIFY(!page || page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(confirmText(page->confirmDialog()), QStringLiteral("上次提交的还款 ¥120（4月25日）已保存。\n确定再还款 ¥120 吗？"));
    }


    // A repayment using the balance, its answer lost: the service stored the cash and the part of
    // the balance it really used, less than the page showed (another draw came first). That record
    // could be the repayment: it is neither "saved" nor "not saved", and every submit asks.
    void storedWithLessOfTheBalanceKeepsAsking() {
        ManualTime time;
        setDebts({"300"}, "100");
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("hangUp=270"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        repayAndLoseTheReply(page, QStringLiteral("200"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(env.toast.starting(MoneyWriteFlow::kSavedText).isEmpty());
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_VERIFY(!env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        QVERIFY(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty());
        QVERIFY2(page, "the form closed meanwhile");
        QVERIFY(!page->notice()->text().isEmpty());
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY(page->confirmDialog());
        QVERIFY2(confirmText(page->confirmDialog()).startsWith(kRisk), qPrintable(confirmText(page->confirmDialog())));
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(ledger.sends(), 1);
    }

    // Sale 12 repaid with 20 cash and 32 of the balance, its request lost before it was stored;
    // 1.4 s before it went, another device of the same operator stored a repayment alike (52,
    // the day, no note). A repayment's record tells which sales it settled: one of other sales is
    // not this write's (neither "saved" nor the form's end; a read 30 s on says "not saved"), one
    // of the same sales stands for it, and while the sales cannot be read nothing is said saved.
    void alikeRepaymentOfOtherSales_data() {
        QTest::addColumn<QList<qint64>>("otherSales");
        QTest::addColumn<bool>("detailDown");
        QTest::addColumn<bool>("saved");
        QTest::newRow("of another sale: not saved") << QList<qint64>{11} << false << false;
        QTest::newRow("of that sale and another: not saved") << QList<qint64>{11, 12} << false << false;
        QTest::newRow("of the same sale: saved") << QList<qint64>{12} << false << true;
        QTest::newRow("its sales cannot be read: nothing said") << QList<qint64>{12} << true << false;
    }
    void alikeRepaymentOfOtherSales() {
        QFETCH(QList<qint64>, otherSales);
        QFETCH(bool, detailDown);
        QFETCH(bool, saved);
        const QString named = QStringLiteral("：还款 ¥20（4月25日，使用预存抵扣）");
        ManualTime time;
        setDebts({"60", "52"}, "32", false);
        env.container->notifier(BuyerDetailProvider::debtBuyerDetailState).selectDebt(1);
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("lost:hangUp"));
        ledger.setDetailDown(detailDown);
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        typeCash(page, QStringLiteral("20"));
        ledger.storeElsewhere(QStringLiteral("52.00"), m_clock->now().toSecsSinceEpoch(), otherSales);
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY2(page && page->confirmDialog(), "the repayment asked nothing");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        // The read after the lost reply has ended: the form has left, or it warns.
        QTRY_VERIFY(!page || !env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        MoneyWriteJournal &journal = env.container->notifier(MoneyWriteOutcomes::journal);
        const MoneyWriteJournal::Key key = MoneyWriteJournal::keyOf(*env.container, 7, MoneyWriteKind::repayment);
        if (saved) {
            QTRY_VERIFY(!page);
            QCOMPARE(env.toast.starting(MoneyWriteFlow::kSavedText), QStringList{MoneyWriteFlow::kSavedText + named});
            QVERIFY(!journal.hasOpen(key));
            return;
        }
        QVERIFY2(page, "the form closed as if its repayment were stored");
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kSavedText).isEmpty(), qPrintable(env.toast.shown.join('|')));
        QVERIFY(SaleSaveSuccessOverlay::active() == nullptr);
        QVERIFY(journal.hasUnknown(key));
        QVERIFY(!page->notice()->text().isEmpty());
        // The read due 30 s after the failure.
        env.toast.shown.clear();
        const qsizetype reads = env.api->requestsTo("repay_list").size();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_VERIFY(!page || (env.api->requestsTo("repay_list").size() > reads && !page->isReading()));
        settleReplies();
        QVERIFY2(page, "the form closed meanwhile");
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kSavedText).isEmpty(), qPrintable(env.toast.shown.join('|')));
        if (detailDown) {
            QVERIFY2(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty(), qPrintable(env.toast.shown.join('|')));
            QVERIFY(journal.hasUnknown(key));
            // Read again soon; once its sales can be read, the record of the same sale stands
            // for the repayment (nothing tells them apart).
            ledger.setDetailDown(false);
            m_clock->advanceSecs(MoneyWriteFlow::kRetryMs / 1000);
            time.advance(MoneyWriteFlow::kRetryMs);
            QTRY_VERIFY(!page);
            QCOMPARE(env.toast.starting(MoneyWriteFlow::kSavedText), QStringList{MoneyWriteFlow::kSavedText + named});
            QVERIFY(!journal.hasOpen(key));
            return;
        }
        QCOMPARE(env.toast.starting(MoneyWriteFlow::kNotSavedText), QStringList{MoneyWriteFlow::kNotSavedText + named});
        QVERIFY(!journal.hasOpen(key));
        QCOMPARE(ledger.sends(), 1);
    }

    // 800 in cash, lost and never stored; then 500 cash and 300 of the balance, answered with its
    // record of 800. That record is the answered one's: it does not settle the lost one, which a
    // read 30 s after its failure finds not stored.
    void answeredRepaymentsRecordSettlesNoOther() {
        ManualTime time;
        setDebts({"800"}, "300");
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("lost:hangUp"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        repayAndLoseTheReply(page, QStringLiteral("800"));
        if (QTest::currentTestFailed())
            return;
        ledger.failNext(QStringLiteral("ok=800"));
        hooks(page)._onUsePrepayChanged(true);
        typeCash(page, QStringLiteral("500"));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY(confirmText(page->confirmDialog()).startsWith(kRisk));
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QTRY_VERIFY(!page);
        QCOMPARE(ledger.sends(), 2);
        // The form again: the record of 800 is the second's.
        env.toast.shown.clear();
        page = open();
        QVERIFY2(page, "the form is not open");
        QVERIFY(env.toast.starting(MoneyWriteFlow::kSavedText).isEmpty());
        QVERIFY2(page->notice()->text().contains(QStringLiteral("还款 ¥800（4月25日）")), qPrintable(page->notice()->text()));
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_COMPARE(env.toast.starting(MoneyWriteFlow::kNotSavedText),
                     QStringList{MoneyWriteFlow::kNotSavedText + QStringLiteral("：还款 ¥800（4月25日）")});
        QTRY_VERIFY(!page || page->notice()->text().isEmpty());
        QVERIFY2(page, "the form closed meanwhile");
    }

    // The repayment stored and its answer lost; the form opened again cannot read the day's
    // repayments at first. A press reads them once more, finds the repayment stored and asks,
    // naming it, before another goes out; the question taken back sends nothing.
    void storedRepaymentNamedBeforeAnotherGoesOut() {
        selectTwoOfThree();
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("hangUp"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        ledger.setListDown(true);
        repayAndLoseTheReply(page, QStringLiteral("120"));
        if (QTest::currentTestFailed())
            return;
        leaveWithTheWriteLost(page, ledger);
        if (QTest::currentTestFailed())
            return;
        ledger.setListDown(false);
        ledger.failListReads(1);
        page = open();
        QVERIFY2(page, "the form is not open");
        QVERIFY(!page->notice()->text().isEmpty());
        typeCash(page, QStringLiteral("120"));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QTRY_VERIFY(!page || page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(confirmText(page->confirmDialog()),
                 QStringLiteral("上次提交的还款 ¥120（4月25日）已保存。\n确定再还款 ¥120 吗？"));
        QVERIFY(page->notice()->text().isEmpty());
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
    }

    // 确定 while the check's read runs, then Esc: the read ends while the question is on its way
    // out, and nothing goes out.
    void questionTakenBackSendsNothing() {
        ManualTime time;
        selectTwoOfThree();
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("lost:hangUp"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        repayAndLoseTheReply(page, QStringLiteral("120"));
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QPointer<BaseDialog> question = page->confirmDialog();
        QVERIFY(question);
        env.api->hold("repay_list");
        m_clock->advanceSecs(30);
        time.advance(30000);
        QVERIFY(env.api->waitForHeld("repay_list"));
        QVERIFY2(question, "the question closed before it was answered");
        QTest::keyClick(question, Qt::Key_Return);
        QVERIFY2(question, "the question closed at once on 确定");
        std::function<void()> gone;
        OverlayLayer::containing(question)->setExitAnimation([&gone](std::function<void()> done) { gone = std::move(done); });
        QTest::keyClick(question, Qt::Key_Escape);
        QVERIFY(gone);
        env.api->release("repay_list");
        QTRY_VERIFY(!page || !page->isReading());
        QVERIFY2(page, "the form closed meanwhile");
        settleReplies();
        gone();
        QTRY_VERIFY(!question);
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
    }

    // 确定 given while the read due 30 s after a lost reply runs: that read finds the repayment
    // stored, the form closes as after a success with its question, and nothing more goes out.
    void confirmWaitingOnAReadEndsWithItsOwnRepaymentFound() {
        ManualTime time;
        setDebts({"300"}, "0");
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("hangUp"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        ledger.failListReads(1);
        repayAndLoseTheReply(page, QStringLiteral("20"));
        if (QTest::currentTestFailed())
            return;
        m_clock->advanceSecs(25);
        time.advance(25000);
        QVERIFY2(page, "the form closed meanwhile");
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QPointer<BaseDialog> question = page->confirmDialog();
        QVERIFY(question);
        QVERIFY(confirmText(question).startsWith(kRisk));
        env.api->hold("repay_list");
        m_clock->advanceSecs(5);
        time.advance(5000);
        QVERIFY(env.api->waitForHeld("repay_list"));
        QVERIFY2(question, "the question closed before it was answered");
        QTest::keyClick(question, Qt::Key_Return);
        env.toast.shown.clear();
        env.api->release("repay_list");
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!question);
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(env.toast.starting(MoneyWriteFlow::kSavedText), QStringList{MoneyWriteFlow::kSavedText + QStringLiteral("：还款 ¥20（4月25日）")});
    }

    // Using the balance, the service may take more of it than the form showed (another device
    // added to it meanwhile): a record up to the debt chosen may be the repayment's. It is never
    // said "not saved"; the warning lists the day's repayments, and 已核对 ends it.
    void storedWithMoreOfTheBalanceIsNeverSaidNotSaved() {
        ManualTime time;
        setDebts({"200.1"}, "40");
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("hangUp=85"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        repayAndLoseTheReply(page, QStringLiteral("20"));
        if (QTest::currentTestFailed())
            return;
        env.toast.shown.clear();
        const qsizetype reads = env.api->requestsTo("repay_list").size();
        m_clock->advanceSecs(30);
        time.advance(30000);
        // The read due 30 s on: what it says, then what the warning offers.
        QTRY_VERIFY(!page || (env.api->requestsTo("repay_list").size() > reads && !page->isReading()));
        settleReplies();
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty(), qPrintable(env.toast.shown.join('|')));
        QTRY_VERIFY(!page || page->notice()->checkedButton()->isVisible());
        QVERIFY2(page, "the form closed meanwhile");
        QVERIFY2(page->notice()->text().contains(QStringLiteral("还款 ¥85")), qPrintable(page->notice()->text()));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY(page->confirmDialog());
        QVERIFY(confirmText(page->confirmDialog()).startsWith(kRisk));
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        // Looked at and checked: the warning goes, and a submit asks plainly.
        QTest::keyClick(page->notice()->checkedButton(), Qt::Key_Space);
        QTRY_VERIFY(!page || page->notice()->text().isEmpty());
        QVERIFY2(page, "the form closed meanwhile");
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY(page->confirmDialog());
        QVERIFY2(!confirmText(page->confirmDialog()).startsWith(kRisk), qPrintable(confirmText(page->confirmDialog())));
        QCOMPARE(ledger.sends(), 1);
    }

    // A repayment using the balance, out while another device edits the sale it pays up to
    // 90.05: the service takes all 40 of the balance and stores 60 for cash 20, and the answer is
    // lost. The form cannot know the debt it draws on: a record at its cash or more may be it. It
    // is never said "not saved"; the warning lists the day's repayments with 已核对, and a submit
    // asks, naming the risk.
    void repaymentDrawingOnAGrownDebtIsNeverSaidNotSaved() {
        ManualTime time;
        setDebts({"50.05"}, "40");
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("502=60.00"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        typeCash(page, QStringLiteral("20"));
        env.api->hold("sale_repay");
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QVERIFY2(page->confirmDialog(), "the repayment asked nothing");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QVERIFY(env.api->waitForHeld("sale_repay"));
        // Stored after the edit: the sale owes 30.05 of its 90.05, the balance is used up.
        env.api->on("buyer_debt_detail", FakeApi::ok(detailOf({sale(11, "30.05")}, "0")));
        env.api->release("sale_repay");
        QTRY_VERIFY(!env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        QTRY_VERIFY(!page || page->submitButton()->isEnabled());
        QVERIFY2(page, "the form closed after its reply was lost");
        env.toast.shown.clear();
        const qsizetype reads = env.api->requestsTo("repay_list").size();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_VERIFY(!page || (env.api->requestsTo("repay_list").size() > reads && !page->isReading()));
        settleReplies();
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty(), qPrintable(env.toast.shown.join('|')));
        QVERIFY2(page, "the form closed meanwhile");
        QTRY_VERIFY2(!page || page->notice()->checkedButton()->isVisible(), "no 已核对 beside the warning");
        QVERIFY2(page, "the form closed meanwhile");
        QVERIFY2(page->notice()->text().contains(QStringLiteral("还款 ¥60")), qPrintable(page->notice()->text()));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QTRY_VERIFY2(!page || page->confirmDialog(), "Enter asked nothing");
        QVERIFY2(page, "the form closed meanwhile");
        const QString asked = confirmText(page->confirmDialog());
        QVERIFY2(asked.contains(QStringLiteral("记录可能已保存")) && asked.contains(QStringLiteral("还款 ¥20")), qPrintable(asked));
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
    }

    // The repayment stored and its answer lost; the program started again on its store. The form
    // opened, its read finds the repayment and a toast may say so, before anything is typed. A
    // toast is no answer: 20 typed after it asks, naming the stored repayment, each time it is
    // pressed; taken back, nothing goes out; confirmed, one repayment more.
    void storedRepaymentToldByAToastIsNamedWhenTyped() {
        setDebts({"300"}, "0");
        Repayments ledger;
        ledger.serve(*env.api);
        ledger.failNext(QStringLiteral("502"));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        ledger.setListDown(true);
        repayAndLoseTheReply(page, QStringLiteral("20"));
        if (QTest::currentTestFailed())
            return;
        leaveWithTheWriteLost(page, ledger);
        if (QTest::currentTestFailed())
            return;

        restart({"280"}, "0");
        ledger.setListDown(false);
        env.toast.shown.clear();
        page = open();
        QVERIFY2(page, "the form is not open");
        QVERIFY(page->cashField()->text().isEmpty());
        // A question, or a send: whichever comes.
        const auto answered = [&] { return !page || page->confirmDialog() || ledger.sends() > 1; };
        typeCash(page, QStringLiteral("20"));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QTRY_VERIFY2(answered(), "Enter neither asked nor sent");
        VERIFY_SEEN(ledger.sends() == 1, "the repayment went out unasked");
        QVERIFY2(page, "the form closed");
        const QString asked = confirmText(page->confirmDialog());
        QVERIFY2(asked.contains(QStringLiteral("上次提交的")) && asked.contains(QStringLiteral("还款 ¥20")) &&
                     asked.contains(QStringLiteral("已保存")),
                 qPrintable(QStringLiteral("the question does not name the stored repayment: ") + asked +
                            QStringLiteral(" | toasts: ") + env.toast.shown.join('|')));
        QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page || !page->confirmDialog());
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        // Asked again: taking the question back answered nothing either.
        QVERIFY2(page, "the form closed as its question was taken back");
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QTRY_VERIFY2(answered(), "Enter neither asked nor sent");
        VERIFY_SEEN(ledger.sends() == 1, "the repayment went out unasked");
        QVERIFY2(page, "the form closed");
        const QString again = confirmText(page->confirmDialog());
        QVERIFY2(again.contains(QStringLiteral("还款 ¥20")) && again.contains(QStringLiteral("已保存")), qPrintable(again));
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QTRY_VERIFY(!page);
        settleReplies();
        QCOMPARE(ledger.sends(), 2);
    }

    // The account read again while the question was up leaves no balance: the switch hides, and
    // what goes out is what the form shows, asked again; after it is stored the account reads again.
    void balanceGoneWhileAskingSendsWithoutIt() {
        setDebts({"300"}, "100");
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 3}}));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        typeCash(page, QStringLiteral("100"));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QPointer<BaseDialog> first = page->confirmDialog();
        QVERIFY(first);
        env.api->on("buyer_debt_detail", FakeApi::ok(detailOf({sale(11, "300")}, "0")));
        auto reloading = env.container->notifier(BuyerDetailProvider::debtBuyerDetailState).reloadWholeKeepingSelection();
        QVERIFY(waitTask(std::move(reloading)));
        QTRY_VERIFY(!page || !page->prepayTile()->isVisible());
        QVERIFY2(page, "the form closed meanwhile");
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!page || page->confirmDialog());
        QVERIFY2(page, "the form closed: 确定 sent what the question no longer named");
        QCOMPARE(confirmText(page->confirmDialog()), QStringLiteral("确定还款 ¥100 吗？"));
        settleReplies();
        QVERIFY(env.api->requestsTo("sale_repay").isEmpty());
        const qsizetype readsBefore = env.api->requestsTo("buyer_debt_detail").size();
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QTRY_VERIFY(!page);
        const QList<FakeApiRequest> sent = env.api->requestsTo("sale_repay");
        QCOMPARE(sent.size(), 1);
        const JsonValue content = JsonValue::parse(sent.first().json().value("content").toString());
        QCOMPARE(content.value("is_use_prepay").toInt(), 0);
        QTRY_VERIFY(env.api->requestsTo("buyer_debt_detail").size() > readsBefore);
    }

    // 确定 sends what the question named: when a reload meanwhile moved the selected debt, the
    // question closes and is asked again with the new figures, and nothing goes out until then.
    void confirmAsksAgainWhenTheDebtMoved() {
        selectTwoOfThree();
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 3}}));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        typeCash(page, QStringLiteral("120"));
        QTest::keyClick(page->cashField(), Qt::Key_Return);
        QPointer<BaseDialog> first = page->confirmDialog();
        QVERIFY(first);
        QCOMPARE(confirmText(first), QStringLiteral("确定还款 ¥120 吗？"));
        // Another device settled most of it: the sales read again, the selection kept.
        env.api->on("buyer_debt_detail", FakeApi::ok(detailOf({sale(11, "100"), sale(12, "7.3"), sale(13, "50")}, "0")));
        auto reloading = env.container->notifier(BuyerDetailProvider::debtBuyerDetailState).reloadWholeKeepingSelection();
        QVERIFY(waitTask(std::move(reloading)));
        QTRY_VERIFY(!page || page->debtText()->text() == QStringLiteral("¥ 107.3"));
        QVERIFY2(page, "the form closed meanwhile");
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!page || page->confirmDialog());
        QVERIFY2(page, "the form closed: 确定 sent what the question no longer named");
        QCOMPARE(confirmText(page->confirmDialog()), QStringLiteral("还款金额 ¥120 大于所选欠款 ¥107.3\n确定还款 ¥120 吗？"));
        settleReplies();
        QVERIFY(env.api->requestsTo("sale_repay").isEmpty());
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QTRY_VERIFY(!page);
        QCOMPARE(env.api->requestsTo("sale_repay").size(), 1);
        SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
        QVERIFY(overlay);
        QCOMPARE(overlay->info().amount, *Decimal::parse(QStringLiteral("107.3")));
    }

    // No connection at all: the repayment never left, so it is a plain failure.
    void noConnectionIsNoLostReply() {
        setDebts({"300"}, "0");
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        typeCash(page, QStringLiteral("120"));
        env.api->stop();
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::mouseClick(page->confirmDialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page || !page->isSending());
        QVERIFY2(page, "the form closed meanwhile");
        QTRY_COMPARE(env.toast.shown, QStringList{"网络异常，请检查你的网络"});
        QTRY_VERIFY(!page || !page->confirmDialog());
        QVERIFY2(page, "the form closed meanwhile");
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QCOMPARE(confirmText(page->confirmDialog()), QStringLiteral("确定还款 ¥120 吗？"));
    }

    // A success after the form has gone still raises both flags; the title comes as a toast.
    void successAfterTheFormClosed() {
        setDebts({"300"}, "0");
        env.api->hold("sale_repay");
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 1}}));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        typeCash(page, QStringLiteral("300"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY2(page && page->confirmDialog(), "no question is up");
        QTest::mouseClick(page->confirmDialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(env.api->waitForHeld("sale_repay"));
        delete page.data();
        env.api->release("sale_repay");
        settleReplies();
        QTRY_VERIFY(flagsRaised());
        QCOMPARE(env.toast.shown, QStringList{"还款成功"});
    }

    // Signed out while the repayment runs: the dialog closes and nothing is left waiting.
    void accountResetSettlesTheDialog() {
        setDebts({"300"}, "0");
        env.api->hold("sale_repay");
        env.api->on("sale_repay", FakeApi::ok(JsonValue{{"repay_id", 1}}));
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        typeCash(page, QStringLiteral("300"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY2(dialog, "the repayment asked nothing");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(env.api->waitForHeld("sale_repay"));
        QVERIFY2(page, "the form closed while its write was out");
        QVERIFY(page->isSending());
        SessionDataReset::clear(*env.container);
        QVERIFY(!page->isSending());
        QTRY_VERIFY(!dialog);
        env.api->release("sale_repay");
        settleReplies();
        QVERIFY(env.toast.shown.isEmpty());
    }

    // A repayment using the balance, cash 20, its reply lost, and a repayment of 60.00 that day
    // it could be, on a window of 600x400 at the largest font: the warning and its 已核对 lie at
    // the fields' end, out of view as the form opens. The foot says in one line that a notice is
    // there; a click on it and Alt+↓ each bring 已核对 into view with the keys on it, and Tab from
    // the cash reaches it.
    void noticeBelowTheFieldsIsReached() {
        setDebts({"50.05"}, "40");
        MoneyWriteJournal &journal = env.container->notifier(MoneyWriteOutcomes::journal);
        SentMoneyWrite lost;
        lost.buyerId = 7;
        lost.buyerName = QStringLiteral("张三");
        lost.amount = Decimal::fromInt(20);
        lost.usesBalance = true;
        lost.date = m_clock->now().toSecsSinceEpoch();
        const QString id = journal.begin(MoneyWriteJournal::keyOf(*env.container, 7, MoneyWriteKind::repayment), lost,
                                         std::nullopt);
        journal.end(id, {MoneyWriteEnd::Result::unknown});
        m_clock->advanceSecs(40);
        JsonValue day = JsonValue::makeArray();
        day.append(JsonValue{{"id", 501}, {"buyer_name", "张三"}, {"operator_name", "王五"}, {"date", lost.date + 5},
                             {"note", ""}, {"amount", "60.00"}, {"pay_method", 3}});
        env.api->on("repay_list", FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", day}}));
        const QSize size(600, 400);
        m_window->resize(size);
        const RenderFontOption largest(RenderFontOption::largest());
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        hooks(page)._onUsePrepayChanged(true);
        page->cashField()->setText(QStringLiteral("20"));
        QVERIFY2(QTest::qWaitFor([&] { return !page || page->notice()->checkedButton()->isVisible(); }, kPatientWaitMs),
                 "no 已核对 beside the warning");
        QVERIFY2(page, "the form closed meanwhile");
        StyledButton *checked = page->notice()->checkedButton();
        QScrollBar *bar = page->scaffold()->scrollArea()->verticalScrollBar();
        const auto fromTheTop = [&] {
            bar->setValue(0);
            page->cashField()->setFocus();
            return !whollyInView(checked);
        };
        QTRY_VERIFY2(fromTheTop(), "the warning is in view as the form opens: nothing to reach");
        // Tab from the cash reaches 已核对.
        bool reached = false;
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget() == checked;
        }
        QVERIFY2(reached, "Tab never reaches 已核对");
        QTRY_VERIFY(whollyInView(checked));
        // The foot's line, whole in view over the button, says a notice is there.
        QWidget *line = nullptr;
        QTRY_VERIFY(fromTheTop());
        QTRY_VERIFY2((line = page->findChild<QWidget *>(QStringLiteral("formSentLine"))) && line->isVisible() &&
                         whollyInView(line) && line->accessibleName().contains(QStringLiteral("提示")),
                     "the foot does not say that a notice lies below the fields");
        QTest::mouseClick(line, Qt::LeftButton);
        QTRY_VERIFY2(whollyInView(checked) && checked->hasFocus(), "a click on the line does not lead to 已核对");
        QTRY_VERIFY(fromTheTop());
        QTest::keyClick(page->cashField(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY2(whollyInView(checked) && checked->hasFocus(), "Alt+↓ does not lead to 已核对");
        // Pressed, the warning ends; the line has nothing more to say.
        QTest::keyClick(checked, Qt::Key_Space);
        QTRY_VERIFY(!page || page->notice()->text().isEmpty());
        QVERIFY2(page, "the form closed meanwhile");
        QTRY_VERIFY(!line->isVisible() || !line->accessibleName().contains(QStringLiteral("提示")));
    }

    // The wide layout: the label without the blank, the column at most 520.
    void wideLayout() {
        setDebts({"300"}, "0");
        m_window->resize(1280, 720);
        QPointer<BuyerSaleRepayPage> page = open();
        QVERIFY2(page, "the form is not open");
        QTRY_VERIFY(!page || page->scaffold()->isWide());
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(page->scaffold()->buyerLabelText(), QStringLiteral("买家"));
        QVERIFY(page->submitButton()->width() <= RepayFormScaffold::kWideColumn);
        m_window->resize(700, 900);
        QTRY_VERIFY(!page || !page->scaffold()->isWide());
        QVERIFY2(page, "the form closed meanwhile");
        QCOMPARE(page->scaffold()->buyerLabelText(), QStringLiteral("买 家"));
    }
};

QTEST_MAIN(TestRepayForm)
#include "tst_repay_form.moc"
