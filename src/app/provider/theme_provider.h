#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "common/mo_storage.h"
#include "widgets/kit_theme.h"

class StateContainer;

// The colours that differ between the light and the dark theme.
struct ThemePalette {
    QColor background;
    QColor surface;
    QColor outline;
    QColor text;
    QColor secondaryText;
    QColor mutedText;
    QColor fieldFill;
};

// One complete theme: the widget palette, the application style sheet and the UI kit's scheme.
struct AppTheme {
    bool dark = false;
    ThemePalette colors;
    QPalette palette;
    QString styleSheet;
    KitColorScheme kitScheme;
};

class ThemeProvider {
public:
    static constexpr QRgb kBrand = 0xFF2E7D57;
    static constexpr QRgb kSecondary = 0xFF81C784;
    static constexpr QRgb kError = 0xFFC75146;

    // Built once, on first use, and kept for the process.
    static const AppTheme &lightTheme();
    static const AppTheme &darkTheme();

    // The theme a mode stands for; the system mode follows the platform's palette.
    static const AppTheme &themeFor(ThemeMode mode);
    // Puts the theme on the application (palette and style sheet) and the UI kit.
    static void apply(ThemeMode mode);
    // Applies the configured mode now and again on every change of it.
    static void install(StateContainer &container);

private:
    static AppTheme _buildTheme(bool dark);
};
