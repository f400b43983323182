#include "pages/parts/sale_save_success_overlay.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include "common/decimal.h"
#include "util/toast.h"
#include "util/money_text.h"
#include "widgets/animated_counter_text.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "util/string_extension.h"

using KitMetrics::withAlpha;

// ---- info ----

QString SaleSaveSuccessInfo::subtitle() const {
    QStringList parts;
    if (!buyerName.trimmed().isEmpty())
        parts << StringExtension::isolated(buyerName.trimmed());
    if (!goodsName.trimmed().isEmpty())
        parts << StringExtension::isolated(goodsName.trimmed());
    if (count > 1)
        parts << QStringLiteral("共%1笔").arg(count);
    return parts.join(QStringLiteral(" · "));
}

Decimal SaleSaveSuccessInfo::amountOf(const AddSaleItem &item) {
    const auto read = [](const std::optional<QString> &t) {
        const auto d = t ? Decimal::parse(*t) : std::nullopt;
        return d ? *d : Decimal();
    };
    Decimal v = read(item.should_amount);
    if (v.isZero())
        v = read(item.total_amount);
    if (v.isZero())
        v = read(item.debt);
    return v;
}

SaleSaveSuccessInfo SaleSaveSuccessInfo::fromItem(const QString &buyerName, const AddSaleItem &item) {
    return {QStringLiteral("记账成功"), amountOf(item), buyerName, item.goods_name, 1, QStringLiteral("已入账"),
            SaleSuccessScene::book};
}

SaleSaveSuccessInfo SaleSaveSuccessInfo::fromItems(const QList<AddSaleItem> &items, std::optional<Decimal> amount,
                                                   const QString &buyerName, const QString &title) {
    Decimal sum;
    if (!amount) {
        for (const AddSaleItem &item : items)
            sum += amountOf(item);
    }
    return {title, amount.value_or(sum), buyerName, items.size() == 1 ? items.first().goods_name : QString(),
            int(items.size()), QStringLiteral("已入账"), SaleSuccessScene::book};
}

// ---- particles and presets ----

// A scene's colours.
struct SceneLook {
    QColor main, accent, seal, flash, deep;
};

