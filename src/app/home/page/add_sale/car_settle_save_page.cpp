/*
 * Settles all purchase lines of the draft as one truck load. The constructor derives the load's
 * totals from the draft once and leaves them to the user, while the summary card and the cost
 * names keep following the draft and the book. _onSave() checks the fields and hands copies of all
 * values to settle(), which waits for the notifier's save and may outlive the page. Its result
 * comes back through showFailure() or finishSaved(), and m_saving bars a second save from this
 * page until then.
 */
#include "home/page/add_sale/car_settle_save_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_exception.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/parts/truck_load_fields.h"
#include "provider/page_calls.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "pages/parts/settings_inline_field.h"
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
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kRed = QColor::fromRgba(0xFFF44336);
const QString kSaveFailed = QStringLiteral("保存失败");

// Can be null, as in a bare window, so its callers check the result before using it.
StateContainer *container() { return StateContainer::instance(); }

Decimal read(const std::optional<QString> &text) { return BookAmountRules::readNumber(text); }

// Only a missing or empty text is blank; "0" and a text of spaces count as filled.
bool isBlank(const std::optional<QString> &text) { return !text || text->isEmpty(); }

// Money and quantities as the page writes them: at most two decimals, no trailing zeros.
QString plain(const Decimal &value) { return BookAmountRules::formatMoney(true, value); }

KitText *scaledText(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

class VerticalDivider : public QWidget {
public:
    VerticalDivider() { setFixedSize(1, 42); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), entityPalette(this).outline); }
};

}  // namespace

// ---- rules ----------------------------------------------------------------------------------

Decimal CarSettleSavePage::itemShould(const AddSaleItem &line) {
    // The total stands in only when no amount due was entered. An entered "0" is kept as 0 and
    // does not fall back to the total.
    return read(isBlank(line.should_amount) ? line.total_amount : line.should_amount);
}

Decimal CarSettleSavePage::itemDebt(const AddSaleItem &line) {
    // A recorded debt wins over the difference. With 600 due and 200 paid the debt is 400, but a
    // recorded "150" gives 150.
    if (!isBlank(line.debt))
        return read(line.debt);
    return itemShould(line) - read(line.real_amount);
}

