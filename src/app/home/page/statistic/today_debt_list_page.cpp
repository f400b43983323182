/*
 * Lists one day's sales with their totals and lets the user change the day. The home notifier
 * holds the loaded records, and the callbacks given to the list read them from there at each call.
 * Requests are built from one shared query object, so a new day is written into it before anything
 * loads. When the notifier or the user changes, sync writes the new figures into both the tablet
 * header and the summary row.
 */
#include "home/page/statistic/today_debt_list_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_detail_provider.h"
#include "pages/pickers/buyer_filter_field.h"
#include "home/page/statistic/sale_records_content.h"
#include "pages/frames/report_frame.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "home/provider/home_provider.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

// Looked up at each call, so the callbacks below need not hold a reference to the notifier.
HomeNotifier &home() { return StateContainer::required().notifier(HomeProvider::homeDataProvider); }

// The list summary: "N笔" on the left, the amount due centred, the debt on the right in red.
class DaySummaryRow : public QWidget {
public:
    DaySummaryRow() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    // The height grows with the text scale and is rounded up so that no part of a pixel is cut: at
    // scale 1.25, 26 becomes 32.5 and then 33.
    QSize sizeHint() const override { return QSize(240, int(std::ceil(26 * TextScaleScope::of(this)))); }
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }
    void setTexts(const QStringList &texts) {
        m_texts = texts;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Until setTexts has supplied exactly three texts the row stays blank; the loop below
        // indexes all three without a further check.
        if (m_texts.size() != 3)
            return;
        QPainter p(this);
        const EntityThemePalette pal = entityPalette(this);
        const double s = TextScaleScope::of(this);
        // Three equal slots: in a row 240 px wide they start at 0, 80 and 160.
        const qreal w = width() / 3.0;
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int i = 0; i < 3; ++i) {
            p.setPen(i == 2 ? KitInk::anywhere(KitInk::Role::debt) : pal.strongText);
            KitMetrics::drawFitted(&p, QRectF(i * w, 0, w, height()), m_texts[i], 14 * s, 700, aligns[i]);
        }
    }

private:
    QStringList m_texts;
};

}  // namespace

// The callback given to the base captures this before m_content exists, and _fetchList
// dereferences m_content, so it must not be called until the content has been made below.
TodayDebtListPage::TodayDebtListPage(QWidget *parent)
    : SaleRecordsReportPage([this] { _fetchList(); }, parent), m_day(Clock::now()) {
    _applySelectedDateToQuery();
    QPointer<TodayDebtListPage> self(this);
    m_appBar = new MyAppBar(_pageTitle(), {}, {ActionItem{QStringLiteral("选择日期"), [self] {
                                                   if (self)
                                                       (void)self->_pickDate();
                                               }}});
    m_column->addWidget(m_appBar);

    StateContainer &c = StateContainer::required();
    // The callbacks share this pointer and not a copy of the JSON, so dates inserted later reach
    // load, loadMore and refresh. Pointing m_query at a new object would leave them with the old
    // query.
    const std::shared_ptr<JsonValue> query = m_query;
    PagedListSource source;
    source.subscribe = [&c](QObject *context, std::function<void()> changed) {
        return c.subscribe(HomeProvider::homeDataProvider, context, std::move(changed));
    };
    source.itemCount = [] {
        const std::optional<TodaySaleInfo> &info = home().state().todaySaleInfo;
        return info ? int(info->data.size()) : 0;
    };
    // With nothing loaded there is nothing more to fetch. Otherwise page 2 of 3 gives true and
    // page 3 of 3 gives false.
    source.hasMore = [] {
        const std::optional<TodaySaleInfo> &info = home().state().todaySaleInfo;
        return info && info->cur_page < info->last_page;
    };
    source.isLoaded = [] { return home().state().todaySaleInfo.has_value(); };
    // The argument passed in is ignored; the request is made from the shared query.
    source.load = [query](JsonValue &) { return home().fetchTodaySaleList(*query); };
    source.loadMore = [query](JsonValue &) { home().fetchMoreTodaySaleList(*query); };
    source.refresh = [query] { return home().fetchTodaySaleList(*query); };
    source.failure = [] { return home().todaySaleListFailure(); };
    SaleRecordsContent::Options options;
    options.source = std::move(source);
    options.rows = [] {
        const std::optional<TodaySaleInfo> &info = home().state().todaySaleInfo;
        return info ? info->data : QList<SaleItem>();
    };
    options.onOpen = [self](const SaleItem &sale) {
        if (self)
            self->_showDetailDialog(sale);
    };
    options.tableRowAction = true;
    options.loadingView = false;
    options.guide = this;
    m_content = new SaleRecordsContent(std::move(options));

    // Both layouts get their own field from m_buyers: this one for the filter card, another inside
    // buildTabletHeader. buyerField returns the one that belongs to the current layout.
    m_filterBuyer = m_buyers->makeField();
    m_filterCard = new StatisticFilterCard(m_filterBuyer, buildListSummary());
    m_tabletHeader = buildTabletHeader();

    m_body = new ReportBody(m_tabletHeader, m_filterCard, m_content, 1120);
    m_column->addWidget(m_body, 1);

    m_subscriptions << c.subscribe(HomeProvider::homeDataProvider, this, [this] { sync(); });
    // The amount label depends on the user's role, so a changed user needs a sync even when the
    // figures stay the same.
    m_subscriptions << c.subscribe(UserProviders::userInfo, this, [this] { sync(); });
    sync();
    // The first load waits until the page has been painted; the page may be gone by then, hence
    // the check.
    PageCalls::afterPaint(this, [self] {
        if (self)
            self->_fetchList();
    });
}

