#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "data/buyer_item.h"
#include "pages/pickers/entity_picker_sheet.h"

// The buyers picked most recently, per ledger book, in the local store: ids newest first, at most
// 8, under "recent_buyer_ids_" + book id. Nothing is read or written while the store is closed.
class RecentBuyerStore {
public:
    static constexpr int kKept = 8;
    static constexpr int kShown = 4;

    static QString key();
    static QList<qint64> read();
    static void remember(qint64 id);
};

using BuyerPicked = EntityPickerSheet<BuyerItem>::Picked;

// The buyer picker: every buyer of the book as a chip grid, recent buyers first while the search
// is empty, the current buyer marked.
class BuyerPickerSheet : public EntityPickerSheet<BuyerItem> {
    Q_OBJECT
public:
    BuyerPickerSheet(std::optional<qint64> currentId, bool isSheet, QWidget *parent = nullptr);

    // The chips to show: the list filtered by `query` (trimmed, lower-cased), and with an empty
    // query the first 4 of `recentIds` that have a buyer moved to the front.
    static QList<BuyerItem> arrange(const QList<BuyerItem> &buyers, const QString &query,
                                    const QList<qint64> &recentIds);

    const QList<BuyerItem> &shownBuyers() const { return shown(); }
};

// Opens the buyer picker over `context`'s window (a dialog or a bottom sheet by the window's
// size). `onDone` runs once with the chosen buyer, or with none when the picker was closed.
BuyerPickerSheet *showBuyerPicker(QWidget *context, std::optional<qint64> currentId, BuyerPicked onDone);