// Adds up the draft's lines for the form's first values. An empty draft gives zero for count and
// weight and "1" for the kinds of goods.
CarSettleSavePage::Prefill CarSettleSavePage::prefill(const QList<AddSaleItem> &lines) {
    Decimal count;
    Decimal weight;
    QSet<QString> names;
    for (const AddSaleItem &line : lines) {
        count += read(line.count);
        // Lines priced by count add nothing to the weight, even if they carry one; a line without
        // the flag is treated as weighed.
        if (line.is_calculate_by_count.value_or(0) != 1) {
            // The load is weighed in 斤.
            const Decimal w = read(line.weight);
            // Unit 2 counts double: a weight of 10 adds 20. A missing unit is taken as 1 and adds
            // the weight as it stands.
            weight += line.weight_unit.value_or(1) == 2 ? w * Decimal::fromInt(2) : w;
        }
        // Trimming makes names that differ only in outer spaces count as one kind. Lines without a
        // name add none.
        const QString name = line.goods_name.trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    // When no line has a name the load still counts as one kind, so the field does not start at 0.
    return {plain(count), plain(weight), QString::number(names.isEmpty() ? 1 : names.size())};
}

// Sorts lines into open and settled by two separate tests, so the two counts need not add up to
// the line count. With 600 due and 650 paid and no recorded debt, a line is in neither: its debt
// is -50 and the amounts differ.
CarSettleSavePage::Summary CarSettleSavePage::summarize(const QList<AddSaleItem> &lines) {
    Summary s;
    s.lineCount = int(lines.size());
    for (const AddSaleItem &line : lines) {
        const Decimal should = itemShould(line);
        const Decimal debt = itemDebt(line);
        const Decimal real = read(line.real_amount);
        const bool roundOff = line.is_mljq.value_or(0) == 1;
        s.shouldTotal += should;
        // Only debts above 0 are summed, so an overpaid line does not lower what is owed on the
        // others. A line flagged as rounded off is never open, whatever remains of it.
        if (!roundOff && debt > Decimal()) {
            ++s.openCount;
            s.debtTotal += debt;
        }
        // Adds what was really paid: a rounded-off line with 600 due and 595 paid adds 595. A part
        // payment on an open line is not in this total, and a line with 0 due and 0 paid counts as
        // settled.
        if (roundOff || should == real) {
            ++s.settledCount;
            s.paidTotal += real;
        }
    }
    return s;
}

// ---- page -----------------------------------------------------------------------------------

CarSettleSavePage::CarSettleSavePage(QWidget *parent) : QWidget(parent) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("CarSettleSavePage"));
    // Keeps the full moment although the field shows only the date; the save sends this value, not
    // the field's text.
    m_settleDate = Clock::now();
    m_dateText = new TextController(MoDateUtils::formatDate(m_settleDate), this);
    m_count = new TextController(QString(), this);
    m_weight = new TextController(QString(), this);
    m_category = new TextController(QString(), this);
    m_note = new TextController(QString(), this);
    // The loop variable is a reference to the pointer, so the new controllers land in the array
    // and not in a copy.
    for (TextController *&cost : m_costs)
        cost = new TextController(QString(), this);

    // Filled once: later edits are the user's and nothing is recomputed into them.
    if (StateContainer *c = container()) {
        // Without a container the three fields simply start empty.
        const Prefill p = prefill(c->read(AddSaleProvider::addSaleState).saleData);
        m_count->setText(p.count);
        m_weight->setText(p.weight);
        m_category->setText(p.category);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new MyAppBar(QStringLiteral("扎帐保存"), {}, {ActionItem{QStringLiteral("设置"), [this] { _openSettings(); }}},
                            std::nullopt, this);
    outer->addWidget(m_appBar);

    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(12, 8, 12, 10);
    col->setSpacing(0);
    auto *scrolled = new QWidget;
    auto *scrolledCol = new QVBoxLayout(scrolled);
    // Room for the cards' shadows inside the scrolled area.
    scrolledCol->setContentsMargins(2, 2, 2, 8);
    scrolledCol->setSpacing(12);
    scrolledCol->addWidget(buildSummaryCard());
    scrolledCol->addWidget(buildForm());
    // Only the two cards scroll. The hint and the save button are added to the outer column, so
    // they stay in view on a low window.
    auto *scroll = new MyScrollView({scrolled});
    TextScaleScope::makeTransparent(scroll);
    m_scroll = scroll;
    col->addWidget(scroll, 1);
    col->addSpacing(8);
    auto *hint = scaledText(QStringLiteral("点击保存后，买货信息才会存入系统"), 12, 400,
                            [](const QWidget *w) { return entityPalette(w).mutedText; });
    hint->setObjectName(QStringLiteral("saveHint"));
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint);
    col->addSpacing(8);
    m_save = new EntityPrimaryButton(QStringLiteral("保存"), [this] { _onSave(); });
    m_save->setObjectName(QStringLiteral("saveButton"));
    col->addWidget(m_save);
    outer->addWidget(new SettingsAdaptiveBody(inner, kMaxWidth), 1);

    // Reading order: the app bar, the fields top to bottom, then "保存".
    QWidget *previous = m_dateField->editor();
    // Each call puts the second editor right after the first, so the chain has to be built from
    // top to bottom. Cost fields hidden for lack of a name are linked too and find their place
    // when they appear.
    for (SettingsInlineField *f : {m_countField, m_weightField, m_categoryField}) {
        setTabOrder(previous, f->editor());
        previous = f->editor();
    }
    for (SettingsInlineField *f : m_costFields) {
        setTabOrder(previous, f->editor());
        previous = f->editor();
    }
    setTabOrder(previous, m_noteField->editor());
    setTabOrder(m_noteField->editor(), saveButton());
    FormKeys::submitOnEnter(this, saveButton());
    FormKeys::saveOnCtrlS(this, saveButton());
    // Giving the page the focus passes it to the count field.
    setFocusProxy(m_countField->editor());

    // Subscribed after the cards are built, since the callbacks write into their labels and
    // fields.
    if (StateContainer *c = container()) {
        m_subscriptions << c->subscribe(AddSaleProvider::addSaleState, this, [this] { applySummary(); });
        m_subscriptions << c->subscribe(BookProviders::bookInfo, this, [this] { applyCostNames(); });
    }
    // Run once by hand so that the summary and the cost fields are right before the first change
    // arrives.
    applySummary();
    applyCostNames();
}

