/*
 * Runs the main shell: a stack of tab slots, steered by a side rail or a bottom bar, and the lock
 * that covers it. The selected tab lives in HomeProvider::homeIndexProvider: an entry tap and a
 * logout write that index, and the page's subscription answers with showTab, which builds a page
 * on demand, switches the stack and marks the entry in both rail and bar. Lock requests from a
 * cold start and a resume share one gate, _showLockIfNeeded, then a zero timer and the
 * _presentLock coroutine. Tab builders, the unlock presenter and the cold-start flag are
 * process-wide; the lock state belongs to each page.
 */
#include "shell/home_page.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "common/clock.h"
#include "common/user_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/line_icon.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "home/page/main/main_page.h"
#include "widgets/tap_area.h"
#include "widgets/text_scale_scope.h"
#include "home/provider/home_provider.h"
#include "pages/sign_in/sign_in_steps.h"
#include "util/printer_service.h"
#include "routers/route_navigator.h"
#include "util/app_lifecycle.h"
#include "widgets/app_screen_lock.h"
#include "common/asset_locator.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/load_asset_image.h"

using KitMetrics::withAlpha;

namespace {

// From this window width on the rail stands in for the bottom bar; kWideRailBreakpoint only makes
// the rail wider.
constexpr int kRailBreakpoint = KitMetrics::kWideWidth;
constexpr int kWideRailBreakpoint = KitMetrics::kExtraWideWidth;
constexpr int kBarHeight = 62;
constexpr int kAnimMs = 220;
// Counted from the moment the unlock screen closes, not from when it was put up.
constexpr qint64 kUnlockGraceMs = 1000;
// 6 × 3600 × 1000 = 21,600,000 ms, which fits the int arithmetic it is computed in before it
// widens to qint64.
constexpr qint64 kUserRefreshMs = 6 * 3600 * 1000;

// A function-local static exists from its first use, so a builder can be registered before any
// HomePage is made, and every HomePage of the process sees the same table.
QHash<int, HomePage::TabBuilder> &tabBuilders() {
    static QHash<int, HomePage::TabBuilder> builders;
    return builders;
}

// Shared by the whole process like the tab builders; an empty function here makes _presentLock
// fall back to AppScreenLock.
HomePage::UnlockPresenter &unlockPresenter() {
    static HomePage::UnlockPresenter presenter;
    return presenter;
}

// The first shell of the process, when no sign-in happened before it, is a cold start.
bool g_shellShownBefore = false;

// Pushes a route and leaves the home index alone, so the tab selected before is still selected
// afterwards.
void openRecordTab(QWidget *context) {
    NavigatorUtils::push(context, QStringLiteral("/add_sale_page"));
}

// Writes the index and touches no widget. The subscription made in the HomePage constructor does
// the switching, which keeps the stack, the rail and the bar in step whoever changes the tab.
void setTab(StateContainer &state, int index) {
    state.holder(HomeProvider::homeIndexProvider).setState(index);
}

QColor primaryColor() {
    return KitTheme::current().primary;
}

// A PNG asset drawn in one colour, `size` logical pixels at the screen's pixel ratio.
QImage tintedAsset(const QString &name, const QColor &color, int size, qreal dpr) {
    // Keeps the decoded, untinted image per name. Size, colour and pixel ratio vary during an
    // animation or between rail and bar, so those are applied to a copy on each call.
    static QHash<QString, QImage> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const QImage img = LoadAssetImage::read(AssetLocator::resolve(LoadAssetImage::assetPath(name, LoadAssetImage::Format::png)));
        it = cache.insert(name, img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // A failed read is cached as a null image too: the entry then paints without an icon, and the
    // file is not tried again.
    if (it->isNull())
        return {};
    // Works in device pixels: size 24 at a ratio of 1.5 gives 36. qMax keeps a tiny size from
    // asking for an empty image.
    const int device = qMax(1, qRound(size * dpr));
    QImage out = it->scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        // The inner block ends the painter before the pixel ratio is set and the image returned.
        // Painting detaches `out`, so the cached image stays untinted even when no scaling was
        // needed and both share their data.
        QPainter p(&out);
        // SourceIn replaces the colour but keeps the icon's own alpha, so only its shape takes the
        // tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), color);
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

// One navigation entry of the rail or the bar; selection changes animate.
class NavEntry : public TapArea {
public:
    // The tap handler holds the container by reference, so the container must outlive the entry.
    // The object name ends in the index, and showTab finds the entry to select by that ending.
    NavEntry(StateContainer &state, int index, bool rail, QWidget *parent)
        : TapArea([&state, index] { setTab(state, index); }, parent), m_index(index), m_rail(rail) {
        const auto &entry = HomePage::tabEntries().at(index);
        setObjectName(QStringLiteral("homeTab_%1").arg(index));
        setToolTip(entry.label);
        setAccessibleName(entry.label);
        setFocusPolicy(Qt::TabFocus);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(kAnimMs);
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = v.toReal();
            update();
        });
        // Follows the painting below: 12 is the 8 above the tile plus the 4 before the marker, 42
        // the tile, 3 the marker and 16 the space under it, 73 in all.
        if (rail)
            setFixedHeight(42 + 12 + 3 + 16);
    }

    void setSelected(bool selected, bool animate) {
        // The first call must pass even when it says "not selected", the value m_selected starts
        // with; m_initialised tells that call from a real repeat.
        if (m_selected == selected && m_initialised)
            return;
        m_initialised = true;
        m_selected = selected;
        const qreal target = selected ? 1.0 : 0.0;
        m_anim->stop();
        // An entry that is not on screen, such as one in the hidden rail or bar, jumps to its end
        // state. A visible one starts from the current m_t, so a change made halfway through an
        // animation turns back without a jump.
        if (animate && isVisible()) {
            m_anim->setStartValue(m_t);
            m_anim->setEndValue(target);
            m_anim->start();
        } else {
            m_t = target;
            update();
        }
        QAccessible::State state;
        // The event's state names the flag that changed, not its new value, so it is set for
        // selecting and deselecting alike.
        state.checked = true;
        QAccessibleStateChangeEvent ev(this, state);
        QAccessible::updateAccessibility(&ev);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &entry = HomePage::tabEntries().at(m_index);
        const EntityThemePalette pal = entityPalette(this);
        const QColor primary = primaryColor();
        const QColor fg = KitColors::mix(pal.mutedText, KitTheme::textTint(primary), m_t);
        const double scale = TextScaleScope::of(this);
        if (m_rail) {
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            const QColor neutral = withAlpha(pal.softBackground, entityIsDark(this) ? 0.6 : 1.0);
            p.setBrush(KitColors::mix(neutral, withAlpha(primary, entityIsDark(this) ? 0.2 : 0.1), m_t));
            p.setPen(QPen(KitColors::mix(withAlpha(pal.outline, 0.25), withAlpha(primary, 0.35), m_t), 1));
            p.drawRoundedRect(box, 14, 14);
            const QRectF tile(12, 8, 42, 42);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(primary, (entityIsDark(this) ? 0.22 : 0.12) * m_t));
            p.drawRoundedRect(tile, 12, 12);
            const QImage icon = tintedAsset(entry.icon, fg, 24, devicePixelRatioF());
            // The aspect ratio is kept when scaling, so a side may come out shorter than 24;
            // centring by the real size keeps such an icon in the middle of its tile.
            const QSizeF iconSize = icon.deviceIndependentSize();
            p.drawImage(QPointF(tile.center().x() - iconSize.width() / 2.0, tile.center().y() - iconSize.height() / 2.0), icon);
            // The weight cannot be blended like the colours, so it flips halfway through the
            // animation.
            QFont f = KitMetrics::font(14 * scale, m_t > 0.5 ? 700 : 500);
            p.setFont(f);
            p.setPen(fg);
            // The label runs from 64 to 6 short of the right edge. In a rail of 144 the entry is
            // 144 - 1 - 24 = 119 wide without a scroll bar, which leaves 49 for the text; in one
            // of 168 it is 73.
            const QRectF label(tile.right() + 10, 8, width() - tile.right() - 16, 42);
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, entry.label);
            p.setBrush(primary);
            // The marker grows from the left with the animation; under half a pixel it is left
            // out, so an unselected entry shows none.
            const qreal barW = 16 * m_t;
            if (barW >= 0.5)
                p.drawRoundedRect(QRectF(label.left(), label.bottom() + 4, barW, 3), 1.5, 1.5);
        } else {
            const QRectF tile(width() / 2.0 - 18, 5, 36, 36);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(primary, (entityIsDark(this) ? 0.22 : 0.12) * m_t));
            p.drawRoundedRect(tile, 11, 11);
            const QImage icon = tintedAsset(entry.icon, fg, 22, devicePixelRatioF());
            const QSizeF iconSize = icon.deviceIndependentSize();
            p.drawImage(QPointF(tile.center().x() - iconSize.width() / 2.0, tile.center().y() - iconSize.height() / 2.0), icon);
            // The label shrinks to fit a narrow slot.
            qreal px = 11 * scale;
            QFont f = KitMetrics::font(px, m_t > 0.5 ? 700 : 500);
            const qreal natural = QFontMetricsF(f).horizontalAdvance(entry.label);
            // Scales the font by the room there is: a label 50 wide in a slot of 44 gets 11 × 40 /
            // 50 = 8.8 pixels at a text scale of 1. The test for a positive width also guards the
            // division.
            if (natural > width() - 4 && natural > 0)
                f = KitMetrics::font(px * (width() - 4) / natural, m_t > 0.5 ? 700 : 500);
            p.setFont(f);
            p.setPen(fg);
            p.drawText(QRectF(0, tile.bottom() + 1, width(), height() - tile.bottom() - 3), Qt::AlignHCenter | Qt::AlignTop,
                       entry.label);
        }
    }

