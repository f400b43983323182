/*
 * Checks how a sale draft is encoded, shown as text, copied and changed, with no network or
 * screen. AddSaleItem is tested as a plain value: its JSON bytes, its content list, its texts and
 * its copies. The draft state and its notifier are then driven through a StateContainer built
 * inside the test function, so no draft carries over between data rows. Tests that count wakes
 * subscribe first, call the setters and read the counter straight after, so they also require
 * publishing to be synchronous.
 */
#include <QtTest/QTest>

#include "data/add_sale_provider.h"
#include "data/add_sale_state.h"
#include "state/state_container.h"

namespace {

// The amounts agree with each other: gross 12 less tare 2 gives weight 10, 10 x 2.5 gives 25, the
// added 2 makes 27 due, and 20 received leaves a debt of 7. Fields are assigned in the order of
// the JSON keys, so the expected text in encoding_data can be compared line by line.
AddSaleItem fullDetailedLine() {
    AddSaleItem line;
    line.buyer_id = 17;
    line.oper_id = 3;
    line.goods_name = QStringLiteral("白菜");
    line.count = QStringLiteral("5");
    line.weight = QStringLiteral("10");
    line.unit = QStringLiteral("2.5");
    line.unit_name = QStringLiteral("件");
    line.total_amount = QStringLiteral("25");
    line.should_amount = QStringLiteral("27");
    line.real_amount = QStringLiteral("20");
    line.debt = QStringLiteral("7");
    line.is_mljq = 0;
    line.is_calculate_by_count = 0;
    line.state = 0;
    line.sale_date = 1718000000;
    line.add_name_1 = QStringLiteral("运费");
    line.add_amount_1 = QStringLiteral("2");
    line.type = 1;
    line.note = QStringLiteral("早市");
    line.modify_date = 0;
    line.operate_date = 0;
    line.weight_unit = 1;
    line.gross_weight = QStringLiteral("12");
    line.tare_weight = QStringLiteral("2");
    return line;
}

}  // namespace

