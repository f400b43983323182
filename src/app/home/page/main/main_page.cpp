/*
 * Builds the dashboard twice, as a stacked column and as a wide layout, and keeps both alive; a
 * change of width only chooses which one shows. Changes of the home totals or of the user fill the
 * cards and tiles of both, so switching needs no new data. Loads start with the first frame, a
 * pull, a raised refresh flag, a return to the tab or a resume of the app, and all go through one
 * coroutine. In the stacked layout a chain of timers also scrolls to the quick actions and points
 * them out with an overlay, until that has been dismissed once. Both layouts have to be built
 * before the first fill or width pass, since those reach into them without checks.
 */
#include "home/page/main/main_page.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>


#include "common/clock.h"
#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/parts/entity_surface_card.h"
#include "widgets/entity_palette.h"
#include "home/page/main/debt_summary_card.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "widgets/tap_area.h"
#include "widgets/text_scale_scope.h"
#include "home/provider/home_provider.h"
#include "routers/route_navigator.h"
#include "util/app_lifecycle.h"
#include "util/mo_date_utils.h"
#include "util/money_text.h"
#include "util/utils.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/shown_part.h"
#include "common/time_filter_type.h"

using KitMetrics::withAlpha;

namespace {

// Compared with the window's width to choose the layout, while kSideBySide is compared with the
// page's own width to arrange the panels inside the wide one.
constexpr int kWide = KitMetrics::kWideWidth;
constexpr int kSideBySide = 780;
constexpr int kGridSpacing = 12;
// The value reads as alpha, red, green, blue; the leading FF makes the colour opaque.
const QColor kRed = QColor::fromRgba(0xFFC62828);
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kOrange = QColor::fromRgba(0xFFEF6C00);
const QColor kBlue = QColor::fromRgba(0xFF1565C0);
const QColor kBrand = QColor::fromRgba(0xFF2E7D57);
const QColor kSteel = QColor::fromRgba(0xFF275D89);

// The card's tap: the repayment tab of the shell.
void setTabToRepay(StateContainer &state) {
    // The shell follows this index. The page's own subscription to it acts on index 0 alone, so
    // going to tab 1 starts no load here.
    state.holder(HomeProvider::homeIndexProvider).setState(1);
}

QFont fontOf(qreal px, int weight) {
    return KitMetrics::font(px, weight);
}

// Draws `text` on one line in `box`, shrinking the font until it fits.
void drawFitted(QPainter &p, const QRectF &box, const QString &text, qreal px, int weight, Qt::Alignment align) {
    // The pen is the caller's, set before the call; the font stays changed on the painter
    // afterwards.
    QFont f = fontOf(px, weight);
    const qreal natural = QFontMetricsF(f).horizontalAdvance(text);
    // A text 120 wide at 20 px in a box of 90 is drawn at 15 px. Empty text measures 0 and is left
    // alone, which also avoids the division by zero.
    if (natural > box.width() && natural > 0)
        f = fontOf(qMax<qreal>(6, px * box.width() / natural), weight);
    p.setFont(f);
    p.drawText(box, align | Qt::AlignVCenter, text);
}

// The icon on a square of its colour's tint, laid on `ground`: the colour as it shows there.
void drawIconSquare(QPainter &p, const QRectF &square, LineIcon::Kind icon, const QColor &color, const QWidget *ctx,
                    qreal iconSize, const QColor &ground) {
    // The icon's ink is judged against this tint as it shows over the ground, so the caller has to
    // pass the colour really painted below the square.
    const QColor tint = entityTintedBackground(ctx, color, 0.26, 0.13);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(square, square.width() * 0.3, square.width() * 0.3);
    LineIcon::paint(&p, QRectF(square.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize)), icon,
                    KitInk::iconInk(color, tint, ground));
}

// One tile of the dashboard, painted; a tap opens its route.
class DashTile : public TapArea {
public:
    // Fixed when the tile is made. It decides both the form that is painted and which of the two
    // entries, today's or the action, the tile reads.
    enum class Mode { narrowToday, narrowAction, wideToday, wideAction };

    // The base class gets an empty callback because the tap is handled in tapped(). The tile has
    // no content until render() gives it an entry.
    DashTile(Mode mode, QWidget *parent) : TapArea({}, parent), m_mode(mode) {
        setFocusPolicy(Qt::TabFocus);
    }

    // For the two today modes; a tile in an action mode would take the entry and not show it. The
    // object name follows the title, so it changes with the text.
    void setToday(const TodayEntry &e) {
        m_today = e;
        setObjectName(QStringLiteral("todayTile_") + e.title);
        setAccessibleName(e.title);
        update();
    }
    // For the two action modes. The label can change with the user's role, and the names given
    // here change with it.
    void setAction(const QuickActionItem &a) {
        m_action = a;
        setObjectName(QStringLiteral("actionTile_") + a.label);
        setAccessibleName(a.label);
        update();
    }
    bool isToday() const { return m_mode == Mode::narrowToday || m_mode == Mode::wideToday; }
    const TodayEntry &today() const { return m_today; }
    const QuickActionItem &action() const { return m_action; }

    // Minimum height of the full form in a wide panel.
    qreal minFullHeight() const { return isToday() ? 220 : 160; }
    // The least width at which the compact form is laid out; a narrower cell gets that layout
    // scaled down.
    qreal minFullWidth() const { return isToday() ? 220 : 160; }

protected:
    void tapped() override { activate(); }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double scale = TextScaleScope::of(this);
        switch (m_mode) {
        case Mode::narrowToday:
            paintNarrowToday(p, QRectF(rect()), scale);
            break;
        case Mode::narrowAction:
            paintNarrowAction(p, QRectF(rect()), scale);
            break;
        case Mode::wideToday:
        case Mode::wideAction:
            paintFitWhenShort(p, scale);
            break;
        }
    }

