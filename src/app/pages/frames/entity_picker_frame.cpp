/*
 * Paints and drives the picker with which a form chooses one entity: a search row above a stack of
 * spinner, empty state and chip grid. The frame owns the pages and the focus traffic between
 * search field and grid, and leaves the data to a subclass, which gets queryChanged(), pickChip()
 * and addPressed() and answers with showChips(). The grid knows only its chips and reports back
 * through the onPick and onLeaveUp callbacks. A subclass ends the picker through closeLayer().
 * Window resizes reach followWindow(), which reshapes the frame between dialog and bottom sheet
 * while it stays open.
 */
#include "pages/frames/entity_picker_frame.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_spinner.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_scroll_view.h"
#include "widgets/overlay_host.h"
#include "widgets/single_line_input.h"

using KitMetrics::withAlpha;

namespace {

constexpr int kSidePadding = 11;
// The ring is a 2 px pen on a rectangle 2 px outside the chip, so it reaches 3 px out. A smaller
// inset would clip it at the viewport edge.
constexpr int kGridInset = 3;  // room for the keyboard ring around the outer chips
constexpr qreal kChipFontPx = 15;
constexpr qreal kLineHeight = 1.15;
// 0.54 * 255 is 137.7, which rounds to an alpha of 138. Both present() and followWindow() use this
// colour, so a sheet looks the same however it came about.
const QColor kSheetBarrier = QColor(0, 0, 0, qRound(0.54 * 255));

// The text inside a chip: wrapped onto at most two centred lines, the second cut with "…".
void drawChipText(QPainter &p, const QRectF &box, const QString &text) {
    const QFont font = KitMetrics::font(kChipFontPx, 600);
    const QFontMetricsF fm(font);
    // Lines are placed by this fixed height and not by the font's own metrics: 15 * 1.15 is 17.25
    // px, so two lines take 34.5 px of the 42 px a chip leaves after its 2 px insets.
    const qreal lineH = kChipFontPx * kLineHeight;
    QStringList lines = kitWrapLines(text, font, box.width(), 2);
    // Only the last line is elided. When the text fits, elidedText() returns it unchanged, so
    // short labels pass through here untouched.
    lines.last() = fm.elidedText(lines.last(), Qt::ElideRight, box.width());
    p.setFont(font);
    // The block of lines is centred as a whole, so one line starts 8.625 px above the middle of
    // the box and two lines start 17.25 px above it.
    const qreal top = box.center().y() - lines.size() * lineH / 2;
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(box.left(), top + i * lineH, box.width(), lineH), Qt::AlignCenter, lines[i].trimmed());
}

// Shared base of the three buttons of the frame; the empty state's button overrides the font size
// and the padding. The height of 36 also fixes where that button's icon has to sit.
ButtonStyle headerButtonStyle(const QColor &color) {
    ButtonStyle s;
    s.foreground = color;
    s.disabledForeground = withAlpha(color, 0.4);
    s.minWidth = 40;
    s.minHeight = 36;
    s.radius = 8;
    s.padding = QMargins(8, 0, 8, 0);
    s.fontPx = 16;
    s.fontWeight = 600;
    return s;
}

}  // namespace

// ---- PickerChipGrid

