/*
 * Runs two first-use spotlights as chains of delayed steps: schedule() waits for a paint, start()
 * checks the conditions and waits for the page to settle, and then the overlay goes up. Each
 * delayed step holds the shared m_alive flag, which the destructor clears, so a late step sees
 * false and never touches the destroyed guide. Conditions are tested again after the settling
 * wait, because page, list or stored flag may have changed meanwhile. Dismissing takes the overlay
 * down before the flag is stored.
 */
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

// Clearing the caller's pointer at once makes isVisible() false and a second call harmless, even
// though the widget itself lives until the event loop deletes it.
void takeDown(QPointer<FeatureGuideOverlay> &overlay) {
    if (!overlay) return;
    // Later: this may run from the overlay's own button.
    overlay->hide();
    overlay->deleteLater();
    overlay = nullptr;
}

// A step on a timer owned by the page: a closed page or an ended program leaves nothing waiting
// (a sleeping coroutine would keep its frame). `alive` is the guide's own life.
void afterOnPage(QWidget *page, const std::shared_ptr<bool> &alive, int ms, std::function<void()> step) {
    Clock::singleShot(ms, page, [alive, step = std::move(step)] {
        if (*alive) step();
    });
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
    // m_scheduled stays true while a chain is waiting, so repeated showings of the rows start no
    // second one. Early exits in start() reset it, which lets a later showing try again.
    if (m_scheduled || m_handled || m_plan.stored()) return;
    m_scheduled = true;
    FrameCallback::afterPaint(m_page, [this, alive = m_alive] {
        if (*alive) start();
    });
}

void ListSwipeGuide::start() {
    if (m_handled || m_plan.stored() || !m_page || !m_list || !m_plan.listReady()) {
        m_scheduled = false;
        return;
    }
    afterOnPage(m_page, m_alive, kSettleMs, [this] {
        if (!m_page || !m_list || m_handled || m_plan.stored()) {
            m_scheduled = false;
            return;
        }
        // Set before the overlay goes up and never reset, so this instance shows its guide at most
        // once, even when the flag is never stored.
        m_handled = true;
        show();
        afterOnPage(m_page, m_alive, kFirstOpenMs, [this] { openRow(0); });
    });
}

void ListSwipeGuide::openRow(int attempt) {
    if (!m_page || !m_list || !m_overlay) {
        m_scheduled = false;
        return;
    }
    m_list->openSwipe(0, attempt == 0);
    // Attempts run from 0 to 7: the last one falls 320 + 7 * 120 = 1160 ms after the overlay
    // appeared, and then the chain ends.
    if (attempt + 1 == kOpenTries) {
        m_scheduled = false;
        return;
    }
    afterOnPage(m_page, m_alive, kOpenPauseMs, [this, attempt] { openRow(attempt + 1); });
}

void ListSwipeGuide::show() {
    m_overlay = showOverlay(m_page, m_target, m_plan, [this] { dismiss(); });
}

void ListSwipeGuide::dismiss() {
    // Without an overlay nothing is stored, so calling this before the guide was shown does not
    // use it up.
    if (!m_overlay) return;
    takeDown(m_overlay);
    if (m_list) m_list->closeAllSwipes();
    m_plan.store();
    // Runs last: the overlay pointer is null and store() has been called, so a guide started from
    // here finds this one finished.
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
        if (*alive) start();
    });
}

void ListFollowUpGuide::start() {
    if (m_started || m_plan.stored() || m_blocked() || !m_page || !m_plan.listReady()) {
        m_scheduled = false;
        return;
    }
    afterOnPage(m_page, m_alive, kSettleMs, [this] {
        // The target is looked for only after the wait. If it is not shown, m_started stays false
        // and m_scheduled is cleared below, so the next schedule() can try again.
        if (m_page && !m_started && !m_blocked() && !m_plan.stored() && m_targetShown()) {
            m_started = true;
            m_overlay = showOverlay(m_page, m_target, m_plan, [this] { dismiss(); });
        }
        m_scheduled = false;
    });
}

void ListFollowUpGuide::dismiss() {
    if (!m_overlay) return;
    takeDown(m_overlay);
    m_plan.store();
}
