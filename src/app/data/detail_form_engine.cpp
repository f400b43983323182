/*
 * Keeps the inputs of a detailed sale line and the shared draft in step, and turns the two into a
 * line ready to save. Typed text comes in through onFieldChanged, while goods, buyer and pricing
 * options come in through subscriptions to the draft. Handlers write results back with setText,
 * which can set off further recalculations until no text changes any more. Loading fills the draft
 * first and the inputs after it, checkAndBuild reads both, and clearAll readies the form for the
 * next line. A form whose rules hold back recalculations while loading relies on its caller to set
 * the loading flag around the load.
 */
#include "data/detail_form_engine.h"

#include <QDateTime>

#include "common/book_providers.h"
#include "common/decimal.h"
#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_operation_log.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "data/sale_weight_unit.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"

using CT = ControllerType;

namespace {

// One slot per kind, 0 to 6. The slots are QPointers, so a destroyed engine reads as null and the
// destructor has nothing to unregister. A second engine of the same kind takes over the slot of
// the first.
std::array<QPointer<DetailFormEngine>, 7> &liveEngines() {
    static std::array<QPointer<DetailFormEngine>, 7> engines;
    return engines;
}

QString dateText(qint64 seconds) {
    return MoDateUtils::serverDateText(seconds, QStringLiteral("yyyy-MM-dd"));
}

// Stored add and subtract amounts show as plain numbers: 10.50 as 10.5, no number as 0.
QString plainAmount(const QString &stored) {
    const QString t = stored.trimmed();
    // A blank amount stays blank; the 0 below is for text that is there but does not parse.
    if (t.isEmpty())
        return t;
    const auto d = Decimal::parse(t);
    return d ? d->toString() : QStringLiteral("0");
}

QString textOr(const std::optional<QString> &t) { return t.value_or(QString()); }

}  // namespace

// The unit word of the goods last picked: the account's goods, so it goes with the account.
const ValueHolder<QString> DetailFormProviders::detailGoodsUnitState{QStringLiteral("件"),
                                                                     perAccount(QStringLiteral("detailGoodsUnitState"))};
const ValueHolder<QString> DetailFormProviders::modifyGoodsUnitState{QStringLiteral("件"),
                                                                     perAccount(QStringLiteral("modifyGoodsUnitState"))};
const ValueHolder<QString> DetailFormProviders::batchAddGoodsUnitState{
    QStringLiteral("件"), perAccount(QStringLiteral("batchAddGoodsUnitState"))};

// One shared constant for callers that need the defaults plus the unit word. Code that wants a
// variation copies it first, as resetAfterSave does.
const DetailFormEngine::Rules &DetailFormEngine::detailRules() {
    static const Rules rules{.unitState = &DetailFormProviders::detailGoodsUnitState};
    return rules;
}

// The sale is copied into the rules, so the engine does not depend on the caller's object. With
// holding switched off, recalculations also run while the sale is loaded, which is why loadStored
// depends on its order of writing.
DetailFormEngine::Rules DetailFormEngine::modifyRules(const SaleItem &stored) {
    return Rules{.goodsChangeAppliesPreset = false,
                 .holdRulesWhileLoading = false,
                 .stored = stored,
                 .unitState = &DetailFormProviders::modifyGoodsUnitState};
}

// The kept goods is asked for twice, by resetKeepsGoods for the input and by keepGoodsSelection
// for the draft. The two must agree, because clearAll shows the name first and later reads the
// goods back from the cleared draft.
const DetailFormEngine::Rules &DetailFormEngine::batchLineRules() {
    // A new line starts with the goods of the last one (or the one tapped in the rail), nothing
    // typed and the count focused; the recalculation runs on while a line is loaded.
    static const Rules rules{.holdRulesWhileLoading = false,
                             .unitState = &DetailFormProviders::batchAddGoodsUnitState,
                             .ownBuyerAndDate = false,
                             .requiresQuantityAndPrice = false,
                             .logsRefusals = false,
                             .lineType = 3,
                             .presetOnlyForNewGoodsOfNewLine = true,
                             .resetKeepsGoods = true,
                             .resetEmptiesGrossTare = true,
                             .resetFocus = int(CT::goodsCount),
                             .resetDraft = ClearDraftOptions{.keepBuyerSelection = true, .keepGoodsSelection = true}};
    return rules;
}

