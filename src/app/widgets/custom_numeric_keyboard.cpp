/*
 * Builds a numeric keypad from painted button children and places them by hand. relayout() picks a
 * preset from the window's size, takes its metrics, fixes the height and sets each key's geometry;
 * it runs at construction, on resize and when the window follower calls. Clicks go through
 * press(), which calls the owner's callback and then may play a sound, except for the sound key,
 * which flips a mute flag in the state container. A subscription to that flag brings the change
 * back as a new icon.
 */
#include "widgets/custom_numeric_keyboard.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "common/asset_locator.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

// The constant acts as the key and default; the current value is read and changed through the
// container in m_state.
const ValueHolder<bool> CustomNumericKeyboard::_isCloseAudio{false, {.name = QStringLiteral("isCloseAudio")}};

namespace {

constexpr unsigned kActionGreen = 0xFF2E7D57;
constexpr qreal kUnboundedWidth = 480;

// The application-wide container; a keyboard shown before one is installed uses its own.
StateContainer &installedOrOwn() {
    if (StateContainer *c = StateContainer::instance()) return *c;
    // Created once and not deleted, so the reference a keyboard keeps in m_state stays valid until
    // the process ends.
    static StateContainer *fallback = new StateContainer;
    return *fallback;
}

}  // namespace

// ---- NumericKeyboardKey

NumericKeyboardKey::NumericKeyboardKey(const QString &value, const QString &label, Look look, QWidget *parent)
    : QAbstractButton(parent), m_value(value), m_look(look) {
    setText(label);
    // CustomNumericKeyboard::key() finds keys by this name, so the prefix must be the same in both
    // places.
    setObjectName(QStringLiteral("key_") + value);
    // A tap must not take keyboard focus away from the field being edited.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void NumericKeyboardKey::setIconName(const QString &name) {
    // relayout() sets the names again on every pass; this return saves reloading the same image
    // each time a resize comes in.
    if (name == m_iconName) return;
    m_iconName = name;
    const QString path = AssetLocator::resolve(QStringLiteral("assets/images/") + name + QStringLiteral(".png"));
    // A null image is a valid state: paintEvent() then draws the icon itself through paintIcon().
    m_icon = path.isEmpty() ? QImage() : QImage(path);
    update();
}

void NumericKeyboardKey::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one pixel pen is centred on its path, so the half pixel inset puts the outline on whole
    // pixels and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, m_metrics.keyRadius, m_metrics.keyRadius);

    QColor fill = pal.surface, border = pal.outline, fg = pal.strongText;
    if (m_look == Look::Action) {
        fill = QColor::fromRgba(kActionGreen);
        border = fill;
        fg = Qt::white;
    } else if (m_look == Look::Next) {
        const QColor primary = KitTheme::current().primary;
        fill = entityTintedBackground(this, primary);
        border = KitMetrics::withAlpha(primary, 0.35);
        fg = KitTheme::textTint(primary);
    }
    if (isDown()) fill = fill.darker(108);
    p.fillPath(shape, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);

    // Comes after the look has chosen its colours, so a disabled key is muted whatever its look.
    // Fill and border stay as they were.
    if (!isEnabled()) fg = KitMetrics::withAlpha(pal.mutedText, 0.4);
    if (m_look == Look::Icon) {
        const qreal s = m_metrics.iconSize;
        const QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
        if (!m_icon.isNull()) p.drawImage(box, m_icon);
        else paintIcon(p, box, fg);
        return;
    }
    qreal px = m_metrics.digitSize;
    int weight = 700;
    if (m_look == Look::Action || m_look == Look::Next) px = m_metrics.actionLabelSize;
    // The clear key has the Plain look like the digits, so its smaller, lighter label has to be
    // chosen by value.
    if (m_value == QLatin1String("clear")) {
        px = m_metrics.clearLabelSize;
        weight = 600;
    }
    QFont f = KitMetrics::font(px, weight);
    // The action label stays on one line: shrink it to the key's width.
    QString shown = text();
    if (m_look == Look::Action) {
        // The 8 pixels leave a margin of 4 on each side of the centred label.
        const KitMetrics::FittedText fit = KitMetrics::fitOneLine(f, shown, width() - 8);
        f = fit.font;
        shown = fit.text;
    }
    p.setFont(f);
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, shown);
}