namespace {

SceneLook lookOf(SaleSuccessScene s) {
    if (s == SaleSuccessScene::repay)
        return {QColor(0xC99212), QColor(0xFFE08A), QColor(0xB45309), QColor(0xFFE7A3), QColor(0x8B6914)};
    return {QColor(0x2E7D57), QColor(0xFFD76A), QColor(0xC44536), QColor(0xFFF6D8), QColor(0x1F5E40)};
}

// The glow at full strength, `2 * full` pixels wide.
QImage glowImage(int full, const SceneLook &look) {
    QImage image(2 * full, 2 * full, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter gp(&image);
    QRadialGradient g(QPointF(full, full), full);
    g.setColorAt(0, withAlpha(look.accent, 0.45));
    g.setColorAt(0.5, withAlpha(look.main, 0.22));
    g.setColorAt(1, withAlpha(look.main, 0));
    gp.fillRect(image.rect(), g);
    return image;
}

// The glow grown to `step` of `steps`, drawn unscaled at whole pixels.
QImage glowStep(const QImage &glow, int step, int steps) {
    const int side = std::max(1, int(std::lround(glow.width() * (0.6 + 0.4 * step / double(steps)))));
    return glow.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A ring around `c` as the stroke of that circle with `width` draws it, filled: far cheaper
// than stroking a large circle.
void fillRing(QPainter &p, const QPointF &c, double radius, double width, const QColor &color) {
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(c, radius + width / 2, radius + width / 2);
    ring.addEllipse(c, radius - width / 2, radius - width / 2);
    p.fillPath(ring, color);
}

// The eased value of `v` over [begin, end].
double interval(double v, double begin, double end, QEasingCurve::Type type) {
    const double t = std::clamp((v - begin) / (end - begin), 0.0, 1.0);
    if (type == QEasingCurve::OutElastic) {
        QEasingCurve c(type);
        c.setAmplitude(1.0);
        c.setPeriod(0.4);
        return c.valueForProgress(t);
    }
    return QEasingCurve(type).valueForProgress(t);
}

// Qt's raster engine hands the spans of large fills to the global pool and waits for them. The
// show's two layers are painted there each frame, so while it runs the pool gets two threads more:
// on a machine with few cores the layers would otherwise take the threads the GUI thread waits for.
constexpr int kLayerThreads = 2;

QPointer<SaleSaveSuccessOverlay> g_active;
bool g_manual = false;
bool g_inPlace = false;

}  // namespace

QList<BurstParticle> BurstParticle::generate(SaleSuccessScene scene) {
    QList<BurstParticle> out;
    const SceneLook look = lookOf(scene);
    if (scene == SaleSuccessScene::book) {
        QRandomGenerator rng(21);
        const QColor palette[] = {look.accent, look.main, QColor(0xF4B942), QColor(0x6FCF97), look.seal};
        for (int i = 0; i < 46; ++i) {
            BurstParticle p;
            p.kind = i % 5 == 0 ? Kind::coin : (i % 2 ? Kind::spark : Kind::ribbon);
            p.angle = (2 * M_PI * i) / 46 + rng.bounded(0.35);
            p.distance = 110 + rng.bounded(120.0);
            p.size = p.kind == Kind::coin ? 9 + rng.bounded(4.0) : 5 + rng.bounded(5.0);
            p.color = i == 7 ? look.seal : palette[rng.bounded(4)];
            p.delay = rng.bounded(0.25);
            p.spin = rng.bounded(6.0) - 3.0;
            p.drop = 20 + rng.bounded(50.0);
            out << p;
        }
    } else {
        QRandomGenerator rng(33);
        const QColor golds[] = {look.accent, look.main, QColor(0xF5C542), look.flash};
        for (int i = 0; i < 32; ++i) {
            BurstParticle p;
            p.kind = i % 4 == 0 ? Kind::spark : Kind::coin;
            p.falls = true;
            p.startX = rng.bounded(320.0) - 160;
            p.startY = -180 - rng.bounded(80.0);
            p.distance = 260 + rng.bounded(120.0);
            p.size = 7 + rng.bounded(6.0);
            p.color = golds[rng.bounded(4)];
            p.delay = rng.bounded(0.4);
            p.spin = rng.bounded(1.0) - 0.5;
            p.drop = 10 + rng.bounded(30.0);
            out << p;
        }
    }
    return out;
}

SuccessLayout SuccessLayout::of(const QSize &window) {
    const bool tablet = KitMetrics::isTabletSize(window);
    if (tablet && KitMetrics::isExtraWide(window.width()))
        return {true, 1.78, 1.28, 540, 24, 50, 92};
    if (tablet)
        return {true, 1.48, 1.18, 460, 22, 44, 82};
    return {false, 1.0, 1.0, 320, 18, 34, 64};
}

// ---- showing ----

void showSaleSaveSuccessOn(QWidget *overlay, const SaleSaveSuccessInfo &info) {
    QWidget *window = overlay ? overlay->window() : nullptr;
    if (!window || !window->isVisible()) {
        Toast::show(info.title);
        return;
    }
    if (g_active) {
        SaleSaveSuccessOverlay *old = g_active;
        g_active = nullptr;
        old->m_removed = true;
        old->hide();
        old->deleteLater();
    }
    auto *entry = new SaleSaveSuccessOverlay(window, info);
    g_active = entry;
    QPointer<SaleSaveSuccessOverlay> guard(entry);
    // Inserted once the current frame's work is done; a window covered by opaque pages gets no
    // paint of its own to wait for, so this is a queued call rather than a paint callback.
    QMetaObject::invokeMethod(
        entry,
        [guard] {
            if (guard && g_active == guard && !guard->m_removed && guard->m_window)
                guard->insert();
        },
        Qt::QueuedConnection);
}

SaleSaveSuccessOverlay *SaleSaveSuccessOverlay::active() { return g_active; }

void SaleSaveSuccessOverlay::setManualClock(bool manual) { g_manual = manual; }

void SaleSaveSuccessOverlay::setPaintInPlace(bool inPlace) { g_inPlace = inPlace; }

SaleSaveSuccessOverlay::SaleSaveSuccessOverlay(QWidget *window, const SaleSaveSuccessInfo &info)
    : QWidget(window), m_info(info), m_window(window) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    QStringList label{m_info.title, MoneyText::yuan(m_info.amount)};
    if (!m_info.subtitle().isEmpty())
        label << m_info.subtitle();
    label << m_info.sealText;
    setAccessibleName(label.join(QStringLiteral("，")));
    hide();
}

SaleSaveSuccessOverlay::~SaleSaveSuccessOverlay() {
    if (m_window)
        m_window->removeEventFilter(this);
    holdLayerThreads(false);
}

void SaleSaveSuccessOverlay::holdLayerThreads(bool hold) {
    if (hold == m_layerThreads)
        return;
    m_layerThreads = hold;
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(pool->maxThreadCount() + (hold ? kLayerThreads : -kLayerThreads));
}

void SaleSaveSuccessOverlay::insert() {
    m_inserted = true;
    setGeometry(m_window->rect());
    m_window->installEventFilter(this);
    show();
    raise();
    start();
}

void SaleSaveSuccessOverlay::start() {
    m_particles = BurstParticle::generate(m_info.scene);
    holdLayerThreads(true);
    prepareFrames();
    m_timer = new QTimer(this);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, &SaleSaveSuccessOverlay::tick);
    runTo(1.0, kDurationMs, 0);
    applyReducedMotion();
    if (!g_manual) {
        m_clock.start();
        m_timer->start();
    }
}

void SaleSaveSuccessOverlay::applyReducedMotion() {
    if (!AnimatedCounterText::reducedMotion() || m_reducedApplied || m_dismissed)
        return;
    // Animations off: the card is in place at once and only the rest of a short run plays.
    m_reducedApplied = true;
    m_value = kReducedStart;
    runTo(1.0, (1.0 - kReducedStart) * kReducedDurationMs, 0);
}

void SaleSaveSuccessOverlay::runTo(double target, double ms, int curve) {
    m_from = m_value;
    m_to = target;
    m_runMs = ms;
    m_elapsed = 0;
    m_curve = curve;
}

double SaleSaveSuccessOverlay::remainingMs() const { return std::max(0.0, m_runMs - m_elapsed); }

void SaleSaveSuccessOverlay::tick() {
    const double ms = double(m_clock.restart());
    advance(ms);
}

