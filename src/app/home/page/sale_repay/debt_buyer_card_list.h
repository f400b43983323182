#pragma once

#include <QList>

#include <functional>

#include "data/debt_buyer_info.h"
#include "widgets/card_grid_list.h"

// The painted debtor list of the repay tab: one card per row (list form) or `columns` cards per
// line (grid form), the footer "已经到底了" last. Arrows move between cards, Enter or a click
// opens one (itemClicked gives the card's index).
class DebtBuyerCardList : public CardGridList {
    Q_OBJECT
public:
    static constexpr int kRowGap = 6;
    static constexpr int kColumnGap = 10;
    static constexpr int kListGap = 8;

    explicit DebtBuyerCardList(QWidget *parent = nullptr);

    // The grid's column count for the width it has: 4 from 1360, 3 from 1020, else 2.
    static int gridColumnsFor(int width);

    void setRows(const QList<DebtBuyerItem> &rows);
    const QList<DebtBuyerItem> &rows() const { return m_rows; }
    // The grid form: as many columns as its width takes (gridColumnsFor); else one card a row.
    void setGrid(bool grid);
    bool isGrid() const { return m_grid; }
    void setTextScale(double scale);
    double textScale() const { return m_scale; }

protected:
    void paintCard(QPainter *p, const QRectF &rect, int card, bool pressed) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void applyGeometry();

    QList<DebtBuyerItem> m_rows;
    bool m_grid = false;
    double m_scale = 1.0;
};
