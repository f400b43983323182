/*
 * Shows the operators held in operatorListState and lets the user add, edit and delete them. Loads
 * and deletions go to the notifier; the state subscription or the list binding then calls sync,
 * which copies the list into m_rows and updates chips, list and layout. Painter, swipe actions and
 * clicks look up m_rows by index. applyColumns decides from the width, the rows and the binding's
 * state where the empty card sits and whether card or list is visible.
 */
#include "settings/operator_page.h"

#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "pages/parts/entity_list_tile.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/frames/master_list_rows.h"
#include "provider/page_calls.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "routers/route_navigator.h"
#include "settings/operator_provider.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "settings/settings_cards.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"
#include "util/string_extension.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kLightGreen = QColor::fromRgba(0xFFE7F3EC);
constexpr int kRowGap = 10;

KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

// Called from the row painter, so the look is rebuilt from the operator at each paint and nothing
// has to be invalidated when a name or permission changes.
EntityTileLook tileOf(const OperatorInfo &op) {
    EntityTileLook look;
    look.avatarText = OperatorPage::avatarOf(op.name);
    look.accentColor = kGreen;
    look.title = op.name;
    look.subtitle = QStringLiteral("手机号 ") + op.mobile;
    look.trailing = EntityChipLook{QString::number(op.permissionCount()) + QStringLiteral(" 项权限"), kGreen, kLightGreen};
    return look;
}

// A pull shows the load's own failure; the load itself stays silent.
QCoro::Task<bool> reload() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        co_return false;
    auto &ops = c->notifier(OperatorProvider::operatorListState);
    // Taken before the wait, because the notifier may go away while the load is suspended. `ops`
    // is read afterwards only if the token still holds; otherwise the message stays empty and the
    // toast gets just the general text.
    const LivenessToken alive = ops.livenessToken();
    auto loading = ops.fetchData();
    const bool ok = co_await std::move(loading);
    if (!ok) {
        const QString msg = alive ? ops.lastFailure() : QString();
        Toast::showFailure(msg, QStringLiteral("刷新失败，请稍后重试"));
    }
    co_return ok;
}

}  // namespace

