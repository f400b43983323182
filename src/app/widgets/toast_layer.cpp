#include "widgets/toast_layer.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "common/clock.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/layer_stack.h"

namespace {
constexpr int kPadH = 16;
constexpr int kPadV = 16;
constexpr int kRadius = 20;
constexpr int kMaxLines = 4;
// The layer the toast seams point at; another window's layer may have replaced it.
ToastLayer *g_installed = nullptr;
}  // namespace

ToastLayer *ToastLayer::install(QWidget *anyWidget) {
    QWidget *window = anyWidget->window();
    auto *layer = window->findChild<ToastLayer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!layer)
        layer = new ToastLayer(window);
    Toast::setPresenter(layer);
    g_installed = layer;
    return layer;
}

ToastLayer::ToastLayer(QWidget *window) : QWidget(window), m_window(window) {
    setObjectName(QStringLiteral("toastLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
    hide();
}

ToastLayer::~ToastLayer() {
    // Whoever shows toasts next must not reach a deleted layer; a layer installed later stays.
    if (g_installed != this)
        return;
    g_installed = nullptr;
    Toast::setPresenter(nullptr);
}

void ToastLayer::show(const QString &text) {
    m_text = text;
    LayerStack *stack = LayerStack::of(this);
    if (m_window != stack->window()) {
        // Installed before the root view went into its window: it follows the window it shows
        // in, so that it draws above the dialogs of that window.
        m_window->removeEventFilter(this);
        m_window = stack->window();
        m_window->installEventFilter(this);
        setParent(m_window);
    }
    place();
    QWidget::show();
    // Above every entry of the window, and never takes the focus.
    stack->open(this, LayerStack::Kind::Toast);
    raise();
    // Its time starts with its first frame: one asked for while the window is busy (a dialog
    // closing, the page under it laid out again) would else lose that time unseen.
    const quint64 shown = ++m_shown;
    QPointer<ToastLayer> self(this);
    FrameCallback::afterPaint(this, [self, shown] {
        if (self && self->m_shown == shown && self->isVisible())
            self->countDown(shown);
    });
}

void ToastLayer::countDown(quint64 shown) {
    Clock::singleShot(kDisplayMs, this, [this, shown] {
        if (m_shown == shown)
            hide();
    });
}

void ToastLayer::place() {
    const QFont font = KitMetrics::font(14, 500);
    const QFontMetrics fm(font);
    const int maxText = qMax(40, qMin(m_window->width() - 48, 420) - 2 * kPadH);
    QRect textRect = fm.boundingRect(QRect(0, 0, maxText, fm.lineSpacing() * kMaxLines),
                                     Qt::AlignCenter | Qt::TextWordWrap, m_text);
    const int w = qMax(80, textRect.width() + 2 * kPadH);
    const int h = qMin(textRect.height(), fm.lineSpacing() * kMaxLines) + 2 * kPadV;
    setGeometry((m_window->width() - w) / 2, (m_window->height() - h) / 2, w, h);
}

void ToastLayer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same in both themes: black at 87 % with white text.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, QColor(0, 0, 0, qRound(0.87 * 255)));
    p.setFont(KitMetrics::font(14, 500));
    p.setPen(QColor(Qt::white));
    p.drawText(rect().adjusted(kPadH, kPadV, -kPadH, -kPadV), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

bool ToastLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}
