#include "home/page/statistic/car_goods_list_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include "provider/list_source.h"
#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/car_goods_list_provider.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/page_calls.h"
#include "provider/paged_list_binding.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/load_more_footer.h"
#include "widgets/my_app_bar.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_scale_scope.h"
#include "widgets/time_selector_panel.h"
#include "widgets/stored_callback.h"

namespace {

const QColor kPaid = QColor::fromRgba(0xFF2E7D32);
const QColor kOwing = QColor::fromRgba(0xFFC75146);


std::optional<UserInfo> signedIn(StateContainer &c) { return c.read(UserProviders::userInfo); }

// The card list: a tap on a card's mark toggles it, anywhere else opens it; Space toggles the
// current card, Enter opens it.
class CardList : public AppListView {
public:
    std::function<QRectF(const QRect &row)> markArea;
    std::function<void(int item)> onMark;
    std::function<void(int item)> onOpen;
    std::function<int()> rowCount;

    explicit CardList(QWidget *parent) : AppListView(parent) {
        connect(this, &AppListView::itemClicked, this, [this](int item) {
            const std::optional<QPoint> at = std::exchange(m_press, std::nullopt);
            if (item < 0 || item >= rowCount())
                return;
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
        m_press = e->position().toPoint();
        AppListView::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override {
        m_press.reset();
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
    std::optional<QPoint> m_press;
};

// Column 1 of a row: the row number and the mark. Any click in the cell toggles the row.
class SelectCell : public StatisticCellRenderer {
public:
    SelectCell(QPointer<CarGoodsListPage> page, qint64 id, int index) : m_page(page), m_id(id), m_index(index) {}
    // About the column's inner width: the kit places it left in a tablet table.
    QSizeF naturalSize() const override { return {68, 24}; }
    void paint(QPainter *p, const QRectF &box, const QWidget *context) const override {
        const bool selected = m_page && m_page->isSelected(m_id);
        const EntityThemePalette pal = entityPalette(context);
        p->save();
        p->setFont(KitMetrics::font(13, 700));
        p->setPen(selected ? KitTheme::textTint(KitTheme::current().primary) : KitMetrics::withAlpha(pal.strongText, 0.72));
        p->drawText(QRectF(box.left(), box.top(), 30, box.height()), Qt::AlignRight | Qt::AlignVCenter,
                    QString::number(m_index + 1));
        CarGoodsHeaderCard::paintSelectMark(p, QRectF(box.left() + 38, box.center().y() - 11, 22, 22), selected, context);
        p->restore();
    }
    bool click(const QPointF &) override {
        if (m_page) m_page->_toggleItem(m_id);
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
    static QRectF tapArea() { return {20, 0, 36, 36}; }
    void paint(QPainter *p, const QRectF &box, const QWidget *context) const override {
        const QRectF area = tapArea().translated(box.topLeft());
        CarGoodsHeaderCard::paintSelectMark(p, area.adjusted(8, 8, -8, -8), m_page && m_page->allSelected(), context);
    }
    bool click(const QPointF &pos) override {
        if (!tapArea().contains(pos)) return false;
        if (m_page && !m_page->rows().isEmpty()) m_page->_toggleAll();
        return true;
    }

private:
    QPointer<CarGoodsListPage> m_page;
};

StatisticTableColumn column(const QString &title, double width, Qt::Alignment align, bool numeric,
                            StatisticColumnKind kind = StatisticColumnKind::text) {
    StatisticTableColumn c;
    c.title = title;
    c.width = width;
    c.alignment = align;
    c.numeric = numeric;
    c.kind = kind;
    return c;
}

QString chargesText(const CarGoodsItem &item) {
    QStringList parts;
    for (const CarGoodsNamedAmount &cost : item.namedAmounts())
        parts << cost.name + u' ' + CarGoodsText::number(cost.amount);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral("  "));
}

class VerticalRule : public QWidget {
public:
    VerticalRule() { setFixedSize(1, 20); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), entityPalette(this).outline); }
};

}  // namespace

CarGoodsListPage::CarGoodsListPage(QWidget *parent)
    : QWidget(parent), TapCardDetailGuideMixin(this), m_state(StateContainer::required()) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("CarGoodsListPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new MyAppBar(QStringLiteral("车货记录"), {}, {}, std::nullopt, this);
    outer->addWidget(m_appBar);
    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    outer->addWidget(body, 1);

    QPointer<CarGoodsListPage> self(this);
    const auto timeChanged = [self](TimeFilterType type, qint64 start, qint64 end) {
        if (self) self->_onTimeChanged(type, start, end);
    };
    const auto summary = [self] {
        if (self) self->_openSummary();
    };
    const auto toggleAll = [self] {
        if (self) self->_toggleAll();
    };

    // Cards: the header card with the time panel and the two buttons, then the list.
    m_cardColumn = new QWidget;
    auto *cardCol = new QVBoxLayout(m_cardColumn);
    cardCol->setSpacing(10);
    auto *head = new QWidget;
    auto *headCol = new QVBoxLayout(head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(10);
    m_cardTime = new TimeSelectorPanel({.onChanged = timeChanged, .initialType = TimeFilterType::year});
    headCol->addWidget(m_cardTime);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cardSummary = new CarGoodsCompactButton(QStringLiteral("汇总车货"), summary, false, true);
    m_cardSummary->setObjectName(QStringLiteral("summaryButton"));
    m_cardSelectAll = new CarGoodsCompactButton(QStringLiteral("全选"), toggleAll, true, true);
    m_cardSelectAll->setObjectName(QStringLiteral("selectAllButton"));
    buttons->addWidget(m_cardSummary, 1);
    buttons->addWidget(m_cardSelectAll, 1);
    headCol->addLayout(buttons);
    cardCol->addWidget(new StatisticSurfaceCard(head, QMargins(14, 12, 14, 12)));
    auto *cards = new CardList(nullptr);
    m_cards = cards;
    m_cards->setObjectName(QStringLiteral("carGoodsCards"));
    m_cards->setAccessibleName(QStringLiteral("车货记录"));
    m_cards->setRowInsets(1, CarGoodsHeaderCard::kGap);
    m_cards->setItemExtentBuilder([this](int item) { return cardRowHeight(item); });
    m_cards->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        paintCardRow(p, rect, item, st.hovered || st.pressed);
    });
    cards->rowCount = [this] { return int(m_rows.size()); };
    cards->markArea = [this](const QRect &row) {
        return CarGoodsHeaderCard::markArea(QRectF(row).adjusted(0, 0, 0, -CarGoodsHeaderCard::kGap),
                                            TextScaleScope::of(m_cards));
    };
    cards->onMark = [this](int item) { _toggleItem(m_rows.at(item).id); };
    cards->onOpen = [this](int item) { _openDetail(m_rows.at(item)); };
    m_cardBinding = makeCardBinding();
    cardCol->addWidget(m_cardBinding, 1);
    m_cardPanel = new StatisticAdaptiveBody(m_cardColumn, 1120);
    m_stack->addWidget(m_cardPanel);

