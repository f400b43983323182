/*
 * Collects the lines of a batch sale for one buyer and one date and sends them together. The lines
 * live in the shared draft, not in the page: user actions are written to the draft's notifier, its
 * subscription runs refresh(), and that copies the draft back into m_lines and the child widgets.
 * The static line rules turn a line into status, amounts and texts, which the lists show and the
 * submit check builds on. The view has two choices, grid or list in applyMode() and compact or
 * wide in relayout(); applyMode() runs relayout() and then syncList(). Submitting checks the
 * lines, sets the saving flag and starts a coroutine that can outlive the page.
 */
#include "home/page/add_sale/batch_record_page.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <cmath>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/decimal.h"
#include "common/mo_exception.h"
#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/money_text.h"
#include "util/toast.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_border_text_field.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/my_scroll_view.h"
#include "widgets/overlay_host.h"
#include "widgets/plus_button.h"
#include "widgets/text_scale_scope.h"
#include "home/page/add_sale/buyer_record_line.h"

using KitMetrics::drawFitted;

namespace {

const QColor kPurple(0x7B, 0x5E, 0xA7);
const QColor kGreen600(0x43, 0xA0, 0x47);
const QColor kRed500(0xF4, 0x43, 0x36);

// Both texts also serve as status codes: debtMetricValue() and the compact list compare
// status.text with them, so a new wording has to go through these constants.
const QString kUnfinished = QStringLiteral("未完成");
const QString kSettled = QStringLiteral("已结清");

// Absent and empty both count as not entered, while a text such as "0" counts as filled.
bool filled(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// A number as the lists read it: absent or not a number counts 0.
Decimal lenient(const std::optional<QString> &text) {
    const auto value = text ? Decimal::parse(*text) : std::nullopt;
    return value ? *value : Decimal();
}

// The unit behind the slash of a price: the piece unit for a line sold by count, 件 when it has no
// name, else the line's weight unit.
QString priceUnitOf(const AddSaleItem &line) {
    // An unset flag reads as 0, so a line is priced by weight until it is marked as by count.
    if (line.is_calculate_by_count.value_or(0) == 1)
        return filled(line.unit_name) ? *line.unit_name : QStringLiteral("件");
    return line.weightUnitText();
}


}  // namespace

// ---- line rules -----------------------------------------------------------------------------

bool BatchRecordPage::isBatchItemComplete(const AddSaleItem &line) {
    // Only the quantity that prices the line is asked for: a weighed line with a count but no
    // weight is incomplete. The texts merely have to be non-empty here; submitRefusal() looks at
    // their values.
    const bool quantity = line.is_calculate_by_count.value_or(0) == 1 ? filled(line.count) : filled(line.weight);
    return quantity && filled(line.total_amount);
}

// Falls back to the goods total when no amount due was entered, and to "0" when the total is
// absent too. A total that is present but empty comes back empty, which lenient() reads as 0 and
// formatListAmount() as nothing to show.
QString BatchRecordPage::resolveShouldAmount(const AddSaleItem &line) {
    if (filled(line.should_amount))
        return *line.should_amount;
    return line.total_amount.value_or(QStringLiteral("0"));
}

// The status of a line and the debt total in refresh() both take their limit from here, so they
// work with the same figure. Without a book it is 100.
QString BatchRecordPage::roundOffLimit(const std::optional<BookInfo> &book) {
    return book ? book->effectiveMlAmount() : QStringLiteral("100");
}

// Tests in order: unfinished, then settled, else the debt in red. With 500 due, 480 received, a
// debt of 20, is_mljq 1 and a limit of 100 the line is settled, since 0 < 20 <= 100; with is_mljq
// 0 and state 0 it shows the debt of 20.
BatchRecordStatusInfo BatchRecordPage::resolveBatchRecordStatus(const AddSaleItem &line,
                                                                const std::optional<BookInfo> &book) {
    // This has to come first: in a line with nothing entered the amounts due and received are both
    // 0, and the equality test below would call it settled.
    if (!isBatchItemComplete(line))
        return {kUnfinished, kPurple};
    const Decimal should = lenient(resolveShouldAmount(line));
    const Decimal real = lenient(line.real_amount.value_or(QStringLiteral("0")));
    const Decimal debt = lenient(line.debt.value_or(QStringLiteral("0")));
    // A limit that does not parse becomes 100, the same as without a book. lenient() would make it
    // 0, and then no debt could count as rounded off.
    const auto parsedLimit = Decimal::parse(roundOffLimit(book));
    const Decimal limit = parsedLimit ? *parsedLimit : Decimal::fromInt(100);
    // The limit is inclusive: with 100, a debt of 100 is rounded off and one of 101 is not. A debt
    // of 0 or less is no rounding.
    const bool roundOff = line.is_mljq.value_or(0) == 1 && debt > Decimal() && debt <= limit;
    if (line.state.value_or(0) == 1 || should == real || roundOff)
        return {kSettled, kGreen600};
    // The inner call formats a zero, so an absent debt still shows an amount behind 欠 and not a
    // blank.
    return {QStringLiteral("欠 ") + formatListAmount(line.debt, formatListAmount(QStringLiteral("0"))), kRed500};
}

// emptyText is for absent or empty text only; text that is not a number goes through lenient() and
// is shown as zero.
QString BatchRecordPage::formatListAmount(const std::optional<QString> &text, const QString &emptyText) {
    if (!filled(text))
        return emptyText;
    return MoneyText::yuan(lenient(text));
}

// For an unfinished or settled line the status text takes the place of the figure. Otherwise this
// gives the debt without the 欠 of status.text, because the compact card prints that word as the
// figure's label.
QString BatchRecordPage::debtMetricValue(const BatchRecordStatusInfo &status, const AddSaleItem &line) {
    if (status.text == kUnfinished || status.text == kSettled)
        return status.text;
    return formatListAmount(line.debt, QStringLiteral("0"));
}

// With count 3, unit_name 箱, a weight part of 20斤, weight unit 斤, price 5 and total 100, a weighed
// line reads 3箱/20斤 x 5/斤 = 100, the amounts in the format of MoneyText.
QString BatchRecordPage::buildSaleDetailText(const AddSaleItem &line) {
    const QString priceUnit = priceUnitOf(line);
    QStringList amount;
    if (filled(line.count))
        amount << *line.count + (filled(line.unit_name) ? *line.unit_name : QStringLiteral("件"));
    const QString weight = line.weightPartStr();
    if (!weight.isEmpty())
        amount << weight;
    const QString amountPart = amount.join(QLatin1Char('/'));
    // The equation needs quantity, price and total together. If one of them is not there, the
    // known parts are listed below, joined by commas.
    if (!amountPart.isEmpty() && filled(line.unit) && filled(line.total_amount))
        return amountPart + QStringLiteral(" x ") + formatListAmount(line.unit) + QLatin1Char('/') + priceUnit +
               QStringLiteral(" = ") + formatListAmount(line.total_amount);
    QStringList parts;
    if (!amountPart.isEmpty())
        parts << amountPart;
    if (filled(line.unit))
        parts << QStringLiteral("单价 ") + formatListAmount(line.unit) + QLatin1Char('/') + priceUnit;
    if (filled(line.total_amount))
        parts << QStringLiteral("货款 ") + formatListAmount(line.total_amount);
    // cardHeight() reserves the detail row for every line, so a line with nothing entered gets a
    // placeholder and not an empty row.
    return parts.isEmpty() ? QStringLiteral("待完善明细") : parts.join(QStringLiteral("，"));
}

QString BatchRecordPage::buildAdjustText(const AddSaleItem &line) {
    struct Part {
        // The members refer into the line and copy nothing; the parts do not outlive this call, so
        // the references stay valid.
        const std::optional<QString> &amount;
        const std::optional<QString> &name;
        QChar sign;
    };
    // The table sets the order of the output: additions first, then deductions. An addition of 5
    // named 运费 and an unnamed deduction of 2 give "+5(运费)  -2", the amounts in the format of
    // MoneyText.
    const Part parts[] = {{line.add_amount_1, line.add_name_1, u'+'},
                          {line.add_amount_2, line.add_name_2, u'+'},
                          {line.sub_amount_1, line.sub_name_1, u'-'},
                          {line.sub_amount_2, line.sub_name_2, u'-'}};
    QStringList out;
    for (const Part &part : parts) {
        // A name without an amount is left out, while an amount without a name is kept. An entered
        // "0" is filled and so still gives a piece.
        if (!filled(part.amount))
            continue;
        QString piece = part.sign + formatListAmount(part.amount);
        if (filled(part.name))
            piece += QLatin1Char('(') + *part.name + QLatin1Char(')');
        out << piece;
    }
    // An empty result means no adjustment row. cardHeight() and paintCard() both test for it and
    // have to agree, or the figures no longer fit the card.
    return out.join(QStringLiteral("  "));
}

// Returns the message of the first check that fails, or nothing when the batch may go. The value
// checks come last, so they can count on each line having its quantity and total filled.
std::optional<QString> BatchRecordPage::submitRefusal(const QList<AddSaleItem> &lines, qint64 buyerId,
                                                      const QString &selectBuyerHint,
                                                      const std::optional<BookInfo> &book) {
    if (lines.isEmpty())
        return QStringLiteral("请先添加批量记录");
    // Id 0 is the mark for no buyer chosen; batchBuyer() hands out a default BuyerItem in that
    // case.
    if (buyerId == 0)
        return selectBuyerHint;
    const auto incomplete = std::count_if(lines.begin(), lines.end(), [](const AddSaleItem &line) {
        return !isBatchItemComplete(line);
    });
    // The count runs over the whole list and does not stop at the first hit, because the message
    // states how many lines are left to finish.
    if (incomplete > 0)
        return QStringLiteral("有 %1 条记录未完成，请完善后再提交").arg(incomplete);
    // A weighed line needs a weight above 0: gross below tare would sell a negative amount.
    for (const AddSaleItem &line : lines) {
        // lenient() reads a weight that is not a number as 0, so such a text is refused here as
        // well. Lines sold by count are not asked for a weight.
        if (line.is_calculate_by_count.value_or(0) != 1 && !(lenient(line.weight) > Decimal()))
            return QStringLiteral("货品重量必须大于0");
    }
    // A book without decimals takes whole yuan only, whichever way the lines were filled.
    for (const AddSaleItem &line : lines) {
        // Absent amounts go in as empty texts, so the list has the same eight entries for every
        // line, whatever was filled in.
        const QList<QString> amounts{line.total_amount.value_or(QString()), line.should_amount.value_or(QString()),
                                     line.real_amount.value_or(QString()),  line.add_amount_1.value_or(QString()),
                                     line.add_amount_2.value_or(QString()), line.sub_amount_1.value_or(QString()),
                                     line.sub_amount_2.value_or(QString()), line.debt.value_or(QString())};
        if (auto message = BookAmountRules::decimalAmountMessage(amounts, book))
            return message;
    }
    return std::nullopt;
}

// ---- page -----------------------------------------------------------------------------------

BatchRecordPage::BatchRecordPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("BatchRecordPage"));
    // Both fields start with empty options; applyFieldOptions() sets label, hint and label width
    // later, when relayout() calls it.
    m_buyerField = new FocusBorderTextField({}, [this] { _pickBuyer(); }, this);
    m_buyerField->setObjectName(QStringLiteral("batchBuyerField"));
    m_dateField = new FocusBorderTextField({}, [this] { _pickDate(); }, this);
    m_dateField->setObjectName(QStringLiteral("batchDateField"));
    m_dateField->setAccessibleName(QStringLiteral("日期"));
    m_summary = new BatchSummaryRow(this);
    m_summary->onModeChanged = [this](bool sheet) { setSheetMode(sheet); };
    m_summary->onGrossTareChanged = [c = m_state](bool on) {
        if (c)
            c->notifier(AddSaleProvider::addSaleState).setGrossTareMode(on);
    };
    m_summary->onAdd = [this] { _openBatchAddPage(); };

    m_compactList = new BatchLineList(m_state, this);
    m_compactList->setObjectName(QStringLiteral("batchLineList"));
    // A row's index is also the line's position in the draft's saleData, because syncList() hands
    // over the whole list in order. Editing and deleting rely on that, so a filtered or sorted
    // list would need a mapping.
    m_compactList->onOpen = [this](int index) { _openBatchAddPage(index); };
    m_compactList->onDelete = [this](const AddSaleItem &line, int index) { _confirmDeleteEntry(line, index); };

    AddSaleDraftCardList::Config config;
    const SaleRoleLabels labels(m_state ? m_state->read(UserProviders::userInfo) : std::nullopt);
    config.shouldLabel = labels.shouldAmountLabel();
    config.realLabel = labels.realAmountLabel();
    config.statusLabel = QStringLiteral("状态");
    config.statusOf = [this](const AddSaleItem &line) {
        const BatchRecordStatusInfo status = resolveBatchRecordStatus(line, book());
        return AddSaleDraftListStatus{status.text, status.color};
    };
    config.shouldAmountOf = [](const AddSaleItem &line) { return resolveShouldAmount(line); };
    config.onTapEntry = [this](int index) { _openBatchAddPage(index); };
    config.onDeleteEntry = [this](const AddSaleItem &line, int index) { _confirmDeleteEntry(line, index); };
    m_wideList = new AddSaleDraftCardList(config, this);
    m_wideList->setObjectName(QStringLiteral("batchDraftCardList"));

    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };
    m_empty = new KitText(kEmptyText, 14, 500, muted, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMaxLines(3);
    m_hint = new KitText(kSwipeHint, 12, 400, muted, this);
    m_hint->setAlignment(Qt::AlignCenter);

    m_submit = new EntityPrimaryButton(QStringLiteral("提交批量记录"), [this] { _onSave(); }, this);
    m_submit->button()->setObjectName(QStringLiteral("submitBatchButton"));
    AddSaleFormShortcuts::install(this, 2);
    // The same keys as the other entry forms: F2 the goods of a grid line, F3 the buyer, F4 the date.
    const auto pickGoods = [this] {
        // In list mode there is no grid, the cast gives null, and F2 does nothing.
        if (auto *grid = qobject_cast<BatchExcelSheet *>(m_sheetWidget))
            grid->pickGoodsForKeys();
    };
    // The first pair spells out its type so that the type of the whole list can be deduced, and
    // std::function lets the different lambdas share it.
    for (const auto &[key, pick] : {std::pair<Qt::Key, std::function<void()>>{Qt::Key_F2, pickGoods},
                                    {Qt::Key_F3, [this] { _pickBuyer(); }},
                                    {Qt::Key_F4, [this] { _pickDate(); }}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // The window context lets the keys work while the focus is in another widget of the same
        // window.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, pick);
    }

    if (StateContainer *c = m_state) {
        m_buyerAccount = SaleRoleLabels(c->read(UserProviders::userInfo)).isBuyerAccount();
        m_subscriptions << c->subscribe(AddSaleProvider::addSaleState, this, [this] { refresh(); });
        // The wide list gets its status through statusOf, which reads the book at the time of the
        // call. A changed book can therefore alter the cards while the lines stay the same, hence
        // the extra repaint.
        m_subscriptions << c->subscribe(BookProviders::bookInfo, this, [this] {
            refresh();
            m_wideList->viewport()->update();
        });
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] {
            const bool buyer = SaleRoleLabels(m_state->read(UserProviders::userInfo)).isBuyerAccount();
            if (buyer != m_buyerAccount) {
                m_buyerAccount = buyer;
                // Dropping the mark makes relayout() apply the field options again. Without it a
                // new role would keep the old labels and widths, because m_compact itself has not
                // changed.
                m_fieldsCompact.reset();
                relayout();
            }
            refresh();
        });
        // Slot 2 is the number this page registers under in registerEntrySlots(). A page that is
        // not visible ignores the request and so submits nothing from the background.
        m_subscriptions << c->subscribe(SaleInputProviders::savableProvider(2), this, [this] {
            if (isVisible())
                _onSave();
        });
    }
    // The order matters: the widgets exist by now, the mode is read before applyMode() builds the
    // view for it, and refresh() comes last. If the draft already has lines, refresh() sees that
    // the empty state no longer holds and runs applyMode() again.
    _initSaleData();
    m_sheet = batchUsesExcelSheet();
    applyMode();
    // relayout() takes its paddings from the window's width, which can change without a resize of
    // the page itself.
    new WindowSizeFollower(this, [this] { relayout(); });
    refresh();
}

