#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/json_value.h"
#include "data/debt_buyer_info.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "state/subscription_scope.h"

class AppListView;
class KitText;
class PagedListBinding;
class StatisticSpreadsheetView;
class StyledButton;
class QStackedLayout;

// A buyer's open prepayments or loans (`is_remain` 1, every date): painted cards on phones, a
// table on tablets, and a bar with the count, the total and the button that opens the draw or
// repay form. The records live in the holder the list pages share, so the tab counts no rows
// until its own load has answered.
class BuyerDebtMoneyTabView : public QWidget {
public:
    enum class Kind { prepay, borrow };

    // One record as the tab shows it.
    struct Row {
        qint64 date = 0;
        QString amount;   // 预存 / 借款
        QString settled;  // 已取 / 已还
        QString remain;   // 剩余
        QString note;
        QString operatorName;
    };
    // What the tab reads of its holder.
    struct Page {
        QList<Row> rows;
        QString totalCount;
        QString totalAmount;
        qint64 curPage = 1;
        qint64 lastPage = 1;
    };

    BuyerDebtMoneyTabView(Kind kind, std::optional<DebtBuyerItem> buyer, QWidget *parent = nullptr);
    ~BuyerDebtMoneyTabView() override;

    Kind kind() const { return m_kind; }
    // N: `total_count` when it is a whole number, else the rows loaded.
    static int countOf(const QString &totalCount, int loaded);
    Page page() const;
    // "剩余预存 ¥300 ｜ 共 4 笔" above the records.
    QString summaryText() const;
    bool ownLoadAnswered() const { return m_ownLoaded; }
    int shownRowCount() const;
    QString barText() const;
    StyledButton *actionButton() const { return m_button; }
    PagedListBinding *phoneBinding() const { return m_phoneBinding; }
    PagedListBinding *tabletBinding() const { return m_tabletBinding; }
    AppListView *list() const { return m_list; }
    StatisticSpreadsheetView *table() const { return m_table; }
    bool isTabletLayout() const { return m_tablet; }
    // The three figures of a record's card: the amount, what was drawn or repaid, what is left.
    QList<DebtAmountMetricCell> cardCells(int item) const;
    // The button: opens the form with the total as the amount available.
    void openForm();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    PagedListBinding *makeBinding(bool tablet);
    // Page 1 of the buyer's own query; the rows count as the tab's once it answered.
    QCoro::Task<bool> loadOwn();
    void sync();
    void relayout();
    // The kind's colour: 预存 or 借款, as its figures are written on a card.
    QColor accent() const;
    void paintCard(QPainter *p, const QRect &rect, int item, bool pressed) const;
    int cardHeight(int item) const;

    Kind m_kind;
    std::optional<DebtBuyerItem> m_buyer;
    bool m_tablet = false;
    bool m_ownLoaded = false;
    JsonValue m_query = JsonValue::makeObject();  // the buyer's open records, every date
    QStackedLayout *m_stack;
    QWidget *m_phonePanel;
    QWidget *m_tabletPanel;
    AppListView *m_list;
    StatisticSpreadsheetView *m_table;
    PagedListBinding *m_phoneBinding;
    PagedListBinding *m_tabletBinding;
    KitText *m_summary;
    KitText *m_phoneBar;
    KitText *m_tabletBar;
    StyledButton *m_button;
    StyledButton *m_tabletButton;
    Page m_page;
    SubscriptionScope m_subscriptions;
};

class BuyerDebtDetailPrepayView : public BuyerDebtMoneyTabView {
public:
    explicit BuyerDebtDetailPrepayView(std::optional<DebtBuyerItem> buyer, QWidget *parent = nullptr)
        : BuyerDebtMoneyTabView(Kind::prepay, std::move(buyer), parent) {}
};

class BuyerDebtDetailBorrowView : public BuyerDebtMoneyTabView {
public:
    explicit BuyerDebtDetailBorrowView(std::optional<DebtBuyerItem> buyer, QWidget *parent = nullptr)
        : BuyerDebtMoneyTabView(Kind::borrow, std::move(buyer), parent) {}
};
