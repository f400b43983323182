/*
 * Draws a rounded card in two forms. The widget paints its fill and outline and leaves the shadow
 * to a KeptShadowEffect, which syncShadow sets up and paintEvent has redone when it finds that the
 * theme has changed. The static paintCard draws shadow, fill and outline into a pixmap once, keeps
 * it in a cache shared by its callers, and copies it from then on.
 */
#include "pages/parts/entity_surface_card.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/entity_palette.h"
#include "widgets/kept_shadow_effect.h"
#include "widgets/kit_metrics.h"

using KitMetrics::withAlpha;

namespace {

constexpr int kShadowDrop = 6;
constexpr int kShadowBlur = 14;
constexpr int kShadowBlurDark = 18;

}  // namespace

EntitySurfaceCard::EntitySurfaceCard(QWidget *child, QMargins padding, std::optional<QColor> color,
                                     QWidget *parent)
    : QWidget(parent), m_color(color), m_shadow(new KeptShadowEffect(this)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(padding);
    lay->setSpacing(0);
    m_shadowDark = !entityIsDark(this);  // forces the first sync
    syncShadow();
    setGraphicsEffect(m_shadow);
    if (child) setChild(child);
}

// The old child leaves the layout at once but is deleted later from the event loop, so code still
// running in it can finish. Null leaves the card empty.
void EntitySurfaceCard::setChild(QWidget *child) {
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (child) layout()->addWidget(child);
}

void EntitySurfaceCard::setFillColorFn(std::function<QColor(const QWidget *)> fn) {
    m_colorFn = std::move(fn);
    update();
}

// A fill function wins over the fixed colour, which wins over the palette's surface.
QColor EntitySurfaceCard::fillColor() const {
    if (m_colorFn) return m_colorFn(this);
    return m_color.value_or(entityPalette(this).surface);
}

void EntitySurfaceCard::paintCard(QPainter *p, const QRectF &box, const QColor &fill, const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    const QColor shadow = withAlpha(pal.shadow, entityIsDark(context) ? 0.22 : 0.08);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Rows of a list share one size: the card is drawn once into a picture and copied after.
    constexpr int kRoom = 4;  // the shadow's reach beyond the box
    const QSize size = box.size().toSize();
    // The key holds what the picture depends on, pixel ratio included, so a changed colour or
    // another screen's ratio gets a new picture and not a stale one.
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(fill.rgba())
                            .arg(pal.outline.rgba())
                            .arg(shadow.rgba());
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Emptied whole before the insert, so that the iterator taken from the insert stays valid;
        // the cache holds 65 pictures at most.
        if (cache.size() > 64) cache.clear();
        // Allocated in device pixels, drawn in logical ones: a 300 by 72 card at ratio 2 takes 616
        // by 160 pixels.
        QPixmap pm(QSize(size.width() + 2 * kRoom, size.height() + 2 * kRoom) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(kRoom, kRoom, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The shadow as a few widening veils below the card (a blur per painted row would cost too much).
        for (int i = 0; i < 3; ++i) {
            QPainterPath sp;
            // The veils lie 2, 3 and 4 lower, each a pixel wider per side than the one before,
            // with a half, a third and a quarter of the shadow's alpha; where they overlap, near
            // the card, the shadow is darkest.
            sp.addRoundedRect(card.translated(0, 2 + i).adjusted(-i, 0, i, i), 20 + i, 20 + i);
            q.fillPath(sp, withAlpha(shadow, shadow.alphaF() / (i + 2)));
        }
        QPainterPath path;
        path.addRoundedRect(card, 20, 20);
        q.fillPath(path, fill);
        q.setPen(QPen(pal.outline, 1));
        q.drawPath(path);
        q.end();
        it = cache.insert(key, pm);
    }
    // Moved back by kRoom, so that the card inside the picture lands on the box.
    p->drawPixmap(QPointF(box.left() - kRoom, box.top() - kRoom), *it);
}

QMargins EntitySurfaceCard::shadowReach() {
    constexpr int blur = std::max(kShadowBlur, kShadowBlurDark);
    // The downward offset takes from the reach above and adds to that below: with a blur of 18 and
    // a drop of 6 the margins are 18, 12, 18 and 24.
    return QMargins(blur, blur - kShadowDrop, blur, blur + kShadowDrop);
}

void EntitySurfaceCard::syncShadow() {
    const bool dark = entityIsDark(this);
    if (dark == m_shadowDark) return;
    m_shadowDark = dark;
    const EntityThemePalette pal = entityPalette(this);
    m_shadow->setColor(withAlpha(pal.shadow, dark ? 0.22 : 0.08));
    m_shadow->setOffset(0, kShadowDrop);
    m_shadow->setBlurRadius(dark ? kShadowBlurDark : kShadowBlur);
}

void EntitySurfaceCard::paintEvent(QPaintEvent *) {
    // Changing the effect asks for a repaint, so it waits until this paint is over. With the card
    // as context the call is dropped if the card dies first, and repeated calls end at the early
    // return in syncShadow.
    if (entityIsDark(this) != m_shadowDark) QTimer::singleShot(0, this, [this] { syncShadow(); });
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 20, 20);
    p.fillPath(path, fillColor());
    p.setPen(QPen(entityPalette(this).outline, 1));
    p.drawPath(path);
}
