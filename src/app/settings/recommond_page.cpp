/*
 * Lets an account without a referrer enter one by mobile number, and locks the form once a
 * referrer is known. What is shown comes from the stored account: refresh reads it again after
 * each text change, account change and change of the saving state, and sets tile, note, field and
 * button together. save checks the input once more and hands the number to the user notifier with
 * the callbacks for success and failure.
 */
#include "settings/recommond_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

#include "common/user_providers.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "settings/reward_method_item.h"
#include "settings/settings_cards.h"
#include "settings/settings_input_field.h"
#include "state/state_container.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/form_keys.h"
#include "widgets/kit_text.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/layer_stack.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kBlue = QColor::fromRgba(0xFF275D89);

// Gives nullopt both when there is no state container and when no user is stored, so callers
// handle the two alike.
std::optional<UserInfo> account() {
    StateContainer *c = StateContainer::instance();
    return c ? c->read(UserProviders::userInfo) : std::nullopt;
}

}  // namespace

RecommondPage::RecommondPage(QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("设置推荐人"),
                         .maxWidth = 1200,
                         .sideColumn = true,
                         .side = Side::Right,
                         .sideWidth = 300,
                         .sideWidthWide = 340},
                        parent) {
    setObjectName(QStringLiteral("RecommondPage"));
    QPointer<RecommondPage> self(this);

    // Filled once from the account, before anything listens.
    m_text = new TextController(currentReferrer(), this);
    m_current = new SettingsInfoTile({.label = QStringLiteral("当前推荐人"),
                                      .value = currentReferrer(),
                                      .placeholder = QStringLiteral("暂未设置"),
                                      .icon = LineIcon::Kind::personAdd,
                                      .accentColor = kGreen});
    m_current->setObjectName(QStringLiteral("currentReferrer"));
    m_lockedNote = new KitText(QStringLiteral("推荐人只能设置一次，当前账号已绑定推荐关系。"), 12, 400,
                               [](const QWidget *w) { return entityPalette(w).mutedText; });
    TextScaleScope::setBasePixelSize(m_lockedNote, 12);
    m_lockedNote->setMaxLines(2);
    m_field = new SettingsInputField(
        m_text, {.label = QStringLiteral("推荐人手机号"),
                 .hint = QStringLiteral("请输入推荐人注册手机号"),
                 .icon = LineIcon::Kind::phone,
                 .keyboardType = Qt::ImhDigitsOnly,
                 .inputFormatter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")))});
    m_field->setObjectName(QStringLiteral("referrerField"));
    LayerStack::markFirstInput(m_field->lineEdit());
    m_field->lineEdit()->setMaxLength(11);
    m_form = new EntityFormSection(QStringLiteral("推荐关系设置"), QString(), {m_lockedNote, m_current, m_field});

    m_side = new EntityFormSection(
        QStringLiteral("填写说明"), QStringLiteral("先确认手机号归属，再保存到当前账号资料。"),
        {new RewardMethodItem(1, QStringLiteral("推荐人必须是已注册岚舟记账的有效手机号。"), kBlue),
         new RewardMethodItem(2, QStringLiteral("如果需要邀请朋友注册，可让对方在设置页填写你的手机号。"), kBlue)});
    m_side->setObjectName(QStringLiteral("guideCard"));

    auto *primary = new EntityPrimaryButton(QStringLiteral("保存推荐人"), [self] {
        if (self)
            self->save();
    });
    m_save = primary->button();
    m_save->setObjectName(QStringLiteral("saveReferrer"));
    m_save->setClickOnEnter(true);
    m_saveBox = primary;
    FormKeys::submitOnEnter(this, m_save);
    FormKeys::saveOnCtrlS(this, m_save);

    connect(m_text, &TextController::changed, this, [this] { refresh(); });
    // Account changes reach the form here. When a referrer arrives from elsewhere while the page
    // is open, refresh locks the field and disables the button.
    if (StateContainer *c = StateContainer::instance())
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [self] {
            if (self)
                self->refresh();
        });
    // The base constructor cannot dispatch to this class's override, and the widgets did not exist
    // at that time, so the first placement is made here. One column is the starting point.
    applyColumns(false);
    refresh();
}

QString RecommondPage::currentReferrer() {
    const std::optional<UserInfo> user = account();
    return user ? user->rec_mobile : QString();
}

// Decides only whether the button is enabled: with no referrer, 11 characters pass and 10 do not.
// Entering one's own number is not checked here; save reports it with a message instead.
bool RecommondPage::canSave() const {
    return currentReferrer().isEmpty() && m_text->text().trimmed().size() == 11;
}

// Depends only on the account, the text and m_saving, so it can be called at any time once the
// widgets exist. It never writes m_text, so what the user has typed survives an account update.
void RecommondPage::refresh() {
    const QString referrer = currentReferrer();
    const bool set = !referrer.isEmpty();
    m_current->setValue(referrer);
    m_lockedNote->setVisible(set);
    m_field->setLocked(set);
    m_field->lineEdit()->setPlaceholderText(set ? QStringLiteral("推荐人已设置，不可修改")
                                                : QStringLiteral("请输入推荐人注册手机号"));
    m_save->setText(set ? QStringLiteral("推荐人已设置") : QStringLiteral("保存推荐人"));
    m_save->setEnabled(canSave() && !m_saving);
}

// Public, and so reachable without the button; that is why the checks do not rely on canSave.
void RecommondPage::save() {
    if (m_saving)
        return;
    const QString mobile = m_text->text().trimmed();
    const std::optional<UserInfo> user = account();
    // Each condition is true when the input is bad. An empty number meets the first two, since its
    // size 0 is not 11 either, so the more specific message is listed first. Without a stored user
    // the last two conditions are false and do not block.
    if (!checksPass({{mobile.isEmpty(), QStringLiteral("请输入推荐人手机号")},
                     {mobile.size() != 11, QStringLiteral("请输入正确的手机号")},
                     {user && !user->rec_mobile.isEmpty(), QStringLiteral("您已经填写过推荐人了")},
                     {user && mobile == user->mobile, QStringLiteral("不能填写自己作为推荐人")}}))
        return;
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    // save never sets m_saving itself: its address goes to beginSave, and both the early return
    // above and the button state in refresh read it. Hence beginSave has to come before the
    // request, whose outcome then runs one of the two callbacks.
    const SaveOutcome outcome = beginSave(&m_saving, [this] { refresh(); }, QStringLiteral("设置成功"));
    c->notifier(UserProviders::userInfo).setRecommend(mobile, outcome.done, outcome.failed);
}

void RecommondPage::applyColumns(bool twoColumn) { placeFormSideButton(twoColumn, m_form, m_side, m_saveBox); }
