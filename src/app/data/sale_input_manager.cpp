/*
 * Holds the text fields of a sale form and applies on-screen keys to them. A key tap reads the
 * focus index for the form's kind, finds that field, builds the text the key would give, and
 * stores it only if the field accepts it; the field then signals the change to its form. "next"
 * and a goods pick share one function that works out the following field from the draft and the
 * book. Focus, keyboard visibility and save requests live in holders per kind, outside the
 * manager, so a form and its keyboard meet through them.
 */
#include "data/sale_input_manager.h"

#include <stdexcept>

#include "common/book_providers.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"

void SaleTextField::setText(const QString &text) {
    setValue(text, int(text.size()), int(text.size()));
}

// Emits only on a real difference, so a form that writes the same value back from its changed()
// handler does not loop. A moved selection counts as a difference: clear() on a new field still
// emits once, as the selection goes from -1 to 0. The members are set before the signal so that
// listeners read the new value.
void SaleTextField::setValue(const QString &text, int selectionStart, int selectionEnd) {
    if (m_text == text && m_start == selectionStart && m_end == selectionEnd)
        return;
    m_text = text;
    m_start = selectionStart;
    m_end = selectionEnd;
    Q_EMIT changed();
}

namespace {

quint64 g_generation = 0;

// Returns the kind so that it can sit inside the constructor's initialiser, where a bad kind
// throws before the generation counter moves.
int checkedKind(int kind) {
    if (!SaleInputManager::isKnownKind(kind))
        throw std::invalid_argument(SaleInputManager::kUnknownKind.toStdString());
    return kind;
}


}  // namespace

SaleInputManager::SaleInputManager(int kind)
    : Notifier<SaleInputManagerState>({checkedKind(kind), ++g_generation}) {
    const int count = fieldCountOf(kind);
    m_fields.reserve(count);
    for (int i = 0; i < count; ++i)
        m_fields.push_back(std::make_unique<SaleTextField>());
}

int SaleInputManager::fieldCountOf(int kind) {
    checkedKind(kind);
    if (isQuickKind(kind))
        return 6;
    // Kind 2 ends at note (index 13); the others also have grossWeight (14) and tareWeight (15).
    return kind == 2 ? 14 : 16;
}

SaleTextField *SaleInputManager::field(int index) const {
    if (index < 0 || index >= int(m_fields.size()))
        return nullptr;
    return m_fields[size_t(index)].get();
}

// Once the list is empty, field() gives null for every index and a second call does nothing.
void SaleInputManager::dispose() {
    // Forms hold no field past their subscription; late signal receivers see the objects go.
    for (auto &f : m_fields)
        f.release()->deleteLater();
    m_fields.clear();
}

bool SaleInputManager::isMoneyField(int index) const {
    if (isQuickKind(kind()))
        return index == 2;
    // Covers indexes 5 to 11, which relies on the enum order. The unit price (4), count and
    // weights stay outside the money rule.
    return index >= int(ControllerType::goodsTotal) && index <= int(ControllerType::shouldAmount);
}

// "k" and "save" come before the field lookup, so they work with no field focused. All other keys,
// "next" included, do nothing when the focus index has no field.
void SaleInputManager::onKeyTap(const QString &key, StateContainer &container) {
    const int k = kind();
    if (key == QLatin1String("k")) {
        container.holder(SaleInputProviders::keyboardVisibleProvider(k)).setState(false);
        return;
    }
    if (key == QLatin1String("save")) {
        auto &saves = container.holder(SaleInputProviders::savableProvider(k));
        // A counter rather than a flag: every tap is a new value, so a second save is noticed
        // without anyone resetting the first.
        saves.setState(saves.state() + 1);
        return;
    }
    const int index = container.read(SaleInputProviders::focusIndexProvider(k));
    SaleTextField *f = field(index);
    if (!f)
        return;
    const QString old = f->text();
    int start = f->selectionStart();
    int end = f->selectionEnd();
    // A field never given a value has selection -1, which is read as a caret at the end. Other
    // positions are clamped to the text and put in order, since the cuts below need 0 <= start <=
    // end <= length.
    if (start < 0 || end < 0) {
        start = end = int(old.size());
    } else {
        start = qBound(0, start, int(old.size()));
        end = qBound(0, end, int(old.size()));
        if (start > end)
            std::swap(start, end);
    }
    if (key == QLatin1String("clear")) {
        f->clear();
        return;
    }
    if (key == QLatin1String("del")) {
        if (old.isEmpty())
            return;
        if (start == end) {
            if (start == 0)
                return;
            // With "125" and the caret at 2, this joins "1" and "5" and leaves the caret at 1.
            f->setValue(old.left(start - 1) + old.mid(start), start - 1, start - 1);
        } else {
            f->setValue(old.left(start) + old.mid(end), start, start);
        }
        return;
    }
    if (key == QLatin1String("next")) {
        container.holder(SaleInputProviders::focusIndexProvider(k))
            .setState(calculateNextInputIndex(container, index, k));
        return;
    }
    if (key == QLatin1String("-") && index != int(ControllerType::tareWeight))
        return;

    // The checks look at the text as it would become, so a selected part that is being replaced
    // does not count: in "1.5" with ".5" selected, "." is accepted and gives "1.".
    const QString next = old.left(start) + key + old.mid(end);
    if (key == QLatin1String(".") && next.count(QLatin1Char('.')) > 1)
        return;
    if (key == QLatin1String("-")) {
        if (start != 0 || old.contains(QLatin1Char('-')) || !next.startsWith(QLatin1Char('-')) ||
            next.count(QLatin1Char('-')) > 1)
            return;
    }
    if (isMoneyField(index)) {
        const bool pennies = BookAmountRules::allowsPenny(container.read(BookProviders::bookInfo));
        if (!BookAmountRules::canAcceptMoneyInput(next, pennies))
            return;
    }
    const int caret = start + int(key.size());
    f->setValue(next, caret, caret);
}

