#include "home/page/statistic/sale_goods_detail_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

#include "provider/list_source.h"
#include "common/user_providers.h"
#include "data/sale_goods_provider.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/statistic/sale_records_content.h"
#include "pages/frames/report_frame.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "widgets/entity_palette.h"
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
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(blue, 0.12));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        LineIcon::paint(&p, QRectF(rect()).adjusted(8, 8, -8, -8), LineIcon::Kind::box, blue);
    }
};

}  // namespace

SaleGoodsDetailPage::SaleGoodsDetailPage(const QString &goodsName, const QString &saleCount, QWidget *parent)
    : QWidget(parent), TapCardDetailGuideMixin(this), m_goodsName(goodsName), m_saleCount(saleCount) {
    PageCalls::tieToAccount(this);
    // The report's range, taken once, only when both ends are set.
    StateContainer &c = StateContainer::required();
    const SaleGoodsState &report = c.holder(SaleGoodsProvider::saleGoodsState).state();
    if (report.startDate > 0 && report.endDate > 0) {
        m_query->insert(QStringLiteral("start_date"), JsonValue(report.startDate));
        m_query->insert(QStringLiteral("end_date"), JsonValue(report.endDate));
    }
    m_query->insert(QStringLiteral("goods_name"), JsonValue(goodsName));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new MyAppBar(QString(), pageTitle());
    page->addWidget(m_appBar);

    const std::shared_ptr<JsonValue> query = m_query;
    PagedListSource source = ListSource::of(SaleGoodsDetailProvider::saleGoodsDetailState, {}, c)
                                 .bind({.query = [query]() -> JsonValue & { return *query; }});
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

    // Tablet: the header card over the table. Otherwise the detail frame: the summary over the
    // content (the content alone on a landscape phone). The content moves between the two.
    m_tabletForm = new QWidget;
    auto *tcol = new QVBoxLayout(m_tabletForm);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(6);
    tcol->addWidget(buildTabletHeader());
    m_tabletContent = new QVBoxLayout;
    tcol->addLayout(m_tabletContent, 1);
    m_body = new ReportBody(m_tabletForm, 1180);
    m_body->setTablet(true);
    auto *detailHost = new QWidget;
    m_detailContent = new QVBoxLayout(detailHost);
    m_detailContent->setContentsMargins(0, 0, 0, 0);
    m_detailForm = new StatisticDetailScaffold(new StatisticDetailSplitView(buildSummaryPanel(), detailHost));
    auto *forms = new QWidget;
    auto *stack = new QStackedLayout(forms);
    stack->addWidget(m_body);
    stack->addWidget(m_detailForm);
    page->addWidget(forms, 1);

    m_subscriptions << c.subscribe(SaleGoodsProvider::saleGoodsState, this, [this] { sync(); });
    m_subscriptions << c.subscribe(UserProviders::userInfo, this, [this] { m_appBar->setTitles(QString(), pageTitle()); });
    sync();
    PageCalls::afterPaint(this, [self] {
        if (self)
            (void)self->m_content->load();
    });
}

SaleGoodsDetailPage::~SaleGoodsDetailPage() { dispose(); }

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

QWidget *SaleGoodsDetailPage::buildTabletHeader() {
    auto *inner = new QWidget;
    TextScaleScope::setScale(inner, 1.0);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new GoodsBadge);
    auto *name = new KitText(m_goodsName, 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    name->setMaxLines(1);
    row->addWidget(name, 3);
    row->addWidget(new ReportDivider(20));
    auto *count = new ReportMetric(QStringLiteral("交易笔数"), [](const QWidget *) { return QColor::fromRgba(kCountBlue); }, 14);
    count->setValue(m_saleCount + QStringLiteral(" 笔"));
    row->addWidget(count, 2);
    row->addWidget(new ReportDivider(20));
    m_headerRange = new ReportMetric(QStringLiteral("统计区间"), {}, 13);
    row->addWidget(m_headerRange, 4);
    return new StatisticSurfaceCard(inner, QMargins(12, 8, 12, 8));
}

QWidget *SaleGoodsDetailPage::buildSummaryPanel() {
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(10);
    row->addWidget(new GoodsBadge, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *name = new KitText(m_goodsName, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    name->setMaxLines(1);
    auto *count = new KitText(m_saleCount + QStringLiteral(" 笔"), 14, 700,
                              [](const QWidget *) { return QColor::fromRgba(kCountBlue); });
    line->addWidget(name, 1);
    line->addWidget(count);
    col->addLayout(line);
    m_summaryRange = new KitText(QString(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    m_summaryRange->setMaxLines(1);
    col->addWidget(m_summaryRange);
    row->addLayout(col, 1);
    return new StatisticSurfaceCard(panel, QMargins(12, 10, 12, 10));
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

void SaleGoodsDetailPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void SaleGoodsDetailPage::relayout() {
    const ReportPageForm form = ReportPageForm::of(this);
    const bool tablet = form.tablet;
    const bool table = form.table;
    const bool first = !m_laidOut;
    m_laidOut = true;
    if (first || tablet != m_tablet) {
        m_tablet = tablet;
        (tablet ? m_tabletContent : m_detailContent)->addWidget(m_content);
        m_content->show();
        static_cast<QStackedLayout *>(m_body->parentWidget()->layout())->setCurrentIndex(tablet ? 0 : 1);
    }
    if (first || table != m_content->showsTable())
        m_content->setTable(table);
}

void SaleGoodsDetailPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