// Registers a way to build the page, not a page. Each call makes a new one without a parent, so
// the caller has to place and own it.
void BatchRecordPage::registerEntrySlots() {
    AddSaleEntrySlots::setPanelFactory(2, [] { return new BatchRecordPage; });
}

// Gives a default BuyerItem when there is no container or no buyer, so callers need no null test
// but have to look at the id.
BuyerItem BatchRecordPage::batchBuyer() const {
    const std::optional<BuyerItem> buyer = m_state ? m_state->read(AddSaleProvider::addSaleState).batchBuyerItem : std::nullopt;
    return buyer.value_or(BuyerItem());
}

std::optional<BookInfo> BatchRecordPage::book() const {
    return m_state ? m_state->read(BookProviders::bookInfo) : std::nullopt;
}

StyledButton *BatchRecordPage::submitButton() const { return m_submit->button(); }
StyledButton *BatchRecordPage::addButton() const { return m_summary->addButton(); }
BatchEntryModeSwitch *BatchRecordPage::modeSwitch() const { return m_summary->modeSwitch(); }
BatchGrossTareSwitch *BatchRecordPage::grossTareSwitch() const { return m_summary->grossTare(); }

QString BatchRecordPage::buyerText() const { return m_buyerField->value(); }

QString BatchRecordPage::countText() const { return QStringLiteral("共 %1 条").arg(m_summary->count()); }