// Builds three equal columns and stores their texts in m_metrics. The order here has to match the
// indexes applySummary() writes to: 0 for the whole load, 1 for what is owed, 2 for what is paid.
QWidget *CarSettleSavePage::buildSummaryCard() {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::array<QString, 3> labels{QStringLiteral("当前扎账"), QStringLiteral("欠账"), QStringLiteral("已付")};
    // Functions instead of fixed colours, so theme and palette are consulted when the text asks
    // for its colour.
    const std::array<KitText::ColorFn, 3> amountColors{
        [](const QWidget *) { return KitTheme::textTint(KitTheme::current().primary); },
        [](const QWidget *) { return kRed; },
        [](const QWidget *w) { return entityPalette(w).strongText; },
    };
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            row->addWidget(new VerticalDivider, 0, Qt::AlignVCenter);
        }
        auto *metric = new QWidget;
        metric->setObjectName(QStringLiteral("summaryMetric%1").arg(i));
        auto *mc = new QVBoxLayout(metric);
        mc->setContentsMargins(6, 0, 6, 0);
        mc->setSpacing(4);
        // A reference into the member array; the assignments below are what lets applySummary()
        // reach these labels later.
        MetricTexts &t = m_metrics[size_t(i)];
        t.label = scaledText(labels[size_t(i)], 12, 500, [](const QWidget *w) { return entityPalette(w).mutedText; });
        t.label->setAlignment(Qt::AlignCenter);
        mc->addWidget(t.label);
        auto *countRow = new QHBoxLayout;
        countRow->setSpacing(0);
        countRow->addStretch(1);
        t.count = scaledText(QStringLiteral("0"), 24, 800, [](const QWidget *w) { return entityPalette(w).strongText; });
        t.count->setObjectName(QStringLiteral("summaryCount"));
        countRow->addWidget(t.count, 0, Qt::AlignBottom);
        countRow->addWidget(scaledText(QStringLiteral(" 笔"), 13, 500, [](const QWidget *w) { return entityPalette(w).mutedText; }),
                            0, Qt::AlignBottom);
        countRow->addStretch(1);
        mc->addLayout(countRow);
        t.amount = scaledText(QString(), 13, 700, amountColors[size_t(i)]);
        t.amount->setObjectName(QStringLiteral("summaryAmount"));
        t.amount->setAlignment(Qt::AlignCenter);
        t.amount->setScaleDown(true);
        mc->addWidget(t.amount);
        row->addWidget(metric, 1);
    }
    auto *card = new EntitySurfaceCard(body, QMargins(12, 14, 12, 14));
    card->setObjectName(QStringLiteral("settleSummaryCard"));
    return card;
}

// Makes one amount or quantity row. Each field gets a formatter of its own, and the shared label
// and suffix widths keep the columns of all rows aligned.
SettingsInlineField *CarSettleSavePage::numberField(const QString &label, const QString &hint, const QString &suffix,
                                                    TextController *controller) {
    SettingsInlineField::Options o;
    o.label = label;
    o.hint = hint;
    o.suffix = suffix;
    o.keyboardType = Qt::ImhFormattedNumbersOnly;
    o.inputFormatter = new UsNumberTextInputFormatter(UsNumberTextInputFormatter::Spelling::plainDecimal);
    o.labelWidth = kLabelWidth;
    o.suffixWidth = kSuffixWidth;
    return new SettingsInlineField(controller, o);
}

