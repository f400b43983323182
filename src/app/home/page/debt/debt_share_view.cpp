#include "home/page/debt/debt_share_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <numeric>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_detail_provider.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "home/page/statistic/statistic_sale_item_table_config.h"
#include "settings/settings_adaptive_layout.h"
#include "state/state_container.h"
#include "util/string_extension.h"
#include "util/utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

namespace {
const QColor kDebtRed = QColor::fromRgba(0xFFC75146);
const QColor kPrepayGreen = QColor::fromRgba(0xFF2E8B57);
constexpr int kPad = 14;
constexpr int kHeaderH = 32;
constexpr int kRowH = 32;
constexpr int kEmptyH = 48;
constexpr int kBoxH = 64;
}  // namespace

// ---- the statement -------------------------------------------------------------------------------

DebtShareCapture::DebtShareCapture(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("debtShareCapture"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<StatisticTableColumn> DebtShareCapture::columnsFor(const QString &realTitle, const QString &shouldTitle) {
    const auto col = [](const QString &title, double width, bool numeric = false) {
        StatisticTableColumn c;
        c.title = title;
        c.width = width;
        c.numeric = numeric;
        return c;
    };
    return {col(QStringLiteral("序号"), 44),          col(QStringLiteral("货品"), 88),
            col(QStringLiteral("记账明细"), 220),     col(QStringLiteral("附加"), 128),
            col(QStringLiteral("日期"), 132),         col(shouldTitle, 84, true),
            col(realTitle, 84, true),                 col(QStringLiteral("欠款"), 84, true),
            col(QStringLiteral("备注"), 100)};
}

double DebtShareCapture::tableWidth(const QList<StatisticTableColumn> &columns) {
    return std::accumulate(columns.cbegin(), columns.cend(), 0.0,
                           [](double sum, const StatisticTableColumn &c) { return sum + c.width; });
}

QList<StatisticTableCellData> DebtShareCapture::cellsFor(const SaleItem &sale, int index) {
    QList<StatisticTableCellData> cells = StatisticSaleItemTableConfig::buildRow(sale, index);
    cells.removeAt(1);
    return cells;
}

void DebtShareCapture::setContent(const DebtShareContent &content) {
    m_content = content;
    setFixedSize(sizeHint());
    update();
}

int DebtShareCapture::contentHeight() const {
    const int rows = m_content.sales.isEmpty() ? kEmptyH : kRowH * int(m_content.sales.size());
    return kPad + 24 + 4 + 16 + 10 + kBoxH + 12 + kHeaderH + rows + kPad;
}

QSize DebtShareCapture::sizeHint() const { return {kBoxWidth, contentHeight()}; }

void DebtShareCapture::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const qreal x = kPad;
    const qreal w = kTableWidth;
    qreal y = kPad;
    p.setPen(pal.strongText);
    p.setFont(KitMetrics::font(17, 700));
    p.drawText(QRectF(x, y, w, 24), Qt::AlignCenter, QStringLiteral("欠账单：") + m_content.buyerName);
    y += 28;
    p.setPen(pal.mutedText);
    p.setFont(KitMetrics::font(11));
    p.drawText(QRectF(x, y, w, 16), Qt::AlignCenter, QStringLiteral("分享日期：") + m_content.shareTime);
    y += 26;

    // The summary box.
    const QRectF box(x, y, w, kBoxH);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(box, 10, 10);
    p.setPen(pal.bodyText);
    p.setFont(KitMetrics::font(12, 500));
    p.drawText(QRectF(box.left() + 12, box.top() + 8, box.width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("摊位名称：") + (m_content.stallName.isEmpty() ? QStringLiteral("-") : m_content.stallName));
    qreal sx = box.left() + 12;
    const qreal sy = box.top() + 34;
    const auto part = [&](const QString &text, const QColor &color) {
        QFont f = KitMetrics::font(13, 700);
        p.setFont(f);
        p.setPen(color);
        const qreal tw = QFontMetricsF(f).horizontalAdvance(text);
        p.drawText(QRectF(sx, sy, tw + 2, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
        sx += tw + 18;
    };
    part(QStringLiteral("欠账：") + m_content.debtText, kDebtRed);
    part(QStringLiteral("共 %1 笔").arg(m_content.count), pal.strongText);
    if (!m_content.prepayText.isEmpty())
        part(QStringLiteral("预存：") + m_content.prepayText, kPrepayGreen);
    y += kBoxH + 12;

    // The table.
    QList<QList<StatisticTableCellData>> rows;
    for (int i = 0; i < m_content.sales.size(); ++i)
        rows << cellsFor(m_content.sales[i], i);
    paintTable(p, QPointF(x, y), columnsFor(m_content.realTitle, m_content.shouldTitle), rows,
               TableLook{false, QStringLiteral("暂无分享账单"), kEmptyH}, this);
}

int DebtShareCapture::tableHeight(int rowCount, const TableLook &look) {
    return kHeaderH + (rowCount ? rowCount * kRowH : look.emptyHeight);
}

int DebtShareCapture::paintTable(QPainter &p, QPointF topLeft, const QList<StatisticTableColumn> &columns,
                                 const QList<QList<StatisticTableCellData>> &rowCells, const TableLook &look,
                                 const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    const bool dark = entityIsDark(context);
    const qreal x = topLeft.x();
    const qreal y = topLeft.y();
    const qreal w = tableWidth(columns);
    const int rows = int(rowCells.size());
    const int height = tableHeight(rows, look);
    const QRectF table(x, y, w, height);
    QPainterPath shape;
    shape.addRoundedRect(table, 10, 10);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(shape);
    p.fillRect(table, pal.surface);
    p.fillRect(QRectF(x, y, w, kHeaderH), KitMetrics::withAlpha(pal.softBackground, 0.78));
    const auto paintCells = [&](qreal top, qreal h, const QList<StatisticTableCellData> &cells, bool header) {
        qreal cx = x;
        for (int c = 0; c < columns.size(); ++c) {
            const StatisticTableColumn &col = columns[c];
            const QRectF cell(cx, top, col.width, h);
            const StatisticTableCellData data = header ? StatisticTableCellData{col.title, {}, 700, {}} : cells.value(c);
            QFont f = KitMetrics::font(header ? 10 : 9.5, data.fontWeight.value_or(500));
            f.setPointSizeF(-1);
            f.setPixelSize(10);
            p.setFont(f);
            p.setPen(data.color.value_or(header ? pal.strongText : pal.bodyText));
            const QRectF text = cell.adjusted(6, 0, -6, 0);
            const Qt::Alignment align = header || look.centred ? Qt::AlignHCenter
                                                                : (col.numeric ? Qt::AlignRight : Qt::AlignLeft);
            p.drawText(text, int(align | Qt::AlignVCenter),
                       QFontMetricsF(f).elidedText(data.text, Qt::ElideRight, text.width()));
            if (c < columns.size() - 1) {
                p.setPen(QPen(KitMetrics::withAlpha(pal.outline, header ? 0.45 : 0.28), 1));
                p.drawLine(QPointF(cell.right() - 0.5, top), QPointF(cell.right() - 0.5, top + h));
            }
            cx += col.width;
        }
    };
    paintCells(y, kHeaderH, {}, true);
    p.setPen(QPen(pal.outline, 1));
    p.drawLine(QPointF(x, y + kHeaderH - 0.5), QPointF(x + w, y + kHeaderH - 0.5));
    qreal ry = y + kHeaderH;
    if (rows == 0) {
        p.setPen(pal.mutedText);
        p.setFont(KitMetrics::font(12));
        p.drawText(QRectF(x, ry, w, look.emptyHeight), Qt::AlignCenter, look.emptyText);
    }
    for (int i = 0; i < rows; ++i) {
        if (i % 2 == 1)
            p.fillRect(QRectF(x, ry, w, kRowH), KitMetrics::withAlpha(pal.softBackground, dark ? 0.18 : 0.3));
        paintCells(ry, kRowH, rowCells[i], false);
        ry += kRowH;
    }
    p.restore();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
    return height;
}

// ---- the page ------------------------------------------------------------------------------------

DebtShareContent DebtShareView::contentNow(const QString &buyerName) {
    DebtShareContent content;
    content.buyerName = buyerName;
    content.shareTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    StateContainer *c = StateContainer::instance();
    if (!c)
        return content;
    if (const std::optional<BookInfo> book = c->read(BookProviders::bookInfo))
        content.stallName = book->twz_name;
    const BuyerDebtDetail detail = c->read(BuyerDetailProvider::buyerDebtDetail);
    content.sales = c->read(BuyerDetailProvider::selectDebtListData);
    content.count = int(content.sales.size());
    content.debtText = StringExtension::formatCurrency(c->read(BuyerDetailProvider::selectAmount).toString());
    const double prepay = Utils::getDouble(detail.prepay_amount);
    if (prepay > 0)
        content.prepayText = Utils::formatCurrency(prepay);
    const SaleRoleLabels labels(c->read(UserProviders::userInfo));
    content.shouldTitle = labels.shouldAmountLabel();
    content.realTitle = labels.realAmountLabel();
    return content;
}

DebtShareView::DebtShareView(const QVariant &argument, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DebtShareView"));
    const std::optional<DebtBuyerItem> buyer = BuyerDebtDetailPage::buyerOf(argument);
    m_buyerName = buyer ? buyer->name : QString();
    m_capture = new DebtShareCapture;
    // "分享预览" with the buyer's name as its small second line.
    buildPreview(this, m_buyerName, m_capture, m_appBar, m_scroll);

    StateContainer &c = StateContainer::required();
    m_subscriptions << c.subscribe(BookProviders::bookInfo, this, [this] { sync(); })
                    << c.subscribe(BuyerDetailProvider::buyerDebtDetail, this, [this] { sync(); })
                    << c.subscribe(BuyerDetailProvider::selectDebtListData, this, [this] { sync(); })
                    << c.subscribe(BuyerDetailProvider::selectAmount, this, [this] { sync(); })
                    << c.subscribe(UserProviders::userInfo, this, [this] { sync(); });
    sync();
}

DebtShareView::~DebtShareView() = default;

void DebtShareView::buildPreview(QWidget *page, const QString &title, QWidget *document, MyAppBar *&appBar, QScrollArea *&scroll) {
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    appBar = new MyAppBar(title, QStringLiteral("分享预览"), {}, std::nullopt, page);
    col->addWidget(appBar);
    scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("sharePreviewScroll"));
    scroll->setWidget(document);
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    TextScaleScope::makeTransparent(scroll);
    col->addWidget(scroll, 1);
}

void DebtShareView::sync() { m_capture->setContent(contentNow(m_buyerName)); }

void DebtShareView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const int b = width();
    const QMargins pad = KitMetrics::isWide(b) ? QMargins(8, 8, 8, 8) : SettingsAdaptiveLayout::pagePadding(b);
    m_scroll->setContentsMargins(pad);
}

void DebtShareView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