QString BatchRecordPage::debtText() const { return QStringLiteral("欠款 ") + m_summary->debt() + QStringLiteral(" 元"); }

// Runs at construction and again after a saved batch, so the next batch starts from the present
// time and not from the last picked date. The clock is read once, which keeps the stored seconds
// and the shown text in step.
void BatchRecordPage::_initSaleData() {
    const QDateTime now = Clock::now();
    m_saleDate = now.toSecsSinceEpoch();
    m_dateText = MoDateUtils::formatDate(now);
    m_dateField->setValue(m_dateText);
}

// The draft, the book or the account changed: figures, cards and the buyer follow.
void BatchRecordPage::refresh() {
    StateContainer *c = m_state;
    if (!c)
        return;
    const AddSaleState &draft = c->read(AddSaleProvider::addSaleState);
    // The copied QList shares its data until one side is written, so taking the lines on each
    // change costs little.
    m_lines = draft.saleData;
    const std::optional<BookInfo> b = book();
    const Decimal debt = c->notifier(AddSaleProvider::addSaleState).getDebtAmount(roundOffLimit(b));
    m_summary->setFigures(int(m_lines.size()), MoneyText::plain(debt));
    m_summary->grossTare()->setValue(draft.isGrossTareMode.value_or(false));
    // The buyer shown is the buyer that will be sent.
    m_buyerField->setValue(draft.batchBuyerItem ? draft.batchBuyerItem->name : QString());
    // Only what is shown follows each change: in the grid every keystroke lands here.
    if (m_lines.isEmpty() != m_shownEmpty)
        applyMode();
    else
        syncList();
}

// The grid follows the draft by itself and an empty list is hidden, so neither is given the lines.
// The list that is not in use can hold old lines; relayout() calls here again when the width
// brings it in.
void BatchRecordPage::syncList() {
    if (m_sheet || m_lines.isEmpty())
        return;
    if (m_compact)
        m_compactList->setLines(m_lines, book());
    else
        m_wideList->setItems(m_lines);
}

void BatchRecordPage::setSheetMode(bool sheet) {
    if (sheet == m_sheet)
        return;
    if (MoStorage::isInitialized())
        MoStorage::setBatchExcelSheet(sheet);
    // The mode comes from batchUsesExcelSheet(), as in the constructor, and only after the store
    // above. The switch has already flipped itself, and applyMode() sets it to whatever is read
    // here, so switch and page end up alike.
    m_sheet = batchUsesExcelSheet();
    applyMode();
}

// Shows what the layout and the lines call for; the grid lives only while it is shown.
void BatchRecordPage::applyMode() {
    m_summary->setSheet(m_sheet);
    if (m_sheet && !m_sheetWidget) {
        m_sheetWidget = new BatchExcelSheet(this);
        // A child created after its parent was shown stays hidden until it is shown itself.
        m_sheetWidget->show();
    } else if (!m_sheet && m_sheetWidget) {
        // The pointer is cleared together with the delete, because relayout() and the F2 handler
        // take a non-null pointer for a live grid.
        delete m_sheetWidget;
        m_sheetWidget = nullptr;
    }
    const bool hasLines = !m_lines.isEmpty();
    // refresh() compares the lines with this to see whether the empty text and the list have to
    // change places.
    m_shownEmpty = !hasLines;
    m_empty->setVisible(!m_sheet && !hasLines);
    m_compactList->setVisible(!m_sheet && hasLines && m_compact);
    m_wideList->setVisible(!m_sheet && hasLines && !m_compact);
    // The hint's visibility has to be set before relayout(), which reserves the hint's height by
    // it. The two lists above use m_compact from the last layout; relayout() corrects them if the
    // width now calls for the other one.
    m_hint->setVisible(!m_sheet && hasLines);
    relayout();
    syncList();
}

