/*
 * Draws a one-line picker box showing a controller's text or a hint, and turns clicks and keys
 * into onTap or onClear. The text is not edited here: clearing is left to the callback, and the
 * controller's changed signal brings the repaint. Painting and hit-testing both start from
 * boxRect, which depends on the window's shape as well as on the widget's size. Whether the
 * trimmed text is empty decides the colours, the mark at the end and whether clearing is possible.
 */
#include "pages/pickers/buyer_filter_field.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/line_icon.h"
#include "widgets/text_scale_scope.h"
#include "widgets/kit_metrics.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);

// Built anew on each call, so a repaint picks up the current user's role. Without a state
// container the labels are made from an empty user.
QString hintText() {
    StateContainer *c = StateContainer::instance();
    return QStringLiteral("请选择") +
           SaleRoleLabels(c ? c->read(UserProviders::userInfo) : std::nullopt).counterpartyLabel();
}

}  // namespace

BuyerFilterField::BuyerFilterField(TextController *controller, std::function<void()> onTap,
                                   std::function<void()> onClear, QMargins padding, std::optional<int> height,
                                   QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onTap(std::move(onTap)), m_onClear(std::move(onClear)),
      m_padding(padding), m_height(height) {
    setObjectName(QStringLiteral("BuyerFilterField"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (controller) connect(controller, &TextController::changed, this, [this] { update(); });
    // The landscape-phone test looks at the window, which can change shape without this widget
    // being resized.
    new WindowSizeFollower(this, [this] {
        updateGeometry();
        update();
    });
}

QMargins BuyerFilterField::effectivePadding() const {
    return KitMetrics::isLandscapePhone(KitMetrics::windowSize(this)) ? QMargins() : m_padding;
}

// A height given by the caller is used unscaled. Otherwise 40 px follow the text scale within
// limits: 1.1 gives 44, 2.0 gives 50 and 0.8 still gives 40.
int BuyerFilterField::preferredBoxHeight() const {
    if (m_height) return *m_height;
    return int(std::round(40 * std::clamp(TextScaleScope::of(this), 1.0, 1.25)));
}

int BuyerFilterField::boxHeight() const {
    const QMargins m = effectivePadding();
    const int offered = height() - m.top() - m.bottom();
    const int preferred = preferredBoxHeight();
    // A row that offers less than the preferred height gets the field at the row's height.
    return offered > 0 && offered < preferred ? offered : preferred;
}

// Text of spaces only counts as empty, so the hint shows and there is nothing to clear.
bool BuyerFilterField::isFilled() const { return m_controller && !m_controller->text().trimmed().isEmpty(); }

QString BuyerFilterField::shownText() const { return isFilled() ? m_controller->text() : hintText(); }

QRectF BuyerFilterField::boxRect() const {
    const QMargins m = effectivePadding();
    return QRectF(m.left(), m.top(), std::max(0, width() - m.left() - m.right()), boxHeight());
}

QRectF BuyerFilterField::closeMarkRect() const {
    const QRectF box = boxRect();
    const bool compact = isCompact();
    const qreal inner = compact ? 10 : 14;
    const qreal s = compact ? 18 : 20;
    // A little larger than the mark, so it is easy to hit.
    return QRectF(box.right() - inner - s - 6, box.top(), s + 12, box.height());
}

QSize BuyerFilterField::sizeHint() const {
    const QMargins m = effectivePadding();
    return {240 + m.left() + m.right(), preferredBoxHeight() + m.top() + m.bottom()};
}

QSize BuyerFilterField::minimumSizeHint() const {
    const QMargins m = effectivePadding();
    // Lower than the preferred height on purpose of layout: a tight row may squeeze the field, and
    // boxHeight then follows.
    return {120, 24 + m.top() + m.bottom()};
}

void BuyerFilterField::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const bool dark = entityIsDark(this);
    const bool compact = isCompact();
    const bool filled = isFilled();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal bw = filled ? 1.5 : 1.25;
    // Half the pen width on each side keeps the whole border inside the box.
    const QRectF box = boxRect().adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const qreal radius = compact ? 10 : 12;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, dark ? pal.softBackground : QColor(Qt::white));
    p.setPen(QPen(filled ? kGreen : (dark ? pal.outline : QColor::fromRgba(0xFFB7C7BD)), bw));
    p.drawPath(path);

    const qreal inner = compact ? 10 : 14;
    const qreal person = compact ? 18 : 20;
    qreal x = box.left() + inner;
    LineIcon::paint(&p, QRectF(x, box.center().y() - person / 2, person, person), LineIcon::Kind::person, kGreen);
    x += person + (compact ? 8 : 10);
    const qreal end = filled ? (compact ? 18 : 20) : (compact ? 20 : 22);
    const qreal right = box.right() - inner - end;
    const QFont font = filled ? KitMetrics::font(compact ? 14 : 15, 700) : KitMetrics::font(compact ? 13 : 14, 500);
    p.setFont(font);
    p.setPen(filled ? pal.strongText : pal.mutedText);
    // In a filled box that is not compact, the text starts 14 + 20 + 10 = 44 px after the left
    // edge and ends 14 + 20 + 6 = 40 px before the right one. The max covers boxes too narrow for
    // any text.
    const QRectF textBox(x, box.top(), std::max<qreal>(0, right - x - 6), box.height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(shownText(), Qt::ElideRight, textBox.width()));
    const QRectF endBox(box.right() - inner - end, box.center().y() - end / 2, end, end);
    LineIcon::paint(&p, endBox, filled ? LineIcon::Kind::close : LineIcon::Kind::arrowDown, pal.bodyText);
}

void BuyerFilterField::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    // Tested first because the close mark lies inside the box, where the tap below would also
    // match. On an empty field the same spot shows the arrow and falls through to onTap.
    if (isFilled() && closeMarkRect().contains(e->position())) {
        if (m_onClear) m_onClear();
        return;
    }
    if (boxRect().contains(e->position()) && m_onTap) m_onTap();
}

void BuyerFilterField::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_onTap) m_onTap();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (isFilled() && m_onClear) m_onClear();
        // Both keys count as handled even when there is nothing to clear.
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
