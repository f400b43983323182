#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "data/goods_item.h"
#include "pages/frames/entity_picker_frame.h"
#include "state/subscription_scope.h"

using GoodsPicked = std::function<void(const std::optional<GoodsItem> &goods)>;

// The goods picker: the goods of the book in index-letter order as a chip grid, favourites first,
// the current goods marked.
class GoodsPickerSheet : public EntityPickerFrame {
    Q_OBJECT
public:
    GoodsPickerSheet(std::optional<qint64> selectedId, bool isSheet, QWidget *parent = nullptr);

    // The chips to show: goods with an id above 0 matching `query` (trimmed, lower-cased) by name,
    // unit or initials, favourites first, each part in list order.
    static QList<GoodsItem> arrange(const QList<GoodsItem> &sorted, const QString &query);

    const QList<GoodsItem> &shownGoods() const { return m_shown; }
    std::optional<qint64> selectedId() const { return m_selectedId; }
    const std::optional<GoodsItem> &result() const { return m_result; }
    void select(const GoodsItem &goods);

protected:
    void queryChanged() override { rebuild(); }
    void pickChip(int index) override;
    void addPressed() override;

private:
    void rebuild();

    std::optional<qint64> m_selectedId;
    QList<GoodsItem> m_shown;
    std::optional<GoodsItem> m_result;
    SubscriptionScope m_subscriptions;
};

// Opens the goods picker over `context`'s window. `onDone` runs once with the chosen goods, or
// with none when the picker was closed.
GoodsPickerSheet *showGoodsPicker(QWidget *context, std::optional<qint64> selectedId, GoodsPicked onDone);
