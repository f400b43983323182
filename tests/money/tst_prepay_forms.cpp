#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

#include "common/clock.h"
#include "data/borrow_provider.h"
#include "data/buyer_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/money_write_outcomes.h"
#include "data/prepay_provider.h"
#include "home/page/borrow/borrow_or_prepay_repay_page.h"
#include "home/page/prepay/add_prepay_or_borrow_page.h"
#include "pages/frames/repay_form_scaffold.h"
#include "home/provider/home_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "util/string_extension.h"

namespace {

QString confirmText(BaseDialog *dialog) {
    auto *text = dialog ? dialog->findChild<KitText *>(QStringLiteral("confirmMessage")) : nullptr;
    return text ? text->text() : QString();
}

// `amount`: the open amount as text, none when empty.
QVariantMap drawArgs(int type, const QVariant &buyerId, const QString &amount, const QString &name = "张三") {
    QVariantMap m{{"type", type}, {"buyerName", name}};
    if (buyerId.isValid())
        m.insert("buyerId", buyerId);
    if (!amount.isEmpty())
        m.insert("amount", QVariant::fromValue(*Decimal::parse(amount)));
    return m;
}

const QString kRisk = QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n");

// One open record of buyer 31 as the prepayment and loan lists give it.
JsonValue openRecord(qint64 id, const QString &amount, qint64 date, const QString &note = {}) {
    return JsonValue{{"id", id},         {"buyer_id", 31},         {"date", date},  {"amount", amount},
                     {"remain_amount", amount}, {"debt_amount", amount}, {"note", note}, {"buyer_name", "张三"}};
}

// A buyer's open records on one page, with the server's count and total of them.
JsonValue openList(const QList<JsonValue> &rows, const QString &count, const QString &total) {
    JsonValue data = JsonValue::makeArray();
    for (const JsonValue &row : rows)
        data.append(row);
    return JsonValue{{"total_count", count}, {"total_amount", total}, {"cur_page", 1}, {"last_page", 1}, {"data", data}};
}

}  // namespace

Q_DECLARE_METATYPE(JsonValue)

