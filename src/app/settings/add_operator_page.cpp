/*
 * Builds a form of text fields and permission switches, and turns it into one request for a new
 * operator. Each text change runs refresh(), which enables the save button by the rule in
 * canSave(), while save() repeats the same conditions with a message for each. Sending the SMS
 * code is a separate path that needs only the mobile number. The m_saving flag spans the time from
 * the request to its result and keeps a second save from starting.
 */
#include "settings/add_operator_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/sign_in/sign_in_steps.h"
#include "net/net_utils.h"
#include "settings/operator_forms.h"
#include "settings/operator_provider.h"
#include "settings/setting_item.h"
#include "pages/parts/settings_inline_field.h"
#include "settings/sms_code_button.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/form_keys.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/layer_stack.h"

namespace {

// These values index m_texts and m_fields as well as the two tables in the constructor, so a new
// or moved field has to change in all of them together.
enum Field { kName, kMobile, kPassword, kCode };

}  // namespace

AddOperatorPage::AddOperatorPage(QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("新增操作员"), .maxWidth = 1240}, parent) {
    setObjectName(QStringLiteral("AddOperatorPage"));
    QPointer<AddOperatorPage> self(this);
    // Created before the fields because the loop below places it at the end of the code row. It is
    // given the same two providers that sendCode() passes to requestCode(), which ties the button
    // to the request's progress.
    m_codeButton = new SmsCodeButton(QStringLiteral("发送验证码"), OperatorProvider::isSendAuthCode,
                                     OperatorProvider::countdown, [self] {
                                         if (self)
                                             self->sendCode();
                                     });

    struct FieldDef {
        const char *label;
        const char *hint;
        Qt::InputMethodHints keyboard;
        bool obscure;
    };
    const std::array<FieldDef, 4> fieldDefs{FieldDef{"姓名", "请输入操作员姓名", Qt::ImhNone, false},
                                    FieldDef{"手机号", "请输入操作员手机号", Qt::ImhDialableCharactersOnly, false},
                                    FieldDef{"登录密码", "请输入至少 6 位密码", Qt::ImhHiddenText, true},
                                    FieldDef{"短信验证码", "请输入短信验证码", Qt::ImhDigitsOnly, false}};
    static const std::array<const char *, 4> names{"name", "mobile", "password", "authCode"};
    QList<QWidget *> fields;
    for (int i = 0; i < 4; ++i) {
        const FieldDef &def = fieldDefs[size_t(i)];
        m_texts[size_t(i)] = new TextController(QString(), this);
        // The table holds plain char literals with Chinese text, so they must be decoded as UTF-8;
        // the object names are pure ASCII, and Latin-1 is enough for them.
        auto *field = new SettingsInlineField(m_texts[size_t(i)], {.label = QString::fromUtf8(def.label),
                                                                   .hint = QString::fromUtf8(def.hint),
                                                                   .keyboardType = def.keyboard,
                                                                   .labelWidth = 84,
                                                                   .obscureText = def.obscure,
                                                                   .trailing = i == kCode ? m_codeButton : nullptr});
        field->setObjectName(QString::fromLatin1(names[size_t(i)]));
        m_fields[size_t(i)] = field;
        // refresh() dereferences m_save, which is created further down. No text may change between
        // this connection and that point, so any prefilled value has to be set after the button
        // exists.
        connect(m_texts[size_t(i)], &TextController::changed, this, [this] { refresh(); });
        if (i > 0) {
            auto *gap = new QWidget;
            gap->setFixedHeight(8);
            fields << gap;
        }
        fields << field;
    }

    QVBoxLayout *col = mainColumn();
    col->setSpacing(12);
    int at = 0;
    col->insertWidget(at++, new EntityFormSection(QStringLiteral("基础信息"),
                                                  QStringLiteral("手机号用于登录和验证码校验，密码建议与主账号分离。"),
                                                  fields, true));
    // The section starts from m_permissions, where all three are on, and reports each change by
    // index. That index must follow the order of OperatorForms::kPermissionKeys, because save()
    // pairs the two arrays by position.
    const QList<QWidget *> permissions = OperatorForms::permissionSection(
        QStringLiteral("关闭后该操作员将无法执行对应业务操作"),
        {QStringLiteral("新增销售、欠账等录入"), QStringLiteral("修改业务记录和基础资料"),
         QStringLiteral("处理还款、取预存等动作")},
        m_permissions,
        [self](int index, bool on) {
            if (self)
                self->m_permissions[size_t(index)] = on;
        },
        &m_permissionRows);
    for (QWidget *w : permissions)
        col->insertWidget(at++, w);
    m_save = new EntityPrimaryButton(QStringLiteral("保存操作员"), [self] {
        if (self)
            self->save();
    });
    m_save->setObjectName(QStringLiteral("saveOperator"));
    m_save->button()->setClickOnEnter(true);
    pinAction(m_save);
    FormKeys::submitOnEnter(this, m_save->button());
    FormKeys::saveOnCtrlS(this, m_save->button());

    LayerStack::markFirstInput(m_fields[0]->lineEdit());
    refresh();
}

