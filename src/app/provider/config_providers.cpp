/*
 * Keeps the user's display preferences and runs the start-up sequence. The preference notifier
 * loads its state from MoStorage, and each setter writes there before publishing a changed copy;
 * the derived holders narrow that state to single fields. The start-up notifier posts a coroutine
 * that waits for device and version values, refreshes a stored user and then the book, and ends in
 * done or failed. MoStorage must be initialised before either is used. Because the notifier can go
 * away while the coroutine is suspended, the liveness token is checked before the notifier is
 * touched again.
 */
#include "provider/config_providers.h"

#include <QTimer>

#include <stdexcept>

#include "common/book_providers.h"
#include "common/mo_exception.h"
#include "common/session_manager.h"
#include "common/user_providers.h"
#include "net/net_utils.h"
#include "state/state_container.h"
#include "util/device.h"
#include "util/font_scale_utils.h"
#include "util/toast.h"
#include "util/version_utils.h"

// An empty argument keeps the present value, so a caller names only what changes. The locale has
// no parameter and is carried over as it is.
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

// The stored values go straight into the base class, so the first reader sees them and not the
// struct's defaults. loadFromStorage can be called this early because it is static.
AppConfigStateNotifier::AppConfigStateNotifier() : Notifier<AppConfigState>(loadFromStorage()) {}

AppConfigState AppConfigStateNotifier::loadFromStorage() {
    AppConfigState s;
    s.hadShowGuide = MoStorage::hasShowGuide();
    s.themeMode = MoStorage::themeMode();
    s.locale = MoStorage::locale();
    // The stored number may lie between the options; snapping it on load keeps the rule that the
    // state holds one of them.
    s.fontScale = FontScaleUtils::snapToOption(MoStorage::fontScale());
    return s;
}

void AppConfigStateNotifier::setHadShowGuide() {
    MoStorage::setHasShowGuide();
    setState(state().copyWith(std::nullopt, true));
}

void AppConfigStateNotifier::changeFontScale(double scale) {
    // Store and state get the same snapped value, so a later load gives back what was published
    // here.
    const double snapped = FontScaleUtils::snapToOption(scale);
    MoStorage::setFontScale(snapped);
    setState(state().copyWith(snapped));
}

void AppConfigStateNotifier::changeDarkMode(ThemeMode mode) {
    MoStorage::setThemeMode(mode);
    setState(state().copyWith(std::nullopt, std::nullopt, mode));
}

// Defined above the holders derived from it, since statics within one file are initialised in
// order of definition.
const NotifierHolder<AppConfigStateNotifier> ConfigProviders::config{{.name = "config"}};

const DerivedHolder<bool> ConfigProviders::hadShowGuide =
    select(ConfigProviders::config, &AppConfigStateNotifier::State::hadShowGuide, {.name = "hadShowGuide"});

const DerivedHolder<ThemeMode> ConfigProviders::themeMode =
    select(ConfigProviders::config, &AppConfigStateNotifier::State::themeMode, {.name = "themeMode"});

const DerivedHolder<std::optional<QLocale>> ConfigProviders::locale{
    [](DerivedReader &r) { return r.watch(ConfigProviders::config).locale; }, {.name = "locale"}};

const DerivedHolder<double> ConfigProviders::fontScale =
    select(ConfigProviders::config, &AppConfigStateNotifier::State::fontScale, {.name = "fontScale"});

namespace ThemeModeExtension {

QString value(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("浅色");
    case ThemeMode::dark:
        return QStringLiteral("深色");
    case ThemeMode::system:
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // a label.
        break;
    }
    return QStringLiteral("跟随系统");
}

}  // namespace ThemeModeExtension

// ---- start-up configuration ------------------------------------------------------------------

ConfigInfoNotifier::ConfigInfoNotifier() {
    // The container attaches the notifier after construction; start on the next turn.
    QTimer::singleShot(0, [this, alive = livenessToken()] {
        // The timer has no context object to cancel it, so it can fire after the notifier is gone.
        // The token, captured by value, is asked before `this` is used.
        if (alive.isAlive())
            (void)run(this, alive);
    });
}

void ConfigInfoNotifier::finish(ConfigInfoStatus::Phase phase, const QString &error) {
    setState(ConfigInfoStatus{phase, error});
}

// Static, with the notifier and the token as parameters, so both are copied into the coroutine
// frame and outlast each suspension. After an await, `self` may dangle until `alive` has been
// checked.
QCoro::Task<> ConfigInfoNotifier::run(ConfigInfoNotifier *self, LivenessToken alive) {
    try {
        // Thrown inside the try, so a closed store ends as the failed phase with a text rather
        // than escaping from the coroutine.
        if (!MoStorage::isInitialized())
            throw std::logic_error("MoStorage is not initialized.");
        // Both tasks are created before either is awaited. QCoro tasks start at once, so the two
        // can overlap instead of running one after the other.
        auto device = Device::initDeviceInfo();
        auto version = VersionUtils::initVersionInfo();
        co_await std::move(device);
        co_await std::move(version);
        if (!alive.isAlive())
            co_return;
        // With no stored user there is nothing to refresh, and the sequence goes on to done.
        if (MoStorage::userinfo()) {
            // This inner try keeps a MoException from failing the start-up. If the user request
            // throws one, loginSuccess and the book request are skipped, yet the phase still
            // becomes done. Other exceptions reach the outer handler and give failed.
            try {
                auto fetchUser = UserInfoState::updateUserInfo();
                const UserInfo user = co_await std::move(fetchUser);
                if (!alive.isAlive())
                    co_return;
                StateContainer *container = self->container();
                if (container)
                    container->notifier(UserProviders::userInfo).loginSuccess(user);
                auto fetchBook = BookInfoState::requestBookInfo();
                const BookInfo book = co_await std::move(fetchBook);
                if (!alive.isAlive())
                    co_return;
                // Read again after the suspension rather than reusing the pointer taken before it.
                container = self->container();
                if (container)
                    container->notifier(BookProviders::bookInfo).onSuccess(book);
            } catch (const MoException &e) {
                if (net_utils::isSessionExpiredCode(e.code()))
                    SessionManager::handleSessionExpired(e.code(), e.msg());
                Toast::showFailure(e.msg(), QStringLiteral("获取数据失败"));
            }
        }
        // Checked again because the path through the inner handler arrives here without a check.
        if (alive.isAlive())
            self->finish(ConfigInfoStatus::Phase::done);
    } catch (...) {
        const QString error = failureText(std::current_exception());
        if (alive.isAlive())
            self->finish(ConfigInfoStatus::Phase::failed, error);
    }
}

const NotifierHolder<ConfigInfoNotifier> ConfigProviders::configInfo{{.name = "configInfo"}};
