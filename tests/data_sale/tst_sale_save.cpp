/*
 * Checks saving and changing sales from the draft through to the request sent and the log written,
 * against a fake API. A test fills the draft, scripts a reply, starts the save and waits in the
 * event loop for its Outcome. It then compares the result code, the request's body and session
 * header, the log lines and what is left in the draft. Saves are coroutines wrapped by track,
 * while modifySaleData reports through callbacks. The two share one saving flag, so they exclude
 * each other. Scripting the reply must come before the call that sends.
 */
#include <QtTest/QTest>

#include <QUuid>

#include <memory>
#include <optional>

#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/debt_buyer_provider.h"
#include "data_repay/repay_test_bed.h"
#include "home/provider/home_provider.h"

namespace {

// The values show a running save until done is set. A save that ends well leaves code at 0, so
// check succeeded and not just the code.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    int code = 0;
    QString msg;
};

// Runs a save task to its end inside the test's event loop.
QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Outcome> out) {
    try {
        co_await std::move(task);
        out->succeeded = true;
    } catch (const MoException &e) {
        out->code = e.code();
        out->msg = e.msg();
    }
    out->done = true;
}

// A line with nothing received: due and debt equal the total. Callers that change one amount must
// adjust the others themselves if they need them to agree.
AddSaleItem line(const QString &goods, const QString &count, const QString &total) {
    AddSaleItem l;
    l.buyer_id = 17;
    l.goods_name = goods;
    l.count = count;
    l.total_amount = total;
    l.should_amount = total;
    l.debt = total;
    l.type = 3;
    return l;
}

// The length check matters because QUuid also parses the 38-character form in braces, which is not
// wanted in the header.
bool isV4(const QByteArray &session) {
    const QUuid id = QUuid::fromString(QString::fromLatin1(session));
    return session.size() == 36 && !id.isNull() && id.version() == QUuid::Random;
}

}  // namespace

class TestSaleSave : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<RepayTestBed> m_bed;

    // Looked up on each call, because an account reset replaces the draft and a kept reference
    // would miss that.
    AddSaleNotifier &draft() { return m_bed->container.notifier(AddSaleProvider::addSaleState); }

    // Returns without waiting. A QCoro task runs at once up to its first suspension, so a save
    // refused before sending is already done when this returns. The optional argument asks for the
    // draft to be cleared after a success.
    std::shared_ptr<Outcome> start(std::optional<ClearDraftOptions> after = std::nullopt) {
        auto out = std::make_shared<Outcome>();
        auto saving = draft().saveSale(after);
        (void)track(std::move(saving), out);
        return out;
    }
    std::shared_ptr<Outcome> save(std::optional<ClearDraftOptions> after = std::nullopt) {
        auto out = start(after);
        // QVERIFY cannot be used in a function that returns a value, so a timeout just warns. The
        // caller's own check then fails, since the outcome still has succeeded false and code 0.
        if (!QTest::qWaitFor([&] { return out->done; }, 5000))
            qWarning("save did not end");
        return out;
    }
    QByteArray lastSession() { return m_bed->api.lastRequest().header("session"); }

    // Puts one line into a mode 0 draft. Without a note the field stays unset, so it is missing
    // from both log and request; a different note makes a different request, which retrySession
    // uses.
    void singleLine(const QString &note = QString()) {
        AddSaleItem l = line(QStringLiteral("白菜"), QStringLiteral("5"), QStringLiteral("50"));
        l.type = 1;
        if (!note.isEmpty())
            l.note = note;
        draft().setSaleType(0);
        draft().addSaleItem(l);
    }

