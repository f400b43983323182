/*
 * Holds the batch grid as rows of cell texts and turns them into sale lines. Lines come in through
 * load() or mergeExternal(); an edit changes a cell, drops the row's cached line, recalculates the
 * row and may turn the draft into a real row. lines() and publish() then build afresh just the
 * rows without a cached line. The published signature ties both directions together: it lets a
 * merge recognise lines the grid already has. New code that changes a stored row must call
 * touched(), or the old line is handed out again.
 */
#include "data/batch_sheet_model.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "common/decimal.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "util/string_extension.h"

using Col = BatchSheetCol;

namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

std::optional<Decimal> parse(const QString &text) { return Decimal::parse(text); }

BatchSheetColumn column(Col kind, const QString &title, double width, bool editable, bool numeric, int flex,
                        bool locked, Qt::Alignment align, bool negative = false) {
    return BatchSheetColumn{kind, title, width, editable, numeric, negative, flex, locked, align};
}

// The book's name of a custom amount when the cell holds something besides blanks.
std::optional<QString> named(const QString &name, const QString &cell) {
    if (name.isEmpty() || cell.trimmed().isEmpty())
        return std::nullopt;
    return name;
}

QString orZero(const QString &text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// The counterpart of orZero(): a weight stored as zero shows as a blank cell, and toItem() stores
// a blank one as "0" again.
QString emptyIfZero(const std::optional<QString> &text) {
    const QString t = text.value_or(QString());
    return StringExtension::isEmptyOrZero(t) ? QString() : t;
}

}  // namespace

bool BatchSheetModel::isTextKind(Col c) {
    switch (c) {
    case Col::goods:
    case Col::count:
    case Col::gross:
    case Col::tare:
    case Col::weight:
    case Col::price:
    case Col::total:
    case Col::add1:
    case Col::add2:
    case Col::sub1:
    case Col::sub2:
    case Col::real:
    case Col::note:
        return true;
    default:
        return false;
    }
}

QList<BatchSheetColumn> BatchSheetModel::columns(const std::optional<BookInfo> &book, bool grossTare, bool byKg) {
    constexpr auto left = Qt::AlignLeft;
    constexpr auto centre = Qt::AlignHCenter;
    constexpr auto right = Qt::AlignRight;
    QList<BatchSheetColumn> cols;
    cols << column(Col::seq, QStringLiteral("序号"), 44, false, false, 0, true, centre)
         << column(Col::goods, QStringLiteral("货品"), 120, true, false, 1, false, left)
         << column(Col::byCount, QStringLiteral("按件"), 56, false, false, 0, false, centre)
         << column(Col::count, QStringLiteral("数量"), 96, true, true, 2, false, right);
    // With these two columns on, the weight is locked, because recalc() overwrites it with their
    // difference and a typed weight would be lost at the next edit.
    if (grossTare)
        cols << column(Col::gross, QStringLiteral("毛重"), 96, true, true, 2, false, right)
             << column(Col::tare, QStringLiteral("皮重"), 96, true, true, 2, false, right, true);
    const QString unit = byKg ? QStringLiteral("公斤") : QStringLiteral("斤");
    cols << column(Col::weight, QStringLiteral("重量(") + unit + QStringLiteral(")"), 112, !grossTare, !grossTare, 2,
                   grossTare, right)
         << column(Col::price, QStringLiteral("单价"), 96, true, true, 2, false, right)
         << column(Col::total, QStringLiteral("货品总价"), 112, false, false, 2, true, right);
    // A custom amount gets a column only when the book gives it a name; without a book there are
    // none.
    if (book) {
        const std::pair<Col, QString> adjust[] = {{Col::add1, book->add_name_1},
                                                  {Col::add2, book->add_name_2},
                                                  {Col::sub1, book->sub_name_1},
                                                  {Col::sub2, book->sub_name_2}};
        for (const auto &[kind, name] : adjust)
            if (!name.isEmpty())
                cols << column(kind, name, 104, true, true, 2, false, right);
    }
    cols << column(Col::should, QStringLiteral("应收"), 112, false, false, 2, true, right)
         << column(Col::real, QStringLiteral("实收"), 96, true, true, 2, false, right)
         << column(Col::mljq, QStringLiteral("抹零"), 56, false, false, 0, false, centre)
         << column(Col::note, QStringLiteral("备注"), 140, true, false, 3, false, left)
         << column(Col::remove, QString(), 40, false, false, 0, false, centre);
    return cols;
}

