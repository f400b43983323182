/*
 * Derives text scale and tablet layout from one process-wide root, which is either a live widget
 * or a fixed size. The argument-free readers pass mediaQuery()'s size to the pure functions, and
 * the latest config() call decides the source.
 */
#include "util/screen_utils.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ScreenUtils {
namespace {

constexpr double kReferenceWidth = 375.0;
constexpr int kTabletShortestSide = 600;

struct Root {
    bool configured = false;
    QPointer<QWidget> widget;
    // Tells a destroyed widget, whose QPointer has become null, from a fixed size that never had
    // one.
    bool hasWidget = false;
    MediaQuery fixed;
};

Root &root() {
    static Root r;
    return r;
}

}  // namespace

void config(QWidget *widget) {
    Root &r = root();
    // A null widget still counts as configured; mediaQuery() then gives the last fixed size, or
    // the default.
    r.configured = true;
    r.widget = widget;
    r.hasWidget = widget != nullptr;
}

void config(const QSize &size, double devicePixelRatio) {
    Root &r = root();
    r.configured = true;
    r.widget = nullptr;
    r.hasWidget = false;
    r.fixed = MediaQuery{size, devicePixelRatio};
}

bool isConfigured() { return root().configured; }

MediaQuery mediaQuery() {
    const Root &r = root();
    Q_ASSERT_X(r.configured, "ScreenUtils", "config() must be called first");
    if (r.hasWidget) {
        // A destroyed root leaves an empty window: scale 1.0 rather than a dangling read.
        if (!r.widget)
            return MediaQuery{};
        return MediaQuery{r.widget->size(), r.widget->devicePixelRatioF()};
    }
    return r.fixed;
}

int width() { return mediaQuery().size.width(); }
double scale() { return scaleFor(mediaQuery().size); }
bool isTablet() { return isTabletSize(mediaQuery().size); }
double layoutTextScale() { return layoutTextScaleFor(mediaQuery().size); }

double scaleFor(const QSize &size) {
    // 750 wide gives 2.0; a default QSize has width -1 and gives 1.0.
    return size.width() > 0 ? size.width() / kReferenceWidth : 1.0;
}

bool isTabletSize(const QSize &size) {
    return std::min(size.width(), size.height()) >= kTabletShortestSide;
}

double layoutTextScaleFor(const QSize &size) {
    if (!isTabletSize(size))
        return scaleFor(size);
    // A tablet is at least 600 wide, so its scale of 1.6 or more comes out as 1.08.
    return std::clamp(scaleFor(size), 1.0, 1.08);
}

}  // namespace ScreenUtils