private:
    void activate() {
        if (isToday()) {
            // Today's range is built at the moment of the tap, so a dashboard left open past
            // midnight still opens the current day.
            NavigatorUtils::push(this, m_today.route,
                                 {.arguments = m_today.withTodayMap ? QVariant(MainPage::todayFilterArguments()) : QVariant()});
        } else {
            NavigatorUtils::push(this, m_action.route, {.arguments = m_action.arguments});
        }
    }

    QColor accent() const { return isToday() ? m_today.color : m_action.color; }

    // Paints the tile's ground and returns its colour.
    QColor paintBackground(QPainter &p, const QRectF &r, bool tinted) {
        const EntityThemePalette pal = entityPalette(this);
        const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(tinted ? withAlpha(accent(), 0.28) : withAlpha(pal.outline, 0.5), 1));
        // Today's tiles are tinted with their own colour, actions use the soft ground. The pressed
        // state darkens whichever was chosen.
        QColor fill = tinted ? entityTintedBackground(this, accent(), 0.16, 0.07) : pal.softBackground;
        if (isDown())
            fill = fill.darker(106);
        p.setBrush(fill);
        p.drawRoundedRect(box, 16, 16);
        // What is really seen, the fill laid over the panel's surface, with the pressed darkening
        // included. Icon inks are worked out against this.
        return KitColors::over(fill, pal.surface);
    }

    // A font of `px` that, drawn through the compact form's scale, stays at the kit's least size
    // (fonts come in whole pixels: the floor is rounded up).
    QFont tileFont(qreal px, int weight) const { return fontOf(qMax(px, std::ceil(m_leastPx)), weight); }

    void paintNarrowToday(QPainter &p, const QRectF &r, double scale) {
        const EntityThemePalette pal = entityPalette(this);
        const QColor ground = paintBackground(p, r, true);
        // Two steps down in size, by height or by text scale; the tight step includes the compact
        // one. A tile 110 high at scale 1 is compact but not tight: padding 10, square 26, amount
        // 18 px.
        const bool tight = r.height() < 104 || scale > 1.2;
        const bool compact = tight || r.height() < 118 || scale > 1.12;
        const qreal pad = tight ? 8 : (compact ? 10 : 12);
        const qreal square = tight ? 22 : (compact ? 26 : 30);
        const qreal iconPx = tight ? 14 : (compact ? 16 : 18);
        const qreal titlePx = (tight ? 11 : (compact ? 12 : 13)) * scale;
        const qreal amountPx = (tight ? 16 : (compact ? 18 : 20)) * scale;
        const qreal countPx = (tight ? 10 : (compact ? 11 : 12)) * scale;
        const QRectF header(r.left() + pad, r.top() + pad, r.width() - 2 * pad, square);
        drawIconSquare(p, QRectF(header.topLeft(), QSizeF(square, square)), m_today.icon, m_today.color, this, iconPx, ground);
        LineIcon::paint(&p, QRectF(header.right() - 14, header.center().y() - 7, 14, 14), LineIcon::Kind::forward,
                        pal.mutedText);
        p.setPen(pal.strongText);
        p.setFont(fontOf(titlePx, 600));
        // The 18 taken off at the end are the arrow's 14 and a space of 4; the 8 lies between the
        // icon square and the title.
        const QRectF titleBox(header.left() + square + 8, header.top(), header.width() - square - 8 - 18, square);
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(m_today.title, Qt::ElideRight, titleBox.width()));
        const QRectF rest(r.left() + pad, header.bottom() + 4, r.width() - 2 * pad, r.bottom() - pad - header.bottom() - 4);
        const qreal amountH = QFontMetricsF(fontOf(amountPx, 800)).height();
        const qreal countH = QFontMetricsF(fontOf(countPx, 500)).height();
        // Amount, a gap of 2 and count are centred as one block in what the header leaves free.
        const qreal top = rest.top() + (rest.height() - amountH - 2 - countH) / 2;
        // A day without entries shows its amount paler.
        p.setPen(m_today.isEmpty() ? withAlpha(pal.mutedText, 0.8) : pal.strongText);
        drawFitted(p, QRectF(rest.left(), top, rest.width(), amountH), m_today.amountText, amountPx, 800, Qt::AlignHCenter);
        p.setPen(pal.mutedText);
        p.setFont(fontOf(countPx, 500));
        p.drawText(QRectF(rest.left(), top + amountH + 2, rest.width(), countH), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("%1笔").arg(m_today.count));
    }

    void paintNarrowAction(QPainter &p, const QRectF &r, double scale) {
        const EntityThemePalette pal = entityPalette(this);
        const QColor ground = paintBackground(p, r, false);
        const qreal square = 30;
        const QFont f = fontOf(14 * scale, 600);
        const QFontMetricsF fm(f);
        // Leaves 10 on each side of the group. A tile 160 wide has 160 - 30 - 8 - 20 = 102 for the
        // label.
        const qreal maxLabel = qMax<qreal>(0, r.width() - square - 8 - 20);
        const QString label = fm.elidedText(m_action.label, Qt::ElideRight, maxLabel);
        const qreal total = square + 8 + fm.horizontalAdvance(label);
        // Square, gap and label are centred together: a label 56 wide makes a group of 94, which
        // starts at 33 in a tile 160 wide.
        const qreal x = r.left() + (r.width() - total) / 2;
        drawIconSquare(p, QRectF(x, r.center().y() - square / 2, square, square), m_action.icon, m_action.color, this, 18,
                       ground);
        p.setFont(f);
        p.setPen(pal.strongText);
        p.drawText(QRectF(x + square + 8, r.top(), r.right() - x - square - 8, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label);
    }

    // _fitWhenShort: the full form when the cell is tall enough, else the compact form at its
    // natural height, scaled down to fit.
    void paintFitWhenShort(QPainter &p, double scale) {
        const QRectF cell(rect());
        // A cell without size would give a scale of 0, and the font floor below divides by it.
        if (cell.height() < 1 || cell.width() < 1)
            return;
        // Height alone decides here. A tall but narrow cell keeps the full form, with its texts
        // cut or shrunk to the width.
        if (cell.height() >= minFullHeight()) {
            paintWide(p, cell, scale, true);
            return;
        }
        const Fit fit = compactFit(scale);
        p.save();
        // The painter's origin moves to the shown box, so the compact form is painted from 0,0 in
        // its unscaled size.
        p.translate(fit.shown.topLeft());
        p.scale(fit.k, fit.k);
        // The box shrinks; its texts stop at the kit's least size.
        m_leastPx = KitMetrics::kMinTextPx / fit.k;
        paintWide(p, QRectF(QPointF(), fit.box), scale, false);
        // Back to 0 before the next paint, or the full form would take over a font floor meant for
        // a scaled painter.
        m_leastPx = 0;
        p.restore();
    }

    // The compact form: a box at its natural height, as wide as the larger of the cell and the
    // minimum width, scaled down (never up) and centred in the cell.
    struct Fit {
        QSizeF box;
        // Does not rise above 1, because the box is at least as wide as the cell.
        qreal k = 1;
        QRectF shown;
    };
    Fit compactFit(double scale) const {
        const QRectF cell(rect());
        Fit fit;
        // A today cell of 180 by 120 at scale 1 gets a box of 220 by 134. The scales are 180 / 220
        // = 0.82 and 120 / 134 = 0.90; the smaller one wins, so the tile shows 180 wide and about
        // 110 high, with about 5 free above and below. A text scale above 1 makes the box taller,
        // one below 1 does not make it shorter.
        fit.box = QSizeF(qMax(cell.width(), minFullWidth()), (isToday() ? 134 : 96) * qMax(1.0, scale));
        fit.k = qMin(cell.width() / fit.box.width(), cell.height() / fit.box.height());
        const QSizeF shown = fit.box * fit.k;
        fit.shown = QRectF(cell.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        return fit;
    }

    // The ring goes round what is painted, not round the cell. It has to use the same height test
    // and the same compactFit as paintFitWhenShort, or it would stand away from the tile.
    QRectF focusRingRect() const override {
        const bool wide = m_mode == Mode::wideToday || m_mode == Mode::wideAction;
        if (!wide || height() >= minFullHeight())
            return QRectF(rect());
        return compactFit(TextScaleScope::of(this)).shown;
    }

    // Paints the wide forms into r, which is the cell itself or the unscaled compact box. The flag
    // `full` matters to today's tiles alone: it decides whether the amount and the count spread
    // over the height or follow the header closely.
    void paintWide(QPainter &p, const QRectF &r, double scale, bool full) {
        const EntityThemePalette pal = entityPalette(this);
        if (!isToday()) {
            const QColor ground = paintBackground(p, r, false);
            const qreal square = 48;
            const qreal labelH = QFontMetricsF(tileFont(15 * scale, 700)).height();
            // Icon square, a gap of 10 and the label are centred as one block.
            const qreal top = r.top() + (r.height() - square - 10 - labelH) / 2;
            drawIconSquare(p, QRectF(r.center().x() - square / 2, top, square, square), m_action.icon, m_action.color, this,
                           26, ground);
            p.setPen(pal.strongText);
            const QFont f = tileFont(15 * scale, 700);
            p.setFont(f);
            p.drawText(QRectF(r.left() + 8, top + square + 10, r.width() - 16, labelH), Qt::AlignHCenter | Qt::AlignVCenter,
                       QFontMetricsF(f).elidedText(m_action.label, Qt::ElideRight, r.width() - 16));
            return;
        }
        const QColor ground = paintBackground(p, r, true);
        const QColor c = m_today.color;
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(r, 16, 16);
        // Cuts the colour strip and the large faint icon at the rounded corners. The restore below
        // ends the clip before the texts are drawn.
        p.setClipPath(clip);
        p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), c);
        // The faint icon is half the shorter side and hangs out by 15 % at the right and the
        // bottom: 110 in size on a tile 220 wide and 240 high, with 16.5 cut off on each of those
        // sides.
        const qreal big = qMin(r.width(), r.height()) * 0.5;
        LineIcon::paint(&p, QRectF(r.right() - big * 0.85, r.bottom() - big * 0.85, big, big), m_today.icon,
                        withAlpha(c, 0.1));
        p.restore();
        const qreal pad = 16;
        const qreal square = 34;
        // Starts 18 from the left, clear of the 4 px strip, and ends at the padding on the right.
        const QRectF header(r.left() + pad + 2, r.top() + pad - 2, r.width() - 2 * pad - 2, square);
        drawIconSquare(p, QRectF(header.topLeft(), QSizeF(square, square)), m_today.icon, c, this, 20, ground);
        LineIcon::paint(&p, QRectF(header.right() - 18, header.center().y() - 9, 18, 18), LineIcon::Kind::outward,
                        KitInk::iconInk(withAlpha(c, 0.8), Qt::transparent, ground));
        p.setPen(pal.strongText);
        const QFont tf = tileFont(15 * scale, 700);
        p.setFont(tf);
        // The 24 at the end hold the 18 px arrow and a space of 6.
        const QRectF titleBox(header.left() + square + 10, header.top(), header.width() - square - 10 - 24, square);
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(tf).elidedText(m_today.title, Qt::ElideRight, titleBox.width()));
        const QString chip = QStringLiteral("%1笔").arg(m_today.count);
        const QFont cf = tileFont(12 * scale, 700);
        const QFontMetricsF cfm(cf);
        // The chip is its text with 10 on each side and 4 above and below.
        const QSizeF chipSize(cfm.horizontalAdvance(chip) + 20, cfm.height() + 8);
        const qreal amountPx = 30 * scale;
        const qreal amountH = QFontMetricsF(fontOf(amountPx, 800)).height();
        const qreal chipTop = r.bottom() - pad - chipSize.height();
        qreal amountTop;
        if (full) {
            // Free height above and below the amount shared 3 : 2.
            const qreal free = qMax<qreal>(0, chipTop - 8 - header.bottom() - amountH);
            // On a tile 240 high the header ends at 48 and a chip 24 high starts at 200. With an
            // amount 40 high that leaves 200 - 8 - 48 - 40 = 104 free, so the amount starts 62.4
            // below the header and 41.6 stay under it, besides the 8 kept before the chip.
            amountTop = header.bottom() + free * 3 / 5;
        } else {
            // Fixed steps suit the compact box of 134: the header ends at 48, an amount 40 high
            // runs from 58 to 98, and a chip 24 high from 108 to 132.
            amountTop = header.bottom() + 10;
        }
        // The tile's tint under the figure, and the chip's over it: the figure colour reads on both.
        const QColor tile = KitColors::over(entityTintedBackground(this, c, 0.16, 0.07), pal.surface);
        p.setPen(m_today.isEmpty() ? withAlpha(pal.mutedText, 0.8) : KitInk::readable(c, tile));
        drawFitted(p, QRectF(header.left(), amountTop, header.width(), amountH), m_today.amountText, amountPx, 800,
                   Qt::AlignLeft);
        // The full form keeps the chip at the bottom padding; in the compact form it follows the
        // amount.
        const QRectF chipBox(QPointF(header.left(), full ? chipTop : amountTop + amountH + 10), chipSize);
        p.setPen(Qt::NoPen);
        p.setBrush(entityTintedBackground(this, c, 0.3, 0.14));
        p.drawRoundedRect(chipBox, chipBox.height() / 2, chipBox.height() / 2);
        p.setFont(cf);
        p.setPen(KitInk::markInk(c, entityTintedBackground(this, c, 0.3, 0.14), tile));
        p.drawText(chipBox, Qt::AlignCenter, chip);
    }

    Mode m_mode;
    TodayEntry m_today;
    QuickActionItem m_action;
    qreal m_leastPx = 0;  // while the compact form is painted scaled down
};

