// The sale tables at the default window (1280 × 720) and a small one (900 × 500) with long names
// and notes: every text keeps room for six characters, figures stay whole, a date takes its
// two-figure year where room is short, a note or an account line takes a second line before it
// is cut and keeps its text as a tooltip; the buyer account shows ten whole rows.
#include <QApplication>
#include <QFontMetricsF>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest/QTest>

#include "debt/debt_fixture.h"
#include "support/text_audit.h"
#include "home/page/debt/buyer_debt_detail_debt_view.h"
#include "home/page/debt/buyer_debt_detail_page.h"
#include "home/page/debt/buyer_debt_repay_bar.h"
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
    // The view has no meta-object of its own: findChildren would take any scroll area for one.
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        if (auto *v = dynamic_cast<StatisticSpreadsheetView *>(area); v && v->isVisible() && v->arguments().itemCount > 0)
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
            QVERIFY2(widths[c] - 2 * v->cellPadding() - 1 >= six,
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
        // The long note is the first to give up width: it takes a second line, and where it is
        // cut it keeps its whole text as the tooltip.
        const int note = columnTitled(v, {"备注"});
        QVERIFY(note >= 0);
        const StatisticSpreadsheetView::CellLines lines = v->cellLines(1, note);
        QVERIFY(!lines.second.isEmpty());
        QCOMPARE(v->cellToolTip(cellCentre(v, 1, note)), lines.cut ? kNote : QString());
        const int detail = columnTitled(v, {"记账明细"});
        QVERIFY(detail >= 0);
        // The note gives up width before the account line: where an account line is cut, so is it.
        bool detailCut = false;
        for (int row = 0; row < v->arguments().itemCount; ++row)
            detailCut = detailCut || v->cellLines(row, detail).cut;
        QVERIFY2(!detailCut || lines.cut, qPrintable(QStringLiteral("备注 %1, 记账明细 %2").arg(widths[note]).arg(widths[detail])));
    }

    // At the default window and a small one, every text column keeps six characters; a date is
    // whole, with its two-figure year where the table is short of room; a long note and a long
    // account line take a second line before they are cut, and a cut one keeps its tooltip.
    void everyTextKeepsSixCharacters_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("args");
        for (const QSize size : {QSize(1280, 720), QSize(900, 500)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("buyer account" + at)) << size << "/buyer_debt_detail_page" << QVariant::fromValue(DebtSamples::buyer());
            QTest::newRow(qPrintable("卖货记录" + at)) << size << "/sale_list_page" << QVariant();
            QTest::newRow(qPrintable("今日欠款" + at)) << size << "/today_debt_list_page" << QVariant();
            QTest::newRow(qPrintable("one goods' sales" + at)) << size << "/sale_goods_detail_page"
                                                  << QVariant(QVariantMap{{"goodsName", kGoods}, {"saleCount", "14"}});
        }
    }
    void everyTextKeepsSixCharacters() {
        QFETCH(QSize, window);
        QFETCH(QString, path);
        QFETCH(QVariant, args);
        m_env.window->resize(window);
        QWidget *page = open(path, args);
        StatisticSpreadsheetView *v = nullptr;
        QTRY_VERIFY((v = shownTable(page)) && v->arguments().itemCount == 14);
        // Laid out across the window.
        QTRY_VERIFY(v->viewport()->width() > window.width() * 0.7);
        const auto problems = [&] {
            QStringList out;
            const StatisticTableGeometry &geo = v->geometryValues();
            const QList<StatisticTableColumn> &cols = v->arguments().columns;
            const QList<PaintedText> painted = paintedTexts(v->viewport());
            // What a cell shows: its painted runs, line by line.
            const auto shownIn = [&](int row, int c) {
                const QRectF cell(v->headerCellRect(c).left(), v->rowPartRect(row, true).top(), v->headerCellRect(c).width(),
                                  geo.rowHeight);
                QMap<int, QString> lines;
                for (const PaintedText &t : painted)
                    if (cell.contains(t.box.center()))
                        lines[qRound(t.baseline.y())] += t.text;
                return lines.values();
            };
            QList<int> rows;
            for (int row = 0; row < v->arguments().itemCount; ++row) {
                const QRectF r = v->rowPartRect(row, true);
                if (r.top() >= geo.headerHeight && r.bottom() <= v->viewport()->height())
                    rows << row;
            }
            bool anyCut = false;
            for (int c = 0; c < cols.size(); ++c) {
                const StatisticTableColumn &col = cols[c];
                if (col.numeric || col.isIndexColumn() || col.header || col.title.contains(QStringLiteral("日期")))
                    continue;
                const bool twoLines = col.title == QStringLiteral("备注") || col.title == QStringLiteral("记账明细");
                for (int row : std::as_const(rows)) {
                    const QString tip = v->cellToolTip(cellCentre(v, row, c));
                    if (tip.isEmpty())
                        continue;
                    anyCut = true;
                    const QStringList lines = shownIn(row, c);
                    QString shown = lines.join(QString());
                    shown.remove(QChar(0x2026));
                    // Six characters at least, the note and the account line on two lines, and the
                    // whole text as the tooltip.
                    if (shown.size() < 6)
                        out << QStringLiteral("%1 of row %2 shows '%3'").arg(col.title).arg(row + 1).arg(lines.join(u'|'));
                    if (twoLines && lines.size() < 2)
                        out << QStringLiteral("%1 of row %2 cut on one line: '%3'").arg(col.title).arg(row + 1).arg(lines.join(u'|'));
                    if (tip != v->arguments().rowBuilder(row).value(c).text)
                        out << QStringLiteral("%1 of row %2 without its tooltip").arg(col.title).arg(row + 1);
                }
            }
            // The date whole, with a two-figure year beside a cut text.
            const int date = columnTitled(v, {"日期"});
            for (int row : std::as_const(rows)) {
                const QString shown = shownIn(row, date).join(QString());
                if (shown != v->shownCellText(row, date) || !v->cellToolTip(cellCentre(v, row, date)).isEmpty())
                    out << QStringLiteral("the date of row %1 shows '%2'").arg(row + 1).arg(shown);
                else if (anyCut && !QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d ")).match(shown).hasMatch())
                    out << QStringLiteral("'%1' beside a cut text").arg(shown);
            }
            // The long note reads on two lines.
            const int note = columnTitled(v, {"备注"});
            if (shownIn(1, note).size() != 2)
                out << QStringLiteral("the note shows '%1'").arg(shownIn(1, note).join(u'|'));
            return out.join(QStringLiteral("; "));
        };
        QTRY_VERIFY2(problems().isEmpty(), qPrintable(problems()));
    }

    // Ten whole rows under the account's summary and filters, clear of the repay bar and the
    // shadow it casts upwards, at rows of the table's own height: with the system's font, and
    // with the CJK font first, whose lines are the tallest.
    void buyerAccountShowsTenRows_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("system font") << QString();
        QTest::newRow("CJK font first") << QStringLiteral("Noto Sans CJK SC");
    }
    void buyerAccountShowsTenRows() {
        QFETCH(QString, family);
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        if (!family.isEmpty()) {
            QFont f(family);
            f.setPixelSize(14);
            QApplication::setFont(f);
        }
        QWidget *page = open("/buyer_debt_detail_page", QVariant::fromValue(DebtSamples::buyer()));
        StatisticSpreadsheetView *v = nullptr;
        QTRY_VERIFY((v = shownTable(page)) && v->arguments().itemCount == 14);
        const StatisticTableGeometry &geo = v->geometryValues();
        QCOMPARE(geo.rowHeight, StatisticTableGeometry::of(StatisticTableMode::tablet).rowHeight);
        BuyerDebtRepayBar *bar = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("repayBar")))
                if (auto *b = dynamic_cast<BuyerDebtRepayBar *>(w); b && b->isVisible() && b->shadow()->isVisible())
                    bar = b;
            return bar;
        }());
        const auto top = [](const QWidget *w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
        const auto rowsClear = [&] {
            const int viewTop = top(v->viewport());
            const int viewBottom = viewTop + v->viewport()->height();
            const int clearBottom = std::min(viewBottom, top(bar->shadow()));
            int whole = 0;
            for (int row = 0; row < v->arguments().itemCount; ++row) {
                const QRectF r = v->rowPartRect(row, true).translated(0, viewTop);
                if (r.top() >= viewTop + geo.headerHeight && r.bottom() <= clearBottom)
                    ++whole;
            }
            return whole;
        };
        QTRY_VERIFY2(rowsClear() >= 10, qPrintable(QStringLiteral("%1 rows clear of the bar: the table %2..%3, the shadow from %4")
                                                         .arg(rowsClear())
                                                         .arg(top(v->viewport()))
                                                         .arg(top(v->viewport()) + v->viewport()->height())
                                                         .arg(top(bar->shadow()))));
    }
};

QTEST_MAIN(TstTableColumnWidths)
#include "tst_table_column_widths.moc"
