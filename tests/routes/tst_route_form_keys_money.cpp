// The money forms (repayment, draw, loan repayment, new prepayment and loan): with the keys on any
// field, a resize across a breakpoint and back, the theme or the font size leaves them there
// (routes/form_keys_bed.h); what their controls open, closed, and the window gone and back, leave
// the keys inside the form.
#include "routes/form_keys_bed.h"

class TstRouteFormKeysMoney : public QObject {
    Q_OBJECT

    FormKeysBed::Table m_table{{
        {"repayment", "/buyer_sale_repay_page", {}, 1, false, {}},
        {"draw", "/borrow_or_prepay_repay_page",
         QVariant(RouteIds::moneyRepay(1, QStringLiteral("王五"), 31, Decimal::fromInt(500))), 1, false, {}},
        {"loan repayment", "/borrow_or_prepay_repay_page", {}, 1, false, {}},
        {"new prepayment", "/add_prepay_or_borrow_page", QVariant(1), 1, false, {}},
        {"new loan", "/add_prepay_or_borrow_page", QVariant(2), 1, false, {}},
    }};

private Q_SLOTS:
    void initTestCase() { m_table.startUp(); }
    void cleanupTestCase() { m_table.shutDown(); }
    void keysStayInTheirField_data() { m_table.addRows(); }
    void keysStayInTheirField() { m_table.walkRow(); }
    void keysComeBackAfterLayersAndWindows_data() { m_table.addLayerRows(); }
    void keysComeBackAfterLayersAndWindows() { m_table.walkLayersRow(); }
};

QTEST_MAIN(TstRouteFormKeysMoney)
#include "tst_route_form_keys_money.moc"
