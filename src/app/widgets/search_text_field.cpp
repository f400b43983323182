/*
 * A rounded search box: a line edit between a painted search icon and a clear button that shows
 * while there is text. Changes of text, selection or cursor meet in `onControllerChanged`, which
 * restarts a single-shot timer; when it runs out, `onChanged` gets the current text. Enter runs a
 * waiting report early and the clear button reports at once. On a landscape phone the sizes are
 * capped, and `relayout`, `paintEvent` and the size methods each apply these caps, so they have to
 * agree.
 */
#include "widgets/search_text_field.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/single_line_input.h"

namespace {

// Colour and size are callbacks asked on each paint, so the button follows a change of theme or
// window without being told.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(SearchTextField *owner, std::function<QColor()> color, std::function<qreal()> size)
        : QAbstractButton(owner), m_color(std::move(color)), m_size(std::move(size)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("清除"));
        setObjectName(QStringLiteral("searchClear"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = m_size();
        const QRectF r(QPointF(width() / 2.0 - s / 2, height() / 2.0 - s / 2), QSizeF(s, s));
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(m_color(), 0.85));
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, std::max(1.2, s / 10), Qt::SolidLine, Qt::RoundCap));
        const qreal k = s * 0.2;
        p.drawLine(r.center() + QPointF(-k, -k), r.center() + QPointF(k, k));
        p.drawLine(r.center() + QPointF(-k, k), r.center() + QPointF(k, -k));
    }

private:
    std::function<QColor()> m_color;
    std::function<qreal()> m_size;
};

// Takes its colours from the theme at paint time. Both callbacks must be set before the first
// paint, since calling an empty `std::function` throws.
class SearchEdit : public QLineEdit {
public:
    std::function<QColor()> textColor, hintColor;

protected:
    void paintEvent(QPaintEvent *e) override {
        QPalette qp = palette();
        // Setting a palette asks for another paint, so it is done only when a colour has changed;
        // otherwise painting would keep triggering itself.
        if (qp.color(QPalette::Text) != textColor() || qp.color(QPalette::PlaceholderText) != hintColor()) {
            qp.setColor(QPalette::Text, textColor());
            qp.setColor(QPalette::PlaceholderText, hintColor());
            qp.setColor(QPalette::Base, Qt::transparent);
            setPalette(qp);
        }
        QLineEdit::paintEvent(e);
    }
};

}  // namespace

SearchTextField::SearchTextField(Options options, QWidget *parent) : QWidget(parent), m_o(std::move(options)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *edit = new SearchEdit;
    edit->setParent(this);
    edit->textColor = [this] { return entityPalette(this).strongText; };
    edit->hintColor = [this] { return entityPalette(this).mutedText; };
    m_edit = edit;
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0px;}"));
    m_edit->setPlaceholderText(m_o.hintText);
    m_edit->setReadOnly(m_o.readOnly);
    SingleLineInput::install(m_edit);
    // The filter sees taps and the Enter key before the edit handles them.
    m_edit->installEventFilter(this);
    m_clear = new ClearButton(this, [this] { return iconColor(); },
                              [this] { return KitMetrics::isLandscapePhone(KitMetrics::windowSize(this))
                                                  ? std::min<qreal>(m_o.clearIconSize, 14) : m_o.clearIconSize; });
    m_clear->hide();
    connect(m_clear, &QAbstractButton::clicked, this, [this] { clearText(); });
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setTimerType(Qt::PreciseTimer);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        if (m_o.onChanged) m_o.onChanged(m_edit->text());
    });
    // The controller notifies on text and on selection changes alike.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { onControllerChanged(); });
    connect(m_edit, &QLineEdit::selectionChanged, this, [this] { onControllerChanged(); });
    connect(m_edit, &QLineEdit::cursorPositionChanged, this, [this] { onControllerChanged(); });
    new WindowSizeFollower(this, [this] {
        updateGeometry();
        relayout();
        update();
    });
    relayout();
}

void SearchTextField::onControllerChanged() {
    const bool has = !m_edit->text().isEmpty();
    // The layout depends on whether there is text, not on what it says, so it is redone only when
    // the clear button has to appear or go.
    if (has != m_hasText) {
        m_hasText = has;
        relayout();
        update();
    }
    // One edit can raise several of the connected signals; restarting merges them into one report.
    // A cursor move alone also gets here, so `onChanged` may receive the same text again.
    m_debounce->start();  // restarts a pending timer
}

// Reports the empty text without waiting for the pause, `onClear` first. Clearing also starts the
// timer through `textChanged`, so the receiver must cope with a repeated empty text.
void SearchTextField::clearText() {
    m_edit->clear();
    if (m_o.onClear) m_o.onClear();
    if (m_o.onChanged) m_o.onChanged(QString());
}

QMargins SearchTextField::effectiveMargin() const {
    return KitMetrics::isLandscapePhone(KitMetrics::windowSize(this)) ? QMargins() : m_o.margin;
}

qreal SearchTextField::boxHeight() const {
    // On a landscape phone a height of 40 becomes 32, while 28 stays as it is.
    return KitMetrics::isLandscapePhone(KitMetrics::windowSize(this)) ? std::min<qreal>(m_o.height, 32) : m_o.height;
}