// The two fields follow the layout and the account's wording: label column and alignment.
void BatchRecordPage::applyFieldOptions() {
    StateContainer *c = m_state;
    const SaleRoleLabels labels(c ? c->read(UserProviders::userInfo) : std::nullopt);
    const double scale = TextScaleScope::of(this);
    const auto options = [&](const QString &label, const QString &hint) {
        FocusBorderTextField::Options o;
        o.label = label;
        o.hintText = hint;
        if (m_compact) {
            // The label column grows with the text scale: at 1.5 the 40 becomes 60, and the 64 of
            // a buyer account becomes 96.
            o.labelWidth = (labels.isBuyerAccount() ? 64 : 40) * scale;
            o.labelAlign = Qt::AlignRight;
        } else {
            o.compactLabel = true;
            o.labelAlign = Qt::AlignLeft;
        }
        return o;
    };
    m_buyerField->setOptions(options(labels.counterpartyLabel(), labels.selectCounterpartyHint()));
    m_buyerField->setAccessibleName(labels.counterpartyLabel());
    m_dateField->setOptions(
        options(labels.isBuyerAccount() ? labels.saleDateLabel() : QStringLiteral("日期"), QString()));
    // Records which layout the options were made for, so relayout() calls this again only when
    // compact flips or the mark was reset.
    m_fieldsCompact = m_compact;
}

void BatchRecordPage::resizeEvent(QResizeEvent *) { relayout(); }

// Works from the outside in: the submit button takes the bottom, the width of the remaining body
// decides compact or wide, and then fields, summary row, hint and content are stacked from the top
// with y as the running edge.
void BatchRecordPage::relayout() {
    const QSize window = KitMetrics::windowSize(this);
    const int windowW = window.isEmpty() ? width() : window.width();
    // The paddings depend on the window's width, while compact further down depends on the width
    // of the body, so the two can differ.
    const bool wideWindow = windowW >= AddSaleAdaptiveLayout::kWide;
    const int padX = wideWindow ? 4 : 2;
    const int padY = wideWindow ? 8 : 6;
    const int buttonH = m_submit->sizeHint().height();
    const int buttonTop = height() - padY - buttonH;
    m_submit->setGeometry(padX, buttonTop, std::max(0, width() - 2 * padX), buttonH);

    QRect area(padX, wideWindow ? 6 : 4, std::max(0, width() - 2 * padX), 0);
    // QRect counts its bottom as the last row inside, hence the - 1. With a height of 600, padY 8
    // and a 44 high button, buttonTop is 548 and the area ends at row 539, which leaves rows 540
    // to 547 as the gap of 8.
    area.setBottom(buttonTop - padY - 1);
    QRect body = area;
    // The grid gets the full width, the list view the adaptive content rect, which is computed
    // from a size alone and then moved to the area's corner. The fields sit in the same body, so a
    // change of mode can also change compact.
    if (!m_sheet)
        body = AddSaleAdaptiveBody::contentRect(area.size(), std::nullopt).translated(area.topLeft());
    const bool compact = body.width() < kCompactWidth;
    const bool compactChanged = compact != m_compact;
    // Has to be stored before the calls below, since applyFieldOptions() and syncList() read the
    // member.
    m_compact = compact;
    if (!m_fieldsCompact || *m_fieldsCompact != m_compact)
        applyFieldOptions();
    if (compactChanged) {
        const bool hasLines = !m_lines.isEmpty();
        m_compactList->setVisible(!m_sheet && hasLines && m_compact);
        m_wideList->setVisible(!m_sheet && hasLines && !m_compact);
        syncList();
    }

    int y = body.top();
    const int fieldH = m_buyerField->sizeHint().height();
    if (m_compact) {
        const QList<QRect> slots = AddSaleFieldGrid::slotRects(body.width(), {fieldH, fieldH});
        m_buyerField->setGeometry(slots.at(0).translated(body.left(), y));
        m_dateField->setGeometry(slots.at(1).translated(body.left(), y));
        // The slots are measured from 0 and bottom() is the last row inside, so + 1 gives the
        // height the two slots take.
        y += slots.at(1).bottom() + 1;
    } else {
        // Two equal halves with at least 28 between them: a body of 628 gives 300 each. The second
        // is placed from the right edge, so with an odd width the spare pixel goes into the gap.
        const int half = (body.width() - 28) / 2;
        m_buyerField->setGeometry(body.left(), y, half, fieldH);
        m_dateField->setGeometry(body.right() + 1 - half, y, half, fieldH);
        y += fieldH;
    }
    y += m_compact ? 6 : 10;
    // This comes before sizeHint(), whose height depends on compact: 34 or else 40.
    m_summary->setCompact(m_compact);
    const int summaryH = m_summary->sizeHint().height();
    m_summary->setGeometry(body.left(), y, body.width(), summaryH);
    y += summaryH + (m_compact ? 6 : 8);

    QRect content(body.left(), y, body.width(), std::max(0, body.bottom() + 1 - y));
    // isVisibleTo() also holds while the page itself is not on screen yet, as in the constructor.
    // With isVisible() the first layout would reserve no room for the hint.
    if (m_hint->isVisibleTo(this)) {
        const int hintH = 24;
        m_hint->setGeometry(content.left(), content.bottom() + 1 - hintH, content.width(), hintH);
        content.setBottom(content.bottom() - hintH);
    }
    if (m_sheetWidget)
        m_sheetWidget->setGeometry(content);
    const int emptyH = std::min(content.height(), m_empty->heightForWidth(content.width()));
    m_empty->setGeometry(content.left(), content.top() + (content.height() - emptyH) / 2, content.width(), emptyH);
    m_compactList->setGeometry(content);
    m_wideList->setGeometry(content);

    // Reading order for Tab: the fields, the row's controls, the lines, then the submit button.
    QList<QWidget *> order{m_buyerField, m_dateField};
    if (m_sheet)
        order << m_summary->grossTare();
    order << m_summary->modeSwitch();
    if (!m_sheet)
        order << m_summary->addButton();
    // The grid, then its own stop: the keys go on into its cells from there and leave it from
    // the grid's place in the chain.
    if (auto *sheet = qobject_cast<BatchExcelSheet *>(m_sheetWidget))
        order << sheet << sheet->scrollArea();
    // The cast gives both branches the type QWidget *. In grid mode the list in the chain is
    // hidden, and Tab passes over hidden widgets.
    order << (m_compact ? static_cast<QWidget *>(m_compactList) : m_wideList) << m_submit->button();
    // Each call puts the second widget right behind the first, so the pairs have to be linked from
    // front to back.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Flag and button change together. The flag is needed besides the button, because _onSave() is
// also reached through savableProvider(2), where a disabled button stops nothing.
void BatchRecordPage::setSaving(bool saving) {
    m_saving = saving;
    m_submit->button()->setEnabled(!saving);
}

// ---- pickers --------------------------------------------------------------------------------

void BatchRecordPage::_pickBuyer() {
    StateContainer *c = m_state;
    if (!c)
        return;
    const qint64 id = batchBuyer().id;
    QPointer<BatchRecordPage> self(this);
    showBuyerPicker(this, id >= 1 ? std::optional<qint64>(id) : std::nullopt,
                    [self, c](const std::optional<BuyerItem> &buyer) {
                        // The answer may come after the page is gone, or without a buyer; either
                        // way the draft stays as it is.
                        if (!self || !buyer)
                            return;
                        // The batch keeps its own buyer; the other forms are offered the pick too.
                        auto &draft = c->notifier(AddSaleProvider::addSaleState);
                        // Only the draft is written here. The field shows the new name once the
                        // subscription has run refresh().
                        draft.setBatchBuyerItem(*buyer);
                        draft.setBuyerItem(*buyer);
                    });
}

QCoro::Task<> BatchRecordPage::_pickDate() {
    StateContainer *c = m_state;
    if (!c)
        co_return;
    const QString label = SaleRoleLabels(c->read(UserProviders::userInfo)).saleDateLabel();
    // A stored date of 0 or below goes to the picker as no date at all.
    const std::optional<QDateTime> initial =
        m_saleDate > 0 ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(m_saleDate)) : std::nullopt;
    QPointer<BatchRecordPage> self(this);
    try {
        auto picking = MoDateUtils::openDateTimePicker(this, initial, label);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // From here on the page may have been destroyed while the picker was open, so the code
        // tests self and uses it in place of this.
        if (!self || !picked)
            co_return;
        self->m_dateText = MoDateUtils::formatDate(*picked);
        self->m_saleDate = picked->toSecsSinceEpoch();
        self->m_dateField->setValue(self->m_dateText);
        // The new date is already stored and shown when this dialog opens, and the dialog's result
        // is not read here.
        auto confirming = KitDialogs::confirmSaleDateIfNotToday(self, label, self->m_saleDate);
        co_await std::move(confirming);
    } catch (const std::exception &e) {
        // The field and the shortcut start this coroutine and drop its task, so nobody else would
        // see the error.
        qWarning("date pick failed: %s", e.what());
    }
}

