#pragma once

#include <QtGlobal>

class StateContainer;

// Reloads after a sale was modified or deleted: each starts its holder's own load and returns
// without waiting; the holders' rules decide what happens to loads already running.
namespace DataRefreshUtils {
// The day list with the query it last loaded (empty when none ran).
void refreshTodayDebtList(StateContainer &container);
// The buyer's open sales, with the filters of the last load when it was for the same buyer.
void refreshBuyerDetail(StateContainer &container, qint64 buyerId);
// The sale list with its saved query.
void refreshSaleList(StateContainer &container);
// All three, in that order, side by side.
void refreshAfterModify(StateContainer &container, qint64 buyerId);
}  // namespace DataRefreshUtils
