/*
 * Shows the draft's purchase lines with a summary row above them and a settle button below, or an
 * empty view when there are none. The constructor builds the widgets and subscribes to the draft,
 * the account and the book; a change in one of them runs render(), which copies lines, limit text
 * and labels into members that the painters and callbacks read. relayout() picks compact tiles or
 * wide cards from the window width and calls render() when the choice changes. Deleting acts on
 * the shared draft, not on the page's copy, while settling only checks the lines and opens the
 * next page.
 */
#include "home/page/add_sale/buyer_record_page.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/buyer_record_line.h"
#include "home/page/add_sale/detail_record_page.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/money_text.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/my_scroll_view.h"
#include "widgets/overlay_host.h"
#include "widgets/plus_button.h"

using KitMetrics::withAlpha;
namespace Line = BuyerRecordLine;

namespace {

// Counted into the list's item extent rather than set as spacing, so rows are 122 + 8 = 130 apart
// and the tile painter has to leave the gap free at the bottom of its row.
constexpr int kCardGap = 8;
constexpr int kTileHeight = 122;
constexpr int kDeleteWidth = 80;
const QColor kDeleteRed(0xE5, 0x39, 0x35);

// A filled "添加" button in the theme's primary colour, `height` tall.
PlusButton *filledAddButton(const QString &text, std::function<int()> height, std::function<void()> onPressed,
                      QWidget *parent) {
    // The style function calls height() each time it runs, so a height that depends on the page's
    // layout is looked up anew and the button need not be rebuilt.
    return new PlusButton(
        text,
        [height](const QWidget *) {
            ButtonStyle s;
            s.background = KitTheme::current().primary;
            s.foreground = Qt::white;
            s.disabledForeground = Qt::white;
            s.minHeight = height();
            s.radius = 10;
            s.padding = QMargins(34, 0, 14, 0);  // room for the plus
            s.fontPx = 15;
            s.fontWeight = 600;
            return s;
        },
        18, [] { return 12; }, std::move(onPressed), parent);
}

// The compact cards: Enter opens a line, Delete (or the menu key) offers to remove it.
class EntryList : public AppListView {
public:
    // May stay unset; the Delete key is then still consumed on an existing row, but nothing is
    // asked.
    std::function<void(int)> onDelete;
    using AppListView::AppListView;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // -1 stands for no current row. The check against itemCount() below also turns away a row
        // the list no longer has, and such a key press goes on to the base class.
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        if (e->key() == Qt::Key_Delete && row >= 0 && row < itemCount()) {
            // An open swipe is closed before the handler runs, so the question does not come up
            // over a half-opened row.
            closeSwipe();
            if (onDelete)
                onDelete(row);
            return;
        }
        AppListView::keyPressEvent(e);
    }
};

}  // namespace

// ---- summary row ----

BuyerRecordSummary::BuyerRecordSummary(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("buyerRecordSummary"));
    // The fixed vertical policy makes sizeHint() the one source of the row's height, 50 or 62.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Called on every render, so equal figures return early and cost neither a layout pass nor a
// repaint.
void BuyerRecordSummary::setFigures(int count, const QString &debt, bool compact) {
    if (count == m_count && debt == m_debt && compact == m_compact)
        return;
    m_count = count;
    m_debt = debt;
    m_compact = compact;
    // m_compact changes sizeHint(), and the layout only asks for it again after this call. With a
    // trailing control set, placeTrailing() then also schedules the repaint that shows the new
    // figures.
    updateGeometry();
    placeTrailing();
}

// Stores the pointer without reparenting. The control must already be a child of this row, since
// placeTrailing() sets its geometry in the row's coordinates.
void BuyerRecordSummary::setTrailing(QWidget *trailing) {
    m_trailing = trailing;
    placeTrailing();
}

void BuyerRecordSummary::resizeEvent(QResizeEvent *) { placeTrailing(); }

// Positions the control by hand, as the row has no layout. In a wide row of 400 x 62 with a 100 x
// 42 control, x is 400 - 10 - 100 = 290 and y is (62 - 42) / 2 = 10.
void BuyerRecordSummary::placeTrailing() {
    if (!m_trailing)
        return;
    const QSize hint = m_trailing->sizeHint();
    const int inset = m_compact ? 8 : 10;
    m_trailing->setGeometry(width() - inset - hint.width(), (height() - hint.height()) / 2, hint.width(), hint.height());
    update();
}

QSize BuyerRecordSummary::sizeHint() const { return {320, m_compact ? 50 : 62}; }

