/*
 * Edits one stored truck load through text controllers that the page owns, while the form rows
 * around them are disposable. buildForm recreates the rows when the book changes or the window
 * crosses the wide threshold, and hangs the same controllers into them, so typed text survives. It
 * also resolves the charge names into m_names; _onSave reads that array, so the charges sent are
 * those that have a row. A save goes from _onSave, which checks and copies the texts, to the
 * static coroutine save, which may outlive the page and holds it only by a guarded pointer.
 */
#include "home/page/statistic/car_goods_modify_page.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/decimal.h"
#include "common/mo_exception.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/car_goods_list_provider.h"
#include "data/data_refresh_utils.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "provider/page_calls.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "pages/parts/settings_inline_field.h"
#include "pages/parts/truck_load_fields.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/toast.h"
#include "util/us_number_text_input_formatter.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/form_keys.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

// Null when no container exists, so callers test it before reading.
StateContainer *container() { return StateContainer::instance(); }

// Empty both without a container and without a book; the form then has only the load's own charge
// names to go by.
std::optional<BookInfo> currentBook() {
    StateContainer *c = container();
    return c ? c->read(BookProviders::bookInfo) : std::nullopt;
}

// A charge as sent: the typed amount as a number ("12." is 12); blank stays blank (sent as "0").
QString chargeForSending(const QString &typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return t;
    const std::optional<Decimal> d = Decimal::parse(t);
    // Text that does not parse is passed on as typed; _onSave runs its own check on the raw text
    // before anything is sent.
    return d ? d->toString() : t;
}

}  // namespace

QString CarGoodsModifyPage::_displayNumber(const QString &text) {
    if (text.isEmpty() || text == QStringLiteral("0"))
        return text;
    return CarGoodsText::number(text);
}

// Unlike _displayNumber, "0" turns blank here, so the field shows its hint instead of a zero. The
// test is on the exact text: "0.00" is not caught by it and goes through the number formatter.
QString CarGoodsModifyPage::displayCharge(const QString &text) {
    if (text.isEmpty() || text == QStringLiteral("0"))
        return QString();
    return CarGoodsText::number(text);
}

// Slots count from 1. An empty result has two effects: buildForm makes no row for the slot, and
// _onSave neither checks nor sends it.
QString CarGoodsModifyPage::_fieldName(const CarGoodsItem &item, const std::optional<BookInfo> &book, int slot) {
    const QString own = item.cgNameAt(slot);
    if (!own.isEmpty())
        return own;
    return book ? book->cgNameAt(slot) : QString();
}

// Rounds up before clamping so that a fraction of a pixel does not cut the text. A widest label of
// 101.3 gives 102 + 8 = 110; short labels give 96 + 8 = 104, and one of 180 stops at 140 + 8 =
// 148.
int CarGoodsModifyPage::_tabletLabelWidth(const QStringList &labels, double scale) {
    const QFontMetricsF fm(KitMetrics::font(13 * scale, 600));
    qreal widest = 96;
    for (const QString &l : labels)
        widest = std::max(widest, fm.horizontalAdvance(l));
    return std::clamp(int(std::ceil(widest)), 96, 140) + 8;
}