// The add form and the draw / loan-repay form over a loopback server.
class TestPrepayForms : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;
    QList<QVariant> m_results;

    template <class P>
    P *open(const QString &path, const QVariant &argument) {
        NavigatorUtils::push(m_nav, path,
                             {.arguments = argument, .resultCallback = [this](const QVariant &r) { m_results << r; }});
        auto *page = qobject_cast<P *>(m_nav->topPage());
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs))
            qWarning("the route still moves");
        return page;
    }
    bool flagsRaised() {
        return env.container->read(HomeProvider::shouldRefreshHomeProvider) &&
               env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider);
    }
    // Picks the buyer by the keyboard: Enter on the field opens the picker, the search finds him.
    void pickBuyer(AddPrepayOrBorrowPage *page) {
        page->buyerField()->setFocus();
        QTest::keyClick(page->buyerField(), Qt::Key_Return);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit") &&
                    QApplication::focusWidget() != page->buyerField());
        typeText(QApplication::focusWidget(), QStringLiteral("zs"));
        QTest::qWait(400);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(page->buyerId(), qint64(31));
    }
    // An add or a draw form, by what the tests use of both.
    struct Form {
        QPointer<QWidget> page;
        QLineEdit *amount = nullptr;
        std::function<StyledButton *()> submit;
        std::function<BaseDialog *()> dialog;
    };
    // Opens `route`; an add form gets buyer 31 picked by the keyboard.
    Form openForm(const QString &route, const QVariant &argument) {
        Form f;
        if (route.startsWith(QStringLiteral("/add"))) {
            QPointer<AddPrepayOrBorrowPage> form = open<AddPrepayOrBorrowPage>(route, argument);
            pickBuyer(form);
            f.page = form.data();
            f.amount = form->amountField();
            f.submit = [form] { return form->submitButton(); };
            f.dialog = [form] { return form ? form->confirmDialog() : nullptr; };
        } else {
            QPointer<BorrowOrPrepayRepayPage> form = open<BorrowOrPrepayRepayPage>(route, argument);
            f.page = form.data();
            f.amount = form->amountField();
            f.submit = [form] { return form->submitButton(); };
            f.dialog = [form] { return form ? form->confirmDialog() : nullptr; };
        }
        return f;
    }
    // A write of buyer 31 and `kind` whose outcome is unknown, with no figures from its send.
    void markUnknown(MoneyWriteKind kind) {
        env.container->notifier(MoneyWriteOutcomes::unknownWrites)
            .mark(UnknownMoneyWrites::keyOf(*env.container, 31, kind), SentMoneyWrite{Decimal::fromInt(50)}, std::nullopt);
    }
    // What a lost reply asks for besides the form's own figures: the dashboard's totals, the
    // buyer's sales.
    void answerSideReads() {
        env.api->on("total_statistics", FakeApi::ok(JsonValue::makeObject()));
        env.api->on("buyer_debt_detail", FakeApi::ok(JsonValue{{"data", JsonValue::makeArray()}}));
    }
    template <class Edit>
    static void retype(Edit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        typeText(e, text);
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        m_results.clear();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(759, 900));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        BuyerItem zs;
        zs.id = 31;
        zs.name = QStringLiteral("张三");
        zs.initials = QStringLiteral("zs");
        hooks(env.container->notifier(BuyerProvider::buyerState))._setData({zs}, false, true);
    }
    void cleanup() {
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // ---- add ----

    void addKinds_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("none") << QVariant() << "新增预存款" << "确认新增预存款";
        QTest::newRow("1") << QVariant(1) << "新增预存款" << "确认新增预存款";
        QTest::newRow("2") << QVariant(2) << "新增借款" << "确认新增借款";
        QTest::newRow("0") << QVariant(0) << "新增借款" << "确认新增借款";
    }
    void addKinds() {
        QFETCH(QVariant, argument);
        QFETCH(QString, title);
        QFETCH(QString, button);
        auto *page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), argument);
        QVERIFY(page);
        QCOMPARE(page->appBar()->title(), title);
        QCOMPARE(page->submitButton()->text(), button);
        QCOMPARE(page->dateField()->text(), QStringLiteral("2026-03-05"));
        QVERIFY(!page->submitButton()->isEnabled());
    }

    // What the amount field lets in.
    void addAmountFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a point") << "." << "0.";
        QTest::newRow("a third decimal") << "1.234" << "1.23";
        QTest::newRow("the maximum") << "1000000" << "1000000";
        QTest::newRow("above the maximum") << "1000000.01" << "1000000.0";
        QTest::newRow("an exponent") << "1e3" << "13";
    }
    void addAmountFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto *page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        retype(page->amountField(), typed);
        QCOMPARE(page->amountField()->text(), kept);
    }

    // The button waits for a buyer and an amount; 0.00 is refused at submit; the body carries
    // the buyer, the amount, the note trimmed and the moment; success raises both flags.
    void addsByKeyboard_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("prepayment") << 1 << "add_prepay";
        QTest::newRow("loan") << 2 << "add_borrow";
    }
    void addsByKeyboard() {
        QFETCH(int, kind);
        QFETCH(QString, path);
        env.api->on(path, FakeApi::ok(JsonValue{{"id", 5}, {"amount", "300"}}).withDelay(30));
        QPointer<AddPrepayOrBorrowPage> page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), kind);
        retype(page->amountField(), QStringLiteral("12.5"));
        QVERIFY(!page->submitButton()->isEnabled());
        pickBuyer(page);
        QCOMPARE(page->buyerField()->text(), QStringLiteral("张三"));
        retype(page->amountField(), QStringLiteral("0.00"));
        QVERIFY(page->submitButton()->isEnabled());
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QCOMPARE(env.toast.shown, QStringList{"请输入大于 0 的金额"});
        QVERIFY(env.api->requestsTo(path).isEmpty());

        retype(page->amountField(), QStringLiteral("300"));
        page->noteField()->setFocus();
        typeText(page->noteField(), QStringLiteral("  四月货款  "));
        page->amountField()->setFocus();
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QTest::keyClick(page->amountField(), Qt::Key_Return);  // a second press while it runs
        QTRY_VERIFY(!page);
        QCOMPARE(env.api->requestsTo(path).size(), 1);
        const FakeApiRequest sent = env.api->requestsTo(path).first();
        const JsonValue expected{{"buyer_id", 31}, {"amount", "300"}, {"note", "四月货款"},
                                 {"date", localTime(2026, 3, 5, 9, 7, 3).toSecsSinceEpoch()}};
        QCOMPARE(sent.body, expected.toJson());
        QVERIFY(flagsRaised());
        QCOMPARE(m_results, QList<QVariant>{true});
    }

    // Another day goes out as its local midnight; a refused save keeps the page and raises nothing.
    void addPickedDayAndFailure() {
        env.api->on("add_prepay", FakeApi::error(20001, QStringLiteral("余额异常")).withDelay(20));
        QPointer<AddPrepayOrBorrowPage> page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        pickBuyer(page);
        page->dateField()->setFocus();
        QTest::keyClick(page->dateField(), Qt::Key_Return);
        OverlayLayer *layer = OverlayHost::of(m_window.get())->topLayer();
        QVERIFY(layer);
        auto *dialog = qobject_cast<DatePickerDialog *>(layer->content());
        QVERIFY(dialog);
        QTest::keyClick(dialog->monthView(), Qt::Key_Left);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(page->dateField()->text(), QStringLiteral("2026-03-04"));
        retype(page->amountField(), QStringLiteral("50"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isSending());
        QCOMPARE(env.api->lastRequest().json().value("date").toInt(), localTime(2026, 3, 4).toSecsSinceEpoch());
        QCOMPARE(env.toast.shown, QStringList{"余额异常"});
        QVERIFY(page);
        QVERIFY(!env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(page->submitButton()->isEnabled());
        QVERIFY(m_results.isEmpty());
    }

    // The server stores the write (or not) and its reply is lost: the form stays as typed and
    // busy while what the write would change is read again, without the lists the screens share,
    // and compared with what was read before the send. Saved goes on as a success, not saved lets
    // a plain submit send again, and what cannot be told keeps the question that names the risk.
    void lostReplySettlesByTheReload_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        QTest::addColumn<JsonValue>("before");
        QTest::addColumn<JsonValue>("after");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("next");  // "gone", "sends", "plain", "asks"
        const qint64 earlier = localTime(2026, 3, 1).toSecsSinceEpoch();
        const qint64 today = localTime(2026, 3, 5).toSecsSinceEpoch();
        const JsonValue one = openList({openRecord(1, "100", earlier, "旧账")}, "1", "100");
        const JsonValue two = openList({openRecord(1, "100", earlier, "旧账"), openRecord(2, "66.66", today)}, "2", "166.66");
        const JsonValue twoAlike = openList({openRecord(1, "100", earlier, "旧账"), openRecord(2, "66.66", today),
                                             openRecord(3, "66.66", today)},
                                            "3", "232.32");
        const JsonValue otherNote = openList({openRecord(1, "100", earlier, "旧账"), openRecord(2, "66.66", today, "别人记的")},
                                             "2", "166.66");
        const auto open = [](const QString &total) { return openList({}, "1", total); };
        QTest::newRow("new prepayment, saved") << "/add_prepay_or_borrow_page" << QVariant(1) << "add_prepay" << "prepay_list"
                                               << one << two << PendingMoneyWrite::kSavedText << "gone";
        QTest::newRow("new loan, not saved") << "/add_prepay_or_borrow_page" << QVariant(2) << "add_borrow" << "borrow_list"
                                             << one << one << PendingMoneyWrite::kNotSavedText << "sends";
        QTest::newRow("new prepayment, another of the same amount came")
            << "/add_prepay_or_borrow_page" << QVariant(1) << "add_prepay" << "prepay_list" << one << twoAlike
            << PendingMoneyWrite::kMaybeSavedText << "asks";
        QTest::newRow("new loan, a record with another note") << "/add_prepay_or_borrow_page" << QVariant(2) << "add_borrow"
                                                             << "borrow_list" << one << otherNote
                                                             << PendingMoneyWrite::kMaybeSavedText << "asks";
        QTest::newRow("draw, saved") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(2, 31, "500")) << "prepay_draw"
                                     << "prepay_list" << open("500") << open("433.34") << PendingMoneyWrite::kSavedText
                                     << "gone";
        QTest::newRow("loan repayment, not saved") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(1, 31, "500"))
                                                   << "borrow_repay" << "borrow_list" << open("500") << open("500")
                                                   << PendingMoneyWrite::kNotSavedText << "plain";
        QTest::newRow("draw, the total moved otherwise") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(2, 31, "500"))
                                                         << "prepay_draw" << "prepay_list" << open("500")
                                                         << open("400") << PendingMoneyWrite::kMaybeSavedText << "asks";
        QTest::newRow("draw, no open total known") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(2, 31, ""))
                                                   << "prepay_draw" << "prepay_list" << open("500")
                                                   << open("433.34") << PendingMoneyWrite::kMaybeSavedText << "asks";
    }
    void lostReplySettlesByTheReload() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(JsonValue, before);
        QFETCH(JsonValue, after);
        QFETCH(QString, told);
        QFETCH(QString, next);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        // The list as the server holds it before the write went out, and after.
        auto sends = std::make_shared<std::atomic<int>>(0);
        const FakeApiReply listBefore = FakeApi::ok(before);
        const FakeApiReply listAfter = FakeApi::ok(after);
        env.api->on(list, [sends, listBefore, listAfter](const FakeApiRequest &) {
            return *sends > 0 ? listAfter : listBefore;
        });
        env.api->on(path, [sends](const FakeApiRequest &) {
            return ++*sends == 1 ? FakeApi::hangUp() : FakeApi::ok(JsonValue{{"id", 9}});
        });
        const Form form = openForm(route, argument);
        if (add) {
            QTRY_COMPARE(int(env.api->requestsTo(list).size()), 1);  // read when the buyer is picked
            settleReplies();
        }
        retype(form.amount, QStringLiteral("66.66"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (!add)
            QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(!env.toast.shown.isEmpty());
        QCOMPARE(env.toast.shown, QStringList{told});
        QCOMPARE(sends->load(), 1);
        QVERIFY(env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
        QTRY_COMPARE(int(env.api->requestsTo("total_statistics").size()), 1);
        const FakeApiRequest reread = env.api->requestsTo(list).last();
        QCOMPARE(reread.queryValue("buyer_id"), QStringLiteral("31"));
        QCOMPARE(reread.queryValue("is_remain"), QStringLiteral("1"));
        QVERIFY(!reread.hasQuery("start_date"));
        // The add form reads on its own: the list the screens share is left as it was.
        if (add)
            QVERIFY(!env.container->read(PrepayProvider::prepayListState).isLoaded &&
                    !env.container->read(BorrowProvider::borrowListState).isLoaded);
        const bool marked = !env.container->read(MoneyWriteOutcomes::unknownWrites).isEmpty();
        QCOMPARE(marked, next == QStringLiteral("asks"));
        if (next == QStringLiteral("gone")) {
            QTRY_VERIFY(!form.page);
            QVERIFY(flagsRaised());
            QCOMPARE(m_results, QList<QVariant>{add ? QVariant(true) : QVariant(QStringLiteral("refresh_prepay"))});
            return;
        }
        QVERIFY(form.page);
        QTRY_VERIFY(form.submit()->isEnabled());
        QTRY_VERIFY(!form.dialog());
        QCOMPARE(form.amount->text(), QStringLiteral("66.66"));
        QVERIFY(m_results.isEmpty());
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (next == QStringLiteral("sends")) {
            QVERIFY(!form.dialog());
            QTRY_VERIFY(!form.page);
            QCOMPARE(sends->load(), 2);
            return;
        }
        QVERIFY(form.dialog());
        const QString question = confirmText(form.dialog());
        QCOMPARE(question.startsWith(kRisk), next == QStringLiteral("asks"));
        QVERIFY(question.endsWith(QStringLiteral(" ¥66.66 吗？")));
        // Taken back: nothing goes out; confirmed: it does, and its answer ends the mark.
        QTest::keyClick(form.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!form.dialog());
        settleReplies();
        QCOMPARE(sends->load(), 1);
        QTest::keyClick(form.amount, Qt::Key_Return);
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(!form.page);
        QCOMPARE(sends->load(), 2);
        QVERIFY(env.container->read(MoneyWriteOutcomes::unknownWrites).isEmpty());
    }

    // The reply is lost and the read after it fails: the mark outlives the form. Opened again for
    // the same buyer, the form reads again; while that fails too the submit asks first, naming the
    // risk, and nothing goes out without it; once a read shows the write, it is settled as saved.
    void lostMarkOutlivesTheForm_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        QTest::addColumn<JsonValue>("before");
        QTest::addColumn<JsonValue>("after");
        const qint64 today = localTime(2026, 3, 5).toSecsSinceEpoch();
        QTest::newRow("new prepayment") << "/add_prepay_or_borrow_page" << QVariant(1) << "add_prepay" << "prepay_list"
                                        << openList({}, "0", "0") << openList({openRecord(2, "66.66", today)}, "1", "66.66");
        QTest::newRow("new loan") << "/add_prepay_or_borrow_page" << QVariant(2) << "add_borrow" << "borrow_list"
                                  << openList({}, "0", "0") << openList({openRecord(2, "66.66", today)}, "1", "66.66");
        QTest::newRow("draw") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(2, 31, "500")) << "prepay_draw"
                              << "prepay_list" << openList({}, "1", "500") << openList({}, "1", "433.34");
        QTest::newRow("loan repayment") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(1, 31, "500"))
                                        << "borrow_repay" << "borrow_list" << openList({}, "1", "500")
                                        << openList({}, "1", "433.34");
    }
    void lostMarkOutlivesTheForm() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(JsonValue, before);
        QFETCH(JsonValue, after);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        // The list answers before the send, then the network fails every read of it.
        auto stored = std::make_shared<std::atomic<int>>(0);
        auto listUp = std::make_shared<std::atomic<bool>>(false);
        const FakeApiReply listBefore = FakeApi::ok(before);
        const FakeApiReply listAfter = FakeApi::ok(after);
        env.api->on(list, [stored, listUp, listBefore, listAfter](const FakeApiRequest &) {
            if (*stored == 0)
                return listBefore;
            return listUp->load() ? listAfter : FakeApi::dropConnection();
        });
        env.api->on(path, [stored](const FakeApiRequest &) {
            return ++*stored == 1 ? FakeApi::hangUp() : FakeApi::ok(JsonValue{{"id", 9}});
        });
        Form form = openForm(route, argument);
        settleReplies();
        retype(form.amount, QStringLiteral("66.66"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (!add)
            QTest::keyClick(form.dialog(), Qt::Key_Return);
        // (A draw reads through the buyer's tab, whose failed load says so as well.)
        QTRY_VERIFY(env.toast.shown.contains(PendingMoneyWrite::kMaybeSavedText));
        QTRY_VERIFY(form.submit()->isEnabled());
        QTRY_VERIFY(!form.dialog());

        // Esc leaves the form; the same buyer's form again: the read fails, the submit asks.
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);
        env.toast.shown.clear();
        form = openForm(route, argument);
        QTRY_VERIFY(env.toast.shown.contains(PendingMoneyWrite::kMaybeSavedText));
        retype(form.amount, QStringLiteral("66.66"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(form.dialog());
        QVERIFY2(confirmText(form.dialog()).startsWith(kRisk), qPrintable(confirmText(form.dialog())));
        QTest::keyClick(form.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!form.dialog());
        settleReplies();
        QCOMPARE(stored->load(), 1);
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);

        // A later read that shows the write settles it: said once, and the submit is plain again.
        listUp->store(true);
        env.toast.shown.clear();
        form = openForm(route, argument);
        QTRY_COMPARE(env.toast.shown, QStringList{PendingMoneyWrite::kSavedText});
        QVERIFY(env.container->read(MoneyWriteOutcomes::unknownWrites).isEmpty());
        QVERIFY(flagsRaised());
        retype(form.amount, QStringLiteral("66.66"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (add) {
            QVERIFY(!form.dialog());
            QTRY_VERIFY(!form.page);
            QCOMPARE(stored->load(), 2);
        } else {
            QVERIFY(form.dialog());
            QVERIFY(!confirmText(form.dialog()).startsWith(kRisk));
        }
    }

    // A refusal with a code: the message, nothing read again, and the next save is not asked about,
    // also where the one refused was asked about.
    void refusalIsNoLostReply_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("marked");  // a write of that buyer and kind may have been stored
        QTest::newRow("new prepayment") << 1 << "add_prepay" << false;
        QTest::newRow("new loan, asked first") << 2 << "add_borrow" << true;
    }
    void refusalIsNoLostReply() {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(bool, marked);
        env.api->on(path, FakeApi::error(20001, QStringLiteral("余额异常")));
        QPointer<AddPrepayOrBorrowPage> page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), kind);
        pickBuyer(page);
        settleReplies();
        if (marked)
            markUnknown(kind == 1 ? MoneyWriteKind::prepayment : MoneyWriteKind::loan);
        retype(page->amountField(), QStringLiteral("50"));
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QCOMPARE(bool(page->confirmDialog()), marked);
        if (marked)
            QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QTRY_COMPARE(env.toast.shown, QStringList{"余额异常"});
        QTRY_VERIFY(!page->isSending());
        QTRY_VERIFY(!page->confirmDialog());
        // The refusal answered the write: no mark is left to ask about.
        QVERIFY(env.container->read(MoneyWriteOutcomes::unknownWrites).isEmpty());
        env.api->on(path, FakeApi::ok(JsonValue{{"id", 5}}));
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QVERIFY(!page->confirmDialog());
        QTRY_VERIFY(!page);
        QCOMPARE(env.api->requestsTo(path).size(), 2);
        QVERIFY(env.api->requestsTo("total_statistics").isEmpty());
    }

    void addNoteLimit() {
        auto *page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        page->noteField()->setFocus();
        typeText(page->noteField(), QStringLiteral("一二三四五六七八九十一二三四五六"));
        QCOMPARE(page->noteField()->toPlainText().size(), 15);
        QCOMPARE(page->noteCounter()->text(), QStringLiteral("15/15"));
    }

    // The keyboard's road through the add form: it opens on 买家, Enter picks the buyer and the
    // caret moves to 金额; a day picked by keys moves it on to 金额 as well.
    void addOpensOnTheBuyerAndPickersMoveOn() {
        auto *page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->buyerField()));
        QTest::keyClick(page->buyerField(), Qt::Key_Return);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit") &&
                    QApplication::focusWidget() != page->buyerField());
        typeText(QApplication::focusWidget(), QStringLiteral("zs"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the one buyer shown
        QTRY_COMPARE(page->buyerId(), qint64(31));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->amountField()));
        QTest::keyClick(page->amountField(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->dateField()));
        QTest::keyClick(page->dateField(), Qt::Key_Return);
        OverlayLayer *layer = OverlayHost::of(m_window.get())->topLayer();
        QVERIFY(layer && qobject_cast<DatePickerDialog *>(layer->content()));
        auto *dialog = static_cast<DatePickerDialog *>(layer->content());
        QTRY_VERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(page->dateField()->text(), QStringLiteral("2026-03-04"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->amountField()));
        typeText(page->amountField(), QStringLiteral("80"));
        QCOMPARE(page->amountField()->text(), QStringLiteral("80"));
    }

    // After a refused save the focus is where the submit came from: on the button that was
    // disabled while the request ran, so Enter sends again, or in the amount field.
    void focusStaysThroughAFailedSave_data() {
        QTest::addColumn<bool>("fromButton");
        QTest::newRow("Enter on the button") << true;
        QTest::newRow("Enter in the amount") << false;
    }
    void focusStaysThroughAFailedSave() {
        QFETCH(bool, fromButton);
        env.api->on("add_prepay", FakeApi::error(20001, QStringLiteral("余额异常")));
        QPointer<AddPrepayOrBorrowPage> page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        pickBuyer(page);
        retype(page->amountField(), QStringLiteral("50"));
        QWidget *from = fromButton ? static_cast<QWidget *>(page->submitButton()) : page->amountField();
        from->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(from->hasFocus());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            env.api->hold("add_prepay");
            QTest::keyClick(from, Qt::Key_Return);
            QVERIFY(env.api->waitForHeld("add_prepay"));
            QVERIFY(!page->submitButton()->isEnabled());
            env.api->release("add_prepay");
            QTRY_VERIFY(!page->isSending());
            QCOMPARE(env.toast.shown.last(), QStringLiteral("余额异常"));
            QTRY_COMPARE(QApplication::focusWidget(), from);
            QCOMPARE(env.api->requestsTo("add_prepay").size(), attempt);
        }
    }

    // Ctrl+S saves wherever the caret is, as the button does.
    void saveKeySaves_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("path");
        QTest::newRow("add a prepayment") << true << "add_prepay";
        QTest::newRow("draw") << false << "prepay_draw";
    }
    void saveKeySaves() {
        QFETCH(bool, add);
        QFETCH(QString, path);
        env.api->on(path, FakeApi::ok(JsonValue{{"id", 1}, {"amount", "60"}}));
        if (add) {
            QPointer<AddPrepayOrBorrowPage> page = open<AddPrepayOrBorrowPage>(QStringLiteral("/add_prepay_or_borrow_page"), 1);
            pickBuyer(page);
            retype(page->amountField(), QStringLiteral("60"));
            page->noteField()->setFocus();
            QTest::keyClick(page->noteField(), Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(!page);
        } else {
            QPointer<BorrowOrPrepayRepayPage> page =
                open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(2, 7, "500"));
            retype(page->amountField(), QStringLiteral("60"));
            page->noteField()->setFocus();
            QTest::keyClick(page->noteField(), Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(page->confirmDialog());  // the draw asks first, as its button does
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!page);
        }
        QCOMPARE(env.api->requestsTo(path).size(), 1);
        QCOMPARE(env.api->requestsTo(path).first().json().value(QStringLiteral("amount")).toText(), QStringLiteral("60"));
    }

    // ---- draw and loan repayment ----

    // The draw and loan-repay forms open with the caret in the amount: typed digits land there
    // and Enter asks to submit.
    void drawOpensInTheAmount_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("draw") << 2;
        QTest::newRow("loan repayment") << 1;
    }
    void drawOpensInTheAmount() {
        QFETCH(int, type);
        auto *page = open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(type, 7, "500"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->amountField()));
        typeText(QApplication::focusWidget(), QStringLiteral("25"));
        QCOMPARE(page->amountField()->text(), QStringLiteral("25"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(page->confirmDialog());
        QCOMPARE(m_nav->topPage(), static_cast<QWidget *>(page));
    }

    void drawRefusals_data() {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no buyer") << drawArgs(2, {}, "500") << "10" << "当前买家信息无效";
        QTest::newRow("buyer 0") << drawArgs(1, 0, "500") << "10" << "当前买家信息无效";
        QTest::newRow("zero") << drawArgs(2, 7, "500") << "0" << "请输入大于 0 的金额";
        QTest::newRow("not a number") << drawArgs(2, 7, "500") << "12a" << "请输入大于 0 的金额";
        QTest::newRow("exponent") << drawArgs(2, 7, "500") << "1e2" << "请输入大于 0 的金额";
        QTest::newRow("above what is left") << drawArgs(2, 7, "500") << "500.01" << "取款金额不能超过可取金额";
        QTest::newRow("above what is owed") << drawArgs(1, 7, "500") << "500.01" << "还款金额不能超过待还金额";
        QTest::newRow("nothing left to draw") << drawArgs(2, 7, "0") << "0.01" << "取款金额不能超过可取金额";
        QTest::newRow("nothing owed") << drawArgs(1, 7, "0") << "500" << "还款金额不能超过待还金额";
    }
    void drawRefusals() {
        QFETCH(QVariantMap, args);
        QFETCH(QString, amount);
        QFETCH(QString, toast);
        auto *page = open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), args);
        QVERIFY(page);
        retype(page->amountField(), amount);
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QCOMPARE(env.toast.shown, QStringList{toast});
        QVERIFY(!page->confirmDialog());
    }

    // The open total read again while the question is up (the form opened on a mark reads it)
    // is the limit 确定 checks: above it, the same refusal and nothing sent.
    void limitChangedWhileAsking_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("toast");
        QTest::newRow("draw") << 2 << "prepay_list" << "prepay_draw" << "取款金额不能超过可取金额";
        QTest::newRow("loan repayment") << 1 << "borrow_list" << "borrow_repay" << "还款金额不能超过待还金额";
    }
    void limitChangedWhileAsking() {
        QFETCH(int, type);
        QFETCH(QString, list);
        QFETCH(QString, path);
        QFETCH(QString, toast);
        markUnknown(type == 1 ? MoneyWriteKind::loanRepayment : MoneyWriteKind::draw);
        env.api->on(list, FakeApi::ok(openList({}, "1", "0")));
        env.api->on(path, FakeApi::ok(JsonValue{{"id", 1}}));
        env.api->hold(list);
        QPointer<BorrowOrPrepayRepayPage> page =
            open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(type, 31, "500"));
        QVERIFY(env.api->waitForHeld(list));
        retype(page->amountField(), QStringLiteral("500"));
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY(dialog);
        QVERIFY(confirmText(dialog).startsWith(kRisk));
        env.api->release(list);
        QTRY_COMPARE(page->availableText()->text(), QStringLiteral("¥ 0"));
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(!dialog);
        QCOMPARE(env.toast.shown.last(), toast);
        settleReplies();
        QVERIFY(env.api->requestsTo(path).isEmpty());
        QVERIFY(page);
        QVERIFY(!page->isSending());
    }

    void drawSends_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sentAmount");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dateKey");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("toast");
        QTest::newRow("withdraw all that is left") << 2 << "500" << "500" << "500" << "prepay_draw" << "draw_date"
                                                   << "refresh_prepay" << "取款成功";
        QTest::newRow("rounded to cents") << 3 << "500" << "500.004" << "500" << "prepay_draw" << "draw_date"
                                          << "refresh_prepay" << "取款成功";
        QTest::newRow("loan, no limit given") << 1 << "" << "88.8" << "88.8" << "borrow_repay" << "repay_date"
                                              << "refresh_borrow" << "还款成功";
    }
    void drawSends() {
        QFETCH(int, type);
        QFETCH(QString, available);
        QFETCH(QString, typed);
        QFETCH(QString, sentAmount);
        QFETCH(QString, path);
        QFETCH(QString, dateKey);
        QFETCH(QString, result);
        QFETCH(QString, toast);
        env.api->on(path, FakeApi::ok(JsonValue{{"id", 1}}).withDelay(20));
        QPointer<BorrowOrPrepayRepayPage> page =
            open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(type, 7, available));
        retype(page->amountField(), typed);
        retype(page->noteField(), QStringLiteral(" 现金 "));
        QTest::keyClick(page->noteField(), Qt::Key_Return);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!dialog);
        QCOMPARE(env.api->requestsTo(path).size(), 1);
        const JsonValue expected{{"buyer_id", 7}, {"amount", sentAmount},
                                 {dateKey, localTime(2026, 3, 5, 9, 7, 3).toSecsSinceEpoch()}, {"note", "现金"}};
        QCOMPARE(env.api->requestsTo(path).first().body, expected.toJson());
        QVERIFY(flagsRaised());
        QCOMPARE(m_results, QList<QVariant>{result});
        QCOMPARE(env.toast.shown, QStringList{toast});
    }

    void drawTexts() {
        auto *page = open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"),
                                                   drawArgs(1, 7, "1234.5"));
        QCOMPARE(page->scaffold()->appBar()->title(), StringExtension::isolated(QStringLiteral("张三")) + QStringLiteral("-还借款"));
        QCOMPARE(page->availableText()->text(), QStringLiteral("¥ 1234.5"));
        QVERIFY(!page->submitButton()->isEnabled());
        QTest::mouseClick(page->fillButton(), Qt::LeftButton);
        QCOMPARE(page->amountField()->text(), QStringLiteral("1234.5"));
        QCOMPARE(page->submitButton()->text(), QStringLiteral("确认还款 ¥1234.5"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QCOMPARE(confirmText(page->confirmDialog()), QStringLiteral("确认还款 ¥1234.5 吗？"));
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());
        // The open amount arrives exact: its nearest real lies across the half cent.
        page = open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"),
                                             drawArgs(1, 7, "68719476736.004999"));
        QCOMPARE(page->availableText()->text(), QStringLiteral("¥ 68719476736"));
        NavigatorUtils::pop(m_nav);
        QTRY_VERIFY(!m_nav->isAnimating());
        page = open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(0, 7, {}, " "));
        QCOMPARE(page->scaffold()->appBar()->title(), StringExtension::isolated(QStringLiteral("当前买家")) + QStringLiteral("-取预存"));
        QCOMPARE(page->availableText()->text(), QStringLiteral("¥ 0"));
        QTest::mouseClick(page->fillButton(), Qt::LeftButton);
        QCOMPARE(page->amountField()->text(), QStringLiteral("0"));
    }

    void drawFailure_data() {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server message") << "余额不足" << "余额不足";
        QTest::newRow("no message") << "" << "取款失败";
    }
    void drawFailure() {
        QFETCH(QString, msg);
        QFETCH(QString, toast);
        env.api->on("prepay_draw", FakeApi::error(20001, msg).withDelay(20));
        QPointer<BorrowOrPrepayRepayPage> page =
            open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(2, 7, "500"));
        retype(page->amountField(), QStringLiteral("100"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(!page->isSending());
        QCOMPARE(env.toast.shown, QStringList{toast});
        QCOMPARE(page->amountField()->text(), QStringLiteral("100"));
        QVERIFY(!flagsRaised());
        QVERIFY(m_results.isEmpty());
    }
};

QTEST_MAIN(TestPrepayForms)
#include "tst_prepay_forms.moc"
