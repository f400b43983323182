/*
 * Lets the user name the custom cost items beside a list of fixed figures that take no input. The
 * constructor builds the form with empty fields, and fillFromBook() puts in the names held by the
 * current book after the first paint, locking those that are set. save() gathers the text of all
 * fields into one request and leaves the page when it succeeds. The page does not subscribe to the
 * book, so a later change to it does not alter the open form.
 */
#include "settings/car_goods_setting_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "routers/route_navigator.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_control_styles.h"
#include "widgets/form_keys.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_text.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kRed = QColor::fromRgba(0xFFC75146);

// Sets the font size and also registers it as the base size with TextScaleScope, so both must be
// given the same px.
KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

// One of the fixed figures: the small label "固定项" and the figure's name; no input.
QWidget *fixedRow(const QString &name) {
    auto *row = new QWidget;
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(2);
    col->addWidget(scaled(QStringLiteral("固定项"), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }));
    col->addWidget(scaled(name, 14, 600, [](const QWidget *w) { return entityPalette(w).strongText; }));
    return row;
}

}  // namespace

CarGoodsSettingPage::CarGoodsSettingPage(QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("车货设置"), .maxWidth = 920}, parent) {
    setObjectName(QStringLiteral("CarGoodsSettingPage"));
    QVBoxLayout *col = mainColumn();
    col->setSpacing(12);
    int at = 0;

    const QList<QWidget *> fixed{fixedRow(QStringLiteral("总件数")), new SettingsDivider, fixedRow(QStringLiteral("总重量")),
                                 new SettingsDivider, fixedRow(QStringLiteral("总样数"))};
    col->insertWidget(at++, new EntityFormSection(QStringLiteral("固定项"), QString(), fixed, true));

    QList<QWidget *> custom;
    for (int i = 0; i < kItems; ++i) {
        // Arrays count from 0 while labels, object names and book keys count from 1: index 0 is
        // "自定义项1", "costName1" and cg_name_1. The page is the controllers' parent, so they live as
        // long as it does.
        m_names[size_t(i)] = new TextController(QString(), this);
        auto *field = new SettingsInlineField(m_names[size_t(i)], {.label = QStringLiteral("自定义项") + QString::number(i + 1),
                                                                   .hint = QStringLiteral("例如进场费、三轮费"),
                                                                   .labelWidth = 72});
        field->setObjectName(QStringLiteral("costName%1").arg(i + 1));
        m_fields[size_t(i)] = field;
        if (i > 0) {
            auto *gap = new QWidget;
            gap->setFixedHeight(8);
            custom << gap;
        }
        custom << field;
    }
    col->insertWidget(at++, new EntityFormSection(QStringLiteral("自定义项"), QString(), custom, true));

    auto *note = new QWidget;
    auto *noteCol = new QVBoxLayout(note);
    noteCol->setContentsMargins(0, 0, 0, 0);
    noteCol->setSpacing(4);
    noteCol->addWidget(scaled(QStringLiteral("注意"), 13, 700, [](const QWidget *) { return KitInk::anywhere(kRed); }));
    // The 6 in this sentence is plain text and does not follow kItems; the two have to be changed
    // together.
    for (const QString &line : {QStringLiteral("您可以设置 6 个自定义项，用于保存您个性化的金额，例如：进场费、三轮费、杂费等；"),
                                QStringLiteral("已成功保存的自定义项，不能修改。")}) {
        auto *t = scaled(line, 12, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
        t->setMaxLines(4);
        noteCol->addWidget(t);
    }
    col->insertWidget(at++, new EntitySurfaceCard(note, QMargins(12, 12, 12, 12)));

    QPointer<CarGoodsSettingPage> self(this);
    m_save = new EntityPrimaryButton(QStringLiteral("保存"), [self] {
        if (self)
            self->save();
    });
    m_save->setObjectName(QStringLiteral("costSave"));
    pinAction(m_save);
    // Enter in a field saves, as in every short form.
    FormKeys::submitOnEnter(this, m_save->button());
    FormKeys::saveOnCtrlS(this, m_save->button());

    // Runs once the page has been painted, by which time it may have been closed, hence the
    // guarded pointer.
    FrameCallback::afterPaint(this, [self] {
        if (self)
            self->fillFromBook();
    });
}

// Without a book the fields stay empty and editable. Otherwise each item is judged alone: if only
// the first and third names are set, those two are locked and the other four remain open for
// input.
void CarGoodsSettingPage::fillFromBook() {
    StateContainer *c = m_state;
    const std::optional<BookInfo> book = c ? c->read(BookProviders::bookInfo) : std::nullopt;
    if (!book)
        return;
    for (int i = 0; i < kItems; ++i) {
        const QString name = book->cgNameAt(i + 1);
        m_names[size_t(i)]->setText(name);
        if (!name.isEmpty()) {
            // The flag and the field's own lock are set together so that isLocked() agrees with
            // what the user sees.
            m_locked[size_t(i)] = true;
            m_fields[size_t(i)]->setLocked(true, QStringLiteral("已保存，不能修改"));
        }
    }
}

// Locked names are sent too, read from the same controllers that fillFromBook() filled, so they go
// back with the text shown. Trimming turns " 进场费 " into "进场费" and a field of spaces into an empty
// string.
void CarGoodsSettingPage::save() {
    JsonValue params = JsonValue::makeObject();
    for (int i = 0; i < kItems; ++i)
        params.insert(QStringLiteral("cg_name_%1").arg(i + 1), m_names[size_t(i)]->text().trimmed());
    StateContainer *c = m_state;
    if (!c)
        return;
    QPointer<CarGoodsSettingPage> self(this);
    // The message appears even if the page was closed while the request ran; only going back needs
    // the page to be alive. No failure callback is passed, so after a failed request this code
    // leaves the page open with its entries.
    c->notifier(BookProviders::bookInfo).modifyBookInfo(params, [self] {
        Toast::show(QStringLiteral("设置成功"));
        if (self)
            NavigatorUtils::pop(self);
    });
}