// Sets up in a fixed order: remember the present texts, goods id and mode, show the draft's goods
// and buyer, then listen to the draft. The container is held by reference and must outlive the
// engine.
DetailFormEngine::DetailFormEngine(StateContainer &container, int kind, Rules rules, QObject *parent)
    : QObject(parent), m_container(container), m_kind(kind), m_rules(std::move(rules)) {
    // The no-op subscription keeps an automatically released manager, and its inputs, alive.
    m_subs << container.subscribe(SaleInputProviders::saleInputManagerProvider(kind), this, [] {});
    m_fields = &container.notifier(SaleInputProviders::saleInputManagerProvider(kind));
    for (int i = 0; i < m_fields->fieldCount() && i < 16; ++i) {
        // The present text is remembered before the signal is connected, so the first caret move
        // is not taken for an edit. The bound of 16 in the loop is the size of m_last, which
        // onFieldChanged indexes without a check of its own.
        m_last[size_t(i)] = m_fields->field(i)->text();
        connect(m_fields->field(i), &SaleTextField::changed, this, [this, i] { onFieldChanged(i); });
    }
    // Starts from the goods already in the draft, so hearing the same id again does not count as a
    // new choice.
    m_lastGoodsId = container.read(AddSaleProvider::goodsItem).id;
    m_wasActive = active();
    // The goods and buyer shown are the draft's: those are the ones saved.
    if (m_wasActive && !m_rules.stored) {
        setText(CT::goodsName, container.read(AddSaleProvider::goodsItem).name);
        setText(CT::buyerName, container.read(AddSaleProvider::buyerItem).name);
    }
    m_subs << container.subscribe(AddSaleProvider::goodsItem, this,
                                  [this](const GoodsItem &g) { onGoodsChanged(g); });
    m_subs << container.subscribe(AddSaleProvider::buyerItem, this,
                                  [this](const BuyerItem &b) { onBuyerChanged(b); });
    m_subs << container.subscribe(AddSaleProvider::isCalcPriceConverse, this, [this](bool on) {
        if (!active() || rulesHeld())
            return;
        // Focus goes to the amount that is now typed by hand, the total in reverse pricing and the
        // unit price otherwise; priceChanged then works out the other one.
        focus(on ? int(CT::goodsTotal) : int(CT::goodsPrice));
        priceChanged();
    });
    m_subs << container.subscribe(AddSaleProvider::isPriceByCount, this, [this](bool) {
        if (active() && !rulesHeld())
            calcTotalPrice();
    });
    // Without a mode in the rules active() is true at all times, so there is no switch to listen
    // for.
    if (m_rules.activeSaleType)
        m_subs << container.subscribe(AddSaleProvider::saleType, this, [this](int t) { onSaleTypeChanged(t); });
    if (kind >= 0 && kind < 7)
        liveEngines()[size_t(kind)] = this;
}

DetailFormEngine::~DetailFormEngine() = default;

DetailFormEngine *DetailFormEngine::live(int kind) {
    return kind >= 0 && kind < 7 ? liveEngines()[size_t(kind)].data() : nullptr;
}

// An input that does not exist reads as empty, so callers cannot tell it from one left blank.
QString DetailFormEngine::text(ControllerType t) const {
    SaleTextField *f = field(t);
    return f ? f->text() : QString();
}

// Writing only a different text is what ends the chain of recalculations. In reverse pricing, a
// total of 100 for 4 pieces writes a price of 25; that change calls calcUnitPrice again, which
// gets 25 once more, and nothing further is written.
void DetailFormEngine::setText(ControllerType t, const QString &text) {
    if (SaleTextField *f = field(t); f && f->text() != text)
        f->setText(text);
}

bool DetailFormEngine::active() const {
    return !m_rules.activeSaleType || m_container.read(AddSaleProvider::saleType) == *m_rules.activeSaleType;
}

