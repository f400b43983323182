#pragma once

#include <QSize>

class QWidget;

// The app's text scale from the root window's width (reference 375 logical pixels). The root is
// configured on every rebuild of the root view; calling the readers before that is a programming
// error.
namespace ScreenUtils {

struct MediaQuery {
    QSize size;                    // logical pixels
    double devicePixelRatio = 1.0;
};

void config(QWidget *root);        // read live from the widget (not owned; forgotten when destroyed)
void config(const QSize &size, double devicePixelRatio = 1.0);
bool isConfigured();

MediaQuery mediaQuery();
int width();
double scale();         // width / 375 when the width is above 0, else 1.0 (not limited)
bool isTablet();        // shortest side at least 600
double layoutTextScale();

// The rules above as pure functions of a window size.
double scaleFor(const QSize &size);
bool isTabletSize(const QSize &size);
double layoutTextScaleFor(const QSize &size);

}  // namespace ScreenUtils
