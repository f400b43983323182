/*
 * Runs the detailed sale form in two settings: as a panel or overlay that works on the draft being
 * recorded, and as a page that changes a stored sale. In each, an engine holds the values and the
 * rules, a form shows them as rows, and onSave() has the engine check the input and build one line
 * before the draft's notifier gets it. The inline panel sends that line at once through a
 * coroutine, the overlay only changes the draft's lines and closes, and the edit page sends the
 * stored sale's id with the new content. Replies may outlive the page, so they hold it by QPointer
 * and update the shared data either way.
 */
#include "home/page/add_sale/detail_record_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "home/page/add_sale/modify_record_exit.h"
#include "common/mo_exception.h"
#include "data/add_sale_provider.h"
#include "data/data_refresh_utils.h"
#include "data/detail_form_engine.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_line_overlay.h"
#include "home/page/add_sale/add_sale_restored_note.h"
#include "home/page/add_sale/detail_record_form.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/parts/form_sent_line.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "provider/page_calls.h"
#include "widgets/entity_control_styles.h"
#include "pages/parts/entity_primary_button.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_app_bar.h"

using CT = ControllerType;

namespace {

// Waits for the save and settles its outcome. The page and the window are held by QPointer because
// either may close during the wait, and info is taken by value so that it lives in the coroutine's
// frame. state is used only up to the wait; afterwards the container is looked up again.
QCoro::Task<> sendInline(StateContainer &state, QPointer<DetailRecordPage> page, QPointer<QWidget> root,
                         SaleSaveSuccessInfo info, bool keepGoods) {
    // Carried out of the handlers so that success and failure are both settled after the try
    // block.
    std::optional<MoException> failure;
    try {
        auto saving = state.notifier(AddSaleProvider::addSaleState)
                          .saveSale(ClearDraftOptions{.keepGoodsSelection = keepGoods});
        // A failed save throws its exception out of this co_await, into the handlers below.
        co_await std::move(saving);
    } catch (const MoException &e) {
        failure = e;
    } catch (...) {
        // Any other exception becomes code -1 without a text, so the code below has one kind of
        // failure to deal with.
        failure = MoException(-1, QString());
    }
    if (!failure) {
        // The draft and the flags are done by the save; the inputs follow here, page or not.
        if (StateContainer *c = StateContainer::instance())
            DetailFormEngine::resetAfterSave(*c, 0);
        // The page is needed only for its button and focus; the reset above and the success
        // overlay below go ahead without it.
        if (page) {
            page->setSaving(false);
            // No input is focused for the next sale.
            if (QWidget *focused = page->focusWidget(); focused && page->isAncestorOf(focused))
                focused->clearFocus();
        }
        // Shown on the window and not on the page, so it still appears when the form was closed
        // during the save.
        if (root)
            showSaleSaveSuccessOn(root, info);
        co_return;
    }
    // With the page gone a failure is not shown.
    if (!page)
        co_return;
    // The button comes back for quiet failures too, so the sale can be sent again; only the toast
    // depends on the kind of failure.
    page->setSaving(false);
    if (!AddSaleNotifier::isQuietSaveFailure(*failure))
        Toast::showFailure(failure->msg(), QStringLiteral("保存失败"));
}

}  // namespace

// ---- DetailRecordPage ----

