/*
 * Sets up the shared money record detail page for loan repayments. config supplies titles, colours
 * and the query key, while headerOf and rowOf turn this record type into the base page's own
 * structures. Load status and rows both come from borrowRepayDetailState.
 */
#include "home/page/statistic/borrow_repay_detail_page.h"

#include "data/borrow_repay_provider.h"

using namespace money_report;

MoneyRecordDetailPage::Config BorrowRepayDetailPage::config() {
    Config c;
    c.title = QStringLiteral("借款还款记录详情");
    c.objectName = QStringLiteral("BorrowRepayDetailPage");
    c.queryKey = QStringLiteral("repay_id");
    c.emptyBuyer = QStringLiteral("还借款");
    c.compactAmount = QStringLiteral("还款");
    c.tabletDate = QStringLiteral("还款日期");
    c.tabletAmount = QStringLiteral("还款金额");
    c.accent = kSeaGreen;
    c.amountTitle = QStringLiteral("借款金额");
    c.appliedTitle = QStringLiteral("本次还款");
    c.appliedColor = kSeaGreen;
    c.appliedCardColor = kSeaGreen;
    c.beforeTitle = QStringLiteral("还款前余额");
    c.remainTitle = QStringLiteral("剩余欠款");
    c.loan = true;
    return c;
}

MoneyRecordDetailPage::Row BorrowRepayDetailPage::rowOf(const BorrowRepayDetailItem &item) {
    // Filled by position, so the order must follow the fields of Row; a swapped pair of amounts
    // would appear under the wrong titles.
    return Row{item.buyer_name,       item.oper_name,   item.date, item.amount, item.repay_amount,
               item.amount_before_repay, item.debt_amount, item.note};
}

MoneyRecordDetailPage::Header BorrowRepayDetailPage::headerOf(const BorrowRepayItem &item) {
    return Header{item.id, item.buyer_name, item.operator_name, item.amount, item.note, item.date};
}

// config and headerOf run before the base is constructed, so they must not depend on the page
// object.
BorrowRepayDetailPage::BorrowRepayDetailPage(const BorrowRepayItem &item, QWidget *parent)
    : MoneyRecordDetailPage(config(),
                            Source{ListSource::of(BorrowRepayDetailProvider::borrowRepayDetailState),
                                   ListSource::rows(BorrowRepayDetailProvider::borrowRepayDetailState, &BorrowRepayDetailPage::rowOf)},
                            headerOf(item), parent) {}
