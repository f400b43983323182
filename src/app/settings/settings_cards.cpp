/*
 * Builds and paints the widgets that settings pages are put together from. The heading and the
 * cards arrange child widgets in layouts, while chips, info tiles, icon tiles and the divider
 * paint themselves and take their palette colours at paint time. The text scale travels through
 * widget fonts: a base pixel size is registered with TextScaleScope, and a font change makes chips
 * and info tiles announce a new size. A chip inside SettingsChipFlow reports this as a layout
 * request, on which the flow places its chips again.
 */
#include "settings/settings_cards.h"
#include "pages/parts/entity_surface_card.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kDangerRed = QColor::fromRgba(EntityControlStyles::kDestructive);
constexpr qreal kChipPx = 11;

// The size is also registered as the base from which the text scale is reckoned. The text has no
// parent yet, so the caller must add it to a layout.
KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

// A function rather than a colour: the palette is looked up for the widget at each call, not
// frozen at construction.
KitText::ColorFn strong() {
    return [](const QWidget *w) { return entityPalette(w).strongText; };
}
KitText::ColorFn muted() {
    return [](const QWidget *w) { return entityPalette(w).mutedText; };
}

// Replaces the alpha and does not multiply it: a colour already at 0.5 given 0.6 comes back at
// 0.6.
QColor alpha(QColor c, qreal a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

// ---- section title --------------------------------------------------------------------------

SettingsSectionTitle::SettingsSectionTitle(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsSectionTitle"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(2, 0, 2, 8);
    col->setSpacing(3);
    m_title = scaled(title, 15, 700, strong());
    col->addWidget(m_title);
    // Runs last because the setter appends to the layout made above; an empty subtitle creates no
    // widget.
    setSubtitle(subtitle);
}

void SettingsSectionTitle::setSubtitle(const QString &subtitle) {
    if (subtitle.isEmpty()) {
        // Deleting the widget also takes it out of the layout. The pointer must be cleared, so
        // that subtitleText() gives null and a later non-empty subtitle makes a new widget.
        delete m_subtitle;
        m_subtitle = nullptr;
        return;
    }
    if (!m_subtitle) {
        m_subtitle = scaled(subtitle, 12, 400, muted());
        m_subtitle->setMaxLines(3);
        // The cast holds because the constructor installs a QVBoxLayout; another layout type there
        // would break it.
        static_cast<QVBoxLayout *>(layout())->addWidget(m_subtitle);
        TextScaleScope::setBasePixelSize(m_subtitle, 12);
    }
    m_subtitle->setText(subtitle);
}

// ---- section card ---------------------------------------------------------------------------

SettingsSectionCard::SettingsSectionCard(const QList<QWidget *> &children, QWidget *parent)
    : EntitySurfaceCard(nullptr, QMargins(12, 4, 12, 4), std::nullopt, parent) {
    setObjectName(QStringLiteral("settingsSectionCard"));
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Adding a row to the layout makes it a child of body, so callers no longer own the widgets
    // they passed in.
    for (QWidget *child : children)
        m_column->addWidget(child);
    setChild(body);
}

// ---- value chip -----------------------------------------------------------------------------

SettingsValueChip::SettingsValueChip(const QString &text, const QColor &color, std::optional<QColor> background,
                                     QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_background(background) {
    setObjectName(QStringLiteral("settingsValueChip"));
    TextScaleScope::setBasePixelSize(this, kChipPx);
    // Fixed both ways, so a layout with spare room does not stretch the pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsValueChip::setText(const QString &text) {
    // Setting the same text again costs no relayout, so a page may call this on each render.
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

// Colours do not enter the size hint, so a repaint is enough. Leaving out the background drops an
// earlier one and returns the chip to its tint.
void SettingsValueChip::setColors(const QColor &color, std::optional<QColor> background) {
    m_color = color;
    m_background = background;
    update();
}

QColor SettingsValueChip::backgroundColor() const {
    // A given fill is a light one: in dark the chip takes its colour's tint like the others.
    if (m_background && !entityIsDark(this))
        return *m_background;
    return entityTintedBackground(this, m_color, 0.2, 0.12);
}

// Measuring and painting both use this font, so the label fits the size asked for. A font set in
// points has a pixel size of -1, and the base size steps in.
QFont SettingsValueChip::chipFont() const {
    QFont f;
    f.setPixelSize(KitMetrics::textPx(font().pixelSize() > 0 ? font().pixelSize() : kChipPx));
    f.setWeight(QFont::Bold);
    return f;
}

QSize SettingsValueChip::sizeHint() const {
    const QFontMetricsF fm(chipFont());
    // Adds 8 px at each side and 4 px above and below. Rounding up keeps a fractional width from
    // being elided: an advance of 40.3 gives 41 + 16 = 57, which leaves 41 for the text when
    // painting.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 16, int(std::ceil(fm.height())) + 8);
}

void SettingsValueChip::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        updateGeometry();
        // The scale often changes while the parent lays out (a width change), and a layout
        // invalidated during its own pass keeps the old size: say it again once the pass is over.
        QMetaObject::invokeMethod(this, [this] { updateGeometry(); }, Qt::QueuedConnection);
    }
}

void SettingsValueChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(chipFont());
    // A chip sits on a card, a tile or a field: its label reads over the theme's hardest surface.
    p.setPen(KitInk::markInk(m_color, backgroundColor(), KitTheme::hardestSurface()));
    // Takes off the same 16 px that sizeHint() adds, so the label is cut only when the chip gets
    // less than its hint.
    p.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignCenter,
               QFontMetricsF(chipFont()).elidedText(m_text, Qt::ElideRight, box.width() - 16));
}

