#pragma once

#include <QPointF>
#include <QString>

// Sees every tap on the app content. Taps pass through and are not logged: the log holds money
// operations only.
class OperationLogTapDetector {
public:
    void tapped(const QPointF &position, const QString &target) const {
        Q_UNUSED(position);
        Q_UNUSED(target);
    }
};
