#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "data/car_goods_item.h"
#include "data/sale_item.h"

// Builds the truck-load workbook that the detail page lets the user save.
class ShareExcelUtils {
public:
    static constexpr const char *kSheetName = "车货详情";

    // The one-sheet workbook of a truck load and its sales, written to "车货详情.xlsx" in the
    // app's private temporary folder (replacing the previous export); gives the file's path.
    // Throws std::runtime_error ("Excel 编码失败" when the library gives no bytes).
    static QCoro::Task<QString> buildCarGoodsExcel(QString counterpartyLabel, CarGoodsItem settlement,
                                                   QList<SaleItem> sales, QString paidLabel, QString dueLabel,
                                                   QString stallName);

    // The cell texts, row by row from row 1 (an empty row is an empty list), column A first.
    static QList<QStringList> carGoodsRows(const QString &counterpartyLabel, const CarGoodsItem &settlement,
                                           const QList<SaleItem> &sales, const QString &paidLabel,
                                           const QString &dueLabel, const QString &stallName);
    // Widths of columns A to I, in character units.
    static QList<double> carGoodsColumnWidths();

    // The folder exports are written to: made once per run, readable by this user only.
    static QString exportFolder();

private:
    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // Characters a file name may not hold become "_"; ".xlsx" is appended unless present.
    static QString _safeFileName(const QString &name);
};
