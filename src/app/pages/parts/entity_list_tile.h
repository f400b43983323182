#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "pages/parts/entity_meta_chip.h"

class QPainter;

// What a painted list tile shows. The trailing parts are painted too: a chip, then a box of
// `secondTrailingSize` drawn by `paintSecondTrailing` (a star, an arrow).
struct EntityTileLook {
    QString avatarText;
    QColor accentColor;
    QString title;
    QString subtitle;
    std::optional<EntityChipLook> trailing;
    QSizeF secondTrailingSize;
    std::function<void(QPainter *p, const QRectF &box)> paintSecondTrailing;
};

// A tappable row card: avatar letter, title, subtitle and up to two trailing controls.
class EntityListTile : public QWidget {
public:
    // The tile's height at a text scale (its texts grow with it, the avatar does not).
    static int tileHeight(double scale = 1.0);
    // The tile's own fill in the current theme.
    static QColor tileFill(const QWidget *context);
    // The avatar's square (a tint of the accent) and its letter, in the accent's tint that reads
    // on that square (KitInk::markInk).
    struct AvatarColors {
        QColor fill;
        QColor letter;
    };
    static AvatarColors avatarColors(const QColor &accent, const QWidget *context);
    // The painter form for list delegates: the card and its row inside `box` (the whole tile).
    // Gives the second trailing part's box, for hit tests.
    static QRectF paintTile(QPainter *p, const QRectF &box, const EntityTileLook &look, const QWidget *context,
                            double scale = 1.0, bool pressed = false);
    // Where the second trailing part lands in a tile `box` (empty when there is none).
    static QRectF secondTrailingRect(const QRectF &box, const EntityTileLook &look, double scale = 1.0);

    EntityListTile(const QString &avatarText, const QColor &accentColor, const QString &title,
                   const QString &subtitle, QWidget *trailing = nullptr, QWidget *secondTrailing = nullptr,
                   std::function<void()> onTap = {}, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::function<void()> m_onTap;
};
