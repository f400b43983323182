/*
 * Checks the export of a car goods settlement to an xlsx workbook and the copying of that workbook
 * to a path the user picks. buildCarGoodsExcel writes into the export folder, then
 * copyToChosenPath asks the file selector for a target and copies the file there. The selector is
 * found through the global AppPlugins registry, so init installs a fake one whose answer each test
 * sets before copying. Workbooks are read back with XlsxSheet, while the row and file name rules
 * are also tested without writing a file.
 */
#include <QtTest/QTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

#include <stdexcept>

#include "common/app_plugins.h"
#include "data/car_goods_item.h"
#include "data/sale_item.h"
#include "engine/api/plugin_registry.h"
#include "plugins/file_selector/file_selector.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/test_hooks.h"
#include "util/desktop_save_dialog.h"
#include "util/share_excel_utils.h"
#include "xlsx_reader.h"

namespace {

// The save dialog as the user answers it: a fixed path, or empty for cancel.
class FakeFileSelector : public QObject, public FileSelector {
    Q_OBJECT
    Q_INTERFACES(FileSelector)
public:
    QString answer;
    // Collects the name proposed at each dialog, so a test can check both the name and how often
    // it was asked.
    QStringList suggested;
    QString saveFilePath(const QString &suggestedName, const QStringList &) override {
        suggested << suggestedName;
        return answer;
    }
    QStringList openFilePaths(const QStringList &, bool) override { return {}; }
};

// Knows a single service, the file selector, and answers null for any other name or plugin.
class FakeRegistry : public engine::PluginRegistry {
public:
    // Not owned: it points at the selector that is a member of the test class.
    QObject *selector = nullptr;
    engine::PluginRegistrar *registrarForPlugin(const QString &) override { return nullptr; }
    QObject *service(const QString &name) const override {
        return name == QLatin1String(FileSelector::kServiceName) ? selector : nullptr;
    }
};

// The values are picked for their formatting: trailing zeros in "120.00", blanks around the name
// of cost 3, and a blank name for cost 4 whose amount 99 must not turn up in the totals.
CarGoodsItem settlement() {
    CarGoodsItem c;
    c.id = 9;
    c.count = QStringLiteral("120.00");
    c.weight = QStringLiteral("3000.5");
    c.category = QStringLiteral("4");
    c.cg_name_1 = QStringLiteral("运费");
    c.cg_amount_1 = QStringLiteral("200.00");
    c.cg_name_3 = QStringLiteral(" 装卸费 ");
    c.cg_amount_3 = QStringLiteral("50.5");
    c.cg_name_4 = QStringLiteral("  ");
    c.cg_amount_4 = QStringLiteral("99");
    c.should_amount = QStringLiteral("1800.00");
    c.real_amount = QStringLiteral("1500");
    c.debt = QStringLiteral("300");
    c.note = QStringLiteral("第二车");
    c.operator_name = QStringLiteral("老王");
    c.date = localTime(2026, 3, 4, 9, 5).toSecsSinceEpoch();
    return c;
}

// A weighed sale and a variant of it. The total fits the parts: 50 x 2.50 = 125.00.
QList<SaleItem> sales() {
    SaleItem a;
    a.goods_name = QStringLiteral("白菜");
    a.buyer_name = QStringLiteral("张三");
    a.count = QStringLiteral("3");
    a.unit_name = QStringLiteral("件");
    a.weight = QStringLiteral("50");
    a.unit = QStringLiteral("2.50");
    a.total_amount = QStringLiteral("125.00");
    a.should_amount = QStringLiteral("125.00");
    a.real_amount = QStringLiteral("100");
    a.debt = QStringLiteral("25.00");
    a.note = QStringLiteral("a|b");
    a.sale_date = localTime(2026, 3, 4, 8, 1, 2).toSecsSinceEpoch();
    // Copied and then altered: type 2 replaces the calculation text in the detail column, and the
    // cleared date and note test empty cells.
    SaleItem quick = a;
    quick.type = 2;
    quick.buyer_name = QStringLiteral("李四");
    quick.sale_date = 0;
    quick.note.clear();
    return {a, quick};
}

// The buyer, due and paid titles repeat the labels that the test passes to buildCarGoodsExcel, so
// the two have to change together.
QStringList titles() {
    return {"序号", "货品", "买家", "记账明细", "日期", "应收", "已收", "欠款", "备注"};
}

// A file that cannot be opened gives empty bytes rather than an error.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestShareExcel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The selector outlives a single test, so its answer and its recorded names are emptied first;
    // otherwise an earlier path would be chosen again.
    void init() {
        m_registry.selector = &m_selector;
        m_selector.answer.clear();
        m_selector.suggested.clear();
        AppPlugins::setRegistry(&m_registry);
    }
    // The registry is global and points at a member of this object, so it must not stay installed
    // after the test.
    void cleanup() { AppPlugins::setRegistry(nullptr); }

