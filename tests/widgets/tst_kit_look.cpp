// The kit's look rules: text contrast of both themes, computed from the palettes (every text
// colour the kit chooses on every surface it paints text on, and apart from them the pairs whose
// colours are fixed); fitted and wrapped text; how a form's scroll area follows its focus.
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "home/page/add_sale/add_sale_draft_card_list.h"
#include "home/page/statistic/sale_goods_item_widget.h"
#include "pages/frames/master_list_frame.h"
#include "pages/frames/master_list_rows.h"
#include "pages/parts/entity_list_tile.h"
#include "pages/parts/entity_meta_chip.h"
#include "pages/parts/entity_summary_card.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_action_foot.h"
#include "pages/sign_in/auth_widgets.h"
#include "provider/theme_provider.h"
#include "settings/mall_cards.h"
#include "settings/reward_method_item.h"
#include "settings/settings_input_field.h"
#include "support/text_audit.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/field_placeholder.h"
#include "widgets/kept_shadow_effect.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_scale.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kBrand = QColor::fromRgba(0xFF2E7D57);
const QColor kReceived = QColor::fromRgba(0xFF2E7D32);
const QColor kError = QColor::fromRgba(0xFFC75146);
const QColor kBlue = QColor::fromRgba(0xFF2F6C8F);
const QColor kAmber = QColor::fromRgba(0xFFB86B2D);

struct Surface {
    const char *name;
    QColor color;
};

// The surfaces of the current scheme that carry text: page, card, field, dialog, button fill
// (the kit's tint of the brand, as selected pills and chips have) and the report's tapped row.
QList<Surface> surfaces() {
    const KitColorScheme &s = KitTheme::current();
    const EntityThemePalette pal = entityPalette();
    const QColor tapped = s.dark ? KitColors::over(KitMetrics::withAlpha(kBrand, 0.48), pal.surface) : QColor(0x9F, 0xD4, 0xB4);
    return {{"page", s.scaffoldBackground},
            {"card", pal.surface},
            {"field", pal.softBackground},
            {"dialog", pal.surface},
            {"button", KitColors::over(KitMetrics::withAlpha(kBrand, s.dark ? 0.24 : 0.12), pal.surface)},
            {"tapped row", tapped}};
}

// An opaque rounded card holding one child that counts its paints.
struct CountingChild : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent *) override {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(0x20, 0x60, 0x40));
    }
};
struct RoundCard : QWidget {
    CountingChild *child = new CountingChild;
    explicit RoundCard(QWidget *parent) : QWidget(parent) {
        child->setParent(this);
        child->setGeometry(20, 20, 60, 30);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xD0, 0xD8, 0xD4), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};
struct CardHost : QWidget {
    RoundCard *card = new RoundCard(this);
    CardHost() {
        resize(320, 240);
        card->setGeometry(30, 20, 220, 90);
    }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0xF2, 0xF5, 0xF3)); }
};

void useTheme(bool dark) { KitTheme::setCurrent((dark ? ThemeProvider::darkTheme() : ThemeProvider::lightTheme()).kitScheme); }

// A card of the theme's surface with a painted part on it, or a widget part in it.
class PartHost : public QWidget {
public:
    using Painter = std::function<void(QPainter *, const QRectF &, const QWidget *)>;
    explicit PartHost(Painter paint) : m_paint(std::move(paint)) { resize(360, 220); }
    explicit PartHost(QWidget *part) {
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(part);
        lay->addStretch(1);
        resize(360, 220);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), entityPalette(this).surface);
        if (m_paint) m_paint(&p, QRectF(rect()).adjusted(8, 8, -8, -8), this);
    }

private:
    Painter m_paint;
};

// The parts of the screens whose labels are small marks on a fill: chips, badges, avatar letters,
// text buttons inside a field.
enum class Mark { defaultChip, operatorTile, buyerTile, goodsTile, orderStatus, productChip, goodsDebtChip,
                  signInCodeButton, settingsCodeButton, dialogButtons, numberBadge, settledBadge, outlinedChip,
                  statusBadge, overviewTile };

