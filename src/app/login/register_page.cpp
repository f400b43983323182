/*
 * Builds the registration form for one user type and carries a registration through to a signed-in
 * session. Edits and countdown changes go to _refresh, which gives the submit button an action
 * only while _canSubmit holds. _register repeats the checks with a message for each, creates the
 * account, completes the sign-in with the returned user and pops back to the first route.
 * _submitting covers that whole sequence, so a second request cannot start from the button in
 * between.
 */
#include "login/register_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "common/mo_exception.h"
#include "common/user_providers.h"
#include "pages/metrics/auth_adaptive_layout.h"
#include "pages/parts/form_action_foot.h"
#include "pages/sign_in/auth_widgets.h"
#include "login/login_provider.h"
#include "pages/sign_in/sign_in_steps.h"
#include "net/net_utils.h"
#include "routers/navigator.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "widgets/form_keys.h"
#include "widgets/my_app_bar.h"

namespace {
// Shared by _canSubmit and _register. The password hint and the error toast spell out the 6 in
// their text, so a change here has to be made there too.
constexpr int kMinPasswordLength = 6;
const QColor kIdentityRed = QColor::fromRgba(0xFFC62828);
}  // namespace

RegisterPage::RegisterPage(int userType, QWidget *parent) : QWidget(parent), m_userType(userType) {
    setObjectName(QStringLiteral("RegisterPage"));
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    const QString identity = _identityText();
    m_header = new AuthBrandHeader(
        QStringLiteral("创建%1账号").arg(identity), QStringLiteral("注册后即可进入账本并开始记账。"), QString(), true, false,
        [identity](const AuthBrandHeader *h) {
            const bool wide = h->windowWidth() >= 720;
            const double scale = h->textScale();
            const int base = qRound((wide ? 22 : 24) * scale);
            const int big = qRound((wide ? 30 : 34) * scale);
            // The first arg call fills both %1 places. The last call takes two strings at once, so
            // the text put in for %3 is not searched for %4.
            return QStringLiteral("<span style=\"font-size:%1px\">创建</span>"
                                  "<span style=\"font-size:%2px; color:%3\">%4</span>"
                                  "<span style=\"font-size:%1px\">账号</span>")
                .arg(base)
                .arg(big)
                .arg(kIdentityRed.name(), identity.toHtmlEscaped());
        },
        column);
    col->addWidget(m_header);
    col->addSpacing(18);

    auto *panelContent = new QWidget;
    auto *pc = new QVBoxLayout(panelContent);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(14);
    m_phoneField = new AuthInputField(QStringLiteral("注册手机号"), QStringLiteral("请输入 11 位手机号"), LineIcon::Kind::phone,
                                      AuthInputField::Keyboard::phone, false, nullptr, panelContent);
    pc->addWidget(m_phoneField);
    m_passwordField = AuthInputField::password(QStringLiteral("登录密码"), QStringLiteral("请输入至少 6 位密码"), panelContent);
    pc->addWidget(m_passwordField);
    m_codeButton = new AuthCodeButton([this] { _sendCode(); });
    m_codeField = AuthInputField::smsCode(m_codeButton, panelContent);
    pc->addWidget(m_codeField);
    // Kept out of panelContent because it goes into the action foot below, not into the card.
    m_submitButton = new AuthPrimaryButton(QStringLiteral("完成注册"), {});
    col->addWidget(new AuthPanelCard(panelContent, 18, column));

    m_body = new AuthScrollBody(column);
    // Under the card, as wide as its fields; pinned to the window's foot on a low window.
    auto *foot = new FormActionFoot(m_body, panelContent);
    foot->add(m_submitButton);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QString(), QStringLiteral("注册账号"), {}, std::nullopt, this));
    // Stretch 1 gives the form the height that the app bar leaves.
    outer->addWidget(new AuthPageBackground(FormActionFoot::stack(m_body, foot, true), this), 1);

    for (QLineEdit *edit : {phoneEdit(), passwordEdit(), codeEdit()})
        connect(edit, &QLineEdit::textChanged, this, [this] { _refresh(); });
    if (StateContainer *c = StateContainer::instance()) {
        // Registration has its own flag and countdown, so a code requested on the login page does
        // not hold up this button.
        c->holder(LoginProvider::isSendRegisterCode).setState(false);
        SignInSteps::watchCode(m_subscriptions, this, LoginProvider::isSendRegisterCode,
                               LoginProvider::registerCountdown, [this] { _refresh(); });
    }
    _refresh();
    FormKeys::submitOnEnter(this, m_submitButton);
}