    // Built, saved where the user chose, and read back: sheet, text rows, widths.
    void exportedWorkbookReadsBack() {
        // The three labels arrive as arguments: the partner's title, then paid, then due.
        const QString built = waitTask(ShareExcelUtils::buildCarGoodsExcel(
            QStringLiteral("买家"), settlement(), sales(), QStringLiteral("已收"), QStringLiteral("应收"),
            QStringLiteral("三号摊位")));
        QCOMPARE(QFileInfo(built).fileName(), QStringLiteral("车货详情.xlsx"));
        QCOMPARE(QFileInfo(built).absolutePath(), QDir(ShareExcelUtils::exportFolder()).absolutePath());

        QTemporaryDir chosen;
        // The chosen name differs from the suggested one, which shows that the user's choice
        // decides the file name.
        m_selector.answer = chosen.filePath(QStringLiteral("我的导出.xlsx"));
        QVERIFY(waitTask(DesktopSaveDialog::copyToChosenPath(built, QStringLiteral("车货详情.xlsx"))));
        QCOMPARE(m_selector.suggested, QStringList{QStringLiteral("车货详情.xlsx")});
        // Exactly one file in the folder: the copy leaves no temporary file beside it.
        QCOMPARE(QDir(chosen.path()).entryList(QDir::Files), QStringList{QStringLiteral("我的导出.xlsx")});

        const XlsxSheet sheet = XlsxSheet::read(readAll(m_selector.answer));
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.name, QStringLiteral("车货详情"));
        QCOMPARE(sheet.row(1), QStringList{QStringLiteral("车货详情")});
        QCOMPARE(sheet.row(2), QStringList{QStringLiteral("扎帐日期：2026-03-04 09:05    扎帐人：老王    "
                                                          "摊位：三号摊位    备注：第二车")});
        // Amounts lose their trailing zeros here, so 1800.00 reads 1800. Cost 4 is left out for
        // its blank name, and the last number counts the sales passed in.
        QCOMPARE(sheet.row(3), QStringList{QStringLiteral("总件数 120    总重量 3000.5    总样数 4    运费 200    "
                                                          "装卸费 50.5    应收 1800    已收 1500    欠 300    笔数 2")});
        // An empty row separates the summary from the table.
        QVERIFY(sheet.row(4).isEmpty());
        QCOMPARE(sheet.row(5), titles());
        // The calculation cell shows trimmed numbers (2.50 as 2.5), while the due, paid and owed
        // cells keep the stored text, such as "125.00".
        QCOMPARE(sheet.row(6), (QStringList{"1", "白菜", "张三", "3件/50斤 x 2.5元/斤 = 125元", "2026-03-04 08:01:02",
                                            "125.00", "100", "25.00", "a|b"}));
        // The missing date keeps its place as an empty cell, but the empty note comes last and is
        // not read back, which leaves eight cells instead of nine.
        QCOMPARE(sheet.row(7), (QStringList{"2", "白菜", "李四", "快速记账", "", "125.00", "100", "25.00"}));
        QCOMPARE(sheet.lastRow(), 7);

