#pragma once

#include <QList>

#include "data/mall_state.h"
#include "settings/mall_list_page.h"

class CardGridList;

// The mall's products as a grid of cards (3 columns from 1180, 2 from 760, else 1, compact
// below 760); a card opens its detail, "订单列表" the orders. Every opening fetches again.
class MallPage : public MallListPage {
    Q_OBJECT
public:
    explicit MallPage(QWidget *parent = nullptr);

    static int columnsFor(int width);
    CardGridList *grid() const { return m_grid; }
    QList<MallProduct> shownProducts() const { return m_products; }
    bool isCompact() const { return m_compact; }

    void openProduct(int index);
    // "订单列表".
    void onAction() override;

protected:
    void applyWidth(int width) override;

private:
    void sync();

    CardGridList *m_grid = nullptr;
    QList<MallProduct> m_products;
    bool m_compact = true;
};