// ---- lines ----------------------------------------------------------------------------------

void BatchRecordPage::_openBatchAddPage(std::optional<int> editIndex) {
    // An empty editIndex stands for a new line. Without a registered opener the call does nothing.
    if (const auto &open = AddSaleEntrySlots::batchLineFormOpener())
        open(this, editIndex);
}

void BatchRecordPage::_confirmDeleteEntry(const AddSaleItem &line, int index) {
    QPointer<BatchRecordPage> self(this);
    // The callback holds the container apart from the page, so a confirmed delete still reaches
    // the draft when the page is gone. Only closing the top layer needs the page, to find its
    // overlay host.
    KitDialogs::showConfirmDialog(this, BuyerRecordLine::deleteMessage(line),
                                  [self, index, c = m_state] {
                                      if (c)
                                          c->notifier(AddSaleProvider::addSaleState).removeSaleData(index);
                                      if (self)
                                          if (OverlayHost *host = OverlayHost::existing(self))
                                              if (OverlayLayer *top = host->topLayer())
                                                  top->close();
                                  });
}

// ---- submit ---------------------------------------------------------------------------------

void BatchRecordPage::_onSave() {
    StateContainer *c = m_state;
    if (!c)
        return;
    // This one copy of the lines serves both the check and the figures of the success message.
    const QList<AddSaleItem> lines = c->read(AddSaleProvider::addSaleState).saleData;
    const BuyerItem buyer = batchBuyer();
    const SaleRoleLabels labels(c->read(UserProviders::userInfo));
    if (const auto refusal =
            submitRefusal(lines, buyer.id, labels.selectCounterpartyHint(), c->read(BookProviders::bookInfo))) {
        Toast::show(*refusal);
        return;
    }
    // Comes after the refusal, so during a running save a press can still show what is wrong with
    // the lines, but it starts no second save.
    if (m_saving)
        return;
    // Has to be set before submit() is called: the coroutine runs at once up to its first
    // suspension and may clear the flag again before it returns.
    setSaving(true);
    // The window is passed apart from the page, because the success message is shown on it even
    // when the page no longer exists.
    submit(QPointer<BatchRecordPage>(this), QPointer<QWidget>(window()), lines, buyer.name);
}

// The parameters are taken by value and so live in the coroutine's frame; references could dangle
// after the co_await. The page is reached only through self, which turns null when the page is
// destroyed.
QCoro::Task<> BatchRecordPage::submit(QPointer<BatchRecordPage> self, QPointer<QWidget> overlay,
                                      QList<AddSaleItem> lines, QString buyerName) {
    StateContainer *c = self ? self->m_state : nullptr;
    if (!c) {
        if (self)
            self->setSaving(false);
        co_return;
    }
    AddSaleNotifier &draft = c->notifier(AddSaleProvider::addSaleState);
    // Taken before the save, so that after the co_await the code can tell whether the notifier it
    // began with is still there; _clearAll() runs only then.
    const LivenessToken draftAlive = draft.livenessToken();
    // The success figures are fixed before the save, since a success empties the draft.
    const SaleSaveSuccessInfo info = SaleSaveSuccessInfo::fromItems(lines, std::nullopt, buyerName);
    // The batch goes out as the batch mode's lines, whatever mode the draft was last left in.
    if (draft.state().saleType != 2 && draft.state().saleType != 3)
        draft.setSaleTypeWithoutLog(2);
    // Until now the picked date was known to the page alone. It enters the draft here with the
    // batch's own buyer, so this has to run before trySaveSale().
    draft.updateSaleData(self ? self->m_saleDate : Clock::now().toSecsSinceEpoch(),
                         draft.state().batchBuyerItem.value_or(BuyerItem()));
    // The data part of a success (lines, buyer and goods cleared, both refresh flags) runs in the
    // notifier, also when the page has gone meanwhile, and only for the same account.
    auto saving = draft.trySaveSale(ClearDraftOptions{.clearBatchData = true});
    const std::optional<MoException> failure = co_await std::move(saving);
    if (failure) {
        if (self) {
            self->setSaving(false);
            // A quiet failure frees the button like any other but shows no message.
            if (!AddSaleNotifier::isQuietSaveFailure(*failure))
                Toast::showFailure(failure->msg(), QStringLiteral("保存失败"));
        }
        co_return;
    }
    if (self) {
        self->setSaving(false);
        if (draftAlive)
            self->_clearAll();
    }
    // Stands outside the test of self, so a saved batch is reported even when the page was closed
    // during the save.
    showSaleSaveSuccessOn(overlay, info);
}

