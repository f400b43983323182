/*
 * Lists the loaded car goods records as painted cards or, at tablet width, as a table, and lets
 * the user mark records for a summary or open one in detail. Both layouts work on the same two
 * members: m_rows, copied from the provider's state by sync(), and m_selected, a set of record
 * ids. Every change of marks made here ends in syncSelection(), which brings the buttons and both
 * views into line. The summary and detail pages are pushed as routes; a detail page that returns
 * true makes the list reload.
 */
#include "home/page/statistic/car_goods_list_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include "provider/list_source.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/car_goods_list_provider.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/page_calls.h"
#include "provider/paged_list_binding.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/capped_width_body.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/load_more_footer.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_scale_scope.h"
#include "widgets/stored_callback.h"

namespace {

// Text colours of the table's columns 8 and 9.
const QColor kPaid = QColor::fromRgba(0xFF2E7D32);
const QColor kOwing = QColor::fromRgba(0xFFC75146);


// Read from the state at each call and not kept, so a card painted after a change of account takes
// the new user.
std::optional<UserInfo> signedIn(StateContainer &c) { return c.read(UserProviders::userInfo); }

// The card list: a tap on a card's mark toggles it, anywhere else opens it; Space toggles the
// current card, Enter opens it.
class CardList : public AppListView {
public:
    // Gives the mark's rectangle for a row's visual rectangle, in the same viewport coordinates,
    // so that a press point can be tested against it.
    std::function<QRectF(const QRect &row)> markArea;
    std::function<void(int item)> onMark;
    std::function<void(int item)> onOpen;
    // The number of records without the footer. It must be set before any input arrives, because
    // it is called without the check the other callbacks get.
    std::function<int()> rowCount;

    explicit CardList(QWidget *parent) : AppListView(parent) {
        connect(this, &AppListView::itemClicked, this, [this](int item) {
            // Taking the point also clears it, so one press decides one click. An activation with
            // no press behind it, such as Enter, finds no point and opens the card.
            const std::optional<QPoint> at = std::exchange(m_press, std::nullopt);
            // The footer is an item too: with 20 records the list has items 0 to 20, and a click
            // on item 20 ends here.
            if (item < 0 || item >= rowCount())
                return;
            // The signal carries an item number while the model is indexed by row, so it is
            // converted before visualRect() is asked.
            const QModelIndex idx = model()->index(rowForItem(item), 0);
            if (at && markArea && markArea(visualRect(idx)).contains(*at)) {
                if (onMark) onMark(item);
            } else if (onOpen) {
                onOpen(item);
            }
        });
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        // Stored before the base class sees the press, so the point is there whenever itemClicked
        // follows. It is in viewport coordinates, like visualRect().
        m_press = e->position().toPoint();
        AppListView::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Forgets a press that never became a click, for example one dragged off the card.
        // Otherwise a later Enter could find that old point on the mark and toggle the card
        // instead of opening it.
        m_press.reset();
        // Space with a modifier, or on the footer or with no current card, falls through to the
        // base class.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
            const QModelIndex cur = currentIndex();
            const int item = cur.isValid() ? itemForRow(cur.row()) : -1;
            if (item >= 0 && item < rowCount()) {
                if (onMark) onMark(item);
                return;
            }
        }
        AppListView::keyPressEvent(e);
    }

private:
    // Where the last press landed; empty once a click has used it or a key was pressed.
    std::optional<QPoint> m_press;
};

// Column 1 of a row: the row number and the mark. Any click in the cell toggles the row.
class SelectCell : public StatisticCellRenderer {
public:
    // Toggling goes by the record's id, so it does not depend on the row's position; the index
    // serves only for the number shown. The page is held weakly because a table may keep the
    // renderer longer than the page lives.
    SelectCell(QPointer<CarGoodsListPage> page, qint64 id, int index) : m_page(page), m_id(id), m_index(index) {}
    // About the column's inner width: the kit places it left in a tablet table.
    QSizeF naturalSize() const override { return {68, 24}; }
    void paint(QPainter *p, const QRectF &box, const QWidget *context) const override {
        // With the page gone the cell still paints, as unmarked.
        const bool selected = m_page && m_page->isSelected(m_id);
        const EntityThemePalette pal = entityPalette(context);
        p->save();
        p->setFont(KitMetrics::font(13, 700));
        p->setPen(selected ? KitTheme::textTint(KitTheme::current().primary) : KitMetrics::withAlpha(pal.strongText, 0.72));
        // The number is right-aligned in the first 30 pixels, so its digits line up from row to
        // row; the mark starts at 38 and ends at 60, inside the natural width of 68.
        p->drawText(QRectF(box.left(), box.top(), 30, box.height()), Qt::AlignRight | Qt::AlignVCenter,
                    QString::number(m_index + 1));
        CarGoodsHeaderCard::paintSelectMark(p, QRectF(box.left() + 38, box.center().y() - 11, 22, 22), selected, context);
        p->restore();
    }
    // The position is ignored, and the click is reported as handled even when the page is gone.
    bool click(const QPointF &) override {
        if (m_page) m_page->toggleItem(m_id);
        return true;
    }

private:
    QPointer<CarGoodsListPage> m_page;
    qint64 m_id;
    int m_index;
};

