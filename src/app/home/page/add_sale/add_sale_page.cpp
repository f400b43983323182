/*
 * Lets the user record a sale or purchase in one of several modes, with a mode bar on top, a rail
 * of goods at the left and the mode's form in a panel. State lives in the providers: a tap writes
 * to them, the page's subscriptions call render(), and render() hands the values to bar, rail and
 * panel. The bar and the rail report back through the page instead of changing the mode or the
 * chosen goods themselves. Start-up work and the restoring of the remembered mode wait until after
 * a frame, and applyLayout() places the parts by body and window width.
 */
#include "home/page/add_sale/add_sale_page.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/buyer_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_guide_dialog.h"
#include "provider/page_calls.h"
#include "routers/route_navigator.h"
#include "widgets/app_list_view.h"
#include "widgets/custom_numeric_keyboard.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_theme.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

namespace {

// After the next paint of `page`, or shortly after when nothing paints it (a page fully covered
// by opaque children gets no paint of its own); runs once.
void afterFrame(QWidget *page, std::function<void()> fn) {
    // The paint callback and the timer share this one function, so whichever comes first uses it
    // up.
    auto once = std::make_shared<std::function<void()>>(PageCalls::bound(page, std::move(fn)));
    const auto run = [once] {
        if (*once) {
            // Moved out and cleared before the call, because the function may itself cause a paint
            // or run an event loop and so re-enter here. The explicit null is needed: a moved-from
            // std::function need not be empty.
            auto f = std::move(*once);
            *once = nullptr;
            f();
        }
    };
    FrameCallback::afterPaint(page, run);
    QTimer::singleShot(50, page, run);
}

constexpr int kWide = AddSaleAdaptiveLayout::kWide;

}  // namespace

// ---- page ----

const QList<SaleModeItem> &AddSalePage::sellerModes() {
    // The numbers are the sale types stored in the provider and also the panel indexes; the order
    // of the list is the order on the bar and of the Ctrl shortcuts.
    static const QList<SaleModeItem> modes{
        {QStringLiteral("明细记账"), 0}, {QStringLiteral("快速记账"), 1}, {QStringLiteral("批量记账"), 2}};
    return modes;
}

const QList<SaleModeItem> &AddSalePage::buyerModes() {
    static const QList<SaleModeItem> modes{{QStringLiteral("记账"), 3}, {QStringLiteral("快速记账"), 1}};
    return modes;
}

// Maps a stored mode to one the account has: a buyer with 2 gets 3, a seller with 3 gets 0, and 1
// stays 1 for both.
int AddSalePage::shownModeFor(int stored, bool buyer) {
    if (buyer)
        return stored == 1 ? 1 : 3;
    return stored == 1 || stored == 2 ? stored : 0;
}

// The widest limit is tested first. Below kWide the room left after the page padding decides: an
// area of 359 gives 68, one of 360 gives 74.
int AddSalePage::railWidthFor(int bodyWidth, int areaWidth) {
    if (bodyWidth >= AddSaleAdaptiveLayout::kDesktop)
        return 108;
    if (bodyWidth >= 980)
        return 96;
    if (bodyWidth >= kWide)
        return 84;
    return areaWidth < 360 ? 68 : 74;
}

