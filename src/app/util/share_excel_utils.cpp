/*
 * Lays out a truck load and its sales as rows of text, encodes them with libxlsxwriter and saves
 * the result as an .xlsx file. buildCarGoodsExcel prepares folder, rows and widths, hands them to
 * encode() on a worker thread, then writes the returned bytes to the final path. Failures reach
 * the caller as exceptions thrown through fail().
 */
#include "util/share_excel_utils.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSaveFile>
#include <QTemporaryDir>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <optional>
#include <stdexcept>

#include "common/library_functions.h"
#include "util/string_extension.h"

namespace {

const QString kSeparator = QStringLiteral("    ");

[[noreturn]] void fail(const QString &what) { throw std::runtime_error(what.toStdString()); }

// Holds plain values only, so it can be moved into the worker's lambda and read there without
// sharing anything.
struct Workbook {
    QString sheetName;
    QList<QStringList> rows;
    QList<double> widths;
};

// The workbook library, opened with the first export: it brings libcrypto with it, which the
// program's first frame should not wait for.
struct XlsxWriter {
    // decltype takes each signature from the library's header without calling the function, so a
    // pointer cannot drift from its declaration.
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::workbook_close) workbook_close;
};

const XlsxWriter &xlsxWriter() {
    // The static is initialised once, with concurrent callers waiting for it. A failed load is
    // remembered too: later exports throw until the program is restarted.
    static const std::optional<XlsxWriter> api = []() -> std::optional<XlsxWriter> {
        // Destroying a QLibrary does not unload the library, so the pointers stay valid after
        // `lib` goes out of scope.
        QLibrary lib(QStringLiteral(MIROLTA_LIBXLSXWRITER));
        if (!lib.load())
            return std::nullopt;
        XlsxWriter x{};
        LibraryFunctions fns(lib);
        fns.get(x.workbook_new_opt, "workbook_new_opt");
        fns.get(x.workbook_add_worksheet, "workbook_add_worksheet");
        fns.get(x.worksheet_write_string, "worksheet_write_string");
        fns.get(x.worksheet_set_column, "worksheet_set_column");
        fns.get(x.workbook_close, "workbook_close");
        return fns.ok() ? std::optional<XlsxWriter>(x) : std::nullopt;
    }();
    if (!api)
        fail(QStringLiteral("the workbook library cannot be loaded"));
    return *api;
}

// The library writes to a file only: it encodes into a staging file of the private folder, whose
// bytes are the encoding.
QByteArray encode(const Workbook &book, const QString &stagingPath, const QString &folder) {
    const XlsxWriter &x = xlsxWriter();
    const QByteArray path = QFile::encodeName(stagingPath);
    // A named, writable buffer, because options.tmpdir is a plain char pointer. It makes the
    // library put its own temporary files in the private folder instead of the system's.
    QByteArray tmpdir = QFile::encodeName(folder);
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook *workbook = x.workbook_new_opt(path.constData(), &options);
    if (!workbook)
        return {};
    lxw_worksheet *sheet = x.workbook_add_worksheet(workbook, book.sheetName.toUtf8().constData());
    // The first failure ends the loops through `ok` instead of returning, so workbook_close is
    // still reached.
    bool ok = sheet != nullptr;
    for (int r = 0; ok && r < book.rows.size(); ++r) {
        const QStringList &cells = book.rows.at(r);
        for (int c = 0; ok && c < cells.size(); ++c) {
            // Empty texts leave the cell unwritten, and an empty list leaves the whole row blank.
            // Everything is written as a string, amounts included. A text above the format's limit
            // of 32767 characters gives an error, which fails the export.
            if (!cells.at(c).isEmpty())
                ok = x.worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells.at(c).toUtf8().constData(),
                                              nullptr) == LXW_NO_ERROR;
        }
    }
    for (int c = 0; ok && c < book.widths.size(); ++c)
        ok = x.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), book.widths.at(c), nullptr) == LXW_NO_ERROR;
    const lxw_error closed = x.workbook_close(workbook);  // frees the workbook in every case
    QByteArray bytes;
    QFile staged(stagingPath);
    // The file is complete only after workbook_close, so it is read here and not earlier. After
    // any failure the bytes stay empty, which is how the caller learns of it.
    if (ok && closed == LXW_NO_ERROR && staged.open(QIODevice::ReadOnly))
        bytes = staged.readAll();
    staged.close();
    // Removed on success and failure alike, after closing, since Windows does not delete a file
    // that is still open.
    QFile::remove(stagingPath);
    return bytes;
}

QString joinParts(const QStringList &parts) { return parts.join(kSeparator); }

}  // namespace

QString ShareExcelUtils::exportFolder() {
    // QTemporaryDir makes a fresh 0700 folder; it is removed when the program ends.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mirolta-export-XXXXXX"));
    // Checked on each call, so a folder that could not be made keeps throwing instead of giving an
    // unusable path.
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder: ") + folder.errorString());
    return folder.path();
}

