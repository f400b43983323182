/*
 * Turns one repayment into a shareable document. After the page's first paint _loadDetail() takes
 * the id and an optional first page from the route argument, and loadFullDetail() fetches the
 * remaining pages one after another. The result is kept in m_detail, contentFor() turns it into
 * display texts and columns, and the document lays them out in a compact or wide form. Loading is
 * a coroutine that may outlive the page, so the page is reached only through a QPointer once it
 * has been suspended.
 */
#include "home/page/statistic/repay_share_view.h"


#include <algorithm>
#include <cmath>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/user_providers.h"
#include "data/repay_detail_provider.h"
#include "home/page/statistic/money_report_parts.h"
#include "home/page/statistic/repay_share_table_support.h"
#include "net/net_utils.h"
#include "routers/route_ids.h"
#include "state/state_container.h"
#include "widgets/frame_callback.h"

using namespace money_report;

namespace {

constexpr int kMaxWidth = 1180;
constexpr int kCompactBelow = 760;

// The report padding, the document capped at 1180 wide and centred.
QMargins cappedPadding(const QWidget *page, int width) {
    const QMargins pad = SharePreview::reportPadding(page, width);
    // With 24 of padding on each side, a width of 1400 leaves (1400 - 48 - 1180) / 2 = 86 more per
    // side; a narrower page gives a negative number, which max() turns into 0.
    const int side = std::max(0, (width - pad.left() - pad.right() - kMaxWidth) / 2);
    return pad + QMargins(side, 0, side, 0);
}

}  // namespace

// ---- the document --------------------------------------------------------------------------------

RepayShareDocument::RepayShareDocument(QWidget *parent) : ShareDocument(parent) {
    setObjectName(QStringLiteral("repayShareDocument"));
}

// The content is stored first, because the heading, the rows and tableWidth() read it from
// m_content. Each call rebuilds the whole document.
void RepayShareDocument::setContent(RepayShareContent content, bool compact) {
    m_content = std::move(content);
    m_compact = compact;
    using Role = ShareDocText::Role;
    setHeading({{QStringLiteral("还款单：") + m_content.headingName, compact ? 16.0 : 18.0, 700, {}, Role::strong},
                {QStringLiteral("分享日期：") + m_content.shareTime, 12, 400, {}, Role::muted}});
    setInfo({{QStringLiteral("摊位名称：") + orDash(m_content.stallName), 13, 500}},
            {{{}, {QStringLiteral("还款：") + m_content.amountText, 13, 700, kSeaGreen}},
             {{}, {QStringLiteral("日期：") + m_content.dateText, 13, 700, {}, Role::strong}},
             {{}, {QStringLiteral("共 %1 笔").arg(m_content.sales.size()), 13, 700, {}, Role::strong}}});
    Table table;
    table.columns = m_content.columns;
    table.rows.reserve(m_content.sales.size());
    for (int i = 0; i < m_content.sales.size(); ++i)
        table.rows << RepayShareTableSupport::buildShareRow(m_content.sales[i], i);
    setTable(std::move(table));
}

double RepayShareDocument::tableWidth() const { return RepayShareTableSupport::tableWidth(m_content.columns); }

// ---- the page ------------------------------------------------------------------------------------

RepayShareView::RepayShareView(const QVariant &argument, QWidget *parent)
    : RepayShareView(argument, new RepayShareDocument, parent) {}

// The document is made before this constructor runs, so that one pointer can go to both the base
// class and m_document.
RepayShareView::RepayShareView(const QVariant &argument, RepayShareDocument *document, QWidget *parent)
    : SharePreviewPage({.title = {}, .document = document, .padding = &cappedPadding, .loads = true}, parent),
      m_argument(argument), m_document(document) {
    setObjectName(QStringLiteral("RepayShareView"));
    QPointer<RepayShareView> self(this);
    // The task is dropped, not awaited, so no caller would see an exception from it; _loadDetail()
    // therefore turns failures into a message itself.
    FrameCallback::afterPaint(this, [self] {
        if (self)
            (void)self->_loadDetail();
    });
}

RepayShareView::~RepayShareView() = default;

