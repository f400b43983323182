/*
 * Exercises the batch entry sheet through its model, without a view. Most editing tests are small
 * scripts: modelWith builds a sheet holding just the draft row, run replays typed cells, toggles
 * and deletions, and check publishes the rows as sale lines and compares cells and lines with the
 * expected text. Other tests cover the input filters, keyboard movement and column layout, and the
 * way back, where mergeExternal takes a changed list into the sheet. Row numbers start at 0, and
 * the draft row sits at the index equal to rowCount, so content typed there adds a row and moves
 * the draft down by one.
 */
#include <QtTest/QTest>

#include <QMap>

#include <cmath>

#include "data/batch_sheet_model.h"
#include "home/page/add_sale/add_sale_entry_slots.h"

using Col = BatchSheetCol;

namespace {

// A column used in a step or an expectation needs an entry here, because value() answers an
// unknown name with the enum's zero value and not with an error.
const QMap<QString, Col> &colNames() {
    static const QMap<QString, Col> names = {
        {"goods", Col::goods}, {"count", Col::count}, {"gross", Col::gross}, {"tare", Col::tare},
        {"weight", Col::weight}, {"price", Col::price}, {"total", Col::total}, {"add1", Col::add1},
        {"add2", Col::add2}, {"sub1", Col::sub1}, {"sub2", Col::sub2}, {"real", Col::real},
        {"note", Col::note}, {"should", Col::should}, {"byCount", Col::byCount}, {"mljq", Col::mljq}};
    return names;
}

// Only the first added and the first subtracted amount have names, so a sheet for this book shows
// the add1 and sub1 columns but not add2 and sub2. is_penny decides whether amounts keep decimals
// or are rounded to whole yuan.
BookInfo sampleBook(bool penny) {
    BookInfo b;
    b.id = 8;
    b.is_penny = penny ? 1 : 0;
    b.add_name_1 = QStringLiteral("运费");
    b.sub_name_1 = QStringLiteral("损耗");
    return b;
}

// The 21 is the operator id, which comes back as oper_id in the published lines. Loading an empty
// list leaves zero rows plus the draft row, so the first step of a script addresses row 0.
BatchSheetModel modelWith(bool grossTare, bool penny, bool byKg = false) {
    BatchSheetModel m;
    m.setContext({sampleBook(penny), grossTare, byKg, 21});
    m.load({});
    return m;
}

// Keeps an unset optional apart from an empty string: the tables expect real_amount=<unset> in one
// row and should_amount= in another, and these are different results.
QString text(const std::optional<QString> &t) { return t ? *t : QStringLiteral("<unset>"); }
QString number(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("<unset>"); }

// The fields of a line that the tables look at.
QString lineField(const AddSaleItem &l, const QString &name) {
    const QMap<QString, QString> fields = {
        {"goods_name", l.goods_name},         {"count", text(l.count)},
        {"weight", text(l.weight)},           {"unit", text(l.unit)},
        {"unit_name", text(l.unit_name)},     {"total_amount", text(l.total_amount)},
        {"should_amount", text(l.should_amount)}, {"real_amount", text(l.real_amount)},
        {"debt", text(l.debt)},               {"state", number(l.state)},
        {"is_mljq", number(l.is_mljq)},       {"is_calculate_by_count", number(l.is_calculate_by_count)},
        {"sale_date", number(l.sale_date)},   {"type", QString::number(l.type)},
        {"oper_id", QString::number(l.oper_id)}, {"buyer_id", QString::number(l.buyer_id)},
        {"add_name_1", text(l.add_name_1)},   {"sub_name_1", text(l.sub_name_1)},
        {"add_amount_1", text(l.add_amount_1)}, {"note", text(l.note)},
        {"weight_unit", number(l.weight_unit)}, {"gross_weight", text(l.gross_weight)},
        {"tare_weight", text(l.tare_weight)}};
    // Stops the run on a misspelt field name; value() alone would return an empty string, which
    // could match an expectation of empty text.
    if (!fields.contains(name))
        qFatal("unknown line field %s", qPrintable(name));
    return fields.value(name);
}

// Steps: "R:col=text" types into a cell (R = row index, the draft row is the row count),
// "R:byCount" / "R:mljq" toggles, "del:R" deletes.
void run(BatchSheetModel &m, const QStringList &steps) {
    for (const QString &step : steps) {
        if (step.startsWith(QStringLiteral("del:"))) {
            // Skips the four characters of "del:" and passes the number on unchecked, so that
            // "del:-1" reaches the model as -1.
            m.deleteRow(step.mid(4).toInt());
            continue;
        }
        const qsizetype colon = step.indexOf(QLatin1Char(':'));
        const int row = step.left(colon).toInt();
        const QString rest = step.mid(colon + 1);
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        // Without an equals sign the step is a toggle, and any word other than byCount toggles
        // mljq. With one, the text after the first equals sign is typed as it stands, so
        // "0:price=" clears the cell.
        if (eq < 0) {
            if (rest == QStringLiteral("byCount"))
                m.setByCount(row, !m.row(row).byCount);
            else
                m.setMljq(row, !m.row(row).mljq);
            continue;
        }
        m.editText(row, colNames().value(rest.left(eq)), rest.mid(eq + 1));
    }
}

// Expectations: "rows=N", "lines=N" (published), "R:col=text" (a cell; "should" is the drawn
// amount due), "lineN.field=text" (a published line).
void check(BatchSheetModel &m, const QStringList &expect) {
    // Publishing comes first and happens once, so all expectations see the same lines. It also
    // updates the model's published signature, so calling check is not a pure read.
    const QList<AddSaleItem> lines = m.publish();
    for (const QString &e : expect) {
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        const QString key = e.left(eq);
        const QString want = e.mid(eq + 1);
        QString got;
        // The exact keys "rows" and "lines" are tested before the "line" prefix, which would
        // otherwise catch "lines" as well.
        if (key == QStringLiteral("rows")) {
            got = QString::number(m.rowCount());
        } else if (key == QStringLiteral("lines")) {
            got = QString::number(lines.size());
        } else if (key.startsWith(QStringLiteral("line"))) {
            const qsizetype dot = key.indexOf(QLatin1Char('.'));
            // For "line0.count" the dot is at 5, so one character from position 4 is taken, giving
            // index 0.
            const int i = key.mid(4, dot - 4).toInt();
            // A failed QVERIFY2 leaves this helper but not the test that called it; the failure is
            // still recorded.
            QVERIFY2(i < lines.size(), qPrintable(e));
            got = lineField(lines[i], key.mid(dot + 1));
        } else {
            const qsizetype colon = key.indexOf(QLatin1Char(':'));
            const BatchSheetRow &row = m.row(key.left(colon).toInt());
            const Col col = colNames().value(key.mid(colon + 1));
            // The amount due is worked out from the other cells, so it is asked of the model and
            // not read as the row's stored text.
            got = col == Col::should ? m.shouldText(row) : row.text(col);
        }
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: got \"%2\"").arg(e, got)));
    }
}