// ---- chip flow ------------------------------------------------------------------------------

SettingsChipFlow::SettingsChipFlow(const QList<SettingsValueChip *> &chips, QWidget *parent)
    : QWidget(parent), m_chips(chips) {
    // The chips become children but enter no layout; place() alone sets their geometry here.
    for (auto *c : chips)
        c->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// 260 is only a nominal width; a layout that honours height-for-width asks again with the real
// one.
QSize SettingsChipFlow::sizeHint() const { return {260, heightForWidth(260)}; }

// The minimum height follows the present width, taken as at least 80, so wrapped lines keep their
// room.
QSize SettingsChipFlow::minimumSizeHint() const { return {80, heightForWidth(std::max(80, width()))}; }

void SettingsChipFlow::resizeEvent(QResizeEvent *) { place(width(), true); }

bool SettingsChipFlow::event(QEvent *e) {
    // A chip's text or scale changed: its size did too.
    if (e->type() == QEvent::LayoutRequest) {
        // The parent is told first, since the wrapped height may differ. The chips are also placed
        // at once, because no resize event comes when the flow keeps its size.
        updateGeometry();
        place(width(), true);
    }
    return QWidget::event(e);
}

// One pass serves measuring and placing, so both wrap alike; without apply it only returns the
// height. With w = 100 and three chips of 40 x 22, the first two stand at x = 0 and 48; the third
// would end at 136, so it goes to x = 0, y = 30, and the height is 52. With no shown chips it is
// 0.
int SettingsChipFlow::place(int w, bool apply) const {
    int x = 0, y = 0, line = 0;
    for (auto *c : m_chips) {
        // A hidden chip leaves neither a gap nor a line of its own.
        if (c->isHidden())
            continue;
        const QSize s = c->sizeHint();
        // The test for x > 0 keeps a chip wider than the flow from leaving an empty line above
        // itself.
        if (x > 0 && x + s.width() > w) {
            x = 0;
            y += line + 8;
            line = 0;
        }
        if (apply)
            c->setGeometry(x, y, s.width(), s.height());
        x += s.width() + 8;
        line = std::max(line, s.height());
    }
    return y + line;
}

// ---- info tile ------------------------------------------------------------------------------

void SettingsInfoTile::setValue(const QString &value) {
    if (m_o.value == value)
        return;
    m_o.value = value;
    updateGeometry();
    update();
}

SettingsInfoTile::SettingsInfoTile(Options options, QWidget *parent) : TapArea({}, parent), m_o(std::move(options)) {
    setObjectName(QStringLiteral("settingsInfoTile"));
    TextScaleScope::setBasePixelSize(this, 14);
    // Read from m_o, since options was moved from in the initializer list. Without an action the
    // tile takes no keyboard focus and shows the plain arrow.
    if (m_o.onTap) {
        setOnTap(m_o.onTap);
    } else {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    if (m_o.chip)
        m_o.chip->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Only a missing placeholder falls back to the default; one given as an empty string is shown as
// such. The value comes back untrimmed.
QString SettingsInfoTile::displayedText() const {
    if (!showsPlaceholder())
        return m_o.value;
    return m_o.placeholder.value_or(QStringLiteral("Not set"));
}

// The 14 must match the base size registered in the constructor. A font at 21 px gives 1.5, which
// turns the 12 px label into 18 and the 14 px value into 21.
double SettingsInfoTile::scale() const { return font().pixelSize() > 0 ? font().pixelSize() / 14.0 : 1.0; }

// Leaves room for two lines of value or the 36 px icon tile, whichever is taller, plus 12 px above
// and below. Two lines of 17 px make 34, so the icon tile decides and the height is 60.
QSize SettingsInfoTile::sizeHint() const {
    QFont f;
    f.setPixelSize(KitMetrics::textPx(14 * scale()));
    const int text = int(std::ceil(QFontMetricsF(f).lineSpacing() * 2));
    return {280, 12 + std::max(36, text) + 12};
}

QSize SettingsInfoTile::minimumSizeHint() const { return {160, sizeHint().height()}; }

void SettingsInfoTile::changeEvent(QEvent *e) {
    TapArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        updateGeometry();
}

void SettingsInfoTile::resizeEvent(QResizeEvent *e) {
    TapArea::resizeEvent(e);
    if (m_o.chip) {
        // The chip is placed by hand, and these offsets must agree with the room paintEvent()
        // leaves for it. At width 280 with an action, right is 280 - 12 - 22 = 246, so a 60 px
        // chip starts at 186.
        const QSize s = m_o.chip->sizeHint();
        const int right = width() - 12 - (m_o.onTap ? 8 + 14 : 0);
        m_o.chip->setGeometry(right - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void SettingsInfoTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    // Half a pixel in from each side, so the 1 px outline falls on whole pixels and is not clipped
    // at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(isDown() ? alpha(pal.outline, 0.6) : pal.softBackground);
    p.drawRoundedRect(box, 16, 16);
    const qreal cy = height() / 2.0;
    const QRectF tile(12, cy - 18, 36, 36);
    p.setPen(Qt::NoPen);
    const QColor tint = alpha(m_o.accentColor, 0.12);
    p.setBrush(tint);
    p.drawRoundedRect(tile, 12, 12);
    LineIcon::paint(&p, tile.adjusted(9, 9, -9, -9), m_o.icon, KitInk::iconInk(m_o.accentColor, tint, pal.softBackground));
    QFont label;
    label.setPixelSize(KitMetrics::textPx(12 * scale()));
    p.setFont(label);
    p.setPen(pal.mutedText);
    // The 12 px margin, the 36 px icon tile and a 10 px gap put the label at 58.
    const qreal labelLeft = tile.right() + 10;
    // A longer label takes the room it needs, up to 40 % of the tile.
    const qreal labelWidth =
        std::min<qreal>(std::max<qreal>(62, std::ceil(QFontMetricsF(label).horizontalAdvance(m_o.label))), width() * 0.4);
    p.drawText(QRectF(labelLeft, 0, labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(label).elidedText(m_o.label, Qt::ElideRight, labelWidth));
    // This edge moves left as the chevron and the chip claim their room; the value gets what
    // remains.
    qreal right = width() - 12;
    if (m_o.onTap) {
        // In the muted ink itself: a stroke this thin leaves less than its pen on screen.
        LineIcon::paint(&p, QRectF(right - 14, cy - 7, 14, 14), LineIcon::Kind::forward, pal.mutedText);
        right -= 14 + 8;
    }
    // A hidden chip leaves its room to the value.
    if (m_o.chip && !m_o.chip->isHidden())
        right -= m_o.chip->sizeHint().width() + 8;
    QFont value;
    value.setPixelSize(KitMetrics::textPx(14 * scale()));
    value.setWeight(showsPlaceholder() ? QFont::Medium : QFont::Bold);
    p.setFont(value);
    p.setPen(showsPlaceholder() ? pal.mutedText : pal.strongText);
    // At width 280 with a chevron, a 60 px chip and a 62 px label, right is 178 and the value runs
    // from 128 for 50 px. In a narrow tile the difference can fall below zero, hence the floor.
    const QRectF text(labelLeft + labelWidth + 8, 12, std::max<qreal>(0, right - labelLeft - labelWidth - 8), height() - 24);
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
               QFontMetricsF(value).elidedText(displayedText(), Qt::ElideRight, text.width() * 2));
}

// ---- icon tile ------------------------------------------------------------------------------

SettingsIconTile::SettingsIconTile(LineIcon::Kind icon, int size, int iconSize, qreal radius, const QColor &color,
                                   std::optional<QColor> background, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_iconSize(iconSize), m_radius(radius), m_color(color),
      m_background(background) {
    setFixedSize(size, size);
}

void SettingsIconTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A given fill is a light one: in dark the tile takes its colour's tint like the others.
    const QColor fill = m_background && !entityIsDark(this) ? *m_background : alpha(m_color, 0.12);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Centres the icon: one of 24 px in a 48 px tile starts at 12.
    const QRectF icon(width() / 2.0 - m_iconSize / 2.0, height() / 2.0 - m_iconSize / 2.0, m_iconSize, m_iconSize);
    // Laid on whatever card holds the tile: reckoned on the theme's hardest surface.
    LineIcon::paint(&p, icon, m_icon, KitInk::iconInk(m_color, fill, KitTheme::hardestSurface()));
}

// ---- hero card ------------------------------------------------------------------------------

SettingsHeroCard::SettingsHeroCard(const QString &title, const QString &description, const QString &badge,
                                   LineIcon::Kind icon, const QColor &color, QWidget *parent)
    : EntitySurfaceCard(nullptr, QMargins(16, 16, 16, 16), std::nullopt, parent) {
    setObjectName(QStringLiteral("settingsHeroCard"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top, so the icon stays beside the title when the description wraps onto more
    // lines.
    row->addWidget(new SettingsIconTile(icon, 48, 24, 16, color), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(scaled(title, 16, 700, strong()));
    if (!badge.isEmpty()) {
        // The pale fill counts in the light theme only; in dark, backgroundColor() uses the tint
        // instead.
        m_badge = new SettingsValueChip(badge, color, alpha(color, 0.10));
        titleRow->addWidget(m_badge);
    }
    // Takes the spare width, so the badge stays right behind the title.
    titleRow->addStretch(1);
    col->addLayout(titleRow);
    auto *desc = scaled(description, 12, 400, muted());
    desc->setMaxLines(6);
    desc->setLineHeight(1.35);
    col->addWidget(desc);
    row->addLayout(col, 1);
    setChild(body);
}

// ---- danger card ----------------------------------------------------------------------------

SettingsDangerCard::SettingsDangerCard(const QString &title, const QString &message, const QString &actionLabel,
                                       std::function<void()> onAction, QWidget *parent)
    : EntitySurfaceCard(nullptr, QMargins(14, 14, 14, 14), std::nullopt, parent) {
    setObjectName(QStringLiteral("settingsDangerCard"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsIconTile(LineIcon::Kind::warning, 40, 20, 12, kDangerRed), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(scaled(title, 14, 700, strong()));
    auto *msg = scaled(message, 12, 400, muted());
    msg->setMaxLines(6);
    msg->setLineHeight(1.4);
    col->addWidget(msg);
    row->addLayout(col, 1);
    // Starts from the shared destructive style and changes only the padding, so changes to that
    // style reach this button too.
    m_action = new StyledButton(actionLabel, [](const QWidget *) {
        ButtonStyle s = EntityControlStyles::destructiveText();
        s.padding = QMargins(10, 8, 10, 8);
        return s;
    }, std::move(onAction));
    m_action->setObjectName(QStringLiteral("dangerAction"));
    m_action->setClickOnEnter(true);
    // Centred on the card's height, unlike the icon, so it stays mid-card beside a long message.
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    setChild(body);
}

// The temporary painter ends with this statement, so painting is finished before the event
// returns.
void SettingsDivider::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), entityPalette(this).outline); }
