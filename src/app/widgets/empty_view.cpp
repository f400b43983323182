#include "widgets/empty_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <rlottie.h>

#include "common/asset_locator.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"

QString EmptyTypeExtension::hintText(EmptyType) { return QStringLiteral("暂无数据"); }

EmptyView::EmptyView(EmptyType type, const QString &text, bool compact, QWidget *parent)
    : QWidget(parent), m_type(type), m_text(text), m_compact(compact) {
    const QString path = AssetLocator::resolve(QStringLiteral("assets/images/nodata.json"));
    if (!path.isEmpty()) m_animation = rlottie::Animation::loadFromFile(path.toStdString(), false);
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(kStartDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) start();
    });
}

EmptyView::~EmptyView() = default;

QString EmptyView::shownText() const { return m_text.isEmpty() ? EmptyTypeExtension::hintText(m_type) : m_text; }

bool EmptyView::isCompact() const { return m_compact || (isVisible() || testAttribute(Qt::WA_Resized) ? height() < 170 : false); }

int EmptyView::badgeDiameter() const { return isCompact() ? 72 : 116; }

QSize EmptyView::sizeHint() const {
    const bool c = m_compact;
    const QFontMetricsF fm(KitMetrics::font(c ? 12 : 14));
    return QSize(200, (c ? 72 + 8 + 16 : 116 + 16) + int(fm.height()));
}

void EmptyView::showEvent(QShowEvent *) {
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
    const qreal top = (height() - total) / 2;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge((width() - d) / 2.0, top, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.headerBackground);
    p.drawEllipse(badge);
    if (m_animation) {
        // Rendered at the screen's pixel ratio, drawn at `d - 2 * inset` logical pixels.
        const qreal dpr = devicePixelRatioF();
        const int side = qMax(1, qRound((d - 2 * inset) * dpr));
        if (m_renderedFrame != m_frame || m_renderedSize != side) {
            m_frameImage = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            m_frameImage.fill(Qt::transparent);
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