DetailRecordPage::DetailRecordPage(bool isOverlay, std::optional<int> editIndex, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::required()), m_isOverlay(isOverlay),
      m_editIndex(isOverlay ? editIndex : std::nullopt) {
    PageCalls::tieToAccount(this);
    // The same number picks the engine's inputs, the shortcuts and the save signal, so all three
    // have to be given this one value.
    const int kind = isOverlay ? 6 : 0;
    DetailFormEngine::Rules rules = DetailFormEngine::detailRules();
    if (!isOverlay)
        rules.activeSaleType = 0;
    m_engine = new DetailFormEngine(m_state, kind, rules, this);
    m_engine->initSaleDate();
    // Starts without a parent: the column or the overlay built below takes it in, and with that it
    // goes when the destructor deletes m_scroll.
    m_form = new DetailRecordForm(m_engine, {}, nullptr);
    AddSaleFormShortcuts::install(this, kind);
    // A save asked for through this provider takes the same path as the button, checks included.
    m_subscriptions << m_state.subscribe(SaleInputProviders::savableProvider(kind), this, [this] { onSave(); });

    if (!isOverlay) {
        m_column = new AddSaleFormColumn(m_form);
        m_scroll = AddSaleFormColumn::scrollOf(m_column, this);
        m_save = new EntityPrimaryButton(QStringLiteral("保存"), [this] { onSave(); }, this);
        m_line = new FormSentLine(m_scroll, this);
        // From the last input Tab goes to the sent line, then to the save button.
        m_form->setFocusTail({m_line, m_save->button()});
        // The scroll area gets only the height the line leaves over, so a line that shows or hides
        // moves the rest.
        connect(m_line, &FormSentLine::changed, this, [this] { relayout(); });
        tellSentValues();
        m_restored = new AddSaleRestoredNote(this);
        connect(m_restored, &AddSaleRestoredNote::dismissed, this, [this] { relayout(); });
        tellRestored();
    } else {
        setAttribute(Qt::WA_NoSystemBackground);
        m_overlay = new AddSaleLineOverlay(m_form, [this] { close(); }, [this] { onSave(); }, this);
        m_scroll = m_overlay->scrollArea();
        QPointer<DetailRecordPage> self(this);
        const std::optional<int> index = m_editIndex;
        // Filling waits for a paint. A new line starts from the goods selected in the draft; an
        // existing one is loaded in two steps, with the engine marked as loading from the first to
        // the last.
        PageCalls::afterPaint(this, [self, index] {
            if (!index) {
                self->m_engine->applyGoodsToForm(self->m_state.read(AddSaleProvider::goodsItem), true);
                return;
            }
            self->m_engine->setLoading(true);
            self->m_engine->loadForEdit(*index);
            PageCalls::afterPaint(self, [self, index] {
                const auto lines = self->m_state.read(AddSaleProvider::addSaleState).saleData;
                // The draft is read again after the second wait, so the index is checked against
                // the lines as they are now. With two lines, index 2 fills nothing, yet the
                // loading mark is still taken off.
                if (*index >= 0 && *index < lines.size())
                    self->m_engine->applySaleItemToControllers(lines[*index]);
                self->m_engine->setLoading(false);
            });
        });
    }
    // Both branches have set m_scroll by now, and relayout() needs the widgets they made.
    m_form->setScrollArea(m_scroll);
    relayout();
}

// The explicit deletes fix an order that Qt's own cleanup of children would not give; that cleanup
// runs only after this class's members are gone. A deleted child leaves its parent, so nothing is
// deleted twice.
DetailRecordPage::~DetailRecordPage() {
    // Rows go before the inputs they show; the engine releases the inputs of a transient kind.
    delete m_scroll;
    delete m_engine;
}

// m_save exists only inline and m_overlay only over a list, so one of the two is there once the
// constructor is through.
QAbstractButton *DetailRecordPage::saveButton() const {
    return m_save ? static_cast<QAbstractButton *>(m_save->button()) : m_overlay->confirmButton();
}

QAbstractButton *DetailRecordPage::cancelButton() const { return m_overlay ? m_overlay->cancelButton() : nullptr; }

// The flag is kept beside the button's state because onSave() can also be reached through the save
// signal, which a disabled button does not stop.
void DetailRecordPage::setSaving(bool saving) {
    m_saving = saving;
    if (QAbstractButton *b = saveButton())
        b->setEnabled(!saving);
}

