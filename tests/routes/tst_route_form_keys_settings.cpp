// The settings forms (goods, buyer, operator, password, mobile, the custom amounts, the truck-load
// settings): with the keys on any field, a resize across a breakpoint and back, the theme or the
// font size leaves them there (routes/form_keys_bed.h); what their controls open, closed, and the
// window gone and back, leave the keys inside the form.
#include "routes/form_keys_bed.h"

class TstRouteFormKeysSettings : public QObject {
    Q_OBJECT

    FormKeysBed::Table m_table{{
        {"new goods", "/add_goods_page", {}, 1, false, {}},
        {"new buyer", "/add_buyer_page", {}, 1, false, {}},
        {"new operator", "/add_operator", {}, 1, false, {}},
        {"password", "/modify_pwd", {}, 1, false, {}},
        {"mobile", "/modify_mobile", {}, 1, false, {}},
        {"custom amounts", "/custom_add_sale_item", {}, 1, true, {}},
        {"truck-load settings", "/car_goods_setting", {}, 1, false, {}},
    }};

private Q_SLOTS:
    void initTestCase() { m_table.startUp(); }
    void cleanupTestCase() { m_table.shutDown(); }
    void keysStayInTheirField_data() { m_table.addRows(); }
    void keysStayInTheirField() { m_table.walkRow(); }
    void keysComeBackAfterLayersAndWindows_data() { m_table.addLayerRows(); }
    void keysComeBackAfterLayersAndWindows() { m_table.walkLayersRow(); }
};

QTEST_MAIN(TstRouteFormKeysSettings)
#include "tst_route_form_keys_settings.moc"