PickerChipGrid::PickerChipGrid(Look look, QWidget *parent) : QAbstractScrollArea(parent), m_look(look) {
    setObjectName(QStringLiteral("pickerGrid"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent() could
    // not show the hover tint.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kChipHeight / 2);
    useThinScrollBar(this);
    setAccessibleName(QStringLiteral("选择列表"));
}

int PickerChipGrid::columnsFor(int width) {
    if (width >= 840) return 6;
    if (width >= 640) return 5;
    return 4;
}

// Measured on the viewport, not on the whole widget. Painting, hit testing, key steps and the
// scroll range all ask here again instead of caching the count, so they agree after a resize.
int PickerChipGrid::columns() const { return columnsFor(viewport()->width()); }

void PickerChipGrid::setChips(QList<PickerChip> chips, std::optional<qint64> selectedId) {
    // Compared before the move, which empties `chips`. An equal list keeps ring, hover and scroll
    // position, so a change of the selection alone does not throw the user back to the top. A
    // different list drops them, because the old indexes would now point at other chips.
    const bool same = chips == m_chips;
    m_chips = std::move(chips);
    m_selected = selectedId;
    if (!same) {
        m_ring = -1;
        m_pressed = m_hover = -1;
        verticalScrollBar()->setValue(0);
    }
    // Needed even for an equal list size of zero or one row: the range is derived from the chip
    // count and must follow m_chips before the next paint or key step.
    updateScroll();
    viewport()->update();
}

QRect PickerChipGrid::chipRect(int index) const {
    const int cols = columns();
    // The width stays fractional and both edges are rounded separately, so leftover pixels spread
    // over the columns. At a viewport width of 401 with 4 columns, w is 94.25: column 0 spans 3 to
    // 97, column 1 spans 103 to 198, and the last one ends at 398, exactly the inset from the
    // right edge.
    const qreal w = (viewport()->width() - 2 * kGridInset - (cols - 1) * kSpacing) / qreal(cols);
    const int row = index / cols, col = index % cols;
    const int x = kGridInset + qRound(col * (w + kSpacing));
    const int x2 = kGridInset + qRound(col * (w + kSpacing) + w);
    // Subtracting the scroll value gives viewport coordinates, so the top is negative for a row
    // scrolled out above; ensureVisible() relies on that.
    const int y = kGridInset + row * (kChipHeight + kSpacing) - verticalScrollBar()->value();
    return QRect(x, y, x2 - x, kChipHeight);
}

int PickerChipGrid::indexAt(const QPoint &viewportPos) const {
    const int cols = columns();
    const QPoint pos = viewportPos - QPoint(kGridInset, kGridInset);
    const int y = pos.y() + verticalScrollBar()->value();
    // The negative test has to come before the division, which truncates towards zero: a y of -10
    // would otherwise count as row 0.
    if (y < 0 || pos.x() < 0 || pos.x() >= viewport()->width() - 2 * kGridInset) return -1;
    const int row = y / (kChipHeight + kSpacing);
    // Rows repeat every 52 px, of which 46 are chip. A content y of 50 lies in the gap under row 0
    // and hits nothing, while 52 is the top of row 1. The column test below treats horizontal gaps
    // the same way.
    if (y - row * (kChipHeight + kSpacing) >= kChipHeight) return -1;
    const qreal w = (viewport()->width() - 2 * kGridInset - (cols - 1) * kSpacing) / qreal(cols);
    const int col = int(pos.x() / (w + kSpacing));
    if (col >= cols || pos.x() - col * (w + kSpacing) >= w) return -1;
    const int index = row * cols + col;
    // The last row may be partly filled; its free cells pass the geometry tests but have no chip.
    return index < m_chips.size() ? index : -1;
}

void PickerChipGrid::setRingIndex(int index) {
    // Any index is accepted and clamped, -1 meaning no ring. An empty list forces -1, since
    // std::clamp needs its upper bound not to be below the lower one.
    index = m_chips.isEmpty() ? -1 : std::clamp(index, -1, int(m_chips.size()) - 1);
    if (index == m_ring) return;
    m_ring = index;
    if (index >= 0) ensureVisible(index);
    viewport()->update();
}

void PickerChipGrid::updateScroll() {
    const int cols = columns();
    // Integer division rounded up: 10 chips in 4 columns give 13 / 4 = 3 rows, and a content
    // height of 3 * 46 + 2 * 6 + 2 * 3 = 156. With no more content than viewport the range is 0 to
    // 0, so nothing scrolls.
    const int rows = (int(m_chips.size()) + cols - 1) / cols;
    const int content = rows > 0 ? rows * kChipHeight + (rows - 1) * kSpacing + 2 * kGridInset : 0;
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PickerChipGrid::ensureVisible(int index) {
    const QRect r = chipRect(index);
    QScrollBar *sb = verticalScrollBar();
    // bottom() is the last pixel inside the chip, hence the + 1 in the other branch: with a
    // viewport 200 high and a bottom of 210 it scrolls by 11, which puts the chip's last pixel at
    // 199.
    if (r.top() < 0) sb->setValue(sb->value() + r.top());
    else if (r.bottom() >= viewport()->height()) sb->setValue(sb->value() + r.bottom() - viewport()->height() + 1);
}

void PickerChipGrid::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    // A new width can change the column count and with it the number of rows, so the range is
    // rebuilt for width changes as well as for height changes.
    updateScroll();
}

PickerChipGrid::ChipLook PickerChipGrid::chipLook(int index) const {
    const EntityThemePalette pal = entityPalette(this);
    const PickerChip &chip = m_chips[index];
    // The selected chip is tested first, so a chip that is both selected and a favourite gets the
    // marked look. An unset selection matches no chip, not even one with id 0.
    if (m_selected && *m_selected == chip.id) {
        // The marked chip's label in the accent as it reads on the accent's tint.
        const QColor fill = entityTintedBackground(this, m_look.accent, m_look.markedDarkAlpha);
        return {fill, m_look.accent, KitInk::markInk(m_look.accent, fill, pal.surface), 1.4};
    }
    if (m_look.favouriteBorder && chip.favourite) return {pal.surface, withAlpha(m_look.accent, 0.45), pal.strongText, 1};
    return {pal.surface, pal.outline, pal.strongText, 1};
}

void PickerChipGrid::paintChip(QPainter &p, int index, const QRect &box) {
    const EntityThemePalette pal = entityPalette(this);
    const PickerChip &chip = m_chips[index];
    const ChipLook look = chipLook(index);
    const QColor fill = look.fill, border = look.border, text = look.text;
    const qreal borderW = look.borderWidth;
    // A pen is drawn centred on its path, so the path moves in by half the border width. That
    // keeps the whole stroke inside the chip's box for both the 1 and the 1.4 px border.
    const QRectF r = QRectF(box).adjusted(borderW / 2, borderW / 2, -borderW / 2, -borderW / 2);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    p.fillPath(path, fill);
    // The tint goes over the chip's own fill but under border and text, so marked and plain chips
    // react alike. Pressed wins over hover when both name this chip.
    if (index == m_pressed || index == m_hover)
        p.fillPath(path, withAlpha(m_look.accent, index == m_pressed ? 0.14 : 0.06));
    p.setPen(QPen(border, borderW));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // All three conditions matter: m_ring outlives a loss of focus, and after a mouse press the
    // position is kept but not drawn until the keyboard is used again.
    if (index == m_ring && hasFocus() && m_keyboard) {
        // The keyboard ring sits outside the chip, apart from the marked look.
        p.setPen(QPen(withAlpha(pal.strongText, 0.85), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(box).adjusted(-2, -2, 2, 2), 10, 10);
    }
    p.setPen(text);
    drawChipText(p, QRectF(box).adjusted(8, 2, -8, -2), chip.label);
}

void PickerChipGrid::paintEvent(QPaintEvent *e) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_chips.isEmpty()) return;
    const int cols = columns();
    const int rowH = kChipHeight + kSpacing;
    const int scroll = verticalScrollBar()->value();
    // Only rows touching the exposed rectangle are painted. Scrolled by 100, with 4 columns and an
    // exposed height of 200, `first` is 97 / 52 * 4 = 4 and `last` is at most (299 / 52 + 1) * 4 =
    // 24. The outer max covers an area that starts within the top inset.
    const int first = std::max(0, (e->rect().top() + scroll - kGridInset) / rowH) * cols;
    const int last = std::min(int(m_chips.size()), ((e->rect().bottom() + scroll) / rowH + 1) * cols);
    for (int i = first; i < last; ++i) paintChip(p, i, chipRect(i));
}

void PickerChipGrid::keyPressEvent(QKeyEvent *e) {
    m_keyboard = true;
    const int cols = columns();
    const int n = int(m_chips.size());
    // Without a ring, movement counts from chip 0: Right goes to chip 1 and Down to the second
    // row. Up also leaves the grid in that state, because 0 is in the first row.
    int ring = m_ring < 0 ? 0 : m_ring;
    switch (e->key()) {
    case Qt::Key_Left: ring = std::max(0, ring - 1); break;
    case Qt::Key_Right: ring = std::min(n - 1, ring + 1); break;
    // Clamping to n - 1 lets Down reach a shorter last row: with 10 chips in 4 columns, Down from
    // 7 aims at 11 and lands on 9.
    case Qt::Key_Down: ring = std::min(n - 1, ring + cols); break;
    case Qt::Key_Up:
        if (ring < cols) {
            if (onLeaveUp) onLeaveUp(QString());
            return;
        }
        ring -= cols;
        break;
    case Qt::Key_Home: ring = 0; break;
    case Qt::Key_End: ring = n - 1; break;
    // A page is the number of whole row pitches in the viewport, 5 for a height of 300, and at
    // least one, so the key still moves in a very low window.
    case Qt::Key_PageDown: ring = std::min(n - 1, ring + cols * std::max(1, viewport()->height() / (kChipHeight + kSpacing))); break;
    case Qt::Key_PageUp: ring = std::max(0, ring - cols * std::max(1, viewport()->height() / (kChipHeight + kSpacing))); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Reads m_ring and not the local `ring`, which is 0 when there is no ring; otherwise Enter
        // would pick a first chip nobody had chosen.
        if (m_ring >= 0 && m_ring < n && onPick) onPick(m_ring);
        return;
    default:
        // Printable text continues the search. Space never gets here, as it picks a chip above,
        // and Ctrl combinations are left to whoever handles shortcuts.
        if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
            if (onLeaveUp) onLeaveUp(e->text());
            return;
        }
        e->ignore();  // Esc and the rest go to the layer
        return;
    }
    // In an empty list the clamps above can give -1 or 0, neither of which names a chip, so the
    // ring stays as it is.
    if (n > 0) setRingIndex(ring);
}