// Shares the spare width by flex, rounds each width to hundredths, then lets one column absorb the
// rounding error so that the widths add up to the target. Three columns of width 50 and flex 1 in
// a grid of 252 have 250 available and 100 spare: each becomes 83.33, the sum is 249.99, and the
// last is set to 83.34.
BatchSheetLayout BatchSheetModel::resolveColumns(const QList<BatchSheetColumn> &columns, double gridWidth) {
    BatchSheetLayout layout;
    layout.columns = columns;
    double natural = 0;
    int flexSum = 0;
    for (const BatchSheetColumn &c : columns) {
        natural += c.width;
        flexSum += std::max(0, c.flex);
    }
    // The 2 leaves room for the border. A width that is not finite, or leaves 1 or less, falls
    // back to the natural width, which means neither scrolling nor stretching.
    double available = std::clamp(gridWidth - 2, 0.0, 100000.0);
    if (!std::isfinite(gridWidth) || !(available > 1))
        available = natural;
    // An excess of up to half a unit does not scroll; the correction at the end takes it off one
    // column instead. With 300.4 natural and 300 available, that column loses 0.4.
    layout.scrolls = natural > available + 0.5;
    QList<BatchSheetColumn> &cols = layout.columns;
    // The steps below index the last column, so an empty list must leave here, with a table width
    // of 0.
    if (cols.isEmpty())
        return layout;
    if (!layout.scrolls && natural < available) {
        const double spare = available - natural;
        if (flexSum > 0) {
            for (BatchSheetColumn &c : cols)
                if (c.flex > 0)
                    c.width += spare * c.flex / flexSum;
        } else {
            cols.last().width += spare;
        }
    }
    double sum = 0;
    for (BatchSheetColumn &c : cols) {
        c.width = round2(c.width);
        sum += c.width;
    }
    // The last flexible column takes the correction, so the fixed ones after it, such as the
    // remove column, keep their width. If none is flexible, the last column takes it.
    qsizetype last = cols.size() - 1;
    for (qsizetype i = cols.size() - 1; i >= 0; --i) {
        if (cols[i].flex > 0) {
            last = i;
            break;
        }
    }
    const double target = layout.scrolls ? natural : available;
    cols[last].width = round2(cols[last].width + (target - sum));
    layout.tableWidth = 0;
    for (const BatchSheetColumn &c : cols)
        layout.tableWidth += c.width;
    return layout;
}

QList<Col> BatchSheetModel::typedColumns(const QList<BatchSheetColumn> &columns) {
    QList<Col> kinds;
    for (const BatchSheetColumn &c : columns)
        if (c.editable && isTextKind(c.kind) && c.kind != Col::goods)
            kinds << c.kind;
    return kinds;
}

bool BatchSheetModel::acceptsInput(const QString &text, bool negative) {
    if (text.isEmpty())
        return true;
    // Half-typed text has to pass, or the user could never get to the full number: "12." and "."
    // match both patterns, a lone "-" the signed one.
    static const QRegularExpression plain(QStringLiteral("^\\d*\\.?\\d*$"));
    static const QRegularExpression signedRe(QStringLiteral("^-?\\d*\\.?\\d*$"));
    // \d would also take other scripts' digits; the cells hold ASCII numbers only.
    for (QChar ch : text)
        if (ch.isDigit() && (ch < QLatin1Char('0') || ch > QLatin1Char('9')))
            return false;
    return (negative ? signedRe : plain).match(text).hasMatch();
}

bool BatchSheetModel::isMoneyColumn(BatchSheetCol c) {
    switch (c) {
    case Col::total:
    case Col::add1:
    case Col::add2:
    case Col::sub1:
    case Col::sub2:
    case Col::real:
    case Col::should:
        return true;
    default:
        return false;
    }
}

