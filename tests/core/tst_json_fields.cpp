/*
 * Checks field lists that read JSON into plain structs and write them back. Sample joins the Base
 * list to its own fields and holds Part both as a list element and as a single member, so a read
 * passes through three lists. The data tables parse text, read a Sample and compare its members
 * with either the given values or the declared defaults. The last two tests cover writing, the
 * round trip and reading into an object that already has values.
 */
#include <QtTest/QTest>

#include "common/json_fields.h"

namespace {

struct Part {
    // A dash rather than an empty string, so a Part left at its default can be told from one that
    // was given an empty label.
    QString label = QStringLiteral("-");
    static Part fromJson(const JsonValue &json) { return JSON_FIELDS(Part, label).read(json); }
    JsonValue toJson() const { return JSON_FIELDS(Part, label).write(*this); }
    friend bool operator==(const Part &, const Part &) = default;
};

struct Base {
    qint64 id = 0;
    QString name;
    // Sample's defaulted comparison also compares its Base part, so it would be deleted without
    // this one.
    friend bool operator==(const Base &, const Base &) = default;
};

// Declared defaults on purpose: the reads must keep them.
struct Sample : Base {
    QString amount = QStringLiteral("0");
    // Starts at 1, so a read that wrote 0 for a missing page would show.
    qint64 page = 1;
    QList<Part> rows;
    Part head;
    friend bool operator==(const Sample &, const Sample &) = default;
};

constexpr auto kBase = JSON_FIELDS(Base, id, name);
// Written in this order: own fields after the base's, `page` before `amount`.
constexpr auto kSample = JsonFields::join(kBase, JSON_FIELDS(Sample, page, amount, rows, head));

JsonValue parse(const char *json) { return JsonValue::parse(QByteArray(json)); }

}  // namespace

class TestJsonFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsLeniently_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("page");
        QTest::newRow("all given") << QByteArray(R"({"id":4,"name":"梨","amount":"2.5","page":3})") << qint64(4) << "梨"
                                   << "2.5" << qint64(3);
        QTest::newRow("absent keeps the defaults") << QByteArray("{}") << qint64(0) << "" << "0" << qint64(1);
        QTest::newRow("null keeps the defaults")
            << QByteArray(R"({"id":null,"name":null,"amount":null,"page":null})") << qint64(0) << "" << "0" << qint64(1);
        // The spaces around 12 are skipped, and the number 2.5 becomes the text "2.5".
        QTest::newRow("numbers as text, text as numbers")
            << QByteArray(R"({"id":" 12 ","name":7,"amount":2.5,"page":"9"})") << qint64(12) << "7" << "2.5" << qint64(9);
        // "2.5" as text is no integer, so page stays 1; an empty string is a valid text, so it
        // does replace the "0" of amount.
        QTest::newRow("unreadable integer keeps its default")
            << QByteArray(R"({"id":"x","page":"2.5","amount":""})") << qint64(0) << "" << "" << qint64(1);
        // Truncation goes towards zero, so -3.9 gives -3 and not -4. A boolean does not count as a
        // number: page stays 1 instead of being read.
        QTest::newRow("real truncated") << QByteArray(R"({"id":-3.9,"page":true})") << qint64(-3) << "" << "0" << qint64(1);
        QTest::newRow("not an object") << QByteArray("[1,2]") << qint64(0) << "" << "0" << qint64(1);
    }
    void readsLeniently() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(qint64, page);
        const Sample s = kSample.read(JsonValue::parse(json));
        QCOMPARE(s.id, id);
        QCOMPARE(s.name, name);
        QCOMPARE(s.amount, amount);
        QCOMPARE(s.page, page);
    }

    void listsAndNestedModels_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("head");
        QTest::newRow("both given") << QByteArray(R"({"rows":[{"label":"a"},{"label":1}],"head":{"label":"h"}})")
                                    << QStringList{"a", "1"} << "h";
        // The 5 still takes up a place in the list, so the row after it keeps its position.
        QTest::newRow("a row that is no object reads as defaults")
            << QByteArray(R"({"rows":[5,{"label":"b"}]})") << QStringList{"-", "b"} << "-";
        QTest::newRow("not a list, not an object") << QByteArray(R"({"rows":{"label":"a"},"head":"h"})")
                                                   << QStringList{} << "-";
    }
    void listsAndNestedModels() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, rows);
        QFETCH(QString, head);
        const Sample s = kSample.read(JsonValue::parse(json));
        QStringList labels;
        for (const Part &p : s.rows)
            labels << p.label;
        QCOMPARE(labels, rows);
        QCOMPARE(s.head.label, head);
    }

    // toJson writes the list's order, not the declaration's, and reads back to the same model.
    void writesInListOrder() {
        Sample s;
        s.id = 8;
        s.name = QStringLiteral("桃");
        s.amount = QStringLiteral("1.5");
        // page and head stay unset here, so the expected text has to show their defaults, 1 and
        // "-".
        s.rows = {Part{QStringLiteral("x")}};
        const JsonValue json = kSample.write(s);
        QCOMPARE(json.toJson(),
                 QByteArray(R"({"id":8,"name":"桃","page":1,"amount":"1.5","rows":[{"label":"x"}],"head":{"label":"-"}})"));
        QCOMPARE(kSample.read(json), s);
    }

    // Keys not in the list are ignored; readInto keeps what the list does not name.
    void readIntoKeepsOtherMembers() {
        Sample s;
        // Differs from both the default "0" and the "1" in the JSON, so a reset and an unwanted
        // read would each be noticed.
        s.amount = QStringLiteral("9");
        kBase.readInto(s, parse(R"({"id":2,"amount":"1"})"));
        QCOMPARE(s.id, qint64(2));
        QCOMPARE(s.amount, QStringLiteral("9"));
    }
};

QTEST_GUILESS_MAIN(TestJsonFields)
#include "tst_json_fields.moc"