void DetailRecordPage::close() {
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

// The checks run before the test for a running save: a second request meanwhile can still show a
// failed check, but it sends nothing.
void DetailRecordPage::onSave() {
    const DetailFormEngine::Checked checked = m_engine->checkAndBuild();
    // The line is read only past this point, where the checks reported no failure.
    if (checked.failure) {
        Toast::show(checked.failure->toast);
        return;
    }
    auto &draft = m_state.notifier(AddSaleProvider::addSaleState);
    // The overlay needs no saving flag: the draft is changed in place and the page closes at once.
    // With an index the line there is replaced, without one a line is added.
    if (m_isOverlay) {
        if (m_editIndex)
            draft.updateSaleDataAt(*m_editIndex, *checked.line);
        else
            draft.addSaleData(*checked.line);
        close();
        return;
    }
    if (m_saving)
        return;
    setSaving(true);
    // Taken before the save, which empties the counterparty that the success overlay still has to
    // name.
    const SaleSaveSuccessInfo info =
        SaleSaveSuccessInfo::fromItem(m_state.read(AddSaleProvider::buyerItem).name, *checked.line);
    // saveSale() is given no line and works on what the draft holds, so the line has to be in the
    // draft before the coroutine starts.
    draft.addSaleItem(*checked.line);
    sendInline(m_state, this, window(), info, DetailFormEngine::keepsGoods(m_state));
}

void DetailRecordPage::resizeEvent(QResizeEvent *) { relayout(); }

// Pairs rows with the texts a save would record. Rows and texts are functions and not values,
// because the form may rebuild its rows and the inputs change; each call reads the present state.
void DetailRecordPage::tellSentValues() {
    const auto row = [this](CT index) { return [this, index]() -> QWidget * { return m_form->row(int(index)); }; };
    const auto labels = [this] { return SaleRoleLabels(m_state.read(UserProviders::userInfo)); };
    // An amount of 120 gives the label followed by ¥120; an empty amount gives an empty text and
    // not a lone label.
    const auto yuan = [](const QString &label, const QString &amount) -> QString {
        return amount.isEmpty() ? QString() : label + QStringLiteral(" ¥") + amount;
    };
    // The helpers above are locals, so the stored functions copy them; held by reference they
    // would be gone when this method returns.
    m_line->setValues({
        {row(CT::shouldAmount), [=, this] { return yuan(labels().shouldAmountLabel(), m_engine->text(CT::shouldAmount)); }},
        {row(CT::realAmount), [=, this] { return yuan(labels().realAmountLabel(), m_engine->text(CT::realAmount)); }},
        {row(CT::realAmount),
         [=, this] {
             // The debt is worked out from two inputs and left empty while there is no amount due.
             // It goes with the row of the received amount.
             const QString should = m_engine->text(CT::shouldAmount);
             return should.isEmpty() ? QString()
                                     : yuan(QStringLiteral("欠款"),
                                            AddSaleNotifier::calcDebt(should, m_engine->text(CT::realAmount)));
         }},
        {row(CT::note), [this] { return m_engine->text(CT::note).isEmpty() ? QString() : QStringLiteral("含备注"); }},
        {row(CT::buyerName), [this] { return m_engine->text(CT::buyerName); }},
    });
    // Four inputs cover the five entries, since the debt changes only with the two amounts.
    for (CT index : {CT::buyerName, CT::shouldAmount, CT::realAmount, CT::note})
        connect(m_engine->field(index), &SaleTextField::changed, m_line, &FormSentLine::refresh);
}

void DetailRecordPage::tellRestored() {
    // A save empties the counterparty, the typed inputs, the received amount and the note (the
    // goods and its price may stay by the book): any of them here was left by a sale not saved.
    QStringList named;
    if (const QString buyer = m_state.read(AddSaleProvider::buyerItem).name; !buyer.isEmpty())
        named << buyer;
    // Eight inputs are folded into one name: a count and two weights left over still add a single
    // entry.
    bool details = false;
    for (CT index : {CT::goodsCount, CT::grossWeight, CT::tareWeight, CT::goodsWeight, CT::addAmount1, CT::addAmount2,
                     CT::subAmount1, CT::subAmount2})
        details = details || !m_engine->text(index).isEmpty();
    if (details)
        named << QStringLiteral("货品明细");
    if (const QString real = m_engine->text(CT::realAmount); !real.isEmpty())
        named << SaleRoleLabels(m_state.read(UserProviders::userInfo)).realAmountLabel() + QStringLiteral(" ") + real;
    if (const QString note = m_engine->text(CT::note); !note.isEmpty())
        named << AddSaleRestoredNote::noteNamed(note);
    // An empty list is handed over too; only the watch for changes below is left out then.
    m_restored->setRestored(named);
    if (named.isEmpty())
        return;
    // Once the form has settled, a value the user changes ends it.
    QPointer<DetailRecordPage> self(this);
    PageCalls::afterPaint(this, [self] {
        if (!self)
            return;
        QList<SaleTextField *> fields;
        // Of the indexes 0 to 15 the amount due and the sale date are skipped, so a change to
        // either does not end the note.
        for (int i = 0; i < 16; ++i)
            if (i != int(CT::shouldAmount) && i != int(CT::saleDate))
                fields << self->m_engine->field(i);
        self->m_restored->endOnChange(fields);
    });
}

// Places the inline parts by hand, the button and the line from the bottom and the note from the
// top; the scroll area gets what is left between them.
void DetailRecordPage::relayout() {
    if (m_overlay) {
        m_overlay->setGeometry(rect());
        return;
    }
    // The window's width decides and not the panel's, which can be narrow in a wide window. While
    // the window has no size, the panel's own width serves.
    const double winW = KitMetrics::windowSize(this).isEmpty() ? width() : KitMetrics::windowSize(this).width();
    const bool wide = winW >= AddSaleAdaptiveLayout::kWide;
    const int padX = wide ? 4 : 2, padY = wide ? 8 : 6;
    // The switches at the end of the rows keep the card's inset from its edge, as the save
    // button below them does (the labels on the left side are right-aligned and need none).
    m_column->setPadding(QMargins(0, 4, padX + 6, int(AddSaleAdaptiveLayout::scrollContentBottomPadding(width()))));
    const int btnH = m_save->sizeHint().height();
    m_save->setGeometry(padX, height() - padY - btnH, width() - 2 * padX, btnH);
    // The line beside 保存 right above it, the note of a restored sale over the rows.
    int foot = btnH + 2 * padY;
    if (!m_line->isHidden()) {
        const int lineH = m_line->sizeHint().height();
        m_line->setGeometry(padX, height() - foot - lineH, width() - 2 * padX, lineH);
        foot += lineH + 2;
    }
    int top = 0;
    if (!m_restored->isHidden()) {
        const int noteH = m_restored->heightForWidth(width() - 2 * padX);
        m_restored->setGeometry(padX, 4, width() - 2 * padX, noteH);
        top = noteH + 8;
    }
    // With those numbers and a note 30 high, top is 38 and the rows get 600 - 82 - 38 = 480. A
    // very low panel would give a negative height, hence the 0.
    m_scroll->setGeometry(0, top, width(), std::max(0, height() - foot - top));
}

void DetailRecordPage::showOverlay(QWidget *context, std::optional<int> editIndex) {
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    // The page is made only once a navigator was found to take it.
    nav->push(new DetailRecordPage(true, editIndex),
              {QStringLiteral("/detail_record_overlay"), {}, RouteTransition::Fade, false});
}

void DetailRecordPage::registerEntrySlots() {
    // A function is registered and not a page, so a form is built when one is asked for, a new one
    // each time.
    AddSaleEntrySlots::setPanelFactory(0, [] { return new DetailRecordPage(false); });
    AddSaleEntrySlots::setDetailOverlayOpener(
        [](QWidget *context, std::optional<int> editIndex) { showOverlay(context, editIndex); });
}

// ---- ModifyDetailRecordPage ----

ModifyDetailRecordPage::ModifyDetailRecordPage(const SaleItem &stored, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::required()), m_stored(stored) {
    PageCalls::tieToAccount(this);
    StateContainer &c = m_state;
    // Has to come before the first change to the draft below, or the record tab would get this
    // page's values back as its own.
    m_borrowed.emplace(c.notifier(AddSaleProvider::addSaleState));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(new MyAppBar(QStringLiteral("修改明细记账"), {}, {}, std::nullopt, this));
    // Kind 4 is also used for the shortcuts, the save signal, the sale type and the change that is
    // sent; they have to agree.
    m_engine = new DetailFormEngine(c, 4, DetailFormEngine::modifyRules(stored), this);
    m_form = new DetailRecordForm(m_engine, {.allowTwoColumns = false, .capInputs = false}, nullptr);
    m_column = new AddSaleFormColumn(m_form);
    m_scroll = AddSaleFormColumn::scrollOf(m_column, this);
    m_form->setScrollArea(m_scroll);
    lay->addWidget(m_scroll, 1);
    auto *bar = new QWidget(this);
    auto *barLay = new QHBoxLayout(bar);
    barLay->setContentsMargins(12, 8, 12, 12);
    m_save = new EntityPrimaryButton(QStringLiteral("保存修改"), [this] { onSave(); }, bar);
    m_form->setFocusTail({m_save->button()});
    barLay->addWidget(m_save);
    lay->addWidget(bar);
    AddSaleFormShortcuts::install(this, 4);
    m_subscriptions << c.subscribe(SaleInputProviders::savableProvider(4), this, [this] { onSave(); });
    // The draft is borrowed from the first frame on: sale type 4, then the stored sale.
    c.notifier(AddSaleProvider::addSaleState).setSaleTypeWithoutLog(4);
    m_engine->loadStored();
}

// The rows and the engine go before the draft is given back, so this page's engine is no longer
// there to react to the restored values.
ModifyDetailRecordPage::~ModifyDetailRecordPage() {
    delete m_scroll;
    delete m_engine;
    // The record tab gets its own buyer, goods, options and mode back, however the page closed.
    m_borrowed->giveBack();
}

QAbstractButton *ModifyDetailRecordPage::saveButton() const { return m_save->button(); }

void ModifyDetailRecordPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const int w = e->size().width();
    m_column->setPadding(AddSaleAdaptiveLayout::pagePadding(w), 960);
    const double winW = KitMetrics::windowSize(this).isEmpty() ? w : KitMetrics::windowSize(this).width();
    // QWIDGETSIZE_MAX is Qt's value for no maximum: in a narrow window the button may fill its
    // bar.
    m_save->setMaximumWidth(winW >= AddSaleAdaptiveLayout::kWide ? 920 : QWIDGETSIZE_MAX);
}

