/*
 * Does the picker work that needs no item type: it starts the first load once the sheet is up, and
 * finds what an add page created by comparing the ids before and after. Both finish later than the
 * call that starts them, so the state of the sheet is checked again at that moment.
 */
#include "pages/pickers/entity_picker_sheet.h"

#include <QVariant>

#include "provider/page_calls.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "widgets/overlay_host.h"

EntityPickerSheetBase::EntityPickerSheetBase(EntityPickerFrame::Style style, const QString &objectName, bool isSheet,
                                             QWidget *parent)
    : EntityPickerFrame(std::move(style), isSheet, parent), m_state(StateContainer::instance()) {
    PageCalls::tieToAccount(this);
    setObjectName(objectName);
}

void EntityPickerSheetBase::loadWhenUp(std::function<bool(StateContainer &)> idle,
                                       std::function<void(StateContainer &)> fetch) {
    PageCalls::later(this, 0, [this, idle = std::move(idle), fetch = std::move(fetch)] {
        OverlayLayer *layer = OverlayLayer::containing(this);
        // A sheet without a layer still loads; only one whose layer is closing is skipped.
        if (!m_state || (layer && layer->isClosing()))
            return;
        if (idle(*m_state))
            fetch(*m_state);
    });
}

void EntityPickerSheetBase::addThenPick(const QString &route, std::function<QSet<qint64>(StateContainer &)> ids,
                                        std::function<void(qint64)> onAdded) {
    if (!m_state)
        return;
    // Taken before the page opens, because the list may already hold the new item when the
    // callback runs.
    const QSet<qint64> before = ids(*m_state);
    QPointer<EntityPickerSheetBase> self(this);
    NavigatorUtils::push(this, route,
                         {.resultCallback = [self, before, ids = std::move(ids), onAdded = std::move(onAdded)](const QVariant &) {
                              if (!self || !self->m_state)
                                  return;
                              // Stricter than the load: without a layer nothing is picked either.
                              if (OverlayLayer *layer = OverlayLayer::containing(self); !layer || layer->isClosing())
                                  return;
                              // With 4,7 before and 4,7,8,11 after, 11 is picked. If no new id is
                              // listed, as when the page was left without adding, onAdded does not
                              // run.
                              std::optional<qint64> newest;
                              for (qint64 id : ids(*self->m_state))
                                  if (!before.contains(id) && (!newest || id > *newest))
                                      newest = id;
                              if (newest)
                                  onAdded(*newest);
                          }});
}

void EntityPickerSheetBase::closedThen(OverlayLayer *layer, std::function<void()> done) {
    layer->onClosed([done = std::move(done)](const QVariant &) { done(); });
}