private:
    int m_index;
    bool m_rail;
    bool m_selected = false;
    bool m_initialised = false;
    // Progress from unselected (0) to selected (1). Tile, text colour, weight and marker are all
    // painted from it, so the animation only has to change this value and repaint.
    qreal m_t = 0;
    QVariantAnimation *m_anim;
};

class SideBarAddButton : public TapArea {
public:
    explicit SideBarAddButton(QWidget *parent) : TapArea({}, parent) {
        setObjectName(QStringLiteral("sideBarAddButton"));
        setFixedHeight(86);
        setToolTip(QStringLiteral("新增记账"));
        setAccessibleName(QStringLiteral("新增记账"));
        setOnTap([this] { openRecordTab(this); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = primaryColor();
        QLinearGradient g(0, 0, width(), height());
        // The label lies on the lighter end too: that end keeps the shade white reads on.
        g.setColorAt(0, KitInk::fillUnder(primary.lighter(118)));
        g.setColorAt(1, primary.darker(isDown() ? 125 : 108));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 18, 18);
        const double scale = TextScaleScope::of(this);
        LineIcon::paint(&p, QRectF(width() / 2.0 - 14, 14, 28, 28), LineIcon::Kind::editNote, Qt::white);
        p.setFont(KitMetrics::font(15 * scale, 700));
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 46, width(), height() - 52), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("记一笔"));
    }
};

