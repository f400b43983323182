/*
 * Builds a page around an SMS code: an entry field, a code field with a send button, a side card
 * and one action button. Text from both fields runs through their controllers into refresh, which
 * enables the action according to canSubmit and the busy flag; clicks, Enter and, for actions that
 * are not destructive, Ctrl+S lead to submit. The send button and sendCodeTo work on the same sent
 * flag and countdown, so what a request changes there shows on the button.
 */
#include "settings/sms_verify_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "common/user_providers.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/sign_in/sign_in_steps.h"
#include "settings/setting_provider.h"
#include "settings/settings_cards.h"
#include "settings/sms_code_button.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/form_keys.h"
#include "widgets/kit_text.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/layer_stack.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);

}  // namespace

SmsVerifyPage::SmsVerifyPage(Parts parts, QWidget *parent)
    : SettingsPageFrame({.title = parts.title,
                         .maxWidth = 1200,
                         .sideColumn = true,
                         .side = Side::Right,
                         .sideWidth = 300,
                         .sideWidthWide = 340},
                        parent) {
    // The callbacks below hold a QPointer, so a call that comes after the page is gone does
    // nothing.
    QPointer<SmsVerifyPage> self(this);
    QList<QWidget *> rows;
    if (parts.showsBoundMobile) {
        m_mobileTile = new SettingsInfoTile({.label = QStringLiteral("验证手机"),
                                             .value = boundMobile(),
                                             .placeholder = QStringLiteral("当前账号未绑定手机号"),
                                             .icon = LineIcon::Kind::phone,
                                             .accentColor = kGreen});
        m_mobileTile->setObjectName(QStringLiteral("boundMobile"));
        rows << m_mobileTile;
    }
    // The page owns both controllers, so entry() and code() can read them without going through
    // the fields.
    m_entryText = new TextController(QString(), this);
    m_entryField = new SettingsInputField(m_entryText, parts.entry);
    m_entryField->setObjectName(QStringLiteral("entryField"));
    LayerStack::markFirstInput(m_entryField->lineEdit());
    rows << m_entryField;

    m_codeButton = new SmsCodeButton(parts.codeLabel, SettingProvider::isSendAuthCode, SettingProvider::countdown,
                                     [self] {
                                         if (self)
                                             self->sendCode();
                                     });
    m_codeText = new TextController(QString(), this);
    m_codeField = new SettingsInputField(m_codeText, {.label = QStringLiteral("短信验证码"),
                                                      .hint = QStringLiteral("请输入短信验证码"),
                                                      .icon = LineIcon::Kind::sms,
                                                      .keyboardType = Qt::ImhDigitsOnly,
                                                      .trailing = m_codeButton});
    m_codeField->setObjectName(QStringLiteral("codeField"));
    rows << m_codeField;
    m_form = new EntityFormSection(parts.sectionTitle, parts.sectionSubtitle, rows);

    // Has to be set: placeFormSideButton puts it into a column without a null check.
    m_side = parts.sideCard;
    const auto press = [self] {
        if (self)
            self->submit();
    };
    if (parts.destructive) {
        m_action = new StyledButton(parts.actionLabel,
                                    [](const QWidget *w) {
                                        ButtonStyle s = EntityControlStyles::destructiveElevated(w);
                                        s.minWidth = -1;
                                        return s;
                                    },
                                    press);
        m_actionBox = new QWidget;
        // Lets the box take the column's width while its height stays at the button's own.
        m_actionBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(m_actionBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_action);
    } else {
        auto *primary = new EntityPrimaryButton(parts.actionLabel, press);
        // Two pointers for one control: m_action is the button that is enabled and pressed,
        // m_actionBox the widget that is laid out.
        m_action = primary->button();
        m_actionBox = primary;
    }
    m_action->setObjectName(QStringLiteral("actionButton"));
    m_action->setClickOnEnter(true);
    FormKeys::submitOnEnter(this, m_action);
    // The save key saves; a deletion is never one keystroke away.
    if (!parts.destructive)
        FormKeys::saveOnCtrlS(this, m_action);

    connect(m_entryText, &TextController::changed, this, [this] { refresh(); });
    connect(m_codeText, &TextController::changed, this, [this] { refresh(); });
    if (StateContainer *c = StateContainer::instance()) {
        // Subscribed only when the tile exists, so the callback can use m_mobileTile without a
        // null check.
        if (m_mobileTile)
            m_subscriptions << c->subscribe(UserProviders::userInfo, this, [self] {
                if (self)
                    self->m_mobileTile->setValue(boundMobile());
            });
    }
    // Gives the parts their places before any width is known. In a constructor the call reaches
    // this class's applyColumns, not an override further down. The frame has not marked its layout
    // as applied yet, so the first applyWidth calls it again with the real column count.
    applyColumns(false);
}

QString SmsVerifyPage::boundMobile() {
    StateContainer *c = StateContainer::instance();
    const std::optional<UserInfo> user = c ? c->read(UserProviders::userInfo) : std::nullopt;
    return user ? user->mobile : QString();
}

// The card comes back without a parent; the caller has to place it, for example as the side card.
QWidget *SmsVerifyPage::tipCard(LineIcon::Kind icon, const QString &heading, const QString &text) {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsIconTile(icon, 40, 22, 12, kGreen), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(6);
    auto *title = new KitText(heading, 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    TextScaleScope::setBasePixelSize(title, 15);
    title->setMaxLines(2);
    auto *line = new KitText(text, 13, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    TextScaleScope::setBasePixelSize(line, 13);
    line->setMaxLines(6);
    line->setLineHeight(1.45);
    col->addWidget(title);
    col->addWidget(line);
    row->addLayout(col, 1);
    auto *card = new EntitySurfaceCard(body);
    card->setObjectName(QStringLiteral("tipCard"));
    return card;
}

// Trimmed on reading, so blanks around a pasted text don't count: " 1234 " gives "1234", while the
// field still shows what was typed.
QString SmsVerifyPage::entry() const { return m_entryText->text().trimmed(); }

QString SmsVerifyPage::code() const { return m_codeText->text().trimmed(); }

void SmsVerifyPage::sendCodeTo(const QString &phone, const QString &missingText, const QString &failureText) {
    // An empty number ends here, so no request goes out and the countdown is left alone.
    if (phone.isEmpty()) {
        Toast::show(missingText);
        return;
    }
    SignInSteps::requestCode(phone, SettingProvider::isSendAuthCode, SettingProvider::countdown,
                             QStringLiteral("验证码发送成功"), failureText);
}

void SmsVerifyPage::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// Both conditions are needed: typing while the page is busy calls this too, and valid text alone
// would enable the button for a second submit.
void SmsVerifyPage::refresh() { m_action->setEnabled(canSubmit() && !m_busy); }

// The box is what gets pinned, since m_action already has its place inside it.
void SmsVerifyPage::applyColumns(bool twoColumn) { placeFormSideButton(twoColumn, m_form, m_side, m_actionBox); }
