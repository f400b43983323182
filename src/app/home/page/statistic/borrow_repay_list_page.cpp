/*
 * Shows the loan repayments through the shared record list page: config() supplies texts, colours
 * and the row tap, while the source watches the provider's state and turns its items into rows
 * with rowOf().
 */
#include "home/page/statistic/borrow_repay_list_page.h"

#include "data/borrow_repay_provider.h"
#include "routers/route_navigator.h"

using namespace money_report;

MoneyRecordListPage::Row BorrowRepayListPage::rowOf(const BorrowRepayItem &item) {
    return Row::of(item);
}

MoneyRecordListPage::Config BorrowRepayListPage::config() {
    Config c;
    c.title = QStringLiteral("还借款记录");
    c.objectName = QStringLiteral("BorrowRepayListPage");
    c.pageColor = kSeaGreen;
    c.tableAmountTitle = QStringLiteral("金额");
    c.tableAmountColor = kSeaGreen;
    c.cardAmountLabel = QStringLiteral("还款金额");
    c.cardAmountColor = kSeaGreen;
    // The row carries the item it was made from, so the detail page receives the repayment itself
    // under borrowRepayItem and not an id to look up.
    c.open = [](QWidget *context, const Row &row) {
        NavigatorUtils::push(context, QStringLiteral("/borrow_repay_detail_page"),
                             {.arguments = QVariantMap{{QStringLiteral("borrowRepayItem"), row.item}}});
    };
    return c;
}

BorrowRepayListPage::BorrowRepayListPage(QWidget *parent)
    : MoneyRecordListPage(config(), Source{ListSource::of(BorrowRepayProvider::borrowRepayState),
                                              ListSource::rows(BorrowRepayProvider::borrowRepayState, &rowOf)}, {},
                          parent) {}
