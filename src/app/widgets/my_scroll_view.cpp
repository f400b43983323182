#include "widgets/my_scroll_view.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "widgets/focus_ring.h"
#include "widgets/frame_callback.h"

MyScrollView::MyScrollView(const QList<QWidget *> &children, QWidget *parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (QWidget *c : children) col->addWidget(c);
    col->addStretch(1);
    setWidget(body);
    viewport()->setAutoFillBackground(false);
    useThinScrollBar(this);
}

QString thinScrollBarStyleSheet(bool withTrack) {
    // A mid grey-green reads on the light and the dark surfaces alike, so a theme switch needs no
    // new sheet on the bars that set their own.
    const QString handle = QStringLiteral("rgba(128,140,134,0.6)");
    const QString track = withTrack ? QStringLiteral("rgba(128,140,134,0.16)") : QStringLiteral("transparent");
    return QStringLiteral(
               "QScrollBar:vertical{width:6px;background:%2;margin:0px;border:none;border-radius:3px;}"
               "QScrollBar:horizontal{height:6px;background:%2;margin:0px;border:none;border-radius:3px;}"
               "QScrollBar::handle:vertical{background:%1;border-radius:3px;min-height:28px;}"
               "QScrollBar::handle:horizontal{background:%1;border-radius:3px;min-width:28px;}"
               "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;border:none;background:none;}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"
               "QAbstractScrollArea::corner{background:transparent;border:none;}")
        .arg(handle, track);
}

void useThinScrollBar(QAbstractScrollArea *area, bool withTrack) {
    const QString sheet = thinScrollBarStyleSheet(withTrack);
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}

FormScroller::FormScroller(QScrollArea *area, double alignment)
    : QObject(area), m_area(area), m_alignment(alignment) {
    // Whichever of them paints first (a content that covers the viewport hides it).
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    if (area->widget()) area->widget()->installEventFilter(this);
    // The keys moved on: a follow still under way would carry the view off the control that has
    // them now (a new follow starts after the next frame).
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_anim) m_anim->stop();
    });
}

bool FormScroller::eventFilter(QObject *watched, QEvent *event) {
    if (!m_opened && event->type() == QEvent::Paint) {
        m_opened = true;
        if (watched == m_area) watched->removeEventFilter(this);
    }
    // A resize moves the rows under a follow on its way: its end no longer shows the row, and
    // FocusInView brings the focused one into view once the layouts have run.
    if (event->type() == QEvent::Resize && m_anim && watched != m_area) m_anim->stop();
    return false;
}

int FormScroller::targetFor(const QWidget *row) const {
    QScrollBar *bar = m_area->verticalScrollBar();
    QWidget *content = m_area->widget();
    if (!row || !content || !content->isAncestorOf(row)) return bar->value();
    const int top = row->mapTo(content, QPoint(0, 0)).y();
    const int visibleTop = bar->value(), visibleHeight = m_area->viewport()->height();
    if (top >= visibleTop && top + row->height() <= visibleTop + visibleHeight) return bar->value();
    return std::clamp(top - int(visibleHeight * m_alignment), bar->minimum(), bar->maximum());
}

void FormScroller::follow(std::function<QWidget *()> row) {
    if (!m_opened) return;  // the focus the form opens with
    QPointer<FormScroller> self(this);
    FrameCallback::afterPaint(m_area, [self, row = std::move(row)] {
        if (!self) return;
        QWidget *r = row();
        if (!r || !r->isVisible()) return;
        QScrollBar *bar = self->m_area->verticalScrollBar();
        const int target = self->targetFor(r);
        if (self->m_anim) self->m_anim->stop();
        if (target == bar->value()) return;
        auto *anim = new QVariantAnimation(self);
        anim->setStartValue(bar->value());
        anim->setEndValue(target);
        anim->setDuration(260);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        QPointer<QScrollBar> b(bar);
        QObject::connect(anim, &QVariantAnimation::valueChanged, self, [b](const QVariant &v) {
            if (b) b->setValue(v.toInt());
        });
        self->m_anim = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// ---- PageScrollKeys

PageScrollKeys::PageScrollKeys(QWidget *page, QScrollArea *area) : QObject(page), m_page(page), m_area(area) {
    page->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void PageScrollKeys::follow(QWidget *focused) {
    // Only a focus the keyboard moved: a click lands on what is in view already.
    if (!m_area || !focused || !m_area->widget() || !m_area->widget()->isAncestorOf(focused) ||
        !FocusRing::shown(focused))
        return;
    m_area->ensureWidgetVisible(focused, 0, 24);
}

bool PageScrollKeys::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_page || event->type() != QEvent::KeyPress || !m_area || !m_area->isVisible())
        return false;
    auto *e = static_cast<QKeyEvent *>(event);
    if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier))
        return false;
    QScrollBar *bar = m_area->verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
    default: return false;
    }
}
