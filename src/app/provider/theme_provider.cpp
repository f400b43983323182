/*
 * Builds a light and a dark theme from a small set of colours and puts one of them on the running
 * application. Each theme starts as a ThemePalette, from which the widget palette, the style sheet
 * and the kit scheme are derived, so the three agree on their colours. Both themes are built when
 * first asked for and then shared by reference. A mode is resolved to a theme before anything is
 * applied; installing applies the configured mode once, and a subscription repeats that on later
 * changes.
 */
#include "provider/theme_provider.h"

#include <QApplication>
#include <QGuiApplication>

#include <optional>

#include "provider/config_providers.h"
#include "state/state_container.h"
#include "widgets/my_scroll_view.h"

namespace {

// The alpha byte of rgb is overwritten, so the FF in kBrand has no effect here: 0.26 gives the
// brand colour at 26 percent.
QColor withAlpha(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

// Translucent colours need this form in the style sheet, because QColor::name() writes #RRGGBB and
// drops the alpha. The brand colour at 0.9 becomes "rgba(46, 125, 87, 0.90)".
QString rgba(const QColor &c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 2));
}

// The colours are matched to the fields of ThemePalette by position. Every field is a QColor, so
// reordering the struct without reordering both lists would still compile and silently swap
// colours.
ThemePalette paletteFor(bool dark) {
    if (dark)
        return {QColor::fromRgba(0xFF0E1411), QColor::fromRgba(0xFF151C18), QColor::fromRgba(0xFF334139),
                QColor::fromRgba(0xFFF0F6F2), QColor::fromRgba(0xFFD7E2DC), QColor::fromRgba(0xFF9AA9A2),
                QColor::fromRgba(0xFF1C2621)};
    return {QColor::fromRgba(0xFFF4F7F3), QColor(Qt::white),           QColor::fromRgba(0xFFE1EADF),
            QColor::fromRgba(0xFF20352B), QColor::fromRgba(0xFF31463D), QColor::fromRgba(0xFF5E6D66),
            QColor::fromRgba(0xFFF7FAF8)};
}

QPalette widgetPalette(const ThemePalette &p) {
    const QColor brand = QColor::fromRgba(ThemeProvider::kBrand);
    QColor disabled = p.mutedText;
    disabled.setAlphaF(0.6f);
    QPalette pal;
    pal.setColor(QPalette::Window, p.background);
    pal.setColor(QPalette::WindowText, p.text);
    pal.setColor(QPalette::Base, p.fieldFill);
    pal.setColor(QPalette::AlternateBase, p.surface);
    pal.setColor(QPalette::ToolTipBase, p.surface);
    pal.setColor(QPalette::ToolTipText, p.text);
    pal.setColor(QPalette::PlaceholderText, p.mutedText);
    pal.setColor(QPalette::Text, p.secondaryText);
    pal.setColor(QPalette::Button, p.surface);
    pal.setColor(QPalette::ButtonText, p.text);
    pal.setColor(QPalette::BrightText, Qt::white);
    pal.setColor(QPalette::Light, p.surface);
    pal.setColor(QPalette::Midlight, p.outline);
    pal.setColor(QPalette::Mid, p.outline);
    pal.setColor(QPalette::Dark, p.outline);
    pal.setColor(QPalette::Shadow, p.outline);
    pal.setColor(QPalette::Highlight, withAlpha(ThemeProvider::kBrand, 0.26));
    pal.setColor(QPalette::HighlightedText, p.text);
    pal.setColor(QPalette::Link, brand);
    pal.setColor(QPalette::LinkVisited, brand);
    // Must follow the calls above: setColor without a group writes the role for all groups, the
    // disabled one included, and would overwrite these entries.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        pal.setColor(QPalette::Disabled, role, disabled);
    return pal;
}