void SaleSaveSuccessOverlay::advance(double ms) {
    if (m_dismissed || !m_inserted)
        return;
    applyReducedMotion();  // the setting may change while the show runs
    m_elapsed += ms;
    m_totalElapsed += ms;
    const double t = m_runMs <= 0 ? 1.0 : std::clamp(m_elapsed / m_runMs, 0.0, 1.0);
    const double eased = m_curve == 1 ? QEasingCurve(QEasingCurve::InQuad).valueForProgress(t) : t;
    m_value = m_from + (m_to - m_from) * eased;
    if (m_amountStartMs < 0 && m_value >= 0.18)
        m_amountStartMs = m_totalElapsed;
    if (!m_sealFeedback && interval(m_value, 0.38, 0.58, QEasingCurve::OutBack) >= 0.92)
        m_sealFeedback = true;  // the desktop has no haptics to give
    update();
    if (t >= 1.0)
        dismiss();
}

void SaleSaveSuccessOverlay::dismissNow() {
    if (m_dismissed)
        return;
    const bool running = m_inserted && m_elapsed < m_runMs;
    if (running && m_value < kFadeStart) {
        runTo(1.0, kTapFinishMs, 1);
        return;
    }
    dismiss();
}

void SaleSaveSuccessOverlay::dismiss() {
    if (m_dismissed)
        return;
    m_dismissed = true;
    if (m_timer)
        m_timer->stop();
    QPointer<SaleSaveSuccessOverlay> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (self)
            self->done();
    });
}

void SaleSaveSuccessOverlay::done() {
    if (m_removed)
        return;
    m_removed = true;
    holdLayerThreads(false);
    if (g_active == this)
        g_active = nullptr;
    hide();
    deleteLater();
}

bool SaleSaveSuccessOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

void SaleSaveSuccessOverlay::mousePressEvent(QMouseEvent *e) {
    e->accept();
    dismissNow();
}

double SaleSaveSuccessOverlay::overlayOpacity(double v) {
    return std::clamp(1.0 - (v - kFadeStart) / (1.0 - kFadeStart), 0.0, 1.0);
}

void SaleSaveSuccessOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintFrame(p);
}

const QImage &SaleSaveSuccessOverlay::particleSprite(int index, double scale, const QColor &deep, qreal dpr) {
    if (m_spriteScale != scale || m_spriteDpr != dpr || m_sprites.size() != m_particles.size()) {
        m_sprites = QList<QImage>(m_particles.size());
        m_spriteScale = scale;
        m_spriteDpr = dpr;
    }
    QImage &sprite = m_sprites[index];
    if (!sprite.isNull())
        return sprite;
    const BurstParticle &part = m_particles[index];
    const double size = part.size * scale;
    // Room for the shape and its antialiased edge around the centre.
    const int half = int(std::ceil(size + 2));
    sprite = QImage(QSize(2 * half, 2 * half) * dpr, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(half, half);
    p.setPen(Qt::NoPen);
    p.setBrush(part.color);
    switch (part.kind) {
    case BurstParticle::Kind::coin:
        p.drawEllipse(QPointF(0, 0), size, size);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(deep, 1.2));
        p.drawEllipse(QPointF(0, 0), size * 0.6, size * 0.6);
        break;
    case BurstParticle::Kind::ribbon:
        p.drawRoundedRect(QRectF(-size, -size * 0.3, size * 2, size * 0.6), size * 0.3, size * 0.3);
        break;
    case BurstParticle::Kind::spark: {
        QPainterPath star;
        star.moveTo(0, -size);
        star.quadTo(0, 0, size, 0);
        star.quadTo(0, 0, 0, size);
        star.quadTo(0, 0, -size, 0);
        star.quadTo(0, 0, 0, -size);
        p.drawPath(star);
        break;
    }
    }
    return sprite;
}

void SaleSaveSuccessOverlay::paintCardHalo(QPainter &p, const QRectF &card, const SceneLook &look) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(look.accent, 0.10));
    p.drawRoundedRect(card.adjusted(-14, -14, 14, 14), 38, 38);
    p.setBrush(withAlpha(look.main, 0.10));
    p.drawRoundedRect(card.adjusted(-6, -6, 6, 6), 30, 30);
}

QColor SaleSaveSuccessOverlay::faceColor(const SceneLook &look) const {
    const QColor surface = entityPalette(this).surface, main = look.main;
    return QColor::fromRgbF(surface.redF() * 0.94 + main.redF() * 0.06, surface.greenF() * 0.94 + main.greenF() * 0.06,
                            surface.blueF() * 0.94 + main.blueF() * 0.06);
}

void SaleSaveSuccessOverlay::paintCardFace(QPainter &p, const QRectF &card, const QColor &face) {
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(card, 24, 24);
}

const QImage &SaleSaveSuccessOverlay::cardPicture(const QRectF &card, const SceneLook &look, qreal dpr) {
    const QColor surface = entityPalette(this).surface;
    const QList<double> key{card.left(), card.top(), card.width(), card.height(), dpr, double(surface.rgba()),
                            double(look.main.rgba()), double(look.accent.rgba())};
    if (key == m_cardKey)
        return m_cardFace;
    m_cardKey = key;
    // Drawn at the card's own fraction of a pixel, so the picture lands where the shapes would.
    const QPointF origin(card.left() - kCardMargin, card.top() - kCardMargin);
    const QSize size = (QSizeF(card.width() + 2 * kCardMargin, card.height() + 2 * kCardMargin) * dpr).toSize() + QSize(2, 2);
    const auto canvas = [&](QImage &pm) {
        pm = QImage(size, QImage::Format_ARGB32_Premultiplied);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
    };
    canvas(m_cardHalo);
    canvas(m_cardFace);
    {
        QPainter p(&m_cardHalo);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-origin);
        paintCardHalo(p, card, look);
    }
    {
        QPainter p(&m_cardFace);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-origin);
        paintCardFace(p, card, faceColor(look));
    }
    return m_cardFace;
}

