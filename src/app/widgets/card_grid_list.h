#pragma once

#include <QRect>

#include <functional>

#include "widgets/app_list_view.h"

// A painted list of cards laid out `columns` to a line. Each list row is one line of cards; the
// row's current card follows the arrows (left and right within the line) and the pointer, so
// Enter or a click opens it: itemClicked gives the card's index.
class CardGridList : public AppListView {
    Q_OBJECT
public:
    using CardPainter = std::function<void(QPainter *p, const QRectF &rect, int card, bool pressed)>;

    explicit CardGridList(QWidget *parent = nullptr);

    void setCardPainter(CardPainter painter) { m_painter = std::move(painter); }
    void setCardCount(int count);
    int cardCount() const { return m_count; }
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // A line is `cardHeight` high with `rowGap` below it; cards stand `columnGap` apart.
    void setCardGeometry(int cardHeight, int rowGap, int columnGap);
    int cardHeight() const { return m_cardHeight; }
    // The card under the keyboard in its line.
    int currentColumn() const { return m_column; }
    // Where card `index` is painted, in viewport coordinates; empty when out of the model.
    QRect cardRect(int index) const;

    int itemForRow(int row) const override;
    int rowForItem(int item) const override;
    void paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) override;
    QRectF focusRingRect(int row, const QRect &rect) const override;

protected:
    virtual void paintCard(QPainter *p, const QRectF &rect, int card, bool pressed);
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QRectF cellRect(const QRect &rowRect, int column) const;
    int cardsInRow(int row) const;
    void reflow();

    CardPainter m_painter;
    int m_count = 0;
    int m_columns = 1;
    int m_column = 0;
    int m_cardHeight = 100;
    int m_rowGap = 8;
    int m_columnGap = 10;
};
