/*
 * Builds a settings page with two cards: one for naming two add items and two subtract items, the
 * other for trying the formula on sample amounts. The text controllers hold the state: a name edit
 * runs renderPreview(), which relabels the amount fields and ends in recompute(), while an amount
 * edit runs recompute() directly. The constructor creates the controllers, fields and cards,
 * places them in one column, renders the preview and, after the first paint, copies the stored
 * names in through fillFromBook(). save() reads the name controllers again and hands the result to
 * the book notifier. Arrays of four share one index order, adds at 0 and 1, subtracts at 2 and 3.
 */
#include "settings/custom_add_sale_item_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/decimal.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "routers/route_navigator.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_control_styles.h"
#include "widgets/form_keys.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);

struct ItemText {
    QString label;
    QString hint;
    QString sign;
};

// The order is a contract with bookKeys(), result() and the stored names in fillFromBook(): a row
// moved here alone would show a plus sign on an amount that is subtracted. The sign already ends
// in a space, so it can be joined straight to the name.
const std::array<ItemText, CustomAddSaleItemPage::kItems> &items() {
    static const std::array<ItemText, CustomAddSaleItemPage::kItems> all{{
        {QStringLiteral("加项 1"), QStringLiteral("例如下车费、搬运费"), QStringLiteral("+ ")},
        {QStringLiteral("加项 2"), QStringLiteral("继续补充第二个加项名称"), QStringLiteral("+ ")},
        {QStringLiteral("减项 1"), QStringLiteral("例如折扣、抹零"), QStringLiteral("- ")},
        {QStringLiteral("减项 2"), QStringLiteral("继续补充第二个减项名称"), QStringLiteral("- ")},
    }};
    return all;
}


// Falls back to a default Decimal both for empty text, which skips the parser, and for text the
// parser rejects, so a half-typed amount leaves the rest of the sum intact.
Decimal readAmount(const QString &text) {
    const std::optional<Decimal> d = text.isEmpty() ? std::nullopt : Decimal::parse(text);
    return d ? *d : Decimal();
}

// The tinted box with the amount-due total.
class ResultBox : public QWidget {
public:
    // Adding the two texts to the layout makes this box their parent. The label takes the stretch,
    // which pushes the value to the right edge.
    ResultBox(KitText *label, KitText *value) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->addWidget(label, 1);
        row->addWidget(value);
    }

protected:
    // The tint is worked out at paint time from this widget, not stored, so a repaint uses
    // whatever the palette helper gives then.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(path, entityTintedBackground(this, kGreen, 0.2, 0.1));
    }
};

}  // namespace

const std::array<QString, CustomAddSaleItemPage::kItems> &CustomAddSaleItemPage::bookKeys() {
    // Index i here must name the same item as index i in items(), because save() pairs the typed
    // name i with key i.
    static const std::array<QString, kItems> keys{QStringLiteral("add_name_1"), QStringLiteral("add_name_2"),
                                                  QStringLiteral("sub_name_1"), QStringLiteral("sub_name_2")};
    return keys;
}

QString CustomAddSaleItemPage::result(const QString &total, const std::array<QString, kItems> &amounts) {
    // With a total of 1000 and amounts 20, 5, 10 and 3 the sum is 1000 + 20 + 5 - 10 - 3 = 1012.
    // Nothing is clamped, so a total of 10 with a first subtract item of 30 gives -20.
    const Decimal sum = readAmount(total) + readAmount(amounts[0]) + readAmount(amounts[1]) - readAmount(amounts[2]) -
                        readAmount(amounts[3]);
    return sum.toString();
}