void BatchRecordPage::_clearAll() {
    // The save was already told to clear the batch data; what this adds is the date, which only
    // the page keeps.
    _initSaleData();
    if (StateContainer *c = m_state)
        c->notifier(AddSaleProvider::addSaleState).clearDraft({.clearBatchData = true});
}

// ---- switches -------------------------------------------------------------------------------

BatchSwitch::BatchSwitch(const QString &accessibleName, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)) {
    // Strong focus is given by Tab as well as by click, and the key handling of both switches
    // depends on having it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
}

void BatchSwitch::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    update();
}

void BatchSwitch::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

// ---- mode switch ----------------------------------------------------------------------------

BatchEntryModeSwitch::BatchEntryModeSwitch(bool isSheet, std::function<void(bool)> onChanged, QWidget *parent)
    : BatchSwitch(QStringLiteral("录入方式"), std::move(onChanged), parent), m_sheet(isSheet) {
    FocusRing::setRadius(this, FocusRing::kPill);
}

// Takes over the page's mode without calling m_onChanged, which would send the page's own change
// back to it. User input goes through choose().
void BatchEntryModeSwitch::setSheet(bool isSheet) {
    if (m_sheet != isSheet) {
        m_sheet = isSheet;
        update();
    }
}

void BatchEntryModeSwitch::setCompact(bool compact) {
    if (m_compact != compact) {
        m_compact = compact;
        updateGeometry();
        update();
    }
}

QSize BatchEntryModeSwitch::sizeHint() const { return m_compact ? QSize(104, 30) : QSize(120, 34); }

// At 120 x 34 the inner rect is 114 x 28 and each half is 57 wide; with an odd inner width the
// right half takes the spare pixel. Painting and hit test both use this rect, so the visible half
// is the one that reacts.
QRect BatchEntryModeSwitch::segmentRect(bool sheet) const {
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    const int half = inner.width() / 2;
    return sheet ? QRect(inner.left() + half, inner.top(), inner.width() - half, inner.height())
                 : QRect(inner.left(), inner.top(), half, inner.height());
}

// The state flips and a repaint is queued before the callback, which may rebuild the page's view.
// Choosing the current half ends here without a callback.
void BatchEntryModeSwitch::choose(bool sheet) {
    if (sheet == m_sheet)
        return;
    m_sheet = sheet;
    update();
    if (m_onChanged)
        m_onChanged(sheet);
}

void BatchEntryModeSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    // Moving in by half a pixel keeps the 1 px outline on whole pixels and inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outer.height() / 2;
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(outer, radius, radius);
    for (const bool sheet : {false, true}) {
        const QRectF seg = segmentRect(sheet);
        const bool on = sheet == m_sheet;
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawRoundedRect(seg, seg.height() / 2, seg.height() / 2);
        }
        p.setPen(on ? QColor(Qt::white) : pal.bodyText);
        drawFitted(&p, seg.adjusted(4, 0, -4, 0), sheet ? QStringLiteral("表格") : QStringLiteral("逐条"),
                   m_compact ? 12 : 13, on ? 700 : 500, Qt::AlignHCenter);
    }
}

// Acts on release. The rim of 3 px belongs to neither half, so a release there or outside the
// widget changes nothing.
void BatchEntryModeSwitch::mouseReleaseEvent(QMouseEvent *e) {
    FocusRing::pointerPressed(this);
    const QPoint at = e->position().toPoint();
    if (segmentRect(false).contains(at))
        choose(false);
    else if (segmentRect(true).contains(at))
        choose(true);
}

// Left and Right name a side and do nothing when it is already chosen, while Space and Enter
// toggle. These keys are not passed to the base class, so they stay accepted and do not travel up
// to the page.
void BatchEntryModeSwitch::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left:
        choose(false);
        return;
    case Qt::Key_Right:
        choose(true);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(!m_sheet);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// ---- gross/tare switch ----------------------------------------------------------------------

BatchGrossTareSwitch::BatchGrossTareSwitch(std::function<void(bool)> onChanged, QWidget *parent)
    : BatchSwitch(QStringLiteral("毛重皮重"), std::move(onChanged), parent) {
    FocusRing::setRadius(this, 8);
}

void BatchGrossTareSwitch::setValue(bool on) {
    if (m_on != on) {
        m_on = on;
        update();
    }
}

QSize BatchGrossTareSwitch::sizeHint() const {
    // Measured in the same 13 px font of weight 600 that paintEvent() uses. A text 52.3 wide is
    // rounded up to 53, and with 8 + 40 + 6 the width is 107.
    const qreal text = QFontMetricsF(KitMetrics::font(13, 600)).horizontalAdvance(QStringLiteral("毛重皮重"));
    return {int(std::ceil(text)) + 8 + 40 + 6, 34};
}

void BatchGrossTareSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    // The track ends 4 px before the right edge. At a width of 107 it runs from 63 to 103, and the
    // text gets 55 px from x = 2, enough for a text of 52.3.
    const QRectF track(width() - 44, (height() - 22) / 2.0, 40, 22);
    p.setPen(pal.bodyText);
    drawFitted(&p, QRectF(2, 0, track.left() - 8, height()), QStringLiteral("毛重皮重"), 13, 600, Qt::AlignRight);
    p.setPen(m_on ? Qt::NoPen : QPen(pal.outline, 1));
    p.setBrush(m_on ? primary : pal.softBackground);
    p.drawRoundedRect(track, 11, 11);
    const qreal d = 16;
    // The knob keeps 3 px from the end of the track: with the track from 63 to 103 it starts at 84
    // when on and at 66 when off.
    const QRectF knob(m_on ? track.right() - 3 - d : track.left() + 3, track.center().y() - d / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? QColor(Qt::white) : pal.mutedText);
    p.drawEllipse(knob);
}

void BatchGrossTareSwitch::mouseReleaseEvent(QMouseEvent *e) {
    FocusRing::pointerPressed(this);
    // Reports the opposite value but leaves m_on alone: the knob moves only when the draft has
    // changed and refresh() hands its value to setValue(). A release outside the widget is
    // ignored, so a press can be called off by dragging away.
    if (rect().contains(e->position().toPoint()) && m_onChanged)
        m_onChanged(!m_on);
}

