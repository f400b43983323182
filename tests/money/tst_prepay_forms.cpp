#include <QtTest/QTest>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "common/clock.h"
#include "data/borrow_provider.h"
#include "data/buyer_provider.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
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
#include "support/manual_time.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "pages/dialogs/money_write_dialog.h"
#include "pages/dialogs/money_write_notice.h"
#include "pages/dialogs/money_write_watch.h"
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

// One record of buyer 31 as the four lists give it.
JsonValue openRecord(qint64 id, const QString &amount, qint64 date, const QString &note = {},
                     const QString &op = QStringLiteral("陈老板")) {
    return JsonValue{{"id", id},         {"buyer_id", 31},         {"date", date},  {"amount", amount},
                     {"remain_amount", amount}, {"debt_amount", amount}, {"note", note}, {"buyer_name", "张三"},
                     {"operator_name", op}};
}

// A buyer's records on one page, with the server's count and total of them.
JsonValue openList(const QList<JsonValue> &rows, const QString &count, const QString &total, int page = 1,
                   int lastPage = 1) {
    JsonValue data = JsonValue::makeArray();
    for (const JsonValue &row : rows)
        data.append(row);
    return JsonValue{{"total_count", count}, {"total_amount", total}, {"cur_page", page}, {"last_page", lastPage},
                     {"data", data}};
}

