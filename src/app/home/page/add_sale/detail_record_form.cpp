/*
 * Builds the input rows of a sale line, lays them out in one or two columns and keeps their Tab
 * order. The engine supplies the text controllers and the focused index, while switches in the
 * state container decide which rows exist and which are computed. A change in that state queues a
 * rebuild, which throws the rows away and makes new ones keyed by ControllerType index; place()
 * then positions or merely measures them. Resizing places the same rows again unless the width no
 * longer suits the metrics they were built with. Row pointers therefore go stale at each rebuild
 * and are looked up by index when needed.
 */
#include "home/page/add_sale/detail_record_form.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <QCoro/QCoroTask>

#include "common/book_providers.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/detail_form_engine.h"
#include "data/sale_weight_unit.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "provider/config_providers.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "widgets/my_scroll_view.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/elastic_dialog.h"
#include "widgets/focus_keeper.h"
#include "widgets/kit_metrics.h"
#include "routers/navigator.h"

using CT = ControllerType;

namespace {

// Compared in rebuild(), place() and resizeEvent(), which have to agree on the column count. At
// exactly 560 each column gets (560 - 20) / 2 = 270.
constexpr int kTwoColumnsFrom = 560;
constexpr int kColumnGap = 20;
constexpr double kInputCap = 176;

// The result only feeds the width of the label column, so entries may be empty for adjustments the
// book doesn't name. Without a book the list itself is empty.
QStringList shownAdjustLabels(const std::optional<BookInfo> &book) {
    QStringList labels;
    if (!book)
        return labels;
    labels << formatAdjustFieldLabel(book->add_name_1, false) << formatAdjustFieldLabel(book->add_name_2, false)
           << formatAdjustFieldLabel(book->sub_name_1, true) << formatAdjustFieldLabel(book->sub_name_2, true);
    return labels;
}

// Everything is taken by value because the coroutine outlives its caller: the label is copied into
// the coroutine frame, and the guarded pointers turn null if the form or engine goes away while a
// dialog is open.
QCoro::Task<> runDatePick(QPointer<DetailRecordForm> form, QPointer<DetailFormEngine> engine, QString label) {
    std::optional<QDateTime> initial;
    // A date already set wins. Without one, an engine with stored rules starts the picker at the
    // current time, and any other passes no initial value.
    if (engine->saleDate() > 0)
        initial = QDateTime::fromSecsSinceEpoch(engine->saleDate());
    else if (engine->rules().stored)
        initial = QDateTime::currentDateTime();
    auto picking = MoDateUtils::openDateTimePicker(form, initial, label);
    const std::optional<QDateTime> picked = co_await std::move(picking);
    // Either object may have been destroyed while the picker was open, and an empty result means
    // nothing was picked; the engine's date stays as it was.
    if (!form || !engine || !picked)
        co_return;
    const qint64 seconds = picked->toSecsSinceEpoch();
    // The date is applied before the confirmation is shown, and nothing here depends on what that
    // dialog returns.
    engine->setSaleDate(seconds);
    auto confirming = KitDialogs::confirmSaleDateIfNotToday(form, label, seconds);
    co_await std::move(confirming);
}

}  // namespace

DetailRecordForm::DetailRecordForm(DetailFormEngine *engine, Options options, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::required()), m_engine(engine), m_options(options) {
    PageCalls::tieToAccount(this);
    StateContainer &c = m_state;
    // One handler serves all the state that shapes the rows. Several changes before the queued
    // call runs end in a single rebuild.
    const auto again = [this] { scheduleRebuild(); };
    m_subs << c.subscribe(AddSaleProvider::isPriceByCount, this, again)
           << c.subscribe(AddSaleProvider::isCalcPriceConverse, this, again)
           << c.subscribe(AddSaleProvider::isMljq, this, again)
           << c.subscribe(AddSaleProvider::isGrossTareMode, this, again)
           << c.subscribe(AddSaleProvider::isWeightByKg, this, again)
           << c.subscribe(BookProviders::bookInfo, this, again)
           << c.subscribe(UserProviders::userInfo, this, again)
           << c.subscribe(ConfigProviders::fontScale, this, again);
    if (engine->rules().unitState)
        m_subs << c.subscribe(*engine->rules().unitState, this, again);
    // A focus change only scrolls, it doesn't rebuild. A negative index stands for no focused row
    // and leaves the scroll position alone.
    m_subs << c.subscribe(SaleInputProviders::focusIndexProvider(engine->kind()), this, [this](int index) {
        if (index < 0)
            return;
        // The scroller gets a lookup rather than a row pointer, since a rebuild may replace the
        // row while it is being followed. The lookup yields null when the form is gone or the
        // index has no row at present.
        if (m_scroller)
            m_scroller->follow([self = QPointer<DetailRecordForm>(this), index]() -> QWidget * {
                return self ? self->m_rows.value(index) : nullptr;
            });
    });
    rebuild();
}

