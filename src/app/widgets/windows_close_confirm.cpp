/*
 * Delays leaving until the user confirms or repeats the request. A window close runs from
 * eventFilter to requestExit, which shows a dialog and answers through a callback when its overlay
 * closes; a confirmed answer closes the window again with m_allowClose raised. The back request
 * compares the times of two calls.
 */
#include "widgets/windows_close_confirm.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <memory>

#include "common/clock.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"

WindowsCloseConfirm::WindowsCloseConfirm(std::function<QWidget *()> navigatorHost, QObject *parent)
    : QObject(parent), m_navigatorHost(std::move(navigatorHost)) {}

void WindowsCloseConfirm::requestExit(Reply reply) {
    if (m_showing) {
        reply(Answer::Cancel);
        return;
    }
    QWidget *host = m_navigatorHost ? m_navigatorHost() : nullptr;
    if (!host) {
        reply(Answer::Exit);  // no page exists yet: nothing to confirm
        return;
    }
    m_showing = true;
    try {
        auto *text = new KitText(QStringLiteral("确定要退出岚舟记账吗？"), 15, 400,
                                 [](const QWidget *w) { return entityPalette(w).bodyText; });
        text->setAlignment(Qt::AlignCenter);
        text->setMaxLines(0);
        auto *content = new QWidget;
        auto *lay = new QVBoxLayout(content);
        lay->setContentsMargins(16, 0, 16, 0);
        lay->addWidget(text);
        // The click handler is built before the dialog exists, so it reads a shared slot filled
        // just after construction; the QPointer in it turns null if the dialog is destroyed.
        auto self = std::make_shared<QPointer<BaseDialog>>();
        // Its confirm button closes the question with the result true.
        auto *dialog = new BaseDialog(content, QString(), QStringLiteral("退出"), [self] {
            if (*self) (*self)->close(true);
        }, true, false);
        *self = dialog;
        m_dialog = dialog;
        OverlayLayer *layer = dialog->showOn(host);
        layer->onClosed([this, reply](const QVariant &result) {
            // Cleared before the answer goes out, so a reply that asks again gets a new question,
            // not an immediate cancel.
            m_showing = false;
            reply(result.toBool() ? Answer::Exit : Answer::Cancel);
        });
    } catch (...) {
        // Otherwise later requests would be cancelled with no question on screen.
        m_showing = false;
        throw;
    }
}

void WindowsCloseConfirm::attachTo(QWidget *window) {
    m_window = window;
    window->installEventFilter(this);
}

bool WindowsCloseConfirm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Close && !m_allowClose) {
        event->ignore();
        QPointer<QWidget> win = m_window;
        requestExit([this, win](Answer a) {
            if (a != Answer::Exit || !win) return;
            // close() sends its event through this same filter before returning; the flag lets
            // that one pass.
            m_allowClose = true;
            win->close();
            m_allowClose = false;
        });
        return true;
    }
    return false;
}

// With 2500 ms, a second call after exactly 2500 leaves; one after 2501 shows the toast again and
// counts as a new first call.
bool DoubleTapBackExitApp::isExit() {
    const QDateTime now = Clock::now();
    if (m_last && m_last->msecsTo(now) <= m_durationMs) {
        KitHooks::dismissAllToasts();
        KitHooks::exitApp();
        return true;
    }
    m_last = now;
    KitHooks::showToast(QStringLiteral("再次点击退出应用"));
    return false;
}