// HomeSideBar
class HomeSideBar : public QWidget {
public:
    HomeSideBar(StateContainer &state, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("homeSideBar"));
        auto *outer = new QVBoxLayout(this);
        // The free pixel on the right keeps the scroll area off the divider that paintEvent draws
        // there.
        outer->setContentsMargins(0, 0, 1, 0);
        outer->setSpacing(0);
        auto *scroll = new QScrollArea(this);
        scroll->setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Neither the viewport nor the column fills its background, so the surface colour painted
        // by the rail itself shows through.
        scroll->viewport()->setAutoFillBackground(false);
        TextScaleScope::makeTransparent(scroll);
        auto *column = new QWidget;
        column->setAutoFillBackground(false);
        m_column = new QVBoxLayout(column);
        m_column->setContentsMargins(12, 18, 12, 12);
        m_column->setSpacing(0);
        auto *logo = new LoadAssetImage(QStringLiteral("logo"), 40, 40, LoadAssetImage::Format::png, std::nullopt,
                                        Qt::KeepAspectRatio, column);
        logo->setFixedSize(40, 40);
        m_column->addWidget(logo, 0, Qt::AlignLeft);
        m_column->addSpacing(8);
        auto *name = new KitText(QStringLiteral("岚舟记账"), 17, 800,
                                 [](const QWidget *w) { return entityPalette(w).strongText; }, column);
        TextScaleScope::setBasePixelSize(name, 17);
        m_column->addWidget(name);
        m_column->addSpacing(16);
        m_column->addWidget(new SideBarAddButton(column));
        m_column->addSpacing(18);
        auto *caption = new KitText(QStringLiteral("功能导航"), 12, 600,
                                    [](const QWidget *w) { return entityPalette(w).mutedText; }, column);
        TextScaleScope::setBasePixelSize(caption, 12);
        m_column->addWidget(caption);
        m_column->addSpacing(8);
        for (int i = 0; i < HomePage::tabEntries().size(); ++i) {
            if (i > 0)
                m_column->addSpacing(8);
            auto *entry = new NavEntry(state, i, true, column);
            m_entries << entry;
            m_column->addWidget(entry);
        }
        m_column->addStretch(1);
        // Starts as a child of the rail and in no layout; placeSlogan gives it its place.
        m_slogan = new KitText(QStringLiteral("简单记账 · 清晰经营"), 12, 400,
                               [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
        m_slogan->setObjectName(QStringLiteral("railSlogan"));
        m_slogan->setMaxLines(2);
        TextScaleScope::setBasePixelSize(m_slogan, 12);
        scroll->setWidget(column);
        outer->addWidget(scroll, 1);
        m_bottom = new QWidget(this);
        auto *bottom = new QVBoxLayout(m_bottom);
        bottom->setContentsMargins(14, 8, 14, 14);
        outer->addWidget(m_bottom);
        // Needs m_column, m_slogan and the layout of m_bottom, so it comes last. m_pinned starts
        // false, so this first call is not taken for a repeat.
        placeSlogan(true);
    }

    const QList<NavEntry *> &entries() const { return m_entries; }
    bool sloganPinned() const { return m_pinned; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        // Tests the height of the whole rail, which does not change when m_bottom is shown or
        // hidden, so moving the slogan cannot trigger the opposite move.
        placeSlogan(e->size().height() >= 220);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), KitTheme::current().surface);
        p.fillRect(QRectF(width() - 0.5, 0, 0.5, height()), entityPalette(this).outline);
    }

