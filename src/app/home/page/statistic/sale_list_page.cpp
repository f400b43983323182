/*
 * Builds the sale records page: a title bar over a report body that has its filters twice, in a
 * tablet header and in a filter card. A newly picked time range goes into the shared sale list
 * notifier first, then m_content loads through its shown list. Changes of that notifier's state
 * come back through a subscription to sync(), which sets both time panels and the two figures, so
 * neither form drifts from the other. The query is one shared JSON value that the loads read at
 * the time they run. The constructor creates the widgets before it subscribes, since sync() uses
 * them unchecked.
 */
#include "home/page/statistic/sale_list_page.h"

#include <QHBoxLayout>

#include "provider/list_source.h"
#include "common/user_providers.h"
#include "data/sale_provider.h"
#include "pages/pickers/buyer_filter_field.h"
#include "home/page/statistic/sale_records_content.h"
#include "pages/frames/report_frame.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_controller.h"
#include "widgets/time_selector_panel.h"

namespace {

// Looked up on each call, so the callbacks below hold no reference to the notifier.
SaleListStateNotifier &holder() { return StateContainer::required().notifier(SaleProvider::saleState); }

QString pageTitle() { return ReportPages::roleTitle(ReportPages::signedInUser(), QStringLiteral("卖货记录"), QStringLiteral("买货记录")); }

}  // namespace

// The base gets the reload as a callback that reads m_content when it runs. The pointer is still
// null at this point, so the callback must not run before the constructor has set it.
SaleListPage::SaleListPage(QWidget *parent) : SaleRecordsReportPage([this] { (void)m_content->load(); }, parent) {
    m_appBar = new MyAppBar(pageTitle());
    m_column->addWidget(m_appBar);

    StateContainer &c = StateContainer::required();
    // A shared pointer, so the source keeps the query alive by itself, and a change made through
    // m_query is seen by the next load.
    const std::shared_ptr<JsonValue> query = m_query;
    // Every load carries the page's query.
    PagedListSource source =
        ListSource::of(SaleProvider::saleState, {}, c).bind({.query = [query]() -> JsonValue & { return *query; }});
    // Turns null when the page is destroyed; the callbacks below test it because they may run
    // later than that.
    QPointer<SaleListPage> self(this);
    SaleRecordsContent::Options options;
    options.source = std::move(source);
    options.rows = [] { return holder().state().saleInfo.data; };
    options.isLoading = [] { return holder().state().isLoading; };
    options.onOpen = [self](const SaleItem &sale) {
        if (self)
            self->_showSaleDetail(sale);
    };
    options.guide = this;
    m_content = new SaleRecordsContent(std::move(options));

    // Shared by both panels. The range is stored before the load starts, because the time filter
    // lives in the notifier and not in the query.
    const auto onTime = [self](TimeFilterType type, qint64 start, qint64 end) {
        if (!self)
            return;
        holder().changeTime(type, start, end);
        (void)self->m_content->load();
    };
    const SaleListState &st = holder().state();
    m_filterBuyer = m_buyers->makeField();
    m_filterTime = new TimeSelectorPanel(
        {.onChanged = onTime, .initialType = st.timeFilterType, .startTime = st.startDate, .endTime = st.endDate});
    m_filterCard = new StatisticFilterCard(m_filterBuyer, m_filterTime);
    m_headerTime = new TimeSelectorPanel({.onChanged = onTime,
                                          .initialType = st.timeFilterType,
                                          .startTime = st.startDate,
                                          .endTime = st.endDate,
                                          .compact = true});
    // Must come after m_headerTime, which it puts in the row, and before sync(), which writes to
    // the two metrics it creates.
    m_tabletHeader = buildTabletHeader();

    m_body = new ReportBody(m_tabletHeader, m_filterCard, m_content, 1120);
    m_column->addWidget(m_body, 1);

    m_subscriptions << c.subscribe(SaleProvider::saleState, this, [this] { sync(); });
    m_subscriptions << c.subscribe(UserProviders::userInfo, this, [this] { m_appBar->setTitles(pageTitle()); });
    // Shows what the notifier already holds, for example records from an earlier visit, without
    // waiting for a change.
    sync();
    PageCalls::afterPaint(this, [self] {
        if (self)
            self->firstLoad();
    });
}

