#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "data/add_sale_item.h"
#include "data/goods_item.h"

// Where the entry forms and lists of the record tab plug in. The record tab owns no form: each
// mode's panel comes from a factory that the form's own code registers once at start-up (the
// home router's initRouter), and the goods rail opens the batch line form and the detail overlay
// through the openers registered here. A mode without a factory shows an empty panel; a rail
// tap without an opener only selects the goods.
namespace AddSaleEntrySlots {

// Mode 0 detailed form, 1 quick form, 2 batch list, 3 buying list; created without arguments on
// the first visit of the mode and kept while the record tab lives.
using PanelFactory = std::function<QWidget *()>;
void setPanelFactory(int mode, PanelFactory factory);
const PanelFactory &panelFactory(int mode);

// Opens a line form over `context`; no index adds a new line to the draft's batch list.
using LineFormOpener = std::function<void(QWidget *context, std::optional<int> editIndex)>;
void setBatchLineFormOpener(LineFormOpener opener);    // the batch line form (kind 3)
void setDetailOverlayOpener(LineFormOpener opener);    // the detail form as an overlay (kind 6)
const LineFormOpener &batchLineFormOpener();
const LineFormOpener &detailOverlayOpener();

}  // namespace AddSaleEntrySlots

// The batch list is entered in its spreadsheet ("batchExcelSheet", true when not stored or
// while the store is not open).
bool batchUsesExcelSheet();
// A new spreadsheet line for a goods pick.
AddSaleItem batchSheetItemFromGoods(const GoodsItem &goods, bool weightByKg);
