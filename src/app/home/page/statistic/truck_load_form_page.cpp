/*
 * One form serves two jobs, chosen by Rules: settling the lines of the current draft into a load,
 * or changing a stored load. The constructor fills the text controllers once; buildForm wraps
 * fields around them and can run again without losing what was typed. _onSave checks the input,
 * sets the saving flag and hands copies of the values to the settle or modify coroutine. These
 * reach the page through a QPointer, because it may close before the reply.
 */
#include "home/page/statistic/truck_load_form_page.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/car_goods_list_provider.h"
#include "data/data_refresh_utils.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "pages/parts/settings_inline_field.h"
#include "pages/parts/truck_load_fields.h"
#include "provider/config_providers.h"
#include "provider/page_calls.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/font_scale_utils.h"
#include "util/mo_date_utils.h"
#include "util/toast.h"
#include "util/us_number_text_input_formatter.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_keeper.h"
#include "widgets/form_keys.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kRed = QColor::fromRgba(0xFFF44336);

Decimal read(const std::optional<QString> &text) { return BookAmountRules::readNumber(text); }

// "0" is not blank. itemShould and itemDebt rely on this: a stated zero is used and does not
// trigger their fallback.
bool isBlank(const std::optional<QString> &text) { return !text || text->isEmpty(); }

// Money and quantities as the page writes them: at most two decimals, no trailing zeros.
QString plain(const Decimal &value) { return BookAmountRules::formatMoney(true, value); }

// A stored number as the form shows it: empty stays empty, "0" stays "0", anything else as a
// number (0 when it is none).
QString storedNumber(const QString &text) {
    if (text.isEmpty() || text == QStringLiteral("0"))
        return text;
    return CarGoodsText::number(text);
}

// A stored charge as the form shows it: empty for "0" or nothing.
QString storedCharge(const QString &text) {
    if (text.isEmpty() || text == QStringLiteral("0"))
        return QString();
    return CarGoodsText::number(text);
}

// A charge as sent: the typed amount as a number ("12." is 12); blank stays blank (sent as "0").
QString chargeForSending(const QString &typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return t;
    // Text that does not parse is returned trimmed and otherwise unchanged. _onSave tests the
    // typed text itself before anything is sent, so this function need not report an error.
    const std::optional<Decimal> d = Decimal::parse(t);
    return d ? d->toString() : t;
}

// The label column when wide: the widest label in 13 px semi-bold under `scale`, 96..140, + 8.
int wideLabelWidth(const QStringList &labels, double scale) {
    // Measured in the scaled font, so the column grows with the user's font option. A widest label
    // of 101.2 px gives 102 + 8 = 110; short labels give 96 + 8 = 104 and very long ones stop at
    // 140 + 8 = 148.
    const QFontMetricsF fm(KitMetrics::font(13 * scale, 600));
    qreal widest = 96;
    for (const QString &l : labels)
        widest = std::max(widest, fm.horizontalAdvance(l));
    return std::clamp(int(std::ceil(widest)), 96, 140) + 8;
}

