/*
 * Lists goods repayments on the shared record page and adds a summary by pay method. The base page
 * gets its configuration and a source with three parts: the list, its rows through rowOf(), and a
 * callback for the summary chips. That callback reads the provider's current state, turns it into
 * figures with resolveSummary() and those into chips with summaryChips(). Opening a row pushes the
 * detail route.
 */
#include "home/page/statistic/repay_list_page.h"

#include "data/repay_provider.h"
#include "data/sale_item.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "util/money_text.h"

using namespace money_report;

MoneyRecordListPage::Row RepayListPage::rowOf(const RepayItem &item) {
    Row r = Row::of(item);
    r.payMethod = item.pay_method;
    return r;
}

MoneyRecordListPage::Config RepayListPage::config() {
    Config c;
    c.title = QStringLiteral("还货款记录");
    c.objectName = QStringLiteral("RepayListPage");
    c.pageColor = kSeaGreen;
    c.tableAmountTitle = QStringLiteral("还款金额");
    c.tableAmountColor = kSeaGreen;
    c.cardAmountLabel = QStringLiteral("还款金额");
    c.cardAmountColor = kSeaGreen;
    c.repayStyle = true;
    // Only the id is passed on: the detail page fetches the repayment itself, unlike the
    // prepayment draws, whose item travels whole.
    c.open = [](QWidget *context, const Row &row) {
        NavigatorUtils::push(context, QStringLiteral("/repay_detail_page"),
                             {.arguments = RouteIds::repay(row.id)});
    };
    return c;
}

// The server's totals win when present. Otherwise rows of 100 by method 1, 50 by method 3 and 20
// by method 0 give a count of 3, a total of 170, WeChat 100 and cash 50: a method outside 1 to 4
// adds to the total alone, so the parts may sum to less.
RepayListPage::BuyerSummary RepayListPage::resolveSummary(const RepayInfo &info) {
    BuyerSummary s;
    const auto amount = [](const QString &text) { return sale_item_detail::amountOf(text); };
    if (info.hasTotals) {
        s.count = info.total_count;
        s.total = amount(info.total_amount);
        s.cash = amount(info.cash_amount);
        s.wechat = amount(info.wechat_amount);
        s.alipay = amount(info.alipay_amount);
        return s;
    }
    for (const RepayItem &item : info.data) {
        const Decimal a = amount(item.amount);
        s.total += a;
        switch (item.pay_method) {
        case 1:
            s.wechat += a;
            break;
        case 2:
            s.alipay += a;
            break;
        case 3:
            s.cash += a;
            break;
        case 4:
            s.transfer += a;
            break;
        default:
            break;
        }
    }
    s.count = QString::number(info.data.size());
    return s;
}

QList<MoneyRecordListPage::SummaryChip> RepayListPage::summaryChips(const BuyerSummary &s) {
    const auto money = [](Decimal d) { return MoneyText::yuan(d); };
    return {{QStringLiteral("笔数"), s.count, std::nullopt, 104},
            {QStringLiteral("还货款总额"), money(s.total), kSeaGreen, 132},
            {QStringLiteral("现金"), money(s.cash), std::nullopt, 116},
            {QStringLiteral("微信"), money(s.wechat), std::nullopt, 116},
            {QStringLiteral("支付宝"), money(s.alipay), std::nullopt, 116},
            {QStringLiteral("转账"), money(s.transfer), std::nullopt, 116}};
}

namespace {
// The callback reads the state when it is called, so the chips follow later loads instead of the
// state at construction.
MoneyRecordListPage::Source repaySource() {
    StateContainer *c = &StateContainer::required();
    return {ListSource::of(RepayProvider::repayState), ListSource::rows(RepayProvider::repayState, &RepayListPage::rowOf), [c] {
                return RepayListPage::summaryChips(
                    RepayListPage::resolveSummary(c->notifier(RepayProvider::repayState).state().info));
            }};
}
}  // namespace

RepayListPage::RepayListPage(const QVariant &argument, QWidget *parent)
    : MoneyRecordListPage(config(), repaySource(), argument, parent) {}
