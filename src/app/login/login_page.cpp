/*
 * Builds the sign-in form and runs one sign-in request at a time. Text edits, mode changes and
 * code-countdown changes lead to _refresh, which recomputes what is visible, the labels and
 * whether the primary button has an action. _login then checks the input again, sends the request
 * through UserInfoState and passes the user to SignInSteps::completeSignIn. The password or code
 * mode lives in an app-wide holder, while _submitting belongs to the page and blocks a second
 * submit until the coroutine ends.
 */
#include "login/login_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "common/mo_exception.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/text_scale_scope.h"
#include "pages/metrics/auth_adaptive_layout.h"
#include "pages/sign_in/auth_widgets.h"
#include "login/login_provider.h"
#include "pages/sign_in/sign_in_steps.h"
#include "net/net_utils.h"
#include "routers/route_navigator.h"
#include "util/other_utils.h"
#include "util/toast.h"
#include "widgets/form_keys.h"
#include "widgets/kit_text.h"

namespace {

// Falls back to password mode when there is no state container, so the form still shows one usable
// credential field.
bool passwordMode() {
    StateContainer *c = StateContainer::instance();
    return c ? c->read(LoginProvider::isPasswordMode) : true;
}

// The colour is passed as a function of the widget, so it is looked up in the palette for that
// widget instead of being fixed here. Text may take up to three lines unless the caller lowers the
// limit, as the footer does.
KitText *mutedLine(const QString &text, qreal px, QWidget *parent) {
    auto *t = new KitText(text, px, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, parent);
    t->setMaxLines(3);
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

}  // namespace

LoginPage::LoginPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoginPage"));
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_header = new AuthBrandHeader(QStringLiteral("欢迎登录岚舟记账"), QString(), QString(), false, false, {}, column);
    col->addWidget(m_header);
    col->addSpacing(22);

    auto *panelContent = new QWidget;
    auto *pc = new QVBoxLayout(panelContent);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(0);
    auto *heading = new KitText(QStringLiteral("账号验证"), 18, 800,
                                [](const QWidget *w) { return entityPalette(w).strongText; }, panelContent);
    TextScaleScope::setBasePixelSize(heading, 18);
    pc->addWidget(heading);
    pc->addSpacing(4);
    pc->addWidget(mutedLine(QStringLiteral("您可以选择密码登录或验证码登录。"), 13, panelContent));
    pc->addSpacing(16);

    m_phoneField = new AuthInputField(QStringLiteral("手机号"), QStringLiteral("请输入 11 位手机号"), LineIcon::Kind::phone,
                                      AuthInputField::Keyboard::phone, false, nullptr, panelContent);
    pc->addWidget(m_phoneField);
    pc->addSpacing(14);

    m_passwordField = AuthInputField::password(QStringLiteral("登录密码"), QStringLiteral("请输入登录密码"), panelContent);
    pc->addWidget(m_passwordField);

    m_codeButton = new AuthCodeButton([this] { _sendCode(); });
    m_codeField = AuthInputField::smsCode(m_codeButton, panelContent);
    pc->addWidget(m_codeField);
    pc->addSpacing(6);

    auto *modeRow = new QHBoxLayout;
    modeRow->addStretch(1);
    m_modeButton = new AuthGhostButton(QString(), [this] { _toggleMode(); }, panelContent);
    modeRow->addWidget(m_modeButton);
    pc->addLayout(modeRow);
    pc->addSpacing(8);

    // Created without an action; the _refresh at the end of the constructor sets it according to
    // the fields.
    m_loginButton = new AuthPrimaryButton(QStringLiteral("登录"), {}, panelContent);
    pc->addWidget(m_loginButton);

    m_panel = new AuthPanelCard(panelContent, 18, column);
    col->addWidget(m_panel);
    col->addSpacing(14);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(0);
    footer->addStretch(1);
    auto *noAccount = mutedLine(QStringLiteral("还没有账号？"), 13, column);
    noAccount->setMaxLines(1);
    footer->addWidget(noAccount);
    m_registerButton = new AuthGhostButton(
        QStringLiteral("注册账号"), [this] { NavigatorUtils::push(this, QStringLiteral("/choice_identity")); }, column);
    footer->addWidget(m_registerButton);
    footer->addStretch(1);
    col->addLayout(footer);

    m_body = new AuthScrollBody(column);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthPageBackground(m_body, this));

    // Opening: the last signed-in mobile, listeners, and a code button that starts ready.
    phoneEdit()->setText(MoStorage::isInitialized() ? MoStorage::phone() : QString());
    // Connected after the stored mobile has been filled in, so that setText triggers no refresh.
    // The explicit _refresh below covers the starting state instead.
    for (QLineEdit *edit : {phoneEdit(), passwordEdit(), codeEdit()})
        connect(edit, &QLineEdit::textChanged, this, [this] { _refresh(); });
    if (StateContainer *c = StateContainer::instance()) {
        // The holder outlives the page, so a flag left over from an earlier visit is cleared
        // before this page starts watching it.
        c->holder(LoginProvider::isSendAuthCode).setState(false);
        SignInSteps::watchCode(m_subscriptions, this, LoginProvider::isSendAuthCode,
                               LoginProvider::loginCountdown, [this] { _refresh(); });
        // _toggleMode only writes the holder; this subscription is what makes the form change
        // over.
        m_subscriptions << c->subscribe(LoginProvider::isPasswordMode, this, [this] { _refresh(); });
    }
    _refresh();
    FormKeys::submitOnEnter(this, m_loginButton);
}