AddSalePage::AddSalePage(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("AddSalePage"));
    // paintEvent() fills the page background itself.
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);  // holds the keys while no form field has them; Tab passes by
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar = new MyAppBar(QStringLiteral("记账"), {}, {ActionItem{QStringLiteral("计算器"), [this] {
                                                          showFloatingCalculator();
                                                      }}});
    col->addWidget(m_appBar);
    m_body = new QWidget(this);
    col->addWidget(m_body, 1);

    m_main = new QWidget;
    // The bar keeps the page pointer given here for its calls to tapMode(); its widget parent
    // becomes m_main, in whose coordinates applyLayout() places it. The rail is handled the same
    // way.
    m_modeBar = new AddSaleModeBar(this);
    m_modeBar->setParent(m_main);
    m_rail = new AddSaleLeftRail(this);
    m_rail->setParent(m_main);
    m_panel = new AddSalePagePanel(m_main);
    // The record tab never shows its on-screen keypad; its forms are typed on the real keyboard.
    m_keyboard = new CustomNumericKeyboard(
        [c = m_state](const QString &key) {
            if (!c)
                return;
            const int kind = c->read(SaleInputProviders::keyboardTypeProvider);
            if (SaleInputManager::isKnownKind(kind))
                c->notifier(SaleInputProviders::saleInputManagerProvider(kind)).onKeyTap(key, *c);
        },
        QStringLiteral("保存"));
    m_viewport = new AddSaleKeyboardViewport(m_main, m_keyboard, {.keyboardVisible = false, .allowSidePanel = false});
    m_adaptive = new AddSaleAdaptiveBody(m_viewport, std::nullopt, m_body);

    // The shortcuts go by position on the bar, not by mode number. For a buyer Ctrl+1 picks mode
    // 3, Ctrl+2 picks mode 1 and Ctrl+3 does nothing.
    for (int i = 0; i < 3; ++i) {
        auto *sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [this, i] {
            if (hasBookBody() && i < m_modeBar->modes().size())
                tapMode(m_modeBar->modes().at(i).mode);
        });
    }

    // Every value that can change what bar, rail or panel show leads to a full render(), which is
    // written to be repeated cheaply: the parts compare with what they already have.
    if (StateContainer *c = m_state) {
        const auto rerender = [this] { render(); };
        m_subscriptions << c->subscribe(BookProviders::bookInfo, this, rerender)
                        << c->subscribe(UserProviders::userInfo, this, rerender)
                        << c->subscribe(AddSaleProvider::saleType, this, rerender)
                        << c->subscribe(AddSaleProvider::goodsItem, this, rerender)
                        << c->subscribe(GoodsProvider::oftenGoodsList, this, rerender)
                        << c->subscribe(GoodsProvider::isLoaded, this, rerender)
                        << c->subscribe(SaleInputProviders::keyboardTypeProvider, this, rerender);
    }
    // The layout depends on the window's width as well as on the page's, so resizeEvent() alone
    // would not be enough.
    new WindowSizeFollower(this, [this] { applyLayout(); });
    render();
    QPointer<AddSalePage> self(this);
    afterFrame(this, [self] {
        if (self && self->isVisible())
            self->onStart();
    });
}

bool AddSalePage::isBuyerAccount() const {
    StateContainer *c = m_state;
    return c && SaleRoleLabels(c->read(UserProviders::userInfo)).isBuyerAccount();
}

int AddSalePage::shownMode() const {
    StateContainer *c = m_state;
    const int stored = c ? c->read(AddSaleProvider::saleType) : 0;
    return shownModeFor(stored, isBuyerAccount());
}

// The same condition under which render() shows the body, so the shortcuts do nothing while there
// is no book.
bool AddSalePage::hasBookBody() const {
    StateContainer *c = m_state;
    return c && c->read(BookProviders::bookInfo).has_value();
}

// The loaded book wins over the stored id. A result below 1 means no book, and
// rememberAddSaleType() and restoreLastSaleType() both test for it.
qint64 AddSalePage::currentBookId() const {
    StateContainer *c = m_state;
    const auto book = c ? c->read(BookProviders::bookInfo) : std::nullopt;
    if (book)
        return book->id;
    try {
        return MoStorage::bookId();
    } catch (...) {
        return 0;
    }
}

// Follows the same order as currentBookId(): the loaded user, then the stored id, then 0.
qint64 AddSalePage::currentUserId() const {
    StateContainer *c = m_state;
    const auto user = c ? c->read(UserProviders::userInfo) : std::nullopt;
    if (user)
        return user->id;
    try {
        return MoStorage::userId().value_or(0);
    } catch (...) {
        return 0;
    }
}

