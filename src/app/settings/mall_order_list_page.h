#pragma once

#include <QList>

#include "data/mall_state.h"
#include "settings/mall_list_page.h"

class AppListView;

// The account's mall orders (the first 50), one painted card each, 10 apart. Every opening
// fetches again; a pull refreshes.
class MallOrderListPage : public MallListPage {
    Q_OBJECT
public:
    explicit MallOrderListPage(QWidget *parent = nullptr);

    AppListView *list() const { return m_list; }
    QList<MallOrder> orders() const { return m_orders; }

protected:
    void applyWidth(int width) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void measure();

    AppListView *m_list = nullptr;
    QList<MallOrder> m_orders;
    QList<int> m_heights;
    int m_measuredWidth = -1;
};