// Two columns of tiles. In the narrow layout the cells keep a width-to-height ratio; in a wide
// panel the rows share the grid's height.
class TileGrid : public QWidget {
public:
    using Ratio = std::function<qreal(const QWidget *grid, int width)>;

    // Takes the tiles over as children, so they are destroyed with the grid. A ratio makes the
    // height depend on the width; without one the grid takes whatever height it is given.
    TileGrid(const QList<QWidget *> &tiles, Ratio ratio, QWidget *parent) : QWidget(parent), m_tiles(tiles), m_ratio(std::move(ratio)) {
        for (QWidget *t : tiles)
            t->setParent(this);
        // Asks the member, because the parameter has been moved from by now.
        QSizePolicy sp(QSizePolicy::Preferred, m_ratio ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        sp.setHeightForWidth(bool(m_ratio));
        setSizePolicy(sp);
    }

    // Two tiles a row, rounded up: 4 tiles give 2 rows, and so do 3. No tiles still count as one
    // row, which keeps the division in place() away from zero.
    int rows() const { return qBound(1, int(std::ceil(m_tiles.size() / 2.0)), qMax(1, int(m_tiles.size()))); }

    bool hasHeightForWidth() const override { return bool(m_ratio); }
    int heightForWidth(int w) const override {
        // A negative value is Qt's way of saying that the height does not depend on the width.
        if (!m_ratio)
            return -1;
        // At width 332 a cell is (332 - 12) / 2 = 160 wide. With a ratio of 2.45 it is 65.3 high,
        // so two rows and one gap come to 142.6, rounded up to 143.
        const qreal cellW = (w - kGridSpacing) / 2.0;
        const qreal cellH = cellW / m_ratio(this, w);
        return qCeil(rows() * cellH + (rows() - 1) * kGridSpacing);
    }
    QSize sizeHint() const override { return {360, m_ratio ? heightForWidth(360) : 200}; }
    QSize minimumSizeHint() const override { return {100, m_ratio ? heightForWidth(qMax(100, width())) : 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void changeEvent(QEvent *e) override {
        // The ratio may depend on the text scale, which reaches the widgets as a font change, so
        // the parent layout has to ask for the height again.
        if (e->type() == QEvent::FontChange)
            updateGeometry();
        QWidget::changeEvent(e);
    }

private:
    void place() {
        const qreal cellW = (width() - kGridSpacing) / 2.0;
        // With a ratio this is the cell height heightForWidth counted on. Without one the rows
        // share the real height: a grid 452 high has rows of 220, just enough for the full form of
        // today's tiles.
        const qreal cellH = m_ratio ? cellW / m_ratio(this, width())
                                    : (height() - (rows() - 1) * kGridSpacing) / qreal(rows());
        for (int i = 0; i < m_tiles.size(); ++i) {
            // Tiles fill row by row; an odd last one leaves the right cell empty.
            const int row = i / 2, col = i % 2;
            m_tiles[i]->setGeometry(QRectF(col * (cellW + kGridSpacing), row * (cellH + kGridSpacing), cellW, cellH).toRect());
        }
    }

    QList<QWidget *> m_tiles;
    Ratio m_ratio;
};

// Header of a wide panel: icon square, title and subtitle, across the panel's width; what it
// paints lies at its start.
class PanelHeader : public QWidget, public ShownPart {
public:
    PanelHeader(const QString &title, const QString &subtitle, LineIcon::Kind icon, const QColor &color, QWidget *parent)
        : QWidget(parent), m_title(title), m_subtitle(subtitle), m_icon(icon), m_color(color) {
        setFixedHeight(48);
    }

    // The rectangle really covered by the icon and the longer of the two lines, from the same
    // lines() that painting uses. With a title 70 wide and a subtitle 180 wide it reaches to 52 +
    // 180 = 232, however wide the panel is.
    QRect shownPart() const override {
        const Lines l = lines();
        const qreal textWidth = std::max(QFontMetricsF(l.titleFont).horizontalAdvance(m_title),
                                         QFontMetricsF(l.subtitleFont).horizontalAdvance(l.subtitleText));
        return QRectF(kIcon).united(QRectF(kTextLeft, l.title.top(), std::min(textWidth, l.title.width()),
                                           l.subtitle.bottom() - l.title.top()))
            .toAlignedRect();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        drawIconSquare(p, kIcon, m_icon, m_color, this, 22, pal.surface);
        const Lines l = lines();
        p.setFont(l.titleFont);
        p.setPen(pal.strongText);
        p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, m_title);
        p.setFont(l.subtitleFont);
        p.setPen(pal.mutedText);
        p.drawText(l.subtitle, Qt::AlignLeft | Qt::AlignVCenter, l.subtitleText);
    }

private:
    // Centred in the fixed height: 4 + 40 + 4 = 48.
    static constexpr QRectF kIcon{0, 4, 40, 40};
    // The icon's 40 and a space of 12.
    static constexpr qreal kTextLeft = 52;
    // The two lines' fonts and boxes, and the subtitle as it fits.
    struct Lines {
        QFont titleFont, subtitleFont;
        QRectF title, subtitle;
        QString subtitleText;
    };
    Lines lines() const {
        const double scale = TextScaleScope::of(this);
        Lines l{fontOf(16 * scale, 700), fontOf(12 * scale, 400), {}, {}, {}};
        const qreal th = QFontMetricsF(l.titleFont).height(), sh = QFontMetricsF(l.subtitleFont).height();
        // Both lines and the gap of 2 are centred as one block in the fixed height.
        const qreal top = (height() - th - 2 - sh) / 2;
        l.title = QRectF(kTextLeft, top, width() - kTextLeft, th);
        l.subtitle = QRectF(kTextLeft, top + th + 2, width() - kTextLeft, sh);
        // The cut text is kept, so that shownPart measures what is drawn and not the full
        // subtitle.
        l.subtitleText = QFontMetricsF(l.subtitleFont).elidedText(m_subtitle, Qt::ElideRight, width() - kTextLeft);
        return l;
    }

    QString m_title, m_subtitle;
    LineIcon::Kind m_icon;
    QColor m_color;
};

// Wraps a grid and its header into a card for the wide layout. The grid comes without a parent and
// is adopted here.
QWidget *fillPanel(const QString &title, const QString &subtitle, LineIcon::Kind icon, const QColor &color,
                   TileGrid *grid, QWidget *parent) {
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(new PanelHeader(title, subtitle, icon, color, inner));
    grid->setParent(inner);
    // The only stretch in the column: the header keeps its 48 and the grid takes the rest, from
    // which place() works out the row height.
    col->addWidget(grid, 1);
    return new EntitySurfaceCard(inner, QMargins(16, 16, 16, 16), std::nullopt, parent);
}

}  // namespace

// ---- MainPage

MainPage::MainPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::required()) {
    setObjectName(QStringLiteral("MainPage"));
    m_scroll = new QScrollArea;
    m_scroll->setFocusPolicy(Qt::NoFocus);  // frames, not controls: Tab passes them by
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width instead of keeping a size of its own.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    TextScaleScope::makeTransparent(m_scroll);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setSpacing(0);
    m_scroll->setWidget(m_content);

    // Both layouts are made before the subscriptions and the first render(), which write to both
    // cards and both lists of tiles.
    buildStacked();
    buildTablet();
    // One eye for both cards: the card a resize brings in shows the amounts as the user left them.
    const auto hiddenChanged = [this](bool hidden) {
        // The card whose eye was used has the new state already and returns at once; the other one
        // takes it over. Neither call reports back here.
        m_stackedCard->setAmountHidden(hidden);
        m_tabletCard->setAmountHidden(hidden);
    };
    m_stackedCard->setOnAmountHiddenChanged(hiddenChanged);
    m_tabletCard->setOnAmountHiddenChanged(hiddenChanged);
    m_contentLayout->addWidget(m_stacked);
    m_contentLayout->addWidget(m_tablet);

    // A pull may still be loading when the page is destroyed, so the task holds a guarded pointer
    // and not `this`.
    QPointer<MainPage> self(this);
    m_refresh = new AppRefreshIndicator(
        [self]() -> QCoro::Task<void> {
            // Captures live in the lambda and not in the coroutine's frame, so `self` is read
            // before the wait and not touched after it.
            if (!self)
                co_return;
            auto load = self->_refreshData();
            const bool ok = co_await std::move(load);
            // The task has no result to return, so a failed load leaves it as an exception.
            if (!ok)
                throw std::runtime_error("refresh failed");
        },
        m_scroll, QStringLiteral("刷新成功"), QColor::fromRgba(0xFF2E7D32), 40, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_refresh);

    // _refreshSubscription
    m_subscriptions << m_state.subscribe(HomeProvider::shouldRefreshHomeProvider, this, [this](bool raised) {
        if (raised)
            (void)_refreshData(true);
    });
    // _tabSubscription
    m_subscriptions << m_state.subscribe(HomeProvider::homeIndexProvider, this, [this](int index) {
        if (index == 0 && m_state.read(HomeProvider::shouldRefreshHomeProvider))
            (void)_refreshData(true);
    });
    // Both sources end in one render(): the totals fill the figures, and the user gives the name
    // in the greeting and the role's word in the first action.
    m_subscriptions << m_state.subscribe(HomeProvider::homeDataProvider, this, [this] { render(); });
    m_subscriptions << m_state.subscribe(UserProviders::userInfo, this, [this] { render(); });
    connect(AppLifecycle::instance(), &AppLifecycle::resumed, this, [this] { onResumed(); });
    // First frame: load the totals.
    QTimer::singleShot(0, this, [this] { (void)_refreshData(); });
    // Cards and tiles are still blank; this fills them from the state held now, ahead of the load
    // posted above.
    render();
    applyWidth();
}

