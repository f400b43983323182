#pragma once

#include "data/borrow_repay_info.h"
#include "home/page/statistic/money_record_detail_page.h"

// One loan repayment ("借款还款记录详情") with the loans it settled.
class BorrowRepayDetailPage : public MoneyRecordDetailPage {
    Q_OBJECT
public:
    explicit BorrowRepayDetailPage(const BorrowRepayItem &item, QWidget *parent = nullptr);
    static Config config();
    static Row rowOf(const BorrowRepayDetailItem &item);
    static Header headerOf(const BorrowRepayItem &item);
};
