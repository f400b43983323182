#pragma once

#include "pages/frames/borrow_prepay_list_page.h"

// The prepayments of a time range (this year unless the route names one), every buyer's or one
// buyer's, used-up ones included.
class PrepayListPage : public BorrowPrepayListPage {
    Q_OBJECT
public:
    // `argument`: none, or a map with "timeFilterType" and optionally "startDate", "endDate".
    explicit PrepayListPage(const QVariant &argument = {}, QWidget *parent = nullptr);
};