QString styleSheetFor(const ThemePalette &p) {
    const QColor brand = QColor::fromRgba(ThemeProvider::kBrand);
    QColor disabled = p.mutedText;
    disabled.setAlphaF(0.6f);
    const QString sheet = QStringLiteral(
        "QLineEdit, QTextEdit, QPlainTextEdit {"
        " background: %1; border: 1px solid %2; border-radius: 8px; color: %3; padding: 4px 8px;"
        " selection-background-color: %4; }"
        "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1.5px solid %5; }"
        "QLineEdit:disabled { color: %6; }"
        "QPushButton { min-width: 50px; min-height: 30px; border-radius: 10px; padding: 6px 10px;"
        " font-size: 14px; font-weight: 600; color: %5; border: 1px solid %7; background: transparent; }"
        "QPushButton:default { background: %5; color: white; border: none; }"
        "QPushButton:default:disabled { background: %2; color: rgba(255, 255, 255, 0.65); }"
        "QPushButton:disabled { color: %6; }"
        "QCheckBox::indicator { width: 16px; height: 16px; border: 1.4px solid %2; border-radius: 4px; }"
        "QCheckBox::indicator:checked { background: %5; border-color: %5; }"
        "QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %2; }"
        "QToolTip { background: %8; color: %9; border: 1px solid %2; }") + thinScrollBarStyleSheet();
    // The nine strings fill %1 to %9 in order, so a new colour has to be added at the matching
    // place. The scroll bar rules are already appended to the sheet, so a numbered marker in them
    // would be filled as well.
    return sheet.arg(p.fieldFill.name(), p.outline.name(), p.text.name(), rgba(withAlpha(ThemeProvider::kBrand, 0.26)),
                     brand.name(), rgba(disabled), rgba(withAlpha(ThemeProvider::kBrand, 0.9)), p.surface.name(),
                     p.text.name());
}

// Qt 6.4 has no colour-scheme hint; the platform's own palette, taken before the first theme
// replaces it, tells light from dark.
std::optional<bool> &platformDark() {
    static std::optional<bool> dark;
    return dark;
}

bool platformIsDark() {
    // The answer is stored only once a GUI application exists. Before that the result is light and
    // nothing is kept, so a later call can still measure the palette. A window lightness of 127
    // counts as dark, 128 as light.
    if (!platformDark() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        platformDark() = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return platformDark().value_or(false);
}

}  // namespace

// The colours must be set first, since the palette, the style sheet and the kit scheme all read
// them.
AppTheme ThemeProvider::_buildTheme(bool dark) {
    AppTheme theme;
    theme.dark = dark;
    theme.colors = paletteFor(dark);
    theme.palette = widgetPalette(theme.colors);
    theme.styleSheet = styleSheetFor(theme.colors);
    KitColorScheme kit;
    kit.dark = dark;
    kit.surface = theme.colors.surface;
    kit.outline = theme.colors.outline;
    kit.onBackground = theme.colors.text;
    kit.primary = QColor::fromRgba(kBrand);
    kit.scaffoldBackground = theme.colors.background;
    kit.appBarBackground = theme.colors.background;
    theme.kitScheme = kit;
    return theme;
}

const AppTheme &ThemeProvider::lightTheme() {
    static const AppTheme theme = _buildTheme(false);
    return theme;
}

const AppTheme &ThemeProvider::darkTheme() {
    static const AppTheme theme = _buildTheme(true);
    return theme;
}

const AppTheme &ThemeProvider::themeFor(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return lightTheme();
    case ThemeMode::dark:
        return darkTheme();
    case ThemeMode::system:
        // Leaves the switch for the palette check below it, which picks one of the same two shared
        // themes.
        break;
    }
    return platformIsDark() ? darkTheme() : lightTheme();
}

void ThemeProvider::apply(ThemeMode mode) {
    const AppTheme &theme = themeFor(mode);
    // Without a QApplication the cast gives null and the style sheet and palette are skipped; the
    // kit's scheme is still set.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setStyleSheet(theme.styleSheet);
        QApplication::setPalette(theme.palette);
    }
    KitTheme::setCurrent(theme.kitScheme);
}

void ThemeProvider::install(StateContainer &container) {
    apply(container.read(ConfigProviders::themeMode));
    container.subscribe(ConfigProviders::themeMode, &container, [](ThemeMode mode) { apply(mode); });
}
