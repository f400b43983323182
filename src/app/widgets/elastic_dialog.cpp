/*
 * Shows dialogs in the window's overlay host and turns their closing into awaitable results. Each
 * helper builds its content in a callback for showElasticDialog, which wraps it in an animated
 * frame, gives the frame to the host, registers the exit animation and then awaits the layer's
 * result. The frame derives position and opacity from one progress value, which an exit takes over
 * from the entrance. Buttons that close their own dialog reach it through a shared guarded
 * pointer, filled once the dialog exists.
 */
#include "widgets/elastic_dialog.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>
#include <stdexcept>

#include "util/mo_date_utils.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"

namespace {

// Holds the dialog content and plays its entrance: a fade (ease-out) and a slide up from 30 % of
// its height with an elastic overshoot.
class ElasticDialogFrame : public QWidget {
public:
    explicit ElasticDialogFrame(QWidget *content) : m_content(content) {
        setAttribute(Qt::WA_TranslucentBackground);
        content->setParent(this);
        // The keyboard goes to the dialog itself, where Enter runs its confirm button.
        setFocusProxy(content);
        m_opacity = new QGraphicsOpacityEffect(content);
        // Starting at zero keeps the content from flashing at full strength before the first
        // animation step.
        m_opacity->setOpacity(0);
        content->setGraphicsEffect(m_opacity);
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        m_anim->setDuration(700);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toReal()); });
        connect(m_anim, &QVariantAnimation::finished, this, [this] {
            // The effect would keep re-rendering the content offscreen for nothing.
            m_content->setGraphicsEffect(nullptr);
            // Taking the effect off the widget deletes it, so the pointer is cleared at once.
            // playExit and apply both read null as "no effect installed".
            m_opacity = nullptr;
            apply(1.0);
        });
        m_anim->start();
    }
    // The exit: the entrance played backwards, fading out and sliding down with an ease-out-back.
    void playExit(std::function<void()> done) {
        // Stopping short of the end does not emit finished, so during an unfinished entrance the
        // opacity effect is still there and the exit goes on using it.
        m_anim->stop();
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_opacity);
        }
        // Must be set before the exit animation delivers values, because it switches apply to the
        // exit curve.
        m_exiting = true;
        auto *exit = new QVariantAnimation(this);
        // Starts from the progress reached, so a dialog closed halfway through its fade does not
        // first jump to full opacity. The exit takes kExitMs however little is left.
        exit->setStartValue(m_progress);
        exit->setEndValue(0.0);
        exit->setDuration(kExitMs);
        connect(exit, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toReal()); });
        connect(exit, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
        exit->start(QAbstractAnimation::DeleteWhenStopped);
    }

    static constexpr int kExitMs = 250;

    // The frame places its content by hand and has no layout, so the size queries are passed on
    // for the host to see the content's real needs.
    QSize sizeHint() const override { return m_content->sizeHint(); }
    QSize minimumSizeHint() const override { return m_content->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return m_content->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return m_content->heightForWidth(w); }

protected:
    // The slide is a share of the height and no layout sizes the content, so each resize repeats
    // the last step with the new size.
    void resizeEvent(QResizeEvent *) override { apply(m_progress); }

private:
    // Places and fades the content for progress t. At height 400 the entrance begins with placed =
    // 0, which is 120 pixels down and invisible, and ends with placed = 1 at offset 0. When the
    // elastic curve overshoots to 1.05, the slide turns negative and the content stands about 6
    // pixels above its place.
    void apply(qreal t) {
        m_progress = t;
        qreal placed;
        // The back curve passes 1 before it settles, so on the way out placed dips below 0 and the
        // content sinks a little beyond 30 % before it ends there.
        if (m_exiting) {
            // Reverse: at t = 1 in place, at t = 0 gone; the back curve runs on the time left.
            placed = 1.0 - QEasingCurve(QEasingCurve::OutBack).valueForProgress(1.0 - t);
        } else {
            QEasingCurve elastic(QEasingCurve::OutElastic);
            elastic.setPeriod(0.85);
            elastic.setAmplitude(1.0);
            placed = elastic.valueForProgress(t);
        }
        const qreal slide = (1.0 - placed) * 0.3 * height();
        m_content->setGeometry(0, int(slide), width(), height());
        if (m_opacity)
            m_opacity->setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
    }

    QWidget *m_content;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_anim;
    qreal m_progress = 0;
    bool m_exiting = false;
};

QWidget *centredText(const QString &text) {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(20, 24, 20, 20);
    auto *label = new KitText(text, 15, 400, [](const QWidget *w) { return entityPalette(w).strongText; }, box);
    label->setAlignment(Qt::AlignCenter);
    label->setMaxLines(0);
    col->addWidget(label);
    return box;
}
}  // namespace

