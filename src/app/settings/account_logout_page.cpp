/*
 * Runs account deletion as a chain in which each step can stop the next: submit() checks the two
 * entries, confirmLogout() waits for the dialog's answer, and logOff() sends the request. Layout,
 * entry fields and the busy flag are inherited from the base page, which gets its texts and
 * warning card through the constructor options. The page may be destroyed while the dialog or the
 * server is still pending, so the later steps reach it through a QPointer.
 */
#include "settings/account_logout_page.h"

#include <QPointer>

#include "common/user_providers.h"
#include "net/net_utils.h"
#include "routers/route_navigator.h"
#include "settings/settings_cards.h"
#include "settings/settings_dialogs.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"

namespace {

SettingsDangerCard *buildWarningCard() {
    // The text button only draws the eye to the warning.
    auto *card = new SettingsDangerCard(
        QStringLiteral("注销前请再次确认"),
        QStringLiteral("建议先检查未结清欠账、预存和借款记录，确认需要保留的数据已经完成导出或人工留档。"),
        QStringLiteral("风险提醒"), [] {});
    card->setObjectName(QStringLiteral("warningCard"));
    return card;
}

}  // namespace

AccountLogoutPage::AccountLogoutPage(QWidget *parent)
    : SmsVerifyPage({.title = QStringLiteral("账号注销"),
                     .sectionTitle = QStringLiteral("身份确认"),
                     .sectionSubtitle = QStringLiteral("请同时填写登录密码和短信验证码，避免误操作。"),
                     .entry = {.label = QStringLiteral("登录密码"),
                               .hint = QStringLiteral("请输入当前登录密码"),
                               .icon = LineIcon::Kind::lock,
                               .obscureText = true},
                     .codeLabel = QStringLiteral("获取验证码"),
                     .sideCard = buildWarningCard(),
                     .actionLabel = QStringLiteral("立即注销账号"),
                     .destructive = true},
                    parent) {
    setObjectName(QStringLiteral("AccountLogoutPage"));
    // The cast holds only because the side card given in the options above comes from
    // buildWarningCard(). Putting another widget type there means changing this line and the type
    // of m_warning.
    m_warning = static_cast<SettingsDangerCard *>(sideCard());
    refresh();
}

bool AccountLogoutPage::canSubmit() const { return !entry().isEmpty() && !code().isEmpty(); }

void AccountLogoutPage::sendCode() {
    sendCodeTo(boundMobile(), QStringLiteral("当前账号未绑定手机号"), QStringLiteral("验证码发送失败"));
}

void AccountLogoutPage::submit() {
    if (isBusy())
        return;
    const QString password = entry(), authCode = code();
    if (!checksPass({{password.isEmpty(), QStringLiteral("请输入密码")}, {authCode.isEmpty(), QStringLiteral("请输入验证码")}}))
        return;
    (void)confirmLogout(password, authCode);
}

// Both strings are taken by value: the coroutine suspends at the dialog, and the locals of
// submit() are gone by the time it resumes.
QCoro::Task<> AccountLogoutPage::confirmLogout(QString password, QString authCode) {
    QPointer<AccountLogoutPage> self(this);
    auto asking = SettingsDialogs::ask(this, QStringLiteral("注销账号"),
                                       QStringLiteral("账号注销后，该账号将无法再次登录，相关数据也会被清除。请确认这是不可逆操作。"),
                                       QStringLiteral("确认注销"));
    const bool confirmed = co_await std::move(asking);
    if (confirmed && self)
        self->logOff(password, authCode);
}

void AccountLogoutPage::logOff(const QString &password, const QString &authCode) {
    StateContainer *c = StateContainer::instance();
    // The busy flag is not yet set while the dialog is open, so two confirmed dialogs could both
    // arrive here. This second check lets only the first one send.
    if (!c || isBusy())
        return;
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("password"), net_utils::generateMd5(password));
    body.insert(QStringLiteral("auth_code"), authCode);
    setBusy(true);
    QPointer<AccountLogoutPage> self(this);
    c->notifier(UserProviders::userInfo)
        .accountLogOff(
            body,
            [self] {
                Toast::show(QStringLiteral("注销成功"));
                // The page may be gone; the account goes all the same.
                if (StateContainer *c = StateContainer::instance())
                    c->notifier(UserProviders::userInfo).logOut();
                // Tested after logOut(), so a page destroyed during the sign-out is not touched.
                // The busy flag is cleared only in the failure callback below.
                if (self)
                    NavigatorUtils::popToRoot(self);
            },
            [self] {
                if (self)
                    self->setBusy(false);
            });
}