QFont SaleSaveSuccessOverlay::sealFont(const SuccessLayout &lay) { return KitMetrics::font(lay.sealSize * 0.24, 900); }

QRectF SaleSaveSuccessOverlay::cardRect(const SuccessLayout &lay) const {
    const double cardW = std::min(lay.cardMaxWidth, width() - 32.0);
    const double markSize = lay.tablet ? 88 : 68;
    const double cardH = 28 + markSize + 14 + lay.titleSize * 1.4 + 8 + lay.amountSize * 1.25 + 8 + 22 + 28;
    return QRectF(-cardW / 2, -cardH / 2, cardW, cardH);
}

const QImage &SaleSaveSuccessOverlay::glowAt(int full, int step, const SceneLook &look) {
    static const QImage none;
    const QList<QRgb> key{QRgb(full), look.main.rgba(), look.accent.rgba()};
    // While the worker still draws them, the glow's faint first steps are left out rather than
    // drawn a second time here, in the frame.
    if (key != m_glowKey && m_glowAhead.isValid() && m_glowAheadKey == key && !m_glowAhead.isFinished())
        return none;
    if (key != m_glowKey) {
        m_glowKey = key;
        m_glowImage = QImage();
        m_glowSteps = QList<QImage>(kGlowSteps + 1);
        // Drawn ahead on a worker when the show started, for this size and look.
        if (m_glowAhead.isValid() && m_glowAhead.isFinished() && m_glowAheadKey == key) {
            const QList<QImage> ahead = m_glowAhead.result();
            m_glowImage = ahead.value(0);
            for (int i = 0; i <= kGlowSteps && i + 1 < ahead.size(); ++i) m_glowSteps[i] = ahead[i + 1];
        }
    }
    if (m_glowImage.isNull()) m_glowImage = glowImage(full, look);
    step = std::clamp(step, 0, int(kGlowSteps));
    if (m_glowSteps[step].isNull()) m_glowSteps[step] = glowStep(m_glowImage, step, kGlowSteps);
    return m_glowSteps[step];
}

void SaleSaveSuccessOverlay::prepareFrames() {
    // Every picture a frame blits is drawn before the first frame, so no frame draws one: the
    // glow's steps on a worker (it shows from a tenth of the run on), the rest here.
    const SceneLook look = lookOf(m_info.scene);
    const SuccessLayout lay = SuccessLayout::of(size());
    const int full = int(std::ceil(220 * lay.stageScale));
    m_glowAheadKey = {QRgb(full), look.main.rgba(), look.accent.rgba()};
    m_glowAhead = QtConcurrent::run([full, look] {
        QList<QImage> images{glowImage(full, look)};
        for (int i = 0; i <= kGlowSteps; ++i) images << glowStep(images.front(), i, kGlowSteps);
        return images;
    });
    const qreal dpr = devicePixelRatioF();
    // The two layers are made as large as the overlay and written through now: made and first
    // written when their bounds reached new memory (the card's first frame, the rings' first),
    // those frames took several milliseconds more, in page faults.
    for (QImage *layer : {&m_stageLayer, &m_cardLayer}) {
        *layer = QImage((size() + QSize(1, 1)) * dpr, QImage::Format_ARGB32_Premultiplied);
        layer->fill(Qt::transparent);
        m_layersMade++;
    }
    cardPicture(cardRect(lay), look, dpr);
    for (int i = 0; i < m_particles.size(); ++i) particleSprite(i, lay.particleScale, look.deep, dpr);
    // The seal's heavy face is read now, while the frame is a plain wash, not when it is stamped.
    QFontMetricsF(sealFont(lay)).horizontalAdvance(m_info.sealText);
}

// The stage between the glow and the card: three widening rings and the burst, as they stand in
// this frame. Planned on the GUI thread (the particle pictures are made there), painted anywhere.
struct SuccessStagePlan {
    struct Ring {
        double radius, width;
        QColor color;
    };
    struct Piece {
        const QImage *sprite;
        QPointF at;  // top left when unturned, else the centre
        double opacity;
        double angle;
        bool turned;
    };
    QPointF centre;
    QList<Ring> rings;
    QList<Piece> pieces;
    QRectF bounds;

    void paint(QPainter &q) const {
        q.setRenderHint(QPainter::Antialiasing);
        for (const Ring &ring : rings)
            fillRing(q, centre, ring.radius, ring.width, ring.color);
        for (const Piece &piece : pieces) {
            q.save();
            q.setOpacity(q.opacity() * piece.opacity);
            if (piece.turned) {
                const QSizeF half = QSizeF(piece.sprite->size()) / piece.sprite->devicePixelRatio() / 2;
                q.setRenderHint(QPainter::SmoothPixmapTransform);
                q.translate(piece.at);
                q.rotate(piece.angle);
                q.drawImage(QPointF(-half.width(), -half.height()), *piece.sprite);
            } else {
                q.drawImage(piece.at, *piece.sprite);
            }
            q.restore();
        }
    }
};

