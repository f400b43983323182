// Money on the pages: every table column, card figure and summary writes an amount through the
// one formatter, so one amount reads the same everywhere ("¥" directly before the figure, at most
// two decimals, no grouping), and an unnamed goods or buyer reads the same in tables and cards.
#include <QtTest/QTest>

#include "common/sale_role_labels.h"
#include "data/sale_goods_provider.h"
#include "data/sale_item.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "home/page/sale_repay/debt_buyer_card.h"
#include "home/page/statistic/borrow_repay_detail_page.h"
#include "home/page/statistic/borrow_repay_list_page.h"
#include "home/page/statistic/repay_list_page.h"
#include "home/page/statistic/sale_goods_item_widget.h"
#include "home/page/statistic/sale_item_widget.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "util/money_text.h"
#include "widgets/app_list_view.h"

namespace {

SaleItem openSale(const QString &amount) {
    SaleItem s;
    s.buyer_name = QStringLiteral("张三");
    s.goods_name = QStringLiteral("白菜");
    s.should_amount = amount;
    s.real_amount = amount;
    s.debt = amount;
    s.state = 0;
    return s;
}

QString valueOf(const QList<SaleItemWidget::AmountCell> &cells, const QString &label) {
    for (const auto &c : cells)
        if (c.label == label)
            return c.value;
    return QStringLiteral("(none)");
}

}  // namespace

class TstMoneyForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePlaceOneForm_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents with a trailing zero") << "57.50" << "¥57.5";
        QTest::newRow("whole") << "55.00" << "¥55";
        QTest::newRow("four figures, no grouping") << "1280.50" << "¥1280.5";
        QTest::newRow("five figures and cents") << "48210.75" << "¥48210.75";
        QTest::newRow("half a cent rounds away") << "0.125" << "¥0.13";
        QTest::newRow("a negative amount") << "-20.00" << "¥-20";
    }
    void onePlaceOneForm() {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        QCOMPARE(MoneyText::yuan(amount), shown);
        const SaleItem sale = openSale(amount);

        // The sale table: due, received and the open debt.
        const QList<StatisticTableCellData> row = StatisticSaleItemTableConfig::buildRow(sale, 0);
        QCOMPARE(row[6].text, shown);
        QCOMPARE(row[7].text, shown);
        QCOMPARE(row[8].text, shown);

        // The sale card and the buyer account's entry tile.
        const QList<SaleItemWidget::AmountCell> card = SaleItemWidget::amountCells(sale, std::nullopt);
        QCOMPARE(valueOf(card, QStringLiteral("应收")), shown);
        QCOMPARE(valueOf(card, QStringLiteral("已收")), shown);
        for (const DebtAmountMetricCell &c : DebtEntryAmountMetricsRow::cells(sale, nullptr))
            QCOMPARE(c.value, shown);

        // The repay tab's buyer card.
        QCOMPARE(DebtBuyerCard::amountText(amount), shown);

        // Sales by goods.
        SaleGoodsInfo goods;
        goods.goods_name = QStringLiteral("白菜");
        goods.should_amount = amount;
        goods.real_amount = amount;
        goods.debt = amount;
        for (const SaleGoodsItemWidget::Chip &chip : SaleGoodsItemWidget::chips(goods, std::nullopt))
            if (chip.label != QStringLiteral("数量") && chip.label != QStringLiteral("重量"))
                QCOMPARE(chip.value, shown);

        // The repayment report's totals.
        RepayListPage::BuyerSummary summary;
        summary.total = *Decimal::parse(amount);
        const auto chips = RepayListPage::summaryChips(summary);
        QCOMPARE(chips[1].value, MoneyText::yuan(summary.total));
        QCOMPARE(chips[1].value, shown);
    }

    // A repayment, of a sale or of a loan, is one colour wherever it shows: its card's green, never
    // a loan repayment in red beside sale repayments in green.
    void repaymentsOneColour() {
        const MoneyRecordListPage::Config sale = RepayListPage::config();
        const MoneyRecordListPage::Config loan = BorrowRepayListPage::config();
        const MoneyRecordDetailPage::Config loanDetail = BorrowRepayDetailPage::config();
        const QColor card = sale.cardAmountColor;
        for (const QColor &c : {sale.pageColor, sale.tableAmountColor, loan.pageColor, loan.tableAmountColor,
                                loan.cardAmountColor, loanDetail.accent, loanDetail.appliedColor, loanDetail.appliedCardColor})
            QCOMPARE(c, card);
        // Loans are one hue: the repay tab's card, the buyer account's totals and the loan list.
        QCOMPARE(DebtMoneyKind::loan().figure, KitInk::Role::loan);
    }

    // A goods or buyer without a name: the same text in the table as on the card.
    void unnamedReadsAlike() {
        SaleItem sale = openSale(QStringLiteral("10"));
        sale.buyer_name = QStringLiteral("  ");
        sale.goods_name.clear();
        const QList<StatisticTableCellData> row = StatisticSaleItemTableConfig::buildRow(sale, 0);
        QCOMPARE(row[1].text, QStringLiteral("未命名买家"));
        QCOMPARE(row[2].text, QStringLiteral("未命名货品"));
        QCOMPARE(SaleRoleLabels::goodsName(sale.goods_name), row[2].text);
        QCOMPARE(SaleRoleLabels(std::nullopt).counterpartyName(sale.buyer_name), row[1].text);
        UserInfo buyerAccount;
        buyerAccount.user_type = 2;
        QCOMPARE(SaleRoleLabels(buyerAccount).counterpartyName(QString()), QStringLiteral("未命名卖家"));
        QCOMPARE(SaleRoleLabels::goodsName(QStringLiteral("白菜")), QStringLiteral("白菜"));
    }
};

QTEST_MAIN(TstMoneyForms)
#include "tst_money_forms.moc"
