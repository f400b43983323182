#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "data/goods_item.h"
#include "state/holders.h"

// Field indexes of the detailed entry kinds (0, 3, 4, 6). The quick kinds use 0 goods, 1 buyer,
// 2 amount owed, 3 date, 4 note.
enum class ControllerType {
    goodsName = 0,
    buyerName,
    goodsCount,
    goodsWeight,
    goodsPrice,
    goodsTotal,
    realAmount,
    addAmount1,
    addAmount2,
    subAmount1,
    subAmount2,
    shouldAmount,
    saleDate,
    note,
    grossWeight,
    tareWeight,
};

// One text field of a form: its text and selection. A form binds its input to it; the on-screen
// keys and the form's own recalculations edit it through the same object.
class SaleTextField : public QObject {
    Q_OBJECT
public:
    QString text() const { return m_text; }
    int selectionStart() const { return m_start; }
    int selectionEnd() const { return m_end; }
    // The caret goes to the end.
    void setText(const QString &text);
    void setValue(const QString &text, int selectionStart, int selectionEnd);
    void clear() { setText({}); }

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    int m_start = -1;
    int m_end = -1;
};

// The state of a manager holder; a new generation means the fields were replaced (account reset).
struct SaleInputManagerState {
    int kind = 0;
    quint64 generation = 0;
    friend bool operator==(const SaleInputManagerState &, const SaleInputManagerState &) = default;
};

// The text fields of one entry kind and the on-screen keys that edit them.
class SaleInputManager : public Notifier<SaleInputManagerState> {
public:
    static inline const QString kUnknownKind = QStringLiteral("unknown sale type");

    // Throws std::invalid_argument(kUnknownKind) for a kind outside 0..6.
    explicit SaleInputManager(int kind);

    static bool isKnownKind(int kind) { return kind >= 0 && kind <= 6; }
    static bool isQuickKind(int kind) { return kind == 1 || kind == 5; }
    static int fieldCountOf(int kind);

    int kind() const { return state().kind; }
    int fieldCount() const { return int(m_fields.size()); }
    SaleTextField *field(int index) const;
    SaleTextField *field(ControllerType type) const { return field(int(type)); }

    // One key of the on-screen keyboard: "0".."9", ".", "-", "del", "clear", "next", "save", "k".
    void onKeyTap(const QString &key, StateContainer &container);
    void dispose();

    // The quick form's chosen photo (local path or URL); kept with the fields.
    QString photo;

private:
    void onDispose() override { dispose(); }
    bool isMoneyField(int index) const;

    std::vector<std::unique_ptr<SaleTextField>> m_fields;
};

// What "next" moves to from `current` for `kind`, with the book and the draft's options of now.
int calculateNextInputIndex(StateContainer &container, int current, int kind);
// After a goods pick: focuses the field after the goods field and shows the keyboard.
void focusNextInputAfterGoodsSelected(StateContainer &container, int kind);
// Puts the goods' preset unit price into the price field (4) and starts the matching
// recalculation; `fields` are the form's fields by index.
void applyGoodsPresetUnitPrice(const std::function<void()> &recalculateTotal,
                               const std::function<void()> &recalculateUnitPrice, SaleInputManager &fields,
                               const GoodsItem &goods, const std::function<void()> &priceChanged,
                               StateContainer &container);

// The per-kind holders of sale entry.
class SaleInputProviders {
public:
    // Kinds 0 and 1 keep their fields (and the quick form's photo) until the account is reset, so
    // leaving the record tab loses nothing typed; the other kinds are dropped when no form listens.
    // Throws std::invalid_argument for an unknown kind.
    static const NotifierHolder<SaleInputManager> &saleInputManagerProvider(int kind);
    static const Family<int, ValueHolder<int>> focusIndexProvider;         // -1: none
    static const Family<int, ValueHolder<bool>> keyboardVisibleProvider;  // false at start
    static const Family<int, ValueHolder<int>> savableProvider;           // save counter
    static const ValueHolder<int> keyboardTypeProvider;                    // kind of the shared keyboard
};