// Acts only on the step from inactive to active. While inactive the goods and buyer handlers leave
// the inputs alone, so whatever changed in the draft meanwhile is caught up here.
void DetailFormEngine::onSaleTypeChanged(int) {
    const bool now = active();
    if (now == m_wasActive)
        return;
    m_wasActive = now;
    if (!now)
        return;
    // Another page had the draft: show its goods and buyer, and bring the amounts in line with
    // the options it may have switched.
    const GoodsItem goods = m_container.read(AddSaleProvider::goodsItem);
    m_lastGoodsId = goods.id;
    setText(CT::goodsName, goods.name);
    setText(CT::buyerName, m_container.read(AddSaleProvider::buyerItem).name);
    if (!goods.name.isEmpty())
        setUnitWord(goods.unit);
    priceChanged();
}

void DetailFormEngine::onFieldChanged(int index) {
    SaleTextField *f = m_fields->field(index);
    if (!f || f->text() == m_last[size_t(index)])
        return;  // a caret or selection move
    // Stored before the rules run, because they can write inputs and come back into this handler.
    // It is also stored while the rules are held, so texts written during a load are not taken for
    // edits once the load ends.
    m_last[size_t(index)] = f->text();
    if (rulesHeld())
        return;
    switch (CT(index)) {
    case CT::goodsCount:
    case CT::goodsWeight:
    case CT::goodsPrice:
        priceChanged();
        break;
    case CT::grossWeight:
    case CT::tareWeight:
        grossTareChanged();
        break;
    case CT::goodsTotal:
        totalAmountChanged();
        break;
    case CT::addAmount1:
    case CT::addAmount2:
    case CT::subAmount1:
    case CT::subAmount2:
        shouldAmountChanged();
        break;
    // Names, date, note, real amount and should amount start no recalculation. A should amount
    // typed by hand therefore stays until the total or one of the four added or subtracted amounts
    // changes.
    default:
        break;
    }
}

// Gives the input the price is reckoned by, as raw text; the two calculations use it only to see
// whether there is anything to reckon with.
QString DetailFormEngine::quantity() const {
    return m_container.read(AddSaleProvider::isPriceByCount) ? text(CT::goodsCount) : text(CT::goodsWeight);
}

void DetailFormEngine::priceChanged() {
    if (m_container.read(AddSaleProvider::isCalcPriceConverse))
        calcUnitPrice();
    else
        calcTotalPrice();
}

// With the quantity or price missing, the old total stays as it is. Writing a new total fires that
// input's own change, and this is how the should amount follows without being called here.
void DetailFormEngine::calcTotalPrice() {
    if (quantity().isEmpty() || text(CT::goodsPrice).isEmpty())
        return;
    const Decimal total = m_container.notifier(AddSaleProvider::addSaleState)
                              .calcTotalPrice(text(CT::goodsPrice), text(CT::goodsCount), text(CT::goodsWeight));
    setText(CT::goodsTotal, BookAmountRules::formatBookMoney(m_container.read(BookProviders::bookInfo), total));
}

// Checks the mode itself because it is also handed out as a callback to the preset price code,
// where no caller has checked it. The price is written as a plain number, without the book's money
// format that the total gets.
void DetailFormEngine::calcUnitPrice() {
    if (!m_container.read(AddSaleProvider::isCalcPriceConverse))
        return;
    if (quantity().isEmpty() || text(CT::goodsTotal).isEmpty())
        return;
    // Weight comes before count here, while calcTotalPrice above takes count before weight. All
    // arguments are strings, so the compiler would not notice a swap.
    const Decimal price = m_container.notifier(AddSaleProvider::addSaleState)
                              .calcUnitPrice(text(CT::goodsTotal), text(CT::goodsWeight), text(CT::goodsCount));
    setText(CT::goodsPrice, price.toString());
}

void DetailFormEngine::grossTareChanged() {
    const auto gross = Decimal::parse(text(CT::grossWeight).trimmed());
    if (!gross) {
        setText(CT::goodsWeight, QString());
        return;
    }
    const Decimal tare = Decimal::parse(text(CT::tareWeight).trimmed()).value_or(Decimal());
    const Decimal net = *gross - tare;
    setText(CT::goodsWeight, net.isValid() && net > Decimal() ? net.toString() : QString());
}

