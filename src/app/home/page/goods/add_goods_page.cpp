/*
 * Builds the form for one goods item and sends it as a new item or as a change to a stored one.
 * The constructor creates the fields, fills them from the goods state when editing, and only then
 * connects the signals. From there each text change runs through refresh, which gives the save
 * button its handler or takes it away, while setManual switches the unit field between picker and
 * free text. Saving validates the trimmed texts once more, builds a JSON body and hands it to the
 * goods notifier. m_submitting spans that request and blocks a second save until the failure
 * callback clears it.
 */
#include "home/page/goods/add_goods_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "common/decimal.h"
#include "common/json_value.h"
#include "data/goods_provider.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "widgets/entity_palette.h"
#include "home/page/goods/goods_adaptive_widgets.h"
#include "home/page/goods/goods_unit_choice_sheet.h"
#include "routers/route_navigator.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/form_keys.h"
#include "widgets/kit_metrics.h"
#include "widgets/overlay_host.h"
#include "widgets/text_field_item.h"
#include "widgets/layer_stack.h"

namespace {

const QColor kAmber = QColor::fromRgba(0xFFB86B2D);
// The limit is inclusive: 1000000 itself passes in _submit and 1000000.01 is refused.
const Decimal kMaxPrice = Decimal::fromInt(1000000);

// Colours are taken from the widget's current palette on each call. The radius is half the minimum
// height (16 of 32), which gives fully round ends.
ButtonStyle choiceChipStyle(const QWidget *w, bool selected) {
    const EntityThemePalette pal = entityPalette(w);
    ButtonStyle s;
    s.background = selected ? entityTintedBackground(w, kAmber, 0.22, 0.12) : pal.surface;
    s.foreground = selected ? kAmber : pal.bodyText;
    s.disabledForeground = pal.mutedText;
    s.border = selected ? kAmber : pal.outline;
    s.minHeight = 32;
    s.radius = 16;
    s.padding = QMargins(14, 0, 14, 0);
    s.fontPx = 13;
    s.fontWeight = selected ? 700 : 500;
    return s;
}

}  // namespace