bool BatchSheetModel::acceptsCellInput(BatchSheetCol c, const QString &text, bool negative, bool allowsPennies) {
    // The sign must be refused here, since the money check below lets a minus through whatever
    // `negative` says.
    if (!acceptsInput(text, negative))
        return false;
    return !isMoneyColumn(c) || BookAmountRules::canAcceptMoneyInput(text, allowsPennies);
}

namespace {

// Covers what the cells and row flags show. The due amount, debt, state and custom-amount names
// are left out, so a line that differs only in those counts as unchanged. A missing text equals an
// empty one, but a missing flag differs from 0.
QString lineSignature(const AddSaleItem &l) {
    const auto flag = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QString(); };
    const QStringList parts = {l.goods_name,
                               l.count.value_or(QString()),
                               l.weight.value_or(QString()),
                               l.unit.value_or(QString()),
                               l.total_amount.value_or(QString()),
                               l.real_amount.value_or(QString()),
                               l.add_amount_1.value_or(QString()),
                               l.add_amount_2.value_or(QString()),
                               l.sub_amount_1.value_or(QString()),
                               l.sub_amount_2.value_or(QString()),
                               l.note.value_or(QString()),
                               flag(l.is_calculate_by_count),
                               flag(l.is_mljq),
                               l.gross_weight.value_or(QString()),
                               l.tare_weight.value_or(QString()),
                               l.unit_name.value_or(QString())};
    return parts.join(QLatin1Char('|'));
}

}  // namespace

// Must join the lines exactly as publish() does, because mergeExternal() compares the two results.
QString BatchSheetModel::signature(const QList<AddSaleItem> &lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const AddSaleItem &l : lines)
        out << lineSignature(l);
    return out.join(QLatin1Char('\n'));
}

// Overwrites the cells but not the id, so the row can still be found by it. The total is taken as
// it stands in the line, without recalculation, and the due cell is not filled because
// shouldText() works it out on demand. The cached line is left to the caller.
void BatchSheetModel::applyItem(BatchSheetRow &row, const AddSaleItem &l) {
    const auto set = [&row](Col c, const QString &v) {
        if (row.text(c) != v)
            row.text(c) = v;
    };
    set(Col::goods, l.goods_name);
    set(Col::count, l.count.value_or(QString()));
    set(Col::weight, l.weight.value_or(QString()));
    set(Col::price, l.unit.value_or(QString()));
    set(Col::total, l.total_amount.value_or(QString()));
    set(Col::add1, l.add_amount_1.value_or(QString()));
    set(Col::add2, l.add_amount_2.value_or(QString()));
    set(Col::sub1, l.sub_amount_1.value_or(QString()));
    set(Col::sub2, l.sub_amount_2.value_or(QString()));
    set(Col::real, l.real_amount.value_or(QString()));
    set(Col::note, l.note.value_or(QString()));
    set(Col::gross, emptyIfZero(l.gross_weight));
    set(Col::tare, emptyIfZero(l.tare_weight));
    row.byCount = l.is_calculate_by_count.value_or(0) == 1;
    row.mljq = l.is_mljq.value_or(0) == 1;
    const QString unit = l.unit_name.value_or(QString());
    row.unitName = unit.isEmpty() ? QStringLiteral("件") : unit;
}

bool BatchSheetModel::hasContent(const BatchSheetRow &row) {
    // Blanks alone do not count in these two cells, while in the numeric cells below a single
    // character is enough.
    if (!row.text(Col::goods).trimmed().isEmpty() || !row.text(Col::note).trimmed().isEmpty())
        return true;
    for (Col c : {Col::count, Col::weight, Col::gross, Col::tare, Col::price, Col::total, Col::real})
        if (!row.text(c).isEmpty())
            return true;
    return false;
}

void BatchSheetModel::setContext(const BatchSheetContext &context) {
    const bool same = context.grossTare == m_context.grossTare && context.byKg == m_context.byKg &&
                      context.operId == m_context.operId && context.book == m_context.book;
    m_context = context;
    // The cached lines were built with the old book, units and operator, so a real change makes
    // them all stale. Cell texts are not touched here: a total keeps its old rounding until its
    // row is edited or re-applied.
    if (!same)
        m_lineCache.clear();
}

