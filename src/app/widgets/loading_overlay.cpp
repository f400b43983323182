#include "widgets/loading_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "home/page/common/entity_manage_widgets.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_metrics.h"

LoadingOverlay *LoadingOverlay::install(QWidget *anyWidget) {
    QWidget *window = anyWidget->window();
    auto *overlay = window->findChild<LoadingOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    if (!overlay)
        overlay = new LoadingOverlay(window);
    other_utils::setLoadingPresenter(overlay);
    return overlay;
}

LoadingOverlay::LoadingOverlay(QWidget *window) : QWidget(window), m_window(window) {
    setObjectName(QStringLiteral("loadingOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);
    hide();
}

LoadingOverlay::~LoadingOverlay() { other_utils::setLoadingPresenter(nullptr); }

void LoadingOverlay::show(const QString &status) {
    m_status = status;
    setGeometry(m_window->rect());
    if (!m_timer)
        m_timer = startTimer(80);
    QWidget::show();
    raise();
    setFocus();
    update();
}

void LoadingOverlay::dismiss() {
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
    hide();
}

void LoadingOverlay::timerEvent(QTimerEvent *) {
    m_phase = (m_phase + 1) % 12;
    update();
}

void LoadingOverlay::mousePressEvent(QMouseEvent *e) { e->accept(); }

void LoadingOverlay::keyPressEvent(QKeyEvent *e) { e->accept(); }

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = entityIsDark(this);
    const EntityThemePalette pal = entityPalette(this);
    p.fillRect(rect(), KitMetrics::withAlpha(pal.shadow, dark ? 0.5 : 0.25));

    const QFont font = KitMetrics::font(14, 500);
    const QFontMetrics fm(font);
    const int textW = qMin(fm.horizontalAdvance(m_status), qMax(60, width() - 96));
    const int w = qMax(132, textW + 56);  // slack: the painter may measure a little wider
    const int h = 36 + 20 + 14 + fm.height() + 18;
    const QRectF card((width() - w) / 2.0, (height() - h) / 2.0, w, h);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    p.fillPath(path, pal.surface);
    p.setPen(QPen(pal.outline, 1));
    p.drawPath(path);

    // Twelve spokes fading behind the leading one.
    const QPointF c(card.center().x(), card.top() + 20 + 18);
    const QColor accent = QColor::fromRgba(EntityControlStyles::kPrimary);
    for (int i = 0; i < 12; ++i) {
        const int age = (m_phase - i + 12) % 12;
        QColor col = accent;
        col.setAlphaF(1.0 - age / 13.0);
        p.save();
        p.translate(c);
        p.rotate(i * 30.0);
        p.setPen(QPen(col, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -9), QPointF(0, -17));
        p.restore();
    }
    p.setFont(font);
    p.setPen(pal.bodyText);
    const QRectF textRect(card.left() + 20, c.y() + 18 + 14, card.width() - 40, fm.height());
    p.drawText(textRect, Qt::AlignCenter, fm.elidedText(m_status, Qt::ElideRight, int(textRect.width())));
}
