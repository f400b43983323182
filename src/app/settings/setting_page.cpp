/*
 * Builds the settings page once and afterwards only rewrites its texts, colours and visibility
 * from the shared state. The constructor creates the cards and rows, subscribes to user, share,
 * theme and font state, and each change leads back to render(). Actions open a dialog, sheet, lock
 * screen or route and hand the result to a notifier; the page shows the new value when the state
 * changes, not when the user taps. applyWidth() switches between one and two columns by moving the
 * profile card. Callbacks that can outlive the page hold guarded pointers or the state container
 * instead of the page itself.
 */
#include "settings/setting_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPromise>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <memory>

#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/user_providers.h"
#include "data/share_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "provider/config_providers.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/setting_item.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "settings/settings_cards.h"
#include "pages/parts/settings_choice_sheet.h"
#include "settings/settings_dialogs.h"
#include "state/state_container.h"
#include "util/font_scale_utils.h"
#include "util/toast.h"
#include "util/version_utils.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/app_screen_lock.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_text.h"
#include "widgets/line_icon.h"
#include "widgets/my_scroll_view.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/tap_area.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kBlue = QColor::fromRgba(0xFF275D89);
const QColor kBrown = QColor::fromRgba(0xFF7A5A12);
const QString kNoPermission = QStringLiteral("暂无权限可以操作");

// The size is given twice on purpose: once for the text itself and once as the base the text scale
// is applied to, so both must stay equal.
KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

QColor withAlpha(QColor c, qreal a) {
    c.setAlphaF(a);
    return c;
}

// The profile's refresh: an icon, or a small spinner that takes no taps while a refresh runs.
class RefreshButton : public TapArea {
public:
    explicit RefreshButton(std::function<void()> onTap) : TapArea(std::move(onTap)) {
        setObjectName(QStringLiteral("refreshButton"));
        setAccessibleName(QStringLiteral("刷新"));
        // The icon fills the 18 px square at (8, 2) of this 26 by 22 widget. The spinner of 16 is
        // placed one pixel further in, at (9, 3), so both share the same centre when they swap.
        setFixedSize(18 + 8, 18 + 4);
        m_spinner = new KitSpinner(16, 1.8, this);
        m_spinner->setColor(kBlue);
        m_spinner->move(8 + 1, 3);
        m_spinner->hide();
    }
    // Busy swaps the two pictures: the spinner shows and paintEvent leaves the icon out.
    void setBusy(bool busy) {
        m_busy = busy;
        m_spinner->setVisible(busy);
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
    bool isBusy() const { return m_busy; }

protected:
    void tapped() override {
        if (!m_busy)
            TapArea::tapped();
    }
    void paintEvent(QPaintEvent *) override {
        if (m_busy)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        LineIcon::paint(&p, QRectF(8, 2, 18, 18), LineIcon::Kind::refresh, KitInk::iconInk(kBlue, Qt::transparent, KitTheme::hardestSurface()));
    }
    QRectF focusRingRect() const override { return QRectF(6, 0, 22, 22); }

private:
    KitSpinner *m_spinner;
    bool m_busy = false;
};

// Without a user this gives "用户 · 操作员", since only is_admin equal to 1 counts as an administrator.
QString roleText(const std::optional<UserInfo> &user) {
    const QString role = user ? user->userTypeDesc() : QStringLiteral("用户");
    const bool admin = user && user->is_admin == 1;
    return role + QStringLiteral(" · ") + (admin ? QStringLiteral("管理员") : QStringLiteral("操作员"));
}

}  // namespace