// Cuts at a grapheme boundary, not after one QChar. A name starting with an emoji stored as a
// surrogate pair gives end = 2, so left(2) keeps the pair whole, where left(1) would leave half a
// character. If the finder reports no boundary (-1), one QChar is taken.
QString OperatorPage::avatarOf(const QString &name) {
    if (name.isEmpty())
        return QStringLiteral("员");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

// Trimming only decides whether the name counts as blank: "  " becomes the general wording, while
// " Li" is shown with its space.
QString OperatorPage::deleteQuestion(const OperatorInfo &op) {
    const QString name = op.name.trimmed().isEmpty() ? QStringLiteral("该操作员") : op.name;
    return QStringLiteral("确定删除操作员“") + StringExtension::isolated(name) + QStringLiteral("”吗？删除后将无法登录。");
}

OperatorPage::OperatorPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OperatorPage"));
    StateContainer &c = StateContainer::required();
    QPointer<OperatorPage> self(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QStringLiteral("操作员管理"), {},
                                  {ActionItem{QStringLiteral("新增"), [self] { if (self) self->openAdd(); }}}));

    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);

    // The side card: how many operators there are.
    m_side = new QWidget;
    m_sideColumn = new QVBoxLayout(m_side);
    m_sideColumn->setContentsMargins(0, 0, 0, 0);
    m_sideColumn->setSpacing(12);
    m_countChip = new SettingsValueChip(QStringLiteral("0 位成员"), kGreen, kLightGreen);
    m_stateChip = new SettingsValueChip(QStringLiteral("待新增"), kGreen, kLightGreen);
    m_sideColumn->addWidget(new EntitySurfaceCard(new SettingsChipFlow({m_countChip, m_stateChip})));
    m_sideColumn->addStretch();
    row->addWidget(m_side);

    // The empty state.
    auto *empty = new QWidget;
    auto *emptyCol = new QVBoxLayout(empty);
    emptyCol->setSpacing(10);
    emptyCol->addWidget(new SettingsIconTile(LineIcon::Kind::people, 56, 28, 14, kGreen, kLightGreen), 0,
                        Qt::AlignHCenter);
    emptyCol->addWidget(scaled(QStringLiteral("还没有操作员"), 16, 700,
                               [](const QWidget *w) { return entityPalette(w).strongText; }),
                        0, Qt::AlignHCenter);
    auto *hint = scaled(QStringLiteral("可先新增收款员、记账员或店员，再按岗位分配具体权限。"), 13, 400,
                        [](const QWidget *w) { return entityPalette(w).mutedText; });
    hint->setAlignment(Qt::AlignHCenter);
    hint->setMaxLines(3);
    emptyCol->addWidget(hint);
    auto *addNow = new StyledButton(
        QStringLiteral("立即新增"), [](const QWidget *w) { return EntityControlStyles::secondaryOutlined(w); },
        [self] { if (self) self->openAdd(); });
    addNow->setObjectName(QStringLiteral("addNow"));
    emptyCol->addWidget(addNow);
    m_emptyCard = new EntitySurfaceCard(empty);
    m_emptyCard->setObjectName(QStringLiteral("operatorEmpty"));

    auto *main = new QWidget;
    m_mainColumn = new QVBoxLayout(main);
    m_mainColumn->setContentsMargins(0, 0, 0, 0);
    m_mainColumn->setSpacing(12);
    m_mainColumn->addWidget(m_emptyCard);

    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("operatorList"));
    m_list->setAccessibleName(QStringLiteral("操作员列表"));
    MasterListRows::styleTileList(m_list, 1.0);
    // The index is checked against m_rows because the list keeps its own count, which sync updates
    // only after replacing m_rows. A paint in between could ask for a row that is no longer there.
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        if (item < 0 || item >= m_rows.size())
            return;
        // The row rectangle includes the gap to the next tile: a 90 px row paints an 80 px tile
        // and leaves 10 px free below.
        EntityListTile::paintTile(p, QRectF(rect).adjusted(0, 0, 0, -kRowGap), tileOf(m_rows.at(item)), m_list, 1.0,
                                  st.pressed);
    });
    m_list->setSwipeActions([this](int item) -> QList<SwipeAction> {
        if (item < 0 || item >= m_rows.size())
            return {};
        // The action keeps a copy of the operator, not the index. A refresh may reorder or shorten
        // m_rows while the row is swiped open, and an index could then name somebody else.
        const OperatorInfo op = m_rows.at(item);
        QPointer<OperatorPage> self(this);
        return {SwipeAction{QStringLiteral("删除"), MasterListRows::kActionRed,
                            [self, op](int) {
                                if (!self)
                                    return;
                                self->m_list->closeSwipe();
                                self->askDelete(op);
                            },
                            80, 16}};
    });
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        if (item >= 0 && item < m_rows.size())
            openModify(m_rows.at(item));
    });

    PagedListSource source =
        ListSource::of(OperatorProvider::operatorListState, [](const OperatorStateNotifier::State &s) { return int(s.list.size()); }, c)
            .bind({.pull = [] { return reload(); }});
    PagedListView view = PagedListView::of(m_list);
    // Replaces the plain count setter of the view: the count passed in is ignored and sync reads
    // the state instead, so m_rows and the list's count change together.
    view.setItemCount = [self](int) {
        if (self)
            self->sync();
    };
    // onShownChanged is needed besides sync because the shown state can change while the rows do
    // not. When a first load fails, the list is empty before and after, yet the card has to make
    // way for the error view.
    m_binding = new PagedListBinding(std::move(source), view,
                                     {.emptyText = QStringLiteral("还没有操作员"), .pullToRefresh = true,
                                      .refreshDisplacement = 40,
                                      .onShownChanged = [self] {
                                          if (self)
                                              self->applyColumns();
                                      }});
    m_mainColumn->addWidget(m_binding, 1);
    m_mainColumn->addStretch(0);
    row->addWidget(main, 1);

    outer->addWidget(new SettingsAdaptiveBody(inner, 1120), 1);

    // The explicit sync that follows fills the page from whatever the state already holds. It
    // comes after m_binding is assigned, as applyColumns returns early without it.
    m_subscriptions << c.subscribe(OperatorProvider::operatorListState, this, [this] { sync(); });
    sync();
    // By the time this runs the page may be destroyed or hidden, so both are checked before a load
    // is started.
    PageCalls::afterPaint(this, [self] {
        if (self && self->isVisible())
            (void)self->m_binding->load();
    });
}

