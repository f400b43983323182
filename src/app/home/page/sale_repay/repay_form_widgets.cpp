/*
 * Draws the repay form's labelled switch and builds its row of pay method buttons. The switch
 * paints label, optional suffix, track and knob itself and takes its on/off state from its base
 * class. The button row reports a pick through its callback and does not select it; the highlight
 * moves when the owner calls setCurrent() with the key.
 */
#include "home/page/sale_repay/repay_form_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"

namespace {
const QColor kOrange = QColor::fromRgba(0xFFEF6C00);
const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
}  // namespace

RepaySwitchTile::RepaySwitchTile(const QString &label, bool pill, std::function<void(bool)> onToggle, QWidget *parent)
    : SwitchControl(std::move(onToggle), parent), m_label(label), m_pill(pill) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    TextScaleScope::setBasePixelSize(this, 14);
    setMinimumHeight(40);
}

void RepaySwitchTile::setLabel(const QString &label) {
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    // The size hint is measured from the label, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void RepaySwitchTile::setSuffix(const QString &suffix, KitInk::Role color) {
    m_suffix = suffix;
    m_suffixColor = color;
    update();
}

QSize RepaySwitchTile::sizeHint() const {
    const QFontMetrics fm(font());
    // The 80 covers what paintEvent() puts around the text with the wider track: 4 of side inset,
    // 46 of track, 10 before it and 8 ahead of the suffix, with 12 to spare.
    return {fm.horizontalAdvance(m_label + m_suffix) + 80, std::max(40, fm.height() + 16)};
}

void RepaySwitchTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const QRectF r = QRectF(rect()).adjusted(2, 0, -2, 0);
    const QSizeF knobBox = m_pill ? QSizeF(46, 26) : QSizeF(40, 22);
    const QRectF track(r.right() - knobBox.width(), r.center().y() - knobBox.height() / 2, knobBox.width(),
                       knobBox.height());
    QFont f = font();
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(pal.strongText);
    // The text ends 10 before the track, so a long label is elided and does not run under the
    // switch.
    const QRectF textBox(r.left(), r.top(), track.left() - r.left() - 10, r.height());
    const QFontMetricsF fm(f);
    const QString label = fm.elidedText(m_label, Qt::ElideRight, textBox.width());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, label);
    if (!m_suffix.isEmpty()) {
        // The label takes its width first and the suffix gets what is left. In a 200 wide box a
        // 120 wide label leaves 200 - 128 = 72; when nothing is left the width is held at 0.
        const qreal used = fm.horizontalAdvance(label) + 8;
        QFont small = f;
        // The floor of 12 also covers a font sized in points, for which pixelSize() gives -1.
        small.setPixelSize(std::max(12, f.pixelSize() - 2));
        p.setFont(small);
        p.setPen(KitInk::color(m_suffixColor));
        p.drawText(textBox.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(small).elidedText(m_suffix, Qt::ElideRight, std::max(0.0, textBox.width() - used)));
    }
    const QColor onColor = m_pill ? kOrange : kGreen;
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p.fillPath(path, isOn() ? onColor : KitMetrics::withAlpha(pal.mutedText, 0.35));
    // The knob keeps a margin of 3 on its sides. On the 46 by 26 track it is 20 wide and moves
    // from 3 to 23 off the left edge.
    const qreal d = track.height() - 6;
    const qreal x = isOn() ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

const QList<PayMethodSegments::Method> &PayMethodSegments::methods() {
    // The order here is the order of the buttons.
    static const QList<Method> all{{1, QStringLiteral("微信")},
                                   {2, QStringLiteral("支付宝")},
                                   {3, QStringLiteral("现金")},
                                   {4, QStringLiteral("转账")}};
    return all;
}

// A key outside the list gives an empty name.
QString PayMethodSegments::nameOf(qint64 key) {
    for (const Method &m : methods())
        if (m.key == key)
            return m.name;
    return {};
}

PayMethodSegments::PayMethodSegments(std::function<void(qint64)> onPick, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const Method &m : methods()) {
        // Copied so that both lambdas hold the key by value after the loop has moved on.
        const qint64 key = m.key;
        auto *b = new StyledButton(
            m.name,
            [this, key](const QWidget *w) {
                // The style is derived from m_current on each call, since setCurrent() does no
                // more than store the key and ask the buttons to repaint.
                const bool on = m_current == key;
                ButtonStyle s = on ? EntityControlStyles::primaryElevated(w, 34, 10)
                                   : EntityControlStyles::secondaryOutlined(w, 34, 10);
                if (on)
                    s.background = kGreen;
                s.minWidth = -1;
                s.fontPx = 13 * TextScaleScope::of(w);
                return s;
            },
            [onPick, key] {
                if (onPick)
                    onPick(key);
            },
            this);
        b->setAccessibleName(m.name);
        b->setClickOnEnter(false);
        // Equal stretch shares the row's width evenly among the buttons.
        row->addWidget(b, 1);
        m_buttons << b;
    }
}

void PayMethodSegments::setCurrent(qint64 key) {
    if (key == m_current)
        return;
    // A key that no button has leaves them all unselected.
    m_current = key;
    for (StyledButton *b : m_buttons)
        b->update();
}
