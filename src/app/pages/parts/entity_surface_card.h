#pragma once

#include <QColor>
#include <QMargins>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class KeptShadowEffect;
class QPainter;

// Rounded card (radius 20) with an outline and one soft shadow; the child sits inside `padding`.
class EntitySurfaceCard : public QWidget {
public:
    explicit EntitySurfaceCard(QWidget *child = nullptr, QMargins padding = QMargins(14, 14, 14, 14),
                               std::optional<QColor> color = {}, QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    QColor fillColor() const;
    void setFillColorFn(std::function<QColor(const QWidget *)> fn);
    // The painter form: the card's soft shadow, fill and outline in `box`.
    static void paintCard(QPainter *p, const QRectF &box, const QColor &fill, const QWidget *context);
    // How far beyond its box the card's shadow reaches, in the theme where it reaches furthest: the
    // room a column leaves round its cards so as not to cut their shadows flat.
    static QMargins shadowReach();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void syncShadow();
    QWidget *m_child = nullptr;
    std::optional<QColor> m_color;
    std::function<QColor(const QWidget *)> m_colorFn;
    KeptShadowEffect *m_shadow;
    bool m_shadowDark = false;
};
