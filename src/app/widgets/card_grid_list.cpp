/*
 * Lays cards out as lines of a list view and keeps one current column for the whole list. Each
 * setter ends in reflow(), which turns the card count into a row count for the base class.
 * Painting, the focus ring, clicks and arrow keys then share cardsInRow() and cellRect(), so they
 * agree on where a card is.
 */
#include "widgets/card_grid_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

CardGridList::CardGridList(QWidget *parent) : AppListView(parent) { reflow(); }

void CardGridList::setCardCount(int count) {
    m_count = std::max(0, count);
    reflow();
}

void CardGridList::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    // The keyboard stays on the same card.
    const QModelIndex cur = currentIndex();
    // Read before m_columns changes, since the row numbers still belong to the old layout.
    const int item = cur.isValid() && !isFooterRow(cur.row()) ? itemForRow(cur.row()) : -1;
    m_columns = columns;
    reflow();
    if (item >= 0) {
        // Card 7 in 3 columns is row 2, column 1; with 4 columns it becomes row 1, column 3.
        // reflow() has to run first so that the target row exists in the model.
        m_column = item % m_columns;
        setCurrentIndex(model()->index(rowForItem(item), 0));
    }
}

void CardGridList::setCardGeometry(int cardHeight, int rowGap, int columnGap) {
    m_cardHeight = cardHeight;
    m_rowGap = rowGap;
    m_columnGap = columnGap;
    reflow();
}

void CardGridList::reflow() {
    setItemExtent(m_cardHeight + m_rowGap);
    setRowInsets(1, m_rowGap);
    // Rounds up so a partly filled last line gets a row: 7 cards in 3 columns make 3 rows.
    setItemCount((m_count + m_columns - 1) / m_columns);
    m_column = std::min(m_column, m_columns - 1);
    viewport()->update();
}

int CardGridList::cardsInRow(int row) const { return std::clamp(m_count - row * m_columns, 0, m_columns); }

int CardGridList::itemForRow(int row) const {
    if (row < 0)
        return -1;
    const int n = cardsInRow(row);
    if (n == 0)
        return -1;
    // m_column is clamped for this row but not changed, so passing through a short line does not
    // lose the column.
    return row * m_columns + std::min(m_column, n - 1);
}

int CardGridList::rowForItem(int item) const { return item < 0 ? -1 : item / m_columns; }

QRectF CardGridList::cellRect(const QRect &rowRect, int column) const {
    // A 320 wide row with 3 columns and gaps of 10 gives cells of 100, starting at 0, 110 and 220.
    const qreal w = (rowRect.width() - m_columnGap * (m_columns - 1)) / qreal(m_columns);
    return QRectF(rowRect.left() + column * (w + m_columnGap), rowRect.top(), w, rowRect.height() - m_rowGap);
}

QRect CardGridList::cardRect(int index) const {
    if (index < 0 || index >= m_count)
        return {};
    const QRect row = visualRect(model()->index(rowForItem(index), 0));
    return cellRect(row, index % m_columns).toAlignedRect();
}

void CardGridList::paintCard(QPainter *p, const QRectF &rect, int card, bool pressed) {
    if (m_painter)
        m_painter(p, rect, card, pressed);
}

void CardGridList::paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) {
    const int n = cardsInRow(row);
    for (int c = 0; c < n; ++c)
        paintCard(p, cellRect(rect, c), row * m_columns + c, state.pressed && c == std::min(m_column, n - 1));
}

QRectF CardGridList::focusRingRect(int row, const QRect &rect) const {
    const int n = cardsInRow(row);
    if (n == 0)
        return AppListView::focusRingRect(row, rect);
    return cellRect(rect, std::min(m_column, n - 1)).adjusted(1, 1, -1, -1);
}

void CardGridList::keyPressEvent(QKeyEvent *e) {
    const QModelIndex cur = currentIndex();
    if (m_columns > 1 && cur.isValid() && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        const int n = cardsInRow(cur.row());
        // Start from the column in effect, which in a short line can be less than m_column.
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

void CardGridList::mousePressEvent(QMouseEvent *e) {
    // The card under the pointer becomes the line's current one, so the click opens it.
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && !isFooterRow(idx.row())) {
        const QRect row = visualRect(idx);
        for (int c = 0; c < cardsInRow(idx.row()); ++c) {
            const QRectF cell = cellRect(row, c);
            // Half a gap on either side belongs to the cell, so a press between two cards still
            // picks one.
            if (e->position().x() >= cell.left() - m_columnGap / 2.0 && e->position().x() <= cell.right() + m_columnGap / 2.0)
                m_column = c;
        }
    }
    AppListView::mousePressEvent(e);
}
