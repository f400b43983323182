/*
 * Follows an account from sign-in to sign-out against a fake server, a test store and a state
 * container. Account and book live both in the container and in MoStorage, so cases compare the
 * two places after a step. isLogin needs account and book together. Sign-out comes from logOut()
 * or from an expiry code in a server reply, and either way the holders in the reset group go back
 * to their initial values. Hooks are global, so init() installs them and cleanup() removes them
 * for every case.
 */
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/session_data_reset.h"
#include "common/session_hooks.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "data/detail_form_engine.h"
#include "state/state_container.h"
#include "support/net_fixture.h"
#include "support/samples.h"
#include "support/test_env.h"
#include "support/test_fixture.h"
#include "util/other_utils.h"
#include "util/toast.h"

namespace {

// Stand-ins for the per-account holders that later features declare.
const QString kGroup = QString::fromLatin1(SessionDataReset::kGroup);
// kGroup has to stay above these holders, because constants at namespace scope are initialized in
// the order they are written in the file.
const ValueHolder<QString> kKeyword{QString(), {.name = "keyword", .group = kGroup}};
const ValueHolder<bool> kRefreshFlag{false, {.name = "refreshFlag", .group = kGroup}};
const ValueHolder<int> kSortType{0, {.name = "sortType", .group = kGroup}};
// Has no group, so it is the control: a reset must leave its value alone.
const ValueHolder<QString> kOutside{QString(), {.name = "outside"}};

UserInfo sampleUser(qint64 id = 12) { return samples::user(id); }
BookInfo sampleBook() { return samples::book(); }

}  // namespace

class TestSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The environment is set up first and the recording handler goes in last, so that install()
    // cannot replace it. An entry without a value in m_crashUsers means the handler was told that
    // there is no user.
    void init() {
        m_env.setUp();
        SessionManager::install();
        m_crashUsers.clear();
        SessionHooks::setCrashReportUserHandler(
            [this](const std::optional<SessionHooks::CrashReportUser> &u) { m_crashUsers.append(u); });
    }
    // The handlers capture the test object or locals of a finished case, so they are emptied
    // before the environment goes down.
    void cleanup() {
        SessionHooks::setCrashReportUserHandler({});
        SessionHooks::setAfterLoginHandler({});
        net_utils::setSessionExpiredHandler({});
        m_env.tearDown();
    }

    void roleLabels_data() {
        QTest::addColumn<int>("userType");  // -1: no account
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<QString>("should");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("pickBoth");
        QTest::addColumn<QString>("missingLog");
        // Without an account the seller words are used, while type 0 below gets the buyer words:
        // the two defaults differ.
        QTest::newRow("no account") << -1 << false << "应收" << "买家" << "请选择买家和货品" << "未选择买家或货品";
        QTest::newRow("seller") << 1 << false << "应收" << "买家" << "请选择买家和货品" << "未选择买家或货品";
        QTest::newRow("buyer") << 2 << true << "应付" << "卖家" << "请选择卖家和货品" << "未选择卖家或货品";
        QTest::newRow("unknown type is a buyer") << 0 << true << "应付" << "卖家" << "请选择卖家和货品" << "未选择卖家或货品";
    }
    void roleLabels() {
        QFETCH(int, userType);
        QFETCH(bool, buyer);
        QFETCH(QString, should);
        QFETCH(QString, counterparty);
        QFETCH(QString, pickBoth);
        QFETCH(QString, missingLog);
        std::optional<UserInfo> user;
        // The marker -1 leaves the optional empty; it is never written into an account as a type.
        if (userType >= 0) {
            user = sampleUser();
            user->user_type = userType;
        }
        const SaleRoleLabels labels(user);
        QCOMPARE(labels.isBuyerAccount(), buyer);
        QCOMPARE(labels.shouldAmountLabel(), should);
        QCOMPARE(labels.counterpartyLabel(), counterparty);
        QCOMPARE(labels.selectCounterpartyAndGoodsHint(), pickBoth);
        QCOMPARE(labels.missingCounterpartyOrGoodsLog(), missingLog);
        QCOMPARE(labels.realExceedsShouldHint(),
                 buyer ? QStringLiteral("实付金额不能大于应付金额") : QStringLiteral("实收金额不能大于应收金额"));
    }

    // Sign-in through the server, then the book: account, phone and book id stored, the previous
    // account's data gone, the crash-report user set, and isLogin true once both are present.
    void loginSuccessStoresAccountAndBook() {
        // A fixed clock lets the refresh time be compared exactly.
        FixedClock clock(localTime(2026, 3, 4, 9, 30));
        m_api->on("sign_in", FakeApi::ok(sampleUser().toJson()));
        m_api->on("book_info", FakeApi::ok(sampleBook().toJson()));
        // Left over from an earlier account; loginSuccess() has to bring it back to the empty
        // initial value.
        m_container->holder(kKeyword).setState(QStringLiteral("previous account"));
        int afterLogin = 0;
        // The counter is a local captured by reference, which is why cleanup() has to remove this
        // handler.
        SessionHooks::setAfterLoginHandler([&](const UserInfo &) { ++afterLogin; });

        JsonValue body = JsonValue::makeObject();
        body.insert("mobile", QStringLiteral("13800001111"));
        body.insert("password", net_utils::generateMd5(QStringLiteral("secret")));
        // Sign-in takes two steps: login() fetches the account and returns it, and loginSuccess()
        // is given it to store and announce.
        const UserInfo user = waitTask(UserInfoState::login(body));
        auto &account = m_container->notifier(UserProviders::userInfo);
        account.loginSuccess(user);

        QCOMPARE(m_api->lastRequest().relativePath, QStringLiteral("sign_in"));
        QCOMPARE(m_container->read(UserProviders::userInfo), std::optional<UserInfo>(sampleUser()));
        QCOMPARE(account.lastRefreshTime(), std::optional<QDateTime>(clock.now()));
        QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
        QCOMPARE(MoStorage::userinfo(), std::optional<UserInfo>(sampleUser()));
        QCOMPARE(MoStorage::token(), std::optional<QString>(QStringLiteral("tok-abc")));
        // The book id is there before book_info has been requested, so it is stored with the
        // account and not with the book.
        QCOMPARE(MoStorage::bookId(), qint64(34));
        QCOMPARE(m_container->read(kKeyword), QString());
        QCOMPARE(afterLogin, 1);
        QVERIFY(m_crashUsers.last().has_value());
        QCOMPARE(m_crashUsers.last()->id, qint64(12));
        // Account present, book still missing: not yet signed in. The same read turns true at the
        // end, after onSuccess().
        QVERIFY(!m_container->read(UserProviders::isLogin));

        const BookInfo book = waitTask(BookInfoState::requestBookInfo());
        m_container->notifier(BookProviders::bookInfo).onSuccess(book);
        QCOMPARE(m_container->read(BookProviders::bookInfo), std::optional<BookInfo>(sampleBook()));
        QCOMPARE(MoStorage::bookInfo(), std::optional<BookInfo>(sampleBook()));
        QVERIFY(m_container->read(UserProviders::isLogin));
    }

    // Logout: the account keys go, the phone stays, every per-account holder is back at its
    // initial value (each subscriber hears of it once) and the in-memory account is none.
    void logOutClearsAccountAndEveryGroupHolder() {
        signIn();
        m_container->holder(kKeyword).setState(QStringLiteral("白菜"));
        m_container->holder(kRefreshFlag).setState(true);
        m_container->holder(kSortType).setState(2);
        // Set along with the others to show that sign-out does not simply wipe the whole
        // container.
        m_container->holder(kOutside).setState(QStringLiteral("kept"));
        // One counter for four subscriptions, the book and the three group holders. Exactly 4
        // means that each was told once: a holder left out gives less, a double notice more.
        int resets = 0;
        m_container->subscribe(BookProviders::bookInfo, this, [&] { ++resets; });
        m_container->subscribe(kKeyword, this, [&] { ++resets; });
        m_container->subscribe(kRefreshFlag, this, [&] { ++resets; });
        m_container->subscribe(kSortType, this, [&] { ++resets; });
        // Starts as true, so it can only be false below if the subscriber really was called with
        // false.
        bool loginFlag = true;
        m_container->subscribe(UserProviders::isLogin, this, [&](bool v) { loginFlag = v; });

        m_container->notifier(UserProviders::userInfo).logOut();

        QCOMPARE(resets, 4);
        QVERIFY(!m_container->read(BookProviders::bookInfo));
        QCOMPARE(m_container->read(kKeyword), QString());
        QCOMPARE(m_container->read(kRefreshFlag), false);
        QCOMPARE(m_container->read(kSortType), 0);
        QCOMPARE(m_container->read(kOutside), QStringLiteral("kept"));
        QVERIFY(!m_container->read(UserProviders::userInfo));
        QVERIFY(!m_container->notifier(UserProviders::userInfo).lastRefreshTime());
        QVERIFY(!loginFlag);
        QVERIFY(!MoStorage::userinfo());
        QVERIFY(!MoStorage::userId());
        QVERIFY(!MoStorage::token());
        QVERIFY(!MoStorage::bookInfo());
        // An absent book id reads as 0, unlike the user id and the token, which come back as empty
        // optionals.
        QCOMPARE(MoStorage::bookId(), qint64(0));
        QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
        QVERIFY(!m_crashUsers.isEmpty());
        QVERIFY(!m_crashUsers.last().has_value());
    }

    // A holder comes to life when it is first read. Four are read here: book, keyword and sort
    // type belong to the group and make 3, the outside one does not count. The refresh flag is in
    // the group but was never read, so it is not counted either.
    void clearCountsLiveGroupHolders() {
        m_container->read(BookProviders::bookInfo);
        m_container->read(kKeyword);
        m_container->read(kSortType);
        m_container->read(kOutside);
        QCOMPARE(SessionDataReset::clear(*m_container), 3);
    }

    // The unit word of the goods last picked in a sale form goes with the account.
    void formUnitWordsResetWithTheAccount_data() {
        QTest::addColumn<int>("form");
        QTest::newRow("detailed") << 0;
        QTest::newRow("edit page") << 1;
        QTest::newRow("batch line") << 2;
    }
    void formUnitWordsResetWithTheAccount() {
        QFETCH(int, form);
        // The row's number is the index into this array, so the order here must match the order of
        // the rows above.
        const ValueHolder<QString> *units[] = {&DetailFormProviders::detailGoodsUnitState,
                                               &DetailFormProviders::modifyGoodsUnitState,
                                               &DetailFormProviders::batchAddGoodsUnitState};
        const ValueHolder<QString> &unit = *units[form];
        m_container->holder(unit).setState(QStringLiteral("箱"));
        SessionDataReset::clear(*m_container);
        // The reset goes back to the holder's own initial value, which is a word here and not an
        // empty string.
        QCOMPARE(m_container->read(unit), QStringLiteral("件"));
    }

    void expiryCodeSignsOutOnce_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("100097") << 100097;
        QTest::newRow("100140") << 100140;
        QTest::newRow("100141") << 100141;
    }
    // The failing request still fails with the server's message; a second one finds the user
    // signed out and leaves the data of whoever is there now alone.
    void expiryCodeSignsOutOnce() {
        QFETCH(int, code);
        // Signing in comes before the subscription, so the counter sees only what the expiry
        // causes.
        signIn();
        m_api->on("sale_list", FakeApi::error(code, QStringLiteral("登录已过期")));
        int accountNotices = 0;
        m_container->subscribe(UserProviders::userInfo, this, [&] { ++accountNotices; });

        const MoException first = failureOf(NetUtils::requestData<JsonValue>(Method::Get, "sale_list"));
        QCOMPARE(first.code(), code);
        QCOMPARE(first.msg(), QStringLiteral("登录已过期"));
        // The sign-out has already happened when the failure reaches the caller; nothing needs to
        // be waited for.
        QCOMPARE(accountNotices, 1);
        QVERIFY(!m_container->read(UserProviders::userInfo));
        QVERIFY(!MoStorage::userinfo());
        QVERIFY(!MoStorage::bookInfo());

        // A probe written between the two failures: if the second expiry ran the reset again, this
        // text would be gone.
        m_container->holder(kKeyword).setState(QStringLiteral("typed after sign-out"));
        const MoException second = failureOf(NetUtils::requestData<JsonValue>(Method::Get, "sale_list"));
        QCOMPARE(second.code(), code);
        QCOMPARE(accountNotices, 1);
        QCOMPARE(m_container->read(kKeyword), QStringLiteral("typed after sign-out"));
    }

    // Expiry while the store cannot be written (logOut fails): the in-memory account, the
    // per-account holders and the crash-report user are still cleared.
    void expiryWhenLogOutFailsStillClearsMemory() {
        signIn();
        m_container->holder(kKeyword).setState(QStringLiteral("白菜"));
        // From here on the store refuses writes, so only the container and the crash-report user
        // can be checked.
        MoStorage::closeForTesting();
        // Forgets the entry made by signing in; whatever is in the list afterwards comes from the
        // expiry.
        m_crashUsers.clear();
        SessionManager::handleSessionExpired(100097, QStringLiteral("登录已过期"));
        QVERIFY(!m_container->read(UserProviders::userInfo));
        QVERIFY(!m_container->read(BookProviders::bookInfo));
        QCOMPARE(m_container->read(kKeyword), QString());
        QVERIFY(!m_crashUsers.isEmpty());
        QVERIFY(!m_crashUsers.last().has_value());
    }

    // Without any container (early start-up) the store is cleared all the same.
    void expiryWithoutContainerClearsStore() {
        signIn();
        // m_container refers to the environment's own pointer, so this destroys that container,
        // and tearDown() later finds the pointer empty.
        m_container.reset();
        SessionManager::handleSessionExpired(100140, QString());
        QVERIFY(!MoStorage::userinfo());
        QVERIFY(!MoStorage::bookInfo());
        QCOMPARE(MoStorage::phone(), QStringLiteral("13800001111"));
    }

    void bookStartsFromStore() {
        MoStorage::setBookInfo(sampleBook());
        // A second container acts like a restart: its book provider has no state yet, so the first
        // read has to take the book from the store.
        StateContainer other;
        QCOMPARE(other.read(BookProviders::bookInfo), std::optional<BookInfo>(sampleBook()));
    }

    void modifyBookSuccessStoresReply() {
        signIn();
        BookInfo changed = sampleBook();
        changed.is_mljq = 1;
        // This field is only in the reply, not in the request body below. Finding "50" in
        // container and store proves that the reply is kept, not what was sent.
        changed.ml_amount = QStringLiteral("50");
        m_api->on("modify_book", FakeApi::ok(changed.toJson()));
        JsonValue body = JsonValue::makeObject();
        body.insert("is_mljq", 1);
        int done = 0;
        m_container->notifier(BookProviders::bookInfo).modifyBookInfo(body, [&] { ++done; });
        // modifyBookInfo() returns before the reply is in, so the event loop has to run until the
        // callback fires.
        QTRY_COMPARE(done, 1);
        QCOMPARE(m_api->lastRequest().method, QByteArray("POST"));
        QCOMPARE(m_api->lastRequest().json().value("is_mljq").toInt(), qint64(1));
        QCOMPARE(m_container->read(BookProviders::bookInfo), std::optional<BookInfo>(changed));
        QCOMPARE(MoStorage::bookInfo(), std::optional<BookInfo>(changed));
        QVERIFY(m_toast.shown.isEmpty());
    }

    void modifyBookFailureChangesNothing() {
        signIn();
        m_api->on("modify_book", FakeApi::error(20001, QStringLiteral("账本不存在")));
        JsonValue body = JsonValue::makeObject();
        body.insert("is_penny", 0);
        int done = 0;
        m_container->notifier(BookProviders::bookInfo).modifyBookInfo(body, [&] { ++done; });
        // The toast is the signal to wait for, since the callback must not run on failure.
        QTRY_COMPARE(m_toast.shown, QStringList{QStringLiteral("账本不存在")});
        QCOMPARE(done, 0);
        // The request asked for 0, and the book still has the 1 it had before: nothing is changed
        // ahead of the reply.
        QCOMPARE(m_container->read(BookProviders::bookInfo)->is_penny, qint64(1));
        QCOMPARE(MoStorage::bookInfo()->is_penny, qint64(1));
    }

    // A reply that arrives after the account signed out must not bring the book back.
    void modifyBookReplyAfterLogoutIsDropped() {
        signIn();
        m_api->on("modify_book", FakeApi::ok(sampleBook().toJson()));
        // Holding the reply fixes the order: the request is sent, then the account signs out, then
        // the answer arrives.
        m_api->hold("modify_book");
        int done = 0;
        m_container->notifier(BookProviders::bookInfo).modifyBookInfo(JsonValue::makeObject(), [&] { ++done; });
        QVERIFY(m_api->waitForHeld("modify_book"));
        m_container->notifier(UserProviders::userInfo).logOut();
        m_api->release("modify_book");
        // Lets the released reply be handled first; without this the checks below would pass
        // simply because it was still on its way.
        settleReplies();
        QCOMPARE(done, 0);
        QVERIFY(!m_container->read(BookProviders::bookInfo));
        QVERIFY(!MoStorage::bookInfo());
    }

    void requestBookFailureReachesCaller() {
        m_api->on("book_info", FakeApi::error(20002, QStringLiteral("无权限")));
        // requestBookInfo() reports failure by throwing, unlike modifyBookInfo(), which shows a
        // toast.
        const MoException e = failureOf(BookInfoState::requestBookInfo());
        QCOMPARE(e.code(), 20002);
        QCOMPARE(e.msg(), QStringLiteral("无权限"));
    }

    void setRecommendStoresReferrerOnlyWithAccount_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("no account") << false;
    }
    void setRecommendStoresReferrerOnlyWithAccount() {
        QFETCH(bool, signedIn);
        if (signedIn)
            signIn();
        m_api->on("recommend", FakeApi::ok());
        int done = 0;
        m_container->notifier(UserProviders::userInfo).setRecommend(QStringLiteral("13900002222"), [&] { ++done; });
        // The callback runs in both rows, since the request itself succeeds. Only what is stored
        // depends on the account.
        QTRY_COMPARE(done, 1);
        QCOMPARE(m_api->lastRequest().json().value("mobile").toString(), QStringLiteral("13900002222"));
        const auto state = m_container->read(UserProviders::userInfo);
        // Without an account the referrer must not bring one into being, neither in the container
        // nor in the store.
        QCOMPARE(state.has_value(), signedIn);
        QCOMPARE(MoStorage::userinfo().has_value(), signedIn);
        if (signedIn) {
            QCOMPARE(state->rec_mobile, QStringLiteral("13900002222"));
            QCOMPARE(MoStorage::userinfo()->rec_mobile, QStringLiteral("13900002222"));
        }
    }

    void modifyUserInfoFailureShowsToastAndKeepsAccount() {
        signIn();
        m_api->on("modify_user_info", FakeApi::error(20003, QStringLiteral("名称已存在")));
        JsonValue body = JsonValue::makeObject();
        body.insert("name", QStringLiteral("王五"));
        int done = 0;
        m_container->notifier(UserProviders::userInfo).modifyUserInfo(body, [&] { ++done; });
        QTRY_COMPARE(m_toast.shown, QStringList{QStringLiteral("名称已存在")});
        QCOMPARE(done, 0);
        // The whole account is compared, so the refused name has not slipped in.
        QCOMPARE(m_container->read(UserProviders::userInfo), std::optional<UserInfo>(sampleUser()));
    }

    void sendAuthCodeFailureGoesToErrorCallback() {
        m_api->on("auth_code", FakeApi::error(20004, QStringLiteral("发送太频繁")));
        int code = 0;
        QString msg;
        bool succeeded = false;
        // The callbacks write to locals of this case, so it must not end before one of them has
        // run; QTRY_COMPARE waits for that. With an error callback given, no toast appears.
        m_container->notifier(UserProviders::userInfo)
            .sendAuthCode(QStringLiteral("13800001111"), [&] { succeeded = true; },
                          [&](int c, const QString &m) { code = c; msg = m; });
        QTRY_COMPARE(code, 20004);
        QCOMPARE(msg, QStringLiteral("发送太频繁"));
        QVERIFY(!succeeded);
        QVERIFY(m_toast.shown.isEmpty());
    }