private Q_SLOTS:
    // One store serves the whole run, while each test and data row gets a new bed with its own
    // container and fake API.
    void initTestCase() { m_store = std::make_unique<TestStore>(); }
    void init() { m_bed = std::make_unique<RepayTestBed>(); }
    void cleanup() { m_bed.reset(); }
    void cleanupTestCase() { m_store.reset(); }

    // A second save while one runs is refused at once with one log line; the first goes on.
    void secondSaveIsRefused() {
        singleLine();
        // The delay keeps the first save in flight while the second is tried. The second must be
        // done without the event loop running, with an empty message for the caller; the text 重复保存
        // goes to the log alone.
        m_bed->api.on("add_sale", FakeApi::ok().withDelay(150));
        auto first = start();
        auto second = start();
        QVERIFY(second->done);
        QCOMPARE(second->code, -9001);
        QCOMPARE(second->msg, QString());
        QVERIFY(draft().isSaving());
        QTRY_VERIFY(first->done);
        QVERIFY(first->succeeded);
        QVERIFY(!draft().isSaving());
        QCOMPARE(m_bed->api.requestsTo("add_sale").size(), 1);
        QCOMPARE(m_bed->newLogLines(), (QStringList{"a|s=0|st=0|bi=17|gn=白菜|c=5|ta=50|sa=50|db=50",
                                                    "a|st=0|s=2|cd=-9001|mg=重复保存", "a|st=0|s=1"}));
    }

    // Modes 0 and 1 save the single line, modes 2 and 3 the batch list. In the two rows with
    // several lines the bad one is last, so checking just the first line would not pass. The
    // rejected amounts are a nine-digit total, a lone point and 1.234 with its three decimals.
    void refusedBeforeSending_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<AddSaleItem>>("lines");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("msg");
        const QString storage = BookAmountRules::kStorageMessage;
        QTest::newRow("detailed, no line") << 0 << QList<AddSaleItem>() << "v|st=0|rs=销售数据不完整"
                                           << "销售数据不完整";
        QTest::newRow("batch, empty") << 2 << QList<AddSaleItem>() << "v|st=2|rs=销售数据不完整" << "销售数据不完整";
        QTest::newRow("batch, third total too long")
            << 2
            << QList<AddSaleItem>{line("a", "1", "10"), line("b", "1", "10"), line("c", "1", "123456789")}
            << "v|st=2|rs=" + storage << storage;
        AddSaleItem lonePoint = line("a", "1", "10");
        lonePoint.real_amount = QStringLiteral(".");
        QTest::newRow("quick, received a lone point") << 1 << QList<AddSaleItem>{lonePoint} << "v|st=1|rs=" + storage
                                                      << storage;
        AddSaleItem subtract = line("a", "1", "10");
        subtract.sub_amount_2 = QStringLiteral("1.234");
        QTest::newRow("buying list, subtract amount") << 3 << QList<AddSaleItem>{line("a", "1", "1"), subtract}
                                                      << "v|st=3|rs=" + storage << storage;
    }
    // Checks fail before anything is logged as an attempt or sent.
    void refusedBeforeSending() {
        QFETCH(int, mode);
        QFETCH(QList<AddSaleItem>, lines);
        QFETCH(QString, logLine);
        QFETCH(QString, msg);
        draft().setSaleType(mode);
        // The "detailed, no line" row takes the other branch with an empty list, which leaves the
        // single line unset.
        if (mode < 2 && !lines.isEmpty())
            draft().addSaleItem(lines.first());
        else
            draft().replaceBatchSaleData(lines);
        auto out = save();
        QCOMPARE(out->code, -1);
        QCOMPARE(out->msg, msg);
        QCOMPARE(m_bed->newLogLines(), QStringList{logLine});
        QCOMPARE(m_bed->api.requestCount(), 0);
        QVERIFY(!draft().isSaving());
    }

    // A count too large to compute with gives a total that cannot be stored, never 0.
    void overflowingTotalFailsTheSave() {
        // Set before the total is worked out, because calcTotalPrice depends on it. The two checks
        // on the total make sure that the save is refused for its size and not because the amount
        // is empty or 0.
        draft().setPriceByCount(true);
        AddSaleItem l = line("a", "99999999999999", QString());
        l.total_amount = BookAmountRules::formatBookMoney(std::nullopt, draft().calcTotalPrice("2", *l.count, ""));
        l.should_amount = AddSaleNotifier::calcShouldAmount(*l.total_amount, "", "", "", "").toString();
        QVERIFY(!l.total_amount->isEmpty());
        QVERIFY(*l.total_amount != u"0");
        draft().addSaleItem(l);
        auto out = save();
        QCOMPARE(out->code, -1);
        QCOMPARE(out->msg, BookAmountRules::kStorageMessage);
        QCOMPARE(m_bed->api.requestCount(), 0);
    }

    // One attempt line per sale line, then the result; the body is the lines' content text.
    void batchOfThree() {
        // The three lines differ on purpose. Counts of "0" and "" are both logged as c=0, and the
        // received amount and the date appear just where they were set. The note a|b is logged as
        // a\|b, because a bare | separates the parts of a log line.
        AddSaleItem first = line("白菜", "0", "10");
        first.weight = QStringLiteral("2.5");
        first.real_amount = QStringLiteral("4");
        first.note = QStringLiteral("a|b");
        AddSaleItem second = line("土豆", "3", "20");
        AddSaleItem third = line("萝卜", "", "30");
        third.sale_date = 1718000000;
        const QList<AddSaleItem> lines{first, second, third};
        draft().setSaleType(2);
        draft().replaceBatchSaleData(lines);
        m_bed->api.on("add_sale", FakeApi::ok());
        auto out = save();
        QVERIFY(out->succeeded);
        QCOMPARE(m_bed->newLogLines(),
                 (QStringList{"a|s=0|st=2|bi=17|gn=白菜|c=0|w=2.5|ta=10|sa=10|ra=4|db=10|n=a\\|b",
                              "a|s=0|st=2|bi=17|gn=土豆|c=3|ta=20|sa=20|db=20",
                              "a|s=0|st=2|bi=17|gn=萝卜|c=0|ta=30|sa=30|db=30|sd=1718000000", "a|st=2|s=1"}));
        const FakeApiRequest request = m_bed->api.lastRequest();
        QVERIFY(request.signatureOk);
        QCOMPARE(request.json(), (JsonValue{{"content", AddSaleItem::contentText(lines)}}));
        QVERIFY(isV4(request.header("session")));
        QCOMPARE(draft().saleSession(), QString());
        QCOMPARE(draft().state().saleData, lines);  // only the caller clears the draft
    }

    // The session is kept only for a byte-identical retry after a transport failure.
    void retrySession() {
        singleLine();
        m_bed->api.on("add_sale", FakeApi::error(1002, "网络连接失败，请检查网络"));
        QCOMPARE(save()->code, 1002);
        const QByteArray s1 = lastSession();
        QVERIFY(isV4(s1));
        // The same request after the same kind of failure must carry the same session, so that the
        // server can tell a retry from a second sale.
        QCOMPARE(save()->code, 1002);
        QCOMPARE(lastSession(), s1);

        // A changed note makes it another request, so it needs a new session although the last
        // save failed in transport.
        singleLine(QStringLiteral("edited"));
        QCOMPARE(save()->code, 1002);
        const QByteArray s2 = lastSession();
        QVERIFY(s2 != s1);

        m_bed->api.on("add_sale", FakeApi::error(100097, "登录过期"));
        // This save still goes out with the kept session, but now the server has answered, so the
        // session is dropped and the next save gets a new one, even with the same content.
        QCOMPARE(save()->code, 100097);
        QCOMPARE(lastSession(), s2);  // still the retry of the failed one
        QCOMPARE(draft().saleSession(), QString());
        QCOMPARE(save()->code, 100097);
        const QByteArray s3 = lastSession();
        QVERIFY(s3 != s2);

        m_bed->api.on("add_sale", FakeApi::ok());
        QVERIFY(save()->succeeded);
        // Two equal sales in a row are two sales: after a success nothing is kept to be reused.
        QVERIFY(save()->succeeded);
        QVERIFY(lastSession() != s3);
        const QByteArray s4 = lastSession();

        m_bed->api.on("add_sale", FakeApi::error(1002, "网络连接失败，请检查网络"));
        QCOMPARE(save()->code, 1002);
        QVERIFY(lastSession() != s4);
        const QByteArray s5 = lastSession();
        // Clearing the draft drops the kept session too, so an equal line entered later does not
        // count as a retry.
        draft().clearDraft({.keepGoodsSelection = true});
        singleLine(QStringLiteral("edited"));  // the same request again, after the draft was cleared
        QCOMPARE(save()->code, 1002);
        QVERIFY(lastSession() != s5);
    }

    // With an empty message the mg part is left out of the log line altogether.
    void failureLines_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("resultLine");
        QTest::newRow("server code with text") << 100097 << "登录过期" << "a|st=0|s=2|cd=100097|mg=登录过期";
        QTest::newRow("no text") << 100097 << "" << "a|st=0|s=2|cd=100097";
        QTest::newRow("transport") << 1003 << "服务器异常，请稍后重试" << "a|st=0|s=2|cd=1003|mg=服务器异常，请稍后重试";
    }
    void failureLines() {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, resultLine);
        singleLine();
        m_bed->api.on("add_sale", FakeApi::json(code, msg));
        auto out = save();
        QCOMPARE(out->code, code);
        QCOMPARE(out->msg, msg);
        QCOMPARE(m_bed->newLogLines().last(), resultLine);
    }

    // A cancelled transfer and an account reset in flight both settle the saving flag.
    void cancelAndResetInFlight() {
        singleLine();
        m_bed->api.on("add_sale", FakeApi::never());
        auto cancelled = start();
        QVERIFY(m_bed->api.waitForRequests(1));
        // Remembered to show that a cancelled transfer counts as a transport failure: the save
        // after it is a retry and must carry this session again.
        const QByteArray session = lastSession();
        RepayTestBed::abortTransfers();
        QTRY_VERIFY(cancelled->done);
        QCOMPARE(cancelled->code, 1007);
        QVERIFY(!draft().isSaving());
        QCOMPARE(m_bed->newLogLines().last(), QStringLiteral("a|st=0|s=2|cd=1007|mg=请求已取消"));

        m_bed->api.on("add_sale", FakeApi::ok().withDelay(200));
        auto old = start({ClearDraftOptions{}});
        QVERIFY(m_bed->api.waitForRequests(2));
        QCOMPARE(lastSession(), session);
        // Resets while the old save still waits for its reply, so a second save can then start on
        // the new draft with the first one unfinished.
        m_bed->resetAccount();
        QVERIFY(!draft().isSaving());
        QVERIFY(draft().state() == AddSaleState());  // the next read starts a fresh draft
        QCOMPARE(draft().saleSession(), QString());
        singleLine(QStringLiteral("new account"));
        // Started without clear options, unlike the old save. If the new draft's line vanished or
        // the home refresh flag rose, the old save must have done it.
        auto fresh = start();
        QVERIFY(m_bed->api.waitForRequests(3));
        QTRY_VERIFY(old->done && fresh->done);
        QVERIFY(old->succeeded && fresh->succeeded);
        // The old reply touched neither the new draft nor the new account's refresh flags.
        QVERIFY(draft().state().saleItem.has_value());
        QCOMPARE(m_bed->container.read(HomeProvider::shouldRefreshHomeProvider), false);
    }

    // The data part of a success runs in the notifier, whoever waits for the save.
    void successClearsAndRaisesFlags() {
        BuyerItem buyer;
        buyer.id = 17;
        draft().setBuyerItem(buyer);
        singleLine();
        m_bed->api.on("add_sale", FakeApi::ok());
        // Waits on the outcome alone and clears nothing itself, so the emptied line and the two
        // raised flags come from the notifier. The buyer survives because the options ask for it.
        auto out = start({ClearDraftOptions{.keepBuyerSelection = true}});
        QTRY_VERIFY(out->done);
        QVERIFY(out->succeeded);
        QVERIFY(!draft().state().saleItem);
        QCOMPARE(draft().state().selectBuyerItem->id, qint64(17));
        QCOMPARE(m_bed->container.read(HomeProvider::shouldRefreshHomeProvider), true);
        QCOMPARE(m_bed->container.read(DebtBuyerProvider::shouldRefreshSaleRepayProvider), true);
    }

    void carGoods() {
        draft().setSaleType(3);
        const QList<AddSaleItem> lines{line("白菜", "2", "40"), line("土豆", "1", "60")};
        draft().replaceBatchSaleData(lines);
        m_bed->api.on("add_car_goods", FakeApi::ok());
        auto out = std::make_shared<Outcome>();
        // The two maps are paired by number. Name 2 is trimmed to 运费 and its blank amount is sent
        // as "0", pair 5 goes through as given, and number 3 has a blank name and is left out.
        // Count, weight and amount due are sent as the caller passes them.
        auto saving = draft().saveCarGoods("2", "3", {{2, " "}, {5, "12"}}, {{2, " 运费 "}, {5, "装卸"}, {3, "  "}},
                                           1718000000, "n", "100", "20", ClearDraftOptions{.clearBatchData = true});
        (void)track(std::move(saving), out);
        QTRY_VERIFY(out->done);
        QVERIFY(out->succeeded);
        const FakeApiRequest request = m_bed->api.lastRequest();
        QCOMPARE(request.relativePath, QStringLiteral("add_car_goods"));
        JsonValue body{{"content", AddSaleItem::contentText(lines)},
                       {"count", "3"},
                       {"weight", "20"},
                       {"category", "2"},
                       {"date", 1718000000},
                       {"note", "n"},
                       {"should_pay", "100"},
                       {"cg_name_2", "运费"},
                       {"cg_amount_2", "0"},
                       {"cg_name_5", "装卸"},
                       {"cg_amount_5", "12"}};
        QCOMPARE(request.body, body.toJson());  // byte for byte: key order and the date as a number
        QVERIFY(isV4(request.header("session")));
        QVERIFY(request.signatureOk);
        QCOMPARE(m_bed->newLogLines(), (QStringList{"a|s=0|st=3|bi=17|gn=白菜|c=2|ta=40|sa=40|db=40",
                                                    "a|s=0|st=3|bi=17|gn=土豆|c=1|ta=60|sa=60|db=60", "a|st=3|s=1"}));
        QVERIFY(draft().state().saleData.isEmpty());
    }

    void carGoodsWithoutLines() {
        draft().setSaleType(3);
        auto out = std::make_shared<Outcome>();
        auto saving = draft().saveCarGoods("0", "0", {}, {}, 1718000000, "", "0", "0");
        (void)track(std::move(saving), out);
        // No event loop has run yet, so the refusal must come before the save first suspends. The
        // caller's message and the logged reason are different texts.
        QVERIFY(out->done);
        QCOMPARE(out->code, -1);
        QCOMPARE(out->msg, QStringLiteral("请先添加记账"));
        QCOMPARE(m_bed->newLogLines(), QStringList{"v|st=3|rs=扎账数据不完整"});
        QCOMPARE(m_bed->api.requestCount(), 0);
    }

    void modifyWhileSaving() {
        singleLine();
        m_bed->api.on("add_sale", FakeApi::ok().withDelay(150));
        auto saving = start();
        std::optional<std::pair<int, QString>> error;
        draft().modifySaleData(
            JsonValue{{"id", 5}, {"content", "[]"}}, [](const JsonValue &) { QFAIL("no success expected"); },
            [&](int code, const QString &msg) { error.emplace(code, msg); }, 4);
        // The error callback has already run inside modifySaleData, so there is nothing to wait
        // for. The refused change is logged as a result without an attempt line, with a slightly
        // different text from the one the caller gets.
        QVERIFY(error);
        QCOMPARE(error->first, -9001);
        QCOMPARE(error->second, QStringLiteral("请勿重复提交"));
        QTRY_VERIFY(saving->done);
        QCOMPARE(m_bed->api.requestsTo("modify_sale").size(), 0);
        QCOMPARE(m_bed->newLogLines().at(1), QStringLiteral("a|st=4|s=2|cd=-9001|mg=重复提交"));
    }

    // is_delete decides between a d and an m log line: "1" and true mean a delete, 0 does not. A
    // delete takes its details from the stored sale if one is given, an edit from the content
    // text. If neither can be read, the log shows just the id and the request is sent all the
    // same.
    void modify_data() {
        QTest::addColumn<JsonValue>("params");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withOriginal");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("delete, flag as text")
            << JsonValue{{"id", 55}, {"is_delete", "1"}} << 5 << true
            << QStringList{"d|s=0|st=5|id=55|bi=17|bn=张三|gn=白菜|c=2|w=0|ta=40|sa=40|ra=0|db=40|sd=1718000000",
                           "d|st=5|id=55|s=1"};
        QTest::newRow("delete without the stored sale") << JsonValue{{"id", 55}, {"is_delete", true}} << 4 << false
                                                        << QStringList{"d|s=0|st=4|id=55", "d|st=4|id=55|s=1"};
        QTest::newRow("edit") << JsonValue{{"id", 9}, {"content", "[{\"buyer_id\":17,\"goods_name\":\"土豆\",\"count\":\"3\"}]"}}
                              << 4 << false << QStringList{"m|s=0|st=4|id=9|bi=17|gn=土豆|c=3", "m|st=4|id=9|s=1"};
        QTest::newRow("edit, content not JSON") << JsonValue{{"id", 9}, {"content", "[{oops"}} << 4 << false
                                                << QStringList{"m|s=0|st=4|id=9", "m|st=4|id=9|s=1"};
        QTest::newRow("is_delete 0 is an edit") << JsonValue{{"id", 9}, {"is_delete", 0}} << 5 << false
                                                << QStringList{"m|s=0|st=5|id=9", "m|st=5|id=9|s=1"};
    }
    // The body goes as given, without a session; the log reads the edited line or the stored sale.
    void modify() {
        QFETCH(JsonValue, params);
        QFETCH(int, kind);
        QFETCH(bool, withOriginal);
        QFETCH(QStringList, lines);
        std::optional<SaleItem> original;
        if (withOriginal) {
            original = SaleItem::fromJson(JsonValue{{"id", 55},
                                                    {"buyer_id", 17},
                                                    {"buyer_name", "张三"},
                                                    {"goods_name", "白菜"},
                                                    {"count", "2"},
                                                    {"weight", "0"},
                                                    {"total_amount", "40"},
                                                    {"should_amount", "40"},
                                                    {"real_amount", "0"},
                                                    {"debt", "40"},
                                                    {"sale_date", 1718000000}});
        }
        // The reply has id 55 in every row, so id=9 in the edit rows' result lines comes from the
        // request and not from the reply.
        m_bed->api.on("modify_sale", FakeApi::ok(JsonValue{{"id", 55}}));
        std::optional<JsonValue> data;
        // QFAIL returns from the lambda only; it marks the test as failed but does not stop it.
        draft().modifySaleData(
            params, [&](const JsonValue &d) { data = d; }, [](int, const QString &) { QFAIL("no error expected"); },
            kind, original);
        // The flag must be up as soon as the call returns, before the reply, or a second tap could
        // send the change twice.
        QVERIFY(draft().isSaving());
        QTRY_VERIFY(data);
        QCOMPARE(data->value("id").toInt(), qint64(55));
        const FakeApiRequest request = m_bed->api.lastRequest();
        QCOMPARE(request.json(), params);
        QVERIFY(!request.hasHeader("session"));
        QCOMPARE(m_bed->newLogLines(), lines);
    }

    void modifyFailure() {
        m_bed->api.on("modify_sale", FakeApi::error(100097, "登录过期"));
        std::optional<std::pair<int, QString>> error;
        draft().modifySaleData(
            JsonValue{{"id", 3}, {"is_delete", 1}}, [](const JsonValue &) { QFAIL("no success expected"); },
            [&](int code, const QString &msg) { error.emplace(code, msg); }, 4);
        QTRY_VERIFY(error);
        QCOMPARE(error->first, 100097);
        QCOMPARE(m_bed->newLogLines(), (QStringList{"d|s=0|st=4|id=3", "d|st=4|id=3|s=2|cd=100097|mg=登录过期"}));
        // A failed change must release the flag as well, or later saves on this draft would be
        // refused.
        QVERIFY(!draft().isSaving());
    }
};

QTEST_GUILESS_MAIN(TestSaleSave)
#include "tst_sale_save.moc"