namespace KitDialogs {

QCoro::Task<QVariant> showElasticDialog(QWidget *context, std::function<QWidget *()> builder,
                                        bool barrierDismissible) {
    OverlayHost *host = OverlayHost::of(context);
    auto *frame = new ElasticDialogFrame(builder());
    OverlayLayer *layer = host->showDialog(frame, barrierDismissible);
    // The layer may run its exit after the frame has been destroyed. The guarded pointer shows
    // that, and done is then called directly so that the closing still completes.
    QPointer<ElasticDialogFrame> exitFrame(frame);
    layer->setExitAnimation([exitFrame](std::function<void()> done) {
        if (exitFrame)
            exitFrame->playExit(std::move(done));
        else
            done();
    });
    layer->setAccessibleName(QStringLiteral("关闭"));
    auto closing = OverlayLayer::result(layer);
    const QVariant result = co_await std::move(closing);
    co_return result;
}

QCoro::Task<QVariant> showConfirmDialog(QWidget *context, const QString &message, std::function<void()> onConfirm) {
    auto showing = showElasticDialog(context, [message, onConfirm]() -> QWidget * {
        return new BaseDialog(centredText(message), QString(), QStringLiteral("确定"), onConfirm, true, false);
    });
    // Running onConfirm does not complete this task; it ends when the layer closes, and the
    // layer's value is handed on unchanged.
    const QVariant result = co_await std::move(showing);
    co_return result;
}

BaseDialog *showConfirmUntilWritten(QWidget *context, const ConfirmUntilWritten &what,
                                    std::function<void(BaseDialog *)> onConfirm, QCoro::Task<QVariant> *closed) {
    QPointer<BaseDialog> built;
    // QCoro tasks start at once, so the builder runs before showElasticDialog first suspends. That
    // is why built can be captured by reference and is filled when this function returns; an await
    // placed ahead of the builder call would leave the reference dangling.
    auto shown = showElasticDialog(context, [&built, what, onConfirm]() -> QWidget * {
        const bool titled = !what.title.isEmpty();
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        auto *text = titled ? new KitText(what.message, 14, 400, [](const QWidget *w) { return entityPalette(w).bodyText; }, box)
                            : new KitText(what.message, 15, 400, [](const QWidget *w) { return entityPalette(w).strongText; }, box);
        text->setObjectName(QStringLiteral("confirmMessage"));
        text->setMaxLines(0);
        if (titled) {
            col->setContentsMargins(20, 4, 20, 18);
            text->setLineHeight(1.4);
            TextScaleScope::setBasePixelSize(text, 14);
        } else {
            col->setContentsMargins(20, 24, 20, 20);
            text->setAlignment(Qt::AlignCenter);
        }
        col->addWidget(text);
        // The dialog exists only after construction, so "确定" reaches it through this slot.
        auto slot = std::make_shared<QPointer<BaseDialog>>();
        // The click handler shares only the slot, and the QPointer in it owns nothing, so dialog
        // and handler do not keep each other alive.
        auto *dialog = new BaseDialog(box, what.title, what.confirmLabel, [slot, onConfirm] {
            // Nothing happens when the dialog is gone or the caller gave an empty function.
            if (*slot && onConfirm)
                onConfirm(*slot);
        }, !titled, false);
        if (!titled) {
            // The layer focuses the dialog itself (not "取消"), so Enter answers "确定".
            dialog->setFocusPolicy(Qt::StrongFocus);
        }
        *slot = dialog;
        built = dialog;
        return dialog;
    });
    // Without a receiver the task object is dropped here, but its coroutine stays suspended and
    // still finishes when the layer closes.
    if (closed)
        *closed = std::move(shown);
    return built;
}

QCoro::Task<void> showNotice(QWidget *context, const QString &title, const QString &message, const QString &button) {
    auto showing = showElasticDialog(context, [title, message, button]() -> QWidget * {
        auto slot = std::make_shared<QPointer<BaseDialog>>();
        auto *dialog = new BaseDialog(centredText(message), title, button, [slot] {
            if (*slot)
                (*slot)->close();
        }, false, true);
        *slot = dialog;
        dialog->setObjectName(QStringLiteral("noticeDialog"));
        return dialog;
    });
    co_await std::move(showing);
}

QCoro::Task<void> confirmSaleDateIfNotToday(QWidget *context, const QString &label, qint64 seconds) {
    try {
        // Values below 1 return before the day check, and a value that the check rejects as out of
        // range counts as nothing to remind of.
        if (seconds < 1 || MoDateUtils::isTimestampToday(seconds))
            co_return;
    } catch (const std::out_of_range &) {
        co_return;  // not a date a picker can give
    }
    // The day check takes seconds, this conversion milliseconds: 1700000000 becomes 1700000000000.
    // The text is made once here and copied into the builder.
    const QString day = MoDateUtils::timestampToDateTime(seconds * 1000).toString(QStringLiteral("yyyy-MM-dd"));
    auto showing = showElasticDialog(context, [label, day]() -> QWidget * {
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(20, 24, 20, 20);
        col->setSpacing(8);
        const auto body = [](const QWidget *w) { return entityPalette(w).strongText; };
        // The three labels read as one sentence broken over rows, with the date large in the
        // middle.
        auto *first = new KitText(QStringLiteral("当前选择的") + label + QStringLiteral("是"), 15, 400, body, box);
        auto *date = new KitText(day, 26, 700, [](const QWidget *) { return KitInk::color(KitInk::Role::brand); }, box);
        auto *last = new KitText(QStringLiteral("不是今天。"), 15, 400, body, box);
        for (KitText *t : {first, date, last}) {
            t->setAlignment(Qt::AlignCenter);
            col->addWidget(t);
        }
        // The dialog exists only after construction, so "确定" reaches it through this slot.
        auto slot = std::make_shared<QPointer<BaseDialog>>();
        auto *dialog = new BaseDialog(box, QString(), QStringLiteral("确定"), [slot] {
            if (*slot)
                (*slot)->close();
        }, true, true);
        *slot = dialog;
        return dialog;
    });
    co_await std::move(showing);
}

}  // namespace KitDialogs
