/*
 * Wraps a page's deferred work so that it runs only while the page and its account last. A child
 * object on the page records the account token; bound looks it up and checks it when the call
 * fires, and queued, later and afterPaint differ only in when that is.
 */
#include "provider/page_calls.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "state/state_container.h"
#include "widgets/frame_callback.h"

namespace PageCalls {

LivenessToken accountToken() {
    if (StateContainer *c = StateContainer::instance())
        return c->groupToken(QString::fromLatin1(kPerAccountGroup));
    // Nothing here advances this epoch, and the static keeps it for the whole run, so the token
    // stays alive.
    static const auto never = std::make_shared<const LivenessEpoch>();
    return LivenessToken(never);
}

namespace {

// The account a page was built for, as a child of the page.
class AccountTie : public QObject {
public:
    AccountTie(QObject *page, LivenessToken account) : QObject(page), account(std::move(account)) {
        setObjectName(QStringLiteral("pageAccountTie"));
    }
    const LivenessToken account;
};

// Only AccountTie uses this object name, so the cast is safe.
AccountTie *tieOf(QObject *o) {
    return static_cast<AccountTie *>(o->findChild<QObject *>(QStringLiteral("pageAccountTie"), Qt::FindDirectChildrenOnly));
}

LivenessToken accountOf(QObject *page) {
    // The nearest tie wins, so a widget inside a tied page shares that page's account. If no
    // ancestor has one, the tie is made on `page` itself.
    for (QObject *o = page; o; o = o->parent())
        if (AccountTie *tie = tieOf(o))
            return tie->account;
    return (new AccountTie(page, accountToken()))->account;
}

}  // namespace

void tieToAccount(QObject *page) {
    // An existing tie is kept, so a second call after a reset does not move the page to the new
    // account.
    if (page && !tieOf(page))
        new AccountTie(page, accountToken());
}

std::function<void()> bound(QObject *page, std::function<void()> fn) {
    if (!page)
        return [] {};
    // The account is fixed now but tested when the call runs, so a reset in between drops the
    // work.
    return [page = QPointer<QObject>(page), account = accountOf(page), fn = std::move(fn)] {
        if (page && account && fn)
            fn();
    };
}

void queued(QObject *page, std::function<void()> fn) {
    if (page)
        QMetaObject::invokeMethod(page, bound(page, std::move(fn)), Qt::QueuedConnection);
}

void later(QObject *page, int ms, std::function<void()> fn) {
    if (page)
        QTimer::singleShot(ms, page, bound(page, std::move(fn)));
}

void afterPaint(QWidget *page, std::function<void()> fn) {
    FrameCallback::afterPaint(page, bound(page, std::move(fn)));
}

}  // namespace PageCalls