// The server's side of one kind of money write for buyer 31: the list of that kind and the
// write, which stores a record and then answers as told. Handlers run on the server's threads.
struct Ledger {
    struct State {
        QMutex lock;
        QList<JsonValue> records;
        int sends = 0;
        bool listDown = false;
        int listFailures = 0;  // reads of the list that fail before it reads again
        int listReads = 0;     // answered, whatever the answer
        // How the next write ends: "ok", "hangUp" (stored, connection closed), "502" (stored, a
        // gateway's page), "lost" (not stored, connection closed), "refused".
        QStringList faults;
        qint64 nextId = 100;
        // Runs once a page of the list was given (what another device does before the next page
        // is asked); dropped once it returns true.
        std::function<bool(int page, QList<JsonValue> &records)> afterPage;
        // The next read's answer waits at this gate of the server until the test releases it.
        QString holdNextRead;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void serve(FakeApi &api, const QString &list, const QString &write) {
        const std::shared_ptr<State> st = state;
        api.on(list, [st](const FakeApiRequest &request) {
            QMutexLocker locked(&st->lock);
            ++st->listReads;
            if (st->listDown)
                return FakeApi::dropConnection();
            if (st->listFailures > 0) {
                --st->listFailures;
                return FakeApi::dropConnection();
            }
            // In pages of `count` rows, as the service gives them; asked without a count, one page.
            const qsizetype size = st->records.size();
            const int count = request.queryValue(QStringLiteral("count")).toInt();
            const qsizetype perPage = count > 0 ? count : std::max<qsizetype>(size, 1);
            const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
            const int lastPage = int(std::max<qsizetype>((size + perPage - 1) / perPage, 1));
            const JsonValue reply = openList(st->records.mid((page - 1) * perPage, perPage), QString::number(size),
                                             QStringLiteral("0"), page, lastPage);
            if (st->afterPage && st->afterPage(page, st->records))
                st->afterPage = nullptr;
            FakeApiReply answer = FakeApi::ok(reply);
            if (!st->holdNextRead.isEmpty())
                answer.heldAt(std::exchange(st->holdNextRead, QString()));
            return answer;
        });
        api.on(write, [st](const FakeApiRequest &request) {
            QMutexLocker locked(&st->lock);
            ++st->sends;
            const QString fault = st->faults.isEmpty() ? QStringLiteral("ok") : st->faults.takeFirst();
            if (fault == QLatin1String("refused"))
                return FakeApi::error(20001, QStringLiteral("余额异常"));
            if (fault == QLatin1String("lost"))
                return FakeApi::hangUp();
            const JsonValue body = request.json();
            const qint64 id = st->nextId++;
            qint64 date = body.value("date").toInt();
            for (const char *key : {"draw_date", "repay_date"}) {
                if (body.contains(QString::fromLatin1(key)))
                    date = body.value(QString::fromLatin1(key)).toInt();
            }
            if (fault == QLatin1String("lostBesideOther")) {
                // Not stored; another operator's record of the same amount came meanwhile.
                st->records << openRecord(id, body.value("amount").toString(), date, body.value("note").toString(),
                                          QStringLiteral("李四"));
                return FakeApi::hangUp();
            }
            st->records << openRecord(id, body.value("amount").toString(), date, body.value("note").toString());
            if (fault == QLatin1String("hangUpRenamed")) {
                // The buyer renamed since: the lists give his name now.
                for (JsonValue &r : st->records)
                    r.insert("buyer_name", "张三丰");
                return FakeApi::hangUp();
            }
            if (fault == QLatin1String("hangUp"))
                return FakeApi::hangUp();
            if (fault == QLatin1String("502"))
                return FakeApi::text(502, "<html><body><h1>502 Bad Gateway</h1></body></html>");
            return FakeApi::ok(JsonValue{{"id", id}});
        });
    }
    int listReads() const {
        QMutexLocker locked(&state->lock);
        return state->listReads;
    }
    int sends() const {
        QMutexLocker locked(&state->lock);
        return state->sends;
    }
    void add(const JsonValue &record) {
        QMutexLocker locked(&state->lock);
        state->records << record;
    }
    void setListDown(bool down) {
        QMutexLocker locked(&state->lock);
        state->listDown = down;
    }
    void failNext(const QStringList &faults) {
        QMutexLocker locked(&state->lock);
        state->faults = faults;
    }
    void failListReads(int n) {
        QMutexLocker locked(&state->lock);
        state->listFailures = n;
    }
    void afterPage(std::function<bool(int page, QList<JsonValue> &records)> change) {
        QMutexLocker locked(&state->lock);
        state->afterPage = std::move(change);
    }
    void holdNextRead(const QString &gate) {
        QMutexLocker locked(&state->lock);
        state->holdNextRead = gate;
    }
};

// Records every toast, and apart those shown while `question` is up or on its way out (the
// dialog goes with its layer).
struct ToastsOverAQuestion : ToastPresenter {
    explicit ToastsOverAQuestion(RecordingToast &all) : all(all) {}
    void show(const QString &text) override {
        all.show(text);
        if (question)
            overQuestion << text;
    }
    RecordingToast &all;
    QPointer<BaseDialog> question;
    QStringList overQuestion;
};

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
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, PatientWait::limit()))
            qWarning("the route still moves");
        return page;
    }
    bool flagsRaised() {
        return env.container->read(HomeProvider::shouldRefreshHomeProvider) &&
               env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider);
    }
    // Picks the buyer by the keyboard: Enter on the field opens the picker, the search finds him.
    void pickBuyer(AddPrepayOrBorrowPage *page, bool waitForTheRead = true) {
        page->buyerField()->setFocus();
        QTest::keyClick(page->buyerField(), Qt::Key_Return);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit") &&
                    QApplication::focusWidget() != page->buyerField());
        typeText(QApplication::focusWidget(), QStringLiteral("zs"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(page->buyerId(), qint64(31));
        // The buyer's records of the day are read before a submit can go.
        if (waitForTheRead)
            QTRY_VERIFY(!page->isReading());
    }
    // An add or a draw form, by what the tests use of both.
    struct Form {
        QPointer<QWidget> page;
        QLineEdit *amount = nullptr;
        std::function<StyledButton *()> submit;
        std::function<BaseDialog *()> dialog;
        std::function<MoneyWriteNotice *()> notice;
        std::function<bool()> reading;
    };
    // Opens `route`; an add form gets buyer 31 picked by the keyboard. Gives it once its opening
    // read has answered.
    // Esc leaves the form with its write lost. The watch then reads the list at once; that read is
    // answered before the caller changes what the list gives, so it takes no failure meant for
    // the form opened next.
    static void leaveWithTheWriteLost(const Form &form, const Ledger &ledger) {
        QVERIFY2(form.page, "the form is not open");
        const int reads = ledger.listReads();
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);
        QTRY_VERIFY(ledger.listReads() > reads);
    }
    // After an Enter that should ask: waits for the question, or for what a broken flow does
    // instead (a write goes out beyond `sends`, the form leaves), so that such a row fails at
    // once rather than waiting out every check after it. True once the question is up.
    static bool asks(const Form &form, const Ledger &ledger, int sends) {
        return QTest::qWaitFor([&] { return !form.page || form.dialog() || ledger.sends() > sends; }, PatientWait::limit()) &&
               form.dialog();
    }
    Form openForm(const QString &route, const QVariant &argument, bool waitForTheRead = true) {
        Form f;
        if (route.startsWith(QStringLiteral("/add"))) {
            QPointer<AddPrepayOrBorrowPage> form = open<AddPrepayOrBorrowPage>(route, argument);
            pickBuyer(form, waitForTheRead);
            f.page = form.data();
            f.amount = form->amountField();
            f.submit = [form] { return form->submitButton(); };
            f.dialog = [form] { return form ? form->confirmDialog() : nullptr; };
            f.notice = [form] { return form->notice(); };
            f.reading = [form] { return form && form->isReading(); };
        } else {
            QPointer<BorrowOrPrepayRepayPage> form = open<BorrowOrPrepayRepayPage>(route, argument);
            f.page = form.data();
            f.amount = form->amountField();
            f.submit = [form] { return form->submitButton(); };
            f.dialog = [form] { return form ? form->confirmDialog() : nullptr; };
            f.notice = [form] { return form->notice(); };
            f.reading = [form] { return form && form->isReading(); };
        }
        if (waitForTheRead && !QTest::qWaitFor([&] { return !f.reading(); }, PatientWait::limit()))
            qWarning("the form's opening read never ended");
        return f;
    }
    // Types the amount and submits by the keyboard; a draw's question is confirmed.
    void submit(const Form &form, const QString &amount, bool add) {
        retype(form.amount, amount);
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (!add) {
            QVERIFY(form.dialog());
            QTest::keyClick(form.dialog(), Qt::Key_Return);
        }
    }
    // Submits `amount` whose reply is lost (as the ledger was told); returns once the form has
    // read after it and takes input again.
    void submitAndLose(const Form &form, const QString &amount, bool add) {
        submit(form, amount, add);
        QTRY_VERIFY(!env.toast.starting(MoneyWriteFlow::kMaybeSavedText).isEmpty());
        QTRY_VERIFY(form.submit()->isEnabled());
    }
    // A new prepayment of 66.66 for buyer 31 whose answer is lost (`fault`, as the ledger takes
    // it), the list unreadable from the send on; gives the form once it takes input again. A
    // caller goes on only where the test has not failed here.
    Form loseAPrepayment(Ledger &ledger, const QString &fault) {
        answerSideReads();
        ledger.serve(*env.api, QStringLiteral("prepay_list"), QStringLiteral("add_prepay"));
        ledger.failNext({fault});
        Form form = openForm(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        ledger.setListDown(true);
        submitAndLose(form, QStringLiteral("66.66"), true);
        return form;
    }
    // A write of buyer 31 and `kind` whose answer was lost, with no snapshot of its list.
    void markUnknown(MoneyWriteKind kind, const char *amount = "50") {
        MoneyWriteJournal &journal = env.container->notifier(MoneyWriteOutcomes::journal);
        SentMoneyWrite w;
        w.amount = *Decimal::parse(QString::fromLatin1(amount));
        w.date = Clock::now().toSecsSinceEpoch();
        journal.end(journal.begin(MoneyWriteJournal::keyOf(*env.container, 31, kind), w, std::nullopt),
                    {MoneyWriteEnd::Result::unknown});
    }
    BaseDialog *topDialog() {
        OverlayLayer *layer = OverlayHost::of(m_window.get())->topLayer();
        return layer ? qobject_cast<BaseDialog *>(layer->content()) : nullptr;
    }
    // The buyer list the picker offers: 张三 (31).
    void giveBuyers() {
        BuyerItem zs;
        zs.id = 31;
        zs.name = QStringLiteral("张三");
        zs.initials = QStringLiteral("zs");
        hooks(env.container->notifier(BuyerProvider::buyerState))._setData({zs}, false, true);
    }
    // The program started again on the store it left: the marks of writes are read back from
    // it, and the account is signed in again.
    void restart() {
        env.container->invalidate(MoneyWriteOutcomes::journal);
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller());
        giveBuyers();
    }
    // The notice titled `title` on any window of the program; null when none is up.
    static BaseDialog *noticeTitled(const QString &title) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (BaseDialog *notice : window->findChildren<BaseDialog *>(QStringLiteral("noticeDialog"))) {
                for (KitText *t : notice->findChildren<KitText *>()) {
                    if (t->text().contains(title))
                        return notice;
                }
            }
        }
        return nullptr;
    }
    static QString textsOf(BaseDialog *dialog) {
        QStringList shown;
        if (dialog) {
            for (KitText *t : dialog->findChildren<KitText *>())
                shown << t->text();
        }
        return shown.join(QLatin1Char('\n'));
    }
    QString toasts() const { return env.toast.shown.join(QLatin1Char('|')); }
    // What the form's warning and the toasts say, for a failure's message (QVERIFY2 builds it
    // whatever the outcome): safe once the form has gone.
    QString saidBy(const Form &form) const {
        return (form.page ? form.notice()->text() : QStringLiteral("(the form has gone)")) + QStringLiteral(" | toasts: ") +
               toasts();
    }
    // The watch follows a write and has no read of it out.
    bool watchFollowsAtRest() {
        const QList<MoneyWriteForm *> followers = MoneyWriteWatch::of(*env.container).findChildren<MoneyWriteForm *>();
        return !followers.isEmpty() && std::none_of(followers.begin(), followers.end(), [](MoneyWriteForm *f) { return f->isReading(); });
    }
    bool hasOpenWrites() {
        for (const MoneyWriteMark &m : env.container->read(MoneyWriteOutcomes::journal)) {
            if (m.isOpen())
                return true;
        }
        return false;
    }
    // What a lost reply asks for besides the form's own read: the dashboard's totals, the
    // buyer's sales.
    void answerSideReads() {
        env.api->on("total_statistics", FakeApi::ok(JsonValue::makeObject()));
        env.api->on("buyer_debt_detail", FakeApi::ok(JsonValue{{"data", JsonValue::makeArray()}}));
        // The open total a draw form shows, read again through the buyer's tab.
        env.api->on("prepay_list", FakeApi::ok(openList({}, "1", "500")));
        env.api->on("borrow_list", FakeApi::ok(openList({}, "1", "500")));
    }
    static UserInfo seller(qint64 id = 501) {
        UserInfo u;
        u.id = id;
        u.name = QStringLiteral("陈老板");
        u.book_id = 77;
        return u;
    }
    // The columns route, argument, write and list, for the forms named in rows by formRow().
    static void formColumns() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("list");
    }
    // A row for "new prepayment", "new loan", "draw" or "loan repayment" (buyer 31, 500 open).
    static QTestData &formRow(const char *form, const char *name = nullptr) {
        const QString add = QStringLiteral("/add_prepay_or_borrow_page");
        const QString draw = QStringLiteral("/borrow_or_prepay_repay_page");
        QTestData &row = QTest::newRow(name ? name : form);
        const QString f = QString::fromUtf8(form);
        if (f == QLatin1String("new prepayment"))
            return row << add << QVariant(1) << "add_prepay" << "prepay_list";
        if (f == QLatin1String("new loan"))
            return row << add << QVariant(2) << "add_borrow" << "borrow_list";
        if (f == QLatin1String("draw"))
            return row << draw << QVariant(drawArgs(2, 31, "500")) << "prepay_draw" << "prepay_draw_list";
        return row << draw << QVariant(drawArgs(1, 31, "500")) << "borrow_repay" << "borrow_repay_list";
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
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller());
        // Each form reads its kind's list for the buyer and day; none has records unless a test says so.
        for (const char *list : {"prepay_list", "borrow_list", "prepay_draw_list", "borrow_repay_list"})
            env.api->on(QString::fromLatin1(list), FakeApi::ok(openList({}, "0", "0")));
        m_results.clear();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), QSize(759, 900));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        giveBuyers();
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
        QTRY_VERIFY(page->submitButton()->isEnabled());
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
        QTRY_VERIFY(page->submitButton()->isEnabled());
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(env.api->requestsTo("add_prepay").size(), 1);
        QTRY_VERIFY(!page->isSending());
        QCOMPARE(env.api->requestsTo("add_prepay").last().json().value("date").toInt(), localTime(2026, 3, 4).toSecsSinceEpoch());
        QCOMPARE(env.toast.shown, QStringList{"余额异常"});
        QVERIFY(page);
        QVERIFY(!env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(page->submitButton()->isEnabled());
        QVERIFY(m_results.isEmpty());
    }

    // The server stores the write (or not) and no answer of it comes back: the connection closed,
    // or a gateway answers with its own page. The form stays as typed and reads the list of its
    // kind for the buyer and day: the write's own record there is "saved" at once, as a success;
    // "not saved" waits for a read begun 30 s after the failure (a slow server may still store
    // it), and meanwhile the form says it is checking and a submit asks, naming the risk.
    void lostReplySettlesByItsOwnRecord_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("storedLate");
        QTest::addColumn<QString>("toldFirst");
        QTest::addColumn<QString>("toldLater");
        const QString add = QStringLiteral("/add_prepay_or_borrow_page");
        const QString draw = QStringLiteral("/borrow_or_prepay_repay_page");
        const QString saved = MoneyWriteFlow::kSavedText;
        const QString maybe = MoneyWriteFlow::kMaybeSavedText;
        const QString notSaved = MoneyWriteFlow::kNotSavedText;
        QTest::newRow("new prepayment, stored, connection closed")
            << add << QVariant(1) << "add_prepay" << "prepay_list" << "hangUp" << false << saved << QString();
        QTest::newRow("new prepayment, stored, a gateway's 502 page")
            << add << QVariant(1) << "add_prepay" << "prepay_list" << "502" << false << saved << QString();
        // Records are matched by the buyer's id: the list gives the name he has now.
        QTest::newRow("new prepayment, stored, the buyer renamed since")
            << add << QVariant(1) << "add_prepay" << "prepay_list" << "hangUpRenamed" << false << saved << QString();
        QTest::newRow("new loan, stored, a gateway's 502 page")
            << add << QVariant(2) << "add_borrow" << "borrow_list" << "502" << false << saved << QString();
        QTest::newRow("draw, stored, a gateway's 502 page")
            << draw << QVariant(drawArgs(2, 31, "500")) << "prepay_draw" << "prepay_draw_list" << "502" << false << saved
            << QString();
        QTest::newRow("loan repayment, stored, connection closed")
            << draw << QVariant(drawArgs(1, 31, "500")) << "borrow_repay" << "borrow_repay_list" << "hangUp" << false
            << saved << QString();
        QTest::newRow("new prepayment, stored 22 s later") << add << QVariant(1) << "add_prepay" << "prepay_list" << "lost"
                                                           << true << maybe << saved;
        QTest::newRow("loan repayment, stored 22 s later")
            << draw << QVariant(drawArgs(1, 31, "500")) << "borrow_repay" << "borrow_repay_list" << "lost" << true << maybe
            << saved;
        QTest::newRow("new loan, never stored") << add << QVariant(2) << "add_borrow" << "borrow_list" << "lost" << false
                                                << maybe << notSaved;
        // Another operator's record of that amount may be the write's own: it keeps asking.
        QTest::newRow("draw, never stored, another operator drew as much")
            << draw << QVariant(drawArgs(2, 31, "500")) << "prepay_draw" << "prepay_draw_list" << "lostBesideOther"
            << false << maybe << maybe;
    }
    void lostReplySettlesByItsOwnRecord() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        QFETCH(QString, fault);
        QFETCH(bool, storedLate);
        QFETCH(QString, toldFirst);
        QFETCH(QString, toldLater);
        ManualTime time;
        const bool add = route.startsWith(QStringLiteral("/add"));
        const qint64 sentDate = localTime(2026, 3, 5, 9, 7, 3).toSecsSinceEpoch();
        answerSideReads();
        Ledger ledger;
        ledger.add(openRecord(1, "100", localTime(2026, 3, 5, 8, 0).toSecsSinceEpoch(), QStringLiteral("旧账")));
        ledger.serve(*env.api, list, write);
        ledger.failNext({fault});
        const Form form = openForm(route, argument);
        QCOMPARE(int(env.api->requestsTo(list).size()), 1);  // the snapshot, read as the form got its buyer
        submit(form, QStringLiteral("66.66"), add);
        // Each verdict names the write it is about.
        const QString named = QStringLiteral(" ¥66.66（3月5日）");
        QTRY_VERIFY(!env.toast.shown.isEmpty());
        QCOMPARE(env.toast.starting(toldFirst).size(), 1);
        QVERIFY2(env.toast.shown.size() == 1 && env.toast.shown.first().endsWith(named), qPrintable(env.toast.shown.join('|')));
        QCOMPARE(ledger.sends(), 1);
        // The list of the write's kind, that buyer and day, used-up records too.
        const FakeApiRequest reread = env.api->requestsTo(list).last();
        QCOMPARE(reread.queryValue("buyer_id"), QStringLiteral("31"));
        QCOMPARE(reread.queryValue("start_date"), QString::number(localTime(2026, 3, 5).toSecsSinceEpoch()));
        QCOMPARE(reread.queryValue("end_date"), QString::number(localTime(2026, 3, 6).toSecsSinceEpoch() - 1));
        QVERIFY(!reread.hasQuery("is_remain"));
        if (toldFirst == MoneyWriteFlow::kSavedText) {
            QTRY_VERIFY(!form.page);
            QVERIFY(flagsRaised());
            QCOMPARE(m_results, QList<QVariant>{add ? QVariant(true)
                                                    : QVariant(write == QLatin1String("prepay_draw")
                                                                   ? QStringLiteral("refresh_prepay")
                                                                   : QStringLiteral("refresh_borrow"))});
            QVERIFY(!hasOpenWrites());
            return;
        }
        QVERIFY(form.page);
        QTRY_VERIFY(form.submit()->isEnabled());
        const QStringList warning = form.notice()->text().split(QLatin1Char('\n'));
        QCOMPARE(warning.size(), 3);
        QCOMPARE(warning.first(), MoneyWriteFlow::kMaybeSavedText);
        QVERIFY2(warning[1].endsWith(named), qPrintable(warning[1]));
        QCOMPARE(warning.last(), MoneyWriteFlow::kCheckingText);
        QCOMPARE(form.amount->text(), QStringLiteral("66.66"));
        // A submit asks, naming the risk; taken back, nothing goes out.
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(form.dialog());
        QVERIFY2(confirmText(form.dialog()).startsWith(kRisk), qPrintable(confirmText(form.dialog())));
        QVERIFY2(confirmText(form.dialog()).contains(QStringLiteral("上次提交：") + warning[1]), qPrintable(confirmText(form.dialog())));
        QTest::keyClick(form.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!form.dialog());
        settleReplies();
        // The slow server stores it after the program stopped waiting.
        if (storedLate)
            ledger.add(openRecord(200, "66.66", sentDate));
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_COMPARE(env.toast.starting(toldLater).size(), 1);
        QVERIFY2(env.toast.shown.size() == 1 && env.toast.shown.first().endsWith(named), qPrintable(env.toast.shown.join('|')));
        if (toldLater == MoneyWriteFlow::kSavedText) {
            QTRY_VERIFY(!form.page);
            QVERIFY(flagsRaised());
            return;
        }
        if (toldLater == MoneyWriteFlow::kMaybeSavedText) {
            QVERIFY(!form.notice()->text().isEmpty());
            QTest::keyClick(form.amount, Qt::Key_Return);
            VERIFY_SEEN(asks(form, ledger, 1), "Enter asked nothing");
            QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
            QTest::keyClick(form.dialog(), Qt::Key_Escape);
            QTRY_VERIFY(!form.dialog());
            QVERIFY(hasOpenWrites());
            return;
        }
        QTRY_VERIFY(form.notice()->text().isEmpty());
        const int before = ledger.sends();
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (add) {
            QVERIFY(!form.dialog());
        } else {
            QVERIFY(form.dialog());
            QVERIFY(!confirmText(form.dialog()).startsWith(kRisk));
            QTest::keyClick(form.dialog(), Qt::Key_Return);
        }
        QTRY_VERIFY(!form.page);
        QCOMPARE(ledger.sends(), before + 1);
    }

    // A submit waits for the form's opening read: a write sent while it runs could be taken for
    // the lost one it is meant to settle.
    void submitWaitsForTheOpeningRead_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("kind");
        QTest::newRow("new prepayment") << "/add_prepay_or_borrow_page" << QVariant(1) << "prepay_list"
                                        << int(MoneyWriteKind::prepayment);
        QTest::newRow("draw") << "/borrow_or_prepay_repay_page" << QVariant(drawArgs(2, 31, "500")) << "prepay_draw_list"
                              << int(MoneyWriteKind::draw);
    }
    void submitWaitsForTheOpeningRead() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, list);
        QFETCH(int, kind);
        markUnknown(MoneyWriteKind(kind), "66.66");
        env.api->on(list, FakeApi::ok(openList({}, "0", "0")));
        env.api->hold(list);
        const bool add = route.startsWith(QStringLiteral("/add"));
        QPointer<QWidget> page;
        QLineEdit *amount = nullptr;
        std::function<bool()> asking;
        if (add) {
            QPointer<AddPrepayOrBorrowPage> form = open<AddPrepayOrBorrowPage>(route, argument);
            pickBuyer(form, false);
            page = form.data();
            amount = form->amountField();
            asking = [form] { return form && form->confirmDialog(); };
        } else {
            QPointer<BorrowOrPrepayRepayPage> form = open<BorrowOrPrepayRepayPage>(route, argument);
            page = form.data();
            amount = form->amountField();
            asking = [form] { return form && form->confirmDialog(); };
        }
        QVERIFY(env.api->waitForHeld(list));
        retype(amount, QStringLiteral("66.66"));
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(!asking());
        // The press waits for the read; once it has answered, the submit goes on and asks.
        env.api->release(list);
        QTRY_VERIFY(asking());
    }

    // A refusal answers only its own write: the one whose answer was lost before stays open,
    // as it does through a forced sign-out and a sign-in again; another account never sees it.
    void markOutlivesRefusalAndSignOut_data() {
        formColumns();
        formRow("new prepayment");
        formRow("new loan");
        formRow("draw");
        formRow("loan repayment");
    }
    void markOutlivesRefusalAndSignOut() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("lost"), QStringLiteral("refused")});
        Form form = openForm(route, argument);
        submitAndLose(form, QStringLiteral("66.66"), add);
        // Asked, confirmed, refused: the message, and the lost one still asks.
        env.toast.shown.clear();
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(env.toast.shown.contains(QStringLiteral("余额异常")));
        QTRY_VERIFY(form.submit()->isEnabled());
        QCOMPARE(ledger.sends(), 2);
        QVERIFY(!form.notice()->text().isEmpty());
        QTest::keyClick(form.amount, Qt::Key_Return);
        VERIFY_SEEN(asks(form, ledger, 2), "Enter asked nothing");
        QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
        QTest::keyClick(form.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!form.dialog());
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);

        // A third write held when the session is forced to end: its outcome is kept as well.
        env.api->hold(write);
        ledger.failNext({QStringLiteral("lost")});
        form = openForm(route, argument);
        retype(form.amount, QStringLiteral("12"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QVERIFY(env.api->waitForHeld(write));
        SessionDataReset::clear(*env.container);
        env.api->release(write);
        settleReplies();
        giveBuyers();
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);
        QCOMPARE(int(env.container->read(MoneyWriteOutcomes::journal).size()), 2);

        // Another account: not its writes. The same account signed in again: they ask.
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller(502));
        giveBuyers();
        form = openForm(route, argument);
        QVERIFY(form.notice()->text().isEmpty());
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller(501));
        giveBuyers();
        form = openForm(route, argument);
        QVERIFY(!form.notice()->text().isEmpty());
        retype(form.amount, QStringLiteral("12"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(form.dialog());
        QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
        QCOMPARE(ledger.sends(), 3);
    }

    // A lost write found stored beside its resend: both records named, so one can be deleted.
    void earlierWriteStoredBesideItsResend_data() {
        formColumns();
        QTest::addColumn<QString>("listName");
        formRow("new prepayment") << "预存款列表";
        formRow("draw") << "取预存款记录";
    }
    void earlierWriteStoredBesideItsResend() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        QFETCH(QString, listName);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("hangUp")});
        Form form = openForm(route, argument);
        ledger.setListDown(true);
        submitAndLose(form, QStringLiteral("66.66"), add);
        // Sent again, asked first; stored and answered.
        QTest::keyClick(form.amount, Qt::Key_Return);
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(!form.page);
        QCOMPARE(ledger.sends(), 2);
        QVERIFY(hasOpenWrites());
        // The list readable again: the form finds both.
        ledger.setListDown(false);
        form = openForm(route, argument);
        BaseDialog *notice = nullptr;
        QTRY_VERIFY2((notice = m_window->findChild<BaseDialog *>(QStringLiteral("noticeDialog"))),
                     qPrintable(env.toast.shown.join(QLatin1Char('|'))));
        const QString all = textsOf(notice);
        QVERIFY2(all.contains(QStringLiteral("记录重复")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("（记录 ID 100）")) && all.contains(QStringLiteral("（记录 ID 101）")), qPrintable(all));
        QVERIFY2(all.contains(listName), qPrintable(all));
        QVERIFY(!hasOpenWrites());
        QVERIFY(form.notice()->text().isEmpty());
    }


    // A write stored and its answer lost; the form opened again (as after a restart) cannot read
    // the list at first. A submit typed before a read finds the write stored asks first, naming
    // the stored record beside the amount about to go out: the one pressed while the read runs,
    // and the one typed before and pressed after. Taken back, nothing goes out.
    void storedWriteNamedBeforeAnotherGoesOut_data() {
        formColumns();
        QTest::addColumn<bool>("pressedWhileReading");
        QTest::addColumn<QString>("named");
        formRow("new prepayment", "new prepayment, pressed while the read runs")
            << true << "上次提交的预存款 ¥44.4（3月5日）已保存。\n确定再新增预存款 ¥44.4 吗？";
        formRow("new loan", "new loan, typed before the read told")
            << false << "上次提交的借款 ¥44.4（3月5日）已保存。\n确定再新增借款 ¥44.4 吗？";
        formRow("draw", "draw, pressed while the read runs")
            << true << "上次提交的取预存款 ¥44.4（3月5日）已保存。\n确认再取款 ¥44.4 吗？";
        formRow("loan repayment", "loan repayment, typed before the read told")
            << false << "上次提交的还借款 ¥44.4（3月5日）已保存。\n确认再还款 ¥44.4 吗？";
    }
    void storedWriteNamedBeforeAnotherGoesOut() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        QFETCH(bool, pressedWhileReading);
        QFETCH(QString, named);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("hangUp")});
        Form form = openForm(route, argument);
        ledger.setListDown(true);
        submitAndLose(form, QStringLiteral("44.4"), add);
        leaveWithTheWriteLost(form, ledger);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ledger.sends(), 1);

        // Opened again: its first read fails, the next one reads.
        ledger.setListDown(false);
        ledger.failListReads(1);
        if (pressedWhileReading) {
            form = openForm(route, argument);
            QVERIFY(!form.notice()->text().isEmpty());
            retype(form.amount, QStringLiteral("44.4"));
            env.toast.shown.clear();
            QTest::keyClick(form.amount, Qt::Key_Return);
        } else {
            env.api->hold(list);
            form = openForm(route, argument, false);
            QVERIFY(env.api->waitForHeld(list));
            retype(form.amount, QStringLiteral("44.4"));
            env.api->release(list);
            QTRY_VERIFY(!form.reading());
            // The failed read is read once more by the press; it finds the write.
            env.toast.shown.clear();
            QTest::keyClick(form.amount, Qt::Key_Return);
        }
        VERIFY_SEEN(asks(form, ledger, 1), QStringLiteral("%1 went out unasked").arg(write));
        QTRY_VERIFY(form.notice()->text().isEmpty());
        QCOMPARE(confirmText(form.dialog()), named);
        QCOMPARE(ledger.sends(), 1);
        QTest::keyClick(form.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!form.dialog());
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        QVERIFY(!hasOpenWrites());
    }

    // Two alike writes lost, the second confirmed after a question; the service stored one. The
    // form's own write is settled with it and the form goes on as after a success, saying how
    // many were stored; the other stays open, named by the warning, until a read 30 s on tells.
    void alikeWritesOneStoredSettleTheFormsOwn_data() {
        formColumns();
        formRow("new prepayment");
        formRow("new loan");
        formRow("draw");
        formRow("loan repayment");
    }
    void alikeWritesOneStoredSettleTheFormsOwn() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        ManualTime time;
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("lost"), QStringLiteral("hangUp")});
        Form form = openForm(route, argument);
        submitAndLose(form, QStringLiteral("500"), add);
        m_clock->advanceSecs(5);
        time.advance(5000);
        env.toast.shown.clear();
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(!form.page);
        QCOMPARE(ledger.sends(), 2);
        const QStringList told = env.toast.starting(MoneyWriteFlow::kSavedText);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral(" ¥500（3月5日）；2 次提交中 1 次已保存")), qPrintable(told.first()));
        QVERIFY(flagsRaised());

        // The other one: named while it is open, "not saved" from a read 30 s after its failure,
        // the record beside it being the resend's.
        form = openForm(route, argument);
        QVERIFY2(form.notice()->text().contains(QStringLiteral(" ¥500（3月5日）")), qPrintable(form.notice()->text()));
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_COMPARE(env.toast.starting(QStringLiteral("上次提交未保存，再次提交的记录已保存：")).size(), 1);
        QTRY_VERIFY(form.notice()->text().isEmpty());
        QVERIFY(!hasOpenWrites());
        QCOMPARE(ledger.sends(), 2);
    }

    // A press or a 确定 waiting on a read goes nowhere once that read finds the form's own write
    // stored: the form closes as after a success, its question with it, and no second write goes.
    void waitingSubmitEndsWithItsOwnWriteFound_data() {
        formColumns();
        QTest::addColumn<bool>("askFirst");  // the question was up before the read began
        formRow("new prepayment", "new prepayment, Enter again while the due read runs") << false;
        formRow("new prepayment", "new prepayment, 确定 while the due read runs") << true;
        formRow("new loan", "new loan, 确定 while the due read runs") << true;
        formRow("draw", "draw, 确定 while the due read runs") << true;
        formRow("loan repayment", "loan repayment, 确定 while the due read runs") << true;
    }
    void waitingSubmitEndsWithItsOwnWriteFound() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        QFETCH(bool, askFirst);
        ManualTime time;
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        // Stored, its reply lost; the read right after cannot read the list.
        ledger.failNext({QStringLiteral("hangUp")});
        const Form form = openForm(route, argument);
        ledger.failListReads(1);
        submitAndLose(form, QStringLiteral("26.6"), add);
        QPointer<BaseDialog> question;
        if (askFirst || !add) {
            m_clock->advanceSecs(25);
            time.advance(25000);
            QTest::keyClick(form.amount, Qt::Key_Return);
            question = form.dialog();
            QVERIFY(question);
            QVERIFY2(confirmText(question).startsWith(kRisk), qPrintable(confirmText(question)));
        }
        // The read due 30 s after the failure begins, on a slow line.
        env.api->hold(list);
        m_clock->advanceSecs(askFirst || !add ? 5 : 30);
        time.advance(askFirst || !add ? 5000 : 30000);
        QVERIFY(env.api->waitForHeld(list));
        if (question) {
            QTest::keyClick(question, Qt::Key_Return);
            QVERIFY(!question->confirmButton()->isEnabled());
        } else {
            QTest::keyClick(form.amount, Qt::Key_Return);
            QTRY_VERIFY(!form.submit()->isEnabled());
        }
        env.toast.shown.clear();
        env.api->release(list);
        QTRY_VERIFY(!form.page);
        QTRY_VERIFY(!question);
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(env.toast.starting(MoneyWriteFlow::kSavedText).size(), 1);
        QVERIFY2(env.toast.shown.first().endsWith(QStringLiteral(" ¥26.6（3月5日）")), qPrintable(env.toast.shown.join('|')));
        QVERIFY(!hasOpenWrites());
    }

    // 确定 while a read runs, then the question taken back: when the read ends while the question
    // is still on its way out, nothing goes out.
    void questionTakenBackSendsNothing_data() {
        formColumns();
        formRow("new prepayment");
        formRow("draw");
    }
    void questionTakenBackSendsNothing() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        ManualTime time;
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("lost")});
        const Form form = openForm(route, argument);
        submitAndLose(form, QStringLiteral("66.66"), add);
        QTest::keyClick(form.amount, Qt::Key_Return);
        QPointer<BaseDialog> question = form.dialog();
        QVERIFY(question);
        // The check 30 s after the failure begins its read while the question is up; 确定 waits for it.
        env.api->hold(list);
        m_clock->advanceSecs(30);
        time.advance(30000);
        QVERIFY(env.api->waitForHeld(list));
        QTest::keyClick(question, Qt::Key_Return);
        QVERIFY(question);
        // Taken back: its way out is held until the read has ended.
        std::function<void()> gone;
        OverlayLayer::containing(question)->setExitAnimation([&gone](std::function<void()> done) { gone = std::move(done); });
        QTest::keyClick(question, Qt::Key_Escape);
        QVERIFY(gone);
        env.api->release(list);
        QTRY_VERIFY(!form.reading());
        settleReplies();
        gone();
        QTRY_VERIFY(!question);
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
    }

    // Each open write of a form gets its own check: the first stays open (another operator's
    // record of its amount may be its own), the second is told 30 s after its own failure.
    void eachLostWriteGetsItsOwnCheck_data() {
        formColumns();
        formRow("new prepayment");
        formRow("draw");
    }
    void eachLostWriteGetsItsOwnCheck() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        ManualTime time;
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("lostBesideOther"), QStringLiteral("lost")});
        const Form form = openForm(route, argument);
        submitAndLose(form, QStringLiteral("66.66"), add);
        // 30 s on, the first is still open: a record of its amount may be its own.
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_VERIFY(!form.reading());
        settleReplies();
        QVERIFY(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty());
        // A second write, asked and confirmed, lost before it was stored.
        retype(form.amount, QStringLiteral("12"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_COMPARE(ledger.sends(), 2);
        QTRY_VERIFY(form.submit()->isEnabled());
        QTRY_VERIFY(!form.reading());
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_COMPARE(env.toast.starting(MoneyWriteFlow::kNotSavedText).size(), 1);
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kNotSavedText).first().endsWith(QStringLiteral(" ¥12（3月5日）")),
                 qPrintable(env.toast.shown.join('|')));
        // The first still warns, and is named.
        QVERIFY2(form.notice()->text().contains(QStringLiteral(" ¥66.66（3月5日）")), qPrintable(form.notice()->text()));
    }

    // A write stored and its answer lost; the program started again on its store. The form
    // opened, the buyer there before anything is typed: the read finds the record and a toast
    // may say so. A toast is no answer: the amount typed after it asks first, naming the stored
    // record, each time it is pressed; taken back, nothing goes out; confirmed, one write more.
    void storedWriteToldByAToastIsNamedWhenTyped_data() {
        formColumns();
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("named");
        formRow("new prepayment") << "43.30" << "预存款 ¥43.3";
        formRow("new loan") << "43.30" << "借款 ¥43.3";
        formRow("draw") << "12.5" << "取预存款 ¥12.5";
    }
    void storedWriteToldByAToastIsNamedWhenTyped() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        QFETCH(QString, amount);
        QFETCH(QString, named);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        ledger.failNext({QStringLiteral("502")});
        Form form = openForm(route, argument);
        ledger.setListDown(true);
        submitAndLose(form, amount, add);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(form.page, "the form closed after its reply was lost");
        leaveWithTheWriteLost(form, ledger);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ledger.sends(), 1);

        restart();
        ledger.setListDown(false);
        env.toast.shown.clear();
        form = openForm(route, argument);
        QVERIFY2(form.page, "the form did not open again");
        QVERIFY(form.amount->text().isEmpty());
        // A question, or a send: whichever comes.
        const auto answered = [&] { return !form.page || form.dialog() || ledger.sends() > 1; };
        retype(form.amount, amount);
        QTest::keyClick(form.amount, Qt::Key_Return);
        QTRY_VERIFY2(answered(), "Enter neither asked nor sent");
        QVERIFY2(ledger.sends() == 1, qPrintable(QStringLiteral("%1 went out unasked after the toast: ").arg(write) + toasts()));
        const QString asked = confirmText(form.dialog());
        QVERIFY2(asked.contains(QStringLiteral("上次提交的")) && asked.contains(named) && asked.contains(QStringLiteral("已保存")),
                 qPrintable(QStringLiteral("the question does not name the stored record: ") + asked));
        QTest::keyClick(form.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!form.dialog());
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        // Asked again: taking the question back answered nothing either.
        QVERIFY2(form.page, "the form closed as its question was taken back");
        QTest::keyClick(form.amount, Qt::Key_Return);
        QTRY_VERIFY2(answered(), "Enter neither asked nor sent");
        QVERIFY2(ledger.sends() == 1, qPrintable(QStringLiteral("%1 went out unasked the second time").arg(write)));
        const QString again = confirmText(form.dialog());
        QVERIFY2(again.contains(named) && again.contains(QStringLiteral("已保存")), qPrintable(again));
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(!form.page);
        settleReplies();
        QCOMPARE(ledger.sends(), 2);
    }

    // The wall clock stepped right after a lost reply: "not saved" waits 30 s on the run's own
    // clock. Set back an hour, a read 30 s on tells; set forward an hour, a read 1 s on does not.
    void wallClockStepsNeitherStallNorShortenTheWait_data() {
        QTest::addColumn<int>("wallStep");  // seconds
        QTest::addColumn<int>("later");     // seconds on both clocks after the step
        QTest::addColumn<bool>("notSaved");
        QTest::newRow("set back an hour, read 30 s on") << -3600 << 30 << true;
        QTest::newRow("set forward an hour, read 1 s on") << 3600 << 1 << false;
    }
    void wallClockStepsNeitherStallNorShortenTheWait() {
        QFETCH(int, wallStep);
        QFETCH(int, later);
        QFETCH(bool, notSaved);
        ManualTime time;
        // The run's own clock moves only as the test moves time; the wall clock is m_clock.
        ScopedSeam monotonic(&Clock::setMonotonicSource, std::function<qint64()>([&time] { return time.now(); }));
        const QString route = QStringLiteral("/add_prepay_or_borrow_page");
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, QStringLiteral("prepay_list"), QStringLiteral("add_prepay"));
        ledger.failNext({QStringLiteral("lost")});
        Form form = openForm(route, 1);
        submitAndLose(form, QStringLiteral("66.66"), true);
        if (QTest::currentTestFailed())
            return;
        m_clock->advanceSecs(wallStep);
        env.toast.shown.clear();
        m_clock->advanceSecs(later);
        time.advance(later * 1000);
        // The form opened again reads the day's records now.
        QVERIFY2(form.page, "the form closed after its reply was lost");
        QTest::keyClick(form.amount, Qt::Key_Escape);
        QTRY_VERIFY(!form.page);
        form = openForm(route, 1);
        QVERIFY2(form.page, "the form did not open again");
        settleReplies();
        const QStringList told = env.toast.starting(MoneyWriteFlow::kNotSavedText);
        const QString shown = saidBy(form);
        if (notSaved) {
            QVERIFY2(told.size() == 1 && told.first().endsWith(QStringLiteral(" ¥66.66（3月5日）")), qPrintable(shown));
            QVERIFY2(form.notice()->text().isEmpty(), qPrintable(shown));
        } else {
            QVERIFY2(told.isEmpty(), qPrintable(shown));
            QVERIFY2(form.notice()->text().startsWith(MoneyWriteFlow::kMaybeSavedText), qPrintable(shown));
        }
    }

    // The account signed in again (its holders reset) while the form's write is out and the form
    // stays open: the form still knows its write is out. Enter again sends nothing unasked: it
    // asks, naming that write, or waits for it. Stored and answered, the write ends the form as
    // its own answer would.
    void formOutlivingAResetKnowsItsWriteIsOut() {
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, QStringLiteral("prepay_list"), QStringLiteral("add_prepay"));
        // The form opens from the prepayment list: its holder has read the list.
        JsonValue listed{{"buyer_id", 31}};
        QVERIFY(waitTask(env.container->notifier(PrepayProvider::prepayListState).reqPrepayList(listed)));
        Form form = openForm(QStringLiteral("/add_prepay_or_borrow_page"), 1);
        env.api->hold(QStringLiteral("add_prepay"));
        retype(form.amount, QStringLiteral("43.30"));
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY(env.api->waitForHeld(QStringLiteral("add_prepay")));
        env.container->notifier(UserProviders::userInfo).loginSuccess(seller());
        giveBuyers();
        QVERIFY2(form.page, "the form closed with the reset");
        QTest::keyClick(form.amount, Qt::Key_Return);
        if (BaseDialog *question = form.dialog()) {
            const QString asked = confirmText(question);
            QVERIFY2(asked.contains(QStringLiteral("可能已保存")) && asked.contains(QStringLiteral("¥43.3")), qPrintable(asked));
        }
        env.api->release(QStringLiteral("add_prepay"));
        settleReplies();
        QVERIFY2(ledger.sends() == 1,
                 qPrintable(QStringLiteral("%1 add_prepay requests, no question confirmed").arg(ledger.sends())));
        QTRY_VERIFY2(!form.page, qPrintable(QStringLiteral("the form stays after its write was answered: ") + confirmText(form.dialog())));
    }

    // The form's write lost; its resend, confirmed, refused as busy (a delete of the same holder
    // runs): nothing went out, and the lost write is still the form's own. A read that finds it
    // stored ends the form as after a success.
    void busyRefusalKeepsTheFormsOwnWrite() {
        ManualTime time;
        Ledger ledger;
        const Form form = loseAPrepayment(ledger, QStringLiteral("502"));
        if (QTest::currentTestFailed())
            return;
        // The prepayment list deletes a record through the same holder, on a slow line.
        env.api->on(QStringLiteral("del_prepay"), FakeApi::ok());
        env.api->hold(QStringLiteral("del_prepay"));
        env.container->notifier(PrepayProvider::prepayListState).removePrepay(JsonValue{{"id", 1}}, {});
        QVERIFY(env.api->waitForHeld(QStringLiteral("del_prepay")));
        QVERIFY2(form.page, "the form closed after its reply was lost");
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY2(form.dialog(), "a resend beside a lost write asked nothing");
        QVERIFY(confirmText(form.dialog()).startsWith(kRisk));
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QCOMPARE(ledger.sends(), 1);
        env.api->release(QStringLiteral("del_prepay"));
        settleReplies();
        // The list reads again; the read due 30 s on finds the write stored.
        ledger.setListDown(false);
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        const auto told = [&] {
            return !form.page || confirmText(form.dialog()).contains(QStringLiteral("上次提交的"));
        };
        QTRY_VERIFY2(told(), qPrintable(saidBy(form)));
        QVERIFY2(!form.page, qPrintable(QStringLiteral("asked instead of leaving: ") + confirmText(form.dialog())));
        settleReplies();
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(env.toast.starting(MoneyWriteFlow::kSavedText).size(), 1);
    }

    // The same form opened again over one whose write was lost (never stored); its own write,
    // confirmed, is stored and its answer lost too. Its read after the loss is slow; Enter waits
    // for it. 30 s on the form below reads first and finds the upper form's write stored: the
    // upper form is done. It leaves, and nothing more of it goes out.
    void formWhoseWriteAnotherReadFindsIsDone() {
        ManualTime time;
        const QString route = QStringLiteral("/add_prepay_or_borrow_page");
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, QStringLiteral("prepay_list"), QStringLiteral("add_prepay"));
        ledger.failNext({QStringLiteral("lost"), QStringLiteral("hangUp")});
        const Form below = openForm(route, 1);
        submitAndLose(below, QStringLiteral("40"), true);
        if (QTest::currentTestFailed())
            return;
        const Form upper = openForm(route, 1);
        QVERIFY2(upper.page && upper.page != below.page, "the form did not open over the first");
        retype(upper.amount, QStringLiteral("20"));
        QTest::keyClick(upper.amount, Qt::Key_Return);
        VERIFY_SEEN(asks(upper, ledger, 1), "Enter beside the lost write asked nothing");
        QVERIFY2(confirmText(upper.dialog()).startsWith(kRisk), qPrintable(confirmText(upper.dialog())));
        const QString gate = QStringLiteral("upper form's read");
        const auto letItGo = qScopeGuard([&] { env.api->release(gate); });
        ledger.holdNextRead(gate);
        QTest::keyClick(upper.dialog(), Qt::Key_Return);
        QVERIFY(env.api->waitForHeld(gate));
        QCOMPARE(ledger.sends(), 2);
        QVERIFY2(upper.page, "the upper form left with its answer lost");
        QTRY_VERIFY(!upper.dialog());
        QTest::keyClick(upper.amount, Qt::Key_Return);
        env.toast.shown.clear();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_COMPARE(env.toast.starting(MoneyWriteFlow::kSavedText).size(), 1);
        QTRY_VERIFY2(!upper.page, qPrintable(QStringLiteral("the upper form stays, its own write found stored: ") + saidBy(upper)));
        env.api->release(gate);
        settleReplies();
        QCOMPARE(ledger.sends(), 2);
        QCOMPARE(env.toast.starting(MoneyWriteFlow::kSavedText), QStringList{QStringLiteral("记录已保存：预存款 ¥20（3月5日）")});
        QCOMPARE(env.toast.starting(MoneyWriteFlow::kNotSavedText),
                 QStringList{QStringLiteral("记录未保存，可重新提交：预存款 ¥40（3月5日）")});
        QVERIFY(below.page);
    }

    // A read in two pages of 40 while another device deletes a record of the first page: the
    // rows shift and the lost write's record, first on the second page, is skipped. That read
    // cannot be sure it saw every record and says nothing; the next one finds the write stored.
    void readThatMaySkipARecordSaysNothing() {
        ManualTime time;
        Ledger ledger;
        for (int i = 1; i <= 40; ++i)
            ledger.add(openRecord(i, QStringLiteral("10"), localTime(2026, 3, 5, 8, i).toSecsSinceEpoch()));
        const Form form = loseAPrepayment(ledger, QStringLiteral("502"));
        if (QTest::currentTestFailed())
            return;
        // Stored 41st; another operator's two records of other amounts follow it.
        ledger.add(openRecord(201, QStringLiteral("7"), localTime(2026, 3, 5, 9, 8).toSecsSinceEpoch(), {}, QStringLiteral("李四")));
        ledger.add(openRecord(202, QStringLiteral("8"), localTime(2026, 3, 5, 9, 9).toSecsSinceEpoch(), {}, QStringLiteral("李四")));
        ledger.afterPage([](int page, QList<JsonValue> &records) {
            if (page != 1)
                return false;
            records.removeAt(4);
            return true;
        });
        ledger.setListDown(false);
        env.toast.shown.clear();
        const qsizetype reads = env.api->requestsTo(QStringLiteral("prepay_list")).size();
        m_clock->advanceSecs(30);
        time.advance(30000);
        QTRY_VERIFY(!form.page || (env.api->requestsTo(QStringLiteral("prepay_list")).size() >= reads + 2 && !form.reading()));
        settleReplies();
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty(), qPrintable(toasts()));
        // Read again with nothing moving between the pages (now, or at the next check): stored.
        if (form.page) {
            m_clock->advanceSecs(30);
            time.advance(30000);
        }
        QTRY_VERIFY2(!form.page, qPrintable(saidBy(form)));
        settleReplies();
        QVERIFY2(env.toast.starting(MoneyWriteFlow::kSavedText).size() == 1, qPrintable(toasts()));
        QVERIFY(env.toast.starting(MoneyWriteFlow::kNotSavedText).isEmpty());
        QCOMPARE(ledger.sends(), 1);
    }

    // A refusal of a confirmed write (the service's own answer) is told once its question is
    // gone: no toast lies over the question, nor over it on its way out.
    void failureToastWaitsForTheQuestionToGo_data() {
        formColumns();
        formRow("draw");
        formRow("new prepayment", "new prepayment, resent after a lost reply");
    }
    void failureToastWaitsForTheQuestionToGo() {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, write);
        QFETCH(QString, list);
        const bool add = route.startsWith(QStringLiteral("/add"));
        answerSideReads();
        Ledger ledger;
        ledger.serve(*env.api, list, write);
        const Form form = openForm(route, argument);
        if (add) {
            ledger.failNext({QStringLiteral("lost"), QStringLiteral("refused")});
            submitAndLose(form, QStringLiteral("66.66"), true);
            if (QTest::currentTestFailed())
                return;
        } else {
            ledger.failNext({QStringLiteral("refused")});
            retype(form.amount, QStringLiteral("12.5"));
        }
        QVERIFY2(form.page, "the form closed after its reply was lost");
        ToastsOverAQuestion toastsSeen(env.toast);
        Toast::setPresenter(&toastsSeen);
        const auto restoreToasts = qScopeGuard([this] { Toast::setPresenter(&env.toast); });
        QTest::keyClick(form.amount, Qt::Key_Return);
        QPointer<BaseDialog> question = form.dialog();
        QVERIFY2(question, "Enter asked nothing");
        toastsSeen.question = question;
        // Its way out is held until the test lets it go.
        std::function<void()> gone;
        OverlayLayer::containing(question)->setExitAnimation([&gone](std::function<void()> done) { gone = std::move(done); });
        const auto letItGo = qScopeGuard([&gone] {
            if (gone)
                std::exchange(gone, {})();
        });
        QTest::keyClick(question, Qt::Key_Return);
        QTRY_VERIFY2(bool(gone), "the question never began to leave");
        settleReplies();
        QCOMPARE(ledger.sends(), add ? 2 : 1);
        QVERIFY2(toastsSeen.overQuestion.isEmpty(),
                 qPrintable(QStringLiteral("shown over the question: ") + toastsSeen.overQuestion.join(QLatin1Char('|'))));
        std::exchange(gone, {})();
        QTRY_VERIFY(!question);
        QTRY_COMPARE(env.toast.shown.count(QStringLiteral("余额异常")), 1);
    }

    // A lost write stays undecided (the list cannot be read); the same amount resent after the
    // question and answered: the form leaves. Once the lost one is due and the list reads, the
    // duplicate is told on the window, though nobody opens that buyer's form again.
    void duplicateToldWithoutReopeningTheForm() {
        ManualTime time;
        Ledger ledger;
        const Form form = loseAPrepayment(ledger, QStringLiteral("hangUp"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(form.page, "the form closed after its reply was lost");
        QTest::keyClick(form.amount, Qt::Key_Return);
        QVERIFY2(form.dialog(), "a resend beside a lost write asked nothing");
        QTest::keyClick(form.dialog(), Qt::Key_Return);
        QTRY_VERIFY(!form.page);
        QCOMPARE(ledger.sends(), 2);
        QVERIFY(hasOpenWrites());
        // The watch's first read, sent while the list is down, is answered first: else its
        // failure could come after the clock moved and put its next read past it.
        QTRY_VERIFY(watchFollowsAtRest());
        ledger.setListDown(false);
        m_clock->advanceSecs(30);
        time.advance(30000);
        BaseDialog *notice = nullptr;
        QTRY_VERIFY2((notice = noticeTitled(QStringLiteral("记录重复"))) != nullptr, "no 记录重复 notice");
        const QString all = textsOf(notice);
        QVERIFY2(all.contains(QStringLiteral("（记录 ID 100）")) && all.contains(QStringLiteral("（记录 ID 101）")), qPrintable(all));
        QVERIFY(!hasOpenWrites());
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
        // Pressed before the form's first read of the list has answered, it asks once that read ends.
        QTRY_VERIFY(page->confirmDialog());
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

    // The open total read again after a lost reply, while the question is up, is the limit 确定
    // checks: above it, the same refusal and nothing sent.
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
        answerSideReads();
        env.api->on(list, FakeApi::ok(openList({}, "1", "0")));
        env.api->on(path, FakeApi::hangUp());
        env.api->hold(list);
        QPointer<BorrowOrPrepayRepayPage> page =
            open<BorrowOrPrepayRepayPage>(QStringLiteral("/borrow_or_prepay_repay_page"), drawArgs(type, 31, "500"));
        QTRY_VERIFY(!page->isReading());
        retype(page->amountField(), QStringLiteral("100"));
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QTest::keyClick(page->confirmDialog(), Qt::Key_Return);
        QVERIFY(env.api->waitForHeld(list));
        QTRY_VERIFY(!page->isReading() && !page->confirmDialog());
        env.api->on(path, FakeApi::ok(JsonValue{{"id", 1}}));
        retype(page->amountField(), QStringLiteral("500"));
        QTest::keyClick(page->amountField(), Qt::Key_Return);
        QTRY_VERIFY(page->confirmDialog());
        QPointer<BaseDialog> dialog = page->confirmDialog();
        QVERIFY(confirmText(dialog).startsWith(kRisk));
        env.api->release(list);
        QTRY_COMPARE(page->availableText()->text(), QStringLiteral("¥ 0"));
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(!dialog);
        QCOMPARE(env.toast.shown.last(), toast);
        settleReplies();
        QCOMPARE(env.api->requestsTo(path).size(), 1);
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
        QTRY_VERIFY(page->confirmDialog());
        QPointer<BaseDialog> dialog = page->confirmDialog();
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
        // The press may wait on the form's opening read.
        QTRY_VERIFY(page->confirmDialog());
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
        QTRY_VERIFY(page->confirmDialog());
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
