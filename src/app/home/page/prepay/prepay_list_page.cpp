/*
 * Sets up the shared borrow and prepay list for prepayments: the constructor hands the base page
 * the prepay list state, the mapping from item to row and the method that removes an entry.
 */
#include "home/page/prepay/prepay_list_page.h"

#include "data/prepay_provider.h"

namespace {

BorrowPrepayListPage::Row rowOf(const PrepayItem &item) {
    return BorrowPrepayListPage::rowFrom(item.id, item.date, item.buyer_name, item.amount, item.remain_amount,
                                         item.getWithDrawAmount(), item.note, item.operator_name);
}

}  // namespace

PrepayListPage::PrepayListPage(const QVariant &argument, QWidget *parent)
    : BorrowPrepayListPage(true, sourceOf(PrepayProvider::prepayListState, &rowOf, &PrepayListStateNotifier::removePrepay),
                           argument, parent) {
    setObjectName(QStringLiteral("PrepayListPage"));
}