// The arguments that limit a list page to the current day, built from the clock at the moment of
// the call and not kept.
QVariantMap MainPage::todayFilterArguments() {
    const QDate today = Clock::now().date();
    const MoDateUtils::DateRange range = MoDateUtils::getDateRangeTimestamps(today.year(), today.month(), today.day());
    return {{QStringLiteral("timeFilterType"), int(TimeFilterType::day)},
            {QStringLiteral("startDate"), range.start},
            {QStringLiteral("endDate"), range.end}};
}

// The one way this page loads its totals. It gives back whether the load worked; the pull uses
// that answer, the other callers drop it.
QCoro::Task<bool> MainPage::_refreshData(bool clearRefreshFlag) {
    // The page may be gone when the load comes back, so members are reached through this pointer
    // once the wait is over.
    QPointer<MainPage> self(this);
    auto load = m_state.notifier(HomeProvider::homeDataProvider).fetchData();
    const bool ok = co_await std::move(load);
    // The flag comes down only after a success. After a failure it stays raised, and the next
    // resume or return to the tab loads again.
    if (clearRefreshFlag && ok && self)
        self->m_state.holder(HomeProvider::shouldRefreshHomeProvider).setState(false);
    co_return ok;
}

void MainPage::onResumed() {
    // A resume loads only when a refresh is still owed or the state itself asks for one. A success
    // lowers the flag in both cases.
    if (m_state.read(HomeProvider::shouldRefreshHomeProvider) ||
        m_state.read(HomeProvider::homeDataProvider).needsRefreshOnResume())
        (void)_refreshData(true);
}