void PickerChipGrid::mousePressEvent(QMouseEvent *e) {
    m_keyboard = false;
    if (e->button() != Qt::LeftButton) return;
    m_pressed = indexAt(e->position().toPoint());
    viewport()->update();
}

void PickerChipGrid::mouseReleaseEvent(QMouseEvent *e) {
    // The press is cleared whatever button was released. A pick needs press and release on the
    // same chip, so dragging off a chip cancels it. onPick comes last because its handler may
    // close the picker.
    const int pressed = std::exchange(m_pressed, -1);
    viewport()->update();
    if (e->button() == Qt::LeftButton && pressed >= 0 && pressed == indexAt(e->position().toPoint()) && onPick)
        onPick(pressed);
}

void PickerChipGrid::mouseMoveEvent(QMouseEvent *e) {
    const int hover = indexAt(e->position().toPoint());
    if (hover != m_hover) {
        m_hover = hover;
        viewport()->setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
}

void PickerChipGrid::leaveEvent(QEvent *) {
    m_hover = -1;
    viewport()->update();
}

void PickerChipGrid::focusInEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusInEvent(e);
    // The frame passes a tab reason when it moves the focus here from the search field, which is
    // what makes the ring appear. A click gives another reason and leaves the flag alone.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) m_keyboard = true;
    if (m_keyboard && m_ring < 0 && !m_chips.isEmpty()) m_ring = 0;
    if (m_ring >= 0) ensureVisible(m_ring);
    viewport()->update();
}

