/*
 * Sizes and places the parts of the sale entry page for phone, wide and desktop widths. Pure
 * functions turn a size into rectangles or limits, and the widgets apply them to their children
 * from resizeEvent, so most of the geometry can be worked out without a shown widget. The body
 * centres its content, the viewport fits a keyboard beside or over it, and the grid arranges
 * fields in one or two columns. The overlay stage computes limits for a panel, has its builder
 * create one, and positions it over a dimmed backdrop.
 */
#include "home/page/add_sale/add_sale_adaptive_layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "pages/metrics/page_metrics.h"
#include "util/font_scale_utils.h"
#include "widgets/entity_palette.h"
#include "widgets/text_scale_scope.h"

namespace AddSaleAdaptiveLayout {

double pageTextScale(double w, std::optional<double> fontOption) {
    return PageMetrics::textScale(PageFamily::saleEntry, w, fontOption);
}

QMargins pagePadding(double w) { return PageMetrics::padding(PageFamily::saleEntry, w); }

bool tightenPhoneText(double w) { return w < kWide; }

double contentMaxWidth(double w) {
    if (w >= kDesktop)
        return 1200;
    if (w >= kWide)
        return 1100;
    return w;
}

double scrollContentBottomPadding(double w) { return w >= kWide ? 20 : 8; }

// Below kDesktop a shown keyboard lies over the content, so extra scroll room is needed: a width
// of 400 gives 226 and one of 420 gives 256. Otherwise 20 is enough.
double scrollBottomInset(bool keyboardShown, double w) {
    if (!keyboardShown || w >= kDesktop)
        return 20;
    return w < 420 ? 226 : 256;
}

// Replaces infinite, NaN, zero or negative limits with 0 for the width and 1 for the height, so
// the sheet can convert both to int.
QSizeF overlayPanelConstraints(double maxHeight, double width) {
    const double wOut = std::isfinite(width) && width > 0 ? width : 0;
    const double hOut = std::isfinite(maxHeight) && maxHeight > 0 ? maxHeight : 1;
    return {wOut, hOut};
}

// Keeps 34 back from the stage height: 600 gives 566, and 30 gives 1 instead of -4. The finite
// check matters for infinity, which std::max would let through.
double overlayPanelMaxHeight(double h) {
    const double v = h - 34;
    if (!std::isfinite(v))
        return 1;
    return std::max(1.0, v);
}

}  // namespace AddSaleAdaptiveLayout

// ---- AddSaleAdaptiveBody ----

AddSaleAdaptiveBody::AddSaleAdaptiveBody(QWidget *child, std::optional<double> maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth) {
    if (m_child)
        m_child->setParent(this);
}

// Places the child here because a new cap doesn't change this widget's own size, so no resize
// event would follow.
void AddSaleAdaptiveBody::setMaxWidth(std::optional<double> maxWidth) {
    m_maxWidth = maxWidth;
    if (m_child)
        m_child->setGeometry(contentRect(size(), m_maxWidth));
}

// Below kWide the content fills everything and even an explicit maxWidth is ignored. In the wide
// layout a width of 1400 with a cap of 1000 gives x = 200 and width 1000.
QRect AddSaleAdaptiveBody::contentRect(const QSize &size, std::optional<double> maxWidth) {
    const double w = size.width();
    if (w < AddSaleAdaptiveLayout::kWide)
        return QRect(QPoint(0, 0), size);
    const double cap = maxWidth.value_or(AddSaleAdaptiveLayout::contentMaxWidth(w));
    const int width = int(std::min(w, cap));
    return QRect((size.width() - width) / 2, 0, width, size.height());
}

void AddSaleAdaptiveBody::resizeEvent(QResizeEvent *) {
    if (m_child)
        m_child->setGeometry(contentRect(size(), m_maxWidth));
}

// ---- AddSaleKeyboardViewport ----

