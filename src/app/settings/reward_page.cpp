/*
 * Shows the account's reward balance, how much is missing until withdrawal, a button to call
 * support, and the rules. The figures come from the stored user: render draws them at once, and
 * again whenever the user state changes. A quiet refresh after the first show and a refresh by
 * pull both ask the user notifier for new data and leave the drawing to that subscription.
 * applyWidth sets the cards side by side or stacked, depending on the page width.
 */
#include "settings/reward_page.h"

#include <QBoxLayout>
#include <QPointer>

#include <algorithm>

#include "common/build_settings.h"
#include "common/mo_exception.h"
#include "common/user_providers.h"
#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_primary_button.h"
#include "settings/reward_method_item.h"
#include "settings/settings_cards.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "util/utils.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kBrown = QColor::fromRgba(0xFFB86B2D);

KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

// Errors of a quiet refresh are of no interest: the stored figures stay.
QCoro::Task<> refreshQuietly() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        co_return;
    // showEvent drops the returned task, so nobody could handle an exception; it ends here.
    try {
        auto refreshing = c->notifier(UserProviders::userInfo).refreshUserInfo();
        co_await std::move(refreshing);
    } catch (...) {
    }
}

// Returns true only when the refresh ran through, and the indicator gets its outcome from that.
// Unlike the quiet refresh, failures are shown, except code 1007, which still returns false but
// without a toast. The MoException handler must stand before the catch-all, or its message would
// never be used.
QCoro::Task<bool> refreshByPull() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        co_return false;
    try {
        auto refreshing = c->notifier(UserProviders::userInfo).refreshUserInfo();
        co_await std::move(refreshing);
        co_return true;
    } catch (const MoException &e) {
        if (e.code() != 1007)
            Toast::showFailure(e.msg(), QStringLiteral("刷新失败，请稍后重试"));
    } catch (...) {
        Toast::show(QStringLiteral("刷新失败，请稍后重试"));
    }
    co_return false;
}

}  // namespace

QString RewardPage::thresholdLine(qint64 balance) {
    // Clamped at both ends. A balance of kThreshold - 30 leaves 30 missing; one above the
    // threshold would give a negative number and becomes 0, which selects the "reached" text; a
    // balance of -5 would ask for kThreshold + 5 and is held at kThreshold.
    const qint64 missing = std::clamp<qint64>(kThreshold - balance, 0, kThreshold);
    if (missing == 0)
        return QStringLiteral("已满提现门槛，可联系客服提现。");
    return QStringLiteral("满 ") + QString::number(kThreshold) + QStringLiteral(" 元可提现，还差 ") +
           QString::number(missing) + QStringLiteral(" 元。");
}