// The header of column 1: the mark alone in a 36 by 36 tap area; it toggles every loaded row.
class SelectAllHeader : public StatisticCellRenderer {
public:
    explicit SelectAllHeader(QPointer<CarGoodsListPage> page) : m_page(page) {}
    // The column's inner width, so the 36 by 36 tap area stands in its middle wherever the kit
    // places the renderer.
    QSizeF naturalSize() const override { return {76, 36}; }
    // In the renderer's own coordinates: (76 - 36) / 2 = 20 puts the area in the middle of the
    // natural width. paint() moves it to the box, while click() compares it as it is, so click
    // positions must be relative to the renderer's top left.
    static QRectF tapArea() { return {20, 0, 36, 36}; }
    void paint(QPainter *p, const QRectF &box, const QWidget *context) const override {
        const QRectF area = tapArea().translated(box.topLeft());
        // Taking 8 from each side leaves a 20 by 20 mark inside the 36 by 36 area.
        CarGoodsHeaderCard::paintSelectMark(p, area.adjusted(8, 8, -8, -8), m_page && m_page->allSelected(), context);
    }
    bool click(const QPointF &pos) override {
        // Beside the tap area the click is reported as not handled.
        if (!tapArea().contains(pos)) return false;
        // With no rows loaded the click is still taken but changes nothing.
        if (m_page && !m_page->rows().isEmpty()) m_page->toggleAll();
        return true;
    }

private:
    QPointer<CarGoodsListPage> m_page;
};

// Joins name and amount pairs with two spaces, so costs "A" of 10 and "B" of 5 read like "A 10  B
// 5"; a record without any gives "-".
QString chargesText(const CarGoodsItem &item) {
    QStringList parts;
    for (const CarGoodsNamedAmount &cost : item.namedAmounts())
        parts << cost.name + u' ' + CarGoodsText::number(cost.amount);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral("  "));
}

// A line of 1 by 20 pixels. Its colour is looked up at each paint, so it follows the palette in
// force.
class VerticalRule : public QWidget {
public:
    VerticalRule() { setFixedSize(1, 20); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), entityPalette(this).outline); }
};

}  // namespace

