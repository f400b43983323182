/*
 * Turns a stored sale into the ten cells of a table row, and measures the same cells for the
 * column widths without joining their texts. Columns 6 to 8 take both text and width from
 * cellPieces. Columns 1 to 4 and 9 have their text built separately in buildCell, so a change to
 * one side has to be matched in the other or the widths no longer fit what is shown.
 */
#include "pages/reports/statistic_sale_item_table_config.h"

#include "common/sale_role_labels.h"
#include "util/string_extension.h"

namespace {
// This QColor constructor ignores the alpha byte, so the colours are opaque whatever the leading
// FF says.
const QColor kPaidGreen(0xFF2E7D32);
const QColor kDebtRed(0xFFC75146);
const QColor kSettledGreen(0xFF2E8B57);

// The weight of each column's cells, where it is not the table's own for the column.
constexpr int kWeights[StatisticSaleItemTableConfig::kColumnCount] = {0, 700, 0, 600, 0, 0, 0, 700, 700, 0};

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

// Passes pieces on, noting whether there were any.
class AnyPieces final : public SaleTextPieces {
public:
    // Keeps only a reference, so the receiver must outlive this object.
    explicit AnyPieces(SaleTextPieces &out) : m_out(out) {}
    bool any = false;
    void text(QStringView piece) override {
        any = any || !piece.isEmpty();
        m_out.text(piece);
    }
    void amount(const QString &stored) override {
        // An amount counts even when its stored text is empty, whereas an empty text piece does
        // not.
        any = true;
        m_out.amount(stored);
    }

private:
    SaleTextPieces &m_out;
};

// The pieces of a cell text; the index and date columns are whole texts.
void cellPieces(const SaleItem &sale, int column, SaleTextPieces &out) {
    switch (column) {
    case 1:
        out.text(SaleRoleLabels::counterpartyNameNow(sale.buyer_name));
        break;
    case 2:
        out.text(SaleRoleLabels::goodsName(sale.goods_name));
        break;
    case 3:
        // Sales of type 2 show this fixed label in place of their amount pieces.
        if (sale.type == 2) out.text(u"快速记账");
        else sale.totalAmountPieces(out);
        break;
    case 4: {
        AnyPieces any(out);
        sale.shouldAmountPieces(any);
        // Whether the cell is empty is known only after the pieces have gone out, so the dash is
        // added last; nothing has to be taken back, since no visible text was passed on.
        if (!any.any) out.text(u"-");
        break;
    }
    case 6:
        out.text(u"¥");
        out.amount(sale.should_amount);
        break;
    case 7:
        out.text(u"¥");
        // An empty paid amount reads ¥0. Column 6 has no such case and passes its amount on as
        // stored.
        if (sale.real_amount.isEmpty()) out.text(u"0");
        else out.amount(sale.real_amount);
        break;
    case StatisticSaleItemTableConfig::kDebtColumn:
        sale.settlementStatusPieces(out);
        break;
    case 9:
        out.text(sale.note.isEmpty() ? QStringView(u"-") : QStringView(sale.note));
        break;
    default:
        break;
    }
}

// Adds the pieces' widths up.
class MeteredPieces final : public SaleTextPieces {
public:
    // The width is a running sum that the caller must reset before each cell.
    explicit MeteredPieces(StatisticWidthMeter &meter) : m_meter(meter) {}
    double width = 0;
    void text(QStringView piece) override { width += m_meter.piece(piece); }
    void amount(const QString &stored) override {
        // An amount that formatting would leave unchanged is measured directly as a piece; others
        // are measured by their formatted text.
        width += StringExtension::formatsAsItself(stored) ? m_meter.piece(stored)
                                                          : m_meter.formatted(stored, &StringExtension::formatDouble);
    }

private:
    StatisticWidthMeter &m_meter;
};

// Years of four figures wherever the local zone is: such dates differ only in their figures.
// The tablet cuts the years 1900..2099 to two figures, so those and the later ones are two
// classes of equally wide dates (a day away from the turn of 2100 in any zone).
constexpr qint64 kFourFigureYearsFrom = 31536000;       // 1971-01-01 UTC
// Lower bounds are inclusive and upper bounds exclusive. The two days between this bound and the
// next belong to neither class, because there the local year may be 2099 or 2100 depending on the
// zone; 4102444800, the start of 2100 in UTC, is therefore measured on its own.
constexpr qint64 kCutYearsTo = 4102358400;              // 2099-12-31 UTC
constexpr qint64 kKeptYearsFrom = 4102531200;           // 2100-01-02 UTC
constexpr qint64 kFourFigureYearsTo = 253370764800;     // 9998-01-01 UTC
}  // namespace

