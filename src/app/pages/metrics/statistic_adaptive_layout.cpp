/*
 * Supplies padding, text scale, a scrolling body, cards, a tappable row and two containers that
 * rearrange their children by window form. StatisticFilterCard and StatisticAdaptiveListScaffold
 * work alike: a WindowSizeFollower holds relayout as its callback, and relayout picks a form,
 * leaves one that is already built in place, and otherwise drops the old layouts and places the
 * same child widgets anew. StatisticScrollBody keeps its content's height in step with its width,
 * and StatisticSurfaceCard keeps its shadow in step with the theme; both put some of that work off
 * with a zero timer.
 */
#include "pages/metrics/statistic_adaptive_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "widgets/entity_palette.h"
#include "widgets/text_scale_scope.h"
#include "pages/metrics/page_metrics.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "util/font_scale_utils.h"
#include "widgets/capped_width_body.h"
#include "widgets/kept_shadow_effect.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_scroll_view.h"

namespace {

// Stands in when the caller has no widget. With no visible window the size is invalid, which
// pagePadding catches with isEmpty.
QSize firstWindowSize() {
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows)
        if (w->isVisible()) return w->size();
    return {};
}

KitText *paletteText(const QString &text, qreal px, int weight, bool muted, QWidget *parent) {
    auto *t = new KitText(text, px, weight,
                          [muted](const QWidget *w) { return muted ? entityPalette(w).mutedText : entityPalette(w).strongText; },
                          parent);
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

// A widget holds one layout at a time and Qt refuses a second, so the old one has to go before a
// new one is built. On the first pass there may be none, and deleting null does nothing.
void clearLayout(QWidget *w) {
    // Deleting a layout keeps its widgets; they are placed again by the caller.
    delete w->layout();
}

}  // namespace

bool StatisticAdaptiveLayout::isLandscapePhone(const QSize &window) {
    return KitMetrics::isLandscapePhone(window);
}

bool StatisticAdaptiveLayout::isLandscapePhone(const QWidget *context) {
    return isLandscapePhone(KitMetrics::windowSize(context));
}

// The window's form overrides the width: an 800 by 360 window gets 6 and 2, where height is
// scarce, while a page 400 wide in a portrait window gets 12 all round.
QMargins StatisticAdaptiveLayout::pagePadding(double width, const QWidget *context) {
    const QSize window = context ? KitMetrics::windowSize(context) : firstWindowSize();
    if (!window.isEmpty() && isLandscapePhone(window)) return {6, 2, 6, 2};
    return PageMetrics::padding(PageFamily::settings, width);
}

double StatisticAdaptiveLayout::compactHeaderScale() { return FontScaleUtils::currentScale(); }

double StatisticAdaptiveLayout::compactHeaderHeight(double base) { return base * compactHeaderScale(); }

double StatisticAdaptiveLayout::bodyTextScale(double pageScale, double ambientScale, double optionScale) {
    return std::clamp(std::max({pageScale, ambientScale, optionScale}), 0.8, 1.4);
}

// ---- StatisticAdaptiveBody

StatisticAdaptiveBody::StatisticAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent)
    : CappedWidthBody(child, maxWidth,
                      [](const QWidget *body, int w) {
                          // The surrounding scale is read at the parent because the body is a
                          // scale scope itself. Read at the body, its own last result would come
                          // back in, and as the largest value wins, the scale could not fall
                          // again.
                          const QWidget *outer = body->parentWidget();
                          const double ambient = outer ? TextScaleScope::of(outer) : 1.0;
                          return StatisticAdaptiveLayout::bodyTextScale(SettingsAdaptiveLayout::pageTextScale(w), ambient,
                                                                        StatisticAdaptiveLayout::compactHeaderScale());
                      },
                      parent) {}

// ---- StatisticScrollBody