// Type 1 is the supplier; any other value is worded as the buyer. Only the wording is decided
// here, and _register sends m_userType unchanged.
QString RegisterPage::_identityText() const {
    return m_userType == 1 ? QStringLiteral("供货方") : QStringLiteral("买货方");
}

QLineEdit *RegisterPage::phoneEdit() const {
    return m_phoneField->lineEdit();
}
QLineEdit *RegisterPage::passwordEdit() const {
    return m_passwordField->lineEdit();
}
QLineEdit *RegisterPage::codeEdit() const {
    return m_codeField->lineEdit();
}

// Lengths are taken after trimming, the same form in which _register sends the values. Four
// characters padded with spaces to eight still count as four and fail the minimum of 6.
bool RegisterPage::_canSubmit() const {
    return phoneEdit()->text().trimmed().size() == 11 && passwordEdit()->text().trimmed().size() >= kMinPasswordLength &&
           !codeEdit()->text().trimmed().isEmpty() && !_submitting;
}

void RegisterPage::_refresh() {
    m_submitButton->setText(_submitting ? QStringLiteral("注册中...") : QStringLiteral("完成注册"));
    // Replaces the action on each refresh: an empty function when the form cannot be submitted,
    // otherwise one that starts _register and drops its task.
    m_submitButton->setOnPressed(_canSubmit() ? std::function<void()>([this] { (void)_register(); })
                                              : std::function<void()>());
    if (StateContainer *c = StateContainer::instance())
        m_codeButton->showState(c->read(LoginProvider::isSendRegisterCode), c->read(LoginProvider::registerCountdown));
}

void RegisterPage::_sendCode() {
    SignInSteps::sendCode(phoneEdit()->text().trimmed(), LoginProvider::isSendRegisterCode,
                          LoginProvider::registerCountdown);
}

// Checks run in the order of the fields on the form, and the first failure ends the call with its
// own toast. They come before _submitting is set, so an early return leaves the button as it was.
QCoro::Task<> RegisterPage::_register() {
    const QString phone = phoneEdit()->text().trimmed();
    const QString password = passwordEdit()->text().trimmed();
    const QString code = codeEdit()->text().trimmed();
    if (phone.size() != 11) {
        other_utils::showToast(QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    if (password.size() < kMinPasswordLength) {
        other_utils::showToast(QStringLiteral("密码长度不能少于 6 位"));
        co_return;
    }
    if (code.isEmpty()) {
        other_utils::showToast(QStringLiteral("请输入验证码"));
        co_return;
    }
    _submitting = true;
    _refresh();
    // Both awaits can outlast the page, so what follows them tests this pointer before touching a
    // member.
    QPointer<RegisterPage> self(this);
    try {
        JsonValue body = JsonValue::makeObject();
        body.insert(QStringLiteral("user_type"), m_userType);
        body.insert(QStringLiteral("mobile"), phone);
        body.insert(QStringLiteral("password"), net_utils::generateMd5(password));
        body.insert(QStringLiteral("auth_code"), code);
        auto request = UserInfoState::registerUser(std::move(body));
        UserInfo user = co_await std::move(request);
        // Shown once the account exists, before the sign-in steps begin.
        other_utils::showToast(QStringLiteral("注册成功"));
        auto complete = SignInSteps::completeSignIn(std::move(user));
        co_await std::move(complete);
        // The sign-in just completed may already have removed this page. Without the page or a
        // navigator around it there is nothing to pop.
        if (self) {
            if (Navigator *nav = Navigator::of(self))
                nav->popToFirst();
        }
    } catch (const MoException &e) {
        Toast::showFailure(e.msg(), QStringLiteral("注册失败"));
    } catch (...) {
        other_utils::showToast(QStringLiteral("注册失败"));
    }
    // Tested again because popping the routes can take this page with it.
    if (self) {
        self->_submitting = false;
        self->_refresh();
    }
}

void RegisterPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const int w = e->size().width();
    // From a width of 1100 the panel may be 40 wider: 1099 gets the plain maximum, 1100 gets the
    // maximum plus 40.
    m_body->setMetrics(AuthAdaptiveLayout::pagePadding(w, true),
                       AuthAdaptiveLayout::panelMaxWidth(w) + (w >= 1100 ? 40 : 0));
}
