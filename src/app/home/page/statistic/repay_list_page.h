#pragma once

#include "common/decimal.h"
#include "data/repay_info.h"
#include "home/page/statistic/money_record_list_page.h"

// The report of goods-payment repayments ("还货款记录"), opened without arguments from the
// statistics tab and with today's range from the dashboard; with one buyer chosen its filter card
// sums the repayments by pay method.
class RepayListPage : public MoneyRecordListPage {
    Q_OBJECT
public:
    // The figures of the buyer summary.
    struct BuyerSummary {
        QString count;
        Decimal total, cash, wechat, alipay, transfer;
    };

    explicit RepayListPage(const QVariant &argument = {}, QWidget *parent = nullptr);

    // The server's totals when the reply carried them (transfer 0), else the loaded rows summed
    // exactly by pay method.
    static BuyerSummary resolveSummary(const RepayInfo &info);
    static QList<SummaryChip> summaryChips(const BuyerSummary &summary);
    static Config config();
    static Row rowOf(const RepayItem &item);
};
