// The sale tables at the default window (1280 × 720) with long names: names keep room for six
// characters, figures stay whole, the note gives up width first and keeps its text as a tooltip;
// the buyer account shows at least ten rows.
#include <QFontMetricsF>
#include <QtTest/QTest>

#include "debt/debt_fixture.h"
#include "home/page/debt/buyer_debt_detail_debt_view.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "widgets/kit_metrics.h"
#include "widgets/statistic_spreadsheet_list.h"

namespace {

const QString kBuyer = QStringLiteral("老李蔬菜档（东区）");
const QString kGoods = QStringLiteral("红富士苹果一级");
const QString kNote = QStringLiteral("下午三点前送到档口，现金结一半，余下月底结清，发票随下一车货一起开");

// A sale of the debt samples under long names, every other one with the long note.
JsonValue longSale(int n, qint64 buyerId = 7) {
    JsonValue s = DebtSamples::sale(n, buyerId);
    s.insert(QStringLiteral("buyer_name"), JsonValue(kBuyer));
    s.insert(QStringLiteral("goods_name"), JsonValue(kGoods));
    s.insert(QStringLiteral("note"), JsonValue(n % 2 ? kNote : QString()));
    return s;
}

JsonValue longSales(int rows) {
    JsonValue data = JsonValue::makeArray();
    for (int i = 0; i < rows; ++i)
        data.append(longSale(i));
    return data;
}

JsonValue salePage(int rows) {
    return JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", longSales(rows)}};
}

JsonValue debtPage(int rows) {
    JsonValue page = DebtSamples::detailPage(7, 1, rows, 1);
    page.insert(QStringLiteral("data"), longSales(rows));
    return page;
}

JsonValue truckLoad(int rows) {
    return JsonValue{{"id", 3},           {"count", "40"},      {"weight", "1200.5"},
                     {"category", "2"},   {"operator_name", "老王"}, {"should_amount", "5600"},
                     {"real_amount", "4000"}, {"debt", "1600"}, {"date", 1741000000},
                     {"sales", longSales(rows)}};
}

// The shown table of the page: the report view that has rows.
StatisticSpreadsheetView *shownTable(QWidget *page) {
    if (!page)
        return nullptr;
    for (StatisticSpreadsheetView *v : page->findChildren<StatisticSpreadsheetView *>())
        if (v->isVisible() && v->arguments().itemCount > 0)
            return v;
    return nullptr;
}

int columnTitled(const StatisticSpreadsheetView *v, const QStringList &titles) {
    const QList<StatisticTableColumn> &cols = v->arguments().columns;
    for (int c = 0; c < cols.size(); ++c)
        if (titles.contains(cols[c].title))
            return c;
    return -1;
}

QPointF cellCentre(const StatisticSpreadsheetView *v, int row, int column) {
    return {v->headerCellRect(column).center().x(), v->rowPartRect(row, true).center().y()};
}

}  // namespace

class TstTableColumnWidths : public QObject {
    Q_OBJECT

    DebtEnv m_env;

    QWidget *open(const QString &path, const QVariant &args) {
        NavigatorUtils::push(m_env.nav, path, {.arguments = args});
        return m_env.nav->topPage();
    }

private Q_SLOTS:
    void init() {
        m_env.setUp(QSize(1280, 720));
        m_env.api->on("sale_list", FakeApi::ok(salePage(14)));
        m_env.api->on("today_sale_list", FakeApi::ok(salePage(14)));
        m_env.api->on("sale_goods_detail", FakeApi::ok(salePage(14)));
        m_env.api->on("buyer_debt_detail", FakeApi::ok(debtPage(14)));
        m_env.api->on("car_goods_detail", FakeApi::ok(truckLoad(14)));
    }
    void cleanup() { m_env.tearDown(); }