void NumericKeyboardKey::paintIcon(QPainter &p, const QRectF &b, const QColor &color) {
    // The stroke grows with the icon but does not drop below 1.5: a 22 pixel box gives about 1.83.
    p.setPen(QPen(color, std::max(1.5, b.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal w = b.width(), h = b.height();
    // The drawing is chosen by the key's value. Any Icon key other than "del" and "k" falls
    // through to the speaker.
    if (m_value == QLatin1String("del")) {
        // An outline with its point to the left, followed by a small cross in its wider part.
        QPainterPath path;
        path.moveTo(b.left(), b.center().y());
        path.lineTo(b.left() + w * 0.3, b.top() + h * 0.18);
        path.lineTo(b.right(), b.top() + h * 0.18);
        path.lineTo(b.right(), b.bottom() - h * 0.18);
        path.lineTo(b.left() + w * 0.3, b.bottom() - h * 0.18);
        path.closeSubpath();
        p.drawPath(path);
        const QPointF c(b.left() + w * 0.62, b.center().y());
        const qreal d = w * 0.13;
        p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
    } else if (m_value == QLatin1String("k")) {
        // A keyboard with a chevron under it.
        const QRectF kb(b.left(), b.top() + h * 0.08, w, h * 0.56);
        p.drawRoundedRect(kb, 2, 2);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawPoint(QPointF(kb.left() + kb.width() * (0.2 + 0.2 * col), kb.top() + kb.height() * (0.32 + 0.3 * row)));
        p.drawLine(QPointF(b.left() + w * 0.3, b.top() + h * 0.58 + h * 0.14), QPointF(b.center().x(), b.bottom() - h * 0.04));
        p.drawLine(QPointF(b.right() - w * 0.3, b.top() + h * 0.58 + h * 0.14), QPointF(b.center().x(), b.bottom() - h * 0.04));
    } else {
        // A speaker; crossed out while muted.
        QPainterPath speaker;
        speaker.moveTo(b.left() + w * 0.08, b.top() + h * 0.36);
        speaker.lineTo(b.left() + w * 0.28, b.top() + h * 0.36);
        speaker.lineTo(b.left() + w * 0.52, b.top() + h * 0.14);
        speaker.lineTo(b.left() + w * 0.52, b.bottom() - h * 0.14);
        speaker.lineTo(b.left() + w * 0.28, b.bottom() - h * 0.36);
        speaker.lineTo(b.left() + w * 0.08, b.bottom() - h * 0.36);
        speaker.closeSubpath();
        p.drawPath(speaker);
        // The mute state is read from the icon name, which is stored even when no image was found
        // for it, so the drawn speaker still shows the right state.
        if (m_iconName.contains(QLatin1String("close_audio"))) {
            p.drawLine(QPointF(b.left() + w * 0.66, b.top() + h * 0.36), QPointF(b.right() - w * 0.06, b.bottom() - h * 0.36));
            p.drawLine(QPointF(b.left() + w * 0.66, b.bottom() - h * 0.36), QPointF(b.right() - w * 0.06, b.top() + h * 0.36));
        } else {
            // Qt counts arc angles in sixteenths of a degree: this starts at -50 degrees and
            // sweeps 100, so the wave opens to the right, evenly about the horizontal.
            p.drawArc(QRectF(b.left() + w * 0.36, b.top() + h * 0.3, w * 0.36, h * 0.4), -50 * 16, 100 * 16);
            p.drawArc(QRectF(b.left() + w * 0.26, b.top() + h * 0.14, w * 0.64, h * 0.72), -50 * 16, 100 * 16);
        }
    }
}

// ---- CustomNumericKeyboard

CustomNumericKeyboard::CustomNumericKeyboard(KeyCallback onKey, const QString &actionLabel, bool compact,
                                             bool minusEnabled, bool floating, bool keyboardOnly, QWidget *parent)
    : QWidget(parent), m_state(installedOrOwn()), m_onKey(std::move(onKey)), m_compact(compact), m_floating(floating),
      m_keyboardOnly(keyboardOnly) {
    setObjectName(QStringLiteral("customNumericKeyboard"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitHooks::preloadKeySounds();

    // All keys have to exist before setMinusEnabled() and relayout() run: the first would silently
    // do nothing without the minus key, and the second uses the looked-up keys without a null
    // check.
    for (const QString &d : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                             QStringLiteral("9"), QStringLiteral("."), QStringLiteral("-"), QStringLiteral("0")})
        addKey(d, d, NumericKeyboardKey::Look::Plain);
    addKey(QStringLiteral("del"), QString(), NumericKeyboardKey::Look::Icon)->setAccessibleName(QStringLiteral("删除"));
    addKey(QStringLiteral("next"), QStringLiteral("下一项"), NumericKeyboardKey::Look::Next);
    addKey(QStringLiteral("save"), actionLabel, NumericKeyboardKey::Look::Action);
    addKey(QStringLiteral("clear"), QStringLiteral("清空"), NumericKeyboardKey::Look::Plain);
    addKey(QStringLiteral("k"), QString(), NumericKeyboardKey::Look::Icon)->setAccessibleName(QStringLiteral("收起键盘"));
    auto *sound = addKey(QStringLiteral("sound"), QString(), NumericKeyboardKey::Look::Icon);
    connect(sound, &QAbstractButton::clicked, this, [this] { toggleSound(); });
    setMinusEnabled(minusEnabled);

    // The flag can also be changed from another keyboard on the same container, so the icon
    // follows the state and not this keyboard's own click.
    m_subscriptions << m_state.subscribe(_isCloseAudio, this, [this](bool) { syncSoundIcon(); });
    // The preset depends on the window's size, which can change while this widget's own size stays
    // the same, so resizeEvent() alone is not enough.
    new WindowSizeFollower(this, [this] { relayout(); });
    relayout();
}

NumericKeyboardKey *CustomNumericKeyboard::addKey(const QString &value, const QString &label,
                                                  NumericKeyboardKey::Look look) {
    auto *k = new NumericKeyboardKey(value, label, look, this);
    // The sound key is left out here and connected to toggleSound() by the constructor, so its
    // value does not reach the callback.
    if (value != QLatin1String("sound")) connect(k, &QAbstractButton::clicked, this, [this, value] { press(value); });
    m_keys << k;
    return k;
}

NumericKeyboardKey *CustomNumericKeyboard::key(const QString &value) const {
    // Gives null for a value that has no key. Only direct children are searched.
    return findChild<NumericKeyboardKey *>(QStringLiteral("key_") + value, Qt::FindDirectChildrenOnly);
}

void CustomNumericKeyboard::setMinusEnabled(bool enabled) {
    if (auto *minus = key(QStringLiteral("-"))) minus->setEnabled(enabled);
}

CustomNumericKeyboard::Preset CustomNumericKeyboard::presetFor(const QSize &window, bool compact, bool keyboardOnly) {
    // The order decides: keyboardOnly wins over any window size, and a tablet size wins over the
    // width test. Otherwise a window 600 wide gives narrow, or narrowCompact when compact is set,
    // and one 720 wide gives large.
    if (keyboardOnly) return Preset::keyboardOnly;
    if (KitMetrics::isTabletSize(window)) return Preset::large;
    if (window.width() < 720) return compact ? Preset::narrowCompact : Preset::narrow;
    return Preset::large;
}

KeyboardMetrics CustomNumericKeyboard::metricsFor(Preset preset) {
    // The numbers follow the member order of KeyboardMetrics, so a new or moved member means
    // changing every row. For large, keys are 58 high with gaps of 8 between rows and 12 between
    // columns, a side column of 80 and a padding of 12.
    switch (preset) {
    case Preset::keyboardOnly: return {48, 6, 8, 72, 8, 16, 12, 21, 14, 14, 20, true};
    case Preset::large: return {58, 8, 12, 80, 12, 22, 16, 24, 16, 16, 22, true};
    case Preset::narrowCompact: return {48, 5, 5, 56, 6, 18, 14, 19, 14, 15, 20, false};
    case Preset::narrow: return {58, 8, 8, 68, 10, 24, 18, 22, 16, 16, 22, false};
    }
    return {};
}

qreal CustomNumericKeyboard::sideWidthFor(const KeyboardMetrics &m, qreal available) {
    // Presets that do not adapt, and widths that are unbounded or not positive, use the preset's
    // fixed side column.
    if (!m.sideAdapts || !std::isfinite(available) || available <= 0) return m.sideColumn;
    // Five equal columns with four gaps between them. For large with 480 available that is (480 -
    // 48) / 5 = 86.4, and the pad keys come out at the same 86.4. With 300 available the result of
    // 50.4 is raised to 72, and the pad keys take what is left.
    return std::clamp((available - 4 * m.columnGap) / 5.0, 72.0, 180.0);
}

QSize CustomNumericKeyboard::sizeHint() const {
    // Must stay the same sum as the fixed height in relayout(). For large it is 4 * 58 + 3 * 8 + 2
    // * 12 = 280.
    const int h = 4 * m_metrics.keyHeight + 3 * m_metrics.rowGap + 2 * m_metrics.padding;
    return {int(kUnboundedWidth) + 2 * m_metrics.padding, h};
}

void CustomNumericKeyboard::resizeEvent(QResizeEvent *) { relayout(); }

void CustomNumericKeyboard::relayout() {
    const Preset preset = presetFor(KitMetrics::windowSize(this), m_compact, m_keyboardOnly);
    // Comparing the preset alone would miss the first pass: m_preset starts as large while
    // m_metrics is still all zeros.
    if (preset != m_preset || !(metricsFor(preset) == m_metrics)) {
        m_preset = preset;
        // Both members are stored before setFixedHeight(), which can cause a resize and so enter
        // relayout() again; the nested call then finds nothing changed and does not go deeper.
        m_metrics = metricsFor(preset);
        setFixedHeight(4 * m_metrics.keyHeight + 3 * m_metrics.rowGap + 2 * m_metrics.padding);
        updateGeometry();
    }
    const KeyboardMetrics &m = m_metrics;
    for (auto *k : std::as_const(m_keys)) k->setMetrics(m);
    // Before the widget has a width, the same nominal width as in sizeHint() is used.
    const qreal available = width() > 0 ? width() - 2.0 * m.padding : kUnboundedWidth;
    m_side = sideWidthFor(m, available);

    const qreal left = m.padding, top = m.padding;
    const qreal height = 4.0 * m.keyHeight + 3 * m.rowGap;
    const qreal padLeft = left + m_side + m.columnGap;
    // In a very narrow widget the side columns can use up all the space; the pad then shrinks to
    // zero and does not go negative.
    const qreal padWidth = std::max(0.0, available - 2 * m_side - 2 * m.columnGap);
    const qreal rightLeft = padLeft + padWidth + m.columnGap;
    auto place = [](NumericKeyboardKey *k, qreal x, qreal y, qreal w, qreal h) {
        k->setGeometry(QRectF(x, y, w, h).toRect());
    };
    // Left column: sound, 清空 (the rest), close.
    place(key(QStringLiteral("sound")), left, top, m_side, m.keyHeight);
    // Takes what the two single keys leave, which equals two keys and the gap between them, so the
    // left column lines up with the pad's rows. For large: 256 - 2 * 66 = 124 = 2 * 58 + 8.
    place(key(QStringLiteral("clear")), left, top + m.keyHeight + m.rowGap, m_side, height - 2.0 * (m.keyHeight + m.rowGap));
    place(key(QStringLiteral("k")), left, top + height - m.keyHeight, m_side, m.keyHeight);
    // Right column: delete, 下一项 and the action key as 2 : 3 : 2.
    const qreal unit = (height - 2.0 * m.rowGap) / 7.0;
    place(key(QStringLiteral("del")), rightLeft, top, m_side, 2 * unit);
    place(key(QStringLiteral("next")), rightLeft, top + 2 * unit + m.rowGap, m_side, 3 * unit);
    place(key(QStringLiteral("save")), rightLeft, top + 5 * unit + 2.0 * m.rowGap, m_side, 2 * unit);
    // Number pad.
    const QStringList rows[4] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {".", "-", "0"}};
    const qreal keyWidth = std::max(0.0, (padWidth - 2.0 * m.columnGap) / 3.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            place(key(rows[r][c]), padLeft + c * (keyWidth + m.columnGap), top + r * (m.keyHeight + m.rowGap), keyWidth,
                  m.keyHeight);
    syncSoundIcon();
    update();
}

void CustomNumericKeyboard::syncSoundIcon() {
    const bool dark = KitTheme::current().dark;
    const QString tone = dark ? QStringLiteral("_white") : QStringLiteral("_black");
    const bool muted = m_state.read(_isCloseAudio);
    key(QStringLiteral("sound"))->setIconName(QStringLiteral("home/") +
                                             (muted ? QStringLiteral("close_audio") : QStringLiteral("open_audio")) + tone);
    key(QStringLiteral("k"))->setIconName(QStringLiteral("home/close_keyboard") + tone);
}

void CustomNumericKeyboard::toggleSound() {
    auto &holder = m_state.holder(_isCloseAudio);
    // The icon is not touched here: the change comes back through the subscription, which calls
    // syncSoundIcon().
    holder.setState(!holder.state());
}

void CustomNumericKeyboard::press(const QString &value) {
    // The callback runs for every key that gets here; muting and the silent list below affect only
    // the sound.
    if (m_onKey) m_onKey(value);
    static const QStringList silent{QStringLiteral("del"), QStringLiteral("next"), QStringLiteral("save"),
                                    QStringLiteral("clear")};
    if (silent.contains(value) || value == QLatin1String("-")) return;
    if (m_state.read(_isCloseAudio)) return;
    // The sound manager plays only digits and the point; "k" reaches it and stays silent.
    KitHooks::playKeySound(value);
}


void CustomNumericKeyboard::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_metrics.panelRadius;
    QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow: below a floating panel, above a docked one.
    const qreal dir = m_floating ? 1 : -1;
    // Copies shifted by 3, 2 and 1 pixels add up where they overlap, and the panel is filled over
    // them afterwards.
    for (int i = 3; i >= 1; --i) {
        QPainterPath s;
        s.addRoundedRect(panel.translated(0, dir * i), radius, radius);
        p.fillPath(s, KitMetrics::withAlpha(pal.shadow, 0.05));
    }
    QPainterPath path;
    path.addRoundedRect(panel, radius, radius);
    p.fillPath(path, pal.softBackground);
    if (m_floating) {
        p.setPen(QPen(pal.outline, 1));
        p.drawPath(path);
    }
}
