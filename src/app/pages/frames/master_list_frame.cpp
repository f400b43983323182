/*
 * Arranges a page as a panel and a content area, side by side at tablet widths and stacked
 * otherwise, and paints the card and the metric tiles used in it. setBody builds the parts, and
 * relayout, run there and on each resize, sets direction, text scale and panel height. Order
 * matters in relayout: the panel's height depends on its wide flag and on the scale, so both are
 * set before it is measured. OverviewPanel measures and paints with matching pads, gaps and fonts,
 * so a change to one side has to be made in the other.
 */
#include "pages/frames/master_list_frame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>

#include <cmath>

#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/kit_text.h"
#include "widgets/my_scroll_view.h"
#include "widgets/overlay_host.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/frames/entity_picker_frame.h"
#include "widgets/capped_width_body.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

MasterListFrame::MasterListFrame(const QString &title, std::function<void()> onAdd, QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new MyAppBar(title, {}, {ActionItem{QStringLiteral("新增"), std::move(onAdd)}}, std::nullopt, this);
    outer->addWidget(m_appBar);
}

// Puts three items in m_box in a fixed order: the scrolled panel, a gap, then the content.
// relayout finds the gap by its index 1, so nothing may be inserted before it.
void MasterListFrame::setBody(MasterListPanel *panel, QWidget *content, Layout rules,
                              const std::function<CappedWidthBody *(QWidget *)> &wrap) {
    m_panel = panel;
    m_content = content;
    m_layout = rules;
    m_inner = new QWidget;
    m_box = new QBoxLayout(QBoxLayout::TopToBottom, m_inner);
    m_box->setSpacing(0);
    m_sideScroll = new QScrollArea;
    m_sideScroll->setObjectName(QStringLiteral("sidePanelScroll"));
    m_sideScroll->setFrameShape(QFrame::NoFrame);
    m_sideScroll->setWidgetResizable(true);
    m_sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the focus order; controls inside the panel can still
    // take focus.
    m_sideScroll->setFocusPolicy(Qt::NoFocus);
    TextScaleScope::makeTransparent(m_sideScroll);
    useThinScrollBar(m_sideScroll);
    // The panel's card shadow needs a little room inside the scroll area.
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 8);
    hl->addWidget(panel);
    // Takes up the spare height, so the panel stays at the top with its own height when the side
    // column is taller.
    hl->addStretch(1);
    m_sideScroll->setWidget(holder);
    m_box->addWidget(m_sideScroll);
    // Starts at zero size as a placeholder, which relayout makes 12 wide or `compactGap` high
    // depending on the direction.
    m_box->addSpacing(0);
    m_box->addWidget(content, 1);
    m_body = wrap(m_inner);
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(m_body, 1);
    // A resize that came before setBody was ignored because m_box was null, so the layout is
    // worked out here as well.
    relayout();
}

// `remove` receives a closer for the shown dialog instead of the dialog, and decides when to call
// it. Returns null when no dialog was shown.
OverlayLayer *MasterListFrame::confirmDelete(QWidget *context, const QString &message,
                                            std::function<void(std::function<void()>)> remove) {
    BaseDialog *dialog = KitDialogs::showConfirmUntilWritten(
        context, {.message = message}, [remove](BaseDialog *shown) { remove(NavigatorUtils::closer(shown)); });
    return dialog ? OverlayLayer::containing(dialog) : nullptr;
}

// Zero in the stacked form, where the panel takes no width from the content.
int MasterListFrame::sideWidth() const { return m_tablet ? m_sideScroll->width() : 0; }

QMargins MasterListFrame::bodyPadding() const { return m_padding; }

void MasterListFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Settles the form first, then the scale, then the compact panel's height, since each step feeds
// the next. Does nothing before setBody.
void MasterListFrame::relayout() {
    if (!m_box) return;
    const int w = width();
    const bool tablet = SettingsAdaptiveLayout::useTabletListLayout(this, w);
    QMargins pad = SettingsAdaptiveLayout::pagePadding(w);
    if (!tablet && m_layout.compactThinPadding) {
        pad.setTop(8);
        pad.setBottom(8);
    }
    const double scale = SettingsAdaptiveLayout::pageTextScale(w);
    // The first pass counts as a switch, so direction, gap and the panel's form are set even if
    // `tablet` equals the initial m_tablet.
    const bool switched = tablet != m_tablet || !m_laidOut;
    m_tablet = tablet;
    m_padding = pad;
    m_box->setContentsMargins(pad);
    if (switched) {
        m_box->setDirection(tablet ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        if (auto *gap = m_box->itemAt(1)->spacerItem())
            gap->changeSize(tablet ? 12 : 0, tablet ? 0 : m_layout.compactGap, QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The stacked form gives the panel its full height below, so only the side column may need
        // to scroll.
        m_sideScroll->setVerticalScrollBarPolicy(tablet ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        m_panel->setWide(tablet);
    }
    // Each form pins one dimension of the scroll area and must release the one pinned by the
    // other. Without that, a panel fixed at 108 high when stacked would keep this height as a side
    // column.
    if (tablet) {
        m_sideScroll->setFixedWidth(sideWidthFor(w));
        m_sideScroll->setMinimumHeight(0);
        m_sideScroll->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_sideScroll->setMinimumWidth(0);
        m_sideScroll->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const bool rescaled = scale != m_scale;
    // Also compares the scale actually in force on the body, so it is set again if it differs
    // there while m_scale has not changed.
    if (rescaled || TextScaleScope::of(m_body) != scale || !m_laidOut) {
        m_scale = scale;
        TextScaleScope::setScale(m_body, scale);
        // The panel measures its texts at the scale: its height for a width changes with it.
        m_panel->updateGeometry();
    }
    if (!tablet) {
        // The compact panel is as high as its content at the body's inner width.
        const int inner = std::min(w, m_body->maxWidth().value_or(w)) - pad.left() - pad.right();
        // The -1 marks a panel whose height does not depend on its width; its size hint is used
        // instead. The 8 added below matches the holder's bottom margin, so a panel 100 high gets
        // 108.
        const int h = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(std::max(0, inner)) : -1;
        m_sideScroll->setFixedHeight((h >= 0 ? h : m_panel->sizeHint().height()) + 8);
    }
    m_laidOut = true;
    // Plain resizes within one form and scale do not reach this hook.
    if (switched || rescaled) layoutChanged();
}

// `first` gets the focus at the first show, and `list` takes over when Down or Enter is pressed in
// `search`. Null arguments are allowed and switch off their part.
void MasterListFrame::setKeyboardStart(QWidget *first, QLineEdit *search, QAbstractItemView *list) {
    m_first = first;
    m_searchEdit = search;
    m_keyList = list;
    if (search) search->installEventFilter(this);
}

void MasterListFrame::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only the first show sets the focus; later ones leave it where it is.
    if (std::exchange(m_shownOnce, true)) return;
    QPointer<MasterListFrame> self(this);
    // Waits for the next turn of the event loop, so focus set while the page is being shown is
    // seen by the check below and kept if it lies inside this frame.
    QTimer::singleShot(0, this, [self] {
        // A list the empty or error view stands in for is no place for the keyboard: the layer
        // stack's first control keeps it.
        if (!self || !self->isVisible() || !self->m_first || !self->m_first->isVisible()) return;
        QWidget *f = QApplication::focusWidget();
        if (!f || !self->isAncestorOf(f)) self->m_first->setFocus(Qt::OtherFocusReason);
    });
}

// Moves from the search field into the list on Down, Return or Enter. With an empty list the key
// goes on to the field as usual.
bool MasterListFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_searchEdit && m_keyList && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            QAbstractItemModel *model = m_keyList->model();
            if (model && model->rowCount() > 0) {
                m_keyList->setFocus(Qt::TabFocusReason);
                // A row that is already current stays current; otherwise the first row is chosen,
                // so the arrow keys have a place to start from.
                if (!m_keyList->currentIndex().isValid()) m_keyList->setCurrentIndex(model->index(0, 0));
                // Consumes the key, so the search field does not act on it as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MasterListFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

// ---- ListCard

namespace {
// Room kept free around the card for its shadow. The margins and the painted rect both use these
// values: with a padding of 10 the margins are 12, 10, 12 and 14, which leaves the child 10 from
// each edge of the card.
constexpr int kCardShadowSide = 2;
constexpr int kCardShadowBelow = 4;
}  // namespace

ListCard::ListCard(QWidget *child, int padding, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("listCard"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(padding + kCardShadowSide, padding, padding + kCardShadowSide, padding + kCardShadowBelow);
    lay->addWidget(child);
}

void ListCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    EntitySurfaceCard::paintCard(&p, QRectF(rect()).adjusted(kCardShadowSide, 0, -kCardShadowSide, -kCardShadowBelow),
                                 entityPalette(this).surface, this);
}

// ---- OverviewPanel

namespace {

constexpr qreal kCardPadWide = 14;
constexpr qreal kCardPadCompact = 8;

// Lines of `text` wrapped at `width` by the kit's rule, at most `maxLines` (the last one elided).
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    // Wrapping gets a width of at least 1, because a narrow tile can leave zero or less for its
    // label.
    QStringList lines = kitWrapLines(text, font, std::max<qreal>(1, width), maxLines);
    if (!lines.isEmpty()) lines.last() = QFontMetricsF(font).elidedText(lines.last(), Qt::ElideRight, width);
    return lines;
}

}  // namespace

OverviewPanel::OverviewPanel(const QString &wideTitle, QList<OverviewMetric> metrics, QWidget *parent)
    : MasterListPanel(parent), m_title(wideTitle), m_metrics(std::move(metrics)) {
    setObjectName(QStringLiteral("overviewPanel"));
    // The fixed vertical policy holds the panel at its hinted height, so a layout does not stretch
    // the tiles.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Pairs values with metrics by position: extra values are ignored, and metrics without a value
// keep the old one. A repaint is enough, since the height depends on the labels and never on the
// figures.
void OverviewPanel::setValues(const QList<int> &values) {
    bool changed = false;
    for (int i = 0; i < values.size() && i < m_metrics.size(); ++i) {
        if (m_metrics[i].value != values[i]) {
            m_metrics[i].value = values[i];
            changed = true;
        }
    }
    if (changed) update();
}

QList<int> OverviewPanel::values() const {
    QList<int> out;
    for (const OverviewMetric &m : m_metrics) out << m.value;
    return out;
}

void OverviewPanel::setWide(bool wide) {
    if (wide == m_wide) return;
    m_wide = wide;
    // The wide form adds a title and stacks label over figure, so the height changes along with
    // the look.
    updateGeometry();
    update();
}

QSize OverviewPanel::sizeHint() const {
    const int w = m_wide ? 300 : 360;
    return QSize(w, heightForWidth(w));
}

qreal OverviewPanel::metricHeight(qreal width) const {
    const double s = TextScaleScope::of(this);
    const qreal pad = m_wide ? 12 : 8;
    qreal h = 0;
    for (const OverviewMetric &m : m_metrics) {
        if (m_wide) {
            const QFont lf = KitMetrics::font(12 * s);
            const int lines = int(wrapLines(m.label, lf, width - 2 * pad, 4).size());
            h = std::max(h, 2 * pad + lines * std::ceil(QFontMetricsF(lf).height()) + 6 + std::ceil(18 * s * 1.3));
        } else {
            // At scale 1 this is 16 + 20 = 36. The label is not measured, but the two lines
            // allowed when painting take 15 each and fit.
            h = std::max(h, 2 * pad + std::ceil(15 * s * 1.3));
        }
    }
    return h;
}

// At scale 1 a compact panel 360 wide has tiles of (360 - 16 - 6) / 2 = 169 and a height of 16 +
// 36 = 52. The wide form adds 21 for the title and 12 below it, the same amounts paintEvent takes
// off.
int OverviewPanel::heightForWidth(int w) const {
    const double s = TextScaleScope::of(this);
    const qreal pad = m_wide ? kCardPadWide : kCardPadCompact;
    const qreal gap = m_wide ? 8 : 6;
    const qreal metricW = (w - 2 * pad - gap) / 2;
    qreal h = 2 * pad + metricHeight(metricW);
    if (m_wide) h += std::ceil(16 * s * 1.3) + 12;
    return int(std::ceil(h));
}

// Splits the area into two columns. A compact area 344 wide gives tiles of 169, the second
// starting 175 from the left.
QRectF OverviewPanel::metricRect(int i, const QRectF &area) const {
    const qreal gap = m_wide ? 8 : 6;
    const qreal w = (area.width() - gap) / 2;
    return QRectF(area.left() + i * (w + gap), area.top(), w, area.height());
}

void OverviewPanel::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    EntitySurfaceCard::paintCard(&p, QRectF(rect()), pal.surface, this);

    const qreal pad = m_wide ? kCardPadWide : kCardPadCompact;
    QRectF area = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
    if (m_wide) {
        const QFont tf = KitMetrics::font(16 * s, 700);
        const qreal th = std::ceil(16 * s * 1.3);
        p.setFont(tf);
        p.setPen(pal.strongText);
        p.drawText(QRectF(area.left(), area.top(), area.width(), th), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        // What remains below the title is the height metricHeight worked out for the tiles.
        area.setTop(area.top() + th + 12);
    }
    for (int i = 0; i < m_metrics.size(); ++i) {
        const OverviewMetric &m = m_metrics[i];
        const QRectF box = metricRect(i, area);
        QPainterPath mp;
        const qreal radius = m_wide ? 14 : 10;
        mp.addRoundedRect(box, radius, radius);
        const QColor fill = withAlpha(m.accent, 0.1);
        p.fillPath(mp, fill);
        // The figure in its accent, as that reads on the accent's own tint.
        const QColor ink = KitInk::markInk(m.accent, fill, pal.surface);
        const QString value = QString::number(m.value);
        if (m_wide) {
            const qreal mpad = 12;
            const QFont lf = KitMetrics::font(12 * s);
            const qreal lh = std::ceil(QFontMetricsF(lf).height());
            // Font, inner width and line limit must equal those in metricHeight, or the label
            // could wrap to more lines than the tile has room for.
            const QStringList lines = wrapLines(m.label, lf, box.width() - 2 * mpad, 4);
            p.setFont(lf);
            p.setPen(pal.mutedText);
            qreal y = box.top() + mpad;
            for (const QString &l : lines) {
                p.drawText(QRectF(box.left() + mpad, y, box.width() - 2 * mpad, lh), Qt::AlignLeft | Qt::AlignVCenter, l);
                y += lh;
            }
            y += 6;
            const QFont vf = KitMetrics::font(18 * s, 700);
            p.setFont(vf);
            p.setPen(ink);
            const qreal vw = box.width() - 2 * mpad;
            // The wide form keeps the figure's size and elides it when too long, unlike the
            // compact form, which shrinks it.
            p.drawText(QRectF(box.left() + mpad, y, vw, std::ceil(18 * s * 1.3)), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(vf).elidedText(value, Qt::ElideRight, vw));
        } else {
            const qreal mpad = 10;
            const QRectF inner = box.adjusted(mpad, 0, -mpad, 0);
            // The number shrinks until it fits half of the tile; the label takes the rest.
            qreal px = 15 * s;
            QFont vf = KitMetrics::font(px, 700);
            const qreal maxValueW = inner.width() / 2;
            // Goes down in steps of half a pixel and stops at about 8 even if the figure is still
            // too wide. At scale 1 that is at most 14 steps from 15.
            while (px > 8 && QFontMetricsF(vf).horizontalAdvance(value) > maxValueW) {
                px -= 0.5;
                vf = KitMetrics::font(px, 700);
            }
            const qreal vw = QFontMetricsF(vf).horizontalAdvance(value);
            p.setFont(vf);
            p.setPen(ink);
            p.drawText(QRectF(inner.left(), inner.top(), vw + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, value);
            const QFont lf = KitMetrics::font(12 * s);
            const qreal lx = inner.left() + vw + 4;
            // A long figure can use up the tile, so the label's width is held at zero or more.
            const qreal lw = std::max<qreal>(0, inner.right() - lx);
            const QStringList lines = wrapLines(m.label, lf, lw, 2);
            const qreal lh = std::ceil(12 * s * 1.1) + 1;
            p.setFont(lf);
            p.setPen(pal.mutedText);
            // Centres the label's lines as a block: two lines of 15 start 15 above the middle of
            // the tile.
            qreal y = box.center().y() - lines.size() * lh / 2;
            for (const QString &l : lines) {
                p.drawText(QRectF(lx, y, lw, lh), Qt::AlignLeft | Qt::AlignVCenter, l);
                y += lh;
            }
        }
    }
}
