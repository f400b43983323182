/*
 * Builds a dialog card as one column: top space, title, scrolling body, divider and button row.
 * Sizes that depend on the window come from metricsFor(), and applyMetrics() puts them into the
 * layout, once at construction and again through the WindowSizeFollower. Height flows upwards: the
 * column asks the body, the body asks the content for its height at a given width, and the dialog
 * reports the sum. Keys go the other way, from the dialog to the body, which takes them only when
 * it has something to scroll. The cancel button closes the overlay layer around the dialog, while
 * the confirm button just runs the caller's callback.
 */
#include "widgets/base_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QKeyEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "widgets/form_keys.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"

namespace {

// A thin line in the theme's outline colour, read at each paint so that a repaint picks up a
// changed theme. The vertical one is 48 high, the same as the button row it stands in; the
// horizontal one takes its width from the layout.
class Rule : public QWidget {
public:
    Rule(bool vertical) : m_vertical(vertical) {
        if (vertical) setFixedSize(1, 48);
        else setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QColor c = entityPalette(this).outline;
        if (m_vertical) p.fillRect(QRectF(0.2, 0, 0.6, height()), c);
        else p.fillRect(rect(), c);
    }

private:
    bool m_vertical;
};

// The dialog's content: as high as its text needs at the card's width, and scrolled where the
// window has less room than that, so no line is ever cut. It takes no focus: the dialog passes
// it the scrolling keys, and Enter stays with the dialog.
class DialogBody : public QScrollArea {
public:
    explicit DialogBody(QWidget *content) {
        setObjectName(QStringLiteral("dialogBody"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        // The content is laid out to the viewport's width, so only its height can overflow.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        TextScaleScope::makeTransparent(this);
        setWidget(content);
        content->setAutoFillBackground(false);  // setWidget fills it: the card shows through
        // A change of the content's height (a text or its size changed) reaches the dialog,
        // which the viewport between them would swallow.
        content->installEventFilter(this);
        // A scroll area is expanding by default; Preferred makes the body aim for its content's
        // height and still lets it shrink to minimumSizeHint().
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }

    bool eventFilter(QObject *watched, QEvent *e) override {
        if (watched == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        // QScrollArea watches its widget through this same filter to keep the scroll bars in step
        // with its size, so the event must go on to it.
        return QScrollArea::eventFilter(watched, e);
    }

    QSize sizeHint() const override {
        const QSize hint = widget()->sizeHint();
        return QSize(hint.width(), heightForWidth(hint.width()));
    }
    // Down to a line of text: the rest scrolls.
    QSize minimumSizeHint() const override { return QSize(0, std::min(heightForWidth(width()), 48)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const QWidget *content = widget();
        // Here -1 means that the content's height does not depend on its width, and its size hint
        // is used instead. The content's minimum wins over both: 30 for the width and a minimum of
        // 50 give 50.
        const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : -1;
        return std::max(h >= 0 ? h : content->sizeHint().height(), content->minimumSizeHint().height());
    }

    // Returns whether the key was used. A body that fits refuses every key, so the dialog can pass
    // it on; one that scrolls keeps its keys even at the end of the range, so Down at the bottom
    // goes no further.
    bool scrollByKey(int key) {
        QScrollBar *bar = verticalScrollBar();
        if (bar->maximum() <= 0) return false;
        switch (key) {
        case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
        case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
        case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
        case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
        case Qt::Key_Home: bar->setValue(0); return true;
        case Qt::Key_End: bar->setValue(bar->maximum()); return true;
        default: return false;
        }
    }
};

constexpr qreal kCardRadius = 16;

struct DialogMetrics {
    int cardWidth, hDistance, topSpace, titleFont, titleGap, buttonFont;
};

DialogMetrics metricsFor(const QWidget *w) {
    const bool wide = KitMetrics::isWide(w);
    // The values are filled in by position and must keep the order of the fields in DialogMetrics.
    return wide ? DialogMetrics{360, 28, 18, 15, 4, 13} : DialogMetrics{270, 40, 24, 16, 6, 14};
}

}  // namespace

// The content may be null: then there is no body and the card holds just the title and buttons.
// Otherwise the scroll area takes ownership of it through setWidget(), so it is destroyed with the
// dialog.
BaseDialog::BaseDialog(QWidget *content, const QString &title, const QString &confirmText,
                       std::function<void()> onConfirm, bool hideTitle, bool hideCancel, QWidget *parent)
    : QWidget(parent), m_content(content), m_onConfirm(std::move(onConfirm)), m_hideTitle(hideTitle),
      m_hideCancel(hideCancel) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Its buttons fill the card's lower corners: their rings follow the corners' curve.
    FocusRing::setCardRadius(this, kCardRadius);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The sizes given here and for the title are starting values; applyMetrics() at the end of the
    // constructor replaces them.
    m_topSpace = new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addItem(m_topSpace);
    if (!hideTitle) {
        m_title = new KitText(title, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setObjectName(QStringLiteral("dialogTitle"));
        m_column->addWidget(m_title);
        m_titleGap = new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_column->addItem(m_titleGap);
    }
    if (content) {
        QSizePolicy policy = content->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        content->setSizePolicy(policy);
        m_body = new DialogBody(content);
        // The body alone has a stretch factor in the column, so spare height goes to it and not to
        // the title or the buttons.
        m_column->addWidget(m_body, 1);
    }
    m_column->addSpacing(8);
    m_column->addWidget(new Rule(false));

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto makeButton = [this](const QString &text, bool confirm, std::function<void()> cb) {
        MyButton::Options o;
        o.textColor = Qt::transparent;  // the real colour comes from the style below
        o.backgroundColor = QColor(Qt::transparent);
        o.height = 40;
        o.width = -1;
        o.padding = 4;
        o.noOutline = true;
        auto *b = new MyButton(text, o, std::move(cb));
        // The style is worked out from the button itself each time it is asked for, so the theme,
        // the card's metrics and the text scale are read at that moment and not fixed at
        // construction.
        b->setStyleFn([confirm, base = b](const QWidget *self) {
            Q_UNUSED(base);
            ButtonStyle s = EntityControlStyles::primaryElevated(self, 40);
            s.background = Qt::transparent;
            s.disabledBackground = QColor(Qt::transparent);
            s.foreground = confirm ? KitInk::color(KitInk::Role::brand) : entityPalette(self).mutedText;
            // Derived from the foreground just chosen, so it has to come after it.
            s.disabledForeground = KitMetrics::withAlpha(s.foreground, 0.5);
            s.border.reset();
            s.minWidth = -1;
            s.minHeight = 40;
            s.radius = 0;
            s.padding = QMargins(4, 4, 4, 4);
            // At a text scale of 1.5 the narrow card's 14 px becomes 21 px.
            s.fontPx = metricsFor(self).buttonFont * TextScaleScope::of(self);
            s.fontWeight = 600;
            s.ground = entityPalette(self).surface;
            return s;
        });
        return b;
    };
    if (!hideCancel) {
        m_cancel = makeButton(QStringLiteral("取消"), false, [this] {
            // The focused field gets its focus-out event while the dialog is still open.
            if (QWidget *f = QApplication::focusWidget()) f->clearFocus();
            close();
        });
        m_cancel->setObjectName(QStringLiteral("dialogCancel"));
        row->addWidget(m_cancel, 1);
        m_vDivider = new Rule(true);
        row->addWidget(m_vDivider);
    }
    m_confirm = makeButton(confirmText, true, [this] {
        if (m_onConfirm) m_onConfirm();
    });
    m_confirm->setObjectName(QStringLiteral("dialogConfirm"));
    // A confirm button without a callback still looks enabled: pressing it simply does nothing.
    m_confirm->setEnabled(true);
    row->addWidget(m_confirm, 1);
    FormKeys::submitOnEnter(this, m_confirm);
    auto *rowHost = new QWidget;
    rowHost->setLayout(row);
    rowHost->setFixedHeight(48);
    row->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(rowHost);

    // The card's texts keep their sizes whatever the window's width, but follow the user's font
    // size: the dialog is a text scope of that option, its content's texts taken in at their sizes.
    TextScaleScope::adoptTexts(content);
    TextScaleScope::setScale(this, KitHooks::fontScale());
    new WindowSizeFollower(this, [this] { applyMetrics(); });
    // Has to stay behind the creation of m_confirm: that pointer has no initial value, so the null
    // check in applyMetrics() would not protect an earlier call.
    applyMetrics();
}

bool BaseDialog::isWide() const { return KitMetrics::isWide(this); }

int BaseDialog::cardWidth() const {
    const DialogMetrics m = metricsFor(this);
    const int win = KitMetrics::windowSize(this).width();
    // The card keeps hDistance free on both sides. In a narrow window of 320 that leaves 320 - 80
    // = 240, less than 270, so the card is 240; from 350 on it is the full 270. A width of 0 gives
    // the full width as well, and a window smaller than both distances gives 0 rather than a
    // negative size.
    return win > 0 ? std::max(0, std::min(m.cardWidth, win - 2 * m.hDistance)) : m.cardWidth;
}

void BaseDialog::applyMetrics() {
    const DialogMetrics m = metricsFor(this);
    m_topSpace->changeSize(0, m.topSpace, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (m_title) TextScaleScope::setBasePixelSize(m_title, m.titleFont);
    if (m_titleGap) m_titleGap->changeSize(0, m.titleGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // QSpacerItem::changeSize() does not inform the layout, which would go on using its cached
    // sizes without this.
    m_column->invalidate();
    if (m_confirm) m_confirm->updateGeometry();
    if (m_cancel) m_cancel->updateGeometry();
    updateGeometry();
}

QSize BaseDialog::sizeHint() const { return QSize(cardWidth(), heightForWidth(cardWidth())); }

int BaseDialog::heightForWidth(int w) const {
    int h = m_column->totalHeightForWidth(w);
    // A box layout gives no height for a width when none of its items depends on the width, as can
    // happen without content; its plain size hint serves then.
    if (h <= 0) h = m_column->sizeHint().height();
    return h;
}

OverlayLayer *BaseDialog::showOn(QWidget *context) {
    return OverlayHost::of(context)->showDialog(this, false);
}

// Hides QWidget::close(), so a call through a BaseDialog closes the layer and not just the widget.
// Outside an overlay layer it does nothing.
void BaseDialog::close(const QVariant &result) {
    if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close(result);
}

QScrollArea *BaseDialog::body() const { return m_body; }

void BaseDialog::keyPressEvent(QKeyEvent *e) {
    // The cast holds because the constructor puts nothing but a DialogBody into m_body. Keys with
    // a modifier, and those the body refuses, go to QWidget, which leaves them to the parent.
    if (m_body && e->modifiers() == Qt::NoModifier && static_cast<DialogBody *>(m_body)->scrollByKey(e->key())) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void BaseDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side, so that a 1 px line along the path lies wholly inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    paintDialogSurface(&p, path, this);
}
