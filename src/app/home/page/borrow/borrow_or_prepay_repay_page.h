#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

#include "common/decimal.h"
#include "common/json_value.h"
#include "pages/dialogs/money_write_dialog.h"
#include "state/subscription_scope.h"
#include "widgets/base_dialog.h"

class EntityPrimaryButton;
class KitText;
class MoneyWriteNotice;
class QLineEdit;
class RepayNoteEdit;
class RepayFormScaffold;
class StateContainer;
class StyledButton;

// One buyer's loan repayment (type 1) or prepayment withdrawal (any other type): a date, an
// amount up to what is open, and a note; confirmed, then sent through the loan or prepayment
// holder. A success raises the dashboard's and the repay tab's flags and pops with
// "refresh_borrow" or "refresh_prepay".
class BorrowOrPrepayRepayPage : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 type = 0;
        QString buyerName;
        std::optional<qint64> buyerId;
        std::optional<Decimal> amount;  // what is open, in cents

        // From the route's map: "type", "buyerName", "buyerId", "amount".
        static Args fromRoute(const QVariant &argument);
    };

    explicit BorrowOrPrepayRepayPage(Args args, QWidget *parent = nullptr);

    // What a loan repayment (`borrow`) or a draw of `amountText` would send, as its record would
    // show it, and its question; or why it cannot go. `limit`: the open total, when known.
    static std::variant<MoneyDraft, QString> draftOf(bool borrow, std::optional<qint64> buyerId,
                                                     std::optional<Decimal> limit, qint64 date,
                                                     const QString &amountText, const QString &note);
    ~BorrowOrPrepayRepayPage() override;

    RepayFormScaffold *scaffold() const { return m_scaffold; }
    QLineEdit *amountField() const { return m_amount; }
    RepayNoteEdit *noteField() const { return m_note; }
    StyledButton *fillButton() const { return m_fill; }
    StyledButton *submitButton() const;
    KitText *availableText() const { return m_available; }
    BaseDialog *confirmDialog() const;
    QDateTime date() const { return m_date; }
    bool isSending() const { return m_write.isSending(); }
    bool isReading() const { return m_write.isReading(); }
    MoneyWriteNotice *notice() const { return m_notice; }

private:
    void render();
    // What a submit would send now, or why nothing can go.
    std::variant<MoneyDraft, QString> draft();
    QString actionWord() const;
    MoneyWriteKind writeKind() const { return _isBorrowRepay() ? MoneyWriteKind::loanRepayment : MoneyWriteKind::draw; }
    // The buyer, kind and the form's day: their records are read, the snapshot a send is
    // recorded with.
    void retarget();
    // The buyer's open total, read again through the buyer's tab, becomes what the form offers.
    static QCoro::Task<> reloadOpenAmount(QPointer<BorrowOrPrepayRepayPage> self, QPointer<StateContainer> c,
                                          bool borrow, qint64 buyerId);

    StateContainer *const m_state;  // the app's, as the page was built
    Args m_args;
    QString m_name;
    QDateTime m_date;
    RepayFormScaffold *m_scaffold = nullptr;
    KitText *m_dateText = nullptr;
    KitText *m_available = nullptr;
    StyledButton *m_fill = nullptr;
    QLineEdit *m_amount = nullptr;
    RepayNoteEdit *m_note = nullptr;
    EntityPrimaryButton *m_submit = nullptr;
    MoneyWriteNotice *m_notice = nullptr;
    MoneyWriteForm m_write;
    SubscriptionScope m_subscriptions;

    bool _isBorrowRepay() const { return m_args.type == 1; }
    void _fillAvailableAmount();
    QCoro::Task<> _selectDate();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _submit();
};
