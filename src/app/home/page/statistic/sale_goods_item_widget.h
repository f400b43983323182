#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

#include "common/user_info.h"
#include "data/sale_goods_provider.h"

class QPainter;
class QWidget;

// The card of one goods row of the sales-by-goods report, painted by the list's row painter: the
// numbered record card with the goods name, "共 N 笔" and a wrapping group of figure chips.
class SaleGoodsItemWidget {
public:
    struct Chip {
        QString label;
        QString value;
        std::optional<QColor> color;  // none: the palette's strong text
        bool debt = false;            // on a light red chip
    };
    // "数量" and "重量" only when not empty or zero as sent; then 欠账 and the two amounts.
    static QList<Chip> chips(const SaleGoodsInfo &row, const std::optional<UserInfo> &user);
    static QString countText(const SaleGoodsInfo &row);  // "共 N 笔"

    // Height for a list `width` wide in a window `narrow` or not, the space below included.
    static int height(const SaleGoodsInfo &row, qreal width, bool narrow);
    static void paint(QPainter *p, const QRectF &row, const SaleGoodsInfo &item, int index, bool narrow,
                      const QWidget *context, bool hovered = false);
};
