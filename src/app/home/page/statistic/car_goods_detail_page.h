#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "data/car_goods_detail_info.h"
#include "pages/frames/detail_frame.h"
#include "state/subscription_scope.h"
#include "widgets/global_element_key.h"
#include "widgets/tap_card_detail_guide_mixin.h"

class CarGoodsCompactButton;
class CarGoodsHeaderCardView;
class KitText;
class QAbstractButton;
class SaleItemCardRows;
class StateContainer;

// One truck load with the sales booked against it: the sale detail sheet of each, the modify
// page of the load and the workbook export. It pops with whether anything was changed.
class CarGoodsDetailPage : public DetailFrame, public TapCardDetailGuideMixin {
public:
    explicit CarGoodsDetailPage(qint64 carGoodsId, QWidget *parent = nullptr);
    ~CarGoodsDetailPage() override;

    qint64 carGoodsId() const { return m_id; }
    bool isChanged() const { return m_changed; }
    bool isTableLayout() const { return showsTabletBody(); }
    // The detail of this page's own load, once its reply is in; the blank record before.
    CarGoodsDetailInfo shownDetail() const;
    bool showsOwnDetail() const;
    QString tableTitle() const;

    QAbstractButton *modifyAction() const;
    CarGoodsCompactButton *exportButton() const;
    PagedListBinding *binding() const { return shownBinding(); }
    CarGoodsHeaderCardView *headerCard() const { return m_headers.header; }

    QCoro::Task<bool> reload();
    // Back (button, Esc): the page pops itself with the changed flag.
    void leave();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    // The load's headers: the export button over its card on a phone; on a tablet a card with
    // the export button, the title and six figures.
    struct Headers {
        QWidget *compact = nullptr;
        QWidget *tablet = nullptr;
        CarGoodsCompactButton *cardExport = nullptr;
        CarGoodsCompactButton *tableExport = nullptr;
        CarGoodsHeaderCardView *header = nullptr;
        KitText *title = nullptr;
        QWidget *metricsLine = nullptr;
        QList<KitText *> metricValues;
        QList<KitText *> metricLabels;
    };
    CarGoodsDetailPage(qint64 carGoodsId, Headers headers, QWidget *parent);
    static Headers buildHeaders(const std::function<void()> &exporter);
    Rows rows();
    void guardBack();
    void sync();

    qint64 m_id;
    StateContainer &m_state;
    bool m_changed = false;
    bool m_started = false;
    bool m_guarded = false;
    bool m_leaving = false;
    CarGoodsDetailInfo m_shown = CarGoodsDetailInfo::defaultInfo();

    Headers m_headers;
    SaleItemCardRows *m_saleRows = nullptr;
    GlobalElementKey m_firstRowKey;
    SubscriptionScope m_subscriptions;

    void _openModify();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _showSaleDetail(const SaleItem &sale);
    QCoro::Task<> _exportExcel();
};
