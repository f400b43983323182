/*
 * Holds the shared core of the quick sale forms: the check before a save, the pickers, and the
 * column that builds and places the five input rows. A pick writes the chosen text into the input
 * of its kind; goods and buyer also go into the sale draft, while a date goes to the caller's
 * callback. The rows talk to the rest through the focus index kept per kind: a tap sets it, and
 * the row's focus scope and the scroll area follow it. The column shows no rows until bind has
 * supplied the input manager and labels; after that, changes of size, font scale or row height all
 * end in one relayout.
 */
#include "home/page/add_sale/quick_sale_form.h"

#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <cmath>

#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "provider/config_providers.h"
#include "util/mo_date_utils.h"
#include "widgets/date_time_picker_sheet.h"
#include "widgets/elastic_dialog.h"
#include "widgets/focus_keeper.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"

// The first failed check wins and the rest are not run, so the user sees one reason at a time;
// nullopt means that no check refused.
std::optional<QuickSaleRefusal> refuseQuickSale(const QuickSaleCheck &check, const SaleRoleLabels &labels) {
    if (!check.book)
        return QuickSaleRefusal{QStringLiteral("保存失败，请重新登录后再试"), QStringLiteral("账本信息为空")};
    if (!check.hasCounterpartyAndGoods)
        return QuickSaleRefusal{labels.selectCounterpartyAndGoodsHint(), labels.missingCounterpartyOrGoodsLog()};
    // A number too large to hold is not "not above 0": the storage limit speaks for it below.
    const Decimal value = BookAmountRules::readNumber(check.amount);
    // Empty text, "0" and "-3" all end here with the caller's own wording. "0.5" passes, and the
    // next check decides whether the book takes decimals.
    if (check.amount.isEmpty() || (value.isValid() && value <= Decimal()))
        return check.invalidAmount;
    if (const auto message = BookAmountRules::decimalAmountMessage({check.amount}, check.book))
        return QuickSaleRefusal{*message, *message};
    // The typed amount goes first and the derived amounts after it, so one call covers every value
    // that would be stored.
    QList<std::optional<QString>> stored{check.amount};
    for (const QString &text : check.alsoStored)
        stored.append(text);
    if (const auto message = BookAmountRules::storageAmountMessage(stored))
        return QuickSaleRefusal{*message, *message};
    return std::nullopt;
}

namespace {

void setInput(StateContainer &c, int kind, int index, const QString &text) {
    c.notifier(SaleInputProviders::saleInputManagerProvider(kind)).field(index)->setText(text);
}

// Does nothing without a container, so rows in a bare window can still be tapped.
void setFocusIndex(StateContainer *c, int kind, int index) {
    if (c)
        c->holder(SaleInputProviders::focusIndexProvider(kind)).setState(index);
}

}  // namespace

void pickQuickSaleGoods(StateContainer *c, QWidget *form, int kind) {
    if (!c)
        return;
    // An id below 1 means that the draft holds no goods yet, so the picker opens without a
    // preselection.
    const qint64 id = c->read(AddSaleProvider::goodsItem).id;
    QPointer<QWidget> self(form);
    showGoodsPicker(form, id >= 1 ? std::optional<qint64>(id) : std::nullopt,
                    [self, kind, c](const std::optional<GoodsItem> &goods) {
                        // The form may be gone by the time the sheet answers, and a dismissed
                        // sheet gives no goods; either way the input and the draft stay as they
                        // were.
                        if (!self || !goods)
                            return;
                        // The input gets the name before the draft changes, so whoever reacts to
                        // the draft finds the two in agreement.
                        setInput(*c, kind, 0, goods->name);
                        c->notifier(AddSaleProvider::addSaleState).setGoodsItem(*goods);
                    });
}

void pickQuickSaleBuyer(StateContainer *c, QWidget *form, int kind) {
    if (!c)
        return;
    const qint64 id = c->read(AddSaleProvider::buyerItem).id;
    QPointer<QWidget> self(form);
    showBuyerPicker(form, id >= 1 ? std::optional<qint64>(id) : std::nullopt,
                    [self, kind, c](const std::optional<BuyerItem> &buyer) {
                        // A closed form or a cancelled pick leaves the input, the draft and the
                        // focus index alone.
                        if (!self || !buyer)
                            return;
                        setInput(*c, kind, 1, buyer->name);
                        c->notifier(AddSaleProvider::addSaleState).setBuyerItem(*buyer);
                        // As after a goods pick, the amount takes the keyboard (its row asks for
                        // it after the frame): Tab and typing go on inside the form.
                        c->holder(SaleInputProviders::focusIndexProvider(kind)).setState(2);
                    });
}

