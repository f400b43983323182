#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "data/car_goods_item.h"

// The sum of the truck loads chosen in the list: how many, their pieces and weight, and the
// total of every charge name met among them. Nothing is loaded; all comes from the argument.
class CarGoodsSummaryPage : public QWidget {
public:
    struct Row {
        QString label;
        QString value;
        QString unit;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit CarGoodsSummaryPage(QList<CarGoodsItem> items, QWidget *parent = nullptr);

    // "总件数", "总重量", then one row per charge name in the order first met.
    static QList<Row> buildRows(const QList<CarGoodsItem> &items);
    static QString countLine(int loads);

    const QList<Row> &rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<CarGoodsItem> m_items;
    QList<Row> m_rows;
};
