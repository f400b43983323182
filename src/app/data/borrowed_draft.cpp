/*
 * Copies the shared draft's buyer, goods, options and mode on construction and writes them back
 * through the draft's setters on request.
 */
#include "data/borrowed_draft.h"

#include "data/add_sale_provider.h"

BorrowedDraft::BorrowedDraft(AddSaleNotifier &draft) : m_draft(&draft), m_alive(draft.livenessToken()) {
    const AddSaleState &s = draft.state();
    m_goods = s.selectGoodsItem;
    m_buyer = s.selectBuyerItem;
    m_priceByCount = s.isPriceByCount;
    m_calcPriceConverse = s.isCalcPriceConverse;
    m_mljq = s.isMljq;
    m_weightByKg = s.isWeightByKg;
    m_grossTare = s.isGrossTareMode;
    m_saleType = s.saleType;
}

void BorrowedDraft::giveBack() const {
    // m_draft is a plain pointer and does not keep the notifier alive, so the token taken from
    // that notifier has to be tested before any call through it.
    if (!m_alive)
        return;
    m_draft->setGoodsItem(m_goods);
    m_draft->setBuyerItem(m_buyer);
    // An unset option reads as off; "unset" cannot be set again, so off it is.
    m_draft->setPriceByCount(m_priceByCount.value_or(false));
    m_draft->setCalcPriceConverse(m_calcPriceConverse.value_or(false));
    m_draft->setMljq(m_mljq.value_or(false));
    m_draft->setWeightByKg(m_weightByKg.value_or(false));
    m_draft->setGrossTareMode(m_grossTare.value_or(false));
    m_draft->setSaleTypeWithoutLog(m_saleType);
}
