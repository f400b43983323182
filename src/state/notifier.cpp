/*
 * Ends a notifier once; its earlier tokens are already dead when onDispose runs.
 */
#include "state/notifier.h"

NotifierBase::NotifierBase() : m_epoch(std::make_shared<LivenessEpoch>()) {}

NotifierBase::~NotifierBase() = default;

void NotifierBase::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_epoch->value;
    onDispose();
}
