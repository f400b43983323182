#include "generated/json/base/json_convert_content.h"

// Models of sales, dashboard, change history.
void JsonConvert::registerSaleModels(Registrar &r) {
    (void)r;
}