// Works in two passes over the same pieces: the first adds up their natural width, the second
// draws them with the scale that follows from it.
void BuyerRecordSummary::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    // The half-pixel inset keeps the 1 px outline inside the widget and centred on whole pixels;
    // without it half of the line would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(pal.outline, 0.7), 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(box, 14, 14);

    // "合计 n 笔" and "未结款 x 元", each a run of three pieces, shrunk together to fit.
    struct Piece {
        QString text;
        qreal px;
        int weight;
        QColor color;
    };
    const qreal small = m_compact ? 13 : 14, big = m_compact ? 18 : 20;
    const QList<QList<Piece>> runs{
        {{QStringLiteral("合计 "), small, 500, pal.bodyText},
         {QString::number(m_count), big, 800, pal.strongText},
         {QStringLiteral(" 笔"), small, 500, pal.bodyText}},
        {{QStringLiteral("未结款 "), small, 500, pal.bodyText},
         {m_debt, big, 800, KitInk::anywhere(Line::kOwedRed)},
         {QStringLiteral(" 元"), small, 500, pal.bodyText}}};
    const qreal gap = m_compact ? 14 : 28;
    const qreal left = m_compact ? 12 : 18;
    // Measured from the control's real position, so placeTrailing() must have run. With the
    // control at 290 in a wide row of 400 this is 110, which leaves 400 - 18 - 110 - 12 = 260 for
    // the text.
    const int reserved = m_trailing ? width() - m_trailing->x() : 0;
    const qreal avail = std::max<qreal>(1, width() - left - reserved - 12);
    // Starts with one gap because two runs have one space between them; the gap added after the
    // last run while drawing takes no visible room.
    qreal natural = gap;
    for (const auto &run : runs)
        for (const Piece &piece : run)
            natural += QFontMetricsF(KitMetrics::font(piece.px, piece.weight)).horizontalAdvance(piece.text);
    // Only shrinks, never enlarges. A natural width of 325 in 260 gives 0.8, applied to the font
    // sizes and the gap alike.
    const qreal scale = natural > avail ? avail / natural : 1.0;
    qreal x = left;
    // One baseline serves small and large pieces. Wide and unscaled it lies at 31 + 20 * 0.36 =
    // 38.2, which sets the large digits about the middle of the row.
    const qreal baseline = height() / 2.0 + big * scale * 0.36;
    for (const auto &run : runs) {
        for (const Piece &piece : run) {
            const QFont f = KitMetrics::font(std::max<qreal>(1, piece.px * scale), piece.weight);
            p.setFont(f);
            p.setPen(piece.color);
            p.drawText(QPointF(x, baseline), piece.text);
            // Measured again with the scaled font, whose widths need not be the exact product of
            // scale and original width.
            x += QFontMetricsF(f).horizontalAdvance(piece.text);
        }
        x += gap * scale;
    }
}

// ---- page ----