    // Table: a one-line header card, then the table.
    m_tablePanel = new QWidget;
    auto *tableCol = new QVBoxLayout(m_tablePanel);
    tableCol->setContentsMargins(10, 8, 10, 6);
    tableCol->setSpacing(8);
    auto *line = new QWidget;
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(8);
    m_tableTime = new TimeSelectorPanel({.onChanged = timeChanged, .initialType = TimeFilterType::year, .compact = true});
    lineRow->addWidget(m_tableTime, 1);
    m_tableSummary = new CarGoodsCompactButton(QStringLiteral("汇总车货"), summary, false, false);
    m_tableSummary->setObjectName(QStringLiteral("summaryButton"));
    m_tableSummary->setFixedWidth(96);
    m_tableSelectAll = new CarGoodsCompactButton(QStringLiteral("全选"), toggleAll, true, false);
    m_tableSelectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_tableSelectAll->setFixedWidth(88);
    lineRow->addWidget(m_tableSummary);
    lineRow->addWidget(m_tableSelectAll);
    lineRow->addWidget(new VerticalRule, 0, Qt::AlignVCenter);
    lineRow->addWidget(new KitText(QStringLiteral("记录数"), 13, 500, [](const QWidget *w) { return entityPalette(w).mutedText; }));
    m_count = new KitText(QStringLiteral("0"), 15, 800, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_count->setObjectName(QStringLiteral("recordCount"));
    lineRow->addWidget(m_count);
    auto *headCard = new StatisticSurfaceCard(line, QMargins(12, 6, 12, 6));
    TextScaleScope::setScale(headCard, StatisticAdaptiveLayout::compactHeaderScale());
    tableCol->addWidget(headCard);
    m_table = new StatisticSpreadsheetView;
    m_table->setObjectName(QStringLiteral("carGoodsTable"));
    m_table->setAccessibleName(QStringLiteral("车货记录"));
    m_tableBinding = makeTableBinding();
    tableCol->addWidget(m_tableBinding, 1);
    m_stack->addWidget(m_tablePanel);

    m_subscriptions << m_state.subscribe(CarGoodsListProvider::listState, this, [this] { sync(); });
    m_subscriptions << m_state.subscribe(UserProviders::userInfo, this, [this] {
        m_cards->viewport()->update();
        sync();
    });
    sync();
    relayout();

    // After the first frame: this year when nothing is chosen (or "全部" was left), then page 1.
    PageCalls::afterPaint(this, [this] {
        if (m_started)
            return;
        m_started = true;
        auto &list = m_state.notifier(CarGoodsListProvider::listState);
        if (list.state().startDate == 0) {
            const MoDateUtils::DateRange year = MoDateUtils::getDateRangeTimestamps(Clock::now().date().year());
            list.changeTime(TimeFilterType::year, year.start, year.end);
        }
        (void)binding()->load();
    });
}

CarGoodsListPage::~CarGoodsListPage() { dispose(); }

PagedListBinding *CarGoodsListPage::binding() const { return m_tablet ? m_tableBinding : m_cardBinding; }
TimeSelectorPanel *CarGoodsListPage::timePanel() const { return m_tablet ? m_tableTime : m_cardTime; }
CarGoodsCompactButton *CarGoodsListPage::summaryButton() const { return m_tablet ? m_tableSummary : m_cardSummary; }
CarGoodsCompactButton *CarGoodsListPage::selectAllButton() const {
    return m_tablet ? m_tableSelectAll : m_cardSelectAll;
}
QString CarGoodsListPage::countText() const { return m_count->text(); }

PagedListBinding *CarGoodsListPage::makeCardBinding() {
    QPointer<CarGoodsListPage> self(this);
    PagedListView view;
    view.widget = m_cards;
    // One extra row at the end is the footer: no spinner, and the next page is asked for when it
    // comes into view.
    view.setItemCount = [self](int count) {
        if (self) self->m_cards->setItemCount(count + 1);
    };
    view.setPaging = [self](bool, bool hasMore, std::function<void()> loadMore) {
        if (!self) return;
        self->m_hasMore = hasMore;
        self->m_loadMore = std::move(loadMore);
        self->m_cards->viewport()->update();
    };
    auto *b = new PagedListBinding(ListSource::of(CarGoodsListProvider::listState, {}, m_state).bind(), view,
                                   {.emptyText = {}, .pullToRefresh = true,
                                    .loadingView = [] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), false); }});
    b->setObjectName(QStringLiteral("cardBinding"));
    return b;
}

