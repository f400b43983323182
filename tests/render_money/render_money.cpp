// Renders the money pages, light and dark, to PNG files: the repay tab (list and grid), the
// repayment form with both tiles and its confirmation (also the one after a lost reply; both also
// at the largest font), the form warning of a lost repayment no read can tell from a record of the
// day (also at the largest font), the add and draw forms, and the prepayment and loan lists as cards and as
// tables: render_money <out dir>.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <functional>

#include "common/clock.h"
#include "data/buyer_detail_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/money_write_outcomes.h"
#include "home/page/borrow/borrow_list_page.h"
#include "home/page/borrow/borrow_or_prepay_repay_page.h"
#include "home/page/prepay/add_prepay_or_borrow_page.h"
#include "home/page/prepay/prepay_list_page.h"
#include "home/page/sale_repay/buyer_sale_repay_page.h"
#include "pages/frames/repay_form_scaffold.h"
#include "home/page/sale_repay/sale_repay_page.h"
#include "routers/mo_routes.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"

namespace {

JsonValue debtor(qint64 id, const QString &name, const QString &debt, const QString &prepay, const QString &loan,
                 int today = 0) {
    return JsonValue{{"id", id},
                     {"name", name},
                     {"initials", name.left(1)},
                     {"debt_amount", debt},
                     {"debt_count", QString::number(id % 5 + 1)},
                     {"prepay_amount", prepay},
                     {"prepay_count", prepay == "0" ? "0" : "1"},
                     {"borrow_amount", loan},
                     {"borrow_count", loan == "0" ? "0" : "2"},
                     {"is_today", today}};
}

JsonValue recordPage(bool prepay) {
    JsonValue data = JsonValue::makeArray();
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四水果批发"), QStringLiteral(" "), QStringLiteral("赵六")};
    for (int i = 0; i < 8; ++i) {
        JsonValue row{{"id", i + 1},
                      {"date", 1714000000 + i * 86400},
                      {"amount", QString::number(500 * (i + 1))},
                      {"note", i % 3 == 0 ? QStringLiteral("月初预付，下次抵扣货款") : QString()},
                      {"buyer_name", names[i % 4]},
                      {"operator_name", i % 2 ? QStringLiteral("老王") : QString()}};
        const QString rest = i % 3 == 1 ? QStringLiteral("0") : QString::number(120 * (i + 1));
        row.insert(prepay ? QStringLiteral("remain_amount") : QStringLiteral("debt_amount"), rest);
        data.append(row);
    }
    return JsonValue{{"total_count", "5"}, {"total_amount", "18000"}, {"cur_page", 1}, {"last_page", 1}, {"data", data}};
}

void serve(FakeApi &api) {
    JsonValue rows = JsonValue::makeArray();
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四水果批发"), QStringLiteral("王五"),
                            QStringLiteral("赵六"), QStringLiteral("孙七蔬菜"), QStringLiteral("周八"),
                            QStringLiteral("吴九"), QStringLiteral("郑十")};
    for (int i = 0; i < names.size(); ++i)
        rows.append(debtor(i + 1, names[i], QString::number(1280.5 * (i + 1)), i % 3 == 0 ? "500" : "0",
                           i % 4 == 1 ? "2000" : "0", i % 3 == 1 ? 1 : 0));
    api.on("debt_buyer_list", FakeApi::ok(JsonValue{{"debt_count", "23"},
                                                    {"debt_amount", "46098"},
                                                    {"prepay_count", "3"},
                                                    {"prepay_amount", "1500"},
                                                    {"borrow_count", "4"},
                                                    {"borrow_amount", "4000"},
                                                    {"data", rows}}));
    JsonValue sales = JsonValue::makeArray();
    for (int i = 0; i < 3; ++i)
        sales.append(JsonValue{{"id", 11 + i}, {"buyer_id", 7}, {"goods_name", "白菜"}, {"debt", "100"},
                               {"operate_date", 1714000000}});
    api.on("prepay_list", FakeApi::ok(recordPage(true)));
    api.on("borrow_list", FakeApi::ok(recordPage(false)));
    api.on("buyer_debt_detail", FakeApi::ok(JsonValue{{"count", "3"}, {"prepay_amount", "120"}, {"cur_page", 1},
                                                      {"last_page", 1}, {"data", sales}}));
}

QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_money_out"));

    FakeApi api;
    api.setSignatureCheck(false);
    configureNetFor(api);
    serve(api);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        BookInfo book = renderBook();
        book.is_mljq = 1;
        signInAs(c, renderUser(1), book);

        // The repay tab: list at 759 × 900, grid at 1280 × 720.
        for (QSize size : renderSizes({QSize(759, 900), QSize(1280, 720)})) {
            RenderWindow s(size);
            s.show(50, true);
            s.push(new SaleRepayPage, QStringLiteral("/sale_repay_page"));
            settleScene(500);
            renderShot(&s.window, out, QStringLiteral("repay_tab_%1").arg(sizeName(size)) + theme);
            // A search that finds nobody.
            c.holder(DebtBuyerProvider::searchBuyerName).setState(QStringLiteral("zz"));
            settleScene(200);
            renderShot(&s.window, out, QStringLiteral("repay_tab_empty_%1").arg(sizeName(size)) + theme);
            c.holder(DebtBuyerProvider::searchBuyerName).setState(QString());
        }

        // The repayment form over three selected sales and a balance, both tiles on; then the
        // question after a repayment whose reply was lost, with cash above the selected debt.
        c.notifier(BuyerDetailProvider::debtBuyerDetailState).fetchData(JsonValue{{"buyer_id", 7}});
        settleScene(300);
        c.notifier(BuyerDetailProvider::debtBuyerDetailState).selectAll(true);
        MoneyWriteJournal &journal = c.notifier(MoneyWriteOutcomes::journal);
        const auto lostKey = MoneyWriteJournal::keyOf(c, 7, MoneyWriteKind::repayment);
        // The repayment form of 张三 in `s`, its buyer's sales read.
        const auto openRepay = [](RenderWindow &s) {
            s.show(50, true);
            DebtBuyerItem buyer;
            buyer.id = 7;
            buyer.name = QStringLiteral("张三");
            auto *form = s.push(new BuyerSaleRepayPage(QVariant::fromValue(buyer)), QStringLiteral("/buyer_sale_repay_page"));
            settleScene(300);
            return form;
        };
        const auto shootRepay = [&](QSize size, bool lost, bool largest) {
            RenderWindow s(size);
            auto *form = openRepay(s);
            if (!lost) {
                hooks(form)._onUsePrepayChanged(true);
                hooks(form)._setIsMljq(true);
            }
            form->cashField()->setText(lost ? QStringLiteral("350") : QStringLiteral("150"));
            // Past the toast the form's read leaves after a lost reply.
            settleScene(lost ? 2600 : 100);
            if (!lost && !largest)
                renderShot(&s.window, out, QStringLiteral("repay_form_%1").arg(sizeName(size)) + theme);
            hooks(form)._submitRepay();
            settleScene(900);
            const QString name = QStringLiteral("repay_form_%1dialog_%2%3")
                                     .arg(lost ? QStringLiteral("lost_") : QString(), largest ? QStringLiteral("large_") : QString(),
                                          sizeName(size));
            renderShot(&s.window, out, name + theme);
        };
        QString lost120;
        for (bool lost : {false, true}) {
            if (lost) {
                SentMoneyWrite lostWrite;
                lostWrite.amount = Decimal::fromInt(120);
                lostWrite.date = Clock::now().toSecsSinceEpoch();
                lost120 = journal.begin(lostKey, lostWrite, std::nullopt);
                journal.end(lost120, {MoneyWriteEnd::Result::unknown});
            }
            for (QSize size : {QSize(759, 900), QSize(1280, 720)})
                shootRepay(size, lost, false);
            // Low windows, where the button is pinned under the fields.
            if (!lost)
                for (QSize size : {QSize(900, 500), QSize(800, 480)})
                    shootRepay(size, lost, false);
            // The question at the largest font a user can choose.
            const RenderFontOption largest(RenderFontOption::largest());
            for (QSize size : renderSizes({QSize(1280, 720), QSize(420, 800)}))
                shootRepay(size, lost, true);
        }
        journal.dismiss({lost120});

        // A repayment using the balance, cash 20, its reply lost; the read due after it finds a
        // repayment of 60.00 that day, which it could be: the warning lists the day's records and
        // names what 已核对 ends, every line of it above the button.
        {
            FixedClock clock(localTime(2024, 12, 18, 10, 20));
            SentMoneyWrite lostWrite;
            lostWrite.buyerId = 7;
            lostWrite.buyerName = QStringLiteral("张三");
            lostWrite.amount = Decimal::fromInt(20);
            lostWrite.usesBalance = true;
            lostWrite.date = clock.now().toSecsSinceEpoch();
            const QString lostId = journal.begin(lostKey, lostWrite, std::nullopt);
            journal.end(lostId, {MoneyWriteEnd::Result::unknown});
            clock.advanceSecs(40);
            JsonValue day = JsonValue::makeArray();
            day.append(JsonValue{{"id", 501},
                                 {"buyer_name", "张三"},
                                 {"operator_name", "王五"},
                                 {"date", lostWrite.date + 5},
                                 {"note", ""},
                                 {"amount", "60.00"},
                                 {"pay_method", 3}});
            api.on("repay_list", FakeApi::ok(JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", day}}));
            for (double option : {1.0, RenderFontOption::largest()}) {
                const RenderFontOption font(option);
                // At the largest font a low window moves the warning to the fields' end.
                QList<QSize> sizes{QSize(1280, 720), QSize(420, 800)};
                if (option > 1)
                    sizes << QSize(600, 400);
                for (QSize size : renderSizes(sizes)) {
                    RenderWindow s(size);
                    auto *form = openRepay(s);
                    hooks(form)._onUsePrepayChanged(true);
                    form->cashField()->setText(QStringLiteral("20"));
                    // Past the toast its read leaves, so the warning is seen alone.
                    settleScene(2600);
                    renderShot(&s.window, out,
                               QStringLiteral("repay_form_undecided_%1%2").arg(option > 1 ? QStringLiteral("large_") : QString(), sizeName(size)) + theme);
                }
            }
            journal.dismiss({lostId});
            // As before: the list is not served.
            api.on("repay_list", FakeApi::text(404, "no handler for repay_list"));
        }

        // The add form (prepayment and loan) and the draw / loan-repay form, also on low windows.
        for (QSize size : {QSize(759, 900), QSize(1280, 720), QSize(900, 500), QSize(800, 480)}) {
            for (int kind : {1, 2}) {
                RenderWindow s(size);
                s.show(50, true);
                auto *add = s.push(new AddPrepayOrBorrowPage(kind), QStringLiteral("/add_prepay_or_borrow_page"));
                add->amountField()->setText(QStringLiteral("300"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("add_%1_%2").arg(kind == 1 ? "prepay" : "borrow", sizeName(size)) + theme);
            }
            for (int type : {1, 2}) {
                RenderWindow s(size);
                s.show(50, true);
                BorrowOrPrepayRepayPage::Args args{type, QStringLiteral("张三"), 8, Decimal::parse(u"1234.5")};
                auto *draw = s.push(new BorrowOrPrepayRepayPage(args), QStringLiteral("/borrow_or_prepay_repay_page"));
                draw->amountField()->setText(QStringLiteral("200"));
                draw->noteField()->setPlainText(QStringLiteral("四月货款分两次还清，余款下月"));
                settleScene(200);
                renderShot(&s.window, out, QStringLiteral("draw_%1_%2").arg(type == 1 ? "borrow" : "prepay", sizeName(size)) + theme);
            }
            // A draw whose answer was lost: the form warns above its button while it checks (of
            // the low windows, on the lower one only: each takes a toast's time).
            if (size != QSize(900, 500)) {
                SentMoneyWrite lostDraw;
                lostDraw.amount = Decimal::fromInt(200);
                lostDraw.date = Clock::now().toSecsSinceEpoch();
                const auto drawKey = MoneyWriteJournal::keyOf(c, 7, MoneyWriteKind::draw);
                const QString lostId = journal.begin(drawKey, lostDraw, std::nullopt);
                journal.end(lostId, {MoneyWriteEnd::Result::unknown});
                RenderWindow s(size);
                s.show(50, true);
                BorrowOrPrepayRepayPage::Args args{2, QStringLiteral("张三"), 7, Decimal::parse(u"1234.5")};
                auto *draw = s.push(new BorrowOrPrepayRepayPage(args), QStringLiteral("/borrow_or_prepay_repay_page"));
                draw->amountField()->setText(QStringLiteral("200"));
                // Past the toast its read leaves, so the warning is seen alone.
                settleScene(2600);
                renderShot(&s.window, out, QStringLiteral("draw_lost_%1").arg(sizeName(size)) + theme);
                // One lost draw in each shot, not one more for each size before it.
                journal.dismiss({lostId});
            }
        }

        // Both lists as cards (759 × 900) and as tables (1280 × 720).
        const auto pushList = [](RenderWindow &s, bool prepay) {
            if (prepay)
                s.push(new PrepayListPage, QStringLiteral("/prepay_list"));
            else
                s.push(new BorrowListPage, QStringLiteral("/borrow_list"));
        };
        for (QSize size : renderSizes({QSize(759, 900), QSize(1280, 720)})) {
            for (bool prepay : {true, false}) {
                RenderWindow s(size);
                s.show(50, true);
                pushList(s, prepay);
                settleScene(500);
                renderShot(&s.window, out, QStringLiteral("list_%1_%2").arg(prepay ? "prepay" : "borrow", sizeName(size)) + theme);
            }
            // The list's own first page failed: its error view, and no totals beside it.
            for (bool prepay : {true, false}) {
                const QString path = prepay ? QStringLiteral("prepay_list") : QStringLiteral("borrow_list");
                api.on(path, FakeApi::error(50001, QStringLiteral("服务繁忙，请稍后重试")));
                RenderWindow s(size);
                s.show(50, true);
                pushList(s, prepay);
                settleScene(500);
                renderShot(&s.window, out,
                           QStringLiteral("list_%1_failed_%2").arg(prepay ? "prepay" : "borrow", sizeName(size)) + theme);
                api.on(path, FakeApi::ok(recordPage(prepay)));
            }
        }
    }
    return finishRender();
}
