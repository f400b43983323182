#include "pages/frames/master_list_guides.h"

#include "common/clock.h"
#include "widgets/app_list_view.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/frame_callback.h"

namespace {

FeatureGuideOverlay *showOverlay(QWidget *page, const GlobalElementKey &target, const ListGuidePlan &plan,
                                 std::function<void()> onDismiss) {
    FeatureGuideOverlay::Params p;
    p.targetKey = target;
    p.hintTitle = plan.title;
    p.hintMessage = plan.message;
    p.targetInsets = plan.insets;
    p.holeRadius = plan.holeRadius;
    p.accentColor = plan.accent;
    p.onDismiss = std::move(onDismiss);
    // Over the whole page, app bar included.
    auto *overlay = new FeatureGuideOverlay(std::move(p), page);
    overlay->show();
    overlay->raise();
    return overlay;
}

void takeDown(QPointer<FeatureGuideOverlay> &overlay) {
    if (!overlay) return;
    // Later: this may run from the overlay's own button.
    overlay->hide();
    overlay->deleteLater();
    overlay = nullptr;
}

}  // namespace

// ---- ListSwipeGuide

ListSwipeGuide::ListSwipeGuide(QWidget *page, AppListView *list, GlobalElementKey target, ListGuidePlan plan)
    : m_page(page), m_list(list), m_target(std::move(target)), m_plan(std::move(plan)) {}

ListSwipeGuide::~ListSwipeGuide() {
    *m_alive = false;
    takeDown(m_overlay);
}

void ListSwipeGuide::schedule() {
    if (m_scheduled || m_handled || m_plan.stored()) return;
    m_scheduled = true;
    FrameCallback::afterPaint(m_page, [this, alive = m_alive] {
        if (*alive) (void)run();
    });
}

QCoro::Task<void> ListSwipeGuide::run() {
    const std::shared_ptr<bool> alive = m_alive;
    const auto gone = [this, alive] { return !*alive || !m_page || !m_list; };
    if (m_handled || m_plan.stored() || gone() || !m_plan.listReady()) {
        m_scheduled = false;
        co_return;
    }
    QCoro::Task<void> settle = Clock::sleep(kSettleMs);
    co_await std::move(settle);
    if (gone() || m_handled || m_plan.stored()) {
        if (*alive) m_scheduled = false;
        co_return;
    }
    m_handled = true;
    show();
    QCoro::Task<void> first = Clock::sleep(kFirstOpenMs);
    co_await std::move(first);
    for (int i = 0; i < kOpenTries; ++i) {
        if (gone() || !m_overlay) break;
        m_list->openSwipe(0, i == 0);
        if (i + 1 == kOpenTries) break;
        QCoro::Task<void> pause = Clock::sleep(kOpenPauseMs);
        co_await std::move(pause);
    }
    if (*alive) m_scheduled = false;
}

void ListSwipeGuide::show() {
    m_overlay = showOverlay(m_page, m_target, m_plan, [this] { dismiss(); });
}

void ListSwipeGuide::dismiss() {
    if (!m_overlay) return;
    takeDown(m_overlay);
    if (m_list) m_list->closeAllSwipes();
    m_plan.store();
    if (onDismissed) onDismissed();
}

// ---- ListFollowUpGuide

ListFollowUpGuide::ListFollowUpGuide(QWidget *page, GlobalElementKey target, ListGuidePlan plan,
                                     std::function<bool()> blocked, std::function<bool()> targetShown)
    : m_page(page), m_target(std::move(target)), m_plan(std::move(plan)), m_blocked(std::move(blocked)),
      m_targetShown(std::move(targetShown)) {}

ListFollowUpGuide::~ListFollowUpGuide() {
    *m_alive = false;
    takeDown(m_overlay);
}

void ListFollowUpGuide::schedule() {
    if (m_scheduled || m_started || m_blocked() || m_plan.stored()) return;
    m_scheduled = true;
    FrameCallback::afterPaint(m_page, [this, alive = m_alive] {
        if (*alive) (void)run();
    });
}

QCoro::Task<void> ListFollowUpGuide::run() {
    const std::shared_ptr<bool> alive = m_alive;
    if (m_started || m_plan.stored() || m_blocked() || !m_page || !m_plan.listReady()) {
        m_scheduled = false;
        co_return;
    }
    QCoro::Task<void> settle = Clock::sleep(kSettleMs);
    co_await std::move(settle);
    if (!*alive) co_return;
    if (!m_page || m_started || m_blocked() || m_plan.stored()) {
        m_scheduled = false;
        co_return;
    }
    if (m_targetShown()) {
        m_started = true;
        m_overlay = showOverlay(m_page, m_target, m_plan, [this] { dismiss(); });
    }
    m_scheduled = false;
}

void ListFollowUpGuide::dismiss() {
    if (!m_overlay) return;
    takeDown(m_overlay);
    m_plan.store();
}