StatisticScrollBody::StatisticScrollBody(QWidget *column, int maxWidth, QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
    TextScaleScope::makeTransparent(this);
    useThinScrollBar(this);
    // The outer widget carries the page padding, and the body inside it caps and centres the
    // column; the padding can thus change without touching the column.
    m_padded = new QWidget;
    auto *pad = new QVBoxLayout(m_padded);
    pad->setContentsMargins(0, 0, 0, 0);
    pad->addWidget(new StatisticAdaptiveBody(column, maxWidth, m_padded));
    setWidget(m_padded);
    m_padded->installEventFilter(this);
}

void StatisticScrollBody::resizeEvent(QResizeEvent *e) {
    // The margins are set before fitHeight runs, because the height it measures includes them and
    // they narrow the room left for the column.
    m_padded->layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(width(), this));
    QScrollArea::resizeEvent(e);
    fitHeight();
}

// A LayoutRequest means that something inside wants another size. The fit waits for the event loop
// so that the layout handles the request first, and with `this` as context the call is dropped if
// the page is destroyed meanwhile.
bool StatisticScrollBody::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_padded && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { fitHeight(); });
    return QScrollArea::eventFilter(watched, event);
}

// The content's height follows from its width, so it is fixed by hand after each change. The
// viewport's height is the floor: in a viewport 500 high, content needing 300 gets 500, and
// content needing 900 gets 900 and scrolls. The comparison avoids another round of layout when the
// height already stands.
void StatisticScrollBody::fitHeight() {
    const int h = std::max(m_padded->layout()->totalHeightForWidth(viewport()->width()), viewport()->height());
    if (h > 0 && (m_padded->minimumHeight() != h || m_padded->maximumHeight() != h))
        m_padded->setFixedHeight(h);
}

// ---- StatisticPageSafeArea

StatisticPageSafeArea::StatisticPageSafeArea(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(child);
}

// ---- StatisticSurfaceCard

StatisticSurfaceCard::StatisticSurfaceCard(QWidget *child, QMargins insets, QWidget *parent)
    : QWidget(parent), m_child(child), m_shadow(new KeptShadowEffect(this)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(insets);
    lay->setSpacing(0);
    if (child) lay->addWidget(child);
    syncShadow();
    setGraphicsEffect(m_shadow);
}

void StatisticSurfaceCard::setInsets(QMargins insets) { layout()->setContentsMargins(insets); }

// m_shadowDark remembers the theme the shadow was last set for, 0 for light and 1 for dark, so a
// call without a theme change leaves the effect alone.
void StatisticSurfaceCard::syncShadow() {
    const int dark = entityIsDark(this) ? 1 : 0;
    if (dark == m_shadowDark) return;
    m_shadowDark = dark;
    m_shadow->setColor(KitMetrics::withAlpha(entityPalette(this).shadow, dark ? 0.2 : 0.05));
    m_shadow->setOffset(0, 4);
    m_shadow->setBlurRadius(dark ? 18 : 14);
}

