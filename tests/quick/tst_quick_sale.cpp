/*
 * Exercises recording a quick sale and editing a stored one: what is sent, what is refused, and
 * what the form holds after success, failure or early closing. For each test, init() sets a fixed
 * clock, starts a fake server and points the photo storage at that server; cleanup() undoes this.
 * A test signs in first, because that fills the goods and buyer lists, then opens a page, fills it
 * and saves. Results are read from the requests the server received, the toasts shown, and two
 * shared states that outlive a page: draft() for the chosen buyer and goods, kept() for typed text
 * and the photo.
 */
#include <QLabel>
#include <QtTest/QTest>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/modify_simple_record_page.h"
#include "home/page/add_sale/quick_sale_form.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "widgets/overlay_host.h"
#include "home/page/add_sale/simple_record_page.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "home/provider/home_provider.h"
#include "pickers/picker_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "support/picker_helpers.h"
#include "util/ali_oss.h"
#include "util/mo_date_utils.h"
#include "util/operation_log/operation_log_service.h"
#include "widgets/app_list_view.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "util/string_extension.h"

namespace {

// Part of each upload path, so keyOf() relies on its length to cut the object key out.
const QString kBucket = QStringLiteral("voucher-bucket");



// The only goods signIn() puts in the list. Typing "bc" in the picker finds it by these initials,
// and the rail shows it as its single row.
GoodsItem cabbage() {
    GoodsItem g;
    g.id = 5;
    g.name = QStringLiteral("白菜");
    g.unit = QStringLiteral("斤");
    g.is_often = QStringLiteral("1");
    g.initials = QStringLiteral("BC");
    return g;
}

// The buyer most tests use; "zs" finds it in the picker. Its id 12 is what the expected request
// texts contain as buyer_id.
BuyerItem zhang() {
    BuyerItem b;
    b.id = 12;
    b.name = QStringLiteral("张三");
    b.mobile = QString();
    b.initials = QStringLiteral("ZS");
    return b;
}

// The day's operation log since the last look, without the time of each line.
class LogReader {
public:
    // Takes the current length as the starting point, so create the reader after the page is open
    // and just before the action whose log lines matter.
    LogReader() { m_seen = text().size(); }
    static QString text() {
        // The flush must finish before the read, otherwise lines still waiting to be written would
        // be absent from the text and turn up in a later look.
        waitTask(OperationLogService::instance().flush());
        return waitTask(OperationLogService::instance().readPlaintextForDate(Clock::now().date()));
    }
    // Each call consumes what it returns: the new length is stored, so a second call gives just
    // the lines written in between. The offset is valid because the day's text only grows, and
    // because the clock stays on one date while a reader is in use.
    QStringList fresh() {
        const QString all = text();
        const QString tail = all.mid(m_seen);
        m_seen = all.size();
        QStringList out;
        for (const QString &line : tail.split(u'\n', Qt::SkipEmptyParts))
            out << line.mid(7);
        return out;
    }

private:
    // Length of the log text at the last look, in QString characters rather than bytes or lines.
    qsizetype m_seen = 0;
};

}  // namespace

// The quick sale form and the page that edits a stored quick sale, driven as a user would,
// against a loopback server that also stands in for the photo storage.
class TestQuickSale : public QObject {
    Q_OBJECT

    PickerEnv env;
    // Lives as long as the test object, so files in it are shared by all tests. A test that wants
    // to delete a photo has to work on its own copy.
    QTemporaryDir m_dir;
    // Path of the small PNG that initTestCase() writes; tests read it and leave it in place.
    QString m_photo;
    // Set up anew for each test. Time moves only when a test calls advanceSecs(), which is what
    // makes exact comparisons of sale dates possible.
    std::unique_ptr<FixedClock> m_clock;
    // How the storage stand-in answers a PUT: 200, 403, or 0 for never.
    std::shared_ptr<std::atomic<int>> m_putStatus = std::make_shared<std::atomic<int>>(200);
    std::shared_ptr<std::atomic<int>> m_putDelay = std::make_shared<std::atomic<int>>(0);

    // The record being composed: chosen buyer, chosen goods and sale type. The edit page borrows
    // the same state while it is open.
    AddSaleNotifier &draft() { return env.container->notifier(AddSaleProvider::addSaleState); }
    // The inputs of the quick form, filed under index 1. They belong to the container and not to
    // the page, so a form that is closed and opened again finds its text and photo here.
    SaleInputManager &kept() { return env.container->notifier(SaleInputProviders::saleInputManagerProvider(1)); }

    // User type 2 is the account whose counterparty is a seller. A penny of 0 gives a book that
    // takes whole amounts only, and a remain of 0 makes the goods go after a save. With withBook
    // false the user is signed in but no book is loaded.
    void signIn(qint64 userType = 1, qint64 penny = 1, qint64 remain = 1, bool withBook = true) {
        UserInfo u;
        u.id = 3;
        u.name = QStringLiteral("王五");
        u.user_type = userType;
        u.book_id = 8;
        u.token = QStringLiteral("tok");
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
        BookInfo b;
        b.id = 8;
        b.is_penny = penny;
        b.is_remain_last_goods = remain;
        if (withBook)
            env.container->notifier(BookProviders::bookInfo).onSuccess(b);
        // A failed QCOMPARE in a helper returns from the helper only; the calling test runs on,
        // though it is already marked as failed.
        QCOMPARE(env.container->read(BookProviders::bookInfo).has_value(), withBook);
        // Signing in starts the account's lists over.
        env.setGoods({cabbage()});
        // Has to come after the login, which would otherwise empty the lists again.
        env.setBuyers({zhang()});
    }

