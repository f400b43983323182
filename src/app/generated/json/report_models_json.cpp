#include "generated/json/base/json_convert_content.h"

#include "data/vip_report_data.h"

// Models of business report, repayment lists.
void JsonConvert::registerReportModels(Registrar &r) {
    r.model<VipReportData>("VipReportData");
}