AddSaleKeyboardViewport::AddSaleKeyboardViewport(QWidget *child, QWidget *keyboard, Options options,
                                                 QWidget *parent)
    : QWidget(parent), m_child(child), m_keyboard(keyboard), m_options(options) {
    if (m_child)
        m_child->setParent(this);
    if (m_keyboard)
        m_keyboard->setParent(this);
    relayout();
}

void AddSaleKeyboardViewport::setOptions(Options options) {
    m_options = options;
    relayout();
}

// Works out both rectangles without touching a widget. As a side panel with the default 440, an
// area of 1400 by 900 and a hint height of 300 give a main width of 1400 - 14 - 440 = 946 and a
// keyboard rectangle at (960, 580), 440 by 320.
AddSaleKeyboardViewport::Geometry AddSaleKeyboardViewport::compute(const QSize &area, const Options &o,
                                                                   const QSize &keyboardHint) {
    Geometry g;
    const int w = area.width();
    const bool wide = w >= AddSaleAdaptiveLayout::kWide;
    g.side = o.allowSidePanel && o.keyboardVisible && w >= AddSaleAdaptiveLayout::kDesktop;
    if (g.side) {
        const int panel = int(o.sidePanelWidth.value_or(440));
        // The extra 20 makes up for the 10 that relayout() trims from the top and bottom, so the
        // keyboard still gets its hinted height.
        const int kbH = std::min(area.height(), keyboardHint.height() + 20);
        g.main = QRect(0, 0, std::max(0, w - 14 - panel), area.height());
        g.keyboard = QRect(w - panel, area.height() - kbH, panel, kbH);
        return g;
    }
    g.main = QRect(QPoint(0, 0), area);
    // Here the keyboard overlaps the main area instead of shrinking it, so the content must leave
    // its own scroll room below. The infinite cap on narrow areas is resolved by std::min with the
    // width before the cast to int.
    if (o.keyboardVisible) {
        const double cap = o.keyboardMaxWidth.value_or(wide ? 900 : std::numeric_limits<double>::infinity());
        const int kbW = int(std::min<double>(w, cap));
        const int kbH = std::min(area.height(), keyboardHint.height());
        g.keyboard = QRect((w - kbW) / 2, area.height() - kbH, kbW, kbH);
    }
    return g;
}

void AddSaleKeyboardViewport::relayout() {
    // Without a keyboard the hint is invalid, but the keyboard rectangle is then never applied.
    // The main area still gives up the side panel's width if the options ask for one.
    const QSize hint = m_keyboard ? m_keyboard->sizeHint() : QSize();
    const Geometry g = compute(size(), m_options, hint);
    if (m_child)
        m_child->setGeometry(g.main);
    if (m_keyboard) {
        m_keyboard->setVisible(m_options.keyboardVisible);
        if (m_options.keyboardVisible) {
            m_keyboard->setGeometry(g.side ? g.keyboard.adjusted(10, 10, -10, -10) : g.keyboard);
            // The keyboard and the child are siblings that may overlap, so the keyboard must be on
            // top.
            m_keyboard->raise();
        }
    }
}

void AddSaleKeyboardViewport::resizeEvent(QResizeEvent *) { relayout(); }

// ---- AddSaleFieldGrid ----

AddSaleFieldGrid::AddSaleFieldGrid(QList<AddSaleFieldSlot> slots, QWidget *parent)
    : QWidget(parent), m_slots(std::move(slots)) {
    for (const auto &s : m_slots)
        s.field->setParent(this);
}

