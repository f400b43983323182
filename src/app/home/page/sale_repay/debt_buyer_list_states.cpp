#include "home/page/sale_repay/debt_buyer_list_states.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_metrics.h"
#include "widgets/line_icon.h"

namespace {
const QColor kGreen(0xFF2E7D57);
}  // namespace

DebtBuyerEmptyView::DebtBuyerEmptyView(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {
    setObjectName(QStringLiteral("debtBuyerEmptyView"));
}

QString DebtBuyerEmptyView::title() const { return QStringLiteral("暂无数据"); }

void DebtBuyerEmptyView::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void DebtBuyerEmptyView::setTextScale(double scale) {
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void DebtBuyerEmptyView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
    const EntityThemePalette pal = entityPalette(this);
    const qreal icon = 56 * m_scale;
    QFont titleFont = font();
    titleFont.setPixelSize(KitMetrics::textPx(16 * m_scale));
    titleFont.setWeight(QFont::DemiBold);
    QFont lineFont = font();
    lineFont.setPixelSize(KitMetrics::textPx(13 * m_scale));
    // Heights come from the same fonts used for drawing, so the block stays centred when the scale
    // changes.
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal lineH = QFontMetricsF(lineFont).height();
    const qreal total = icon + 12 + titleH + 6 + lineH;
    // With line heights of 22 and 18 at scale 1 the block is 56 + 12 + 22 + 6 + 18 = 114 high and
    // starts at 93 in a 300 high view. In a view shorter than the block it starts at 0, so the
    // icon stays visible and the lower text is cut.
    qreal y = std::max<qreal>(0, (height() - total) / 2);
    LineIcon::paint(&p, QRectF((width() - icon) / 2, y, icon, icon), LineIcon::Kind::inbox, pal.mutedText);
    y += icon + 12;
    p.setFont(titleFont);
    p.setPen(pal.strongText);
    p.drawText(QRectF(0, y, width(), titleH), Qt::AlignCenter, title());
    y += titleH + 6;
    p.setFont(lineFont);
    p.setPen(pal.mutedText);
    p.drawText(QRectF(0, y, width(), lineH), Qt::AlignCenter, m_text);
}

DebtBuyerLoadingView::DebtBuyerLoadingView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("debtBuyerLoadingView"));
    auto *spinner = new KitSpinner(28, 2.5, this);
    spinner->setColor(kGreen);
    auto *lay = new QVBoxLayout(this);
    // The alignment keeps the layout from stretching the spinner over the whole view.
    lay->addWidget(spinner, 0, Qt::AlignCenter);
}

void DebtBuyerLoadingView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
