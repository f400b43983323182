/*
 * Registers three models read from single objects, and names RepayItem in the separate table of
 * list element types.
 */
#include "generated/json/base/json_convert_content.h"

#include "data/repay_detail_info.h"
#include "data/repay_info.h"
#include "data/vip_report_data.h"

// Models of business report, repayment lists.
void JsonConvert::registerReportModels(Registrar &r) {
    r.model<RepayInfo>("RepayInfo");
    r.model<RepayDetailInfo>("RepayDetailInfo");
    r.model<VipReportData>("VipReportData");
    r.listElement<RepayItem>("RepayItem");
}
