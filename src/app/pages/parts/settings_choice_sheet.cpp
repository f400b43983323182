/*
 * Builds a bottom sheet of radio-style options and reports the index of the one that is tapped.
 * The sheet's constructor makes a tile per choice and gives it a callback carrying its index. The
 * marked index is fixed at construction, so picking an option neither moves the mark nor closes
 * the sheet here; both are left to the caller's callback. showOn sets the text scale and the
 * insets, hands the sheet to the overlay host and then moves the focus to the marked tile. Tiles
 * measure and paint themselves from the pixel size of their own font.
 */
#include "pages/parts/settings_choice_sheet.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kAccent = QColor::fromRgba(EntityControlStyles::kPrimary);

// The pill the sheet is grabbed by (drawn only: the sheet is closed by Esc or a tap outside).
class GrabHandle : public QWidget {
public:
    GrabHandle() { setFixedSize(42, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = entityPalette(this).outline;
        c.setAlphaF(0.9);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

// The width is that of the window, not of the sheet, whose own width is capped in showOn.
int sideInset(int windowWidth) { return windowWidth >= KitMetrics::kWideWidth ? 24 : 12; }

}  // namespace

// ---- tile -----------------------------------------------------------------------------------

SettingsChoiceTile::SettingsChoiceTile(const QString &label, const QString &detail, bool marked,
                                       std::function<void()> onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_label(label), m_detail(detail), m_marked(marked) {
    setObjectName(QStringLiteral("choiceTile"));
    setAccessibleName(label);
    // This base is the divisor in scale(); if only one of the two changed, the text sizes and the
    // tile height would be off.
    TextScaleScope::setBasePixelSize(this, 14);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A font set in points reports a pixel size of -1 and counts as scale 1. Otherwise 21 px, for
// example, gives 21 / 14 = 1.5.
double SettingsChoiceTile::scale() const { return font().pixelSize() > 0 ? font().pixelSize() / 14.0 : 1.0; }

// Uses the same text sizes and 2 px gap as paintEvent, so change them together. Lines of 17 and 15
// px give 17 + 2 + 15 + 16 = 50, which leaves 8 px above and below the text. With the Fixed
// vertical policy this is the tile's exact height.
QSize SettingsChoiceTile::sizeHint() const {
    QFont f;
    f.setPixelSize(KitMetrics::textPx(14 * scale()));
    qreal h = QFontMetricsF(f).height();
    if (!m_detail.isEmpty()) {
        QFont d;
        d.setPixelSize(KitMetrics::textPx(12 * scale()));
        h += 2 + QFontMetricsF(d).height();
    }
    return {200, int(std::ceil(h)) + 16};
}

void SettingsChoiceTile::changeEvent(QEvent *e) {
    TapArea::changeEvent(e);
    // The height hint depends on the font, and the layout keeps the old height until it is told to
    // ask again.
    if (e->type() == QEvent::FontChange)
        updateGeometry();
}

void SettingsChoiceTile::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        // Arrows walk the options of this sheet only.
        auto *sheet = parentWidget();
        // The parent is the sheet's body widget, which holds the tiles in the order they were
        // added, so list order is screen order.
        const QList<SettingsChoiceTile *> all = sheet ? sheet->findChildren<SettingsChoiceTile *>() : QList<SettingsChoiceTile *>{};
        const qsizetype i = all.indexOf(this);
        // Clamped, not wrapped: with four tiles, Down on index 3 gives min(4, 3) = 3 and Up on
        // index 0 gives max(-1, 0) = 0, so the focus stays put.
        const qsizetype next = e->key() == Qt::Key_Down ? std::min(i + 1, all.size() - 1) : std::max<qsizetype>(i - 1, 0);
        // Without a parent the list is empty and i is -1; Up would then give next = 0, so i is
        // tested before the list is indexed.
        if (i >= 0 && next != i)
            all[next]->setFocus(Qt::TabFocusReason);
        // The arrow counts as handled at either end too, so it does not go on to the parent.
        return;
    }
    TapArea::keyPressEvent(e);
}

void SettingsChoiceTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    // Half a pixel in on each side keeps the 1 px border, which is centred on its path, inside the
    // tile.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The mark wins over the press, so a marked tile keeps its tint while it is held down.
    const QColor fill = m_marked ? entityTintedBackground(this, kAccent, 0.18, 0.08) : isDown() ? pal.softBackground : QColor(Qt::transparent);
    if (m_marked || isDown()) {
        p.setPen(m_marked ? QPen(entityTintedBackground(this, kAccent, 0.5, 0.35), 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 14, 14);
    }
    // Radio mark at the left, in the accent as it shows on the tile.
    const QColor mark = KitInk::iconInk(kAccent, fill, pal.surface);
    const qreal r = 9;
    const QPointF c(10 + r, height() / 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_marked ? mark : pal.mutedText, 1.8));
    p.drawEllipse(c, r - 1, r - 1);
    if (m_marked) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawEllipse(c, r - 5, r - 5);
    }
    // The text starts at 10 + 18 + 12 = 40 px, clear of the ring, and stops 10 px before the right
    // edge; the max keeps a very narrow tile from giving a negative width.
    const qreal left = 10 + 2 * r + 12;
    const qreal w = std::max<qreal>(0, width() - left - 10);
    QFont f;
    f.setPixelSize(KitMetrics::textPx(14 * scale()));
    f.setWeight(QFont::DemiBold);
    const QFontMetricsF fm(f);
    qreal textH = fm.height();
    QFont d;
    d.setPixelSize(KitMetrics::textPx(12 * scale()));
    const QFontMetricsF dm(d);
    if (!m_detail.isEmpty())
        textH += 2 + dm.height();
    // Both lines are centred as one block: a height of 50 with 34 px of text starts at y = 8.
    qreal y = (height() - textH) / 2.0;
    p.setFont(f);
    p.setPen(pal.strongText);
    p.drawText(QRectF(left, y, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_label, Qt::ElideRight, w));
    if (!m_detail.isEmpty()) {
        y += fm.height() + 2;
        p.setFont(d);
        p.setPen(pal.mutedText);
        p.drawText(QRectF(left, y, w, dm.height()), Qt::AlignLeft | Qt::AlignVCenter, m_detail);
    }
}