CustomAddSaleItemPage::CustomAddSaleItemPage(QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("自定义记账公式"), .maxWidth = 1260, .sideColumn = true,
                         .side = Side::Right, .sideWidth = 340, .sideWidthWide = 380},
                        parent),
      m_total(new TextController(QStringLiteral("1000"), this)) {
    setObjectName(QStringLiteral("CustomAddSaleItemPage"));
    QList<QWidget *> nameRows;
    for (int i = 0; i < kItems; ++i) {
        // The controllers belong to the page, not to the fields, so the name and amount texts can
        // be read here without going through the widgets.
        m_names[size_t(i)] = new TextController(QString(), this);
        m_amounts[size_t(i)] = new TextController(QString(), this);
        auto *field = new SettingsInlineField(
            m_names[size_t(i)], {.label = items()[size_t(i)].label, .hint = items()[size_t(i)].hint, .labelWidth = 64});
        field->setObjectName(QStringLiteral("formulaName%1").arg(i + 1));
        m_nameFields[size_t(i)] = field;
        // The form section takes a plain list of widgets, so the space between two rows is a row
        // of its own; the first field gets none above it.
        if (i > 0) {
            auto *gap = new QWidget;
            gap->setFixedHeight(10);
            nameRows << gap;
        }
        nameRows << field;
        // A name decides the label and the visibility of its amount field, so it needs the full
        // render. An amount changes the result alone.
        connect(m_names[size_t(i)], &TextController::changed, this, [this] { renderPreview(); });
        connect(m_amounts[size_t(i)], &TextController::changed, this, [this] { recompute(); });
    }
    connect(m_total, &TextController::changed, this, [this] { recompute(); });
    m_formCard = new EntityFormSection(QStringLiteral("公式字段设置"), QString(), nameRows);
    m_formCard->setObjectName(QStringLiteral("formulaFormCard"));

    // The preview.
    auto *preview = new QWidget;
    auto *col = new QVBoxLayout(preview);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_previewTitle = new SettingsSectionTitle(QStringLiteral("公式预览"), QString());
    col->addWidget(m_previewTitle);
    const auto amountField = [](TextController *controller, const QString &label) {
        auto *f = new SettingsInlineField(controller, {.label = label, .hint = QStringLiteral("请输入金额"),
                                                       .keyboardType = Qt::ImhFormattedNumbersOnly, .labelWidth = 96,
                                                       .wrapLabel = false});
        f->labelText()->setMaxLines(1);
        return f;
    };
    m_totalField = amountField(m_total, QStringLiteral("货品总价"));
    m_totalField->setObjectName(QStringLiteral("formulaTotal"));
    col->addWidget(m_totalField);
    for (int i = 0; i < kItems; ++i) {
        // The label starts empty because it depends on the typed name; renderPreview() sets it
        // before the constructor ends.
        auto *f = amountField(m_amounts[size_t(i)], QString());
        f->setObjectName(QStringLiteral("formulaAmount%1").arg(i + 1));
        m_amountFields[size_t(i)] = f;
        col->addWidget(f);
    }
    m_resultLabel = new KitText(QString(), 14, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    TextScaleScope::setBasePixelSize(m_resultLabel, 14);
    // The starting text equals the initial total in m_total, and recompute() replaces it as soon
    // as the preview is rendered.
    m_result = new KitText(QStringLiteral("1000"), 26, 800, [](const QWidget *) { return KitInk::anywhere(kGreen); });
    m_result->setObjectName(QStringLiteral("formulaResult"));
    m_result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_result->setScaleDown(true);
    TextScaleScope::setBasePixelSize(m_result, 26);
    col->addWidget(new ResultBox(m_resultLabel, m_result));
    m_previewCard = new EntitySurfaceCard(preview, QMargins(14, 14, 14, 14));
    m_previewCard->setObjectName(QStringLiteral("formulaPreviewCard"));

    // The callbacks below hold this guarded pointer because they may run after the page is
    // destroyed; it then reads as null and they do nothing.
    QPointer<CustomAddSaleItemPage> self(this);
    m_save = new EntityPrimaryButton(QStringLiteral("保存自定义公式"), [self] {
        if (self)
            self->save();
    });
    m_save->setObjectName(QStringLiteral("formulaSave"));
    // Enter in a field saves, as in every short form.
    FormKeys::submitOnEnter(this, m_save->button());
    FormKeys::saveOnCtrlS(this, m_save->button());
    pinAction(m_save);

    // Both cards must exist by now, since they are placed here. During construction a virtual call
    // resolves to this class's own version, which is the one wanted.
    applyColumns(false);

    // The wording of the amount due comes from the user info, so a change of it has to redraw the
    // title and the labels too.
    if (StateContainer *c = m_state)
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] { renderPreview(); });
    renderPreview();
    // The book is read once, after the first frame: later changes of it do not refill the names.
    FrameCallback::afterPaint(this, [self] {
        if (self)
            self->fillFromBook();
    });
}