QString ShareExcelUtils::_safeFileName(const QString &name) {
    QString safe = name;
    // "a/b:c" becomes "a_b_c.xlsx". The ending is compared in lower case, so "A.XLSX" stays as it
    // is.
    for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        safe.replace(c, u'_');
    if (!safe.toLower().endsWith(QStringLiteral(".xlsx")))
        safe += QStringLiteral(".xlsx");
    return safe;
}

// Row 1 is the title, row 2 the header, row 3 the totals, row 4 blank and row 5 the column names.
// Sales start at row 6, so three sales end at row 8.
QList<QStringList> ShareExcelUtils::carGoodsRows(const QString &counterpartyLabel, const CarGoodsItem &settlement,
                                                 const QList<SaleItem> &sales, const QString &paidLabel,
                                                 const QString &dueLabel, const QString &stallName) {
    const QString dateTime = settlement.dateTimeText();
    // Date and operator are always listed, with "-" for an empty value, while stall and note are
    // left out when empty.
    QStringList header{QStringLiteral("扎帐日期：") + (dateTime.isEmpty() ? QStringLiteral("-") : dateTime),
                       QStringLiteral("扎帐人：") +
                           (settlement.operator_name.isEmpty() ? QStringLiteral("-") : settlement.operator_name)};
    if (!stallName.isEmpty())
        header << QStringLiteral("摊位：") + stallName;
    if (!settlement.note.isEmpty())
        header << QStringLiteral("备注：") + settlement.note;

    // The totals are taken from the settlement and not summed from the sales; only the number of
    // entries further down comes from the list.
    QStringList totals{QStringLiteral("总件数 ") + StringExtension::formatDouble(settlement.count),
                       QStringLiteral("总重量 ") + StringExtension::formatDouble(settlement.weight),
                       QStringLiteral("总样数 ") + StringExtension::formatDouble(settlement.category)};
    for (const CarGoodsNamedAmount &cost : settlement.namedAmounts())
        totals << cost.name + u' ' + StringExtension::formatDouble(cost.amount);
    totals << dueLabel + u' ' + settlement.displayShouldAmount() << paidLabel + u' ' + settlement.displayRealAmount()
           << QStringLiteral("欠 ") + settlement.displayDebtAmount()
           << QStringLiteral("笔数 ") + QString::number(sales.size());

    // Header and totals are each joined into a single text, so they fill column A only.
    QList<QStringList> rows{{QString::fromUtf8(kSheetName)}, {joinParts(header)}, {joinParts(totals)}, {}};
    // These nine titles, the cells of each sale below and carGoodsColumnWidths() share one column
    // order; a change to one needs the same change in the others.
    rows.append({QStringLiteral("序号"), QStringLiteral("货品"), counterpartyLabel, QStringLiteral("记账明细"),
                 QStringLiteral("日期"), dueLabel, paidLabel, QStringLiteral("欠款"), QStringLiteral("备注")});
    for (int i = 0; i < sales.size(); ++i) {
        const SaleItem &sale = sales.at(i);
        rows.append({QString::number(i + 1), sale.goods_name, sale.buyer_name, sale.displayDetailStr(),
                     sale.getSaleDateFromTimestamp(), sale.should_amount, sale.real_amount, sale.debt, sale.note});
    }
    return rows;
}

QList<double> ShareExcelUtils::carGoodsColumnWidths() { return {8, 16, 16, 28, 20, 12, 12, 12, 18}; }

// Parameters are taken by value because the coroutine may suspend, and references to a caller's
// temporaries could then dangle.
QCoro::Task<QString> ShareExcelUtils::buildCarGoodsExcel(QString counterpartyLabel, CarGoodsItem settlement,
                                                         QList<SaleItem> sales, QString paidLabel, QString dueLabel,
                                                         QString stallName) {
    const QString folder = exportFolder();
    Workbook book{QString::fromUtf8(kSheetName),
                  carGoodsRows(counterpartyLabel, settlement, sales, paidLabel, dueLabel, stallName),
                  carGoodsColumnWidths()};
    // Each build stages under its own name, so two exports in a row never share a file.
    static QAtomicInteger<quint64> s_builds;
    // The counter is raised before use, so the first build stages as "build-1.xlsx".
    const QString staging = folder + QStringLiteral("/build-%1.xlsx").arg(++s_builds);
    // The lambda owns the workbook and its own copies of both paths, so the worker does not depend
    // on this frame. Awaiting the future keeps the calling thread free during encoding.
    auto encoding = QtConcurrent::run([book = std::move(book), staging, folder] { return encode(book, staging, folder); });
    const QByteArray bytes = co_await std::move(encoding);
    if (bytes.isEmpty())
        fail(QStringLiteral("Excel 编码失败"));

    const QString path = folder + u'/' + _safeFileName(QString::fromUtf8(kSheetName));
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed or
    // short write leaves the previous export intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    co_return path;
}
