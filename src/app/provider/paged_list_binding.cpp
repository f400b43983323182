#include "provider/paged_list_binding.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_spinner.h"
#include "widgets/load_error_view.h"
#include "widgets/statistic_spreadsheet_list.h"

PagedListView PagedListView::of(AppListView *list) {
    PagedListView view;
    view.widget = list;
    QPointer<AppListView> guard(list);
    view.setItemCount = [guard](int count) {
        if (guard)
            guard->setItemCount(count);
    };
    view.setPaging = [guard](bool paging, bool hasMore, std::function<void()> loadMore) {
        if (guard)
            guard->setPaging(paging, hasMore, std::move(loadMore));
    };
    return view;
}

PagedListView PagedListView::of(StatisticSpreadsheetView *table, std::function<void(StatisticTableArgs &)> fill) {
    struct Shown {
        int count = 0;
        int measured = 0;  // rows the table holds already: an appended page keeps their widths
        bool hasMore = false;
        std::function<void()> loadMore;
    };
    auto shown = std::make_shared<Shown>();
    QPointer<StatisticSpreadsheetView> guard(table);
    auto apply = [guard, shown, fill = std::move(fill)] {
        if (!guard)
            return;
        StatisticTableArgs args;
        if (fill)
            fill(args);
        args.itemCount = shown->count;
        args.hasMore = shown->hasMore;
        args.onLoadMore = shown->loadMore;
        // More rows than before: a further page after the same records. Anything else may be
        // other records (a reload), so every row is built and measured again.
        const int kept = shown->count > shown->measured ? shown->measured : 0;
        guard->setArguments(std::move(args), kept);
        shown->measured = shown->count;
    };
    PagedListView view;
    view.widget = table;
    // The binding sets the paging right after every count change: the table is built once, at
    // the paging, so an appended page keeps the measured widths of the rows before it.
    view.setItemCount = [shown](int count) { shown->count = count; };
    view.setPaging = [shown, apply](bool paging, bool hasMore, std::function<void()> loadMore) {
        shown->hasMore = paging && hasMore;
        shown->loadMore = paging ? std::move(loadMore) : std::function<void()>();
        apply();
    };
    return view;
}

PagedListBinding::PagedListBinding(PagedListSource source, PagedListView view, Options options, QWidget *parent)
    : QWidget(parent), m_source(std::move(source)), m_view(std::move(view)), m_statesInList(options.statesInList),
      m_onShownChanged(std::move(options.onShownChanged)) {
    Q_ASSERT(m_view.widget && m_source.subscribe);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // Every list reloads by F5 and Ctrl+R; the pull gesture is the page's choice.
    QPointer<PagedListBinding> self(this);
    m_refresh = new AppRefreshIndicator(AppRefreshIndicator::fromOutcome([self] { return refreshOutcome(self); }),
                                        m_view.widget, QStringLiteral("刷新成功"), std::nullopt,
                                        options.refreshDisplacement);
    m_refresh->setPullEnabled(options.pullToRefresh);
    m_listPage = m_refresh;
    // The first load's stand-in: the kit's spinner in the middle, unless the page has its own.
    if (options.loadingView) {
        m_loadingView = options.loadingView();
    } else {
        m_loadingView = new QWidget;
        auto *loadingLayout = new QVBoxLayout(m_loadingView);
        loadingLayout->addWidget(new KitSpinner(24, 2.5, m_loadingView), 0, Qt::AlignCenter);
    }
    m_emptyState = options.emptyView ? options.emptyView() : new EmptyView(EmptyType::data, options.emptyText, options.compactEmpty);

    m_errorView = new LoadErrorView([this] { (void)load(); }, this);

    if (m_statesInList) {
        // Over the rows, inside the scroll area: the pull sees the mouse and the wheel through them.
        QWidget *viewport = m_view.widget->viewport();
        for (QWidget *state : {m_loadingView, m_emptyState}) {
            state->setParent(viewport);
            state->setAttribute(Qt::WA_TransparentForMouseEvents);
            state->setAutoFillBackground(true);
            state->hide();
        }
        viewport->installEventFilter(this);
        m_stack->addWidget(m_listPage);
        m_stack->addWidget(m_errorView);
    } else {
        for (QWidget *page : {m_listPage, m_loadingView, m_emptyState, static_cast<QWidget *>(m_errorView)})
            m_stack->addWidget(page);
    }

    m_subscriptions << m_source.subscribe(this, [this] { render(); });
    render();
}

