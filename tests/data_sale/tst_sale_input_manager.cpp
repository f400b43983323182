/*
 * Checks the keyboard logic of the sale forms through the holders that carry it, without building
 * a form. A test sets the book and the draft options, puts text and caret into a numbered field,
 * focuses that field and sends a key; the manager then edits the field or updates the holders for
 * focus, save and keyboard visibility. The int called kind picks a separate manager with its own
 * holders. The container is also installed as the shared instance, and it is rebuilt along with
 * the storage around each test.
 */
#include <QtTest/QTest>

#include <stdexcept>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/session_data_reset.h"
#include "data/add_sale_provider.h"
#include "data/sale_input_manager.h"
#include "state/state_container.h"
#include "support/test_env.h"

// The input manager: focus order, key rules, per-kind holders and what survives the record tab.
class TestSaleInputManager : public QObject {
    Q_OBJECT

    std::optional<TestStore> m_store;
    std::unique_ptr<StateContainer> c;

    // Publishes a book as if it had just been loaded. With penny false, amounts take whole yuan,
    // which the keyRules rows rely on. A non-empty add1 brings field 7 into the focus order; an
    // empty one leaves it out.
    void setBook(bool penny, const QString &add1 = {}, const QString &add2 = {}, const QString &sub1 = {},
                 const QString &sub2 = {}) {
        BookInfo b;
        b.id = 8;
        b.is_penny = penny ? 1 : 0;
        b.add_name_1 = add1;
        b.add_name_2 = add2;
        b.sub_name_1 = sub1;
        b.sub_name_2 = sub2;
        c->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // Fetches the manager from the container on each call. A reference kept across an account
    // reset or a lost last listener may belong to a manager that has been replaced, so call this
    // again after either.
    SaleInputManager &manager(int kind) { return c->notifier(SaleInputProviders::saleInputManagerProvider(kind)); }
    void focus(int kind, int index) { c->holder(SaleInputProviders::focusIndexProvider(kind)).setState(index); }

private Q_SLOTS:
    // The order matters: storage is closed before the store is replaced and opened again before
    // the container is built on top of it.
    void init() {
        MoStorage::closeForTesting();
        m_store.emplace();
        MoStorage::init();
        c = std::make_unique<StateContainer>();
        c->installAsInstance();
        setBook(false);
    }
    // Undoes init backwards: the container goes while storage is still open, and the store goes
    // last.
    void cleanup() {
        c.reset();
        MoStorage::closeForTesting();
        m_store.reset();
    }

    // How the options shape the order: plain weight visits 2, 3, 4, 6. Counting by pieces skips 3,
    // gross/tare puts 14 and 15 in place of 3, reverse pricing puts 5 in place of 4, and a named
    // first extra adds 7 before 6.
    void nextOrder_data() {
        QTest::addColumn<bool>("byCount");
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<bool>("converse");
        QTest::addColumn<QString>("add1");
        QTest::addColumn<QList<int>>("cycle");  // visited from 2, back to 2
        QTest::newRow("pieces, no extras") << true << false << false << QString() << QList<int>{2, 4, 6, 2};
        QTest::newRow("gross/tare, reverse, add 1") << false << true << true << QStringLiteral("运费")
                                                    << QList<int>{2, 14, 15, 5, 7, 6, 2};
        QTest::newRow("weight, plain") << false << false << false << QString() << QList<int>{2, 3, 4, 6, 2};
    }
    void nextOrder() {
        QFETCH(bool, byCount);
        QFETCH(bool, grossTare);
        QFETCH(bool, converse);
        QFETCH(QString, add1);
        QFETCH(QList<int>, cycle);
        setBook(false, add1);
        auto &draft = c->notifier(AddSaleProvider::addSaleState);
        draft.setPriceByCount(byCount);
        draft.setGrossTareMode(grossTare);
        draft.setCalcPriceConverse(converse);
        for (int kind : {0, 3, 4, 6})
            for (qsizetype i = 0; i + 1 < cycle.size(); ++i)
                QCOMPARE(calculateNextInputIndex(*c, cycle[i], kind), cycle[i + 1]);
        // Fields outside the order (due, note, date) start it again.
        QCOMPARE(calculateNextInputIndex(*c, 11, 0), 2);
        QCOMPARE(calculateNextInputIndex(*c, 13, 0), 2);
        QCOMPARE(calculateNextInputIndex(*c, 9, 1), 2);
        QCOMPARE(calculateNextInputIndex(*c, 4, 5), 2);
        // Kind 2 has no such order here: the index comes back as given, so focus would stay where
        // it is.
        QCOMPARE(calculateNextInputIndex(*c, 7, 2), 7);
    }

    void nextKeyMovesFocus() {
        c->notifier(AddSaleProvider::addSaleState).setPriceByCount(true);
        focus(0, 2);
        manager(0).onKeyTap(QStringLiteral("next"), *c);
        QCOMPARE(c->read(SaleInputProviders::focusIndexProvider(0)), 4);
    }

    // A selection of -1, -1 means that no caret was placed, and the key then acts at the end of
    // the text. An expected caret of -1 stands for a refused key. Rows with a real position state
    // the caret even when the key is refused, as in "second minus refused", where it stays at 0.
    void keyRules_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        QTest::newRow("minus on weight ignored") << 0 << 3 << "2" << 0 << 0 << "-" << "2" << 0;
        QTest::newRow("minus on tare at 0") << 0 << 15 << "2" << 0 << 0 << "-" << "-2" << 1;
        QTest::newRow("second minus refused") << 0 << 15 << "-2" << 0 << 0 << "-" << "-2" << 0;
        QTest::newRow("minus at 1 refused") << 0 << 15 << "2" << 1 << 1 << "-" << "2" << 1;
        QTest::newRow("second point refused") << 0 << 2 << "1.5" << -1 << -1 << "." << "1.5" << -1;
        QTest::newRow("point between digits") << 0 << 2 << "15" << 1 << 1 << "." << "1.5" << 2;
        QTest::newRow("whole-yuan total refuses decimals") << 0 << 5 << "12." << -1 << -1 << "1" << "12." << -1;
        // The point itself is accepted, giving "12.", and it is the digit after it that the row
        // above refuses.
        QTest::newRow("whole-yuan total takes the point") << 0 << 5 << "12" << -1 << -1 << "." << "12." << 3;
        QTest::newRow("count takes any digits") << 0 << 2 << "12.34" << -1 << -1 << "5" << "12.345" << 6;
        QTest::newRow("quick amount is money") << 1 << 2 << "12." << -1 << -1 << "1" << "12." << -1;
        QTest::newRow("quick note is not") << 1 << 4 << "12." << -1 << -1 << "1" << "12.1" << 4;
        QTest::newRow("digit replaces selection") << 0 << 2 << "123" << 0 << 3 << "9" << "9" << 1;
        QTest::newRow("del at 0 keeps") << 0 << 2 << "123" << 0 << 0 << "del" << "123" << 0;
        QTest::newRow("del of a range") << 0 << 2 << "123" << 1 << 3 << "del" << "1" << 1;
        // With the caret at 2 in "123" the character before it goes, leaving "13" and the caret at
        // 1. The next row selects from 3 back to 1 and must act like 1 to 3.
        QTest::newRow("del before caret") << 0 << 2 << "123" << 2 << 2 << "del" << "13" << 1;
        QTest::newRow("reversed selection") << 0 << 2 << "123" << 3 << 1 << "del" << "1" << 1;
        QTest::newRow("clear") << 0 << 6 << "88" << -1 << -1 << "clear" << "" << 0;
        // Eight nines fit; a ninth would pass the limit, so text and selection stay as they were.
        QTest::newRow("over the money limit") << 0 << 6 << "99999999" << -1 << -1 << "9" << "99999999" << -1;
    }
    void keyRules() {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, before);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, key);
        QFETCH(QString, after);
        QFETCH(int, caret);
        SaleInputManager &m = manager(kind);
        // The text is set directly, past the key rules, so a row can start from a state such as
        // "12." without typing it.
        m.field(index)->setValue(before, selStart, selEnd);
        focus(kind, index);
        m.onKeyTap(key, *c);
        QCOMPARE(m.field(index)->text(), after);
        if (caret >= 0) {
            QCOMPARE(m.field(index)->selectionStart(), caret);
            QCOMPARE(m.field(index)->selectionEnd(), caret);
        } else {
            QCOMPARE(m.field(index)->selectionStart(), selStart);  // a refused key changes nothing
        }
    }

    // Index -1 means no field has focus. Save and hide work on the form and still take effect,
    // while clear needs a field and must leave the 5 alone. Two save taps give 2: the holder
    // counts taps, so a repeated tap is still a change to its listeners.
    void saveAndHideWithoutFocus() {
        SaleInputManager &m = manager(0);
        focus(0, -1);
        m.field(2)->setText(QStringLiteral("5"));
        m.onKeyTap(QStringLiteral("save"), *c);
        m.onKeyTap(QStringLiteral("save"), *c);
        QCOMPARE(c->read(SaleInputProviders::savableProvider(0)), 2);
        m.onKeyTap(QStringLiteral("clear"), *c);
        QCOMPARE(m.field(2)->text(), QStringLiteral("5"));
        c->holder(SaleInputProviders::keyboardVisibleProvider(0)).setState(true);
        m.onKeyTap(QStringLiteral("k"), *c);
        QVERIFY(!c->read(SaleInputProviders::keyboardVisibleProvider(0)));
    }

    void unknownKind() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SaleInputProviders::saleInputManagerProvider(7));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SaleInputManager(-1));
        // The macro above checks just the exception's type, so the text is caught by hand.
        try {
            SaleInputManager bad(7);
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("unknown sale type"));
        }
        QCOMPARE(manager(0).fieldCount(), 16);
        QCOMPARE(manager(1).fieldCount(), 6);
        QCOMPARE(manager(2).fieldCount(), 14);
    }

    // Leaving the record tab drops the last listener of the forms' fields: what was typed on the
    // detailed and quick forms stays until the account changes; other kinds start empty again.
    void keptUntilAccountReset() {
        for (int kind : {0, 1, 3}) {
            // The form lives for one pass of the loop, and its end also ends the subscription made
            // in its name. That leaves the manager without a listener, as when the screen closes.
            QObject form;
            c->subscribe(SaleInputProviders::saleInputManagerProvider(kind), &form, [] {});
            manager(kind).field(2)->setText(QStringLiteral("12"));
        }
        manager(1).photo = QStringLiteral("/tmp/voucher.jpg");
        // Dropping an unused manager waits for the event loop, so the checks below would prove
        // nothing without this.
        QCoreApplication::processEvents();
        QCOMPARE(manager(0).field(2)->text(), QStringLiteral("12"));
        QCOMPARE(manager(1).field(2)->text(), QStringLiteral("12"));
        QCOMPARE(manager(1).photo, QStringLiteral("/tmp/voucher.jpg"));
        // Must come before the next manager(3) call, which builds a new one and would make the
        // holder alive again.
        QVERIFY(!c->isAlive(SaleInputProviders::saleInputManagerProvider(3)));
        QCOMPARE(manager(3).field(2)->text(), QString());

        QObject form;
        int heard = 0;
        c->subscribe(SaleInputProviders::saleInputManagerProvider(0), &form, [&] { ++heard; });
        c->invalidateGroup(QString::fromLatin1(SessionDataReset::kGroup));
        QCOMPARE(heard, 1);  // a form still open hears that its fields were replaced
        QCOMPARE(manager(0).field(2)->text(), QString());
        QCOMPARE(manager(1).field(2)->text(), QString());
        QCOMPARE(manager(1).photo, QString());
    }

    void goodsPickMovesFocus() {
        focusNextInputAfterGoodsSelected(*c, 0);
        QCOMPARE(c->read(SaleInputProviders::focusIndexProvider(0)), 2);
        QVERIFY(c->read(SaleInputProviders::keyboardVisibleProvider(0)));
        focusNextInputAfterGoodsSelected(*c, 1);
        QCOMPARE(c->read(SaleInputProviders::focusIndexProvider(1)), 2);
    }

    // Field 4 starts as "old", so a row can tell kept, replaced and cleared apart. With reverse
    // pricing and a total present the price is left to the u callback and the preset is not
    // written. A preset of "0" counts as none: in plain pricing the field is emptied and no
    // callback runs.
    void presetUnitPrice_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("converse");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("price");  // field 4 after
        QTest::addColumn<QString>("calls");  // p price changed, t total, u unit price
        QTest::newRow("preset, plain") << "4.5" << false << "" << "4.5" << "p";
        QTest::newRow("preset, reverse, no total") << "4.5" << true << "" << "4.5" << "t";
        QTest::newRow("preset, reverse, total") << "4.5" << true << "90" << "old" << "u";
        QTest::newRow("no preset, reverse, total") << "" << true << "90" << "old" << "u";
        QTest::newRow("no preset") << "0" << false << "90" << "" << "";
    }
    void presetUnitPrice() {
        QFETCH(QString, preset);
        QFETCH(bool, converse);
        QFETCH(QString, total);
        QFETCH(QString, price);
        QFETCH(QString, calls);
        c->notifier(AddSaleProvider::addSaleState).setCalcPriceConverse(converse);
        SaleInputManager &m = manager(0);
        m.field(4)->setText(QStringLiteral("old"));
        m.field(5)->setText(total);
        GoodsItem goods;
        goods.id = 3;
        goods.unit_price = preset;
        // Each callback adds its letter, so the text shows which ran, how often and in what order.
        QString ran;
        applyGoodsPresetUnitPrice([&] { ran += QLatin1Char('t'); }, [&] { ran += QLatin1Char('u'); }, m, goods,
                                  [&] { ran += QLatin1Char('p'); }, *c);
        QCOMPARE(m.field(4)->text(), price);
        QCOMPARE(ran, calls);
    }
};

QTEST_MAIN(TestSaleInputManager)
#include "tst_sale_input_manager.moc"
