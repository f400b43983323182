/*
 * Offers a fixed set of units as tiles in a bottom sheet and reports the one picked. The window's
 * width decides columns, tile ratio and sheet size through layoutFor(); followWindow() passes the
 * first two to the grid, which derives its scroll range from them. The grid has no widget per
 * tile: painting, mouse and keyboard all share the geometry of tileRect(). A pick travels from the
 * grid's onPick to the sheet, which calls its callback and then closes the overlay layer with the
 * unit.
 */
#include "home/page/goods/goods_unit_choice_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "pages/parts/entity_surface_card.h"
#include "widgets/entity_palette.h"
#include "pages/frames/entity_picker_frame.h"
#include "widgets/line_icon.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_scroll_view.h"
#include "widgets/overlay_host.h"

namespace {

constexpr int kSpacing = 10;
constexpr int kInset = 3;  // room for the keyboard ring around the outer tiles
const QColor kInk = QColor::fromRgba(0xFF315242);

}  // namespace

// ---- UnitTileGrid

UnitTileGrid::UnitTileGrid(QStringList units, QWidget *parent) : QAbstractScrollArea(parent), m_units(std::move(units)) {
    setObjectName(QStringLiteral("unitGrid"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("常用单位"));
    useThinScrollBar(this);
}

// Both values are used as divisors, so `columns` must be at least 1 and `ratio` above 0. The ratio
// is width to height. The scroll range depends on both and is renewed before the repaint.
void UnitTileGrid::setGrid(int columns, qreal ratio) {
    m_columns = columns;
    m_ratio = ratio;
    updateScroll();
    viewport()->update();
}

// For a viewport 360 wide with 3 columns and a ratio of 2.7: 360 - 6 - 20 = 334, a third is
// 111.33, divided by 2.7 and rounded gives 41. The floor of 1 keeps a height when the viewport is
// still too narrow for the gaps.
int UnitTileGrid::tileHeight() const {
    const qreal w = (viewport()->width() - 2 * kInset - (m_columns - 1) * kSpacing) / qreal(m_columns);
    return std::max(1, int(std::round(w / m_ratio)));
}

// The result is in viewport coordinates, with the scroll offset already taken off.
QRect UnitTileGrid::tileRect(int index) const {
    const qreal w = (viewport()->width() - 2 * kInset - (m_columns - 1) * kSpacing) / qreal(m_columns);
    const int row = index / m_columns, col = index % m_columns;
    // Left and right edges are rounded separately so that fractions do not add up over the
    // columns. At a width of 360 with 3 columns the tiles cover 3 to 114, 124 to 236 and 246 to
    // 357: one is a pixel wider, and the inset of 3 remains at the right.
    const int x = kInset + qRound(col * (w + kSpacing)), x2 = kInset + qRound(col * (w + kSpacing) + w);
    const int y = kInset + row * (tileHeight() + kSpacing) - verticalScrollBar()->value();
    return QRect(x, y, x2 - x, tileHeight());
}

// A position in a gap between tiles belongs to none and gives -1.
int UnitTileGrid::indexAt(const QPoint &pos) const {
    for (int i = 0; i < m_units.size(); ++i)
        if (tileRect(i).contains(pos)) return i;
    return -1;
}

void UnitTileGrid::updateScroll() {
    // Rounds up, so a part-filled last row counts: 11 units make 4 rows in 3 columns and 3 rows in
    // 4 columns.
    const int rows = (int(m_units.size()) + m_columns - 1) / m_columns;
    const int content = rows * tileHeight() + std::max(0, rows - 1) * kSpacing + 2 * kInset;
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

// Tile height follows from the viewport's width, so a resize changes the content height as well as
// the page step.
void UnitTileGrid::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScroll();
}

void UnitTileGrid::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = KitMetrics::font(15, 700);
    const QFontMetricsF fm(font);
    for (int i = 0; i < m_units.size(); ++i) {
        const QRect box = tileRect(i);
        if (!box.intersects(viewport()->rect())) continue;
        QPainterPath path;
        // The half pixel centres the 1 px outline on whole pixels, which keeps its straight edges
        // sharp.
        path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, pal.softBackground);
        if (i == m_pressed) p.fillPath(path, KitMetrics::withAlpha(kInk, 0.1));
        p.setPen(QPen(pal.outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // m_ring survives a loss of focus and a mouse click; it is drawn only while the grid has
        // focus and was last used by keyboard. Its 2 px line runs 2 px outside the tile and so
        // reaches out 3 px, exactly kInset.
        if (i == m_ring && hasFocus() && m_keyboard) {
            p.setPen(QPen(KitMetrics::withAlpha(pal.strongText, 0.85), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(box).adjusted(-2, -2, 2, 2), 18, 18);
        }
        // Icon square 26, gap 8 and 16 of free space come off first: a tile 111 wide leaves at
        // most 61 for the text. Square and text are then centred together as one group.
        const qreal textW = std::min(fm.horizontalAdvance(m_units[i]), qreal(box.width()) - 26 - 8 - 16);
        const qreal total = 26 + 8 + textW;
        const QRectF square(box.center().x() - total / 2, box.center().y() - 13, 26, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(entityTintedBackground(this, kInk, 0.2, 0.12));
        p.drawRoundedRect(square, 10, 10);
        LineIcon::paint(&p, QRectF(square.center() - QPointF(7.5, 7.5), QSizeF(15, 15)), LineIcon::Kind::ruler,
                        entityIsDark(this) ? QColor(0xA7, 0xD5, 0xB8) : kInk);
        p.setPen(pal.bodyText);
        p.setFont(font);
        // The extra pixel keeps rounding from eliding a text that just fits.
        p.drawText(QRectF(square.right() + 8, box.top(), textW + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_units[i], Qt::ElideRight, textW + 1));
    }
}

void UnitTileGrid::keyPressEvent(QKeyEvent *e) {
    m_keyboard = true;
    const int n = int(m_units.size());
    // Without a ring yet, movement counts from the first tile, so Right goes to the second.
    int ring = std::max(0, m_ring);
    switch (e->key()) {
    case Qt::Key_Left: ring = std::max(0, ring - 1); break;
    case Qt::Key_Right: ring = std::min(n - 1, ring + 1); break;
    case Qt::Key_Up: ring = ring >= m_columns ? ring - m_columns : ring; break;
    // Down stops at the last tile even in another column: with 11 units in 3 columns, index 8 goes
    // to 10. Up in the first row stays put, and Left and Right run on across row ends.
    case Qt::Key_Down: ring = std::min(n - 1, ring + m_columns); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_ring >= 0 && onPick) onPick(m_units[m_ring]);
        return;
    default:
        // Ignored keys travel on to the parent widget, so the grid does not swallow keys it has no
        // use for.
        e->ignore();
        return;
    }
    m_ring = ring;
    const QRect r = tileRect(ring);
    // Scrolls just far enough to show the tile. QRect::bottom() is the last row inside, hence the
    // + 1 below: with a viewport 100 high and a bottom at 120, scrolling by 21 puts it at 99.
    if (r.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    else if (r.bottom() >= viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - viewport()->height() + 1);
    viewport()->update();
}

void UnitTileGrid::mousePressEvent(QMouseEvent *e) {
    m_keyboard = false;
    m_pressed = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()) : -1;
    viewport()->update();
}

void UnitTileGrid::mouseReleaseEvent(QMouseEvent *e) {
    // The pressed tile is cleared before onPick, which may close the sheet. Press and release must
    // hit the same tile, and the test for >= 0 keeps two hits in a gap, both -1, from counting as
    // a match.
    const int pressed = std::exchange(m_pressed, -1);
    viewport()->update();
    if (pressed >= 0 && pressed == indexAt(e->position().toPoint()) && onPick) onPick(m_units[pressed]);
}

void UnitTileGrid::focusInEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusInEvent(e);
    // Only arriving by Tab shows the ring at once; other kinds of focus leave the flag as it was,
    // though the ring's position is set either way so that Enter has a tile to act on.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) m_keyboard = true;
    if (m_ring < 0) m_ring = 0;
    viewport()->update();
}

void UnitTileGrid::focusOutEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusOutEvent(e);
    // paintEvent() asks hasFocus(), so the ring disappears only with a repaint.
    viewport()->update();
}