// In reverse pricing the total is the typed value, so the unit price is derived from it. The
// should amount builds on the total in both modes.
void DetailFormEngine::totalAmountChanged() {
    if (m_container.read(AddSaleProvider::isCalcPriceConverse))
        calcUnitPrice();
    shouldAmountChanged();
}

void DetailFormEngine::shouldAmountChanged() {
    const Decimal should = AddSaleNotifier::calcShouldAmount(text(CT::goodsTotal), text(CT::addAmount1),
                                                             text(CT::addAmount2), text(CT::subAmount1),
                                                             text(CT::subAmount2));
    setText(CT::shouldAmount, BookAmountRules::formatBookMoney(m_container.read(BookProviders::bookInfo), should));
}

// The holder is chosen by the rules, so forms with different holders do not overwrite each other's
// word. Without a holder nothing happens, and goods without a unit get the default word.
void DetailFormEngine::setUnitWord(const QString &unit) {
    if (m_rules.unitState)
        m_container.holder(*m_rules.unitState).setState(unit.isEmpty() ? QStringLiteral("件") : unit);
}

void DetailFormEngine::focus(int index) {
    m_container.holder(SaleInputProviders::focusIndexProvider(m_kind)).setState(index);
}

int DetailFormEngine::focusIndex() const { return m_container.read(SaleInputProviders::focusIndexProvider(m_kind)); }

void DetailFormEngine::onGoodsChanged(const GoodsItem &goods) {
    // The id is noted even while the form is inactive, so the next comparison is with the goods
    // last in the draft and not the goods last shown.
    const qint64 oldId = m_lastGoodsId;
    m_lastGoodsId = goods.id;
    if (!active())
        return;
    if (!m_rules.goodsChangeAppliesPreset) {
        if (!goods.name.isEmpty() && goods.name != text(CT::goodsName)) {
            setText(CT::goodsName, goods.name);
            setUnitWord(goods.unit);
        }
        return;
    }
    bool moveOn = !m_loading && goods.id != oldId;
    bool preset = !m_loading;
    if (m_rules.presetOnlyForNewGoodsOfNewLine) {
        // An edited line keeps its price and focus; the same goods again changes nothing.
        moveOn = moveOn && !m_editIndex;
        preset = moveOn;
    }
    applyGoodsToForm(goods, moveOn, preset);
}

void DetailFormEngine::onBuyerChanged(const BuyerItem &buyer) {
    // The buyer shown is the buyer saved, also when the draft drops it.
    if (active())
        setText(CT::buyerName, buyer.name);
}

// Goods with a name but id 0, such as those rebuilt from an old line, still set the name and unit
// word, but get no preset price and do not move the focus.
void DetailFormEngine::applyGoodsToForm(const GoodsItem &goods, bool moveOn, bool applyPresetPrice) {
    if (goods.id == 0 && goods.name.isEmpty()) {
        setText(CT::goodsName, QString());  // the draft dropped its goods
        return;
    }
    setText(CT::goodsName, goods.name);
    if (goods.id != 0 && applyPresetPrice)
        applyGoodsPresetUnitPrice([this] { calcTotalPrice(); }, [this] { calcUnitPrice(); }, *m_fields, goods,
                                  [this] { priceChanged(); }, m_container);
    setUnitWord(goods.unit);
    if (goods.id != 0 && moveOn)
        focusNextInputAfterGoodsSelected(m_container, m_kind);
}

void DetailFormEngine::pickGoods(const GoodsItem &goods) {
    setText(CT::goodsName, goods.name);
    // The name is already in the input by now, so onGoodsChanged finds no difference under these
    // rules and skips the unit word. It has to be set here.
    if (!m_rules.goodsChangeAppliesPreset)
        setUnitWord(goods.unit);
    m_container.notifier(AddSaleProvider::addSaleState).setGoodsItem(goods);
}

void DetailFormEngine::pickBuyer(const BuyerItem &buyer) {
    setText(CT::buyerName, buyer.name);
    m_container.notifier(AddSaleProvider::addSaleState).setBuyerItem(buyer);
}