void StatisticSurfaceCard::paintEvent(QPaintEvent *) {
    // A theme change is noticed at the next paint. The shadow is changed after it, since the
    // effect is in use while its widget is being painted.
    if ((entityIsDark(this) ? 1 : 0) != m_shadowDark) QTimer::singleShot(0, this, [this] { syncShadow(); });
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    // The half pixel inset keeps the 1 wide outline inside the widget and on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

// ---- StatisticSectionCard

namespace {
// A free function, because the finished column is an argument to the base constructor of
// StatisticSectionCard. The gap goes only between children: three of them with a gap of 8 get two
// gaps. The column takes over the children through its layout.
QWidget *sectionColumn(const QString &title, const QString &subtitle, const QList<QWidget *> &children, int gap) {
    auto *col = new QWidget;
    auto *lay = new QVBoxLayout(col);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(paletteText(title, 16, 700, false, col));
    lay->addSpacing(4);
    // A narrow side panel breaks the line rather than cutting it.
    KitText *line = paletteText(subtitle, 12, 400, true, col);
    line->setObjectName(QStringLiteral("sectionSubtitle"));
    line->setMaxLines(3);
    lay->addWidget(line);
    lay->addSpacing(8);
    for (int i = 0; i < children.size(); ++i) {
        if (i > 0 && gap > 0) lay->addSpacing(gap);
        lay->addWidget(children[i]);
    }
    return col;
}
}  // namespace

StatisticSectionCard::StatisticSectionCard(const QString &title, const QString &subtitle,
                                           const QList<QWidget *> &children, QWidget *parent, int childGap)
    : StatisticSurfaceCard(sectionColumn(title, subtitle, children, childGap), QMargins(14, 14, 14, 8), parent) {}

// ---- StatisticActionTile

StatisticActionTile::StatisticActionTile(IconPainter icon, QColor iconColor, QColor iconBackground, const QString &title,
                                         const QString &subtitle, std::function<void()> onTap, bool showDivider,
                                         QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_iconColor(iconColor), m_iconBackground(iconBackground),
      m_title(title), m_subtitle(subtitle), m_onTap(std::move(onTap)), m_divider(showDivider) {
    // Takes focus by Tab and by click; focusInEvent tells the two apart.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatisticActionTile::sizeHint() const {
    const double s = TextScaleScope::of(this);
    const int text = int(14 * s * 1.3 + 2 + 12 * s * 1.3);
    return {240, 10 + std::max(40, text) + 10 + (m_divider ? 1 : 0)};
}

void StatisticActionTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    // The divider's pixel stays out of the row, so the highlight, the focus ring and the text are
    // centred in the space above it.
    const QRectF row(0, 0, width(), height() - (m_divider ? 1 : 0));
    if (m_hover || m_pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(pal.softBackground, m_pressed ? 1.0 : 0.7));
        p.drawRoundedRect(row, 14, 14);
    }
    // m_keyboardFocus only records how the focus came and is not reset when it leaves, so hasFocus
    // is needed as well.
    if (m_keyboardFocus && hasFocus()) {
        p.setPen(QPen(QColor(0xFF2E7D57), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(row.adjusted(1, 1, -1, -1), 14, 14);
    }
    const QRectF badge(0, (row.height() - 40) / 2, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(m_iconBackground);
    p.drawRoundedRect(badge, 12, 12);
    // The tile lies on a card: its icon shows on its badge there.
    if (m_icon)
        m_icon(&p, QRectF(badge.center().x() - 10, badge.center().y() - 10, 20, 20),
               KitInk::iconInk(m_iconColor, m_iconBackground, pal.surface));
    const double textLeft = 40 + 12;
    // Keeps 14 for the chevron and 8 before it: in a tile 300 wide the text runs from 52 to 278.
    const double textRight = width() - 14 - 8;
    const QFont tf = KitMetrics::font(14 * s, 700);
    const QFont sf = KitMetrics::font(12 * s, 400);
    const QFontMetricsF tm(tf), sm(sf);
    const double block = tm.height() + 2 + sm.height();
    double y = (row.height() - block) / 2;
    p.setFont(tf);
    p.setPen(pal.strongText);
    p.drawText(QRectF(textLeft, y, textRight - textLeft, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, textRight - textLeft));
    y += tm.height() + 2;
    p.setFont(sf);
    p.setPen(pal.mutedText);
    p.drawText(QRectF(textLeft, y, textRight - textLeft, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(m_subtitle, Qt::ElideRight, textRight - textLeft));
    // The chevron.
    p.setPen(QPen(KitMetrics::withAlpha(pal.mutedText, 0.75), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(width() - 7, row.height() / 2);
    p.drawPolyline(QPolygonF({c + QPointF(-3, -5), c + QPointF(2, 0), c + QPointF(-3, 5)}));
    if (m_divider) p.fillRect(QRectF(0, height() - 1, width(), 1), pal.outline);
}

void StatisticActionTile::mousePressEvent(QMouseEvent *) {
    // A tile that already has the focus gets no focusInEvent from a click, so the ring is switched
    // off here.
    m_keyboardFocus = false;
    m_pressed = true;
    update();
}

// A tap needs the press and the release on the tile; dragging off before letting go cancels it.
// The callback comes last, after the state is reset, so nothing here uses the tile once it has
// run. An empty callback is skipped, as calling it would throw.
void StatisticActionTile::mouseReleaseEvent(QMouseEvent *e) {
    const bool was = m_pressed;
    m_pressed = false;
    update();
    if (was && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

// Return, Enter and Space do what a tap does. Other keys, and these too when there is no callback,
// go to the base class so that a parent can have them.
void StatisticActionTile::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void StatisticActionTile::focusInEvent(QFocusEvent *e) {
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
}

void StatisticActionTile::focusOutEvent(QFocusEvent *) { update(); }
void StatisticActionTile::enterEvent(QEnterEvent *) {
    m_hover = true;
    update();
}
void StatisticActionTile::leaveEvent(QEvent *) {
    m_hover = false;
    update();
}

// ---- StatisticFilterCard

StatisticFilterCard::StatisticFilterCard(QWidget *primary, QWidget *secondary, QWidget *extra, QWidget *parent)
    : QWidget(parent), m_primary(primary), m_secondary(secondary), m_extra(extra) {
    m_rowHost = new QWidget(this);
    m_cardColumn = new QWidget;
    m_card = new StatisticSurfaceCard(m_cardColumn, QMargins(0, 4, 0, 10), this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_rowHost);
    lay->addWidget(m_card);
    m_follower = new WindowSizeFollower(this, [this] { relayout(); });
    // The first form is built directly; the follower is there for later changes of the window.
    relayout();
}

QWidget *StatisticFilterCard::cardWidget() const { return m_card; }

// The landscape phone is tested first, since its window can pass the wide test too: 800 by 360
// gives the row, 400 by 800 the compact card and 1200 by 800 the full card.
void StatisticFilterCard::relayout() {
    const QSize window = KitMetrics::windowSize(this);
    Form form = Form::card;
    if (StatisticAdaptiveLayout::isLandscapePhone(window)) form = Form::landscapePhoneRow;
    else if (!KitMetrics::isWide(window.width())) form = Form::compactCard;
    // m_built separates the first pass, when nothing has been laid out, from a later one that
    // finds the same form.
    if (m_built && form == m_form) return;
    m_built = true;
    m_form = form;
    clearLayout(m_rowHost);
    clearLayout(m_cardColumn);
    // Lifts the height limits that the row form sets, which would otherwise stay on the widgets in
    // a card. The primary and secondary widgets must exist; only the extra one may be null.
    for (QWidget *w : {m_primary, m_secondary}) {
        w->setMinimumHeight(0);
        w->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (form == Form::landscapePhoneRow) {
        const double opt = StatisticAdaptiveLayout::compactHeaderScale();
        auto *row = new QHBoxLayout(m_rowHost);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (QWidget *w : {m_primary, m_secondary}) {
            w->setParent(m_rowHost);
            // The range from 28 to 36 grows with the font option: at 1.2 it becomes 33 to 43,
            // fractions cut off.
            w->setMinimumHeight(int(28 * opt));
            w->setMaximumHeight(int(36 * opt));
            row->addWidget(w, 5);
            w->show();
        }
        // The row leaves out the extra widget but keeps it as a hidden child, so a card form can
        // bring it back.
        if (m_extra) {
            m_extra->setParent(m_rowHost);
            m_extra->hide();
        }
        m_rowHost->show();
        m_card->hide();
        return;
    }
    const bool compact = form == Form::compactCard;
    m_card->setInsets(compact ? QMargins(0, 2, 0, 8) : QMargins(0, 4, 0, 10));
    const int side = compact ? 8 : 12;
    auto *col = new QVBoxLayout(m_cardColumn);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_primary->setParent(m_cardColumn);
    col->addWidget(m_primary);
    col->addSpacing(compact ? 4 : 6);
    // The primary widget runs to the card's inner edge, while the others are set in by `side`.
    // Changing a widget's parent hides it, so each one has to be shown again after the move.
    auto inset = [&](QWidget *w) {
        w->setParent(m_cardColumn);
        auto *h = new QHBoxLayout;
        h->setContentsMargins(side, 0, side, 0);
        h->addWidget(w);
        col->addLayout(h);
        w->show();
    };
    inset(m_secondary);
    if (m_extra) {
        col->addSpacing(compact ? 6 : 8);
        inset(m_extra);
    }
    m_primary->show();
    m_rowHost->hide();
    m_card->show();
}

// ---- StatisticAdaptiveListScaffold

StatisticAdaptiveListScaffold::StatisticAdaptiveListScaffold(QWidget *summary, QWidget *filter, QWidget *content,
                                                             bool twoPane, bool wide, QWidget *parent)
    : QWidget(parent), m_summary(summary), m_filter(filter), m_content(content), m_twoPane(twoPane), m_wide(wide) {
    m_side = new QScrollArea(this);
    m_side->setWidgetResizable(true);
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->setFocusPolicy(Qt::NoFocus);
    TextScaleScope::makeTransparent(m_side);
    m_sideColumn = new QWidget;
    m_side->setWidget(m_sideColumn);
    m_follower = new WindowSizeFollower(this, [this] { relayout(); });
    relayout();
}

void StatisticAdaptiveListScaffold::setPanes(bool twoPane, bool wide) {
    if (twoPane == m_twoPane && wide == m_wide) return;
    m_twoPane = twoPane;
    m_wide = wide;
    // Forces a rebuild even if the form comes out the same. On a landscape phone the new flags do
    // not alter the form and count once the window leaves it.
    m_built = false;
    relayout();
}

bool StatisticAdaptiveListScaffold::summaryShown() const { return m_form == Form::twoPane; }
int StatisticAdaptiveListScaffold::sidePanelWidth() const { return m_form == Form::twoPane ? (m_wide ? 320 : 288) : 0; }

void StatisticAdaptiveListScaffold::relayout() {
    Form form = Form::stacked;
    // A landscape phone stacks the filter over the content even when two panes are asked for.
    if (StatisticAdaptiveLayout::isLandscapePhone(KitMetrics::windowSize(this))) form = Form::landscapePhone;
    else if (m_twoPane) form = Form::twoPane;
    if (m_built && form == m_form) {
        if (form == Form::twoPane) m_side->setFixedWidth(sidePanelWidth());
        return;
    }
    m_built = true;
    m_form = form;
    clearLayout(this);
    clearLayout(m_sideColumn);
    if (form == Form::twoPane) {
        auto *side = new QVBoxLayout(m_sideColumn);
        side->setContentsMargins(0, 0, 0, 0);
        side->setSpacing(0);
        // The summary and the filter move into the scrolling side column, so a low window scrolls
        // them apart from the content.
        m_summary->setParent(m_sideColumn);
        m_filter->setParent(m_sideColumn);
        side->addWidget(m_summary);
        side->addSpacing(12);
        side->addWidget(m_filter);
        side->addStretch(1);
        m_summary->show();
        m_filter->show();
        m_side->setFixedWidth(sidePanelWidth());
        m_side->show();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(m_side, 0);
        row->addWidget(m_content, 1);
        return;
    }
    m_side->hide();
    // The stacked forms have no place for the summary. Parked in the hidden side column, it keeps
    // an owner and returns with the two panes.
    m_summary->setParent(m_sideColumn);
    m_summary->hide();
    m_filter->setParent(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(m_filter);
    col->addSpacing(form == Form::landscapePhone ? 4 : 6);
    col->addWidget(m_content, 1);
    // Coming from the side column, the filter was hidden by the change of parent.
    m_filter->show();
    m_content->show();
}
