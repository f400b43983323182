/*
 * Builds the payment page for one product: a card describing it, a card with the delivery entries
 * or a note, and two pinned buttons. Whether the product needs an address decides the chip text,
 * the entry rows and the headings of the payment card. The constructor builds both cards first,
 * because building the payment card also creates the buttons it then pins. resizeEvent() only
 * turns the direction of the layout that holds the cards. Paying opens a prompt, and checking goes
 * to the mall notifier.
 */
#include "settings/mall_product_detail_page.h"

#include <QBoxLayout>
#include <QPointer>

#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_action_foot.h"
#include "settings/mall_cards.h"
#include "settings/mall_provider.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "util/wechat_utils.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

// Shown as the payment card's subtitle for products without delivery; shipped ones get the address
// instructions there instead.
const QString kDesktopNote = QStringLiteral("Windows 版暂不支持微信支付，请打开岚舟记账手机 App 完成充值。");

// The size is given twice: to the text itself and to TextScaleScope as the base size. Texts on
// this page should be made here so that both stay equal.
KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

}  // namespace

MallProductDetailPage::MallProductDetailPage(MallProduct product, QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("在线支付"), .centeredTitle = true, .maxWidth = 1120}, parent), m_product(std::move(product)) {
    setObjectName(QStringLiteral("MallProductDetailPage"));
    m_productCard = buildProductCard();
    // Has to run before the pinAction() calls below, since it is what sets m_payBox and m_check.
    m_paymentCard = buildPaymentCard();
    // Straight in the column, which leaves the cards' shadows their room: a box of their own
    // would cut them at its sides.
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    // Both cards get stretch 1, so they share the width equally when side by side. Top alignment
    // keeps the shorter card at its own height.
    m_cards->addWidget(m_productCard, 1, Qt::AlignTop);
    m_cards->addWidget(m_paymentCard, 1, Qt::AlignTop);
    mainColumn()->insertLayout(0, m_cards);
    // Under the payment card, in view however long the page is: paying, then checking the order.
    pinAction(m_payBox);
    pinAction(m_check);
    // Ties the foot to the payment card, so this needs the card to exist already.
    actionFoot()->setColumn(m_paymentCard);
}

