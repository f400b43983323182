/*
 * Paints the empty state by hand, centred in the height it gets: a filled circle, one frame of a
 * Lottie picture and an elided line of text. The first show starts a delay timer, whose timeout
 * starts an animation that only advances a frame number and asks for a repaint. Painting renders
 * that frame into a cached image and reuses it until the frame, the pixel size or the theme
 * changes. When the picture cannot be loaded, circle and text are still painted.
 */
#include "widgets/empty_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <rlottie.h>

#include "common/asset_locator.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

QString EmptyTypeExtension::hintText(EmptyType) { return QStringLiteral("暂无数据"); }

namespace {

// The picture is drawn for a light page; on a dark one its parts take dark tones, so that no
// white sheet glares out of the page. Its stroke keeps the theme's brand green.
std::unique_ptr<rlottie::Animation> loadPicture(bool dark) {
    const QString path = AssetLocator::resolve(QStringLiteral("assets/images/nodata.json"));
    if (path.isEmpty()) return nullptr;
    std::unique_ptr<rlottie::Animation> a = rlottie::Animation::loadFromFile(path.toStdString(), false);
    if (!a || !dark) return a;
    // Rlottie wants channels from 0 to 1, so a red of 0x4E (78) becomes about 0.306.
    const auto colour = [](QRgb rgb) {
        const QColor c(rgb);
        return rlottie::Color(c.redF(), c.greenF(), c.blueF());
    };
    const QRgb brand = KitTheme::current().primary.rgb();
    // The key paths name layers inside the JSON file, and ** reaches everything nested below them.
    // They have to stay in step with that file, since a path that matches nothing recolours
    // nothing.
    for (const char *line : {"sheet.line1.**", "sheet.line2.**", "sheet.line3.**"})
        a->setValue<rlottie::Property::FillColor>(line, colour(0xFF4E6A5B));
    a->setValue<rlottie::Property::FillColor>("sheet.paper.**", colour(0xFF2B3B33));
    a->setValue<rlottie::Property::StrokeColor>("sheet.paper.**", colour(0xFF5A7A69));
    a->setValue<rlottie::Property::FillColor>("lens.glass.**", colour(0xFF1B3327));
    a->setValue<rlottie::Property::StrokeColor>("lens.glass.**", colour(brand));
    a->setValue<rlottie::Property::FillColor>("lens.handle.**", colour(brand));
    return a;
}

}  // namespace

EmptyView::EmptyView(EmptyType type, const QString &text, bool compact, QWidget *parent)
    : QWidget(parent), m_type(type), m_text(text), m_compact(compact) {
    m_pictureDark = KitTheme::current().dark;
    m_animation = loadPicture(m_pictureDark);
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(kStartDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) start();
    });
}

EmptyView::~EmptyView() = default;

void EmptyView::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    updateGeometry();
    update();
}

QString EmptyView::shownText() const { return m_text.isEmpty() ? EmptyTypeExtension::hintText(m_type) : m_text; }

// Before the widget is shown or explicitly sized, its height is only Qt's default and is not
// consulted. After that, 169 is compact and 170 is not.
bool EmptyView::isCompact() const { return m_compact || (isVisible() || testAttribute(Qt::WA_Resized) ? height() < 170 : false); }

int EmptyView::badgeDiameter() const { return isCompact() ? 72 : 116; }

QSize EmptyView::sizeHint() const {
    // Only the requested flag counts here. isCompact also looks at the current height, which a
    // layout may take from this very hint, so asking it would make the two depend on each other.
    const bool c = m_compact;
    const QFontMetricsF fm(KitMetrics::font(c ? 12 : 14));
    return QSize(200, (c ? 72 + 8 + 16 : 116 + 16) + int(fm.height()));
}

void EmptyView::showEvent(QShowEvent *) {
    // Showing the view again, for example on returning to a page, does not schedule the animation
    // a second time.
    if (!m_scheduled) {
        m_scheduled = true;
        m_startTimer->start();
    }
}

void EmptyView::start() {
    if (m_started || !m_animation) return;
    m_started = true;
    const int frames = int(m_animation->totalFrame());
    m_play = new QVariantAnimation(this);
    m_play->setStartValue(0);
    // Frames count from zero, so 60 frames play from 0 to 59; a picture without frames stays at 0.
    m_play->setEndValue(std::max(0, frames - 1));
    m_play->setDuration(kPlayMs);
    connect(m_play, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_frame = v.toInt();
        update();
    });
    m_play->start();
}

void EmptyView::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const bool compact = isCompact();
    const int d = compact ? 72 : 116;
    const int inset = compact ? 12 : 18;
    const int gap = compact ? 8 : 16;
    const QFont f = KitMetrics::font(compact ? 12 : 14);
    const QFontMetricsF fm(f);
    const qreal total = d + gap + fm.height();
    // Circle, gap and text are centred as one block: at height 200 with a 20 pixel font, 116 + 16
    // + 20 = 152, so it begins at 24.
    const qreal top = (height() - total) / 2;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge((width() - d) / 2.0, top, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.headerBackground);
    p.drawEllipse(badge);
    if (m_animation && m_pictureDark != KitTheme::current().dark) {
        // The theme changed: the picture is read again in its tones, at the frame it was at.
        m_pictureDark = KitTheme::current().dark;
        // If reading fails, the old picture stays. The tone flag is already updated, so the file
        // is not read again on every paint.
        if (auto again = loadPicture(m_pictureDark)) {
            m_animation = std::move(again);
            // Frame number and size may both be unchanged, so the cache has to be invalidated
            // explicitly.
            m_renderedFrame = -1;
        }
    }
    if (m_animation) {
        // Rendered at the screen's pixel ratio, drawn at `d - 2 * inset` logical pixels.
        const qreal dpr = devicePixelRatioF();
        // The large circle leaves 116 - 36 = 80 logical pixels, which at a ratio of 1.5 is 120
        // real ones. The lower bound of 1 avoids an empty image.
        const int side = qMax(1, qRound((d - 2 * inset) * dpr));
        if (m_renderedFrame != m_frame || m_renderedSize != side) {
            m_frameImage = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            m_frameImage.fill(Qt::transparent);
            // Rlottie writes premultiplied ARGB straight into the image's memory, so the image
            // format and the bytes per line must match what the surface is told.
            rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_frameImage.bits()), side, side,
                                     m_frameImage.bytesPerLine());
            m_animation->renderSync(m_frame, surface);
            m_renderedFrame = m_frame;
            m_renderedSize = side;
        }
        m_frameImage.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(badge.left() + inset, badge.top() + inset), m_frameImage);
    }
    p.setFont(f);
    p.setPen(pal.bodyText);
    p.drawText(QRectF(0, badge.bottom() + gap, width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
               fm.elidedText(shownText(), Qt::ElideRight, width()));
}