// The widgets have to exist before the subscriptions and the first render(), which writes to the
// chips, rows and labels without checking them. The profile card is built here but put into
// neither column; the final applyWidth() gives it its first place.
SettingPage::SettingPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    setObjectName(QStringLiteral("SettingPage"));

    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *left = new MyScrollView({});
    TextScaleScope::makeTransparent(left);
    useThinScrollBar(left);
    left->setObjectName(QStringLiteral("settingsLeftColumn"));
    m_left = left;
    // The cast relies on the scroll view's column using a vertical box layout; the positions used
    // in applyWidth() refer to it.
    m_leftColumn = static_cast<QVBoxLayout *>(left->column()->layout());
    m_profileCard = buildProfileCard();
    m_statusCard = buildStatusCard();
    // Room for the cards' shadows.
    m_leftColumn->setContentsMargins(2, 2, 2, 8);
    m_leftColumn->insertWidget(0, m_statusCard);
    row->addWidget(left);

    auto *right = new MyScrollView({});
    TextScaleScope::makeTransparent(right);
    useThinScrollBar(right);
    right->setObjectName(QStringLiteral("settingsSections"));
    m_right = right;
    m_rightColumn = static_cast<QVBoxLayout *>(right->column()->layout());
    m_rightColumn->setContentsMargins(2, 2, 2, 0);
    // A widget rather than layout spacing, so that it can be hidden when the profile card above it
    // moves to the left column.
    m_profileGap = new QWidget;
    m_profileGap->setFixedHeight(12);
    m_rightColumn->insertWidget(0, m_profileGap);
    m_rightColumn->insertWidget(1, buildSections());
    QPointer<SettingPage> self(this);
    m_indicator = new AppRefreshIndicator(
        AppRefreshIndicator::fromOutcome([self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            // The page is touched only to start the refresh. Nothing reads self after the await,
            // when the page may already be gone; the result alone goes back to the indicator.
            auto running = self->refresh();
            const bool ok = co_await std::move(running);
            co_return ok;
        }),
        right, QString(), kGreen, 40);
    row->addWidget(m_indicator, 1);

    m_body = new SettingsAdaptiveBody(inner, kMaxWidth);
    m_pageLayout = new QVBoxLayout(this);
    m_pageLayout->addWidget(m_body);

    // Without a container the page still works as a static view: render() falls back to no user,
    // the system theme and a scale of 1.0.
    if (StateContainer *c = m_state) {
        const auto rerender = [this] { render(); };
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, rerender);
        m_subscriptions << c->subscribe(ShareProviders::shareInfo, this, rerender);
        m_subscriptions << c->subscribe(ConfigProviders::themeMode, this, rerender);
        // A new font scale needs more than new labels: the scale is applied to the page's widgets
        // first, then the row that names it is rewritten.
        m_subscriptions << c->subscribe(ConfigProviders::fontScale, this, [this] {
            applyTextScale();
            render();
        });
    }
    render();
    applyWidth(width());
}

// ---- building -------------------------------------------------------------------------------

