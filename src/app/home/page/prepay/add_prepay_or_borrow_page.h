#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

#include "common/json_value.h"
#include "pages/dialogs/money_write_dialog.h"
#include "state/subscription_scope.h"

class EntityPrimaryButton;
class MyAppBar;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class StateContainer;
class StyledButton;
class KitText;
class CappedWidthBody;
class BaseDialog;
class MoneyWriteNotice;

// Records one new prepayment (kind 1) or loan (any other kind) for a chosen buyer, with a date,
// an amount and a note. The button waits for a buyer, a date and an amount; a save raises the
// dashboard's and the repay tab's flags and closes the page with true.
class AddPrepayOrBorrowPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoteMax = 15;

    // `argument`: none or 1 for a prepayment, any other integer for a loan.
    explicit AddPrepayOrBorrowPage(const QVariant &argument = {}, QWidget *parent = nullptr);
    ~AddPrepayOrBorrowPage() override;

    bool isPrepay() const { return m_kind == 1; }
    qint64 buyerId() const { return m_buyerId; }
    qint64 date() const { return m_date; }
    MyAppBar *appBar() const { return m_appBar; }
    QLineEdit *buyerField() const { return m_buyer; }
    QLineEdit *dateField() const { return m_dateText; }
    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *noteField() const { return m_note; }
    KitText *noteCounter() const { return m_counter; }
    StyledButton *submitButton() const;
    bool isSending() const { return m_write.isSending(); }
    // A read of the buyer's records of the day runs: the submit waits for it.
    bool isReading() const { return m_write.isReading(); }
    MoneyWriteNotice *notice() const { return m_notice; }
    // The question a submit asks after a lost reply; null when none is up.
    BaseDialog *confirmDialog() const { return m_write.question(); }

    // The request body of the current input; none while the amount is not above 0.
    std::optional<JsonValue> body() const;
    // What a new prepayment (or loan) of `amountText` would send, as its record would show it, and
    // its question; or why it cannot go.
    static std::variant<MoneyDraft, QString> draftOf(bool prepay, qint64 buyerId, qint64 date, const QString &amountText,
                                                     const QString &note);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    void relayout();
    // What a submit would send now, or why nothing can go.
    std::variant<MoneyDraft, QString> draft();
    // The picked buyer and day: their records are read, the snapshot a send is recorded with.
    void retarget();

    StateContainer *const m_state;  // the app's, as the page was built
    int m_kind = 1;
    qint64 m_buyerId = 0;
    QString m_buyerName;
    qint64 m_date = 0;
    MyAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    CappedWidthBody *m_body = nullptr;
    QWidget *m_column = nullptr;
    QLineEdit *m_buyer = nullptr;
    QLineEdit *m_dateText = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_note = nullptr;
    KitText *m_counter = nullptr;
    EntityPrimaryButton *m_submit = nullptr;
    MoneyWriteNotice *m_notice = nullptr;
    MoneyWriteForm m_write;
    SubscriptionScope m_subscriptions;

    void _chooseBuyer();
    QCoro::Task<> _chooseDate();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    bool _canSubmit() const;
    void _submit();
};
