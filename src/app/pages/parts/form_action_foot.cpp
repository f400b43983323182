#include "pages/parts/form_action_foot.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLayout>
#include <QScrollArea>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_sent_line.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_keeper.h"
#include "widgets/text_scale_scope.h"

namespace {

// Room above the action and below it, for the button's shadow and off the window's edge, and
// between two parts of the foot.
constexpr int kTop = 8;
constexpr int kBottom = 12;
constexpr int kGap = 8;

bool takesTab(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// How much further than the fields' own room below them their cards' shadows reach: the view
// ends there and would cut them flat.
int shadowBeyondRoom(const QWidget *fields) {
    const QLayout *layout = fields->layout();
    if (!layout)
        return 0;
    int end = 0;
    for (const QWidget *w : fields->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isVisibleTo(fields))
            end = std::max(end, w->geometry().bottom() + 1);
    int reach = 0;
    for (const QWidget *w : fields->findChildren<QWidget *>()) {
        const QGraphicsEffect *effect = w->graphicsEffect();
        if (!effect || !effect->isEnabled() || !w->isVisibleTo(fields))
            continue;
        const qreal below = effect->boundingRectFor(QRectF(w->rect())).bottom();
        reach = std::max(reach, w->mapTo(fields, QPoint(0, 0)).y() + int(std::ceil(below)));
    }
    return std::max(0, reach - end - layout->contentsMargins().bottom());
}

}  // namespace

FormActionFoot::FormActionFoot(QScrollArea *content, QWidget *column, QMargins inset, QWidget *parent)
    : QWidget(parent), m_content(content) {
    setObjectName(QStringLiteral("formActionFoot"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, kTop, 0, kBottom);
    m_layout->setSpacing(kGap);
    m_line = new FormSentLine(content, this);
    // As high as what it holds at its width (fitHeight): the room a high window leaves goes below it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Empty, it takes no room.
    setHidden(true);
    content->installEventFilter(this);
    content->viewport()->installEventFilter(this);
    if (content->widget())
        content->widget()->installEventFilter(this);
    setColumn(column, inset);
    QScrollBar *bar = content->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { update(); });
}

QWidget *FormActionFoot::stack(QScrollArea *content, FormActionFoot *foot, bool centred) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (centred)
        column->addStretch(0);
    column->addWidget(content, 1);
    column->addWidget(foot);
    // Below a short form the room is left empty, the button right under its fields.
    column->addStretch(0);
    return box;
}

void FormActionFoot::add(QWidget *w, QBoxLayout *scrollsIn) {
    m_parts.append({w, scrollsIn});
    // The line goes right above the first part that always stays in the foot (the button).
    if (!scrollsIn && m_layout->indexOf(m_line) < 0)
        m_layout->addWidget(m_line);
    if (m_moved && scrollsIn)
        moveParts(true);
    else
        m_layout->addWidget(w);
    m_holds = true;
    syncShown();
    followContentInTabOrder();
    fitContent();
    fitHeight();
}

void FormActionFoot::setColumn(QWidget *column, QMargins inset) {
    if (m_column)
        m_column->removeEventFilter(this);
    m_column = column;
    m_inset = inset;
    if (column)
        column->installEventFilter(this);
    place();
}

bool FormActionFoot::contentContinues() const {
    if (!m_content)
        return false;
    const QScrollBar *bar = m_content->verticalScrollBar();
    return bar->value() < bar->maximum();
}

void FormActionFoot::followContentInTabOrder() {
    if (!m_content)
        return;
    // The chain is one ring per window: once round it from the content finds its last control.
    QWidget *last = nullptr;
    for (QWidget *w = m_content->nextInFocusChain(); w && w != m_content; w = w->nextInFocusChain())
        if (m_content->isAncestorOf(w) && takesTab(w))
            last = w;
    QList<QWidget *> mine;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && takesTab(w))
            mine << w;
    if (!last)
        return;
    for (QWidget *w : mine) {
        QWidget::setTabOrder(last, w);
        last = w;
    }
}

bool FormActionFoot::event(QEvent *event) {
    const bool done = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        syncShown();
        // The height it shares with the content is its parent's.
        if (m_shared)
            m_shared->removeEventFilter(this);
        m_shared = parentWidget();
        if (m_shared)
            m_shared->installEventFilter(this);
        fitHeight();
        break;
    case QEvent::LayoutRequest:
        // What it holds asked for another height (a warning of more lines, shown or hidden); its
        // layout has taken it in.
        fitHeight();
        break;
    default:
        break;
    }
    return done;
}