void PickerChipGrid::focusOutEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// ---- PickerSearchField

PickerSearchField::PickerSearchField(const QString &hint, QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(40);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setPlaceholderText(hint);
    m_edit->setFont(KitMetrics::font(15));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0px;}"));
    m_edit->setAccessibleName(hint);
    SingleLineInput::install(m_edit);
    // The clear mark is painted by this widget, not by the line edit, so it must be repainted when
    // the text becomes empty or stops being so.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { update(); });
}

bool PickerSearchField::clearShown() const { return !m_edit->text().isEmpty(); }

QRect PickerSearchField::clearRect() const { return QRect(width() - 36, 0, 36, height()); }

void PickerSearchField::resizeEvent(QResizeEvent *) {
    // The edit leaves 40 px on the left for the icon (12 margin, 20 icon, 8 gap) and 36 on the
    // right for clearRect(). In a field 200 wide it covers 40 to 164. Since it leaves the clear
    // area free, clicks there reach this widget's mouseReleaseEvent().
    m_edit->setGeometry(12 + 20 + 8, 0, std::max(0, width() - 40 - 36), height());
}

void PickerSearchField::mouseReleaseEvent(QMouseEvent *e) {
    if (clearShown() && clearRect().contains(e->position().toPoint())) {
        // clear() emits textChanged, so the frame's query is refreshed by the same path as typing.
        m_edit->clear();
        m_edit->setFocus(Qt::MouseFocusReason);
    }
}

