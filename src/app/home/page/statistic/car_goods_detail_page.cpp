/*
 * Shows one truck load with its sales, as cards or as a table, and lets the user modify the load,
 * open a sale or save an Excel workbook. The data lives in a shared holder: reload() asks it for
 * this page's id, and sync() copies the result into m_shown, which the headers, the row callbacks
 * and the export read. Until reload() has set m_started, whatever the holder has is treated as
 * another load's and stays off the page. Changes made from here set m_changed, which leave() hands
 * back when it pops the route.
 */
#include "home/page/statistic/car_goods_detail_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <exception>

#include "common/book_providers.h"
#include "common/mo_exception.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/car_goods_list_provider.h"
#include "data/debt_buyer_provider.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "home/page/statistic/sale_item_widget.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "pages/reports/statistic_status_views.h"
#include "home/provider/home_provider.h"
#include "provider/page_calls.h"
#include "provider/paged_list_binding.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/desktop_save_dialog.h"
#include "util/money_text.h"
#include "util/other_utils.h"
#include "util/share_excel_utils.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/load_more_footer.h"
#include "widgets/my_app_bar.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kPaid = QColor::fromRgba(0xFF2E7D32);
const QColor kOwing = QColor::fromRgba(0xFFC75146);


// Read afresh at each use, because the user decides both the table's columns and the wording of
// the amount labels.
std::optional<UserInfo> signedIn(StateContainer &c) { return c.read(UserProviders::userInfo); }

// The one-pixel line between two figures of the tablet header. Its colour is looked up on each
// paint, so it follows the palette in force.
class VerticalRule : public QWidget {
public:
    VerticalRule() { setFixedSize(1, 28); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), entityPalette(this).outline); }
};

}  // namespace

// DetailFrame wants the header widgets in its own constructor, before any member of this class
// exists. A static builder therefore makes them first and the private constructor receives them,
// moving them into m_headers only after the base has read its pointers. The lambda may capture
// this so early because it is only stored as the buttons' press handler here.
CarGoodsDetailPage::CarGoodsDetailPage(qint64 carGoodsId, QWidget *parent)
    : CarGoodsDetailPage(carGoodsId, buildHeaders([this] { (void)_exportExcel(); }), parent) {}

// Cards under the export button and the load's card; the table under the header card on a
// tablet and on a landscape phone too, where the cards' tall header would leave one sale in view.
CarGoodsDetailPage::CarGoodsDetailPage(qint64 carGoodsId, Headers h, QWidget *parent)
    : DetailFrame({.title = QStringLiteral("车货详情"),
                   .actions = {ActionItem{QStringLiteral("修改车货"), [this] { _openModify(); }}},
                   .objectName = QStringLiteral("CarGoodsDetailPage"),
                   .compactHeader = h.compact,
                   .tabletHeader = h.tablet,
                   .landscape = Landscape::tableUnderHeader,
                   .tablet = {.insets = QMargins(10, 8, 10, 6), .cardInsets = QMargins(12, 8, 12, 8)},
                   .column = Column{.cap = 1120, .spacing = 10}},
                  parent),
      TapCardDetailGuideMixin(this), m_id(carGoodsId), m_state(StateContainer::required()), m_headers(std::move(h)) {
    PageCalls::tieToAccount(this);
    // Not part of the base's arguments because rows() reads m_state, which is set only after the
    // base. It also has to come before the first sync(), which uses the list and the table and,
    // when the sales differ, m_saleRows, a null pointer until installCards has run.
    setRows(rows());
    TextScaleScope::setScale(tabletHeaderCard(), StatisticAdaptiveLayout::compactHeaderScale());
    table()->setObjectName(QStringLiteral("saleTable"));
    table()->setAccessibleName(QStringLiteral("车货明细"));

    m_subscriptions << m_state.subscribe(CarGoodsListProvider::detailState, this, [this] { sync(); });
    // A change of user alone alters the role labels and the columns, so it takes the same path as
    // a new reply.
    m_subscriptions << m_state.subscribe(UserProviders::userInfo, this, [this] { sync(); });
    // Brings the headers into a defined state before any reply: with no load in, the card, the
    // figures and the modify action are hidden and both export buttons are disabled.
    sync();
    PageCalls::afterPaint(this, [this] { guardBack(); });
}