QWidget *SettingPage::buildProfileCard() {
    // Name, role and number start empty; render() fills them. The card is returned without a
    // column, as its place depends on the width.
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    m_name = scaled(QString(), 18, 800, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_name->setObjectName(QStringLiteral("profileName"));
    first->addWidget(m_name, 1, Qt::AlignTop);
    m_roleChip = new SettingsValueChip(QString(), kGreen);
    m_roleChip->setObjectName(QStringLiteral("roleChip"));
    first->addWidget(m_roleChip, 0, Qt::AlignTop);
    col->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    second->addWidget(new LineIcon(LineIcon::Kind::phone, 15, [](const QWidget *) {
        return KitInk::iconInk(withAlpha(kBlue, 0.88), Qt::transparent, KitTheme::hardestSurface());
    }));
    m_mobile = scaled(QString(), 12, 400, [](const QWidget *w) { return KitInk::anywhere(entityPalette(w).mutedText); });
    m_mobile->setObjectName(QStringLiteral("profileMobile"));
    second->addWidget(m_mobile, 1);
    QPointer<SettingPage> self(this);
    // The returned task can be dropped because a QCoro coroutine starts at once and runs on
    // without its task object. The outcome reaches the user through toasts and render().
    m_refreshButton = new RefreshButton([self] {
        if (self)
            (void)self->refresh();
    });
    second->addWidget(m_refreshButton);
    col->addLayout(second);
    auto *card = new EntitySurfaceCard(body, QMargins(16, 14, 16, 14));
    card->setObjectName(QStringLiteral("profileCard"));
    return card;
}

QWidget *SettingPage::buildStatusCard() {
    // The order is fixed: render() addresses these by index, 0 for the lock, 1 for the theme and 2
    // for the role.
    m_statusChips = {new SettingsValueChip(QString(), kGreen), new SettingsValueChip(QString(), kBlue),
                     new SettingsValueChip(QString(), kBrown)};
    auto *card = new EntitySurfaceCard(new SettingsChipFlow(m_statusChips), QMargins(14, 14, 14, 14));
    card->setObjectName(QStringLiteral("statusCard"));
    return card;
}

QWidget *SettingPage::buildSections() {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<SettingPage> self(this);
    // Turns a route into a tap handler. Each handler keeps its own copy of the route and does
    // nothing once the page is gone.
    const auto push = [self](const QString &route) {
        return [self, route] {
            if (self)
                NavigatorUtils::push(self, route);
        };
    };
    // Every row is also recorded in m_rows, where row() finds it by its title. Titles must
    // therefore be unique and spelled exactly as in render(), which uses the rows it looks up
    // without a null check.
    const auto item = [this](SettingItem::Options o) {
        auto *r = new SettingItem(std::move(o));
        m_rows << r;
        return r;
    };
    // Rows go into a shared card under their title. The last section leaves out its trailing gap
    // because the space before the logout card is added separately.
    const auto section = [&](SettingsSectionTitle *title, const QList<QWidget *> &rows, bool last = false) {
        col->addWidget(title);
        col->addWidget(new SettingsSectionCard(rows));
        if (!last)
            col->addSpacing(14);
    };

    m_accountTitle = new SettingsSectionTitle(QStringLiteral("账户与账本"), QString());
    // The divider is hidden on the last row only. render() may hide the first two rows for
    // operators, but the last one stays visible, so the card still ends without a line.
    section(m_accountTitle,
            {item({.title = QStringLiteral("账本设置"), .onTap = push(QStringLiteral("/book_setting")),
                   .value = QStringLiteral("修改账本配置"), .icon = LineIcon::Kind::book}),
             item({.title = QStringLiteral("操作员管理"), .onTap = push(QStringLiteral("/operator")),
                   .value = QStringLiteral("管理多人协作权限"), .icon = LineIcon::Kind::people}),
             item({.title = QStringLiteral("修改用户名"),
                   .onTap = [self] {
                       if (self)
                           self->openNameDialog();
                   },
                   .icon = LineIcon::Kind::badge}),
             item({.title = QStringLiteral("修改手机号"),
                   .onTap = [self] {
                       if (self)
                           self->changeMobile();
                   },
                   .icon = LineIcon::Kind::phone}),
             item({.title = QStringLiteral("重置登录密码"), .onTap = push(QStringLiteral("/reset_pwd")),
                   .hideDivider = true, .icon = LineIcon::Kind::key})});

    // Rows created without a value here get it from render(), so a later change of theme or scale
    // shows up without rebuilding the section.
    section(new SettingsSectionTitle(QStringLiteral("显示与体验"), QStringLiteral("切换系统、明亮或黑夜模式")),
            {item({.title = QStringLiteral("主题模式"),
                   .onTap = [self] {
                       if (self)
                           self->openThemeSheet();
                   },
                   .icon = LineIcon::Kind::darkMode}),
             item({.title = QStringLiteral("字体大小"),
                   .onTap = [self] {
                       if (self)
                           self->openFontSheet();
                   },
                   .hideDivider = true, .icon = LineIcon::Kind::textSize})});

    section(new SettingsSectionTitle(QStringLiteral("功能与权益"), QStringLiteral("奖励金、推荐关系和扩展服务")),
            {item({.title = QStringLiteral("奖励金"), .onTap = push(QStringLiteral("/reward")),
                   .icon = LineIcon::Kind::wallet}),
             item({.title = QStringLiteral("设置推荐人"), .onTap = push(QStringLiteral("/recommond")),
                   .icon = LineIcon::Kind::personAdd}),
             item({.title = QStringLiteral("岚舟商城"), .onTap = push(QStringLiteral("/mall")), .hideDivider = true,
                   .icon = LineIcon::Kind::shop})});

    // The switch starts off and only asks for a change. It moves when render() sets it from the
    // user's stored lock password.
    section(new SettingsSectionTitle(QStringLiteral("安全与支持"), QStringLiteral("账号安全相关操作集中在这里，避免误触")),
            {item({.title = QStringLiteral("锁屏密码"),
                   .isSwitch = true,
                   .onSwitchChanged = [self](bool on) {
                       if (self)
                           self->changeLock(on);
                   },
                   .icon = LineIcon::Kind::lock}),
             item({.title = QStringLiteral("联系与关于"), .onTap = push(QStringLiteral("/about")), .hideDivider = true,
                   .icon = LineIcon::Kind::info})},
            true);

    col->addSpacing(14);
    m_logoutCard = new SettingsDangerCard(
        QStringLiteral("退出当前账号"), QStringLiteral("仅退出本机登录状态，不会删除云端数据。下次仍可使用手机号重新登录。"),
        QStringLiteral("退出登录"), [self] {
            if (self)
                self->confirmLogout();
        });
    col->addWidget(m_logoutCard);
    col->addSpacing(16);
    m_version = scaled(QString(), 12, 400, [](const QWidget *w) { return KitInk::anywhere(entityPalette(w).mutedText); });
    m_version->setObjectName(QStringLiteral("versionLine"));
    m_version->setAlignment(Qt::AlignCenter);
    col->addWidget(m_version);
    col->addSpacing(12);
    return box;
}

// ---- state ----------------------------------------------------------------------------------

std::optional<UserInfo> SettingPage::user() const {
    return m_state ? m_state->read(UserProviders::userInfo) : std::nullopt;
}

bool SettingPage::isAdmin() const {
    const std::optional<UserInfo> u = user();
    return u && u->is_admin == 1;
}

// Returns the first row with exactly this title, or null when there is none.
SettingItem *SettingPage::row(const QString &title) const {
    for (SettingItem *r : m_rows)
        if (r->title() == title)
            return r;
    return nullptr;
}

// RefreshButton is local to this source file, so callers get it as its TapArea base.
TapArea *SettingPage::refreshButton() const { return static_cast<TapArea *>(m_refreshButton); }

// Rewrites everything that depends on state, from scratch each time, so it can run after any
// change and in any order. It creates no widgets. The constructor, the subscriptions and refresh()
// call it.
void SettingPage::render() {
    StateContainer *c = m_state;
    const std::optional<UserInfo> u = user();
    const bool admin = isAdmin();
    const ThemeMode theme = c ? c->read(ConfigProviders::themeMode) : ThemeMode::system;
    const double fontScale = c ? c->read(ConfigProviders::fontScale) : 1.0;
    // Without a user the lock counts as off, whatever was shown before.
    const bool lockOn = u && AppScreenLock::hasLockPassword(u->lock_pwd);

    m_name->setText(u ? u->name : QStringLiteral("未登录"));
    m_roleChip->setText(roleText(u));
    // The user type brings its own pair of colours. The other branch resets the chip to green, so
    // a user's colours do not stay behind after a logout.
    if (u)
        m_roleChip->setColors(u->userTypeColor(), u->userTypeBgColor());
    else
        m_roleChip->setColors(kGreen);
    m_mobile->setText(u && !u->mobile.isEmpty() ? u->mobile : QStringLiteral("请先完善手机号信息"));
    static_cast<RefreshButton *>(m_refreshButton)->setBusy(m_refreshing);

    m_statusChips[0]->setText(lockOn ? QStringLiteral("锁屏已启用") : QStringLiteral("未设锁屏"));
    m_statusChips[1]->setText(ThemeModeExtension::value(theme));
    m_statusChips[1]->setColors(kBlue);
    m_statusChips[2]->setText(admin ? QStringLiteral("管理员") : QStringLiteral("操作员"));
    // The tint is computed now, for the current theme, and handed over as a plain colour. That is
    // one reason a theme change has to run render() again.
    m_statusChips[2]->setColors(kBrown, entityTintedBackground(this, kBrown, 0.22, 0.16));

    m_accountTitle->setSubtitle(admin ? QStringLiteral("基础资料、账本参数与操作员权限统一管理")
                                      : QStringLiteral("维护本机登录资料，账本与权限由管理员管理"));
    // Operators do not see these two rows at all. The rows for name and mobile number stay visible
    // to them, so openNameDialog() and changeMobile() check the role themselves.
    row(QStringLiteral("账本设置"))->setVisible(admin);
    row(QStringLiteral("操作员管理"))->setVisible(admin);
    row(QStringLiteral("修改用户名"))->setValue(u ? u->name : QString());
    row(QStringLiteral("修改手机号"))->setValue(u ? u->mobile : QString());
    row(QStringLiteral("主题模式"))->setValue(ThemeModeExtension::value(theme));
    row(QStringLiteral("字体大小"))->setValue(FontScaleUtils::label(fontScale));
    // A balance of 35 reads "35元"; without a user the row shows "0元".
    row(QStringLiteral("奖励金"))->setValue(QString::number(u ? u->balance : 0) + QStringLiteral("元"));
    row(QStringLiteral("设置推荐人"))->setValue(u ? u->rec_mobile : QString());
    SettingItem *lock = row(QStringLiteral("锁屏密码"));
    lock->setValue(lockOn ? QStringLiteral("已启用") : QStringLiteral("未设置"));
    // The only place on this page that moves the switch. After a refused change the stored
    // password is as before, so the switch stays where it was.
    lock->setSwitchValue(lockOn);
    const std::optional<QString> version = VersionUtils::appVerName();
    m_version->setText(QStringLiteral("当前版本 ") + (version ? *version : QStringLiteral("--")));
}

// ---- layout ---------------------------------------------------------------------------------

bool SettingPage::isTwoColumn() const { return !m_left->isHidden(); }

// 0 stands for the single column layout, where the left column is hidden but may still have a
// width.
int SettingPage::leftColumnWidth() const { return isTwoColumn() ? m_left->width() : 0; }

// Runs in the constructor and on every resize. Margins, widths and visibility are set each time,
// while the card moves only when the layout changes between one and two columns.
void SettingPage::applyWidth(int width) {
    m_pageLayout->setContentsMargins(SettingsAdaptiveLayout::pagePadding(width));
    const bool wide = width >= KitMetrics::kWideWidth;
    // isTwoColumn() reads this explicit hidden state rather than isVisible(), so its answer is
    // already right before the page is on screen.
    m_left->setVisible(wide);
    m_left->setFixedWidth(width >= KitMetrics::kExtraWideWidth ? 360 : 330);
    m_profileGap->setVisible(!wide);
    // The profile card moves between the columns; the page is not rebuilt.
    QVBoxLayout *target = wide ? m_leftColumn : m_rightColumn;
    // True on the first call, when the card is in neither column, and later only when the width
    // crosses the wide limit. Resizes within one layout skip the whole block and leave the focus
    // order alone.
    if (target->indexOf(m_profileCard) < 0) {
        // Going wide, the left column becomes card, 12 px gap, status card. Going narrow removes
        // the item after the card if it is a spacer. On a narrow first call indexOf gives -1, so
        // item 0 is looked at; that is the status card, not a spacer, and it stays.
        if (wide) {
            m_leftColumn->insertWidget(0, m_profileCard);
            m_leftColumn->insertSpacing(1, 12);
        } else {
            // Drop the left column's gap under the card.
            if (QLayoutItem *gap = m_leftColumn->itemAt(m_leftColumn->indexOf(m_profileCard) + 1); gap && gap->spacerItem())
                delete m_leftColumn->takeAt(m_leftColumn->indexOf(m_profileCard) + 1);
            // Inserting the card here also takes it out of the left layout. The right column then
            // reads card, gap, sections.
            m_rightColumn->insertWidget(0, m_profileCard);
        }
        // A moved card goes to the end of the Tab chain: its refresh button reads first again,
        // before the sections.
        QWidget *first = m_refreshButton->nextInFocusChain();
        // Walks the focus chain to the first widget in the right column that accepts Tab. The
        // chain is a ring, so reaching the button again means there is none and ends the loop.
        while (first != m_refreshButton && !(m_right->widget()->isAncestorOf(first) && (first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        // setTabOrder puts its second widget right after its first, so naming the predecessor of
        // the found widget places the button directly before it. Nothing is done if it is already
        // there.
        if (first != m_refreshButton && first->previousInFocusChain() != m_refreshButton)
            QWidget::setTabOrder(first->previousInFocusChain(), m_refreshButton);
    }
}

// The scale depends on the width of the body, not of the page, so a body that has no width yet is
// skipped.
void SettingPage::applyTextScale() {
    if (m_body && m_body->width() > 0)
        TextScaleScope::setScale(m_body, SettingsAdaptiveLayout::pageTextScale(m_body->width()));
}

void SettingPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyWidth(e->size().width());
}

// The scroll columns are made transparent, so this fill is what shows between and behind the
// cards.
void SettingPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

// Fetches the share information on the first show only, and after a paint, so the request does not
// hold up the first frame. Later fetches come from refresh().
void SettingPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QPointer<SettingPage> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (self)
            (void)fetchShareQuietly(self->m_state);
    });
}