private:
    // Puts account and book in place without the server, in the same order as a real sign-in. A
    // failed check here returns only from this helper; the calling case runs on, though it is
    // marked as failed.
    void signIn() {
        m_container->notifier(UserProviders::userInfo).loginSuccess(sampleUser());
        m_container->notifier(BookProviders::bookInfo).onSuccess(sampleBook());
        QVERIFY(m_container->read(UserProviders::isLogin));
    }

    // Waits for the task and returns the exception it ended with. If the task succeeds, the result
    // has code 0 and the text "no failure", so a comparison with an expected code fails instead of
    // passing unnoticed.
    template <class T>
    static MoException failureOf(QCoro::Task<T> task) {
        try {
            waitTask(std::move(task));
        } catch (const MoException &e) {
            return e;
        }
        return MoException(0, QStringLiteral("no failure"));
    }

    // Must stay the first member: the references below bind to its parts, and members are
    // initialized in the order they are declared. They refer to the pointers and not to the
    // objects, so they follow whatever setUp() builds for each case.
    TestEnv m_env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<FakeApi> &m_api = m_env.api;
    std::unique_ptr<StateContainer> &m_container = m_env.container;
    QList<std::optional<SessionHooks::CrashReportUser>> m_crashUsers;
    RecordingToast &m_toast = m_env.toast;
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