void BatchGrossTareSwitch::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_onChanged) {
        m_onChanged(!m_on);
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- summary row ----------------------------------------------------------------------------

BatchSummaryRow::BatchSummaryRow(QWidget *parent) : QWidget(parent) {
    // The children go through the row's own callbacks at the time of the click, so the owner can
    // set those after construction, and an unset one is skipped.
    m_mode = new BatchEntryModeSwitch(true, [this](bool sheet) {
        if (onModeChanged)
            onModeChanged(sheet);
    }, this);
    m_grossTare = new BatchGrossTareSwitch([this](bool on) {
        if (onGrossTareChanged)
            onGrossTareChanged(on);
    }, this);
    m_add = new PlusButton(
        QStringLiteral("添加"),
        [this](const QWidget *w) {
            // The style is built from m_compact when it is asked for, so one button serves both
            // layouts.
            ButtonStyle s = EntityControlStyles::primaryElevated(w, m_compact ? 30 : 34, m_compact ? 15 : 17);
            s.padding = QMargins(m_compact ? 26 : 30, 0, m_compact ? 10 : 14, 0);
            s.fontPx = m_compact ? 13 : 14;
            return s;
        },
        16, [this] { return m_compact ? 8 : 10; },
        [this] {
            if (onAdd)
                onAdd();
        },
        this);
}

// refresh() calls this for each change of the draft, in the grid for every keystroke; equal
// figures end here without a repaint.
void BatchSummaryRow::setFigures(int count, const QString &debt) {
    if (count == m_count && debt == m_debt)
        return;
    m_count = count;
    m_debt = debt;
    update();
}

// Has no early return for an equal value, unlike setCompact(): the first call also has to set
// which of the two controls is visible.
void BatchSummaryRow::setSheet(bool sheet) {
    m_sheet = sheet;
    m_mode->setSheet(sheet);
    m_grossTare->setVisible(sheet);
    m_add->setVisible(!sheet);
    relayout();
    update();
}

void BatchSummaryRow::setCompact(bool compact) {
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_mode->setCompact(compact);
    relayout();
    update();
}

QSize BatchSummaryRow::sizeHint() const { return {360, m_compact ? 34 : 40}; }

void BatchSummaryRow::resizeEvent(QResizeEvent *) { relayout(); }

// Places the controls from the right edge inwards, 8 px apart. In a compact grid row 360 wide the
// mode switch takes 256 to 360, and the next control ends at 248. The control that is not shown
// keeps its old geometry.
void BatchSummaryRow::relayout() {
    const QSize mode = m_mode->sizeHint();
    int right = width();
    const auto place = [&](QWidget *w, QSize s) {
        right -= s.width();
        w->setGeometry(right, (height() - s.height()) / 2, s.width(), s.height());
        right -= 8;
    };
    if (m_sheet) {
        place(m_mode, mode);
        place(m_grossTare, m_grossTare->sizeHint());
    } else {
        QSize add = m_add->sizeHint();
        add.setHeight(m_compact ? 30 : 34);
        place(m_add, add);
        place(m_mode, mode);
    }
}

void BatchSummaryRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    // The texts take the first third in the grid layout, else what the controls leave.
    const int controlsLeft = m_sheet ? m_grossTare->geometry().left() : m_mode->geometry().left();
    const qreal textsW = m_sheet ? width() / 3.0 : std::max(0, controlsLeft - 8);
    const qreal px = m_compact ? 13 : 14;
    const QFont plain = KitMetrics::font(px, 500);
    const QFont bold = KitMetrics::font(px, 800);
    const QString before = QStringLiteral("共 ");
    const QString number = QString::number(m_count);
    const QString after = QStringLiteral(" 条");
    const QString debt = QStringLiteral("欠款 ") + m_debt + QStringLiteral(" 元");
    const qreal gap = m_compact ? 10 : 16;
    const qreal need = QFontMetricsF(plain).horizontalAdvance(before + after) +
                       QFontMetricsF(bold).horizontalAdvance(number) + gap +
                       QFontMetricsF(plain).horizontalAdvance(debt);
    p.save();
    if (need > textsW && need > 0) {
        // A text of 160 in a space of 120 is drawn at 0.75. The two moves around the scaling put
        // the origin on the middle of the height and back, so the text shrinks towards its middle
        // line and not towards the top.
        const qreal k = textsW / need;
        p.translate(0, height() / 2.0);
        p.scale(k, k);
        p.translate(0, -height() / 2.0);
    }
    qreal x = 0;
    // Draws one piece and moves x on by its measured width, so the order of the calls is the order
    // on screen. The extra pixel keeps rounding from clipping the last letter.
    const auto run = [&](const QString &text, const QFont &font, const QColor &color) {
        p.setFont(font);
        p.setPen(color);
        const qreal w = QFontMetricsF(font).horizontalAdvance(text);
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += w;
    };
    run(before, plain, pal.strongText);
    run(number, bold, pal.strongText);
    run(after, plain, pal.strongText);
    x += gap;
    run(debt, plain, KitInk::anywhere(kRed500));
    // The scaling has to end here, or the hint in the middle would shrink with the figures.
    p.restore();
    const qreal middleRight = std::min(2 * width() / 3.0, m_grossTare->geometry().left() - 8.0);
    // The hint has the middle third, cut off 8 px before the gross/tare switch. With that switch
    // 107 wide, a row of 900 gives it 300 to 600; in a compact row of 360 the switch starts at
    // 141, only 13 px remain, and the hint is left out.
    if (m_sheet && middleRight - width() / 3.0 > 60) {
        const QRectF middle(width() / 3.0, 0, middleRight - width() / 3.0, height());
        p.setFont(KitMetrics::font(12, 400));
        p.setPen(pal.mutedText);
        p.drawText(middle, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetricsF(p.font()).elidedText(BatchRecordPage::kSheetHint, Qt::ElideRight, middle.width() - 8));
    }
}

// ---- compact list ---------------------------------------------------------------------------

namespace {
// cardHeight() adds these up and paintCard() steps down by them, so a row added or removed in one
// has to change in the other too.
constexpr int kNameH = 20;
constexpr int kDetailH = 18;
constexpr int kSmallH = 16;
constexpr int kFiguresH = 44;
constexpr int kLineGap = 4;

// A note of blanks only counts as none, for the height as well as for the painting.
bool hasNote(const AddSaleItem &line) { return line.note && !line.note->trimmed().isEmpty(); }
}  // namespace

BatchLineList::BatchLineList(StateContainer *state, QWidget *parent) : AppListView(parent), m_state(state) {
    setRowInsets(0, kGap);
    useThinScrollBar(this);
    // The adjustment and note rows are optional, so heights differ and are asked for item by item.
    // An index outside the list gets the height of an empty line.
    setItemExtentBuilder([this](int item) {
        return item >= 0 && item < m_lines.size() ? cardHeight(m_lines.at(item)) : cardHeight(AddSaleItem());
    });
    setRowPainter([this](QPainter *p, const QRect &rect, int item, const RowState &state) {
        paintCard(p, rect, item, state);
    });
    setSwipeActions([this](int) {
        SwipeAction del;
        del.text = QStringLiteral("删除");
        del.color = kRed500;
        del.width = 80;
        del.fontPx = 18;
        del.onTap = [this](int index) {
            closeSwipe();
            // The index is tested at the time of the tap, since the lines may have changed after
            // the swipe was opened.
            if (index >= 0 && index < m_lines.size() && onDelete)
                onDelete(m_lines.at(index), index);
        };
        return QList<SwipeAction>{del};
    });
    connect(this, &AppListView::itemClicked, this, [this](int item) {
        if (onOpen && item >= 0 && item < m_lines.size())
            onOpen(item);
    });
}

