/*
 * Feeds debtor rows to the card list base class and paints each card it asks for through
 * DebtBuyerCard. The form and the text scale decide the card height and gaps, while the form and
 * the widget's width decide the column count, so a change to one of these has to be passed on to
 * the base.
 */
#include "home/page/sale_repay/debt_buyer_card_list.h"

#include <QPainter>

#include "home/page/sale_repay/debt_buyer_card.h"
#include "widgets/my_scroll_view.h"

DebtBuyerCardList::DebtBuyerCardList(QWidget *parent) : CardGridList(parent) {
    setObjectName(QStringLiteral("debtBuyerList"));
    setAccessibleName(QStringLiteral("欠款买家"));
    useThinScrollBar(this);
    // The last line is the footer; the rows come whole, so it always says "已经到底了".
    setPaging(true, false, {});
    // Needed here because setTextScale() returns early for the initial scale of 1.0 and would not
    // set the heights.
    applyGeometry();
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
    setCardCount(int(m_rows.size()));
}

void DebtBuyerCardList::setGrid(bool grid) {
    m_grid = grid;
    applyGeometry();
    setColumns(grid ? gridColumnsFor(width()) : 1);
}

void DebtBuyerCardList::resizeEvent(QResizeEvent *e) {
    CardGridList::resizeEvent(e);
    // The list form stays at one column whatever the width.
    if (m_grid)
        setColumns(gridColumnsFor(width()));
}

void DebtBuyerCardList::setTextScale(double scale) {
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyGeometry();
}

void DebtBuyerCardList::applyGeometry() {
    if (m_grid)
        setCardGeometry(DebtBuyerCard::gridHeight(m_scale), kRowGap, kColumnGap);
    else
        setCardGeometry(DebtBuyerCard::listHeight(m_scale), kListGap, kColumnGap);
}

void DebtBuyerCardList::paintCard(QPainter *p, const QRectF &rect, int card, bool pressed) {
    // An index outside the current rows paints nothing.
    if (card >= 0 && card < m_rows.size())
        DebtBuyerCard::paint(p, rect, m_rows.at(card), m_grid, this, m_scale, pressed);
}
