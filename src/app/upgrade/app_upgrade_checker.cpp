/*
 * Asks the server for the newest release and shows the upgrade dialog when it is newer than the
 * local version. _check() runs checkSteps(), swallows what it throws and reports the end. One flag
 * stops overlapping requests of this object, a static one stops a second dialog. The widget may be
 * destroyed during any wait, so its members are touched afterwards only once a QPointer confirms
 * it is still there.
 */
#include "upgrade/app_upgrade_checker.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <optional>

#include "common/json_value.h"
#include "common/mo_storage.h"
#include "net/net_utils.h"
#include "upgrade/app_upgrade_dialog.h"
#include "upgrade/app_upgrade_info.h"
#include "util/app_lifecycle.h"
#include "util/version_utils.h"

bool AppUpgradeChecker::_dialogShowing = false;

AppUpgradeChecker::AppUpgradeChecker(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(AppLifecycle::instance(), &AppLifecycle::resumed, this, [this] { _check(); });
    QTimer::singleShot(0, this, [this] { _check(); });
}

// If the widget dies while its dialog is open, checkSteps() returns before clearing the flag,
// which would block later dialogs.
AppUpgradeChecker::~AppUpgradeChecker() { _dialogShowing = false; }

QCoro::Task<void> AppUpgradeChecker::_check() {
    QPointer<AppUpgradeChecker> self(this);
    try {
        auto steps = checkSteps();
        co_await std::move(steps);
    } catch (...) {
        // A failed dialog must not take the screen down with it.
    }
    if (self)
        Q_EMIT checkFinished();
}

QCoro::Task<void> AppUpgradeChecker::checkSteps() {
    QPointer<AppUpgradeChecker> self(this);
    if (_checking || _dialogShowing)
        co_return;
    const std::optional<QString> local = VersionUtils::appVerName();
    if (!local || local->isEmpty())
        co_return;

    _checking = true;
    std::optional<AppUpgradeInfo> info;
    try {
        auto request = NetUtils::requestData<JsonValue>(Method::Get, QStringLiteral("app_upgrade/windows"));
        const std::optional<JsonValue> data = co_await std::move(request);
        if (data && data->isObject())
            info = AppUpgradeInfo::fromJson(*data);
    } catch (...) {
        info.reset();
    }
    if (!self)
        co_return;
    _checking = false;

    // The dialog flag is tested again because another checker may have opened its dialog during
    // the request.
    if (!info || _dialogShowing || !info->requiresUpgrade(*local))
        co_return;
    // An ordinary release is skipped if it was put off earlier or already offered by this object;
    // a forced one ignores both.
    if (!info->isForceUpgrade &&
        (info->currentVersion == MoStorage::dismissedAppUpgradeVersion() || info->currentVersion == _promptedVersion))
        co_return;

    _dialogShowing = true;
    std::optional<AppUpgradeAction> action;
    try {
        auto showing = showAppUpgradeDialog(this, *info);
        action = co_await std::move(showing);
    } catch (...) {
        _dialogShowing = false;
        throw;
    }
    if (!self)
        co_return;
    // Set after any outcome, Escape included, while only "later" goes into storage.
    if (!info->isForceUpgrade)
        _promptedVersion = info->currentVersion;
    if (action == AppUpgradeAction::later)
        MoStorage::setDismissedAppUpgradeVersion(info->currentVersion);
    _dialogShowing = false;
}
