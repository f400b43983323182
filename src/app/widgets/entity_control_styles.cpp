/*
 * Describes button looks as style values and draws them with one custom-painted button class. The
 * style functions fill a ButtonStyle from the window width and the theme. StyledButton keeps a
 * function instead of a finished style and calls it again for size hints and painting, so both
 * follow the current window and theme. The button classes at the end take a base style and
 * override some fields, leaving sizing, contrast and painting to StyledButton. A negative minWidth
 * asks for a button that expands horizontally.
 */
#include "widgets/entity_control_styles.h"

#include <QKeyEvent>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/form_keys.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/focus_ring.h"
#include "widgets/stored_callback.h"

using KitMetrics::withAlpha;

// Measures the window that holds the widget, not the widget itself: 419 is compact, 420 is not.
bool EntityControlStyles::isCompactWidth(const QWidget *context) {
    const QSize s = KitMetrics::windowSize(context);
    return s.width() < 420;
}

int EntityControlStyles::buttonHeight(const QWidget *context) { return isCompactWidth(context) ? 44 : 50; }

int EntityControlStyles::buttonBorderRadius(const QWidget *context) {
    return isCompactWidth(context) ? 12 : 16;
}

ButtonStyle EntityControlStyles::primaryElevated(const QWidget *context, std::optional<int> height,
                                                 std::optional<int> radius) {
    const bool compact = isCompactWidth(context);
    const bool dark = entityIsDark(context);
    ButtonStyle s;
    s.background = QColor::fromRgba(kPrimary);
    s.foreground = Qt::white;
    // The disabled fill is tinted from the theme's current primary, while the enabled fill above
    // is a fixed constant.
    s.disabledBackground = withAlpha(KitTheme::current().primary, dark ? 0.28 : 0.22);
    s.disabledForeground = withAlpha(entityPalette(context).strongText, 0.62);
    s.minHeight = height.value_or(buttonHeight(context));
    s.radius = radius.value_or(buttonBorderRadius(context));
    s.padding = QMargins(16, 10, 16, 10);
    s.fontPx = compact ? 14 : 15;
    s.fontWeight = 700;
    return s;
}

ButtonStyle EntityControlStyles::secondaryOutlined(const QWidget *context, std::optional<int> height,
                                                   std::optional<int> radius) {
    const bool compact = isCompactWidth(context);
    ButtonStyle s;
    s.background = Qt::transparent;
    // Its label sits on whatever card holds it: the brand's readable tint (lighter in dark).
    s.foreground = KitInk::color(KitInk::Role::brand, KitInk::Ground::soft);
    s.disabledBackground = QColor(Qt::transparent);
    s.disabledForeground = withAlpha(entityPalette(context).mutedText, 0.6);
    s.border = withAlpha(QColor::fromRgba(kPrimary), 0.9);
    // Without an explicit height, outlined buttons are lower than filled ones (40 or 44 against 44
    // or 50), though both share the same default radius.
    s.minHeight = height.value_or(compact ? 40 : 44);
    s.radius = radius.value_or(buttonBorderRadius(context));
    s.padding = QMargins(16, 10, 16, 10);
    s.fontPx = compact ? 14 : 15;
    s.fontWeight = 600;
    return s;
}

ButtonStyle EntityControlStyles::destructiveElevated(const QWidget *context, std::optional<int> height,
                                                     std::optional<int> radius) {
    // Size, padding, radius and font come from the primary style; the four colours are replaced
    // afterwards, so later changes to the primary's metrics apply here too.
    ButtonStyle s = primaryElevated(context, height, radius);
    s.background = QColor::fromRgba(kDestructive);
    s.disabledBackground = withAlpha(QColor::fromRgba(kDestructive), 0.45);
    s.foreground = Qt::white;
    s.disabledForeground = Qt::white;
    return s;
}

