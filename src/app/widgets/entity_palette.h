#pragma once

#include <QColor>

class QPainter;
class QPainterPath;
class QWidget;

// The eight colours of the management screens, one set per brightness.
struct EntityThemePalette {
    QColor surface;
    QColor softBackground;
    QColor outline;
    QColor strongText;
    QColor bodyText;
    QColor mutedText;
    QColor headerBackground;
    QColor shadow;
};

EntityThemePalette entityPalette(const QWidget *context = nullptr);
bool entityIsDark(const QWidget *context = nullptr);
QColor entityPageBackgroundColor(const QWidget *context = nullptr);
QColor entityTintedBackground(const QWidget *context, const QColor &color, qreal darkAlpha = 0.24,
                              qreal lightAlpha = 0.12);

// The card of a dialog or a sheet: the surface colour; in dark also a 1 px light rim, since there
// the surface and the dimmed page below differ by a shade only.
void paintDialogSurface(QPainter *p, const QPainterPath &shape, const QWidget *context);
