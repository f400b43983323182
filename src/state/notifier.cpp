#include "state/notifier.h"

void NotifierBase::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_epoch->value;
    onDispose();
}
