#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

#include "data/debt_buyer_info.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"
#include "widgets/statistic_spreadsheet_list.h"

class MyAppBar;
class QPainter;
class QScrollArea;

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

// The debt statement of the open sales selected in a buyer's account, drawn at its own fixed
// size (the user's text scale does not apply): heading, summary box and a table 964 wide.
class DebtShareCapture : public QWidget {
public:
    static constexpr int kTableWidth = 964;
    static constexpr int kBoxWidth = kTableWidth + 28;

    explicit DebtShareCapture(QWidget *parent = nullptr);
    void setContent(const DebtShareContent &content);
    const DebtShareContent &content() const { return m_content; }
    static QList<StatisticTableColumn> columnsFor(const QString &realTitle, const QString &shouldTitle);
    static double tableWidth(const QList<StatisticTableColumn> &columns);
    // The nine cells of one row (the report row without its counterparty cell).
    static QList<StatisticTableCellData> cellsFor(const SaleItem &sale, int index);
    // A bill table at `topLeft`: the header of `columns` and one row per entry of `rows`, each
    // cell its column's width on one line; with no rows `emptyText` in a row `emptyHeight` high.
    // Odd rows are tinted. Returns the table's height.
    struct TableLook {
        bool centred = false;  // every text centred; else figures right, texts left
        QString emptyText;
        int emptyHeight = 48;
    };
    static int paintTable(QPainter &p, QPointF topLeft, const QList<StatisticTableColumn> &columns,
                          const QList<QList<StatisticTableCellData>> &rows, const TableLook &look,
                          const QWidget *context);
    static int tableHeight(int rowCount, const TableLook &look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int contentHeight() const;
    DebtShareContent m_content;
};

// The preview page of the statement; no screen opens it yet. Its argument, a `DebtBuyerItem` or
// nothing, gives the buyer's name.
class DebtShareView : public QWidget {
public:
    explicit DebtShareView(const QVariant &argument, QWidget *parent = nullptr);
    ~DebtShareView() override;
    DebtShareCapture *capture() const { return m_capture; }
    QScrollArea *scrollArea() const { return m_scroll; }
    static DebtShareContent contentNow(const QString &buyerName);

    // A share preview's column on `page`: the app bar ("分享预览" under `title`) over a scroll
    // area that holds `document` at its own size, centred at the top.
    static void buildPreview(QWidget *page, const QString &title, QWidget *document, MyAppBar *&appBar, QScrollArea *&scroll);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void sync();
    QString m_buyerName;
    MyAppBar *m_appBar;
    QScrollArea *m_scroll;
    QWidget *m_cardHost;
    DebtShareCapture *m_capture;
    SubscriptionScope m_subscriptions;
};
