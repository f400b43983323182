#include "widgets/frame_callback.h"

#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {

// Lives on the watched widget; collects the callbacks until its next paint.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QWidget *target) : QObject(target), m_target(target) {
        setObjectName(QStringLiteral("frameCallbackWatcher"));
        target->installEventFilter(this);
    }

    void add(std::function<void()> fn) { m_pending << std::move(fn); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_target && event->type() == QEvent::Paint && !m_pending.isEmpty()) {
            // The filter sees the paint before the widget does; queue the batch behind it.
            auto batch = std::make_shared<QList<std::function<void()>>>(std::move(m_pending));
            m_pending.clear();
            QMetaObject::invokeMethod(this, [batch] {
                for (const auto &fn : *batch) fn();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_target;
    QList<std::function<void()>> m_pending;
};

}  // namespace

namespace FrameCallback {

void afterPaint(QWidget *context, std::function<void()> fn) {
    if (!context || !fn) return;
    // Only PaintWatcher uses this object name, so the cast is safe.
    auto *watcher = static_cast<PaintWatcher *>(
        context->findChild<QObject *>(QStringLiteral("frameCallbackWatcher"), Qt::FindDirectChildrenOnly));
    if (!watcher) watcher = new PaintWatcher(context);
    watcher->add(std::move(fn));
    context->update();
}

}  // namespace FrameCallback
