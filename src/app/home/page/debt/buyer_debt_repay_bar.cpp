#include "home/page/debt/buyer_debt_repay_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "data/buyer_detail_provider.h"
#include "routers/route_navigator.h"
#include "state/state_container.h"
#include "util/string_extension.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"

namespace {
const QColor kRepayGreen = QColor::fromRgba(0xFF3E7E5A);
const QColor kDebtRed = QColor::fromRgba(0xFFC62828);
}  // namespace

BuyerDebtRepayBar::BuyerDebtRepayBar(bool compact, const DebtBuyerItem &buyer, ResultCallback onResult, QWidget *parent)
    : QWidget(parent), m_compact(compact), m_buyer(buyer), m_onResult(std::move(onResult)) {
    setObjectName(QStringLiteral("repayBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 12 : 16, compact ? 8 : 10, compact ? 12 : 16, compact ? 8 : 10);
    row->setSpacing(12);
    auto *summary = new QVBoxLayout;
    summary->setSpacing(2);
    m_line1 = new KitText(QString(), compact ? 13 : 13, 500, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
    m_line1->setObjectName(QStringLiteral("repaySummary"));
    summary->addWidget(m_line1);
    if (!compact) {
        m_line2 = new KitText(QString(), 22, 800, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
        m_line2->setScaleDown(true);
        summary->addWidget(m_line2);
    }
    row->addLayout(summary, 1);
    m_button = new StyledButton(
        QStringLiteral("去还货款"),
        [compact](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::primaryElevated(w, compact ? 38 : 44, 10);
            s.background = kRepayGreen;
            s.foreground = Qt::white;
            s.disabledBackground = KitMetrics::withAlpha(kRepayGreen, 0.35);
            s.disabledForeground = Qt::white;
            s.padding = QMargins(16, 0, 16, 0);
            return s;
        },
        [this] { pressRepay(); }, this);
    m_button->setObjectName(QStringLiteral("repayButton"));
    m_button->setAccessibleName(QStringLiteral("去还货款"));
    m_button->setClickOnEnter(true);
    row->addWidget(m_button);

    if (StateContainer *c = StateContainer::instance()) {
        m_subscriptions << c->subscribe(BuyerDetailProvider::selectCount, this, [this] { sync(); })
                        << c->subscribe(BuyerDetailProvider::selectAmount, this, [this] { sync(); });
    }
    sync();
}

QString BuyerDebtRepayBar::summaryText() const { return m_line1->text(); }

void BuyerDebtRepayBar::sync() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    m_count = c->read(BuyerDetailProvider::selectCount);
    m_amount = c->read(BuyerDetailProvider::selectAmount);
    const QString sum = StringExtension::formatCurrency(m_amount.toString());
    const bool any = m_count > 0;
    if (m_compact) {
        if (any) {
            m_line1->setText(QStringLiteral("已选 %1 笔，共 %2").arg(m_count).arg(sum));
            m_line1->setColorFn([](const QWidget *w) { return entityPalette(w).strongText; });
            m_line1->setWeight(800);
            m_line1->setScaleDown(true);
        } else {
            m_line1->setText(QStringLiteral("尚未选择账单"));
            m_line1->setColorFn([](const QWidget *w) { return entityPalette(w).mutedText; });
            m_line1->setWeight(500);
            m_line1->setScaleDown(false);
        }
    } else {
        m_line1->setText(any ? QStringLiteral("已选 %1 笔").arg(m_count) : QStringLiteral("尚未选择账单"));
        m_line2->setText(sum);
        m_line2->setColorFn(any ? KitText::ColorFn([](const QWidget *) { return kDebtRed; })
                                : KitText::ColorFn([](const QWidget *w) { return entityPalette(w).mutedText; }));
    }
    m_button->setEnabled(any);
    if (any)
        m_button->setOnPressed([this] { pressRepay(); });
    else
        m_button->setOnPressed({});
}

void BuyerDebtRepayBar::pressRepay() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    if (c->read(BuyerDetailProvider::isLoadingMore) && c->read(BuyerDetailProvider::isAllSelected)) {
        Toast::show(QStringLiteral("剩余账单仍在加载，请稍后再全选还款"));
        return;
    }
    if (c->read(BuyerDetailProvider::selectDebtListData).isEmpty()) {
        Toast::show(QStringLiteral("请先选择要还款的账单"));
        return;
    }
    NavigatorUtils::push(this, QStringLiteral("/buyer_sale_repay_page"),
                         {.arguments = QVariant::fromValue(m_buyer), .resultCallback = m_onResult});
}

void BuyerDebtRepayBar::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.fillRect(rect(), pal.surface);
    p.setPen(QPen(pal.outline, 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
