/*
 * Sets up the shared SMS page for a new login password. sendCode() sends to the account's bound
 * mobile, and submit() checks the entries, then sends that mobile with the code and the hashed
 * password to the user notifier. The busy flag spans the request and keeps a second submit() out.
 */
#include "settings/modify_pwd_page.h"


#include "common/user_providers.h"
#include "net/net_utils.h"
#include "state/state_container.h"

ModifyPwdPage::ModifyPwdPage(QWidget *parent)
    : SmsVerifyPage({.title = QStringLiteral("修改密码"),
                     .sectionTitle = QStringLiteral("身份验证"),
                     .sectionSubtitle = QStringLiteral("密码修改后立即生效，原密码将失效。"),
                     .entry = {.label = QStringLiteral("新密码"),
                               .hint = QStringLiteral("请输入新的登录密码"),
                               .icon = LineIcon::Kind::lock,
                               .obscureText = true},
                     .codeLabel = QStringLiteral("获取验证码"),
                     .sideCard = tipCard(LineIcon::Kind::lightbulb, QStringLiteral("安全建议"),
                                         QStringLiteral("密码不建议与锁屏密码重复。若多人共用设备，修改完成后可同步检查锁屏与操作员权限。")),
                     .actionLabel = QStringLiteral("确认修改密码")},
                    parent) {
    setObjectName(QStringLiteral("ModifyPwdPage"));
    refresh();
}

// Five characters with a code are not enough; six with a code are.
bool ModifyPwdPage::canSubmit() const { return entry().size() >= 6 && !code().isEmpty(); }

void ModifyPwdPage::sendCode() {
    // The entry holds the password here, so the number comes from the account; submit() sends the
    // same bound number along with the code.
    sendCodeTo(boundMobile(), QStringLiteral("当前账号未绑定手机号"), QStringLiteral("获取验证码失败"));
}

void ModifyPwdPage::submit() {
    if (isBusy())
        return;
    const QString password = entry(), authCode = code();
    // Emptiness is listed before length because an empty password also fails the length test, and
    // each case has its own message.
    if (!checksPass({{password.isEmpty(), QStringLiteral("请输入新密码")},
                     {password.size() < 6, QStringLiteral("密码长度不能小于 6 位")},
                     {authCode.isEmpty(), QStringLiteral("请输入验证码")}}))
        return;
    StateContainer *c = StateContainer::instance();
    // Returns before the page is marked busy, so it stays usable without a container.
    if (!c)
        return;
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("mobile"), boundMobile());
    body.insert(QStringLiteral("auth_code"), authCode);
    body.insert(QStringLiteral("password"), net_utils::generateMd5(password));
    // The helper gets the address of m_busy and a refresh() to run. Both must be handed over
    // before the request starts, as its callbacks come from the outcome.
    const SaveOutcome outcome = beginSave(&m_busy, [this] { refresh(); }, QStringLiteral("修改密码成功"));
    c->notifier(UserProviders::userInfo).resetPwd(body, outcome.done, outcome.failed);
}