// Runs its work once per page, whatever calls it again. The mode is restored first, then missing
// lists are fetched, and the guide comes last, when the user is known.
void AddSalePage::onStart() {
    if (m_started)
        return;
    m_started = true;
    // A pushed page does not get the keyboard focus by itself: without this, keys would still go
    // to the dashboard's button below (Enter would open this page again).
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    StateContainer *c = m_state;
    if (!c)
        return;
    restoreLastSaleType();
    const GoodsState goods = c->read(GoodsProvider::goodsState);
    // An empty list that was already loaded is a valid answer and is not fetched again; the buyers
    // below follow the same rule.
    if (goods.data.isEmpty() && !goods.isLoaded)
        c->notifier(GoodsProvider::goodsState).fetchGoodsList();
    const BuyerState buyers = c->read(BuyerProvider::buyerState);
    if (buyers.datas.isEmpty() && !buyers.isLoaded)
        c->notifier(BuyerProvider::buyerState).fetchBuyerList();
    if (const auto user = c->read(UserProviders::userInfo))
        showAddSaleGuideIfNeeded(this, user->is_admin == 1, SaleRoleLabels(user).isBuyerAccount());
}

// Keeps state writes out of render(), which is itself a reaction to state changes. However many
// renders ask within one frame, one restore is queued.
void AddSalePage::scheduleRestore() {
    if (m_restoreQueued)
        return;
    m_restoreQueued = true;
    QPointer<AddSalePage> self(this);
    afterFrame(this, [self] {
        if (!self)
            return;
        // Cleared before restoring, so a render caused by the restore can queue another if it is
        // still needed.
        self->m_restoreQueued = false;
        if (self->isVisible())
            self->restoreLastSaleType();
    });
}

// Chooses the mode for the current book and account. On a book not restored yet the remembered
// mode wins; later the current mode stays if the account has it, and the remembered one just
// replaces an unfit mode. Afterwards the stored mode equals the shown one, which ends the reason
// for render() to schedule another restore.
void AddSalePage::restoreLastSaleType() {
    StateContainer *c = m_state;
    if (!c)
        return;
    const bool buyer = isBuyerAccount();
    const qint64 bookId = currentBookId();
    const int current = c->read(AddSaleProvider::saleType);
    const std::optional<int> remembered = MoStorage::lastAddSaleType(bookId, currentUserId());
    // A missing book (id below 1) never counts as a change, so m_restoredBookId keeps the last
    // real one.
    const bool bookChanged = bookId >= 1 && bookId != m_restoredBookId;
    // Noted before the mode is written, so that a render set off by that write finds this book
    // already restored.
    if (bookChanged)
        m_restoredBookId = bookId;
    int candidate;
    if (bookChanged)
        candidate = remembered.value_or(current);
    else if (buyer)
        candidate = current == 1 || current == 3 || !remembered ? current : *remembered;
    else
        candidate = current == 0 || current == 1 || current == 2 || !remembered ? current : *remembered;
    // The remembered mode may come from another kind of account. A buyer with current mode 2 and
    // nothing remembered still has candidate 2 here, which becomes 3.
    candidate = shownModeFor(candidate, buyer);
    if (candidate != current)
        c->notifier(AddSaleProvider::addSaleState).setSaleTypeWithoutLog(candidate);
    // Written even when the mode did not change, because the keyboard kind is separate state and
    // has to match it.
    c->holder(SaleInputProviders::keyboardTypeProvider).setState(candidate);
}

// Remembered per book and user; without a book there is nothing to file it under.
void AddSalePage::rememberAddSaleType(int mode) {
    const qint64 bookId = currentBookId();
    if (bookId <= 0)
        return;
    MoStorage::setLastAddSaleType(bookId, mode, currentUserId());
}

// The one way in for clicks, arrow keys and shortcuts. It writes state and storage and touches no
// widget: the pill and the panel follow through render().
void AddSalePage::tapMode(int mode) {
    StateContainer *c = m_state;
    if (!c)
        return;
    c->notifier(AddSaleProvider::addSaleState).setSaleType(mode);
    c->holder(SaleInputProviders::keyboardTypeProvider).setState(mode);
    // The visible flag is kept per mode, so the one of the mode being entered is reset.
    c->holder(SaleInputProviders::keyboardVisibleProvider(mode)).setState(false);
    rememberAddSaleType(mode);
}