// Makes the headers of both layouts at once, so sync() can fill them without asking which one is
// showing. Only h.compact and h.tablet start without a parent for good; the other widgets get
// theirs from the layouts they are added to, and the caller has to pass the two on to an owner.
CarGoodsDetailPage::Headers CarGoodsDetailPage::buildHeaders(const std::function<void()> &exporter) {
    Headers h;
    h.compact = new QWidget;
    auto *compact = new QVBoxLayout(h.compact);
    compact->setContentsMargins(0, 0, 0, 0);
    compact->setSpacing(10);
    h.cardExport = new CarGoodsCompactButton(QStringLiteral("导出 Excel"), exporter, true, true);
    h.cardExport->setObjectName(QStringLiteral("exportButton"));
    compact->addWidget(h.cardExport);
    h.header = new CarGoodsHeaderCardView;
    compact->addWidget(h.header);

    h.tablet = new QWidget;
    auto *headCol = new QVBoxLayout(h.tablet);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    h.tableExport = new CarGoodsCompactButton(QStringLiteral("导出 Excel"), exporter, true, false);
    h.tableExport->setObjectName(QStringLiteral("exportButton"));
    h.tableExport->setFixedWidth(108);
    first->addWidget(h.tableExport);
    h.title = new KitText(QStringLiteral("车货详情"), 15, 800, [](const QWidget *w) { return entityPalette(w).strongText; });
    h.title->setObjectName(QStringLiteral("tableTitle"));
    h.title->setMaxLines(1);
    first->addWidget(h.title, 1);
    // This row's layout was made without a parent, so its button and title become children of
    // h.tablet only here.
    headCol->addLayout(first);
    h.metricsLine = new QWidget;
    auto *metrics = new QHBoxLayout(h.metricsLine);
    metrics->setContentsMargins(0, 0, 0, 0);
    metrics->setSpacing(0);
    // Six cells with a rule before each but the first, which makes five rules. Labels and values
    // are appended in step, so index i means the same figure in both lists.
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            metrics->addWidget(new VerticalRule, 0, Qt::AlignVCenter);
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(4);
        auto *label = new KitText(QString(), 12, 500, [](const QWidget *w) { return entityPalette(w).mutedText; });
        // Cell 4 is the real amount and cell 5 the debt, by the order of the lists in sync(). The
        // other cells keep an invalid colour, which the value's lambda takes as a request for the
        // strong text colour.
        const QColor color = i == 4 ? kPaid : i == 5 ? kOwing : QColor();
        auto *value = new KitText(QString(), 15, 800, [color](const QWidget *w) {
            return color.isValid() ? KitInk::readable(color, entityPalette(w).surface) : entityPalette(w).strongText;
        });
        label->setMaxLines(1);
        value->setMaxLines(1);
        row->addWidget(label);
        row->addWidget(value, 1);
        h.metricLabels << label;
        h.metricValues << value;
        metrics->addWidget(cell, 1);
    }
    headCol->addWidget(h.metricsLine);
    return h;
}