SuccessStagePlan SaleSaveSuccessOverlay::planStage(const QPointF &c, double s, double ripple, double burst,
                                                   const SceneLook &look, const SuccessLayout &lay, qreal dpr) {
    SuccessStagePlan plan;
    plan.centre = c;
    if (m_info.scene == SaleSuccessScene::book && ripple > 0 && ripple < 1) {
        for (int i = 0; i < 3; ++i) {
            const double r = std::clamp(ripple * 1.3 - i * 0.15, 0.0, 1.0);
            if (r <= 0)
                continue;
            const SuccessStagePlan::Ring ring{(90 + 180 * r) * s, 3 * (1 - r) + 1, withAlpha(look.main, 0.5 * (1 - r))};
            const double reach = ring.radius + ring.width / 2 + 2;
            plan.bounds |= QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
            plan.rings.append(ring);
        }
    }
    for (const BurstParticle &part : m_particles) {
        const double t = std::clamp((burst - part.delay) / (1 - part.delay), 0.0, 1.0);
        if (t <= 0 || t >= 1)
            continue;
        const double e = 1 - (1 - t) * (1 - t) * (1 - t);  // ease-out cubic
        QPointF pos;
        if (part.falls)
            pos = c + QPointF((part.startX + part.spin * 60 * e) * s, (part.startY + part.distance * e) * s + part.drop * t * t);
        else
            pos = c + QPointF(std::cos(part.angle) * part.distance * e * s,
                              std::sin(part.angle) * part.distance * e * s + part.drop * t * t);
        const QImage &sprite = particleSprite(int(&part - m_particles.constData()), lay.particleScale, look.deep, dpr);
        const QSizeF half = QSizeF(sprite.size()) / sprite.devicePixelRatio() / 2;
        SuccessStagePlan::Piece piece{&sprite, pos, 1 - t * t, part.spin * t * 57.3,
                                      part.kind != BurstParticle::Kind::coin};
        if (piece.turned) {
            const double reach = std::hypot(half.width(), half.height()) + 1;
            plan.bounds |= QRectF(pos.x() - reach, pos.y() - reach, 2 * reach, 2 * reach);
        } else {
            // Round: drawn unturned at whole pixels.
            piece.at = QPointF(std::round(pos.x() - half.width()), std::round(pos.y() - half.height()));
            plan.bounds |= QRectF(piece.at, 2 * half);
        }
        plan.pieces.append(piece);
    }
    plan.bounds &= QRectF(rect());
    return plan;
}

// Large antialiased shapes cost several times more painted on the GUI thread, where the raster
// engine hands each batch of their many short spans to helper threads and waits for them. This
// paints them from a pool thread into part of `layer` over `area` (in the painter's present
// coordinates); drawLayer() waits for it and draws that part in one pass at the painter's opacity,
// so the GUI thread can paint what lies under the layer meanwhile. Not started when no pool thread
// is free (nothing was painted then) or when the area is empty (nothing to paint).
SaleSaveSuccessOverlay::PendingLayer::~PendingLayer() {
    if (started)
        done.acquire();
}

void SaleSaveSuccessOverlay::startLayer(QPainter &p, QImage &layer, const QRectF &area,
                                        std::function<void(QPainter &)> paint, PendingLayer &pending) {
    const QTransform base = p.transform();
    const QRectF bounds = base.mapRect(area) & QRectF(rect());
    pending.empty = bounds.isEmpty();
    if (pending.empty || g_inPlace)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    pending.origin = QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize pixels = QSize(int(std::ceil(bounds.right())) - pending.origin.x() + 1,
                               int(std::ceil(bounds.bottom())) - pending.origin.y() + 1) * dpr;
    // The bounds grow frame by frame (the burst, the widening rings): the layer is made once, as
    // large as the overlay, and each frame paints into its top-left part. One pixel more each way:
    // a part spans its bounds' partly covered edge pixels, one past the overlay's edge at full width.
    const QSize whole = (size() + QSize(1, 1)) * dpr;
    if (layer.width() < std::max(whole.width(), pixels.width()) || layer.height() < std::max(whole.height(), pixels.height())) {
        layer = QImage(whole.expandedTo(pixels), QImage::Format_ARGB32_Premultiplied);
        m_layersMade++;
    }
    // A view of that part over the layer's own memory.
    pending.part = QImage(layer.bits(), pixels.width(), pixels.height(), layer.bytesPerLine(), layer.format());
    pending.part.setDevicePixelRatio(dpr);
    pending.paint = std::move(paint);
    const QPainter::RenderHints hints = p.renderHints();
    const QPoint origin = pending.origin;
    pending.started = QThreadPool::globalInstance()->tryStart([&pending, base, hints, origin] {
        QImage &layer = pending.part;
        layer.fill(Qt::transparent);
        QPainter q(&layer);
        q.setRenderHints(hints);
        q.setTransform(base * QTransform::fromTranslate(-origin.x(), -origin.y()));
        pending.paint(q);
        q.end();
        pending.done.release();
    });
}

void SaleSaveSuccessOverlay::drawLayer(QPainter &p, PendingLayer &pending) {
    if (!pending.started)
        return;
    pending.done.acquire();
    pending.started = false;
    p.save();
    p.resetTransform();
    p.drawImage(pending.origin, pending.part);
    p.restore();
}