PagedListBinding::~PagedListBinding() = default;

EmptyView *PagedListBinding::emptyView() const { return dynamic_cast<EmptyView *>(m_emptyState); }

bool PagedListBinding::eventFilter(QObject *watched, QEvent *event) {
    if (m_statesInList && watched == m_view.widget->viewport() && event->type() == QEvent::Resize) {
        const QRect area = m_view.widget->viewport()->rect();
        m_loadingView->setGeometry(area);
        m_emptyState->setGeometry(area);
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> PagedListBinding::load() {
    const quint64 load = ++m_loads;
    m_loading = true;
    m_failure.reset();
    QCoro::Task<bool> running = m_source.load(m_params);
    render();
    return track(QPointer<PagedListBinding>(this), load, std::move(running));
}

QCoro::Task<bool> PagedListBinding::refresh() {
    const quint64 load = ++m_loads;
    m_loading = true;
    m_failure.reset();
    QCoro::Task<bool> running = m_source.refresh();
    return track(QPointer<PagedListBinding>(this), load, std::move(running));
}

QCoro::Task<bool> PagedListBinding::track(QPointer<PagedListBinding> self, quint64 load, QCoro::Task<bool> running) {
    const bool ok = co_await std::move(running);
    // A load asked for meanwhile decides what stands for the list.
    if (self && load == self->m_loads) {
        self->m_loading = false;
        self->m_failure.reset();
        if (!ok && self->m_source.itemCount() == 0)
            self->m_failure = self->m_source.failure ? self->m_source.failure()
                                                     : LoadFailure{QStringLiteral("获取数据失败"), QString()};
        self->render();
    }
    co_return ok;
}

QCoro::Task<bool> PagedListBinding::refreshOutcome(QPointer<PagedListBinding> self) {
    // A binding that is gone has nothing to report as failed.
    if (!self)
        co_return true;
    QCoro::Task<bool> reloading = self->refresh();
    co_return co_await std::move(reloading);
}

void PagedListBinding::render() {
    const int count = m_source.itemCount();
    const bool loaded = m_source.isLoaded();
    if (count != m_itemCount) {
        m_itemCount = count;
        m_view.setItemCount(count);
    }
    if (m_source.loadMore) {
        m_view.setPaging(true, m_source.hasMore(), [this] { m_source.loadMore(m_params); });
    } else {
        m_view.setPaging(false, false, {});
    }
    if (count > 0)
        m_failure.reset();
    m_shownFailure = m_failure;
    // A load the page or another view of the same rows started failed too (e.g. before the
    // window narrowed to this view).
    if (!m_shownFailure && count == 0 && !m_loading && m_source.failure)
        m_shownFailure = m_source.failure();
    if (count > 0)
        showView(Shown::list);
    else if (m_shownFailure)
        showView(Shown::error);
    else if (loaded)
        showView(Shown::empty);
    else
        showView(Shown::loading);
}

void PagedListBinding::showView(Shown shown) {
    const bool changed = shown != m_shown;
    m_shown = shown;
    QWidget *page = m_listPage;
    switch (shown) {
    case Shown::list:
        page = m_listPage;
        break;
    case Shown::loading:
        page = m_statesInList ? m_listPage : m_loadingView;
        break;
    case Shown::empty:
        page = m_statesInList ? m_listPage : m_emptyState;
        break;
    case Shown::error:
        page = m_errorView;
        break;
    }
    if (shown == Shown::error && m_shownFailure)
        m_errorView->setFailure(m_shownFailure->title, m_shownFailure->message);
    if (m_statesInList) {
        const QRect area = m_view.widget->viewport()->rect();
        for (auto [state, on] : {std::pair{m_loadingView, shown == Shown::loading}, std::pair{m_emptyState, shown == Shown::empty}}) {
            if (on) {
                state->setGeometry(area);
                state->raise();
            }
            state->setVisible(on);
        }
    }
    if (m_stack->currentWidget() != page)
        m_stack->setCurrentWidget(page);
    if (changed && m_onShownChanged)
        m_onShownChanged();
}