void ModifyDetailRecordPage::onSave() {
    const DetailFormEngine::Checked checked = m_engine->checkAndBuild();
    if (checked.failure) {
        Toast::show(checked.failure->toast);
        return;
    }
    // The save signal can arrive while the button is off, so the flag is tested as well.
    if (m_saving)
        return;
    m_saving = true;
    m_save->button()->setEnabled(false);
    // The content is a list of lines; a changed sale is sent as a list of one.
    const JsonValue params{{QStringLiteral("id"), m_stored.id},
                           {QStringLiteral("content"), AddSaleItem::contentText({*checked.line})}};
    QPointer<ModifyDetailRecordPage> self(this);
    // Copied because the stored sale goes with the page. The form may have set another
    // counterparty, so the former one has to be named to the refresh.
    const qint64 storedBuyer = m_stored.buyer_id;
    // Ends the saving state and tells whether the page is still there; both replies go through it.
    const auto done = [self] {
        if (!self)
            return false;
        self->m_saving = false;
        self->m_save->button()->setEnabled(true);
        return true;
    };
    m_state.notifier(AddSaleProvider::addSaleState)
        .modifySaleData(
            params,
            [done, self, storedBuyer](const JsonValue &) {
                // Comes before the page is looked at: the sale has changed whether or not the page
                // is still open.
                if (StateContainer *c = StateContainer::instance())
                    DataRefreshUtils::refreshAfterModify(*c, storedBuyer);
                if (done())
                    ModifyRecordExit::closePageAndSource(self);
            },
            [done](int code, const QString &msg) {
                // done() has to stand first, as it turns the button on again also for a cancelled
                // save, which shows no toast.
                if (done() && !AddSaleNotifier::isCancelledSave(MoException(code, msg)))
                    Toast::showFailure(msg, QStringLiteral("修改失败"));
            },
            4);
}
