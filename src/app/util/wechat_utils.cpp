/*
 * Registers the app with a replaceable WeChat binding and shows a notice that sends the user to
 * the phone app for payment. Calls reach the SDK through binding(), which creates the default
 * object whenever none is set, so sdk() has something to refer to. A successful registration is
 * remembered in a flag that init checks first.
 */
#include "util/wechat_utils.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

#include "common/build_settings.h"

namespace {

// No native WeChat component serves this platform.
class UnavailableWeChatSdk : public WeChatSdk {
public:
    QCoro::Task<bool> registerApi(QString, bool, bool, QString) override {
        throw std::runtime_error("WeChat SDK is not available on this platform");
        // This unreachable co_return makes the function a coroutine, so the exception is kept in
        // the task and rethrown where init awaits it.
        co_return false;
    }
};

bool g_registered = false;
WeChatUtils::NoticePresenter g_notice;

std::unique_ptr<WeChatSdk> &binding() {
    static std::unique_ptr<WeChatSdk> sdk;
    if (!sdk)
        sdk = std::make_unique<UnavailableWeChatSdk>();
    return sdk;
}

}  // namespace

WeChatSdk &WeChatUtils::sdk() {
    return *binding();
}

bool WeChatUtils::isRegistered() {
    return g_registered;
}

QCoro::Task<bool> WeChatUtils::init() {
    if (g_registered)
        co_return true;
    try {
        auto registering = sdk().registerApi(BuildSettings::wechatAppId(), true, true, QString());
        const bool ok = co_await std::move(registering);
        // The flag is set on acceptance alone, so after a refusal or an exception the next init
        // call tries again.
        if (ok) {
            g_registered = true;
            qDebug().noquote() << QStringLiteral("微信SDK初始化成功");
            co_return true;
        }
        qDebug().noquote() << QStringLiteral("微信SDK注册失败");
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("微信初始化失败: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("微信初始化失败: ") + QStringLiteral("unknown error");
    }
    co_return false;
}

void WeChatUtils::setNoticePresenter(NoticePresenter presenter) { g_notice = std::move(presenter); }

QCoro::Task<void> WeChatUtils::promptOpenAppToRecharge(QWidget *context) {
    if (!g_notice)
        co_return;
    auto showing = g_notice(context, QStringLiteral("请前往 App 充值"),
                            QStringLiteral("Windows 版暂不支持微信支付，请打开岚舟记账手机 App 完成充值。"),
                            QStringLiteral("知道了"));
    co_await std::move(showing);
}

// The registered flag stays as it is, so after an earlier success init returns without reaching
// the new binding. Call resetForTesting before this, not after, because it drops the binding too.
void WeChatUtils::setSdkForTesting(std::unique_ptr<WeChatSdk> sdk) {
    binding() = std::move(sdk);
}

void WeChatUtils::resetForTesting() {
    g_registered = false;
    binding().reset();
}