CarGoodsListPage::CarGoodsListPage(QWidget *parent)
    : ListFrame(QStringLiteral("车货记录"), QStringLiteral("CarGoodsListPage"), ListSource::of(CarGoodsListProvider::listState),
                parent), TapCardDetailGuideMixin(this),
      m_state(StateContainer::required()) {
    PageCalls::tieToAccount(this);
    QPointer<CarGoodsListPage> self(this);
    auto *cards = new CardList(nullptr);
    cards->setAccessibleName(QStringLiteral("车货记录"));
    cards->rowCount = [this] { return int(m_rows.size()); };
    // A row's rectangle includes the gap that cardRowHeight() adds under the card, so the gap is
    // cut off first. The text scale must be the one paintCardRow() uses, or the tap area would
    // drift away from the painted mark.
    cards->markArea = [this](const QRect &row) {
        return CarGoodsHeaderCard::markArea(QRectF(row).adjusted(0, 0, 0, -CarGoodsHeaderCard::kGap),
                                            TextScaleScope::of(cardList()));
    };
    // CardList has already checked the item against rowCount, so at() stays within the list here
    // and in onOpen.
    cards->onMark = [this](int item) { toggleItem(m_rows.at(item).id); };
    cards->onOpen = [this](int item) { _openDetail(m_rows.at(item)); };
    // One extra row at the end is the footer: no spinner, and the next page is asked for when it
    // comes into view.
    PagedListView cardView;
    cardView.widget = cards;
    // With 0 records the list still has one item, the footer. Code that takes an item number must
    // therefore expect one equal to m_rows.size().
    cardView.setItemCount = [self](int count) {
        if (self) self->cardList()->setItemCount(count + 1);
    };
    // Keeps what the footer needs and repaints: if the footer is in view, that paint shows the new
    // text and may itself ask for the next page.
    cardView.setPaging = [self](bool, bool hasMore, std::function<void()> loadMore) {
        if (!self) return;
        self->m_hasMore = hasMore;
        self->m_loadMore = std::move(loadMore);
        self->cardList()->viewport()->update();
    };
    const auto loading = [](bool table) {
        return PagedListBinding::Options{
            .emptyText = {}, .pullToRefresh = true,
            .loadingView = [table] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), table); }};
    };
    // Both heads are built here whatever the width, so the buttons, time panels and count label of
    // both layouts exist from now on. sync() and syncSelection() rely on this when they write to
    // them without a null check.
    setList({.cardsName = QStringLiteral("carGoodsCards"),
             .tableName = QStringLiteral("carGoodsTable"),
             .cards = cards,
             .cardInset = 1,
             .cardGap = CarGoodsHeaderCard::kGap,
             .cardHeight = [this](int item) { return cardRowHeight(item); },
             .paintCard = [this](QPainter *p, const QRect &rect, int item,
                                 const AppListView::RowState &st) { paintCardRow(p, rect, item, st.hovered || st.pressed); },
             .cardView = cardView,
             .fillTable = [this](StatisticTableArgs &args) { fillTable(args); },
             .cardStates = loading(false),
             .tableStates = loading(true),
             .compactHead = buildCardHead(),
             .wideHead = buildTableHead(),
             .layout = [](const QWidget *page, int w) {
                 // The same test picks the text scale in the body below; the two must agree, or
                 // the table would get the cards' scale.
                 const bool tablet = BorrowAdaptiveLayout::useTabletListLayout(page, w);
                 if (tablet)
                     return Layout{.table = true, .wideHead = true, .inner = QMargins(10, 8, 10, 6)};
                 return Layout{.inner = StatisticAdaptiveLayout::pagePadding(w, page), .spacing = 10, .maxWidth = 1120};
             },
             // The cards take the report body's text scale, the table the page's.
             .body = [](QWidget *column) {
                 return new CappedWidthBody(column, 1120, [](const QWidget *body, int w) {
                     // The surrounding scale is taken from the parent, since the body's own scale
                     // is the value being worked out here. Without a parent it counts as 1.0.
                     const QWidget *outer = body->parentWidget();
                     const double ambient = outer ? TextScaleScope::of(outer) : 1.0;
                     if (BorrowAdaptiveLayout::useTabletListLayout(body, w))
                         return ambient;
                     return StatisticAdaptiveLayout::bodyTextScale(SettingsAdaptiveLayout::pageTextScale(w), ambient,
                                                                   StatisticAdaptiveLayout::compactHeaderScale());
                 });
             },
             // This year when no range was chosen (or "全部" was left).
             .start = [this] { source().time().initialize({}); }});
    table()->setAccessibleName(QStringLiteral("车货记录"));

    // The card texts and their heights are built from the signed-in user, so a change of user has
    // to reach the list as well as the rows.
    m_subscriptions << m_state.subscribe(UserProviders::userInfo, this, [this] {
        cardList()->viewport()->update();
        sync();
    });
}

// Called here and not left to a base destructor, because by then this class's members and
// overrides would be gone.
CarGoodsListPage::~CarGoodsListPage() { dispose(); }

