#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "common/json_value.h"
#include "data/load_failure.h"
#include "data/paged_list_state.h"
#include "state/holders.h"
#include "state/subscription_scope.h"

class AppListView;
class AppRefreshIndicator;
class EmptyView;
class LoadErrorView;
class QAbstractScrollArea;
class QStackedLayout;
class StatisticSpreadsheetView;
struct StatisticTableArgs;

// What the binding reads of a list holder and asks of it; ListSource builds it from a holder
// declaration and the page's options.
struct PagedListSource {
    std::function<Subscription(QObject *context, std::function<void()> changed)> subscribe;
    std::function<int()> itemCount;
    std::function<bool()> hasMore;
    std::function<bool()> isLoaded;
    std::function<QCoro::Task<bool>(JsonValue &params)> load;
    std::function<void(JsonValue &params)> loadMore;  // null: the list comes whole
    std::function<QCoro::Task<bool>()> refresh;
    // What failed and why, read once a load has failed; null: "获取数据失败" without a message.
    // A failed load for which it gives none (superseded, the account reset) is no failure.
    std::function<std::optional<LoadFailure>()> failure;
};

// The scrolling view that shows the rows: AppListView, or a painted table offering the same.
struct PagedListView {
    QAbstractScrollArea *widget = nullptr;
    std::function<void(int count)> setItemCount;
    std::function<void(bool paging, bool hasMore, std::function<void()> loadMore)> setPaging;

    static PagedListView of(AppListView *list);
    // The report table: `fill` gives the page's columns and row builders; the binding sets the
    // row count, the footer and its load-more (the table takes a new count at the next paging).
    static PagedListView of(StatisticSpreadsheetView *table, std::function<void(StatisticTableArgs &)> fill);
};

// The one way a list page shows a list holder: the row count and the load-more footer follow
// the holder, the footer asks for the next page, a pull or F5 / Ctrl+R reloads page 1
// ("刷新成功" only when that reload succeeded), and the loading, empty and error views stand in
// for the list when it has no rows. A load that failed with no rows shows the error view (what
// failed, the message, "重试"), never the empty one; a failed reload keeps the rows shown (a
// failed new query leaves none: the holder drops another query's rows). The page keeps its
// query keys in params() and paints the rows itself.
class PagedListBinding : public QWidget {
public:
    enum class Shown { loading, list, empty, error };

    struct Options {
        QString emptyText;  // the empty view's line; blank: its standard text
        bool pullToRefresh = true;  // the pull gesture; F5 and Ctrl+R reload either way
        int refreshDisplacement = 40;  // where the pull's spinner settles below the top
        // The empty view's small form (badge and text sized for a panel), whatever the height.
        bool compactEmpty = false;
        // The page's own loading and empty views; null: the standard ones.
        std::function<QWidget *()> loadingView;
        std::function<QWidget *()> emptyView;
        // On: the loading and empty views lie over the list inside its scroll area, so a pull
        // works on them too.
        bool statesInList = false;
        // Runs after the view that stands for the list changed (e.g. to the error view).
        std::function<void()> onShownChanged;
    };

    PagedListBinding(PagedListSource source, PagedListView view, Options options, QWidget *parent = nullptr);
    ~PagedListBinding() override;

    // The page's query keys, passed to every load of the holder.
    JsonValue &params() { return m_params; }
    // Page 1 with params(); true once it is shown.
    QCoro::Task<bool> load();
    // The saved query again (a pull does this); true only when the reload succeeded.
    QCoro::Task<bool> refresh();

    Shown shown() const { return m_shown; }
    // The failure the error view shows (none unless the newest load failed without rows).
    const std::optional<LoadFailure> &failure() const { return m_shownFailure; }
    // Reads the source again: something the page's source depends on besides the holder changed
    // (e.g. it now counts the rows of its own query).
    void reread() { render(); }
    AppRefreshIndicator *refreshIndicator() const { return m_refresh; }
    LoadErrorView *errorView() const { return m_errorView; }
    // The standard empty view, or the page's own when that is one.
    EmptyView *emptyView() const;
    QWidget *loadingView() const { return m_loadingView; }
    QWidget *emptyStateView() const { return m_emptyState; }

private:
    static QCoro::Task<bool> track(QPointer<PagedListBinding> self, quint64 load, QCoro::Task<bool> running);
    static QCoro::Task<bool> refreshOutcome(QPointer<PagedListBinding> self);
    void render();
    void showView(Shown shown);
    bool eventFilter(QObject *watched, QEvent *event) override;

    PagedListSource m_source;
    PagedListView m_view;
    JsonValue m_params = JsonValue::makeObject();
    QStackedLayout *m_stack = nullptr;
    AppRefreshIndicator *m_refresh = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyState = nullptr;
    LoadErrorView *m_errorView = nullptr;
    SubscriptionScope m_subscriptions;
    Shown m_shown = Shown::loading;
    int m_itemCount = -1;
    quint64 m_loads = 0;  // only the newest load's outcome counts
    bool m_loading = false;  // a load of this binding has not ended
    std::optional<LoadFailure> m_failure;  // this binding's newest load failed without rows
    std::optional<LoadFailure> m_shownFailure;
    bool m_statesInList = false;
    std::function<void()> m_onShownChanged;
};