// The card and all on it as it stands in this frame, in window coordinates: planned on the GUI
// thread (palette, fonts, pictures, the counter's text).
struct SuccessCardPlan {
    QPointF centre;
    bool book = true;
    double turn = 0;  // degrees, the book scene
    double rise = 0;  // pixels below its place, the repay scene
    double scale = 1;
    double opacity = 1;
    QRectF card;
    SceneLook look;
    double glow = 0;
    // In place the halo and face are pictures; turned or scaled, the shapes themselves cost less
    // than turning pictures.
    const QImage *halo = nullptr;
    const QImage *face = nullptr;
    QColor faceColor;
    // The disc's gradient, dark enough for its white mark, and the seal's ink on the face.
    QColor discLight, discDeep, sealInk;
    double markSize = 68;
    double ripple = 0, checkCircle = 0, checkStroke = 0;
    QFont markFont;
    QString title;
    QFont titleFont;
    double titleSize = 18;
    QColor strongText, mutedText;
    double amountU = 0, shimmer = 0, amountSize = 34;
    QString amountText;
    QFont amountFont;
    QColor amountColor;
    QString subtitle;
    QFont subtitleFont;
    double seal = 0, sealSize = 64;
    QString sealText;
    QFont sealFont;

    QTransform transform() const {
        QTransform t = QTransform::fromTranslate(centre.x(), centre.y());
        if (book)
            t.rotate(turn);
        else
            t.translate(0, rise);
        t.scale(scale, scale);
        return t;
    }
    // Where its shapes and mark paint in the window: the card and the halo's margin.
    QRectF bounds(int margin) const { return transform().mapRect(card.adjusted(-margin, -margin, margin, margin)); }

    void begin(QPainter &p) const {
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(transform(), true);
        p.setOpacity(opacity);
    }
    // The card's shapes and its mark (painted anywhere), then what is written on it, the seal
    // stamped over the texts (painted on the GUI thread, whose fonts are loaded: a pool thread
    // would load its own first).
    void paintBase(QPainter &p, int margin) const;
    void paintTop(QPainter &p) const;
};

void SuccessCardPlan::paintBase(QPainter &p, int margin) const {
    begin(p);
    if (face) {
        const QPointF faceAt(card.left() - margin, card.top() - margin);
        if (glow > 0.01) {
            p.save();
            p.setOpacity(p.opacity() * glow);
            p.drawImage(faceAt, *halo);
            p.restore();
        }
        p.drawImage(faceAt, *face);
    } else {
        if (glow > 0.01) {
            p.save();
            p.setOpacity(p.opacity() * glow);
            SaleSaveSuccessOverlay::paintCardHalo(p, card, look);
            p.restore();
        }
        SaleSaveSuccessOverlay::paintCardFace(p, card, faceColor);
    }
    // The outline's strength follows the glow, so it is drawn every frame over the pictures.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(look.main, 0.15 + 0.35 * glow), 1.2));
    p.drawRoundedRect(card, 24, 24);

    // Mark.
    const QPointF mc(0, card.top() + 28 + markSize / 2);
    for (int i = 0; i < 2; ++i) {
        const double r = std::clamp(ripple * 1.2 - i * 0.2, 0.0, 1.0);
        if (r > 0 && r < 1) fillRing(p, mc, markSize / 2 + 22 * r, 2, withAlpha(look.main, 0.4 * (1 - r)));
    }
    const double disc = markSize / 2 * checkCircle;
    if (disc > 0) {
        QRadialGradient dg(mc - QPointF(disc * 0.3, disc * 0.3), disc * 1.4);
        dg.setColorAt(0, discLight);
        dg.setColorAt(1, discDeep);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(look.main, 0.18));
        p.drawEllipse(mc, disc * 1.18, disc * 1.18);
        p.setBrush(dg);
        p.drawEllipse(mc, disc, disc);
    }
    if (checkStroke > 0) {
        if (book) {
            QPainterPath check;
            const double k = markSize / 2;
            check.moveTo(mc + QPointF(-0.42 * k, 0.02 * k));
            check.lineTo(mc + QPointF(-0.1 * k, 0.32 * k));
            check.lineTo(mc + QPointF(0.45 * k, -0.3 * k));
            const double len = check.length() * checkStroke;
            QPainterPath partial;
            const int steps = 24;
            for (int i = 0; i <= steps; ++i) {
                const double at = check.percentAtLength(len * i / steps);
                const QPointF pt = check.pointAtPercent(at);
                if (i == 0)
                    partial.moveTo(pt);
                else
                    partial.lineTo(pt);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, std::max(3.0, markSize / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(partial);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(look.accent, 3, Qt::SolidLine, Qt::RoundCap));
            const QRectF arc(mc.x() - markSize / 2 - 4, mc.y() - markSize / 2 - 4, markSize + 8, markSize + 8);
            p.drawArc(arc, 90 * 16, int(-360 * 16 * checkStroke));
        }
    }
}

