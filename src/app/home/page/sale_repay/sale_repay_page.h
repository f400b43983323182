#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "data/debt_buyer_info.h"
#include "state/subscription_scope.h"

class CappedWidthBody;
class DebtBuyerCardList;
class DebtBuyerEmptyView;
class PagedListBinding;
class SaleRepaySummaryCard;
class SaleRepayToolbar;
class SearchTextField;
class StyledButton;

// The repay tab: the ledger's totals of open debts, prepayments and loans, and every buyer with
// an open balance, searchable, with a today filter and two sort orders; a buyer opens his
// account. Reloads on its first frame, on a return to the tab, when another screen raised the
// repay-tab flag, when the buyer's account reports a change, and on a pull.
class SaleRepayPage : public QWidget {
    Q_OBJECT
public:
    explicit SaleRepayPage(QWidget *parent = nullptr);
    ~SaleRepayPage() override;

    bool isGridLayout() const { return m_grid; }
    SaleRepaySummaryCard *summaryCard() const { return m_summary; }
    DebtBuyerCardList *list() const { return m_list; }
    PagedListBinding *binding() const { return m_binding; }
    DebtBuyerEmptyView *emptyView() const { return m_empty; }
    SearchTextField *searchField() const;
    StyledButton *todayButton() const;
    StyledButton *sortButton(int sortType) const;
    // The empty view's line for the current search and filter.
    QString emptyLine() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    static QCoro::Task<bool> reload(QPointer<SaleRepayPage> self);
    void relayout();
    void syncRows();

    SaleRepaySummaryCard *m_summary = nullptr;
    SaleRepayToolbar *m_toolbar = nullptr;
    DebtBuyerCardList *m_list = nullptr;
    PagedListBinding *m_binding = nullptr;
    DebtBuyerEmptyView *m_empty = nullptr;
    CappedWidthBody *m_body = nullptr;
    QWidget *m_summaryRow = nullptr;
    bool m_grid = false;
    bool m_laidOut = false;
    int m_lastTab = -1;
    SubscriptionScope m_subscriptions;

    // The one reload; true when it succeeded.
    QCoro::Task<bool> _refreshData();
    void _openBuyerDetail(const DebtBuyerItem &row);
};