// Returns one rectangle per height, in the same order. In two columns the taller field of a pair
// sets the row height: width 812 and heights 50, 70, 40 give columns of 400, with the third field
// at y = 70 + 10 = 80. Narrow widths stack the fields with gaps of 4.
QList<QRect> AddSaleFieldGrid::slotRects(int width, const QList<int> &heights) {
    QList<QRect> out;
    if (width >= AddSaleAdaptiveLayout::kWide) {
        const int col = (width - 12) / 2;
        int y = 0;
        for (qsizetype i = 0; i < heights.size(); i += 2) {
            const int h = std::max(heights[i], i + 1 < heights.size() ? heights[i + 1] : 0);
            out << QRect(0, y, col, heights[i]);
            if (i + 1 < heights.size())
                out << QRect(col + 12, y, col, heights[i + 1]);
            y += h + 10;
        }
        return out;
    }
    int y = 0;
    for (int h : heights) {
        out << QRect(0, y, width, h);
        y += h + 4;
    }
    return out;
}

QList<int> AddSaleFieldGrid::heights() const {
    QList<int> hs;
    for (const auto &s : m_slots)
        hs << s.field->sizeHint().height();
    return hs;
}

// Measures from the rectangles, so the gap after the last row isn't counted. QRect::bottom() is y
// + height - 1, hence the + 1.
int AddSaleFieldGrid::heightForWidth(int w) const {
    const auto rects = slotRects(w, heights());
    int bottom = 0;
    for (const QRect &r : rects)
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

QSize AddSaleFieldGrid::sizeHint() const { return {360, heightForWidth(360)}; }

// Relies on heights() listing the slots in order, so that rectangle i belongs to slot i.
void AddSaleFieldGrid::resizeEvent(QResizeEvent *) {
    const auto rects = slotRects(width(), heights());
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_slots[i].field->setGeometry(rects[i]);
}

// ---- AddSaleOverlaySheet ----

AddSaleOverlaySheet::AddSaleOverlaySheet(double width, double maxHeight, QMargins padding, QWidget *body,
                                         QWidget *footer, QColor dividerColor, QWidget *parent)
    : QWidget(parent),
      m_bounds(AddSaleAdaptiveLayout::overlayPanelConstraints(maxHeight, width)),
      m_pinned(footerPinned(m_bounds.height())),
      m_padding(padding),
      m_body(body),
      m_footer(footer),
      m_divider(dividerColor) {
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, and with the horizontal bar off any wider
    // content can't be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextScaleScope::makeTransparent(m_scroll);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(m_padding);
    col->setSpacing(0);
    col->addWidget(m_body);
    // A sheet with enough height keeps the footer outside the scroll area, where resizeEvent()
    // places it. A low sheet puts it in the scrolled column, so body and footer share the little
    // height there is. The choice is made once, from the bounds.
    if (!m_pinned) {
        col->addSpacing(1);  // the divider is painted over this gap
        col->addWidget(m_footer);
    } else {
        m_footer->setParent(this);
    }
    m_scroll->setWidget(inner);
    setMaximumSize(int(m_bounds.width()), int(m_bounds.height()));
}

// The limit itself doesn't pin: 184 scrolls the footer, 185 pins it.
bool AddSaleOverlaySheet::footerPinned(double maxHeight) { return maxHeight > 184; }

// Asks for the natural height of body, padding, one divider row and footer, capped at the height
// bound; beyond that the body scrolls.
QSize AddSaleOverlaySheet::sizeHint() const {
    const int bodyH = m_body->sizeHint().height() + m_padding.top() + m_padding.bottom();
    const int h = bodyH + 1 + m_footer->sizeHint().height();
    return {int(m_bounds.width()), std::min(h, int(m_bounds.height()))};
}

void AddSaleOverlaySheet::resizeEvent(QResizeEvent *) {
    if (m_pinned) {
        const int fh = m_footer->sizeHint().height();
        // Leaves one row free for the divider that paintEvent() draws. At height 400 with a footer
        // of 60, the scroll area is 339 high, the line is at y = 339 and the footer starts at 340.
        m_scroll->setGeometry(0, 0, width(), std::max(0, height() - fh - 1));
        m_footer->setGeometry(0, height() - fh, width(), fh);
    } else {
        m_scroll->setGeometry(rect());
    }
}

void AddSaleOverlaySheet::paintEvent(QPaintEvent *) {
    if (!m_pinned)
        return;
    QPainter p(this);
    p.fillRect(QRect(0, m_footer->y() - 1, width(), 1), m_divider);
}

// ---- AddSaleOverlayStage ----

AddSaleOverlayStage::AddSaleOverlayStage(QWidget *keyboard, PanelBuilder panelBuilder, std::function<void()> onDismiss,
                                         QWidget *parent)
    : QWidget(parent), m_keyboard(keyboard), m_builder(std::move(panelBuilder)), m_onDismiss(std::move(onDismiss)) {
    if (m_keyboard) {
        // The stage never shows its on-screen keyboard: the form is typed on the real keyboard.
        m_keyboard->setParent(this);
        m_keyboard->hide();
    }
}

// Shared by rebuild() and paintEvent(), so the panel and the backdrop switch layout at the same
// width. Wide stages hold the panel at the bottom, narrow ones at the top.
AddSaleOverlayStage::Placement AddSaleOverlayStage::placementFor(const QSize &size) {
    Placement p;
    const double w = size.width();
    const double h = size.height();
    if (w >= AddSaleAdaptiveLayout::kWide) {
        // The height is a limit for the builder, and rebuild() trims it again by the margins: a
        // stage 240 high gives 220 here, but only 240 - 16 - 12 = 212 is left for the panel.
        p.panelWidth = 560;
        // A stage lower than 220 takes its own height.
        p.panelMaxHeight = h - 32 < 220 ? std::min(220.0, h) : h - 32;
        p.top = false;
        p.margins = {28, 16, 28, 12};
        p.backdropAlpha = 0.45;
    } else {
        p.panelWidth = w - 28;
        p.panelMaxHeight = AddSaleAdaptiveLayout::overlayPanelMaxHeight(h);
        p.top = true;
        p.margins = {14, 6, 14, 20};
        p.backdropAlpha = 0.60;
    }
    return p;
}

// The builder receives fixed limits, so a changed stage size needs a new panel; at an unchanged
// size the existing one is only repositioned. The old panel is deleted at once, so input kept only
// inside it is lost on a resize.
void AddSaleOverlayStage::rebuild() {
    const Placement pl = placementFor(size());
    if (!m_panel || m_builtFor != size()) {
        delete m_panel;
        m_panel = m_builder ? m_builder(pl.panelWidth, pl.panelMaxHeight) : nullptr;
        m_builtFor = size();
        if (m_panel) {
            m_panel->setParent(this);
            m_panel->show();
        }
    }
    if (!m_panel)
        return;
    const QRect area = rect().marginsRemoved(pl.margins);
    const int w = std::min(area.width(), int(pl.panelWidth));
    // The panel takes its hinted height unless the margins or the limit leave less.
    const int h = std::min({area.height(), int(pl.panelMaxHeight), m_panel->sizeHint().height()});
    const int x = area.x() + (area.width() - w) / 2;
    // In a wide stage of 1000 by 800, a panel 500 high ends at the area's lower edge, 788, and so
    // starts at y = 288, with x = 28 + (944 - 560) / 2 = 220.
    const int y = pl.top ? area.y() : area.bottom() + 1 - h;
    m_panel->setGeometry(x, y, w, std::max(1, h));
}

void AddSaleOverlayStage::resizeEvent(QResizeEvent *) { rebuild(); }

void AddSaleOverlayStage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, placementFor(size()).backdropAlpha));
}

// A plain QWidget ignores mouse presses and Qt then passes them to the parent, so a press on an
// empty part of the panel can arrive here; the geometry test keeps it from dismissing the stage.
void AddSaleOverlayStage::mousePressEvent(QMouseEvent *e) {
    // Presses on the panel are taken by the panel; only the backdrop reaches here.
    if (m_panel && m_panel->geometry().contains(e->position().toPoint()))
        return;
    if (m_onDismiss)
        m_onDismiss();
}