// Moves the same two cards between layouts instead of building new ones, so typed text and locks
// survive a change of columns. In one column the preview goes to position 1, below the form.
void CustomAddSaleItemPage::applyColumns(bool twoColumn) {
    if (twoColumn) {
        place(mainColumn(), m_formCard, 0);
        place(sideColumn(), m_previewCard, 0);
    } else {
        place(mainColumn(), m_formCard, 0);
        place(mainColumn(), m_previewCard, 1);
    }
    mainColumn()->setSpacing(12);
}

// Without a container or a book the page stays as it is, with the names editable. Otherwise the
// four texts are overwritten, empty ones included, so this belongs before the user starts typing.
void CustomAddSaleItemPage::fillFromBook() {
    StateContainer *c = m_state;
    const std::optional<BookInfo> book = c ? c->read(BookProviders::bookInfo) : std::nullopt;
    if (!book)
        return;
    const std::array<QString, kItems> stored{book->add_name_1, book->add_name_2, book->sub_name_1, book->sub_name_2};
    for (int i = 0; i < kItems; ++i) {
        m_names[size_t(i)]->setText(stored[size_t(i)]);
        // A stored name becomes read-only, an empty slot stays open. If the book holds just
        // add_name_1, field 0 is locked and fields 1 to 3 can still be filled in.
        if (!stored[size_t(i)].isEmpty()) {
            m_locked[size_t(i)] = true;
            m_nameFields[size_t(i)]->setLocked(true, QStringLiteral("已保存，不能修改"));
        }
    }
    renderPreview();
}

// Reads the five texts afresh on each call and keeps no running sum, so it does not matter which
// field changed or in what order.
void CustomAddSaleItemPage::recompute() {
    std::array<QString, kItems> amounts;
    for (int i = 0; i < kItems; ++i)
        amounts[size_t(i)] = m_amounts[size_t(i)]->text();
    m_result->setText(result(m_total->text(), amounts));
}

// Also works without a container: the role labels are then built from an empty user info.
void CustomAddSaleItemPage::renderPreview() {
    StateContainer *c = m_state;
    const QString due = SaleRoleLabels(c ? c->read(UserProviders::userInfo) : std::nullopt).shouldAmountLabel();
    m_previewTitle->setSubtitle(QStringLiteral("在右侧直接录入示例金额，实时查看") + due + QStringLiteral("结果。"));
    m_resultLabel->setText(due + QStringLiteral("合计"));
    for (int i = 0; i < kItems; ++i) {
        const QString name = m_names[size_t(i)]->text();
        SettingsInlineField *f = m_amountFields[size_t(i)];
        // A first item named 搬运费 is labelled "+ 搬运费". With an empty name only the sign would be
        // left, so the field is hidden instead.
        f->setLabel(items()[size_t(i)].sign + name);
        f->setVisible(!name.isEmpty());
    }
    recompute();
}

// Locked names are sent along as well, since they are non-empty text like the others. Without a
// container nothing is sent and the page stays open.
void CustomAddSaleItemPage::save() {
    JsonValue params = JsonValue::makeObject();
    for (int i = 0; i < kItems; ++i) {
        const QString name = m_names[size_t(i)]->text();
        // As typed: an empty name is left out, so saving never clears a stored one.
        if (!name.isEmpty())
            params.insert(bookKeys()[size_t(i)], name);
    }
    StateContainer *c = m_state;
    if (!c)
        return;
    QPointer<CustomAddSaleItemPage> self(this);
    // The toast does not need the page, so it is shown even when the page has gone by the time the
    // callback runs; closing does need it and is guarded.
    c->notifier(BookProviders::bookInfo).modifyBookInfo(params, [self] {
        Toast::show(QStringLiteral("设置成功"));
        if (self)
            NavigatorUtils::pop(self);
    });
}