PagedListBinding *CarGoodsListPage::makeTableBinding() {
    QPointer<CarGoodsListPage> self(this);
    PagedListView view = PagedListView::of(m_table, [self](StatisticTableArgs &args) {
        if (!self) return;
        const SaleRoleLabels labels(signedIn(self->m_state));
        auto first = column(QString(), 84, Qt::AlignCenter, false, StatisticColumnKind::index);
        first.header = std::make_shared<SelectAllHeader>(self);
        args.columns = {first,
                        column(QStringLiteral("日期"), 132, Qt::AlignCenter, false, StatisticColumnKind::date),
                        column(QStringLiteral("扎账人"), 88, Qt::AlignCenter, false),
                        column(QStringLiteral("总件数"), 72, Qt::AlignCenter, true),
                        column(QStringLiteral("总重量"), 72, Qt::AlignCenter, true),
                        column(QStringLiteral("总样数"), 72, Qt::AlignCenter, true),
                        column(QStringLiteral("附加"), 140, Qt::AlignCenter, false),
                        column(labels.shouldAmountLabel(), 88, Qt::AlignRight, true),
                        column(labels.realAmountLabel(), 88, Qt::AlignRight, true),
                        column(QStringLiteral("欠款"), 88, Qt::AlignRight, true),
                        column(QStringLiteral("备注"), 120, Qt::AlignCenter, false)};
        QPointer<CarGoodsListPage> page = self;
        args.cellBuilder = [page](int row, int c) -> StatisticTableCellData {
            if (!page || row >= page->m_rows.size()) return {};
            const CarGoodsItem &r = page->m_rows.at(row);
            switch (c) {
            case 0: return {QString(), {}, {}, std::make_shared<SelectCell>(page, r.id, row)};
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
        args.rowBuilder = [cells = args.cellBuilder](int row) {
            QList<StatisticTableCellData> out;
            for (int c = 0; c < 11; ++c) out << cells(row, c);
            return out;
        };
        args.rowTapBuilder = [page](int row) -> std::function<void()> {
            if (!page || row >= page->m_rows.size()) return {};
            const CarGoodsItem item = page->m_rows.at(row);
            return [page, item] {
                if (page) page->_openDetail(item);
            };
        };
        args.frozenColumnCount = 1;
        args.firstRowKey = self->m_firstRowKey;
    });
    auto *b = new PagedListBinding(ListSource::of(CarGoodsListProvider::listState, {}, m_state).bind(), view,
                                   {.emptyText = {}, .pullToRefresh = true,
                                    .loadingView = [] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), true); }});
    b->setObjectName(QStringLiteral("tableBinding"));
    return b;
}

