// Renders the batch entry mode of the record tab (list and grid layouts, empty and with lines),
// light and dark, to PNG files for review: render_batch <out dir>.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/goods_provider.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/batch_record_page.h"
#include "provider/theme_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "widgets/toast_layer.h"

namespace {

void signIn(StateContainer &c) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.user_type = 1;
    u.is_admin = 1;
    u.token = QStringLiteral("tok");
    c.notifier(UserProviders::userInfo).loginSuccess(u);
    BookInfo b;
    b.id = 8;
    b.is_penny = 1;
    b.add_name_1 = QStringLiteral("运费");
    c.notifier(BookProviders::bookInfo).onSuccess(b);
    QList<GoodsItem> goods;
    for (const char *name : {"大白菜", "土豆", "胡萝卜"}) {
        GoodsItem g;
        g.id = goods.size() + 5;
        g.name = QString::fromUtf8(name);
        g.is_often = QStringLiteral("1");
        goods << g;
    }
    c.notifier(GoodsProvider::goodsState)._setData(goods, false, true);
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setLastAddSaleType(8, 2, 21);
}

QList<AddSaleItem> sampleLines() {
    AddSaleItem a;
    a.goods_name = QStringLiteral("大白菜");
    a.count = QStringLiteral("5");
    a.unit = QStringLiteral("12");
    a.unit_name = QStringLiteral("筐");
    a.total_amount = QStringLiteral("60");
    a.should_amount = QStringLiteral("65");
    a.add_amount_1 = QStringLiteral("5");
    a.add_name_1 = QStringLiteral("运费");
    a.real_amount = QStringLiteral("65");
    a.debt = QStringLiteral("0");
    a.is_calculate_by_count = 1;
    a.state = 1;
    a.type = 3;
    AddSaleItem b;
    b.goods_name = QStringLiteral("土豆");
    b.weight = QStringLiteral("48");
    b.gross_weight = QStringLiteral("50");
    b.tare_weight = QStringLiteral("2");
    b.unit = QStringLiteral("1.5");
    b.total_amount = QStringLiteral("72");
    b.should_amount = QStringLiteral("72");
    b.real_amount = QStringLiteral("20");
    b.debt = QStringLiteral("52");
    b.is_calculate_by_count = 0;
    b.state = 0;
    b.weight_unit = 1;
    b.note = QStringLiteral("周五结清");
    b.type = 3;
    AddSaleItem c;
    c.goods_name = QStringLiteral("胡萝卜");
    c.weight = QStringLiteral("20");
    c.unit = QStringLiteral("2");
    c.is_calculate_by_count = 0;
    c.type = 3;
    return {a, b, c};
}

struct Shell {
    QWidget window;
    Navigator *nav;
    explicit Shell(QSize size) {
        window.resize(size);
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        lay->addWidget(nav);
        nav->push(new QLabel(QStringLiteral("home")), {"/home_page", {}, RouteTransition::None});
        window.show();
        ToastLayer::install(&window);
        pumpEvents(100);
    }
};

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render_batch_out");
    QDir().mkpath(out);

    FakeApi api;
    api.setSignatureCheck(false);
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::ok(JsonValue(JsonValue::Array{})); });
    configureNetFor(api);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        TestStore store;
        MoStorage::init();
        MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        StateContainer c;
        c.installAsInstance();
        ThemeProvider::install(c);
        signIn(c);
        auto &draft = c.notifier(AddSaleProvider::addSaleState);
        draft.setSaleType(2);
        for (bool sheet : {false, true}) {
            MoStorage::setBatchExcelSheet(sheet);
            const QString layout = sheet ? QStringLiteral("grid") : QStringLiteral("list");
            for (QSize size : {QSize(1280, 800), QSize(700, 900)}) {
                const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                Shell s(size);
                auto *tab = new AddSalePage;
                s.nav->push(tab, {"/add_sale_page", {}, RouteTransition::None});
                pumpEvents(300);
                draft.replaceBatchSaleData({});
                draft.setBuyerItem(std::nullopt);
                pumpEvents(80);
                renderShot(&s.window, out, QStringLiteral("batch_%1_empty_%2").arg(layout, sz) + theme);
                BuyerItem buyer;
                buyer.id = 12;
                buyer.name = QStringLiteral("张三");
                draft.setBuyerItem(buyer);
                draft.replaceBatchSaleData(sampleLines());
                pumpEvents(120);
                renderShot(&s.window, out, QStringLiteral("batch_%1_lines_%2").arg(layout, sz) + theme);
                if (sheet) {
                    draft.setGrossTareMode(true);
                    pumpEvents(120);
                    renderShot(&s.window, out, QStringLiteral("batch_grid_gross_tare_%1").arg(sz) + theme);
                    draft.setGrossTareMode(false);
                }
            }
        }
        // The page alone in a narrow window.
        {
            MoStorage::setBatchExcelSheet(false);
            Shell s(QSize(420, 820));
            s.nav->push(new BatchRecordPage, {"/batch", {}, RouteTransition::None});
            pumpEvents(200);
            renderShot(&s.window, out, QStringLiteral("batch_page_420x820") + theme);
        }
        draft.clearDraft({.clearBatchData = true});
    }
    return 0;
}
