// The pages that change a stored sale or truck load, and the settlement of a buying list: with the
// keys on any field, a resize across a breakpoint and back, the theme or the font size leaves them
// there (routes/form_keys_bed.h).
#include "routes/form_keys_bed.h"

class TstRouteFormKeysModify : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;

    static const QList<FormKeysBed::Form> &forms() {
        static const QList<FormKeysBed::Form> all{
            {"modify detailed sale", "/modify_detail_record_page", {}, 1, true, {}},
            {"modify quick sale", "/modify_simple_record_page", {}, 1, false, {}},
            {"truck-load change", "/car_goods_modify_page", {}, 1, false, {}},
            {"truck-load settlement", "/car_settle_save_page", {}, 1, false, {}},
        };
        return all;
    }

private Q_SLOTS:
    void initTestCase() { m_bed.startUp(); }
    void cleanupTestCase() { m_bed.shutDown(); }

    void keysStayInTheirField_data() { FormKeysBed::addRows(forms()); }
    void keysStayInTheirField() {
        QFETCH(int, form);
        QFETCH(int, change);
        const QStringList faults = FormKeysBed::walk(forms()[form], FormKeysBed::changes()[change]);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }
};

QTEST_MAIN(TstRouteFormKeysModify)
#include "tst_route_form_keys_modify.moc"