void SuccessCardPlan::paintTop(QPainter &p) const {
    begin(p);
    if (!book && checkStroke > 0) {
        p.setPen(withAlpha(Qt::white, checkStroke));
        p.setFont(markFont);
        p.drawText(QRectF(-markSize / 2, card.top() + 28, markSize, markSize), Qt::AlignCenter, QStringLiteral("¥"));
    }
    // Title, amount, subtitle.
    const double cardW = card.width();
    double y = card.top() + 28 + markSize + 14;
    p.setPen(strongText);
    p.setFont(titleFont);
    p.drawText(QRectF(card.left() + 16, y, cardW - 32, titleSize * 1.4), Qt::AlignCenter, title);
    y += titleSize * 1.4 + 8;
    const QRectF amountRect(card.left() + 16, y, cardW - 32, amountSize * 1.25);
    if (amountU > 0) {
        QFont af = amountFont;
        const double aw = QFontMetricsF(af).horizontalAdvance(amountText);
        if (aw > amountRect.width() && aw > 0)
            af.setPixelSize(std::max(1, int(af.pixelSize() * amountRect.width() / aw)));
        p.save();
        p.setOpacity(p.opacity() * amountU);
        p.setFont(af);
        p.setPen(amountColor);
        p.drawText(amountRect, Qt::AlignCenter, amountText);
        if (shimmer > 0 && shimmer < 1) {
            const double bx = amountRect.left() + amountRect.width() * (shimmer * 1.4 - 0.2);
            QLinearGradient band(bx - 30, 0, bx + 30, 0);
            band.setColorAt(0, withAlpha(Qt::white, 0));
            band.setColorAt(0.5, withAlpha(Qt::white, 0.45));
            band.setColorAt(1, withAlpha(Qt::white, 0));
            p.setPen(QPen(QBrush(band), 0));
            p.setClipRect(QRectF(bx - 30, amountRect.top(), 60, amountRect.height()), Qt::IntersectClip);
            p.drawText(amountRect, Qt::AlignCenter, amountText);
        }
        p.restore();
    }
    y += amountSize * 1.25 + 8;
    if (!subtitle.isEmpty()) {
        p.setPen(mutedText);
        p.setFont(subtitleFont);
        // Centred, but clear of where the seal comes to rest when the two share a line: moved
        // left as far as it must, and cut only when it cannot fit beside it.
        QRectF line(card.left() + 20, y, cardW - 40, 22);
        const double sealReach = sealSize * 1.14 + 8;  // its tilted corner, from the card's edges
        if (seal > 0 && line.bottom() > card.bottom() - sealReach) {
            const double right = card.right() - sealReach - 4;
            const double width = std::min(QFontMetricsF(p.font()).horizontalAdvance(subtitle), right - line.left());
            if (line.center().x() + width / 2 > right)
                line = QRectF(right - width, y, width, 22);
        }
        p.drawText(line, Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(subtitle, Qt::ElideRight, line.width()));
    }
    // Seal, stamped into the lower right corner.
    if (seal > 0) {
        const double ss = sealSize;
        const double grow = 1.55 - 0.55 * seal;
        p.save();
        p.translate(card.right() - ss * 0.55 - 8, card.bottom() - ss * 0.55 - 8);
        p.rotate((-0.55 * (1 - seal) - 0.2) * 57.3);
        p.scale(grow, grow);
        p.setOpacity(p.opacity() * std::clamp(seal, 0.0, 1.0));
        const QRectF sr(-ss / 2, -ss / 2, ss, ss);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(sealInk, 3));
        if (book) {
            p.drawEllipse(sr);
            p.setPen(QPen(sealInk, 1.2));
            p.drawEllipse(sr.adjusted(6, 6, -6, -6));
        } else {
            p.drawRoundedRect(sr, 10, 10);
            p.setPen(QPen(sealInk, 1.2));
            p.drawRoundedRect(sr.adjusted(6, 6, -6, -6), 7, 7);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(sealInk);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawEllipse(QPointF(std::cos(a) * (ss / 2 - 10), std::sin(a) * (ss / 2 - 10)), 1.3, 1.3);
        }
        QFont sf = sealFont;
        const double sw = QFontMetricsF(sf).horizontalAdvance(sealText);
        if (sw > ss - 22 && sw > 0)
            sf.setPixelSize(std::max(1, int(sf.pixelSize() * (ss - 22) / sw)));
        p.setFont(sf);
        p.setPen(sealInk);
        p.drawText(sr, Qt::AlignCenter, sealText);
        p.restore();
    }
}

