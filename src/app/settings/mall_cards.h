#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include "data/mall_state.h"
#include "widgets/line_icon.h"

class QPainter;
class QWidget;

// The painted cards of the mall pages and the look of a product kind.
namespace MallCards {

struct Kind {
    LineIcon::Kind icon;
    QColor accent;
};
// By product id: 100 printer, 101 receipt roll, 102 SMS, else a shopping bag.
Kind kindOf(const MallProduct &product);
// The accent as text and icons show it: the tint that reads on every surface (KitInk::anywhere).
QColor readableAccent(const QColor &accent, const QWidget *context);

// A product of the grid: kind tile and the shipping chip, the name (2 lines), the description
// (4 lines, 2 when compact), the price and an arrow.
void paintProduct(QPainter *p, const QRectF &box, const MallProduct &product, bool compact, const QWidget *context,
                  bool pressed);

// The label and value rows an order shows, in order.
QList<std::pair<QString, QString>> orderRows(const MallOrder &order);
// An order: name and status chip, amount and time chips, then its rows (labels 64 wide).
int orderHeight(const MallOrder &order, qreal width, const QWidget *context, double scale);
void paintOrder(QPainter *p, const QRectF &box, const MallOrder &order, const QWidget *context, double scale);

}  // namespace MallCards
