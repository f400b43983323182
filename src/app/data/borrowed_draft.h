#pragma once

#include <optional>

#include "data/buyer_item.h"
#include "data/goods_item.h"
#include "state/liveness_token.h"

class AddSaleNotifier;

// What an edit page changes of the shared draft (buyer, goods, the form's options and the mode),
// taken when the page borrows the draft and given back when it closes. Only to that same draft:
// after a sign-out or an account change the draft belongs to someone else and nothing is given back.
class BorrowedDraft {
public:
    explicit BorrowedDraft(AddSaleNotifier &draft);
    void giveBack() const;

private:
    AddSaleNotifier *m_draft;
    LivenessToken m_alive;
    std::optional<GoodsItem> m_goods;
    std::optional<BuyerItem> m_buyer;
    std::optional<bool> m_priceByCount;
    std::optional<bool> m_calcPriceConverse;
    std::optional<bool> m_mljq;
    std::optional<bool> m_weightByKg;
    std::optional<bool> m_grossTare;
    int m_saleType = 0;
};