QWidget *CarSettleSavePage::buildForm() {
    SettingsInlineField::Options date;
    date.label = QStringLiteral("扎账日期");
    date.hint = QStringLiteral("请选择日期");
    // Nothing can be typed here, so text and m_settleDate change together in _pickDate() and
    // cannot drift apart.
    date.readOnly = true;
    date.onTap = [this] { _pickDate(); };
    date.labelWidth = kLabelWidth;
    date.suffixWidth = kSuffixWidth;
    m_dateField = new SettingsInlineField(m_dateText, date);
    m_countField = numberField(QStringLiteral("总件数"), QStringLiteral("请输入总件数"), QStringLiteral("件"), m_count);
    m_weightField = numberField(QStringLiteral("总重量"), QStringLiteral("请输入总重量"), QStringLiteral("斤"), m_weight);
    m_categoryField = numberField(QStringLiteral("总样数"), QStringLiteral("请输入总样数"), QStringLiteral("样"), m_category);
    QList<QWidget *> rows{m_dateField, m_countField, m_weightField, m_categoryField};
    // All cost rows are created up front and without a label. applyCostNames() names and shows
    // them later, so a change of book needs no rebuilding of the form.
    for (int i = 0; i < CarGoodsItem::kCostItems; ++i) {
        m_costFields[size_t(i)] = numberField(QString(), QStringLiteral("请输入金额"), QStringLiteral("元"), m_costs[size_t(i)]);
        m_costFields[size_t(i)]->setObjectName(QStringLiteral("costField%1").arg(i + 1));
        rows << m_costFields[size_t(i)];
    }
    SettingsInlineField::Options note;
    note.label = QStringLiteral("备注");
    note.hint = QStringLiteral("可填写车次、来源等说明");
    note.maxLines = 2;
    note.labelWidth = kLabelWidth;
    note.suffixWidth = kSuffixWidth;
    m_noteField = new SettingsInlineField(m_note, note);
    rows << m_noteField;
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_countField->setObjectName(QStringLiteral("countField"));
    m_weightField->setObjectName(QStringLiteral("weightField"));
    m_categoryField->setObjectName(QStringLiteral("categoryField"));
    m_noteField->setObjectName(QStringLiteral("noteField"));

    auto *section = new EntityFormSection(QString(), QString(), rows, false, false);
    section->setObjectName(QStringLiteral("settleForm"));
    section->column()->setSpacing(8);
    return section;
}

// Positions count from 1 as in the book's cost names, the array from 0; a position outside the
// range gives null.
SettingsInlineField *CarSettleSavePage::costField(int position) const {
    if (position < 1 || position > CarGoodsItem::kCostItems)
        return nullptr;
    return m_costFields[size_t(position - 1)];
}

StyledButton *CarSettleSavePage::saveButton() const { return m_save->button(); }

QStringList CarSettleSavePage::summaryTexts(int metric) const {
    // An unknown metric gives an empty list; otherwise the texts come as label, count and amount.
    if (metric < 0 || metric > 2)
        return {};
    const MetricTexts &t = m_metrics[size_t(metric)];
    return {t.label->text(), t.count->text(), t.amount->text()};
}

// Recomputes all three columns from the current draft. Without a container an empty list is
// summarized, which shows zeros.
void CarSettleSavePage::applySummary() {
    StateContainer *c = container();
    const Summary s = summarize(c ? c->read(AddSaleProvider::addSaleState).saleData : QList<AddSaleItem>());
    m_metrics[0].count->setText(QString::number(s.lineCount));
    m_metrics[0].amount->setText(QStringLiteral("应付 ") + plain(s.shouldTotal));
    m_metrics[1].count->setText(QString::number(s.openCount));
    m_metrics[1].amount->setText(plain(s.debtTotal) + QStringLiteral(" 元"));
    m_metrics[2].count->setText(QString::number(s.settledCount));
    m_metrics[2].amount->setText(plain(s.paidTotal) + QStringLiteral(" 元"));
}

void CarSettleSavePage::applyCostNames() {
    StateContainer *c = container();
    const std::optional<BookInfo> book = c ? c->read(BookProviders::bookInfo) : std::nullopt;
    for (int i = 1; i <= CarGoodsItem::kCostItems; ++i) {
        // Without a book all names are empty, so all cost rows are hidden.
        const QString name = book ? book->cgNameAt(i) : QString();
        SettingsInlineField *field = m_costFields[size_t(i - 1)];
        // The amount typed for a position stays with it while its name is away.
        field->setLabel(name);
        field->setVisible(!name.isEmpty());
    }
}

void CarSettleSavePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

void CarSettleSavePage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // exchange() returns the old value while setting the flag, so just the first showing goes on;
    // coming back from the settings page does not move the focus.
    if (std::exchange(m_shownOnce, true))
        return;
    // The first number field takes the keyboard when the page opens.
    PageCalls::later(this, 0, [this] {
        // Looked at only when the delayed call runs: by then the page may be hidden again or one
        // of its fields may already have the keyboard, and both cases are left alone.
        QWidget *f = QApplication::focusWidget();
        if (isVisible() && (!f || !isAncestorOf(f))) {
            m_countField->editor()->setFocus(Qt::OtherFocusReason);
            m_countField->lineEdit()->selectAll();  // typing replaces the prefilled total
        }
    });
}

bool CarSettleSavePage::isShownRoute() const {
    // A popped page stays alive while it animates out; it is no longer the page on top.
    Navigator *nav = Navigator::of(this);
    // A page outside a navigator has nothing above it and counts as shown.
    return !nav || nav->topPage() == this;
}

// Keeps flag and button in step: the button shows the state, and _onSave() tests the flag.
void CarSettleSavePage::setSaving(bool saving) {
    m_saving = saving;
    saveButton()->setEnabled(!saving);
}

// ---- actions --------------------------------------------------------------------------------

void CarSettleSavePage::_openSettings() { NavigatorUtils::push(this, QStringLiteral("/car_goods_setting")); }

// Waits for the picker as a coroutine and starts it on the date chosen last, not on today.
QCoro::Task<> CarSettleSavePage::_pickDate() {
    // The page can be destroyed while the picker is open, so after the wait members are reached
    // only through this guarded pointer.
    QPointer<CarSettleSavePage> self(this);
    try {
        auto picking = MoDateUtils::openDatePicker(this, m_settleDate);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // Closing the picker without a choice leaves date and text as they were.
        if (!self || !picked)
            co_return;
        // Today comes back as the moment it was picked, another day as its local midnight.
        self->m_settleDate = *picked;
        self->m_dateText->setText(MoDateUtils::formatDate(*picked));
    } catch (const std::exception &e) {
        // The tap handler does not await this task, so an error is logged here instead of ending
        // up where nobody reads it.
        qWarning("date pick failed: %s", e.what());
    }
}

// Checks in order: no container, an empty draft, a save under way, then the fields. The first
// failing check ends the attempt, and an already running save does so without a message.
void CarSettleSavePage::_onSave() {
    StateContainer *c = container();
    if (!c)
        return;
    // One copy of the lines serves the amount due, the save and the success overlay, which still
    // needs them once the draft has been cleared.
    const QList<AddSaleItem> lines = c->read(AddSaleProvider::addSaleState).saleData;
    if (lines.isEmpty()) {
        Toast::show(AddSaleNotifier::kEmptyLoad);
        return;
    }
    if (m_saving)
        return;
    const std::optional<BookInfo> book = c->read(BookProviders::bookInfo);
    QMap<int, QString> names;
    QMap<int, QString> amounts;
    // Label and raw text travel in pairs so that a message can name its field. The order is that
    // of the form, and the first bad entry is the one reported.
    QList<std::pair<QString, QString>> numbers{{m_countField->label(), m_count->text()},
                                               {m_weightField->label(), m_weight->text()},
                                               {m_categoryField->label(), m_category->text()}};
    for (int i = 1; i <= CarGoodsItem::kCostItems; ++i) {
        const QString name = book ? book->cgNameAt(i) : QString();
        // A position without a name is neither checked nor sent, even when its hidden field still
        // holds an amount.
        if (name.isEmpty())
            continue;
        names.insert(i, name);
        // Both maps use the 1-based position as key, the controllers a 0-based index: position 1
        // reads m_costs[0].
        amounts.insert(i, m_costs[size_t(i - 1)]->text().trimmed());
        numbers.append({name, m_costs[size_t(i - 1)]->text()});
    }
    // The filters keep these plain decimals; this holds also for text that did not come typed.
    for (const auto &[label, text] : numbers) {
        if (const auto message = TruckLoadFields::numberFieldMessage(label, text)) {
            Toast::show(*message);
            return;
        }
    }
    // The same sum the summary shows as due, taken here from the lines that are being saved. Two
    // lines of 600 and 150 send "750".
    Decimal shouldPay;
    for (const AddSaleItem &line : lines)
        shouldPay += itemShould(line);
    // Must come before settle(): the coroutine runs at once up to its first real wait, and if it
    // finished there, setting the flag afterwards would leave the button disabled for good.
    setSaving(true);
    auto saving = settle(QPointer<CarSettleSavePage>(this), lines, m_category->text().trimmed(),
                         m_count->text().trimmed(), amounts, names, m_settleDate.toSecsSinceEpoch(),
                         m_note->text().trimmed(), plain(shouldPay), m_weight->text().trimmed());
    // Not awaited; the coroutine goes on after its task object is gone and reports through the
    // page.
    Q_UNUSED(saving);
}

