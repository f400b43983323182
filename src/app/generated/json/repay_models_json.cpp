/*
 * Adds ten models and no list element. With these lines alone, a reply whose data is a bare array
 * of one of these types converts to none; each is read from a single JSON object.
 */
#include "generated/json/base/json_convert_content.h"

#include "data/borrow_info.h"
#include "data/borrow_repay_info.h"
#include "data/prepay_draw_info.h"
#include "data/prepay_info.h"
#include "data/sale_repay_state.h"

// Models of repayment form, prepayments, draws, loans, loan repayments.
void JsonConvert::registerRepayModels(Registrar &r) {
    r.model<SaleRepayResult>("SaleRepayResult");
    r.model<WxMinProgramShareItem>("WxMinProgramShareItem");
    r.model<PrepayInfo>("PrepayInfo");
    r.model<PrepayItem>("PrepayItem");
    r.model<PrepayDrawInfo>("PrepayDrawInfo");
    r.model<PrepayDrawDetailInfo>("PrepayDrawDetailInfo");
    r.model<BorrowInfo>("BorrowInfo");
    r.model<BorrowItem>("BorrowItem");
    r.model<BorrowRepayInfo>("BorrowRepayInfo");
    r.model<BorrowRepayDetailInfo>("BorrowRepayDetailInfo");
}