    // Pushed without a transition, so the page is in its final place once settle() returns and can
    // take clicks and keys.
    SimpleRecordPage *openQuick() {
        auto *page = new SimpleRecordPage;
        env.nav->push(page, {.name = QStringLiteral("/quick"), .transition = RouteTransition::None});
        settle();
        return page;
    }
    // Hands the file to the slot directly, without going through a file dialog.
    void choosePhoto(SimpleRecordPage *page, const QString &path) {
        page->photoSlot()->updateParams(PickedFile::fromPath(path), false);
    }
    // Buyer and goods are set on the draft instead of through the pickers. Field numbers hold
    // throughout: 0 goods, 1 buyer, 2 amount, 3 date, 4 note.
    void fill(SimpleRecordPage *page, const QString &amount, const QString &note = QString()) {
        draft().setBuyerItem(zhang());
        draft().setGoodsItem(cabbage());
        page->field(2)->lineEdit()->setFocus();
        // Typing replaces the selected text. With an empty amount nothing is typed and the old
        // text stays, which is harmless on a new form but is why the edit test presses Delete
        // first.
        page->field(2)->lineEdit()->selectAll();
        typeText(page->field(2)->lineEdit(), amount);
        if (!note.isEmpty()) {
            page->field(4)->textEdit()->setFocus();
            typeText(page->field(4)->textEdit(), note);
        }
    }
    // A real mouse click and not a call to the handler, so a disabled button ignores it just as it
    // would for a user.
    void press(StyledButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Photo uploads are the PUT requests, which separates them from the application's calls on the
    // same server.
    QList<FakeApiRequest> puts() {
        QList<FakeApiRequest> out;
        for (const FakeApiRequest &r : env.api->requests())
            if (r.method == "PUT")
                out << r;
        return out;
    }
    // The content value is itself JSON, carried as a string inside the JSON body. Unwrapping one
    // level gives the inner text exactly as it was written, so key order and number formatting can
    // be compared.
    QString contentOf(const FakeApiRequest &r) { return r.json().value(QStringLiteral("content")).toString(); }
    // A path has the form "/voucher-bucket/KEY". The bucket name has 14 characters and the two
    // slashes add 2, so everything from position 16 on is the key.
    QString keyOf(const FakeApiRequest &put) { return put.path.mid(kBucket.size() + 2); }
    // Whole seconds since 1970, the unit in which sale_date is sent.
    qint64 now() { return m_clock->now().toSecsSinceEpoch(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(0x2E, 0x7D, 0x57));
        m_photo = m_dir.filePath(QStringLiteral("voucher.png"));
        QVERIFY(img.save(m_photo));
        // Applies to the whole run. successResetsTheForm depends on it when it reads the overlay's
        // contents while it is still showing.
        SaleSaveSuccessOverlay::setManualClock(true);
    }

    void init() {
        // Comes before env.setUp(), so that whatever is built there already reads this time. The 3
        // seconds matter: a new sale keeps them, while the date picker works in whole minutes.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        env.api->setSignatureCheck(false);
        m_putStatus->store(200);
        m_putDelay->store(0);
        // Local copies of the shared pointers let the handler keep the values alive by itself,
        // without capturing the test object.
        auto status = m_putStatus;
        auto delay = m_putDelay;
        // Answers whatever a test has not registered with on(). Both values are read when a
        // request arrives, so a test can let the first upload fail and the next succeed. A status
        // of 0 leaves the request open, 200 gives an empty body, and other values come with a
        // small error body.
        env.api->setDefaultHandler([status, delay](const FakeApiRequest &r) {
            if (r.method != "PUT")
                return FakeApi::ok();
            if (status->load() == 0)
                return FakeApi::never();
            return FakeApi::text(status->load(), status->load() == 200 ? "" : "<Error/>").withDelay(delay->load());
        });
        // Built after env.setUp(), because the endpoint needs the port of the server started
        // there.
        OssClientConfig oss;
        oss.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(env.api->port());
        oss.bucket = kBucket;
        oss.region = QStringLiteral("test-region");
        oss.accessKeyId = [] { return QStringLiteral("LTAItestkeyid0123456789A"); };
        oss.accessKeySecret = [] { return QStringLiteral("testsecret0123456789abcdefghij"); };
        AliOss::init(oss);
    }
    // Qt Test calls this after a failed test too, so the 200 ms wait set by one upload test cannot
    // carry over into the next. The environment goes down first, while the storage client still
    // exists, and the clock is released last.
    void cleanup() {
        AliOss::uploadWaitMs = 30000;
        env.tearDown();
        delete AliOss::oss;
        // The pointer is static and outlives the client, so it is cleared until init() creates the
        // next one.
        AliOss::oss = nullptr;
        m_clock.reset();
    }

    // ---- quick form ----

    void contentIsByteExact_data() {
        QTest::addColumn<bool>("withPhoto");
        QTest::addColumn<QString>("note");
        QTest::newRow("photo and note") << true << "赊";
        // The optional parts are both present in one row and both absent in the other, which shows
        // that an empty note or photo leaves its key out instead of sending an empty value.
        QTest::newRow("no photo, no note") << false << "";
    }
    // Compares the whole content text, so a changed key order, an added key or a reformatted
    // number fails here. The amount is sent as typed: "12.50" keeps its last zero, in
    // should_amount and in debt alike.
    void contentIsByteExact() {
        QFETCH(bool, withPhoto);
        QFETCH(QString, note);
        signIn();
        env.api->on("add_sale", FakeApi::ok());
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("12.50"), note);
        if (withPhoto)
            choosePhoto(page, m_photo);
        press(page->saveButton());
        // With a photo there are two requests, the upload and the sale; without one, just the
        // sale. The exact count afterwards catches extra requests.
        QVERIFY(env.api->waitForRequests(withPhoto ? 2 : 1));
        const QList<FakeApiRequest> all = env.api->requests();
        QCOMPARE(all.size(), withPhoto ? 2 : 1);
        QString expected = QStringLiteral("[{\"buyer_id\":12,\"oper_id\":3,\"goods_name\":\"白菜\",\"should_amount\":\"12.50\","
                                          "\"debt\":\"12.50\",\"state\":0,\"sale_date\":%1,\"type\":2,")
                               .arg(now());
        // The note sits between type and modify_date, so its piece brings its own trailing comma;
        // img_url comes last and brings a leading one.
        if (!note.isEmpty())
            expected += QStringLiteral("\"note\":\"%1\",").arg(note);
        expected += QStringLiteral("\"modify_date\":0,\"operate_date\":0");
        if (withPhoto) {
            QCOMPARE(all[0].method, QByteArray("PUT"));  // the photo is stored before the sale
            // The key is not known in advance, so the expected address is built from the key the
            // server actually received.
            expected += QStringLiteral(",\"img_url\":\"%1\"").arg(AliOss::objectUrl(keyOf(all[0])));
            QVERIFY(AliOss::objectUrl(keyOf(all[0])).startsWith(
                QStringLiteral("http://127.0.0.1:%1/voucher-bucket/").arg(env.api->port())));
        }
        expected += QStringLiteral("}]");
        QCOMPARE(all.last().relativePath, QStringLiteral("add_sale"));
        QCOMPARE(contentOf(all.last()), expected);
        // The request is recorded before its answer reaches the page, so the end of saving has to
        // be waited for.
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(env.toast.shown.isEmpty());
    }

