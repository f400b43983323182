#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

// A soft shadow that a widget casts past one of its edges onto whatever lies there: a painted
// sibling kept next to the host, so the host itself stays opaque and nothing needs a graphics
// effect. The shadow takes no clicks.
class EdgeShadow : public QObject {
public:
    enum class Edge { above, below };
    // `tint` at its own alpha next to the edge, fading out over `extent` pixels.
    EdgeShadow(QWidget *host, Edge edge, int extent, QColor tint);
    ~EdgeShadow() override;

    void setTint(const QColor &tint);
    QWidget *widget() const { return m_shadow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_host;
    Edge m_edge;
    int m_extent;
    QColor m_tint;
    QPointer<QWidget> m_shadow;
};
