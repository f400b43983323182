/*
 * Shows three guide pictures side by side and lets the user slide between them. The mouse and the
 * keys only change a page index and a horizontal offset; painting places the pictures from those
 * two values, and an animation runs the offset back to zero after a move. The window width picks
 * the picture set, and painting decodes a picture when it first needs it. Leaving from the last
 * page only records the guide as seen in the configuration; the widget does not close itself.
 */
#include "shell/splash_page.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVariantAnimation>

#include "widgets/entity_palette.h"
#include "provider/config_providers.h"
#include "state/state_container.h"
#include "common/asset_locator.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/load_asset_image.h"

namespace {
constexpr int kWide = KitMetrics::kWideWidth;
constexpr int kPages = 3;
// In logical pixels: a press and release that stay under this distance count as a tap, not a drag.
constexpr qreal kTapSlop = 8;
}  // namespace

// The animation drives nothing but m_offset, so whoever sets the offset directly has to stop it
// first. The pictures are chosen here as well, so the paths are known before the first resize.
SplashPage::SplashPage(QWidget *parent) : QWidget(parent), m_settle(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("SplashPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_settle->setDuration(260);
    m_settle->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toReal();
        update();
    });
    choosePictures();
}

QString SplashPage::hintText() {
    return QStringLiteral("左右滑动查看引导，最后一页点击进入");
}

// A width of exactly kWide already takes the tablet set. Page 1 is named "tablet_start_1" as PNG
// there and "app_start_1" as WebP below it.
QStringList SplashPage::guideImagePaths(int windowWidth) {
    const bool wide = windowWidth >= kWide;
    QStringList paths;
    for (int i = 1; i <= kPages; ++i) {
        paths << LoadAssetImage::assetPath(QStringLiteral("%1_start_%2").arg(wide ? "tablet" : "app").arg(i),
                                           wide ? LoadAssetImage::Format::png : LoadAssetImage::Format::webp);
    }
    return paths;
}

void SplashPage::choosePictures() {
    const int v = KitMetrics::windowSize(this).width();
    const QStringList paths = guideImagePaths(v);
    m_wide = v >= kWide;
    // A resize within the same set keeps the decoded pictures; pageImage() notices by itself that
    // the page size has changed.
    if (paths == m_paths)
        return;
    m_paths = paths;
    m_images = QList<QImage>(paths.size());
    update();
}

// The index must lie inside m_images. The reference points into that list, so use it before the
// list changes again.
const QImage &SplashPage::pageImage(int index) {
    // Decoded when a page first shows, and let go once it is two pages away: each picture holds
    // several megabytes, and the guide shows at most two at a time.
    for (int i = 0; i < m_images.size(); ++i) {
        // On page 0 this frees page 2 and keeps page 1, the neighbour a drag can bring into view.
        if (qAbs(i - m_page) > 1)
            m_images[i] = QImage();
    }
    QImage &image = m_images[index];
    // Counted in device pixels: 800 x 600 at a scale of 1.5 asks for 1200 x 900, so a changed
    // scale also causes a new read.
    const QSize page = size() * devicePixelRatioF();
    if (image.isNull() || m_decodedFor.value(index) != page) {
        QImageReader reader;
        LoadAssetImage::open(reader, AssetLocator::resolve(m_paths.at(index)));
        // At the size it is drawn: a tablet picture at its own size holds megabytes more than the
        // page shows, and PNGs shrink while they are read, never whole in memory.
        if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.size().isValid() && !page.isEmpty()) {
            // A 2000 x 1000 picture on a 1000 x 800 page needs 1600 x 800 to cover it, so it is
            // shrunk while reading. A picture smaller than that is read as it is and enlarged when
            // drawn.
            const QSize cover = reader.size().scaled(page, Qt::KeepAspectRatioByExpanding);
            if (cover.width() < reader.size().width())
                reader.setScaledSize(cover);
        }
        image = reader.read();
        // The list starts empty, so it has to grow before the indexed write below.
        m_decodedFor.resize(m_images.size());
        m_decodedFor[index] = page;
    }
    return image;
}

QSize SplashPage::pictureSize(int page) const { return m_images.value(page).size(); }