OperatorPage::~OperatorPage() = default;

void OperatorPage::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    // Must come before the count is set below, since the painter and the click handler index into
    // m_rows.
    m_rows = c->read(OperatorProvider::operatorListState).list;
    m_countChip->setText(QString::number(m_rows.size()) + QStringLiteral(" 位成员"));
    m_stateChip->setText(m_rows.isEmpty() ? QStringLiteral("待新增") : QStringLiteral("可继续编辑"));
    // An equal count does not mean equal content. If one of five operators gains a permission, the
    // count stays 5 and only the viewport update brings the new chip text to the screen.
    if (m_list->itemCount() != m_rows.size())
        m_list->setItemCount(int(m_rows.size()));
    else
        m_list->viewport()->update();
    applyColumns();
}

// Safe to repeat: it runs on each resize, sync and change of the shown state, and sets everything
// from current values. With no rows and no error the card shows and the binding hides; with no
// rows and an error it is the other way round; with rows only the binding shows.
void OperatorPage::applyColumns() {
    if (!m_binding)
        return;  // still being built
    const bool tablet = SettingsAdaptiveLayout::useTabletListLayout(this);
    m_side->setVisible(tablet);
    // The width counts only while the side card is visible: 1179 gives 320, 1180 gives 350.
    m_side->setFixedWidth(width() >= 1180 ? 350 : 320);
    QVBoxLayout *home = tablet ? m_sideColumn : m_mainColumn;
    // Moves the card only when it is not already in the right column, so ordinary resizes leave
    // the layouts alone. Index 1 puts it below the count card in the side column, index 0 above
    // the list in the main one. It has to leave the side column on narrow widths, because that
    // column is hidden there.
    if (home->indexOf(m_emptyCard) < 0)
        home->insertWidget(tablet ? 1 : 0, m_emptyCard);
    // A failed first load is no empty team: the binding's error view stands instead of the card.
    const bool failed = m_rows.isEmpty() && m_binding->shown() == PagedListBinding::Shown::error;
    m_emptyCard->setVisible(m_rows.isEmpty() && !failed);
    // Without rows the card stands alone; the right column of the wide layout stays empty.
    m_binding->setVisible(!m_rows.isEmpty() || failed);
}

void OperatorPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyColumns();
}

void OperatorPage::openAdd() {
    // The callback captures nothing of the page and looks the container up again, so it works even
    // if this page has gone. A page closed without a result gives an invalid QVariant, which reads
    // as false, and no fetch is made.
    NavigatorUtils::push(this, QStringLiteral("/add_operator"), {.resultCallback = [](const QVariant &result) {
                             if (result.toBool())
                                 if (StateContainer *c = StateContainer::instance())
                                     (void)c->notifier(OperatorProvider::operatorListState).fetchData();
                         }});
}

void OperatorPage::openModify(const OperatorInfo &op) {
    // The operator is copied into the arguments. `op` may refer to an element of m_rows, which the
    // next sync replaces.
    QVariantMap args{{QStringLiteral("operator"), QVariant::fromValue(op)}};
    NavigatorUtils::push(this, QStringLiteral("/modify_operator"),
                         {.arguments = args, .resultCallback = [](const QVariant &result) {
                              if (result.toBool())
                                  if (StateContainer *c = StateContainer::instance())
                                      (void)c->notifier(OperatorProvider::operatorListState).fetchData();
                          }});
}

void OperatorPage::askDelete(const OperatorInfo &op) {
    QPointer<OperatorPage> self(this);
    (void)KitDialogs::showConfirmDialog(this, deleteQuestion(op), [self, op] {
        if (self)
            if (OverlayHost *host = OverlayHost::existing(self))
                if (OverlayLayer *top = host->topLayer())
                    top->close();
        if (StateContainer *c = StateContainer::instance())
            c->notifier(OperatorProvider::operatorListState).deleteOperator(op);
    });
}
