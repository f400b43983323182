#pragma once

class QWidget;

namespace ModifyRecordExit {
// After a saved change of a stored sale: closes the modify page `page`, then what it was opened
// from: the sale's detail sheet presented under it, else the route beneath it.
void closePageAndSource(QWidget *page);
}  // namespace ModifyRecordExit
