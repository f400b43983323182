/*
 * Works out which of a form's values and notices are not whole in its scroll area and paints them
 * as one clickable line. Scrolling, layout events of the watched widgets and new values all lead
 * to refresh(), which queues a single look() for when the event loop runs again. look() rebuilds
 * the text and the list of named widgets, then shows or hides the line and emits changed() if
 * either differs. Clicks, keys and the shortcut go to goToFirst(), which relies on the list the
 * last look() left.
 */
#include "pages/parts/form_sent_line.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"

namespace {

constexpr qreal kPx = 13;
constexpr int kPadY = 3;

bool takesTab(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

}  // namespace

FormSentLine::FormSentLine(QScrollArea *content, QWidget *parent) : QWidget(parent), m_content(content) {
    setObjectName(QStringLiteral("formSentLine"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Ignored across: a long text does not widen the layout, it is elided in paintEvent() instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setHidden(true);
    TextScaleScope::setBasePixelSize(this, kPx);
    if (content) {
        QScrollBar *bar = content->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { refresh(); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { refresh(); });
        // The viewport reports resizes of the view; the content widget reports moves and layout
        // changes inside it, and is watched only if already set on the scroll area here.
        content->viewport()->installEventFilter(this);
        if (content->widget())
            content->widget()->installEventFilter(this);
    }
}

// Called on each look() until a common ancestor exists. The shortcut belongs to that ancestor, and
// m_key turns null if it is destroyed, so a later look() makes a new one.
void FormSentLine::ensureKey() {
    if (m_key || !m_content)
        return;
    // Wherever the keys are in the form: on the nearest widget holding both the fields and the
    // line (known once the page has put them in place).
    QWidget *form = parentWidget();
    while (form && !form->isAncestorOf(m_content))
        form = form->parentWidget();
    if (!form)
        return;
    m_key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), form);
    m_key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_key, &QShortcut::activated, this, [this] {
        if (!m_named.isEmpty())
            goToFirst();
    });
}

void FormSentLine::setValues(QList<Value> values) {
    m_values = std::move(values);
    refresh();
}

// The list must hold no null pointers. Old notices lose the filter first, so one that was dropped
// no longer triggers looks.
void FormSentLine::setNotices(const QList<QWidget *> &notices) {
    for (const QPointer<QWidget> &n : std::as_const(m_notices))
        if (n)
            n->removeEventFilter(this);
    m_notices.clear();
    for (QWidget *n : notices) {
        n->installEventFilter(this);
        m_notices << n;
    }
    refresh();
}

void FormSentLine::refresh() {
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before look(), so that a refresh() asked for during it queues another round
        // instead of being lost.
        m_queued = false;
        look();
    }, Qt::QueuedConnection);
}

bool FormSentLine::wholeInView(const QWidget *w) const {
    // A widget outside the content, such as a notice held beside the button, counts as in view and
    // is not named.
    if (!m_content || !m_content->widget() || !m_content->widget()->isAncestorOf(w))
        return true;
    const QWidget *view = m_content->viewport();
    const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
    // One cut edge is enough to fail: in a view 400 high, a field 40 high at y 380 ends at 420 and
    // is out of view.
    return view->rect().contains(r);
}