void BatchSheetModel::load(const QList<AddSaleItem> &lines) {
    m_rows.clear();
    m_lineCache.clear();
    for (const AddSaleItem &l : lines) {
        BatchSheetRow r = newRow();
        applyItem(r, l);
        m_rows << r;
    }
    // Ids keep counting across loads, so an id remembered from before finds no row afterwards
    // instead of a wrong one.
    m_draft = newRow();
    // The signature is taken from the incoming lines, not from rebuilt ones, so a merge of these
    // same lines changes nothing.
    m_published = signature(lines);
}

// An index outside the rows, even a negative one, reads the draft row; rowAt() is stricter and
// gives null for an index that is neither a row nor the draft.
const BatchSheetRow &BatchSheetModel::row(int index) const {
    if (index >= 0 && index < rowCount())
        return m_rows[index];
    return m_draft;
}

int BatchSheetModel::indexOfId(quint64 id) const {
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].id == id)
            return i;
    return m_draft.id == id ? draftIndex() : -1;
}

BatchSheetRow BatchSheetModel::newRow() {
    BatchSheetRow r;
    r.id = m_nextId++;
    return r;
}

// Use the pointer only until the rows change: appending or removing can move them, and after
// promoteDraft() the draft's address holds the new blank row.
BatchSheetRow *BatchSheetModel::rowAt(int index) {
    if (index >= 0 && index < rowCount())
        return &m_rows[index];
    return index == draftIndex() ? &m_draft : nullptr;
}

// The promoted row keeps both its id and its index, since the draft's index equals the row count
// before the append. Only the blank row below it gets a new id.
void BatchSheetModel::promoteDraft() {
    m_rows << m_draft;
    m_draft = newRow();
}

// The common end of the cell and flag edits, called once the new value is in the row. The column
// tells recalc() whether the total may be cleared. A draft that is still blank stays the draft, so
// switching byCount on in an empty one adds no line.
bool BatchSheetModel::edited(int index, Col col) {
    BatchSheetRow *r = rowAt(index);
    if (!r)
        return false;
    touched(*r);
    recalc(*r, col);
    if (isDraft(index) && hasContent(*r)) {
        promoteDraft();
        return true;
    }
    return false;
}

// Stores the text as given, without asking acceptsCellInput(). Text that does not parse simply
// counts as no number in recalc().
bool BatchSheetModel::editText(int index, Col col, const QString &text) {
    BatchSheetRow *r = rowAt(index);
    if (!r || !isTextKind(col))
        return false;
    r->text(col) = text;
    return edited(index, col);
}

bool BatchSheetModel::setByCount(int index, bool on) {
    BatchSheetRow *r = rowAt(index);
    if (!r)
        return false;
    r->byCount = on;
    // Passed as a change of count because the quantity now comes from another cell: if that cell
    // is blank, the old total has to be cleared.
    return edited(index, Col::count);
}

bool BatchSheetModel::setMljq(int index, bool on) {
    BatchSheetRow *r = rowAt(index);
    if (!r)
        return false;
    r->mljq = on;
    // The flag has no part in the total, so it is passed as a column that never clears one.
    return edited(index, Col::real);
}

bool BatchSheetModel::pickGoods(int index, const GoodsItem &goods) {
    BatchSheetRow *r = rowAt(index);
    if (!r)
        return false;
    touched(*r);
    r->text(Col::goods) = goods.name;
    r->unitName = goods.unit.isEmpty() ? QStringLiteral("件") : goods.unit;
    const QString price = goods.unitPrice();
    // Goods without a price leave the row's price and total as they were.
    if (!price.isEmpty()) {
        r->text(Col::price) = price;
        recalc(*r, Col::price);
    }
    // Unlike in edited(), the draft is promoted without a look at its content.
    if (isDraft(index)) {
        promoteDraft();
        return true;
    }
    return false;
}

bool BatchSheetModel::deleteRow(int index) {
    if (index < 0 || index >= rowCount())
        return false;
    // Must come before the removal, while the row's id can still be read.
    touched(m_rows[index]);
    m_rows.removeAt(index);
    return true;
}

std::optional<int> BatchSheetModel::moveTarget(int index, Col col) const {
    bool editable = false;
    for (const BatchSheetColumn &c : columns())
        editable = editable || (c.kind == col && c.editable);
    if (!editable || index < 0 || index >= draftIndex())
        return std::nullopt;
    return index + 1;
}