void BatchLineList::setLines(const QList<AddSaleItem> &lines, const std::optional<BookInfo> &book) {
    m_lines = lines;
    m_book = book;
    if (StateContainer *c = m_state) {
        const SaleRoleLabels labels(c->read(UserProviders::userInfo));
        m_shouldLabel = labels.shouldAmountLabel();
        m_realLabel = labels.realAmountLabel();
    }
    // An open swipe belongs to a row that may now hold another line. The rows are reloaded even
    // when the count stays the same, because an edited line can gain or lose a row of text.
    closeSwipe();
    setItemCount(int(lines.size()));
    reloadRows();
    viewport()->update();
}

// Without kInset and kGap a plain line takes 20 + 4 + 18 + 8 + 44 = 94; an adjustment and a note
// add 20 each, which makes 134.
int BatchLineList::cardHeight(const AddSaleItem &line) {
    int h = kInset + kNameH + kLineGap + kDetailH;
    if (!BatchRecordPage::buildAdjustText(line).isEmpty())
        h += kLineGap + kSmallH;
    if (hasNote(line))
        h += kLineGap + kSmallH;
    return h + 8 + kFiguresH + kInset + kGap;
}

// Gives the texts of a card in the order in which paintCard() draws them. The two hold the same
// cases and have to change together. An index outside the list gives no texts.
QStringList BatchLineList::cardTexts(int index) const {
    if (index < 0 || index >= m_lines.size())
        return {};
    const AddSaleItem &line = m_lines.at(index);
    const BatchRecordStatusInfo status = BatchRecordPage::resolveBatchRecordStatus(line, m_book);
    QStringList out;
    if (!line.goods_name.isEmpty())
        out << line.goods_name;
    if (status.text == kSettled)
        out << kSettled;
    out << BatchRecordPage::buildSaleDetailText(line);
    if (const QString adjust = BatchRecordPage::buildAdjustText(line); !adjust.isEmpty())
        out << adjust;
    if (hasNote(line))
        out << QStringLiteral("备注：") + line.note->trimmed();
    if (status.text != kSettled)
        out << QStringLiteral("欠") << BatchRecordPage::debtMetricValue(status, line);
    out << m_shouldLabel << BatchRecordPage::formatListAmount(BatchRecordPage::resolveShouldAmount(line));
    out << m_realLabel << BatchRecordPage::formatListAmount(line.real_amount);
    return out;
}

void BatchLineList::keyPressEvent(QKeyEvent *e) {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool onLine = row >= 0 && row < m_lines.size();
    // Enter and Delete on a line end here even when no callback is set; without a current line
    // they go on to the list view.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onLine) {
        if (onOpen)
            onOpen(row);
        return;
    }
    if (e->key() == Qt::Key_Delete && onLine) {
        closeSwipe();
        if (onDelete)
            onDelete(m_lines.at(row), row);
        return;
    }
    AppListView::keyPressEvent(e);
}

void BatchLineList::paintCard(QPainter *p, const QRect &rowRect, int index, const RowState &state) {
    if (index < 0 || index >= m_lines.size())
        return;
    const AddSaleItem &line = m_lines.at(index);
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    const BatchRecordStatusInfo status = BatchRecordPage::resolveBatchRecordStatus(line, m_book);
    const bool settled = status.text == kSettled;
    const QRectF box = QRectF(rowRect.adjusted(1, 1, -1, -kGap));
    EntitySurfaceCard::paintCard(p, box, state.pressed ? pal.softBackground : pal.surface, this);
    // The painter is handed in by the list view, so pen, brush and font are put back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The frame is drawn only after the focus was moved by keyboard, which is when Qt sets this
    // attribute on the window.
    if (hasFocus() && currentIndex().row() == index && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        p->setPen(QPen(primary, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box.adjusted(1, 1, -1, -1), 19, 19);
    }
    const QRectF inner = box.adjusted(kInset + 4, kInset, -kInset - 4, -kInset);
    qreal y = inner.top();

    // Goods name and the settled badge.
    const qreal badgeW = settled ? AddSaleDraftCardList::settledBadgeWidth(kSettled) : 0;
    const QFont nameFont = KitMetrics::font(15, 700);
    const QFontMetricsF nfm(nameFont);
    // The name gives way to the badge and is cut to what is left, never below 0 on a narrow card.
    // The badge then follows the drawn name: one 60 px wide puts it 68 px from the left edge, an
    // empty one right at the edge.
    const QString name = nfm.elidedText(line.goods_name, Qt::ElideRight, std::max<qreal>(0, inner.width() - badgeW - 8));
    p->setFont(nameFont);
    p->setPen(pal.strongText);
    p->drawText(QRectF(inner.left(), y, inner.width(), kNameH), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (settled)
        AddSaleDraftCardList::paintSettledBadge(p, inner.left() + (name.isEmpty() ? 0 : nfm.horizontalAdvance(name) + 8),
                                                y + kNameH / 2.0, kSettled);
    y += kNameH + kLineGap;

    // Draws one shortened line and moves y past it and the gap, so the order of the calls decides
    // the position. The 13 px detail gets weight 500, the 12 px rows get 400.
    const auto textLine = [&](const QString &text, qreal px, const QColor &color, int h) {
        p->setFont(KitMetrics::font(px, px > 12.5 ? 500 : 400));
        p->setPen(color);
        p->drawText(QRectF(inner.left(), y, inner.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(p->font()).elidedText(text, Qt::ElideRight, inner.width()));
        y += h + kLineGap;
    };
    textLine(BatchRecordPage::buildSaleDetailText(line), 13, pal.bodyText, kDetailH);
    if (const QString adjust = BatchRecordPage::buildAdjustText(line); !adjust.isEmpty())
        textLine(adjust, 12, pal.mutedText, kSmallH);
    if (hasNote(line))
        textLine(QStringLiteral("备注：") + line.note->trimmed(), 12, pal.mutedText, kSmallH);
    // The last text row has already added kLineGap behind itself, so only the rest is added, to
    // reach the 8 that cardHeight() counts.
    y += 8 - kLineGap;

    using Figure = AddSaleDraftCardList::Figure;
    // A settled line has two figures, the amount due on the left and the received one on the
    // right. Any other has the debt on the left, which moves the amount due to the middle.
    QList<Figure> figures;
    if (!settled)
        figures << Figure{QStringLiteral("欠"), BatchRecordPage::debtMetricValue(status, line), status.color,
                          Qt::AlignLeft};
    figures << Figure{m_shouldLabel, BatchRecordPage::formatListAmount(BatchRecordPage::resolveShouldAmount(line)),
                      pal.strongText, settled ? Qt::AlignLeft : Qt::AlignHCenter};
    // Green marks that an amount was entered, whatever its value, so an entered "0" is green too.
    figures << Figure{m_realLabel, BatchRecordPage::formatListAmount(line.real_amount),
                      filled(line.real_amount) ? kGreen600 : pal.mutedText, Qt::AlignRight};
    AddSaleDraftCardList::paintFigures(p, QRectF(inner.left(), y, inner.width(), kFiguresH), figures, pal.mutedText);
    p->restore();
}
