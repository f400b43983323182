#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "data/buyer_item.h"
#include "pages/frames/entity_picker_frame.h"
#include "state/subscription_scope.h"

// The buyers picked most recently, per ledger book, in the local store: ids newest first, at most
// 8, under "recent_buyer_ids_" + book id. Nothing is read or written while the store is closed.
class RecentBuyerStore {
public:
    static constexpr int kKept = 8;
    static constexpr int kShown = 4;

    static QString key();
    static QList<qint64> read();
    static void remember(qint64 id);
};

using BuyerPicked = std::function<void(const std::optional<BuyerItem> &buyer)>;

// The buyer picker: every buyer of the book as a chip grid, recent buyers first while the search
// is empty, the current buyer marked.
class BuyerPickerSheet : public EntityPickerFrame {
    Q_OBJECT
public:
    BuyerPickerSheet(std::optional<qint64> currentId, bool isSheet, QWidget *parent = nullptr);

    // The chips to show: the list filtered by `query` (trimmed, lower-cased), and with an empty
    // query the first 4 of `recentIds` that have a buyer moved to the front.
    static QList<BuyerItem> arrange(const QList<BuyerItem> &buyers, const QString &query,
                                    const QList<qint64> &recentIds);

    const QList<BuyerItem> &shownBuyers() const { return m_shown; }
    std::optional<qint64> currentId() const { return m_currentId; }
    // The buyer chosen, once one was.
    const std::optional<BuyerItem> &result() const { return m_result; }
    // Chooses the buyer as a tap on its chip does.
    void select(const BuyerItem &buyer);

protected:
    void queryChanged() override { rebuild(); }
    void pickChip(int index) override;
    void addPressed() override;

private:
    void rebuild();

    std::optional<qint64> m_currentId;
    QList<BuyerItem> m_shown;
    std::optional<BuyerItem> m_result;
    SubscriptionScope m_subscriptions;
};

// Opens the buyer picker over `context`'s window (a dialog or a bottom sheet by the window's
// size). `onDone` runs once with the chosen buyer, or with none when the picker was closed.
BuyerPickerSheet *showBuyerPicker(QWidget *context, std::optional<qint64> currentId, BuyerPicked onDone);