// Tells DetailFrame where the rows come from and how each form shows them. Both forms read m_shown
// and not the holder, so they change only when sync() has taken over a new detail.
DetailFrame::Rows CarGoodsDetailPage::rows() {
    QPointer<CarGoodsDetailPage> self(this);
    Rows rows;
    // The holder forgets another load's sales when this page asks for its own: from then on they are ours.
    rows.list = ListSource::of(CarGoodsListProvider::detailState, {}, m_state);
    // The load arrives in one request, so there is no paging here: reload() is the first page and
    // the whole. ownRows answers from m_started, so the holder's state does not pass for this
    // page's rows before it has asked for them.
    rows.options = {.firstPage = [this] { return reload(); },
                    .ownRows = [this] { return m_started; },
                    .count = [this] { return int(m_shown.sales.size()); },
                    .whole = true};
    rows.fillTable = [self](StatisticTableArgs &args) {
        if (!self)
            return;
        args.columns = StatisticSaleItemTableConfig::columnsFor(signedIn(self->m_state));
        // The table callbacks look up the sale at call time. A row number left over from a longer
        // list gives an empty cell instead of reading past the end, and so does a call after the
        // page is gone.
        args.rowBuilder = [self](int row) -> QList<StatisticTableCellData> {
            if (!self || row >= self->m_shown.sales.size())
                return {};
            return StatisticSaleItemTableConfig::buildRow(self->m_shown.sales[row], row);
        };
        args.cellBuilder = [self](int row, int column) -> StatisticTableCellData {
            if (!self || row >= self->m_shown.sales.size())
                return {};
            return StatisticSaleItemTableConfig::buildCell(self->m_shown.sales[row], row, column);
        };
        args.rowTapBuilder = [self](int row) -> std::function<void()> {
            if (!self || row >= self->m_shown.sales.size())
                return {};
            // The handler keeps its own copy of the sale, so a tap opens the sale it was made for
            // even if sync() has replaced m_shown since.
            const SaleItem sale = self->m_shown.sales[row];
            return [self, sale] {
                if (self)
                    self->_showSaleDetail(sale);
            };
        };
        args.frozenColumnCount = 2;
        // One key stands for the first sale in both forms: the table receives it here and the
        // cards attach it in installCards.
        args.firstRowKey = self->m_firstRowKey;
    };
    rows.installCards = [this](AppListView *cards) {
        cards->setObjectName(QStringLiteral("saleCards"));
        cards->setAccessibleName(QStringLiteral("车货明细"));
        // A load can hold thousands of sales: the cards are measured in batches, so the first ones
        // paint without waiting for the heights of all.
        cards->setLayoutMode(QListView::Batched);
        cards->setBatchSize(200);
        // The sale cards of the reports; after the last one the end mark, never a further page.
        m_saleRows = new SaleItemCardRows(
            cards,
            [this](int item) -> const SaleItem * {
                // Null means the item has no sale behind it, as with the end row. The pointer goes
                // into m_shown.sales and is no longer valid once sync() replaces m_shown, so it
                // must not be kept.
                return item >= 0 && item < m_shown.sales.size() ? &m_shown.sales[item] : nullptr;
            },
            [this](int item) {
                if (item >= 0 && item < m_shown.sales.size())
                    _showSaleDetail(m_shown.sales[item]);
            });
        cards->setRowPainter([this, cards](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
            // Items run one past the sales because of endRow below: with 3 sales, items 0 to 2 are
            // cards and item 3 is the end mark. The check has to come before the sale is indexed.
            if (item >= m_shown.sales.size()) {
                p->setFont(KitMetrics::font(12));
                p->setPen(entityPalette(cards).mutedText);
                p->drawText(QRect(rect.left(), rect.top(), rect.width(), LoadMoreFooter::kHeight), Qt::AlignCenter,
                            QStringLiteral("已经全部加载完毕"));
                return;
            }
            SaleItemWidget::paint(p, QRectF(rect), m_shown.sales[item], item, m_saleRows->form(), cards, st.hovered,
                                  st.pressed);
        });
        // In the table layout the cards report no area, which leaves the key to the table's first
        // row.
        m_firstRowKey.attach(cards->viewport(), [this]() -> std::optional<QRect> {
            if (isTableLayout())
                return std::nullopt;
            return m_saleRows->firstCardArea();
        });
    };
    rows.endRow = true;
    rows.states = [](bool table) {
        return PagedListBinding::Options{
            .pullToRefresh = true,
            .loadingView = [table] { return new StatisticListLoadingView(QStringLiteral("正在加载数据"), table); }};
    };
    return rows;
}

CarGoodsDetailPage::~CarGoodsDetailPage() { dispose(); }

// Finds the button by position: the constructor passes a single action, so the first one is the
// modify button. An action added in front of it would break this. The result is null when the bar
// has no buttons, and sync() checks for that.
QAbstractButton *CarGoodsDetailPage::modifyAction() const {
    const QList<QAbstractButton *> actions = appBar()->actionButtons();
    return actions.isEmpty() ? nullptr : actions.first();
}

// Each header has its own button under the same object name. sync() enables or disables the two
// together, so a change of layout needs no catching up.
CarGoodsCompactButton *CarGoodsDetailPage::exportButton() const {
    return isTableLayout() ? m_headers.tableExport : m_headers.cardExport;
}

// Both halves are needed: m_started alone is already true while the request runs, and isLoaded
// alone may speak of a load another page asked for.
bool CarGoodsDetailPage::showsOwnDetail() const {
    // The holder forgets another load's rows when this page asks for its own, so once asked a
    // loaded holder holds this load.
    // The holder's own state: its derived holders may still hold the previous value while it
    // tells its subscribers.
    return m_started && m_state.notifier(CarGoodsListProvider::detailState).state().isLoaded;
}

// The blank record lets callers read fields without a check of their own. It also comes back
// whenever the holder is not in its loaded state, so sync() tests showsOwnDetail() and the id
// before it shows the load's header.
CarGoodsDetailInfo CarGoodsDetailPage::shownDetail() const {
    return showsOwnDetail() ? m_state.notifier(CarGoodsListProvider::detailState).state().detail
                            : CarGoodsDetailInfo::defaultInfo();
}

QString CarGoodsDetailPage::tableTitle() const { return m_headers.title->text(); }