QCoro::Task<> pickQuickSaleDate(StateContainer *c, QWidget *form, int kind, qint64 current,
                                std::function<void(qint64)> onPicked) {
    if (!c)
        co_return;
    const QString label = SaleRoleLabels(c->read(UserProviders::userInfo)).saleDateLabel();
    // A time of 0 or less counts as not set, and the picker then gets no initial value.
    const std::optional<QDateTime> initial =
        current > 0 ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(current)) : std::nullopt;
    QPointer<QWidget> self(form);
    try {
        auto picking = MoDateUtils::openDateTimePicker(form, initial, label);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // The coroutine was suspended while the sheet was open, so the form has to be checked
        // again before anything is written.
        if (!self || !picked)
            co_return;
        setInput(*c, kind, 3, MoDateUtils::formatDate(*picked));
        // The time is handed over before the reminder is awaited, and the reminder's answer is not
        // read: the picked date stands whatever the user does there.
        const qint64 seconds = picked->toSecsSinceEpoch();
        if (onPicked)
            onPicked(seconds);
        auto confirming = KitDialogs::confirmSaleDateIfNotToday(form, label, seconds);
        co_await std::move(confirming);
    } catch (const std::exception &e) {
        // A failure is logged and ends here, so callers that do not await the task lose nothing
        // but the pick.
        qWarning("date pick failed: %s", e.what());
    }
}

