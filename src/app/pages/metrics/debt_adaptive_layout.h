#pragma once

#include <QColor>
#include <QMargins>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

#include "data/sale_item.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "widgets/capped_width_body.h"

class KitText;
class QPainter;

// The layout pieces every screen of a buyer's account shares.
class DebtAdaptiveLayout {
public:
    // Wider than tall with a shortest side under 600.
    static bool isLandscapePhone(const QSize &window);
    // The account's records as a table (else cards) at `width`: on a tablet, and on a landscape
    // phone from 760 wide, where cards under the account's header would leave one or two in view.
    static bool useTableForm(const QWidget *context, double width);
};

// The child at the top centre, stretched to the width it gets but at most `maxWidth` (none:
// unbounded). With a scale rule the body is the text-scale scope of what it holds.
class DebtAdaptiveBody : public CappedWidthBody {
public:
    DebtAdaptiveBody(QWidget *child, std::optional<int> maxWidth, ScaleRule scaleRule = {}, QWidget *parent = nullptr);
};

// The entity surface card drawn by the painter form, without a graphics effect: a list or table
// inside it repaints only what changed (an effect would blur the whole card on every update).
class DebtPanelCard : public QWidget {
public:
    explicit DebtPanelCard(QWidget *child, QMargins padding = QMargins(), QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_child;
};

// A surface card with a title (two lines at most), a muted subtitle and the child below; with
// `fill` the child takes the card's remaining height.
class DebtSectionCard : public DebtPanelCard {
public:
    DebtSectionCard(const QString &title, const QString &subtitle, QMargins padding, bool fill, QWidget *child,
                    QWidget *parent = nullptr);
    void setSubtitle(const QString &subtitle);
    KitText *subtitleText() const { return m_subtitle; }

private:
    KitText *m_subtitle;
};

// One labelled amount: the small muted label over the heavy value, scaled down to fit the width.
struct DebtAmountMetricCell {
    QString label;
    QString value;
    QColor color;

    // `labelPx` and `valuePx` at scale 1.
    void paint(QPainter *p, const QRectF &box, const QWidget *context, double scale, qreal labelPx = 11,
               qreal valuePx = 15, Qt::Alignment align = Qt::AlignLeft) const;
};

// Three equal cells with thin dividers between them, each cell painted by DebtAmountMetricCell.
namespace DebtMetricsRow {
void paint(QPainter *p, const QRectF &box, const QList<DebtAmountMetricCell> &cells, const QWidget *context,
           double scale, qreal labelPx = 12, qreal valuePx = 15);
}

// 欠账, the should amount and the real amount of one open sale, in the signed-in account's words.
class DebtEntryAmountMetricsRow {
public:
    static QList<DebtAmountMetricCell> cells(const SaleItem &sale, const QWidget *context);
    static qreal height(double scale) { return 40 * scale; }
};
