// The entry modes of the record tab (明细, 快速, the batch grid, the batch line form, the buyer's
// record form): with the keys on any field, a resize across a breakpoint and back, the theme or the
// font size leaves them there (routes/form_keys_bed.h); what their controls open, closed, and the
// window gone and back, leave the keys inside the form.
#include "routes/form_keys_bed.h"

#include "home/page/add_sale/batch_excel_sheet.h"
#include "home/page/add_sale/batch_record_page.h"
#include "home/page/add_sale/detail_record_page.h"

class TstRouteFormKeysRecord : public QObject {
    Q_OBJECT

    FormKeysBed::Table m_table{{
        {"明细记账", "/add_sale_page", {}, 1, false, FormKeysBed::recordMode(0)},
        {"明细记账, custom amounts", "/add_sale_page", {}, 1, true, FormKeysBed::recordMode(0)},
        {"快速记账", "/add_sale_page", {}, 1, false, FormKeysBed::recordMode(1)},
        {"批量记账, the grid", "/add_sale_page", {}, 1, true,
         [](QWidget *page) {
             static_cast<AddSalePage *>(page)->tapMode(2);
             auto *batch = page->findChild<BatchRecordPage *>();
             batch->setSheetMode(true);
             auto *grid = batch->findChild<BatchExcelSheet *>();
             // The last typed column: on a narrow window the grid scrolls sideways to it.
             grid->focusCell(grid->model().draftIndex(), BatchSheetModel::typedColumns(grid->tableLayout().columns).last());
         }},
        {"batch line form", "/batch_add_record_page", {}, 1, true, {}},
        {"buyer's record form", "/add_sale_page", {}, 2, true,
         [](QWidget *page) {
             static_cast<AddSalePage *>(page)->tapMode(3);
             DetailRecordPage::showOverlay(page, std::nullopt);
         }},
        {"buyer's quick form", "/add_sale_page", {}, 2, false, FormKeysBed::recordMode(1)},
    }};

private Q_SLOTS:
    void initTestCase() { m_table.startUp(); }
    void cleanupTestCase() { m_table.shutDown(); }
    void keysStayInTheirField_data() { m_table.addRows(); }
    void keysStayInTheirField() { m_table.walkRow(); }
    void keysComeBackAfterLayersAndWindows_data() { m_table.addLayerRows(); }
    void keysComeBackAfterLayersAndWindows() { m_table.walkLayersRow(); }
};

QTEST_MAIN(TstRouteFormKeysRecord)
#include "tst_route_form_keys_record.moc"
