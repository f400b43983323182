/*
 * Tests the buyer and goods lists from parsing a row, through A-Z grouping and search, to loads
 * and writes against a fake server. Replies are scripted in m_env, the notifiers are called as a
 * page would call them, and results are read from the container's providers or the notifier's
 * state. Where a test needs rows but no load, it puts them in through hooks. Tests of overlapping
 * calls rely on held replies or staggered delays to fix the order of the answers, so the waits
 * between steps are part of what they test.
 */
#include <QtTest/QTest>

#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <atomic>

#include "common/session_data_reset.h"
#include "data/az_index.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "master_test_env.h"
#include "net/error_handle.h"
#include "routers/route_navigator.h"
#include "widgets/overlay_host.h"
#include "support/rows.h"
#include "support/test_hooks.h"

namespace {

// Without a mobile argument the key is still sent, with an empty value, and the buyer reads back
// as having no number.
JsonValue buyerRow(qint64 id, const QString &name, const QString &initials, const JsonValue &mobile = JsonValue()) {
    return JsonValue{{"id", id}, {"name", name}, {"mobile", mobile}, {"initials", initials}};
}

// The marks and the price are text here, "0" or "1" for is_often, as the handlers in the favourite
// tests rely on when they answer with a changed mark.
JsonValue goodsRow(qint64 id, const QString &name, const QString &initials, const QString &unit = "件",
                   const QString &often = "0") {
    return JsonValue{{"id", id}, {"name", name}, {"unit", unit}, {"unit_price", "0"}, {"is_often", often},
                     {"initials", initials}};
}

// Wrapping the rows in an Array by name keeps them apart from the key and value form that the row
// helpers use, and makes an empty list an empty array, which the load test needs as a valid reply.
JsonValue list(std::initializer_list<JsonValue> rows) { return JsonValue(JsonValue::Array(rows)); }

template <class T>
QList<bool> sectionsOf(const QList<T> &rows) {
    QList<bool> out;
    for (const T &row : rows)
        out << row.sectionStart;
    return out;
}

}  // namespace

class TestMasterLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    // The tag comes from the first character after leading blanks are removed. A letter from A to
    // Z in either case gives its capital; whatever else comes first, even a full-width letter,
    // goes under #.
    void indexTag_data() {
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("tag");
        QTest::newRow("leading blank, lower case") << " ab" << "A";
        QTest::newRow("last letter") << "z" << "Z";
        QTest::newRow("digit") << "3q" << "#";
        QTest::newRow("chinese") << "李" << "#";
        QTest::newRow("dash") << "-x" << "#";
        QTest::newRow("empty") << "" << "#";
        QTest::newRow("blank") << "   " << "#";
        QTest::newRow("full-width letter") << "ｚ" << "#";
    }
    void indexTag() {
        QFETCH(QString, initials);
        QFETCH(QString, tag);
        QCOMPARE(AzIndex::tagFor(initials), tag);
    }

    // Tags B, #, A, B sort as A, B, B, # with sections on the first of each run; rows of one tag
    // keep the server's order.
    void sortedListGroupsStably() {
        BuyerItem b1{.id = 1, .initials = "bx"};
        BuyerItem other{.id = 2, .initials = "3"};
        BuyerItem a{.id = 3, .initials = "a"};
        BuyerItem b2{.id = 4, .initials = "by"};
        // The # group comes last, although the character itself sorts before A. A section starts
        // where the tag differs from the row before: A starts one, the first B starts one, the
        // second B does not, # starts one.
        const QList<BuyerItem> sorted = BuyerStateNotifier::buildSortedList({b1, other, a, b2});
        QCOMPARE(idsOf(sorted), (QList<qint64>{3, 1, 4, 2}));
        QCOMPARE(sectionsOf(sorted), (QList<bool>{true, true, false, true}));
        QCOMPARE(sorted.last().indexTag(), QStringLiteral("#"));

        // Many rows of one tag: the order inside the group is the server's.
        QList<GoodsItem> goods;
        // Even ids get c and odd ids get m, so the result is 0, 2, ... 48 followed by 1, 3, ...
        // 49. A short list can keep its order by luck under an unstable sort; with 25 rows in each
        // group that is far less likely.
        for (int i = 0; i < 50; ++i)
            goods << GoodsItem{.id = i, .initials = i % 2 ? "m" : "c"};
        const QList<GoodsItem> sortedGoods = GoodsStateNotifier::buildSortedList(goods);
        QList<qint64> expected;
        for (int i = 0; i < 50; i += 2)
            expected << i;
        for (int i = 1; i < 50; i += 2)
            expected << i;
        QCOMPARE(idsOf(sortedGoods), expected);
    }

    // The id must be a number and is cut to a whole one, so 5.9 gives 5. The name and initials
    // must be text. The mobile may be missing or null, but a number in its place is refused.
    void buyerRowIsStrict_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("hasMobile");
        QTest::newRow("full") << QByteArray("{\"id\":5,\"name\":\"王\",\"mobile\":\"139\",\"initials\":\"w\"}") << true
                              << qint64(5) << true;
        QTest::newRow("fractional id, null mobile")
            << QByteArray("{\"id\":5.9,\"name\":\"王\",\"mobile\":null,\"initials\":\"w\"}") << true << qint64(5) << false;
        QTest::newRow("no mobile") << QByteArray("{\"id\":5,\"name\":\"王\",\"initials\":\"w\"}") << true << qint64(5)
                                   << false;
        QTest::newRow("id as text") << QByteArray("{\"id\":\"5\",\"name\":\"王\",\"initials\":\"w\"}") << false
                                    << qint64(0) << false;
        QTest::newRow("name as number") << QByteArray("{\"id\":5,\"name\":7,\"initials\":\"w\"}") << false << qint64(0)
                                        << false;
        QTest::newRow("mobile as number") << QByteArray("{\"id\":5,\"name\":\"王\",\"mobile\":139,\"initials\":\"w\"}")
                                          << false << qint64(0) << false;
        QTest::newRow("no initials") << QByteArray("{\"id\":5,\"name\":\"王\"}") << false << qint64(0) << false;
    }
    void buyerRowIsStrict() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(qint64, id);
        QFETCH(bool, hasMobile);
        const JsonValue value = JsonValue::parse(json);
        // Unreadable rows stop here, so the id and hasMobile columns of those data rows are
        // fillers and are not checked.
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(FormatError, BuyerItem::fromJson(value));
            return;
        }
        const BuyerItem item = BuyerItem::fromJson(value);
        QCOMPARE(item.id, id);
        QCOMPARE(item.mobile.has_value(), hasMobile);
        // Parsing leaves the tag index unset; indexTag() is checked after sorting instead.
        QVERIFY(!item.tagIndex);
        // Writing keeps a fixed key order and puts out mobile as null even when the key was
        // absent. The expected text has id 5, name and initials built in, so a new readable data
        // row must use the same values.
        QCOMPARE(QString::fromUtf8(item.toJson().toJson()),
                 hasMobile ? QStringLiteral("{\"id\":5,\"name\":\"王\",\"mobile\":\"139\",\"initials\":\"w\"}")
                           : QStringLiteral("{\"id\":5,\"name\":\"王\",\"mobile\":null,\"initials\":\"w\"}"));
    }

    // One malformed row fails the whole reply: the parse error is shown and earlier rows stay.
    void buyerLoadAndMalformedReply() {
        auto &buyers = m_env.container->notifier(BuyerProvider::buyerState);
        m_env.api->on("buyer_list", later(list({buyerRow(1, "赵", "z"), buyerRow(2, "安", "a", "138")})));
        buyers.fetchBuyerList();
        // Read with no event loop turn in between, so the flag has to be raised inside the call
        // itself. The later waits for isLoading to drop depend on this: were it raised late, they
        // would pass before the load had begun.
        QVERIFY(m_env.container->read(BuyerProvider::isLoading));
        QTRY_VERIFY(m_env.container->read(BuyerProvider::isLoaded));
        QVERIFY(!m_env.container->read(BuyerProvider::isLoading));
        QCOMPARE(idsOf(m_env.container->read(BuyerProvider::buyerList)), (QList<qint64>{2, 1}));
        QCOMPARE(buyers.state().getBuyerMobileById(2), std::optional<QString>("138"));
        QCOMPARE(buyers.state().getBuyerMobileById(1), std::nullopt);
        // The name lookup takes the id as text. Text that is not a whole number, such as 12a,
        // finds nothing and gives an empty string; it is not read as 12.
        QCOMPARE(buyers.state().getBuyerNameById("1"), QStringLiteral("赵"));
        QCOMPARE(buyers.state().getBuyerNameById("12a"), QString());
        QVERIFY(!m_env.api->lastRequest().hasQuery("page"));

        // The first row of this reply is good and the second is not. Buyer 3 must not appear,
        // which shows that rows are not stored one by one while parsing.
        m_env.api->on("buyer_list", later(list({buyerRow(3, "钱", "q"), JsonValue{{"id", "x"}}})));
        buyers.fetchBuyerList();
        QTRY_VERIFY(!m_env.container->read(BuyerProvider::isLoading));
        QCOMPARE(m_env.toast.shown, QStringList{"数据解析错误"});
        QCOMPARE(idsOf(m_env.container->read(BuyerProvider::buyerList)), (QList<qint64>{2, 1}));

        // An empty list is a valid answer, unlike the failure above: it clears the rows and still
        // counts as loaded.
        m_env.api->on("buyer_list", later(list({})));
        buyers.fetchBuyerList();
        QTRY_VERIFY(!m_env.container->read(BuyerProvider::isLoading));
        QVERIFY(m_env.container->read(BuyerProvider::buyerList).isEmpty());
        QVERIFY(m_env.container->read(BuyerProvider::isLoaded));
    }

    // A second load while one runs wins; the first reply is never applied.
    void newerLoadSupersedes() {
        std::atomic<int> calls{0};
        m_env.api->on("buyer_list", [&calls](const FakeApiRequest &) {
            return ++calls == 1 ? FakeApi::ok(list({buyerRow(1, "旧", "j")})).heldAt("first")
                                : later(list({buyerRow(2, "新", "x")}));
        });
        auto &buyers = m_env.container->notifier(BuyerProvider::buyerState);
        buyers.fetchBuyerList();
        // Makes sure the first load holds call number 1, and with it the old row, before the
        // second load is sent.
        QVERIFY(m_env.api->waitForHeld("first"));
        buyers.fetchBuyerList();
        QTRY_VERIFY(m_env.container->read(BuyerProvider::isLoaded));
        m_env.api->release("first");
        // The old reply has just been let go. It needs time to be handled, or the check for row 2
        // would not show that it was dropped.
        settleReplies();
        QCOMPARE(idsOf(m_env.container->read(BuyerProvider::buyerList)), QList<qint64>{2});
        QCOMPARE(m_env.toast.shown.join("|"), QString());
    }

    // A reply for the account that was signed out changes nothing and shows nothing.
    void replyAfterResetIsDropped() {
        m_env.api->on("buyer_list", FakeApi::ok(list({buyerRow(1, "赵", "z")})).heldAt("lists"));
        m_env.api->on("goods_list", FakeApi::ok(list({goodsRow(1, "苹果", "pg")})).heldAt("lists"));
        m_env.container->notifier(BuyerProvider::buyerState).fetchBuyerList();
        m_env.container->notifier(GoodsProvider::goodsState).fetchGoodsList();
        // Both loads stop at the same gate, so two held replies are awaited before the reset.
        // Clearing sooner could leave one of the requests unsent and its reply untested.
        QVERIFY(m_env.api->waitForHeld("lists", 2));
        QVERIFY(SessionDataReset::clear(*m_env.container) >= 2);
        m_env.api->release("lists");
        settleReplies();
        QCOMPARE(m_env.container->read(BuyerProvider::buyerState), BuyerState());
        QCOMPARE(m_env.container->read(GoodsProvider::goodsState), GoodsState());
        QCOMPARE(m_env.toast.shown.join("|"), QString());
    }

    // The awaitable goods load: true once stored; false when it failed, a newer load overtook
    // it or the holder was reset.
    void goodsLoadOutcome() {
        auto &goods = m_env.container->notifier(GoodsProvider::goodsState);
        m_env.api->on("goods_list", later(list({goodsRow(1, "苹果", "pg")})));
        QVERIFY(waitTask(goods.fetchData()));
        QCOMPARE(m_env.container->read(GoodsProvider::goodsList).size(), 1);
        m_env.api->on("goods_list", laterError(500, "服务器异常"));
        QVERIFY(!waitTask(goods.refresh()));
        QCOMPARE(m_env.toast.shown, QStringList{"服务器异常"});
        QCOMPARE(m_env.container->read(GoodsProvider::goodsList).size(), 1);  // the rows stay
        // The delay of 100 keeps the first load unanswered while the second starts. This handler
        // also serves the fifth request below, where the delay leaves room for the reset.
        m_env.api->on("goods_list", later(list({goodsRow(2, "梨", "l")}), 100));
        QCoro::Task<bool> first = goods.fetchData();
        QCoro::Task<bool> second = goods.fetchData();
        QVERIFY(waitTask(std::move(second)));
        QVERIFY(!waitTask(std::move(first)));
        QCoro::Task<bool> reset = m_env.container->notifier(GoodsProvider::goodsState).fetchData();
        // Five requests so far: the first load, the failed refresh, the two overlapping loads and
        // this one. Adding or removing a load above changes this number.
        QVERIFY(m_env.api->waitForRequests(5));
        SessionDataReset::clear(*m_env.container);
        QVERIFY(!waitTask(std::move(reset)));
    }

    void buyerSearch_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QList<qint64>>("ids");
        // The rows go in as 1, 2, 3 and come out by the tags L, X, Z, giving 2, 3, 1. The keyword
        // is trimmed before use, so blanks alone mean no filter and " ZX " finds the initials zx.
        QTest::newRow("blank keeps all, in A-Z order") << "   " << QList<qint64>{2, 3, 1};
        QTest::newRow("digits find by mobile") << "1390" << QList<qint64>{2};
        QTest::newRow("letters find by initials, any case") << " ZX " << QList<qint64>{1};
        QTest::newRow("name") << "小" << QList<qint64>{3, 1};
        QTest::newRow("nothing") << "qq" << QList<qint64>{};
    }
    void buyerSearch() {
        QFETCH(QString, keyword);
        QFETCH(QList<qint64>, ids);
        const QList<BuyerItem> rows{BuyerItem{.id = 1, .name = "张小", .initials = "zx"},
                                    BuyerItem{.id = 2, .name = "李", .mobile = "13900", .initials = "l"},
                                    BuyerItem{.id = 3, .name = " 小王 ", .initials = "XW"}};
        auto &buyers = m_env.container->notifier(BuyerProvider::buyerState);
        // Puts the rows into the notifier without a request, so the search is tested apart from
        // loading.
        hooks(buyers)._setData(rows);
        m_env.container->holder(BuyerProvider::searchKeyword).setState(keyword);
        QCOMPARE(idsOf(m_env.container->read(BuyerProvider::filterBuyerList)), ids);
    }

    // Add, edit and delete apply the server's answer in place and close the asking dialog;
    // a failure leaves both as they were.
    void buyerWritesApplyInPlace() {
        auto &buyers = m_env.container->notifier(BuyerProvider::buyerState);
        hooks(buyers)._setData({BuyerItem{.id = 1, .name = "赵", .initials = "z"}});
        QWidget window;
        window.resize(400, 600);

        m_env.api->on("add_buyer", later(buyerRow(7, "安", "a")));
        const QPointer<QWidget> dialog = openDialog(window);
        JsonValue body{{"name", "安"}};
        // The row that appears is built from the server's answer, which brings the id 7 and the
        // initials; the body sent holds just a name. Its tag A places it before buyer 1 under Z.
        buyers.addBuyerItem(body, NavigatorUtils::closer(dialog));
        QTRY_COMPARE(idsOf(buyers.state().datas), (QList<qint64>{7, 1}));
        QCOMPARE(m_env.api->lastRequest().json(), body);
        QTRY_VERIFY(isClosed(dialog));

        // Editing a buyer the list does not hold appends it.
        m_env.api->on("modify_buyer", later(buyerRow(9, "钱", "q")));
        buyers.modBuyerItem(JsonValue{{"name", "钱"}, {"id", "9"}}, nullptr);
        // The new row is then placed by its tag, so the order is A, Q, Z and not the order of
        // arrival.
        QTRY_COMPARE(idsOf(buyers.state().datas), (QList<qint64>{7, 9, 1}));

        // Deleting an id no longer listed keeps the rows and still closes.
        m_env.api->on("modify_buyer", later(JsonValue()));
        const QPointer<QWidget> confirm = openDialog(window);
        // Deleting goes through modify_buyer, with the id as text and is_delete set to 1. The
        // answer carries no row, so the row to remove is known from the item passed in.
        buyers.delBuyerItem(BuyerItem{.id = 42}, NavigatorUtils::closer(confirm));
        QTRY_VERIFY(isClosed(confirm));
        QCOMPARE(m_env.api->lastRequest().json(), (JsonValue{{"id", "42"}, {"is_delete", 1}}));
        QCOMPARE(idsOf(buyers.state().datas), (QList<qint64>{7, 9, 1}));

        buyers.delBuyerItem(BuyerItem{.id = 9}, nullptr);
        QTRY_COMPARE(idsOf(buyers.state().datas), (QList<qint64>{7, 1}));

        m_env.api->on("modify_buyer", laterError(30001, "买家有欠款，不能删除"));
        const QPointer<QWidget> kept = openDialog(window);
        buyers.delBuyerItem(BuyerItem{.id = 7}, NavigatorUtils::closer(kept));
        // The whole list of toasts is compared, so this also shows that none of the successful
        // writes above put up a message.
        QTRY_COMPARE(m_env.toast.shown, QStringList{"买家有欠款，不能删除"});
        QCOMPARE(idsOf(buyers.state().datas), (QList<qint64>{7, 1}));
        QVERIFY(!isClosed(kept));
    }

    // The data part of a success does not wait for the page: `onDone` runs after the answer is
    // applied, and the closer of a dialog that is gone meanwhile closes nothing else.
    void successAppliesWithoutItsPage() {
        auto &buyers = m_env.container->notifier(BuyerProvider::buyerState);
        hooks(buyers)._setData({BuyerItem{.id = 1, .name = "赵", .initials = "z"}});
        QWidget window;
        window.resize(400, 600);

        m_env.api->on("add_buyer", later(buyerRow(7, "安", "a")));
        QList<qint64> rowsAtDone;
        bool done = false;
        // The callback copies the ids at the moment it runs. Reading them after the wait would not
        // tell whether the row was stored before or after the callback.
        buyers.addBuyerItem(JsonValue{{"name", "安"}}, [&] {
            rowsAtDone = idsOf(buyers.state().datas);
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(rowsAtDone, (QList<qint64>{7, 1}));

        m_env.api->on("modify_buyer", later(buyerRow(1, "赵二", "z")));
        const QPointer<QWidget> below = openDialog(window);
        QPointer<QWidget> asking = openDialog(window);
        buyers.modBuyerItem(JsonValue{{"name", "赵二"}, {"id", "1"}}, NavigatorUtils::closer(asking));
        // Deleting the layer takes its dialog with it. No event loop runs between sending the edit
        // and this line, so the answer can't be applied while the dialog still exists.
        delete OverlayLayer::containing(asking);
        QVERIFY(!asking);
        QTRY_COMPARE(buyers.state().datas.last().name, QStringLiteral("赵二"));
        // Leaves time for a wrongly aimed close to show. The lower dialog is the one at risk, as
        // it is on top once the asking one is gone.
        QTest::qWait(50);
        QVERIFY(!isClosed(below));
    }

    // Unlike a buyer row, a goods row accepts numbers and text for either kind of field and fills
    // in what is missing. The price is compared as text: exactly "0" means no price, while "0.0"
    // is kept.
    void goodsRowIsLenient_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("often");
        QTest::newRow("zero price is none") << QByteArray("{\"id\":1,\"unit_price\":\"0\"}") << "" << "0";
        QTest::newRow("0.0 kept") << QByteArray("{\"id\":1,\"unit_price\":\"0.0\",\"is_often\":\"1\"}") << "0.0" << "1";
        QTest::newRow("number price") << QByteArray("{\"id\":1,\"unit_price\":12}") << "12" << "0";
        QTest::newRow("missing price") << QByteArray("{\"id\":1}") << "" << "0";
        QTest::newRow("often as number") << QByteArray("{\"id\":\"1\",\"is_often\":1}") << "" << "1";
    }
    void goodsRowIsLenient() {
        QFETCH(QByteArray, json);
        QFETCH(QString, unitPrice);
        QFETCH(QString, often);
        const GoodsItem item = GoodsItem::fromJson(JsonValue::parse(json));
        QCOMPARE(item.id, qint64(1));
        QCOMPARE(item.unitPrice(), unitPrice);
        QCOMPARE(item.is_often, often);
        // The six keys are written in this order even when the input had just an id.
        QCOMPARE(item.toJson().keys(), (QStringList{"id", "name", "unit", "unit_price", "is_often", "initials"}));
    }

    // The server's order is kept beside the A-Z order; favourites and the search follow the A-Z one.
    void goodsOrdersAndSearch() {
        m_env.api->on("goods_list", later(list({goodsRow(1, "香蕉", "xj", "箱", "1"), goodsRow(2, "苹果", "pg", "件", "1"),
                                                goodsRow(3, "梨", "l", "箱")})));
        m_env.container->notifier(GoodsProvider::goodsState).fetchGoodsList();
        QTRY_VERIFY(m_env.container->read(GoodsProvider::isLoaded));
        QCOMPARE(idsOf(m_env.container->read(GoodsProvider::goodsList)), (QList<qint64>{1, 2, 3}));
        // The initials xj, pg and l give the tags X, P and L, so the sorted order is 3, 2, 1.
        // Favourites are 1 and 2, shown as 2, 1.
        QCOMPARE(idsOf(m_env.container->read(GoodsProvider::sortGoodsList)), (QList<qint64>{3, 2, 1}));
        QCOMPARE(idsOf(m_env.container->read(GoodsProvider::oftenGoodsList)), (QList<qint64>{2, 1}));
        // None of the names contains this keyword; rows 1 and 3 match by their unit.
        m_env.container->holder(GoodsProvider::searchKeyword).setState("箱");
        QCOMPARE(idsOf(m_env.container->read(GoodsProvider::filterGoodsList)), (QList<qint64>{3, 1}));
    }

    void goodsEditSendsItsId_data() {
        QTest::addColumn<bool>("bodyHasId");
        QTest::newRow("id added") << false;
        QTest::newRow("body's id kept") << true;
    }
    void goodsEditSendsItsId() {
        QFETCH(bool, bodyHasId);
        m_env.api->on("modify_goods", later(goodsRow(5, "梨", "l")));
        JsonValue body{{"name", "梨"}, {"unit", "箱"}};
        if (bodyHasId)
            body.insert("id", "55");
        auto &goods = m_env.container->notifier(GoodsProvider::goodsState);
        // The list starts empty, so the answered row is added. The id argument goes into the body
        // as text when the body has none; an id already there, 55 here, wins over the argument 5.
        goods.modGoodsItem(5, body, nullptr);
        QTRY_COMPARE(idsOf(goods.state().data), QList<qint64>{5});
        QCOMPARE(m_env.api->lastRequest().json().value("id"), JsonValue(bodyHasId ? "55" : "5"));
    }

    // Mark then unmark quickly: the mark shows at once, the first answer is overtaken and the
    // answer to the last switch is applied.
    void favouriteSwitchCountsOvertakeEarlierAnswers() {
        auto &goods = m_env.container->notifier(GoodsProvider::goodsState);
        hooks(goods)._setData({GoodsItem::fromJson(goodsRow(1, "梨", "l")), GoodsItem::fromJson(goodsRow(2, "桃", "t"))});
        // The handler answers by the content of the request, not by its number, so the order of
        // arrival does not matter. The mark is answered after 300 and the unmark after 50, so the
        // outdated answer lands last.
        m_env.api->on("modify_goods", [](const FakeApiRequest &r) {
            const bool mark = r.json().value("is_often") == JsonValue(1);
            return mark ? later(goodsRow(1, "梨", "l", "件", "1"), 300) : later(goodsRow(1, "梨", "l", "件", "0"), 50);
        });
        goods.toggleGoodsOften(goods.state().data.first());
        QVERIFY(goods.getGoodsItemById(1)->isFavourite());
        QCOMPARE(idsOf(m_env.container->read(GoodsProvider::oftenGoodsList)), QList<qint64>{1});
        goods.toggleGoodsOften(*goods.getGoodsItemById(1));
        QVERIFY(!goods.getGoodsItemById(1)->isFavourite());
        QVERIFY(m_env.api->waitForRequests(2));
        // Outlasts the delay of 300, so the answer that says marked has arrived by the time the
        // mark is checked again.
        QTest::qWait(500);
        QVERIFY(!goods.getGoodsItemById(1)->isFavourite());
        const QList<FakeApiRequest> sent = m_env.api->requestsTo("modify_goods");
        QCOMPARE(sent.size(), 2);
        // Two connections: the server may see them in either order.
        QList<JsonValue> bodies{sent[0].json(), sent[1].json()};
        QVERIFY(bodies.contains(JsonValue{{"id", "1"}, {"is_often", 1}}));
        QVERIFY(bodies.contains(JsonValue{{"id", "1"}, {"is_often", 0}}));
        QCOMPARE(m_env.toast.shown.join("|"), QString());
    }

    // A failed switch puts the mark back, in the same place, and shows the message; a failure
    // overtaken by a newer switch shows nothing.
    void favouriteSwitchFailure() {
        auto &goods = m_env.container->notifier(GoodsProvider::goodsState);
        hooks(goods)._setData({GoodsItem::fromJson(goodsRow(1, "梨", "l")), GoodsItem::fromJson(goodsRow(2, "桃", "t"))});
        m_env.api->on("modify_goods", laterError(500, "网络繁忙"));
        goods.toggleGoodsOften(goods.state().data.first());
        QTRY_COMPARE(m_env.toast.shown, QStringList{"网络繁忙"});
        QVERIFY(!goods.getGoodsItemById(1)->isFavourite());
        QCOMPARE(idsOf(goods.state().data), (QList<qint64>{1, 2}));

        m_env.toast.shown.clear();
        std::atomic<int> calls{0};
        m_env.api->on("modify_goods", [&calls](const FakeApiRequest &) {
            return ++calls == 1 ? laterError(500, "网络繁忙", 200) : later(goodsRow(2, "桃", "t", "件", "1"));
        });
        // Each switch reaches the server before the next, so the first one is the one that fails.
        goods.toggleGoodsOften(*goods.getGoodsItemById(2));
        // The count includes the failed switch from the first half of the test, so the three
        // switches here bring it to 2, 3 and 4.
        QTRY_COMPARE(m_env.api->requestsTo("modify_goods").size(), 2);
        goods.toggleGoodsOften(*goods.getGoodsItemById(2));
        QTRY_COMPARE(m_env.api->requestsTo("modify_goods").size(), 3);
        goods.toggleGoodsOften(*goods.getGoodsItemById(2));
        QTRY_COMPARE(m_env.api->requestsTo("modify_goods").size(), 4);
        // The failure of the first switch is delayed by 200, and this wait outlasts it. Three
        // switches from unmarked end on marked, and a late undo of the first would show up as an
        // unmarked row or a toast.
        QTest::qWait(400);
        QVERIFY(goods.getGoodsItemById(2)->isFavourite());
        QCOMPARE(m_env.toast.shown.join("|"), QString());
    }

    // A switch answered and done must not let a slow answer of an earlier one pass for the answer
    // of a later switch: the later switch's own failure still puts its mark back and is shown.
    void lateAnswerOfAnEarlierSwitchIsNotTakenForANewerOne() {
        auto &goods = m_env.container->notifier(GoodsProvider::goodsState);
        hooks(goods)._setData({GoodsItem::fromJson(goodsRow(1, "梨", "l"))});
        std::atomic<int> calls{0};
        m_env.api->on("modify_goods", [&calls](const FakeApiRequest &) {
            // The first answer lands at about 600, after the third switch is sent but before that
            // switch fails at about 1000. The different names tell which answer was stored.
            switch (++calls) {
            case 1: return later(goodsRow(1, "梨(旧)", "l", "件", "1"), 600);  // mark, answered last
            case 2: return later(goodsRow(1, "梨(二)", "l", "件", "0"), 0);    // unmark
            default: return laterError(500, "网络繁忙", 1000);                  // mark again, fails
            }
        });
        goods.toggleGoodsOften(goods.state().data.first());
        // The first switch must be call 1 before the next is sent, since the answers depend on the
        // call number.
        QVERIFY(m_env.api->waitForRequests(1));
        goods.toggleGoodsOften(*goods.getGoodsItemById(1));
        QTRY_COMPARE(goods.getGoodsItemById(1)->name, QStringLiteral("梨(二)"));
        goods.toggleGoodsOften(*goods.getGoodsItemById(1));
        QVERIFY(goods.getGoodsItemById(1)->isFavourite());

        QTRY_COMPARE_WITH_TIMEOUT(m_env.toast.shown, QStringList{"网络繁忙"}, kPatientWaitMs);
        const GoodsItem row = *goods.getGoodsItemById(1);
        // If the answer at 600 had been taken for the third switch, the name would be the one from
        // case 1, and the failure could have passed as overtaken. The undo returns to the state
        // left by the second answer: its name, unmarked.
        QCOMPARE(row.name, QStringLiteral("梨(二)"));
        QVERIFY(!row.isFavourite());
    }

private:
    // A dialog counts as closed once its content is deleted, once it is no longer in a layer, or
    // as soon as its layer has begun to close, so the tests need not wait for the layer to go. The
    // null test must come first, as the other two use the pointer.
    static bool isClosed(const QPointer<QWidget> &content) {
        return !content || !OverlayLayer::containing(content) || OverlayLayer::containing(content)->isClosing();
    }

    // The content may be deleted when its dialog goes away, so callers keep the result in a
    // QPointer, which then turns null and is read by isClosed as closed.
    QWidget *openDialog(QWidget &window) {
        auto *content = new QWidget;
        content->resize(200, 100);
        OverlayHost::of(&window)->showDialog(content);
        return content;
    }

    MasterTestEnv m_env;
};

// The dialog tests create widgets, which need a full QApplication.
QTEST_MAIN(TestMasterLists)
#include "tst_master_lists.moc"
