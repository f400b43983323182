#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "data/add_sale_item.h"
#include "data/borrowed_draft.h"
#include "data/buyer_item.h"
#include "data/goods_item.h"
#include "data/sale_item.h"
#include "state/liveness_token.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AddSaleFormField;
class AddSaleNotifier;
class EntityPrimaryButton;
class MyAppBar;
class QScrollArea;
class QuickSaleColumn;
class SaleInputManager;
class StateContainer;
class StyledButton;

// Edits a stored quick sale (type 2): goods, counterparty, the amount owed, date and note. It
// borrows the shared sale draft for its buyer and goods and gives the draft back as it found it
// when it closes.
class ModifySimpleRecordPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKind = 5;

    explicit ModifySimpleRecordPage(SaleItem detailItem, QWidget *parent = nullptr);
    ~ModifySimpleRecordPage() override;

    const SaleItem &detailItem() const { return m_detailItem; }
    AddSaleFormField *field(int index) const;
    StyledButton *saveButton() const;
    MyAppBar *appBar() const { return m_appBar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    qint64 saleTime() const { return m_saleTime; }

    // The line a save sends: the stored sale with the shown buyer, goods, amount, date and note.
    // `amount` is the checked text of the amount input.
    static AddSaleItem lineFor(const SaleItem &stored, qint64 buyerId, const QString &goodsName, const QString &amount,
                               qint64 saleTime, const QString &note, qint64 operId);
    // The debt as the amount input opens with it ("1200.50" -> "1200.5"; "" stays "").
    static QString shownDebt(const QString &storedDebt);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    SaleInputManager *inputs() const;
    void bindInputs();
    void onFirstFrame();
    void onDraftChanged();
    void applyLayout();
    bool isShownRoute() const;
    void settleWrite();
    void _logValidationFailed(const QString &reason);

    StateContainer *m_state;  // none in a bare window
    SaleItem m_detailItem;
    MyAppBar *m_appBar;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QuickSaleColumn *m_column;
    QWidget *m_bar;
    EntityPrimaryButton *m_save;
    qint64 m_saleTime = 0;
    quint64 m_generation = 0;
    bool m_started = false;
    bool m_writing = false;
    std::optional<BorrowedDraft> m_before;
    SubscriptionScope m_subscriptions;

    void _pickGoods();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _onSave();
    void _pickBuyer();
    QCoro::Task<> _pickDate();
};
