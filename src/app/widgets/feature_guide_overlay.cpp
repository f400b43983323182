#include "widgets/feature_guide_overlay.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_in_view.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/kit_text.h"

namespace {

constexpr qreal kCardRadius = 16;
constexpr int kCardPadX = 18;

// The pill-shaped "新手提示" badge in the accent colour on a light tint of it.
class GuideBadge : public QWidget {
public:
    GuideBadge(const QString &text, QColor accent, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_accent(accent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(KitMetrics::font(12, 700));
        return QSize(fm.horizontalAdvance(m_text) + 20, fm.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QColor fill = KitMetrics::withAlpha(m_accent, entityIsDark(this) ? 0.24 : 0.12);
        p.fillPath(pill, fill);
        p.setFont(KitMetrics::font(12, 700));
        p.setPen(KitInk::markInk(m_accent, fill, entityPalette(this).surface));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_accent;
};

}  // namespace

// ---- SpotlightMaskPainter

void SpotlightMaskPainter::paint(QPainter *p, const QRectF &area) const {
    const QColor dim(0, 0, 0, qRound(0.72 * 255));
    if (!hole) {
        p->fillRect(area, dim);
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(area);
    path.addRoundedRect(*hole, holeRadius, holeRadius);
    p->fillPath(path, dim);
}

bool SpotlightMaskPainter::shouldRepaint(const SpotlightMaskPainter &old) const {
    return hole != old.hole || holeRadius != old.holeRadius;
}

// ---- GuideHintCard

GuideHintCard::GuideHintCard(const QString &title, const QString &message, const QString &buttonLabel,
                             const QColor &accent, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent), m_accent(accent) {
    setObjectName(QStringLiteral("guideHintCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadX, 16, kCardPadX, 14);
    column->setSpacing(8);
    column->addWidget(new GuideBadge(QStringLiteral("新手提示"), accent), 0, Qt::AlignLeft);
    // A dialog's card: light in the light theme, dark in the dark one.
    m_title = new KitText(title, 17, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_title->setMaxLines(2);
    column->addWidget(m_title);
    m_message = new KitText(message, 14, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    m_message->setMaxLines(4);
    column->addWidget(m_message);
    MyButton::Options o;
    o.fontSize = 15;
    o.backgroundColor = accent;
    o.height = 40;
    o.width = 96;
    o.noOutline = true;
    m_button = new MyButton(buttonLabel, o, std::move(onPressed));
    m_button->setObjectName(QStringLiteral("guideDismiss"));
    m_button->setMinimumSize(96, 40);
    column->addSpacing(4);
    column->addWidget(m_button, 0, Qt::AlignRight);
}

QString GuideHintCard::title() const { return m_title->text(); }
QString GuideHintCard::message() const { return m_message->text(); }

int GuideHintCard::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

QSize GuideHintCard::sizeHint() const { return QSize(naturalWidth(), heightForWidth(naturalWidth())); }

int GuideHintCard::naturalWidth() const {
    const qreal title = QFontMetricsF(m_title->currentFont()).horizontalAdvance(m_title->text());
    const qreal message = QFontMetricsF(m_message->currentFont()).horizontalAdvance(m_message->text());
    const int text = int(std::ceil(std::max({title, message, qreal(m_button->minimumWidth())}))) + 2 * kCardPadX + 2;
    return std::clamp(text, kMinWidth, kMaxWidth);
}

void GuideHintCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    paintDialogSurface(&p, path, this);
}

// ---- FeatureGuideOverlay

FeatureGuideOverlay::FeatureGuideOverlay(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("featureGuideOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_mask.holeRadius = m_params.holeRadius;
    m_card = new GuideHintCard(m_params.hintTitle, m_params.hintMessage, QStringLiteral("知道了"),
                               m_params.accentColor, [this] {
                                   if (m_params.onDismiss) m_params.onDismiss();
                               }, this);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    layoutCard();
    // One measurement after the first frame; retries follow frame by frame.
    measureAfterPaint();
}

void FeatureGuideOverlay::measureAfterPaint() {
    if (m_measurePending) return;
    m_measurePending = true;
    FrameCallback::afterPaint(this, [this] {
        m_measurePending = false;
        _updateHighlight();
    });
}

QRectF FeatureGuideOverlay::holeFor(const QRectF &target, const QMarginsF &insets) {
    return target.adjusted(insets.left(), insets.top(), -insets.right(), -insets.bottom());
}

bool FeatureGuideOverlay::cardBelow(const QRectF &hole, qreal height) {
    const qreal cardTop = hole.bottom() + kCardGap;
    if (!std::isfinite(cardTop) || !std::isfinite(height)) return false;
    return cardTop + kCardRoom < height - kSideMargin;
}

int FeatureGuideOverlay::cardWidth(int natural, int boundsWidth) {
    return std::max(0, std::min(natural, boundsWidth - 2 * kSideMargin));
}

QRect FeatureGuideOverlay::cardGeometry(const std::optional<QRectF> &hole, const QRect &bounds, int cardWidth,
                                        int cardHeight) {
    const int w = FeatureGuideOverlay::cardWidth(cardWidth, bounds.width());
    const int h = cardHeight;
    // The margins shrink where the area is too small for the card and them.
    const int mx = std::clamp((bounds.width() - w) / 2, 0, int(kSideMargin));
    const int my = std::clamp((bounds.height() - h) / 2, 0, int(kSideMargin));
    const int left = bounds.left() + mx, right = bounds.left() + bounds.width() - mx;
    const int top = bounds.top() + my, bottom = bounds.top() + bounds.height() - my;
    const auto placed = [&](qreal x, qreal y) {
        const int cx = std::clamp(int(std::round(x)), left, std::max(left, right - w));
        const int cy = std::clamp(int(std::round(y)), top, std::max(top, bottom - h));
        return QRect(cx, cy, w, h);
    };
    // What shows of the hole is what the card keeps clear of.
    const QRectF shown = hole && std::isfinite(hole->top()) && std::isfinite(hole->bottom())
                             ? (*hole & QRectF(bounds))
                             : QRectF();
    if (shown.isEmpty()) return placed(bounds.left() + (bounds.width() - w) / 2, bounds.top() + (bounds.height() - h) / 2);
    const qreal across = shown.center().x() - w / 2.0;
    const qreal underTop = shown.bottom() + kCardGap;
    const qreal overTop = shown.top() - kCardGap - h;
    const bool underFits = underTop + h <= bottom;
    const bool overFits = overTop >= top;
    if (underFits && cardBelow(shown.translated(0, -bounds.top()), bounds.height())) return placed(across, underTop);
    if (overFits) return placed(across, overTop);
    if (underFits) return placed(across, underTop);
    const qreal middle = shown.center().y() - h / 2.0;
    if (shown.right() + kCardGap + w <= right) return placed(shown.right() + kCardGap, middle);
    if (shown.left() - kCardGap - w >= left) return placed(shown.left() - kCardGap - w, middle);
    // No room round it: over the hole, on the side with more room, hiding the least of it.
    return placed(across, bottom - shown.bottom() >= shown.top() - top ? bottom - h : top);
}

QRect FeatureGuideOverlay::shownArea() const {
    const QWidget *win = window();
    if (win == this) return rect();
    QRect r(mapTo(win, QPoint(0, 0)), size());
    for (const QWidget *a = parentWidget(); a && a != win; a = a->parentWidget())
        r &= QRect(a->mapTo(win, QPoint(0, 0)), a->size());
    r &= win->rect();
    return r.translated(-mapTo(win, QPoint(0, 0)));
}

void FeatureGuideOverlay::layoutCard() {
    const QRect bounds = shownArea();
    const int w = cardWidth(m_card->naturalWidth(), bounds.width());
    const int h = m_card->heightForWidth(w);
    const QRect placed = cardGeometry(_highlight, bounds, w, h);
    if (placed == m_card->geometry()) return;
    m_card->setGeometry(placed);
    update();  // its shadow moves with it
}

void FeatureGuideOverlay::_updateHighlight() {
    ++m_measurements;
    if (m_followFrames > 0) {
        --m_followFrames;
        measureAfterPaint();
    }
    QWidget *target = m_params.targetKey.currentWidget();
    const std::optional<QRect> area = m_params.targetKey.currentArea();
    // The target must be on screen in this window and have a size.
    if (!target || !area || !target->isVisible() || target->window() != window()) {
        if (_retries >= kMaxRetries && _highlight) {
            // The target went away in a new layout: no hole round where it used to be.
            _highlight.reset();
            m_mask.hole.reset();
            layoutCard();
            update();
            Q_EMIT highlightChanged();
        }
        retry();
        return;
    }
    // The target in view first: a resize may have left it beyond its scroll area's view, where
    // the user cannot scroll to it under the cover.
    FocusInView::bringPart(target, holeFor(QRectF(*area), m_params.targetInsets).toAlignedRect());
    const std::optional<QRect> shown = m_params.targetKey.currentArea();
    if (!shown) {
        retry();
        return;
    }
    const QPoint inWindow = target->mapTo(window(), shown->topLeft());
    const QPoint local = window() == this ? inWindow : mapFrom(window(), inWindow);
    const QRectF hole = holeFor(QRectF(QPointF(local), QSizeF(shown->size())), m_params.targetInsets);
    if (_highlight == hole) {
        // Where the window around it changed, the card finds its place anew.
        layoutCard();
        return;
    }
    const SpotlightMaskPainter old = m_mask;
    _highlight = hole;
    m_mask.hole = hole;
    layoutCard();
    if (m_mask.shouldRepaint(old)) update();
    Q_EMIT highlightChanged();
}

void FeatureGuideOverlay::retry() {
    if (_retries >= kMaxRetries) return;
    ++_retries;
    measureAfterPaint();
}

void FeatureGuideOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_mask.paint(&p, QRectF(rect()));
    if (_highlight) {
        // The frame lies exactly on the hole: a 2 px stroke centred on its edge.
        p.setPen(QPen(QColor(255, 255, 255, qRound(0.92 * 255)), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(*_highlight, m_params.holeRadius, m_params.holeRadius);
    }
    // Soft shadow under the card.
    const QRectF card = QRectF(m_card->geometry());
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 6; ++i) {
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), kCardRadius + i, kCardRadius + i);
        p.fillPath(ring, QColor(0, 0, 0, 10));
    }
}

void FeatureGuideOverlay::resizeEvent(QResizeEvent *) {
    layoutCard();
    // Before the first measurement there is nothing to follow yet.
    if (m_measurements == 0) return;
    // The page under it lays out anew for the new size: the target is measured again once that
    // has been painted, and may be looked for again. Pages that follow the window a frame late
    // are caught by a few more frames.
    _retries = 0;
    m_followFrames = 3;
    measureAfterPaint();
}

// Every press, release, move and wheel below the card ends here and does nothing.
void FeatureGuideOverlay::mousePressEvent(QMouseEvent *e) { e->accept(); }
void FeatureGuideOverlay::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }
void FeatureGuideOverlay::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }
void FeatureGuideOverlay::mouseMoveEvent(QMouseEvent *e) { e->accept(); }
void FeatureGuideOverlay::wheelEvent(QWheelEvent *e) { e->accept(); }

bool FeatureGuideOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void FeatureGuideOverlay::showEvent(QShowEvent *) {
    LayerStack *stack = LayerStack::of(this);
    if (stack->contains(this)) return;
    QPointer<FeatureGuideOverlay> self(this);
    stack->open(this, LayerStack::Kind::Guide, {.focusTarget = [self]() -> QWidget * {
        return self ? static_cast<QWidget *>(self->m_card->button()) : nullptr;
    }});
}

void FeatureGuideOverlay::hideEvent(QHideEvent *) {
    // Taken down by its owner (not hidden by a page above it): the focus goes back.
    if (LayerStack *stack = LayerStack::existing(this); stack && !stack->isHidden(this)) stack->close(this);
}

void FeatureGuideOverlay::keyPressEvent(QKeyEvent *e) {
    e->accept();
    // Esc is the button's "知道了"; every other key stays here, off the page under the cover.
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat() && m_params.onDismiss) m_params.onDismiss();
}

bool FeatureGuideOverlay::focusNextPrevChild(bool next) {
    LayerStack::of(this)->moveFocus(this, next);
    return true;
}
