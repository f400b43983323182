#pragma once

#include "data/prepay_draw_info.h"
#include "home/page/statistic/money_record_list_page.h"

// The report of prepayment draws ("取预存款记录"), the twin of the loan-repayment report in
// orange; each row opens the prepayments the draw used.
class PrepayDrawListPage : public MoneyRecordListPage {
    Q_OBJECT
public:
    explicit PrepayDrawListPage(QWidget *parent = nullptr);
    static Config config();
    static Row rowOf(const PrepayDrawItem &item);
};