private:
    // Pinned below the column when the rail is at least 220 high, else the column's last item.
    void placeSlogan(bool pinned) {
        // Resizing calls this repeatedly; without a change of side the layouts are left alone.
        if (m_pinned == pinned && m_slogan->parentWidget())
            return;
        m_pinned = pinned;
        if (pinned) {
            m_column->removeWidget(m_slogan);
            m_slogan->setParent(m_bottom);
            m_bottom->layout()->addWidget(m_slogan);
            m_bottom->show();
        } else {
            m_bottom->layout()->removeWidget(m_slogan);
            // The layout's parent widget is the scrolled column. Added after the stretch, the
            // slogan becomes the last item there and scrolls with the entries.
            m_slogan->setParent(m_column->parentWidget());
            m_column->addWidget(m_slogan);
            m_bottom->hide();
        }
        // QWidget::setParent hides a widget, so it has to be shown again after each move.
        m_slogan->show();
    }

    QVBoxLayout *m_column;
    QWidget *m_bottom;
    KitText *m_slogan;
    QList<NavEntry *> m_entries;
    bool m_pinned = false;
};

class BottomAddButton : public TapArea {
public:
    explicit BottomAddButton(QWidget *parent) : TapArea({}, parent) {
        setObjectName(QStringLiteral("bottomAddButton"));
        setFixedWidth(64);
        setToolTip(QStringLiteral("记账"));
        setAccessibleName(QStringLiteral("记账"));
        setOnTap([this] { openRecordTab(this); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        LineIcon::paint(&p, QRectF(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28), LineIcon::Kind::plus,
                        primaryColor());
    }
};

// HomeBottomBar
class HomeBottomBar : public QWidget {
public:
    HomeBottomBar(StateContainer &state, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("homeBottomBar"));
        setFixedHeight(kBarHeight);
        auto *row = new QHBoxLayout(this);
        // Leaves the top pixel free for the divider line drawn in paintEvent.
        row->setContentsMargins(0, 1, 0, 0);
        row->setSpacing(0);
        for (int i = 0; i < HomePage::tabEntries().size(); ++i) {
            // Placed before the third entry, the add button has two tabs on either side. It keeps
            // its 64 while the entries share the rest: in a bar of 360 each gets (360 - 64) / 4 =
            // 74.
            if (i == 2)
                row->addWidget(new BottomAddButton(this));
            auto *entry = new NavEntry(state, i, false, this);
            m_entries << entry;
            row->addWidget(entry, 1);
        }
    }
    const QList<NavEntry *> &entries() const { return m_entries; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), KitTheme::current().surface);
        p.fillRect(QRectF(0, 0, width(), 1), withAlpha(entityPalette(this).outline, 0.6));
    }