SaleListPage::~SaleListPage() { dispose(); }

// Both forms exist all the time; the current layout decides which one's field counts.
BuyerFilterField *SaleListPage::buyerField() const { return isTabletLayout() ? m_headerBuyer : m_filterBuyer; }
TimeSelectorPanel *SaleListPage::timePanel() const { return isTabletLayout() ? m_headerTime : m_filterTime; }
QString SaleListPage::recordCountText() const { return m_countMetric->value(); }
QString SaleListPage::pageText() const { return m_pageMetric->value(); }

// The stretch factors 3, 5 and 3 share the row in elevenths, but the buyer field stops growing at
// 320.
QWidget *SaleListPage::buildTabletHeader() {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_headerBuyer = m_buyers->makeField(QMargins(), 36);
    m_headerBuyer->setMaximumWidth(320);
    row->addWidget(m_headerBuyer, 3);
    row->addWidget(m_headerTime, 5);
    auto *figures = new QWidget;
    auto *f = new QHBoxLayout(figures);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(10);
    f->addStretch(1);
    f->addWidget(new ReportDivider(20));
    m_countMetric = new ReportMetric(QStringLiteral("记录数"));
    m_pageMetric = new ReportMetric(QStringLiteral("当前页"));
    f->addWidget(m_countMetric);
    f->addWidget(m_pageMetric);
    row->addWidget(figures, 3);
    return new StatisticSurfaceCard(inner, QMargins(12, 8, 12, 8));
}

// The notifier may still hold a range from an earlier visit, which is then kept. The load runs in
// either case, after any change of range.
void SaleListPage::firstLoad() {
    // No range chosen since the holder began (or "全部"): this year.
    if (holder().state().startDate == 0) {
        const MoDateUtils::DateRange year = ReportPages::currentYear();
        holder().changeTime(TimeFilterType::year, year.start, year.end);
    }
    (void)m_content->load();
}

void SaleListPage::sync() {
    const SaleListState &st = holder().state();
    TimeSelectorPanel::Params params{.onChanged = {},
                                     .initialType = st.timeFilterType,
                                     .startTime = st.startDate,
                                     .endTime = st.endDate};
    QPointer<SaleListPage> self(this);
    // The parameters carry the handler along with the range, so it is supplied again on each
    // update.
    params.onChanged = [self](TimeFilterType type, qint64 start, qint64 end) {
        if (!self)
            return;
        holder().changeTime(type, start, end);
        (void)self->m_content->load();
    };
    m_filterTime->setParams(params);
    // Set after m_filterTime has had its parameters, so only the header's panel becomes compact.
    params.compact = true;
    m_headerTime->setParams(params);
    // A first load that failed knows no count: "0" would claim an empty ledger.
    const bool unknown = st.saleInfo.data.isEmpty() && holder().loadFailure();
    // Counts the records held so far, not a total from the server: two loaded pages of 20 show 40.
    // The dash needs both no records and a failure, so a failed reload over existing records keeps
    // their count.
    m_countMetric->setValue(unknown ? QStringLiteral("-") : QString::number(st.saleInfo.data.size()));
    m_pageMetric->setValue(unknown ? QStringLiteral("-")
                                   : QStringLiteral("%1/%2").arg(st.saleInfo.cur_page).arg(st.saleInfo.last_page));
}

void SaleListPage::_showSaleDetail(const SaleItem &sale) {
    const std::shared_ptr<JsonValue> query = m_query;
    // The reload after a delete runs also when this page closed before the reply: the holder
    // outlives it.
    showSaleSheet(sale, [query] {
        // Goes to the notifier directly, not through m_content, which may be gone by then. With no
        // container left, the reload is dropped.
        if (StateContainer *c = StateContainer::instance())
            (void)c->notifier(SaleProvider::saleState).fetchData(*query);
    });
}
