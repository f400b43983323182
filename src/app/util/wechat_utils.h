#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

// The binding to the WeChat SDK. This platform has no SDK: the default binding fails every call.
class WeChatSdk {
public:
    virtual ~WeChatSdk() = default;
    // True when the SDK accepted the registration; throws when the call itself fails.
    virtual QCoro::Task<bool> registerApi(QString appId, bool doOnAndroid, bool doOnIOS, QString universalLink) = 0;
};

class WeChatUtils {
public:
    // Registers the app with the SDK once; true when registered. Failures only reach the debug
    // output.
    static QCoro::Task<bool> init();

    // Payment needs the mobile app: a notice says so. Completes when it is closed; without a
    // presenter nothing is shown.
    static QCoro::Task<void> promptOpenAppToRecharge(QWidget *context);
    // The UI that shows the notice (title, message, button); installed with the app's services.
    using NoticePresenter = std::function<QCoro::Task<void>(QWidget *context, QString title, QString message,
                                                            QString button)>;
    static void setNoticePresenter(NoticePresenter presenter);

    static WeChatSdk &sdk();
    static bool isRegistered();

    // Tests: replace the binding (null restores the default) and clear the registered flag.
    static void setSdkForTesting(std::unique_ptr<WeChatSdk> sdk);
    static void resetForTesting();
};