private:
    QList<NavEntry *> m_entries;
};

}  // namespace

const QList<HomePage::TabEntry> &HomePage::tabEntries() {
    // The position in this list is the tab's index everywhere: in the provider, the slots, the
    // pages, the builders and the object names. Reordering it means moving the registered builders
    // as well.
    static const QList<TabEntry> entries{
        {QStringLiteral("首页"), QStringLiteral("home/icon_main")},
        {QStringLiteral("还款"), QStringLiteral("home/icon_sale_repay")},
        {QStringLiteral("报表"), QStringLiteral("home/icon_statistics")},
        {QStringLiteral("我的"), QStringLiteral("home/icon_my")},
    };
    return entries;
}

void HomePage::setTabBuilder(int index, TabBuilder builder) {
    // Takes effect the next time showTab meets this tab without a page; a page already built
    // stays. A builder for tab 0 is not asked, because the constructor fills that slot itself.
    tabBuilders()[index] = std::move(builder);
}

void HomePage::setUnlockPresenter(UnlockPresenter presenter) {
    unlockPresenter() = std::move(presenter);
}

HomePage::HomePage(QWidget *parent) : QWidget(parent), m_state(StateContainer::required()) {
    setObjectName(QStringLiteral("HomePage"));
    // Takes the keys (back) after a click on its background; Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new HomeSideBar(m_state, this);
    row->addWidget(m_rail);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("homeTabStack"));
    for (int i = 0; i < tabEntries().size(); ++i) {
        auto *slot = new QWidget(m_stack);
        auto *lay = new QVBoxLayout(slot);
        lay->setContentsMargins(0, 0, 0, 0);
        m_slots << slot;
        // Keeps m_pages as long as m_slots, with null standing for a page not built yet.
        m_pages << nullptr;
        m_stack->addWidget(slot);
    }
    // The dashboard is built at once, whichever tab is selected.
    m_pages[0] = new MainPage(m_slots[0]);
    m_slots[0]->layout()->addWidget(m_pages[0]);
    right->addWidget(m_stack, 1);
    m_bottomBar = new HomeBottomBar(m_state, this);
    right->addWidget(m_bottomBar);
    row->addLayout(right, 1);

    // Subscribed only once slots, rail and bar exist, because showTab uses all three.
    m_subscriptions << m_state.subscribe(HomeProvider::homeIndexProvider, this, [this](int index) { showTab(index); });
    // Changes only: the value at start needs no reaction beyond the printer.
    m_subscriptions << m_state.subscribe(UserProviders::isLogin, this, [this](bool login) { onLoginChanged(login); });
    if (m_state.read(UserProviders::isLogin))
        (void)PrinterService::instance().connectSavedInBackground();
    // The subscription reports changes only, so the index held at the start is applied by hand.
    // The page is not visible yet, so the entries take their state without animation.
    showTab(m_state.read(HomeProvider::homeIndexProvider));
    connect(AppLifecycle::instance(), &AppLifecycle::resumed, this, [this] { onResumed(); });

    // A cold start with a lock code asks for it before the ledger shows.
    const bool coldStart = !g_shellShownBefore && !SignInSteps::signedInDuringRun();
    g_shellShownBefore = true;
    if (coldStart)
        _showLockIfNeeded();
    applyWidth();
}