void DetailRecordForm::scheduleRebuild() {
    // Chips change options from inside their own click: rows are rebuilt after it returns.
    if (m_rebuildQueued)
        return;
    // Stays set until rebuild() begins, so further requests in between are dropped without losing
    // anything: the rebuild reads the state current at that time.
    m_rebuildQueued = true;
    PageCalls::queued(this, [this] { rebuild(); });
}

void DetailRecordForm::rebuild() {
    // Cleared before the state is read, so a change arriving from here on can queue another
    // rebuild.
    m_rebuildQueued = false;
    StateContainer &c = m_state;
    // The focused input or switch is built again and its successor takes the keyboard back, caret
    // and selection included; meanwhile it waits on the form, as hiding it would hand it down the
    // Tab chain to each next row (and make that row the engine's focused one).
    const FocusKeeper keeper(this);
    // Deletion waits for the event loop because a row may still have a handler on the call stack.
    // Hiding comes first so that old rows don't show among the new ones until then.
    for (AddSaleFormField *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    // Needed because not every index is filled again: a row dropped by a switch would otherwise
    // leave a dangling pointer in the map.
    m_rows.clear();

    const int kind = m_engine->kind();
    const auto book = c.read(BookProviders::bookInfo);
    const SaleRoleLabels role(c.read(UserProviders::userInfo));
    const bool byCount = c.read(AddSaleProvider::isPriceByCount);
    const bool converse = c.read(AddSaleProvider::isCalcPriceConverse);
    const bool mljq = c.read(AddSaleProvider::isMljq);
    const bool grossTare = c.read(AddSaleProvider::isGrossTareMode);
    const bool byKg = c.read(AddSaleProvider::isWeightByKg);
    const QString goodsUnit = m_engine->rules().unitState ? c.read(*m_engine->rules().unitState) : QStringLiteral("件");
    const QString weightUnit = saleWeightUnit(c);
    // Chips reach the draft when tapped: the notifier of that moment.
    const auto draft = [state = &m_state] { return &state->notifier(AddSaleProvider::addSaleState); };

    const double winW = KitMetrics::windowSize(this).isEmpty() ? 1280 : KitMetrics::windowSize(this).width();
    const bool wide = winW >= AddSaleAdaptiveLayout::kWide;
    const int w = width() > 0 ? width() : 375;
    // These three values record what the rows are built for, and resizeEvent() compares against
    // them. With two columns allowed, a width of 800 gives columns of (800 - 20) / 2 = 390.
    m_twoColumns = m_options.allowTwoColumns && w >= kTwoColumnsFrom;
    m_columnWidth = m_twoColumns ? (w - kColumnGap) / 2 : w;
    m_builtWidth = w;
    // Labels that depend on the book or the user's role are measured too, so that one label column
    // width suits every row.
    QStringList extra = shownAdjustLabels(book);
    extra << role.shouldAmountLabel() << role.realAmountLabel() << role.counterpartyLabel() << role.saleDateLabel();
    const AddSaleFormLayoutMetrics metrics = AddSaleFormLayoutMetrics::fromMaxWidth(
        extra, wide, AddSaleAdaptiveLayout::pageTextScale(winW), m_columnWidth);
    std::optional<double> cap;
    // Inputs are capped only if the column has at least 176 left after the label, unit and switch
    // slots. If those take 200 of a 390 column, 190 remain and the cap applies; if they take 220,
    // 170 remain and the input is left uncapped.
    if (m_options.capInputs && m_twoColumns &&
        m_columnWidth - (metrics.labelColumnWidth + metrics.labelGap + 6 + metrics.unitReserveWidth + 8 +
                         metrics.optionSlotWidth) >=
            kInputCap)
        cap = kInputCap;

    const auto option = [&](const QString &label, bool value, std::function<void(bool)> set) -> QWidget * {
        return new AddSaleInlineOption(label, value, std::move(set), metrics.optionFontSize, metrics.wide);
    };
    const auto focusTo = [this](int index) { return [this, index] { m_engine->focus(index); }; };
    // Every row goes through here: it is bound to the engine's controller for its index and
    // registered in m_rows, where place(), the Tab chain and the scroller find it. The parameters
    // come by value, so callers can go on changing theirs for the next row.
    const auto add = [&](int index, AddSaleFormField::Params p) {
        p.metrics = metrics;
        p.controller = m_engine->field(index);
        if (p.maxLines == 1 && !p.showPickerArrow)
            p.inputMaxWidth = cap;
        auto *row = new AddSaleFormField(std::move(p), this);
        row->setObjectName(QStringLiteral("detailRow%1").arg(index));
        // The amount due is left out because it is computed and never typed, so focus on it is not
        // reported to the engine.
        if (index != int(CT::shouldAmount))
            new DetailRecordFocusScope(kind, index, [row](bool on) { row->setFocusRow(on); }, row, row);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        row->show();
        m_rows.insert(index, row);
    };
    const auto typed = [&](const QString &label, std::optional<QString> unit, QList<QWidget *> options,
                           std::function<void()> tap) {
        AddSaleFormField::Params p;
        p.label = label;
        p.suffixUnit = std::move(unit);
        p.options = std::move(options);
        p.onTap = std::move(tap);
        p.fontSize = metrics.fieldFontSize;
        return p;
    };
    // Turns an input row into a result row by taking away its tap action and border. The label,
    // unit and switches stay, so the switch that made the row computed can still be turned off
    // there.
    const auto computed = [&](AddSaleFormField::Params p) {
        p.onTap = nullptr;
        p.showInputBorder = false;
        return p;
    };

    {  // goods, counterparty, date: pickers
        // One parameter set is reused for all the pickers, so whatever isn't overwritten carries
        // over: the counterparty row keeps the hint and font size set for the goods row, while the
        // date row replaces both.
        AddSaleFormField::Params p;
        p.label = QStringLiteral("货品名称");
        p.hintText = QStringLiteral("点击选择");
        p.showPickerArrow = true;
        p.onTap = [this] { pickGoods(); };
        p.shortcut = QKeySequence(Qt::Key_F2);
        p.fontSize = metrics.fieldFontSize;
        add(int(CT::goodsName), p);
        if (m_engine->rules().ownBuyerAndDate) {  // a batch line takes the batch's
            p.label = role.counterpartyLabel();
            p.onTap = [this] { pickBuyer(); };
            p.shortcut = QKeySequence(Qt::Key_F3);
            add(int(CT::buyerName), p);
            p.label = role.saleDateLabel();
            p.hintText.clear();
            p.onTap = [this] { pickDate(); };
            p.shortcut = QKeySequence(Qt::Key_F4);
            p.fontSize = metrics.compact ? 12 : 13;
            p.fontWeight = 400;
            add(int(CT::saleDate), p);
        }
    }
    add(int(CT::goodsCount), typed(QStringLiteral("货品数量"), goodsUnit,
                                   {option(QStringLiteral("按件计价"), byCount,
                                           [draft](bool v) { draft()->setPriceByCount(v); })},
                                   focusTo(int(CT::goodsCount))));
    // Pricing by count removes all the weight rows. place() recognises that mode by the missing
    // goodsWeight row, so the row must exist whenever pricing is by weight.
    if (!byCount) {
        if (grossTare) {
            add(int(CT::grossWeight), typed(QStringLiteral("毛重"), weightUnit, {}, focusTo(int(CT::grossWeight))));
            auto tare = typed(QStringLiteral("皮重"), weightUnit, {}, focusTo(int(CT::tareWeight)));
            tare.helperText = QStringLiteral("皮重允许输入负数，货品重量会自动计算。");
            add(int(CT::tareWeight), tare);
        }
        auto weight = typed(QStringLiteral("货品重量"), weightUnit,
                            {option(QStringLiteral("毛重皮重"), grossTare,
                                    [draft](bool v) { draft()->setGrossTareMode(v); })},
                            focusTo(int(CT::goodsWeight)));
        // With gross and tare shown, the net weight becomes a result, but its row stays because it
        // carries the switch that leaves this mode.
        add(int(CT::goodsWeight), grossTare ? computed(weight) : weight);
    }
    {
        QList<QWidget *> kg;
        if (!byCount)
            kg << option(QStringLiteral("公斤"), byKg, [draft](bool v) { draft()->setWeightByKg(v); });
        auto price = typed(QStringLiteral("单价"), salePriceUnit(goodsUnit, byCount, weightUnit), kg,
                           focusTo(int(CT::goodsPrice)));
        // Price and total are counterparts: exactly one is typed and the other computed. With the
        // converse switch on, the total is typed and the price follows from it; with it off, the
        // roles swap.
        add(int(CT::goodsPrice), converse ? computed(price) : price);
        auto total = typed(QStringLiteral("货品总价"), QStringLiteral("元"),
                           {option(QStringLiteral("反算单价"), converse,
                                   [draft](bool v) { draft()->setCalcPriceConverse(v); })},
                           focusTo(int(CT::goodsTotal)));
        add(int(CT::goodsTotal), converse ? total : computed(total));
    }
    if (book) {
        const QList<std::pair<int, QString>> adjusts{
            {int(CT::addAmount1), formatAdjustFieldLabel(book->add_name_1, false)},
            {int(CT::addAmount2), formatAdjustFieldLabel(book->add_name_2, false)},
            {int(CT::subAmount1), formatAdjustFieldLabel(book->sub_name_1, true)},
            {int(CT::subAmount2), formatAdjustFieldLabel(book->sub_name_2, true)}};
        // An adjustment the book has no name for gets no row. place() closes the gap, so a book
        // naming only one of the four shows a single row here.
        for (const auto &[index, label] : adjusts)
            if (!label.isEmpty())
                add(index, typed(label, QStringLiteral("元"), {}, focusTo(index)));
    }
    {
        auto should = computed(typed(role.shouldAmountLabel(), QStringLiteral("元"), {}, {}));
        should.textColor = QColor(0xF4, 0x43, 0x36);
        should.fontSize = 18;
        add(int(CT::shouldAmount), should);
        auto real = typed(role.realAmountLabel(), QStringLiteral("元"),
                          {option(QStringLiteral("抹零结清"), mljq, [draft](bool v) { draft()->setMljq(v); })},
                          focusTo(int(CT::realAmount)));
        real.textColor = QColor(0x43, 0xA0, 0x47);
        real.fontSize = 18;
        add(int(CT::realAmount), real);
    }
    {
        // Starts from fresh parameters instead of typed(), as the note has no unit. Its three
        // lines also exempt it from the input width cap in add().
        AddSaleFormField::Params note;
        note.label = QStringLiteral("备注");
        note.readOnly = false;
        note.maxLines = 3;
        note.minHeight = metrics.compact ? 56 : 64;
        note.onTap = focusTo(int(CT::note));
        note.fontSize = metrics.fieldFontSize;
        add(int(CT::note), note);
    }
    // Tab follows reading order: each picker row itself, the typed inputs, each row's switches
    // after its input. One column shows the counterparty and date below the amounts; two columns
    // show them at the top, where Tab reaches the three pickers before the amounts.
    QWidget *prev = nullptr;
    // setTabOrder() links just two widgets, so the chain is made pair by pair, and the first
    // widget is only remembered.
    const auto chain = [&prev](QWidget *next) {
        if (prev)
            QWidget::setTabOrder(prev, next);
        prev = next;
    };
    // The numbers are the keys of m_rows. Both lists hold the same indexes, those place()
    // positions except 11, the amount due. A new row has to be added to both lists and to both
    // branches of place(), or it is left unplaced or out of the Tab order.
    const QList<int> order = m_twoColumns ? QList<int>{0, 1, 12, 2, 14, 15, 3, 4, 5, 7, 8, 9, 10, 6, 13}
                                          : QList<int>{0, 2, 14, 15, 3, 4, 5, 7, 8, 9, 10, 6, 1, 12, 13};
    for (int index : order) {
        AddSaleFormField *row = m_rows.value(index);
        if (!row)
            continue;
        // A picker takes focus as a whole row, an editable row through its line or text editor. A
        // computed row adds no input of its own, yet its switches are still chained below.
        if (row->isPickerRow())
            chain(row);
        else if (!row->isEffectivelyReadOnly())
            chain(row->lineEdit() ? static_cast<QWidget *>(row->lineEdit()) : row->textEdit());
        for (QWidget *w : row->params().options)
            chain(w);
    }
    // Remembered so that setFocusTail() can attach later widgets without rebuilding the rows.
    m_lastInput = prev;
    // The rows are new widgets at the end of the chain: the tail goes after them again.
    chainTail();
    place(width(), true);
    updateGeometry();
}

// Replaces the earlier tail. The widgets belong to others and are held by guarded pointers, so one
// that is destroyed is simply skipped the next time the chain is made.
void DetailRecordForm::setFocusTail(QList<QWidget *> tail) {
    m_focusTail.clear();
    for (QWidget *w : tail)
        m_focusTail << w;
    chainTail();
}

void DetailRecordForm::chainTail() {
    QWidget *prev = m_lastInput;
    for (const QPointer<QWidget> &next : std::as_const(m_focusTail)) {
        if (!prev || !next)
            continue;
        QWidget::setTabOrder(prev, next);
        prev = next;
    }
}

// Returns the height needed at the given width, and moves rows only if apply is true. Sharing one
// walk keeps the measured height equal to the one laid out. Columns are worked out from the
// argument, not from m_twoColumns, because a parent layout may ask about widths the form doesn't
// have.
int DetailRecordForm::place(int width, bool apply) {
    // All rows of a build share the same metrics, so the goods row, which is always present, can
    // speak for them.
    const auto *any = m_rows.value(int(CT::goodsName));
    const bool compact = any && any->params().metrics.compact;
    const int fieldGap = compact ? 5 : 7;
    const int sectionGap = compact ? 6 : 8;
    const bool two = m_options.allowTwoColumns && width >= kTwoColumnsFrom;
    const int colW = two ? (width - kColumnGap) / 2 : width;
    int y = 0;
    bool first = true;
    const auto h = [](AddSaleFormField *r) { return r ? r->sizeHint().height() : 0; };
    // Puts one line of up to two rows at y and moves y down by the taller one: heights 40 and 46
    // advance it by 46. If both are null nothing happens, not even the gap, which lets callers
    // pass optional rows unchecked. The first line gets no gap above it.
    const auto putRow = [&](AddSaleFormField *left, AddSaleFormField *right, int gapBefore, bool full = false) {
        if (!left && !right)
            return;
        if (!first)
            y += gapBefore;
        first = false;
        const int rowH = std::max(h(left), h(right));
        if (apply) {
            if (full && left)
                left->setGeometry(0, y, width, h(left));
            else {
                if (left)
                    left->setGeometry(0, y, colW, h(left));
                if (right)
                    right->setGeometry(two ? colW + kColumnGap : 0, y, colW, h(right));
            }
        }
        y += rowH;
    };
    const auto r = [this](int i) { return m_rows.value(i); };
    const QList<int> adjust = [&] {
        QList<int> out;
        for (int i : {7, 8, 9, 10})
            if (r(i))
                out << i;
        return out;
    }();
    // Read from the rows rather than from the state, which may already have changed while the
    // rebuild is still queued.
    const bool byCount = !r(int(CT::goodsWeight));
    if (!two) {
        putRow(r(0), nullptr, 0);
        putRow(r(2), nullptr, fieldGap + sectionGap);
        putRow(r(14), nullptr, fieldGap);
        putRow(r(15), nullptr, fieldGap);
        putRow(r(3), nullptr, fieldGap);
        putRow(r(4), nullptr, fieldGap);
        putRow(r(5), nullptr, fieldGap);
        // Only the first adjustment gets the section gap as well: 5 + 6 = 11 when compact, 7 + 8 =
        // 15 otherwise. The following ones are set apart by the field gap alone.
        for (qsizetype i = 0; i < adjust.size(); ++i)
            putRow(r(adjust[i]), nullptr, i == 0 ? fieldGap + sectionGap : (compact ? 5 : 7));
        putRow(r(11), nullptr, fieldGap + sectionGap);
        putRow(r(6), nullptr, fieldGap);
        putRow(r(1), nullptr, fieldGap + sectionGap);
        putRow(r(12), nullptr, fieldGap);
        putRow(r(13), nullptr, fieldGap);
    } else {
        putRow(r(0), r(1), 0);
        putRow(r(2), r(12), fieldGap);
        putRow(r(14), r(15), fieldGap);
        // Rows that may be missing are collected first and then paired, so no hole appears between
        // them. By weight with two named adjustments, the list holds row 5 and both adjustments:
        // row 5 sits beside the first, and the second stands alone on the left.
        QList<AddSaleFormField *> rest;
        if (!byCount) {
            putRow(r(3), r(4), fieldGap);
            rest << r(5);
        } else {
            putRow(r(4), r(5), fieldGap);
        }
        for (int i : adjust)
            rest << r(i);
        for (qsizetype i = 0; i < rest.size(); i += 2)
            putRow(rest[i], i + 1 < rest.size() ? rest[i + 1] : nullptr, fieldGap);
        putRow(r(11), r(6), fieldGap);
        // Being placed in full, this row spans both columns and the gap between them.
        putRow(r(13), nullptr, sectionGap, true);
    }
    return y;
}

bool DetailRecordForm::event(QEvent *e) {
    // A row grew or shrank (the tare's hint line comes with the focus): place the rows again.
    if (e->type() == QEvent::LayoutRequest) {
        // Rows are positioned by hand, so a changed size hint moves nothing by itself.
        // updateGeometry() then tells the parent that the form's own height may differ.
        place(width(), true);
        updateGeometry();
    }
    return QWidget::event(e);
}

// The cast is harmless to the rows: with apply false, place() only reads size hints and sets no
// geometry.
int DetailRecordForm::heightForWidth(int w) const { return const_cast<DetailRecordForm *>(this)->place(w, false); }

QSize DetailRecordForm::sizeHint() const { return {375, heightForWidth(width() > 0 ? width() : 375)}; }

void DetailRecordForm::resizeEvent(QResizeEvent *e) {
    const bool two = m_options.allowTwoColumns && e->size().width() >= kTwoColumnsFrom;
    const int colW = two ? (e->size().width() - kColumnGap) / 2 : e->size().width();
    // Columns, compactness and the input cap are fixed per build; a width that changes them
    // builds the rows again.
    const bool compactNow = colW < 360;
    const auto *any = m_rows.value(int(CT::goodsName));
    // The width is compared with the one at the last build, not the last resize, so small steps
    // add up: a column built at 400 is only placed again at 424 but rebuilt at 425. Crossing 360
    // changes compactness and rebuilds at once, whatever the distance.
    if (two != m_twoColumns || !any || any->params().metrics.compact != compactNow ||
        std::abs(colW - m_columnWidth) > 24) {
        // rebuild() already places the rows at the new width, hence the return.
        rebuild();
        return;
    }
    place(e->size().width(), true);
}

// Null is allowed and turns off following the focused row. The old scroller is released later, as
// it may be in use when this is called.
void DetailRecordForm::setScrollArea(QScrollArea *scroll) {
    m_scroll = scroll;
    if (m_scroller)
        m_scroller->deleteLater();
    m_scroller = scroll ? new FormScroller(scroll) : nullptr;
}

// Focus goes to the goods row first, so the engine's index is right while the picker is open. An
// id below 1 means no goods are chosen yet, and the picker opens without a preselection.
void DetailRecordForm::pickGoods() {
    m_engine->focus(int(CT::goodsName));
    const qint64 id = m_state.read(AddSaleProvider::goodsItem).id;
    QPointer<DetailRecordForm> self(this);
    showGoodsPicker(this, id >= 1 ? std::optional<qint64>(id) : std::nullopt, [self](const std::optional<GoodsItem> &g) {
        if (!self || !g)
            return;
        self->m_engine->pickGoods(*g);
        // The picker hands the keyboard back to where it was when it opened (which may be no
        // input yet, when it opened before the form placed its focus); the row the pick moved
        // to takes it, once the picker has gone.
        PageCalls::later(self, 0, [self] {
            // The row is looked up only now, by the engine's current index, because the pick may
            // have moved the focus and caused a rebuild.
            AddSaleFormField *r = self->row(self->m_engine->focusIndex());
            QLineEdit *input = r ? r->lineEdit() : nullptr;
            // A picker row's read-only text takes no keys: the row keeps them itself.
            if (input && input->isVisible() && input->focusPolicy() != Qt::NoFocus && !input->hasFocus() &&
                !Navigator::isCovered(input))
                input->setFocus(Qt::OtherFocusReason);
        });
    });
}

// Works like pickGoods() but doesn't move the keyboard focus afterwards. An empty result leaves
// the buyer unchanged.
void DetailRecordForm::pickBuyer() {
    m_engine->focus(int(CT::buyerName));
    const qint64 id = m_state.read(AddSaleProvider::buyerItem).id;
    QPointer<DetailRecordForm> self(this);
    showBuyerPicker(this, id >= 1 ? std::optional<qint64>(id) : std::nullopt, [self](const std::optional<BuyerItem> &b) {
        if (self && b)
            self->m_engine->pickBuyer(*b);
    });
}

void DetailRecordForm::pickDate() {
    m_engine->focus(int(CT::saleDate));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so this returns while the picker is still open.
    runDatePick(this, m_engine, SaleRoleLabels(m_state.read(UserProviders::userInfo)).saleDateLabel());
}
