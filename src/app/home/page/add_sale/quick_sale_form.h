#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <optional>

#include "common/book_info.h"
#include "common/sale_role_labels.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "state/subscription_scope.h"

class QScrollArea;
class SaleInputManager;
class StateContainer;

// Why a quick sale cannot be saved: the toast and the operation-log reason.
struct QuickSaleRefusal {
    QString message;
    QString reason;
    friend bool operator==(const QuickSaleRefusal &, const QuickSaleRefusal &) = default;
};

// The checks the quick form and its edit page share, in their order: a book, a counterparty and
// goods, an amount above 0 (`invalidAmount` otherwise), whole yuan unless the book allows
// decimals, and the storage limits of the amount and of `alsoStored` (amounts derived from it).
struct QuickSaleCheck {
    std::optional<BookInfo> book;
    bool hasCounterpartyAndGoods = false;
    QString amount;
    QuickSaleRefusal invalidAmount;
    QList<QString> alsoStored;
};
std::optional<QuickSaleRefusal> refuseQuickSale(const QuickSaleCheck &check, const SaleRoleLabels &labels);

// The pickers of the quick forms. A goods or counterparty pick fills input 0 or 1 of `kind` and
// selects it in the sale draft; a picked date fills input 3, hands its seconds to `onPicked` and
// then shows the reminder for a day other than today. Nothing opens while a sheet is up.
void pickQuickSaleGoods(StateContainer *state, QWidget *form, int kind);
void pickQuickSaleBuyer(StateContainer *state, QWidget *form, int kind);
QCoro::Task<> pickQuickSaleDate(StateContainer *state, QWidget *form, int kind, qint64 current,
                                std::function<void(qint64)> onPicked);

// The inputs of the quick form and its edit page in one column: goods, counterparty, amount,
// date and note (indexes 0..4 of the quick kinds), then an optional trailing row. The column
// measures its rows by its own width and grows to the height they need.
class QuickSaleColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 5;

    struct Handlers {
        std::function<void()> pickGoods;
        std::function<void()> pickBuyer;
        std::function<void()> pickDate;
    };

    QuickSaleColumn(int kind, QString amountLabel, Handlers handlers, QWidget *parent = nullptr);

    // Builds the rows on the fields of `manager` with the account's words; called again when the
    // fields were replaced (an account reset) or the words changed.
    void bind(SaleInputManager &manager, const SaleRoleLabels &labels);
    // A row under the inputs (the quick form's photo row); it hears of every new metrics.
    void setTrailing(QWidget *row, std::function<void(const AddSaleFormLayoutMetrics &)> onMetrics);
    void setBottomPadding(int padding);
    // Space kept free around the rows (a framed panel's border).
    void setInsets(QMargins insets);
    // What Tab reaches after the note, in order (the photo slot, the save button).
    void setFocusTail(QList<QWidget *> tail);

    AddSaleFormField *row(int index) const { return index >= 0 && index < kRows ? m_rows[size_t(index)] : nullptr; }
    const AddSaleFormLayoutMetrics &metrics() const { return m_metrics; }
    // The metrics of a column `width` wide; the quick forms keep a narrow unit column and no
    // switch slot.
    static AddSaleFormLayoutMetrics metricsFor(const QStringList &extraLabels, bool wide, double textScale,
                                               double width);
    // Scrolls the row that has the kind's focus into `scroll`'s view.
    void followFocus(QScrollArea *scroll);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    void relayout();
    AddSaleFormField::Params paramsFor(int index) const;
    void makeRow(int index);
    void applyTabOrder();
    AddSaleFormLayoutMetrics currentMetrics() const;
    QStringList extraLabels() const;

    StateContainer *m_state;  // none in a bare window
    int m_kind;
    QString m_amountLabel;
    Handlers m_handlers;
    SaleRoleLabels m_labels{std::nullopt};
    SaleInputManager *m_manager = nullptr;
    std::array<AddSaleFormField *, kRows> m_rows{};
    std::array<QObject *, kRows> m_scopes{};
    QWidget *m_trailing = nullptr;
    QList<QPointer<QWidget>> m_focusTail;
    std::function<void(const AddSaleFormLayoutMetrics &)> m_onTrailingMetrics;
    AddSaleFormLayoutMetrics m_metrics;
    bool m_haveMetrics = false;
    int m_bottomPadding = 0;
    QMargins m_insets;
    bool m_laying = false;
    SubscriptionScope m_subscriptions;
};
