/*
 * Fits the shared list page to borrow records by giving it their state, a function that turns one
 * record into a row, and the notifier's method for removing one.
 */
#include "home/page/borrow/borrow_list_page.h"

#include "data/borrow_provider.h"

namespace {

BorrowPrepayListPage::Row rowOf(const BorrowItem &item) {
    return BorrowPrepayListPage::rowFrom(item.id, item.date, item.buyer_name, item.amount, item.debt_amount,
                                         item.alreadyRepay(), item.note, item.operator_name);
}

}  // namespace

BorrowListPage::BorrowListPage(const QVariant &argument, QWidget *parent)
    : BorrowPrepayListPage(false, sourceOf(BorrowProvider::borrowListState, &rowOf, &BorrowListStateNotifier::removeBorrow),
                           argument, parent) {
    setObjectName(QStringLiteral("BorrowListPage"));
}
