/*
 * Chooses between table and cards for an account's records, and draws the cards and amounts that
 * go with them. A sale enters through DebtEntryAmountMetricsRow, which makes label, value and
 * colour cells of it; DebtMetricsRow divides a box among such cells, and each cell paints itself.
 * The caller supplies painter, box and text scale, so the cells keep nothing between paints.
 * DebtSectionCard builds its column inside a DebtPanelCard, whose paintEvent draws the surface
 * behind it.
 */
#include "pages/metrics/debt_adaptive_layout.h"
#include "pages/parts/entity_surface_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "state/state_container.h"
#include "util/money_text.h"
#include "util/string_extension.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"

bool DebtAdaptiveLayout::isLandscapePhone(const QSize &window) {
    return window.width() > window.height() && std::min(window.width(), window.height()) < 600;
}

// The second test lets in windows too low for the tablet form. In an 800 by 360 window a width of
// 800 gives the table, while a 700 wide pane of the same window still gives cards.
bool DebtAdaptiveLayout::useTableForm(const QWidget *context, double width) {
    if (BorrowAdaptiveLayout::useTabletListLayout(context, width))
        return true;
    return width >= KitMetrics::kWideWidth && isLandscapePhone(KitMetrics::windowSize(context));
}

DebtAdaptiveBody::DebtAdaptiveBody(QWidget *child, std::optional<int> maxWidth, ScaleRule scaleRule, QWidget *parent)
    : CappedWidthBody(child, maxWidth, std::move(scaleRule), parent) {}

DebtPanelCard::DebtPanelCard(QWidget *child, QMargins padding, QWidget *parent) : QWidget(parent), m_child(child) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(padding);
    lay->setSpacing(0);
    if (child)
        lay->addWidget(child);
}

void DebtPanelCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The surface stops 4 short of the widget at the sides, 2 at the top and 6 at the bottom.
    // DebtSectionCard adds the same amounts to its padding, so its content is measured from the
    // drawn edge; change both together.
    EntitySurfaceCard::paintCard(&p, QRectF(rect()).adjusted(4, 2, -4, -6), entityPalette(this).surface, this);
}

namespace {
// The base constructor needs its child before the body of DebtSectionCard runs, so an empty box is
// passed up and filled afterwards through child().
QWidget *sectionBox() {
    auto *box = new QWidget;
    return box;
}
}  // namespace

DebtSectionCard::DebtSectionCard(const QString &title, const QString &subtitle, QMargins padding, bool fill,
                                 QWidget *child, QWidget *parent)
    : DebtPanelCard(sectionBox(), padding + QMargins(4, 2, 4, 6), parent) {
    QWidget *box = this->child();
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *titleText = new KitText(title, 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, box);
    titleText->setMaxLines(2);
    m_subtitle = new KitText(subtitle, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, box);
    col->addWidget(titleText);
    col->addSpacing(4);
    col->addWidget(m_subtitle);
    col->addSpacing(12);
    col->addWidget(child, fill ? 1 : 0);
    // Without `fill` a trailing stretch takes the spare height, so the title and the child stay
    // packed at the top instead of drifting apart.
    if (!fill)
        col->addStretch(1);
}

void DebtSectionCard::setSubtitle(const QString &subtitle) { m_subtitle->setText(subtitle); }

void DebtAmountMetricCell::paint(QPainter *p, const QRectF &box, const QWidget *context, double scale, qreal labelPx,
                                 qreal valuePx, Qt::Alignment align) const {
    const EntityThemePalette pal = entityPalette(context);
    const QRectF inner = box.adjusted(2, 2, -2, -2);
    const qreal lh = labelPx * scale * 1.35;
    const qreal vh = valuePx * scale * 1.3;
    // Centres both lines as one block; in a box that is too low the block starts at the top and
    // runs over the bottom. At scale 1 with 11 and 15 the lines take 14.85 and 19.5, so a box 40
    // high, 36 inside, leaves 0.825 above them.
    const qreal top = inner.top() + std::max<qreal>(0, (inner.height() - lh - vh) / 2);
    p->save();
    p->setPen(pal.mutedText);
    QFont lf = KitMetrics::font(labelPx * scale, 400);
    p->setFont(lf);
    const QRectF lr(inner.left(), top, inner.width(), lh);
    p->drawText(lr, int(align | Qt::AlignVCenter),
                QFontMetricsF(lf).elidedText(label, Qt::ElideRight, lr.width()));
    // Read against the card's soft fill, the harder of its two grounds (pressed or not) in both themes.
    p->setPen(KitInk::readable(color, pal.softBackground));
    KitMetrics::drawFitted(p, QRectF(inner.left(), top + lh, inner.width(), vh), value, valuePx * scale, 800, align);
    p->restore();
}

void DebtMetricsRow::paint(QPainter *p, const QRectF &box, const QList<DebtAmountMetricCell> &cells,
                           const QWidget *context, double scale, qreal labelPx, qreal valuePx) {
    // The cell width below divides by the number of cells.
    if (cells.isEmpty())
        return;
    const EntityThemePalette pal = entityPalette(context);
    const qreal gap = 9;  // the divider and 4 on each side
    // Three cells in a box 318 wide share 318 - 18 = 300: each is 100 wide, and they start 0, 109
    // and 218 from the left.
    const qreal w = (box.width() - gap * (cells.size() - 1)) / cells.size();
    qreal x = box.left();
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            p->save();
            p->setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.55), 1));
            // x is already this cell's left edge, so half a gap back is the middle of the space:
            // 104.5 for the second cell at 109.
            const qreal dx = x - gap / 2;
            p->drawLine(QPointF(dx, box.top() + 4), QPointF(dx, box.bottom() - 4));
            p->restore();
        }
        cells[i].paint(p, QRectF(x, box.top(), w, box.height()), context, scale, labelPx, valuePx);
        x += w + gap;
    }
}

QList<DebtAmountMetricCell> DebtEntryAmountMetricsRow::cells(const SaleItem &sale, const QWidget *context) {
    // Stays empty without a state container; the role labels are then built for no user.
    std::optional<UserInfo> user;
    if (StateContainer *c = StateContainer::instance())
        user = c->read(UserProviders::userInfo);
    const SaleRoleLabels labels(user);
    const EntityThemePalette pal = entityPalette(context);
    // The cell lifts them where they would not read (on a dark card).
    return {{QStringLiteral("欠账"), MoneyText::yuan(sale.debt), KitInk::base(KitInk::Role::debtStrong, false)},
            {labels.shouldAmountLabel(), MoneyText::yuan(sale.should_amount), pal.strongText},
            {labels.realAmountLabel(), MoneyText::yuan(sale.real_amount), KitInk::base(KitInk::Role::paid, false)}};
}
