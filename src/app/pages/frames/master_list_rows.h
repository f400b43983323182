#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/buyer_item.h"
#include "data/goods_item.h"
#include "pages/parts/entity_list_tile.h"

class AppListView;
class QPainter;

// The row painters of the buyer and goods lists: painted tiles, no widget per row.
namespace MasterListRows {

inline const QColor kBuyerGreen = QColor::fromRgba(0xFF2E7D57);
inline const QColor kGoodsAmber = QColor::fromRgba(0xFFB86B2D);
inline const QColor kInfoBlue = QColor::fromRgba(0xFF2F6C8F);
inline const QColor kActionRed = QColor::fromRgba(0xFFF44336);
inline const QColor kActionOrange = QColor::fromRgba(0xFFFF9800);
constexpr int kRowGap = 8;

// The trimmed name, or `unnamed` when it is blank.
QString displayName(const QString &name, const QString &unnamed);
// The first character of a display name (a whole surrogate pair).
QString avatarText(const QString &displayName);
// The mobile as given when its trimmed text is not empty, else "未填写手机号".
QString buyerSubtitle(const BuyerItem &buyer);
bool hasMobile(const BuyerItem &buyer);
// "单位：" + unit, then " · 售价：" + the price when there is one.
QString goodsSubtitle(const GoodsItem &goods);

// A buyer's tile: tag chip, and with `arrow` a forward arrow after it.
EntityTileLook buyerTile(const BuyerItem &buyer, const QString &unnamed, bool arrow);

// A goods item's tile without its trailing parts (each page has its own).
EntityTileLook goodsTile(const GoodsItem &goods);

// The tags of the groups in list order, each once.
template <class T>
QStringList groupTags(const QList<T> &rows) {
    QStringList tags;
    for (const T &row : rows)
        if (tags.isEmpty() || tags.last() != row.indexTag()) tags << row.indexTag();
    return tags;
}
// One tag per row, for the A-Z list view.
template <class T>
QStringList rowTags(const QList<T> &rows) {
    QStringList tags;
    tags.reserve(rows.size());
    for (const T &row : rows) tags << row.indexTag();
    return tags;
}

// The star of a goods row: filled amber for a favourite, outlined grey otherwise.
void paintStar(QPainter *p, const QRectF &box, bool filled, const QColor &outlineColor);
// The forward arrow after a chooser's row.
void paintArrow(QPainter *p, const QRectF &box, const QColor &color);

// A list of painted tiles: rows `tileHeight` + 8 apart, the card and swipe actions kept inside.
void styleTileList(AppListView *list, double scale);

}  // namespace MasterListRows