QString AddOperatorPage::trimmed(int index) const { return m_texts[size_t(index)]->text().trimmed(); }

// The password length is counted after trimming: " 12345 " has 7 characters but counts as 5 and
// keeps the button disabled.
bool AddOperatorPage::canSave() const {
    return !trimmed(kName).isEmpty() && !trimmed(kMobile).isEmpty() && trimmed(kPassword).size() >= 6 &&
           !trimmed(kCode).isEmpty();
}

void AddOperatorPage::refresh() {
    m_save->button()->setEnabled(canSave() && !m_saving);
}

void AddOperatorPage::sendCode() {
    const QString mobile = trimmed(kMobile);
    if (mobile.isEmpty()) {
        Toast::show(QStringLiteral("请输入手机号"));
        return;
    }
    SignInSteps::requestCode(mobile, OperatorProvider::isSendAuthCode, OperatorProvider::countdown,
                             QStringLiteral("验证码发送成功"), QStringLiteral("验证码发送失败"));
}

void AddOperatorPage::save() {
    if (m_saving)
        return;
    // Trimmed just as in canSave(), so the button and these checks agree. The digest sent below is
    // made from the trimmed password as well: " abc123 " is hashed as "abc123".
    const QString name = trimmed(kName), mobile = trimmed(kMobile), password = trimmed(kPassword),
                  code = trimmed(kCode);
    if (!checksPass({{name.isEmpty(), QStringLiteral("请输入姓名")},
                     {mobile.isEmpty(), QStringLiteral("请输入手机号")},
                     {password.size() < 6, QStringLiteral("密码长度不能小于 6 位")},
                     {code.isEmpty(), QStringLiteral("请输入验证码")}}))
        return;
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    JsonValue params = JsonValue::makeObject();
    params.insert(QStringLiteral("name"), name);
    params.insert(QStringLiteral("mobile"), mobile);
    params.insert(QStringLiteral("password"), net_utils::generateMd5(password));
    params.insert(QStringLiteral("auth_code"), code);
    // Switches go out as numbers, not booleans: with only the second one off, the three keys carry
    // 1, 0 and 1 in order.
    for (int i = 0; i < 3; ++i)
        params.insert(QString::fromLatin1(OperatorForms::kPermissionKeys[size_t(i)]), m_permissions[size_t(i)] ? 1 : 0);
    // Started only after every early return. From here on the save ends through outcome.done or
    // outcome.failed, so a return placed between this line and the request would leave neither of
    // them to be called.
    const SaveOutcome outcome = beginSave(&m_saving, [this] { refresh(); }, QStringLiteral("新增成功"));
    c->notifier(OperatorProvider::operatorListState).addOperator(params, outcome.done, outcome.failed);
}
