#include "provider/config_providers.h"

#include "util/font_scale_utils.h"

AppConfigState AppConfigState::copyWith(std::optional<double> fontScale, std::optional<bool> hadShowGuide,
                                        std::optional<ThemeMode> themeMode) const {
    AppConfigState next = *this;
    if (fontScale)
        next.fontScale = *fontScale;
    if (hadShowGuide)
        next.hadShowGuide = *hadShowGuide;
    if (themeMode)
        next.themeMode = *themeMode;
    return next;
}

AppConfigStateNotifier::AppConfigStateNotifier() : Notifier<AppConfigState>(loadFromStorage()) {}

AppConfigState AppConfigStateNotifier::loadFromStorage() {
    AppConfigState s;
    s.hadShowGuide = MoStorage::hasShowGuide();
    s.themeMode = MoStorage::themeMode();
    s.locale = MoStorage::locale();
    s.fontScale = FontScaleUtils::snapToOption(MoStorage::fontScale());
    return s;
}

void AppConfigStateNotifier::setHadShowGuide() {
    MoStorage::setHasShowGuide();
    setState(state().copyWith(std::nullopt, true));
}

void AppConfigStateNotifier::changeFontScale(double scale) {
    const double snapped = FontScaleUtils::snapToOption(scale);
    MoStorage::setFontScale(snapped);
    setState(state().copyWith(snapped));
}

void AppConfigStateNotifier::changeDarkMode(ThemeMode mode) {
    MoStorage::setThemeMode(mode);
    setState(state().copyWith(std::nullopt, std::nullopt, mode));
}

const NotifierHolder<AppConfigStateNotifier> ConfigProviders::config{{.name = "config"}};

const DerivedHolder<bool> ConfigProviders::hadShowGuide{
    [](DerivedReader &r) { return r.watch(ConfigProviders::config).hadShowGuide; }, {.name = "hadShowGuide"}};

const DerivedHolder<ThemeMode> ConfigProviders::themeMode{
    [](DerivedReader &r) { return r.watch(ConfigProviders::config).themeMode; }, {.name = "themeMode"}};

const DerivedHolder<std::optional<QLocale>> ConfigProviders::locale{
    [](DerivedReader &r) { return r.watch(ConfigProviders::config).locale; }, {.name = "locale"}};

const DerivedHolder<double> ConfigProviders::fontScale{
    [](DerivedReader &r) { return r.watch(ConfigProviders::config).fontScale; }, {.name = "fontScale"}};

namespace ThemeModeExtension {

QString value(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("浅色");
    case ThemeMode::dark:
        return QStringLiteral("深色");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("跟随系统");
}

}  // namespace ThemeModeExtension
