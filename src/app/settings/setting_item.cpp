/*
 * Draws and measures one row of a settings card together with its switch. A link row is tapped as
 * a whole and puts title and value side by side; a switch row stacks title and subtitle and leaves
 * the input to the child switch. Height and painting go through the same helpers for fonts, text
 * width and wrapped lines, so what heightForWidth reserves is what paintEvent fills. Setters, font
 * changes and resizes change the stored options or the geometry and then ask for a new layout or a
 * repaint; no text measurement is cached.
 */
#include "settings/setting_item.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"
#include "widgets/stored_callback.h"

namespace {

// Also the divisor in scale(), so it has to stay the base size that the constructor registers for
// the row.
constexpr qreal kTitlePx = 14;
constexpr int kTile = 32;
constexpr int kTileGap = 8;
constexpr int kPadV = 8;
constexpr int kSwitchGap = 12;
constexpr int kSwitchW = 44;
constexpr int kSwitchH = 24;

QFont pixelFont(qreal px, int weight) {
    QFont f;
    f.setPixelSize(KitMetrics::textPx(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The lines `text` takes at `width`, at most `maxLines`, with the last one elided.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        // The line must get its width before the next createLine(), because that width decides
        // where the following line starts. An invalid line means the text is used up.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes the whole remaining text, not just the part that would
        // wrap here, so the ellipsis appears only when the rest really does not fit. With maxLines
        // 2 this happens on the second line.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// ---- switch ---------------------------------------------------------------------------------

SettingsSwitch::SettingsSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : SwitchControl(std::move(onChanged), parent) {
    setOn(value);
    setFixedSize(kSwitchW, kSwitchH);
}

QSize SettingsSwitch::sizeHint() const { return {kSwitchW, kSwitchH}; }

QRectF SettingsSwitch::focusRingRect() const { return QRectF(rect()); }

void SettingsSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    // The inset keeps the 1.2 wide outline inside the widget and leaves a track of 42 by 22. The
    // knob is then 22 - 6 = 16 across and sits at x 4 when off and at 43 - 3 - 16 = 24 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor on = QColor::fromRgba(EntityControlStyles::kPrimary);
    p.setPen(isOn() ? Qt::NoPen : QPen(pal.outline, 1.2));
    p.setBrush(isOn() ? on : pal.softBackground);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 6;
    const qreal x = isOn() ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(isOn() ? QColor(Qt::white) : pal.mutedText);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

// ---- row ------------------------------------------------------------------------------------

SettingItem::SettingItem(Options options, QWidget *parent) : TapArea({}, parent), m_o(std::move(options)) {
    setObjectName(QStringLiteral("settingItem"));
    setAccessibleName(m_o.title);
    TextScaleScope::setBasePixelSize(this, kTitlePx);
    if (m_o.isSwitch) {
        // The row itself takes neither taps nor the focus; its switch does.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        m_switch = new SettingsSwitch(m_o.switchValue, m_o.onSwitchChanged, this);
        m_switch->setAccessibleName(m_o.title);
    } else if (!m_o.onTap) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    // Fixed vertically, so a layout keeps the row at its computed height instead of stretching it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingItem::setValue(const QString &value) {
    // An unchanged value costs nothing, so callers may set it on every state change. A changed one
    // needs a new layout too, since a switch row's subtitle can appear, vanish or wrap.
    if (m_o.value == value)
        return;
    m_o.value = value;
    updateGeometry();
    update();
}

// Focus and cursor follow the action: an empty function turns the row back into a passive one. A
// switch row ignores the call.
void SettingItem::setOnTap(std::function<void()> onTap) {
    if (m_o.isSwitch)
        return;
    m_o.onTap = std::move(onTap);
    setFocusPolicy(m_o.onTap ? Qt::TabFocus : Qt::NoFocus);
    setCursor(m_o.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SettingItem::setSwitchValue(bool on) {
    m_o.switchValue = on;
    if (m_switch)
        m_switch->setValue(on);
}

QColor SettingItem::titleColor() const {
    const EntityThemePalette pal = entityPalette(this);
    return isActive() ? pal.strongText : pal.mutedText;
}

// A font set in points reports a pixel size of -1, which counts as unscaled. A row font of 21 px
// gives 21 / 14 = 1.5.
double SettingItem::scale() const { return font().pixelSize() > 0 ? font().pixelSize() / kTitlePx : 1.0; }

QFont SettingItem::titleFont() const { return pixelFont(kTitlePx * scale(), 600); }

QFont SettingItem::valueFont() const { return pixelFont((m_o.isSwitch ? 12 : 13) * scale(), m_o.isSwitch ? 400 : 600); }

// At 300 wide a link row leaves 300 - 32 - 8 = 260, a switch row another 12 + 44 less, 204. Very
// narrow rows end at 0, for which wrapLines returns no lines.
int SettingItem::textWidth(int width) const {
    int w = width - kTile - kTileGap;
    if (m_o.isSwitch)
        w -= kSwitchGap + kSwitchW;
    return std::max(0, w);
}

// The leading 2 is the gap between title and subtitle and must match the one paintEvent adds. Link
// rows draw their value beside the title, so it adds no height.
int SettingItem::subtitleHeight(int width) const {
    if (!m_o.isSwitch || value().isEmpty())
        return 0;
    const QStringList lines = wrapLines(value(), valueFont(), textWidth(width), 2);
    return 2 + int(std::ceil(lines.size() * QFontMetricsF(valueFont()).lineSpacing()));
}

// With a title no taller than the tile and no subtitle this is 8 + 32 + 8 = 48, plus 1 for the
// divider.
int SettingItem::heightForWidth(int w) const {
    const int titleH = int(std::ceil(QFontMetricsF(titleFont()).height()));
    int content = std::max(kTile, titleH + subtitleHeight(w));
    if (m_o.isSwitch)
        content = std::max(content, kSwitchH);
    return kPadV + content + kPadV + (m_o.hideDivider ? 0 : 1);
}

QSize SettingItem::sizeHint() const {
    const int w = std::max(240, width());
    return {w, heightForWidth(w)};
}

QSize SettingItem::minimumSizeHint() const { return {120, heightForWidth(std::max(120, width()))}; }

void SettingItem::tapped() {
    if (!m_o.isSwitch)
        callStored(m_o.onTap);
}

// Fonts are derived from the widget's font on each use, so a new text scale needs only a new
// layout and a repaint.
void SettingItem::changeEvent(QEvent *e) {
    TapArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}

void SettingItem::resizeEvent(QResizeEvent *e) {
    TapArea::resizeEvent(e);
    placeSwitch();
    // The subtitle may wrap onto another line at the new width.
    if (m_o.isSwitch && height() != heightForWidth(width()))
        updateGeometry();
}

void SettingItem::placeSwitch() {
    if (!m_switch)
        return;
    // The divider's pixel is left out, as in paintEvent, so the switch is centred on the same line
    // as the tile. In a 49 high row the body is 48 and the switch sits at y 12.
    const int body = height() - (m_o.hideDivider ? 0 : 1);
    m_switch->move(width() - kSwitchW, (body - kSwitchH) / 2);
}

void SettingItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const int body = height() - (m_o.hideDivider ? 0 : 1);
    if (isDown() && m_o.onTap && !m_o.isSwitch) {
        QPainterPath press;
        press.addRoundedRect(QRectF(0, 0, width(), body), 14, 14);
        QColor c = pal.outline;
        c.setAlphaF(0.45);
        p.fillPath(press, c);
    }
    const qreal cy = body / 2.0;
    const QRectF tile(0, cy - kTile / 2.0, kTile, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(tile, 10, 10);
    LineIcon::paint(&p, QRectF(tile.center().x() - 8.5, tile.center().y() - 8.5, 17, 17), m_o.icon, pal.mutedText);

    const qreal left = kTile + kTileGap;
    const QFont tf = titleFont();
    const QFontMetricsF tm(tf);
    p.setFont(tf);
    p.setPen(titleColor());
    if (m_o.isSwitch) {
        const qreal tw = textWidth(width());
        const int subH = subtitleHeight(width());
        // Title and subtitle are centred as one block around the tile's middle.
        const qreal top = cy - (tm.height() + subH) / 2.0;
        p.drawText(QRectF(left, top, tw, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(m_o.title, Qt::ElideRight, tw));
        if (subH > 0) {
            const QFont vf = valueFont();
            const QFontMetricsF vm(vf);
            p.setFont(vf);
            p.setPen(pal.mutedText);
            qreal y = top + tm.height() + 2;
            for (const QString &line : wrapLines(value(), vf, tw, 2)) {
                p.drawText(QRectF(left, y, tw, vm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += vm.lineSpacing();
            }
        }
    } else {
        // Title and value share the width equally.
        const qreal half = std::max<qreal>(0, (width() - left - 12) / 2.0);
        p.drawText(QRectF(left, 0, half, body), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(m_o.title, Qt::ElideRight, half));
        const qreal chevron = 14;
        const qreal right = width();
        // In the muted ink itself: a stroke this thin leaves less than its pen on screen.
        LineIcon::paint(&p, QRectF(right - chevron, cy - chevron / 2, chevron, chevron), LineIcon::Kind::forward,
                        pal.mutedText);
        if (!value().isEmpty()) {
            const QFont vf = valueFont();
            p.setFont(vf);
            p.setPen(pal.mutedText);
            // At 300 wide, half is (300 - 40 - 12) / 2 = 124 and the value gets 124 - 14 - 8 =
            // 102, spanning 176 to 278. The title ends at 164, so 12 stay free between them.
            const qreal vw = std::max<qreal>(0, half - chevron - 8);
            p.drawText(QRectF(right - chevron - 8 - vw, 0, vw, body), Qt::AlignRight | Qt::AlignVCenter,
                       QFontMetricsF(vf).elidedText(value(), Qt::ElideRight, vw));
        }
    }
    if (!m_o.hideDivider)
        p.fillRect(QRectF(0, body, width(), 1), pal.outline);
}
