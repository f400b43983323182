#include "home/page/statistic/repay_share_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/user_providers.h"
#include "data/repay_detail_provider.h"
#include "home/page/statistic/money_report_parts.h"
#include "home/page/statistic/repay_share_table_support.h"
#include "home/page/statistic/statistic_adaptive_layout.h"
#include "net/net_utils.h"
#include "state/state_container.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

using namespace money_report;

namespace {
constexpr int kPad = 14;
constexpr int kInfoBoxH = 58;
constexpr int kBarH = 10;
constexpr int kMaxWidth = 1180;

}  // namespace

// ---- the document --------------------------------------------------------------------------------

RepayShareDocument::RepayShareDocument(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("repayShareDocument"));
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setObjectName(QStringLiteral("shareTableScroll"));
    // The keyboard reaches the columns past the card's edge through it (Home, End, Page keys).
    m_hbar->setFocusPolicy(Qt::StrongFocus);
    m_hbar->hide();
    connect(m_hbar, &QScrollBar::valueChanged, this, [this] { update(); });
}

void RepayShareDocument::setContent(RepayShareContent content, bool compact) {
    m_content = std::move(content);
    m_compact = compact;
    placeScrollBar();
    updateGeometry();
    update();
}

double RepayShareDocument::tableWidth() const { return RepayShareTableSupport::tableWidth(m_content.columns); }

qreal RepayShareDocument::tableTop() const {
    const qreal heading = m_compact ? 24 : 27;
    const qreal share = m_compact ? 16 : 18;
    return kPad + heading + 4 + share + 10 + kInfoBoxH + 12;
}

int RepayShareDocument::heightForWidth(int width) const {
    const int rows = int(m_content.sales.size());
    const bool narrow = width - 2 * kPad < tableWidth();
    return int(std::ceil(tableTop())) + headerRowHeight() + rows * dataRowHeight() + (narrow ? kBarH + 4 : 0) + kPad;
}

QSize RepayShareDocument::sizeHint() const {
    const int w = int(tableWidth()) + 2 * kPad;
    return {w, heightForWidth(w)};
}

void RepayShareDocument::resizeEvent(QResizeEvent *) { placeScrollBar(); }

void RepayShareDocument::placeScrollBar() {
    const int avail = width() - 2 * kPad;
    const int overflow = int(std::ceil(tableWidth())) - avail;
    if (overflow <= 0) {
        m_hbar->setValue(0);
        m_hbar->hide();
        return;
    }
    m_hbar->setRange(0, overflow);
    m_hbar->setPageStep(avail);
    m_hbar->setSingleStep(40);
    const int top = int(tableTop()) + headerRowHeight() + int(m_content.sales.size()) * dataRowHeight() + 2;
    m_hbar->setGeometry(kPad, top, avail, kBarH);
    m_hbar->show();
}

