/*
 * Covers a window with a dimmed layer that holds a spinner card, and takes the input meant for
 * what lies under it. install() finds or creates a window's overlay and makes it the presenter
 * that the loading calls reach. show() then fits it to the window, starts the animation timer and
 * opens it in the LayerStack; dismiss() undoes this. The look comes from one Settings object
 * shared by all overlays and read at each paint.
 */
#include "widgets/loading_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/kit_metrics.h"
#include "widgets/layer_stack.h"

namespace {
// The overlay the loading seam points at; another window's overlay may have replaced it.
LoadingOverlay *g_installed = nullptr;
}  // namespace

LoadingOverlay::Settings &LoadingOverlay::settings() {
    static Settings s;
    return s;
}

LoadingOverlay *LoadingOverlay::install(QWidget *anyWidget) {
    QWidget *window = anyWidget->window();
    // A new overlay becomes a direct child of its window, so a second install there finds it and
    // only makes it the presenter again.
    auto *overlay = window->findChild<LoadingOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    if (!overlay)
        overlay = new LoadingOverlay(window);
    other_utils::setLoadingPresenter(overlay);
    g_installed = overlay;
    return overlay;
}

LoadingOverlay::LoadingOverlay(QWidget *window) : QWidget(window), m_window(window) {
    setObjectName(QStringLiteral("loadingOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);
    hide();
}

LoadingOverlay::~LoadingOverlay() {
    // An overlay replaced by another window's must leave the newer presenter in place when it
    // dies.
    if (g_installed != this)
        return;
    g_installed = nullptr;
    other_utils::setLoadingPresenter(nullptr);
}

void LoadingOverlay::show(const QString &status) {
    m_status = status;
    LayerStack *stack = LayerStack::of(this);
    if (m_window != stack->window()) {
        // Installed before the root view went into its window: it follows the window it shows in.
        m_window->removeEventFilter(this);
        m_window = stack->window();
        m_window->installEventFilter(this);
        // setParent() hides the widget, so it has to come before QWidget::show(); the geometry is
        // set afterwards, in the new parent's coordinates.
        setParent(m_window);
    }
    setGeometry(m_window->rect());
    // A second show() while visible changes the status and keeps the running timer.
    if (!m_timer)
        m_timer = startTimer(80);
    QWidget::show();
    // The stack raises it, takes the keys and the focus from every entry under it and gives the
    // focus back when it goes.
    stack->open(this, LayerStack::Kind::Loading);
    update();
}

void LoadingOverlay::dismiss() {
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
    // Qt moves the focus along the tab chain when the focused widget is hidden. Giving it up first
    // leaves the choice of the next holder to the stack.
    if (QWidget *f = QApplication::focusWidget(); f == this)
        clearFocus();
    hide();
    if (LayerStack *stack = LayerStack::existing(this))
        stack->close(this);
}

void LoadingOverlay::timerEvent(QTimerEvent *) {
    m_phase = (m_phase + 1) % 12;
    update();
}

// Accepting the event keeps it from travelling on to the parent window; the same holds for keys
// below.
void LoadingOverlay::mousePressEvent(QMouseEvent *e) { e->accept(); }

void LoadingOverlay::keyPressEvent(QKeyEvent *e) { e->accept(); }

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    const Settings &cfg = settings();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), cfg.mask);

    const QFont font = KitMetrics::font(cfg.fontPx, cfg.fontWeight);
    const QFontMetrics fm(font);
    const int spinner = cfg.indicatorSize;
    // In a 300 wide window the text gets at most 204; with the default padding the card is then
    // 204 + 32 + 8 = 244 wide, 28 from either side.
    const int textW = qMin(fm.horizontalAdvance(m_status), qMax(60, width() - 96));
    const int w = qMax(spinner + 2 * cfg.paddingH, textW + 2 * cfg.paddingH + 8);
    const int gap = m_status.isEmpty() ? 0 : 12;
    const int h = cfg.paddingV * 2 + spinner + gap + (m_status.isEmpty() ? 0 : fm.height());
    const QRectF card((width() - w) / 2.0, (height() - h) / 2.0, w, h);
    QPainterPath path;
    path.addRoundedRect(card, cfg.radius, cfg.radius);
    p.fillPath(path, cfg.background);

    // A fading circle: twelve dots, each fainter behind the leading one.
    const QPointF c(card.center().x(), card.top() + cfg.paddingV + spinner / 2.0);
    const double ring = spinner / 2.0 - spinner / 10.0;
    for (int i = 0; i < 12; ++i) {
        // The dot at m_phase has age 0 and is opaque. At phase 3, dot 5 has age (3 - 5 + 12) % 12
        // = 10 and alpha 1 - 10/13, about 0.23; adding 12 keeps the remainder from going negative.
        const int age = (m_phase - i + 12) % 12;
        QColor col = cfg.indicator;
        col.setAlphaF(1.0 - age / 13.0);
        p.save();
        p.translate(c);
        p.rotate(i * 30.0);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(QPointF(0, -ring), spinner / 12.0, spinner / 12.0);
        p.restore();
    }
    if (!m_status.isEmpty()) {
        p.setFont(font);
        p.setPen(cfg.text);
        const QRectF textRect(card.left() + cfg.paddingH, c.y() + spinner / 2.0 + gap, card.width() - 2 * cfg.paddingH,
                              fm.height());
        p.drawText(textRect, Qt::AlignCenter, fm.elidedText(m_status, Qt::ElideRight, int(textRect.width())));
    }
}
