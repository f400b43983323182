#pragma once

#include <QWidget>

#include "data/debt_buyer_info.h"

// The header card of the repay tab: on a green gradient, one tile each for the open debts,
// prepayments and loans (a bar in the kind's colour, the label, the count and the amount), and
// "共 N 位买家" along the bottom edge. The tablet form is larger.
class SaleRepaySummaryCard : public QWidget {
public:
    explicit SaleRepaySummaryCard(QWidget *parent = nullptr);

    // The server's totals and the number of all loaded rows.
    void setInfo(const DebtBuyerInfo &info);
    void setTablet(bool tablet);
    bool isTablet() const { return m_tablet; }
    void setTextScale(double scale);
    // What each tile shows: label, count, amount; then the caption.
    QStringList shownTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DebtBuyerInfo m_info;
    bool m_tablet = false;
    double m_scale = 1.0;
};
