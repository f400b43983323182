#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

#include "data/debt_buyer_info.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"
#include "widgets/statistic_spreadsheet_list.h"

class QBoxLayout;
class AppListView;
class BuyerDebtRepayBar;
class DebtFilterBarReveal;
class KitText;
class LoadMoreFooter;
class QStackedLayout;
class SearchTextField;
class StatisticListLoadingView;
class StateContainer;
class StatisticQueryStatusView;
class StyledButton;

using DebtDateRange = std::pair<QDate, QDate>;

// The "欠账" tab of a buyer's account: the open sales as painted cards (phones) or a table with a
// selection column (tablets), filters by goods and dates, selection by tap, "全选" and dragging
// over a range, and the repay bar. Records and selection live in the buyer-detail holder; the
// tab keeps only its filter inputs and the drag.
class BuyerDebtDetailDebtView : public QWidget {
    Q_OBJECT
public:
    explicit BuyerDebtDetailDebtView(std::optional<DebtBuyerItem> buyer, QWidget *parent = nullptr);
    ~BuyerDebtDetailDebtView() override;

    // The map "搜索" sends for the pending inputs.
    static JsonValue filterMap(qint64 buyerId, const QString &goods, const std::optional<DebtDateRange> &range);

    bool isTabletLayout() const { return m_tablet; }
    bool showsSkeleton() const;
    AppListView *list() const { return m_list; }
    StatisticSpreadsheetListBase *table() const { return m_table; }
    // The rows shown: the holder's own list (none while it holds another buyer's).
    const QList<SaleItem> &rows() const;
    BuyerDebtRepayBar *repayBar() const;
    // The page's padding on phones; the repay bar stays outside it, edge to edge at the bottom.
    void setPhoneInset(const QMargins &inset);
    QWidget *appliedFilterBar() const { return m_appliedBar; }
    // The clip around it that grows and shrinks as it comes and goes.
    QWidget *appliedFilterArea() const;
    bool hasAppliedFilters() const { return !m_appliedGoods.isEmpty() || m_appliedRange.has_value(); }
    bool isDragging() const { return m_dragActive; }
    QString headerCountText() const;

    // Filter inputs (the goods field's text, the pending range) and their actions.
    void setGoodsText(const QString &text);
    QString goodsText() const { return m_goodsText; }
    void setPendingRange(std::optional<DebtDateRange> range);
    std::optional<DebtDateRange> pendingRange() const { return m_pendingRange; }
    void fetchWithFilters();
    void resetFilters();
    // Opens the phone filter sheet.
    void openFilterSheet();

    // Drag selection: start at a row, move to a global position, end.
    void onDragSelectStart(int index);
    void onDragSelectUpdate(const QPoint &globalPos);
    void onDragSelectEnd();
    // The row under a global position, clamped to the list's edges; none over the footer.
    std::optional<int> debtIndexAt(const QPoint &globalPos) const;

    void showDetailDialog(const SaleItem &sale);
    // Reloads the buyer's open sales (keeping the applied filters); true when page 1 arrived.
    QCoro::Task<bool> refreshBuyerDetail();

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_phoneBody = nullptr;
    QMargins m_phoneInset;
    void applyStackInset();
    QWidget *buildPhonePanel();
    QWidget *buildTabletPanel();
    QWidget *buildFilterPanel(bool sheet, QWidget *host);
    void relayout();
    void onStateChanged();
    void syncRows();
    void syncHeader();
    void syncAppliedBar();
    void syncFilterFields();
    // `keptRows`: the rows the table had that are still the first ones (an appended page).
    void updateTableArgs(int keptRows);
    void repaintFlags(const QList<bool> &before, const QList<bool> &after);
    void dropStaleMark();
    void applyDragSelectRange(int row);
    void handleDateSelection(QWidget *context);
    void pickGoods(QWidget *context);
    void onRepayResult(const QVariant &result);
    int rowHeight(int item) const;

    StateContainer *m_state;  // none in a bare window
    std::optional<DebtBuyerItem> m_buyer;
    bool m_tablet = false;
    QStackedLayout *m_stack;
    StatisticListLoadingView *m_skeleton;
    QWidget *m_phone;
    QWidget *m_tabletPanel;

    // Phone panel.
    KitText *m_count;
    StyledButton *m_selectAll;
    StyledButton *m_filterButton;
    QWidget *m_appliedBar;
    DebtFilterBarReveal *m_appliedReveal;
    QWidget *m_appliedChips;
    AppListView *m_list;
    StatisticQueryStatusView *m_phoneStatus;
    BuyerDebtRepayBar *m_phoneBar;

    // Tablet panel.
    KitText *m_tabletCount;
    KitText *m_tabletSelected;
    KitText *m_tabletAmount;
    StatisticSpreadsheetListBase *m_table;
    StatisticQueryStatusView *m_tableStatus;
    LoadMoreFooter *m_tableFooter;
    BuyerDebtRepayBar *m_tabletBar;
    QBoxLayout *m_tabletTop = nullptr;
    // From this width the tablet panel's figures and filters stand in one row.
    static constexpr int kOneRowTopWidth = 1000;

    // Filter fields of the tablet bar and of the sheet while it is open.
    QList<QPointer<SearchTextField>> m_goodsFields;
    QList<QPointer<KitText>> m_dateTexts;

    QString m_goodsText;
    std::optional<DebtDateRange> m_pendingRange;
    QString m_appliedGoods;
    std::optional<DebtDateRange> m_appliedRange;

    // What the list shows: how many of the holder's rows (and which version of them), their
    // flags and the card heights for m_heightsWidth. The rows stay in the holder: a copy here
    // would make every further page copy them all.
    int m_rowCount = 0;
    int m_rowsVersion = -1;
    QList<bool> m_flags;
    mutable QList<int> m_heights;
    mutable int m_heightsWidth = -1;

    bool m_dragActive = false;
    std::optional<int> m_dragAnchor, m_dragLast;
    std::optional<bool> m_dragTarget;
    std::optional<QList<bool>> m_dragSnapshot;
    // A press on a card: its row, where, whether on the handle column or the photo chip.
    int m_pressItem = -1;
    QPoint m_pressPos;
    bool m_pressOnHandle = false;
    bool m_pressOnChip = false;
    QTimer m_longPress;

    SubscriptionScope m_subscriptions;
};