void DetailFormEngine::initSaleDate() {
    // Milliseconds to whole seconds, the unit used for sale dates throughout. The full time is
    // kept although the input shows only the day.
    m_saleDate = QDateTime::currentMSecsSinceEpoch() / 1000;
    setText(CT::saleDate, dateText(m_saleDate));
}

void DetailFormEngine::setSaleDate(qint64 seconds) {
    m_saleDate = seconds;
    setText(CT::saleDate, dateText(seconds));
}

bool DetailFormEngine::loadForEdit(int index) {
    auto &draft = m_container.notifier(AddSaleProvider::addSaleState);
    // A copy of the list, so the changes made to the draft below cannot touch the line being
    // loaded.
    const QList<AddSaleItem> lines = draft.state().saleData;
    if (index < 0 || index >= lines.size())
        return false;
    const AddSaleItem line = lines[index];
    // Set before the draft gets its goods, so that under the batch rules the resulting goods
    // change counts as an edit and leaves the line's price alone.
    m_editIndex = index;
    GoodsItem goods;
    bool found = false;
    // The goods is looked up by name, and the first match wins. Without a match, the line's own
    // name and unit stand in for it.
    for (const GoodsItem &g : m_container.read(GoodsProvider::goodsState).data)
        if (g.name == line.goods_name) {
            goods = g;
            found = true;
            break;
        }
    if (!found) {
        goods.name = line.goods_name;
        goods.unit = line.unit_name.value_or(QString()).isEmpty() ? QStringLiteral("件") : *line.unit_name;
    }
    draft.setGoodsItem(goods);
    if (m_rules.ownBuyerAndDate)
        for (const BuyerItem &b : m_container.read(BuyerProvider::buyerList))
            if (b.id == line.buyer_id) {
                draft.setBuyerItem(b);
                setText(CT::buyerName, b.name);
                break;
            }
    draft.setPriceByCount(line.is_calculate_by_count == 1);
    draft.setMljq(line.is_mljq == 1);
    // Reverse pricing is not stored as such but inferred from the amounts, where unit holds the
    // unit price. No price with a total of 100 means reverse pricing; a price of 5, or neither
    // value, means ordinary pricing.
    draft.setCalcPriceConverse(textOr(line.unit).isEmpty() && !textOr(line.total_amount).isEmpty());
    QString gross, tare;
    restoreSaleWeightFields(gross, line.gross_weight, m_container, tare, line.tare_weight, line.weight_unit);
    // Gross and tare go in before the rest of the line. When rules are not held, each of them
    // recalculates the weight, and the stored weight written afterwards must have the last word.
    setText(CT::grossWeight, gross);
    setText(CT::tareWeight, tare);
    applySaleItemToControllers(line);
    setUnitWord(goods.unit);
    focus(int(CT::goodsCount));
    return true;
}

// The order matters for forms that recalculate during loading. Count, weight and price can rewrite
// the total, so the total follows them; the total and the four amounts rewrite the should amount,
// so it follows those.
void DetailFormEngine::applySaleItemToControllers(const AddSaleItem &line) {
    setText(CT::goodsName, line.goods_name);
    setText(CT::goodsCount, textOr(line.count));
    setText(CT::goodsWeight, textOr(line.weight));
    setText(CT::goodsPrice, textOr(line.unit));
    setText(CT::goodsTotal, textOr(line.total_amount));
    setText(CT::realAmount, textOr(line.real_amount));
    setText(CT::addAmount1, textOr(line.add_amount_1));
    setText(CT::addAmount2, textOr(line.add_amount_2));
    setText(CT::subAmount1, textOr(line.sub_amount_1));
    setText(CT::subAmount2, textOr(line.sub_amount_2));
    setText(CT::shouldAmount, textOr(line.should_amount));
    setText(CT::note, textOr(line.note));
    // A line without a date, or with date 0, leaves the date already shown.
    if (m_rules.ownBuyerAndDate && line.sale_date.value_or(0) > 0)
        setSaleDate(*line.sale_date);
}

