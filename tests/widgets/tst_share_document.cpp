// The shared document of the share previews: a table that fits the width it is given with its
// texts whole (wrapped, never cut), figures on one line, rows as blocks where even the narrowest
// columns do not fit, and the frame that keeps the document inside the window at every size.
#include <QApplication>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/share_document.h"

namespace {

StatisticTableColumn col(const QString &title, double width, bool numeric = false) {
    StatisticTableColumn c;
    c.title = title;
    c.width = width;
    c.numeric = numeric;
    return c;
}

// The statement's nine columns, 964 wide, over rows with long texts in the text columns.
ShareDocument::Table statement(int rows) {
    ShareDocument::Table t;
    t.columns = {col("序号", 44),  col("货品", 88),        col("记账明细", 220), col("附加", 128), col("日期", 132),
                 col("应收", 84, true), col("已收", 84, true), col("欠款", 84, true), col("备注", 100)};
    for (int i = 0; i < rows; ++i)
        t.rows << QList<StatisticTableCellData>{
            {QString::number(i + 1), {}, {}, {}},
            {QStringLiteral("红富士苹果（精品大果）"), {}, 700, {}},
            {QStringLiteral("2箱/(26斤(毛重)-5斤(皮重)=21斤) x 2.5元/斤 = 52.5元"), {}, 600, {}},
            {QStringLiteral("+ 5(运费)"), {}, {}, {}},
            {QStringLiteral("2025-03-03 12:06:40"), {}, {}, {}},
            {QStringLiteral("¥12345678.5"), {}, {}, {}},
            {QStringLiteral("¥0"), {}, 700, {}},
            {QStringLiteral("已结清(抹零¥5)"), {}, 700, {}},
            {QStringLiteral("早市第二车，明天补货"), {}, {}, {}}};
    return t;
}

// A day's bill of seven columns, 748 wide: short names and figures, a long 记账明细.
ShareDocument::Table bill(int rows) {
    ShareDocument::Table t;
    t.columns = {col("序号", 44),       col("买家", 96),        col("货品", 88),       col("记账明细", 220),
                 col("卖货日期", 132), col("应收", 84, true), col("欠款", 84, true)};
    for (int i = 0; i < rows; ++i)
        t.rows << QList<StatisticTableCellData>{{QString::number(i + 1), {}, {}, {}},
                                                {QStringLiteral("陈记水果批发"), {}, 700, {}},
                                                {QStringLiteral("红富士苹果"), {}, {}, {}},
                                                {QStringLiteral("2箱/(26斤(毛重)-5斤(皮重)=21斤) x 2.5元/斤 = 52.5元"), {}, {}, {}},
                                                {QStringLiteral("2025-03-03 12:06:40"), {}, {}, {}},
                                                {QStringLiteral("¥57.5"), {}, {}, {}},
                                                {QStringLiteral("¥45.5"), {}, 700, {}}};
    return t;
}

// A band's ground (its commonest colour) and the strongest contrast on it of the pixels of `hue`:
// the glyphs' full ink, where the edges only blend it with the ground.
double inkContrast(const QImage &band, const QColor &hue) {
    const QColor ground = commonestColor(band);
    double best = 1;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x) {
            const QColor c = band.pixelColor(x, y);
            const int turn = std::abs(c.hsvHue() - hue.hsvHue());
            if (c.hsvSaturation() < 60 || std::min(turn, 360 - turn) > 20) continue;
            best = std::max(best, KitColors::contrast(c, ground));
        }
    return best;
}

double oneLine(const QString &text, int weight) {
    return QFontMetricsF(KitMetrics::font(ShareDocument::kMinPx, weight)).horizontalAdvance(text);
}

}  // namespace

class TstShareDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns share out the width exactly; a text too long for its column wraps (its row grows),
    // amounts stay on one line; too narrow for even the least widths, rows become blocks.
    void tableFitsTheWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("its own width") << 964.0 << false;
        QTest::newRow("wider") << 1180.0 << false;
        QTest::newRow("759 window") << 700.0 << false;
        QTest::newRow("420 window") << 360.0 << true;
    }
    void tableFitsTheWidth() {
        QFETCH(double, width);
        QFETCH(bool, stacked);
        const ShareDocument::Table t = statement(3);
        const ShareTableGeometry g = ShareDocument::layoutTable(t, width);
        QCOMPARE(g.stacked, stacked);
        QCOMPARE(g.rowHeights.size(), 3);
        const double oneRow = QFontMetricsF(KitMetrics::font(ShareDocument::kMinPx, 500)).height();
        if (stacked) {
            // A block holds every cell as title and value: several lines.
            QVERIFY(g.rowHeights[0] > 3 * oneRow);
            return;
        }
        double sum = 0;
        for (double w : g.widths) sum += w;
        QVERIFY2(qAbs(sum - width) < 0.5, qPrintable(QString::number(sum)));
        for (int c : {5, 6, 7})
            QVERIFY(g.widths[c] >= oneLine(t.rows[0][c].text, t.rows[0][c].fontWeight.value_or(500)) + 12);
        const bool wraps = g.widths[2] - 12 < oneLine(t.rows[0][2].text, 600);
        QCOMPARE(g.rowHeights[0] > oneRow + 14 + 1, wraps);
    }

    // The table form keeps four characters a line in a text column and a text to three lines:
    // where the columns cannot, the rows become blocks, though narrower columns would still
    // stand side by side.
    void fewLinesOrBlocks_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("its own width") << 748.0 << false;
        QTest::newRow("759 window") << 700.0 << false;
        QTest::newRow("500 window") << 440.0 << true;
        QTest::newRow("420 window") << 364.0 << true;
    }
    void fewLinesOrBlocks() {
        QFETCH(double, width);
        QFETCH(bool, stacked);
        const ShareDocument::Table t = bill(2);
        const ShareTableGeometry g = ShareDocument::layoutTable(t, width);
        QCOMPARE(g.stacked, stacked);
        if (stacked) {
            // Each cell but the index as its column's title and its text.
            const auto pairs = ShareDocument::blockPairs(t, 1);
            QCOMPARE(pairs.size(), 6);
            QCOMPARE(pairs.first(), std::pair(QStringLiteral("买家"), QStringLiteral("陈记水果批发")));
            QCOMPARE(pairs.last(), std::pair(QStringLiteral("欠款"), QStringLiteral("¥45.5")));
            return;
        }
        const double line = QFontMetricsF(KitMetrics::font(ShareDocument::kMinPx, 500)).height();
        for (double h : g.rowHeights)
            QVERIFY2(h <= 4 * line + 14 + 0.5, qPrintable(QString::number(h / line)));
    }

    // No rows: the header and one row for the empty text.
    void emptyTable() {
        ShareDocument::Table t = statement(0);
        t.emptyText = QStringLiteral("暂无分享账单");
        const ShareTableGeometry g = ShareDocument::layoutTable(t, 964);
        QVERIFY(!g.stacked);
        QCOMPARE(g.rowHeights.size(), 1);
        QVERIFY(g.height > g.headerHeight);
    }

    // In its frame the document is never wider than the window, up to its own width, and its
    // texts are never under 12 px, however small a size the page asks for.
    void frameKeepsTheDocumentInTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("900 x 500") << QSize(900, 500);
        QTest::newRow("759 x 900") << QSize(759, 900);
        QTest::newRow("420 x 800") << QSize(420, 800);
    }
    void frameKeepsTheDocumentInTheWindow() {
        QFETCH(QSize, window);
        QWidget win;
        auto *lay = new QVBoxLayout(&win);
        lay->setContentsMargins(0, 0, 0, 0);
        auto *doc = new ShareDocument;
        doc->setHeading({{QStringLiteral("欠账单：一个名字很长很长很长的水果批发部东门市场二号棚"), 17, 700},
                         {QStringLiteral("分享日期：2025-03-03 12:00"), 9, 400}});
        doc->setInfo({{QStringLiteral("摊位名称：老李蔬菜档"), 13, 500}},
                     {{{}, {QStringLiteral("欠账：¥12345678.5"), 13, 700}}, {{}, {QStringLiteral("共 120 笔"), 13, 700}}});
        doc->setTable(statement(40));
        auto *frame = new ShareDocumentFrame(doc);
        frame->setPadding(QMargins(12, 12, 12, 12));
        lay->addWidget(frame);
        win.resize(window);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QTRY_VERIFY(doc->width() > 0);
        QVERIFY(doc->width() <= frame->scrollArea()->viewport()->width() - 24);
        QVERIFY(doc->width() <= doc->naturalWidth());
        QCOMPARE(doc->height(), doc->heightForWidth(doc->width()));
        QCOMPARE(frame->scrollArea()->horizontalScrollBar()->maximum(), 0);
        // The share time asked for 9 px: drawn at 12.
        QCOMPARE(doc->smallestPx(), 12.0);
        // Wider again: the document follows, up to its natural width.
        win.resize(1400, 800);
        QTRY_COMPARE(doc->width(), doc->naturalWidth());
    }

    // Money keeps the colours the light theme gives it; on every ground of the document (the info
    // box, plain and striped rows, as a table or as blocks) it reads at 4.5:1 in both themes.
    void moneyColoursRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light, table") << false << 728;
        QTest::newRow("dark, table") << true << 728;
        QTest::newRow("light, blocks") << false << 388;
        QTest::newRow("dark, blocks") << true << 388;
    }
    void moneyColoursRead() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        KitTheme::setDark(dark);
        const auto restore = qScopeGuard([] { KitTheme::setDark(false); });
        const QColor red = QColor::fromRgba(0xFFC75146);
        const QColor green = QColor::fromRgba(0xFF2E7D32);
        ShareDocument doc;
        doc.setInfo({}, {{{QStringLiteral("还款："), 13, 400, {}, ShareDocText::Role::muted},
                          {QStringLiteral("¥500"), 13, 700, green}}});
        ShareDocument::Table t = statement(2);
        for (QList<StatisticTableCellData> &row : t.rows) {
            row[6].color = green;
            row[7] = {QStringLiteral("¥12.5"), red, 700, {}};
        }
        doc.setTable(t);
        doc.resize(width, doc.heightForWidth(width));
        const ShareTableGeometry g = doc.tableGeometry();
        QCOMPARE(g.stacked, width < 400);
        const QImage img = doc.grab().toImage();
        const int left = ShareDocument::kPad + 2, inner = width - 2 * ShareDocument::kPad - 4;
        const double tableTop = doc.height() - ShareDocument::kPad - g.height;
        const QImage info = img.copy(left, ShareDocument::kPad + 2, inner, int(tableTop) - 12 - ShareDocument::kPad - 4);
        QVERIFY2(inkContrast(info, green) >= 4.5, qPrintable(QString::number(inkContrast(info, green))));
        double top = tableTop + g.headerHeight;
        for (int i = 0; i < g.rowHeights.size(); ++i) {
            const QImage row = img.copy(left, int(top) + 2, inner, int(g.rowHeights[i]) - 4);
            top += g.rowHeights[i];
            for (const QColor &hue : {red, green})
                QVERIFY2(inkContrast(row, hue) >= 4.5,
                         qPrintable(QStringLiteral("row %1, %2: %3").arg(i).arg(hue.name()).arg(inkContrast(row, hue))));
        }
    }
};

QTEST_MAIN(TstShareDocument)
#include "tst_share_document.moc"