// Takes the container as an argument and touches no member, because refresh() calls it after an
// await that the page may not have survived. The caller cannot tell a failure from a success.
QCoro::Task<> SettingPage::fetchShareQuietly(StateContainer *c) {
    if (!c)
        co_return;
    try {
        auto fetching = c->notifier(ShareProviders::shareInfo).fetch();
        co_await std::move(fetching);
    } catch (...) {
        // The prompt is not shown anywhere; a failure keeps the previous one.
    }
}

// ---- refresh --------------------------------------------------------------------------------

QCoro::Task<bool> SettingPage::refresh() {
    // A refresh already under way is joined, not repeated: a pull during a tapped refresh waits
    // for the same result. The future is copied first because the running call resets m_pending
    // before it wakes the waiters.
    if (m_pending) {
        QFuture<bool> running = *m_pending;
        const bool ok = co_await running;
        co_return ok;
    }
    // The gap counts from the last successful refresh. A failed one leaves m_lastRefresh as it
    // was, so it can be tried again at once.
    if (m_lastRefresh && m_lastRefresh->msecsTo(Clock::now()) < kRefreshGapMs) {
        Toast::show(QStringLiteral("刷新过于频繁，请稍后再试"));
        co_return false;
    }
    StateContainer *c = m_state;
    if (!c)
        co_return false;
    // The promise lives in this coroutine's frame, not in the page, so callers that joined still
    // get an answer if the page is destroyed meanwhile.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Set before the first await: from there on control can return to the event loop and another
    // call may arrive.
    m_pending = promise->future();
    m_refreshing = true;
    render();
    // From the first await on, members are reached only through this guard; the container was
    // copied into c for the same reason.
    QPointer<SettingPage> self(this);
    bool ok = false;
    try {
        auto refreshing = c->notifier(UserProviders::userInfo).refreshUserInfo();
        co_await std::move(refreshing);
        // Reached only when the await did not throw, so each failure path leaves ok false and
        // shows its own toast.
        ok = true;
    } catch (const MoException &e) {
        Toast::showFailure(e.msg(), QStringLiteral("刷新失败，请稍后重试"));
    } catch (...) {
        Toast::show(QStringLiteral("刷新失败，请稍后重试"));
    }
    // Share data is fetched only after the user data succeeded. Its own failure is swallowed, so
    // the refresh still counts as successful.
    if (ok) {
        auto fetching = fetchShareQuietly(c);
        co_await std::move(fetching);
        if (self)
            self->m_lastRefresh = Clock::now();
        Toast::show(QStringLiteral("刷新成功"));
    }
    // The page is set back to idle before the promise finishes, so a waiter that resumes and calls
    // refresh() again does not find the old future.
    if (self) {
        self->m_refreshing = false;
        self->m_pending.reset();
        self->render();
    }
    // Outside the guard on purpose: without it, callers waiting on the future would hang once the
    // page is gone.
    promise->addResult(ok);
    promise->finish();
    co_return ok;
}

