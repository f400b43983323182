/*
 * Shows one picture in an overlay dialog and moves between loading, shown and failed. Loading
 * starts with a repeating timer that turns the painted ring; `setImage` or `setFailed` stops it,
 * swaps the visible child and lays out again. The picture itself is drawn by the zoomable view
 * child, so `paintEvent` draws just the ring and the broken-picture mark. `relayout` runs on each
 * resize and at each outcome, and takes the picture's rectangle from `pictureBox`. `showOn` hands
 * the widget to the overlay host, and `close` asks the layer around it to close.
 */
#include "widgets/photo_viewer_dialog.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/zoomable_image_view.h"

namespace {
const QColor kLightGrey(0xBD, 0xBD, 0xBD);
}  // namespace

// ---- PhotoDialogButton

PhotoDialogButton::PhotoDialogButton(Icon icon, int size, QWidget *parent) : QAbstractButton(parent), m_icon(icon) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(icon == Icon::save ? QStringLiteral("保存图片") : QStringLiteral("关闭"));
}

void PhotoDialogButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge of the disc inside the widget: a 48 px button
    // gets a 47 px disc.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPointF c = r.center();
    if (m_icon == Icon::discClose) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, isDown() ? 160 : 115));
        p.drawEllipse(r);
    } else if (m_icon == Icon::save) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? QColor(0xEE, 0xEE, 0xEE) : QColor(Qt::white));
        p.drawEllipse(r);
    }
    if (m_icon == Icon::save) {
        // A tray with a downward arrow.
        const qreal s = r.width() * 0.42;
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(c + QPointF(0, -s / 2), c + QPointF(0, s / 4));
        p.drawLine(c + QPointF(-s / 4, 0), c + QPointF(0, s / 4));
        p.drawLine(c + QPointF(s / 4, 0), c + QPointF(0, s / 4));
        QPainterPath tray;
        tray.moveTo(c + QPointF(-s / 2, s / 6));
        tray.lineTo(c + QPointF(-s / 2, s / 2));
        tray.lineTo(c + QPointF(s / 2, s / 2));
        tray.lineTo(c + QPointF(s / 2, s / 6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tray);
        return;
    }
    // Half the side of the cross. At 32 px, `r` is 31 wide, so the mark reaches 7.75 px from the
    // centre on a disc and 9.3 px when bare.
    const qreal d = (m_icon == Icon::discClose ? r.width() * 0.5 : r.width() * 0.6) / 2;
    p.setPen(QPen(Qt::white, m_icon == Icon::discClose ? 2 : 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
}

// ---- PhotoViewerDialog

PhotoViewerDialog::PhotoViewerDialog(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("photoViewerDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_view = new ZoomableImageView(this);
    m_view->setCornerRadius(m_options.cornerRadius);
    m_view->hide();
    if (m_options.fittedBox) {
        m_close = new PhotoDialogButton(PhotoDialogButton::Icon::discClose, 32, this);
    } else {
        m_close = new PhotoDialogButton(PhotoDialogButton::Icon::bareClose, 32, this);
    }
    // Calls this class's `close`, which hides `QWidget::close`, so the whole layer goes and not
    // just this widget.
    connect(m_close, &QAbstractButton::clicked, this, [this] { close(); });
    // Without a callback `m_save` stays null, which is why `relayout` tests it.
    if (m_options.onSave) {
        m_save = new PhotoDialogButton(PhotoDialogButton::Icon::save, 48, this);
        connect(m_save, &QAbstractButton::clicked, this, [this] {
            if (m_options.onSave) m_options.onSave();
        });
    }
    m_failedText = new KitText(QStringLiteral("图片加载失败"), 14, 400, [](const QWidget *) { return kLightGrey; }, this);
    m_failedText->setAlignment(Qt::AlignCenter);
    m_failedText->hide();
    // About 60 ticks a second while loading. An id of 0 later means that the timer has been
    // stopped.
    m_timer = startTimer(16);
    new WindowSizeFollower(this, [this] { updateGeometry(); });
}

OverlayLayer *PhotoViewerDialog::showOn(QWidget *context) {
    OverlayLayer *layer = OverlayHost::of(context)->showDialog(this, m_options.barrierDismissible);
    // With a negative opacity no filter is installed and the layer keeps painting its own shade.
    if (m_options.barrierAlpha >= 0) layer->installEventFilter(this);
    updateGeometry();
    return layer;
}

void PhotoViewerDialog::close() {
    if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close();
}

// Relies on the layer being the dialog's direct parent, both for the test and for the cast.
// Returning true swallows the paint event, so the layer's own shade is not drawn as well. The
// opacity follows the layer's progress: 0.87 at progress 0.5 gives 0.435, and the clamp holds a
// progress outside 0 to 1 within the range.
bool PhotoViewerDialog::eventFilter(QObject *watched, QEvent *event) {
    // The layer's own shade replaced by the dialog's black barrier.
    if (event->type() == QEvent::Paint && watched == parent()) {
        auto *layer = static_cast<OverlayLayer *>(watched);
        QPainter p(layer);
        p.fillRect(layer->rect(), KitMetrics::withAlpha(Qt::black, m_options.barrierAlpha * std::clamp(layer->progress(), 0.0, 1.0)));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QSize PhotoViewerDialog::sizeHint() const {
    const QSize window = KitMetrics::windowSize(this);
    // A fixed size stands in while there is no window size to measure. Otherwise a 400 x 800
    // window with margin 10 gives 380 x 780, never below zero.
    if (window.isEmpty()) return {360, 480};
    return {std::max(0, window.width() - 2 * m_options.margin), std::max(0, window.height() - 2 * m_options.margin)};
}

// A null image counts as a failure, so a loader can pass on its result unchecked. It may be called
// again, also after a failure, to replace what is shown.
void PhotoViewerDialog::setImage(const QImage &image) {
    if (image.isNull()) {
        setFailed();
        return;
    }
    m_state = State::shown;
    m_view->setImage(image);
    m_view->show();
    m_failedText->hide();
    if (m_timer) killTimer(m_timer), m_timer = 0;
    relayout();
    update();
}

void PhotoViewerDialog::setFailed() {
    m_state = State::failed;
    m_view->hide();
    m_failedText->show();
    if (m_timer) killTimer(m_timer), m_timer = 0;
    relayout();
    update();
}

// The box is in dialog coordinates but limited by the window. In a 400 x 800 window with margin 16
// the dialog is 368 x 768 and the limit 368 x 640; a 1000 x 500 picture becomes 368 x 184 at (0,
// 292). Pictures smaller than the limit are enlarged to it.
QRect PhotoViewerDialog::pictureBox() const {
    if (!m_options.fittedBox) return rect();
    const QSize window = KitMetrics::windowSize(this);
    const QSizeF box(std::min<qreal>(width(), window.width() * 0.92), std::min<qreal>(height(), window.height() * 0.80));
    QSizeF fitted = box;
    const QImage image = m_view->image();
    if (!image.isNull()) fitted = image.deviceIndependentSize().scaled(box, Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted).toRect();
}

void PhotoViewerDialog::relayout() {
    m_view->setGeometry(pictureBox());
    if (m_options.fittedBox) m_close->move(width() - 8 - m_close->width(), 8);
    else m_close->move(width() - 20 - m_close->width(), 40);
    if (m_save) m_save->move(width() - 20 - m_save->width(), height() - 20 - m_save->height());
    // In a 400 x 400 dialog the text starts at y 223, below the broken-picture mark, which
    // `paintEvent` draws from y 147 to 195. Both are placed from the centre, so move them
    // together.
    const QRect failedBox(width() / 2 - 80, height() / 2 - 80, 160, 160);
    m_failedText->setGeometry(failedBox.left(), failedBox.center().y() + 24, 160, 24);
    // Keeps the buttons above the picture, which may cover the whole dialog and would otherwise
    // take their clicks.
    m_close->raise();
    if (m_save) m_save->raise();
}

void PhotoViewerDialog::resizeEvent(QResizeEvent *) { relayout(); }

void PhotoViewerDialog::timerEvent(QTimerEvent *e) {
    if (e->timerId() != m_timer) return QWidget::timerEvent(e);
    // 6 degrees a tick makes a full turn in 60 ticks, just under a second; `fmod` keeps the angle
    // below 360.
    m_spin = std::fmod(m_spin + 6, 360);
    update();
}

void PhotoViewerDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect().center();
    if (m_state == State::loading) {
        // A white ring turning in a 120 x 120 box.
        const QRectF ring(c.x() - 20, c.y() - 20, 40, 40);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negated start turns the
        // ring clockwise. The span of 270 degrees leaves a quarter open.
        p.drawArc(ring, int(-m_spin * 16), 270 * 16);
    } else if (m_state == State::failed) {
        // A broken picture: a frame with a jagged tear and a mountain.
        const QRectF icon(c.x() - 28, c.y() - 52, 56, 48);
        p.setPen(QPen(kLightGrey, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Both halves share one zigzag, the right one shifted by 0.12 of the width, which leaves a
        // tear of 6.72 px across the 56 px frame. Change the points of both together.
        QPainterPath left, right;
        left.moveTo(icon.left() + icon.width() * 0.48, icon.top());
        left.lineTo(icon.topLeft());
        left.lineTo(icon.bottomLeft());
        left.lineTo(icon.left() + icon.width() * 0.4, icon.bottom());
        left.lineTo(icon.left() + icon.width() * 0.52, icon.top() + icon.height() * 0.6);
        left.lineTo(icon.left() + icon.width() * 0.38, icon.top() + icon.height() * 0.35);
        left.closeSubpath();
        right.moveTo(icon.left() + icon.width() * 0.6, icon.top());
        right.lineTo(icon.topRight());
        right.lineTo(icon.bottomRight());
        right.lineTo(icon.left() + icon.width() * 0.52, icon.bottom());
        right.lineTo(icon.left() + icon.width() * 0.64, icon.top() + icon.height() * 0.6);
        right.lineTo(icon.left() + icon.width() * 0.5, icon.top() + icon.height() * 0.35);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        p.drawEllipse(QPointF(icon.left() + 12, icon.top() + 12), 4, 4);
    }
}