// Takes all arguments by value because the coroutine continues after _onSave() has returned, when
// references to its locals would dangle.
QCoro::Task<> CarSettleSavePage::settle(QPointer<CarSettleSavePage> page, QList<AddSaleItem> lines, QString category,
                                        QString count, QMap<int, QString> amounts, QMap<int, QString> names,
                                        qint64 date, QString note, QString shouldPay, QString weight) {
    StateContainer *c = container();
    if (!c)
        co_return;
    // Taken before the wait, as the success overlay goes on the window and not on the page that is
    // about to leave. It is guarded too, since the window may close meanwhile.
    QPointer<QWidget> root = page ? page->window() : nullptr;
    // The handlers only record what went wrong, so the check for a closed page and the release of
    // the button stand once, after the try block, for every outcome.
    std::optional<MoException> failure;
    bool otherError = false;
    try {
        // The draft's lines go and the refresh flags rise in the notifier, also when this page
        // has closed by the time the answer comes (and not after the account changed).
        auto saving = c->notifier(AddSaleProvider::addSaleState)
                          .saveCarGoods(category, count, amounts, names, date, note, shouldPay, weight,
                                        ClearDraftOptions{.clearBatchData = true});
        co_await std::move(saving);
    } catch (const MoException &e) {
        failure = e;
    } catch (...) {
        otherError = true;
    }
    // With the page gone there is nobody to tell; neither a failure nor a success is shown.
    if (!page)
        co_return;
    // Comes before the result is handled, so after a failure the user can correct the form and
    // save again.
    page->setSaving(false);
    if (otherError) {
        // An error of another type carries no message meant for the user, so it takes the usual
        // path with an empty text.
        page->showFailure(MoException(-1, QString()));
        co_return;
    }
    if (failure) {
        page->showFailure(*failure);
        co_return;
    }
    page->finishSaved(root, lines, shouldPay);
}

void CarSettleSavePage::showFailure(const MoException &failure) {
    // A save already running elsewhere, or one cancelled, says nothing.
    if (AddSaleNotifier::isQuietSaveFailure(failure))
        return;
    // kSaveFailed goes along for failures that bring no text of their own.
    Toast::showFailure(failure.msg(), kSaveFailed);
}

// Builds the overlay's contents from the saved lines and the text that was sent as the amount due,
// read back into a number.
void CarSettleSavePage::finishSaved(QWidget *root, const QList<AddSaleItem> &lines, const QString &shouldPay) {
    const SaleSaveSuccessInfo info = SaleSaveSuccessInfo::fromItems(
        lines, BookAmountRules::readNumber(shouldPay), QString(), QStringLiteral("扎帐成功"));
    // Pops only while this page is on top; otherwise the pop would take away a different page that
    // was opened or uncovered during the save.
    if (isShownRoute())
        NavigatorUtils::pop(this);
    // Shown on the window, so the overlay does not disappear with the popped page.
    showSaleSaveSuccessOn(root, info);
}