// ---- GoodsUnitChoiceSheet

const QStringList &GoodsUnitChoiceSheet::commonUnits() {
    // The order here is the order of the tiles, row by row.
    static const QStringList units{QStringLiteral("件"), QStringLiteral("箱"), QStringLiteral("包"), QStringLiteral("车"),
                                   QStringLiteral("袋"), QStringLiteral("捆"), QStringLiteral("瓶"), QStringLiteral("把"),
                                   QStringLiteral("筐"), QStringLiteral("扎"), QStringLiteral("米")};
    return units;
}

// Compares the exact text, so a unit with a stray space is not a common one.
bool GoodsUnitChoiceSheet::isCommonUnit(const QString &unit) { return commonUnits().contains(unit); }

// A wide window caps the sheet at 860 and makes it 470 high; otherwise it takes the full width at
// 380. Extra wide windows get a fourth column and flatter ratios no longer apply: 2.2 makes the
// tiles taller for their width.
GoodsUnitChoiceSheet::Layout GoodsUnitChoiceSheet::layoutFor(int w) {
    const bool wide = KitMetrics::isWide(w);
    const bool extraWide = KitMetrics::isExtraWide(w);
    return {wide ? std::min(w, 860) : w, wide ? 470 : 380, extraWide ? 4 : 3, extraWide ? 2.2 : (wide ? 2.6 : 2.7)};
}