// The title has to parse the argument itself, because the base class is constructed before m_id.
AddGoodsPage::AddGoodsPage(const QVariant &argument, QWidget *parent)
    : EntityFormPage(EntityFormPage::editIdFrom(argument) ? QStringLiteral("编辑货品") : QStringLiteral("新增货品"), parent),
      m_id(editIdFrom(argument)) {
    setObjectName(QStringLiteral("AddGoodsPage"));
    const bool edit = m_id.has_value();
    m_name = new TextFieldItem(QStringLiteral("货品名称"), true, QStringLiteral("请输入货品名称，最多15个字"),
                               TextFieldItem::KeyboardType::Text, kMaxNameLength);
    m_name->lineEdit()->setObjectName(QStringLiteral("goodsName"));
    m_price = new TextFieldItem(QStringLiteral("默认售价"), false, QStringLiteral("请输入默认售价，支持小数"),
                                TextFieldItem::KeyboardType::Decimal);
    m_price->lineEdit()->setObjectName(QStringLiteral("goodsPrice"));

    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 2, 16, 6);
    chipRow->setSpacing(8);
    // Both chips read m_manual inside their style callback, so exactly one looks selected and
    // setManual only has to request a repaint.
    m_commonChip = new StyledButton(
        QStringLiteral("常用单位"), [this](const QWidget *w) { return choiceChipStyle(w, !m_manual); },
        [this] { _chooseCommon(); });
    m_commonChip->setObjectName(QStringLiteral("commonUnitChip"));
    m_manualChip = new StyledButton(
        QStringLiteral("手动输入"), [this](const QWidget *w) { return choiceChipStyle(w, m_manual); },
        [this] { _chooseManual(); });
    m_manualChip->setObjectName(QStringLiteral("manualUnitChip"));
    chipRow->addWidget(m_commonChip);
    chipRow->addWidget(m_manualChip);
    chipRow->addStretch(1);

    // The tap callback tests m_manual at the moment of the tap, so one field serves both modes: it
    // opens the sheet as a picker and does nothing extra while typing.
    m_unit = new TextFieldItem(QStringLiteral("单位"), true, QStringLiteral("点击选择常用单位"),
                               TextFieldItem::KeyboardType::Text, 0, true, [this] {
                                   if (!m_manual) _openUnitSheet();
                               });
    m_unit->lineEdit()->setObjectName(QStringLiteral("goodsUnit"));
    LayerStack::markPickerField(m_unit->lineEdit());
    m_save = new EntityPrimaryButton(edit ? QStringLiteral("保存修改") : QStringLiteral("保存货品"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    auto *form = new EntityFormSection(QStringLiteral("基础信息"), QStringLiteral("名称和单位必填，售价会在录单时自动带出。"),
                                       {m_name, m_price, chips, m_unit});
    form->setObjectName(QStringLiteral("formPanel"));
    QWidget *tips = tipsCard(edit ? QStringLiteral("编辑提示") : QStringLiteral("录入建议"),
                             edit ? QStringLiteral("修改后会同步影响货品选择页和录单场景中的默认显示。")
                                  : QStringLiteral("先确定常用单位和默认售价，可以减少后续录单时的反复输入。"),
                             {QStringLiteral("单位为空时无法保存"), QStringLiteral("常用单位可从弹层直接选择")}, kAmber, 0.1);
    setContent(form, tips, m_save, [](QWidget *body) { return new GoodsAdaptiveBody(body, 1120); });

    bool manual = false;
    if (m_id) {
        if (StateContainer *c = StateContainer::instance()) {
            // If the id is not found in the goods state, the fields stay empty and the page
            // remains in edit mode.
            if (const auto goods = c->notifier(GoodsProvider::goodsState).getGoodsItemById(*m_id)) {
                m_name->lineEdit()->setText(goods->name);
                m_price->lineEdit()->setText(goods->unitPrice());
                m_unit->lineEdit()->setText(goods->unit);
                // A stored unit outside the common list starts in manual mode, so it can be edited
                // as text.
                manual = !GoodsUnitChoiceSheet::isCommonUnit(goods->unit);
            }
        }
    }
    // Needs the unit field and both chips to exist. The signals are connected after the prefill,
    // so the closing refresh is what sets the button's first state.
    setManual(manual);
    for (QLineEdit *e : {m_name->lineEdit(), m_price->lineEdit(), m_unit->lineEdit()})
        connect(e, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The filter sees the field's key presses before the line edit handles them.
    m_unit->lineEdit()->installEventFilter(this);
    FormKeys::submitOnEnter(this, m_save->button());
    FormKeys::saveOnCtrlS(this, m_save->button());
    // Each pair starts with the widget that ended the previous one; Qt needs this order to build a
    // single chain.
    setTabOrder(m_name->lineEdit(), m_price->lineEdit());
    setTabOrder(m_price->lineEdit(), m_commonChip);
    setTabOrder(m_commonChip, m_manualChip);
    setTabOrder(m_manualChip, m_unit->lineEdit());
    setTabOrder(m_unit->lineEdit(), m_save->button());
    setFocusProxy(m_name->lineEdit());
    refresh();
}

// Changes only the mode and leaves the unit text alone; _chooseManual clears it itself.
void AddGoodsPage::setManual(bool manual) {
    m_manual = manual;
    m_unit->lineEdit()->setReadOnly(!manual);
    m_unit->lineEdit()->setPlaceholderText(manual ? QStringLiteral("请输入自定义单位") : QStringLiteral("点击选择常用单位"));
    m_unit->lineEdit()->setCursor(manual ? Qt::IBeamCursor : Qt::PointingHandCursor);
    m_commonChip->update();
    m_manualChip->update();
}

// The price is left out on purpose of the condition: a bad price keeps the button active and is
// reported by _submit. A name of blanks only counts as empty.
void AddGoodsPage::refresh() {
    const bool can = !m_name->lineEdit()->text().trimmed().isEmpty() && !m_unit->lineEdit()->text().trimmed().isEmpty() &&
                     !m_submitting;
    m_save->button()->setOnPressed(can ? std::function<void()>([this] { _submit(); }) : std::function<void()>());
}

// A unit that is already common is kept and no sheet opens. Otherwise the old text stays in the
// field until the sheet delivers a choice.
void AddGoodsPage::_chooseCommon() {
    setManual(false);
    if (!GoodsUnitChoiceSheet::isCommonUnit(m_unit->lineEdit()->text().trimmed())) _openUnitSheet();
}

// The mode changes first, so the field is writable when it gets the focus. Clearing emits
// textChanged, and refresh then disables saving until a unit is typed.
void AddGoodsPage::_chooseManual() {
    setManual(true);
    m_unit->lineEdit()->clear();
    m_unit->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// The callback holds a QPointer because the page may be gone when the choice arrives. Setting the
// text triggers refresh through textChanged.
void AddGoodsPage::_openUnitSheet() {
    QPointer<AddGoodsPage> self(this);
    // The layer stack moves the keyboard on after a choice and back to the field after a cancel.
    GoodsUnitChoiceSheet::present(this, [self](const QString &unit) {
        if (self) self->m_unit->lineEdit()->setText(unit);
    });
}

bool AddGoodsPage::eventFilter(QObject *watched, QEvent *event) {
    // The read-only unit field opens the sheet from the keyboard too.
    if (watched == m_unit->lineEdit() && !m_manual && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Space opens the sheet whatever the field holds, Enter only while it is empty. With a
        // unit filled in, Enter is passed on.
        if (key == Qt::Key_Space || (enter && m_unit->lineEdit()->text().trimmed().isEmpty())) {
            _openUnitSheet();
            return true;
        }
    }
    return EntityFormPage::eventFilter(watched, event);  // Enter then reaches the form's save
}

void AddGoodsPage::_submit() {
    if (m_submitting) return;
    const QString name = m_name->lineEdit()->text().trimmed();
    const QString price = m_price->lineEdit()->text().trimmed();
    const QString unit = m_unit->lineEdit()->text().trimmed();
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("货品名称不能为空"));
        return;
    }
    // QString counts UTF-16 units, so a character outside the basic plane takes two of the 15.
    if (name.size() > kMaxNameLength) {
        Toast::show(QStringLiteral("货品名称不能超过15个字"));
        return;
    }
    if (unit.isEmpty()) {
        Toast::show(QStringLiteral("单位不能为空"));
        return;
    }
    // The field refuses anything else; a price filled in from the server is checked the same way.
    std::optional<Decimal> priceValue;
    if (!price.isEmpty()) {
        priceValue = Decimal::parseMoney(price, true);
        if (!priceValue || priceValue->isNegative() || *priceValue > kMaxPrice) {
            Toast::show(QStringLiteral("请输入正确的默认售价"));
            return;
        }
    }
    StateContainer *c = StateContainer::instance();
    // Returns before m_submitting is set, so the form stays usable.
    if (!c) return;
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("unit"), unit);
    // An empty price leaves the key out instead of sending zero; otherwise the value goes as
    // decimal text.
    if (priceValue) body.insert(QStringLiteral("unit_price"), priceValue->toString());
    // Set before the request starts, so a failure callback that runs at once still finds the flag
    // to clear. The refresh takes the handler off the button.
    m_submitting = true;
    refresh();
    QPointer<AddGoodsPage> self(this);
    // The only place that clears the flag, so the form can be sent again after a failure. The page
    // may have been closed meanwhile, hence the check.
    auto failed = [self] {
        if (!self) return;
        self->m_submitting = false;
        self->refresh();
    };
    GoodsStateNotifier &goods = c->notifier(GoodsProvider::goodsState);
    if (m_id) goods.modGoodsItem(*m_id, body, NavigatorUtils::closer(this), failed);
    else goods.addGoodsItem(body, NavigatorUtils::closer(this), failed);
}