// The order is fixed: render() gives entry i to tile i. The closing flag says whether the list
// opens with today's range; the debt list is the one opened without it.
QList<TodayEntry> MainPage::todayEntries() const {
    // A local copy; `t` below refers into it, so it has to live as long as the entries are being
    // built.
    const HomeState state = m_state.read(HomeProvider::homeDataProvider);
    const Today &t = state.totalStatistics.today;
    return {
        {QStringLiteral("今日欠款"), t.getDebtAmount(), Utils::getInt(t.debt_count), LineIcon::Kind::trendUp, kRed,
         QStringLiteral("/today_debt_list_page"), false},
        {QStringLiteral("今日还款"), t.getRepayAmount(), Utils::getInt(t.repay_count), LineIcon::Kind::check, kGreen,
         QStringLiteral("/repay_list_page"), true},
        {QStringLiteral("今日预存"), t.getPrepayAmount(), Utils::getInt(t.prepay_count), LineIcon::Kind::piggyBank,
         kOrange, QStringLiteral("/prepay_list"), true},
        {QStringLiteral("今日借款"), t.getBorrowAmount(), Utils::getInt(t.borrow_count), LineIcon::Kind::bill, kBlue,
         QStringLiteral("/borrow_list"), true},
    };
}

// The order matches tiles 4 to 7. The last two open the same route and are told apart by the
// argument, 1 for a prepayment and 2 for a loan.
QList<QuickActionItem> MainPage::quickActions() const {
    const SaleRoleLabels labels(m_state.read(UserProviders::userInfo));
    return {
        {labels.counterpartyLabel() + QStringLiteral("管理"), LineIcon::Kind::people, kBrand,
         QStringLiteral("/buyer_list_page"), QVariant()},
        {QStringLiteral("货品管理"), LineIcon::Kind::box, kSteel, QStringLiteral("/goods_list_page"), QVariant()},
        {QStringLiteral("预存款"), LineIcon::Kind::piggyBank, kOrange, QStringLiteral("/add_prepay_or_borrow_page"),
         QVariant(1)},
        {QStringLiteral("借款"), LineIcon::Kind::bill, kBlue, QStringLiteral("/add_prepay_or_borrow_page"), QVariant(2)},
    };
}

