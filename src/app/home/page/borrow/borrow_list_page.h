#pragma once

#include "pages/frames/borrow_prepay_list_page.h"

// The loans of a time range, every buyer's or one buyer's, settled ones included. Without a
// range in the route it keeps the one its holder remembers (this year the first time).
class BorrowListPage : public BorrowPrepayListPage {
    Q_OBJECT
public:
    explicit BorrowListPage(const QVariant &argument = {}, QWidget *parent = nullptr);
};
