#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "data/debt_buyer_info.h"
#include "data/sale_item.h"
#include "pages/frames/share_preview.h"
#include "state/subscription_scope.h"
#include "widgets/share_document.h"
#include "widgets/statistic_spreadsheet_list.h"

// What the statement shows, read from the holders when it is drawn.
struct DebtShareContent {
    QString buyerName;
    QString stallName;
    QString shareTime;   // yyyy-MM-dd HH:mm
    QString debtText;    // the selected debt as currency
    int count = 0;
    QString prepayText;  // empty: no prepaid balance above 0
    QList<SaleItem> sales;
    QString shouldTitle;
    QString realTitle;
};

// The debt statement of the open sales selected in a buyer's account (the user's text scale
// does not apply): heading, summary box and the table of nine columns, laid out for the width it
// is given up to its natural width (the table's 964 and the padding).
class DebtShareCapture : public ShareDocument {
public:
    explicit DebtShareCapture(QWidget *parent = nullptr);
    void setContent(const DebtShareContent &content);
    const DebtShareContent &content() const { return m_content; }
    static QList<StatisticTableColumn> columnsFor(const QString &realTitle, const QString &shouldTitle);
    // The nine cells of one row (the report row without its counterparty cell).
    static QList<StatisticTableCellData> cellsFor(const SaleItem &sale, int index);

private:
    DebtShareContent m_content;
};

// The preview page of the statement; no screen opens it yet. Its argument, a `DebtBuyerItem` or
// nothing, gives the buyer's name.
class DebtShareView : public SharePreviewPage {
public:
    explicit DebtShareView(const QVariant &argument, QWidget *parent = nullptr);
    ~DebtShareView() override;
    DebtShareCapture *capture() const { return m_capture; }
    static DebtShareContent contentNow(const QString &buyerName);

private:
    DebtShareView(const QString &buyerName, DebtShareCapture *capture, QWidget *parent);
    void sync();
    QString m_buyerName;
    DebtShareCapture *m_capture;
    SubscriptionScope m_subscriptions;
};
