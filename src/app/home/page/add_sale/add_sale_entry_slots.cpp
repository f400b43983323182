/*
 * Keeps the process-wide panel factories and form openers through which the record tab reaches its
 * entry forms, and builds a fresh spreadsheet line from a goods pick. A setter replaces what was
 * stored and a getter returns a reference to that same storage. A slot not yet filled gives an
 * empty function, so callers test it before calling. Modes outside 0 to 3 are ignored when set and
 * read as empty.
 */
#include "home/page/add_sale/add_sale_entry_slots.h"

#include <array>

#include "common/mo_storage.h"

namespace {

std::array<AddSaleEntrySlots::PanelFactory, 4> &factories() {
    static std::array<AddSaleEntrySlots::PanelFactory, 4> f;
    return f;
}

AddSaleEntrySlots::LineFormOpener g_batchOpener;
AddSaleEntrySlots::LineFormOpener g_detailOpener;

}  // namespace

void AddSaleEntrySlots::setPanelFactory(int mode, PanelFactory factory) {
    if (mode >= 0 && mode < 4)
        factories()[size_t(mode)] = std::move(factory);
}

const AddSaleEntrySlots::PanelFactory &AddSaleEntrySlots::panelFactory(int mode) {
    // Static, because the function returns a reference that has to outlive the call.
    static const PanelFactory none;
    return mode >= 0 && mode < 4 ? factories()[size_t(mode)] : none;
}

void AddSaleEntrySlots::setBatchLineFormOpener(LineFormOpener opener) { g_batchOpener = std::move(opener); }
void AddSaleEntrySlots::setDetailOverlayOpener(LineFormOpener opener) { g_detailOpener = std::move(opener); }
const AddSaleEntrySlots::LineFormOpener &AddSaleEntrySlots::batchLineFormOpener() { return g_batchOpener; }
const AddSaleEntrySlots::LineFormOpener &AddSaleEntrySlots::detailOverlayOpener() { return g_detailOpener; }

bool batchUsesExcelSheet() {
    try {
        return MoStorage::batchExcelSheet();
    } catch (...) {
        return true;  // the store is not open
    }
}

AddSaleItem batchSheetItemFromGoods(const GoodsItem &goods, bool weightByKg) {
    AddSaleItem line;
    line.goods_name = goods.name;
    // Quantities start as present but empty texts, so the card helpers treat them as not filled.
    line.count = QString();
    line.weight = QString();
    const QString price = goods.unitPrice();
    line.unit = price;
    line.unit_name = goods.unit.isEmpty() ? QStringLiteral("件") : goods.unit;
    line.is_mljq = 0;
    // A new line is priced by weight until this becomes 1.
    line.is_calculate_by_count = 0;
    line.type = 3;
    line.weight_unit = weightByKg ? 2 : 1;
    line.gross_weight = QStringLiteral("0");
    line.tare_weight = QStringLiteral("0");
    line.buyer_id = 0;
    line.oper_id = 0;
    return line;
}
