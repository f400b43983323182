#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

#include "common/book_info.h"
#include "common/decimal.h"
#include "data/debt_buyer_info.h"
#include "pages/dialogs/money_write_dialog.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "state/subscription_scope.h"
#include "widgets/base_dialog.h"

class EntityPrimaryButton;
class EntitySurfaceCard;
class KitText;
class MoneyWriteNotice;
class PayMethodSegments;
class QLineEdit;
class RepayNoteEdit;
class RepayFormScaffold;
class RepaySwitchTile;
class StateContainer;
class StyledButton;

// Repays the open sales selected on one buyer's debt tab: cash with one pay method, optionally
// the buyer's prepaid balance, optionally the rest written off within the book's limit, a date,
// a note and the SMS choice. The selection and the balance come from the buyer-detail holder;
// the repayment goes out through the pending-repayment holder.
class BuyerSaleRepayPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kSmsKey = "buyer_sale_repay.option.send_sms";

    // The amounts one repayment is checked with.
    struct Figures {
        Decimal selected;  // S: the selected sales' debt
        Decimal prepay;    // P: the buyer's prepaid balance
        bool usePrepay = false;
        bool roundOff = false;
    };
    // The cash a full repayment needs: S, or what P leaves of it with the prepayment on.
    static Decimal fullRepayCashAmount(const Figures &f);
    // The balance covers the selected debt (within half a cent).
    static bool prepayCoversDebt(const Figures &f);
    // "抹零结清", with the written-off rest while the payment leaves one.
    static QString mljqLabel(const Figures &f, Decimal cash);
    // The book's round-off limit: `ml_amount` trimmed; 100 without a book, blank or not a number.
    static Decimal roundOffLimit(const std::optional<BookInfo> &book);
    // The cash text as an amount in cents: empty is 0; none for a text that is no amount.
    static std::optional<Decimal> readCash(const QString &text);

    // What one repayment goes out with, as the form shows it.
    struct RepayInput {
        Figures figures;
        QString cashText;
        qint64 payType = 0;
        bool hasSales = false;
        QList<qint64> saleIds;  // the sales chosen
        Decimal roundOffLimit;
        qint64 date = 0;
        QString note;
    };
    // Its question and how its record would show it (the body and the send are the form's); or
    // why it cannot go.
    static std::variant<MoneyDraft, QString> draftOf(const RepayInput &in);

    // `argument`: the buyer's DebtBuyerItem (only its name is used), or none.
    explicit BuyerSaleRepayPage(const QVariant &argument = {}, QWidget *parent = nullptr);
    ~BuyerSaleRepayPage() override;

    RepayFormScaffold *scaffold() const { return m_scaffold; }
    bool isReady() const { return m_ready; }
    QLineEdit *cashField() const { return m_cash; }
    RepayNoteEdit *noteField() const { return m_note; }
    StyledButton *fillButton() const { return m_fill; }
    RepaySwitchTile *prepayTile() const { return m_prepayTile; }
    RepaySwitchTile *roundOffTile() const { return m_roundOffTile; }
    RepaySwitchTile *smsSwitch() const { return m_smsSwitch; }
    PayMethodSegments *payMethods() const { return m_payMethods; }
    StyledButton *submitButton() const;
    KitText *debtText() const { return m_debtText; }
    KitText *dateText() const { return m_dateText; }
    QDateTime repayDate() const { return m_repayDate; }
    // The open confirmation, if any.
    BaseDialog *confirmDialog() const;
    bool isSending() const { return m_write.isSending(); }
    bool isReading() const { return m_write.isReading(); }
    MoneyWriteNotice *notice() const { return m_notice; }

private:
    void startUp();
    void render();
    Figures figures() const;
    Decimal cashOrZero() const;
    void setCashText(const QString &text);
    // What a submit would send now, or why nothing can go.
    std::variant<MoneyDraft, QString> draft();
    // The buyer and the repayment's day: their repayments are read, the snapshot a send is
    // recorded with.
    void retarget();

    StateContainer *const m_state;  // the app's, as the page was built
    DebtBuyerItem m_buyer;
    bool m_hasBuyer = false;
    bool m_ready = false;
    QDateTime m_repayDate;
    RepayFormScaffold *m_scaffold = nullptr;
    KitText *m_dateText = nullptr;
    KitText *m_debtText = nullptr;
    QWidget *m_prepayRow = nullptr;
    RepaySwitchTile *m_prepayTile = nullptr;
    StyledButton *m_fill = nullptr;
    QLineEdit *m_cash = nullptr;
    PayMethodSegments *m_payMethods = nullptr;
    QWidget *m_roundOffRow = nullptr;
    RepaySwitchTile *m_roundOffTile = nullptr;
    RepayNoteEdit *m_note = nullptr;
    EntityPrimaryButton *m_submit = nullptr;
    RepaySwitchTile *m_smsSwitch = nullptr;
    EntitySurfaceCard *m_smsCard = nullptr;
    MoneyWriteNotice *m_notice = nullptr;
    // What the last repayment sent shows once it is stored.
    SaleSaveSuccessInfo m_sentInfo;
    MoneyWriteForm m_write;
    SubscriptionScope m_subscriptions;

    void _fillRepayAmount();
    void _setIsSendSms(bool on);
    QCoro::Task<> _selectDate();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _onUsePrepayChanged(bool on);
    void _setIsMljq(bool on);
    void _submitRepay();
};