// ---- actions --------------------------------------------------------------------------------

void SettingPage::openNameDialog() {
    // The row is visible to operators too, so the role is checked here and the tap answered with a
    // toast.
    if (!isAdmin()) {
        Toast::show(kNoPermission);
        return;
    }
    // The callback is handed to the dialog's constructor, before there is a pointer to capture.
    // Both share this slot, which is filled right after construction. The QPointer inside turns
    // null if the user closes the dialog before the server answers.
    auto slot = std::make_shared<QPointer<SettingInputDialog>>();
    auto *dialog = new SettingInputDialog(QStringLiteral("修改用户名"), QStringLiteral("请输入新的用户名"), false,
                                          [slot, c = m_state](const QString &text) {
        // "  ab " is sent as "ab". Input of blanks alone is refused with a toast, and the dialog
        // stays open.
        const QString name = text.trimmed();
        if (name.isEmpty()) {
            Toast::show(QStringLiteral("请输入用户名"));
            return;
        }
        if (!c)
            return;
        // The dialog closes in the success callback only, so after a failed request the typed name
        // is still there to try again.
        c->notifier(UserProviders::userInfo)
            .modifyUserInfo(JsonValue{{QStringLiteral("name"), name}}, [slot] {
                Toast::show(QStringLiteral("修改成功"));
                if (*slot)
                    (*slot)->close();
            });
    });
    dialog->setObjectName(QStringLiteral("nameDialog"));
    *slot = dialog;
    dialog->showOn(this);
}

