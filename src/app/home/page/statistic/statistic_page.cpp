/*
 * Builds the report tab: a report card on top and section cards below, whose tiles each push a
 * route. sections() describes the content as plain data for a role, rebuild() turns that into
 * widgets, and place() lays the cards out in one or two columns. A change of user reaches
 * rebuild(), which returns at once if the role is the same as before. A resize reaches place()
 * alone, which acts only when the number of columns changes. After new cards are built, m_placed
 * is cleared so that place() cannot skip them.
 */
#include "home/page/statistic/statistic_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "home/page/statistic/vip_report_page.h"
#include "routers/route_navigator.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_scale_scope.h"
#include "widgets/my_scroll_view.h"

namespace {

// Deep shades of the tiles' hues; their badges are the same hue, pale.
const QColor kDarkGreen = QColor::fromRgba(0xFF1B5E20);
// These values read as alpha, red, green, blue, so the leading FF means fully opaque. The pale
// badge is derived from the same value in rebuild().
const QColor kBlue = QColor::fromRgba(0xFF1565C0);
const QColor kTeal = QColor::fromRgba(0xFF00695C);
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kOrange = QColor::fromRgba(0xFFE65100);
const QColor kPurple = QColor::fromRgba(0xFF6A1B9A);
const QColor kRed = QColor::fromRgba(0xFFC62828);
const QColor kBlueGrey = QColor::fromRgba(0xFF455A64);

bool buyerAccount() {
    StateContainer *c = StateContainer::instance();
    // Without a container the role is asked for an absent user, so the page can still be built.
    return SaleRoleLabels(c ? c->read(UserProviders::userInfo) : std::optional<UserInfo>()).isBuyerAccount();
}

}  // namespace

QList<StatisticPage::SectionSpec> StatisticPage::sections(bool buyer) {
    // Picks the second text for a buyer: role("卖货记录", "买货记录") gives "买货记录" when buyer is true and
    // "卖货记录" otherwise.
    const auto role = [buyer](const char *seller, const char *buyerText) {
        return QString::fromUtf8(buyer ? buyerText : seller);
    };
    SectionSpec sales{role("卖货相关", "买货相关"), QStringLiteral("销售、货品汇总和还款记录"), {}};
    sales.tiles << TileSpec{role("卖货记录", "买货记录"), QStringLiteral("查看每笔交易明细"), LineIcon::Kind::receipt,
                            kDarkGreen, QStringLiteral("/sale_list_page"), {}};
    sales.tiles << TileSpec{role("卖货统计", "买货统计"), QStringLiteral("按货品汇总统计结果"), LineIcon::Kind::box, kBlue,
                            QStringLiteral("/sale_goods_list_page"), {}};
    // Inserted third, ahead of the repayments, so a buyer sees four tiles in this section and a
    // seller three.
    if (buyer)
        sales.tiles << TileSpec{QStringLiteral("车货统计"), QStringLiteral("查看扎账车货记录与汇总"), LineIcon::Kind::truck,
                                kTeal, QStringLiteral("/car_goods_list_page"), {}};
    sales.tiles << TileSpec{QStringLiteral("还货款记录"), QStringLiteral("查看回款与冲抵明细"), LineIcon::Kind::check, kGreen,
                            QStringLiteral("/repay_list_page"), {}};

    const SectionSpec prepay{QStringLiteral("预存款相关"), QStringLiteral("预存、取款和账户变动"),
                             {{QStringLiteral("预存款记录"), QStringLiteral("查看所有预存流水"), LineIcon::Kind::piggyBank,
                               kGreen, QStringLiteral("/prepay_list"), {}},
                              {QStringLiteral("取预存款记录"), QStringLiteral("查看预存收取明细"), LineIcon::Kind::outbox,
                               kOrange, QStringLiteral("/prepay_draw_list_page"), {}}}};
    const SectionSpec borrow{QStringLiteral("借款相关"), QStringLiteral("借款和还借款统计"),
                             {{QStringLiteral("借款记录"), QStringLiteral("查看所有借款流水"), LineIcon::Kind::bank,
                               kPurple, QStringLiteral("/borrow_list"), {}},
                              {QStringLiteral("还借款记录"), QStringLiteral("查看还款和冲抵明细"), LineIcon::Kind::exchange,
                               kRed, QStringLiteral("/borrow_repay_list_page"), {}}}};
    const QString logs = QStringLiteral("/operate_logs_list_page");
    // The three log tiles open the same route and differ only in this argument: 1 for sales, 2 for
    // loans, 3 for prepayments. Loans come before prepayments here, unlike in the sections above.
    const auto type = [](int n) { return QVariant(QVariantMap{{QStringLiteral("type"), n}}); };
    const SectionSpec history{QStringLiteral("操作日志"), QStringLiteral("追踪账目修改记录"),
                              {{role("卖货记录日志", "买货记录日志"), QStringLiteral("查看销售单据操作痕迹"),
                                LineIcon::Kind::history, kBlueGrey, logs, type(1)},
                               {QStringLiteral("借款记录日志"), QStringLiteral("查看借款单据操作痕迹"),
                                LineIcon::Kind::history, kBlueGrey, logs, type(2)},
                               {QStringLiteral("预存款记录日志"), QStringLiteral("查看预存单据操作痕迹"),
                                LineIcon::Kind::history, kBlueGrey, logs, type(3)}}};
    // place() reads the cards built from this list by the fixed indexes 0 to 3, so two columns
    // need at least four sections. The order also decides the sides: sales and prepayments left,
    // loans and logs right.
    return {sales, prepay, borrow, history};
}

