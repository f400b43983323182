#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "widgets/feature_guide_overlay.h"
#include "widgets/global_element_key.h"

class AppListView;
class QWidget;

// One first-use spotlight of a list page, shown once per page instance until the user presses
// "知道了", which alone stores its flag. Its waits go through Clock::singleShot.
struct ListGuidePlan {
    QString title;
    QString message;
    QColor accent;
    QMarginsF insets;
    qreal holeRadius = 14;
    std::function<bool()> stored;        // the stored "shown" flag
    std::function<void()> store;
    std::function<bool()> listReady;     // loaded and not empty
};

// The swipe guide: after the next frame and 500 ms it spotlights row 0; 320 ms later it opens
// row 0's actions (animated), then up to 7 more times 120 ms apart, each opening only a row that
// was closed meanwhile, stopping once the guide is gone. Dismissing closes the open rows.
class ListSwipeGuide {
public:
    static constexpr int kSettleMs = 500;
    static constexpr int kFirstOpenMs = 320;
    static constexpr int kOpenPauseMs = 120;
    static constexpr int kOpenTries = 8;

    ListSwipeGuide(QWidget *page, AppListView *list, GlobalElementKey target, ListGuidePlan plan);
    ~ListSwipeGuide();

    // On every showing of the list's rows.
    void schedule();
    void dismiss();

    bool isScheduled() const { return m_scheduled; }
    bool isHandled() const { return m_handled; }
    bool isVisible() const { return m_overlay; }
    FeatureGuideOverlay *overlay() const { return m_overlay; }
    // Runs after "知道了" was handled (the goods page brings its next guide).
    std::function<void()> onDismissed;

private:
    void start();
    void openRow(int attempt);
    void show();

    QPointer<QWidget> m_page;
    QPointer<AppListView> m_list;
    GlobalElementKey m_target;
    ListGuidePlan m_plan;
    QPointer<FeatureGuideOverlay> m_overlay;
    bool m_scheduled = false;
    bool m_handled = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The goods page's second guide, on row 0's star: only after the swipe guide's flag is stored
// and while that guide is not up; 400 ms after the next frame, and only when the star is on
// screen (else the next showing of the rows tries again).
class ListFollowUpGuide {
public:
    static constexpr int kSettleMs = 400;

    ListFollowUpGuide(QWidget *page, GlobalElementKey target, ListGuidePlan plan, std::function<bool()> blocked,
                      std::function<bool()> targetShown);
    ~ListFollowUpGuide();

    void schedule();
    void dismiss();
    bool isScheduled() const { return m_scheduled; }
    bool isStarted() const { return m_started; }
    bool isVisible() const { return m_overlay; }
    FeatureGuideOverlay *overlay() const { return m_overlay; }

private:
    void start();

    QPointer<QWidget> m_page;
    GlobalElementKey m_target;
    ListGuidePlan m_plan;
    std::function<bool()> m_blocked;      // the guide before it still stands or is not done
    std::function<bool()> m_targetShown;
    QPointer<FeatureGuideOverlay> m_overlay;
    bool m_scheduled = false;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
