#include "generated/json/base/json_convert_content.h"

// Models of buyers, goods, debtors, one buyer's debts.
void JsonConvert::registerMasterModels(Registrar &r) {
    (void)r;
}
