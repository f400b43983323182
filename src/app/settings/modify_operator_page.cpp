/*
 * Edits an operator as a draft and sends the differences. m_op keeps the operator as opened, while
 * the name, mobile, code, password and permission members hold the draft. Dialogs and the mobile
 * page write into the draft and call refresh(), which brings the tiles, chips, note and save
 * button in line with it. save() asks changes() for what differs, adds the id and passes the
 * request to the operator notifier.
 */
#include "settings/modify_operator_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "net/net_utils.h"
#include "routers/route_navigator.h"
#include "settings/operator_forms.h"
#include "settings/operator_provider.h"
#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/form_keys.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/text_scale_scope.h"
#include "widgets/layer_stack.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kLightGreen = QColor::fromRgba(0xFFE7F3EC);
const QColor kAmber = QColor::fromRgba(0xFFB7791F);
const QColor kLightAmber = QColor::fromRgba(0xFFFFF4E0);
const QString kMaskedPassword = QStringLiteral("••••••••");

}  // namespace

// The draft members are filled from m_op, not from op, which has been moved from by then. This
// relies on m_op being declared before them in the class.
ModifyOperatorPage::ModifyOperatorPage(OperatorInfo op, QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("编辑操作员"),
                         .maxWidth = 1240,
                         .sideColumn = true,
                         .side = Side::Right,
                         .sideWidth = 300,
                         .sideWidthWide = 340},
                        parent),
      m_op(std::move(op)), m_name(m_op.name), m_mobile(m_op.mobile),
      m_permissions{m_op.canSale, m_op.canModify, m_op.canRepay} {
    setObjectName(QStringLiteral("ModifyOperatorPage"));
    QPointer<ModifyOperatorPage> self(this);

    // Both chips are handed to tiles below, but refresh() alone decides whether they show.
    m_verifiedChip = new SettingsValueChip(QStringLiteral("已验证"), kGreen, kLightGreen);
    m_pendingChip = new SettingsValueChip(QStringLiteral("待提交"), kAmber, kLightAmber);
    m_nameTile = new SettingsInfoTile({.label = QStringLiteral("姓名"),
                                       .value = m_name,
                                       .icon = LineIcon::Kind::person,
                                       .accentColor = kGreen,
                                       .onTap = [self] { if (self) self->openNameDialog(); }});
    m_mobileTile = new SettingsInfoTile({.label = QStringLiteral("手机号"),
                                         .value = m_mobile,
                                         .icon = LineIcon::Kind::phone,
                                         .accentColor = kGreen,
                                         .onTap = [self] { if (self) self->openMobile(); },
                                         .chip = m_verifiedChip});
    m_passwordTile = new SettingsInfoTile({.label = QStringLiteral("登录密码"),
                                           .value = kMaskedPassword,
                                           .icon = LineIcon::Kind::lock,
                                           .accentColor = kGreen,
                                           .onTap = [self] { if (self) self->openPasswordDialog(); },
                                           .chip = m_pendingChip});
    m_form = new EntityFormSection(QStringLiteral("基础信息"),
                                   QStringLiteral("手机号修改后会要求重新验证，新密码仅在手动修改时提交。"),
                                   {m_nameTile, m_mobileTile, m_passwordTile}, true);

    // The switches, m_permissions and the stored values in changes() share one index order: sale,
    // modify, repay. OperatorForms::kPermissionKeys is read with the same index, so a reordering
    // has to touch all of them.
    const QList<QWidget *> permissions = OperatorForms::permissionSection(
        QStringLiteral("按需启用，减少越权修改的可能"),
        {QStringLiteral("销售和欠账录入"), QStringLiteral("修改账目和基础资料"), QStringLiteral("处理还款和预存变动")},
        {m_permissions[0] == 1, m_permissions[1] == 1, m_permissions[2] == 1},
        [self](int index, bool on) {
            if (self)
                self->m_permissions[size_t(index)] = on ? 1 : 0;
        },
        &m_permissionRows);
    m_permissionTitle = permissions.value(0);
    m_permissionCard = permissions.value(1);

    auto *infoBody = new QWidget;
    auto *infoRow = new QHBoxLayout(infoBody);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->setSpacing(10);
    infoRow->addWidget(new LineIcon(LineIcon::Kind::badge, 22,
                                    [](const QWidget *) { return KitInk::iconInk(kGreen, Qt::transparent, KitTheme::hardestSurface()); }),
                       0, Qt::AlignTop);
    // Starts empty because refresh() sets its text at the end of the constructor.
    m_note = new KitText(QString(), 13, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    TextScaleScope::setBasePixelSize(m_note, 13);
    m_note->setMaxLines(4);
    m_note->setObjectName(QStringLiteral("operatorNote"));
    infoRow->addWidget(m_note, 1);
    m_info = new EntitySurfaceCard(infoBody);

    m_save = new EntityPrimaryButton(QStringLiteral("保存修改"), [self] {
        if (self)
            self->save();
    });
    m_save->setObjectName(QStringLiteral("saveModify"));
    m_save->button()->setClickOnEnter(true);
    FormKeys::submitOnEnter(this, m_save->button());
    FormKeys::saveOnCtrlS(this, m_save->button());
    pinAction(m_save);

    mainColumn()->setSpacing(12);
    // Puts the cards into the main column as a first arrangement; before this call they are in no
    // layout. applyColumns() can then move them when the width asks for it.
    applyColumns(false);
    LayerStack::markFirstInput(m_nameTile);
    refresh();
}

// Only the info card changes column. The main column keeps form, title and permissions at 0 to 2,
// and the info card is either first in the side column or fourth here.
void ModifyOperatorPage::applyColumns(bool twoColumn) {
    place(mainColumn(), m_form, 0);
    place(mainColumn(), m_permissionTitle, 1);
    place(mainColumn(), m_permissionCard, 2);
    if (twoColumn)
        place(sideColumn(), m_info, 0);
    else
        place(mainColumn(), m_info, 3);
}

// Call this after any change to the draft or to m_saving. It reads the members and writes only to
// widgets, so calling it repeatedly does no harm.
void ModifyOperatorPage::refresh() {
    m_nameTile->setValue(m_name);
    m_mobileTile->setValue(m_mobile);
    // A code in the draft is what counts as verified, so the chip and the note depend on m_code,
    // not on whether the mobile differs.
    const bool verified = !m_code.isEmpty();
    const bool pending = !m_password.isEmpty();
    m_verifiedChip->setVisible(verified);
    // Shows a fixed text for a pending password, so neither the password nor its length appears on
    // the tile.
    m_passwordTile->setValue(pending ? QStringLiteral("已设置新密码") : kMaskedPassword);
    m_pendingChip->setVisible(pending);
    for (SettingsInfoTile *tile : {m_mobileTile, m_passwordTile})
        tile->update();
    m_note->setText(verified ? QStringLiteral("当前手机号变更已经完成短信校验，保存时会一并提交验证码。")
                             : QStringLiteral("如果修改了手机号，请先在手机号项完成验证码校验，否则后端可能拒绝更新。"));
    m_save->button()->setEnabled(!m_saving);
}

SettingInputDialog *ModifyOperatorPage::openDialog(const QString &title, const QString &hint, bool obscure,
                                                   std::function<void(const QString &)> accept) {
    // The accept callback must reach the dialog, but it is built before the dialog exists. The
    // shared slot is filled right after construction, and its QPointer turns null if the dialog is
    // destroyed first.
    auto slot = std::make_shared<QPointer<SettingInputDialog>>();
    auto *dialog = new SettingInputDialog(title, hint, obscure, [slot, accept](const QString &text) {
        // accept returns nothing, so the dialog is told to close after it in every case. The slot
        // is tested afterwards because accept may run code that destroys the dialog.
        accept(text);
        if (*slot)
            (*slot)->close();
    });
    *slot = dialog;
    dialog->showOn(this);
    dialog->input()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

SettingInputDialog *ModifyOperatorPage::openNameDialog() {
    QPointer<ModifyOperatorPage> self(this);
    return openDialog(QStringLiteral("修改姓名"), QStringLiteral("请输入操作员姓名"), false, [self](const QString &text) {
        if (!self)
            return;
        // An empty name is kept in the draft and shown on the tile, but changes() skips it, so the
        // operator's name cannot be blanked this way.
        self->m_name = text.trimmed();
        self->refresh();
    });
}

SettingInputDialog *ModifyOperatorPage::openPasswordDialog() {
    QPointer<ModifyOperatorPage> self(this);
    return openDialog(QStringLiteral("修改密码"), QStringLiteral("请输入至少 6 位新密码"), true,
                      [self](const QString &text) {
                          if (!self)
                              return;
                          const QString password = text.trimmed();
                          // Five characters are refused and an earlier pending password stays; six
                          // are accepted. Empty input passes on purpose: it clears the pending
                          // password and brings back the mask.
                          if (!password.isEmpty() && password.size() < 6) {
                              Toast::show(QStringLiteral("密码长度不能小于 6 位"));
                              return;
                          }
                          self->m_password = password;
                          self->refresh();
                      });
}

void ModifyOperatorPage::openMobile() {
    QPointer<ModifyOperatorPage> self(this);
    // The result arrives later, when the pushed page closes, so the callback checks that this page
    // still exists.
    NavigatorUtils::push(this, QStringLiteral("/modify_mobile"), {.resultCallback = [self](const QVariant &result) {
                             if (self)
                                 self->applyMobileResult(result);
                         }});
}

void ModifyOperatorPage::applyMobileResult(const QVariant &result) {
    // Leaving the mobile page without a result must keep an earlier number and its code.
    if (!result.isValid() || result.isNull())
        return;
    const QVariantMap map = result.toMap();
    // The mobile is replaced only if the map has it, but the code is replaced in any case: a map
    // without a code leaves m_code empty and hides the verified chip.
    if (map.contains(QStringLiteral("mobile")))
        m_mobile = map.value(QStringLiteral("mobile")).toString();
    m_code = map.value(QStringLiteral("code")).toString();
    refresh();
}

// Compares the draft with m_op and adds a key per difference. Renaming from A to B and switching
// the first permission from 1 to 0 gives name and that permission's key, nothing else. A draft
// equal to the original gives an empty object, which save() relies on.
JsonValue ModifyOperatorPage::changes() const {
    JsonValue params = JsonValue::makeObject();
    const QString name = m_name.trimmed();
    // A blank value means no change here, not a request to clear the field; the same holds for the
    // mobile.
    if (!name.isEmpty() && name != m_op.name)
        params.insert(QStringLiteral("name"), name);
    const QString mobile = m_mobile.trimmed();
    if (!mobile.isEmpty() && mobile != m_op.mobile)
        params.insert(QStringLiteral("mobile"), mobile);
    const QString password = m_password.trimmed();
    if (!password.isEmpty())
        params.insert(QStringLiteral("password"), net_utils::generateMd5(password));
    const QString code = m_code.trimmed();
    if (!code.isEmpty())
        params.insert(QStringLiteral("auth_code"), code);
    // Must list the fields in the order used to fill m_permissions, as the loop compares them by
    // index.
    const std::array<qint64, 3> stored{m_op.canSale, m_op.canModify, m_op.canRepay};
    for (size_t i = 0; i < 3; ++i)
        if (m_permissions[i] != stored[i])
            params.insert(QString::fromLatin1(OperatorForms::kPermissionKeys[i]), m_permissions[i]);
    return params;
}

void ModifyOperatorPage::save() {
    if (m_saving)
        return;
    JsonValue params = changes();
    // Tested before the id goes in, since with an id the object would never be empty and unchanged
    // operators would be sent.
    if (params.toObject().isEmpty()) {
        Toast::show(QStringLiteral("没有任何修改内容"));
        return;
    }
    StateContainer *c = StateContainer::instance();
    // Leaves before beginSave(), so m_saving stays false and the button stays usable when no
    // request can be made.
    if (!c)
        return;
    params.insert(QStringLiteral("id"), m_op.id);
    // m_saving is passed by address for the helper to set, along with refresh(), which enables or
    // disables the save button from it. The two outcome callbacks go to the notifier to end the
    // save either way.
    const SaveOutcome outcome = beginSave(&m_saving, [this] { refresh(); }, QStringLiteral("修改成功"));
    c->notifier(OperatorProvider::operatorListState).modifyOperator(params, outcome.done, outcome.failed);
}
