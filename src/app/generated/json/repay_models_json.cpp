#include "generated/json/base/json_convert_content.h"

// Models of repayment form, prepayments, draws, loans, loan repayments.
void JsonConvert::registerRepayModels(Registrar &r) {
    (void)r;
}