CarGoodsModifyPage::CarGoodsModifyPage(CarGoodsItem item, QWidget *parent) : QWidget(parent), m_item(std::move(item)) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("CarGoodsModifyPage"));
    // Filled once: later rebuilds keep what the user typed.
    // A stored date the calendar cannot hold shows blank and goes back unchanged; the picker then
    // starts from today.
    const QString stored = MoDateUtils::serverDateText(m_item.date, QStringLiteral("yyyy-MM-dd"));
    // Set even when the calendar text came out blank, so an unshowable date still goes back as
    // stored. It stays empty for 0 or less, and a save then takes m_settleDate.
    if (m_item.date >= 1)
        m_keptDate = m_item.date;
    m_settleDate = stored.isEmpty() ? Clock::now() : QDateTime::fromSecsSinceEpoch(m_item.date).toLocalTime();
    // A stored date of 1 or more shows its own text, even if blank. Without one the field shows
    // m_settleDate, which is also the date a save would send.
    m_dateText = new TextController(m_item.date >= 1 ? stored : MoDateUtils::formatDate(m_settleDate), this);
    m_count = new TextController(_displayNumber(m_item.count), this);
    m_weight = new TextController(_displayNumber(m_item.weight), this);
    m_category = new TextController(_displayNumber(m_item.category), this);
    m_note = new TextController(m_item.note, this);
    // The load counts slots from 1 and the array from 0, so m_costs[0] holds slot 1. Unnamed slots
    // get a controller too: if the book names one later, its new row finds the stored amount
    // ready.
    for (int i = 0; i < CarGoodsItem::kCostItems; ++i)
        m_costs[size_t(i)] = new TextController(displayCharge(m_item.cgAmountAt(i + 1)), this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new MyAppBar(QStringLiteral("修改车货"), {}, {}, std::nullopt, this);
    outer->addWidget(m_appBar);

    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(12, 8, 12, 10);
    col->setSpacing(0);
    auto *scrolled = new QWidget;
    m_formHost = new QVBoxLayout(scrolled);
    m_formHost->setContentsMargins(2, 2, 2, 8);
    auto *scroll = new MyScrollView({scrolled});
    TextScaleScope::makeTransparent(scroll);
    col->addWidget(scroll, 1);
    col->addSpacing(8);
    m_hint = new KitText(hintText(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    TextScaleScope::setBasePixelSize(m_hint, 12);
    m_hint->setObjectName(QStringLiteral("saveHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    col->addWidget(m_hint);
    col->addSpacing(8);
    m_save = new EntityPrimaryButton(QStringLiteral("保存"), [this] { _onSave(); });
    m_save->setObjectName(QStringLiteral("saveButton"));
    col->addWidget(m_save);
    m_body = new SettingsAdaptiveBody(inner, 920);
    outer->addWidget(m_body, 1);

    if (StateContainer *c = container()) {
        // A name taken from the book follows the book.
        m_subscriptions << c->subscribe(BookProviders::bookInfo, this, [this] { buildForm(); });
        // Only the wording depends on the account, so the label is replaced and the form left
        // alone.
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] { m_hint->setText(hintText()); });
    }
    // Comes last because it needs m_formHost to insert into and m_save for the tab order.
    buildForm();
}

QString CarGoodsModifyPage::hintText() const {
    StateContainer *c = container();
    const SaleRoleLabels labels(c ? c->read(UserProviders::userInfo) : std::nullopt);
    return QStringLiteral("点击保存后，") + (labels.isBuyerAccount() ? QStringLiteral("买货") : QStringLiteral("卖货")) +
           QStringLiteral("信息才会存入系统");
}

// Builds the rows afresh for the current book and width. It may run many times, so everything that
// points into the old rows (the field members, tab order and focus proxy) has to be set again
// here.
void CarGoodsModifyPage::buildForm() {
    const std::optional<BookInfo> book = currentBook();
    QStringList labels{QStringLiteral("扎账日期"), QStringLiteral("总件数"), QStringLiteral("总重量"),
                       QStringLiteral("总样数")};
    for (int i = 1; i <= CarGoodsItem::kCostItems; ++i) {
        m_names[size_t(i - 1)] = _fieldName(m_item, book, i);
        if (!m_names[size_t(i - 1)].isEmpty())
            labels << m_names[size_t(i - 1)];
    }
    labels << QStringLiteral("备注");
    // The charge names count towards the wide column, so one long name widens it for all rows, up
    // to the clamp. Narrow windows keep a fixed 72 and wrap the label instead.
    const qreal labelWidth = m_wide ? _tabletLabelWidth(labels, TextScaleScope::of(this)) : 72;
    const qreal suffixWidth = m_wide ? 22 : 18;

    // Looked up before the old form is hidden, because hiding a widget that has the focus makes Qt
    // take the focus away from it.
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = m_form && focused && m_form->isAncestorOf(focused);
    if (m_form) {
        // Hidden at once so that the old and new rows are not seen together. Deletion waits for
        // the event loop, since one of the old fields may still be handling the event that led
        // here.
        m_form->hide();
        m_form->deleteLater();
    }
    const auto base = [&](const QString &label, const QString &hint) {
        SettingsInlineField::Options o;
        o.label = label;
        o.hint = hint;
        o.labelWidth = labelWidth;
        o.suffixWidth = suffixWidth;
        o.reserveSuffix = m_wide;
        o.wrapLabel = !m_wide;
        return o;
    };
    const auto number = [&](const QString &label, const QString &hint, const QString &unit, TextController *text) {
        SettingsInlineField::Options o = base(label, hint);
        o.suffix = unit;
        o.keyboardType = Qt::ImhFormattedNumbersOnly;
        o.inputFormatter = new UsNumberTextInputFormatter(UsNumberTextInputFormatter::Spelling::plainDecimal);
        return new SettingsInlineField(text, o);
    };
    SettingsInlineField::Options date = base(QStringLiteral("扎账日期"), QStringLiteral("请选择日期"));
    // Typing is shut off so that the shown text changes only together with m_settleDate, in
    // _pickDate.
    date.readOnly = true;
    date.onTap = [this] { _pickDate(); };
    m_dateField = new SettingsInlineField(m_dateText, date);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_countField = number(QStringLiteral("总件数"), QStringLiteral("请输入总件数"), QStringLiteral("件"), m_count);
    m_countField->setObjectName(QStringLiteral("countField"));
    m_weightField = number(QStringLiteral("总重量"), QStringLiteral("请输入总重量"), QStringLiteral("斤"), m_weight);
    m_weightField->setObjectName(QStringLiteral("weightField"));
    m_categoryField = number(QStringLiteral("总样数"), QStringLiteral("请输入总样数"), QStringLiteral("样"), m_category);
    m_categoryField->setObjectName(QStringLiteral("categoryField"));
    QList<QWidget *> rows{m_dateField, m_countField, m_weightField, m_categoryField};
    for (int i = 0; i < CarGoodsItem::kCostItems; ++i) {
        // Cleared before the name test: the old pointer belongs to the form being dropped, and a
        // slot that lost its name must read as null.
        m_costFields[size_t(i)] = nullptr;
        if (m_names[size_t(i)].isEmpty())
            continue;
        SettingsInlineField *f = number(m_names[size_t(i)], QStringLiteral("请输入金额"), QStringLiteral("元"), m_costs[size_t(i)]);
        f->setObjectName(QStringLiteral("costField%1").arg(i + 1));
        m_costFields[size_t(i)] = f;
        rows << f;
    }
    SettingsInlineField::Options note = base(QStringLiteral("备注"), QStringLiteral("可填写车次、来源等说明"));
    note.maxLines = 2;
    m_noteField = new SettingsInlineField(m_note, note);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    rows << m_noteField;

    auto *section = new EntityFormSection(QString(), QString(), rows, false, false);
    section->setObjectName(QStringLiteral("modifyForm"));
    section->column()->setSpacing(8);
    m_form = section;
    m_formHost->insertWidget(0, section);

    // Reading order: the fields top to bottom, then "保存".
    for (int i = 0; i + 1 < rows.size(); ++i)
        setTabOrder(static_cast<SettingsInlineField *>(rows[i])->editor(),
                    static_cast<SettingsInlineField *>(rows[i + 1])->editor());
    setTabOrder(m_noteField->editor(), saveButton());
    FormKeys::submitOnEnter(this, saveButton());
    FormKeys::saveOnCtrlS(this, saveButton());
    // Set on each build, since the previous count editor goes away with its form.
    setFocusProxy(m_countField->editor());
    // Focus is claimed on the first build, or when the rebuild took it from a field the user was
    // in. Other rebuilds, such as a book change while the user is elsewhere, leave it alone.
    if (hadFocus || !m_built)
        PageCalls::queued(this, [this] {
            // Checked again when the queued call runs, as focus may have moved meanwhile: a widget
            // of this page that has it by then keeps it.
            QWidget *f = QApplication::focusWidget();
            if (isVisible() && (!f || !isAncestorOf(f)))
                m_countField->editor()->setFocus(Qt::OtherFocusReason);
        });
    m_built = true;
}

// Slot 1 reads index 0; slots outside the range, such as 0, give null instead of reading past the
// array.
SettingsInlineField *CarGoodsModifyPage::costField(int slot) const {
    if (slot < 1 || slot > CarGoodsItem::kCostItems)
        return nullptr;
    return m_costFields[size_t(slot - 1)];
}

StyledButton *CarGoodsModifyPage::saveButton() const { return m_save->button(); }

void CarGoodsModifyPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

void CarGoodsModifyPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const bool wide = width() >= kWideWidth;
    // Only crossing kWideWidth rebuilds: 759 to 760 does, 800 to 900 does not. This keeps dragging
    // the window edge from recreating the rows at each step.
    if (wide == m_wide)
        return;
    // Must be set before buildForm, which takes label width, suffix width and wrapping from it.
    m_wide = wide;
    m_body->setMaxWidth(wide ? 640 : 920);
    m_body->child()->layout()->setContentsMargins(wide ? QMargins(24, 12, 24, 14) : QMargins(12, 8, 12, 10));
    buildForm();
}

// Flag and button change together. The flag also stops _onSave when it is called by a way other
// than the button.
void CarGoodsModifyPage::setSaving(bool saving) {
    m_saving = saving;
    saveButton()->setEnabled(!saving);
}

QCoro::Task<> CarGoodsModifyPage::_pickDate() {
    // The page can be deleted while the dialog is open, so after the await members are reached
    // through self and only once it has been tested.
    QPointer<CarGoodsModifyPage> self(this);
    try {
        auto picking = MoDateUtils::openDatePicker(this, m_settleDate);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // Closing the dialog without a date changes nothing, so the stored seconds are still the
        // ones sent.
        if (!self || !picked)
            co_return;
        self->m_settleDate = *picked;
        // From here on _onSave takes m_settleDate; with the kept value left in place the pick
        // would show but not be sent.
        self->m_keptDate.reset();
        self->m_dateText->setText(MoDateUtils::formatDate(*picked));
    } catch (const std::exception &e) {
        // Caught here because the tap handler drops the task, so nobody would receive the
        // exception.
        qWarning("date pick failed: %s", e.what());
    }
}

void CarGoodsModifyPage::_onSave() {
    // A load without a positive id is not stored and cannot be modified; a second call during a
    // running save is ignored.
    if (m_item.id <= 0 || m_saving)
        return;
    QMap<int, QString> names;
    QMap<int, QString> amounts;
    QList<std::pair<QString, QString>> numbers{{QStringLiteral("总件数"), m_count->text()},
                                               {QStringLiteral("总重量"), m_weight->text()},
                                               {QStringLiteral("总样数"), m_category->text()}};
    for (int i = 1; i <= CarGoodsItem::kCostItems; ++i) {
        const QString name = m_names[size_t(i - 1)];
        if (name.isEmpty())
            continue;
        names.insert(i, name);
        // The maps are keyed by slot, from 1. The amount is normalised for sending ("12." becomes
        // "12"), while the check below gets the text as typed.
        amounts.insert(i, chargeForSending(m_costs[size_t(i - 1)]->text()));
        numbers.append({name, m_costs[size_t(i - 1)]->text()});
    }
    // The filters keep these plain decimals; this holds also for text that did not come typed.
    for (const auto &[label, text] : numbers) {
        // The first field with a message ends the attempt. Nothing has been sent or disabled yet,
        // so the user can correct it and press again.
        if (const auto message = TruckLoadFields::numberFieldMessage(label, text)) {
            Toast::show(*message);
            return;
        }
    }
    // A picked date to the second, from its local date and time parts.
    const QDate d = m_settleDate.date();
    const QTime t = m_settleDate.time();
    const qint64 date = m_keptDate.value_or(QDateTime(d, QTime(t.hour(), t.minute(), t.second())).toSecsSinceEpoch());
    // Has to precede the call: save runs straight away up to its first suspension and may already
    // re-enable the button on an error. The other order would then leave it disabled.
    setSaving(true);
    (void)save(QPointer<CarGoodsModifyPage>(this), m_item.id, m_count->text().trimmed(), m_weight->text().trimmed(),
               m_category->text().trimmed(), m_note->text().trimmed(), date, names, amounts);
}

// Static and with its arguments by value, so the coroutine owns all it needs after the page is
// gone. The page must be tested after the await before it is used.
QCoro::Task<> CarGoodsModifyPage::save(QPointer<CarGoodsModifyPage> page, qint64 id, QString count, QString weight,
                                       QString category, QString note, qint64 date, QMap<int, QString> names,
                                       QMap<int, QString> amounts) {
    StateContainer *c = container();
    if (!c)
        co_return;
    // The handlers only note the outcome, because what follows depends first on whether the page
    // still exists.
    std::optional<MoException> failure;
    bool otherError = false;
    try {
        auto sending = c->notifier(CarGoodsListProvider::detailState)
                           .modify(id, count, weight, category, note, date, names, amounts);
        co_await std::move(sending);
    } catch (const MoException &e) {
        failure = e;
    } catch (...) {
        otherError = true;
    }
    if (!page) {
        // Left before the reply: no page hears of the change, so the holders that show the load
        // reload (each only while it holds a load of this account).
        if (!failure && !otherError)
            if (StateContainer *now = container())
                DataRefreshUtils::refreshTruckLoads(*now);
        // With the page gone a failure ends here without a toast.
        co_return;
    }
    if (!failure && !otherError) {
        // The flag stays set: the page is leaving.
        Toast::show(QStringLiteral("修改成功"));
        Navigator *nav = Navigator::of(page);
        // Pops only while this page is on top; otherwise the pop would close a page opened over
        // it. Without a navigator to ask, the pop is still tried.
        if (!nav || nav->topPage() == page)
            NavigatorUtils::pop(page, true);
        co_return;
    }
    if (failure && failure->code() == CarGoodsDetailNotifier::kBusyCode)
        co_return;  // the running save settles the button
    // The page stays open with the typed values, and the button comes back so the user can try
    // again.
    page->setSaving(false);
    if (otherError) {
        Toast::show(QStringLiteral("修改失败"));
        co_return;
    }
    // The failure is set at this point, since success and other errors have returned above. Code
    // 1007 shows no toast, but the button is enabled again all the same.
    if (failure->code() != 1007)
        Toast::showFailure(failure->msg(), QStringLiteral("修改车货失败"));
}