int calculateNextInputIndex(StateContainer &container, int current, int kind) {
    if (SaleInputManager::isQuickKind(kind))
        return int(ControllerType::goodsCount);
    // Of the known kinds only 2 stops here: its focus stays where it is.
    if (kind != 0 && kind != 3 && kind != 4 && kind != 6)
        return current;
    const AddSaleState draft = container.read(AddSaleProvider::addSaleState);
    const auto book = container.read(BookProviders::bookInfo);
    // The order follows the form's options. Priced by weight without gross and tare, with only
    // add_name_1 set, it is 2, 3, 4, 7, 6; priced by count with no extra names it is 2, 4, 6.
    QList<int> order{int(ControllerType::goodsCount)};
    if (!draft.isPriceByCount.value_or(false)) {
        if (draft.isGrossTareMode.value_or(false))
            order << int(ControllerType::grossWeight) << int(ControllerType::tareWeight);
        else
            order << int(ControllerType::goodsWeight);
    }
    order << int(draft.isCalcPriceConverse.value_or(false) ? ControllerType::goodsTotal : ControllerType::goodsPrice);
    if (book) {
        if (!book->add_name_1.isEmpty())
            order << int(ControllerType::addAmount1);
        if (!book->add_name_2.isEmpty())
            order << int(ControllerType::addAmount2);
        if (!book->sub_name_1.isEmpty())
            order << int(ControllerType::subAmount1);
        if (!book->sub_name_2.isEmpty())
            order << int(ControllerType::subAmount2);
    }
    order << int(ControllerType::realAmount);
    const qsizetype at = order.indexOf(current);
    // A field outside the order, such as the goods name, leads to the count; the last one wraps
    // round to it.
    if (at < 0)
        return order.first();
    return order.at((at + 1) % order.size());
}

void focusNextInputAfterGoodsSelected(StateContainer &container, int kind) {
    // The row that gains the index requests the keyboard focus itself, after the frame.
    container.holder(SaleInputProviders::focusIndexProvider(kind))
        .setState(calculateNextInputIndex(container, int(ControllerType::goodsName), kind));
    container.holder(SaleInputProviders::keyboardVisibleProvider(kind)).setState(true);
}

void applyGoodsPresetUnitPrice(const std::function<void()> &recalculateTotal,
                               const std::function<void()> &recalculateUnitPrice, SaleInputManager &fields,
                               const GoodsItem &goods, const std::function<void()> &priceChanged,
                               StateContainer &container) {
    SaleTextField *price = fields.field(ControllerType::goodsPrice);
    SaleTextField *total = fields.field(ControllerType::goodsTotal);
    if (!price || !total)
        return;
    const QString preset = goods.unitPrice();
    const bool converse = container.read(AddSaleProvider::isCalcPriceConverse);
    // In converse mode the total is typed and the price follows from it, so a total already there
    // wins over the preset. With the total still empty, the preset is used and the total is worked
    // out from it.
    const bool totalFilled = !total->text().isEmpty();
    if (!preset.isEmpty()) {
        if (!converse) {
            price->setText(preset);
            if (priceChanged)
                priceChanged();
        } else if (!totalFilled) {
            price->setText(preset);
            if (recalculateTotal)
                recalculateTotal();
        } else if (recalculateUnitPrice) {
            recalculateUnitPrice();
        }
        return;
    }
    if (converse && totalFilled) {
        if (recalculateUnitPrice)
            recalculateUnitPrice();
        return;
    }
    // No preset and no total to derive from: the price is emptied so that the previous goods'
    // price does not stay with the new goods.
    price->clear();
}

namespace {

NotifierHolder<SaleInputManager> managerDecl(int kind) {
    return NotifierHolder<SaleInputManager>(
        [kind](StateContainer &) { return std::make_unique<SaleInputManager>(kind); });
}

const Family<int, NotifierHolder<SaleInputManager>> kKeptManagers{
    managerDecl, perAccount(QStringLiteral("saleInputManagerKept"))};
const Family<int, NotifierHolder<SaleInputManager>> kTransientManagers{
    managerDecl, perAccount(QStringLiteral("saleInputManager"), AutoDispose::Yes)};

}  // namespace

const NotifierHolder<SaleInputManager> &SaleInputProviders::saleInputManagerProvider(int kind) {
    // Checked before choosing a family, because a negative kind would otherwise pass the test
    // below and get a kept manager.
    checkedKind(kind);
    return kind <= 1 ? kKeptManagers(kind) : kTransientManagers(kind);
}

// The initial -1 matches no field, so editing keys have no effect until a form sets the focus.
const Family<int, ValueHolder<int>> SaleInputProviders::focusIndexProvider{
    [](const int &) { return ValueHolder<int>(-1); }, {.name = QStringLiteral("focusIndexProvider")}};
const Family<int, ValueHolder<bool>> SaleInputProviders::keyboardVisibleProvider{
    [](const int &) { return ValueHolder<bool>(false); }, {.name = QStringLiteral("keyboardVisibleProvider")}};
const Family<int, ValueHolder<int>> SaleInputProviders::savableProvider{
    [](const int &) { return ValueHolder<int>(0); }, {.name = QStringLiteral("savableProvider")}};
const ValueHolder<int> SaleInputProviders::keyboardTypeProvider{0, {.name = QStringLiteral("keyboardTypeProvider")}};
