#include "home/page/sale_repay/debt_buyer_card_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "home/page/sale_repay/debt_buyer_card.h"
#include "widgets/my_scroll_view.h"

DebtBuyerCardList::DebtBuyerCardList(QWidget *parent) : AppListView(parent) {
    setObjectName(QStringLiteral("debtBuyerList"));
    setAccessibleName(QStringLiteral("欠款买家"));
    useThinScrollBar(this);
    // The last line is the footer; the rows come whole, so it always says "已经到底了".
    setPaging(true, false, {});
    reflow();
}

int DebtBuyerCardList::gridColumnsFor(int width) {
    if (width >= 1360)
        return 4;
    if (width >= 1020)
        return 3;
    return 2;
}

void DebtBuyerCardList::setRows(const QList<DebtBuyerItem> &rows) {
    m_rows = rows;
    reflow();
}

void DebtBuyerCardList::setGrid(bool grid) {
    m_grid = grid;
    setColumns(grid ? gridColumnsFor(width()) : 1);
}

void DebtBuyerCardList::resizeEvent(QResizeEvent *e) {
    AppListView::resizeEvent(e);
    if (m_grid)
        setColumns(gridColumnsFor(width()));
}

void DebtBuyerCardList::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    // The keyboard stays on the same card.
    const QModelIndex cur = currentIndex();
    const int item = cur.isValid() && !isFooterRow(cur.row()) ? itemForRow(cur.row()) : -1;
    m_columns = columns;
    reflow();
    if (item >= 0) {
        m_column = item % m_columns;
        setCurrentIndex(model()->index(rowForItem(item), 0));
    }
}

void DebtBuyerCardList::setTextScale(double scale) {
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    reflow();
}

void DebtBuyerCardList::reflow() {
    const int extent = m_grid ? DebtBuyerCard::gridHeight(m_scale) + kRowGap
                                     : DebtBuyerCard::listHeight(m_scale) + kListGap;
    setItemExtent(extent);
    setRowInsets(1, m_grid ? kRowGap : kListGap);
    const int lines = (int(m_rows.size()) + m_columns - 1) / m_columns;
    setItemCount(lines);
    m_column = std::min(m_column, m_columns - 1);
    viewport()->update();
}

int DebtBuyerCardList::cardsInRow(int row) const {
    return std::clamp(int(m_rows.size()) - row * m_columns, 0, m_columns);
}

int DebtBuyerCardList::itemForRow(int row) const {
    if (row < 0)
        return -1;
    const int n = cardsInRow(row);
    if (n == 0)
        return -1;
    return row * m_columns + std::min(m_column, n - 1);
}

int DebtBuyerCardList::rowForItem(int item) const { return item < 0 ? -1 : item / m_columns; }

QRectF DebtBuyerCardList::cellRect(const QRect &rowRect, int column) const {
    const int gap = m_grid ? kRowGap : kListGap;
    const qreal w = (rowRect.width() - kColumnGap * (m_columns - 1)) / qreal(m_columns);
    return QRectF(rowRect.left() + column * (w + kColumnGap), rowRect.top(), w, rowRect.height() - gap);
}

QRect DebtBuyerCardList::cardRect(int index) const {
    if (index < 0 || index >= m_rows.size())
        return {};
    const QRect row = visualRect(model()->index(rowForItem(index), 0));
    return cellRect(row, index % m_columns).toAlignedRect();
}

void DebtBuyerCardList::paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) {
    const int n = cardsInRow(row);
    for (int c = 0; c < n; ++c) {
        const int item = row * m_columns + c;
        const bool pressed = state.pressed && c == std::min(m_column, n - 1);
        DebtBuyerCard::paint(p, cellRect(rect, c), m_rows[item], m_grid, this, m_scale, pressed);
    }
}

QRectF DebtBuyerCardList::focusRingRect(int row, const QRect &rect) const {
    const int n = cardsInRow(row);
    if (n == 0)
        return AppListView::focusRingRect(row, rect);
    return cellRect(rect, std::min(m_column, n - 1)).adjusted(1, 1, -1, -1);
}

void DebtBuyerCardList::keyPressEvent(QKeyEvent *e) {
    const QModelIndex cur = currentIndex();
    if (m_grid && cur.isValid() && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        const int n = cardsInRow(cur.row());
        const int now = std::min(m_column, std::max(0, n - 1));
        if (e->key() == Qt::Key_Left && now > 0)
            m_column = now - 1;
        else if (e->key() == Qt::Key_Right && now + 1 < n)
            m_column = now + 1;
        viewport()->update();
        return;
    }
    AppListView::keyPressEvent(e);
}

void DebtBuyerCardList::mousePressEvent(QMouseEvent *e) {
    // The card under the pointer becomes the line's current one, so the click opens it.
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && !isFooterRow(idx.row())) {
        const QRect row = visualRect(idx);
        for (int c = 0; c < cardsInRow(idx.row()); ++c) {
            const QRectF cell = cellRect(row, c);
            if (e->position().x() >= cell.left() - kColumnGap / 2.0 && e->position().x() <= cell.right() + kColumnGap / 2.0)
                m_column = c;
        }
    }
    AppListView::mousePressEvent(e);
}
