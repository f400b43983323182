#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>

#include "data/add_sale_item.h"
#include "data/add_sale_provider.h"
#include "data/buyer_item.h"
#include "data/goods_item.h"
#include "data/sale_item.h"
#include "data/sale_input_manager.h"
#include "state/holders.h"
#include "state/subscription_scope.h"

class StateContainer;

// The rows and recalculations of the detailed sale line, without widgets. The detailed form of
// the record tab (kind 0), its overlay line editor (kind 6), the edit page of a stored sale
// (kind 4) and the batch line form (kind 3) drive one engine each, told apart by their Rules.
class DetailFormEngine : public QObject {
public:
    // What differs between the forms that share the engine.
    struct Rules {
        // A goods change applies the preset price, sets the unit word and moves the focus on;
        // otherwise it only writes a new name and the unit word.
        bool goodsChangeAppliesPreset = true;
        // While a line is loaded no rule runs.
        bool holdRulesWhileLoading = true;
        // Only reacts to draft changes while the draft is in this entry mode (the kept form of
        // the record tab, whose draft other pages borrow); none: always.
        std::optional<int> activeSaleType;
        // A stored sale stands in for a missing buyer and goods and gives type and date.
        std::optional<SaleItem> stored;
        // The unit word of the goods, shown after the count.
        const ValueHolder<QString> *unitState = nullptr;

        // The line has a buyer and a date of its own (inputs 1 and 12, both required to save).
        // Without them it is a line of a batch: it carries the draft's buyer (0 when none) and the
        // date 0, the batch stamps both when it is sent, and only the goods is asked for.
        bool ownBuyerAndDate = true;
        // The count (by pieces), the unit price (or, reverse priced, the total) must be filled.
        bool requiresQuantityAndPrice = true;
        // A refused save writes the validation event.
        bool logsRefusals = true;
        // The type of a new line (a stored sale keeps its own).
        int lineType = 1;
        // A goods change applies the preset price and moves the focus on only for another goods
        // id, and never while a line of the list is edited.
        bool presetOnlyForNewGoodsOfNewLine = false;
        // The reset: whether the goods stays (none: as the book says), whether gross and tare are
        // emptied too, the focus afterwards, and the draft's own clearing (none: the save did it).
        std::optional<bool> resetKeepsGoods;
        bool resetEmptiesGrossTare = false;
        int resetFocus = -1;
        std::optional<ClearDraftOptions> resetDraft;
    };

    struct Failure {
        QString toast;
        QString reason;
    };
    // A line that passed every check, or the first failure.
    struct Checked {
        std::optional<AddSaleItem> line;
        std::optional<Failure> failure;
    };

    DetailFormEngine(StateContainer &container, int kind, Rules rules, QObject *parent = nullptr);
    ~DetailFormEngine() override;

    // The engine of `kind` that is alive now, if any.
    static DetailFormEngine *live(int kind);
    static const Rules &detailRules();
    static Rules modifyRules(const SaleItem &stored);
    static const Rules &batchLineRules();

    int kind() const { return m_kind; }
    const Rules &rules() const { return m_rules; }
    // A goods or buyer chosen in a picker.
    void pickGoods(const GoodsItem &goods);
    void pickBuyer(const BuyerItem &buyer);
    SaleTextField *field(int index) const { return m_fields->field(index); }
    SaleTextField *field(ControllerType t) const { return field(int(t)); }
    QString text(ControllerType t) const;
    void setText(ControllerType t, const QString &text);

    qint64 saleDate() const { return m_saleDate; }
    // The date input and the sale date, from a time picked to the minute.
    void setSaleDate(qint64 seconds);
    // Today in the date input, now as the sale date.
    void initSaleDate();

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    // ---- recalculations ----
    void priceChanged();
    void calcTotalPrice();
    void calcUnitPrice();
    void grossTareChanged();
    void totalAmountChanged();
    void shouldAmountChanged();
    void applyGoodsToForm(const GoodsItem &goods, bool moveOn, bool applyPresetPrice = true);
    void focus(int index);
    int focusIndex() const;

    // ---- lines ----
    // Loads a line of the draft's line list to edit it; false when out of range.
    bool loadForEdit(int index);
    // The line of the list being edited: set by loadForEdit, dropped by clearAll.
    std::optional<int> editIndex() const { return m_editIndex; }
    void applySaleItemToControllers(const AddSaleItem &line);
    // Loads the stored sale of the edit page into the draft and the inputs.
    void loadStored();
    // Runs the checks in order; a failure is logged ("v") and returned, nothing else changes.
    Checked checkAndBuild();
    // The reset after a saved sale (and, for a batch line, the start of a new one): inputs, the
    // draft by the rules, the kept goods and its preset price, the focus by the rules.
    void clearAll();
    // The reset of `kind` after a save that succeeded, also when its form is gone.
    static void resetAfterSave(StateContainer &container, int kind);
    // Whether the book keeps the goods for the next sale.
    static bool keepsGoods(StateContainer &container);

private:
    void onFieldChanged(int index);
    void onGoodsChanged(const GoodsItem &goods);
    void onBuyerChanged(const BuyerItem &buyer);
    void onSaleTypeChanged(int type);
    bool active() const;
    bool rulesHeld() const { return m_loading && m_rules.holdRulesWhileLoading; }
    QString quantity() const;
    void setUnitWord(const QString &unit);

    StateContainer &m_container;
    int m_kind;
    Rules m_rules;
    SaleInputManager *m_fields = nullptr;
    SubscriptionScope m_subs;
    std::array<QString, 16> m_last;
    qint64 m_saleDate = 0;
    bool m_loading = false;
    std::optional<int> m_editIndex;
    qint64 m_lastGoodsId = 0;
    bool m_wasActive = true;
};

// The unit words of the chosen goods, kept for the whole app.
class DetailFormProviders {
public:
    static const ValueHolder<QString> detailGoodsUnitState;
    static const ValueHolder<QString> modifyGoodsUnitState;
    static const ValueHolder<QString> batchAddGoodsUnitState;
};