DebtSummaryCard *MainPage::summaryCard() const {
    return m_wide ? m_tabletCard : m_stackedCard;
}

// Today's four tiles come first and then the four actions, in both lists.
QList<QWidget *> MainPage::visibleTiles() const {
    return m_wide ? m_tabletTiles : m_stackedTiles;
}

// Fills both layouts, the hidden one too, so that applyWidth can switch without any data at hand.
void MainPage::render() {
    const HomeState state = m_state.read(HomeProvider::homeDataProvider);
    const TotalStatistics &s = state.totalStatistics;
    const std::optional<UserInfo> user = m_state.read(UserProviders::userInfo);
    DebtSummaryData data;
    // No user yet, or one without a name, gets the general form of address.
    data.name = user && !user->name.isEmpty() ? user->name : QStringLiteral("老板");
    data.totalDebt = MoneyText::centsOf(s.debt_amount);
    data.debtCount = Utils::getInt(s.debt_count);
    data.prepayCount = Utils::getInt(s.prepay_count);
    data.borrowCount = Utils::getInt(s.borrow_count);
    data.prepayAmount = MoneyText::centsOf(s.prepay_amount);
    data.borrowAmount = MoneyText::centsOf(s.borrow_amount);
    m_stackedCard->setData(data);
    m_tabletCard->setData(data);
    const QList<TodayEntry> today = todayEntries();
    const QList<QuickActionItem> actions = quickActions();
    for (const QList<QWidget *> *tiles : {&m_stackedTiles, &m_tabletTiles}) {
        for (int i = 0; i < tiles->size(); ++i) {
            // The cast is sound because buildStacked and buildTablet put nothing but DashTile into
            // these lists.
            auto *tile = static_cast<DashTile *>(tiles->at(i));
            // Tiles 0 to 3 take today's entries, 4 to 7 the actions: tile 6 gets action 2. Both
            // build methods must keep making four and four in this order.
            if (i < 4)
                tile->setToday(today.at(i));
            else
                tile->setAction(actions.at(i - 4));
        }
    }
    // Asked on each render; the call returns at once while a guide is pending or no longer wanted.
    _scheduleQuickActionsGuide();
}