QCoro::Task<bool> CarGoodsDetailPage::reload() {
    QPointer<CarGoodsDetailPage> self(this);
    // Set before the request, so that a sync() run by the holder during the fetch already counts
    // its state as this page's.
    m_started = true;
    auto loading = m_state.notifier(CarGoodsListProvider::detailState).fetchDetail(m_id);
    const bool ok = co_await std::move(loading);
    // The page may have been destroyed while the reply was awaited. The guard lives in the
    // coroutine's own frame, so it can still be asked, and the result goes to the caller either
    // way.
    if (self)
        self->sync();
    co_return ok;
}

// The one place that turns the holder's detail and the user into what is on screen. It runs at
// construction, from both subscriptions and after reload(), so it may run several times for one
// reply and must give the same picture each time.
void CarGoodsDetailPage::sync() {
    const CarGoodsDetailInfo next = shownDetail();
    // Has to be compared before the next statement overwrites m_shown; afterwards the two would
    // always be equal.
    const bool rowsChanged = next.sales != m_shown.sales;
    m_shown = next;
    const CarGoodsItem &load = m_shown.item;
    // A loaded reply with an id of 0 or less names no load, so its header, figures and modify
    // action stay hidden.
    const bool hasLoad = showsOwnDetail() && load.id > 0;
    if (QAbstractButton *modify = modifyAction())
        modify->setVisible(hasLoad);
    // Export depends on the sales and not on the load's id, and _exportExcel() repeats the same
    // test.
    const bool canExport = showsOwnDetail() && !m_shown.sales.isEmpty();
    m_headers.cardExport->setEnabled(canExport);
    m_headers.tableExport->setEnabled(canExport);
    const std::optional<UserInfo> user = signedIn(m_state);
    m_headers.header->setVisible(hasLoad);
    // Over the sales' "¥750" the load's own money is written the same way.
    CarGoodsHeaderCard::Texts texts = CarGoodsHeaderCard::texts(load, user);
    for (CarGoodsHeaderCard::Amount &amount : texts.amounts)
        amount.value = MoneyText::yuan(amount.value);
    m_headers.header->setTexts(texts);
    m_headers.title->setText(hasLoad ? load.dateTimeText() + QStringLiteral("  扎账人：") + load.operator_name
                             : QStringLiteral("车货详情"));
    m_headers.metricsLine->setVisible(hasLoad);
    const SaleRoleLabels labels(user);
    // Names and values are matched by position with the cells made in buildHeaders(), which
    // colours cells 4 and 5. A figure added or moved here needs both loops' count of 6 and those
    // colours changed as well.
    const QStringList names{QStringLiteral("总件数"), QStringLiteral("总重量"), QStringLiteral("总样数"),
                            labels.shouldAmountLabel(), labels.realAmountLabel(), QStringLiteral("欠款")};
    const QStringList values{CarGoodsText::number(load.count),  CarGoodsText::number(load.weight),
                             CarGoodsText::number(load.category), MoneyText::yuan(load.displayShouldAmount()),
                             MoneyText::yuan(load.displayRealAmount()), MoneyText::yuan(load.displayDebtAmount())};
    for (int i = 0; i < 6; ++i) {
        m_headers.metricLabels[i]->setText(names[i]);
        m_headers.metricValues[i]->setText(values[i]);
    }
    // The card helper is told before the list reloads, since the painter draws the reloaded rows
    // in the form it gives. Equal sales skip this step, so a change of user alone does not measure
    // thousands of cards again.
    if (rowsChanged) {
        m_saleRows->rowsChanged();
        cardList()->reloadRows();
    }
    cardList()->viewport()->update();
    table()->viewport()->update();
    rereadRows();
    // The guide shows how to tap a sale, so it waits until there is one.
    if (!m_shown.sales.isEmpty())
        scheduleTapCardDetailGuide(true, isTableLayout());
}

// ---- actions -------------------------------------------------------------------------------

void CarGoodsDetailPage::_showSaleDetail(const SaleItem &sale) {
    QPointer<CarGoodsDetailPage> self(this);
    const std::function<void()> reload = PageCalls::bound(this, [self] {
        if (!self) return;
        // Set before the load starts, so that leaving while it is still running reports the change
        // all the same.
        self->m_changed = true;
        (void)self->binding()->load();
    });
    // A deleted sale concerns more than this page, so the home and sale repayment refresh flags
    // are raised first. The container is looked up at call time and the flags are skipped if there
    // is none; the page's own reload is requested either way.
    const auto onDeleted = [reload] {
        if (StateContainer *c = StateContainer::instance()) {
            c->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
            c->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
        }
        reload();
    };
    SaleDetailBottomSheet::show(this, sale, onDeleted, true, true, 8);
}

