/*
 * Adds seven models. Operators, mall products and mall orders are registered twice, as model and
 * as list element, because reading an array needs both entries; the other three are single
 * objects.
 */
#include "generated/json/base/json_convert_content.h"

#include "data/mall_state.h"
#include "data/operator_info.h"
#include "data/share_count_info.h"

// Models of the settings area.
void JsonConvert::registerSettingModels(Registrar &r) {
    r.model<ShareCountInfo>("ShareCountInfo");
    r.model<ShareReportResult>("ShareReportResult");
    r.model<OperatorInfo>("OperatorInfo");
    r.listElement<OperatorInfo>("OperatorInfo");
    r.model<MallProduct>("MallProduct");
    r.listElement<MallProduct>("MallProduct");
    r.model<MallOrder>("MallOrder");
    r.listElement<MallOrder>("MallOrder");
    r.model<MallOrderStatusResult>("MallOrderStatusResult");
}
