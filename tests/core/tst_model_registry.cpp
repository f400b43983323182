#include <QtTest/QTest>

#include "generated/json/base/json_convert_content.h"
#include "net/base_entity.h"

// This executable links every object of the app (see tests/CMakeLists.txt), so the wanted types
// are those of every request the app can send.

// Wanted by this test only and registered nowhere: the check must name them.
struct ModelNobodyRegistered {
    qint64 id = 0;
    static ModelNobodyRegistered fromJson(const JsonValue &) { return {7}; }
};
struct RowNobodyRegistered {
    static RowNobodyRegistered fromJson(const JsonValue &) { return {}; }
};

namespace {

// Wanted types without a reader in the registry (and, for list elements, not listed as one).
QStringList unregisteredWantedTypes() {
    QStringList out;
    for (const JsonConvert::WantedType &w : JsonConvert::wantedTypes()) {
        const bool known = JsonConvert::findModel(w.type) && (!w.listElement || JsonConvert::isListElement(w.type));
        if (!known)
            out.append(w.listElement ? QStringLiteral("QList<%1>").arg(w.name) : w.name);
    }
    out.sort();
    return out;
}

QStringList wantedNames() {
    QStringList out;
    for (const JsonConvert::WantedType &w : JsonConvert::wantedTypes())
        out.append(w.listElement ? QStringLiteral("QList<%1>").arg(w.name) : w.name);
    return out;
}

}  // namespace

class TestModelRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the check guards against: an unregistered model reads a full reply as no data.
    void unregisteredModelReadsAsNoData() {
        const JsonValue reply{{"code", 0}, {"data", JsonValue{{"id", 7}}}};
        QVERIFY(!BaseEntity<ModelNobodyRegistered>::fromJson(reply).data);
        const JsonValue rows{{"code", 0}, {"data", JsonValue(JsonValue::Array{JsonValue{{"id", 1}}})}};
        QVERIFY(!BaseEntity<QList<RowNobodyRegistered>>::fromJson(rows).data);
    }

    // Every model a request of the app converts its reply into is registered: the only ones the
    // check finds are this test's own two.
    void everyRequestedModelIsRegistered() {
        QCOMPARE(unregisteredWantedTypes().join(", "), QStringLiteral("ModelNobodyRegistered, QList<RowNobodyRegistered>"));
    }

    // The list covers the whole app, not just what this file uses: a sample from every area.
    void wantedTypesCoverTheApp_data() {
        QTest::addColumn<QString>("name");
        for (const char *name : {"UserInfo", "BookInfo", "TotalStatistics", "TodaySaleInfo", "DebtBuyerInfo",
                                 "QList<GoodsItem>", "QList<BuyerItem>", "SaleRepayResult", "CarGoodsItem",
                                 "RepayDetailInfo", "VipReportData"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void wantedTypesCoverTheApp() {
        QFETCH(QString, name);
        QVERIFY2(wantedNames().contains(name), qPrintable(wantedNames().join(", ")));
    }

    // The sharing models are registered by name, also the report result that no request asks for.
    void sharingModelsAreRegistered() {
        const QStringList names = JsonConvert::modelNames();
        QVERIFY(names.contains(QStringLiteral("ShareCountInfo")));
        QVERIFY(names.contains(QStringLiteral("ShareReportResult")));
        QVERIFY(wantedNames().contains(QStringLiteral("ShareCountInfo")));
    }
};

QTEST_GUILESS_MAIN(TestModelRegistry)
#include "tst_model_registry.moc"
