// The pages that change a stored sale or truck load, and the settlement of a buying list: with the
// keys on any field, a resize across a breakpoint and back, the theme or the font size leaves them
// there (routes/form_keys_bed.h); what their controls open, closed, and the window gone and back,
// leave the keys inside the form.
#include "routes/form_keys_bed.h"

class TstRouteFormKeysModify : public QObject {
    Q_OBJECT

    FormKeysBed::Table m_table{{
        {"modify detailed sale", "/modify_detail_record_page", {}, 1, true, {}},
        {"modify quick sale", "/modify_simple_record_page", {}, 1, false, {}},
        {"truck-load change", "/car_goods_modify_page", {}, 1, false, {}},
        {"truck-load settlement", "/car_settle_save_page", {}, 1, false, {}},
    }};

private Q_SLOTS:
    void initTestCase() { m_table.startUp(); }
    void cleanupTestCase() { m_table.shutDown(); }
    void keysStayInTheirField_data() { m_table.addRows(); }
    void keysStayInTheirField() { m_table.walkRow(); }
    void keysComeBackAfterLayersAndWindows_data() { m_table.addLayerRows(); }
    void keysComeBackAfterLayersAndWindows() { m_table.walkLayersRow(); }
};

QTEST_MAIN(TstRouteFormKeysModify)
#include "tst_route_form_keys_modify.moc"