// Takes the item by value on purpose: setting the goods can cause a render, which replaces the
// rail's list that the item came from.
void AddSalePage::selectGoods(GoodsItem goods) {
    StateContainer *c = m_state;
    if (!c)
        return;
    auto &draft = c->notifier(AddSaleProvider::addSaleState);
    // Set before any form opens, so the form finds the chosen goods in the state.
    draft.setGoodsItem(goods);
    const int stored = c->read(AddSaleProvider::saleType);
    // In batch mode a click adds a row to the sheet or opens the line form, depending on which of
    // the two is in use; mode 3 opens its overlay. In modes 0 and 1 choosing the goods is all that
    // happens. An opener that was not registered is skipped.
    if (stored == 2) {
        if (batchUsesExcelSheet())
            draft.addSaleData(batchSheetItemFromGoods(goods, c->read(AddSaleProvider::isWeightByKg)));
        else if (const auto &open = AddSaleEntrySlots::batchLineFormOpener())
            open(this, std::nullopt);
    } else if (stored == 3) {
        if (const auto &open = AddSaleEntrySlots::detailOverlayOpener())
            open(this, std::nullopt);
    }
}

void AddSalePage::showFloatingCalculator() {
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    // The dialog's close callback is made before the layer exists, so both share this holder,
    // filled once showDialog() returns. The QPointer inside turns null when the layer is
    // destroyed, which makes a late close harmless.
    auto layer = std::make_shared<QPointer<OverlayLayer>>();
    // The history belongs to the page, so it outlives a single opening of the calculator.
    auto *dialog = new AddSaleCalculatorDialog(&m_calcHistory, [layer] {
        if (*layer)
            (*layer)->close();
    });
    dialog->applyWindow(KitMetrics::windowSize(this));
    *layer = host->showDialog(dialog, true);
    (*layer)->setBarrierOpacity(0.28);
    dialog->calculator()->setFocus(Qt::OtherFocusReason);
}

// Reads the providers and passes their values on. Without a book the body is hidden and the parts
// keep their last contents.
void AddSalePage::render() {
    StateContainer *c = m_state;
    if (!c)
        return;
    const auto book = c->read(BookProviders::bookInfo);
    m_adaptive->setVisible(book.has_value());
    if (!book)
        return;
    const bool buyer = isBuyerAccount();
    const int stored = c->read(AddSaleProvider::saleType);
    // An unfit stored mode is shown as its substitute at once; the state itself is corrected later
    // by the scheduled restore.
    const int shown = shownModeFor(stored, buyer);
    m_modeBar->setModes(buyer ? buyerModes() : sellerModes(), shown);
    m_rail->setGoods(c->read(GoodsProvider::oftenGoodsList), c->read(AddSaleProvider::goodsItem).id,
                     c->read(GoodsProvider::isLoaded));
    m_panel->showIndex(std::clamp(shown, 0, 3));
    const int kind = c->read(SaleInputProviders::keyboardTypeProvider);
    m_keyboard->setMinusEnabled(c->read(SaleInputProviders::focusIndexProvider(kind)) == 15);
    // Both conditions turn false once restoreLastSaleType() has run, so render and restore do not
    // keep calling each other.
    if (shown != stored || (book->id >= 1 && book->id != m_restoredBookId))
        scheduleRestore();
    applyLayout();
}

void AddSalePage::resizeEvent(QResizeEvent *) { applyLayout(); }

void AddSalePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