void FormSentLine::look() {
    ensureKey();
    QStringList pieces;
    QList<QPointer<QWidget>> named;
    bool notice = false;
    const auto outOfView = [this](QWidget *w) {
        // isVisibleTo() ignores whether the page itself is on screen, so only fields hidden within
        // the content are left out.
        return w && m_content && w->isVisibleTo(m_content) && !wholeInView(w);
    };
    for (const QPointer<QWidget> &n : std::as_const(m_notices))
        if (outOfView(n)) {
            notice = true;
            named << n;
        }
    QStringList sent;
    for (const Value &v : std::as_const(m_values)) {
        QWidget *field = v.field ? v.field() : nullptr;
        if (!outOfView(field))
            continue;
        const QString said = v.text ? v.text() : QString();
        if (said.isEmpty())
            continue;
        sent << said;
        // Two values may share a row: both texts are listed, the row is named once.
        if (!named.contains(field))
            named << field;
    }
    if (notice)
        pieces << kNoticeText;
    if (!sent.isEmpty())
        pieces << kSentPrefix + sent.join(kSeparator);
    const QString text = pieces.join(kSeparator);
    m_named = named;
    m_notice = notice;
    const bool textChanged = text != m_text;
    if (textChanged) {
        m_text = text;
        setAccessibleName(text);
        setToolTip(text);
        updateGeometry();
        update();
    }
    const bool shown = !text.isEmpty();
    // True just when the state must flip. isHidden() is the line's own flag, so a hidden parent
    // does not look like a change.
    const bool shownChanged = shown == isHidden();
    if (shownChanged) {
        // The keys leave it before it goes, for the button beside it.
        if (!shown && hasFocus())
            focusNextChild();
        setVisible(shown);
    }
    if (textChanged || shownChanged)
        Q_EMIT changed();
}

bool FormSentLine::names(const QWidget *w) const {
    if (isHidden())
        return false;
    for (const QPointer<QWidget> &n : m_named)
        if (n && (n == w || n->isAncestorOf(w)))
            return true;
    return false;
}

void FormSentLine::goToFirst() {
    if (m_named.isEmpty() || !m_content)
        return;
    // Null if the widget was destroyed since the last look().
    QWidget *target = m_named.first();
    if (!target)
        return;
    // Margin above and below the target, at most half the spare height: a view of 300 and a target
    // of 240 give 30, a taller target gives 0, and 48 is the cap.
    const int room = std::max(0, (m_content->viewport()->height() - target->height()) / 2);
    m_content->ensureWidgetVisible(target, 0, std::min(room, 48));
    QWidget *keys = nullptr;
    if (takesTab(target) && target->isEnabled())
        keys = target;
    for (QWidget *w : target->findChildren<QWidget *>())
        if (!keys && takesTab(w) && w->isEnabled() && w->isVisibleTo(target))
            keys = w;
    if (keys) {
        keys->setFocus(Qt::ShortcutFocusReason);
        // A part taller than the view: the control the keys went to is what must show.
        if (keys != target)
            m_content->ensureWidgetVisible(keys, 0, 8);
    }
    refresh();
}

QFont FormSentLine::lineFont() const {
    // The scope sized the widget's font (its base size times the scale).
    const int px = font().pixelSize();
    // pixelSize() is -1 for a font sized in points; the size is then computed from the base and
    // the scale.
    return KitMetrics::font(px > 0 ? px : kPx * TextScaleScope::of(this), 600);
}

QSize FormSentLine::sizeHint() const {
    const QFontMetricsF fm(lineFont());
    return {int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height())) + 2 * kPadY};
}

// Zero width lets the line shrink as far as the layout needs, while its height stays whole.
QSize FormSentLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

// Only observes, so the watched widgets still get their events. The filter runs before they handle
// them, which is why positions are read later, in the queued look().
bool FormSentLine::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::LayoutRequest:
        refresh();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormSentLine::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        updateGeometry();
}

void FormSentLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QFont font = lineFont();
    p.setFont(font);
    const QColor ground = entityPageBackgroundColor(this);
    // The notice's text is part of m_text, so a change of m_notice comes with the repaint look()
    // asks for.
    p.setPen(m_notice ? KitInk::colorOn(KitInk::Role::owing, ground) : entityPalette(this).strongText);
    const QRect box = rect().adjusted(2, 0, -2, 0);
    const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, box.width());
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void FormSentLine::mouseReleaseEvent(QMouseEvent *e) {
    // Releasing outside the line cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        goToFirst();
}

void FormSentLine::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        goToFirst();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