QList<StatisticTableColumn> StatisticSaleItemTableConfig::columnsFor(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    auto col = [](const QString &title, double width, bool numeric = false,
                  StatisticColumnKind kind = StatisticColumnKind::text) {
        StatisticTableColumn c;
        c.title = title;
        c.width = width;
        c.numeric = numeric;
        c.kind = kind;
        return c;
    };
    // The position in this list is the column number used by the switches, kWeights, kDateColumn
    // and kDebtColumn. Inserting or moving a column means changing all of them, and kColumnCount
    // must equal the list's length.
    return {col(QStringLiteral("序号"), 44, false, StatisticColumnKind::index),
            col(labels.counterpartyLabel(), 96, false, StatisticColumnKind::name),
            col(QStringLiteral("货品"), 88, false, StatisticColumnKind::name),
            col(QStringLiteral("记账明细"), 280, false, StatisticColumnKind::detail),
            col(QStringLiteral("附加"), 128),
            col(QStringLiteral("日期"), 132, false, StatisticColumnKind::date),
            col(labels.shouldAmountLabel(), 84, true),
            col(labels.realAmountLabel(), 84, true),
            col(QStringLiteral("欠款"), 84, true),
            col(QStringLiteral("备注"), 100, false, StatisticColumnKind::note)};
}

QList<StatisticTableCellData> StatisticSaleItemTableConfig::buildRow(const SaleItem &sale, int rowIndex) {
    QList<StatisticTableCellData> cells;
    cells.reserve(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c)
        cells.append(buildCell(sale, rowIndex, c));
    return cells;
}

StatisticTableCellData StatisticSaleItemTableConfig::buildCell(const SaleItem &sale, int rowIndex, int column) {
    // A column outside 0..9 gives a default cell, which also keeps the kWeights lookup below in
    // range.
    if (column < 0 || column >= kColumnCount) return {};
    StatisticTableCellData cell;
    switch (column) {
    case 0:
        // rowIndex counts from 0, the shown number from 1.
        cell.text = QString::number(rowIndex + 1);
        break;
    case 1:
        cell.text = SaleRoleLabels::counterpartyNameNow(sale.buyer_name);
        break;
    case 2:
        cell.text = SaleRoleLabels::goodsName(sale.goods_name);
        break;
    case 3:
        cell.text = sale.displayDetailStr();
        break;
    case 4:
        cell.text = orDash(sale.shouldAmountStr());
        break;
    case kDateColumn:
        cell.text = sale.getSaleDateFromTimestamp();
        break;
    case 9:
        cell.text = orDash(sale.note);
        break;
    // Reached by columns 6, 7 and 8, whose pieces are joined into one text.
    default: {
        SaleTextJoined line;
        cellPieces(sale, column, line);
        cell.text = std::move(line.joined);
        break;
    }
    }
    if (column == 7) cell.color = kPaidGreen;
    if (column == kDebtColumn) cell.color = sale.hasOpenDebt() ? kDebtRed : kSettledGreen;
    // A weight of 0 means no override, so the cell keeps its default.
    if (kWeights[column]) cell.fontWeight = kWeights[column];
    return cell;
}

// Measures the rows from `from` up to but not including `to`, handing each width to its column's
// meter under the sale's index in the whole list. The caller must keep both bounds within the
// list.
void StatisticSaleItemTableConfig::measureRows(const QList<SaleItem> &sales, int from, int to,
                                               std::span<StatisticWidthMeter> meters) {
    // One meter per column is required; with fewer, nothing is measured.
    if (meters.size() < size_t(kColumnCount)) return;
    // The index column is the table's own; the rest row by row, so each sale is read once.
    std::vector<MeteredPieces> pieces;
    pieces.reserve(kColumnCount);
    // Weights are set before the first measurement, since bolder text can be wider. Column 0 gets
    // an entry too, though it is never used, so that the index into pieces equals the column
    // number.
    for (int c = 0; c < kColumnCount; ++c) {
        if (kWeights[c]) meters[c].setWeight(kWeights[c]);
        pieces.emplace_back(meters[c]);
    }
    // One measurement per class of four-figure years when the figures are equally wide.
    StatisticWidthMeter &dates = meters[kDateColumn];
    const bool evenDates = dates.evenFigures();
    // A negative value means not measured yet, as a real width is never below 0.
    double cutDate = -1;
    double keptDate = -1;
    for (int i = from; i < to; ++i) {
        const SaleItem &sale = sales[i];
        for (int c = 1; c < kColumnCount; ++c) {
            // Dates go through the shared widths below instead of being measured piece by piece.
            if (c == kDateColumn) continue;
            pieces[c].width = 0;
            cellPieces(sale, c, pieces[c]);
            meters[c].endCell(i, pieces[c].width);
        }
        // A zero timestamp counts as width 0 and is not formatted.
        if (sale.sale_date == 0) {
            dates.endCell(i, 0);
        } else if (evenDates && sale.sale_date >= kFourFigureYearsFrom && sale.sale_date < kCutYearsTo) {
            // Only the first date of the class is formatted and measured; later ones reuse its
            // width. 1704067200, in 2024, falls in this class.
            if (cutDate < 0) cutDate = dates.shown(sale.getSaleDateFromTimestamp());
            dates.endCell(i, cutDate);
        } else if (evenDates && sale.sale_date >= kKeptYearsFrom && sale.sale_date < kFourFigureYearsTo) {
            if (keptDate < 0) keptDate = dates.shown(sale.getSaleDateFromTimestamp());
            dates.endCell(i, keptDate);
        } else {
            // Measured one by one: dates in a font with uneven figures, before 1971, around the
            // turn of 2100, or from 9998 on, where the length of the year may differ.
            dates.endCell(i, dates.shown(sale.getSaleDateFromTimestamp()));
        }
    }
}