// Places everything by hand from two widths: the body's for padding, text scale, rail and gaps,
// the window's for the style of the rail entries and the panel's frame. The order matters, as
// later steps read what earlier ones set.
void AddSalePage::applyLayout() {
    StateContainer *c = m_state;
    if (!c)
        return;
    const int bodyW = m_body->width();
    const int windowW = KitMetrics::windowSize(this).width();
    const bool batch = c->read(AddSaleProvider::saleType) == 2;
    m_adaptive->setMaxWidth(batch ? std::optional<double>(AddSaleAdaptiveBody::kUnlimited) : std::nullopt);
    // Has to precede the use of m_main->rect() below, since m_main lies inside this body.
    m_adaptive->setGeometry(m_body->rect());
    const double scale = AddSaleAdaptiveLayout::pageTextScale(bodyW);
    TextScaleScope::setScale(m_body, scale);
    m_modeBar->setWide(bodyW >= kWide);
    m_modeBar->setTextScale(scale);
    // A window width of 0 means the size is not known yet and counts as wide.
    m_rail->setWideEntries(windowW >= kWide || windowW == 0);
    m_panel->setFramed(windowW >= kWide);
    // Within the viewport's area: padding, the mode bar, then rail and panel side by side.
    const QMargins pad = AddSaleAdaptiveLayout::pagePadding(bodyW);
    const QRect area = m_main->rect().marginsRemoved(pad).adjusted(0, 0, 0, -20);
    // Read after setTextScale(), because the hint grows with the scale.
    const int barH = m_modeBar->sizeHint().height();
    m_modeBar->setGeometry(area.left(), area.top(), area.width(), barH);
    const int gapUnder = bodyW >= kWide ? 12 : 8;
    const int top = area.top() + barH + gapUnder;
    // On a narrow body with an area of 360 the rail takes 74 and the gap 3, which leaves 283 for
    // the panel.
    const int railW = railWidthFor(bodyW, area.width());
    const int gap = bodyW >= kWide ? 6 : 3;
    const int h = std::max(0, area.bottom() + 1 - top);
    m_rail->setGeometry(area.left(), top, railW, h);
    m_panel->setGeometry(area.left() + railW + gap, top, std::max(0, area.width() - railW - gap), h);
}

// ---- mode bar ----

AddSaleModeBar::AddSaleModeBar(AddSalePage *page) : QWidget(page), m_page(page) {
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, FocusRing::kPill);
    setCursor(Qt::PointingHandCursor);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(220);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // The animated value is a position counted in segments, so 0.5 draws the pill halfway between
    // the first two.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shownIndex = v.toDouble();
        update();
    });
}

// The pill slides when just the selection changed; a different set of modes or a hidden bar makes
// it jump, as there is no sensible path to show. A selected mode that is not in the list puts the
// pill on the first segment.
void AddSaleModeBar::setModes(const QList<SaleModeItem> &modes, int selected) {
    const bool sameModes = modes.size() == m_modes.size() &&
                           std::equal(modes.begin(), modes.end(), m_modes.begin(),
                                      [](const auto &a, const auto &b) { return a.mode == b.mode; });
    int index = 0;
    for (qsizetype i = 0; i < modes.size(); ++i)
        if (modes[i].mode == selected)
            index = int(i);
    m_modes = modes;
    const bool changed = m_selected != selected;
    // Takes effect at once, so the label colours switch while the pill is still moving.
    m_selected = selected;
    if (!sameModes || !isVisible()) {
        m_anim->stop();
        m_shownIndex = index;
    } else if (changed) {
        // Retarget from where the pill is now, also when a quick second tap meets a running move.
        m_anim->stop();
        if (m_shownIndex != index) {
            // A move from 0 to 1 that has come to 0.4 when segment 2 is tapped goes on from 0.4 to
            // 2, without a jump back.
            m_anim->setStartValue(m_shownIndex);
            m_anim->setEndValue(double(index));
            m_anim->start();
        }
    }
    QStringList names;
    for (const auto &m : m_modes)
        names << m.label;
    setAccessibleName(names.join(QLatin1Char('/')));
    update();
}

void AddSaleModeBar::setTextScale(double scale) {
    if (m_textScale == scale)
        return;
    m_textScale = scale;
    updateGeometry();
}

// The scale is held between 1 and 1.28, so the height lies between 36 and 46.
QSize AddSaleModeBar::sizeHint() const { return {300, int(std::round(36 * std::clamp(m_textScale, 1.0, 1.28)))}; }

// Splits the width, less 4 at each end, evenly: a bar of 308 with three modes gives segments of
// 100, the second starting at 104. Rounding outwards can make neighbours share a pixel column, and
// the click handler then takes the left one.
QRect AddSaleModeBar::segmentRect(int i) const {
    if (m_modes.isEmpty())
        return {};
    const double w = (width() - 8.0) / m_modes.size();
    return QRectF(4 + i * w, 4, w, height() - 8).toAlignedRect();
}

void AddSaleModeBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    const double r = height() / 2.0;
    p.setPen(QPen(withAlpha(pal.outline, 0.6), 1));
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    if (m_modes.isEmpty())
        return;
    const double w = (width() - 8.0) / m_modes.size();
    // Uses the animated position, while the labels below use the fixed segments.
    const QRectF sel(4 + m_shownIndex * w, 4, w, height() - 8);
    for (int i = 2; i >= 1; --i) {  // soft shadow
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.08));
        p.drawRoundedRect(sel.adjusted(-i, -i + 1, i, i + 1), sel.height() / 2 + i, sel.height() / 2 + i);
    }
    p.setBrush(primary);
    p.drawRoundedRect(sel, sel.height() / 2, sel.height() / 2);
    const double px = m_wide ? 14 : 12.5;
    for (qsizetype i = 0; i < m_modes.size(); ++i) {
        const QRectF seg(4 + i * w, 4, w, height() - 8);
        const bool on = m_modes[i].mode == m_selected;
        const KitMetrics::FittedText label =
            KitMetrics::fitOneLine(KitMetrics::font(px * m_textScale, on ? 700 : 500), m_modes[i].label, seg.width() - 12);
        p.setFont(label.font);
        p.setPen(on ? QColor(Qt::white) : pal.mutedText);
        p.drawText(seg, Qt::AlignCenter, label.text);
    }
}

// The segment under the release counts, not the one pressed; a release outside the bar picks
// nothing.
void AddSaleModeBar::mouseReleaseEvent(QMouseEvent *e) {
    for (qsizetype i = 0; i < m_modes.size(); ++i)
        if (segmentRect(int(i)).contains(e->position().toPoint())) {
            m_page->tapMode(m_modes[i].mode);
            return;
        }
}

