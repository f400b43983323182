#include "home/page/statistic/car_goods_share_page.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "home/page/statistic/statistic_adaptive_layout.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kPaid = QColor::fromRgba(0xFF2E7D32);
const QColor kRed = QColor::fromRgba(0xFFF44336);
constexpr int kHeaderRow = 36;
constexpr int kDataRow = 34;
constexpr int kMargin = 24;

std::optional<UserInfo> signedIn() {
    StateContainer *c = StateContainer::instance();
    return c ? c->read(UserProviders::userInfo) : std::nullopt;
}

struct Metric {
    QString label;
    QString value;
    std::optional<QColor> color;
};

QList<Metric> metricsOf(const CarGoodsDetailInfo &detail, const std::optional<UserInfo> &user) {
    const CarGoodsItem &load = detail.item;
    const SaleRoleLabels labels(user);
    QList<Metric> out{{QStringLiteral("总件数"), CarGoodsText::number(load.count), {}},
                      {QStringLiteral("总重量"), CarGoodsText::number(load.weight), {}},
                      {QStringLiteral("总样数"), CarGoodsText::number(load.category), {}}};
    for (const CarGoodsNamedAmount &cost : load.namedAmounts())
        out << Metric{cost.name, CarGoodsText::number(cost.amount), {}};
    out << Metric{labels.shouldAmountLabel(), load.displayShouldAmount(), KitTheme::textTint(KitTheme::current().primary)}
        << Metric{labels.realAmountLabel(), load.displayRealAmount(), kPaid}
        << Metric{QStringLiteral("欠"), load.displayDebtAmount(), kRed};
    return out;
}

