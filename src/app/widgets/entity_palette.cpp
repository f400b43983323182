/*
 * Derives the entity screens' colours from the current KitTheme scheme. The scheme is read anew on
 * each call, so a theme switch shows at the next paint, and `context` selects nothing:
 * entityIsDark ignores it.
 */
#include "widgets/entity_palette.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

using KitMetrics::withAlpha;

EntityThemePalette entityPalette(const QWidget *context) {
    const KitColorScheme &s = KitTheme::current();
    // A scheme may come without an outline; its onBackground then stands in.
    const QColor outline = s.outline.value_or(s.onBackground);
    const bool dark = entityIsDark(context);
    if (dark) {
        // Filled by position, so the values must keep the field order of EntityThemePalette.
        // Surface and outline come from the scheme, the rest are fixed.
        return {s.surface, QColor(0x1C, 0x26, 0x21), outline, QColor(0xF0, 0xF6, 0xF2),
                QColor(0xD7, 0xE2, 0xDC), QColor(0x9A, 0xA9, 0xA2), QColor(0x22, 0x30, 0x29),
                QColor(0x02, 0x08, 0x06)};
    }
    return {s.surface, QColor(0xF7, 0xFA, 0xF8), outline, QColor(0x20, 0x35, 0x2B),
            QColor(0x31, 0x46, 0x3D), QColor(0x5E, 0x6D, 0x66), QColor(0xEA, 0xF2, 0xEC),
            QColor(0x28, 0x46, 0x3A)};
}

bool entityIsDark(const QWidget *) { return KitTheme::current().dark; }

QColor entityPageBackgroundColor(const QWidget *) { return KitTheme::current().scaffoldBackground; }

QColor entityTintedBackground(const QWidget *context, const QColor &color, qreal darkAlpha, qreal lightAlpha) {
    return withAlpha(color, entityIsDark(context) ? darkAlpha : lightAlpha);
}

void paintDialogSurface(QPainter *p, const QPainterPath &shape, const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    p->fillPath(shape, pal.surface);
    if (!entityIsDark(context)) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the path: half a pixel lies outside, which GuideHintCard allows for
    // by insetting its shape by 0.5.
    p->setPen(QPen(QColor(0x3F, 0x50, 0x47), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(shape);
    p->restore();
}
