/*
 * Sets up the shared SMS page for a new mobile number and returns the number with its code to the
 * opener. sendCode() sends to the number being entered, not to a bound one. submit() makes no
 * request: it checks both entries, marks the page busy and pops with a map.
 */
#include "settings/modify_mobile_page.h"

#include <QVariantMap>

#include "routers/route_navigator.h"

ModifyMobilePage::ModifyMobilePage(QWidget *parent)
    : SmsVerifyPage({.title = QStringLiteral("修改手机号"),
                     .sectionTitle = QStringLiteral("验证信息"),
                     .sectionSubtitle = QStringLiteral("验证码会发送到新手机号，请确认号码可正常接收短信。"),
                     .showsBoundMobile = false,
                     .entry = {.label = QStringLiteral("新手机号"),
                               .hint = QStringLiteral("请输入新的手机号"),
                               .icon = LineIcon::Kind::phone,
                               .keyboardType = Qt::ImhDialableCharactersOnly},
                     .codeLabel = QStringLiteral("发送验证码"),
                     .sideCard = tipCard(LineIcon::Kind::shield, QStringLiteral("本页只负责完成短信验证"),
                                         QStringLiteral("确认后会把新手机号和验证码返回上一页，再由账号接口统一提交修改，避免重复保存。")),
                     .actionLabel = QStringLiteral("确认使用该手机号")},
                    parent) {
    setObjectName(QStringLiteral("ModifyMobilePage"));
    refresh();
}

// Asks for presence only, not for a valid number or code; submit() checks the same two entries
// again, with a message for each.
bool ModifyMobilePage::canSubmit() const { return !entry().isEmpty() && !code().isEmpty(); }

void ModifyMobilePage::sendCode() {
    sendCodeTo(entry(), QStringLiteral("请输入新手机号"), QStringLiteral("验证码发送失败"));
}

void ModifyMobilePage::submit() {
    if (isBusy())
        return;
    const QString mobile = entry(), authCode = code();
    if (!checksPass({{mobile.isEmpty(), QStringLiteral("请输入新手机号")}, {authCode.isEmpty(), QStringLiteral("请输入验证码")}}))
        return;
    // Set before the pop, so a second submit() returns at the busy check and cannot pop another
    // page. It is not reset here.
    setBusy(true);  // the page is on its way out
    NavigatorUtils::pop(this, QVariantMap{{QStringLiteral("mobile"), mobile}, {QStringLiteral("code"), authCode}});
}