// A line counted by piece, with the type 3 that the sheet itself publishes. Tests change single
// fields of it to see which ones matter.
AddSaleItem lineWithCount(const QString &count) {
    AddSaleItem l;
    l.goods_name = QStringLiteral("白菜");
    l.count = count;
    l.is_calculate_by_count = 1;
    l.unit_name = QStringLiteral("件");
    l.type = 3;
    return l;
}

}  // namespace

class TestBatchSheetModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edits_data() {
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<bool>("penny");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expect");

        // The count gives the draft row content, so it becomes row 0 and an empty draft row
        // follows at index 1. Date and buyer are published as 0, the operator comes from the
        // context, and the unit name falls back to 件.
        QTest::newRow("count in the draft row makes row 1")
            << false << true << QStringList{"0:count=5"}
            << QStringList{"rows=1", "lines=1", "0:count=5", "1:count=", "line0.count=5", "line0.type=3",
                           "line0.sale_date=0", "line0.buyer_id=0", "line0.oper_id=21", "line0.unit_name=件"};
        // A custom amount alone is not content: the cell keeps its 5, but the row stays the draft
        // row and nothing is published.
        QTest::newRow("only a custom amount stays the draft row")
            << false << true << QStringList{"0:add1=5"} << QStringList{"rows=0", "lines=0", "0:add1=5"};
        QTest::newRow("blank goods and note are no content")
            << false << true << QStringList{"0:note=  ", "0:goods= "} << QStringList{"rows=0"};
        QTest::newRow("by count: price x count")
            << false << true << QStringList{"0:byCount", "0:price=3", "0:count=10"}
            << QStringList{"rows=1", "0:total=30", "line0.is_calculate_by_count=1", "line0.total_amount=30"};
        QTest::newRow("clearing the price empties the total")
            << false << true << QStringList{"0:byCount", "0:price=3", "0:count=10", "0:price="}
            << QStringList{"0:total="};
        // The total is recalculated on edits that affect it, not on each edit. There is no price
        // here, so recalculating after the note would wipe the typed 77.
        QTest::newRow("a note edit keeps a total from elsewhere")
            << false << true << QStringList{"0:byCount", "0:count=10", "0:total=77", "0:note=赊账"}
            << QStringList{"0:total=77", "line0.note=赊账"};
        // By weight is the default: 2 x 7.5 = 15, and the count of 10 plays no part.
        QTest::newRow("by weight ignores the count")
            << false << true << QStringList{"0:price=2", "0:count=10", "0:weight=7.5"}
            << QStringList{"0:total=15"};
        // 4.1 x 15 is 61.5, which a book without decimals rounds up to 62; the next row has the
        // same input in a penny book.
        QTest::newRow("whole-yuan book rounds 4.1 x 15 to 62")
            << false << false << QStringList{"0:byCount", "0:price=4.1", "0:count=15"} << QStringList{"0:total=62"};
        QTest::newRow("penny book keeps 61.5")
            << false << true << QStringList{"0:byCount", "0:price=4.1", "0:count=15"} << QStringList{"0:total=61.5"};
        // A blank tare counts as zero, so the net weight equals the gross weight, and the line
        // carries "0" where the cell is empty.
        QTest::newRow("gross with blank tare")
            << true << true << QStringList{"0:gross=100"}
            << QStringList{"0:weight=100", "line0.gross_weight=100", "line0.tare_weight=0", "line0.weight=100"};
        QTest::newRow("tare above gross gives a negative weight")
            << true << true << QStringList{"0:gross=10", "0:tare=12"}
            << QStringList{"0:weight=-2", "line0.gross_weight=10", "line0.tare_weight=12"};
        QTest::newRow("clearing the gross empties the weight")
            << true << true << QStringList{"0:gross=100", "0:price=2", "0:gross="}
            << QStringList{"0:weight=", "0:total="};
        // In this mode the weight is derived from the gross weight. The typed 7 has no gross
        // weight behind it, so it does not survive the next edit.
        QTest::newRow("any edit while the gross is empty empties the weight")
            << true << true << QStringList{"0:weight=7", "0:note=x"} << QStringList{"0:weight="};
        // Subtracting a negative tare adds to the weight: 100 - (-5) = 105, and 105 x 2 = 210.
        QTest::newRow("gross and tare price the net weight")
            << true << true << QStringList{"0:gross=100", "0:tare=-5", "0:price=2"}
            << QStringList{"0:weight=105", "0:total=210"};
        QTest::newRow("gross and tare are sent as 0 outside that mode")
            << false << true << QStringList{"0:weight=9"}
            << QStringList{"line0.gross_weight=0", "line0.tare_weight=0", "line0.weight_unit=1"};
        // 100 + 5 - 2 = 103. With nothing received the whole sum is debt and the line stays
        // unsettled. The names of the custom amounts are copied from the book because their cells
        // are filled.
        QTest::newRow("amount due adds and subtracts")
            << false << true << QStringList{"0:total=100", "0:add1=5", "0:sub1=2"}
            << QStringList{"0:should=103", "line0.should_amount=103", "line0.debt=103", "line0.state=0",
                           "line0.add_name_1=运费", "line0.sub_name_1=损耗", "line0.real_amount=<unset>"};
        // With no amounts the sum due is empty text, not "0", so a row with just a count does not
        // look like one worth nothing.
        QTest::newRow("no amounts: no amount due")
            << false << true << QStringList{"0:count=1"}
            << QStringList{"0:should=", "line0.should_amount=", "line0.debt=", "line0.state=0",
                           "line0.add_name_1=<unset>", "line0.add_amount_1="};
        QTest::newRow("blank custom amount names nothing")
            << false << true << QStringList{"0:count=1", "0:add1=  "} << QStringList{"line0.add_name_1=<unset>"};
        QTest::newRow("paid in full is settled")
            << false << true << QStringList{"0:total=80", "0:real=80"}
            << QStringList{"line0.debt=0", "line0.state=1", "line0.real_amount=80"};
        // The 30 still missing stays in the debt field even though the line counts as settled; the
        // flag changes the state, not the debt.
        QTest::newRow("round-off within the default limit settles")
            << false << true << QStringList{"0:total=100", "0:real=70", "0:mljq"}
            << QStringList{"line0.debt=30", "line0.state=1", "line0.is_mljq=1"};
        QTest::newRow("without round-off the rest is owed")
            << false << true << QStringList{"0:total=100", "0:real=70"} << QStringList{"line0.state=0"};
        // The blanks around goods and note go, while the count keeps its leading blank, because
        // scripts type straight into the model and pass no input filter.
        QTest::newRow("goods and note are sent trimmed, numbers as typed")
            << false << true << QStringList{"0:goods= 白菜 ", "0:note= 早市 ", "0:count= 3"}
            << QStringList{"line0.goods_name=白菜", "line0.note=早市", "line0.count= 3"};
        // Deleting index 1 moves the third row up to it, and index 2 becomes the empty draft row.
        QTest::newRow("delete row 2 of 3 renumbers")
            << false << true << QStringList{"0:count=1", "1:count=2", "2:count=3", "del:1"}
            << QStringList{"rows=2", "lines=2", "1:count=3", "line1.count=3", "2:count="};
        // With one row, index 1 is the draft row, which cannot be deleted, and -1 lies before the
        // first row.
        QTest::newRow("delete outside the rows does nothing")
            << false << true << QStringList{"0:count=1", "del:1", "del:-1"} << QStringList{"rows=1"};
    }
    void edits() {
        QFETCH(bool, grossTare);
        QFETCH(bool, penny);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expect);
        BatchSheetModel m = modelWith(grossTare, penny);
        run(m, steps);
        check(m, expect);
    }

    // weight_unit is 2 for kilograms; the edits table shows 1 for the sheet that is not in
    // kilograms.
    void kilogramsInTheLine() {
        BatchSheetModel m = modelWith(false, true, true);
        run(m, {"0:weight=3"});
        check(m, {"line0.weight_unit=2"});
    }

    // The filter judges text while it is being typed, so unfinished input such as nothing at all
    // or a lone minus has to pass. Signs are allowed just where the caller says so, and digits
    // have to be ASCII.
    void inputFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("minus in tare") << "-" << true << true;
        QTest::newRow("negative tare") << "-1.5" << true << true;
        QTest::newRow("minus in count") << "-" << false << false;
        QTest::newRow("decimal") << "1.2" << false << true;
        QTest::newRow("second point") << "1.2." << false << false;
        QTest::newRow("leading point") << ".5" << false << true;
        QTest::newRow("minus not first") << "1-" << true << false;
        QTest::newRow("letters") << "1e3" << false << false;
        QTest::newRow("blank") << " 1" << false << false;
        QTest::newRow("other digits") << QStringLiteral("١٢") << false << false;
        QTest::newRow("many decimals pass here") << "1.23456" << false << true;
    }
    void inputFilter() {
        QFETCH(QString, text);
        QFETCH(bool, negative);
        QFETCH(bool, accepted);
        QCOMPARE(BatchSheetModel::acceptsInput(text, negative), accepted);
    }

    // Money cells keep the book's decimals and the money limits, as the forms do; the other
    // numeric cells keep their own filter.
    void moneyCellFilter_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("penny");
        QTest::addColumn<bool>("accepted");
        // In a whole-yuan book the point itself can be typed but no digit after it: "10." passes
        // and "10.5" does not. A penny book takes 10.5 but refuses a third decimal.
        QTest::newRow("received, whole-yuan book") << int(BatchSheetCol::real) << "10.5" << false << false;
        QTest::newRow("received, point typed") << int(BatchSheetCol::real) << "10." << false << true;
        QTest::newRow("received, penny book") << int(BatchSheetCol::real) << "10.5" << true << true;
        QTest::newRow("received, three decimals") << int(BatchSheetCol::real) << "10.555" << true << false;
        QTest::newRow("total, whole-yuan book") << int(BatchSheetCol::total) << "99.9" << false << false;
        QTest::newRow("custom amount, whole-yuan book") << int(BatchSheetCol::add1) << "0.5" << false << false;
        QTest::newRow("due, nine digits") << int(BatchSheetCol::should) << "123456789" << true << false;
        // Price and weight are not money totals, so their decimals are accepted even in a
        // whole-yuan book.
        QTest::newRow("price keeps decimals") << int(BatchSheetCol::price) << "2.55" << false << true;
        QTest::newRow("weight keeps decimals") << int(BatchSheetCol::weight) << "10.5" << false << true;
    }
    void moneyCellFilter() {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(bool, penny);
        QFETCH(bool, accepted);
        QCOMPARE(BatchSheetModel::acceptsCellInput(BatchSheetCol(col), text, false, penny), accepted);
    }

    void enterTarget_data() {
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("target");  // -1: nowhere
        // Moving down keeps the column and asks for the row below. Two rows are filled, so index 2
        // is the draft row: the last stop, with no target beyond it.
        QTest::newRow("next row") << false << 0 << int(Col::note) << 1;
        QTest::newRow("last row goes to the draft row") << false << 1 << int(Col::price) << 2;
        QTest::newRow("draft row goes nowhere") << false << 2 << int(Col::price) << -1;
        QTest::newRow("computed column") << false << 0 << int(Col::total) << -1;
        // Weight is calculated in gross/tare mode and so cannot be a target there, while the gross
        // column becomes one; outside that mode the gross column does not exist.
        QTest::newRow("net weight in gross/tare mode") << true << 0 << int(Col::weight) << -1;
        QTest::newRow("gross in gross/tare mode") << true << 0 << int(Col::gross) << 1;
        QTest::newRow("gross column not shown") << false << 0 << int(Col::gross) << -1;
    }
    void enterTarget() {
        QFETCH(bool, grossTare);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, target);
        BatchSheetModel m = modelWith(grossTare, true);
        run(m, {"0:count=1", "1:count=2"});
        QCOMPARE(m.moveTarget(row, Col(col)).value_or(-1), target);
    }

    void tabOrder_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("toRow");  // -1: leaves the grid
        QTest::addColumn<int>("toCol");
        // Tab walks the typed columns and skips computed ones, so sub1 leads to real, past the
        // amount due. At the end of a row it goes on to the first typed column of the next; the
        // draft row at index 1 is the last one.
        QTest::newRow("right within a row") << 0 << int(Col::count) << true << 0 << int(Col::weight);
        QTest::newRow("past the custom amounts") << 0 << int(Col::sub1) << true << 0 << int(Col::real);
        QTest::newRow("note to the next row") << 0 << int(Col::note) << true << 1 << int(Col::count);
        QTest::newRow("out of the draft row") << 1 << int(Col::note) << true << -1 << 0;
        QTest::newRow("left within a row") << 1 << int(Col::price) << false << 1 << int(Col::weight);
        QTest::newRow("back to the previous row") << 1 << int(Col::count) << false << 0 << int(Col::note);
        QTest::newRow("back out of the first row") << 0 << int(Col::count) << false << -1 << 0;
    }
    void tabOrder() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, forward);
        QFETCH(int, toRow);
        QFETCH(int, toCol);
        BatchSheetModel m = modelWith(false, true);
        run(m, {"0:count=1"});
        // Pins the order that the rows above rely on. add2 and sub2 are absent because the sample
        // book gives them no name.
        QCOMPARE(BatchSheetModel::typedColumns(m.columns()),
                 (QList<Col>{Col::count, Col::weight, Col::price, Col::add1, Col::sub1, Col::real, Col::note}));
        const auto next = m.tabTarget(row, Col(col), forward);
        QCOMPARE(next ? next->first : -1, toRow);
        // The column is compared only when there is a target; the 0 in the rows that leave the
        // grid is a filler.
        if (next)
            QCOMPARE(int(next->second), toCol);
    }

    void columnSets_data() {
        QTest::addColumn<bool>("grossTare");
        QTest::addColumn<bool>("customs");
        QTest::addColumn<bool>("byKg");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("natural");
        // Without a book there are no custom columns. The last column has an empty title but still
        // counts towards the natural width of 1080.
        QTest::newRow("plain") << false << false << false
                               << QStringList{"序号", "货品", "按件", "数量", "重量(斤)", "单价", "货品总价", "应收",
                                              "实收", "抹零", "备注", ""}
                               << 1080.0;
        QTest::newRow("gross/tare, kilograms, two custom amounts")
            << true << true << true
            << QStringList{"序号", "货品", "按件", "数量", "毛重", "皮重", "重量(公斤)", "单价", "货品总价", "运费",
                           "损耗", "应收", "实收", "抹零", "备注", ""}
            << 1480.0;
    }
    void columnSets() {
        QFETCH(bool, grossTare);
        QFETCH(bool, customs);
        QFETCH(bool, byKg);
        QFETCH(QStringList, titles);
        QFETCH(double, natural);
        const auto cols = BatchSheetModel::columns(customs ? std::optional(sampleBook(true)) : std::nullopt,
                                                   grossTare, byKg);
        QStringList got;
        double sum = 0;
        for (const auto &c : cols) {
            got << c.title;
            sum += c.width;
        }
        QCOMPARE(got, titles);
        QCOMPARE(sum, natural);
        for (const auto &c : cols) {
            // In gross/tare mode the net weight is locked because it is derived from the other
            // two. Tare is the one column that takes a minus sign.
            if (c.kind == Col::weight) {
                QCOMPARE(c.editable, !grossTare);
                QCOMPARE(c.locked, grossTare);
            }
            QCOMPARE(c.negative, c.kind == Col::tare);
        }
    }

    void widths_data() {
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<double>("goods");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("note");
        QTest::addColumn<double>("seq");
        QTest::addColumn<double>("table");
        // The table is 2 narrower than the grid, so a grid of 1082 leaves exactly the natural
        // 1080.
        QTest::newRow("1082: natural") << 1082.0 << false << 120.0 << 96.0 << 140.0 << 44.0 << 1080.0;
        // 1098 leaves 16 to spare, of which goods gets 1, count 2 and note 3, while the sequence
        // column stays at 44.
        QTest::newRow("1098: spare by flex") << 1098.0 << false << 121.0 << 98.0 << 143.0 << 44.0 << 1096.0;
        // A shortfall of 0.5 is taken from the note. At 1081.4 it is 0.6, and the table keeps its
        // natural widths and scrolls instead.
        QTest::newRow("1081.5: note gives 0.5") << 1081.5 << false << 120.0 << 96.0 << 139.5 << 44.0 << 1079.5;
        QTest::newRow("1081.4: scrolls") << 1081.4 << true << 120.0 << 96.0 << 140.0 << 44.0 << 1080.0;
        QTest::newRow("narrow window scrolls") << 900.0 << true << 120.0 << 96.0 << 140.0 << 44.0 << 1080.0;
        QTest::newRow("not a width: natural") << double(NAN) << false << 120.0 << 96.0 << 140.0 << 44.0 << 1080.0;
        // 17 to spare in 16 shares is 1.0625 a share. Goods gets 1.06 and count 2.13 after
        // rounding to two decimals; the note takes what is left, 3.16 instead of its own rounded
        // 3.19, so the widths still add up to 1097.
        QTest::newRow("1099: thirds are rounded, the rest to the note")
            << 1099.0 << false << 121.06 << 98.13 << 143.16 << 44.0 << 1097.0;
    }
    void widths() {
        QFETCH(double, gridWidth);
        QFETCH(bool, scrolls);
        QFETCH(double, goods);
        QFETCH(double, count);
        QFETCH(double, note);
        QFETCH(double, seq);
        QFETCH(double, table);
        const auto layout = BatchSheetModel::resolveColumns(BatchSheetModel::columns(std::nullopt, false, false),
                                                            gridWidth);
        QCOMPARE(layout.scrolls, scrolls);
        // Answers -1 for a column that is not in the layout, which no expected width matches.
        const auto width = [&layout](Col c) {
            for (const auto &col : layout.columns)
                if (col.kind == c)
                    return col.width;
            return -1.0;
        };
        QVERIFY(std::abs(width(Col::goods) - goods) < 1e-9);
        QVERIFY(std::abs(width(Col::count) - count) < 1e-9);
        QVERIFY2(std::abs(width(Col::note) - note) < 1e-9, qPrintable(QString::number(width(Col::note), 'f', 6)));
        QCOMPARE(width(Col::seq), seq);
        QVERIFY(std::abs(layout.tableWidth - table) < 1e-6);
    }

    // Loading tidies what the cells show: a gross weight of "0.00" becomes blank and a missing
    // unit name becomes 件. The published signature is still that of the lines as given, so loading
    // does not count as a change.
    void startTakesTheDraftLines() {
        BatchSheetModel m = modelWith(false, true);
        AddSaleItem l = lineWithCount(QStringLiteral("4"));
        l.gross_weight = QStringLiteral("0.00");
        l.tare_weight = QStringLiteral("3");
        l.unit_name = QString();
        l.is_mljq = 1;
        m.load({l, lineWithCount(QStringLiteral("6"))});
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.row(0).text(Col::count), QStringLiteral("4"));
        QCOMPARE(m.row(0).text(Col::gross), QString());
        QCOMPARE(m.row(0).text(Col::tare), QStringLiteral("3"));
        QCOMPARE(m.row(0).unitName, QStringLiteral("件"));
        QVERIFY(m.row(0).byCount && m.row(0).mljq);
        QVERIFY(!BatchSheetModel::hasContent(m.row(m.draftIndex())));
        QCOMPARE(m.publishedSignature(), BatchSheetModel::signature({l, lineWithCount(QStringLiteral("6"))}));
    }

    // Only the 16 fields a row shows start a merge; the page's stamps on submit do not.
    void signatureIgnoresStamps() {
        AddSaleItem a = lineWithCount(QStringLiteral("1"));
        AddSaleItem b = a;
        // These four fields differ on purpose and must not affect the signature; the note set
        // afterwards is a field the row shows, so it must.
        b.buyer_id = 12;
        b.sale_date = 1700000000;
        b.should_amount = QStringLiteral("9");
        b.weight_unit = 2;
        QCOMPARE(BatchSheetModel::signature({a}), BatchSheetModel::signature({b}));
        b.note = QStringLiteral("x");
        QVERIFY(BatchSheetModel::signature({a}) != BatchSheetModel::signature({b}));
        BatchSheetModel m = modelWith(false, true);
        m.load({a});
        // A false result means that the incoming list has the signature already published and the
        // rows were left as they are.
        QVERIFY(!m.mergeExternal({a.copyWith({.buyer_id = 12, .sale_date = 1700000000})}));
    }

    void mergeKeepsTheFocusedRow() {
        BatchSheetModel m = modelWith(false, true);
        run(m, {"0:count=1", "1:count=2", "1:byCount"});
        // Publishing gives one line for each row in the same order, so the list can be changed and
        // handed back as if edited elsewhere.
        QList<AddSaleItem> lines = m.publish();
        lines[0].count = QStringLiteral("9");
        lines[1].count = QStringLiteral("8");
        QVERIFY(m.mergeExternal(lines, m.row(0).id));
        QCOMPARE(m.row(0).text(Col::count), QStringLiteral("1"));
        QCOMPARE(m.row(1).text(Col::count), QStringLiteral("8"));
        // The signature follows the incoming list, not the 1 that the focused row still shows.
        // That difference remains until the next edit publishes the row's own text.
        QCOMPARE(m.publishedSignature(), BatchSheetModel::signature(lines));
        // The next edit of the kept row publishes what it shows.
        run(m, {"0:note=x"});
        check(m, {"line0.count=1", "line0.note=x", "line1.count=8"});
    }

    void railTapComesUpAboveTheDraftRow() {
        BatchSheetModel m = modelWith(false, true);
        // The custom amount goes into the draft row and adds no row, so the draft holds unsaved
        // input when the new line arrives.
        run(m, {"0:count=1", "1:add1=3"});
        QCOMPARE(m.rowCount(), 1);
        GoodsItem g;
        g.id = 4;
        g.name = QStringLiteral("土豆");
        g.unit = QStringLiteral("箱");
        g.unit_price = QStringLiteral("2.5");
        QList<AddSaleItem> lines = m.publish();
        lines << batchSheetItemFromGoods(g, false);
        QVERIFY(m.mergeExternal(lines));
        QCOMPARE(m.rowCount(), 2);
        const BatchSheetRow &row = m.row(1);
        QCOMPARE(row.text(Col::goods), g.name);
        QCOMPARE(row.text(Col::price), QStringLiteral("2.5"));
        QCOMPARE(row.unitName, QStringLiteral("箱"));
        QCOMPARE(row.text(Col::count), QString());
        QCOMPARE(row.text(Col::weight), QString());
        // The incoming line takes index 1 and the draft row moves to index 2 with its typed 3
        // intact.
        QCOMPARE(m.row(m.draftIndex()).text(Col::add1), QStringLiteral("3"));
        // Typing the weight prices it.
        run(m, {"1:weight=4"});
        // A line from the goods list brings a price but no quantity, so the total appears once the
        // weight is typed: 4 x 2.5 = 10.
        check(m, {"1:total=10", "lines=2", "line1.unit_name=箱"});
    }

    void emptiedListDropsEveryRowButTheDraftRow() {
        BatchSheetModel m = modelWith(false, true);
        run(m, {"0:count=1", "1:count=2", "2:add2=1"});
        m.publish();
        // The id is copied because the row is about to go. Being focused keeps a row's text
        // against changed lines, but does not keep the row itself when the list is emptied.
        const quint64 focused = m.row(1).id;
        QVERIFY(m.mergeExternal({}, focused));
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.indexOfId(focused), -1);
        // With the other rows gone, the draft row moves from index 2 to index 0 and still holds
        // its amount.
        QCOMPARE(m.row(0).text(Col::add2), QStringLiteral("1"));
    }

    void goodsPick_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("wantPrice");
        QTest::addColumn<QString>("wantTotal");
        QTest::addColumn<QString>("wantUnit");
        // The row starts with price 5 and count 3. A preset price of 2 replaces the 5 and gives 6;
        // a preset of "0" means no price, so 5 stays and gives 15. An empty unit likewise leaves 件
        // in place.
        QTest::newRow("preset price prices the row") << "2" << "箱" << "2" << "6" << "箱";
        QTest::newRow("no preset price keeps the typed one") << "0" << "" << "5" << "15" << "件";
    }
    void goodsPick() {
        QFETCH(QString, price);
        QFETCH(QString, unit);
        QFETCH(QString, wantPrice);
        QFETCH(QString, wantTotal);
        QFETCH(QString, wantUnit);
        BatchSheetModel m = modelWith(false, true);
        m.editText(0, Col::price, QStringLiteral("5"));  // the draft row becomes row 1
        run(m, {"0:byCount", "0:count=3"});
        GoodsItem g;
        g.name = QStringLiteral("白菜");
        g.unit = unit;
        g.unit_price = price;
        // pickGoods answers false for a row that already exists and true when the pick turns the
        // draft row into a new one.
        QVERIFY(!m.pickGoods(0, g));
        check(m, {"0:goods=白菜", "0:price=" + wantPrice, "0:total=" + wantTotal, "line0.unit_name=" + wantUnit});
        // A pick in the draft row makes it a row without other content.
        QVERIFY(m.pickGoods(m.draftIndex(), g));
        QCOMPARE(m.rowCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBatchSheetModel)
#include "tst_batch_sheet_model.moc"
