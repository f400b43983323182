#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/decimal.h"
#include "data/car_goods_ledger_state.h"
#include "state/subscription_scope.h"
#include "widgets/tap_area.h"

class AppListView;
class CarGoodsCompactButton;
class EmptyView;
class KitText;
class QLineEdit;
class QStackedLayout;
class SearchTextField;
class StateContainer;
class StatisticAdaptiveListScaffold;
class StatisticFilterCard;
class StatisticMetricChip;
class StyledButton;
class TimeSelectorPanel;
template <class T>
class StatisticSpreadsheetList;

// A filled box that shows its choice (or its hint) and opens a choice sheet; Enter, Space or a
// tap opens it.
class LedgerSelector : public TapArea {
public:
    struct Item {
        QString label;
        QString value;
    };
    LedgerSelector(const QString &hint, std::function<void(const QString &value)> onChosen, QWidget *parent = nullptr);
    void setItems(const QList<Item> &items, std::optional<QString> current);
    void setOnChosen(std::function<void(const QString &value)> onChosen) { m_onChosen = std::move(onChosen); }
    // What the box shows: the chosen label, the hint when nothing is chosen.
    QString shownText() const;
    void setCompact(bool compact);
    QSize sizeHint() const override;
    void open();

protected:
    void tapped() override { open(); }
    void paintEvent(QPaintEvent *) override;

private:
    QString m_hint;
    QList<Item> m_items;
    std::optional<QString> m_current;
    std::function<void(const QString &)> m_onChosen;
    bool m_compact = false;
};

// The card of the ledger's dialogs: a title, the form and its actions at the bottom right
// ("取消" and the primary one, or the primary one alone). Enter in a one-line field runs the
// primary action; Esc closes.
class LedgerDialog : public QWidget {
public:
    LedgerDialog(const QString &title, QWidget *content, const QString &confirmText, std::function<void()> onConfirm,
                 bool withCancel, int maxWidth, QWidget *parent = nullptr);
    StyledButton *confirmButton() const { return m_confirm; }
    StyledButton *cancelButton() const { return m_cancel; }
    void showOn(QWidget *context);
    void close();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_maxWidth;
    StyledButton *m_confirm = nullptr;
    StyledButton *m_cancel = nullptr;
};

// The in-memory payment ledger of truck loads, for administrators: register an amount to pay
// per truck and project, record payments against it, filter and sum. Its three dialogs live
// here too.
class CarGoodsLedgerPage : public QWidget {
public:
    static const QStringList kPayMethods;

    explicit CarGoodsLedgerPage(QWidget *parent = nullptr);

    // An amount typed into a dialog, as stored: above 0, at most two decimals (rounded) and
    // within the money limit; none otherwise.
    static std::optional<QString> readAmount(const QString &typed);
    static QString currency(const QString &amount);
    static QString currency(const Decimal &amount);
    // What a record's unpaid amount is: total - paid, never below 0.
    static Decimal unpaidOf(const CarGoodsLedgerRecord &record);

    bool isLocked() const;
    bool isTableShown() const;
    StatisticAdaptiveListScaffold *scaffold() const { return m_scaffold; }
    SearchTextField *keywordField() const { return m_keyword; }
    LedgerSelector *projectSelector() const { return m_project; }
    LedgerSelector *statusSelector() const { return m_status; }
    StyledButton *registerButton() const { return m_registerButton; }
    StyledButton *projectButton() const { return m_projectButton; }
    AppListView *recordList() const { return m_cards; }
    // Stands for the records when the filters leave none, as a list or a table.
    EmptyView *emptyView() const { return m_empty; }
    QWidget *tableWidget() const;
    QStringList summaryValues() const;
    const QList<CarGoodsLedgerRecord> &records() const { return m_records; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *buildLedger();
    QWidget *buildLock();
    void sync();
    void relayout();
    int cardHeight(int item) const;
    void paintCard(QPainter *p, const QRect &rect, int item, bool hovered) const;
    QRectF payButtonRect(const QRectF &card) const;

    StateContainer &m_state;

    QList<CarGoodsLedgerRecord> m_records;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_lock = nullptr;
    QWidget *m_ledger = nullptr;
    QWidget *m_column = nullptr;
    StatisticAdaptiveListScaffold *m_scaffold = nullptr;
    StatisticFilterCard *m_filterCard = nullptr;
    QWidget *m_filters = nullptr;
    SearchTextField *m_keyword = nullptr;
    LedgerSelector *m_project = nullptr;
    LedgerSelector *m_status = nullptr;
    TimeSelectorPanel *m_time = nullptr;
    StyledButton *m_registerButton = nullptr;
    StyledButton *m_projectButton = nullptr;
    QList<StatisticMetricChip *> m_chips;
    QStackedLayout *m_contentStack = nullptr;
    QWidget *m_listPanel = nullptr;
    QWidget *m_listCard = nullptr;
    QStackedLayout *m_listStack = nullptr;
    EmptyView *m_empty = nullptr;
    AppListView *m_cards = nullptr;
    StatisticSpreadsheetList<CarGoodsLedgerRecord> *m_table = nullptr;
    bool m_compact = false;
    SubscriptionScope m_subscriptions;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // The dialogs; each gives the dialog it opened (none when it opened nothing).
    LedgerDialog *_openRegisterDialog();
    LedgerDialog *_openPayDialog(const CarGoodsLedgerRecord &record);
    LedgerDialog *_openProjectSettingDialog();
};
