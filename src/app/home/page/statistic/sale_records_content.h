#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "data/sale_item.h"
#include "pages/frames/report_frame.h"
#include "provider/paged_list_binding.h"
#include "state/subscription_scope.h"

class AppListView;
class QStackedLayout;
class SaleItemCardRows;
class StatisticQueryStatusView;
class StatisticSpreadsheetView;
class TapCardDetailGuideMixin;

// The records of a sale report: sale cards or the report table over the same rows, each through
// its own list binding (row count, footer, pull); switching between them keeps the rows and
// sends nothing. The page owns the query: the source's loads read it.
class SaleRecordsContent : public QWidget {
public:
    struct Options {
        PagedListSource source;
        // The rows shown (read on every change of the source).
        std::function<QList<SaleItem>()> rows;
        std::function<bool()> isLoading;
        // A card's tap, a row's tap or its "查看详情".
        std::function<void(const SaleItem &)> onOpen;
        bool cardPull = true;
        // The table's only row action "查看详情" (a tap of the row runs it too) instead of a plain
        // row tap with the guide's first-row key.
        bool tableRowAction = false;
        // Off: no loading view; the empty view stands until a page arrives.
        bool loadingView = true;
        TapCardDetailGuideMixin *guide = nullptr;
    };

    explicit SaleRecordsContent(Options options, QWidget *parent = nullptr);

    void setTable(bool table);
    bool showsTable() const { return m_showsTable; }
    // Page 1 through the binding shown (its error and empty views follow).
    QCoro::Task<bool> load();

    const QList<SaleItem> &rows() const { return m_rows; }
    AppListView *cardList() const { return m_list; }
    SaleItemCardRows *cards() const { return m_cards; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *cardBinding() const { return m_cardBinding; }
    PagedListBinding *tableBinding() const { return m_tableBinding; }
    PagedListBinding *shownBinding() const { return m_showsTable ? m_tableBinding : m_cardBinding; }
    // What stands for the rows: the status view around the shown binding (none without a loading
    // view).
    StatisticQueryStatusView *statusView() const;

private:
    void sync();
    void syncStatus();
    void showGuide();

    Options m_options;
    QList<SaleItem> m_rows;
    AppListView *m_list = nullptr;
    SaleItemCardRows *m_cards = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    StatisticQueryStatusView *m_cardStatus = nullptr;
    StatisticQueryStatusView *m_tableStatus = nullptr;
    QStackedLayout *m_stack = nullptr;
    bool m_showsTable = false;
    SubscriptionScope m_subscriptions;
};

// A report page whose content is the sale records: the form switches them between cards and table.
class SaleRecordsReportPage : public ReportFrame {
protected:
    using ReportFrame::ReportFrame;
    void followForm(RecordsForm form, std::optional<RecordsForm> before) override;

    SaleRecordsContent *m_content = nullptr;
};