TodayDebtListPage::~TodayDebtListPage() { dispose(); }

BuyerFilterField *TodayDebtListPage::buyerField() const { return isTabletLayout() ? m_headerBuyer : m_filterBuyer; }

// Compared with the clock at each call, so a page left open past midnight changes its title from
// "今日欠款" to the date the next time sync runs.
bool TodayDebtListPage::_isSelectedToday() const { return MoDateUtils::isSameDay(m_day, Clock::now()); }

QString TodayDebtListPage::_pageTitle() const {
    return _isSelectedToday() ? QStringLiteral("今日欠款") : MoDateUtils::formatDate(m_day);
}

// Before the first reply the figures read "0", "¥0" and "¥0", so callers need no loading case. An
// empty count in a reply also becomes "0".
TodayDebtListPage::Figures TodayDebtListPage::figures() const {
    const std::optional<TodaySaleInfo> &info = home().state().todaySaleInfo;
    if (!info)
        return {QStringLiteral("0"), QStringLiteral("¥0"), QStringLiteral("¥0")};
    return {info->count.isEmpty() ? QStringLiteral("0") : info->count,
            StringExtension::formatCurrency(info->should_amount), StringExtension::formatCurrency(info->debt_amount)};
}

// Only the calendar date of m_day matters, not its time of day. The two date keys are overwritten
// and other entries of the query stay.
void TodayDebtListPage::_applySelectedDateToQuery() {
    const QDate d = m_day.date();
    const MoDateUtils::DateRange range = MoDateUtils::getDateRangeTimestamps(d.year(), d.month(), d.day());
    m_query->insert(QStringLiteral("start_date"), JsonValue(range.start));
    m_query->insert(QStringLiteral("end_date"), JsonValue(range.end));
}

void TodayDebtListPage::_fetchList() { (void)m_content->load(); }