void HomePage::newStart() {
    // Clears both conditions that the constructor reads for a cold start; resetting just one could
    // leave the next shell without its lock request.
    g_shellShownBefore = false;
    SignInSteps::_resetSignedInDuringRun();
}

bool HomePage::railShown() const {
    // isHidden reflects what applyWidth chose, even while the page itself is not on screen yet;
    // isVisible would be false then.
    return !m_rail->isHidden();
}

int HomePage::railWidth() const {
    return m_rail->width();
}

bool HomePage::bottomBarShown() const {
    return !m_bottomBar->isHidden();
}

QWidget *HomePage::tabPage(int index) const {
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

int HomePage::currentTab() const {
    return m_stack->currentIndex();
}

void HomePage::applyWidth() {
    // Decides by the window's width, and the one flag below drives both setVisible calls, so
    // exactly one of rail and bar is chosen.
    const int w = KitMetrics::windowSize(this).width();
    TextScaleScope::setScale(this, MainAdaptiveLayout::pageTextScale(w));
    const bool rail = w >= kRailBreakpoint;
    m_rail->setVisible(rail);
    m_rail->setFixedWidth(w >= kWideRailBreakpoint ? 168 : 144);
    m_bottomBar->setVisible(!rail);
}

void HomePage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyWidth();
}

void HomePage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        // The key is accepted whatever isExit returns, so it does not travel on to a parent
        // widget.
        m_backExit.isExit();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HomePage::showTab(int index) {
    // An index out of range changes nothing: the current page and the marked entry stay.
    if (index < 0 || index >= m_slots.size())
        return;
    if (!_visitedTabs.contains(index))
        _visitedTabs << index;
    // With no builder, or one that returns null, the slot stays empty but is still shown, and the
    // next showTab for this index tries again.
    if (!m_pages[index]) {
        const TabBuilder builder = tabBuilders().value(index);
        if (builder) {
            QWidget *page = builder();
            if (page) {
                m_pages[index] = page;
                // The slot becomes the parent and so deletes the page along with the shell.
                page->setParent(m_slots[index]);
                m_slots[index]->layout()->addWidget(page);
                TextScaleScope::refresh(this);
            }
        }
    }
    m_stack->setCurrentIndex(index);
    const bool animate = isVisible();
    // The header knows the rail and the bar only as QWidget, since their classes are local to this
    // file, hence the casts. Matching the last character works while indexes have one digit:
    // "homeTab_1" ends with 1, but so would "homeTab_11".
    for (auto *entry : static_cast<HomeSideBar *>(m_rail)->entries())
        static_cast<NavEntry *>(entry)->setSelected(entry->objectName().endsWith(QString::number(index)), animate);
    for (auto *entry : static_cast<HomeBottomBar *>(m_bottomBar)->entries())
        static_cast<NavEntry *>(entry)->setSelected(entry->objectName().endsWith(QString::number(index)), animate);
}

