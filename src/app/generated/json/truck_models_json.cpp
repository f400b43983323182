#include "generated/json/base/json_convert_content.h"

// Models of truck loads and their payment ledger.
void JsonConvert::registerTruckModels(Registrar &r) {
    (void)r;
}