QWidget *TodayDebtListPage::buildTabletHeader() {
    auto *inner = new QWidget;
    // The figure row below is fixed at 28 px and does not grow with its text, so this subtree gets
    // scale 1.0.
    TextScaleScope::setScale(inner, 1.0);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *figures = new QWidget;
    figures->setFixedHeight(28);
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The middle label is left empty because it depends on the user's role; sync fills it in.
    const QStringList labels{QStringLiteral("笔数"), QString(), QStringLiteral("欠账")};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addWidget(new ReportDivider(18));
        ReportMetric::ColorFn color;
        if (i == 2)
            color = [](const QWidget *) { return KitInk::base(KitInk::Role::debt, KitTheme::current().dark); };
        auto *m = new ReportMetric(labels[i], color, 14);
        row->addWidget(m, 1);
        m_headerFigures << m;
    }
    col->addWidget(figures);
    auto *line = new ReportDivider(1);
    // Opening the width limits and setting an expanding policy turns the divider into a horizontal
    // rule across the header.
    line->setMinimumWidth(0);
    line->setMaximumWidth(QWIDGETSIZE_MAX);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(line);
    m_headerBuyer = m_buyers->makeField(QMargins(), 36);
    col->addWidget(m_headerBuyer);
    return new StatisticSurfaceCard(inner, QMargins(12, 8, 12, 8));
}

QWidget *TodayDebtListPage::buildListSummary() {
    m_summary = new DaySummaryRow;
    return m_summary;
}

// Must be able to run before any reply, since the constructor calls it once itself; figures
// supplies the zero texts then. A count of 12 appears as "12" in the header and "12笔" in the
// summary row.
void TodayDebtListPage::sync() {
    const Figures f = figures();
    const QString dueLabel = SaleRoleLabels(ReportPages::signedInUser()).shouldAmountLabel();
    if (m_headerFigures.size() == 3) {
        m_headerFigures[0]->setValue(f.count);
        m_headerFigures[1]->setLabel(dueLabel);
        m_headerFigures[1]->setValue(f.shouldAmount);
        m_headerFigures[2]->setValue(f.debt);
    }
    // The cast holds because buildListSummary stores a DaySummaryRow in m_summary; another widget
    // type there would break it.
    if (auto *summary = static_cast<DaySummaryRow *>(m_summary))
        summary->setTexts({f.count + QStringLiteral("笔"), dueLabel + QLatin1Char(' ') + f.shouldAmount,
                           QStringLiteral("欠账 ") + f.debt});
    m_appBar->setTitles(_pageTitle());
}

// The query has to be rewritten before the fetch, which reads its dates from it. The title is set
// at once and does not wait for the reply.
void TodayDebtListPage::setSelectedDay(const QDateTime &day) {
    m_day = day;
    _applySelectedDateToQuery();
    m_appBar->setTitles(_pageTitle());
    _fetchList();
}

QCoro::Task<> TodayDebtListPage::_pickDate() {
    QPointer<TodayDebtListPage> self(this);
    const QDateTime now = Clock::now();
    // The lower bound moves with the selected day: for a day in 2024 it is 1 January 1924. The
    // upper bound is the present moment.
    const QDateTime first(QDate(m_day.date().year() - 100, 1, 1), QTime(0, 0));
    std::optional<QDateTime> picked;
    try {
        auto picking = MoDateUtils::openDatePicker(this, m_day, first, now);
        picked = co_await std::move(picking);
    } catch (const std::exception &e) {
        qWarning("today's debts: date picker: %s", e.what());
        co_return;
    }
    // The page can be destroyed while the picker is open, so only self is used after the wait. A
    // picker closed without a choice leaves the day as it was.
    if (!self || !picked)
        co_return;
    self->setSelectedDay(*picked);
}

void TodayDebtListPage::_showDetailDialog(const SaleItem &sale) {
    // The callback keeps the id and the shared query and touches neither the page nor the sale
    // reference. If the day changes before it runs, the reload asks for the new day.
    const std::shared_ptr<JsonValue> query = m_query;
    const qint64 buyerId = sale.buyer_id;
    // The reloads after a delete run also when this page closed before the reply.
    showSaleSheet(sale, [query, buyerId] {
        // The container may itself be gone by then, so instance is tested for null and nothing is
        // reloaded without it.
        StateContainer *c = StateContainer::instance();
        if (!c)
            return;
        (void)c->notifier(BuyerDetailProvider::debtBuyerDetailState).fetchData(JsonValue{{"buyer_id", buyerId}});
        (void)c->notifier(HomeProvider::homeDataProvider).fetchTodaySaleList(*query);
    });
}