void HomePage::onLoginChanged(bool isLogin) {
    if (isLogin) {
        (void)PrinterService::instance().connectSavedInBackground();
        return;
    }
    // Goes through the provider, so the subscription brings the dashboard forward; then the routes
    // pushed above the shell are closed.
    setTab(m_state, 0);
    NavigatorUtils::popToRoot(this);
}

// ---- return to the foreground

void HomePage::onResumed() {
    // Only schedules the lock, so the account refresh below starts without waiting for the unlock.
    _showLockIfNeeded();
    if (_shouldRefreshUserInfoOnResume())
        (void)_refreshUserInfoIfLoggedIn();
}

QString HomePage::currentPin() const {
    const std::optional<UserInfo> user = m_state.read(UserProviders::userInfo);
    // No account gives an empty string, so callers need no separate check for a signed-out user.
    return user ? user->lock_pwd : QString();
}

bool HomePage::hasLockPassword(const QString &pin) {
    return AppScreenLock::hasLockPassword(pin);
}

void HomePage::_showLockIfNeeded() {
    // One request at a time: m_lockScheduled covers the wait for the timer, _isLockShowing the
    // time the unlock screen is up.
    if (_isLockShowing || m_lockScheduled)
        return;
    // With the unlock screen closed at 10.0 s, a resume at 10.6 s does not ask again, while one at
    // 11.0 s does. Before the first unlock on this page there is no time to compare with.
    if (_lastUnlockAt && _lastUnlockAt->msecsTo(Clock::now()) < kUnlockGraceMs)
        return;
    if (!hasLockPassword(currentPin()))
        return;
    m_lockScheduled = true;
    // After the next frame, checked again: the shell or the PIN may have gone meanwhile.
    QTimer::singleShot(0, this, [this] {
        // Cleared ahead of the early returns; left set, it would block later requests. No gap
        // opens, because a QCoro task starts running at once and _presentLock sets _isLockShowing
        // before it first waits.
        m_lockScheduled = false;
        if (_isLockShowing)
            return;
        // Read afresh, so a PIN changed or removed since the request is the one that counts.
        const QString pin = currentPin();
        if (!hasLockPassword(pin))
            return;
        (void)_presentLock(pin);
    });
}

QCoro::Task<> HomePage::_presentLock(QString pin) {
    _isLockShowing = true;
    // The page can be destroyed while the unlock screen is awaited. After the wait, members are
    // reached only through this pointer.
    QPointer<HomePage> self(this);
    try {
        // A copy that lives in the coroutine until the wait ends, so a call to setUnlockPresenter
        // meanwhile does not destroy the function still in use.
        if (UnlockPresenter presenter = unlockPresenter()) {
            auto shown = presenter(this, pin);
            co_await std::move(shown);
        } else {
            auto shown = AppScreenLock::showUnlock(this, pin);
            co_await std::move(shown);
        }
    } catch (...) {
    }
    // Also reached when the presenter throws; otherwise _isLockShowing would stay true and block
    // later lock requests on this page.
    if (self) {
        self->_isLockShowing = false;
        self->_lastUnlockAt = Clock::now();
    }
}

bool HomePage::_shouldRefreshUserInfoOnResume() const {
    if (!m_state.read(UserProviders::isLogin))
        return false;
    const std::optional<QDateTime> last = m_state.notifier(UserProviders::userInfo).lastRefreshTime();
    // An account without a recorded refresh counts as stale.
    if (!last)
        return true;
    // Refreshed at 08:00, the account is left alone on a return at 13:59 and fetched again from
    // 14:00 on.
    return last->msecsTo(Clock::now()) >= kUserRefreshMs;
}

QCoro::Task<> HomePage::_refreshUserInfoIfLoggedIn() {
    // Nothing after the wait touches the page, so unlike _presentLock this needs no QPointer to
    // it.
    StateContainer &c = m_state;
    if (!c.read(UserProviders::isLogin))
        co_return;
    try {
        auto refresh = c.notifier(UserProviders::userInfo).refreshUserInfo();
        co_await std::move(refresh);
    } catch (...) {
        // A failed refresh keeps the held account and its refresh time.
    }
}