bool FormActionFoot::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_shared && watched != m_column) {
        // A higher or lower window: the share the foot may take changes.
        if (event->type() == QEvent::Resize)
            fitHeight();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_withFields) {
        // A part with the fields asked for another height: it may fit the foot again.
        if (event->type() == QEvent::LayoutRequest)
            fitHeight();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_content)
            fitContent();
        place();
        break;
    case QEvent::Move:
        place();
        break;
    case QEvent::LayoutRequest:
        // The fields asked for another height: their view hears it (a scroll area's content has
        // no layout above it), or they themselves.
        if (m_content && (watched == m_content->viewport() || watched == m_content->widget()))
            fitContent();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (watched == m_content)
            syncShown();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormActionFoot::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    place();
    // A warning wraps into more or fewer lines at another width.
    if (e->size().width() != e->oldSize().width())
        fitHeight();
}

void FormActionFoot::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    place();
    // Controls the page added to its content since keep coming first.
    followContentInTabOrder();
}

void FormActionFoot::paintEvent(QPaintEvent *) {
    // The page's own ground shows through: the foot lies beside the content, never over it.
    if (!contentContinues())
        return;
    QPainter p(this);
    QColor line = entityPalette(this).outline;
    line.setAlphaF(line.alphaF() * 0.7);
    p.fillRect(QRect(0, 0, width(), 1), line);
}

void FormActionFoot::fitContent() {
    // The content is no taller than its fields, so that the foot follows them on a high window;
    // on a low one it gets what the foot leaves and scrolls.
    QWidget *fields = m_content ? m_content->widget() : nullptr;
    if (!fields || !m_holds)
        return;
    // Room under the fields for the last card's shadow, so that the view's end does not cut it.
    QMargins margins = fields->contentsMargins();
    if (const int room = shadowBeyondRoom(fields); margins.bottom() != room) {
        margins.setBottom(room);
        fields->setContentsMargins(margins);
    }
    // Worked out as wide as the fields are beside a scroll bar, so that they fit without one.
    const int width = m_content->contentsRect().width() - m_content->verticalScrollBar()->sizeHint().width();
    const int needed = fields->hasHeightForWidth() ? fields->heightForWidth(width) : fields->sizeHint().height();
    const int frame = m_content->height() - m_content->contentsRect().height();
    const int cap = std::max(needed, fields->minimumSizeHint().height()) + frame;
    if (m_content->maximumHeight() != cap)
        m_content->setMaximumHeight(cap);
}

void FormActionFoot::place() {
    // The column's span, in the foot's coordinates; without one laid out, the span of the
    // content's view.
    const QWidget *view = m_content ? m_content->viewport() : nullptr;
    QRect span;
    if (m_column && m_column->width() > 0)
        span = m_column->rect().marginsRemoved(QMargins(m_inset.left(), 0, m_inset.right(), 0));
    const QWidget *from = span.isEmpty() ? view : m_column.data();
    if (span.isEmpty() && view)
        span = view->rect();
    int left = 0, right = width();
    if (from && !span.isEmpty()) {
        const int x = mapFromGlobal(from->mapToGlobal(span.topLeft())).x();
        left = std::clamp(x, 0, width());
        right = std::clamp(x + span.width(), left, width());
    }
    const QMargins margins(left, kTop, width() - right, kBottom);
    if (m_layout->contentsMargins() != margins)
        m_layout->setContentsMargins(margins);
    // The texts of the foot (a warning over the button) are read in the column's scale, which
    // its page sets once the resize that moved the column has been handled.
    if (!m_scalePending) {
        m_scalePending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_scalePending = false;
            if (m_column && TextScaleScope::of(this) != TextScaleScope::of(m_column))
                TextScaleScope::setScale(this, TextScaleScope::of(m_column));
        }, Qt::QueuedConnection);
    }
}