// Above the cards: the time panel and the two buttons.
QWidget *CarGoodsListPage::buildCardHead() {
    // The buttons are the page's children: they call it only while it stands.
    const auto summary = [this] { _openSummary(); };
    const auto toggleAllMarks = [this] { toggleAll(); };
    auto *head = new QWidget;
    auto *headCol = new QVBoxLayout(head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(10);
    m_cardTime = makeTimePanel(false);
    headCol->addWidget(m_cardTime);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cardSummary = new CarGoodsCompactButton(QStringLiteral("汇总车货"), summary, false, true);
    // The table's button has the same object name, so a search by name can meet two;
    // summaryButton() gives the one that belongs to the current layout. The select-all buttons are
    // paired in the same way.
    m_cardSummary->setObjectName(QStringLiteral("summaryButton"));
    m_cardSelectAll = new CarGoodsCompactButton(QStringLiteral("全选"), toggleAllMarks, true, true);
    m_cardSelectAll->setObjectName(QStringLiteral("selectAllButton"));
    buttons->addWidget(m_cardSummary, 1);
    buttons->addWidget(m_cardSelectAll, 1);
    headCol->addLayout(buttons);
    return new StatisticSurfaceCard(head, QMargins(14, 12, 14, 12));
}

// Above the table: one line of the time panel, the two buttons and the count.
QWidget *CarGoodsListPage::buildTableHead() {
    // The buttons are the page's children: they call it only while it stands.
    const auto summary = [this] { _openSummary(); };
    const auto toggleAllMarks = [this] { toggleAll(); };
    auto *line = new QWidget;
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(8);
    m_tableTime = makeTimePanel(true);
    // The only stretching item of the line: the time panel takes the width that the buttons and
    // the count leave over.
    lineRow->addWidget(m_tableTime, 1);
    m_tableSummary = new CarGoodsCompactButton(QStringLiteral("汇总车货"), summary, false, false);
    m_tableSummary->setObjectName(QStringLiteral("summaryButton"));
    m_tableSummary->setFixedWidth(96);
    m_tableSelectAll = new CarGoodsCompactButton(QStringLiteral("全选"), toggleAllMarks, true, false);
    m_tableSelectAll->setObjectName(QStringLiteral("selectAllButton"));
    // The label changes between "全选" and "取消全选"; a fixed width keeps the rest of the line from
    // shifting when it does.
    m_tableSelectAll->setFixedWidth(88);
    lineRow->addWidget(m_tableSummary);
    lineRow->addWidget(m_tableSelectAll);
    lineRow->addWidget(new VerticalRule, 0, Qt::AlignVCenter);
    lineRow->addWidget(new KitText(QStringLiteral("记录数"), 13, 500, [](const QWidget *w) { return entityPalette(w).mutedText; }));
    // Shows 0 until the first sync(). The label exists only in the table's head, but it is kept up
    // to date under the card layout too.
    m_count = new KitText(QStringLiteral("0"), 15, 800, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_count->setObjectName(QStringLiteral("recordCount"));
    lineRow->addWidget(m_count);
    auto *tableHead = new StatisticSurfaceCard(line, QMargins(12, 6, 12, 6));
    TextScaleScope::setScale(tableHead, StatisticAdaptiveLayout::compactHeaderScale());
    return tableHead;
}

CarGoodsCompactButton *CarGoodsListPage::summaryButton() const { return isTableLayout() ? m_tableSummary : m_cardSummary; }
CarGoodsCompactButton *CarGoodsListPage::selectAllButton() const {
    return isTableLayout() ? m_tableSelectAll : m_cardSelectAll;
}
QString CarGoodsListPage::countText() const { return m_count->text(); }

// The columns are described in three places that must stay in step: the list of 11 columns, the
// switch over 0 to 10 in cellBuilder, and the bound of 11 in rowBuilder. A new column needs all
// three, at the same position.
void CarGoodsListPage::fillTable(StatisticTableArgs &args) {
    QPointer<CarGoodsListPage> self(this);
    // The role labels are fixed when the table is filled; the two amount headings come from the
    // user signed in at that moment.
    const SaleRoleLabels labels(signedIn(m_state));
    auto first = StatisticTableColumn::of(QString(), 84, false, StatisticColumnKind::index);
    first.header = std::make_shared<SelectAllHeader>(self);
    args.columns = {first,
                    StatisticTableColumn::of(QStringLiteral("日期"), 132, false, StatisticColumnKind::date),
                    StatisticTableColumn::of(QStringLiteral("扎账人"), 88, false, StatisticColumnKind::name),
                    StatisticTableColumn::of(QStringLiteral("总件数"), 72, true),
                    StatisticTableColumn::of(QStringLiteral("总重量"), 72, true),
                    StatisticTableColumn::of(QStringLiteral("总样数"), 72, true),
                    StatisticTableColumn::of(QStringLiteral("附加"), 140, false),
                    StatisticTableColumn::of(labels.shouldAmountLabel(), 88, true),
                    StatisticTableColumn::of(labels.realAmountLabel(), 88, true),
                    StatisticTableColumn::of(QStringLiteral("欠款"), 88, true),
                    StatisticTableColumn::of(QStringLiteral("备注"), 120, false, StatisticColumnKind::note)};
    args.cellBuilder = [self](int row, int c) -> StatisticTableCellData {
        // The table may ask for a row after a reload has shortened the list, or after the page has
        // gone; it then gets a blank cell.
        if (!self || row >= self->m_rows.size()) return {};
        const CarGoodsItem &r = self->m_rows.at(row);
        switch (c) {
        // The text stays empty because the renderer draws both the number and the mark. It gets
        // the row from 0 and shows it from 1.
        case 0: return {QString(), {}, {}, std::make_shared<SelectCell>(self, r.id, row)};
        case 1: return {r.dateTimeText(), {}, {}, {}};
        case 2: return {r.operator_name, {}, {}, {}};
        case 3: return {CarGoodsText::number(r.count), {}, {}, {}};
        case 4: return {CarGoodsText::number(r.weight), {}, {}, {}};
        case 5: return {CarGoodsText::number(r.category), {}, {}, {}};
        case 6: return {chargesText(r), {}, {}, {}};
        case 7: return {r.displayShouldAmount(), {}, {}, {}};
        case 8: return {r.displayRealAmount(), kPaid, 700, {}};
        case 9: return {r.displayDebtAmount(), kOwing, 700, {}};
        case 10: return {r.note.isEmpty() ? QStringLiteral("-") : r.note, {}, {}, {}};
        default: return {};
        }
    };
    // The copy is taken after cellBuilder was assigned; placed earlier, it would capture an empty
    // function, and calling that throws. Being a copy, it does not depend on args staying alive.
    args.rowBuilder = [cells = args.cellBuilder](int row) {
        QList<StatisticTableCellData> out;
        for (int c = 0; c < 11; ++c) out << cells(row, c);
        return out;
    };
    args.rowTapBuilder = [self](int row) -> std::function<void()> {
        if (!self || row >= self->m_rows.size()) return {};
        // Copied, because sync() replaces m_rows and a reference into it would dangle. The tap
        // opens the record this row had when the callback was built.
        const CarGoodsItem item = self->m_rows.at(row);
        return [self, item] {
            if (self) self->_openDetail(item);
        };
    };
    args.frozenColumnCount = 1;
    args.firstRowKey = m_firstRowKey;
}

// ---- state ---------------------------------------------------------------------------------

void CarGoodsListPage::sync() {
    // The old count is taken before the rows are replaced; only a different count makes the card
    // list read its rows again, and otherwise a repaint is enough to show the new data.
    const qsizetype before = m_rows.size();
    m_rows = m_state.read(CarGoodsListProvider::listState).listInfo.data;
    m_count->setText(QString::number(m_rows.size()));
    if (m_rows.size() != before)
        cardList()->reloadRows();
    // Has to follow the new m_rows, since the label depends on which rows are loaded: if all 20
    // were marked and a second page adds 20 unmarked ones, it goes back from "取消全选" to "全选".
    syncSelection();
    if (isTableLayout())
        scheduleTapCardDetailGuide(!m_rows.isEmpty(), true);
}

void CarGoodsListPage::syncSelection() {
    const QString label = selectAllLabel();
    // Both buttons are updated, not just the one in view, so a switch of layout finds the right
    // label.
    for (CarGoodsCompactButton *b : {m_cardSelectAll, m_tableSelectAll}) {
        b->setText(label);
        b->setEnabled(!m_rows.isEmpty());
    }
    // Marks are painted from m_selected and not stored in the views, so a change shows only after
    // a repaint.
    cardList()->viewport()->update();
    table()->viewport()->update();
}

bool CarGoodsListPage::allSelected() const {
    // Without this the loop would find nothing unmarked in an empty list and the button would
    // offer to clear it.
    if (m_rows.isEmpty())
        return false;
    // Tests each id instead of comparing sizes, because m_selected can still hold ids of records
    // that are no longer loaded.
    for (const CarGoodsItem &r : m_rows)
        if (!m_selected.contains(r.id))
            return false;
    return true;
}

QString CarGoodsListPage::selectAllLabel() const {
    return allSelected() ? QStringLiteral("取消全选") : QStringLiteral("全选");
}

void CarGoodsListPage::toggleItem(qint64 id) {
    // remove() tells whether the id was there: if it was, the mark is now off; if not, it is put
    // on.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    syncSelection();
}

void CarGoodsListPage::toggleAll() {
    // Must be read before the set is cleared, as afterwards it would be false for any list and the
    // marks could never be taken off. With 2 of 3 rows marked it is false, so all 3 end up marked.
    const bool all = allSelected();
    m_selected.clear();
    if (!all)
        for (const CarGoodsItem &r : m_rows)
            m_selected.insert(r.id);
    syncSelection();
}

void CarGoodsListPage::timeChanged() {
    // Marks do not carry over to another range. Left in place, they would show again as soon as
    // the same records were loaded.
    m_selected.clear();
    syncSelection();
    reload();
}

void CarGoodsListPage::_openSummary() {
    // Goes through m_rows, so the summary gets the records in list order, not in the order they
    // were marked, and ids that are not loaded drop out.
    QList<CarGoodsItem> chosen;
    for (const CarGoodsItem &r : m_rows)
        if (m_selected.contains(r.id))
            chosen << r;
    if (chosen.isEmpty()) {
        Toast::show(QStringLiteral("请先选择要汇总的车货"));
        return;
    }
    // The records travel as copies inside the variant, so a later reload of this list does not
    // alter what was passed on.
    NavigatorUtils::push(this, QStringLiteral("/car_goods_summary_page"),
                         {.arguments = QVariantMap{{QStringLiteral("items"), QVariant::fromValue(chosen)}}});
}

void CarGoodsListPage::_openDetail(const CarGoodsItem &item) {
    QPointer<CarGoodsListPage> self(this);
    // Page 1 again only when the detail changed something, and only for the same account.
    const std::function<void()> reload = PageCalls::bound(this, [self] {
        if (self) self->reload();
    });
    NavigatorUtils::push(this, QStringLiteral("/car_goods_detail_page"),
                         {.arguments = RouteIds::carGoods(item.id),
                          .resultCallback = [reload](const QVariant &result) {
                              // A page closed without a result gives an invalid variant, which
                              // converts to false, so nothing is reloaded.
                              if (result.toBool()) reload();
                          }});
}

// ---- layout and painting -------------------------------------------------------------------

void CarGoodsListPage::layoutChanged(bool switched) {
    // The cards follow the window's width (the frame re-read them on a switch).
    if (!switched)
        cardList()->reloadRows();
}

int CarGoodsListPage::cardRowHeight(int item) const {
    // Covers the footer, whose item number equals m_rows.size().
    if (item < 0 || item >= m_rows.size())
        return LoadMoreFooter::kHeight;
    const CarGoodsHeaderCard::Texts t = CarGoodsHeaderCard::texts(m_rows.at(item), signedIn(m_state));
    // Before the first layout the viewport has no width, so 360 stands in and the height is worked
    // out for 358. The 2 pixels are the inset of 1 on each side that paintCardRow() applies.
    const int width = cardList()->viewport()->width() > 0 ? cardList()->viewport()->width() : 360;
    // The texts, width and scale must match those used in painting, or the card would not fit its
    // row. The fraction is cut off before the gap is added, so 120.6 counts as 120.
    return int(CarGoodsHeaderCard::height(t, width - 2, true, TextScaleScope::of(cardList()))) + CarGoodsHeaderCard::kGap;
}

void CarGoodsListPage::paintCardRow(QPainter *p, const QRect &rect, int item, bool hovered) {
    if (item >= m_rows.size()) {
        // The footer row fills the gap below it too.
        p->save();
        p->setFont(KitMetrics::font(12));
        p->setPen(entityPalette(cardList()).mutedText);
        p->drawText(rect.adjusted(0, 0, 0, CarGoodsHeaderCard::kGap), Qt::AlignCenter, m_hasMore ? QStringLiteral("正在加载更多") : QStringLiteral("已经全部加载完毕"));
        p->restore();
        // The footer can be painted many times before the timer fires; the flag lets those paints
        // queue just one request.
        if (m_hasMore && !m_moreQueued) {
            m_moreQueued = true;
            QPointer<CarGoodsListPage> self(this);
            // Put off until control is back in the event loop, because loading changes the state
            // and the list, which must not happen in the middle of a paint.
            QTimer::singleShot(0, this, [self] {
                if (!self) return;
                // Cleared before the call, so a footer painted again during or after the load can
                // ask for the page after it.
                self->m_moreQueued = false;
                // Asked again, since setPaging may have run between the paint and this call.
                if (self->m_hasMore) callStored(self->m_loadMore);
            });
        }
        return;
    }
    const CarGoodsItem &r = m_rows.at(item);
    const QRectF box = QRectF(rect).adjusted(1, 0, -1, 0);
    // The mark is read from m_selected at paint time, which is why a toggle needs no more than a
    // viewport update.
    CarGoodsHeaderCard::paint(p, box, CarGoodsHeaderCard::texts(r, signedIn(m_state)), m_selected.contains(r.id), true, cardList(),
                              TextScaleScope::of(cardList()), hovered);
}
