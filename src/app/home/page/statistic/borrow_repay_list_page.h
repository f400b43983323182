#pragma once

#include "data/borrow_repay_info.h"
#include "home/page/statistic/money_record_list_page.h"

// The report of loan repayments ("还借款记录"); each row opens the loans it settled.
class BorrowRepayListPage : public MoneyRecordListPage {
    Q_OBJECT
public:
    explicit BorrowRepayListPage(QWidget *parent = nullptr);
    static Config config();
    static Row rowOf(const BorrowRepayItem &item);
};