static ButtonStyle textButton(QColor fg, qreal px, int weight) {
    ButtonStyle s;
    s.foreground = fg;
    s.disabledForeground = withAlpha(fg, 0.38);
    // Transparent is set on purpose: paintedBackground gives a grey-out fill to a style whose
    // disabled background is unset, and a text button would then show a box when disabled.
    s.disabledBackground = QColor(Qt::transparent);
    s.minHeight = 36;
    s.radius = 8;
    s.padding = QMargins(8, 4, 8, 4);
    s.fontPx = px;
    s.fontWeight = weight;
    return s;
}

ButtonStyle EntityControlStyles::destructiveText() { return textButton(KitInk::color(KitInk::Role::debt), 14, 600); }

ButtonStyle EntityControlStyles::dialogConfirm() { return textButton(KitInk::color(KitInk::Role::brand), 15, 700); }

ButtonStyle EntityControlStyles::dialogCancel(const QWidget *context) {
    return textButton(entityPalette(context).mutedText, 15, 600);
}

ButtonStyle EntityControlStyles::sheetTextButton() {
    ButtonStyle s = textButton(KitInk::color(KitInk::Role::brand), 15, 600);
    // Makes the constructor of StyledButton choose the expanding size policy, so the button fills
    // the width its layout offers.
    s.minWidth = -1;
    s.minHeight = 40;
    return s;
}

ButtonStyle EntityControlStyles::iconCompact(int size) {
    ButtonStyle s = textButton(entityPalette(nullptr).mutedText, 14, 600);
    // With the padding removed below, a button without text asks for exactly size by size, as long
    // as the font is no taller than that.
    s.minWidth = size;
    s.minHeight = size;
    s.padding = QMargins();
    return s;
}

ButtonStyle EntityControlStyles::semanticOutlined(const QWidget *context, const QColor &color) {
    ButtonStyle s;
    s.background = entityPalette(context).surface;
    // Needs the background set just before, because the label tint is chosen to be readable on it.
    // Border and disabled label keep the plain colour.
    s.foreground = KitInk::readable(color, s.background);
    s.disabledForeground = withAlpha(color, 0.38);
    s.disabledBackground = s.background;
    s.border = withAlpha(color, 0.45);
    s.padding = QMargins(10, 8, 10, 8);
    s.minWidth = -1;
    s.minHeight = 36;
    s.contentAlign = Qt::AlignLeft | Qt::AlignVCenter;
    s.radius = 10;
    s.fontPx = 14;
    s.fontWeight = 600;
    return s;
}

StyledButton::StyledButton(const QString &text, StyleFn style, std::function<void()> onPressed,
                           QWidget *parent)
    : QAbstractButton(parent), m_style(std::move(style)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        callStored(m_onPressed);
    });
    // Goes through the setter so that a button created without a handler starts out disabled.
    setOnPressed(std::move(onPressed));
    const ButtonStyle s = m_style(this);
    // The size policy is decided once, from the first style. setStyleFn refreshes the geometry but
    // leaves this policy as it is.
    setSizePolicy(s.minWidth < 0 ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The compact limit depends on the window, whose width can cross it without this button being
    // resized, so window changes have to be followed separately.
    new WindowSizeFollower(this, [this] { updateGeometry(); update(); });
}

void StyledButton::setOnPressed(std::function<void()> onPressed) {
    m_onPressed = std::move(onPressed);
    // The handler also decides the enabled state: an empty function disables the button, and a
    // later non-empty one enables it again.
    setEnabled(bool(m_onPressed));
}

void StyledButton::setStyleFn(StyleFn style) {
    m_style = std::move(style);
    updateGeometry();
    update();
}

QSize StyledButton::sizeHint() const {
    const ButtonStyle s = m_style(this);
    const QFontMetricsF fm(KitMetrics::font(s.fontPx, s.fontWeight));
    // Rounded up so that a fraction of a pixel does not cut the label: 52.3 becomes 53, and with
    // side paddings of 16 the width is 85.
    const int w = int(std::ceil(fm.horizontalAdvance(text()))) + s.padding.left() + s.padding.right();
    const int h = std::max(s.minHeight, int(std::ceil(fm.height())) + s.padding.top() + s.padding.bottom());
    // A negative minWidth is only a request to expand, so it counts as 0 here.
    return QSize(std::max(w, std::max(0, s.minWidth)), h);
}