void MainPage::buildStacked() {
    // Made without a parent; the constructor's addWidget hands it to the content widget.
    m_stacked = new QWidget;
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_stackedCard = new DebtSummaryCard([this] { setTabToRepay(m_state); }, column);
    col->addWidget(m_stackedCard);
    col->addSpacing(16);
    QList<QWidget *> today, actions;
    for (int i = 0; i < 4; ++i)
        today << new DashTile(DashTile::Mode::narrowToday, nullptr);
    for (int i = 0; i < 4; ++i)
        actions << new DashTile(DashTile::Mode::narrowAction, nullptr);
    // The joined list is what render() goes through; the grids below get the two halves.
    m_stackedTiles = today + actions;
    auto *todayGrid = new TileGrid(
        today,
        [](const QWidget *grid, int w) {
            // Narrow grids get taller cells. At width 332 the ratio is 1.28, so a cell 160 wide is
            // 125 high.
            qreal ratio = w >= 380 ? 1.38 : (w >= 330 ? 1.28 : 1.18);
            const double scale = TextScaleScope::of(grid);
            // Larger texts make the cells taller: at scale 1.2 the ratio 1.28 falls to about 1.07
            // and the same cell becomes 150 high. The growth stops at 1.4, and a scale below 1
            // changes nothing.
            if (scale > 1)
                ratio /= qBound(1.0, scale, 1.4);
            return ratio;
        },
        nullptr);
    col->addWidget(new MainDashboardSection(QStringLiteral("今日总览"), QStringLiteral("点击卡片可直接进入对应明细"), todayGrid,
                                            QMargins(14, 14, 14, 14), column));
    col->addSpacing(24);
    auto *actionGrid = new TileGrid(actions, [](const QWidget *, int) { return 2.45; }, nullptr);
    auto *quick = new MainDashboardSection(QStringLiteral("快捷操作"), QStringLiteral("常用经营功能，一步直达"), actionGrid,
                                           QMargins(14, 14, 14, 14), column);
    quick->setObjectName(QStringLiteral("quickActionsSection"));
    m_stackedActions = quick;
    col->addWidget(quick);
    // No bound yet; applyWidth sets the real one whenever the width changes.
    m_stackedBody = new MainAdaptiveBody(column, std::nullopt, m_stacked);
    auto *lay = new QVBoxLayout(m_stacked);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_stackedBody);
    // Takes up spare height below the sections, so they stay at the top.
    lay->addStretch(1);
}

void MainPage::buildTablet() {
    // The wide layout has a scroll area of its own, separate from the outer one that serves the
    // pull.
    m_tabletScroll = new QScrollArea;
    m_tabletScroll->setFocusPolicy(Qt::NoFocus);
    m_tabletScroll->setFrameShape(QFrame::NoFrame);
    m_tabletScroll->setWidgetResizable(true);
    m_tabletScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabletScroll->viewport()->setAutoFillBackground(false);
    TextScaleScope::makeTransparent(m_tabletScroll);
    m_tablet = new MainAdaptiveBody(m_tabletScroll, std::nullopt);
    // The wide layout takes the viewport's height, whatever its column needs: that column
    // scrolls by itself.
    m_tablet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_tabletColumn = new QWidget;
    m_tabletColumn->setAutoFillBackground(false);
    m_tabletCard = new DebtSummaryCard([this] { setTabToRepay(m_state); }, m_tabletColumn);
    m_band = new QWidget(m_tabletColumn);
    QList<QWidget *> today, actions;
    for (int i = 0; i < 4; ++i)
        today << new DashTile(DashTile::Mode::wideToday, nullptr);
    for (int i = 0; i < 4; ++i)
        actions << new DashTile(DashTile::Mode::wideAction, nullptr);
    m_tabletTiles = today + actions;
    // The empty ratio makes the grid share out the panel's height instead of asking for one that
    // follows its width.
    m_todayPanel = fillPanel(QStringLiteral("今日总览"), QStringLiteral("点击卡片可直接进入对应明细"), LineIcon::Kind::calendar,
                             kBrand, new TileGrid(today, {}, nullptr), m_band);
    m_actionsPanel = fillPanel(QStringLiteral("快捷操作"), QStringLiteral("常用经营功能，一步直达"), LineIcon::Kind::grid,
                               kSteel, new TileGrid(actions, {}, nullptr), m_band);
    m_actionsPanel->setObjectName(QStringLiteral("quickActionsSection"));
    // The direction is just a start; applyWidth sets it, along with the spacing and the stretches.
    m_bandLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_band);
    m_bandLayout->setContentsMargins(0, 0, 0, 0);
    m_bandLayout->addWidget(m_todayPanel);
    m_bandLayout->addWidget(m_actionsPanel);
    m_columnLayout = new QVBoxLayout(m_tabletColumn);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addWidget(m_tabletCard);
    // This spacer is item 1 of the column, and applyWidth finds it by that index. The order card,
    // spacer, band has to stay.
    m_columnLayout->addSpacing(m_gap);
    // The band takes the height under the card, never less than its minimum: then the column
    // scrolls by itself.
    m_columnLayout->addWidget(m_band, 1);
    m_tabletScroll->setWidget(m_tabletColumn);
}

QMargins MainPage::contentMargins() const {
    return MainAdaptiveLayout::pagePadding(m_effectiveWidth);
}

int MainPage::boundWidth() const {
    // -1 stands for "no bound".
    return MainAdaptiveLayout::contentMaxWidth(m_effectiveWidth).value_or(-1);
}