BuyerRecordPage::BuyerRecordPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    setObjectName(QStringLiteral("BuyerRecordPage"));
    auto *col = new QVBoxLayout(this);
    col->setSpacing(8);

    m_summary = new BuyerRecordSummary(this);
    // A child of the summary row, which places it by hand. The height function reads m_compact
    // when asked, so the same button serves both layouts.
    m_add = filledAddButton(
        QStringLiteral("添加"), [this] { return m_compact ? 34 : 42; }, [this] { _openDetailOverlay(); }, m_summary);
    m_add->setObjectName(QStringLiteral("buyerRecordAdd"));
    m_summary->setTrailing(m_add);
    col->addWidget(m_summary);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("buyerRecordEmpty"));
    auto *emptyCol = new QVBoxLayout(m_empty);
    emptyCol->addStretch(1);
    m_emptyTitle = new KitText(QStringLiteral("暂无记账"), 18, 700,
                               [](const QWidget *w) { return entityPalette(w).strongText; }, m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(m_emptyTitle);
    emptyCol->addSpacing(8);
    m_emptyHint = new KitText(QString(), 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, m_empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(m_emptyHint);
    emptyCol->addSpacing(16);
    m_emptyAdd = filledAddButton(QStringLiteral("添加货品"), [] { return 42; }, [this] { _openDetailOverlay(); }, m_empty);
    m_emptyAdd->setObjectName(QStringLiteral("buyerRecordEmptyAdd"));
    emptyCol->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
    emptyCol->addStretch(2);
    col->addWidget(m_empty, 1);

    auto *list = new EntryList(this);
    useThinScrollBar(list);
    list->setObjectName(QStringLiteral("buyerRecordTiles"));
    // The index is checked against the current lines because the list's row count and m_lines are
    // separate and are brought together only in render().
    list->onDelete = [this](int index) {
        if (index >= 0 && index < m_lines.size())
            _confirmDeleteEntry(m_lines.at(index), index);
    };
    m_compactList = list;
    m_compactList->setItemExtent(kTileHeight + kCardGap);
    // The two insets add up to kCardGap, the part of the extent that is not card.
    m_compactList->setRowInsets(2, kCardGap - 2);
    // Rows are painted straight from m_lines and the label members, so the list cannot notice
    // changed contents by itself; render() has to ask for the repaint.
    m_compactList->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &state) {
        paintEntryTile(p, rect, item, state.pressed);
    });
    // One builder serves both swipe directions. The tap handler uses the index it is given at tap
    // time, not the one the action was built for.
    const auto deleteAction = [this](int) {
        SwipeAction del;
        del.text = QStringLiteral("删除");
        del.color = kDeleteRed;
        del.width = kDeleteWidth;
        del.fontPx = 18;
        del.onTap = [this](int index) {
            if (index >= 0 && index < m_lines.size())
                _confirmDeleteEntry(m_lines.at(index), index);
        };
        return QList<SwipeAction>{del};
    };
    m_compactList->setSwipeActions(deleteAction);
    m_compactList->setLeadingSwipeActions(deleteAction);
    connect(m_compactList, &AppListView::itemClicked, this, [this](int index) { _openDetailOverlay(index); });
    col->addWidget(m_compactList, 1);

    m_hint = new KitText(QString(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
    m_hint->setObjectName(QStringLiteral("buyerRecordHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    col->addWidget(m_hint);

    m_save = new EntityPrimaryButton(QStringLiteral("扎帐保存"), [this] { _onSave(); }, this);
    m_save->button()->setObjectName(QStringLiteral("buyerRecordSettle"));
    col->addWidget(m_save);

    // In a bare window there is no container: nothing is subscribed and render() returns at once,
    // leaving the widgets as built.
    if (StateContainer *c = m_state) {
        const auto rerender = [this] { render(); };
        m_subscriptions << c->subscribe(AddSaleProvider::addSaleState, this, rerender)
                        << c->subscribe(UserProviders::userInfo, this, rerender)
                        << c->subscribe(BookProviders::bookInfo, this, rerender);
    }
    // The layout depends on the window's width, so that is followed in addition to this widget's
    // own resize events.
    new WindowSizeFollower(this, [this] { relayout(); });
    // Goes before render() so that the layout choice and the margins are settled when the lines
    // are shown.
    relayout();
    render();
}

void BuyerRecordPage::registerEntrySlots() {
    // Each call of the factory makes a new page without a parent, so whoever calls it has to take
    // ownership.
    AddSaleEntrySlots::setPanelFactory(3, [] { return new BuyerRecordPage; });
}

QAbstractButton *BuyerRecordPage::addButton() const { return m_add; }
QAbstractButton *BuyerRecordPage::emptyAddButton() const { return m_emptyAdd; }
QAbstractButton *BuyerRecordPage::settleButton() const { return m_save->button(); }
// isVisibleTo() tells whether the hint would show along with the page, so the answer is right even
// while the page itself is not on screen.
QString BuyerRecordPage::hintText() const { return m_hint->isVisibleTo(this) ? m_hint->text() : QString(); }

void BuyerRecordPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void BuyerRecordPage::relayout() {
    const QSize win = KitMetrics::windowSize(this);
    // Falls back to the page's own width while no window size is known.
    const int winW = win.isEmpty() ? width() : win.width();
    const bool compact = winW < AddSaleAdaptiveLayout::kWide;
    // m_compact starts as false, so a page that opens wide would not count as changed. The missing
    // card list forces that first render, which creates it.
    const bool changed = compact != m_compact || (!m_cardList && !compact);
    m_compact = compact;
    const int pad = compact ? 4 : 8;
    static_cast<QVBoxLayout *>(layout())->setContentsMargins(pad, pad, pad, pad);
    if (changed)
        render();
}

// The labels are part of the configuration given at construction, so a change of account role
// needs a new list; with equal labels the present one is kept.
void BuyerRecordPage::ensureCardList() {
    if (m_cardList && m_cardList->config().shouldLabel == m_shouldLabel &&
        m_cardList->config().realLabel == m_realLabel)
        return;
    // On the first call this deletes null, which does nothing. Later it ends the old list, so a
    // pointer taken from cardList() must not be kept across renders.
    delete m_cardList;
    AddSaleDraftCardList::Config cfg;
    cfg.shouldLabel = m_shouldLabel;
    cfg.realLabel = m_realLabel;
    cfg.statusLabel = QStringLiteral("欠款");
    cfg.showSubtitle = true;
    cfg.subtitleOf = [](const AddSaleItem &line) -> std::optional<QString> {
        return Line::saleDateText(line.sale_date.value_or(0));
    };
    // Reads m_mlText when called, so a new limit takes effect without rebuilding the list.
    cfg.statusOf = [this](const AddSaleItem &line) {
        const Line::Status s = Line::status(line, m_mlText);
        return AddSaleDraftListStatus{s.text, s.color};
    };
    cfg.shouldAmountOf = [](const AddSaleItem &line) { return Line::shouldText(line); };
    cfg.onTapEntry = [this](int index) { _openDetailOverlay(index); };
    cfg.onDeleteEntry = [this](const AddSaleItem &line, int index) { _confirmDeleteEntry(line, index); };
    m_cardList = new AddSaleDraftCardList(cfg, this);
    m_cardList->setObjectName(QStringLiteral("buyerRecordCards"));
    auto *col = static_cast<QVBoxLayout *>(layout());
    // Takes the place right after the compact list with the same stretch; render() shows at most
    // one of the two.
    col->insertWidget(col->indexOf(m_compactList) + 1, m_cardList, 1);
    // A newly created widget joins the end of the focus chain, so after each rebuild it is put
    // back between the compact list and the settle button.
    setTabOrder(m_compactList, m_cardList);
    setTabOrder(m_cardList, m_save->button());
}

void BuyerRecordPage::render() {
    StateContainer *c = m_state;
    if (!c)
        return;
    m_lines = c->read(AddSaleProvider::addSaleState).saleData;
    // Must be set before the debt total and the cards below, which are judged by this limit.
    m_mlText = Line::mlText(c->read(BookProviders::bookInfo));
    const SaleRoleLabels labels(c->read(UserProviders::userInfo));
    m_shouldLabel = labels.shouldAmountLabel();
    m_realLabel = labels.realAmountLabel();
    const QString debt = MoneyText::plain(c->notifier(AddSaleProvider::addSaleState).getDebtAmount(m_mlText));
    m_summary->setFigures(int(m_lines.size()), debt, m_compact);

    const bool empty = m_lines.isEmpty();
    m_empty->setVisible(empty);
    m_emptyHint->setText(m_compact ? QStringLiteral("点击左边货品开始记账")
                                   : QStringLiteral("点击左侧货品，或点右上角添加开始记账"));
    m_emptyAdd->setVisible(!m_compact);
    m_compactList->setVisible(!empty && m_compact);
    if (m_compact) {
        m_compactList->setItemCount(int(m_lines.size()));
        // An edited line leaves the count unchanged, so the repaint is asked for explicitly.
        m_compactList->viewport()->update();
        if (m_cardList)
            m_cardList->setVisible(false);
    } else {
        m_compactList->closeSwipe();
        // Has to come before setItems(): on the first wide render there is no list yet, and after
        // a role change the old one carries the wrong labels.
        ensureCardList();
        m_cardList->setItems(m_lines);
        m_cardList->setVisible(!empty);
    }
    m_hint->setText(m_compact ? QStringLiteral("右滑列表项，可以删除对应记录")
                              : QStringLiteral("左滑列表项，可以删除对应记录"));
    m_hint->setVisible(!empty);
    m_save->setVisible(!empty);
}

void BuyerRecordPage::paintEntryTile(QPainter *p, const QRect &rowRect, int index, bool pressed) {
    // A repaint can still ask for a row that has just left m_lines.
    if (index < 0 || index >= m_lines.size())
        return;
    const AddSaleItem &line = m_lines.at(index);
    const auto pal = entityPalette(this);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The entity card look, with room for its shadow inside the row.
    const QRectF card = QRectF(rowRect.adjusted(2, 1, -2, -kCardGap + 2));
    EntitySurfaceCard::paintCard(p, card, pressed ? pal.softBackground : pal.surface, this);
    const QRectF inner = card.adjusted(12, 12, -12, -12);

    // The same debt text goes into the round-off check and the red figure, so both speak of one
    // amount.
    const QString debt = Line::debtText(line);
    const bool mljq = Line::isMljqSettled(line, debt, m_mlText);
    const bool settled = Line::isSettled(line, m_mlText);

    // Name, settled badge, date.
    const QFont nameFont = KitMetrics::font(16, 700);
    const QFontMetricsF nfm(nameFont);
    const QString dateText = Line::saleDateText(line.sale_date.value_or(0));
    const QFont dateFont = KitMetrics::font(12, 500);
    const qreal dateW = QFontMetricsF(dateFont).horizontalAdvance(dateText);
    const QString badge = mljq ? QStringLiteral("抹零结清") : QStringLiteral("已结清");
    const qreal badgeW = settled ? AddSaleDraftCardList::settledBadgeWidth(badge) : 0;
    // The name gets what date and badge leave over. With an inner width of 300, a date of 30 and a
    // badge of 50 that is 300 - 30 - 56 - 8 = 206; the floor of 0 covers very narrow rows.
    const qreal nameMax = std::max<qreal>(0, inner.width() - dateW - (settled ? badgeW + 6 : 0) - 8);
    const QString name = nfm.elidedText(line.goods_name.isEmpty() ? QStringLiteral("未命名货品") : line.goods_name,
                                        Qt::ElideRight, nameMax);
    const QRectF header(inner.left(), inner.top(), inner.width(), 22);
    p->setFont(nameFont);
    p->setPen(AddSaleDraftCardList::goodsNameColor(this));
    p->drawText(QRectF(header.left(), header.top(), nameMax, header.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Follows the name as drawn after shortening, so the badge sits right behind a short name
    // instead of at the end of the reserved width.
    qreal x = header.left() + nfm.horizontalAdvance(name) + 6;
    if (settled)
        AddSaleDraftCardList::paintSettledBadge(p, x, header.center().y(), badge);
    p->setFont(dateFont);
    p->setPen(pal.mutedText);
    p->drawText(header, Qt::AlignRight | Qt::AlignVCenter, dateText);

    // The description line.
    p->setFont(KitMetrics::font(13, 500));
    p->setPen(pal.bodyText);
    const QRectF detail(inner.left(), header.bottom() + 6, inner.width(), 18);
    p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(p->font()).elidedText(Line::detailText(line), Qt::ElideRight, detail.width()));

    // Figures: 欠 (unless settled), the amount due, the amount paid.
    using Figure = AddSaleDraftCardList::Figure;
    // A settled line has no debt figure, so the amount due moves from the centre to the left edge.
    QList<Figure> figures;
    if (!settled)
        figures << Figure{QStringLiteral("欠"), Line::amountText(debt), KitInk::anywhere(Line::kOwedRed), Qt::AlignLeft};
    figures << Figure{m_shouldLabel, Line::amountText(Line::shouldText(line)), pal.strongText,
                      settled ? Qt::AlignLeft : Qt::AlignHCenter};
    const QString real = Line::realText(line);
    // With nothing paid the text reads "0", and the muted colour sets it apart from an amount
    // really entered.
    figures << Figure{m_realLabel, Line::amountText(real), real.isEmpty() ? pal.mutedText : Line::kSettledGreen,
                      Qt::AlignRight};
    // The parts above take 22 + 6 + 18 + 8 = 54 from the inner top; the figures get the rest of
    // the card.
    const qreal top = detail.bottom() + 8;
    AddSaleDraftCardList::paintFigures(p, QRectF(inner.left(), top, inner.width(), inner.bottom() - top), figures,
                                       pal.mutedText);
    p->restore();
}

void BuyerRecordPage::_openDetailOverlay(std::optional<int> editIndex) { DetailRecordPage::showOverlay(this, editIndex); }

// `line` may refer into m_lines, which a render can replace while the question is open. It is
// therefore used only for the message, and the callback keeps just the index.
void BuyerRecordPage::_confirmDeleteEntry(const AddSaleItem &line, int index) {
    // The page can be destroyed before the answer comes; only closing the overlay needs it, the
    // removal itself does not.
    QPointer<BuyerRecordPage> self(this);
    auto asking = KitDialogs::showConfirmDialog(this, Line::deleteMessage(line), [self, index, c = m_state] {
        if (self) {
            if (OverlayHost *host = OverlayHost::existing(self))
                if (OverlayLayer *top = host->topLayer())
                    top->close();
        }
        if (c)
            c->notifier(AddSaleProvider::addSaleState).removeSaleData(index);
    });
    Q_UNUSED(asking);
}

void BuyerRecordPage::_onSave() {
    // Reads the draft afresh, so the check covers the lines as they are at the moment of the tap.
    const QList<AddSaleItem> lines = m_state ? m_state->read(AddSaleProvider::addSaleState).saleData : m_lines;
    if (const auto refusal = Line::settleRefusal(lines)) {
        Toast::show(*refusal);
        return;
    }
    NavigatorUtils::push(this, QStringLiteral("/car_settle_save_page"));
}