void SaleSaveSuccessOverlay::paintFrame(QPainter &p) {
    const double v = m_value;
    const SceneLook look = lookOf(m_info.scene);
    const SuccessLayout lay = SuccessLayout::of(size());
    const auto pal = entityPalette(this);
    const bool book = m_info.scene == SaleSuccessScene::book;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(overlayOpacity(v));

    const double backdrop = interval(v, 0, 0.14, QEasingCurve::OutQuad);
    const double flash = std::pow(1 - interval(v, 0, 0.16, QEasingCurve::OutQuad), 2);
    const double cardOpacity = interval(v, 0.02, 0.18, QEasingCurve::OutQuad);
    const double cardScale = 0.62 + 0.38 * interval(v, 0.02, 0.28, QEasingCurve::OutElastic);
    const double cardRotate = -0.08 * (1 - interval(v, 0.02, 0.24, QEasingCurve::OutBack));
    const double glow = interval(v, 0.08, 0.70, QEasingCurve::OutQuad);
    const double burst = interval(v, 0.10, 0.78, QEasingCurve::OutCubic);
    const double ripple = interval(v, 0.12, 0.62, QEasingCurve::OutQuad);

    // The stage (rings and burst) and the card are each painted into a layer on a pool thread
    // while the backdrop and the glow under them are painted here.
    const QPointF c(width() / 2.0, height() / 2.0 - 24 * lay.stageScale);
    const double s = lay.stageScale;
    const SuccessStagePlan stage = planStage(c, s, ripple, burst, look, lay, dpr);
    PendingLayer stageLayer;
    startLayer(p, m_stageLayer, stage.bounds, [&stage](QPainter &q) { stage.paint(q); }, stageLayer);
    std::optional<SuccessCardPlan> card;
    if (cardOpacity > 0) {
        card = SuccessCardPlan{};
        SuccessCardPlan &k = *card;
        k.centre = QPointF(width() / 2.0, height() / 2.0);
        k.book = book;
        k.turn = cardRotate * 57.2958;
        k.rise = 40 * (1 - cardOpacity);
        k.scale = cardScale;
        k.opacity = overlayOpacity(v) * cardOpacity;
        k.card = cardRect(lay);
        k.look = look;
        k.glow = glow;
        if (cardScale == 1 && (!book || cardRotate == 0)) {
            k.face = &cardPicture(k.card, look, dpr);
            k.halo = &m_cardHalo;
        }
        k.faceColor = faceColor(look);
        k.discLight = KitInk::fillUnder(look.main.lighter(130), Qt::white, KitInk::kIconRatio);
        k.discDeep = KitInk::fillUnder(look.deep, Qt::white, KitInk::kIconRatio);
        k.markSize = lay.tablet ? 88 : 68;
        k.ripple = ripple;
        k.checkCircle = interval(v, 0.06, 0.26, QEasingCurve::OutElastic);
        k.checkStroke = interval(v, 0.16, 0.34, QEasingCurve::OutCubic);
        k.markFont = KitMetrics::font(k.markSize * 0.45, 800);
        k.title = m_info.title;
        k.titleFont = KitMetrics::font(lay.titleSize, 800);
        k.titleSize = lay.titleSize;
        k.strongText = pal.strongText;
        k.mutedText = pal.mutedText;
        k.amountU = interval(v, 0.18, 0.34, QEasingCurve::OutCubic);
        k.shimmer = interval(v, 0.42, 0.82, QEasingCurve::InOutCubic);
        k.amountSize = lay.amountSize;
        if (k.amountU > 0) {
            // The rolling frames count up; the last one is the amount itself.
            k.amountText = MoneyText::yuan(m_info.amount);
            if (!AnimatedCounterText::reducedMotion() && m_amountStartMs >= 0) {
                const double t = std::clamp((m_totalElapsed - m_amountStartMs) / 1080.0, 0.0, 1.0);
                if (t < 1)
                    k.amountText = QStringLiteral("¥") + AnimatedCounterText::formatAmount(
                                                             m_info.amount.toDouble() *
                                                             QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
            }
            k.amountFont = KitMetrics::font(lay.amountSize * (0.9 + 0.1 * k.amountU), 800);
            k.amountColor = entityIsDark(this) ? look.accent : look.deep;
        }
        k.subtitle = m_info.subtitle();
        k.subtitleFont = KitMetrics::font(lay.tablet ? 15 : 13, 500);
        k.seal = interval(v, 0.38, 0.58, QEasingCurve::OutBack);
        k.sealSize = lay.sealSize;
        k.sealText = m_info.sealText;
        k.sealFont = sealFont(lay);
        k.sealInk = KitInk::readable(look.seal, k.faceColor);
    }
    PendingLayer cardLayer;
    if (card)
        startLayer(p, m_cardLayer, card->bounds(kCardMargin), [&card](QPainter &q) { card->paintBase(q, kCardMargin); },
                   cardLayer);

    // Backdrop and flash in one pass over the window: the flash wash laid over the tint.
    {
        const double a1 = 0.42 * backdrop, a2 = flash > 0.001 ? 0.5 * flash : 0.0;
        const double a = a1 + a2 * (1 - a1);
        if (a > 0) {
            const QColor s1 = pal.shadow, s2 = look.flash;
            const auto mix = [&](double c1, double c2) { return (c1 * a1 * (1 - a2) + c2 * a2) / a; };
            p.fillRect(rect(), QColor::fromRgbF(mix(s1.redF(), s2.redF()), mix(s1.greenF(), s2.greenF()),
                                                mix(s1.blueF(), s2.blueF()), a));
        }
    }

    if (glow > 0) {
        // The glow at full strength is drawn once per scene and size; each frame only fades a
        // copy at the present step, which costs far less than a radial gradient over the area.
        const int full = int(std::ceil(220 * s));
        const QImage &grown = glowAt(full, int(std::lround(glow * kGlowSteps)), look);
        if (!grown.isNull()) {
            p.save();
            p.setOpacity(p.opacity() * glow);
            p.drawImage(QPointF(std::round(c.x() - grown.width() / 2.0), std::round(c.y() - grown.height() / 2.0)),
                        grown);
            p.restore();
        }
    }
    if (stageLayer.started) {
        drawLayer(p, stageLayer);
    } else if (!stageLayer.empty) {
        p.save();
        stage.paint(p);
        p.restore();
    }

    if (!card)
        return;
    // The card's layer holds its own strength.
    p.setOpacity(1);
    if (cardLayer.started) {
        drawLayer(p, cardLayer);
    } else if (!cardLayer.empty) {
        p.save();
        card->paintBase(p, kCardMargin);
        p.restore();
    }
    p.save();
    card->paintTop(p);
    p.restore();
}