// Puts the page into the form its widths call for. It runs on each resize and may be repeated
// freely, as it only sets values.
void MainPage::applyWidth() {
    // Two widths count. The window's chooses the layout and the page's own arranges the panels,
    // because the page may be narrower than its window. A window above kWide with a page of 700 is
    // wide, is measured as kWide, and has its two panels one above the other.
    const int windowW = KitMetrics::windowSize(this).width();
    const int tabW = width();
    m_wide = windowW >= kWide;
    m_effectiveWidth = m_wide ? qMax(tabW, kWide) : tabW;
    m_sideBySide = tabW >= kSideBySide;
    m_gap = MainAdaptiveLayout::sectionGap(m_effectiveWidth);
    m_contentLayout->setContentsMargins(contentMargins());
    const std::optional<int> bound = MainAdaptiveLayout::contentMaxWidth(m_effectiveWidth);
    // Both were made as MainAdaptiveBody in the build methods, which these casts rely on.
    static_cast<MainAdaptiveBody *>(m_stackedBody)->setMaxWidth(bound);
    static_cast<MainAdaptiveBody *>(m_tablet)->setMaxWidth(bound);
    // Only the layout in use takes part in the content's size: a hidden one holds no height.
    m_stacked->setVisible(!m_wide);
    m_tablet->setVisible(m_wide);
    // Wide: the content is exactly the viewport (the outer scroll moves only under a pull).
    m_content->setSizePolicy(QSizePolicy::Preferred, m_wide ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    m_bandLayout->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_bandLayout->setSpacing(m_gap);
    // Items 0 and 1 are today's panel and the actions. Side by side they share the width 7 : 5, so
    // 1200 left after the gap becomes 700 and 500; one above the other they share the height 3 :
    // 2.
    m_bandLayout->setStretch(0, m_sideBySide ? 7 : 3);
    m_bandLayout->setStretch(1, m_sideBySide ? 5 : 2);
    // Two panels in a column need more height than two in a row. If the viewport offers less than
    // this, the column scrolls.
    m_band->setMinimumHeight(m_sideBySide ? 360 : 560);
    // The spacer buildTablet placed between the card and the band; a different item at this index
    // gives null and is skipped.
    if (QSpacerItem *gap = m_columnLayout->itemAt(1)->spacerItem())
        gap->changeSize(0, m_gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A layout does not notice changeSize on a spacer it already holds, so the new gap counts only
    // after this.
    m_columnLayout->invalidate();
    // The guide's target follows the layout in use, so it does not point at a hidden section.
    m_guideKey.attach(quickActionsSection());
    // A window made narrower may now qualify for the guide that the wide layout held back.
    _scheduleQuickActionsGuide();
}

QWidget *MainPage::quickActionsSection() const {
    return m_wide ? m_actionsPanel : m_stackedActions;
}

// Starts the chain of timed steps that ends in the guide. The pending flag is set here and cleared
// wherever the chain ends, so many renders and resizes lead to one chain at a time.
void MainPage::_scheduleQuickActionsGuide() {
    if (m_guidePending || _quickActionsGuideStopped())
        return;
    m_guidePending = true;
    FrameCallback::afterPaint(this, [this] { _performQuickActionsGuide(); });
}

// The steps run on timers owned by the page: a page closed or a program ended mid-way leaves
// nothing waiting (a sleeping coroutine would keep its frame).
bool MainPage::_quickActionsGuideStopped() const {
    // Reasons to stop: the wide layout, a guide already shown by this page or still open, or one
    // dismissed on an earlier occasion. The steps ask again after each wait, since the width may
    // have changed in between.
    return m_wide || m_guideShown || m_guide || MoStorage::hasShownMainScrollHint();
}

void MainPage::_performQuickActionsGuide() {
    if (_quickActionsGuideStopped()) {
        m_guidePending = false;
        return;
    }
    Clock::singleShot(500, this, [this] { _quickActionsGuideAttempt(0); });
}

// Waits until the section has been laid out and is visible. The first try comes 500 ms after the
// painted frame and up to seven more follow at 120 ms, so the last is at 500 + 7 * 120 = 1340 ms.
void MainPage::_quickActionsGuideAttempt(int attempt) {
    if (_quickActionsGuideStopped()) {
        m_guidePending = false;
        return;
    }
    const QWidget *section = quickActionsSection();
    if (section && section->isVisible() && section->height() > 0 && m_content->height() > 0) {
        _scrollToQuickActions();
        return;
    }
    // Giving up clears the flag, so a later render or resize can start a new chain.
    if (attempt + 1 >= 8) {
        m_guidePending = false;
        return;
    }
    Clock::singleShot(120, this, [this, attempt] { _quickActionsGuideAttempt(attempt + 1); });
}

void MainPage::_scrollToQuickActions() {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    QWidget *section = quickActionsSection();
    // With 8 px or less to scroll there is nothing worth moving, and the guide opens at once.
    if (bar->maximum() <= 8 || !section) {
        _showQuickActionsGuide();
        return;
    }
    // The section's top at 0.92 of the free height of the viewport (0: top, 1: bottom).
    const int top = section->mapTo(m_content, QPoint()).y();
    const int free = m_scroll->viewport()->height() - section->height();
    // A section 200 high at 900 in the content, in a viewport of 700, has 500 free: 0.92 * 500 =
    // 460, so the bar goes to 440. The section then starts 460 down and ends 40 above the bottom.
    // The bounds hold the value within the bar's range.
    const int target = qBound(bar->minimum(), top - int(std::lround(0.92 * free)), bar->maximum());
    // Without a start value the animation sets out from wherever the bar stands.
    auto *scroll = new QPropertyAnimation(bar, "value", this);
    scroll->setDuration(750);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    scroll->setEndValue(target);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
    // Opens the guide 280 ms after the animation's 750, when the section has stopped moving.
    Clock::singleShot(750 + 280, this, [this] { _showQuickActionsGuide(); });
}

void MainPage::_showQuickActionsGuide() {
    // The chain ends here whatever follows, so the flag is cleared before the early return.
    m_guidePending = false;
    // The window may have turned wide during the scroll.
    if (_quickActionsGuideStopped() || !quickActionsSection())
        return;
    QPointer<MainPage> self(this);
    // Set at opening and not at dismissal, so this page opens the guide no more than once.
    m_guideShown = true;
    FeatureGuideOverlay::Params params;
    params.targetKey = m_guideKey;
    params.hintTitle = QStringLiteral("快捷操作");
    params.hintMessage = QStringLiteral("从这里可以快速进入买家管理、货品管理，或录入预存款和借款。");
    // The overlay keeps this callback, so it reaches the page through a guarded pointer.
    params.onDismiss = [self] {
        if (self)
            self->_dismissQuickActionsGuide();
    };
    params.targetInsets = QMarginsF(-4, -2, -4, -2);
    params.holeRadius = 20;
    params.accentColor = kBrand;
    m_guide = new FeatureGuideOverlay(std::move(params), this);
    m_guide->show();
    // The overlay shares its parent with the scroll content and has to lie on top of it.
    m_guide->raise();
}

void MainPage::_dismissQuickActionsGuide() {
    // A second dismissal finds no guide and leaves the store alone.
    if (!m_guide)
        return;
    m_guide->hide();
    // The call comes from the overlay's own callback. Deleting it on the spot would destroy the
    // function still running, so the event loop does it later.
    m_guide->deleteLater();
    m_guide = nullptr;
    // Stored on dismissal only: if the page closes while the guide is open, the guide appears
    // again another time.
    MoStorage::setHasShownMainScrollHint();
}

void MainPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyWidth();
}

void MainPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The scroll areas do not fill their own ground, so this colour shows behind both layouts.
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