void DetailFormEngine::loadStored() {
    if (!m_rules.stored)
        return;
    const SaleItem &s = *m_rules.stored;
    auto &draft = m_container.notifier(AddSaleProvider::addSaleState);
    GoodsItem goods;
    bool found = false;
    for (const GoodsItem &g : m_container.read(GoodsProvider::goodsState).data)
        if (g.name == s.goods_name) {
            goods = g;
            found = true;
            break;
        }
    if (!found) {
        goods.name = s.goods_name;
        goods.unit = s.unit_name.isEmpty() ? QStringLiteral("件") : s.unit_name;
    }
    // Built from the sale itself and not looked up in the buyer list, so the buyer shows even when
    // the list does not have it.
    BuyerItem buyer;
    buyer.id = s.buyer_id;
    buyer.name = s.buyer_name;
    draft.setGoodsItem(goods);
    draft.setBuyerItem(buyer);
    draft.setPriceByCount(s.is_calculate_by_count == 1);
    draft.setMljq(s.is_mljq == 1);
    draft.setCalcPriceConverse(s.unit.isEmpty() && !s.total_amount.isEmpty());
    QString gross, tare;
    restoreSaleWeightFields(gross, s.gross_weight, m_container, tare, s.tare_weight, s.weight_unit);
    setText(CT::grossWeight, gross);
    setText(CT::tareWeight, tare);
    setText(CT::goodsName, s.goods_name);
    setText(CT::buyerName, s.buyer_name);
    setText(CT::goodsCount, s.count);
    setText(CT::goodsWeight, s.weight);
    setText(CT::goodsPrice, s.unit);
    setText(CT::goodsTotal, s.total_amount);
    setText(CT::realAmount, s.real_amount);
    setText(CT::addAmount1, plainAmount(s.add_amount_1));
    setText(CT::addAmount2, plainAmount(s.add_amount_2));
    setText(CT::subAmount1, plainAmount(s.sub_amount_1));
    setText(CT::subAmount2, plainAmount(s.sub_amount_2));
    // Must stay after the total and the four amounts, since a change to any of them recalculates
    // this input and would replace the stored value.
    setText(CT::shouldAmount, s.should_amount);
    setText(CT::note, s.note);
    setSaleDate(s.sale_date);
    // The word saved with the sale takes precedence over the unit of the goods found by name.
    setUnitWord(s.unit_name);
}

// With no book loaded the goods is kept.
bool DetailFormEngine::keepsGoods(StateContainer &container) {
    const auto book = container.read(BookProviders::bookInfo);
    return !book || book->is_remain_last_goods != 0;
}

