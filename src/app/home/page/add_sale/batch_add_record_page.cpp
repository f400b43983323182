/*
 * Hosts the form for one line of a batch sale in an overlay and writes the result into the shared
 * sale draft. The engine holds and checks the input, the form shows it, and the overlay supplies
 * the confirm and cancel buttons. After the first paint the page loads the line to edit or clears
 * the form. Saving then checks the input, replaces or appends the line, clears the engine and pops
 * the page.
 */
#include "home/page/add_sale/batch_add_record_page.h"

#include <QAbstractButton>

#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "data/goods_provider.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_line_overlay.h"
#include "home/page/add_sale/detail_record_form.h"
#include "provider/page_calls.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "util/toast.h"

namespace {

// The engine, the shortcuts and the savable provider must all get this same kind, or a save
// request would not reach the inputs shown here.
constexpr int kKind = 3;

}  // namespace

BatchAddRecordPage::BatchAddRecordPage(std::optional<int> editIndex, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::required()), m_editIndex(editIndex) {
    PageCalls::tieToAccount(this);
    setAttribute(Qt::WA_NoSystemBackground);
    m_engine = new DetailFormEngine(m_state, kKind, DetailFormEngine::batchLineRules(), this);
    m_form = new DetailRecordForm(m_engine, {.allowTwoColumns = false}, nullptr);
    m_overlay = new AddSaleLineOverlay(m_form, [this] { close(); }, [this] { onSave(); }, this);
    m_form->setScrollArea(m_overlay->scrollArea());
    AddSaleFormShortcuts::install(this, kKind);
    m_subscriptions << m_state.subscribe(SaleInputProviders::savableProvider(kKind), this, [this] { onSave(); });

    QPointer<BatchAddRecordPage> self(this);
    PageCalls::afterPaint(this, [self] {
        StateContainer &c = self->m_state;
        const GoodsState goods = c.read(GoodsProvider::goodsState);
        // Fetches only when nothing is held, loaded or under way, so opening the page does not
        // start a second request.
        if (goods.data.isEmpty() && !goods.isLoaded && !goods.isLoading)
            c.notifier(GoodsProvider::goodsState).fetchGoodsList();
        // A line outside the list opens an empty form that appends.
        if (!self->m_editIndex || !self->m_engine->loadForEdit(*self->m_editIndex))
            self->m_engine->clearAll();
    });
}

// Left to QWidget, children are deleted in list order, and the engine, added first, would go
// before the form that uses it.
BatchAddRecordPage::~BatchAddRecordPage() {
    // Rows go before the inputs they show; the engine releases the inputs of kind 3.
    delete m_overlay;
    delete m_engine;
}

QAbstractButton *BatchAddRecordPage::saveButton() const { return m_overlay->confirmButton(); }

QAbstractButton *BatchAddRecordPage::cancelButton() const { return m_overlay->cancelButton(); }

void BatchAddRecordPage::resizeEvent(QResizeEvent *) { m_overlay->setGeometry(rect()); }

void BatchAddRecordPage::close() {
    // Set before the pop, so a save arriving after either button closed the page is ignored.
    m_closing = true;
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

// Reached from the confirm button and from the savable provider. A failed check shows its toast
// and leaves the input and m_closing untouched, so the user can correct it and save again.
void BatchAddRecordPage::onSave() {
    if (m_closing)
        return;  // saved already: a second press adds nothing
    const DetailFormEngine::Checked checked = m_engine->checkAndBuild();
    if (checked.failure) {
        Toast::show(checked.failure->toast);
        return;
    }
    auto &draft = m_state.notifier(AddSaleProvider::addSaleState);
    // Asks the engine rather than m_editIndex, since a requested line may have failed to load and
    // must then be appended.
    if (const std::optional<int> index = m_engine->editIndex())
        draft.updateSaleDataAt(*index, *checked.line);
    else
        draft.addSaleData(*checked.line);
    m_engine->clearAll();
    close();
}

void BatchAddRecordPage::show(QWidget *context, std::optional<int> editIndex) {
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    nav->push(new BatchAddRecordPage(editIndex),
              {QStringLiteral("/batch_add_record_page"), {}, RouteTransition::Fade, false});
}

// Has to run before the entry slots are asked to open this form; callers there need not know this
// class.
void BatchAddRecordPage::registerEntrySlots() {
    AddSaleEntrySlots::setBatchLineFormOpener(
        [](QWidget *context, std::optional<int> editIndex) { show(context, editIndex); });
}
