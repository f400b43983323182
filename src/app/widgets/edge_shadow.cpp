/*
 * Paints a fading band beside one edge of a host widget by keeping a sibling widget aligned with
 * it. An event filter on the host sends moves, resizes and changes of visibility, stacking or
 * parent to one placement routine, which creates, moves, hides or drops the band. The band reads
 * its colour through a pointer into the owning object, so a new tint needs only a repaint.
 */
#include "widgets/edge_shadow.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace {

class ShadowBand : public QWidget {
public:
    ShadowBand(QWidget *parent, const EdgeShadow::Edge edge, const QColor *tint)
        : QWidget(parent), m_edge(edge), m_tint(tint) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("edgeShadow"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const bool above = m_edge == EdgeShadow::Edge::above;
        // The gradient starts at the side that touches the host: the bottom of the band when it
        // lies above, the top when it lies below.
        QLinearGradient g(0, above ? height() : 0, 0, above ? 0 : height());
        QColor clear = *m_tint;
        clear.setAlpha(0);
        g.setColorAt(0, *m_tint);
        g.setColorAt(1, clear);
        p.fillRect(rect(), g);
    }

private:
    EdgeShadow::Edge m_edge;
    const QColor *m_tint;
};

}  // namespace

EdgeShadow::EdgeShadow(QWidget *host, Edge edge, int extent, QColor tint)
    : QObject(host), m_host(host), m_edge(edge), m_extent(extent), m_tint(tint) {
    host->installEventFilter(this);
    place();
}

// The band is a child of the host's parent, not of this object, and points at m_tint, so it must
// go first. The QPointer is null if the parent has already deleted it.
EdgeShadow::~EdgeShadow() { delete m_shadow.data(); }

void EdgeShadow::setTint(const QColor &tint) {
    if (tint == m_tint)
        return;
    m_tint = tint;
    if (m_shadow)
        m_shadow->update();
}

bool EdgeShadow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EdgeShadow::place() {
    QWidget *parent = m_host->parentWidget();
    // A widget left under the old parent is deleted; the QPointer then reads null and a new band
    // is made below.
    if (m_shadow && m_shadow->parentWidget() != parent)
        delete m_shadow.data();
    if (!parent || m_host->isWindow())
        return;
    if (!m_shadow)
        m_shadow = new ShadowBand(parent, m_edge, &m_tint);
    // With the host at y 100, height 40 and extent 8, the band starts at 92 above or 140 below.
    const int y = m_edge == Edge::above ? m_host->y() - m_extent : m_host->y() + m_host->height();
    m_shadow->setGeometry(m_host->x(), y, m_host->width(), m_extent);
    m_shadow->setVisible(m_host->isVisible());
    if (m_host->isVisible())
        m_shadow->raise();
}