// ---- state ---------------------------------------------------------------------------------

void CarGoodsListPage::sync() {
    const CarGoodsListState s = m_state.read(CarGoodsListProvider::listState);
    const qsizetype before = m_rows.size();
    m_rows = s.listInfo.data;
    const TimeSelectorPanel::Params time{.initialType = s.timeFilterType, .startTime = s.startDate, .endTime = s.endDate};
    QPointer<CarGoodsListPage> self(this);
    for (TimeSelectorPanel *panel : {m_cardTime, m_tableTime}) {
        TimeSelectorPanel::Params p = time;
        p.compact = panel == m_tableTime;
        p.onChanged = [self](TimeFilterType type, qint64 start, qint64 end) {
            if (self) self->_onTimeChanged(type, start, end);
        };
        panel->setParams(p);
    }
    m_count->setText(QString::number(m_rows.size()));
    if (m_rows.size() != before)
        m_cards->reloadRows();
    syncSelection();
    if (m_tablet)
        scheduleTapCardDetailGuide(!m_rows.isEmpty(), true);
}

void CarGoodsListPage::syncSelection() {
    const QString label = selectAllLabel();
    for (CarGoodsCompactButton *b : {m_cardSelectAll, m_tableSelectAll}) {
        b->setText(label);
        b->setEnabled(!m_rows.isEmpty());
    }
    m_cards->viewport()->update();
    m_table->viewport()->update();
}

bool CarGoodsListPage::allSelected() const {
    if (m_rows.isEmpty())
        return false;
    for (const CarGoodsItem &r : m_rows)
        if (!m_selected.contains(r.id))
            return false;
    return true;
}

QString CarGoodsListPage::selectAllLabel() const {
    return allSelected() ? QStringLiteral("取消全选") : QStringLiteral("全选");
}

void CarGoodsListPage::_toggleItem(qint64 id) {
    if (!m_selected.remove(id))
        m_selected.insert(id);
    syncSelection();
}