void PickerSearchField::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, 20, 20);
    p.fillPath(path, pal.softBackground);
    p.setPen(QPen(m_edit->hasFocus() ? withAlpha(pal.strongText, 0.55) : pal.outline, 1));
    p.drawPath(path);
    QPalette qp = m_edit->palette();
    // The colours are brought up to date while painting, so they follow a theme change. The
    // comparison keeps setPalette(), which itself causes updates, from running on every paint.
    if (qp.color(QPalette::Text) != pal.strongText || qp.color(QPalette::PlaceholderText) != pal.mutedText) {
        qp.setColor(QPalette::Text, pal.strongText);
        qp.setColor(QPalette::PlaceholderText, pal.mutedText);
        m_edit->setPalette(qp);
    }
    LineIcon::paint(&p, QRectF(12, height() / 2.0 - 10, 20, 20), LineIcon::Kind::search, pal.mutedText);
    if (clearShown()) {
        const QRectF c(clearRect().center().x() - 9 + 0.5, height() / 2.0 - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(pal.mutedText, 0.85));
        p.drawEllipse(c);
        p.setPen(QPen(pal.surface, 1.6, Qt::SolidLine, Qt::RoundCap));
        const qreal k = 3.6;
        p.drawLine(c.center() + QPointF(-k, -k), c.center() + QPointF(k, k));
        p.drawLine(c.center() + QPointF(-k, k), c.center() + QPointF(k, -k));
    }
}

// ---- EntityPickerFrame

EntityPickerFrame::Geometry EntityPickerFrame::geometryFor(const QSize &window) {
    const int w = window.width(), h = window.height();
    if (KitMetrics::isTabletSize(window)) {
        int dw = std::clamp(w - 80, 420, 680);
        // A 1280 x 720 window gives a width of min(1200, 680) = 680 and a height of floor(374.4) =
        // 374. The tiny addend stops a product that lands just under a whole number from losing a
        // pixel.
        int dh = std::clamp(int(std::floor(h * 0.52 + 1e-9)), 360, 480);
        // The dialog keeps its outer margin of 32 left and right, 24 top and bottom.
        dw = std::min(dw, w - 64);
        dh = std::min(dh, h - 48);
        return {false, QSize(dw, dh)};
    }
    // A sheet spans the window and takes half its height up to 440: 400 for a window 800 high, 440
    // for one 900 high.
    return {true, QSize(w, std::min(int(std::floor(h * 0.5 + 1e-9)), 440))};
}

