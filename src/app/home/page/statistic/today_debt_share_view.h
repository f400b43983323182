#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

#include "common/user_info.h"
#include "data/sale_item.h"
#include "pages/frames/share_preview.h"
#include "state/subscription_scope.h"
#include "widgets/share_document.h"
#include "widgets/statistic_spreadsheet_list.h"

class StateContainer;

// The argument of the day's bill: the day, its total debt and number of debts as texts, and the
// sales to list in their order.
struct TodayDebtShareArgs {
    QDateTime date;
    QString totalText;
    QString countText;
    QList<SaleItem> items;
};
Q_DECLARE_METATYPE(TodayDebtShareArgs)

// What the bill shows, read when it is drawn.
struct TodayDebtShareContent {
    QString billTitle;
    QString shareTime;  // yyyy-MM-dd HH:mm
    QString stallName;
    QString totalText;
    QString countText;
    QList<SaleItem> items;
    std::optional<UserInfo> user;
};

// A day's credit sales laid out as a bill, whatever the user's font size: heading, share time,
// stall, the day's debt and the table of seven columns, at the width it is given up to its
// natural one (776: the table and its card padding).
class TodayDebtShareDocument : public ShareDocument {
public:
    explicit TodayDebtShareDocument(QWidget *parent = nullptr);
    void setContent(const TodayDebtShareContent &content);
    const TodayDebtShareContent &content() const { return m_content; }

    static QList<StatisticTableColumn> columnsFor(const std::optional<UserInfo> &user);
    static int tableWidth();
    static QList<StatisticTableCellData> cellsFor(const SaleItem &sale, int index);
    // The rows as painted: "暂无欠账" under "记账明细" alone when there are no sales.
    static QList<QList<StatisticTableCellData>> rowsFor(const QList<SaleItem> &items);
    // The debt line: "欠账 ", the total, four spaces, the count and "笔".
    static QString debtLine(const QString &totalText, const QString &countText);
    // What the listed sales still owe: the sum of their open debts and how many are open. A sale
    // settled with a write-off owes nothing, whatever its debt field holds.
    struct OpenDebt {
        QString totalText;
        QString countText;
    };
    static OpenDebt openDebtOf(const QList<SaleItem> &items);

private:
    TodayDebtShareContent m_content;
};

// The preview of the day's bill; registered as a route, opened by no screen. It makes no request.
class TodayDebtShareView : public SharePreviewPage {
    Q_OBJECT
public:
    explicit TodayDebtShareView(const QVariant &argument, QWidget *parent = nullptr);
    ~TodayDebtShareView() override;

    // The route's argument, or the current time, "¥0", "0" and no sales when it is none.
    static TodayDebtShareArgs argsOf(const QVariant &argument);

    TodayDebtShareDocument *document() const { return m_document; }

private:
    TodayDebtShareView(const QVariant &argument, TodayDebtShareDocument *document, QWidget *parent);
    void sync();

    TodayDebtShareArgs m_args;
    TodayDebtShareDocument *m_document;
    StateContainer &m_state;
    SubscriptionScope m_subscriptions;

    // "卖货单：yyyy-MM-dd", "买货单：…" for a buyer account.
    static QString _billTitle(const std::optional<UserInfo> &user, const QDateTime &date);
};
