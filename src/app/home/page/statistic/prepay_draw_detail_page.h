#pragma once

#include "data/prepay_draw_info.h"
#include "home/page/statistic/money_record_detail_page.h"

// One prepayment draw ("取预存款记录详情") with the prepayments it used.
class PrepayDrawDetailPage : public MoneyRecordDetailPage {
    Q_OBJECT
public:
    explicit PrepayDrawDetailPage(const PrepayDrawItem &item, QWidget *parent = nullptr);
    static Config config();
    static Row rowOf(const PrepayDrawDetailItem &item);
    static Header headerOf(const PrepayDrawItem &item);
};
