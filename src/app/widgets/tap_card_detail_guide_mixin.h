#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/feature_guide_overlay.h"
#include "widgets/global_element_key.h"

// The first-use hint of the report lists that a tap on a card (or a table row) opens its detail.
// A list page inherits it next to QWidget, passes itself to the constructor, hands the key to
// its first card (wrapTapCardGuideTarget, or attachTapCardGuideTarget with the area of a painted
// card) or first table row, calls scheduleTapCardDetailGuide
// on every build of the list and dispose() when it goes. Each variant is remembered on the
// device once dismissed.
class TapCardDetailGuideMixin {
public:
    static constexpr int kTries = 24;
    static constexpr int kFirstWaitMs = 350;
    static constexpr int kNextWaitMs = 120;

    explicit TapCardDetailGuideMixin(QWidget *host);
    virtual ~TapCardDetailGuideMixin();
    TapCardDetailGuideMixin(const TapCardDetailGuideMixin &) = delete;
    TapCardDetailGuideMixin &operator=(const TapCardDetailGuideMixin &) = delete;

    void scheduleTapCardDetailGuide(bool hasData, bool forTable = false);
    // The card at position 0 comes back inside a container carrying the key; others unchanged.
    QWidget *wrapTapCardGuideTarget(QWidget *card, int index);
    // A painted list marks its first card: `area` is that card in `widget`'s coordinates (none
    // while it is not laid out).
    void attachTapCardGuideTarget(QWidget *widget, GlobalElementKey::AreaFn area);
    void dismissTapCardDetailGuide();
    // Takes the guide down without storing anything.
    void dispose();

    const GlobalElementKey &tapCardGuideKey() const { return _tapCardGuideKey; }
    bool tapCardGuideShown() const { return _tapCardGuideShown; }
    bool tapCardGuidePending() const { return _tapCardGuidePending; }
    bool tapCardGuideForTable() const { return _tapCardGuideForTable; }
    FeatureGuideOverlay *tapCardGuideEntry() const { return _tapCardGuideEntry.data(); }

private:
    bool _guideAlreadyShown() const;
    bool attemptEnded() const;
    void _showTapCardDetailGuide();
    void poll(int attempt);
    void finishAttempt();
    void _insertTapCardGuideOverlay();
    void _removeTapCardGuideOverlay();

    QPointer<QWidget> m_host;
    // Parent of the waits, so they die with the page or with dispose().
    QPointer<QObject> m_timers;
    GlobalElementKey _tapCardGuideKey;
    bool _tapCardGuideShown = false;
    bool _tapCardGuidePending = false;
    bool _tapCardGuideForTable = false;
    bool m_disposed = false;
    QPointer<FeatureGuideOverlay> _tapCardGuideEntry;
};