class TestSaleDraft : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encoding_data() {
        QTest::addColumn<AddSaleItem>("line");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("nothing set") << AddSaleItem() << QByteArray("{}");
        // Assigning QString() makes the field present but empty, which is not the same as leaving
        // it unset. An empty count is written as "0", while an empty real_amount below stays "".
        AddSaleItem emptyCount;
        emptyCount.count = QString();
        emptyCount.weight = QStringLiteral("12");
        QTest::newRow("empty count") << emptyCount << QByteArray(R"({"count":"0","weight":"12"})");
        AddSaleItem noCount;
        noCount.weight = QStringLiteral("12");
        QTest::newRow("absent count") << noCount << QByteArray(R"({"weight":"12"})");
        AddSaleItem emptyReceived;
        emptyReceived.real_amount = QString();
        QTest::newRow("empty received") << emptyReceived << QByteArray(R"({"real_amount":""})");
        QTest::newRow("full detailed line")
            << fullDetailedLine()
            << QByteArray(R"({"buyer_id":17,"oper_id":3,"goods_name":"白菜","count":"5","weight":"10","unit":"2.5",)"
                          R"("unit_name":"件","total_amount":"25","should_amount":"27","real_amount":"20","debt":"7",)"
                          R"("is_mljq":0,"is_calculate_by_count":0,"state":0,"sale_date":1718000000,)"
                          R"("add_name_1":"运费","add_amount_1":"2","type":1,"note":"早市","modify_date":0,)"
                          R"("operate_date":0,"weight_unit":1,"gross_weight":"12","tare_weight":"2"})");
        AddSaleItem batchSheet;  // made in the batch sheet: no modify or operate date
        batchSheet.goods_name = QStringLiteral("土豆");
        batchSheet.type = 3;
        // A date of 0 is still written: being set decides, not the value.
        batchSheet.sale_date = 0;
        QTest::newRow("batch sheet line") << batchSheet << QByteArray(R"({"goods_name":"土豆","sale_date":0,"type":3})");
    }
    // Keys in the documented order, left out by their rules, numbers as numbers, Chinese raw.
    void encoding() {
        QFETCH(AddSaleItem, line);
        QFETCH(QByteArray, json);
        // The inner call builds the JSON value and the outer one gives its bytes. Comparing bytes
        // instead of parsed objects is what makes key order and number types part of the check.
        QCOMPARE(line.toJson().toJson(), json);
    }

    void contentIsTheListInOrder() {
        AddSaleItem a;
        a.goods_name = QStringLiteral("甲");
        AddSaleItem b;
        b.goods_name = QStringLiteral("乙");
        QCOMPARE(AddSaleItem::contentText({a, b}), QStringLiteral(R"([{"goods_name":"甲"},{"goods_name":"乙"}])"));
        // An empty list still gives a valid JSON array, not an empty text.
        QCOMPARE(AddSaleItem::contentText({}), QStringLiteral("[]"));
    }

    void texts_data() {
        QTest::addColumn<AddSaleItem>("line");
        QTest::addColumn<QString>("weightPart");
        QTest::addColumn<QString>("total");
        AddSaleItem pieces;
        pieces.count = QStringLiteral("5");
        pieces.unit_name = QStringLiteral("件");
        pieces.unit = QStringLiteral("10");
        pieces.is_calculate_by_count = 1;
        pieces.total_amount = QStringLiteral("50");
        QTest::newRow("by pieces") << pieces << "" << "5件 x 10元/件 = 50元";
        // The copy keeps count 5 and its unit name, so the piece part and the weight part both
        // appear, joined by a slash. With counting by pieces off, the price is per 斤: 10 x 5 = 50.
        AddSaleItem grossTare = pieces;
        grossTare.is_calculate_by_count = 0;
        grossTare.gross_weight = QStringLiteral("12");
        grossTare.tare_weight = QStringLiteral("2");
        grossTare.weight = QStringLiteral("10");
        grossTare.unit = QStringLiteral("5");
        QTest::newRow("gross and tare") << grossTare << "(12斤(毛重)-2斤(皮重)=10斤)"
                                        << "5件/(12斤(毛重)-2斤(皮重)=10斤) x 5元/斤 = 50元";
        // An empty count drops the piece part together with its unit name. Gross "0" and tare
        // "0.00" are both zero by value, so the plain weight is shown: 20 x 2.5 = 50, with unit 2
        // printed as 公斤.
        AddSaleItem noCount;
        noCount.count = QString();
        noCount.unit_name = QStringLiteral("件");
        noCount.weight = QStringLiteral("20");
        noCount.unit = QStringLiteral("2.5");
        noCount.total_amount = QStringLiteral("50");
        noCount.weight_unit = 2;
        noCount.gross_weight = QStringLiteral("0");
        noCount.tare_weight = QStringLiteral("0.00");
        QTest::newRow("empty count, kilograms") << noCount << "20公斤" << "20公斤 x 2.5元/公斤 = 50元";
        // One non-zero side is enough for the gross/tare form, and the other side prints as 0. The
        // figure after the equals sign comes out as 0, not -1.5. An absent price or total leaves
        // just its unit.
        AddSaleItem tareOnly;
        tareOnly.tare_weight = QStringLiteral("1.5");
        tareOnly.weight_unit = 7;  // unknown codes print 斤
        QTest::newRow("tare only, absent values") << tareOnly << "(0斤(毛重)-1.5斤(皮重)=0斤)"
                                                  << "(0斤(毛重)-1.5斤(皮重)=0斤) x 元/斤 = 元";
        // With no usable weight the first part is empty, but the separator stays, hence the
        // leading space in the expected total.
        AddSaleItem noWeight;
        noWeight.weight = QString();
        noWeight.gross_weight = QStringLiteral("abc");  // not a number: no gross/tare
        QTest::newRow("empty weight") << noWeight << "" << " x 元/斤 = 元";
    }
    void texts() {
        QFETCH(AddSaleItem, line);
        QFETCH(QString, weightPart);
        QFETCH(QString, total);
        QCOMPARE(line.weightPartStr(), weightPart);
        QCOMPARE(line.totalAmountStr(), total);
    }

    // Only the listed fields can change; a field not given keeps its value.
    void lineCopyWith() {
        const AddSaleItem line = fullDetailedLine();
        QCOMPARE(line.copyWith({}), line);
        // The result is compared with a whole line, so a copy that loses some other field fails
        // too. The initialisers must follow the order of the struct's members, as C++ requires of
        // designated initialisers.
        const AddSaleItem changed =
            line.copyWith({.buyer_id = 9, .note = QStringLiteral("x"), .sale_date = 5, .weight_unit = 2});
        AddSaleItem expected = line;
        expected.buyer_id = 9;
        expected.note = QStringLiteral("x");
        expected.sale_date = 5;
        expected.weight_unit = 2;
        QCOMPARE(changed, expected);
    }

    void stateCopyWith() {
        BuyerItem buyer;
        buyer.id = 4;
        // The buyer is an optional inside an optional: the outer one says whether the field was
        // given, the inner one holds the new value. A plain std::nullopt leaves the outer one
        // empty and keeps the old buyer, while std::optional<BuyerItem>() below fills it with an
        // empty inner one and so clears the buyer.
        const AddSaleState start = AddSaleState().copyWith(
            {.saleItem = std::optional(fullDetailedLine()), .selectBuyerItem = std::optional(buyer), .isMljq = true});
        // Not given keeps; a none for a flag keeps.
        QCOMPARE(start.copyWith({.selectBuyerItem = std::nullopt, .isMljq = std::nullopt}), start);
        // An explicit none clears the buyer.
        const AddSaleState cleared = start.copyWith({.selectBuyerItem = std::optional<BuyerItem>()});
        QVERIFY(!cleared.selectBuyerItem);
        QCOMPARE(cleared.isMljq, std::optional<bool>(true));
        // A clear switch wins over a value given with it.
        const AddSaleState noLine = start.copyWith({.saleItem = std::optional(AddSaleItem()), .clearSaleItem = true});
        QVERIFY(!noLine.saleItem);
    }

    // The derived holders read unset as false and no buyer as id 0; a value that stays the same
    // does not wake its watchers.
    void holders() {
        StateContainer container;
        // With no buyer chosen the holder still gives a BuyerItem, so its readers have no missing
        // value to handle; the mobile is present but empty.
        QCOMPARE(container.read(AddSaleProvider::buyerItem).id, qint64(0));
        QCOMPARE(container.read(AddSaleProvider::buyerItem).mobile, std::optional<QString>(QString()));
        QCOMPARE(container.read(AddSaleProvider::goodsItem).id, qint64(0));
        QCOMPARE(container.read(AddSaleProvider::isMljq), false);
        int mljqWakes = 0;
        int typeWakes = 0;
        auto s1 = container.subscribe(AddSaleProvider::isMljq, nullptr, [&](const bool &) { ++mljqWakes; });
        auto s2 = container.subscribe(AddSaleProvider::saleType, nullptr, [&](const int &) { ++typeWakes; });
        auto &draft = container.notifier(AddSaleProvider::addSaleState);
        draft.setMljq(false);  // unset -> false: the holder's value does not change
        QCOMPARE(mljqWakes, 0);
        draft.setMljq(true);
        // A none keeps the flag at true, so this call adds no wake to the one from false to true.
        draft.setMljq(std::nullopt);
        QCOMPARE(mljqWakes, 1);
        QCOMPARE(container.read(AddSaleProvider::isMljq), true);
        draft.setSaleTypeWithoutLog(2);
        draft.setSaleTypeWithoutLog(2);
        QCOMPARE(typeWakes, 1);
        BuyerItem buyer;
        buyer.id = 8;
        draft.setBuyerItem(buyer);
        QCOMPARE(container.read(AddSaleProvider::buyerItem).id, qint64(8));
        draft.setBuyerItem(std::nullopt);
        QCOMPARE(container.read(AddSaleProvider::buyerItem).id, qint64(0));
    }

    // A tapped mode is published on every set, also when it is the mode already shown; the
    // silent set publishes only a change.
    void saleTypeSetPublishes_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("wakes");
        // Both rows set mode 2 three times on a new draft; only the first set changes the mode.
        QTest::newRow("setSaleType") << false << 3;
        QTest::newRow("setSaleTypeWithoutLog") << true << 1;
    }
    void saleTypeSetPublishes() {
        QFETCH(bool, silent);
        QFETCH(int, wakes);
        StateContainer container;
        auto &draft = container.notifier(AddSaleProvider::addSaleState);
        int heard = 0;
        // Listens to the whole draft state, because the derived saleType holder would hide a
        // repeated set of the same mode.
        auto s = container.subscribe(AddSaleProvider::addSaleState, nullptr, [&] { ++heard; });
        for (int i = 0; i < 3; ++i) {
            if (silent)
                draft.setSaleTypeWithoutLog(2);
            else
                draft.setSaleType(2);
        }
        QCOMPARE(heard, wakes);
        QCOMPARE(draft.state().saleType, 2);
        s.unsubscribe();
    }

    void listChanges() {
        StateContainer container;
        auto &draft = container.notifier(AddSaleProvider::addSaleState);
        AddSaleItem line;
        for (int i = 0; i < 5; ++i) {
            line.goods_name = QString::number(i);
            draft.addSaleData(line);
        }
        // Taken before the edits for two checks: indexes outside 0 to 4 must leave the list equal
        // to it, and the later edits must not write into it.
        const QList<AddSaleItem> held = draft.state().saleData;
        draft.updateSaleDataAt(5, line);
        draft.updateSaleDataAt(-1, line);
        draft.removeSaleData(-1);
        draft.removeSaleData(5);
        QCOMPARE(draft.state().saleData, held);
        // Names go from 0,1,2,3,4 to 0,x,2,3,4 and then, with index 0 removed, to x,2,3,4.
        line.goods_name = QStringLiteral("x");
        draft.updateSaleDataAt(1, line);
        draft.removeSaleData(0);
        QCOMPARE(draft.state().saleData.first().goods_name, QStringLiteral("x"));
        QCOMPARE(draft.state().saleData.size(), 4);
        QCOMPARE(held.at(1).goods_name, QStringLiteral("1"));  // a list a screen holds is not changed

        BuyerItem buyer;
        buyer.id = 21;
        draft.updateSaleData(1718000000, buyer);
        for (const AddSaleItem &l : draft.state().saleData) {
            QCOMPARE(l.buyer_id, qint64(21));
            QCOMPARE(l.sale_date, std::optional<qint64>(1718000000));
        }
        QCOMPARE(draft.state().saleData.last().goods_name, QStringLiteral("4"));
    }

    // The first two flags name what stays and the third names what goes, so the defaults drop
    // buyer and goods but leave the batch lines in place.
    void clearDraft_data() {
        QTest::addColumn<bool>("keepBuyer");
        QTest::addColumn<bool>("keepGoods");
        QTest::addColumn<bool>("clearBatch");
        QTest::newRow("defaults") << false << false << false;
        QTest::newRow("keep both") << true << true << false;
        QTest::newRow("clear batch, keep goods") << false << true << true;
    }
    // saleItem always goes; options and the mode always stay; the rest as asked.
    void clearDraft() {
        QFETCH(bool, keepBuyer);
        QFETCH(bool, keepGoods);
        QFETCH(bool, clearBatch);
        StateContainer container;
        auto &draft = container.notifier(AddSaleProvider::addSaleState);
        BuyerItem buyer;
        buyer.id = 1;
        GoodsItem goods;
        goods.id = 2;
        // Fills each part that is checked below, so a part found empty was removed by clearDraft
        // and not missing from the start.
        draft.setBuyerItem(buyer);
        draft.setGoodsItem(goods);
        draft.addSaleItem(fullDetailedLine());
        draft.addSaleData(fullDetailedLine());
        draft.setWeightByKg(true);
        draft.setGrossTareMode(true);
        draft.setSaleType(2);
        draft.clearDraft({.keepBuyerSelection = keepBuyer, .keepGoodsSelection = keepGoods, .clearBatchData = clearBatch});
        const AddSaleState &s = draft.state();
        QVERIFY(!s.saleItem);
        QCOMPARE(s.selectBuyerItem.has_value(), keepBuyer);
        QCOMPARE(s.selectGoodsItem.has_value(), keepGoods);
        QCOMPARE(s.saleData.isEmpty(), clearBatch);
        QCOMPARE(s.isWeightByKg, std::optional<bool>(true));
        QCOMPARE(s.isGrossTareMode, std::optional<bool>(true));
        QCOMPARE(s.saleType, 2);
    }
};

QTEST_GUILESS_MAIN(TestSaleDraft)
#include "tst_sale_draft.moc"
