/*
 * Collects a buyer's name and optional mobile, and hands them to the buyer notifier as a JSON
 * body. Whether m_id is set decides the wording, the prefill and which notifier call is made.
 * Edits to either field go through refresh(), which gives the save button its action or takes it
 * away, and _submit() checks the input once more before sending. m_submitting links the two: it is
 * raised when a request starts and lowered by the failure callback.
 */
#include "home/page/buyer/add_buyer_page.h"

#include <QLineEdit>
#include <QPointer>

#include "common/json_value.h"
#include "data/buyer_provider.h"
#include "home/page/buyer/buyer_adaptive_body.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "routers/route_navigator.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/form_keys.h"
#include "widgets/text_field_item.h"

namespace {
const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
}

// The id is taken from the argument twice because the base class, which needs the title, is
// constructed before m_id exists.
AddBuyerPage::AddBuyerPage(const QVariant &argument, QWidget *parent)
    : EntityFormPage(EntityFormPage::editIdFrom(argument) ? QStringLiteral("编辑买家") : QStringLiteral("新增买家"), parent),
      m_id(editIdFrom(argument)) {
    setObjectName(QStringLiteral("AddBuyerPage"));
    const bool edit = m_id.has_value();
    m_name = new TextFieldItem(QStringLiteral("姓名"), true, QStringLiteral("请输入买家姓名，最多15个字"),
                               TextFieldItem::KeyboardType::Text, kMaxNameLength);
    m_name->lineEdit()->setObjectName(QStringLiteral("buyerName"));
    m_mobile = new TextFieldItem(QStringLiteral("手机号"), false, QStringLiteral("请输入手机号，便于后续联系"),
                                 TextFieldItem::KeyboardType::Phone);
    m_mobile->lineEdit()->setObjectName(QStringLiteral("buyerMobile"));
    m_save = new EntityPrimaryButton(edit ? QStringLiteral("保存修改") : QStringLiteral("保存买家"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    auto *form = new EntityFormSection(QStringLiteral("基础信息"), QStringLiteral("带 * 的字段为必填，手机号可用于后续快速检索。"),
                                       {m_name, m_mobile});
    form->setObjectName(QStringLiteral("formPanel"));
    QWidget *tips = tipsCard(
        edit ? QStringLiteral("编辑提示") : QStringLiteral("录入建议"),
        edit ? QStringLiteral("确认修改后，买家列表和选择器中的资料会同步更新。")
             : QStringLiteral("建议优先录入常用买家，后续在记账、预存和借款场景中都可直接复用。"),
        {QStringLiteral("姓名用于列表排序与首字母索引"), QStringLiteral("手机号为空也可以保存")}, kGreen, 0.08);
    setContent(form, tips, m_save, [](QWidget *body) { return new BuyerAdaptiveBody(body, 1120); });

    // Filled once from the list; an id without a buyer keeps the fields empty.
    if (m_id) {
        if (StateContainer *c = StateContainer::instance()) {
            // Read from the state already in memory, without a request. A buyer with no mobile
            // shows an empty field.
            if (const auto buyer = c->holder(BuyerProvider::buyerState).state().getBuyerById(*m_id)) {
                m_name->lineEdit()->setText(buyer->name);
                m_mobile->lineEdit()->setText(buyer->mobile.value_or(QString()));
            }
        }
    }
    // Connected after the prefill, so filling the fields does not trigger refresh(); the call at
    // the end of the constructor sets the button's first state.
    for (QLineEdit *e : {m_name->lineEdit(), m_mobile->lineEdit()})
        connect(e, &QLineEdit::textChanged, this, [this] { refresh(); });
    FormKeys::submitOnEnter(this, m_save->button());
    FormKeys::saveOnCtrlS(this, m_save->button());
    setFocusProxy(m_name->lineEdit());
    refresh();
}

void AddBuyerPage::refresh() {
    // A name of spaces alone trims to nothing and leaves the button without an action, as does a
    // request under way.
    const bool can = !m_name->lineEdit()->text().trimmed().isEmpty() && !m_submitting;
    m_save->button()->setOnPressed(can ? std::function<void()>([this] { _submit(); }) : std::function<void()>());
}

void AddBuyerPage::_submit() {
    // Stops a second request while the first is unanswered, whichever way the call arrives.
    if (m_submitting) return;
    const QString name = m_name->lineEdit()->text().trimmed();
    const QString mobile = m_mobile->lineEdit()->text().trimmed();
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("姓名不能为空"));
        return;
    }
    // Measured after trimming, so spaces at either end do not count: 15 passes, 16 is turned away.
    if (name.size() > kMaxNameLength) {
        Toast::show(QStringLiteral("买家名称不能超过15个字"));
        return;
    }
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("name"), name);
    if (!mobile.isEmpty()) body.insert(QStringLiteral("mobile"), mobile);
    // Must be set before refresh(), which reads it to take the button's action away.
    m_submitting = true;
    refresh();
    // The answer may come after the page is gone, so the failure callback checks this pointer
    // before touching members.
    QPointer<AddBuyerPage> self(this);
    auto failed = [self] {
        if (!self) return;
        self->m_submitting = false;
        self->refresh();
    };
    BuyerStateNotifier &buyers = c->notifier(BuyerProvider::buyerState);
    if (m_id) {
        // The id travels as decimal text, so 42 is sent as "42".
        body.insert(QStringLiteral("id"), QString::number(*m_id));
        buyers.modBuyerItem(body, NavigatorUtils::closer(this), failed);
    } else {
        buyers.addBuyerItem(body, NavigatorUtils::closer(this), failed);
    }
}
