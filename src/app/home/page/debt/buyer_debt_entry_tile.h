#pragma once

#include <QRectF>
#include <QString>

#include "data/sale_item.h"

class QPainter;
class QWidget;

// The phone card of one open sale, painted by the debt list's row painter (no widget per card):
// the row number and selection mark in the left column (the drag handle), goods and date, the
// sale line with "查看图片" when it has a photo, the extras, the note and the three amounts.
class BuyerDebtEntryTile {
public:
    static constexpr unsigned kAccent = 0xFF2F6C8F;         // selection mark, the "详情" action
    static constexpr unsigned kSelectedBorder = 0xFF76A8C5;
    static constexpr qreal kRowGap = 8;                      // below every card

    // The card's height for a list `width` wide, the gap below it included.
    static int height(const SaleItem &sale, qreal width, double scale);
    static void paint(QPainter *p, const QRectF &row, const SaleItem &sale, int index, bool selected,
                      const QWidget *context, double scale, bool pressed = false);
    // The card inside a row rect, the drag handle column and the photo chip (empty without a photo).
    static QRectF cardRect(const QRectF &row);
    static QRectF handleRect(const QRectF &row, double scale);
    static QRectF imageChipRect(const QRectF &row, const SaleItem &sale, double scale);

    static QString goodsText(const SaleItem &sale);
    static QString saleDateText(const SaleItem &sale);
    static QString saleLineText(const SaleItem &sale);
};