QLineEdit *LoginPage::phoneEdit() const {
    return m_phoneField->lineEdit();
}
QLineEdit *LoginPage::passwordEdit() const {
    return m_passwordField->lineEdit();
}
QLineEdit *LoginPage::codeEdit() const {
    return m_codeField->lineEdit();
}

// Tests the trimmed texts, as _login does. A mobile of 11 characters with a space on each side is
// 13 long but trims to 11 and passes. Only the credential of the current mode counts, so a filled
// code field does not help in password mode.
bool LoginPage::_canSubmit() const {
    const QString second = passwordMode() ? passwordEdit()->text() : codeEdit()->text();
    return phoneEdit()->text().trimmed().size() == 11 && !second.trimmed().isEmpty() && !_submitting;
}

// Derives the whole form state afresh from the holders, the fields and _submitting, so it can be
// called after any change and as often as needed.
void LoginPage::_refresh() {
    const bool pwd = passwordMode();
    m_passwordField->setVisible(pwd);
    m_codeField->setVisible(!pwd);
    m_modeButton->setText(pwd ? QStringLiteral("使用验证码登录") : QStringLiteral("使用密码登录"));
    m_modeButton->updateGeometry();
    m_loginButton->setText(_submitting ? QStringLiteral("登录中...") : QStringLiteral("登录"));
    // An empty function takes the action away while the input is incomplete or a request is
    // running. Nobody awaits the task from _login, so that coroutine has to deal with its own
    // errors.
    m_loginButton->setOnPressed(_canSubmit() ? std::function<void()>([this] { (void)_login(); })
                                             : std::function<void()>());
    if (StateContainer *c = StateContainer::instance())
        m_codeButton->showState(c->read(LoginProvider::isSendAuthCode), c->read(LoginProvider::loginCountdown));
}

void LoginPage::_toggleMode() {
    if (StateContainer *c = StateContainer::instance())
        c->holder(LoginProvider::isPasswordMode).setState(!c->read(LoginProvider::isPasswordMode));
}

void LoginPage::_sendCode() {
    SignInSteps::sendCode(phoneEdit()->text().trimmed(), LoginProvider::isSendAuthCode, LoginProvider::loginCountdown);
}

// Texts and mode are read before the first suspension, so edits made during the request do not
// alter what is sent. The input checks return before _submitting is set and therefore have nothing
// to undo.
QCoro::Task<> LoginPage::_login() {
    const QString phone = phoneEdit()->text().trimmed();
    const QString password = passwordEdit()->text().trimmed();
    const QString code = codeEdit()->text().trimmed();
    const bool pwd = passwordMode();
    if (phone.size() != 11) {
        other_utils::showToast(QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    if (pwd && password.isEmpty()) {
        other_utils::showToast(QStringLiteral("请输入密码"));
        co_return;
    }
    if (!pwd && code.isEmpty()) {
        other_utils::showToast(QStringLiteral("请输入验证码"));
        co_return;
    }
    _submitting = true;
    _refresh();
    // The page can be destroyed while the coroutine is suspended, because a completed sign-in
    // makes the root replace the login screen. After an await, members are reached only through
    // this pointer.
    QPointer<LoginPage> self(this);
    try {
        JsonValue body = JsonValue::makeObject();
        body.insert(QStringLiteral("mobile"), phone);
        if (pwd)
            body.insert(QStringLiteral("password"), net_utils::generateMd5(password));
        else
            body.insert(QStringLiteral("auth_code"), code);
        // The task is kept in a local of the coroutine frame, so it stays alive for the whole
        // await.
        auto request = UserInfoState::login(std::move(body));
        UserInfo user = co_await std::move(request);
        auto complete = SignInSteps::completeSignIn(std::move(user));
        co_await std::move(complete);
    } catch (const MoException &e) {
        Toast::showFailure(e.msg(), QStringLiteral("登录失败"));
    } catch (...) {
        other_utils::showToast(QStringLiteral("登录失败"));
    }
    // Reached after success and after a caught failure alike, so a page that still exists gets its
    // button back.
    if (self) {
        self->_submitting = false;
        self->_refresh();
    }
}

void LoginPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const int w = e->size().width();
    // Padding and panel width both depend on the page width, so they are worked out again on each
    // resize.
    m_body->setMetrics(AuthAdaptiveLayout::pagePadding(w), AuthAdaptiveLayout::panelMaxWidth(w));
}