std::optional<std::pair<int, Col>> BatchSheetModel::tabTarget(int index, Col col, bool forward) const {
    const QList<Col> typed = typedColumns(columns());
    if (typed.isEmpty() || index < 0 || index > draftIndex())
        return std::nullopt;
    // -1 for a cell that is not typed into, such as goods. Tab then goes to the first typed cell
    // of the same row and Shift+Tab to the last, rather than to another row.
    const qsizetype at = typed.indexOf(col);
    if (forward) {
        if (at >= 0 && at + 1 < typed.size())
            return std::pair(index, typed[at + 1]);
        if (at < 0)
            return std::pair(index, typed.first());
        if (index + 1 <= draftIndex())
            return std::pair(index + 1, typed.first());
        return std::nullopt;
    }
    if (at > 0)
        return std::pair(index, typed[at - 1]);
    if (at < 0)
        return std::pair(index, typed.last());
    if (index > 0)
        return std::pair(index - 1, typed.last());
    return std::nullopt;
}

// The weight is settled first because the total may depend on it. With gross 120.5, tare 20.5 and
// price 2, the weight is 100 and the total 200; with byCount on, the count is multiplied instead
// of the weight.
void BatchSheetModel::recalc(BatchSheetRow &row, Col col) const {
    if (m_context.grossTare) {
        const auto gross = parse(row.text(Col::gross));
        if (gross) {
            const Decimal tare = parse(row.text(Col::tare)).value_or(Decimal());
            row.text(Col::weight) = (*gross - tare).toString();
        } else {
            row.text(Col::weight).clear();
        }
    }
    const auto price = parse(row.text(Col::price));
    const auto quantity = parse(row.text(row.byCount ? Col::count : Col::weight));
    if (price && quantity) {
        row.text(Col::total) = BookAmountRules::formatBookMoney(m_context.book, *price * *quantity);
        return;
    }
    // No product can be formed. The total is cleared only if the edited cell feeds it, so a total
    // that came with a loaded line survives an edit of the note or the received amount.
    switch (col) {
    case Col::price:
    case Col::count:
    case Col::weight:
    case Col::gross:
    case Col::tare:
        row.text(Col::total).clear();
        break;
    default:
        break;
    }
}

QString BatchSheetModel::shouldText(const BatchSheetRow &row) const {
    const QString &total = row.text(Col::total);
    const QString &a1 = row.text(Col::add1);
    const QString &a2 = row.text(Col::add2);
    const QString &s1 = row.text(Col::sub1);
    const QString &s2 = row.text(Col::sub2);
    // Blank is kept apart from a due amount of zero: toItem() gives a blank one no debt and state
    // 0.
    if (total.isEmpty() && a1.isEmpty() && a2.isEmpty() && s1.isEmpty() && s2.isEmpty())
        return QString();
    return BookAmountRules::formatBookMoney(m_context.book, AddSaleNotifier::calcShouldAmount(total, a1, a2, s1, s2));
}