// ---- sheet ----------------------------------------------------------------------------------

SettingsChoiceSheet::SettingsChoiceSheet(const QString &title, const QString &subtitle, const QList<Choice> &choices,
                                         int marked, std::function<void(int)> onChoose, QWidget *parent)
    : QWidget(parent), m_marked(marked) {
    setObjectName(QStringLiteral("settingsChoiceSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 12);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new GrabHandle, 0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto *titleText = new KitText(title, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    TextScaleScope::setBasePixelSize(titleText, 16);
    col->addWidget(titleText);
    col->addSpacing(4);
    auto *subtitleText = new KitText(subtitle, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    TextScaleScope::setBasePixelSize(subtitleText, 12);
    subtitleText->setMaxLines(2);
    col->addWidget(subtitleText);
    col->addSpacing(10);
    for (int i = 0; i < choices.size(); ++i) {
        // The lambda holds its own copies of onChoose and i, as both are gone from the
        // constructor's scope when a tap comes.
        auto *tile = new SettingsChoiceTile(choices[i].label, choices[i].detail, i == marked, [onChoose, i] {
            if (onChoose)
                onChoose(i);
        });
        m_tiles << tile;
        col->addWidget(tile);
        col->addSpacing(4);
    }
    outer->addWidget(new EntitySurfaceCard(body, QMargins(14, 14, 14, 14)));
    // An index out of range, such as -1 for no choice made, falls back to the first tile. Without
    // any choices there is no proxy, and showOn then leaves the focus alone.
    if (marked >= 0 && marked < m_tiles.size())
        setFocusProxy(m_tiles[marked]);
    else if (!m_tiles.isEmpty())
        setFocusProxy(m_tiles.first());
}

void SettingsChoiceSheet::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The window can cross the wide threshold while the sheet is open, so the inset is worked out
    // again. Setting unchanged margins does nothing in Qt, so this does not set off another layout
    // round.
    const int inset = sideInset(KitMetrics::windowSize(this).width());
    layout()->setContentsMargins(inset, 0, inset, inset);
}

OverlayLayer *SettingsChoiceSheet::showOn(QWidget *context) {
    const int windowWidth = KitMetrics::windowSize(context).width();
    // Scale and margins are set before the host gets the sheet, so that it is measured with its
    // final text size. The width comes from the context because the sheet may not be in a window
    // yet.
    TextScaleScope::setScale(this, SettingsAdaptiveLayout::pageTextScale(windowWidth));
    const int inset = sideInset(windowWidth);
    layout()->setContentsMargins(inset, 0, inset, inset);
    OverlayHost::SheetOptions options;
    // The insets lie inside the sheet, so a 520 px card needs 520 + 48 = 568 px here.
    options.maxWidth = [](int width) { return width >= KitMetrics::kWideWidth ? 520 + 2 * 24 : width; };
    OverlayLayer *layer = OverlayHost::of(context)->showBottomSheet(this, options);
    if (QWidget *proxy = focusProxy())
        proxy->setFocus(Qt::TabFocusReason);
    return layer;
}

void SettingsChoiceSheet::close() {
    // A sheet that is not in a layer is left as it is.
    if (OverlayLayer *layer = OverlayLayer::containing(this))
        layer->close();
}
