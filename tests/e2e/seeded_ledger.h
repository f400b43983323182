/*
 * Fills a FakeApi with handlers that together play a ledger server whose endpoints agree with one
 * another. install() copies the seed fields into the handlers, so a test sets them before that
 * call. What changes during a test sits in one mutex-guarded block that the handlers and this
 * object share: a repayment or prepayment the app sends moves the later totals, and the switches
 * for lost replies and failing reads still work after install(). The sale, truck-load and
 * repayment lists are fixed rows tied together by id and amount, so a change to one of them has to
 * be carried through the others.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>

#include "common/book_info.h"
#include "common/decimal.h"
#include "common/user_info.h"
#include "support/fake_api.h"

// One trader's account and ledger as the server holds it: FakeApi answers sign-in for this phone
// and password only, and answers the ledger's reads only to requests that carry the token it
// handed out. Steps for later screens add their endpoints here.
struct SeededLedger {
    QString phone = QStringLiteral("13912345678");
    // Kept in plain form here; the sign-in handler compares its MD5 hex with what the request
    // sends.
    QString password = QStringLiteral("stall-88");
    QString token = QStringLiteral("tok-e2e-1");
    // 1 a seller's ledger; any other value a buyer's, whose sale screens speak of 卖家 and 应付.
    qint64 userType = 1;
    qint64 isAdmin = 0;  // 1: the account may manage operators

    // The ledger-wide totals the dashboard's summary card shows.
    QString debtAmount = QStringLiteral("12345.67");
    // A repayment lowers the debt amount in the totals but leaves this count as it is.
    QString debtCount = QStringLiteral("7");
    QString borrowAmount = QStringLiteral("1500.5");
    QString borrowCount = QStringLiteral("3");
    QString prepayAmount = QStringLiteral("300");
    QString prepayCount = QStringLiteral("2");

    // The one buyer of the ledger.
    QString buyerName = QStringLiteral("王五");
    QString buyerMobile = QStringLiteral("13800138000");

    // The account without its lock code, which is not a seed field: install() adds the stored one
    // on top of this.
    UserInfo user() const {
        UserInfo u;
        u.id = 501;
        u.name = QStringLiteral("陈老板");
        u.mobile = phone;
        u.user_type = userType;
        u.is_admin = isAdmin;
        u.book_id = 77;
        u.token = token;
        return u;
    }
    BookInfo book() const {
        BookInfo b;
        // The same id as the book_id in user(), so the account points at this book.
        b.id = 77;
        b.book_name = QStringLiteral("七号档口");
        b.cg_name_1 = QStringLiteral("运费");  // a truck-load cost of the buyer's settlement
        return b;
    }
    // Builds the reply from the current fields and takes no lock, so the statistics handler can
    // call it on an adjusted copy while it holds the mutex.
    JsonValue totals() const {
        JsonValue today = JsonValue::makeObject();
        // The figures for today stay at "0" under every key, whatever is stored during the test.
        for (const char *key : {"debt_count", "debt_amount", "prepay_count", "prepay_amount", "borrow_count",
                                "borrow_amount", "repay_count", "repay_amount"})
            today.insert(QString::fromLatin1(key), JsonValue(QStringLiteral("0")));
        JsonValue t = JsonValue::makeObject();
        t.insert(QStringLiteral("debt_count"), debtCount);
        t.insert(QStringLiteral("debt_amount"), debtAmount);
        t.insert(QStringLiteral("prepay_count"), prepayCount);
        t.insert(QStringLiteral("prepay_amount"), prepayAmount);
        t.insert(QStringLiteral("borrow_count"), borrowCount);
        t.insert(QStringLiteral("borrow_amount"), borrowAmount);
        t.insert(QStringLiteral("today"), today);
        return t;
    }

    // The one sale the reports list: the seeded buyer's, with a debt of 20.
    JsonValue reportSale() const {
        // The amounts fit together: 10 of weight at 2.5 gives 25, and 25 less the 5 received
        // leaves the debt of 20. Id 31 is the seeded buyer's id in the buyer, debt and account
        // replies too.
        return JsonValue{{"id", 9101},          {"buyer_id", 31},         {"buyer_name", buyerName}, {"goods_name", "白菜"},
                         {"count", "4"},         {"unit_name", "件"},     {"weight", "10"},          {"unit", "2.5"},
                         {"total_amount", "25"}, {"should_amount", "25"}, {"real_amount", "5"},      {"debt", "20"},
                         {"sale_date", 1741000000}, {"operate_date", 1741000000}, {"type", 1}};
    }

    // The next new prepayment is stored and its reply lost; while the list is down its reads fail.
    // `listDownAfter`: the list goes down as that reply is lost (it was readable before).
    void loseNextPrepayReply(bool listDownAfter = false) const {
        // This method can be const because it changes the block behind the pointer, not the
        // ledger's own fields. The handlers hold the same block, so the call takes effect before
        // or after install().
        QMutexLocker lock(&m_shared->mutex);
        m_shared->loseNextPrepayReply = true;
        m_shared->listDownAfterLoss = listDownAfter;
    }
    void setPrepayListDown(bool down) const {
        QMutexLocker lock(&m_shared->mutex);
        // Passing false lifts the outage but leaves a pending count of failing reads untouched, so
        // those reads still fail first.
        m_shared->prepayListDown = down;
    }
    // The list readable again, but for its next `n` reads, which fail.
    void failPrepayListReads(int n) const {
        QMutexLocker lock(&m_shared->mutex);
        // The outage has to be lifted here because the list handler checks it before the count:
        // with it still on, reads would fail without using up any of the `n`.
        m_shared->prepayListDown = false;
        m_shared->prepayListFailures = n;
    }

    // Paths that no step answers; they get an empty success and are listed here.
    QStringList unanswered() const {
        // The list is copied while the lock is held, so the caller can go through it while
        // handlers add more paths.
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->unanswered;
    }

    void install(FakeApi &api) const {
        // The handlers work on this copy and not on `this`, so they do not depend on the ledger
        // object staying alive, and a field changed after install() has no effect on their
        // replies. The copy carries the same m_shared pointer, so the changing state stays common
        // to both.
        const SeededLedger seed = *this;
        const QByteArray tokenBytes = token.toUtf8();
        // The token is compared as UTF-8 bytes, which is why it is converted once above. A request
        // with another token or none gets the expired reply.
        auto signedIn = [tokenBytes](const FakeApiRequest &r) { return r.header("token") == tokenBytes; };
        auto expired = [] { return FakeApi::error(100097, QStringLiteral("登录已过期，请重新登录")); };

        auto shared = m_shared;
        // The account as the server keeps it: a lock code set by `modify_user_info` stays.
        auto account = [seed, shared] {
            // The seed gives a fresh account each time and the stored lock code is laid over it.
            // The mutex is taken in here and is not recursive, so a handler that calls this must
            // not be holding it already.
            UserInfo u = seed.user();
            QMutexLocker lock(&shared->mutex);
            u.lock_pwd = shared->lockPwd;
            return u.toJson();
        };
        // The password arrives as an MD5 hex text, so the seed's password is hashed the same way
        // before comparing. On success the account in the reply carries the token the other
        // handlers ask for.
        api.on(QStringLiteral("sign_in"), [seed, account](const FakeApiRequest &r) {
            const JsonValue body = r.json();
            if (body.value(QStringLiteral("mobile")).toText() != seed.phone ||
                body.value(QStringLiteral("password")).toText() != QString::fromLatin1(FakeApi::md5Hex(seed.password)))
                return FakeApi::error(10001, QStringLiteral("账号或密码错误"));
            return FakeApi::ok(account());
        });
        api.on(QStringLiteral("user_info"), [account, signedIn, expired](const FakeApiRequest &r) {
            return signedIn(r) ? FakeApi::ok(account()) : expired();
        });
        api.on(QStringLiteral("modify_user_info"), [shared, account, signedIn, expired](const FakeApiRequest &r) {
            if (!signedIn(r))
                return expired();
            const JsonValue body = r.json();
            // Only a body that names the lock code changes it. An empty value is stored as well,
            // while a request about other fields leaves the code alone.
            if (body.contains(QStringLiteral("lock_pwd"))) {
                // The inner block frees the mutex before account() below takes it again; holding
                // it until the end of the handler would deadlock.
                QMutexLocker lock(&shared->mutex);
                shared->lockPwd = body.value(QStringLiteral("lock_pwd")).toText();
            }
            return FakeApi::ok(account());
        });
        api.on(QStringLiteral("book_info"), [seed, signedIn, expired](const FakeApiRequest &r) {
            return signedIn(r) ? FakeApi::ok(seed.book().toJson()) : expired();
        });
        // A change of the book's options comes back in the book the reply holds.
        api.on(QStringLiteral("modify_book"), [seed, signedIn, expired](const FakeApiRequest &r) {
            if (!signedIn(r))
                return expired();
            // The reply is the seeded book with the sent keys written over it. Nothing is stored,
            // so a later `book_info` gives the seeded book again.
            JsonValue book = seed.book().toJson();
            const JsonValue body = r.json();
            for (const QString &key : body.keys())
                book.insert(key, body.value(key));
            return FakeApi::ok(book);
        });
        // The totals follow the repayments and prepayments stored since the start.
        api.on(QStringLiteral("total_statistics"), [seed, shared, signedIn, expired](const FakeApiRequest &r) {
            if (!signedIn(r))
                return expired();
            // A scratch copy takes the adjusted figures so that totals() can lay them out, and the
            // seed stays the starting point for the next request.
            SeededLedger now = seed;
            QMutexLocker lock(&shared->mutex);
            // Worked out from the seed each time and not from the last reply, so asking twice does
            // not subtract twice. With 12345.67 seeded and 20 repaid, the debt becomes 12325.67.
            now.debtAmount = (Decimal::parse(seed.debtAmount).value_or(Decimal()) - shared->repaid).toString();
            Decimal prepaid = Decimal::parse(seed.prepayAmount).value_or(Decimal());
            // Prepayments add to the seeded sum: one of 50 turns 300 into 350 and the count from 2
            // into 3. An amount that does not parse falls back to a default Decimal but still
            // raises the count.
            for (const JsonValue &row : shared->prepayments)
                prepaid += Decimal::parse(row.value(QStringLiteral("amount")).toText()).value_or(Decimal());
            now.prepayAmount = prepaid.toString();
            now.prepayCount = QString::number(seed.prepayCount.toInt() + shared->prepayments.size());
            return FakeApi::ok(now.totals());
        });
        api.on(QStringLiteral("today_sale_list"), [seed, signedIn, expired](const FakeApiRequest &r) {
            JsonValue page = JsonValue::makeObject();
            page.insert(QStringLiteral("cur_page"), JsonValue(1));
            page.insert(QStringLiteral("last_page"), JsonValue(1));
            page.insert(QStringLiteral("data"), JsonValue(JsonValue::Array{seed.reportSale()}));
            page.insert(QStringLiteral("count"), JsonValue(QStringLiteral("1")));
            // These sums belong to the single row above, 20 of debt and 25 due, and must change
            // along with reportSale().
            page.insert(QStringLiteral("debt_amount"), JsonValue(QStringLiteral("20")));
            page.insert(QStringLiteral("should_amount"), JsonValue(QStringLiteral("25")));
            return signedIn(r) ? FakeApi::ok(page) : expired();
        });
        // The sale reports: the seeded buyer's sale, on one page.
        api.on(QStringLiteral("sale_list"), [seed, signedIn, expired](const FakeApiRequest &r) {
            const JsonValue page{{"cur_page", 1}, {"last_page", 1}, {"data", JsonValue(JsonValue::Array{seed.reportSale()})}};
            return signedIn(r) ? FakeApi::ok(page) : expired();
        });
        // The record tab loads the goods and buyers once; the detailed sale picks from them and saves.
        api.on(QStringLiteral("goods_list"), [signedIn, expired](const FakeApiRequest &r) {
            // Here `unit` is the name of the unit and `unit_price` the price, while in the sale
            // rows `unit` holds the price and `unit_name` the name. Id 31 numbers a product here
            // and is unrelated to buyer 31.
            const JsonValue row{{"id", 31},          {"name", "白菜"},    {"unit", "件"},
                                {"unit_price", "2.5"}, {"is_often", "1"}, {"initials", "bc"}};
            return signedIn(r) ? FakeApi::ok(JsonValue(JsonValue::Array{row})) : expired();
        });
        api.on(QStringLiteral("buyer_list"), [seed, signedIn, expired](const FakeApiRequest &r) {
            // The detailed sale picks 张三 by his initials; the buyer list shows the seeded buyer.
            const JsonValue picked{{"id", 12}, {"name", "张三"}, {"mobile", JsonValue()}, {"initials", "zs"}};
            JsonValue buyer = JsonValue::makeObject();
            // This id links the buyer to his sales, his debt row and his account, which all carry
            // 31.
            buyer.insert(QStringLiteral("id"), JsonValue(31));
            buyer.insert(QStringLiteral("name"), seed.buyerName);
            buyer.insert(QStringLiteral("mobile"), seed.buyerMobile);
            buyer.insert(QStringLiteral("initials"), QStringLiteral("ww"));
            JsonValue rows = JsonValue::makeArray();
            rows.append(picked);
            rows.append(buyer);
            return signedIn(r) ? FakeApi::ok(rows) : expired();
        });
        // The sale is acknowledged but not kept: the sale lists and totals read the same
        // afterwards.
        api.on(QStringLiteral("add_sale"), [signedIn, expired](const FakeApiRequest &r) {
            return signedIn(r) ? FakeApi::ok() : expired();
        });
        api.on(QStringLiteral("add_car_goods"), [signedIn, expired](const FakeApiRequest &r) {
            return signedIn(r) ? FakeApi::ok() : expired();
        });
        // The truck loads: the one just settled, its sale, and its change (the reply echoes the body).
        api.on(QStringLiteral("car_goods_list"), [signedIn, expired](const FakeApiRequest &r) {
            // The same load as in `car_goods_detail`, field for field, so that the list and the
            // opened load show the same figures; change both together.
            const JsonValue load{{"id", 601},  {"count", "4"},  {"weight", "10"},  {"category", "1"},
                                 {"operator_name", "陈老板"}, {"should_amount", "25"}, {"real_amount", "0"},
                                 {"debt", "25"}, {"cg_name_1", "运费"}, {"cg_amount_1", "30"},
                                 {"date", 1741000000}};
            const JsonValue page{{"cur_page", 1}, {"last_page", 1}, {"data", JsonValue(JsonValue::Array{load})}};
            return signedIn(r) ? FakeApi::ok(page) : expired();
        });
        api.on(QStringLiteral("car_goods_detail"), [signedIn, expired](const FakeApiRequest &r) {
            // The load's one sale accounts for its whole amount: weight 10 at 2.5 makes 25, none
            // of it received, so both show a debt of 25. The reply is the same whichever load is
            // asked for.
            const JsonValue sale{{"id", 9101}, {"goods_name", "白菜"}, {"buyer_name", "王五"}, {"weight", "10"},
                                 {"unit", "2.5"}, {"total_amount", "25"}, {"should_amount", "25"},
                                 {"real_amount", "0"}, {"debt", "25"}, {"type", 1}, {"sale_date", 1741000000}};
            JsonValue load{{"id", 601},  {"count", "4"},  {"weight", "10"},  {"category", "1"},
                           {"operator_name", "陈老板"}, {"should_amount", "25"}, {"real_amount", "0"},
                           {"debt", "25"}, {"cg_name_1", "运费"}, {"cg_amount_1", "30"}, {"date", 1741000000}};
            load.insert(QStringLiteral("sales"), JsonValue(JsonValue::Array{sale}));
            return signedIn(r) ? FakeApi::ok(load) : expired();
        });
        api.on(QStringLiteral("modify_car_goods"), [signedIn, expired](const FakeApiRequest &r) {
            JsonValue load = r.json();
            // The request names the load by `car_goods_id`, while a load in the replies has its
            // number under `id`, so the value is copied to that key before the body is sent back.
            load.insert(QStringLiteral("id"), load.value(QStringLiteral("car_goods_id")));
            return signedIn(r) ? FakeApi::ok(load) : expired();
        });
        // The seeded buyer's account: two open sales, a prepayment and a loan.
        api.on(QStringLiteral("buyer_debt_detail"), [seed, signedIn, expired](const FakeApiRequest &r) {
            JsonValue rows = JsonValue::makeArray();
            // The first pass gives sale 9001 with a debt of 20, the second sale 9002 with a debt
            // of 30 and a date 3600 seconds later. Together they make the `debt_amount` of 50 and
            // the `list_count` of 2 below.
            for (int i = 0; i < 2; ++i)
                rows.append(JsonValue{{"id", 9001 + i},     {"buyer_id", 31},       {"buyer_name", seed.buyerName},
                                      {"goods_name", "白菜"}, {"count", "4"},        {"unit_name", "件"},
                                      {"weight", "10"},      {"unit", "2.5"},       {"total_amount", "25"},
                                      {"should_amount", "25"}, {"real_amount", "5"}, {"debt", i ? "30" : "20"},
                                      {"sale_date", 1741000000 + i * 3600}, {"operate_date", 1741000000 + i * 3600}, {"type", 1}});
            const JsonValue page{{"debt_amount", "50"},   {"prepay_amount", seed.prepayAmount},
                                 {"borrow_amount", "0"},  {"mobile", seed.buyerMobile},
                                 {"cur_page", 1},          {"last_page", 1},
                                 {"list_count", 2},        {"data", rows}};
            return signedIn(r) ? FakeApi::ok(page) : expired();
        });
        api.on(QStringLiteral("modify_sale"), [signedIn, expired](const FakeApiRequest &r) {
            return signedIn(r) ? FakeApi::ok() : expired();
        });
        // The repay tab lists the seeded buyer with the two open sales of his account.
        api.on(QStringLiteral("debt_buyer_list"), [seed, signedIn, expired](const FakeApiRequest &r) {
            // The 50 over 2 sales matches the buyer's account reply. The row is fixed, so it still
            // shows 50 after a repayment; only the ledger totals follow that.
            const JsonValue row{{"id", 31},          {"name", seed.buyerName}, {"initials", "ww"},
                                {"debt_amount", "50"}, {"debt_count", "2"},  {"prepay_amount", "0"},
                                {"prepay_count", "0"}, {"borrow_amount", "0"}, {"borrow_count", "0"},
                                {"is_today", 0}};
            const JsonValue list{{"debt_count", "1"},   {"debt_amount", "50"}, {"prepay_count", "0"},
                                 {"prepay_amount", "0"}, {"borrow_count", "0"}, {"borrow_amount", "0"},
                                 {"data", JsonValue(JsonValue::Array{row})}};
            return signedIn(r) ? FakeApi::ok(list) : expired();
        });
        api.on(QStringLiteral("sale_repay"), [shared, signedIn, expired](const FakeApiRequest &r) {
            if (!signedIn(r))
                return expired();
            // `content` is itself JSON written as a text inside the JSON body, so it needs a
            // second parse before the amount can be read.
            const JsonValue content = JsonValue::parse(r.json().value(QStringLiteral("content")).toText());
            QMutexLocker lock(&shared->mutex);
            // Repayments add up over the test: 20 and then 5 leave 25 to subtract from the seeded
            // debt.
            shared->repaid += Decimal::parse(content.value(QStringLiteral("repay_amount")).toText()).value_or(Decimal());
            // Every repayment gets the number 501, the one that `repay_list` and
            // `sale_repay_detail` describe.
            return FakeApi::ok(JsonValue{{"repay_id", 501}});
        });
        // Prepayments are kept as the server stores them; one reply can be lost after the store.
        api.on(QStringLiteral("add_prepay"), [shared, signedIn, expired, buyerName = seed.buyerName](const FakeApiRequest &r) {
            if (!signedIn(r))
                return expired();
            const JsonValue body = r.json();
            QMutexLocker lock(&shared->mutex);
            // Rows are only ever appended, so ids run 71, 72, 73 without repeats. The size is read
            // under the same lock as the append, so two requests cannot get the same id.
            const qint64 id = 71 + shared->prepayments.size();
            shared->prepayments.append(JsonValue{{"id", id},
                                                 {"buyer_id", body.value(QStringLiteral("buyer_id"))},
                                                 {"date", body.value(QStringLiteral("date"))},
                                                 {"amount", body.value(QStringLiteral("amount"))},
                                                 {"remain_amount", body.value(QStringLiteral("amount"))},
                                                 {"note", body.value(QStringLiteral("note"))},
                                                 {"buyer_name", buyerName},
                                                 {"operator_name", "陈老板"}});
            // This check comes after the append on purpose of the case it plays: the server has
            // the prepayment although the app gets no answer. If the app then sends it again, a
            // second row is stored, which the list and the totals both show.
            if (shared->loseNextPrepayReply) {
                // Cleared at once, so just one reply is lost and the next prepayment is answered
                // normally.
                shared->loseNextPrepayReply = false;
                if (shared->listDownAfterLoss)
                    shared->prepayListDown = true;
                return FakeApi::hangUp();
            }
            return FakeApi::ok(JsonValue{{"id", id}, {"amount", body.value(QStringLiteral("amount"))}});
        });
        // A buyer's open prepayments (all of them are), or a dropped connection while it is down.
        api.on(QStringLiteral("prepay_list"), [shared, signedIn, expired](const FakeApiRequest &r) {
            if (!signedIn(r))
                return expired();
            QMutexLocker lock(&shared->mutex);
            // A lasting outage comes first and uses up none of the counted failures. Requests with
            // a wrong token were already turned away above, so they do not count either.
            if (shared->prepayListDown)
                return FakeApi::dropConnection();
            if (shared->prepayListFailures > 0) {
                // With a count of 2, the next two reads are dropped and the third gets the list.
                --shared->prepayListFailures;
                return FakeApi::dropConnection();
            }
            JsonValue rows = JsonValue::makeArray();
            Decimal total;
            for (const JsonValue &row : shared->prepayments) {
                // Both ids are compared as text, since the query holds text while the stored id
                // has whatever JSON type the app sent. Rows of other buyers are left out of the
                // count and the sum as well.
                if (row.value(QStringLiteral("buyer_id")).toText() != r.queryValue(QStringLiteral("buyer_id")))
                    continue;
                rows.append(row);
                total += Decimal::parse(row.value(QStringLiteral("amount")).toText()).value_or(Decimal());
            }
            const JsonValue page{{"total_count", QString::number(rows.toArray().size())}, {"total_amount", total.toString()},
                                 {"cur_page", 1}, {"last_page", 1}, {"data", rows}};
            return FakeApi::ok(page);
        });
        // The business report of the month asked, with one day of debt.
        api.on(QStringLiteral("vip_report"), [signedIn, expired](const FakeApiRequest &r) {
            const JsonValue day{{"day", 3}, {"debt_amount", "120"}, {"repay_amount", "0"}};
            JsonValue calendar = JsonValue::makeObject();
            // The month goes back just as the query gave it, so the calendar fits whichever month
            // the app asks for; its one day is always the 3rd.
            calendar.insert(QStringLiteral("month"), r.queryValue(QStringLiteral("calendar_month")));
            calendar.insert(QStringLiteral("days"), JsonValue(JsonValue::Array{day}));
            JsonValue data = JsonValue::makeObject();
            data.insert(QStringLiteral("summary"), JsonValue{{"sale_amount", "880"}, {"sale_count", "4"}});
            data.insert(QStringLiteral("calendar"), calendar);
            return signedIn(r) ? FakeApi::ok(data) : expired();
        });
        // Today's repayments: one, of the seeded buyer, settling one sale.
        api.on(QStringLiteral("repay_list"), [seed, signedIn, expired](const FakeApiRequest &r) {
            // Repayment 501 is dated 3600 seconds after the seeded sale, and its amount of 20 is
            // what `sale_repay_detail` spreads over its sales. It is listed whether or not the app
            // has sent a repayment.
            const JsonValue row{{"id", 501},          {"buyer_name", seed.buyerName}, {"operator_name", "陈老板"},
                                {"date", 1741003600}, {"note", ""},                   {"amount", "20"},
                                {"pay_method", 3}};
            const JsonValue page{{"cur_page", 1}, {"last_page", 1}, {"data", JsonValue(JsonValue::Array{row})}};
            return signedIn(r) ? FakeApi::ok(page) : expired();
        });
        api.on(QStringLiteral("sale_repay_detail"), [seed, signedIn, expired](const FakeApiRequest &r) {
            // The sale owed 50 before the repayment, 20 was paid, and 30 is left, which is also
            // the debt of sale 9002 in the buyer's account.
            const JsonValue sale{{"id", 9002},          {"buyer_id", 31},       {"buyer_name", seed.buyerName},
                                 {"goods_name", "白菜"}, {"type", 2},            {"should_amount", "50"},
                                 {"real_amount", "0"},   {"debt", "30"},         {"sale_date", 1741000000},
                                 {"repay_amount", "20"}, {"debt_before_repay", "50"}};
            const JsonValue detail{{"id", 501},         {"amount", "20"},       {"buyer_id", 31},
                                   {"date", 1741003600}, {"note", ""},          {"buyer_name", seed.buyerName},
                                   {"operator_name", "陈老板"}, {"pay_method", 3}, {"cur_page", 1},
                                   {"last_page", 1},    {"sales", JsonValue(JsonValue::Array{sale})}};
            return signedIn(r) ? FakeApi::ok(detail) : expired();
        });
        // The fallback asks for no token and answers with success, so a call outside the tested
        // steps does not stop the app. Each path is noted once, however often it is called, in the
        // order of first use.
        api.setDefaultHandler([shared](const FakeApiRequest &r) {
            QMutexLocker lock(&shared->mutex);
            if (!shared->unanswered.contains(r.relativePath))
                shared->unanswered << r.relativePath;
            return FakeApi::ok();
        });
    }

private:
    // The state that handlers and test steps both change, to be read or written only with `mutex`
    // held. It lives apart from the seed fields because a QMutex cannot be copied, while install()
    // needs a copy of the ledger.
    struct Shared {
        QMutex mutex;
        QStringList unanswered;
        QString lockPwd;
        // In the order they arrived; nothing removes a row, and the size also gives the next id.
        QList<JsonValue> prepayments;
        Decimal repaid;
        bool loseNextPrepayReply = false;
        bool prepayListDown = false;
        int prepayListFailures = 0;
        // Read only when a reply is being lost, and set anew by each loseNextPrepayReply(), so an
        // old value does no harm.
        bool listDownAfterLoss = false;
    };
    // Copies of a ledger point to the same block and so see each other's repayments and switches;
    // a ledger built from scratch gets its own.
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