void SettingPage::changeMobile() {
    if (!isAdmin()) {
        Toast::show(kNoPermission);
        return;
    }
    // The new number is entered on its own page and comes back as a map. The callback captures the
    // container, not this page, so it does not depend on the page still existing.
    NavigatorUtils::push(this, QStringLiteral("/modify_mobile"), {.resultCallback = [c = m_state](const QVariant &result) {
        // Leaving the page without a result delivers no map, and nothing is changed.
        if (result.typeId() != QMetaType::QVariantMap)
            return;
        const QVariantMap map = result.toMap();
        const QVariant mobile = map.value(QStringLiteral("mobile"));
        const QVariant code = map.value(QStringLiteral("code"));
        // Number and verification code are only sent together; if either is absent or null the
        // result is dropped.
        if (!mobile.isValid() || mobile.isNull() || !code.isValid() || code.isNull())
            return;
        if (!c)
            return;
        c->notifier(UserProviders::userInfo)
            .modifyUserInfo(JsonValue{{QStringLiteral("mobile"), mobile.toString()}, {QStringLiteral("code"), code.toString()}},
                            [] { Toast::show(QStringLiteral("修改成功")); });
    }});
}

namespace {

// Closes the lock screen on top of `context`'s navigator, if it is still the top page.
std::function<void()> lockScreenCloser(QWidget *context) {
    // Remembers which page is on top at the time of the call, so it has to be called while the
    // lock screen is still showing. If the top page is something else, the returned function does
    // nothing.
    Navigator *nav = Navigator::of(context);
    QPointer<QWidget> top = nav ? nav->topPage() : nullptr;
    if (!qobject_cast<ScreenLockRoute *>(top.data()))
        return [] {};
    QPointer<Navigator> navGuard(nav);
    // When the answer arrives the user may have moved on. Comparing with the remembered page keeps
    // this from popping a page that was opened in the meantime.
    return [top, navGuard] {
        if (top && navGuard && navGuard->topPage() == top)
            NavigatorUtils::pop(top);
    };
}

}  // namespace

