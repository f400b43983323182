#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include "data/debt_buyer_info.h"
#include "widgets/kit_ink.h"

class QPainter;
class QWidget;

// The three kinds of money of the repay tab: label, accent colours and the ink of its amounts.
struct DebtMoneyKind {
    QString label;
    QColor headerLight;
    QColor headerDark;
    KitInk::Role figure;

    static const DebtMoneyKind &debt();
    static const DebtMoneyKind &prepay();
    static const DebtMoneyKind &loan();
};

// One buyer of the repay tab, painted: the name with the "今日" pill and an arrow, then the debt,
// prepayment and loan amounts with their counts. The list form puts them in a tinted strip of
// three columns; the grid form in a three-row table 264 wide, centred.
class DebtBuyerCard {
public:
    static int listHeight(double scale);
    // A grid cell: 138 × the text scale, kept within 138..210.
    static int gridHeight(double scale);
    static void paint(QPainter *p, const QRectF &box, const DebtBuyerItem &row, bool grid, const QWidget *context,
                      double scale, bool pressed);
    // "¥" and the amount, "¥0" for a text that is no number; a count as a whole number, 0 when unreadable.
    static QString amountText(const QString &amount);
    static QString countText(const QString &count);
};