// Builds the line from the row and the context alone, which is why a cached result holds until one
// of them changes. Goods and note are trimmed here but not in the cells, so blanks typed at their
// ends do not alter the signature.
AddSaleItem BatchSheetModel::toItem(const BatchSheetRow &row) const {
    AddSaleItem l;
    l.buyer_id = 0;
    l.oper_id = m_context.operId;
    l.goods_name = row.text(Col::goods).trimmed();
    l.count = row.text(Col::count);
    l.weight = row.text(Col::weight);
    l.unit = row.text(Col::price);
    l.unit_name = row.unitName.isEmpty() ? QStringLiteral("件") : row.unitName;
    l.total_amount = row.text(Col::total);
    const QString should = shouldText(row);
    const QString &real = row.text(Col::real);
    l.should_amount = should;
    if (!real.isEmpty())
        l.real_amount = real;
    if (!should.isEmpty()) {
        const QString limit = m_context.book ? m_context.book->effectiveMlAmount() : QStringLiteral("100");
        l.debt = AddSaleNotifier::calcDebt(should, real);
        l.state = AddSaleNotifier::isSettle(should, real, limit, row.mljq);
    } else {
        l.debt = QString();
        l.state = 0;
    }
    l.is_mljq = row.mljq ? 1 : 0;
    l.is_calculate_by_count = row.byCount ? 1 : 0;
    l.sale_date = 0;
    l.type = 3;
    // A name goes along only when its cell holds something, whereas the amounts below are copied
    // in any case, blank or not.
    if (m_context.book) {
        l.add_name_1 = named(m_context.book->add_name_1, row.text(Col::add1));
        l.add_name_2 = named(m_context.book->add_name_2, row.text(Col::add2));
        l.sub_name_1 = named(m_context.book->sub_name_1, row.text(Col::sub1));
        l.sub_name_2 = named(m_context.book->sub_name_2, row.text(Col::sub2));
    }
    l.add_amount_1 = row.text(Col::add1);
    l.add_amount_2 = row.text(Col::add2);
    l.sub_amount_1 = row.text(Col::sub1);
    l.sub_amount_2 = row.text(Col::sub2);
    const QString note = row.text(Col::note).trimmed();
    if (!note.isEmpty())
        l.note = note;
    l.weight_unit = m_context.byKg ? 2 : 1;
    // With the option off, both weights go out as "0" even if the row still holds texts for them.
    l.gross_weight = m_context.grossTare ? orZero(row.text(Col::gross)) : QStringLiteral("0");
    l.tare_weight = m_context.grossTare ? orZero(row.text(Col::tare)) : QStringLiteral("0");
    return l;
}

// Leaves the published signature alone, so reading the lines does not mark them as known to
// mergeExternal().
QList<AddSaleItem> BatchSheetModel::lines() const {
    QList<AddSaleItem> out;
    out.reserve(m_rows.size());
    for (const BatchSheetRow &r : m_rows)
        out << cached(r).line;
    return out;
}

// Builds the line on first use and keeps it until touched() or a new context drops it. The
// reference points into the hash, so copy what is needed before the next call, which may insert
// and move the entries.
const BatchSheetModel::CachedLine &BatchSheetModel::cached(const BatchSheetRow &row) const {
    auto it = m_lineCache.find(row.id);
    if (it == m_lineCache.end()) {
        AddSaleItem line = toItem(row);
        QString sig = lineSignature(line);
        it = m_lineCache.insert(row.id, CachedLine{std::move(line), std::move(sig)});
    }
    return *it;
}

QList<AddSaleItem> BatchSheetModel::publish() {
    QList<AddSaleItem> out;
    out.reserve(m_rows.size());
    QStringList sig;
    sig.reserve(m_rows.size());
    for (const BatchSheetRow &r : m_rows) {
        const CachedLine &c = cached(r);
        out << c.line;
        sig << c.signature;
    }
    // Equals signature() of the returned lines but reuses the cached parts, so unchanged rows cost
    // no rebuilding. When the same lines come back, mergeExternal() sees no change.
    m_published = sig.join(QLatin1Char('\n'));
    return out;
}

// Rows and lines are matched by position, not by identity: a line inserted at the top shifts the
// contents of all re-applied rows down by one while their ids stay put. The draft row is not
// involved.
bool BatchSheetModel::mergeExternal(const QList<AddSaleItem> &lines, std::optional<quint64> keepId) {
    const QString sig = signature(lines);
    if (sig == m_published)
        return false;
    // Taken before the loops below change the row count; otherwise the rows just appended would be
    // applied a second time.
    const qsizetype common = std::min(m_rows.size(), lines.size());
    // `keepId` gives no protection here: a focused row past the end of the new lines is dropped
    // too.
    while (m_rows.size() > lines.size()) {
        touched(m_rows.last());
        m_rows.removeLast();
    }
    for (qsizetype i = m_rows.size(); i < lines.size(); ++i) {
        BatchSheetRow r = newRow();
        applyItem(r, lines[i]);
        m_rows << r;
    }
    for (qsizetype i = 0; i < common; ++i)
        if (!keepId || m_rows[i].id != *keepId) {
            touched(m_rows[i]);
            applyItem(m_rows[i], lines[i]);
        }
    // Records the incoming lines even if the kept row shows something else; the next publish()
    // sends that row's own text.
    m_published = sig;
    return true;
}