void FormActionFoot::fitHeight() {
    if (m_fitting || !m_holds)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    // A warning is read best above the button it is about, so the foot grows to hold it; but the
    // fields keep at least a third of the height they share with the foot, room for the one being
    // typed in and a row round it. A warning that would take more is read scrolled to, at the
    // fields' end. The foot's own controls stay in it whatever its height.
    if (m_shared && m_shared->height() > 0) {
        const int all = heightHoldingAll();
        const int most = m_shared->height() * 2 / 3;
        // A few pixels apart, so that a height on the line does not move them to and fro.
        if (!m_moved && all > most)
            moveParts(true);
        else if (m_moved && all <= most - kGap)
            moveParts(false);
    }
    const int needed = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width())
                                                     : m_layout->totalSizeHint().height();
    if (needed > 0 && (minimumHeight() != needed || maximumHeight() != needed))
        setFixedHeight(needed);
}

int FormActionFoot::heightHoldingAll() const {
    const int now = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width())
                                                  : m_layout->totalSizeHint().height();
    if (!m_moved)
        return now;
    // Each part with the fields as it would lie in the foot: as wide as the foot's inside, under
    // a gap.
    const QMargins margins = m_layout->contentsMargins();
    const int inside = width() - margins.left() - margins.right();
    int more = 0;
    for (const Part &part : m_parts) {
        if (!part.scrollsIn || !part.widget || part.widget->isHidden())
            continue;
        const QWidgetItem item(part.widget);
        more += kGap + (item.hasHeightForWidth() ? item.heightForWidth(inside) : item.sizeHint().height());
    }
    return now + more;
}

void FormActionFoot::moveParts(bool toFields) {
    // The keys stay on a control of a part that moves (已核对 of a warning).
    std::optional<FocusKeeper> keeper;
    const QWidget *focused = QApplication::focusWidget();
    const bool movesFocus = focused && std::any_of(m_parts.cbegin(), m_parts.cend(), [focused](const Part &part) {
        return part.scrollsIn && part.widget && (part.widget == focused || part.widget->isAncestorOf(focused));
    });
    if (m_shared && movesFocus)
        keeper.emplace(m_shared);
    for (qsizetype at = 0; at < m_parts.size(); ++at) {
        const Part &part = m_parts.at(at);
        QWidget *w = part.widget;
        if (!w)
            continue;
        QBoxLayout *fields = part.scrollsIn;
        if (!fields || (w->parentWidget() == this) != toFields)
            continue;
        const bool shown = !w->isHidden();
        if (toFields) {
            if (!m_withFields) {
                // Under the fields, past where their cards' shadows reach: what it says is read on
                // the page's own ground, as in the foot.
                m_withFields = new QWidget;
                m_withFields->setObjectName(QStringLiteral("formActionFootScrolled"));
                auto *column = new QVBoxLayout(m_withFields);
                column->setContentsMargins(0, std::max(kTop, EntitySurfaceCard::shadowReach().bottom()), 0, 0);
                column->setSpacing(kGap);
                fields->addWidget(m_withFields);
                m_withFields->installEventFilter(this);
            }
            w->setParent(m_withFields);
            w->setVisible(shown);
            static_cast<QVBoxLayout *>(m_withFields->layout())->addWidget(w);
        } else {
            w->setParent(this);
            w->setVisible(shown);
            // Back at its place among the parts (those before it are in the foot by now): before
            // the next one in the foot, and above the line that stands over it.
            int place = m_layout->count();
            for (qsizetype next = at + 1; next < m_parts.size(); ++next) {
                const QWidget *after = m_parts.at(next).widget;
                if (after && after->parentWidget() == this) {
                    place = m_layout->indexOf(after);
                    break;
                }
            }
            if (place > 0 && m_layout->itemAt(place - 1)->widget() == m_line)
                --place;
            m_layout->insertWidget(place, w);
        }
    }
    m_moved = toFields;
    if (m_withFields)
        m_withFields->setVisible(toFields);
    tellLineMoved();
    followContentInTabOrder();
}

void FormActionFoot::tellLineMoved() {
    QList<QWidget *> moved;
    if (m_moved)
        for (const Part &part : std::as_const(m_parts))
            if (part.scrollsIn && part.widget)
                moved << part.widget;
    m_line->setNotices(moved);
}

void FormActionFoot::syncShown() {
    const bool shown = m_holds && m_content && !m_content->isHidden();
    // A foot outside any page yet would show as a window of its own.
    if (shown && !parentWidget())
        return;
    setHidden(!shown);
}