// The document, painted at its fixed width.
class ShareSheet : public QWidget {
public:
    explicit ShareSheet(const CarGoodsDetailInfo *detail) : m_detail(detail) {
        setObjectName(QStringLiteral("shareSheet"));
        setFixedWidth(CarGoodsShareView::kSheetWidth);
        setFixedHeight(documentHeight());
    }
    int tableRows() const { return std::max(1, int(m_detail->sales.size())); }
    int documentHeight() const { return kMargin + 34 + 8 + 20 + 8 + 24 + 12 + 26 + 16 + kHeaderRow + tableRows() * kDataRow + kMargin; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        const bool dark = entityIsDark(this);
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(sheet, pal.surface);
        p.setPen(QPen(pal.outline, 1));
        p.drawPath(sheet);
        const std::optional<UserInfo> user = signedIn();
        const QRectF content = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
        qreal y = content.top();
        p.setFont(KitMetrics::font(24, 800));
        p.setPen(pal.strongText);
        p.drawText(QRectF(content.left(), y, content.width(), 34), Qt::AlignCenter, QStringLiteral("车货详情"));
        y += 34 + 8;
        p.setFont(KitMetrics::font(12));
        p.setPen(pal.mutedText);
        p.drawText(QRectF(content.left(), y, content.width(), 20), Qt::AlignCenter,
                   QStringLiteral("分享日期：") + MoDateUtils::formatDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm")));
        y += 20 + 8;
        p.setFont(KitMetrics::font(14, 600));
        p.setPen(pal.strongText);
        p.drawText(QRectF(content.left(), y, content.width(), 24), Qt::AlignCenter,
                   CarGoodsShareView::settleLine(m_detail->item));
        y += 24 + 12;
        paintMetrics(p, QRectF(content.left(), y, content.width(), 26), user, pal);
        y += 26 + 16;
        paintTable(p, QPointF(content.left(), y), user, pal, dark);
    }

private:
    void paintMetrics(QPainter &p, const QRectF &line, const std::optional<UserInfo> &user,
                      const EntityThemePalette &pal) {
        const QFont labelFont = KitMetrics::font(13);
        const QFont valueFont = KitMetrics::font(14, 800);
        const QList<Metric> metrics = metricsOf(*m_detail, user);
        qreal total = 0;
        for (const Metric &m : metrics)
            total += QFontMetricsF(labelFont).horizontalAdvance(m.label + u' ') +
                     QFontMetricsF(valueFont).horizontalAdvance(m.value) + 16;
        total -= 16;
        // One line, never wrapped: centred, or from the left edge when longer than the sheet.
        qreal x = line.left() + std::max<qreal>(0, (line.width() - total) / 2);
        for (const Metric &m : metrics) {
            const QString label = m.label + u' ';
            p.setFont(labelFont);
            p.setPen(pal.mutedText);
            const qreal lw = QFontMetricsF(labelFont).horizontalAdvance(label);
            p.drawText(QRectF(x, line.top(), lw + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
            x += lw;
            p.setFont(valueFont);
            p.setPen(m.color.value_or(pal.strongText));
            const qreal vw = QFontMetricsF(valueFont).horizontalAdvance(m.value);
            p.drawText(QRectF(x, line.top(), vw + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter, m.value);
            x += vw + 16;
        }
    }

    void paintTable(QPainter &p, const QPointF &origin, const std::optional<UserInfo> &user,
                    const EntityThemePalette &pal, bool dark) {
        const QList<CarGoodsShareView::Row> rows = CarGoodsShareView::rows(*m_detail);
        const qreal height = kHeaderRow + rows.size() * kDataRow;
        const QRectF box(origin, QSizeF(CarGoodsShareView::tableWidth, height));
        QPainterPath clip;
        clip.addRoundedRect(box, 10, 10);
        p.save();
        p.setClipPath(clip);
        p.fillRect(box, pal.surface);
        const QStringList titles = CarGoodsShareView::headerTitles(user);
        paintRow(p, origin.y(), kHeaderRow, titles, true, false, pal.softBackground, pal, origin.x());
        qreal y = origin.y() + kHeaderRow;
        for (int i = 0; i < rows.size(); ++i) {
            const QColor bg = i % 2 == 0 ? pal.surface : KitMetrics::withAlpha(pal.softBackground, dark ? 0.18 : 0.3);
            paintRow(p, y, kDataRow, rows[i].cells, false, rows[i].debtHighlight, bg, pal, origin.x());
            y += kDataRow;
        }
        p.restore();
        p.setPen(QPen(pal.outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

    void paintRow(QPainter &p, qreal y, int h, const QStringList &cells, bool isHeader, bool debtHighlight,
                  const QColor &bg, const EntityThemePalette &pal, qreal x0) {
        qreal x = x0;
        p.fillRect(QRectF(x0, y, CarGoodsShareView::tableWidth, h), bg);
        for (int c = 0; c < 8; ++c) {
            const qreal w = CarGoodsShareView::kColumnWidths[c];
            const QRectF cell(x, y, w, h);
            QFont f = isHeader || c == 1 ? KitMetrics::font(13, 700) : KitMetrics::font(12, 500);
            QColor ink = isHeader || c == 1 ? pal.strongText : pal.bodyText;
            if (!isHeader && c == 7 && debtHighlight) {
                f = KitMetrics::font(13, 700);
                ink = kRed;
            }
            p.setFont(f);
            p.setPen(ink);
            const QString text = c < cells.size() ? cells[c] : QString();
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                       QFontMetricsF(f).elidedText(text, Qt::ElideRight, w - 8));
            p.setPen(QPen(KitMetrics::withAlpha(pal.outline, isHeader ? 0.45 : 0.28), 1));
            p.drawLine(QPointF(cell.right() - 0.5, cell.top()), QPointF(cell.right() - 0.5, cell.bottom()));
            p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.35), 1));
            p.drawLine(QPointF(cell.left(), cell.bottom() - 0.5), QPointF(cell.right(), cell.bottom() - 0.5));
            x += w;
        }
    }

    const CarGoodsDetailInfo *m_detail;
};

}  // namespace

QStringList CarGoodsShareView::headerTitles(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    return {QStringLiteral("序号"),      QStringLiteral("货品"),       labels.counterpartyLabel(),
            QStringLiteral("记账明细"), QStringLiteral("日期"),       labels.shouldAmountLabel(),
            labels.realAmountLabel(),    QStringLiteral("欠")};
}

QList<CarGoodsShareView::Row> CarGoodsShareView::rows(const CarGoodsDetailInfo &detail) {
    QList<Row> out;
    if (detail.sales.isEmpty()) {
        Row empty;
        empty.cells = QStringList(8, QString());
        empty.cells[3] = QStringLiteral("暂无明细");
        out << empty;
        return out;
    }
    out.reserve(detail.sales.size());
    for (int i = 0; i < detail.sales.size(); ++i) {
        const SaleItem &s = detail.sales[i];
        Row r;
        r.cells = {QString::number(i + 1),
                   s.goods_name,
                   s.buyer_name,
                   s.type == 2 ? QStringLiteral("快速记账") : s.totalAmountStr(),
                   _monthDay(s.sale_date),
                   CarGoodsText::number(s.should_amount),
                   CarGoodsText::number(s.real_amount),
                   CarGoodsText::number(s.debt)};
        r.debtHighlight = !_isZero(s.debt);
        out << r;
    }
    return out;
}

QStringList CarGoodsShareView::metricTexts(const CarGoodsDetailInfo &detail, const std::optional<UserInfo> &user) {
    QStringList out;
    for (const Metric &m : metricsOf(detail, user))
        out << m.label + u' ' + m.value;
    return out;
}

QString CarGoodsShareView::settleLine(const CarGoodsItem &load) {
    return QStringLiteral("扎帐日期：") + load.dateText() + QStringLiteral("    扎帐人：") + load.operator_name;
}

QString CarGoodsShareView::_monthDay(qint64 seconds) {
    const QString text = MoDateUtils::serverDateText(seconds, QStringLiteral("M-d"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

bool CarGoodsShareView::_isZero(const QString &text) { return CarGoodsText::value(text).isZero(); }

CarGoodsShareView::CarGoodsShareView(CarGoodsDetailInfo detail, QWidget *parent)
    : QWidget(parent), m_detail(std::move(detail)) {
    setObjectName(QStringLiteral("CarGoodsShareView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QStringLiteral("微信分享"), {}, {}, std::nullopt, this));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("shareScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    TextScaleScope::makeTransparent(m_scroll);
    m_sheet = new ShareSheet(&m_detail);
    m_scroll->setWidget(m_sheet);
    auto *padded = new QWidget(this);
    auto *pad = new QVBoxLayout(padded);
    pad->addWidget(m_scroll);
    outer->addWidget(padded, 1);
}

void CarGoodsShareView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    m_scroll->parentWidget()->layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(width(), this));
}

void CarGoodsShareView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
