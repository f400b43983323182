#pragma once

#include <QList>

#include <functional>

#include "data/debt_buyer_info.h"
#include "widgets/app_list_view.h"

// The painted debtor list of the repay tab: one card per row (list form) or `columns` cards per
// line (grid form), the footer "已经到底了" last. Arrows move between cards, Enter or a click
// opens one (itemClicked gives the card's index).
class DebtBuyerCardList : public AppListView {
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
    int columns() const { return m_columns; }
    void setTextScale(double scale);
    double textScale() const { return m_scale; }
    // The card under the keyboard in its line.
    int currentColumn() const { return m_column; }
    // Where card `index` is painted, in viewport coordinates; empty when out of the model.
    QRect cardRect(int index) const;

    int itemForRow(int row) const override;
    int rowForItem(int item) const override;
    void paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) override;
    QRectF focusRingRect(int row, const QRect &rect) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QRectF cellRect(const QRect &rowRect, int column) const;
    int cardsInRow(int row) const;
    void reflow();
    void setColumns(int columns);

    QList<DebtBuyerItem> m_rows;
    bool m_grid = false;
    int m_columns = 1;
    int m_column = 0;
    double m_scale = 1.0;
};