// Only starts the change. Cancelling either screen leaves the stored password untouched, and with
// it the switch.
void SettingPage::changeLock(bool on) {
    StateContainer *c = m_state;
    if (!c)
        return;
    QPointer<SettingPage> self(this);
    // Turning on asks for a new code and stores it. The closer is taken before the request, while
    // the create screen is on top, and runs on success only.
    if (on) {
        (void)AppScreenLock::showCreate(this, [self, c](const QString &code) {
            if (!self || !c)
                return;
            auto close = lockScreenCloser(self);
            c->notifier(UserProviders::userInfo)
                .modifyUserInfo(JsonValue{{QStringLiteral("lock_pwd"), code}}, [close] {
                    Toast::show(QStringLiteral("设置成功"));
                    close();
                });
        });
        return;
    }
    // Turning off first asks for the current code. If no password is stored there is nothing to
    // remove and no screen opens.
    const std::optional<UserInfo> u = user();
    const QString pin = u ? u->lock_pwd : QString();
    if (!AppScreenLock::hasLockPassword(pin))
        return;
    (void)AppScreenLock::showUnlock(this, pin, [self, c] {
        if (!self || !c)
            return;
        auto close = lockScreenCloser(self);
        // The unlock screen refuses back: it closes after a failure too, and the lock stays on.
        c->notifier(UserProviders::userInfo)
            .modifyUserInfo(JsonValue{{QStringLiteral("lock_pwd"), QString()}},
                            [close] {
                                Toast::show(QStringLiteral("已关闭锁屏密码"));
                                close();
                            },
                            close);
    });
}

