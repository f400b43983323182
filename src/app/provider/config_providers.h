#pragma once

#include <QLocale>
#include <QString>

#include <optional>

#include "common/mo_storage.h"
#include "state/holders.h"

#include <QCoro/QCoroTask>

// The user's preferences that shape the whole app frame.
struct AppConfigState {
    bool hadShowGuide = false;
    ThemeMode themeMode = ThemeMode::system;
    std::optional<QLocale> locale;  // none: follow the system; fixed for the run
    double fontScale = 1.0;         // always one of FontScaleUtils::kOptions

    AppConfigState copyWith(std::optional<double> fontScale = std::nullopt,
                            std::optional<bool> hadShowGuide = std::nullopt,
                            std::optional<ThemeMode> themeMode = std::nullopt) const;

    friend bool operator==(const AppConfigState &, const AppConfigState &) = default;
};

// Each change is written to the store first and published second, so both agree on return.
class AppConfigStateNotifier : public Notifier<AppConfigState> {
public:
    AppConfigStateNotifier();  // reads the store (which must be open)

    void setHadShowGuide();
    void changeFontScale(double scale);
    void changeDarkMode(ThemeMode mode);

    static AppConfigState loadFromStorage();
};

// The start-up configuration: device and version values, then a refresh of the stored account
// and book. Runs once, when the holder is first read; never re-run.
struct ConfigInfoStatus {
    enum class Phase { loading, done, failed };
    Phase phase = Phase::loading;
    QString error;  // what failed, for the debug line
    friend bool operator==(const ConfigInfoStatus &, const ConfigInfoStatus &) = default;
};

class ConfigInfoNotifier : public Notifier<ConfigInfoStatus> {
public:
    ConfigInfoNotifier();

private:
    static QCoro::Task<> run(ConfigInfoNotifier *self, LivenessToken alive);
    void finish(ConfigInfoStatus::Phase phase, const QString &error = {});
};

class ConfigProviders {
public:
    static const NotifierHolder<ConfigInfoNotifier> configInfo;
    static const NotifierHolder<AppConfigStateNotifier> config;
    static const DerivedHolder<bool> hadShowGuide;
    static const DerivedHolder<ThemeMode> themeMode;
    static const DerivedHolder<std::optional<QLocale>> locale;
    static const DerivedHolder<double> fontScale;
};

namespace ThemeModeExtension {
// The name shown on the settings page.
QString value(ThemeMode mode);
}  // namespace ThemeModeExtension