// The first failed check decides the message, so the order of the checks is the order in which the
// user hears of problems. The draft is only read here; the line is built from a mix of draft
// options and input texts.
DetailFormEngine::Checked DetailFormEngine::checkAndBuild() {
    const auto book = m_container.read(BookProviders::bookInfo);
    const SaleRoleLabels labels(m_container.read(UserProviders::userInfo));
    const GoodsItem goods = m_container.read(AddSaleProvider::goodsItem);
    const BuyerItem buyer = m_container.read(AddSaleProvider::buyerItem);
    const bool byCount = m_container.read(AddSaleProvider::isPriceByCount);
    const bool converse = m_container.read(AddSaleProvider::isCalcPriceConverse);
    const bool mljq = m_container.read(AddSaleProvider::isMljq);
    const bool grossTare = m_container.read(AddSaleProvider::isGrossTareMode);
    const bool byKg = m_container.read(AddSaleProvider::isWeightByKg);
    const auto &stored = m_rules.stored;

    const auto fail = [this](const QString &toast, const QString &reason) {
        if (m_rules.logsRefusals)
            AddSaleOperationLog::validationFailed(reason, m_kind);
        return Checked{std::nullopt, Failure{toast, reason}};
    };
    if (!book)
        return fail(QStringLiteral("保存失败，请重新登录后再试"), QStringLiteral("账本信息为空"));

    qint64 buyerId = buyer.id;
    QString goodsName = goods.name;
    QString unitName = goods.unit;
    // A new sale needs both ids. For a stored sale a missing buyer or goods name is filled from
    // the sale, and a goods name is then enough without an id. Name and unit are replaced together
    // so they belong to the same goods.
    bool identityOk = buyer.id != 0 && goods.id != 0;
    if (stored) {
        if (buyerId == 0)
            buyerId = stored->buyer_id;
        if (goodsName.isEmpty()) {
            goodsName = stored->goods_name;
            unitName = stored->unit_name;
        }
        identityOk = buyerId != 0 && !goodsName.isEmpty();
    }
    if (!m_rules.ownBuyerAndDate) {
        if (goods.id == 0)
            return fail(QStringLiteral("请选择货品"), QStringLiteral("未选择货品"));
    } else if (!identityOk) {
        return fail(labels.selectCounterpartyAndGoodsHint(), labels.missingCounterpartyOrGoodsLog());
    }
    const bool full = m_rules.requiresQuantityAndPrice;
    if (full && byCount && text(CT::goodsCount).isEmpty())
        return fail(QStringLiteral("请输入数量"), QStringLiteral("未输入数量"));
    if (auto m = validateSaleWeightInput(text(CT::grossWeight), grossTare, byCount, text(CT::goodsWeight)))
        return fail(*m, *m);
    if (full && !converse && text(CT::goodsPrice).isEmpty())
        return fail(QStringLiteral("请输入单价"), QStringLiteral("未输入单价"));
    if (full && converse && text(CT::goodsTotal).isEmpty())
        return fail(QStringLiteral("请输入总金额"), QStringLiteral("未输入总金额"));
    const QString real = text(CT::realAmount);
    if (auto m = BookAmountRules::decimalAmountMessage({real}, book))
        return fail(*m, *m);
    // A blank should amount falls back to the total: with total 100 and nothing typed, 100 is
    // checked and saved.
    const QString shouldText = text(CT::shouldAmount).isEmpty() ? text(CT::goodsTotal) : text(CT::shouldAmount);
    const QString should = BookAmountRules::normalizeIntegerMoney(shouldText, book);
    BookAmountRules::SaleAmounts amounts{.shouldAmount = should,
                                         .realAmount = real,
                                         .addAmount1 = text(CT::addAmount1),
                                         .addAmount2 = text(CT::addAmount2),
                                         .subAmount1 = text(CT::subAmount1),
                                         .subAmount2 = text(CT::subAmount2)};
    if (auto m = BookAmountRules::saleRecordAmountMessage(text(CT::goodsTotal), amounts))
        return fail(*m, *m);
    // Paying exactly the should amount passes; 120 against 100 is refused. With no should amount
    // there is nothing to compare with, so the check is skipped.
    if (!should.isEmpty() && BookAmountRules::readNumber(real) > BookAmountRules::readNumber(should))
        return fail(labels.realExceedsShouldHint(), labels.realExceedsShouldLog());
    // Read once, so this check and isSettle further down judge by the same limit.
    const QString limit = book->effectiveMlAmount();
    if (auto m = AddSaleNotifier::mljqOverLimitMessage(real, mljq, limit, should))
        return fail(*m, *m);

    // Fills a date that was never set, from the stored sale or else the present time. It is kept
    // in the member, so another attempt to save uses the same moment.
    if (m_rules.ownBuyerAndDate && m_saleDate == 0)
        m_saleDate = stored ? stored->sale_date : QDateTime::currentMSecsSinceEpoch() / 1000;
    AddSaleItem line;
    line.buyer_id = buyerId;
    try {
        line.oper_id = MoStorage::userId().value_or(0);
    } catch (...) {
        line.oper_id = 0;  // the store is not open
    }
    line.goods_name = goodsName;
    line.count = text(CT::goodsCount);
    line.weight = text(CT::goodsWeight);
    line.unit = text(CT::goodsPrice);
    line.unit_name = unitName;
    line.total_amount = text(CT::goodsTotal);
    line.should_amount = should;
    // Left unset when blank, so no entry stays distinct from a typed 0.
    if (!real.isEmpty())
        line.real_amount = real;
    line.debt = AddSaleNotifier::calcDebt(should, real);
    line.is_mljq = mljq ? 1 : 0;
    line.is_calculate_by_count = byCount ? 1 : 0;
    line.state = AddSaleNotifier::isSettle(should, real, limit, mljq);
    line.sale_date = m_rules.ownBuyerAndDate ? m_saleDate : 0;
    // A stored type of 0 is saved as 1 and other stored types stay as they are; a line without a
    // stored sale takes the type of the rules.
    line.type = stored ? (stored->type == 0 ? 1 : stored->type) : m_rules.lineType;
    line.modify_date = 0;
    line.operate_date = 0;
    // Runs on the line after count, weight and price are filled in, and its result replaces the
    // line.
    line = applySaleWeightFields(text(CT::grossWeight), grossTare, byKg, line, text(CT::tareWeight));
    AddSaleItem::Changes extra;
    // An added or subtracted amount is saved only together with the name the book gives it, so the
    // line carries its own label. If either is empty, neither is set.
    if (!book->add_name_1.isEmpty() && !text(CT::addAmount1).isEmpty()) {
        extra.add_name_1 = book->add_name_1;
        extra.add_amount_1 = text(CT::addAmount1);
    }
    if (!book->add_name_2.isEmpty() && !text(CT::addAmount2).isEmpty()) {
        extra.add_name_2 = book->add_name_2;
        extra.add_amount_2 = text(CT::addAmount2);
    }
    if (!book->sub_name_1.isEmpty() && !text(CT::subAmount1).isEmpty()) {
        extra.sub_name_1 = book->sub_name_1;
        extra.sub_amount_1 = text(CT::subAmount1);
    }
    if (!book->sub_name_2.isEmpty() && !text(CT::subAmount2).isEmpty()) {
        extra.sub_name_2 = book->sub_name_2;
        extra.sub_amount_2 = text(CT::subAmount2);
    }
    if (!text(CT::note).isEmpty())
        extra.note = text(CT::note);
    line = line.copyWith(extra);
    return Checked{line, std::nullopt};
}

