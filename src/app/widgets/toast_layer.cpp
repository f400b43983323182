#include "widgets/toast_layer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "common/clock.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/layer_stack.h"
#include "widgets/shown_part.h"
#include "widgets/tap_area.h"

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

QRect ToastLayer::placeIn(const QRect &area, QSize size, const QList<QRect> &keepClear,
                          const QList<QList<QRect>> &ratherClear) {
    const QPoint centred(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    const QRect inside = area.adjusted(kEdgeMargin, kEdgeMargin, -kEdgeMargin, -kEdgeMargin);
    // Whether a bubble at `at` lies over one of `boxes`, or nearer to it than its gap.
    const auto covers = [&](QPoint at, const QList<QRect> &boxes) {
        const QRect grown = QRect(at, size).adjusted(-kClearGap, -kClearGap, kClearGap, kClearGap);
        return std::any_of(boxes.begin(), boxes.end(), [&](const QRect &box) { return grown.intersects(box); });
    };
    // The centre, and each place beside a box at the gap: above, below, left or right of it;
    // inside the area's margins (across, the centre also when the area is narrower).
    QList<QRect> all = keepClear;
    for (const QList<QRect> &tier : ratherClear)
        all += tier;
    QList<int> lefts{centred.x()}, tops{centred.y()};
    for (const QRect &box : std::as_const(all)) {
        lefts << box.right() + 1 + kClearGap << box.left() - kClearGap - size.width();
        tops << box.bottom() + 1 + kClearGap << box.top() - kClearGap - size.height();
    }
    const auto keep = [](QList<int> &v, auto fits) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](int x) { return !fits(x); }), v.end());
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    keep(tops, [&](int top) { return top >= inside.top() && top + size.height() <= inside.bottom() + 1; });
    keep(lefts, [&](int left) {
        return left == centred.x() || (left >= inside.left() && left + size.width() <= inside.right() + 1);
    });
    QList<QPoint> places;
    places.reserve(tops.size() * lefts.size());
    for (int top : std::as_const(tops))
        for (int left : std::as_const(lefts))
            places << QPoint(left, top);
    // Nearest the centre first; of two as near, the one that stays centred across.
    const auto away = [&](QPoint p) { return QPoint::dotProduct(p - centred, p - centred); };
    std::sort(places.begin(), places.end(), [&](QPoint a, QPoint b) {
        return away(a) != away(b) ? away(a) < away(b) : (a.x() == centred.x()) > (b.x() == centred.x());
    });
    // Clear of `keepClear` and of every tier asked for; without such a place the last of them is
    // given up.
    for (qsizetype tiers = ratherClear.size(); tiers >= 0; --tiers) {
        QList<QRect> boxes = keepClear;
        for (qsizetype i = 0; i < tiers; ++i)
            boxes += ratherClear[i];
        for (const QPoint &at : std::as_const(places))
            if (!covers(at, boxes))
                return QRect(at, size);
    }
    return QRect(centred, size);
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

namespace {

bool isInput(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

bool takesTab(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// What an input is drawn in: the box its parent paints round it when the parent is hardly
// taller (a field's rounded box), else the input itself.
const QWidget *inputBox(const QWidget *input) {
    const QWidget *parent = input->parentWidget();
    return parent && !parent->isWindow() && parent->height() <= input->height() + 40 ? parent : input;
}

// What `w` shows of `part` (its own coordinates) where no view clips it, in `window`'s.
QRect shownIn(const QWidget *w, QRect part, const QWidget *window) {
    part &= w->visibleRegion().boundingRect();
    return part.isEmpty() ? QRect() : QRect(w->mapTo(window, part.topLeft()), part.size());
}

// Where `w` shows something, in its own coordinates: a text where its text lies, a widget that
// tells where it paints there, else its box.
QRect shownPart(const QWidget *w) {
    if (const auto *text = qobject_cast<const KitText *>(w))
        return text->textRect();
    if (const auto *part = dynamic_cast<const ShownPart *>(w))
        return part->shownPart();
    if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty())
        return label->fontMetrics().boundingRect(label->contentsRect(),
                                                 int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                                 label->text());
    return w->rect();
}

// What `w` and those in it show, in `window`'s coordinates, into `controls` (a control that
// takes Tab with none inside it that does, a tappable tile or card: counted whole) and `shown` (a
// text where its text lies, a widget that tells where it paints there, a painted widget with
// nothing in it; the rest is ground). Returns whether one of them takes Tab.
struct Shown {
    QList<QRect> controls;
    QList<QRect> shown;
};
bool collectShown(const QWidget *w, const QWidget *window, const QWidget *skip, Shown &out) {
    if (w == skip || !w->isVisible())
        return false;
    const auto add = [&](QList<QRect> &to, QRect part, const QWidget *owner = nullptr) {
        if (const QRect box = shownIn(owner ? owner : w, part, window); !box.isEmpty())
            to << box;
    };
    if (dynamic_cast<const TapArea *>(w)) {
        add(out.controls, w->rect());
        return true;
    }
    if (qobject_cast<const KitText *>(w) || qobject_cast<const QLabel *>(w) || dynamic_cast<const ShownPart *>(w)) {
        add(out.shown, shownPart(w));
        return takesTab(w);
    }
    const qsizetype controls = out.controls.size(), shown = out.shown.size();
    bool inner = false, children = false;
    for (QObject *o : w->children())
        if (auto *child = qobject_cast<QWidget *>(o); child && !child->isWindow()) {
            children = children || child->isVisible();
            inner = collectShown(child, window, skip, out) || inner;
        }
    if (takesTab(w) && !inner) {
        out.controls.resize(controls);
        out.shown.resize(shown);
        const QWidget *box = isInput(w) ? inputBox(w) : w;
        add(out.controls, box->rect(), box);
        return true;
    }
    if (!children && typeid(*w) != typeid(QWidget))
        add(out.shown, w->rect());
    return inner || takesTab(w);
}

}  // namespace

QList<QList<QRect>> ToastLayer::ratherClearBoxes() const {
    QList<QRect> typing;
    const QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() == m_window && isInput(focused) && focused->isVisible()) {
        const QWidget *box = inputBox(focused);
        if (const QRect shown = shownIn(box, box->rect(), m_window); !shown.isEmpty())
            typing << shown;
    }
    // What the entry with the keys shows; the pages and dialogs under it matter less.
    const LayerStack *stack = LayerStack::existing(m_window);
    const QWidget *scope = stack && stack->keyEntry() ? stack->keyEntry() : m_window;
    Shown content;
    collectShown(scope, m_window, this, content);
    // What is typed in, then what is pressed or read as a tile (a day's figures), then the rest.
    return {typing, content.controls, content.shown};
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
    setGeometry(placeIn(m_window->rect(), QSize(w, h), keepClearBoxes(), ratherClearBoxes()));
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
    const auto placeLater = [this] {
        if (m_placeQueued)
            return;
        m_placeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_placeQueued = false;
            if (isVisible())
                place();
        }, Qt::QueuedConnection);
    };
    if (watched == m_window && event->type() == QEvent::Resize && isVisible()) {
        // Inside the new size at once; beside what the window shows once its pages have laid
        // themselves out for it (a page that changes its layout at a width does so later).
        place();
        placeLater();
    } else if (watched != m_window && isVisible()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // Once the content's own layout has placed what it shows.
            placeLater();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