void CarGoodsListPage::_toggleAll() {
    const bool all = allSelected();
    m_selected.clear();
    if (!all)
        for (const CarGoodsItem &r : m_rows)
            m_selected.insert(r.id);
    syncSelection();
}

void CarGoodsListPage::_onTimeChanged(TimeFilterType type, qint64 start, qint64 end) {
    m_selected.clear();
    m_state.notifier(CarGoodsListProvider::listState).changeTime(type, start, end);
    syncSelection();
    (void)binding()->load();
}

void CarGoodsListPage::_openSummary() {
    QList<CarGoodsItem> chosen;
    for (const CarGoodsItem &r : m_rows)
        if (m_selected.contains(r.id))
            chosen << r;
    if (chosen.isEmpty()) {
        Toast::show(QStringLiteral("请先选择要汇总的车货"));
        return;
    }
    NavigatorUtils::push(this, QStringLiteral("/car_goods_summary_page"),
                         {.arguments = QVariantMap{{QStringLiteral("items"), QVariant::fromValue(chosen)}}});
}

void CarGoodsListPage::_openDetail(const CarGoodsItem &item) {
    QPointer<CarGoodsListPage> self(this);
    // Page 1 again only when the detail changed something, and only for the same account.
    const std::function<void()> reload = PageCalls::bound(this, [self] {
        if (self) (void)self->binding()->load();
    });
    NavigatorUtils::push(this, QStringLiteral("/car_goods_detail_page"),
                         {.arguments = RouteIds::carGoods(item.id),
                          .resultCallback = [reload](const QVariant &result) {
                              if (result.toBool()) reload();
                          }});
}

// ---- layout and painting -------------------------------------------------------------------

void CarGoodsListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void CarGoodsListPage::relayout() {
    const bool tablet = BorrowAdaptiveLayout::useTabletListLayout(this, width());
    const QMargins pad = StatisticAdaptiveLayout::pagePadding(width(), this);
    m_cardColumn->layout()->setContentsMargins(pad);
    if (tablet != m_tablet) {
        m_tablet = tablet;
        binding()->reread();
        if (tablet)
            scheduleTapCardDetailGuide(!m_rows.isEmpty(), true);
    }
    m_stack->setCurrentWidget(m_tablet ? m_tablePanel : m_cardPanel);
    m_cards->reloadRows();
}

void CarGoodsListPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

int CarGoodsListPage::cardRowHeight(int item) const {
    if (item < 0 || item >= m_rows.size())
        return LoadMoreFooter::kHeight;
    const CarGoodsHeaderCard::Texts t = CarGoodsHeaderCard::texts(m_rows.at(item), signedIn(m_state));
    const int width = m_cards->viewport()->width() > 0 ? m_cards->viewport()->width() : 360;
    return int(CarGoodsHeaderCard::height(t, width - 2, true, TextScaleScope::of(m_cards))) + CarGoodsHeaderCard::kGap;
}

void CarGoodsListPage::paintCardRow(QPainter *p, const QRect &rect, int item, bool hovered) {
    if (item >= m_rows.size()) {
        p->save();
        p->setFont(KitMetrics::font(12));
        p->setPen(entityPalette(m_cards).mutedText);
        p->drawText(rect, Qt::AlignCenter, m_hasMore ? QStringLiteral("正在加载更多") : QStringLiteral("已经全部加载完毕"));
        p->restore();
        if (m_hasMore && !m_moreQueued) {
            m_moreQueued = true;
            QPointer<CarGoodsListPage> self(this);
            QTimer::singleShot(0, this, [self] {
                if (!self) return;
                self->m_moreQueued = false;
                if (self->m_hasMore) callStored(self->m_loadMore);
            });
        }
        return;
    }
    const CarGoodsItem &r = m_rows.at(item);
    const QRectF box = QRectF(rect).adjusted(1, 0, -1, -CarGoodsHeaderCard::kGap);
    CarGoodsHeaderCard::paint(p, box, CarGoodsHeaderCard::texts(r, signedIn(m_state)), m_selected.contains(r.id), true, m_cards,
                              TextScaleScope::of(m_cards), hovered);
}