    void checksRefuseWithoutSending_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("penny");
        QTest::addColumn<QString>("setup");  // "", "nobook", "nobuyer", "nogoods", "buyeraccount"
        QTest::addColumn<QString>("toast");
        // Three different refusals: no usable amount, decimals in a book that takes whole amounts,
        // and a form or size outside the limit. "." has no value at all and falls under the first,
        // while "12." has one and falls under the last.
        const QString invalid = QStringLiteral("请输入有效金额");
        const QString whole = QStringLiteral("未开启货品总价保留小数，金额需为整数");
        const QString limit = QStringLiteral("金额不能超过99999999.99，最多两位小数");
        QTest::newRow("empty") << "" << qint64(1) << "" << invalid;
        QTest::newRow("zero") << "0" << qint64(1) << "" << invalid;
        QTest::newRow("point") << "." << qint64(1) << "" << invalid;
        QTest::newRow("decimals, whole-yuan book") << "12.5" << qint64(0) << "" << whole;
        QTest::newRow("nine digits") << "123456789" << qint64(1) << "" << limit;
        QTest::newRow("point without digits") << "12." << qint64(1) << "" << limit;
        QTest::newRow("three decimals") << "1.234" << qint64(1) << "" << limit;
        QTest::newRow("no book") << "12" << qint64(1) << "nobook" << QStringLiteral("保存失败，请重新登录后再试");
        QTest::newRow("no buyer") << "12" << qint64(1) << "nobuyer" << QStringLiteral("请选择买家和货品");
        QTest::newRow("no goods") << "12" << qint64(1) << "nogoods" << QStringLiteral("请选择买家和货品");
        // The same missing counterparty as in "no buyer", but this account is asked for a seller
        // instead.
        QTest::newRow("buyer account") << "12" << qint64(1) << "buyeraccount" << QStringLiteral("请选择卖家和货品");
    }
    // A photo is chosen in every row on purpose: if a check ran after the upload, the PUT would
    // show in the request count, which must stay 0.
    void checksRefuseWithoutSending() {
        QFETCH(QString, amount);
        QFETCH(qint64, penny);
        QFETCH(QString, setup);
        QFETCH(QString, toast);
        signIn(setup == "buyeraccount" ? 2 : 1, penny, 1, setup != "nobook");
        SimpleRecordPage *page = openQuick();
        fill(page, amount);
        choosePhoto(page, m_photo);
        // Done after fill(), because fill() sets both the buyer and the goods.
        if (setup == "nobuyer" || setup == "buyeraccount")
            draft().setBuyerItem(std::nullopt);
        if (setup == "nogoods")
            draft().setGoodsItem(std::nullopt);
        LogReader log;
        // Requests sent while signing in and opening the page would otherwise be counted.
        env.api->clearRequests();
        press(page->saveButton());
        // There is no event to wait for when nothing should happen, so a request sent by mistake
        // gets 60 ms to arrive.
        settle(60);
        QCOMPARE(env.toast.shown, QStringList{toast});
        QCOMPARE(env.api->requestCount(), 0);
        QVERIFY(!page->isSaving());
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(log.fresh(), QStringList());  // the quick form writes no "v"
    }

    void uploadFailuresKeepEverything_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast");
        // The number of uploads that reach the server. A missing file is noticed before anything
        // is sent, hence 0; the other two fail after the PUT went out.
        QTest::addColumn<int>("putsSent");
        QTest::newRow("file gone") << "gone" << AliOss::kFileMissing << 0;
        QTest::newRow("no answer") << "timeout" << AliOss::kTimedOut << 1;
        QTest::newRow("storage refuses") << "403" << AliOss::kFailed << 1;
    }
    // Each failure has to leave the amount, note, photo and sale time alone and send no sale, so
    // that the user can simply press save again.
    void uploadFailuresKeepEverything() {
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        QFETCH(int, putsSent);
        signIn();
        env.api->on("add_sale", FakeApi::ok());
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("30"), QStringLiteral("早市"));
        QString photo = m_photo;
        if (failure == "gone") {
            // Works on a copy, since later tests still need the shared photo.
            photo = m_dir.filePath(QStringLiteral("gone.png"));
            QFile::copy(m_photo, photo);
        }
        choosePhoto(page, photo);
        // Deleted only after it was chosen: the form accepted a file that existed and finds it
        // gone when saving.
        if (failure == "gone")
            QFile::remove(photo);
        if (failure == "timeout") {
            // The server never answers and the client gives up after 200 ms instead of the usual
            // 30 seconds.
            m_putStatus->store(0);
            AliOss::uploadWaitMs = 200;
        }
        if (failure == "403")
            m_putStatus->store(403);
        // Taken before the clock moves on by 90 seconds. A failed save must keep 09:07:03 as the
        // sale time and not take 09:08:33.
        const qint64 saleTime = page->saleTime();
        m_clock->advanceSecs(90);
        press(page->saveButton());
        QCOMPARE(page->saveButton()->isEnabled(), failure == "gone");  // a missing file fails at once
        QTRY_COMPARE(env.toast.shown, QStringList{toast});
        QVERIFY(!page->isSaving());
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(puts().size(), putsSent);
        QCOMPARE(env.api->requestsTo("add_sale").size(), 0);
        QCOMPARE(page->field(2)->lineEdit()->text(), QStringLiteral("30"));
        QCOMPARE(page->field(4)->textEdit()->toPlainText(), QStringLiteral("早市"));
        QCOMPARE(page->chosenPhoto()->path, photo);
        QVERIFY(failure == "gone" || page->photoSlot()->hasPreview());
        QCOMPARE(page->saleTime(), saleTime);
        // The file no longer exists, so a second press could not succeed.
        if (failure == "gone")
            return;
        // The storage answers again: the next press saves at once.
        m_putStatus->store(200);
        // Cleared so that only toasts of the second attempt would be in the list.
        env.toast.shown.clear();
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 1);
        QVERIFY(contentOf(env.api->requestsTo("add_sale").first()).contains(QStringLiteral("\"img_url\":")));
        QTRY_VERIFY(!page->isSaving());
    }

    // Two presses (and the save keys) while the upload runs: one upload, one sale.
    void twoPressesOneUploadOneSale() {
        signIn();
        env.api->on("add_sale", FakeApi::ok());
        // Keeps the upload running long enough for the second click and the Ctrl+S to fall inside
        // it.
        m_putDelay->store(250);
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("8"));
        choosePhoto(page, m_photo);
        press(page->saveButton());
        // Saving must be marked before the first click returns; the next press comes straight
        // after it, without the event loop being waited on.
        QVERIFY(page->isSaving());
        press(page->saveButton());
        QTest::keyClick(page->field(2)->lineEdit(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 1);
        QTRY_VERIFY(!page->isSaving());
        // Allows a late duplicate to show up before the requests are counted.
        settle(100);
        QCOMPARE(puts().size(), 1);
        QCOMPARE(env.api->requestsTo("add_sale").size(), 1);
        QVERIFY(env.toast.shown.isEmpty());
    }

    void closedDuringUploadSavesNothing() {
        signIn();
        env.api->on("add_sale", FakeApi::ok());
        m_putDelay->store(200);
        // The test deletes the page itself, and the guarded pointer turns null at that moment.
        QPointer<SimpleRecordPage> page = openQuick();
        fill(page, QStringLiteral("45"), QStringLiteral("下午"));
        choosePhoto(page, m_photo);
        press(page->saveButton());
        // The upload must have reached the server before the page goes, otherwise the closing
        // would come too early to test anything.
        QVERIFY(env.api->waitForRequests(1));
        delete page.data();
        // Twice the 200 ms delay, so the upload's answer has arrived by then and a sale that still
        // followed from it would be seen.
        settle(400);
        QCOMPARE(env.api->requestsTo("add_sale").size(), 0);
        QVERIFY(env.toast.shown.isEmpty());
        // A new page, whose contents can only come from kept() and the draft.
        SimpleRecordPage *again = openQuick();
        QCOMPARE(again->field(2)->lineEdit()->text(), QStringLiteral("45"));
        QCOMPARE(again->field(4)->textEdit()->toPlainText(), QStringLiteral("下午"));
        QCOMPARE(again->field(0)->lineEdit()->text(), QStringLiteral("白菜"));
        QCOMPARE(again->field(1)->lineEdit()->text(), QStringLiteral("张三"));
        QVERIFY(again->photoSlot()->hasPreview());
        QCOMPARE(again->chosenPhoto()->path, m_photo);
        // The photo already stored is not stored again.
        press(again->saveButton());
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 1);
        // Counted over both pages: the upload that ended after the first page closed is reused by
        // the second.
        QCOMPARE(puts().size(), 1);
    }

    void successResetsTheForm_data() {
        QTest::addColumn<qint64>("remain");
        QTest::newRow("goods stay") << qint64(1);
        QTest::newRow("goods go") << qint64(0);
    }
    // A success clears the buyer, amount, note and photo, and sets the sale time to the present.
    // Whether the goods stay depends on the book's setting.
    void successResetsTheForm() {
        QFETCH(qint64, remain);
        signIn(1, 1, remain);
        env.api->on("add_sale", FakeApi::ok());
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("12.5"), QStringLiteral("赊"));
        choosePhoto(page, m_photo);
        // One hour later the date still reads 2026-03-05, but the sale time must be 10:07:03.
        // Without the step, a sale time that was never renewed would pass the comparison.
        m_clock->advanceSecs(3600);
        QTest::keyClick(page->field(4)->textEdit(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(SaleSaveSuccessOverlay::active());
        QTRY_VERIFY(!page->isSaving());
        const SaleSaveSuccessInfo info = SaleSaveSuccessOverlay::active()->info();
        QCOMPARE(info.title, QStringLiteral("记账成功"));
        QCOMPARE(info.amount, *Decimal::parse(u"12.5"));
        QCOMPARE(info.subtitle(), StringExtension::isolated(QStringLiteral("张三")) + QStringLiteral(" · ") + StringExtension::isolated(QStringLiteral("白菜")));
        QCOMPARE(page->field(0)->lineEdit()->text(), remain ? QStringLiteral("白菜") : QString());
        // An id of 0 stands for nothing chosen.
        QCOMPARE(env.container->read(AddSaleProvider::goodsItem).id, remain ? 5 : 0);
        QCOMPARE(env.container->read(AddSaleProvider::buyerItem).id, 0);
        for (int i : {1, 2})
            QCOMPARE(page->field(i)->lineEdit()->text(), QString());
        QCOMPARE(page->field(4)->textEdit()->toPlainText(), QString());
        QVERIFY(!page->photoSlot()->hasPreview());
        QVERIFY(!page->chosenPhoto());
        QVERIFY(kept().photo.isEmpty());
        QCOMPARE(page->field(3)->lineEdit()->text(), QStringLiteral("2026-03-05"));
        QCOMPARE(page->saleTime(), now());
        // No field is marked as focused, and the check below makes sure that the real keyboard
        // focus has left the page as well.
        QCOMPARE(env.container->read(SaleInputProviders::focusIndexProvider(1)), -1);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(!focus || !page->isAncestorOf(focus));
        QVERIFY(env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
        // The next sale carries no photo.
        fill(page, QStringLiteral("3"));
        // The upload count stays at 1 over both sales, so the first sale's photo is neither sent
        // again nor attached to the second.
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 2);
        QVERIFY(!contentOf(env.api->requestsTo("add_sale").last()).contains(QStringLiteral("img_url")));
        QCOMPARE(puts().size(), 1);
    }

    // The data part of a success does not wait for the form.
    void successAfterTheFormClosed() {
        // Unlike closedDuringUploadSavesNothing, the page closes when the sale itself is already
        // on its way. The sale then counts as saved, so the kept inputs and the draft must be
        // cleared without a form. The goods setting is 0, so the goods go too.
        signIn(1, 1, 0);
        env.api->on("add_sale", FakeApi::ok().withDelay(250));
        QPointer<SimpleRecordPage> page = openQuick();
        fill(page, QStringLiteral("9"), QStringLiteral("晚"));
        choosePhoto(page, m_photo);
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 1);
        delete page.data();
        QTRY_VERIFY(env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider));
        // Field 3, the date, is left out, since it is not emptied by a save.
        for (int i : {0, 1, 2, 4})
            QCOMPARE(kept().field(i)->text(), QString());
        QVERIFY(kept().photo.isEmpty());
        QCOMPARE(env.container->read(AddSaleProvider::buyerItem).id, 0);
        QCOMPARE(env.container->read(AddSaleProvider::goodsItem).id, 0);
        QVERIFY(!draft().state().saleItem);
    }

    // A transport failure keeps everything; the retry is the same request with the same session.
    void retryAfterTransportFailure() {
        signIn();
        env.api->on("add_sale", FakeApi::error(1002, QStringLiteral("网络连接失败，请检查网络")));
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("66"));
        choosePhoto(page, m_photo);
        press(page->saveButton());
        QTRY_COMPARE(env.toast.shown, QStringList{QStringLiteral("网络连接失败，请检查网络")});
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(page->field(2)->lineEdit()->text(), QStringLiteral("66"));
        QVERIFY(page->chosenPhoto());
        env.api->on("add_sale", FakeApi::ok());
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 2);
        const auto saves = env.api->requestsTo("add_sale");
        // Equal session and equal body make the second request a repeat of the first and not a new
        // sale. The stored photo's address is part of that body, which is why the upload count
        // remains 1.
        QCOMPARE(saves[1].header("session"), saves[0].header("session"));
        QCOMPARE(saves[1].body, saves[0].body);
        QCOMPARE(puts().size(), 1);
    }

    // After a pick by F3 the keyboard is on the amount, as after F2: typing and Tab go on inside
    // the form, not from the app bar.
    void buyerPickLeavesKeyboardInTheForm() {
        signIn();
        SimpleRecordPage *page = openQuick();
        // Without a focused input the key goes to the window, so F3 has to work from there.
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();  // as after Ctrl+2: no input has the keyboard yet
        QTest::keyClick(env.window.get(), Qt::Key_F3);
        // A layer on its way out still counts as the top layer, so isClosing() is checked before
        // typing into it.
        QTRY_VERIFY(env.topLayer() && !env.topLayer()->isClosing());
        QTest::keyClicks(QApplication::focusWidget(), "zs");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(page->field(1)->lineEdit()->text(), QStringLiteral("张三"));
        QTRY_VERIFY(!env.topLayer());
        QTRY_VERIFY(page->field(2)->lineEdit()->hasFocus());
        typeText(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(page->field(2)->lineEdit()->text(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The focus is on the field itself and not on its inner line edit, because the date is
        // picked and not typed.
        QCOMPARE(QApplication::focusWidget(), page->field(3));  // the date, as the rows read
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page->field(4)->textEdit()->hasFocus());
    }

    // Walks through a complete sale without the mouse: F2 for goods, F3 for the buyer, Tab through
    // the amount, date, note and photo, F4 for the date picker and Ctrl+S to save.
    void keyboardOnly() {
        signIn();
        env.api->on("add_sale", FakeApi::ok());
        SimpleRecordPage *page = openQuick();
        QWidget *w = env.window.get();
        QTest::keyClick(w, Qt::Key_F2);
        QTRY_VERIFY(env.topLayer());
        QVERIFY(env.topLayer()->findChild<GoodsPickerSheet *>());
        QVERIFY(typeIntoPickerAndPick(w, QStringLiteral("bc")));
        QTRY_COMPARE(page->field(0)->lineEdit()->text(), QStringLiteral("白菜"));
        QTRY_VERIFY(page->field(2)->lineEdit()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QTRY_VERIFY(env.topLayer() && !env.topLayer()->isClosing());
        QTest::keyClicks(QApplication::focusWidget(), "zs");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(page->field(1)->lineEdit()->text(), QStringLiteral("张三"));
        QTRY_VERIFY(!env.topLayer());
        page->field(2)->lineEdit()->setFocus(Qt::TabFocusReason);
        typeText(QApplication::focusWidget(), QStringLiteral("20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->field(3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page->field(4)->textEdit()->hasFocus());
        QCOMPARE(env.container->read(SaleInputProviders::focusIndexProvider(1)), 4);
        typeText(QApplication::focusWidget(), QStringLiteral("现结"));
        // A plain text edit would by default insert a tab character; here Tab has to leave the
        // note and reach the photo tile.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->photoSlot()->tile());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(env.topLayer());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!env.topLayer());
        QTest::keyClick(w, Qt::Key_F4);
        QTRY_VERIFY(env.topLayer() && env.topLayer()->findChild<DateTimePickerSheet *>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!env.topLayer());
        // Leaving the picker with Escape must not change the time, not even by cutting off its
        // seconds.
        QCOMPARE(page->saleTime(), now());
        page->field(4)->textEdit()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 1);
        const QString content = contentOf(env.api->requestsTo("add_sale").first());
        QVERIFY(content.contains(QStringLiteral("\"should_amount\":\"20\"")));
        QVERIFY(content.contains(QStringLiteral("\"note\":\"现结\"")));
    }

    void pickedDateIsSentToTheMinute() {
        signIn();
        env.api->on("add_sale", FakeApi::ok());
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("5"));
        // Starts the date step through the test hooks, without a click on the field.
        hooks(page)._pickDate();
        QTRY_VERIFY(env.topLayer() && env.topLayer()->findChild<DateTimePickerSheet *>());
        // The sale time is 09:07:03, and the picker starts from 09:07 with the seconds dropped.
        QCOMPARE(env.topLayer()->findChild<DateTimePickerSheet *>()->selectedDateTime(),
                 localTime(2026, 3, 5, 9, 7));
        const QDateTime picked = localTime(2026, 3, 4, 18, 30);
        // Closing the layer with a value stands for confirming that choice in the picker.
        env.topLayer()->close(picked);
        // March 4 is not the clock's day, so a second layer with a notice follows. Closing it
        // without a value still leaves the picked date in place.
        QTRY_VERIFY(env.topLayer() && !env.topLayer()->findChild<DateTimePickerSheet *>());
        QStringList texts;
        for (auto *t : env.topLayer()->findChildren<KitText *>())
            texts << t->text();
        QVERIFY2(texts.join(u'|').contains(QStringLiteral("不是今天。")), qPrintable(texts.join(u'|')));
        env.topLayer()->close();
        QTRY_VERIFY(!env.topLayer());
        QCOMPARE(page->field(3)->lineEdit()->text(), QStringLiteral("2026-03-04"));
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("add_sale").size(), 1);
        QVERIFY(contentOf(env.api->requestsTo("add_sale").first())
                    .contains(QStringLiteral("\"sale_date\":%1,").arg(picked.toSecsSinceEpoch())));
    }

    // The counterparty on the form is the draft's, wherever it was chosen.
    void shownBuyerIsTheDraftBuyer() {
        // An account of type 2, so the labels speak of a seller and a buying date. The buyer is
        // changed only on the draft, never in the field, to show that the field follows it.
        signIn(2);
        SimpleRecordPage *page = openQuick();
        QCOMPARE(page->field(1)->params().label, QStringLiteral("卖家"));
        QCOMPARE(page->field(3)->params().label, QStringLiteral("买货日期"));
        draft().setBuyerItem(zhang());
        QCOMPARE(page->field(1)->lineEdit()->text(), QStringLiteral("张三"));
        draft().setBuyerItem(std::nullopt);
        QCOMPARE(page->field(1)->lineEdit()->text(), QString());
    }

    // An account reset replaces the kept inputs: the open form moves onto the new ones.
    void accountResetRebindsTheForm() {
        signIn();
        SimpleRecordPage *page = openQuick();
        fill(page, QStringLiteral("15"), QStringLiteral("旧账"));
        choosePhoto(page, m_photo);
        SessionDataReset::clear(*env.container);
        settle();
        QCOMPARE(page->field(2)->lineEdit()->text(), QString());
        QCOMPARE(page->field(4)->textEdit()->toPlainText(), QString());
        QCOMPARE(page->field(1)->lineEdit()->text(), QString());
        QVERIFY(!page->chosenPhoto());
        QVERIFY(kept().photo.isEmpty());
        // Empty fields alone would not prove the move. Typing "6" and finding it in the manager
        // read afresh from the container shows that the form writes to the new inputs and not to
        // the replaced ones.
        page->field(2)->lineEdit()->setFocus();
        QTest::keyClicks(page->field(2)->lineEdit(), "6");
        QCOMPARE(kept().field(2)->text(), QStringLiteral("6"));
    }

    void railTapFillsGoodsAndFocusesAmount() {
        signIn();
        MoStorage::setHasShownSellerAddSaleGuide();
        // Sale type 1 makes the page open on panel 1, which holds the quick form.
        draft().setSaleType(1);
        auto *tab = new AddSalePage;
        env.nav->push(tab, {.name = QStringLiteral("/add_sale_page"), .transition = RouteTransition::None});
        settle(120);
        QCOMPARE(tab->panel()->currentIndex(), 1);
        auto *page = qobject_cast<SimpleRecordPage *>(tab->panel()->slotWidget(1));
        QVERIFY(page);
        AppListView *list = tab->rail()->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        // The click goes to the viewport, whose coordinates visualRect() uses.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(page->field(0)->lineEdit()->text(), QStringLiteral("白菜"));
        QCOMPARE(env.container->read(SaleInputProviders::focusIndexProvider(1)), 2);
        QTRY_VERIFY(page->field(2)->lineEdit()->hasFocus());
    }

    // Wide, narrow, wide: the compact rows come and go without losing what was typed.
    void followsResizesBothWays() {
        signIn();
        // Below 360 pixels of page width the form uses its compact layout, so it starts compact
        // and then crosses that limit three times.
        env.window->resize(340, 720);
        SimpleRecordPage *page = openQuick();
        QCOMPARE(page->photoSlot()->tile()->width(), 96);  // compact from the start
        fill(page, QStringLiteral("7"), QStringLiteral("备"));
        page->field(4)->textEdit()->setFocus();
        for (int width : {1280, 340, 1280}) {
            env.window->resize(width, 720);
            settle(60);
            // Taken from the page and not from the window, since the page's own width decides.
            const bool compact = page->width() < 360;
            QCOMPARE(page->column()->metrics().compact, compact);
            QCOMPARE(page->photoSlot()->tile()->width(), compact ? 96 : 108);
            QCOMPARE(page->field(4)->params().minHeight.value_or(0), compact ? 56.0 : 64.0);
            QCOMPARE(page->field(4)->textEdit()->toPlainText(), QStringLiteral("备"));
            QVERIFY2(page->field(4)->textEdit()->hasFocus(),
                     QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
            QVERIFY(page->field(2)->geometry().right() < page->width());
        }
    }

    // ---- edit page ----

    SaleItem storedSale() {
        // Holds values the edit page treats in different ways: an amount with a trailing zero, an
        // extra charge that is not sent back, and type 0, which is sent as 2. No goods id is set,
        // only the goods name.
        SaleItem s;
        s.id = 501;
        s.buyer_id = 12;
        s.buyer_name = QStringLiteral("张三");
        s.goods_name = QStringLiteral("白菜");
        s.count = QStringLiteral("2");
        s.weight = QStringLiteral("0");
        s.unit = QStringLiteral("");
        s.unit_name = QStringLiteral("斤");
        s.total_amount = QStringLiteral("0");
        s.should_amount = QStringLiteral("1200.50");
        s.debt = QStringLiteral("1200.50");
        s.type = 0;
        s.note = QStringLiteral("旧");
        s.sale_date = localTime(2026, 2, 1, 8, 0).toSecsSinceEpoch();
        s.add_name_1 = QStringLiteral("运费");
        s.add_amount_1 = QStringLiteral("5");
        s.img_url = QStringLiteral("https://b.example/k.png");
        return s;
    }
    // Goes through the named route with the sale as an argument, as the application does. The cast
    // gives null if another page ended up on top, and settle() lets the page finish opening.
    ModifySimpleRecordPage *openEdit(const SaleItem &sale) {
        NavigatorUtils::push(env.nav, QStringLiteral("/modify_simple_record_page"),
                             {.arguments = QVariantMap{{"detailItem", QVariant::fromValue(sale)}}});
        auto *page = qobject_cast<ModifySimpleRecordPage *>(env.nav->topPage());
        settle(120);
        return page;
    }

    // Opened from a sale's detail sheet: a saved change closes the page and the sheet, and the
    // page under them stays.
    void savedEditClosesTheSheetBeneath() {
        signIn();
        env.api->on("modify_sale", FakeApi::ok());
        // Taken before the sheet and the page are opened, so the final comparison shows that
        // nothing beneath them was closed.
        const int depth = env.nav->depth();
        auto *sheetContent = new QLabel(QStringLiteral("sheet"));
        sheetContent->setMinimumSize(300, 200);
        QPointer<OverlayLayer> sheet = OverlayHost::of(env.nav)->showBottomSheet(sheetContent);
        settle(300);
        ModifySimpleRecordPage *page = openEdit(storedSale());
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("modify_sale").size(), 1);
        // The sheet may be deleted already or still be on its way out; either counts as closed.
        QTRY_VERIFY(!sheet || sheet->isClosing());
        QTRY_COMPARE(env.nav->depth(), depth);
    }

    void editOpensAndSendsTheStoredSale() {
        signIn();
        env.api->on("modify_sale", FakeApi::ok());
        ModifySimpleRecordPage *page = openEdit(storedSale());
        QVERIFY(page);
        QCOMPARE(page->appBar()->title(), QStringLiteral("修改欠账记录"));
        QCOMPARE(page->field(2)->params().label, QStringLiteral("欠款"));
        // The stored "1200.50" is shown, and later sent, as "1200.5".
        QCOMPARE(page->field(2)->lineEdit()->text(), QStringLiteral("1200.5"));
        QCOMPARE(page->field(3)->lineEdit()->text(), QStringLiteral("2026-02-01"));
        // Type 5 marks the draft as an edit; the log lines written by this page carry the same
        // number.
        QCOMPARE(draft().state().saleType, 5);
        QCOMPARE(env.container->read(AddSaleProvider::buyerItem).id, 12);
        // The stored sale carries only a goods name, so id 5 must come from the signed-in goods
        // list.
        QCOMPARE(env.container->read(AddSaleProvider::goodsItem).id, 5);
        // Emptying the note removes its key from the request, as on the quick form.
        page->field(4)->textEdit()->clear();
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("modify_sale").size(), 1);
        const FakeApiRequest r = env.api->requestsTo("modify_sale").first();
        // New sales carry a session header and edits do not; the sale is named by its id at the
        // front of the body.
        QVERIFY(!r.hasHeader("session"));
        QCOMPARE(r.body.left(11), QByteArray("{\"id\":501,\""));
        const QString expected = QStringLiteral(
            "[{\"buyer_id\":12,\"oper_id\":3,\"goods_name\":\"白菜\",\"count\":\"2\",\"weight\":\"0\",\"unit\":\"\",\"unit_name\":\"斤\","
            "\"total_amount\":\"0\",\"should_amount\":\"1200.5\",\"debt\":\"1200.5\",\"is_mljq\":0,\"is_calculate_by_count\":0,"
            "\"state\":0,\"sale_date\":%1,\"type\":2,\"modify_date\":0,\"operate_date\":0,"
            "\"img_url\":\"https://b.example/k.png\",\"weight_unit\":1,\"gross_weight\":\"0\",\"tare_weight\":\"0\"}]")
                                     .arg(storedSale().sale_date);
        QCOMPARE(contentOf(r), expected);
    }

    void editChecksLogTheReason_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("penny");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("reason");
        const QString whole = QStringLiteral("未开启货品总价保留小数，金额需为整数");
        const QString limit = QStringLiteral("金额不能超过99999999.99，最多两位小数");
        QTest::newRow("empty") << "" << qint64(1) << "请输入有效欠款金额" << "欠款金额无效";
        QTest::newRow("zero") << "0" << qint64(1) << "请输入有效欠款金额" << "欠款金额无效";
        QTest::newRow("point") << "." << qint64(1) << "请输入有效欠款金额" << "欠款金额无效";
        QTest::newRow("whole-yuan book") << "12.5" << qint64(0) << whole << whole;
        QTest::newRow("nine digits") << "123456789" << qint64(1) << limit << limit;
        QTest::newRow("point without digits") << "12." << qint64(1) << limit << limit;
        QTest::newRow("three decimals") << "1.234" << qint64(1) << limit << limit;
        // A penny of -1 means that no book is loaded at all.
        QTest::newRow("no book") << "12" << qint64(-1) << "保存失败，请重新登录后再试" << "账本信息为空";
    }
    // Unlike the quick form, a refused edit also writes a log line. The logged reason differs from
    // the toast for an invalid amount and for a missing book; for the other refusals both texts
    // are the same.
    void editChecksLogTheReason() {
        QFETCH(QString, amount);
        QFETCH(qint64, penny);
        QFETCH(QString, toast);
        QFETCH(QString, reason);
        signIn(1, std::max<qint64>(penny, 0), 1, penny >= 0);
        ModifySimpleRecordPage *page = openEdit(storedSale());
        page->field(2)->lineEdit()->setFocus();
        page->field(2)->lineEdit()->selectAll();
        // Typing would replace the selection, but the "empty" row types nothing, so the stored
        // amount has to be deleted first.
        QTest::keyClick(page->field(2)->lineEdit(), Qt::Key_Delete);
        typeText(page->field(2)->lineEdit(), amount);
        LogReader log;
        press(page->saveButton());
        settle(60);
        QCOMPARE(env.toast.shown, QStringList{toast});
        QCOMPARE(log.fresh(), QStringList{QStringLiteral("v|st=5|rs=") + reason});
        QCOMPARE(env.api->requestsTo("modify_sale").size(), 0);
        QCOMPARE(env.nav->topPage(), page);
    }

    // A partly repaid sale saved unchanged keeps its amount due.
    // A stored date the calendar cannot show leaves the field empty and goes back as it was stored.
    void editSendsAnUnshownDateBack_data() {
        QTest::addColumn<qint64>("stored");
        // Dates are stored in seconds. Values of this size arise when a finer unit is stored
        // instead: 1,000,000,000,000 milliseconds is a moment in 2001, but read as seconds it lies
        // tens of thousands of years ahead.
        QTest::newRow("year 33658") << qint64(1'000'000'000'000LL);
        QTest::newRow("microseconds") << qint64(1'000'000'000'000'000LL);
    }
    void editSendsAnUnshownDateBack() {
        QFETCH(qint64, stored);
        signIn();
        env.api->on("modify_sale", FakeApi::ok());
        SaleItem s = storedSale();
        s.sale_date = stored;
        ModifySimpleRecordPage *page = openEdit(s);
        QVERIFY(page);
        // The field stays empty, yet saving is not refused and the original number must not be
        // replaced by 0 or the current time.
        QCOMPARE(page->field(3)->lineEdit()->text(), QString());
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("modify_sale").size(), 1);
        const QString content = contentOf(env.api->requestsTo("modify_sale").first());
        QVERIFY2(content.contains(QStringLiteral("\"sale_date\":%1,").arg(stored)), qPrintable(content));
    }

    // The field holds the amount still due, so the total is worked out again from it: 70 due plus
    // 30 received gives 100. Sending 70 as the total would lose the payment.
    void editKeepsWhatWasReceived() {
        signIn();
        env.api->on("modify_sale", FakeApi::ok());
        SaleItem s = storedSale();
        s.should_amount = QStringLiteral("100");
        s.real_amount = QStringLiteral("30");
        s.debt = QStringLiteral("70");
        ModifySimpleRecordPage *page = openEdit(s);
        press(page->saveButton());
        QTRY_COMPARE(env.api->requestsTo("modify_sale").size(), 1);
        const QString content = contentOf(env.api->requestsTo("modify_sale").first());
        QVERIFY2(content.contains(QStringLiteral("\"should_amount\":\"100\",\"real_amount\":\"30\",\"debt\":\"70\"")),
                 qPrintable(content));
    }

    void editSuccessPopsTwiceAndRefreshesTheStoredBuyer() {
        signIn();
        env.api->on("modify_sale", FakeApi::ok());
        BuyerItem li;
        li.id = 13;
        li.name = QStringLiteral("李四");
        li.mobile = QString();
        env.setBuyers({zhang(), li});
        // The edit page puts its own sale into the shared draft; this copy is what the draft has
        // to return to.
        const AddSaleState before = draft().state();
        auto *under = new QWidget;
        env.nav->push(under, {.name = QStringLiteral("/buyer_debt_detail_page"), .transition = RouteTransition::None});
        ModifySimpleRecordPage *page = openEdit(storedSale());
        draft().setBuyerItem(li);
        QCOMPARE(page->field(1)->lineEdit()->text(), QStringLiteral("李四"));
        press(page->saveButton());
        QTRY_VERIFY(!env.toast.shown.isEmpty());
        QCOMPARE(env.toast.shown.first(), QStringLiteral("修改成功"));
        // The edit page and the page beneath it are both closed, which takes the depth from 3 to
        // 1.
        QCOMPARE(env.nav->depth(), 1);
        QVERIFY(env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QVERIFY(contentOf(env.api->requestsTo("modify_sale").first()).startsWith(QStringLiteral("[{\"buyer_id\":13,")));
        // The sale moves from buyer 12 to buyer 13, but the details fetched again are those of
        // buyer 12, to whom it belonged when it was stored.
        QTRY_COMPARE(env.api->requestsTo("buyer_debt_detail").size(), 1);
        const FakeApiRequest detail = env.api->requestsTo("buyer_debt_detail").first();
        QCOMPARE(detail.hasQuery("buyer_id") ? detail.queryValue("buyer_id")
                                             : QString::number(detail.json().value(QStringLiteral("buyer_id")).toInt()),
                 QStringLiteral("12"));
        // Closed, the page gives the record tab its draft back.
        QTRY_COMPARE(draft().state().saleType, before.saleType);
        QCOMPARE(draft().state().selectBuyerItem, before.selectBuyerItem);
        QCOMPARE(draft().state().selectGoodsItem, before.selectGoodsItem);
    }

    void editFailureKeepsThePage() {
        signIn();
        // The delay keeps the first request open while the second attempts are made.
        env.api->on("modify_sale", FakeApi::error(500, QStringLiteral("服务器繁忙")).withDelay(200));
        ModifySimpleRecordPage *page = openEdit(storedSale());
        press(page->saveButton());
        QVERIFY(!page->saveButton()->isEnabled());
        press(page->saveButton());  // disabled: nothing
        QVERIFY(env.toast.shown.isEmpty());
        page->field(2)->lineEdit()->setFocus();
        // The shortcut does not pass through the disabled button, so the page has its own guard,
        // which answers with a toast and sends nothing.
        QTest::keyClick(page->field(2)->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(env.toast.shown, QStringList{QStringLiteral("请勿重复提交")});
        // The refused repeat must not enable the button again while the first request is still
        // running.
        QVERIFY(!page->saveButton()->isEnabled());
        QTRY_COMPARE(env.toast.shown.size(), 2);
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(env.toast.shown.last(), QStringLiteral("服务器繁忙"));
        QCOMPARE(env.api->requestsTo("modify_sale").size(), 1);
        QCOMPARE(env.nav->topPage(), page);
        QCOMPARE(page->field(2)->lineEdit()->text(), QStringLiteral("1200.5"));
        // Esc from an input goes back.
        page->field(2)->lineEdit()->setFocus();
        QTest::keyClick(page->field(2)->lineEdit(), Qt::Key_Escape);
        QCOMPARE(env.nav->depth(), 1);
    }

    void editSuccessAfterThePageClosed() {
        signIn();
        // A value the edit page has to give back when it closes, checked at the end.
        draft().setBuyerItem(zhang());
        env.api->on("modify_sale", FakeApi::ok().withDelay(200));
        QPointer<ModifySimpleRecordPage> page = openEdit(storedSale());
        press(page->saveButton());
        // The page may close only once the request is out; the change then takes effect on the
        // server although nobody is looking at the page.
        QVERIFY(env.api->waitForRequests(1));
        NavigatorUtils::pop(page);
        QTRY_VERIFY(env.container->read(HomeProvider::shouldRefreshHomeProvider));
        QTRY_COMPARE(env.api->requestsTo("buyer_debt_detail").size(), 1);
        // The refresh still happens, but the success toast belongs to the page and is not shown
        // without it.
        QVERIFY(!env.toast.shown.contains(QStringLiteral("修改成功")));
        QTRY_VERIFY(!page);
        QCOMPARE(env.container->read(AddSaleProvider::buyerItem).id, 12);
        QCOMPARE(draft().state().saleType, 0);
    }

    void refusals_data() {
        QTest::addColumn<bool>("book");
        QTest::addColumn<bool>("both");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("derived");
        QTest::addColumn<QString>("message");
        // Even a number beyond what the amount type can hold has to be reported as too large and
        // not as invalid.
        QTest::newRow("too large to hold is over the limit")
            << true << true << "99999999999999999999999" << "" << "金额不能超过99999999.99，最多两位小数";
        // The typed amount is within the limit, but the total stored with it is not: 99999999 due
        // plus 30 received makes 100000029.
        QTest::newRow("derived due over the limit") << true << true << "99999999" << "100000029" << "金额不能超过99999999.99，最多两位小数";
        QTest::newRow("negative") << true << true << "-3" << "" << "请输入有效金额";
        QTest::newRow("passes") << true << true << "12.50" << "" << "";
    }
    // Calls the check directly, without a page. No refusal is compared as an empty message, which
    // is what the "passes" row expects.
    void refusals() {
        QFETCH(bool, book);
        QFETCH(bool, both);
        QFETCH(QString, amount);
        QFETCH(QString, derived);
        QFETCH(QString, message);
        BookInfo b;
        b.is_penny = 1;
        const auto refusal = refuseQuickSale({.book = book ? std::optional<BookInfo>(b) : std::nullopt,
                                              .hasCounterpartyAndGoods = both,
                                              .amount = amount,
                                              .invalidAmount = {QStringLiteral("请输入有效金额"), QString()},
                                              .alsoStored = derived.isEmpty() ? QList<QString>() : QList<QString>{derived}},
                                             SaleRoleLabels(std::nullopt));
        QCOMPARE(refusal ? refusal->message : QString(), message);
    }
};

// The test class is declared in this source file and not in a header, so its generated meta-object
// code has to be included after it.
QTEST_MAIN(TestQuickSale)
#include "tst_quick_sale.moc"