EntityPickerFrame::EntityPickerFrame(Style style, bool isSheet, QWidget *parent)
    : QWidget(parent), m_style(std::move(style)), m_sheet(isSheet) {
    setAttribute(Qt::WA_NoSystemBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(kSidePadding, 0, kSidePadding, 16);
    col->setSpacing(0);
    m_handleGap = new QWidget(this);
    // In a sheet the gap holds the drag handle: 6 above it, 4 for the bar, 8 below. paintEvent()
    // draws the bar at those offsets, so the two must change together.
    m_handleGap->setFixedHeight(m_sheet ? 6 + 4 + 8 : 8);
    col->addWidget(m_handleGap);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_search = new PickerSearchField(m_style.searchHint, this);
    m_search->lineEdit()->setObjectName(m_style.searchKey);
    m_search->lineEdit()->installEventFilter(this);
    row->addWidget(m_search, 1);
    const QColor accent = m_style.accent;
    m_add = new StyledButton(QStringLiteral("新增"), [accent](const QWidget *) { return headerButtonStyle(accent); },
                             [this] { addPressed(); }, this);
    m_add->setObjectName(QStringLiteral("pickerAdd"));
    row->addWidget(m_add);
    m_close = new StyledButton(
        QStringLiteral("关闭"), [](const QWidget *w) { return headerButtonStyle(entityPalette(w).strongText); },
        [this] { closeLayer(); }, this);
    m_close->setObjectName(QStringLiteral("pickerClose"));
    row->addWidget(m_close);
    col->addLayout(row);
    col->addSpacing(12);

    m_stack = new QStackedWidget(this);
    m_spinner = new KitSpinner(28);
    auto *spinnerBox = new QWidget;
    auto *sb = new QVBoxLayout(spinnerBox);
    sb->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The spinner has to be the first page: showChips() selects it by index 0, unlike the other
    // two, which it selects by widget.
    m_stack->addWidget(spinnerBox);

    m_empty = new QWidget;
    auto *eb = new QVBoxLayout(m_empty);
    eb->setSpacing(0);
    eb->addStretch(1);
    m_emptyIcon = new LineIcon(m_style.emptyIcon, 36, [](const QWidget *w) { return entityPalette(w).mutedText; });
    eb->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    eb->addSpacing(10);
    m_emptyText = new KitText(QString(), 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    m_emptyText->setObjectName(QStringLiteral("pickerEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    eb->addWidget(m_emptyText);
    eb->addSpacing(8);
    const LineIcon::Kind addIcon = m_style.emptyAddIcon;
    m_emptyAdd = new StyledButton(
        m_style.emptyAddLabel,
        [accent](const QWidget *) {
            ButtonStyle s = headerButtonStyle(accent);
            s.fontPx = 14;
            s.padding = QMargins(30, 0, 10, 0);  // room for the icon
            return s;
        },
        [this] { addPressed(); });
    m_emptyAdd->setObjectName(QStringLiteral("pickerEmptyAdd"));
    // The icon in the button's label ink.
    auto *icon = new LineIcon(addIcon, 18, [button = m_emptyAdd](const QWidget *) { return button->paintedForeground(); }, m_emptyAdd);
    // Centres the 18 px icon in the button's height of 36. It ends at x = 26, so the left padding
    // of 30 leaves 4 px before the label.
    icon->move(8, 9);
    eb->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
    eb->addStretch(1);
    m_stack->addWidget(m_empty);

    m_grid = new PickerChipGrid({m_style.accent, m_style.markedDarkAlpha, m_style.favouriteBorder});
    m_grid->onPick = [this](int index) { pickChip(index); };
    m_grid->onLeaveUp = [this](const QString &typed) {
        // The ring is dropped first, because Enter in the search field picks a ringed chip at
        // once. Typed text is inserted after the focus move, so the key that left the grid is not
        // lost.
        m_grid->setRingIndex(-1);
        m_search->lineEdit()->setFocus(Qt::TabFocusReason);
        if (!typed.isEmpty()) m_search->lineEdit()->insert(typed);
    };
    m_stack->addWidget(m_grid);
    m_stack->setCurrentWidget(m_grid);
    col->addWidget(m_stack, 1);

    // Tab order can only link widgets of one window, so it is set after the pages have joined the
    // stack. Pages that are not showing are skipped when tabbing.
    setTabOrder(m_search->lineEdit(), m_add);
    setTabOrder(m_add, m_close);
    setTabOrder(m_close, m_grid);
    setTabOrder(m_grid, m_emptyAdd);
    setFocusProxy(m_search->lineEdit());

    // queryChanged() is pure virtual here, so the text must not be changed within this constructor
    // once the connection exists; the subclass part is not yet built.
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this] { queryChanged(); });
    new WindowSizeFollower(this, [this] { followWindow(); });
}

QLineEdit *EntityPickerFrame::searchEdit() const { return m_search->lineEdit(); }

QString EntityPickerFrame::query() const { return m_search->lineEdit()->text().trimmed().toLower(); }

QString EntityPickerFrame::emptyMessage() const { return m_emptyText->text(); }

QSize EntityPickerFrame::sizeHint() const {
    const QSize win = KitMetrics::windowSize(this);
    // Without a usable window size the hint assumes 1280 x 720, which gives the dialog size of 680
    // x 374.
    return geometryFor(win.isEmpty() ? QSize(1280, 720) : win).size;
}

void EntityPickerFrame::followWindow() {
    const Geometry g = geometryFor(KitMetrics::windowSize(this));
    // The layer is touched only when the form really flips. m_sheet is updated first, so the
    // handle gap, the painting and the layer's kind all follow the same value.
    if (g.sheet != m_sheet) {
        m_sheet = g.sheet;
        m_handleGap->setFixedHeight(m_sheet ? 6 + 4 + 8 : 8);
        if (OverlayLayer *layer = OverlayLayer::containing(this)) {
            layer->setKind(m_sheet ? OverlayLayer::Kind::BottomSheet : OverlayLayer::Kind::Dialog);
            layer->setBarrierColor(m_sheet ? std::optional<QColor>(kSheetBarrier) : std::nullopt);
        }
    }
    // Runs on every resize, since sizeHint() depends on the window size even while the form stays
    // the same.
    updateGeometry();
    update();
}

void EntityPickerFrame::showChips(bool loading, bool loaded, QList<PickerChip> chips, std::optional<qint64> selectedId) {
    // The spinner is for a first load only; during a reload the chips already loaded stay in view.
    // The grid keeps its old chips behind the spinner, which is why the key handling checks m_body
    // too.
    if (loading && !loaded) {
        m_body = Body::spinner;
        m_stack->setCurrentIndex(0);
        return;
    }
    if (loaded && chips.isEmpty()) {
        // query() is trimmed, so a search of blanks counts as none: it shows the text for an empty
        // list and keeps the add button, which a search without matches hides.
        const bool searching = !query().isEmpty();
        m_body = Body::empty;
        m_emptyIcon->setKind(searching ? LineIcon::Kind::searchOff : m_style.emptyIcon);
        m_emptyText->setText(searching ? m_style.noMatchText : m_style.emptyText);
        m_emptyAdd->setVisible(!searching);
        m_grid->setChips({}, selectedId);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_body = Body::grid;
    m_grid->setChips(std::move(chips), selectedId);
    m_stack->setCurrentWidget(m_grid);
}

void EntityPickerFrame::closeLayer(bool chosen) {
    // A focused child gives up the focus before its layer closes; a focus elsewhere in the
    // application is left alone.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
    if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close(chosen ? QVariant(true) : QVariant());
}

void EntityPickerFrame::enterFromSearch() {
    const int n = int(m_grid->chips().size());
    if (m_body != Body::grid || n == 0) return;
    // A ringed chip is picked directly, and so is a single match. With several matches the first
    // Enter only moves to the grid and rings chip 0, so a second Enter is needed to pick.
    if (m_grid->ringIndex() >= 0) {
        pickChip(m_grid->ringIndex());
    } else if (n == 1) {
        pickChip(0);
    } else {
        m_grid->setRingIndex(0);
        m_grid->setFocus(Qt::TabFocusReason);
    }
}

bool EntityPickerFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterFromSearch();
            return true;
        case Qt::Key_Down:
            if (m_body == Body::grid && !m_grid->chips().isEmpty()) {
                // Goes back to the chip ringed before, if there is one, else to the first. Down is
                // consumed even with no chips to enter.
                m_grid->setRingIndex(std::max(0, m_grid->ringIndex()));
                m_grid->setFocus(Qt::TabFocusReason);
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntityPickerFrame::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(rect());
    if (m_sheet) {
        // Rounded top corners, square bottom ones.
        path.addRoundedRect(r, 24, 24);
        QPainterPath bottom;
        // Adding a plain rectangle over the lower half fills in the two bottom corners: in a sheet
        // 400 high it covers 200 to 400, leaving only the top corners rounded.
        bottom.addRect(r.adjusted(0, r.height() / 2, 0, 0));
        path = path.united(bottom);
    } else {
        path.addRoundedRect(r, 24, 24);
    }
    paintDialogSurface(&p, path, this);
    if (m_sheet) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.outline);
        p.drawRoundedRect(QRectF(width() / 2.0 - 18, 6, 36, 4), 2, 2);
    }
}

OverlayLayer *EntityPickerFrame::present(QWidget *context, EntityPickerFrame *frame) {
    OverlayHost *host = OverlayHost::of(context);
    // The form comes from the frame as it was constructed and is not worked out again here, so the
    // caller should build it with the `sheet` value geometryFor() gives for this window.
    if (frame->isSheet()) {
        OverlayHost::SheetOptions o;
        o.barrierDismissible = true;
        o.maxWidth = [](int width) { return width; };
        o.barrierColor = kSheetBarrier;
        OverlayLayer *sheet = host->showBottomSheet(frame, o);
        sheet->setPicker(true);
        return sheet;
    }
    OverlayLayer *layer = host->showDialog(frame, true);
    layer->setPicker(true);
    // Full width whichever form it takes later.
    layer->setSheetMaxWidth([](int width) { return width; });
    return layer;
}
