#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "data/goods_item.h"
#include "pages/pickers/entity_picker_sheet.h"

using GoodsPicked = EntityPickerSheet<GoodsItem>::Picked;

// The goods picker: the goods of the book in index-letter order as a chip grid, favourites first,
// the current goods marked.
class GoodsPickerSheet : public EntityPickerSheet<GoodsItem> {
    Q_OBJECT
public:
    GoodsPickerSheet(std::optional<qint64> selectedId, bool isSheet, QWidget *parent = nullptr);

    // The chips to show: goods with an id above 0 matching `query` (trimmed, lower-cased) by name,
    // unit or initials, favourites first, each part in list order.
    static QList<GoodsItem> arrange(const QList<GoodsItem> &sorted, const QString &query);

    const QList<GoodsItem> &shownGoods() const { return shown(); }
};

// Opens the goods picker over `context`'s window. `onDone` runs once with the chosen goods, or
// with none when the picker was closed.
GoodsPickerSheet *showGoodsPicker(QWidget *context, std::optional<qint64> selectedId, GoodsPicked onDone);
