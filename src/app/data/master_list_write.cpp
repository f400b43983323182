#include "data/master_list_write.h"

#include "routers/route_navigator.h"
#include "widgets/overlay_host.h"

void MasterListWrite::closeContext(const QPointer<QWidget> &context) {
    if (!context)
        return;
    if (OverlayLayer *layer = OverlayLayer::containing(context)) {
        layer->close();
        return;
    }
    NavigatorUtils::pop(context);
}

JsonValue MasterListWrite::deleteBody(qint64 id) {
    JsonValue body = JsonValue::makeObject();
    body.insert(QStringLiteral("id"), QString::number(id));
    body.insert(QStringLiteral("is_delete"), 1);
    return body;
}