QSize SearchTextField::sizeHint() const {
    const QMargins m = effectiveMargin();
    return QSize(240 + m.left() + m.right(), int(boxHeight()) + m.top() + m.bottom());
}

QRectF SearchTextField::boxRect() const {
    const QMargins m = effectiveMargin();
    return QRectF(m.left(), m.top(), width() - m.left() - m.right(), boxHeight());
}

QColor SearchTextField::iconColor() const {
    // This exact grey means "follow the theme"; any other colour is used as given.
    if (m_o.iconColor == QColor::fromRgba(0xFF5E5E5E)) return entityPalette(this).mutedText;
    return m_o.iconColor;
}

void SearchTextField::resizeEvent(QResizeEvent *) { relayout(); }

void SearchTextField::setBoxMetrics(qreal height, qreal searchIconSize, qreal clearIconSize, qreal horizontalPadding) {
    m_o.height = height;
    m_o.searchIconSize = searchIconSize;
    m_o.clearIconSize = clearIconSize;
    m_o.horizontalPadding = horizontalPadding;
    // The height is part of the size hint, so the parent layout must hear of it. The explicit
    // `relayout` covers the case where the widget's size stays the same and no resize event comes.
    updateGeometry();
    relayout();
    update();
}

// For a 240 px box with padding 12, icon 20 and clear icon 18, the text starts at 37. While empty
// it runs to 228; with text the clear button takes 204 to 234 and the text ends at 204.
void SearchTextField::relayout() {
    const bool lp = KitMetrics::isLandscapePhone(KitMetrics::windowSize(this));
    const qreal pad = lp ? std::min<qreal>(m_o.horizontalPadding, 8) : m_o.horizontalPadding;
    const qreal icon = lp ? std::min<qreal>(m_o.searchIconSize, 16) : m_o.searchIconSize;
    const qreal clearIcon = lp ? std::min<qreal>(m_o.clearIconSize, 14) : m_o.clearIconSize;
    m_edit->setFont(KitMetrics::font(m_o.textSize.value_or(lp ? 12 : 14)));
    const QRectF box = boxRect();
    const qreal x0 = box.left() + pad + icon + 5;
    qreal right = box.right() - pad;
    if (m_hasText) {
        const qreal cw = clearIcon + pad;  // half the padding on each side
        m_clear->setGeometry(QRectF(box.right() - pad / 2 - cw + pad / 2 - pad / 2, box.top(), cw, box.height()).toRect());
        right = m_clear->x();
        m_clear->show();
    } else {
        m_clear->hide();
    }
    // The lower bound keeps the width from turning negative in a very narrow box.
    m_edit->setGeometry(QRectF(x0, box.top(), std::max<qreal>(0, right - x0), box.height()).toRect());
}

void SearchTextField::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // Capping the radius at half the height turns a large value into a pill shape.
    const qreal r = std::min(m_o.borderRadius, box.height() / 2);
    // Soft shadow: the palette's shadow tint at 0.08, drawn as a few widening rings.
    for (int i = 3; i >= 1; --i) {
        QPainterPath sp;
        const qreal grow = i * 1.5;
        sp.addRoundedRect(box.adjusted(-grow, -grow + 1.5, grow, grow + 1.5), r + grow, r + grow);
        // The rings grow by 4.5, 3 and 1.5 px with opacities 0.02, 0.027 and 0.04. They overlap,
        // so the shadow is densest next to the box.
        p.fillPath(sp, KitMetrics::withAlpha(pal.shadow, 0.08 / (i + 1)));
    }
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    p.fillPath(path, m_o.backgroundColor.value_or(pal.softBackground));

    // Search icon: a ring and a handle.
    const bool lp = KitMetrics::isLandscapePhone(KitMetrics::windowSize(this));
    // Must match the padding and icon size in `relayout`, or the text would run into the icon.
    const qreal pad = lp ? std::min<qreal>(m_o.horizontalPadding, 8) : m_o.horizontalPadding;
    const qreal s = lp ? std::min<qreal>(m_o.searchIconSize, 16) : m_o.searchIconSize;
    const QRectF iconBox(box.left() + pad, box.center().y() - s / 2, s, s);
    p.setPen(QPen(iconColor(), std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(iconBox.left() + s * 0.12, iconBox.top() + s * 0.12, s * 0.6, s * 0.6);
    p.drawEllipse(ring);
    // With a 20 px icon the ring has radius 6 and the handle starts about 6.2 px from its centre,
    // just touching the outline.
    p.drawLine(ring.center() + QPointF(s * 0.22, s * 0.22), iconBox.bottomRight() - QPointF(s * 0.12, s * 0.12));
}

bool SearchTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease && m_o.onTap) m_o.onTap();
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        // Enter acts on what was typed: a search still waiting for its pause runs first.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) flushPending();
    }
    // Returning false lets the edit handle the event too, so on Enter a waiting `onChanged` runs
    // before the edit's own reaction.
    return false;
}

void SearchTextField::flushPending() {
    // With nothing waiting, the text has already been reported and Enter does not repeat it.
    // Stopping the timer first prevents a second report.
    if (!m_debounce->isActive()) return;
    m_debounce->stop();
    if (m_o.onChanged) m_o.onChanged(m_edit->text());
}