StatisticPage::StatisticPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatisticPage"));
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Sits outside m_sectionHost, so it survives a rebuild of the sections.
    m_reportCard = new VipReportSection(column);
    col->addWidget(m_reportCard);
    col->addSpacing(12);
    m_sectionHost = new QWidget(column);
    col->addWidget(m_sectionHost);
    col->addStretch(1);

    m_scroll = new StatisticScrollBody(column, 1240);
    m_scroll->setObjectName(QStringLiteral("statisticScroll"));
    new PageScrollKeys(this, m_scroll);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new StatisticPageSafeArea(m_scroll, this));

    if (StateContainer *c = StateContainer::instance())
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] { rebuild(); });
    // m_builtForBuyer is still empty, so this first call builds for either role.
    rebuild();
}

void StatisticPage::rebuild() {
    const bool buyer = buyerAccount();
    // An empty optional equals neither true nor false. Other changes of the user end here, which
    // keeps the existing tiles and their focus.
    if (m_builtForBuyer == buyer)
        return;
    m_builtForBuyer = buyer;
    // The focus stays on the page when a tile that held it goes.
    const bool hadFocus = m_sectionHost->isAncestorOf(QApplication::focusWidget());
    // Frees the cards but leaves their pointers in the list, so clear() has to follow before
    // anything reads m_sections.
    qDeleteAll(m_sections);
    m_sections.clear();
    for (const SectionSpec &section : sections(buyer)) {
        QList<QWidget *> tiles;
        for (int i = 0; i < section.tiles.size(); ++i) {
            // Copied, because the tap handler outlives the temporary list that sections()
            // returned.
            const TileSpec tile = section.tiles[i];
            const LineIcon::Kind icon = tile.icon;
            // The badge is the tile's hue at 12 % opacity. The last argument is true while another
            // tile follows: for three tiles it is true, true, false.
            auto *w = new StatisticActionTile(
                [icon](QPainter *p, const QRectF &box, const QColor &color) { LineIcon::paint(p, box, icon, color); },
                tile.hue, KitMetrics::withAlpha(tile.hue, 0.12), tile.title, tile.subtitle,
                [this, tile] {
                    NavigatorUtils::push(this, tile.route, {.arguments = tile.arguments});
                },
                i + 1 < section.tiles.size());
            tiles << w;
        }
        auto *card = new StatisticSectionCard(section.title, section.subtitle, tiles, m_sectionHost);
        m_sections << card;
    }
    // The new cards are in no layout yet. Without this reset, place() would return early when the
    // number of columns is unchanged.
    m_placed = false;
    place();
    TextScaleScope::refresh(this);
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void StatisticPage::place() {
    // The bound itself counts as wide: exactly kWideWidth already gives two columns.
    const bool two = width() >= KitMetrics::kWideWidth;
    if (m_placed && two == m_twoColumns)
        return;
    m_placed = true;
    m_twoColumns = two;
    // Deleting a layout keeps its widgets; they are placed again below.
    delete m_sectionHost->layout();
    if (two) {
        // A widget accepts one layout at a time, so the old one had to be deleted before this one
        // is installed.
        auto *row = new QHBoxLayout(m_sectionHost);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // Column 0 takes cards 0 and 1, column 1 takes cards 2 and 3. Equal stretch makes the
        // columns equally wide, and the stretch at the end keeps the shorter one's cards at the
        // top.
        for (int c = 0; c < 2; ++c) {
            auto *col = new QVBoxLayout;
            col->setSpacing(12);
            col->addWidget(m_sections[c * 2]);
            col->addWidget(m_sections[c * 2 + 1]);
            col->addStretch(1);
            row->addLayout(col, 1);
        }
    } else {
        auto *col = new QVBoxLayout(m_sectionHost);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        for (StatisticSectionCard *card : std::as_const(m_sections))
            col->addWidget(card);
    }
    // A child created under a parent that is already visible starts hidden, as when the role
    // changes while the tab is open. For cards already visible the call changes nothing.
    for (StatisticSectionCard *card : std::as_const(m_sections))
        card->show();
}

void StatisticPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    place();
}

void StatisticPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The colour is asked for at each paint and not stored, so a different one takes effect with
    // the next repaint.
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
