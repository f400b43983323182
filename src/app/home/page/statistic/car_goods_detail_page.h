#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "data/car_goods_detail_info.h"
#include "state/subscription_scope.h"
#include "widgets/global_element_key.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class AppListView;
class CarGoodsCompactButton;
class CarGoodsHeaderCardView;
class KitText;
class MyAppBar;
class PagedListBinding;
class QAbstractButton;
class QStackedLayout;
class SaleItemCardRows;
class StateContainer;
class StatisticSpreadsheetView;

// One truck load with the sales booked against it: the sale detail sheet of each, the modify
// page of the load and the workbook export. It pops with whether anything was changed.
class CarGoodsDetailPage : public QWidget, public TapCardDetailGuideMixin {
public:
    explicit CarGoodsDetailPage(qint64 carGoodsId, QWidget *parent = nullptr);
    ~CarGoodsDetailPage() override;

    qint64 carGoodsId() const { return m_id; }
    bool isChanged() const { return m_changed; }
    bool isTableLayout() const { return m_tablet; }
    // The detail of this page's own load, once its reply is in; the blank record before.
    CarGoodsDetailInfo shownDetail() const;
    bool showsOwnDetail() const;
    QString tableTitle() const;

    MyAppBar *appBar() const { return m_appBar; }
    QAbstractButton *modifyAction() const;
    CarGoodsCompactButton *exportButton() const;
    PagedListBinding *binding() const;
    AppListView *cardList() const { return m_cards; }
    StatisticSpreadsheetView *table() const { return m_table; }
    CarGoodsHeaderCardView *headerCard() const { return m_header; }

    QCoro::Task<bool> reload();
    void _showSaleDetail(const SaleItem &sale);
    void _openModify();
    QCoro::Task<> _exportExcel();
    // Back (button, Esc): the page pops itself with the changed flag.
    void leave();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    PagedListBinding *makeBinding(bool tablet);
    void guardBack();
    void sync();
    void relayout();

    qint64 m_id;
    StateContainer &m_state;
    bool m_changed = false;
    bool m_tablet = false;
    bool m_started = false;
    bool m_guarded = false;
    bool m_leaving = false;
    CarGoodsDetailInfo m_shown = CarGoodsDetailInfo::defaultInfo();

    MyAppBar *m_appBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_cardPanel = nullptr;
    QWidget *m_cardColumn = nullptr;
    QWidget *m_tablePanel = nullptr;
    CarGoodsCompactButton *m_cardExport = nullptr;
    CarGoodsCompactButton *m_tableExport = nullptr;
    CarGoodsHeaderCardView *m_header = nullptr;
    KitText *m_title = nullptr;
    QWidget *m_metricsLine = nullptr;
    QList<KitText *> m_metricValues;
    QList<KitText *> m_metricLabels;
    AppListView *m_cards = nullptr;
    SaleItemCardRows *m_saleRows = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    GlobalElementKey m_firstRowKey;
    SubscriptionScope m_subscriptions;
};