KitText *scaledText(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    // The same unscaled size goes to the text and to the scale scope; px must not be multiplied by
    // the scale beforehand.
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

const TruckLoadFormPage::Rules &TruckLoadFormPage::Rules::settle() {
    // Built at the first call and shared by later ones. write selects the branch taken in _onSave.
    // The other members shape the page: this set shows the draft summary and the settings action,
    // and preselects the count when the page opens.
    static const Rules r{.write = Write::settleDraft,
                         .title = QStringLiteral("扎帐保存"),
                         .formName = QStringLiteral("settleForm"),
                         .draftSummary = true,
                         .settingsAction = true,
                         .widens = false,
                         .replaceOnOpen = true};
    return r;
}

const TruckLoadFormPage::Rules &TruckLoadFormPage::Rules::modify() {
    // A stored load has no draft behind it, so no summary card is built and m_metrics must not be
    // touched under these rules. widens lets resizeEvent switch to the wide layout.
    static const Rules r{.write = Write::modifyStored,
                         .title = QStringLiteral("修改车货"),
                         .formName = QStringLiteral("modifyForm"),
                         .draftSummary = false,
                         .settingsAction = false,
                         .widens = true,
                         .replaceOnOpen = false};
    return r;
}

// The line's own amount due wins, even when it is "0"; the total is used only when that amount is
// absent or empty. A blank amount due with a total of "120" therefore gives 120.
Decimal TruckLoadFormPage::itemShould(const AddSaleItem &line) {
    return read(isBlank(line.should_amount) ? line.total_amount : line.should_amount);
}

// A stated debt is taken as it is. Otherwise it is the amount due less the amount paid, which
// turns negative on overpayment: 100 due and 120 paid gives -20, and summarize does not count that
// as open.
Decimal TruckLoadFormPage::itemDebt(const AddSaleItem &line) {
    if (!isBlank(line.debt))
        return read(line.debt);
    return itemShould(line) - read(line.real_amount);
}

// Suggests the starting values of a new settlement from the draft. The count adds up over all
// lines, the weight over those not priced by count, and the category is the number of different
// goods names.
TruckLoadFormPage::Prefill TruckLoadFormPage::prefill(const QList<AddSaleItem> &lines) {
    Decimal count;
    Decimal weight;
    QSet<QString> names;
    for (const AddSaleItem &line : lines) {
        count += read(line.count);
        // A missing flag counts as 0, so such a line is included in the weight.
        if (line.is_calculate_by_count.value_or(0) != 1) {
            // The load is weighed in 斤.
            const Decimal w = read(line.weight);
            // Unit 2 counts double and a missing unit is read as 1: a line of 10 in unit 1 and one
            // of 5 in unit 2 add up to 20.
            weight += line.weight_unit.value_or(1) == 2 ? w * Decimal::fromInt(2) : w;
        }
        // Names are trimmed before they enter the set, so the same name with stray spaces counts
        // once. If no line has a name, the result is 1 and not 0.
        const QString name = line.goods_name.trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    return {plain(count), plain(weight), QString::number(names.isEmpty() ? 1 : names.size())};
}

// Open and settled are tested separately, so their counts need not add up to lineCount. With 100
// due and 60 paid, a line is open for 40; with 100 due, 120 paid and no stated debt, it is
// neither.
TruckLoadFormPage::Summary TruckLoadFormPage::summarize(const QList<AddSaleItem> &lines) {
    Summary s;
    s.lineCount = int(lines.size());
    for (const AddSaleItem &line : lines) {
        const Decimal should = itemShould(line);
        const Decimal debt = itemDebt(line);
        const Decimal real = read(line.real_amount);
        const bool roundOff = line.is_mljq.value_or(0) == 1;
        s.shouldTotal += should;
        // The round-off flag overrides the figures: such a line is never open, whatever its debt
        // says, and the test below counts it as settled.
        if (!roundOff && debt > Decimal()) {
            ++s.openCount;
            s.debtTotal += debt;
        }
        if (roundOff || should == real) {
            ++s.settledCount;
            // Only settled lines add to the paid total; a part payment on an open line is left
            // out.
            s.paidTotal += real;
        }
    }
    return s;
}

// ---- page -----------------------------------------------------------------------------------

TruckLoadFormPage::TruckLoadFormPage(const Rules &rules, std::optional<CarGoodsItem> stored, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_rules(rules), m_stored(std::move(stored)) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("TruckLoadFormPage"));
    // The controllers belong to the page and not to the fields, which is what lets buildForm throw
    // the fields away and keep the texts.
    m_count = new TextController(QString(), this);
    m_weight = new TextController(QString(), this);
    m_category = new TextController(QString(), this);
    m_note = new TextController(QString(), this);
    // The loop variable is a reference to the pointer, so the new controllers are stored in
    // m_costs itself.
    for (TextController *&cost : m_costs)
        cost = new TextController(QString(), this);
    // Filled once: later edits are the user's and nothing is recomputed into them.
    if (m_stored) {
        // A stored date the calendar cannot hold shows blank and goes back unchanged; the picker
        // then starts from today.
        const CarGoodsItem &item = *m_stored;
        const QString shown = MoDateUtils::serverDateText(item.date, QStringLiteral("yyyy-MM-dd"));
        // The stored seconds are kept as they came, and _onSave sends them back until a newly
        // picked date clears them. An untouched date thus keeps its time of day, although the form
        // shows only the day.
        if (item.date >= 1)
            m_keptDate = item.date;
        m_settleDate = shown.isEmpty() ? Clock::now() : QDateTime::fromSecsSinceEpoch(item.date).toLocalTime();
        m_dateText = new TextController(item.date >= 1 ? shown : MoDateUtils::formatDate(m_settleDate), this);
        m_count->setText(storedNumber(item.count));
        m_weight->setText(storedNumber(item.weight));
        m_category->setText(storedNumber(item.category));
        m_note->setText(item.note);
        // Charge positions count from 1 while the array counts from 0: cgAmountAt(1) fills
        // m_costs[0].
        for (int i = 0; i < CarGoodsItem::kCostItems; ++i)
            m_costs[size_t(i)]->setText(storedCharge(item.cgAmountAt(i + 1)));
    } else {
        m_settleDate = Clock::now();
        m_dateText = new TextController(MoDateUtils::formatDate(m_settleDate), this);
        if (m_state) {
            // The draft is read here once for the fields. Later changes to it reach the summary
            // card through applySummary, but not these texts.
            const Prefill p = prefill(m_state->read(AddSaleProvider::addSaleState).saleData);
            m_count->setText(p.count);
            m_weight->setText(p.weight);
            m_category->setText(p.category);
        }
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QList<ActionItem> actions;
    if (m_rules.settingsAction)
        actions << ActionItem{QStringLiteral("设置"), [this] { _openSettings(); }};
    m_appBar = new MyAppBar(m_rules.title, {}, actions, std::nullopt, this);
    outer->addWidget(m_appBar);

    auto *inner = new QWidget;
    // The form's texts follow the user's font option; the app bar keeps its own size.
    m_scaled = inner;
    TextScaleScope::setScale(inner, FontScaleUtils::combine(1.0));
    if (m_state)
        m_subscriptions << m_state->subscribe(ConfigProviders::fontScale, this, [this] {
            // The scale is set before the rebuild because buildForm measures the label column with
            // it.
            TextScaleScope::setScale(m_scaled, FontScaleUtils::combine(1.0));
            if (m_form)
                buildForm();
        });
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(12, 8, 12, 10);
    col->setSpacing(0);
    auto *scrolled = new QWidget;
    m_formHost = new QVBoxLayout(scrolled);
    // Room for the cards' shadows inside the scrolled area.
    m_formHost->setContentsMargins(2, 2, 2, 8);
    m_formHost->setSpacing(12);
    // The card goes into the host before the first form. buildForm appends its section at the end,
    // so the card stays on top after each rebuild.
    if (m_rules.draftSummary)
        m_formHost->addWidget(buildSummaryCard());
    auto *scroll = new MyScrollView({scrolled});
    TextScaleScope::makeTransparent(scroll);
    m_scroll = scroll;
    col->addWidget(scroll, 1);
    col->addSpacing(8);
    m_hint = scaledText(hintText(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    m_hint->setObjectName(QStringLiteral("saveHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    col->addWidget(m_hint);
    col->addSpacing(8);
    // The button has to exist before the key bindings and buildForm below: saveButton dereferences
    // m_save, and buildForm ends its tab order there.
    m_save = new EntityPrimaryButton(QStringLiteral("保存"), [this] { _onSave(); });
    m_save->setObjectName(QStringLiteral("saveButton"));
    col->addWidget(m_save);
    m_body = new SettingsAdaptiveBody(inner, kMaxWidth);
    outer->addWidget(m_body, 1);
    FormKeys::submitOnEnter(this, saveButton());
    FormKeys::saveOnCtrlS(this, saveButton());

    // Without a container the page still opens, with empty summary data and no charge names from a
    // book; _onSave then returns at once.
    if (m_state) {
        // A name taken from the book follows the book.
        m_subscriptions << m_state->subscribe(BookProviders::bookInfo, this, [this] { buildForm(); });
        // The hint names buying or selling according to the account, so it is rewritten when the
        // user changes.
        m_subscriptions << m_state->subscribe(UserProviders::userInfo, this, [this] { m_hint->setText(hintText()); });
        if (m_rules.draftSummary)
            m_subscriptions << m_state->subscribe(AddSaleProvider::addSaleState, this, [this] { applySummary(); });
    }
    // Comes last because it needs the host, the scroll content and the save button made above.
    buildForm();
    if (m_rules.draftSummary)
        applySummary();
}

QString TruckLoadFormPage::hintText() const {
    const SaleRoleLabels labels(m_state ? m_state->read(UserProviders::userInfo) : std::nullopt);
    return QStringLiteral("点击保存后，") + (labels.isBuyerAccount() ? QStringLiteral("买货") : QStringLiteral("卖货")) +
           QStringLiteral("信息才会存入系统");
}

// Builds the three metrics that applySummary later fills by index: 0 for all lines, 1 for open
// debts, 2 for settled lines. The count starts at "0" and the amount is empty until then.
QWidget *TruckLoadFormPage::buildSummaryCard() {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::array<QString, 3> labels{QStringLiteral("当前扎账"), QStringLiteral("欠账"), QStringLiteral("已付")};
    const std::array<KitText::ColorFn, 3> amountColors{
        [](const QWidget *) { return KitTheme::textTint(KitTheme::current().primary); },
        [](const QWidget *) { return KitInk::anywhere(kRed); },
        [](const QWidget *w) { return entityPalette(w).strongText; },
    };
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addWidget(new VerticalDivider, 0, Qt::AlignVCenter);
        auto *metric = new QWidget;
        metric->setObjectName(QStringLiteral("summaryMetric%1").arg(i));
        auto *mc = new QVBoxLayout(metric);
        mc->setContentsMargins(6, 0, 6, 0);
        mc->setSpacing(4);
        // A reference into m_metrics, so the texts made here are the ones applySummary and
        // summaryTexts use later.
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

// position counts from 1. An empty result means the position has no name: buildForm hides its
// field and _onSave leaves its charge out.
QString TruckLoadFormPage::costName(int position) const {
    // A stored load keeps the names it was saved with; an unnamed position takes the book's.
    if (m_stored) {
        const QString own = m_stored->cgNameAt(position);
        if (!own.isEmpty())
            return own;
    }
    const std::optional<BookInfo> book = m_state ? m_state->read(BookProviders::bookInfo) : std::nullopt;
    return book ? book->cgNameAt(position) : QString();
}

// Replaces the whole form. Names are collected first because the label column's width depends on
// the labels that will be visible.
void TruckLoadFormPage::buildForm() {
    std::array<QString, CarGoodsItem::kCostItems> names;
    QStringList labels{QStringLiteral("扎账日期"), QStringLiteral("总件数"), QStringLiteral("总重量"),
                       QStringLiteral("总样数")};
    for (int i = 0; i < CarGoodsItem::kCostItems; ++i) {
        names[size_t(i)] = costName(i + 1);
        if (!names[size_t(i)].isEmpty())
            labels << names[size_t(i)];
    }
    labels << QStringLiteral("备注");
    // When wide, the column is measured from the labels at the current scale. When narrow, it is
    // fixed at 72 px and long labels wrap instead.
    const qreal labelWidth = m_wide ? wideLabelWidth(labels, TextScaleScope::of(m_formHost->parentWidget())) : 72;
    const qreal suffixWidth = m_wide ? 22 : 18;

    // Rebuilt when the names or the width change; the texts live in the controllers. The focused
    // field's successor takes the keyboard back, caret and selection included.
    const FocusKeeper keeper(m_formHost->parentWidget());
    if (m_form) {
        // Hiding takes the old form out of view and out of the layout at once. The deletion waits
        // for the event loop, so a rebuild started from one of its own events does not destroy it
        // in mid-call.
        m_form->hide();
        m_form->deleteLater();
    }
    const auto base = [&](const QString &label, const QString &hint) {
        SettingsInlineField::Options o;
        o.label = label;
        o.hint = hint;
        o.labelWidth = labelWidth;
        o.suffixWidth = suffixWidth;
        // Wide rows set aside the unit's space even where a field has no unit, such as the date,
        // so the inputs end at the same edge.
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
    // Read-only, so the text can change only through _pickDate, which updates m_settleDate and the
    // shown date together.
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
    // The order of this list is both the order on screen and the order of the Tab key further
    // down.
    QList<SettingsInlineField *> rows{m_dateField, m_countField, m_weightField, m_categoryField};
    for (int i = 0; i < CarGoodsItem::kCostItems; ++i) {
        // An unnamed position keeps its field hidden: what was typed there stays with it.
        SettingsInlineField *f = number(names[size_t(i)], QStringLiteral("请输入金额"), QStringLiteral("元"), m_costs[size_t(i)]);
        f->setObjectName(QStringLiteral("costField%1").arg(i + 1));
        if (names[size_t(i)].isEmpty())
            f->hide();  // never show() a field before it has a parent: it would open as a window
        m_costFields[size_t(i)] = f;
        rows << f;
    }
    SettingsInlineField::Options note = base(QStringLiteral("备注"), QStringLiteral("可填写车次、来源等说明"));
    note.maxLines = 2;
    m_noteField = new SettingsInlineField(m_note, note);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    rows << m_noteField;

    auto *section = new EntityFormSection(QString(), QString(), QList<QWidget *>(rows.begin(), rows.end()), false, false);
    section->setObjectName(m_rules.formName);
    section->column()->setSpacing(8);
    m_form = section;
    m_formHost->addWidget(section);
    // Its texts were made outside the page: they take the page's scale now.
    TextScaleScope::refresh(m_scaled);
    // A layout shows a widget added to a visible parent only later, from the event loop; this
    // shows it now, before the focus is handed back. Charge fields hidden explicitly above stay
    // hidden.
    section->show();

    // Reading order: the app bar, the fields top to bottom (hidden ones are passed), then "保存".
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        setTabOrder(rows[i]->editor(), rows[i + 1]->editor());
    setTabOrder(m_noteField->editor(), saveButton());
    // Renewed with each rebuild, because the previous proxy belongs to the form that is being
    // deleted.
    setFocusProxy(m_countField->editor());
}

// Takes a position from 1 to kCostItems and returns null outside it. The pointer is good only
// until the next buildForm, which replaces the fields.
SettingsInlineField *TruckLoadFormPage::costField(int position) const {
    if (position < 1 || position > CarGoodsItem::kCostItems)
        return nullptr;
    return m_costFields[size_t(position - 1)];
}

StyledButton *TruckLoadFormPage::saveButton() const { return m_save->button(); }

QStringList TruckLoadFormPage::summaryTexts(int metric) const {
    // Without the summary card the metric texts were never created, so this test must come before
    // they are read.
    if (!m_rules.draftSummary || metric < 0 || metric > 2)
        return {};
    const MetricTexts &t = m_metrics[size_t(metric)];
    return {t.label->text(), t.count->text(), t.amount->text()};
}

// May run only when buildSummaryCard has filled m_metrics, which is why its callers test
// draftSummary first. A missing container is treated as an empty draft and gives zeros.
void TruckLoadFormPage::applySummary() {
    const Summary s = summarize(m_state ? m_state->read(AddSaleProvider::addSaleState).saleData : QList<AddSaleItem>());
    m_metrics[0].count->setText(QString::number(s.lineCount));
    m_metrics[0].amount->setText(QStringLiteral("应付 ") + plain(s.shouldTotal));
    m_metrics[1].count->setText(QString::number(s.openCount));
    m_metrics[1].amount->setText(plain(s.debtTotal) + QStringLiteral(" 元"));
    m_metrics[2].count->setText(QString::number(s.settledCount));
    m_metrics[2].amount->setText(plain(s.paidTotal) + QStringLiteral(" 元"));
}

void TruckLoadFormPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

void TruckLoadFormPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // exchange returns the old value while setting the flag, so only the first show goes on;
    // showing the page again does not move the focus.
    if (std::exchange(m_shownOnce, true))
        return;
    // The first number field takes the keyboard when the page opens.
    PageCalls::later(this, 0, [this] {
        // By the time this runs the focus may already be in a field of this page; it is then left
        // where it is.
        QWidget *f = QApplication::focusWidget();
        if (isVisible() && (!f || !isAncestorOf(f))) {
            m_countField->editor()->setFocus(Qt::OtherFocusReason);
            // With the suggested count selected, the first key typed replaces it. When a stored
            // load is being changed, its text is not selected.
            if (m_rules.replaceOnOpen)
                m_countField->lineEdit()->selectAll();
        }
    });
}

void TruckLoadFormPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const bool wide = m_rules.widens && width() >= kWideWidth;
    // The form is rebuilt only when the width crosses kWideWidth, not at each step of a resize.
    if (wide == m_wide)
        return;
    // Set before buildForm, which reads it for label width, suffix width and wrapping.
    m_wide = wide;
    m_body->setMaxWidth(wide ? 640 : kMaxWidth);
    m_body->child()->layout()->setContentsMargins(wide ? QMargins(24, 12, 24, 14) : QMargins(12, 8, 12, 10));
    buildForm();
}

bool TruckLoadFormPage::isShownRoute() const {
    // A popped page stays alive while it animates out; it is no longer the page on top.
    Navigator *nav = Navigator::of(this);
    // A page with no navigator counts as shown.
    return !nav || nav->topPage() == this;
}

// The flag and the button change together. _onSave tests the flag itself, so a second save is
// refused even if the call does not come from the button.
void TruckLoadFormPage::setSaving(bool saving) {
    m_saving = saving;
    saveButton()->setEnabled(!saving);
}

// ---- actions --------------------------------------------------------------------------------

void TruckLoadFormPage::_openSettings() { NavigatorUtils::push(this, QStringLiteral("/car_goods_setting")); }

QCoro::Task<> TruckLoadFormPage::_pickDate() {
    QPointer<TruckLoadFormPage> self(this);
    try {
        auto picking = MoDateUtils::openDatePicker(this, m_settleDate);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // The page may have closed while the picker was open, so nothing but self is used from
        // here on. No choice leaves both date and text unchanged.
        if (!self || !picked)
            co_return;
        // Today comes back as the moment it was picked, another day as its local midnight.
        self->m_settleDate = *picked;
        // Clearing the kept value makes _onSave send the picked date; otherwise the stored seconds
        // would still win.
        self->m_keptDate.reset();
        self->m_dateText->setText(MoDateUtils::formatDate(*picked));
    } catch (const std::exception &e) {
        qWarning("date pick failed: %s", e.what());
    }
}

void TruckLoadFormPage::_onSave() {
    if (!m_state)
        return;
    const bool settling = m_rules.write == Rules::Write::settleDraft;
    QList<AddSaleItem> lines;
    if (settling) {
        // A copy is taken now because saving empties the draft, while the success overlay still
        // needs the lines afterwards.
        lines = m_state->read(AddSaleProvider::addSaleState).saleData;
        if (lines.isEmpty()) {
            Toast::show(AddSaleNotifier::kEmptyLoad);
            return;
        }
    } else if (!m_stored || m_stored->id <= 0) {
        return;
    }
    if (m_saving)
        return;
    // Both maps are keyed by position from 1 and hold only named positions. Text left in a hidden
    // field is therefore neither checked nor sent.
    QMap<int, QString> names;
    QMap<int, QString> amounts;
    QList<std::pair<QString, QString>> numbers{{m_countField->label(), m_count->text()},
                                               {m_weightField->label(), m_weight->text()},
                                               {m_categoryField->label(), m_category->text()}};
    for (int i = 1; i <= CarGoodsItem::kCostItems; ++i) {
        const QString name = costName(i);
        if (name.isEmpty())
            continue;
        names.insert(i, name);
        amounts.insert(i, chargeForSending(m_costs[size_t(i - 1)]->text()));
        // The typed text is checked, not the converted one, so a message refers to what the user
        // sees in the field.
        numbers.append({name, m_costs[size_t(i - 1)]->text()});
    }
    // The filters keep these plain decimals; this holds also for text that did not come typed.
    for (const auto &[label, text] : numbers) {
        // The first bad field stops the save with its message, before the saving flag is set, so
        // the button stays usable.
        if (const auto message = TruckLoadFields::numberFieldMessage(label, text)) {
            Toast::show(*message);
            return;
        }
    }
    const qint64 date = m_keptDate.value_or(m_settleDate.toSecsSinceEpoch());
    // Set before the coroutine is called: it runs at once up to its first wait and may already
    // reset the flag if it fails early. Setting it afterwards could leave the button disabled.
    setSaving(true);
    if (settling) {
        // Summed from the copied lines with itemShould, the same rule the summary card uses, so
        // the amount sent agrees with the one shown for these lines.
        Decimal shouldPay;
        for (const AddSaleItem &line : lines)
            shouldPay += itemShould(line);
        (void)settle(QPointer<TruckLoadFormPage>(this), m_state, lines, m_category->text().trimmed(),
                     m_count->text().trimmed(), amounts, names, date, m_note->text().trimmed(), plain(shouldPay),
                     m_weight->text().trimmed());
    } else {
        (void)modify(QPointer<TruckLoadFormPage>(this), m_state, m_stored->id, m_count->text().trimmed(),
                     m_weight->text().trimmed(), m_category->text().trimmed(), m_note->text().trimmed(), date, names,
                     amounts);
    }
}

// The values come in as copies because the coroutine outlives the locals of _onSave. The container
// is a plain pointer and is used only before the wait; keep it that way.
QCoro::Task<> TruckLoadFormPage::settle(QPointer<TruckLoadFormPage> page, StateContainer *c, QList<AddSaleItem> lines,
                                        QString category, QString count, QMap<int, QString> amounts,
                                        QMap<int, QString> names, qint64 date, QString note, QString shouldPay,
                                        QString weight) {
    // The window is remembered up front, because the overlay is shown on it after the page has
    // been popped.
    QPointer<QWidget> root = page ? page->window() : nullptr;
    std::optional<MoException> failure;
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
        // An unknown exception is turned into a failure with code -1 and an empty message, so the
        // code below has one kind of error to handle.
        failure = MoException(-1, QString());
    }
    if (!page)
        co_return;
    // The page is released after success as well as failure, before anything is shown.
    page->setSaving(false);
    if (failure) {
        // A save already running elsewhere, or one cancelled, says nothing.
        if (!AddSaleNotifier::isQuietSaveFailure(*failure))
            Toast::showFailure(failure->msg(), QStringLiteral("保存失败"));
        co_return;
    }
    page->finishSettled(root, lines, shouldPay);
}

// Uses the amount that was sent rather than adding it up again. Nothing after the pop touches the
// page; the overlay needs only the window and the prepared info.
void TruckLoadFormPage::finishSettled(QWidget *root, const QList<AddSaleItem> &lines, const QString &shouldPay) {
    const SaleSaveSuccessInfo info = SaleSaveSuccessInfo::fromItems(
        lines, BookAmountRules::readNumber(shouldPay), QString(), QStringLiteral("扎帐成功"));
    // If another page now lies on top, this one is not popped, since that could close the wrong
    // page; the success message appears either way.
    if (isShownRoute())
        NavigatorUtils::pop(this);
    showSaleSaveSuccessOn(root, info);
}

// Unlike settle, this uses the container after the wait, so it holds it in a QPointer and tests it
// before the refresh.
QCoro::Task<> TruckLoadFormPage::modify(QPointer<TruckLoadFormPage> page, QPointer<StateContainer> c, qint64 id,
                                        QString count, QString weight, QString category, QString note, qint64 date,
                                        QMap<int, QString> names, QMap<int, QString> amounts) {
    std::optional<MoException> failure;
    bool otherError = false;
    try {
        auto sending = c->notifier(CarGoodsListProvider::detailState)
                           .modify(id, count, weight, category, note, date, names, amounts);
        co_await std::move(sending);
    } catch (const MoException &e) {
        failure = e;
    } catch (...) {
        // Kept apart from failure because an exception of another type carries no server message
        // or code to act on.
        otherError = true;
    }
    if (!page) {
        // Left before the reply: no page hears of the change, so the holders that show the load
        // reload (each only while it holds a load of this account).
        if (!failure && !otherError && c)
            DataRefreshUtils::refreshTruckLoads(*c);
        co_return;
    }
    if (!failure && !otherError) {
        // The flag stays set: the page is leaving.
        Toast::show(QStringLiteral("修改成功"));
        // The value true is passed back with the pop, and only when this page is still on top.
        if (page->isShownRoute())
            NavigatorUtils::pop(page, true);
        co_return;
    }
    if (failure && failure->code() == CarGoodsDetailNotifier::kBusyCode)
        co_return;  // the running save settles the button
    // Reached only after a failure that ended this attempt, so the button is enabled again for
    // another try.
    page->setSaving(false);
    if (otherError) {
        Toast::show(QStringLiteral("修改失败"));
        co_return;
    }
    // failure is certain to hold a value here, since success and other errors have already
    // returned. Code 1007 shows no message from this page, though the button works again.
    if (failure->code() != 1007)
        Toast::showFailure(failure->msg(), QStringLiteral("修改车货失败"));
}