QWidget *partFor(Mark mark, int variant) {
    switch (mark) {
    case Mark::defaultChip:
        return new PartHost([](QPainter *p, const QRectF &box, const QWidget *w) {
            EntityMetaChip::paintChip(p, box.topLeft(), {QStringLiteral("Z")}, w);
        });
    case Mark::operatorTile:
        return new PartHost([](QPainter *p, const QRectF &box, const QWidget *w) {
            // An operator as its page draws it: the chip brings its light-theme colours along.
            EntityTileLook look;
            look.avatarText = QStringLiteral("王");
            look.accentColor = QColor::fromRgba(0xFF2E7D57);
            look.title = QStringLiteral("王五");
            look.subtitle = QStringLiteral("手机号 13800138000");
            look.trailing = EntityChipLook{QStringLiteral("3 项权限"), QColor::fromRgba(0xFF2E7D57), QColor::fromRgba(0xFFE7F3EC)};
            EntityListTile::paintTile(p, QRectF(box.topLeft(), QSizeF(box.width(), EntityListTile::tileHeight())), look, w);
        });
    case Mark::buyerTile:
    case Mark::goodsTile:
        return new PartHost([mark](QPainter *p, const QRectF &box, const QWidget *w) {
            BuyerItem buyer;
            buyer.name = QStringLiteral("陈记水果批发");
            buyer.initials = QStringLiteral("cj");
            buyer.tagIndex = QStringLiteral("C");
            GoodsItem goods;
            goods.name = QStringLiteral("红富士苹果");
            goods.unit = QStringLiteral("斤");
            const EntityTileLook look = mark == Mark::buyerTile ? MasterListRows::buyerTile(buyer, QStringLiteral("未命名买家"), true)
                                                                : MasterListRows::goodsTile(goods);
            EntityListTile::paintTile(p, QRectF(box.topLeft(), QSizeF(box.width(), EntityListTile::tileHeight())), look, w);
        });
    case Mark::orderStatus:
        return new PartHost([variant](QPainter *p, const QRectF &box, const QWidget *w) {
            MallOrder order;
            order.name = QStringLiteral("热敏打印纸");
            order.order_status = variant;
            order.out_trade_no = QStringLiteral("202605200001");
            MallCards::paintOrder(p, box, order, w, 1.0);
        });
    case Mark::productChip:
        return new PartHost([variant](QPainter *p, const QRectF &box, const QWidget *w) {
            MallProduct product;
            product.id = variant;
            product.name = QStringLiteral("蓝牙打印机");
            product.need_addr = variant == 102 ? 0 : 1;
            MallCards::paintProduct(p, box, product, false, w, false);
        });
    case Mark::goodsDebtChip:
        return new PartHost([](QPainter *p, const QRectF &box, const QWidget *w) {
            SaleGoodsInfo row;
            row.goods_name = QStringLiteral("红富士苹果");
            row.sale_count = QStringLiteral("3");
            row.debt = QStringLiteral("1280.5");
            row.should_amount = QStringLiteral("3000");
            row.real_amount = QStringLiteral("1719.5");
            SaleGoodsItemWidget::paint(p, box, row, 0, true, w);
        });
    case Mark::signInCodeButton:
        return new PartHost(AuthInputField::smsCode(new AuthCodeButton([] {})));
    case Mark::settingsCodeButton: {
        // The field leaves its text's controller to whoever made it: the host.
        auto *text = new TextController(QString());
        auto *host = new PartHost(
            new SettingsInputField(text, {.label = QStringLiteral("短信验证码"), .trailing = new AuthCodeButton([] {})}));
        text->setParent(host);
        return host;
    }
    case Mark::dialogButtons:
        return new PartHost(new BaseDialog(new QWidget, QString(), QStringLiteral("确定"), [] {}, true, false));
    case Mark::numberBadge:
        // The reward page's brown and the referrer page's blue.
        return new PartHost(new RewardMethodItem(1, QStringLiteral("邀请朋友注册"),
                                                 QColor::fromRgba(variant == 0 ? 0xFFB86B2D : 0xFF2F6C8F)));
    case Mark::settledBadge:
        return new PartHost([](QPainter *p, const QRectF &box, const QWidget *) {
            AddSaleDraftCardList::paintSettledBadge(p, box.left(), box.top() + 20, QStringLiteral("已结清"));
        });
    case Mark::outlinedChip:
        // A page's outlined chip in the brand green, on no fill of its own.
        return new PartHost(new CustomOutlinedButton(QStringLiteral("本月"), QColor::fromRgba(0xFF2E7D57),
                                                     QColor::fromRgba(0xFF2E7D57), Qt::transparent, [] {}));
    case Mark::statusBadge:
        return new PartHost(new EntitySummaryCard(QStringLiteral("打印机设置"), QStringLiteral("小票打印机未连接"),
                                                  QStringLiteral("未连接"), QIcon(), QColor::fromRgba(0xFF2F6C8F)));
    case Mark::overviewTile:
        // The buyer list's figure in the info blue, the goods list's in the amber.
        return new PartHost(new OverviewPanel(QStringLiteral("档案概览"),
                                              {{QStringLiteral("已填手机号"), QColor::fromRgba(variant == 0 ? 0xFF2F6C8F : 0xFFB86B2D), 5}}));
    }
    return nullptr;
}

}  // namespace

class TstKitLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { KitTheme::setDark(false); }

    void ratioOfKnownPairs_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << kBrand << kBrand << 1.0;
        QTest::newRow("grey 777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    }
    void ratioOfKnownPairs() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(qAbs(KitColors::contrast(a, b) - ratio) < 0.01);
        QVERIFY(qAbs(KitColors::contrast(b, a) - ratio) < 0.01);
    }

    // What the kit chooses itself: the palette's strong and body text, and the text tint of every
    // accent that the screens paint as text or figures, on every surface. The tapped row takes the
    // tint of the colour for that row (KitColors::readableOn), as the report table paints it.
    void kitTextRoles_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("surface");
        for (bool dark : {false, true}) {
            useTheme(dark);
            const EntityThemePalette pal = entityPalette();
            QList<QPair<const char *, QColor>> roles{{"strong text", pal.strongText}, {"body text", pal.bodyText}};
            for (auto [name, accent] : {QPair<const char *, QColor>{"brand", kBrand}, {"received", kReceived},
                                        {"error", kError}, {"blue", kBlue}, {"amber", kAmber}})
                roles.append({name, KitTheme::textTint(accent)});
            roles.append({"muted text", pal.mutedText});
            for (const Surface &s : surfaces()) {
                for (auto [name, color] : roles) {
                    const bool tapped = QByteArray(s.name) == "tapped row";
                    const QColor text = tapped ? KitColors::readableOn(color, s.color) : color;
                    QTest::addRow("%s: %s on %s", dark ? "dark" : "light", name, s.name) << text << s.color;
                }
            }
        }
    }
    void kitTextRoles() {
        QFETCH(QColor, text);
        QFETCH(QColor, surface);
        const double ratio = KitColors::contrast(text, surface);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), surface.name()).arg(ratio)));
    }

    // Every role on every ground, in both themes, reads at its ratio: the rule behind the roles
    // holds for every pair, so a page that writes through a role cannot fail it.
    void inkRolesReadOnEveryGround_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("ground");
        for (bool dark : {false, true})
            for (KitInk::Role role : KitInk::allRoles())
                for (KitInk::Ground ground : KitInk::allGrounds())
                    QTest::addRow("%s: %s on %s", dark ? "dark" : "light", KitInk::name(role), KitInk::name(ground))
                        << dark << int(role) << int(ground);
    }
    void inkRolesReadOnEveryGround() {
        QFETCH(bool, dark);
        QFETCH(int, role);
        QFETCH(int, ground);
        useTheme(dark);
        const auto r = KitInk::Role(role);
        const QColor bg = KitInk::ground(KitInk::Ground(ground));
        const QColor ink = KitInk::color(r, KitInk::Ground(ground));
        const double ratio = KitColors::contrast(ink, bg);
        QVERIFY2(ratio >= KitInk::minRatio(r),
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(ink.name(), bg.name()).arg(ratio, 0, 'f', 2)));
        // The hue stays: a lifted red is still red, a lifted blue still blue.
        const QColor from = KitInk::base(r, dark);
        if (from.hsvSaturation() > 60 && ink.hsvSaturation() > 20)
            QVERIFY2(qAbs(ink.hsvHue() - from.hsvHue()) <= 12,
                     qPrintable(QStringLiteral("%1 from %2").arg(ink.name(), from.name())));
        useTheme(false);
    }

    // On light cards the colours the screens always had stay, where they were readable; the ones
    // that were not (grey, oranges, ambers) take their darker step.
    void inkKeepsReadableLightColours_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("onCard");
        QTest::newRow("debt card red") << int(KitInk::Role::debtStrong) << QColor(0xC6, 0x28, 0x28);
        QTest::newRow("loan blue") << int(KitInk::Role::loan) << QColor(0x15, 0x65, 0xC0);
        QTest::newRow("paid green") << int(KitInk::Role::paid) << QColor(0x2E, 0x7D, 0x32);
        QTest::newRow("remaining blue") << int(KitInk::Role::remaining) << QColor(0x2F, 0x6C, 0x8F);
        QTest::newRow("drawn brown") << int(KitInk::Role::drawn) << QColor(0x8A, 0x5B, 0x00);
        QTest::newRow("brand") << int(KitInk::Role::brand) << QColor(0x2E, 0x7D, 0x57);
        QTest::newRow("secondary grey, darker") << int(KitInk::Role::muted) << QColor(0x5E, 0x6D, 0x66);
        QTest::newRow("prepay orange, darker") << int(KitInk::Role::prepay) << QColor(0xB3, 0x51, 0x00);
        QTest::newRow("amber, darker") << int(KitInk::Role::amber) << QColor(0x9B, 0x62, 0x1B);
    }
    void inkKeepsReadableLightColours() {
        QFETCH(int, role);
        QFETCH(QColor, onCard);
        useTheme(false);
        QCOMPARE(KitInk::color(KitInk::Role(role)), onCard);
    }

    // A label on a fill reads at 4.5:1 (3:1 when bold from 18.7 px) in both themes and keeps its
    // hue: a white label darkens a light fill, a coloured label on a tint takes its readable tint.
    void labelsOnFills_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<qreal>("px");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("ratio");
        const QColor white(Qt::white);
        for (bool dark : {false, true}) {
            const char *t = dark ? "dark" : "light";
            QTest::addRow("%s: 取款 white on orange", t) << dark << QColor(0xF5, 0x7C, 0x00) << white << 15.0 << 700 << 4.5;
            QTest::addRow("%s: 还借款 white on pale blue", t) << dark << QColor(0xB0, 0xBD, 0xEF) << white << 15.0 << 700 << 4.5;
            QTest::addRow("%s: 取款 white on light orange", t) << dark << QColor(0xFF, 0xB7, 0x4D) << white << 15.0 << 700 << 4.5;
            QTest::addRow("%s: 编辑 white on swipe orange", t) << dark << QColor(0xFF, 0x98, 0x00) << white << 18.0 << 600 << 4.5;
            QTest::addRow("%s: large bold white on orange", t) << dark << QColor(0xFF, 0x98, 0x00) << white << 20.0 << 700 << 3.0;
            QTest::addRow("%s: badge orange on cream", t) << dark << QColor(0xFF, 0xF3, 0xE0) << QColor(0xFF, 0x98, 0x00) << 12.0 << 700 << 4.5;
            QTest::addRow("%s: amber text on amber fill", t) << dark << QColor(0xFF, 0xE6, 0xA8) << QColor(0xC2, 0x7B, 0x22) << 13.0 << 600 << 4.5;
        }
    }
    void labelsOnFills() {
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(QColor, label);
        QFETCH(qreal, px);
        QFETCH(int, weight);
        QFETCH(double, ratio);
        useTheme(dark);
        StyledButton b(QStringLiteral("取款"), [=](const QWidget *) {
            ButtonStyle s;
            s.background = fill;
            s.foreground = label;
            s.fontPx = px;
            s.fontWeight = weight;
            return s;
        }, [] {});
        const QColor bg = b.paintedBackground(), fg = b.paintedForeground();
        const double got = KitColors::contrast(fg, bg);
        QVERIFY2(got >= ratio, qPrintable(QStringLiteral("%1 on %2: %3").arg(fg.name(), bg.name()).arg(got)));
        // The hue stays, on the side that moved.
        const QColor moved = bg != fill ? bg : fg;
        const QColor from = bg != fill ? fill : label;
        QVERIFY(qAbs(moved.hsvHue() - from.hsvHue()) <= 12);
        // Nothing moves that already read.
        if (KitColors::contrast(label, fill) >= ratio) {
            QCOMPARE(bg, fill);
            QCOMPARE(fg, label);
        }
        useTheme(false);
    }

    // A field whose sheet sets its text colour would show its placeholder at half that colour;
    // the placeholder reads at 3:1 at least on the field's fill, also after the field is restyled.
    void placeholdersRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("restyled");
        for (bool dark : {false, true}) {
            const char *t = dark ? "dark" : "light";
            QTest::addRow("%s: line on its fill", t) << dark << false << true << false;
            QTest::addRow("%s: transparent line on a card", t) << dark << false << false << false;
            QTest::addRow("%s: note on its fill", t) << dark << true << true << false;
            QTest::addRow("%s: line restyled", t) << dark << false << true << true;
        }
    }
    void placeholdersRead() {
        QFETCH(bool, dark);
        QFETCH(bool, note);
        QFETCH(bool, filled);
        QFETCH(bool, restyled);
        useTheme(dark);
        const EntityThemePalette pal = entityPalette();
        const QColor fill = filled ? pal.softBackground : pal.surface;
        const auto sheet = [&](const char *type, const QColor &text) {
            return QStringLiteral("%1{background:%2;color:%3;border:none;}")
                .arg(QLatin1String(type), filled ? fill.name() : QStringLiteral("transparent"), text.name());
        };
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette hp = host.palette();
        hp.setColor(QPalette::Window, pal.surface);
        host.setPalette(hp);
        auto *lay = new QVBoxLayout(&host);
        QWidget *field = nullptr;
        if (note) {
            auto *e = new QPlainTextEdit;
            e->setPlaceholderText(QStringLiteral("可填写来源、用途等说明"));
            e->setStyleSheet(sheet("QPlainTextEdit", pal.strongText));
            field = e;
        } else {
            auto *e = new QLineEdit;
            e->setPlaceholderText(QStringLiteral("请选择买家"));
            e->setStyleSheet(sheet("QLineEdit", pal.strongText));
            field = e;
        }
        TextScaleScope::setBasePixelSize(field, 14);
        FieldPlaceholder::keepReadable(field);
        lay->addWidget(field);
        host.resize(320, 90);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (restyled)
            field->setStyleSheet(sheet("QLineEdit", KitInk::color(KitInk::Role::loan)));
        // The strongest pixel of the empty field is its placeholder's ink.
        QTRY_VERIFY([&] {
            const QImage shot = field->grab().toImage();
            double best = 1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    best = std::max(best, KitColors::contrast(shot.pixelColor(x, y), fill));
            return best >= 3.0;
        }());
        useTheme(false);
    }

    // The labels of the small marks (chips, badges, avatar letters, text buttons in a field)
    // read at 4.6:1 on their fill as painted, in both themes, whatever colours the page brings.
    void marksReadOnTheirFills_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("labels");
        for (bool dark : {false, true}) {
            const char *t = dark ? "dark" : "light";
            const auto row = [&](const char *name, Mark mark, int variant, QStringList labels) {
                QTest::addRow("%s: %s", t, name) << dark << int(mark) << variant << labels;
            };
            row("chip in its own colours", Mark::defaultChip, 0, {"Z"});
            row("operator: avatar and N 项权限", Mark::operatorTile, 0, {"王", "3 项权限"});
            row("buyer: avatar and index", Mark::buyerTile, 0, {"陈", "C"});
            row("goods: avatar", Mark::goodsTile, 0, {"红"});
            row("order 已支付", Mark::orderStatus, 1, {"已支付"});
            row("order 支付失败", Mark::orderStatus, 2, {"支付失败"});
            row("order 待发货", Mark::orderStatus, 3, {"待发货"});
            row("order 已发货", Mark::orderStatus, 4, {"已发货"});
            row("product 需收货地址", Mark::productChip, 100, {"需收货地址"});
            row("product 在线服务", Mark::productChip, 102, {"在线服务"});
            row("sales by goods: 欠账 chip", Mark::goodsDebtChip, 0, {"欠账", "¥1280.5"});
            row("sign-in code button in its field", Mark::signInCodeButton, 0, {"获取验证码"});
            row("settings code button in its field", Mark::settingsCodeButton, 0, {"获取验证码"});
            row("dialog buttons", Mark::dialogButtons, 0, {"确定", "取消"});
            row("number badge, brown", Mark::numberBadge, 0, {"1"});
            row("number badge, blue", Mark::numberBadge, 1, {"1"});
            row("settled badge", Mark::settledBadge, 0, {"已结清"});
            row("outlined chip", Mark::outlinedChip, 0, {"本月"});
            row("status badge", Mark::statusBadge, 0, {"未连接"});
            row("overview tile, blue", Mark::overviewTile, 0, {"5"});
            row("overview tile, amber", Mark::overviewTile, 1, {"5"});
        }
    }
    void marksReadOnTheirFills() {
        QFETCH(bool, dark);
        QFETCH(int, mark);
        QFETCH(int, variant);
        QFETCH(QStringList, labels);
        useTheme(dark);
        std::unique_ptr<QWidget> host(partFor(Mark(mark), variant));
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // A label may be painted in runs (figures and Han characters come from two fonts).
        QString seen;
        for (const PaintedText &t : paintedTexts(host.get())) {
            const QString run = t.text.trimmed();
            if (run.isEmpty() || std::none_of(labels.cbegin(), labels.cend(), [&](const QString &l) { return l.contains(run); }))
                continue;
            seen += run;
            QVERIFY2(t.contrast() >= KitInk::kMarkRatio,
                     qPrintable(QStringLiteral("%1: %2 on %3, %4").arg(t.text, t.ink.name(), t.ground.name()).arg(t.contrast(), 0, 'f', 2)));
        }
        seen.remove(u' ');
        for (QString label : std::as_const(labels))
            QVERIFY2(seen.contains(label.remove(u' ')), qPrintable(label + QStringLiteral(" not painted; seen ") + seen));
        useTheme(false);
    }

    // The kit's mark rule itself: every role's colour on a tint of its own hue, and on the
    // fields, lands at 4.6:1 at least in both themes.
    void markInkReadsOnTints_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("tint");
        for (bool dark : {false, true})
            for (KitInk::Role role : KitInk::allRoles())
                for (double tint : {0.0, 0.12, 0.22})
                    QTest::addRow("%s: %s on a %.0f %% tint", dark ? "dark" : "light", KitInk::name(role), tint * 100)
                        << dark << int(role) << tint;
    }
    void markInkReadsOnTints() {
        QFETCH(bool, dark);
        QFETCH(int, role);
        QFETCH(double, tint);
        useTheme(dark);
        const QColor ink = KitInk::base(KitInk::Role(role), dark);
        for (KitInk::Ground g : KitInk::allGrounds()) {
            const QColor ground = KitInk::ground(g);
            const QColor fill = KitMetrics::withAlpha(ink, tint);
            const QColor got = KitInk::markInk(ink, fill, ground);
            const double ratio = KitColors::contrast(got, KitColors::over(fill, ground));
            QVERIFY2(ratio >= KitInk::kMarkRatio, qPrintable(QStringLiteral("%1 on %2: %3").arg(got.name(), KitInk::name(g)).arg(ratio)));
            // An icon of the role on the same fill: 3:1 is enough for a mark.
            const QColor icon = KitInk::iconInk(ink, fill, ground);
            const double iconRatio = KitColors::contrast(icon, KitColors::over(fill, ground));
            QVERIFY2(iconRatio >= KitInk::kIconRatio, qPrintable(QStringLiteral("icon %1 on %2: %3").arg(icon.name(), KitInk::name(g)).arg(iconRatio)));
        }
        useTheme(false);
    }

    // A figure in a colour the page chose (the statistics headers' red and green, a count's
    // blue, the overview tiles' accents, a status amber), written where its ground is one of
    // the theme's surfaces but not known which: it reads on every one of them, in both themes,
    // and keeps its hue.
    void colourAnywhereReadsOnEverySurface_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        for (bool dark : {false, true})
            for (QRgb rgb : {0xFFC75146u, 0xFF2E8B57u, 0xFF1565C0u, 0xFF2F6C8Fu, 0xFF2E7D57u, 0xFFB86B2Du, 0xFFF44336u})
                QTest::addRow("%s: #%06x", dark ? "dark" : "light", rgb & 0xFFFFFF) << dark << QColor::fromRgba(rgb);
    }
    void colourAnywhereReadsOnEverySurface() {
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        useTheme(dark);
        const QColor got = KitInk::anywhere(colour);
        for (const QColor &surface : KitTheme::textSurfaces()) {
            const double ratio = KitColors::contrast(got, surface);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(got.name(), surface.name()).arg(ratio)));
        }
        QVERIFY2(qAbs(got.hslHue() - colour.hslHue()) <= 10, qPrintable(got.name()));
        useTheme(false);
    }

    // No text is drawn under 11 px, whatever shrinks it: the smallest font option in a narrow
    // window, a scope's scale, the app font, a text squeezed to fit.
    void textNeverUnderElevenPixels_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("kit font at the smallest scale") << 0;
        QTest::newRow("kit text in a scope of the smallest scale") << 1;
        QTest::newRow("plain widget in that scope") << 2;
        QTest::newRow("app font at the smallest scale") << 3;
        QTest::newRow("text squeezed to fit") << 4;
    }
    void textNeverUnderElevenPixels() {
        QFETCH(int, way);
        const double smallest = 0.72;  // the 小 option in a narrow window
        int px = 0;
        QWidget root;
        TextScaleScope::setScale(&root, smallest);
        switch (way) {
        case 0: px = KitMetrics::font(12 * smallest).pixelSize(); break;
        case 1: {
            auto *text = new KitText(QStringLiteral("已结清"), 12, 400, {}, &root);
            TextScaleScope::setBasePixelSize(text, 12);
            px = text->currentFont().pixelSize();
            break;
        }
        case 2: {
            auto *label = new QWidget(&root);
            TextScaleScope::setBasePixelSize(label, 12);
            px = label->font().pixelSize();
            break;
        }
        case 3: {
            const QFont before = QApplication::font();
            TextScale::set(smallest);
            px = QApplication::font().pixelSize();
            TextScale::set(1.0);
            QApplication::setFont(before);
            break;
        }
        case 4: px = KitMetrics::fitOneLine(KitMetrics::font(12 * smallest), QStringLiteral("红富士苹果特级大果"), 20).font.pixelSize(); break;
        }
        QVERIFY2(px >= KitMetrics::kMinTextPx, qPrintable(QString::number(px)));
    }

    // A dialog's confirm label is the brand's readable ink on the dialog's card in both themes.
    void dialogConfirmReads_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void dialogConfirmReads() {
        QFETCH(bool, dark);
        useTheme(dark);
        BaseDialog dialog(new QWidget, QString(), QStringLiteral("确定"), [] {}, true, false);
        const QColor fg = dialog.confirmButton()->paintedForeground();
        const QColor card = entityPalette(&dialog).surface;
        QVERIFY2(KitColors::contrast(fg, card) >= 4.5, qPrintable(fg.name() + QStringLiteral(" on ") + card.name()));
        useTheme(false);
    }

    // The tint keeps the hue: a lighter green stays green.
    void tintKeepsItsHue() {
        useTheme(true);
        const QColor tint = KitTheme::textTint(kBrand);
        QVERIFY(tint != kBrand);
        QVERIFY(tint.green() > tint.red() && tint.green() > tint.blue());
        QVERIFY(qAbs(tint.hsvHue() - kBrand.hsvHue()) < 12);
        useTheme(false);
        const QColor light = KitTheme::textTint(kBrand);
        QVERIFY(KitColors::contrast(light, kBrand) < 1.2);
    }

    // Colours that are fixed for these texts stay as they are; they are listed here with their
    // ratio, and hold at least the 3:1 of large text and controls.
    void fixedPairs_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("surface");
        QTest::addColumn<double>("ratio");
        const auto row = [](const char *name, bool dark, QColor text, QColor surface, double ratio) {
            QTest::newRow(name) << dark << text << surface << ratio;
        };
        const QColor darkCard(0x15, 0x1C, 0x18), darkPage(0x0E, 0x14, 0x11);
        row("button label brand on dark card", true, kBrand, darkCard, 3.46);
        row("button label brand on dark page", true, kBrand, darkPage, 3.72);
        row("white on brand filled button", false, Qt::white, kBrand, 5.02);
        row("selected rail label on its dark tint", true, kBrand,
            KitColors::over(KitMetrics::withAlpha(kBrand, 0.10), darkPage), 3.40);
        row("report received green on dark card", true, kReceived, darkCard, 3.38);
        row("placeholder on light field", false, QColor(0x73, 0x85, 0x7D), QColor(0xF7, 0xFA, 0xF8), 3.71);
        row("muted text on light page", false, QColor(0x5E, 0x6D, 0x66), QColor(0xF4, 0xF7, 0xF3), 5.04);
        row("error text on light card", false, kError, Qt::white, 4.47);
    }
    void fixedPairs() {
        QFETCH(QColor, text);
        QFETCH(QColor, surface);
        QFETCH(double, ratio);
        const double actual = KitColors::contrast(text, surface);
        QVERIFY2(qAbs(actual - ratio) < 0.01, qPrintable(QString::number(actual)));
        QVERIFY(actual >= 3.0);
    }

    void readableOnLeavesReadableColours() {
        QCOMPARE(KitColors::readableOn(QColor(Qt::black), QColor(Qt::white)), QColor(Qt::black));
        const QColor lifted = KitColors::readableOn(kReceived, QColor(0x21, 0x4B, 0x36));
        QVERIFY(KitColors::contrast(lifted, QColor(0x21, 0x4B, 0x36)) >= 4.5);
        const QColor darkened = KitColors::readableOn(QColor(0x9F, 0xD4, 0xB4), Qt::white);
        QVERIFY(KitColors::contrast(darkened, Qt::white) >= 4.5);
    }

    // Texts scaled down to fit stop at 12 px and elide; wrapped texts break at separators.
    void fitOneLineFloorsAndElides_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits") << QStringLiteral("大白菜") << 200.0 << false;
        QTest::newRow("shrinks a little") << QStringLiteral("红富士苹果特级大果") << 110.0 << false;
        QTest::newRow("would fall below 12 px") << QStringLiteral("红富士苹果特级大果精选一级") << 100.0 << true;
    }
    void fitOneLineFloorsAndElides() {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(bool, elided);
        const KitMetrics::FittedText fit = KitMetrics::fitOneLine(KitMetrics::font(14, 700), text, width);
        QVERIFY(fit.font.pixelSize() >= KitMetrics::kMinFittedPx);
        QCOMPARE(fit.text != text, elided);
        if (elided) QVERIFY(fit.text.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(fit.font).horizontalAdvance(fit.text) <= width + 0.5);
    }

    void wrapBreaksAtSeparators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chars");  // width in characters of the font
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("before the corner bracket")
            << QStringLiteral("点星标加入「常用货品」") << 8 << QStringList{QStringLiteral("点星标加入"), QStringLiteral("「常用货品」")};
        QTest::newRow("after the middle dot")
            << QStringLiteral("单位：斤·售价：12") << 8 << QStringList{QStringLiteral("单位：斤·"), QStringLiteral("售价：12")};
        QTest::newRow("no separator: where the width ends")
            << QStringLiteral("装卸搬运费用合计") << 5 << QStringList{QStringLiteral("装卸搬运费"), QStringLiteral("用合计")};
        QTest::newRow("closing mark stays on its line")
            << QStringLiteral("先选好货品。再记账") << 5 << QStringList{QStringLiteral("先选好货"), QStringLiteral("品。再记账")};
    }
    void wrapBreaksAtSeparators() {
        QFETCH(QString, text);
        QFETCH(int, chars);
        QFETCH(QStringList, lines);
        const QFont f = KitMetrics::font(14);
        const qreal han = QFontMetricsF(f).horizontalAdvance(QStringLiteral("货"));
        QCOMPARE(kitWrapLines(text, f, han * chars + 0.5), lines);
    }

    // The kept shadow looks as Qt's drop shadow does (corner edges may round one level apart),
    // also after the card is resized.
    // The empty-state picture sits in its page's theme: in dark no part of it is a bright
    // sheet, also when the theme changes under a view already shown; it still shows a picture.
    void emptyPictureTakesTheTheme_data() {
        QTest::addColumn<bool>("builtDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << true;
        QTest::newRow("light, then dark") << false << true;
        QTest::newRow("dark, then light") << true << false;
    }
    void emptyPictureTakesTheTheme() {
        QFETCH(bool, builtDark);
        QFETCH(bool, dark);
        useTheme(builtDark);
        EmptyView view;
        view.resize(300, 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.animationLoaded());
        view.grab();
        useTheme(dark);
        const QImage shot = view.grab().toImage();
        useTheme(false);
        // The round badge, and the brightest and the most unlike its ground of what lies in it.
        const int d = view.badgeDiameter();
        const QPoint centre(view.width() / 2, (view.height() - d - 16 - int(QFontMetricsF(KitMetrics::font(14)).height())) / 2 + d / 2);
        const QColor ground = shot.pixelColor(centre + QPoint(0, d / 2 - 4));
        float brightest = 0, unlike = 0;
        for (int y = -d / 2 + 18; y < d / 2 - 18; ++y)
            for (int x = -d / 2 + 18; x < d / 2 - 18; ++x) {
                const QColor c = shot.pixelColor(centre + QPoint(x, y));
                brightest = std::max(brightest, c.lightnessF());
                unlike = std::max(unlike, std::abs(c.lightnessF() - ground.lightnessF()));
            }
        QVERIFY2(unlike > 0.15, "no picture on the badge");
        QCOMPARE(ground.lightnessF() < 0.5, dark);
        if (dark)
            QVERIFY2(brightest < 0.6, qPrintable(QStringLiteral("a part as light as %1 on %2").arg(brightest).arg(ground.name())));
        else
            QVERIFY(brightest > 0.95);  // the white sheet of the light page
    }

    // Under a form's fields the view ends below its last card's shadow, not across it: while the
    // fields fit the window and, scrolled to their end, while they scroll.
    void formViewEndsBelowTheLastShadow_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("dark");
        QTest::newRow("fits") << 600 << false;
        QTest::newRow("fits, dark") << 600 << true;
        QTest::newRow("scrolls") << 260 << false;
    }
    void formViewEndsBelowTheLastShadow() {
        QFETCH(int, height);
        QFETCH(bool, dark);
        useTheme(dark);
        const auto lightAfter = qScopeGuard([] { useTheme(false); });
        QWidget window;
        window.resize(400, height);
        auto *fields = new QWidget;
        auto *col = new QVBoxLayout(fields);
        col->setContentsMargins(2, 2, 2, 8);  // a column's own room for its cards' shadows
        col->setSpacing(12);
        EntitySurfaceCard *last = nullptr;
        for (int i = 0; i < 2; ++i) {
            last = new EntitySurfaceCard(new QLabel(QStringLiteral("买家")));
            last->setFixedHeight(120);
            col->addWidget(last);
        }
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(fields);
        auto *foot = new FormActionFoot(area, fields);
        foot->add(new QPushButton(QStringLiteral("保存")));
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(FormActionFoot::stack(area, foot));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shadowEnd = [&] {
            const QRectF shadow = last->graphicsEffect()->boundingRectFor(QRectF(last->rect()));
            return last->mapTo(fields, QPoint(0, 0)).y() + int(std::ceil(shadow.bottom()));
        };
        const auto viewEnd = [&] {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            return fields->mapFrom(area->viewport(), QPoint(0, area->viewport()->height())).y();
        };
        QVERIFY(shadowEnd() > last->geometry().bottom() + 8);  // beyond the column's own room
        QTRY_VERIFY2(viewEnd() >= shadowEnd(), qPrintable(QStringLiteral("view ends at %1, the shadow at %2").arg(viewEnd()).arg(shadowEnd())));
        QCOMPARE(foot->contentContinues(), false);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, height < 400);
    }

    // A warning pinned over a form's button shows every line at any height: the foot grows to
    // hold it while it leaves the fields a third of the height, else the warning goes to the
    // fields' end and scrolls with them, and comes back as the window grows. The button stays in
    // view, and Tab goes from the last field to the warning's button, then to the main one; the
    // keys stay on the warning's button as it moves.
    void footWarningWholeAtAnyHeight_data() {
        QTest::addColumn<int>("lines");  // sentences of the warning
        QTest::addColumn<QList<int>>("heights");  // the window's, one after another
        QTest::addColumn<QList<bool>>("withFields");  // where it lies at each
        QTest::newRow("high") << 3 << QList<int>{600} << QList<bool>{false};
        QTest::newRow("low: the foot grows") << 3 << QList<int>{400} << QList<bool>{false};
        QTest::newRow("low, a long warning") << 12 << QList<int>{400} << QList<bool>{true};
        QTest::newRow("a long warning, low, then high") << 12 << QList<int>{400, 600} << QList<bool>{true, false};
        QTest::newRow("a long warning, high, then low") << 12 << QList<int>{600, 400} << QList<bool>{false, true};
    }
    void footWarningWholeAtAnyHeight() {
        QFETCH(int, lines);
        QFETCH(QList<int>, heights);
        QFETCH(QList<bool>, withFields);
        QWidget window;
        window.resize(400, heights.first());
        auto *fields = new QWidget;
        auto *col = new QVBoxLayout(fields);
        QList<QLineEdit *> inputs;
        for (int i = 0; i < 4; ++i) {
            inputs << new QLineEdit;
            inputs.last()->setMinimumHeight(40);
            col->addWidget(inputs.last());
        }
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(fields);
        auto *warning = new QWidget;
        auto *warningLayout = new QVBoxLayout(warning);
        auto *text = new KitText(QStringList(lines, QStringLiteral("网络异常，记录可能已保存，请核对后再提交。")).join(u'\n'), 14, 600,
                                 [](const QWidget *) { return QColor(0x9A, 0x20, 0x20); });
        text->setMaxLines(0);
        warningLayout->addWidget(text);
        auto *checked = new QPushButton(QStringLiteral("已核对"));
        warningLayout->addWidget(checked);
        auto *save = new QPushButton(QStringLiteral("保存"));
        save->setMinimumHeight(44);
        auto *foot = new FormActionFoot(area, fields);
        foot->add(warning, col);
        foot->add(save);
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(FormActionFoot::stack(area, foot));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (qsizetype i = 0; i < heights.size(); ++i) {
            window.resize(400, heights[i]);
            QTRY_COMPARE(window.height(), heights[i]);
            QTRY_COMPARE(fields->isAncestorOf(warning), withFields[i]);
        }
        const bool scrolls = fields->isAncestorOf(warning);
        QCOMPARE(foot->isAncestorOf(warning), !scrolls);
        QTRY_VERIFY(whollyInView(save));
        // Every line shows; with the fields, once scrolled to (the fields laid out again with it).
        const auto shownWhole = [&] {
            if (scrolls)
                area->ensureWidgetVisible(text, 0, 0);
            return whollyInView(text);
        };
        QTRY_VERIFY(shownWhole());
        const QStringList cut = readabilityFaults(&window).filter(QStringLiteral("cut "));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        inputs.last()->setFocus();
        QTRY_VERIFY(inputs.last()->hasFocus());
        QTest::keyClick(inputs.last(), Qt::Key_Tab);
        QTRY_VERIFY(checked->hasFocus());
        QTest::keyClick(checked, Qt::Key_Tab);
        QTRY_VERIFY(save->hasFocus());
        // Moved back the other way while the keys are on the warning's button, they stay there.
        if (heights.size() > 1) {
            checked->setFocus();
            QTRY_VERIFY(checked->hasFocus());
            window.resize(400, heights.first());
            QTRY_COMPARE(fields->isAncestorOf(warning), withFields.first());
            QTRY_VERIFY(checked->hasFocus());
        }
    }

    void keptShadowLooksAsDropShadow_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("blur");
        QTest::newRow("light card") << KitMetrics::withAlpha(QColor(0x10, 0x30, 0x20), 0.05) << QPointF(0, 4) << qreal(14);
        QTest::newRow("dark card") << KitMetrics::withAlpha(Qt::black, 0.2) << QPointF(0, 4) << qreal(18);
        QTest::newRow("strong, sideways") << QColor(0x1F, 0x5E, 0x40, 0x40) << QPointF(6, 8) << qreal(24);
    }
    void keptShadowLooksAsDropShadow() {
        QFETCH(QColor, color);
        QFETCH(QPointF, offset);
        QFETCH(qreal, blur);
        CardHost qtHost, keptHost;
        auto *qtShadow = new QGraphicsDropShadowEffect(qtHost.card);
        qtShadow->setColor(color);
        qtShadow->setOffset(offset);
        qtShadow->setBlurRadius(blur);
        qtHost.card->setGraphicsEffect(qtShadow);
        auto *kept = new KeptShadowEffect(keptHost.card);
        kept->setColor(color);
        kept->setOffset(offset.x(), offset.y());
        kept->setBlurRadius(blur);
        keptHost.card->setGraphicsEffect(kept);
        for (const QSize size : {QSize(220, 90), QSize(160, 130)}) {
            qtHost.card->resize(size);
            keptHost.card->resize(size);
            const QImage want = qtHost.grab().toImage(), got = keptHost.grab().toImage();
            QVERIFY(want != QImage(qtHost.size(), want.format()));
            QVERIFY2(largestChannelDifference(want, got) <= 1, qPrintable(QStringLiteral("at %1x%2").arg(size.width()).arg(size.height())));
        }
    }

    // Repainting the strip under a card, where only its shadow lies, does not paint the card's
    // contents again.
    void keptShadowLeavesTheCardAlone() {
        CardHost host;
        auto *kept = new KeptShadowEffect(host.card);
        kept->setOffset(0, 4);
        kept->setBlurRadius(14);
        kept->setColor(KitMetrics::withAlpha(Qt::black, 0.2));
        host.card->setGraphicsEffect(kept);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(host.card->child->paints > 0);
        const int before = host.card->child->paints;
        host.repaint(QRect(0, 112, host.width(), 10));
        QCOMPARE(host.card->child->paints, before);
        host.card->update(QRect(20, 20, 10, 10));
        QTRY_VERIFY(host.card->child->paints > before);
    }

    // A form opens at its top whatever row it focuses first; later a row out of view comes to 0.2
    // of the visible height, a row in view stays where it is.
    void formScrollerOpensAtTopAndFollowsFocus() {
        QScrollArea area;
        area.resize(300, 300);
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        QList<QWidget *> rows;
        for (int i = 0; i < 12; ++i) {
            auto *r = new QWidget;
            r->setFixedHeight(60);
            col->addWidget(r);
            rows << r;
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        auto *scroller = new FormScroller(&area);
        scroller->follow([&] { return rows[6]; });  // the focus the form is built with
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(scroller->opened());
        QTest::qWait(350);
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        scroller->follow([&] { return rows[2]; });
        QTest::qWait(350);
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        scroller->follow([&] { return rows[8]; });
        const int target = 8 * 60 - int(area.viewport()->height() * 0.2);
        QTRY_COMPARE(area.verticalScrollBar()->value(), target);

        // The last row cannot stand at 0.2: the scroll stops at its end.
        scroller->follow([&] { return rows[0]; });
        QTRY_COMPARE(area.verticalScrollBar()->value(), 0);
        scroller->follow([&] { return rows[11]; });
        QTRY_COMPARE(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
    }
};

QTEST_MAIN(TstKitLook)
#include "tst_kit_look.moc"
