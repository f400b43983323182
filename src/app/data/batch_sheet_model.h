#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <Qt>

#include <array>
#include <optional>
#include <utility>

#include "common/book_info.h"
#include "data/add_sale_item.h"
#include "data/goods_item.h"

// The batch grid as plain data: rows of cell texts, the draft row under them, the arithmetic of
// a row, the lines it publishes and the merge of lines changed elsewhere. No widget: the view
// paints it and feeds it edits.

enum class BatchSheetCol {
    seq,
    goods,
    byCount,
    count,
    gross,
    tare,
    weight,
    price,
    total,
    add1,
    add2,
    sub1,
    sub2,
    real,
    should,
    mljq,
    note,
    remove,
};
inline constexpr int kBatchSheetColCount = int(BatchSheetCol::remove) + 1;

struct BatchSheetColumn {
    BatchSheetCol kind = BatchSheetCol::seq;
    QString title;
    double width = 0;
    bool editable = false;
    bool numeric = false;
    bool negative = false;
    int flex = 0;
    bool locked = false;  // computed; its header cell is tinted
    Qt::Alignment align = Qt::AlignLeft;
};

struct BatchSheetLayout {
    QList<BatchSheetColumn> columns;
    double tableWidth = 0;
    bool scrolls = false;  // wider than the grid: scrolls sideways
};

struct BatchSheetRow {
    quint64 id = 0;  // stable while the row lives, so a focused row is found again after a merge
    std::array<QString, kBatchSheetColCount> texts;
    bool byCount = false;
    bool mljq = false;
    QString unitName = QStringLiteral("件");

    const QString &text(BatchSheetCol c) const { return texts[size_t(c)]; }
    QString &text(BatchSheetCol c) { return texts[size_t(c)]; }
};

// What the arithmetic and the published lines depend on besides the row.
struct BatchSheetContext {
    std::optional<BookInfo> book;
    bool grossTare = false;
    bool byKg = false;
    qint64 operId = 0;
};

class BatchSheetModel {
public:
    // The 13 kinds that hold a typed or computed text.
    static bool isTextKind(BatchSheetCol c);
    // The columns for the book's custom amounts and the two draft options, in display order.
    // Custom-amount titles are the book's raw names; the view adds their "+"/"-".
    static QList<BatchSheetColumn> columns(const std::optional<BookInfo> &book, bool grossTare, bool byKg);
    // Final widths for a grid `gridWidth` wide (its border included).
    static BatchSheetLayout resolveColumns(const QList<BatchSheetColumn> &columns, double gridWidth);
    // The columns the keyboard types into, left to right (the goods cell is a tap target).
    static QList<BatchSheetCol> typedColumns(const QList<BatchSheetColumn> &columns);
    // Whether a numeric cell may take `text` as typed.
    static bool acceptsInput(const QString &text, bool negative);
    // The money cells: total, the custom amounts, received and due.
    static bool isMoneyColumn(BatchSheetCol c);
    // acceptsInput, and for a money cell the book's decimals and the money limits, as in the forms.
    static bool acceptsCellInput(BatchSheetCol c, const QString &text, bool negative, bool allowsPennies);
    static QString signature(const QList<AddSaleItem> &lines);
    static void applyItem(BatchSheetRow &row, const AddSaleItem &line);
    static bool hasContent(const BatchSheetRow &row);

    void setContext(const BatchSheetContext &context);
    const BatchSheetContext &context() const { return m_context; }
    QList<BatchSheetColumn> columns() const { return columns(m_context.book, m_context.grossTare, m_context.byKg); }

    // Rows from the draft's lines; the published signature is theirs.
    void load(const QList<AddSaleItem> &lines);
    int rowCount() const { return int(m_rows.size()); }  // the draft row not counted
    int draftIndex() const { return rowCount(); }
    bool isDraft(int index) const { return index == draftIndex(); }
    // 0..rowCount(); rowCount() is the draft row.
    const BatchSheetRow &row(int index) const;
    int indexOfId(quint64 id) const;  // -1 when gone

    // Edits. Each recalculates the row; true when the draft row became a row of its own (a
    // fresh draft row is then under it). Out-of-range indexes do nothing.
    bool editText(int index, BatchSheetCol col, const QString &text);
    bool setByCount(int index, bool on);
    bool setMljq(int index, bool on);
    // Fills goods, unit and (when the goods has one) the price; the draft row joins the rows.
    bool pickGoods(int index, const GoodsItem &goods);
    bool deleteRow(int index);

    // Where Enter in (index, col) goes: the same column of the next row, the draft row after the
    // last; nothing from the draft row or for a column that is not editable.
    std::optional<int> moveTarget(int index, BatchSheetCol col) const;
    // Where Tab (or Shift+Tab) goes from (index, col): the next typed cell of the row, else the
    // first (last) of the next (previous) row; nothing past the grid's ends.
    std::optional<std::pair<int, BatchSheetCol>> tabTarget(int index, BatchSheetCol col, bool forward) const;

    void recalc(BatchSheetRow &row, BatchSheetCol col) const;
    AddSaleItem toItem(const BatchSheetRow &row) const;
    QString shouldText(const BatchSheetRow &row) const;
    // The lines of the rows (the draft row left out); publishing also records their signature.
    QList<AddSaleItem> lines() const;
    QList<AddSaleItem> publish();
    const QString &publishedSignature() const { return m_published; }

    // Takes in lines changed elsewhere: rows added or dropped at the end, the others re-applied
    // except the row `keepId` (it has the keyboard focus and keeps what it shows). False when
    // the lines are what was last published or taken.
    bool mergeExternal(const QList<AddSaleItem> &lines, std::optional<quint64> keepId = std::nullopt);

private:
    BatchSheetRow newRow();
    void touched(const BatchSheetRow &row) { m_lineCache.remove(row.id); }
    BatchSheetRow *rowAt(int index);
    bool edited(int index, BatchSheetCol col);
    void promoteDraft();

    BatchSheetContext m_context;
    QList<BatchSheetRow> m_rows;
    BatchSheetRow m_draft;
    QString m_published;
    quint64 m_nextId = 1;
    // The line of each row as last built; a row's entry goes when the row changes.
    struct CachedLine {
        AddSaleItem line;
        QString signature;
    };
    mutable QHash<quint64, CachedLine> m_lineCache;
    const CachedLine &cached(const BatchSheetRow &row) const;
};
