/*
 * Asks a new user which side of the trade they are on, and opens the register route with the
 * answer. Two IdentityCards carry the choice; each paints its own tinted ground beneath child
 * widgets for icon, title and description. The page builds everything once, then applyWidth adapts
 * it to the width: card direction, card titles, page padding and content width. It runs at the end
 * of the constructor and again on each resize.
 */
#include "login/choice_identity_page.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "widgets/entity_palette.h"
#include "widgets/text_scale_scope.h"
#include "pages/metrics/auth_adaptive_layout.h"
#include "pages/sign_in/auth_widgets.h"
#include "routers/route_navigator.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"

using KitMetrics::withAlpha;

namespace {
const QColor kSupplierAccent = QColor::fromRgba(0xFF2E7D57);
const QColor kBuyerAccent = QColor::fromRgba(0xFFB88A3F);
// The bound is inclusive: a page 1099 wide stacks the cards, one 1100 wide puts them side by side.
constexpr int kWide = 1100;
}  // namespace

// ---- IdentityCard

IdentityCard::IdentityCard(const QString &title, const QString &description, const QColor &accent,
                             LineIcon::Kind icon, std::function<void()> onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_accent(accent) {
    setFocusPolicy(Qt::StrongFocus);
    // The title is drawn by a child widget while the card itself takes the focus, so the card
    // needs the name for screen readers.
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 14, 16);
    row->setSpacing(14);

    auto *tile = new QWidget(this);
    tile->setFixedSize(46, 46);
    // Lets a press on the tile or its icon reach the card, which is the tap target.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // The colour callback captures accent by value because it outlives the constructor's reference
    // parameter. It ignores its widget, so the icon keeps one colour in light and dark, unlike the
    // texts below, which look theirs up in the palette.
    tileLayout->addWidget(new LineIcon(icon, 24, [accent](const QWidget *) { return accent; }, tile), 0,
                          Qt::AlignCenter);
    // paintEvent finds the tile by this name, so the two strings must match.
    tile->setObjectName(QStringLiteral("identityTile"));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = new KitText(title, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, this);
    // Repeats the 16 given to KitText above; change both together.
    TextScaleScope::setBasePixelSize(m_title, 16);
    texts->addWidget(m_title);
    auto *desc = new KitText(description, 13, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
    desc->setMaxLines(4);
    desc->setLineHeight(1.4);
    TextScaleScope::setBasePixelSize(desc, 13);
    texts->addWidget(desc);
    // The stretch of 1 gives the texts the spare width and keeps the forward icon at the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(new LineIcon(LineIcon::Kind::forward, 20, [accent](const QWidget *) { return accent; }, this), 0,
                   Qt::AlignVCenter);
}

void IdentityCard::setTitle(const QString &title) {
    m_title->setText(title);
    // Keeps the spoken name in step when applyWidth swaps the title.
    setAccessibleName(title);
}

QString IdentityCard::title() const {
    return m_title->text();
}

void IdentityCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = entityIsDark(this);
    // A 1 px pen is centred on its path, so the half pixel inset keeps the border inside the card:
    // at a width of 100 the left line covers 0 to 1 and the right one 99 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_accent, dark ? 0.45 : 0.3), 1));
    p.setBrush(withAlpha(m_accent, dark ? 0.1 : 0.04));
    p.drawRoundedRect(box, 18, 18);
    // The icon tile's light accent ground.
    if (auto *tile = findChild<QWidget *>(QStringLiteral("identityTile"))) {
        // The card paints this ground itself, and children are painted after their parent, so the
        // icon lands on top. The tile is a direct child, so its geometry is already in the card's
        // coordinates.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_accent, dark ? 0.24 : 0.12));
        p.drawRoundedRect(QRectF(tile->geometry()), 14, 14);
    }
}


// ---- ChoiceIdentityPage

ChoiceIdentityPage::ChoiceIdentityPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChoiceIdentityPage"));
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new AuthBrandHeader(QStringLiteral("选择注册身份"), QString(), QStringLiteral("首次注册"), true, true,
                                       {}, column));
    col->addSpacing(18);

    auto *panelContent = new QWidget;
    auto *pc = new QVBoxLayout(panelContent);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(0);
    auto *heading = new KitText(QStringLiteral("我是供货方还是买货方？"), 18, 800,
                                [](const QWidget *w) { return entityPalette(w).strongText; }, panelContent);
    TextScaleScope::setBasePixelSize(heading, 18);
    pc->addWidget(heading);
    pc->addSpacing(6);
    auto *line = new KitText(QStringLiteral("按你最常使用的经营身份选择即可，后续账本功能不会受限。"), 13, 400,
                             [](const QWidget *w) { return entityPalette(w).mutedText; }, panelContent);
    line->setMaxLines(3);
    TextScaleScope::setBasePixelSize(line, 13);
    pc->addWidget(line);
    pc->addSpacing(16);

    // Both cards push the same route; the argument, 1 here and 2 for the buyer, is what tells the
    // choices apart.
    m_supplier = new IdentityCard(QStringLiteral("供货方"), QStringLiteral("适合批发、供货和需要持续管理客户欠款的场景。"),
                                   kSupplierAccent, LineIcon::Kind::shop,
                                   [this] { NavigatorUtils::push(this, QStringLiteral("/register"), {.arguments = 1}); },
                                   panelContent);
    m_buyer = new IdentityCard(QStringLiteral("买货方"), QStringLiteral("适合进货、采购和以应付货款为主的业务场景。"),
                                kBuyerAccent, LineIcon::Kind::bag,
                                [this] { NavigatorUtils::push(this, QStringLiteral("/register"), {.arguments = 2}); },
                                panelContent);
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setSpacing(12);
    // Equal stretch shares the row evenly: 612 px less the spacing of 12 leaves 300 for each card.
    m_cards->addWidget(m_supplier, 1);
    m_cards->addWidget(m_buyer, 1);
    pc->addLayout(m_cards);

    col->addWidget(new AuthPanelCard(panelContent, 18, column));

    m_body = new AuthScrollBody(column);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QString(), QStringLiteral("选择身份"), {}, std::nullopt, this));
    outer->addWidget(new AuthPageBackground(m_body, this), 1);
    // Must come last, as applyWidth uses the cards, their layout and m_body. Before the first
    // resize width() is Qt's small default, below kWide, so the page starts out stacked.
    applyWidth(width());
}

void ChoiceIdentityPage::applyWidth(int w) {
    m_sideBySide = w >= kWide;
    m_cards->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The titles are set again on each call, so narrowing the window brings the short ones back.
    m_supplier->setTitle(m_sideBySide ? QStringLiteral("供货方/卖家") : QStringLiteral("供货方"));
    m_buyer->setTitle(m_sideBySide ? QStringLiteral("买货方/买家") : QStringLiteral("买货方"));
    // From kWide on, the content width is limited to 1080, which leaves room for two cards; below
    // it the shared panel limit for that width applies.
    m_body->setMetrics(AuthAdaptiveLayout::pagePadding(w, true),
                       w >= kWide ? 1080 : AuthAdaptiveLayout::panelMaxWidth(w));
}

void ChoiceIdentityPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyWidth(e->size().width());
}
