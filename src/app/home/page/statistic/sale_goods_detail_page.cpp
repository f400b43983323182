/*
 * Shows the sales of one goods within the range of the sales-by-goods report. The headers are
 * built first and passed to the frame, then the constructor fills a shared JSON query with the
 * goods name and range and hands it to a paged source for the content widget. The first load waits
 * until the page has painted. sync() writes the range label into both headers, at construction and
 * when the report's state notifies, and a change of user refreshes the title.
 */
#include "home/page/statistic/sale_goods_detail_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

#include "provider/list_source.h"
#include "common/user_providers.h"
#include "data/sale_goods_provider.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/statistic/sale_records_content.h"
#include "pages/frames/report_frame.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

namespace {

constexpr unsigned kCountBlue = 0xFF1565C0;

SaleGoodsDetailNotifier &holder() {
    return StateContainer::required().notifier(SaleGoodsDetailProvider::saleGoodsDetailState);
}

QString pageTitle() {
    return ReportPages::roleTitle(ReportPages::signedInUser(), QStringLiteral("卖货统计详情"), QStringLiteral("买货统计详情"));
}

// The goods icon on a tinted square.
class GoodsBadge : public QWidget {
public:
    GoodsBadge() { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor blue = QColor::fromRgba(kCountBlue);
        const QColor fill = KitMetrics::withAlpha(blue, 0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The 8 px inset leaves a 20 by 20 icon in the 36 px square. The ink is worked out from
        // the blue, the tint and the surface behind, since the fill is mostly transparent.
        LineIcon::paint(&p, QRectF(rect()).adjusted(8, 8, -8, -8), LineIcon::Kind::box,
                        KitInk::iconInk(blue, fill, entityPalette(this).surface));
    }
};

}  // namespace

// Delegates so that the header widgets exist before the DetailFrame base is initialised; the same
// Headers value then supplies the two label pointers kept as members.
SaleGoodsDetailPage::SaleGoodsDetailPage(const QString &goodsName, const QString &saleCount, QWidget *parent)
    : SaleGoodsDetailPage(goodsName, buildHeaders(goodsName, saleCount), parent) {}

// Tablet: the header card over the table. Otherwise the summary over the content: the table on a
// landscape phone, the cards elsewhere.
SaleGoodsDetailPage::SaleGoodsDetailPage(const QString &goodsName, Headers headers, QWidget *parent)
    : DetailFrame({.centeredTitle = pageTitle(),
                   .compactHeader = headers.summary,
                   .tabletHeader = headers.tablet,
                   .landscape = Landscape::tableUnderCompactHeader,
                   .tablet = {.spacing = 6, .cardInsets = QMargins(12, 8, 12, 8), .scaled = true}},
                  parent),
      TapCardDetailGuideMixin(this), m_headerRange(headers.tabletRange), m_summaryRange(headers.summaryRange) {
    PageCalls::tieToAccount(this);
    // The report's range, taken once, only when both ends are set.
    StateContainer &c = StateContainer::required();
    const SaleGoodsState &report = c.holder(SaleGoodsProvider::saleGoodsState).state();
    // With either end at 0 or below, neither date key is inserted and the query holds just the
    // goods name.
    if (report.startDate > 0 && report.endDate > 0) {
        m_query->insert(QStringLiteral("start_date"), JsonValue(report.startDate));
        m_query->insert(QStringLiteral("end_date"), JsonValue(report.endDate));
    }
    m_query->insert(QStringLiteral("goods_name"), JsonValue(goodsName));

    // The lambda shares ownership of the query, so the reference it returns stays valid for as
    // long as the source holds the lambda, even past the page's own lifetime.
    const std::shared_ptr<JsonValue> query = m_query;
    PagedListSource source = ListSource::of(SaleGoodsDetailProvider::saleGoodsDetailState, {}, c)
                                 .bind({.query = [query]() -> JsonValue & { return *query; }});
    // Callbacks that could outlive the page check this guarded pointer, which turns null when the
    // page is destroyed.
    QPointer<SaleGoodsDetailPage> self(this);
    SaleRecordsContent::Options options;
    options.source = std::move(source);
    options.rows = [] { return holder().state().info.data; };
    options.isLoading = [] { return holder().state().isLoading; };
    options.onOpen = [self](const SaleItem &sale) {
        if (self)
            self->_showSaleDetail(sale);
    };
    options.cardPull = false;
    options.tableRowAction = true;
    options.guide = this;
    m_content = new SaleRecordsContent(std::move(options));
    setContent(m_content);

    m_subscriptions << c.subscribe(SaleGoodsProvider::saleGoodsState, this, [this] { sync(); });
    m_subscriptions << c.subscribe(UserProviders::userInfo, this, [this] { appBar()->setTitles(QString(), pageTitle()); });
    // The range labels are built without text, so they are filled here before the first paint.
    sync();
    PageCalls::afterPaint(this, [self] {
        if (self)
            (void)self->m_content->load();
    });
}

// dispose() runs in this destructor's body, while the members declared in this class still exist.
SaleGoodsDetailPage::~SaleGoodsDetailPage() { dispose(); }

// Either end at 0 gives the general wording: a start of 0 with a set end is not shown as a
// half-open range.
QString SaleGoodsDetailPage::_buildDateRangeLabel(qint64 start, qint64 end) {
    if (start == 0 || end == 0)
        return QStringLiteral("当前筛选区间");
    try {
        return MoDateUtils::timestampToFormatedString(start) + QStringLiteral(" 至 ") +
               MoDateUtils::timestampToFormatedString(end);
    } catch (const std::exception &) {
        return QStringLiteral("当前筛选区间");  // not a date the server should keep
    }
}

QString SaleGoodsDetailPage::dateRangeText() const { return m_summaryRange->text(); }

// Static, because it runs before the object it serves is constructed. Both headers are built
// whatever the current form is, and the range fields are left for sync() to fill.
SaleGoodsDetailPage::Headers SaleGoodsDetailPage::buildHeaders(const QString &goodsName, const QString &saleCount) {
    Headers h;
    // Tablet: one row of the goods, its number of sales and the range.
    h.tablet = new QWidget;
    TextScaleScope::setScale(h.tablet, 1.0);
    auto *bar = new QHBoxLayout(h.tablet);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    bar->addWidget(new GoodsBadge);
    auto *barName = new KitText(goodsName, 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    barName->setMaxLines(1);
    // The stretches 3, 2 and 4 share the width left after the badge, dividers and gaps: 900 px
    // would give about 300, 200 and 400 as long as no minimum size gets in the way.
    bar->addWidget(barName, 3);
    bar->addWidget(new ReportDivider(20));
    auto *barCount = new ReportMetric(QStringLiteral("交易笔数"), [](const QWidget *) { return QColor::fromRgba(kCountBlue); }, 14);
    barCount->setValue(saleCount + QStringLiteral(" 笔"));
    bar->addWidget(barCount, 2);
    bar->addWidget(new ReportDivider(20));
    h.tabletRange = new ReportMetric(QStringLiteral("统计区间"), {}, 13);
    bar->addWidget(h.tabletRange, 4);

    // Otherwise a card of the goods and its count over the range.
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(10);
    row->addWidget(new GoodsBadge, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *name = new KitText(goodsName, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    name->setMaxLines(1);
    auto *count = new KitText(saleCount + QStringLiteral(" 笔"), 14, 700,
                              [](const QWidget *) { return KitInk::anywhere(QColor::fromRgba(kCountBlue)); });
    // The name takes the stretch, so the count keeps its natural width and sits at the right end.
    line->addWidget(name, 1);
    line->addWidget(count);
    col->addLayout(line);
    h.summaryRange = new KitText(QString(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    h.summaryRange->setMaxLines(1);
    col->addWidget(h.summaryRange);
    row->addLayout(col, 1);
    h.summary = new StatisticSurfaceCard(panel, QMargins(12, 10, 12, 10));
    return h;
}

void SaleGoodsDetailPage::sync() {
    const SaleGoodsState &report = StateContainer::required().holder(SaleGoodsProvider::saleGoodsState).state();
    const QString range = _buildDateRangeLabel(report.startDate, report.endDate);
    m_summaryRange->setText(range);
    m_headerRange->setValue(range);
}

void SaleGoodsDetailPage::_showSaleDetail(const SaleItem &sale) {
    // Read-only here: neither delete nor modify.
    SaleDetailBottomSheet::show(this, sale, [] {}, false, false, 8);
}

// The landscape phone and the tablet both show the table. m_content has to be set before this
// runs.
void SaleGoodsDetailPage::followForm(Form form) { m_content->setTable(form != Form::cards); }