void DetailFormEngine::clearAll() {
    // Dropped first, so that goods changes set off further down are treated as those of a new
    // line.
    m_editIndex.reset();
    const bool keep = m_rules.resetKeepsGoods.value_or(keepsGoods(m_container));
    setText(CT::goodsName, keep ? m_container.read(AddSaleProvider::goodsItem).name : QString());
    const int last = m_rules.resetEmptiesGrossTare ? int(CT::tareWeight) : int(CT::note);
    // Walks the inputs by number and so depends on the order of ControllerType, with gross and
    // tare placed after the note. Reordering that enum would change what a reset empties. The
    // goods name is handled separately above.
    for (int i = int(CT::buyerName); i <= last; ++i) {
        if (i == int(CT::saleDate) && m_rules.ownBuyerAndDate) {
            initSaleDate();
            continue;
        }
        if (SaleTextField *f = field(i))
            f->setValue(QString(), 0, 0);
    }
    if (m_rules.resetDraft)
        m_container.notifier(AddSaleProvider::addSaleState).clearDraft(*m_rules.resetDraft);
    // Read only after the draft was cleared, so the unit word and preset price come from goods the
    // draft still holds.
    const GoodsItem goods = m_container.read(AddSaleProvider::goodsItem);
    if (keep)
        setUnitWord(goods.unit);
    // The emptied inputs would otherwise leave the kept goods without its price, as its id has not
    // changed and no new choice will be noticed.
    if (keep && goods.id != 0)
        applyGoodsPresetUnitPrice([this] { calcTotalPrice(); }, [this] { calcUnitPrice(); }, *m_fields, goods,
                                  [this] { priceChanged(); }, m_container);
    // Comes last so that it overrides any focus move set off by the steps above.
    focus(m_rules.resetFocus);
}

// When the form is gone, a temporary engine attaches to the same inputs and draft, does the same
// reset and is destroyed on return. It works with the detailed form's rules whatever the kind, so
// the draft's own clearing is left to the save.
void DetailFormEngine::resetAfterSave(StateContainer &container, int kind) {
    if (DetailFormEngine *engine = live(kind)) {
        engine->clearAll();
        return;
    }
    Rules rules = detailRules();
    // Ties kind 0 to entry mode 0, so the temporary engine does not react to a draft that is in
    // another mode.
    rules.activeSaleType = kind == 0 ? std::optional<int>(0) : std::nullopt;
    DetailFormEngine engine(container, kind, rules);
    engine.clearAll();
}