void AddSaleModeBar::keyPressEvent(QKeyEvent *e) {
    int at = -1;
    for (qsizetype i = 0; i < m_modes.size(); ++i)
        if (m_modes[i].mode == m_selected)
            at = int(i);
    int to = -1;
    switch (e->key()) {
    case Qt::Key_Left: to = at - 1; break;
    case Qt::Key_Right: to = at + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = int(m_modes.size()) - 1; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // The range check stops the arrows at both ends instead of wrapping round. Unlike a click, a
    // key that leads to the current segment does not call tapMode().
    if (to >= 0 && to < m_modes.size() && to != at)
        m_page->tapMode(m_modes[to].mode);
}

// ---- goods rail ----

QStringList AddSaleLeftRail::railLines(const QString &label, const QFont &font, int width) {
    // Three lines hold a long name whole on the narrow rails of low windows ("红富士苹 / 果（精选 /
    // 一级）"); a longer one ends the third in an ellipsis.
    QStringList lines = kitWrapLines(label, font, std::max(10, width), 3);
    if (!lines.isEmpty())
        lines.last() = QFontMetricsF(font).elidedText(lines.last(), Qt::ElideRight, std::max(10, width));
    return lines;
}

QString AddSaleLeftRail::entryLabel(const GoodsItem &goods) {
    return goods.name.isEmpty() ? QStringLiteral("未命名货品") : goods.name;
}

AddSaleLeftRail::AddSaleLeftRail(AddSalePage *page) : QWidget(page), m_page(page) {
    setFocusPolicy(Qt::NoFocus);
    m_all = new StyledButton(
        QStringLiteral("所有货品"),
        [](const QWidget *w) {
            ButtonStyle s;
            const QColor primary = KitTheme::current().primary;
            s.background = withAlpha(primary, entityIsDark(w) ? 0.24 : 0.12);
            s.foreground = KitTheme::textTint(primary);
            s.radius = 10;
            // Four characters must fit the narrowest rail.
            s.fontPx = std::min(13 * TextScaleScope::of(w), std::max(9.0, (w->width() - 10) / 4.2));
            // The size above is capped by the button's width: at width 68 the cap is 58 / 4.2,
            // about 13.8, so a scale of 1 gives 13 and a scale of 1.2 gives 13.8 instead of 15.6.
            s.fontWeight = 700;
            return s;
        },
        [this] { NavigatorUtils::push(m_page, QStringLiteral("/goods_list_page")); }, this);
    // Tab reaches the rail; a click on it leaves the keyboard in the form's input.
    m_all->setFocusPolicy(Qt::TabFocus);
    m_header = new KitText(QStringLiteral("常用货品"), 12, 700, [](const QWidget *w) { return entityPalette(w).mutedText; },
                           this);
    m_header->setAlignment(Qt::AlignCenter);
    m_empty = new KitText(QStringLiteral("暂无货品"), 12, 500, [](const QWidget *w) { return entityPalette(w).mutedText; },
                          this);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->hide();
    m_list = new AppListView(this);
    m_list->setFocusPolicy(Qt::TabFocus);
    m_list->setObjectName(QStringLiteral("goodsSidebar"));
    TextScaleScope::makeTransparent(m_list);
    m_list->setItemExtentBuilder([this](int item) {
        if (!m_wide || item < 0 || item >= m_goods.size())
            return 45;
        // As high as the lines its name takes in the painter's text box, bold as when chosen.
        const QFont f = KitMetrics::font(14 * TextScaleScope::of(this), 700);
        // The 14 is the painter's side insets, 8 + 6, and has to change with them. Measuring in
        // bold keeps the row height the same whether the row is chosen or not.
        const int lines = int(railLines(entryLabel(m_goods[item]), f, m_list->viewport()->width() - 14).size());
        // With a line spacing of 18, one line needs 38 and is raised to 45, while three lines give
        // 54 + 20 = 74.
        return std::max(45, int(std::ceil(QFontMetricsF(f).lineSpacing() * lines)) + 20);
    });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &state) {
        if (item < 0 || item >= m_goods.size())
            return;
        const GoodsItem &g = m_goods[item];
        const auto pal = entityPalette(this);
        const QColor primary = KitTheme::current().primary;
        // Id 0 stands for no choice, so goods without an id are not marked as chosen.
        const bool selected = g.id == m_selectedId && m_selectedId != 0;
        p->save();
        // Leaves the bottom pixel row free for the separator drawn at the end.
        const QRect r = rect.adjusted(0, 0, 0, -1);
        if (selected) {
            p->fillRect(r, withAlpha(primary, 0.10));
            p->fillRect(QRect(r.left(), r.top(), 3, r.height()), primary);
        } else if (state.pressed || state.hovered) {
            p->fillRect(r, withAlpha(pal.outline, 0.25));
        }
        const QString label = entryLabel(g);
        const double ts = TextScaleScope::of(this);
        const QRect tr = r.adjusted(8, 4, -6, -4);
        // The chosen goods in the brand's ink as it reads on its tint, wherever the rail lies.
        p->setPen(selected ? KitInk::markInk(primary, withAlpha(primary, 0.10), KitTheme::hardestSurface()) : pal.strongText);
        if (m_wide) {
            QFont f = KitMetrics::font(14 * ts, selected ? 700 : 500);
            p->setFont(f);
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, railLines(label, f, tr.width()).join(QLatin1Char('\n')));
        } else {
            const KitMetrics::FittedText fit =
                KitMetrics::fitOneLine(KitMetrics::font(12 * ts, selected ? 700 : 500), label, tr.width());
            p->setFont(fit.font);
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, fit.text);
        }
        p->setPen(withAlpha(pal.outline, 0.45));
        p->drawLine(r.left() + 6, rect.bottom(), r.right() - 6, rect.bottom());
        p->restore();
    });
    connect(m_list, &AppListView::itemClicked, this, [this](int item) {
        if (item >= 0 && item < m_goods.size())
            m_page->selectGoods(m_goods.at(item));
    });
}

// Compares with the old list before replacing it. A new selection alone needs just a repaint,
// since row heights do not depend on it.
void AddSaleLeftRail::setGoods(const QList<GoodsItem> &goods, qint64 selectedId, bool loaded) {
    const bool sameRows = goods == m_goods;
    m_goods = goods;
    m_selectedId = selectedId;
    m_loaded = loaded;
    m_empty->setVisible(showsEmptyText());
    if (!sameRows)
        m_list->setItemCount(int(m_goods.size()));
    m_list->viewport()->update();
}

