#include "widgets/kit_theme.h"

#include <QApplication>
#include <QWidget>

namespace {

KitColorScheme &state() {
    static KitColorScheme scheme = KitTheme::lightScheme();
    return scheme;
}

}  // namespace

namespace KitTheme {

KitColorScheme lightScheme() {
    KitColorScheme s;
    s.dark = false;
    s.surface = QColor(0xFF, 0xFF, 0xFF);
    s.outline = QColor(0xDC, 0xE6, 0xE0);
    s.onBackground = QColor(0x1A, 0x1C, 0x1B);
    s.primary = QColor(0x2E, 0x7D, 0x57);
    s.scaffoldBackground = QColor(0xF3, 0xF6, 0xF4);
    return s;
}

KitColorScheme darkScheme() {
    KitColorScheme s;
    s.dark = true;
    s.surface = QColor(0x16, 0x1F, 0x1A);
    s.outline = QColor(0x33, 0x43, 0x3A);
    s.onBackground = QColor(0xE2, 0xE8, 0xE4);
    s.primary = QColor(0x5C, 0xB6, 0x88);
    s.scaffoldBackground = QColor(0x0E, 0x14, 0x11);
    s.appBarBackground = QColor(0x14, 0x1C, 0x18);
    return s;
}

const KitColorScheme &current() { return state(); }

void setCurrent(const KitColorScheme &scheme) {
    state() = scheme;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *w : widgets) w->update();
    }
}

void setDark(bool dark) { setCurrent(dark ? darkScheme() : lightScheme()); }

}  // namespace KitTheme