// The sheet reports a plain index, so choices must be built in the order of modes; that list also
// gives the index of the current mode to mark.
SettingsChoiceSheet *SettingPage::openThemeSheet() {
    StateContainer *c = m_state;
    const ThemeMode current = c ? c->read(ConfigProviders::themeMode) : ThemeMode::system;
    const QList<ThemeMode> modes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};
    QList<SettingsChoiceSheet::Choice> choices;
    for (ThemeMode m : modes)
        choices << SettingsChoiceSheet::Choice{ThemeModeExtension::value(m), QString()};
    auto slot = std::make_shared<QPointer<SettingsChoiceSheet>>();
    auto *sheet = new SettingsChoiceSheet(QStringLiteral("主题模式"), QStringLiteral("可选择跟随系统、明亮或暗夜"), choices,
                                          int(modes.indexOf(current)), [slot, modes, c](int i) {
        // The config change comes back through the themeMode subscription, which updates the row
        // and the chip. The sheet closes itself through the slot, filled after construction as in
        // openNameDialog().
        if (c)
            c->notifier(ConfigProviders::config).changeDarkMode(modes[i]);
        if (*slot)
            (*slot)->close();
    });
    sheet->setObjectName(QStringLiteral("themeSheet"));
    *slot = sheet;
    sheet->showOn(this);
    return sheet;
}

SettingsChoiceSheet *SettingPage::openFontSheet() {
    StateContainer *c = m_state;
    // A stored scale that is not among the options is moved to one of them, so the sheet can still
    // mark an entry.
    const double current = FontScaleUtils::snapToOption(c ? c->read(ConfigProviders::fontScale) : 1.0);
    QList<SettingsChoiceSheet::Choice> choices;
    int marked = -1;
    for (int i = 0; i < FontScaleUtils::kOptions.size(); ++i) {
        const double option = FontScaleUtils::kOptions[i];
        // Rounding matters here: 1.15 * 100 is slightly below 115 in floating point, and cutting
        // it off would show 114%.
        choices << SettingsChoiceSheet::Choice{FontScaleUtils::label(option),
                                               QString::number(qRound(option * 100)) + QStringLiteral("%")};
        // Compared with a tolerance because both are doubles. If nothing matches, marked stays -1.
        if (qFuzzyCompare(option, current))
            marked = i;
    }
    auto slot = std::make_shared<QPointer<SettingsChoiceSheet>>();
    auto *sheet = new SettingsChoiceSheet(QStringLiteral("字体大小"), QStringLiteral("调整全局文字显示大小，不改变页面布局结构"),
                                          choices, marked, [slot, c](int i) {
        // The sheet's index is used directly on kOptions, so the loop above must add one choice
        // per option and skip none.
        if (c)
            c->notifier(ConfigProviders::config).changeFontScale(FontScaleUtils::kOptions[i]);
        if (*slot)
            (*slot)->close();
    });
    sheet->setObjectName(QStringLiteral("fontSheet"));
    *slot = sheet;
    sheet->showOn(this);
    return sheet;
}

// Nothing happens until the dialog is confirmed. Then the session is ended first, the dialog
// closed second, and the navigator taken back to its root page last.
void SettingPage::confirmLogout() {
    QPointer<SettingPage> self(this);
    (void)SettingsDialogs::alert(this, QStringLiteral("退出登录"), QStringLiteral("确认退出当前账号吗？本机登录状态会被清除。"),
                                 QStringLiteral("退出"), [self, c = m_state](BaseDialog *dialog) {
        // Page and dialog are both held through guards, because logOut() runs before they are used
        // again and changes the state that widgets listen to.
        QPointer<BaseDialog> guard(dialog);
        if (c)
            c->notifier(UserProviders::userInfo).logOut();
        // The navigator is looked up from a widget: the page if it still exists, otherwise the
        // dialog.
        QWidget *context = self ? static_cast<QWidget *>(self) : static_cast<QWidget *>(guard);
        if (guard)
            guard->close();
        NavigatorUtils::popToRoot(context);
    });
}