void AddSaleLeftRail::setWideEntries(bool wide) {
    if (m_wide == wide)
        return;
    m_wide = wide;
    // The mode switches between fixed rows of 45 and rows sized by their text, so the heights have
    // to be worked out anew.
    m_list->setItemCount(int(m_goods.size()));
    m_list->reloadRows();
}

// While loading is still under way an empty list says nothing yet, so the text stays hidden.
bool AddSaleLeftRail::showsEmptyText() const { return m_goods.isEmpty() && m_loaded; }

// Stacks button, header and list from the top. At a scale of 1 the button is 38 high, the header
// runs from 46 to 67 and the list starts at 71.
void AddSaleLeftRail::resizeEvent(QResizeEvent *) {
    const double ts = TextScaleScope::of(this);
    const int btnH = int(38 * std::clamp(ts, 1.0, 1.2));
    m_all->setGeometry(0, 0, width(), btnH);
    m_header->setPixelSize(12 * ts);
    m_header->setGeometry(0, btnH + 8, width(), int(22 * ts));
    const int top = m_header->geometry().bottom() + 4;
    m_list->setGeometry(0, top, width(), std::max(0, height() - top));
    m_empty->setPixelSize(12 * ts);
    m_empty->setGeometry(0, top + 10, width(), 24);
    // Names wrap differently at another width, so the row heights change with every resize.
    m_list->reloadRows();
}

void AddSaleLeftRail::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    // The frame starts 4 above the header, which leaves the button outside it.
    const QRect r = rect().adjusted(0, m_header->y() - 4, 0, 0);
    p.setPen(QPen(withAlpha(pal.outline, 0.45), 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- panel ----

AddSalePagePanel::AddSalePagePanel(QWidget *parent) : QWidget(parent) {}

// Creates a mode's page when it is first shown and then keeps it, hidden while another mode is in
// front, so switching back returns to the same widget.
void AddSalePagePanel::showIndex(int index) {
    index = std::clamp(index, 0, 3);
    m_visited.insert(index);
    if (!m_slots[size_t(index)]) {
        // Asked while the slot is empty. A placeholder fills the slot too, so a factory has to be
        // registered before its mode is first shown.
        const auto &factory = AddSaleEntrySlots::panelFactory(index);
        QWidget *page = factory ? factory() : nullptr;
        if (!page) {
            page = new QWidget;  // the mode's page is not there yet
            page->setObjectName(QStringLiteral("emptyPanel_%1").arg(index));
        }
        page->setParent(this);
        m_slots[size_t(index)] = page;
    }
    // The index alone does not settle it: a page just given its parent is still hidden. Asking
    // relative to the panel also works while the panel itself is hidden.
    if (m_index == index && m_slots[size_t(index)]->isVisibleTo(this))
        return;
    m_index = index;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i])
            m_slots[i]->setVisible(int(i) == index);
    // A new page needs its geometry and mask now, as the panel's own size has not changed. The
    // handler must go on ignoring its event, which is null here and in setFramed().
    resizeEvent(nullptr);
}

void AddSalePagePanel::setFramed(bool framed) {
    if (m_framed == framed)
        return;
    m_framed = framed;
    resizeEvent(nullptr);
    update();
}

void AddSalePagePanel::resizeEvent(QResizeEvent *) {
    const QRect inner = m_framed ? rect().adjusted(1, 1, -1, -1) : rect();
    for (QWidget *slot : m_slots)
        if (slot)
            slot->setGeometry(inner);
    if (m_framed) {
        // The pages are rectangles and would cover the frame's round corners, so they are clipped
        // to its shape. The mask is in each page's own coordinates, hence the shift by the inset
        // of 1.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        for (QWidget *slot : m_slots)
            if (slot && !inner.isEmpty())
                slot->setMask(QRegion(path.translated(-inner.topLeft()).toFillPolygon().toPolygon()));
    } else {
        for (QWidget *slot : m_slots)
            if (slot)
                slot->clearMask();
    }
}

void AddSalePagePanel::paintEvent(QPaintEvent *) {
    if (!m_framed)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    p.setPen(QPen(withAlpha(pal.outline, 0.45), 1));
    p.setBrush(pal.surface);
    // The half pixel puts the outline of width 1 on whole pixels, inside the panel's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
