/*
 * Draws a small pill label in two forms, a widget and a static painter call, both of which take
 * their final colours from colorsFor. Unset colours are filled in first, the foreground before the
 * background, because the dark default background is mixed from it. The widget stores just its
 * label and the optional colours, so theme defaults are looked up again at each paint.
 */
#include "pages/parts/entity_meta_chip.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

EntityMetaChip::EntityMetaChip(const QString &label, std::optional<QColor> fg, std::optional<QColor> bg,
                               QWidget *parent)
    : QWidget(parent), m_label(label), m_fg(fg), m_bg(bg) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor EntityMetaChip::defaultForeground(const QWidget *context) {
    return entityIsDark(context) ? QColor(0xA7, 0xD5, 0xB8) : QColor(0x31, 0x52, 0x42);
}

QColor EntityMetaChip::defaultBackground(const QWidget *context, const QColor &foreground) {
    return entityIsDark(context) ? entityTintedBackground(context, foreground, 0.2) : QColor(0xEA, 0xF2, 0xEC);
}

QColor EntityMetaChip::foregroundColor() const { return m_fg.value_or(defaultForeground(this)); }

QColor EntityMetaChip::backgroundColor() const {
    if (m_bg) return *m_bg;
    return defaultBackground(this, foregroundColor());
}

QSizeF EntityMetaChip::chipSize(const QString &label, double scale) {
    const QFontMetricsF fm(KitMetrics::font(11 * scale, 700));
    // Text measures are rounded up so that the label is not cut, then padded by 8 at each side and
    // 4 above and below: a text of 30.2 by 13.5 gives a chip of 47 by 22.
    return QSizeF(std::ceil(fm.horizontalAdvance(label)) + 16, std::ceil(fm.height()) + 8);
}

EntityMetaChip::Colors EntityMetaChip::colorsFor(const EntityChipLook &chip, const QWidget *context,
                                                 const QColor &ground) {
    const QColor under = ground.isValid() ? ground : entityPalette(context).surface;
    QColor fg = chip.foreground.value_or(defaultForeground(context));
    QColor bg = chip.background.value_or(defaultBackground(context, fg));
    // A chip given light-theme colours takes the dark chip form in dark: its colour as a tint
    // behind a lighter shade of it, not a light blot on the dark card.
    if (entityIsDark(context) && KitColors::luminance(bg) > 0.4) bg = entityTintedBackground(context, fg, 0.22);
    return {bg, KitInk::markInk(fg, bg, under)};
}

void EntityMetaChip::paintChip(QPainter *p, const QPointF &topLeft, const EntityChipLook &chip, const QWidget *context,
                               double scale, const QColor &ground) {
    const Colors c = colorsFor(chip, context, ground);
    const QRectF box(topLeft, chipSize(chip.label, scale));
    // The painter is the caller's: its font, pen and hints come back at the restore.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p->fillPath(path, c.fill);
    p->setFont(KitMetrics::font(11 * scale, 700));
    p->setPen(c.label);
    p->drawText(box, Qt::AlignCenter, chip.label);
    p->restore();
}

// chipSize gives whole numbers already, so toSize loses nothing; the scale stays 1, matching the
// fixed font size in paintEvent.
QSize EntityMetaChip::sizeHint() const { return chipSize(m_label).toSize(); }

void EntityMetaChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // Both colours arrive set, so the defaults in colorsFor do not apply here, but its swap of a
    // light fill in dark and its label adjustment still do.
    const Colors c = colorsFor({m_label, foregroundColor(), backgroundColor()}, this);
    p.fillPath(path, c.fill);
    p.setFont(KitMetrics::font(11, 700));
    p.setPen(c.label);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}
