#pragma once

#include "widgets/statistic_spreadsheet_list.h"

// The first cell of a row of the tablet debt table: the row number and a ring, filled while the
// row is selected. It reads the row's flag when painted; the table's row tap toggles it.
class BuyerDebtTableSelectIndicator : public StatisticCellRenderer {
public:
    explicit BuyerDebtTableSelectIndicator(int index) : m_index(index) {}
    QSizeF naturalSize() const override { return {58, 22}; }
    void paint(QPainter *p, const QRectF &box, const QWidget *context) const override;
    // The flag of `index` in the buyer-detail holder; false outside the list.
    static bool isSelected(int index);

private:
    int m_index;
};

// The header of that column: the pill "全选" / "取消全选", which selects every row or none.
class BuyerDebtTableSelectAllHeader : public StatisticCellRenderer {
public:
    QSizeF naturalSize() const override;
    void paint(QPainter *p, const QRectF &box, const QWidget *context) const override;
    bool click(const QPointF &pos) override;
    static QString label();
};

// A check circle, filled or outlined, for the select-all controls.
void paintDebtCheckCircle(QPainter *p, const QRectF &box, const QColor &color, bool filled);
