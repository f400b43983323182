#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "pages/frames/entity_picker_frame.h"
#include "state/subscription_scope.h"

class StateContainer;

// What a picker lists, read from its holder.
template <class Item>
struct PickerListing {
    QList<Item> items;
    bool loading = false;
    bool loaded = false;
};

// What one picker sheet is: its look, the holder it lists and loads, how a query arranges the
// items, what a chip shows, and the page that adds one.
template <class Item>
struct PickerDescription {
    EntityPickerFrame::Style style;
    QString objectName;
    QString addRoute;
    std::function<Subscription(StateContainer &, QObject *context, std::function<void()> changed)> subscribe;
    std::function<PickerListing<Item>(StateContainer &)> listing;
    std::function<void(StateContainer &)> fetch;
    // The chips' items for the trimmed, lower-cased query.
    std::function<QList<Item>(const QList<Item> &items, const QString &query)> arrange;
    std::function<PickerChip(const Item &)> chip;
    // Runs once with the item chosen, before the picker closes.
    std::function<void(const Item &)> chosen;
};

// What does not depend on the item: tied to the account, the holder subscribed while the sheet
// lives, its list loaded once the sheet is up (unless a load ran or runs), and "新增" that picks
// what the add page added.
class EntityPickerSheetBase : public EntityPickerFrame {
protected:
    EntityPickerSheetBase(EntityPickerFrame::Style style, const QString &objectName, bool isSheet, QWidget *parent);

    // The state container once for the sheet: none in a bare window.
    StateContainer *state() const { return m_state; }
    void loadWhenUp(std::function<bool(StateContainer &)> idle, std::function<void(StateContainer &)> fetch);
    // Opens `route`; when it returns while the picker is still up, `onAdded` gets the highest id
    // that `ids` lists and did not before.
    void addThenPick(const QString &route, std::function<QSet<qint64>(StateContainer &)> ids,
                     std::function<void(qint64 id)> onAdded);

    static void closedThen(OverlayLayer *layer, std::function<void()> done);

    SubscriptionScope m_subscriptions;

private:
    StateContainer *m_state;
};

// A picker sheet of one kind of item, as its description says.
template <class Item>
class EntityPickerSheet : public EntityPickerSheetBase {
public:
    using Picked = std::function<void(const std::optional<Item> &item)>;

    const QList<Item> &shown() const { return m_shown; }
    std::optional<qint64> currentId() const { return m_currentId; }
    // The item chosen, once one was.
    const std::optional<Item> &result() const { return m_result; }
    // Opens a `Sheet` over `context`'s window (a dialog or a bottom sheet by the window's size);
    // `onDone` runs once with the chosen item, or with none when the picker was closed.
    template <class Sheet>
    static Sheet *open(QWidget *context, std::optional<qint64> currentId, Picked onDone) {
        if (currentId && *currentId < 1)
            currentId.reset();
        auto *sheet = new Sheet(currentId, EntityPickerFrame::geometryFor(context->window()->size()).sheet);
        OverlayLayer *layer = EntityPickerFrame::present(context, sheet);
        QPointer<Sheet> guard(sheet);
        closedThen(layer, [guard, onDone = std::move(onDone)] {
            if (onDone)
                onDone(guard ? guard->result() : std::nullopt);
        });
        return sheet;
    }

    // Chooses the item as a tap on its chip does; the first choice holds.
    void select(const Item &item) {
        if (m_result)
            return;
        if (m_description.chosen)
            m_description.chosen(item);
        m_result = item;
        closeLayer(true);
    }

protected:
    EntityPickerSheet(PickerDescription<Item> description, std::optional<qint64> currentId, bool isSheet,
                      QWidget *parent)
        : EntityPickerSheetBase(description.style, description.objectName, isSheet, parent),
          m_description(std::move(description)), m_currentId(currentId) {
        if (StateContainer *c = state())
            m_subscriptions << m_description.subscribe(*c, this, [this] { rebuild(); });
        rebuild();
        loadWhenUp([listing = m_description.listing](StateContainer &c) {
            const PickerListing<Item> l = listing(c);
            return !l.loaded && !l.loading;
        }, m_description.fetch);
    }

    void queryChanged() override { rebuild(); }
    void pickChip(int index) override {
        if (index >= 0 && index < m_shown.size())
            select(m_shown[index]);
    }
    void addPressed() override {
        QPointer<EntityPickerSheet> self(this);
        addThenPick(
            m_description.addRoute,
            [listing = m_description.listing](StateContainer &c) {
                QSet<qint64> ids;
                for (const Item &item : listing(c).items)
                    ids.insert(item.id);
                return ids;
            },
            [self](qint64 id) {
                if (!self || !self->state())
                    return;
                for (const Item &item : self->m_description.listing(*self->state()).items)
                    if (item.id == id)
                        return self->select(item);
            });
    }


private:
    void rebuild() {
        StateContainer *c = state();
        if (!c) {
            showChips(false, true, {}, m_currentId);
            return;
        }
        const PickerListing<Item> l = m_description.listing(*c);
        m_shown = m_description.arrange(l.items, query());
        QList<PickerChip> chips;
        chips.reserve(m_shown.size());
        for (const Item &item : m_shown)
            chips << m_description.chip(item);
        showChips(l.loading, l.loaded, std::move(chips), m_currentId);
    }

    PickerDescription<Item> m_description;
    std::optional<qint64> m_currentId;
    QList<Item> m_shown;
    std::optional<Item> m_result;
};