// Jumps without sliding. A settle still running would overwrite the zero offset on its next step,
// so it is stopped first.
void SplashPage::setCurrentPage(int page) {
    m_settle->stop();
    m_page = qBound(0, page, kPages - 1);
    m_offset = 0;
    update();
}

void SplashPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    choosePictures();
}

void SplashPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    const int w = width();
    for (int i = 0; i < m_images.size(); ++i) {
        // With a width of 1000, page 1 and an offset of -200, the pages fall at -1200, -200 and
        // 800: the first is skipped and never decoded, the other two are drawn.
        const qreal x = (i - m_page) * w + m_offset;
        if (x >= w || x <= -w)
            continue;
        const QRectF page(x, 0, w, height());
        const QImage &img = pageImage(i);
        if (img.isNull())
            continue;
        // Cover: fill the page, crop the overflow.
        const QSizeF scaled = QSizeF(img.size()).scaled(page.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(page.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        p.save();
        // The cropped overflow would otherwise spill over the neighbouring page during a drag.
        p.setClipRect(page);
        p.drawImage(target, img);
        p.restore();
    }
    if (m_wide) {
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = KitMetrics::font(12, 400);
        const QFontMetricsF fm(f);
        // Leaves 14 pixels on the left and right of the text and 7 above and below.
        const QSizeF pill(fm.horizontalAdvance(hintText()) + 28, fm.height() + 14);
        const QRectF box(QPointF((w - pill.width()) / 2, height() - 8 - pill.height()), pill);
        const EntityThemePalette pal = entityPalette(this);
        QColor fill = KitTheme::current().surface;
        fill.setAlphaF(0.92);
        p.setBrush(fill);
        p.setPen(QPen(pal.outline, 1));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(f);
        p.setPen(pal.bodyText);
        p.drawText(box, Qt::AlignCenter, hintText());
    }
}

void SplashPage::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_settle->stop();
    m_pressed = true;
    // A press may catch a picture still sliding. Taking the offset off keeps it under the pointer:
    // caught at offset 100 with the pointer at 300, it stores 200, and a move to 310 gives 110.
    m_pressPos = e->position() - QPointF(m_offset, 0);
}

void SplashPage::mouseMoveEvent(QMouseEvent *e) {
    if (!m_pressed)
        return;
    qreal dx = e->position().x() - m_pressPos.x();
    // Resist dragging past the first and the last page.
    if ((m_page == 0 && dx > 0) || (m_page == kPages - 1 && dx < 0))
        dx /= 3;
    m_offset = dx;
    update();
}

void SplashPage::mouseReleaseEvent(QMouseEvent *e) {
    if (!m_pressed || e->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    const qreal dx = e->position().x() - m_pressPos.x();
    // The distance includes any offset caught at the press, so stopping a picture 100 pixels from
    // rest is no tap.
    if (qAbs(dx) < kTapSlop && qAbs(m_offset) < kTapSlop) {
        m_offset = 0;
        update();
        if (m_page == kPages - 1)
            finish();
        return;
    }
    int target = m_page;
    // A page turns after more than 18% of the width, 180 pixels of 1000. The target may be -1 or
    // kPages here; settleTo() bounds it and the picture slides back.
    if (dx < -width() * 0.18)
        target = m_page + 1;
    else if (dx > width() * 0.18)
        target = m_page - 1;
    settleTo(target);
}

void SplashPage::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        settleTo(m_page + 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        settleTo(m_page - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the last page enters, as a tap there does.
        if (m_page == kPages - 1)
            finish();
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void SplashPage::settleTo(int page) {
    page = qBound(0, page, kPages - 1);
    // Keeps the picture where it is while the index changes, so it must be worked out before
    // m_page is set. Going from page 0 at offset -300 to page 1 with a width of 1000 starts at
    // 700, just where page 1 was being drawn.
    const qreal from = m_offset + (page - m_page) * width();
    m_page = page;
    m_settle->stop();
    m_settle->setStartValue(from);
    m_settle->setEndValue(0.0);
    m_settle->start();
}

void SplashPage::finish() {
    // Without a container there is nowhere to record the guide as seen, and the call does nothing.
    if (StateContainer *c = StateContainer::instance())
        c->notifier(ConfigProviders::config).setHadShowGuide();
}
