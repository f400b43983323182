#include "widgets/toast_layer.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

#include "common/clock.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/layer_stack.h"

namespace {
constexpr const char *kKeepClear = "toastKeepsClear";
constexpr int kPadH = 16;
constexpr int kPadV = 16;
constexpr int kRadius = 20;
constexpr int kMaxLines = 4;
// The layer the toast seams point at; another window's layer may have replaced it.
ToastLayer *g_installed = nullptr;

}  // namespace

void ToastLayer::keepClearOf(QWidget *content) { content->setProperty(kKeepClear, true); }

QRect ToastLayer::placeIn(const QRect &area, QSize size, const QList<QRect> &keepClear) {
    const int left = area.left() + (area.width() - size.width()) / 2;
    const int centred = area.top() + (area.height() - size.height()) / 2;
    const auto clear = [&](int top) {
        if (top < area.top() + kEdgeMargin || top + size.height() > area.bottom() + 1 - kEdgeMargin)
            return false;
        const QRect grown = QRect(QPoint(left, top), size).adjusted(-kClearGap, -kClearGap, kClearGap, kClearGap);
        for (const QRect &box : keepClear)
            if (grown.intersects(box))
                return false;
        return true;
    };
    QList<int> tops{centred};
    for (const QRect &box : keepClear)
        tops << box.bottom() + 1 + kClearGap << box.top() - kClearGap - size.height();
    std::stable_sort(tops.begin(), tops.end(), [centred](int a, int b) { return std::abs(a - centred) < std::abs(b - centred); });
    for (int top : tops)
        if (clear(top))
            return QRect(QPoint(left, top), size);
    return QRect(QPoint(left, centred), size);
}

QList<QRect> ToastLayer::keepClearBoxes() {
    QList<QRect> boxes;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        if (!w->property(kKeepClear).toBool())
            continue;
        // A content that shows, moves or changes size while the toast is up moves it, also when
        // it moves with a view it lies in (a page sliding in).
        for (QWidget *v = w; v && v != m_window; v = v->parentWidget()) {
            v->removeEventFilter(this);
            v->installEventFilter(this);
        }
        if (!w->isVisible())
            continue;
        // What it shows, where it is not clipped by the views it lies in.
        const QRect shown = w->childrenRect() & w->visibleRegion().boundingRect();
        if (!shown.isEmpty())
            boxes << QRect(w->mapTo(m_window, shown.topLeft()), shown.size());
    }
    return boxes;
}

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
    setGeometry(placeIn(m_window->rect(), QSize(w, h), keepClearBoxes()));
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
    if (watched == m_window && event->type() == QEvent::Resize && isVisible()) {
        place();
    } else if (watched != m_window && isVisible() && !m_placeQueued) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // Once the content's own layout has placed what it shows.
            m_placeQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_placeQueued = false;
                if (isVisible())
                    place();
            }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