// Leaves the label's width out, so a layout may squeeze the button below its hint; paintEvent then
// fits the text into what remains.
QSize StyledButton::minimumSizeHint() const {
    const ButtonStyle s = m_style(this);
    return QSize(std::max(0, s.minWidth), sizeHint().height());
}

namespace {

// Large bold labels need 3:1, all others 4.5:1.
double labelRatio(const ButtonStyle &s) { return s.fontPx >= 18.7 && s.fontWeight >= 700 ? 3.0 : 4.5; }

// A translucent colour does not count as light, since what the eye sees depends on what lies
// beneath it.
bool isLightLabel(const QColor &c) { return c.alpha() == 255 && KitColors::luminance(c) > 0.7; }

}  // namespace

QColor StyledButton::paintedBackground() const {
    const ButtonStyle s = m_style(this);
    if (isEnabled()) {
        // A white label on a light fill (an orange, an amber): the fill takes the darker shade of
        // its hue that carries the label.
        if (s.background.alpha() == 255 && isLightLabel(s.foreground))
            return KitInk::fillUnder(s.background, s.foreground, labelRatio(s));
        return s.background;
    }
    // Transparent counts as set and paints nothing. Only an unset value, as in MyButton, falls
    // through to the 12 % fill.
    if (s.disabledBackground) return *s.disabledBackground;
    return withAlpha(KitTheme::current().onBackground, 0.12);
}

QColor StyledButton::paintedForeground() const {
    const ButtonStyle s = m_style(this);
    // The order of cases matters. Disabled labels are used as the style gives them, without
    // contrast correction, and a style with no fill but a known ground is matched to that ground
    // before the general rules apply.
    if (!isEnabled()) return s.disabledForeground;
    if (s.background.alpha() == 0 && s.ground) return KitInk::markInk(s.foreground, s.background, *s.ground);
    // A light label is written for the coloured fill or bar it sits on.
    if (isLightLabel(s.foreground)) return s.foreground;
    // A coloured label takes the tint of its hue that reads on its fill wherever the button sits:
    // a see-through fill (or none) is laid over the theme's hardest surface (a rail, a tinted row).
    const QColor under = s.background.alpha() == 255 ? s.background : KitColors::over(s.background, KitTheme::hardestSurface());
    return KitColors::readableOn(s.foreground, under, labelRatio(s));
}

qreal StyledButton::focusRingRadius() const {
    // Uses the same limit as the painted shape, so the ring keeps to its corners: radius 16 on a
    // 24 pixel high button becomes 12.
    return std::min<qreal>(m_style(this).radius, height() / 2.0);
}

void StyledButton::mousePressEvent(QMouseEvent *e) {
    FocusRing::pointerPressed(this);
    QAbstractButton::mousePressEvent(e);
}