// Repeats the condition under which sync() shows the button, so a call without a usable load does
// nothing.
void CarGoodsDetailPage::_openModify() {
    if (!showsOwnDetail() || m_shown.item.id <= 0)
        return;
    QPointer<CarGoodsDetailPage> self(this);
    const std::function<void()> reload = PageCalls::bound(this, [self] {
        if (!self) return;
        self->m_changed = true;
        (void)self->binding()->load();
    });
    NavigatorUtils::push(this, QStringLiteral("/car_goods_modify_page"),
                         {.arguments = QVariantMap{{QStringLiteral("item"), QVariant::fromValue(m_shown.item)}},
                          .resultCallback = [reload](const QVariant &result) {
                              // An empty result converts to false, so coming back without a value
                              // neither reloads nor marks the page as changed.
                              if (result.toBool()) reload();
                          }});
}

// Builds the workbook, then asks where to save a copy. The detail, the labels and the book's name
// are copied before the first co_await, because m_shown may be replaced, or the page destroyed,
// while the file is being built; after that only self is used to reach the page.
QCoro::Task<> CarGoodsDetailPage::_exportExcel() {
    if (!showsOwnDetail() || m_shown.sales.isEmpty())
        co_return;
    QPointer<CarGoodsDetailPage> self(this);
    const CarGoodsDetailInfo detail = m_shown;
    const SaleRoleLabels labels(signedIn(m_state));
    const std::optional<BookInfo> book = m_state.read(BookProviders::bookInfo);
    // Built from what is shown; the file goes to the app's private temporary folder.
    const QString stall = book ? book->twz_name : QString();
    other_utils::showLoading(QStringLiteral("正在生成Excel..."));
    // Records whether the loading overlay is still up. If building throws, it is still true and
    // the end of the function hides the overlay; if saving throws, the overlay is already gone and
    // is not hidden a second time.
    bool overlay = true;
    try {
        auto building = ShareExcelUtils::buildCarGoodsExcel(labels.counterpartyLabel(), detail.item, detail.sales,
                                                            labels.realAmountLabel(), labels.shouldAmountLabel(), stall);
        const QString path = co_await std::move(building);
        other_utils::hideLoading();
        overlay = false;
        // A page that was closed meanwhile (gone, or leaving its route) asks for no place.
        if (!self)
            co_return;
        if (Navigator *nav = Navigator::of(self); nav && nav->pageOf(self) != self)
            co_return;
        auto saving = DesktopSaveDialog::copyToChosenPath(path, QStringLiteral("车货详情.xlsx"));
        const bool saved = co_await std::move(saving);
        if (saved)
            Toast::show(QStringLiteral("Excel 已保存"));
    } catch (const MoException &e) {
        Toast::showFailure(e.msg(), QStringLiteral("导出Excel失败"));
    } catch (...) {
        Toast::show(QStringLiteral("导出Excel失败"));
    }
    if (overlay)
        other_utils::hideLoading();
}

void CarGoodsDetailPage::leave() {
    // Several Back presses can arrive before the queued pop runs; only the first one queues it.
    if (std::exchange(m_leaving, true))
        return;
    QPointer<CarGoodsDetailPage> self(this);
    // Out of the navigator's back handling first: it is still walking its guards.
    PageCalls::queued(this, [self] {
        if (self) NavigatorUtils::pop(self, self->m_changed);
    });
}

// ---- layout --------------------------------------------------------------------------------

void CarGoodsDetailPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    guardBack();
}

// Called on show and again after the first paint, so it succeeds on the first call that finds the
// page on its route. m_guarded keeps it to one registration.
void CarGoodsDetailPage::guardBack() {
    if (m_guarded)
        return;
    Navigator *nav = Navigator::of(this);
    if (!nav || nav->pageOf(this) != this)
        return;  // not on its route yet: the first frame tries again
    m_guarded = true;
    // Back is caught: the page leaves with its changed flag.
    QPointer<CarGoodsDetailPage> self(this);
    // False holds back the navigator's own pop, which would not carry m_changed; leave() does one
    // that does. A guard that outlives its page answers true, so Back is not blocked.
    nav->addPopGuard(this, [self] {
        if (!self) return true;
        self->leave();
        return false;
    });
}

void CarGoodsDetailPage::resizeEvent(QResizeEvent *e) {
    DetailFrame::resizeEvent(e);
    // The cards' heights follow the width.
    cardList()->reloadRows();
}