QuickSaleColumn::QuickSaleColumn(int kind, QString amountLabel, Handlers handlers, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_kind(kind), m_amountLabel(std::move(amountLabel)),
      m_handlers(std::move(handlers)) {
    setFocusPolicy(Qt::NoFocus);
    // The column's own resize event is not enough: whether the layout is wide depends on the width
    // of the window, which can change while the column's does not.
    new WindowSizeFollower(this, [this] { relayout(); });
    // The rows' fonts follow the user's font option, which may change while the tab keeps the form.
    if (m_state)
        m_subscriptions << m_state->subscribe(ConfigProviders::fontScale, this, [this] { relayout(); });
}

QStringList QuickSaleColumn::extraLabels() const {
    return {m_amountLabel, QStringLiteral("凭证照片"), m_labels.counterpartyLabel(), m_labels.saleDateLabel()};
}

AddSaleFormLayoutMetrics QuickSaleColumn::metricsFor(const QStringList &extraLabels, bool wide, double textScale,
                                                     double width) {
    // The unit sizes are overridden after the general calculation, so they hold for every width
    // and text scale.
    AddSaleFormLayoutMetrics m = AddSaleFormLayoutMetrics::fromMaxWidth(extraLabels, wide, textScale, width, false);
    // One character ("元") after the amount: a narrow unit column instead of the price units'.
    m.unitReserveWidth = 24;
    m.unitInputGap = 1;
    m.unitOptionGap = 0;
    return m;
}

AddSaleFormField::Params QuickSaleColumn::paramsFor(int index) const {
    const int kind = m_kind;
    // The tap handler copies the container, the kind and the action instead of capturing the
    // column. The focus index is set first, so the row is already marked when its picker opens;
    // without an action the tap only moves the focus.
    const auto tapTo = [state = m_state, kind](int focus, std::function<void()> then = {}) {
        return [state, kind, focus, then] {
            setFocusIndex(state, kind, focus);
            if (then)
                then();
        };
    };
    const bool compact = m_metrics.compact;
    AddSaleFormField::Params p;
    p.metrics = m_metrics;
    p.controller = m_manager ? m_manager->field(index) : nullptr;
    p.textColor = QColor::fromRgbF(0, 0, 0, 0.87);
    p.fontSize = m_metrics.fieldFontSize;
    p.fontWeight = 500;
    p.showInputBorder = true;
    switch (index) {
    case 0:
        p.label = QStringLiteral("货品名称");
        p.hintText = QStringLiteral("点击选择");
        p.showPickerArrow = true;
        p.onTap = tapTo(0, m_handlers.pickGoods);
        p.shortcut = QKeySequence(Qt::Key_F2);
        break;
    case 1:
        p.label = m_labels.counterpartyLabel();
        p.hintText = QStringLiteral("点击选择");
        p.showPickerArrow = true;
        p.onTap = tapTo(1, m_handlers.pickBuyer);
        p.shortcut = QKeySequence(Qt::Key_F3);
        break;
    case 2:
        // Read-only with a tap and one line: the row takes typed numbers.
        p.label = m_amountLabel;
        p.onTap = tapTo(2);
        p.textColor = QColor::fromRgba(0xFFF44336);
        p.fontSize = 18;
        p.suffixUnit = QStringLiteral("元");
        break;
    case 3:
        p.label = m_labels.saleDateLabel();
        p.showPickerArrow = true;
        p.onTap = tapTo(3, m_handlers.pickDate);
        // This size and the note's height are fixed when the row is built, which is why relayout
        // rebuilds rows 3 and 4 when compact flips.
        p.fontSize = compact ? 12 : 13;
        p.fontWeight = 400;
        p.shortcut = QKeySequence(Qt::Key_F4);
        break;
    default:
        p.label = QStringLiteral("备注");
        p.readOnly = false;
        p.maxLines = 3;
        p.minHeight = compact ? 56 : 64;
        p.onTap = tapTo(4);
        break;
    }
    return p;
}

void QuickSaleColumn::makeRow(int index) {
    const size_t i = size_t(index);
    AddSaleFormField *old = m_rows[i];
    // The focus goes straight to the new row (caret and selection as they were), never through
    // another input on the way.
    const FocusKeeper keeper(this);
    // The scope was given the old row, so it goes before that row does. On the first bind both are
    // null and the deletes do nothing.
    delete m_scopes[i];
    m_scopes[i] = nullptr;
    auto *row = new AddSaleFormField(paramsFor(index), this);
    row->setObjectName(QStringLiteral("quickRow%1").arg(index));
    m_rows[i] = row;
    row->show();
    QPointer<AddSaleFormField> guard(row);
    m_scopes[i] = new DetailRecordFocusScope(m_kind, index, [guard](bool focused) {
        if (guard)
            guard->setFocusRow(focused);
    }, this, row);
    // The old row is deleted only once its replacement is shown and registered, while the focus
    // keeper is still alive.
    delete old;
    applyTabOrder();
}

void QuickSaleColumn::applyTabOrder() {
    // Reading order, top to bottom, then what follows the column: a row made again is new at the
    // end of the chain.
    QWidget *previous = nullptr;
    // Links each widget to the one before it; the first has no predecessor and only becomes the
    // starting point.
    const auto chain = [&previous](QWidget *next) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    };
    for (AddSaleFormField *row : m_rows) {
        // During the first bind the later rows do not exist yet, so the chain stays partial until
        // the fifth row is made, and that last call completes it.
        if (!row)
            return;
        if (row->lineEdit())
            chain(row->lineEdit());
        else if (row->textEdit())
            chain(row->textEdit());
        else if (row->focusPolicy() & Qt::TabFocus)
            chain(row);
    }
    for (const QPointer<QWidget> &next : std::as_const(m_focusTail))
        if (next)
            chain(next);
}

void QuickSaleColumn::setFocusTail(QList<QWidget *> tail) {
    // The tail may be set before bind: it is stored here and joined to the rows once they all
    // exist. Weak pointers let a tail widget be deleted without breaking the chain.
    m_focusTail.clear();
    for (QWidget *w : tail)
        m_focusTail << w;
    applyTabOrder();
}

void QuickSaleColumn::bind(SaleInputManager &manager, const SaleRoleLabels &labels) {
    // The manager is kept by pointer and read again when relayout rebuilds a row, so a replaced
    // manager needs a new bind before the old one goes.
    m_manager = &manager;
    m_labels = labels;
    // The labels must be set before this, because the metrics are computed from them, and the
    // metrics before the rows, because each row copies them.
    m_metrics = currentMetrics();
    m_haveMetrics = true;
    for (int i = 0; i < kRows; ++i)
        makeRow(i);
    if (m_onTrailingMetrics)
        m_onTrailingMetrics(m_metrics);
    // Rows made again are stacked above older children, so the trailing row is brought back to the
    // top.
    if (m_trailing)
        m_trailing->raise();
    relayout();
}

AddSaleFormLayoutMetrics QuickSaleColumn::currentMetrics() const {
    const QSize window = KitMetrics::windowSize(this);
    // A window without a size yet counts as wide. The width left after the insets is held at 1 or
    // more.
    return metricsFor(extraLabels(), window.width() >= AddSaleAdaptiveLayout::kWide || window.isEmpty(),
                      TextScaleScope::of(this), std::max(1, width() - m_insets.left() - m_insets.right()));
}