        // The library stores a width with the font's padding: w characters read back as w to w + 1.
        const QList<double> widths{8, 16, 16, 28, 20, 12, 12, 12, 18};
        QCOMPARE(sheet.widths.size(), widths.size());
        for (int c = 0; c < widths.size(); ++c) {
            // Stored columns count from 1 and the list from 0. A width of 8 passes from 8 up to
            // but not including 9; a missing column reads as 0 and fails.
            const double stored = sheet.widths.value(c + 1);
            QVERIFY2(stored >= widths[c] && stored < widths[c] + 1, qPrintable(QString::number(stored)));
        }
    }

    // Rows vary the optional parts. A missing date or operator shows as "-", whereas an empty
    // stall or note drops out together with its label.
    void headerAndTotals_data() {
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("stall");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("saleCount");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("totalsEnd");
        QTest::newRow("no date, no operator, two parts")
            << false << "" << "" << "" << 0 << "扎帐日期：-    扎帐人：-" << "欠 300    笔数 0";
        QTest::newRow("note without stall") << true << "老王" << "" << "n" << 2
                                            << "扎帐日期：2026-03-04 09:05    扎帐人：老王    备注：n" << "笔数 2";
        QTest::newRow("stall without note") << true << "老王" << "摊" << "" << 1
                                            << "扎帐日期：2026-03-04 09:05    扎帐人：老王    摊位：摊" << "笔数 1";
    }
    // Calls carGoodsRows directly, so no file is involved. The rows count from 0 here: at(1) is
    // row 2 of the sheet.
    void headerAndTotals() {
        QFETCH(bool, withDate);
        QFETCH(QString, operatorName);
        QFETCH(QString, stall);
        QFETCH(QString, note);
        QFETCH(int, saleCount);
        CarGoodsItem c = settlement();
        if (!withDate)
            c.date = 0;
        c.operator_name = operatorName;
        c.note = note;
        // Takes the first 0, 1 or 2 of the two sample sales.
        const QList<SaleItem> list = sales().mid(0, saleCount);
        const QList<QStringList> rows = ShareExcelUtils::carGoodsRows(QStringLiteral("卖家"), c, list,
                                                                      QStringLiteral("已付"), QStringLiteral("应付"), stall);
        // Five rows are fixed: title, header, totals, blank and column titles. One more follows
        // for each sale, so two sales make 7.
        QCOMPARE(rows.size(), 5 + saleCount);
        QTEST(rows.at(1).value(0), "header");
        QFETCH(QString, totalsEnd);
        QVERIFY2(rows.at(2).value(0).endsWith(totalsEnd), qPrintable(rows.at(2).value(0)));
        // The caller's own labels must appear in the totals as well as in the column titles
        // checked below.
        QVERIFY(rows.at(2).value(0).contains(QStringLiteral("    应付 1800    已付 1500    ")));
        QCOMPARE(rows.at(4).at(2), QStringLiteral("卖家"));
        QCOMPARE(rows.at(4).at(5), QStringLiteral("应付"));
        QCOMPARE(rows.at(4).at(6), QStringLiteral("已付"));
    }

    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("slash and colon") << "a/b:c" << "a_b_c.xlsx";
        // Nine reserved characters give nine underscores: each is replaced by itself and a run is
        // not merged into one.
        QTest::newRow("every reserved character") << "\\/:*?\"<>|" << "_________.xlsx";
        // The ending is recognised whatever its case, so no second .xlsx is added.
        QTest::newRow("capital ending kept") << "报表.XLSX" << "报表.XLSX";
        QTest::newRow("plain") << "车货详情" << "车货详情.xlsx";
    }
    void safeFileName() {
        QFETCH(QString, name);
        QTEST(TestHooks<ShareExcelUtils>::_safeFileName(name), "safe");
    }

    // A cancelled dialog writes nothing anywhere; the export folder is this user's alone.
    void cancelWritesNothing() {
        const QString built = waitTask(ShareExcelUtils::buildCarGoodsExcel(
            QStringLiteral("买家"), settlement(), {}, QStringLiteral("已收"), QStringLiteral("应收"), QString()));
        // Nothing is directed here; the folder only serves to show that a cancelled dialog writes
        // no file into it.
        QTemporaryDir chosen;
        m_selector.answer.clear();
        // Cancelling is reported as false, not as an exception.
        QVERIFY(!waitTask(DesktopSaveDialog::copyToChosenPath(built, QStringLiteral("车货详情.xlsx"))));
        QVERIFY(QDir(chosen.path()).isEmpty());
        // The built workbook stays in the export folder. It is the only file there although other
        // tests build one too, because the name is the same each time.
        QCOMPARE(QDir(ShareExcelUtils::exportFolder()).entryList(QDir::Files), QStringList{QStringLiteral("车货详情.xlsx")});
        // Masks out all but the read bits for group and others, and neither may be set.
        QCOMPARE(QFileInfo(ShareExcelUtils::exportFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        QVERIFY(QDir(ShareExcelUtils::exportFolder()).absolutePath() != QDir(QDir::tempPath()).absolutePath());
        const XlsxSheet sheet = XlsxSheet::read(readAll(built));
        QVERIFY(sheet.ok);
        // Without sales the sheet ends at the column titles, row 5.
        QCOMPARE(sheet.lastRow(), 5);
    }

    // Failures reach the caller and leave no file at the target.
    void copyFailures() {
        // Three causes in turn: the source is missing, the target's folder does not exist, and no
        // file selector can be found.
        QTemporaryDir chosen;
        m_selector.answer = chosen.filePath(QStringLiteral("x.xlsx"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(DesktopSaveDialog::copyToChosenPath(chosen.filePath("missing.xlsx"), "x.xlsx")));
        // The failed copy must not leave an empty or partial target behind.
        QVERIFY(QDir(chosen.path()).isEmpty());

        m_selector.answer = chosen.filePath(QStringLiteral("no/such/folder/x.xlsx"));
        // This time the source exists and is readable, so the missing target folder is the one
        // reason left to fail.
        QFile source(chosen.filePath(QStringLiteral("source.bin")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("abc");
        source.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(DesktopSaveDialog::copyToChosenPath(source.fileName(), "x.xlsx")));

        // With no registry there is no dialog to ask, which has to be an error and not look like a
        // cancel.
        AppPlugins::setRegistry(nullptr);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(DesktopSaveDialog::copyToChosenPath(source.fileName(), "x.xlsx")));
    }

    // An existing file at the chosen path is replaced.
    void replacesExistingTarget() {
        QTemporaryDir chosen;
        const QString target = chosen.filePath(QStringLiteral("old.xlsx"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Different content with a length of its own, so leftovers of the old file would break the
        // byte comparison at the end.
        old.write(QByteArray(10000, 'x'));
        old.close();
        const QString built = waitTask(ShareExcelUtils::buildCarGoodsExcel(
            QStringLiteral("买家"), settlement(), sales(), QStringLiteral("已收"), QStringLiteral("应收"), QString()));
        m_selector.answer = target;
        QVERIFY(waitTask(DesktopSaveDialog::copyToChosenPath(built, QStringLiteral("车货详情.xlsx"))));
        QCOMPARE(readAll(target), readAll(built));
    }

private:
    // Declared before the registry that points to it, so it is destroyed after it.
    FakeFileSelector m_selector;
    FakeRegistry m_registry;
};

// No GUI application is needed, as the save dialog is replaced by the fake selector.
QTEST_GUILESS_MAIN(TestShareExcel)
#include "tst_share_excel.moc"