GoodsUnitChoiceSheet::GoodsUnitChoiceSheet(std::function<void(const QString &)> onChosen, QWidget *parent)
    : QWidget(parent), m_onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("GoodsUnitChoiceSheet"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 14, 18, 16);
    col->setSpacing(0);
    auto *row = new QHBoxLayout;
    auto *title = new KitText(QStringLiteral("选择单位"), 18, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    row->addWidget(title, 1);
    m_close = new StyledButton(
        QString(), [](const QWidget *) { return EntityControlStyles::iconCompact(36); },
        [this] {
            if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close();
        },
        this);
    m_close->setObjectName(QStringLiteral("unitSheetClose"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    auto *x = new LineIcon(LineIcon::Kind::close, 20, [](const QWidget *w) { return entityPalette(w).strongText; }, m_close);
    // Centres the icon: (36 - 20) / 2 = 8.
    x->move(8, 8);
    row->addWidget(m_close);
    col->addLayout(row);
    col->addSpacing(12);
    auto *note = new KitText(QStringLiteral("建议优先选择门店最常用的单位，后续录单会更顺手。"), 12, 400,
                             [](const QWidget *w) { return entityPalette(w).mutedText; });
    note->setMaxLines(2);
    note->setLineHeight(1.45);
    col->addWidget(new EntitySurfaceCard(note));
    col->addSpacing(14);
    m_grid = new UnitTileGrid(commonUnits());
    // The callback runs before the layer is closed, while the sheet is still in place. Outside an
    // overlay there is no layer to close and the callback alone reports the unit.
    m_grid->onPick = [this](const QString &unit) {
        if (m_onChosen) m_onChosen(unit);
        if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close(unit);
    };
    col->addWidget(m_grid, 1);
    // The close button is created first and would come first in the Tab order; this puts the grid
    // ahead of it. As focus proxy the grid also receives focus given to the sheet.
    setTabOrder(m_grid, m_close);
    setFocusProxy(m_grid);
    new WindowSizeFollower(this, [this] { followWindow(); });
    // Gives the grid its first columns and ratio at once instead of waiting for a change of the
    // window's size.
    followWindow();
}

void GoodsUnitChoiceSheet::followWindow() {
    const QSize win = KitMetrics::windowSize(this);
    // An empty window size falls back to a width of 1280; sizeHint() uses the same fallback, so
    // grid and sheet size agree.
    const Layout l = layoutFor(win.isEmpty() ? 1280 : win.width());
    m_grid->setGrid(l.columns, l.ratio);
    // sizeHint() depends on the window, which Qt cannot know, so the layout has to be told to ask
    // again.
    updateGeometry();
}

QSize GoodsUnitChoiceSheet::sizeHint() const {
    const QSize win = KitMetrics::windowSize(this);
    const Layout l = layoutFor(win.isEmpty() ? 1280 : win.width());
    return {l.maxWidth, l.height};
}

void GoodsUnitChoiceSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    paintDialogSurface(&p, path, this);
}

// The pick reaches the caller in two ways: through `onChosen` and as the value the returned layer
// is closed with. The close button gives neither a callback nor a value.
OverlayLayer *GoodsUnitChoiceSheet::present(QWidget *context, std::function<void(const QString &)> onChosen) {
    OverlayHost::SheetOptions o;
    o.maxWidth = [](int width) { return layoutFor(width).maxWidth; };
    OverlayLayer *layer = OverlayHost::of(context)->showBottomSheet(new GoodsUnitChoiceSheet(std::move(onChosen)), o);
    layer->setPicker(true);
    return layer;
}
