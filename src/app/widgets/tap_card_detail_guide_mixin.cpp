/*
 * Shows a one-time guide over the first entry of a list. scheduleTapCardDetailGuide starts an
 * attempt, poll waits for the keyed target to appear, and finishAttempt puts the overlay up, with
 * timers tied to m_timers between the steps. attemptEnded is asked again at each step because the
 * page may have gone or the hint been stored meanwhile. _tapCardGuidePending keeps a second
 * attempt from starting beside the first.
 */
#include "widgets/tap_card_detail_guide_mixin.h"

#include <QTimer>

#include "widgets/kit_hooks.h"

namespace {

QString hintName(bool forTable) {
    return forTable ? QStringLiteral("tapTableRowDetail") : QStringLiteral("tapCardDetail");
}

bool storedFlag(bool forTable) { return KitHooks::hintShown(hintName(forTable)); }

}  // namespace

TapCardDetailGuideMixin::TapCardDetailGuideMixin(QWidget *host) : m_host(host) {
    m_timers = new QObject(host);
}

TapCardDetailGuideMixin::~TapCardDetailGuideMixin() { dispose(); }

bool TapCardDetailGuideMixin::_guideAlreadyShown() const { return storedFlag(_tapCardGuideForTable); }

bool TapCardDetailGuideMixin::attemptEnded() const {
    return !m_host || m_disposed || _tapCardGuideShown || _guideAlreadyShown();
}

void TapCardDetailGuideMixin::scheduleTapCardDetailGuide(bool hasData, bool forTable) {
    // Set before the early returns, so even a call that starts nothing switches the variant that
    // later steps read.
    _tapCardGuideForTable = forTable;
    if (!hasData || _tapCardGuidePending || _tapCardGuideShown || m_disposed) return;
    if (_guideAlreadyShown()) return;
    _tapCardGuidePending = true;
    // The zero wait runs from the event loop, after this call has returned to it.
    QTimer::singleShot(0, m_timers, [this] { _showTapCardDetailGuide(); });
}

QWidget *TapCardDetailGuideMixin::wrapTapCardGuideTarget(QWidget *card, int index) {
    if (index != 0) return card;
    return new KeyedSubtree(_tapCardGuideKey, card);
}

void TapCardDetailGuideMixin::attachTapCardGuideTarget(QWidget *widget, GlobalElementKey::AreaFn area) {
    _tapCardGuideKey.attach(widget, std::move(area));
}

void TapCardDetailGuideMixin::_showTapCardDetailGuide() {
    if (attemptEnded()) {
        _tapCardGuidePending = false;
        return;
    }
    QTimer::singleShot(kFirstWaitMs, m_timers, [this] { poll(1); });
}

// Looks for the target up to 24 times: first after 350 ms, then every 120 ms, so the last try
// comes about 350 + 23 * 120 = 3110 ms in.
void TapCardDetailGuideMixin::poll(int attempt) {
    if (attemptEnded()) {
        _tapCardGuidePending = false;
        return;
    }
    if (_tapCardGuideKey.currentWidget() || attempt >= kTries) {
        finishAttempt();
        return;
    }
    QTimer::singleShot(kNextWaitMs, m_timers, [this, attempt] { poll(attempt + 1); });
}

void TapCardDetailGuideMixin::finishAttempt() {
    // Found or not, the guide goes up; without a target its card is centred.
    if (attemptEnded()) {
        _tapCardGuidePending = false;
        return;
    }
    // Not reset afterwards, so later schedule calls on this object return early; only a dismissal
    // stores the hint beyond it.
    _tapCardGuideShown = true;
    _tapCardGuidePending = false;
    _insertTapCardGuideOverlay();
}

void TapCardDetailGuideMixin::_insertTapCardGuideOverlay() {
    _removeTapCardGuideOverlay();
    // The top layer is the page's window; a page that is not on screen has none.
    QWidget *window = m_host ? m_host->window() : nullptr;
    if (!window || !window->isVisible()) return;
    FeatureGuideOverlay::Params p;
    p.targetKey = _tapCardGuideKey;
    p.hintTitle = QStringLiteral("点击查看详情");
    if (_tapCardGuideForTable) {
        p.hintMessage = QStringLiteral("直接点这一行就能打开详情。");
        p.targetInsets = QMarginsF(-2, 0, -2, 0);
        p.holeRadius = 8;
    } else {
        p.hintMessage = QStringLiteral("点整张记录即可打开详情，不用再左右滑动。");
        p.targetInsets = QMarginsF(-6, -4, -6, -4);
        p.holeRadius = 14;
    }
    p.accentColor = QColor::fromRgba(0xFF2E7D57);
    p.onDismiss = [this] { dismissTapCardDetailGuide(); };
    auto *overlay = new FeatureGuideOverlay(std::move(p), window);
    _tapCardGuideEntry = overlay;
    overlay->show();
    overlay->raise();
}

void TapCardDetailGuideMixin::_removeTapCardGuideOverlay() {
    if (_tapCardGuideEntry) {
        // Deleted later: this may run from the overlay's own button.
        _tapCardGuideEntry->hide();
        // Deletion waits for the event loop, which is why the overlay is hidden first.
        _tapCardGuideEntry->deleteLater();
    }
    _tapCardGuideEntry = nullptr;
}

void TapCardDetailGuideMixin::dismissTapCardDetailGuide() {
    _removeTapCardGuideOverlay();
    KitHooks::markHintShown(hintName(_tapCardGuideForTable));
}

void TapCardDetailGuideMixin::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    _tapCardGuidePending = false;
    _removeTapCardGuideOverlay();
    // Waits tied to this object are dropped with it, so no lambda holding `this` runs later. If
    // the host went first, the pointer is already null and the delete does nothing.
    delete m_timers.data();
}