    void namesFiguresAndNotes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("buyer account") << "/buyer_debt_detail_page" << QVariant::fromValue(DebtSamples::buyer())
                                       << QStringList{"货品"};
        QTest::newRow("卖货记录") << "/sale_list_page" << QVariant() << QStringList{"买家", "货品"};
        QTest::newRow("今日欠账") << "/today_debt_list_page" << QVariant() << QStringList{"买家", "货品"};
        QTest::newRow("one goods' sales")
            << "/sale_goods_detail_page" << QVariant(QVariantMap{{"goodsName", kGoods}, {"saleCount", "14"}})
            << QStringList{"买家", "货品"};
        QTest::newRow("truck-load sales") << "/car_goods_detail_page" << QVariant(QVariantMap{{"carGoodsId", 3}})
                                          << QStringList{"买家", "货品"};
    }
    void namesFiguresAndNotes() {
        QFETCH(QString, path);
        QFETCH(QVariant, args);
        QFETCH(QStringList, names);
        QWidget *page = open(path, args);
        StatisticSpreadsheetView *v = nullptr;
        QTRY_VERIFY((v = shownTable(page)) && v->arguments().itemCount == 14);
        QTRY_VERIFY(v->viewport()->width() > 1000);
        QCOMPARE(v->mode(), StatisticTableMode::tablet);
        const StatisticTableGeometry &geo = v->geometryValues();
        const QList<double> widths = v->resolvedWidths();

        // Six characters of the name font fit, as the painting tests it.
        const double six = QFontMetricsF(KitMetrics::font(geo.bodyFont * v->textScale(), 700))
                               .horizontalAdvance(QString(6, QChar(u'国')));
        for (const QString &title : names) {
            const int c = columnTitled(v, {title});
            QVERIFY2(c >= 0, qPrintable(title));
            QVERIFY2(widths[c] - 2 * geo.padH - 1 >= six,
                     qPrintable(QStringLiteral("%1: %2 px for %3 px of six characters").arg(title).arg(widths[c]).arg(six)));
        }
        // Figures and dates whole in every row.
        const QList<StatisticTableColumn> &cols = v->arguments().columns;
        for (int c = 0; c < cols.size(); ++c) {
            if (!cols[c].numeric && cols[c].kind != StatisticColumnKind::date)
                continue;
            for (int row = 0; row < 8; ++row)
                QVERIFY2(v->cellToolTip(cellCentre(v, row, c)).isEmpty(),
                         qPrintable(QStringLiteral("%1, row %2").arg(cols[c].title).arg(row + 1)));
        }
        // The long note is the one cut, with its whole text as the tooltip.
        const int note = columnTitled(v, {"备注"});
        QVERIFY(note >= 0);
        QCOMPARE(v->cellToolTip(cellCentre(v, 1, note)), kNote);
        const int detail = columnTitled(v, {"记账明细"});
        QVERIFY(detail >= 0);
        QVERIFY2(widths[note] <= widths[detail], qPrintable(QStringLiteral("备注 %1, 记账明细 %2").arg(widths[note]).arg(widths[detail])));
    }

    // Ten rows or more under the account's summary, filters and repay bar, at rows of the
    // table's own height.
    void buyerAccountShowsTenRows() {
        QWidget *page = open("/buyer_debt_detail_page", QVariant::fromValue(DebtSamples::buyer()));
        StatisticSpreadsheetView *v = nullptr;
        QTRY_VERIFY((v = shownTable(page)) && v->arguments().itemCount == 14);
        const StatisticTableGeometry &geo = v->geometryValues();
        QCOMPARE(geo.rowHeight, StatisticTableGeometry::of(StatisticTableMode::tablet).rowHeight);
        QTRY_VERIFY2((v->viewport()->height() - geo.headerHeight) / geo.rowHeight >= 10,
                     qPrintable(QStringLiteral("%1 px of rows").arg(v->viewport()->height() - geo.headerHeight)));
    }
};

QTEST_MAIN(TstTableColumnWidths)
#include "tst_table_column_widths.moc"
