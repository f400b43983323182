/*
 * Shows one list entry, with a lettered square, two texts and up to two trailing parts, in two
 * ways. The constructor assembles it from child widgets in a surface card, while the static
 * functions work out its size and paint a similar look straight onto a painter, without a widget
 * for the entry. Both take their colours from the same helpers, but the sizes are written out
 * separately in each, so a change to one has to be made in the other.
 */
#include "pages/parts/entity_list_tile.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "pages/parts/entity_surface_card.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"

using KitMetrics::withAlpha;

namespace {
// A blank title reads "-" rather than leaving the title line empty.
QString shownTitle(const QString &title) { return title.trimmed().isEmpty() ? QStringLiteral("-") : title; }
}  // namespace

// Trailing widgets may be null; given ones move into the row and belong to the tile from then on.
// With an empty tap function the tile gets no hand cursor and does not react to a release.
EntityListTile::EntityListTile(const QString &avatarText, const QColor &accentColor, const QString &title,
                               const QString &subtitle, QWidget *trailing, QWidget *secondTrailing,
                               std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *rowHost = new QWidget;
    auto *row = new QHBoxLayout(rowHost);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *avatar = new KitText(avatarText, 15, 700, [accentColor](const QWidget *w) {
        return EntityListTile::avatarColors(accentColor, w).letter;
    });
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(42, 42);
    // The letter covers the whole square, so a background of its own would hide the fill painted
    // below it.
    avatar->setAutoFillBackground(false);
    // The avatar square is painted by a tiny wrapper so the letter keeps its own widget.
    struct AvatarBox : QWidget {
        QColor accent;
        using QWidget::QWidget;
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 14, 14);
            p.fillPath(path, EntityListTile::avatarColors(accent, this).fill);
        }
    };
    auto *box = new AvatarBox;
    box->accent = accentColor;
    box->setFixedSize(42, 42);
    avatar->setParent(box);
    avatar->move(0, 0);
    row->addWidget(box, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    auto *t = new KitText(shownTitle(title), 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    col->addWidget(t);
    col->addSpacing(4);
    auto *st = new KitText(subtitle, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    st->setMaxLines(2);
    col->addWidget(st);
    row->addLayout(col, 1);
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    if (secondTrailing) {
        row->addSpacing(8);
        row->addWidget(secondTrailing, 0, Qt::AlignVCenter);
    }
    auto *card = new EntitySurfaceCard(rowHost, QMargins(12, 12, 12, 12));
    // The same fill that avatarColors reckons with behind the square, so the letter ink suits what
    // is really there.
    card->setFillColorFn([](const QWidget *w) { return tileFill(w); });
    outer->addWidget(card);
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

namespace {

constexpr qreal kTilePad = 12;
constexpr qreal kAvatar = 42;

qreal titleLine(double scale) { return std::ceil(15 * scale * 1.3); }
qreal subtitleLine(double scale) { return std::ceil(12 * scale * 1.4); }

}  // namespace

QColor EntityListTile::tileFill(const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    return entityIsDark(context) ? pal.softBackground : pal.surface;
}

// The square's fill is translucent, so choosing the letter ink also takes the tile's fill behind
// it.
EntityListTile::AvatarColors EntityListTile::avatarColors(const QColor &accent, const QWidget *context) {
    const QColor fill = withAlpha(accent, 0.12);
    return {fill, KitInk::markInk(accent, fill, tileFill(context))};
}

// At scale 1 the text takes 20 + 4 + 17 = 41, less than the 42 of the square, so the height is 24
// + 42 = 66. At 1.4 the text takes 28 + 4 + 24 = 56 and the height is 80.
int EntityListTile::tileHeight(double scale) {
    const qreal text = titleLine(scale) + 4 + subtitleLine(scale);
    return int(std::ceil(2 * kTilePad + std::max(kAvatar, text)));
}

// paintTile places the second part with this too, so a click tested against the rectangle for the
// same box and look matches what was painted. Without a painter or a size the result is empty.
QRectF EntityListTile::secondTrailingRect(const QRectF &box, const EntityTileLook &look, double) {
    if (!look.paintSecondTrailing || look.secondTrailingSize.isEmpty()) return {};
    const QSizeF sz = look.secondTrailingSize;
    return QRectF(box.right() - kTilePad - sz.width(), box.center().y() - sz.height() / 2, sz.width(), sz.height());
}

QRectF EntityListTile::paintTile(QPainter *p, const QRectF &box, const EntityTileLook &look, const QWidget *context,
                                 double scale, bool pressed) {
    const EntityThemePalette pal = entityPalette(context);
    const QColor fill = tileFill(context);
    EntitySurfaceCard::paintCard(p, box, fill, context);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (pressed) {
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p->fillPath(path, withAlpha(look.accentColor, 0.08));
    }

    const QRectF inner = box.adjusted(kTilePad, kTilePad, -kTilePad, -kTilePad);
    const QRectF avatar(inner.left(), box.center().y() - kAvatar / 2, kAvatar, kAvatar);
    QPainterPath ap;
    ap.addRoundedRect(avatar, 14, 14);
    const AvatarColors avatarInk = avatarColors(look.accentColor, context);
    p->fillPath(ap, avatarInk.fill);
    p->setPen(avatarInk.letter);
    // Not scaled, unlike the title and subtitle, because the square stays 42 at every scale.
    p->setFont(KitMetrics::font(15, 700));
    p->drawText(avatar, Qt::AlignCenter, look.avatarText);

    // This edge moves left as parts are placed. In a box 360 wide, a second part of 32 starts at
    // 316 and a chip of 80 at 228; the text then runs from 66 to 220, 154 wide.
    qreal right = inner.right();
    QRectF second;
    if (look.paintSecondTrailing && !look.secondTrailingSize.isEmpty()) {
        second = secondTrailingRect(box, look, scale);
        look.paintSecondTrailing(p, second);
        right = second.left() - 8;
    }
    if (look.trailing) {
        const QSizeF cs = EntityMetaChip::chipSize(look.trailing->label, scale);
        const QPointF at(right - cs.width(), box.center().y() - cs.height() / 2);
        EntityMetaChip::paintChip(p, at, *look.trailing, context, scale, fill);
        right = at.x() - 8;
    }
    const qreal textX = avatar.right() + 12;
    // Wide trailing parts can use up the row; the width then stops at 0 instead of going negative.
    const qreal textW = std::max<qreal>(0, right - textX);
    const qreal tH = titleLine(scale), sH = subtitleLine(scale);
    qreal y = box.center().y() - (tH + 4 + sH) / 2;
    const QFont tf = KitMetrics::font(15 * scale, 700);
    p->setFont(tf);
    p->setPen(pal.strongText);
    p->drawText(QRectF(textX, y, textW, tH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(tf).elidedText(shownTitle(look.title), Qt::ElideRight, textW));
    y += tH + 4;
    const QFont sf = KitMetrics::font(12 * scale);
    p->setFont(sf);
    p->setPen(pal.mutedText);
    p->drawText(QRectF(textX, y, textW, sH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(sf).elidedText(look.subtitle, Qt::ElideRight, textW));
    p->restore();
    return second;
}

// Letting go outside the tile drops the tap, so a press can be cancelled by dragging off.
void EntityListTile::mouseReleaseEvent(QMouseEvent *e) {
    if (m_onTap && rect().contains(e->position().toPoint())) m_onTap();
}