// The arguments are taken by value because the coroutine still needs them after it has been
// suspended. Reading goes on after the first page's own number: page 1 of 3 leads to requests for
// 2 and 3, while a given page 2 of 3 leads to page 3 alone.
QCoro::Task<std::optional<RepayDetailInfo>> RepayShareView::loadFullDetail(qint64 repayId, std::optional<RepayDetailInfo> given,
                                                                          QPointer<QObject> alive) {
    RepayDetailInfo first;
    // A given page counts only when it is this repayment's: two repayments' sales never mix.
    if (given && given->id == repayId) {
        first = *given;
    } else {
        if (!alive)
            co_return std::nullopt;
        first = co_await RepayDetailProvider::requestDetailById(repayId);
    }
    // A page count past any real repayment is a malformed reply, not a reason to send on.
    if (first.last_page > kMaxPages)
        throw MoException(-1, QString());
    // The page numbers are the server's: a first page that calls itself 0 or less is page 1, and
    // one past the page count leaves nothing to ask for (so the next number never overflows).
    qint64 shown = std::max<qint64>(first.cur_page, 1);
    QList<RepayDetailItem> sales = first.sales;
    while (shown < first.last_page) {
        // Checked before each request, so a closed page stops the chain at the next step instead
        // of loading up to 500 pages for nobody.
        if (!alive)
            co_return std::nullopt;
        const qint64 page = shown + 1;
        RequestArgs args;
        // The count is the same in each request, which keeps the page boundaries fixed from one
        // page to the next.
        args.queryParameters = JsonValue{{QStringLiteral("repay_id"), repayId},
                                         {QStringLiteral("page"), page},
                                         {QStringLiteral("count"), 40}};
        const std::optional<RepayDetailInfo> next =
            co_await NetUtils::requestData<RepayDetailInfo>(Method::Get, QStringLiteral("sale_repay_detail"), args);
        // A reply without data fails the whole load, so a document with a gap in its sales is not
        // shown.
        if (!next)
            throw MoException(-1, QString());
        // Another page than the one asked (a repeat, a page out of order) would show sales twice:
        // the document ends with the pages read so far.
        if (next->cur_page != page)
            break;
        // An empty page in the middle is not the end: the page count says where that is.
        sales += next->sales;
        shown = page;
    }
    // The header data comes from the first page and only the sales are joined. If that page called
    // itself 5 of 3, the loop did not run and 5 is passed on.
    co_return first.copyWith(std::max(first.last_page, shown), sales);
}

RepayShareContent RepayShareView::contentFor(const RepayDetailInfo &detail) {
    RepayShareContent c;
    c.headingName = detail.buyer_name.isEmpty() ? QStringLiteral("还款记录") : detail.buyer_name;
    c.shareTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    c.amountText = currency(detail.amount);
    c.dateText = orDash(dateText(detail.date));
    // Each sale is copied as a plain SaleItem, which drops what RepayDetailItem adds; the share
    // table reads only the SaleItem part.
    for (const RepayDetailItem &s : detail.sales)
        c.sales << s;
    std::optional<UserInfo> user;
    // Without a state container or an open book the stall name stays empty and setContent() shows
    // it through orDash(); the columns are then built without a user.
    if (StateContainer *state = StateContainer::instance()) {
        if (const std::optional<BookInfo> book = state->read(BookProviders::bookInfo))
            c.stallName = book->twz_name;
        user = state->read(UserProviders::userInfo);
    }
    c.columns = RepayShareTableSupport::shareColumns(user);
    return c;
}

QCoro::Task<void> RepayShareView::_loadDetail() {
    QPointer<RepayShareView> self(this);
    const QVariantMap map = m_argument.toMap();
    // A missing or unreadable id becomes 0 and ends with the message below, before anything is
    // requested.
    const qint64 repayId = RouteIds::repayIdOf(RouteArgs{.arguments = m_argument}).value_or(0);
    if (repayId <= 0) {
        showOutcome(QStringLiteral("还款信息无效，无法分享"));
        co_return;
    }
    const QVariant given = map.value(QStringLiteral("repayDetailInfo"));
    try {
        std::optional<RepayDetailInfo> detail;
        // No given page is fine, as page 1 is then fetched by id. A value of another type counts
        // as a failed load, since value() would quietly turn it into a default record.
        if (given.isValid() && !given.isNull()) {
            if (given.metaType() != QMetaType::fromType<RepayDetailInfo>())
                throw MoException(-1, QString());
            detail = given.value<RepayDetailInfo>();
        }
        const std::optional<RepayDetailInfo> full = co_await loadFullDetail(repayId, detail, QPointer<QObject>(this));
        // The page may have been destroyed during the await, so self is tested before any member
        // is touched. An empty result means loading stopped for that same reason and needs no
        // message.
        if (!self || !full)
            co_return;
        self->m_detail = full;
        self->showDetail();
    } catch (const std::exception &) {
        if (self)
            self->showOutcome(QStringLiteral("加载还款明细失败"));
    }
}

// Needs m_detail to be set. The form is picked from the current width here, because followWidth()
// does nothing until a detail exists.
void RepayShareView::showDetail() {
    setTitle(m_detail->buyer_name.isEmpty() ? QStringLiteral("还款记录") : m_detail->buyer_name);
    m_document->setContent(contentFor(*m_detail), width() < kCompactBelow);
    showOutcome(QString());
}

// Rebuilds only when the width crosses the limit, 759 being compact and 760 wide, so ordinary
// resizing does not build the table again.
void RepayShareView::followWidth(int width) {
    const bool compact = width < kCompactBelow;
    if (m_detail && m_document->isCompact() != compact)
        m_document->setContent(contentFor(*m_detail), compact);
}
