/*
 * Describes the buyer picker to the shared sheet as a set of callbacks for subscribing, loading,
 * arranging, drawing chips and noting a choice. A chosen buyer's id goes to the front of a
 * per-book list in the local store, and a later rebuild with an empty query reads that list back
 * to put those buyers first. The ordering depends only on its arguments; the store is read by the
 * callback that calls it.
 */
#include "pages/pickers/buyer_picker_sheet.h"

#include <QHash>
#include <QSettings>

#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_provider.h"
#include "state/state_container.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);

QString counterpartyWord() {
    StateContainer *c = StateContainer::instance();
    return SaleRoleLabels(c ? c->read(UserProviders::userInfo) : std::nullopt).counterpartyLabel();
}

EntityPickerFrame::Style buyerStyle() {
    const QString word = counterpartyWord();
    EntityPickerFrame::Style s;
    s.accent = kGreen;
    s.markedDarkAlpha = 0.2;
    s.searchHint = QStringLiteral("搜索姓名或首字母");
    s.searchKey = QStringLiteral("buyer-picker-search");
    s.noMatchText = QStringLiteral("没有找到匹配的") + word;
    s.emptyText = QStringLiteral("暂无") + word;
    s.emptyAddLabel = QStringLiteral("新增") + word;
    s.emptyIcon = LineIcon::Kind::person;
    s.emptyAddIcon = LineIcon::Kind::personAdd;
    return s;
}

}  // namespace

// ---- RecentBuyerStore

QString RecentBuyerStore::key() {
    // The book id is read on each call, so the key follows a change of book. The 0 is never used
    // by read or remember, which both return first while the store is closed.
    return QStringLiteral("recent_buyer_ids_") + QString::number(MoStorage::isInitialized() ? MoStorage::bookId() : 0);
}

// Pieces that are not positive integers are dropped: "7,x,,-2,9" gives 7 and 9.
QList<qint64> RecentBuyerStore::read() {
    if (!MoStorage::isInitialized()) return {};
    const QString text = MoStorage::sp().value(key()).toString();
    QList<qint64> ids;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.toLongLong(&ok);
        if (ok && id > 0) ids << id;
    }
    return ids;
}

// Rewrites the whole list with the id in front and its old place removed: with 5,3,9 stored,
// remembering 9 writes 9,5,3. Once kKept ids are stored, a new one pushes out the oldest.
void RecentBuyerStore::remember(qint64 id) {
    if (!MoStorage::isInitialized() || id <= 0) return;
    QList<qint64> ids{id};
    for (qint64 old : read())
        if (old != id) ids << old;
    QStringList parts;
    for (int i = 0; i < ids.size() && i < kKept; ++i) parts << QString::number(ids[i]);
    MoStorage::sp().setValue(key(), parts.join(QLatin1Char(',')));
}

// ---- BuyerPickerSheet

namespace {

PickerDescription<BuyerItem> buyerDescription() {
    const QString unnamed = QStringLiteral("未命名") + counterpartyWord();
    PickerDescription<BuyerItem> d;
    d.style = buyerStyle();
    d.objectName = QStringLiteral("BuyerPickerSheet");
    d.addRoute = QStringLiteral("/add_buyer_page");
    d.subscribe = [](StateContainer &c, QObject *context, std::function<void()> changed) {
        return c.subscribe(BuyerProvider::buyerState, context, std::move(changed));
    };
    d.listing = [](StateContainer &c) {
        const BuyerState &state = c.holder(BuyerProvider::buyerState).state();
        return PickerListing<BuyerItem>{state.datas, state.isLoading, state.isLoaded};
    };
    d.fetch = [](StateContainer &c) { c.notifier(BuyerProvider::buyerState).fetchBuyerList(); };
    d.arrange = [](const QList<BuyerItem> &buyers, const QString &query) {
        // A search ignores recency, so the store is read only for an empty query.
        return BuyerPickerSheet::arrange(buyers, query, query.isEmpty() ? RecentBuyerStore::read() : QList<qint64>());
    };
    d.chip = [unnamed](const BuyerItem &b) {
        const QString name = b.name.trimmed();
        return PickerChip{b.id, name.isEmpty() ? unnamed : name, false};
    };
    d.chosen = [](const BuyerItem &b) { RecentBuyerStore::remember(b.id); };
    return d;
}

}  // namespace

BuyerPickerSheet::BuyerPickerSheet(std::optional<qint64> currentId, bool isSheet, QWidget *parent)
    : EntityPickerSheet(buyerDescription(), currentId, isSheet, parent) {}

QList<BuyerItem> BuyerPickerSheet::arrange(const QList<BuyerItem> &buyers, const QString &query,
                                           const QList<qint64> &recentIds) {
    if (!query.isEmpty()) return BuyerProvider::filterByKeyword(buyers, query);
    // A later insert overwrites an earlier one, so of several entries with the same id only the
    // last moves to the front; the others stay in the tail.
    QHash<qint64, int> lastIndex;
    for (int i = 0; i < buyers.size(); ++i) lastIndex.insert(buyers[i].id, i);
    QList<int> front;
    // For buyers 1,2,3,4 and recent ids 3,9,1, the 9 matches no buyer and is skipped, front holds
    // positions 2 and 0, and the result is 3,1,2,4.
    for (qint64 id : recentIds) {
        const auto it = lastIndex.constFind(id);
        if (it == lastIndex.constEnd() || front.contains(*it)) continue;
        front << *it;
        // Only ids that were found count towards the limit, so ids without a buyer take no place
        // from older ones.
        if (front.size() == RecentBuyerStore::kShown) break;
    }
    if (front.isEmpty()) return buyers;
    QList<BuyerItem> out;
    out.reserve(buyers.size());
    for (int i : front) out << buyers[i];
    for (int i = 0; i < buyers.size(); ++i)
        if (!front.contains(i)) out << buyers[i];
    return out;
}

BuyerPickerSheet *showBuyerPicker(QWidget *context, std::optional<qint64> currentId, BuyerPicked onDone) {
    return BuyerPickerSheet::open<BuyerPickerSheet>(context, currentId, std::move(onDone));
}