RewardPage::RewardPage(QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("奖励金"), .maxWidth = 1200}, parent) {
    setObjectName(QStringLiteral("RewardPage"));
    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };

    // The balance.
    auto *figure = new QWidget;
    auto *figureRow = new QHBoxLayout(figure);
    figureRow->setContentsMargins(0, 6, 0, 2);
    figureRow->setSpacing(6);
    m_balance = scaled(QStringLiteral("0"), 40, 800, [](const QWidget *) { return KitTheme::current().primary; });
    m_balance->setObjectName(QStringLiteral("balance"));
    m_balance->setScaleDown(true);
    figureRow->addWidget(m_balance, 0, Qt::AlignBottom);
    auto *unit = scaled(QStringLiteral("元"), 16, 600, [](const QWidget *w) { return entityPalette(w).bodyText; });
    figureRow->addWidget(unit, 0, Qt::AlignBottom);
    figureRow->addStretch(1);
    m_threshold = scaled(QString(), 13, 500, muted);
    m_threshold->setObjectName(QStringLiteral("thresholdLine"));
    m_threshold->setMaxLines(2);
    auto *balanceCard = new EntityFormSection(QStringLiteral("当前奖励金"), QStringLiteral("奖励到账后会累计到当前账号余额。"),
                                              {figure, m_threshold});
    balanceCard->setObjectName(QStringLiteral("balanceCard"));

    // Withdrawal.
    auto *contact = new EntityPrimaryButton(QStringLiteral("联系客服提现"),
                                            [] { Utils::launchTelURL(BuildSettings::supportPhone()); });
    m_contact = contact->button();
    m_contact->setObjectName(QStringLiteral("contactSupport"));
    auto *space = new QWidget;
    space->setFixedHeight(10);
    auto *withdrawCard = new EntityFormSection(QStringLiteral("提现入口"), QStringLiteral("满额后可联系平台客服处理提现。"),
                                               {space, contact});
    withdrawCard->setObjectName(QStringLiteral("withdrawCard"));

    // How rewards come and go.
    const QColor tint = kBrown;
    // Headed like the card's own title.
    auto *howTitle = new KitText(QStringLiteral("提现说明"), 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    auto *howSub = new KitText(QStringLiteral("提现前建议先核对当前奖励余额与推荐关系。"), 12, 400, muted);
    howSub->setContentsMargins(0, 4, 0, 6);
    auto *ruleBox = new QWidget;
    auto *ruleCol = new QVBoxLayout(ruleBox);
    ruleCol->setContentsMargins(0, 10, 0, 12);
    ruleCol->addWidget(new SettingsDivider);
    // One section holds two lists. The numbers are passed by hand, so the withdrawal rules start
    // again at 1 after the divider and their own heading; adding or moving a line means
    // renumbering its list.
    m_methods = new EntityFormSection(
        QStringLiteral("奖励金获得方式"), QString(),
        {new RewardMethodItem(1, QStringLiteral("邀请朋友下载并注册岚舟记账，在“我的”页面中设置你的手机号为推荐人。"), tint),
         new RewardMethodItem(2, QStringLiteral("首次分享到朋友圈可获得 5 元奖励金，之后分享改为发放短信。"), tint), ruleBox,
         howTitle, howSub,
         new RewardMethodItem(1, QStringLiteral("奖励金满 200 元后可申请提现。"), tint),
         new RewardMethodItem(2,
                              QStringLiteral("可拨打电话或通过微信联系客服 ") + BuildSettings::supportPhone() +
                                  QStringLiteral("，说明提现需求后处理。"),
                              tint)});
    m_methods->setObjectName(QStringLiteral("methodsCard"));

    // Balance and withdrawal share one container, so they stay stacked and move as a unit when the
    // outer layout changes direction.
    m_left = new QWidget;
    auto *leftCol = new QVBoxLayout(m_left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    leftCol->setSpacing(12);
    leftCol->addWidget(balanceCard);
    leftCol->addWidget(withdrawCard);
    leftCol->addStretch();

    auto *content = new QWidget;
    m_content = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    m_content->addWidget(m_left);
    // The stretch gives the rules the width left over beside the fixed left column. Aligned to the
    // top, the card keeps its own height instead of growing with the column next to it.
    m_content->addWidget(m_methods, 1, Qt::AlignTop);
    mainColumn()->insertWidget(0, content);

    enablePullToRefresh(AppRefreshIndicator::fromOutcome(refreshByPull));
    if (StateContainer *c = StateContainer::instance()) {
        QPointer<RewardPage> self(this);
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [self] {
            if (self)
                self->render();
        });
    }
    // Draws the stored balance without waiting for a refresh. render and applyWidth both need the
    // widgets created above, so they come last.
    render();
    applyWidth();
}

// With no container or no stored user the balance counts as 0, and the line below it names the
// full threshold as missing.
void RewardPage::render() {
    StateContainer *c = StateContainer::instance();
    const std::optional<UserInfo> user = c ? c->read(UserProviders::userInfo) : std::nullopt;
    const qint64 balance = user ? user->balance : 0;
    m_balance->setText(QString::number(balance));
    m_threshold->setText(thresholdLine(balance));
}

bool RewardPage::isWide() const { return width() >= KitMetrics::kWideWidth; }

void RewardPage::applyWidth() {
    const bool wide = isWide();
    m_content->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // setFixedWidth sets minimum and maximum alike, so the narrow branch has to undo both.
    // Otherwise the left column would stay 300 or 340 wide after the window shrinks and the cards
    // stack.
    if (wide) {
        m_left->setFixedWidth(width() >= KitMetrics::kExtraWideWidth ? 340 : 300);
    } else {
        m_left->setMinimumWidth(0);
        m_left->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Runs on every resize, so crossing the wide limit in either direction changes the layout at once.
void RewardPage::resizeEvent(QResizeEvent *e) {
    SettingsPageFrame::resizeEvent(e);
    applyWidth();
}

void RewardPage::showEvent(QShowEvent *e) {
    SettingsPageFrame::showEvent(e);
    // A page is shown again each time it returns from being hidden; the flag limits the automatic
    // refresh to the first time. Later updates come by pull or from other changes to the user
    // state.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Started after painting, so the stored figures are on screen before the request begins.
    FrameCallback::afterPaint(this, [] { (void)refreshQuietly(); });
}