void QuickSaleColumn::setTrailing(QWidget *row, std::function<void(const AddSaleFormLayoutMetrics &)> onMetrics) {
    m_trailing = row;
    m_onTrailingMetrics = std::move(onMetrics);
    // Reparenting hides a widget, hence the show after it. The column now owns the row.
    row->setParent(this);
    row->show();
    // Before bind there are no metrics to pass on; bind delivers them then.
    if (m_onTrailingMetrics && m_haveMetrics)
        m_onTrailingMetrics(m_metrics);
    relayout();
}

void QuickSaleColumn::setBottomPadding(int padding) {
    if (m_bottomPadding == padding)
        return;
    m_bottomPadding = padding;
    relayout();
}

void QuickSaleColumn::setInsets(QMargins insets) {
    if (m_insets == insets)
        return;
    m_insets = insets;
    relayout();
}

void QuickSaleColumn::resizeEvent(QResizeEvent *) { relayout(); }

bool QuickSaleColumn::event(QEvent *e) {
    // A row whose height changed (its look or its metrics) asks for a new layout.
    if (e->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(e);
}

void QuickSaleColumn::relayout() {
    // Placing rows and changing the minimum height can send resize events back here; the flag
    // stops that recursion. A null first row means that bind has not run.
    if (m_laying || !m_rows[0])
        return;
    m_laying = true;
    const int w = std::max(1, width() - m_insets.left() - m_insets.right());
    const int x = m_insets.left();
    const AddSaleFormLayoutMetrics m = currentMetrics();
    if (!(m == m_metrics) || !m_haveMetrics) {
        // Compared before the stored metrics are overwritten, since makeRow below reads the new
        // ones from the member.
        const bool compactChanged = m.compact != m_metrics.compact;
        m_metrics = m;
        m_haveMetrics = true;
        for (AddSaleFormField *row : m_rows)
            row->setMetrics(m);
        // The date's size and the note's height follow the compact layout: those rows are made
        // again (the note keeps its focus and caret).
        if (compactChanged) {
            makeRow(3);
            makeRow(4);
        }
        if (m_onTrailingMetrics)
            m_onTrailingMetrics(m);
    }
    const int gap = m.compact ? 5 : 7;
    int y = m_insets.top();
    // Only the amount has a unit: its box gives way to it, so that "元" ends on the right edge
    // that the other rows' boxes share instead of hanging past it.
    const int unitColumn = int(std::ceil(m.trailingColumnWidth()));
    for (AddSaleFormField *row : m_rows) {
        const int h = row->sizeHint().height();
        const bool unit = row->params().suffixUnit && !row->params().suffixUnit->isEmpty();
        // With 400 to share and a trailing column of 25.2, unitColumn is 26 and the amount row
        // gets 374, while the others get 400.
        row->setGeometry(x, y, unit ? std::max(1, w - unitColumn) : w, h);
        y += h + gap;
    }
    if (m_trailing) {
        const int h = m_trailing->sizeHint().height();
        m_trailing->setGeometry(x, y, w, h);
        y += h;
    } else {
        // Takes back the gap after the last row. Five rows of 40 with a gap of 7 reach 235, so the
        // content ends at 228; with a trailing row of 60 the gap stays and it ends at 295.
        y -= gap;
    }
    y += m_bottomPadding + m_insets.bottom();
    // Set only on a real change, so that an unchanged height does not start another round of
    // layout in the parent.
    if (minimumHeight() != y)
        setMinimumHeight(y);
    m_laying = false;
}

void QuickSaleColumn::followFocus(QScrollArea *scroll) {
    StateContainer *c = m_state;
    if (!c || !scroll)
        return;
    QPointer<QuickSaleColumn> self(this);
    QPointer<QScrollArea> area(scroll);
    m_subscriptions << c->subscribe(SaleInputProviders::focusIndexProvider(m_kind), this, [self, area](int index) {
        // The row is looked up at each change because makeRow may have replaced it. An index
        // outside 0 to 4 scrolls nothing; otherwise 12 pixels stay free above or below the row.
        if (self && area && index >= 0 && index < kRows && self->m_rows[size_t(index)])
            area->ensureWidgetVisible(self->m_rows[size_t(index)], 0, 12);
    });
}
