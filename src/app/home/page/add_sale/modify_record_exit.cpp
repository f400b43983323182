/*
 * Closes a page and then what it was opened from, which is looked up before the pop while the page
 * is still in place.
 */
#include "home/page/add_sale/modify_record_exit.h"

#include <QPointer>

#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "widgets/overlay_host.h"

namespace ModifyRecordExit {

void closePageAndSource(QWidget *page) {
    if (!page)
        return;
    QPointer<Navigator> nav = Navigator::of(page);
    OverlayHost *host = OverlayHost::existing(page);
    QPointer<OverlayLayer> beneath = host ? host->topLayer() : nullptr;
    const bool sheetBeneath = beneath && beneath->isUnderPage();
    NavigatorUtils::pop(nav ? nav.data() : page);
    // A sheet that went away with the pop leaves the route to be popped instead.
    if (sheetBeneath && beneath)
        beneath->close();
    else if (nav)
        NavigatorUtils::pop(nav);
}

}  // namespace ModifyRecordExit