QWidget *MallProductDetailPage::buildProductCard() {
    const MallCards::Kind kind = MallCards::kindOf(m_product);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new SettingsIconTile(kind.icon, 52, 28, 14, kind.accent), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *name = scaled(m_product.name, 18, 800, [](const QWidget *w) { return entityPalette(w).strongText; });
    name->setObjectName(QStringLiteral("productName"));
    name->setMaxLines(2);
    titles->addWidget(name);
    // Copied into a local so that the price's colour function can hold it by value; kind is gone
    // once this function returns, while the function runs again later.
    const QColor accent = kind.accent;
    // The colour is worked out from the widget when asked for, not fixed here, so readableAccent()
    // can take the widget's current surroundings into account.
    auto *price = scaled(m_product.priceText(), 20, 800,
                         [accent](const QWidget *w) { return MallCards::readableAccent(accent, w); });
    price->setObjectName(QStringLiteral("productPrice"));
    titles->addWidget(price);
    head->addLayout(titles, 1);
    col->addLayout(head);
    // A description of nothing but spaces counts as missing and gets the fallback text.
    const QString descText = m_product.desc.trimmed().isEmpty() ? QStringLiteral("暂无商品说明") : m_product.desc.trimmed();
    auto *desc = scaled(descText, 13, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    desc->setObjectName(QStringLiteral("productDesc"));
    desc->setMaxLines(8);
    desc->setLineHeight(1.45);
    col->addWidget(desc);
    auto *chip = new SettingsValueChip(m_product.needsAddress() ? QStringLiteral("支付后需要发货")
                                                                : QStringLiteral("支付后即时生效"),
                                       accent);
    chip->setObjectName(QStringLiteral("deliveryChip"));
    col->addWidget(chip, 0, Qt::AlignLeft);
    auto *card = new EntitySurfaceCard(body, QMargins(16, 16, 16, 16));
    card->setObjectName(QStringLiteral("productCard"));
    return card;
}

QWidget *MallProductDetailPage::buildPaymentCard() {
    QPointer<MallProductDetailPage> self(this);
    QList<QWidget *> rows;
    // The one switch for this card: it decides both the rows built here and the heading chosen at
    // the end.
    const bool shipped = m_product.needsAddress();
    if (shipped) {
        struct FieldDef {
            const char *label;
            const char *hint;
            Qt::InputMethodHints keyboard;
            int lines;
        };
        // The order here is the index order of m_texts and m_fields, and so the order
        // addressFields() returns: recipient, phone, address. The labels are plain char literals,
        // which is why they go through fromUtf8() below.
        const std::array<FieldDef, 3> defs{FieldDef{"收货人", "请输入收货人姓名", Qt::ImhNone, 1},
                                           FieldDef{"手机号", "请输入11位手机号", Qt::ImhDialableCharactersOnly, 1},
                                           FieldDef{"收货地址", "请输入详细收货地址", Qt::ImhNone, 3}};
        for (size_t i = 0; i < defs.size(); ++i) {
            // The controllers are children of the page, so they live as long as it does, whatever
            // happens to the field widgets.
            m_texts[i] = new TextController(QString(), this);
            m_fields[i] = new SettingsInlineField(m_texts[i], {.label = QString::fromUtf8(defs[i].label),
                                                               .hint = QString::fromUtf8(defs[i].hint),
                                                               .keyboardType = defs[i].keyboard,
                                                               .maxLines = defs[i].lines});
            // Gaps go between fields only, so three fields give five rows: field, gap, field, gap,
            // field.
            if (i > 0) {
                auto *gap = new QWidget;
                gap->setFixedHeight(8);
                rows << gap;
            }
            rows << m_fields[i];
        }
    }
    auto *pay = new EntityPrimaryButton(QStringLiteral("微信支付"), [self] {
        if (self)
            self->pay();
    });
    // m_payBox is the whole widget that gets pinned, while m_pay is the button inside it that
    // payButton() hands out.
    m_payBox = pay;
    m_pay = pay->button();
    m_pay->setObjectName(QStringLiteral("payButton"));
    // Not added to the card: the constructor pins it under the pay button, and pinning in that
    // order keeps paying before checking.
    m_check = new StyledButton(QStringLiteral("我已完成支付，检查订单状态"),
                               [](const QWidget *w) {
                                   ButtonStyle s = EntityControlStyles::secondaryOutlined(w, 46, 12);
                                   // Changes the local copy of the shared outlined style, so other
                                   // users of that style keep their minimum width.
                                   s.minWidth = -1;
                                   return s;
                               },
                               [self] {
                                   if (self)
                                       self->checkStatus();
                               });
    m_check->setObjectName(QStringLiteral("checkButton"));
    // Without delivery the rows list is empty, and the section holds just its title and the
    // desktop note.
    auto *card = shipped ? new EntityFormSection(QStringLiteral("填写收货信息"),
                                                 QStringLiteral("请准确填写收货信息，支付成功后可在订单列表查看发货状态。"), rows)
                         : new EntityFormSection(QStringLiteral("确认支付"), kDesktopNote, rows);
    card->setObjectName(QStringLiteral("paymentCard"));
    return card;
}

// m_fields stays all null for a product without delivery, so skipping nulls yields an empty list
// rather than three null pointers.
QList<SettingsInlineField *> MallProductDetailPage::addressFields() const {
    QList<SettingsInlineField *> fields;
    for (SettingsInlineField *f : m_fields)
        if (f)
            fields << f;
    return fields;
}

bool MallProductDetailPage::isSideBySide() const { return m_cards->direction() == QBoxLayout::LeftToRight; }

// The cards are never rebuilt on a resize; the same layout just changes direction. A width of 980
// puts them side by side and 979 stacks them.
void MallProductDetailPage::resizeEvent(QResizeEvent *e) {
    SettingsPageFrame::resizeEvent(e);
    m_cards->setDirection(width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Only the prompt is opened. The result is dropped on purpose, as nothing on this page depends on
// it.
void MallProductDetailPage::pay() { (void)WeChatUtils::promptOpenAppToRecharge(this); }

// Does nothing when there is no container. The callback is empty, so the page itself shows no
// change when the check ends.
void MallProductDetailPage::checkStatus() {
    if (StateContainer *c = StateContainer::instance())
        (void)c->notifier(MallProvider::mallState).checkOrderStatus([] {});
}
