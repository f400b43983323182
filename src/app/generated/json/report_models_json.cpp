#include "generated/json/base/json_convert_content.h"

// Models of business report, repayment lists.
void JsonConvert::registerReportModels(Registrar &r) {
    (void)r;
}