void RepayShareDocument::paintEvent(QPaintEvent *event) {
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const qreal x = kPad;
    const qreal w = width() - 2 * kPad;
    qreal y = kPad;
    const qreal headingH = m_compact ? 24 : 27;
    const qreal shareH = m_compact ? 16 : 18;
    if (event->rect().top() < tableTop()) {
        p.setPen(pal.strongText);
        const QFont heading = KitMetrics::font(m_compact ? 16 : 18, 700);
        p.setFont(heading);
        p.drawText(QRectF(x, y, w, headingH), Qt::AlignCenter,
                   QFontMetricsF(heading).elidedText(QStringLiteral("还款单：") + m_content.headingName, Qt::ElideRight, w));
        y += headingH + 4;
        p.setPen(pal.mutedText);
        p.setFont(KitMetrics::font(m_compact ? 11 : 12));
        p.drawText(QRectF(x, y, w, shareH), Qt::AlignCenter, QStringLiteral("分享日期：") + m_content.shareTime);
        y += shareH + 10;
        const QRectF box(x, y, w, kInfoBoxH);
        p.setPen(QPen(pal.outline, 1));
        p.setBrush(pal.softBackground);
        p.drawRoundedRect(box, 10, 10);
        const QFont stallFont = KitMetrics::font(12, 500);
        p.setFont(stallFont);
        p.setPen(pal.bodyText);
        p.drawText(QRectF(box.left() + 12, box.top() + 6, box.width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(stallFont).elidedText(QStringLiteral("摊位名称：") + orDash(m_content.stallName),
                                                       Qt::ElideRight, box.width() - 24));
        qreal sx = box.left() + 12;
        const QFont bold = KitMetrics::font(12, 700);
        p.setFont(bold);
        const auto part = [&](const QString &text, const QColor &color) {
            const qreal tw = QFontMetricsF(bold).horizontalAdvance(text);
            p.setPen(color);
            p.drawText(QRectF(sx, box.top() + 30, tw + 2, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
            sx += tw + 16;
        };
        part(QStringLiteral("还款：") + m_content.amountText, kGreen);
        part(QStringLiteral("日期：") + m_content.dateText, pal.strongText);
        part(QStringLiteral("共 %1 笔").arg(m_content.sales.size()), pal.strongText);
    }

    // The table: only the rows the paint covers.
    const QList<StatisticTableColumn> &columns = m_content.columns;
    const qreal top = tableTop();
    const int headerH = headerRowHeight();
    const int rowH = dataRowHeight();
    const int rows = int(m_content.sales.size());
    const qreal tw = tableWidth();
    const qreal offset = m_hbar->isVisible() ? m_hbar->value() : 0;
    const QRectF visible(x, top, std::min<qreal>(w, tw), headerH + rows * rowH);
    const qreal radius = m_compact ? 10 : 12;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(x - offset, top, tw, headerH + rows * rowH), radius, radius);
    p.save();
    p.setClipRect(visible);
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillRect(visible, pal.surface);
    const qreal left = x - offset;
    const auto paintCells = [&](qreal rowTop, qreal height, const QList<StatisticTableCellData> &cells, bool header) {
        const qreal px = header ? (height < 34 ? 10 : 11) : (height < 34 ? 9.5 : 10);
        qreal cx = left;
        for (int c = 0; c < columns.size(); ++c) {
            const StatisticTableColumn &col = columns[c];
            const QRectF cellBox(cx, rowTop, col.width, height);
            cx += col.width;
            if (cellBox.right() < visible.left() || cellBox.left() > visible.right())
                continue;
            const StatisticTableCellData data = header ? cell(col.title, std::nullopt, 700) : cells.value(c);
            QFont f = KitMetrics::font(px, data.fontWeight.value_or(500));
            p.setFont(f);
            p.setPen(data.color.value_or(header ? pal.strongText : pal.bodyText));
            const QRectF text = cellBox.adjusted(6, 0, -6, 0);
            const Qt::Alignment align = header ? Qt::AlignHCenter : statisticTableTextAlign(col.alignment);
            p.drawText(text, int(align | Qt::AlignVCenter), QFontMetricsF(f).elidedText(data.text, Qt::ElideRight, text.width()));
            p.setPen(QPen(KitMetrics::withAlpha(pal.outline, header ? 0.5 : 0.3), 1));
            p.drawLine(QPointF(cellBox.right() - 0.5, rowTop), QPointF(cellBox.right() - 0.5, rowTop + height));
        }
    };
    if (event->rect().top() < top + headerH) {
        p.fillRect(QRectF(left, top, tw, headerH), KitMetrics::withAlpha(pal.softBackground, 0.85));
        paintCells(top, headerH, {}, true);
        p.setPen(QPen(pal.outline, 1));
        p.drawLine(QPointF(left, top + headerH - 0.5), QPointF(left + tw, top + headerH - 0.5));
    }
    const qreal bodyTop = top + headerH;
    const int first = std::clamp(int((event->rect().top() - bodyTop) / rowH), 0, rows);
    const int last = std::clamp(int(std::ceil((event->rect().bottom() + 1 - bodyTop) / rowH)), 0, rows);
    for (int i = first; i < last; ++i) {
        const qreal ry = bodyTop + i * rowH;
        if (i % 2 == 1)
            p.fillRect(QRectF(left, ry, tw, rowH), KitMetrics::withAlpha(pal.softBackground, dark ? 0.4 : 0.6));
        paintCells(ry, rowH, RepayShareTableSupport::buildShareRow(m_content.sales[i], i), false);
    }
    p.restore();
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(Qt::NoBrush);
    p.setClipRect(visible.adjusted(-1, -1, 1, 1));
    p.drawPath(shape);
}

// ---- the page ------------------------------------------------------------------------------------

RepayShareView::RepayShareView(const QVariant &argument, QWidget *parent) : QWidget(parent), m_argument(argument) {
    setObjectName(QStringLiteral("RepayShareView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_appBar = new MyAppBar(QString(), QStringLiteral("分享预览"), {}, std::nullopt, this);
    m_layout->addWidget(m_appBar);
    m_spinner = new KitSpinner(28, 2.5, this);
    m_layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_errorLabel = new KitText(QString(), 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
    m_errorLabel->setObjectName(QStringLiteral("shareError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_errorLabel->hide();
    m_layout->addWidget(m_errorLabel, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sharePreviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextScaleScope::makeTransparent(m_scroll);
    m_card = new QWidget;
    auto *cardLayout = new QHBoxLayout(m_card);
    m_document = new RepayShareDocument;
    m_document->setMaximumWidth(kMaxWidth);
    cardLayout->addWidget(m_document, 0, Qt::AlignTop);
    m_scroll->setWidget(m_card);
    m_scroll->hide();
    m_layout->addWidget(m_scroll, 1);

    QPointer<RepayShareView> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (self)
            (void)self->_loadDetail();
    });
}

RepayShareView::~RepayShareView() = default;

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
    QList<RepayDetailItem> sales = first.sales;
    for (qint64 page = first.cur_page + 1; page <= first.last_page; ++page) {
        if (!alive)
            co_return std::nullopt;
        RequestArgs args;
        args.queryParameters = JsonValue{{QStringLiteral("repay_id"), repayId},
                                         {QStringLiteral("page"), page},
                                         {QStringLiteral("count"), 40}};
        const std::optional<RepayDetailInfo> next =
            co_await NetUtils::requestData<RepayDetailInfo>(Method::Get, QStringLiteral("sale_repay_detail"), args);
        if (!next)
            throw MoException(-1, QString());
        // An empty page in the middle is not the end: the page count says where that is.
        sales += next->sales;
    }
    co_return first.copyWith(std::max(first.last_page, first.cur_page), sales);
}

RepayShareContent RepayShareView::contentFor(const RepayDetailInfo &detail) {
    RepayShareContent c;
    c.headingName = detail.buyer_name.isEmpty() ? QStringLiteral("还款记录") : detail.buyer_name;
    c.shareTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    c.amountText = currency(detail.amount);
    c.dateText = orDash(dateText(detail.date));
    for (const RepayDetailItem &s : detail.sales)
        c.sales << s;
    std::optional<UserInfo> user;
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
    const qint64 repayId = map.value(QStringLiteral("repayId"), 0).toLongLong();
    if (repayId <= 0) {
        showOutcome(QStringLiteral("还款信息无效，无法分享"));
        co_return;
    }
    const QVariant given = map.value(QStringLiteral("repayDetailInfo"));
    try {
        std::optional<RepayDetailInfo> detail;
        if (given.isValid() && !given.isNull()) {
            if (given.metaType() != QMetaType::fromType<RepayDetailInfo>())
                throw MoException(-1, QString());
            detail = given.value<RepayDetailInfo>();
        }
        const std::optional<RepayDetailInfo> full = co_await loadFullDetail(repayId, detail, QPointer<QObject>(this));
        if (!self || !full)
            co_return;
        self->m_detail = full;
        self->showOutcome(QString());
    } catch (const std::exception &) {
        if (self)
            self->showOutcome(QStringLiteral("加载还款明细失败"));
    }
}

void RepayShareView::showOutcome(const QString &error) {
    m_loading = false;
    m_error = error;
    m_spinner->hide();
    m_errorLabel->setVisible(!error.isEmpty());
    m_errorLabel->setText(error);
    if (m_detail && error.isEmpty()) {
        setHeadingName(m_detail->buyer_name.isEmpty() ? QStringLiteral("还款记录") : m_detail->buyer_name);
        m_scroll->show();
        relayout();
    } else {
        m_scroll->hide();
    }
}

void RepayShareView::setHeadingName(const QString &name) {
    // The bar's second line is fixed when it is built.
    auto *bar = new MyAppBar(name, QStringLiteral("分享预览"), {}, std::nullopt, this);
    m_layout->replaceWidget(m_appBar, bar);
    m_appBar->deleteLater();
    m_appBar = bar;
}

void RepayShareView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void RepayShareView::relayout() {
    const int w = width();
    m_card->layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(w, this));
    if (m_detail)
        m_document->setContent(contentFor(*m_detail), w < 760);
}

void RepayShareView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