void StyledButton::keyPressEvent(QKeyEvent *e) {
    // Returning without the base handler leaves the key event accepted, so the same Enter does not
    // travel on to a parent that would act on it as well.
    if (m_clickOnEnter && FormKeys::isPlainEnter(e) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void StyledButton::enterEvent(QEnterEvent *e) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void StyledButton::leaveEvent(QEvent *e) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void StyledButton::paintEvent(QPaintEvent *) {
    const ButtonStyle s = m_style(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = s.border ? s.borderWidth : 0;
    // A pen is centred on its path, so half the border width is taken off each side; otherwise the
    // outer half would be clipped at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const qreal radius = std::min<qreal>(s.radius, r.height() / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    const QColor bg = paintedBackground();
    if (bg.alpha() > 0) p.fillPath(path, bg);
    const QColor fg = paintedForeground();
    // Lies over the fill but under border and label. Pressed takes precedence over hover, so the
    // two tints do not add up.
    if (isEnabled() && (isDown() || m_hover)) p.fillPath(path, withAlpha(s.foreground, isDown() ? 0.14 : 0.07));
    if (s.border) {
        QPen pen(isEnabled() ? *s.border : withAlpha(*s.border, 0.4), s.borderWidth);
        p.setPen(pen);
        p.drawPath(path);
    }
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(s.padding));
    // Squeezed buttons shrink their label, down to the kit's smallest size, before they cut it.
    const KitMetrics::FittedText label = KitMetrics::fitOneLine(KitMetrics::font(s.fontPx, s.fontWeight), text(), content.width());
    p.setFont(label.font);
    p.setPen(fg);
    p.drawText(content, int(s.contentAlign) | Qt::TextSingleLine, label.text);
    // The icon takes no part in the padding or in sizeHint. It stands at iconX, centred vertically
    // (18 pixels in a height of 40 begin at 11), so the style's left padding has to leave room for
    // it.
    if (s.icon)
        LineIcon::paint(&p, QRectF(s.iconX, (height() - s.iconPx) / 2, s.iconPx, s.iconPx), *s.icon, fg);
}

MyButton::MyButton(const QString &text, Options o, std::function<void()> onPressed, QWidget *parent)
    : StyledButton(
          text,
          [o](const QWidget *self) {
              // The options are copied into the function, which outlives the caller's object.
              // After the overrides only the corner radius and the default fill still come from
              // the primary style.
              ButtonStyle s = EntityControlStyles::primaryElevated(self, o.height);
              s.foreground = o.textColor;
              s.disabledForeground = withAlpha(Qt::white, 0.65);
              s.background = o.backgroundColor.value_or(s.background);
              // Unset rather than transparent, so that the disabled button gets the general fill
              // of paintedBackground.
              s.disabledBackground.reset();
              s.minWidth = o.width;
              s.minHeight = o.height;
              s.padding = QMargins(o.padding, o.padding, o.padding, o.padding);
              if (o.side) s.border = o.side;
              // Comes after the side is applied, so noOutline wins when both are given.
              if (o.noOutline) s.border.reset();
              s.fontPx = o.fontSize;
              s.fontWeight = 600;
              return s;
          },
          std::move(onPressed), parent) {}

CustomOutlinedButton::CustomOutlinedButton(const QString &text, QColor borderColor, QColor textColor,
                                           QColor backgroundColor, std::function<void()> onPressed,
                                           QWidget *parent)
    : StyledButton(
          text,
          [=](const QWidget *self) {
              ButtonStyle s = EntityControlStyles::secondaryOutlined(self, 36, 10);
              s.foreground = textColor;
              // Label and fill keep their colours when disabled; the state shows in the border,
              // which paintEvent draws at 0.4 alpha.
              s.disabledForeground = textColor;
              s.background = backgroundColor;
              s.disabledBackground = backgroundColor;
              s.border = borderColor;
              s.padding = QMargins(8, 6, 8, 6);
              // Zero is not negative, so the button keeps the preferred policy and takes its width
              // from label and padding.
              s.minWidth = 0;
              s.minHeight = 36;
              return s;
          },
          std::move(onPressed), parent) {}

EntitySecondaryButton::EntitySecondaryButton(const QString &text, std::function<void()> onPressed,
                                             std::optional<int> height, QWidget *parent)
    : StyledButton(
          text,
          [height](const QWidget *self) {
              // An empty height passes through and leaves the choice between 40 and 44 to the base
              // style.
              ButtonStyle s = EntityControlStyles::secondaryOutlined(self, height);
              s.minWidth = -1;
              return s;
          },
          std::move(onPressed), parent) {}

EntityDestructiveButton::EntityDestructiveButton(const QString &text, std::function<void()> onPressed,
                                                 QWidget *parent)
    : StyledButton(
          text,
          [](const QWidget *self) {
              // No height or radius is passed, so both follow the window width: 44 and 12 when
              // compact, otherwise 50 and 16.
              ButtonStyle s = EntityControlStyles::destructiveElevated(self);
              s.minWidth = -1;
              return s;
          },
          std::move(onPressed), parent) {}
