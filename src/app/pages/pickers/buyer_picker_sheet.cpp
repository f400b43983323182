#include "pages/pickers/buyer_picker_sheet.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/buyer_provider.h"
#include "provider/page_calls.h"
#include "routers/route_navigator.h"
#include "widgets/overlay_host.h"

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
    return QStringLiteral("recent_buyer_ids_") + QString::number(MoStorage::isInitialized() ? MoStorage::bookId() : 0);
}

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

BuyerPickerSheet::BuyerPickerSheet(std::optional<qint64> currentId, bool isSheet, QWidget *parent)
    : EntityPickerFrame(buyerStyle(), isSheet, parent), m_currentId(currentId) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("BuyerPickerSheet"));
    if (StateContainer *c = StateContainer::instance())
        m_subscriptions << c->subscribe(BuyerProvider::buyerState, this, [this] { rebuild(); });
    rebuild();
    // Load once the picker is up, unless a load ran or runs.
    PageCalls::later(this, 0, [this] {
        OverlayLayer *layer = OverlayLayer::containing(this);
        StateContainer *c = StateContainer::instance();
        if (!c || (layer && layer->isClosing())) return;
        const BuyerState &state = c->holder(BuyerProvider::buyerState).state();
        if (!state.isLoaded && !state.isLoading) c->notifier(BuyerProvider::buyerState).fetchBuyerList();
    });
}

QList<BuyerItem> BuyerPickerSheet::arrange(const QList<BuyerItem> &buyers, const QString &query,
                                           const QList<qint64> &recentIds) {
    if (!query.isEmpty()) return BuyerProvider::filterByKeyword(buyers, query);
    QHash<qint64, int> lastIndex;
    for (int i = 0; i < buyers.size(); ++i) lastIndex.insert(buyers[i].id, i);
    QList<int> front;
    for (qint64 id : recentIds) {
        const auto it = lastIndex.constFind(id);
        if (it == lastIndex.constEnd() || front.contains(*it)) continue;
        front << *it;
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

void BuyerPickerSheet::rebuild() {
    StateContainer *c = StateContainer::instance();
    if (!c) {
        showChips(false, true, {}, m_currentId);
        return;
    }
    const BuyerState &state = c->holder(BuyerProvider::buyerState).state();
    const QString q = query();
    m_shown = arrange(state.datas, q, q.isEmpty() ? RecentBuyerStore::read() : QList<qint64>());
    const QString unnamed = QStringLiteral("未命名") + counterpartyWord();
    QList<PickerChip> chips;
    chips.reserve(m_shown.size());
    for (const BuyerItem &b : m_shown) {
        const QString name = b.name.trimmed();
        chips << PickerChip{b.id, name.isEmpty() ? unnamed : name, false};
    }
    showChips(state.isLoading, state.isLoaded, std::move(chips), m_currentId);
}

void BuyerPickerSheet::pickChip(int index) {
    if (index >= 0 && index < m_shown.size()) select(m_shown[index]);
}

void BuyerPickerSheet::select(const BuyerItem &buyer) {
    if (m_result) return;
    RecentBuyerStore::remember(buyer.id);
    m_result = buyer;
    closeLayer(true);
}

void BuyerPickerSheet::addPressed() {
    StateContainer *c = StateContainer::instance();
    if (!c) return;
    QSet<qint64> before;
    for (const BuyerItem &b : c->holder(BuyerProvider::buyerState).state().datas) before.insert(b.id);
    QPointer<BuyerPickerSheet> self(this);
    NavigatorUtils::push(this, QStringLiteral("/add_buyer_page"),
                         {.resultCallback = [self, before](const QVariant &) {
                              StateContainer *c = StateContainer::instance();
                              if (!self || !c) return;
                              if (OverlayLayer *layer = OverlayLayer::containing(self); !layer || layer->isClosing())
                                  return;
                              std::optional<BuyerItem> newest;
                              for (const BuyerItem &b : c->holder(BuyerProvider::buyerState).state().datas)
                                  if (!before.contains(b.id) && (!newest || b.id > newest->id)) newest = b;
                              if (newest) self->select(*newest);
                          }});
}

BuyerPickerSheet *showBuyerPicker(QWidget *context, std::optional<qint64> currentId, BuyerPicked onDone) {
    if (currentId && *currentId < 1) currentId.reset();
    const EntityPickerFrame::Geometry g = EntityPickerFrame::geometryFor(context->window()->size());
    auto *sheet = new BuyerPickerSheet(currentId, g.sheet);
    OverlayLayer *layer = EntityPickerFrame::present(context, sheet);
    QPointer<BuyerPickerSheet> guard(sheet);
    layer->onClosed([guard, onDone = std::move(onDone)](const QVariant &) {
        if (onDone) onDone(guard ? guard->result() : std::nullopt);
    });
    return sheet;
}
