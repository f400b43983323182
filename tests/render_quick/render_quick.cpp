// Renders the quick sale form (record tab mode 1) and the page that edits a stored quick sale, light
// and dark, to PNG files for review: render_quick <out dir>.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/modify_simple_record_page.h"
#include "home/page/add_sale/simple_record_page.h"
#include "provider/theme_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "support/widget_helpers.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "util/ali_oss.h"
#include "widgets/toast_layer.h"

namespace {



void signIn(StateContainer &c, qint64 type) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.user_type = type;
    u.is_admin = 1;
    u.token = QStringLiteral("tok");
    c.notifier(UserProviders::userInfo).loginSuccess(u);
    BookInfo b;
    b.id = 8;
    b.is_penny = 1;
    c.notifier(BookProviders::bookInfo).onSuccess(b);
    GoodsItem g;
    g.id = 5;
    g.name = QStringLiteral("大白菜");
    g.is_often = QStringLiteral("1");
    c.notifier(GoodsProvider::goodsState)._setData({g}, false, true);
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setHasShownBuyerAddSaleGuide();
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

SimpleRecordPage *quickPage(AddSalePage *tab) { return qobject_cast<SimpleRecordPage *>(tab->panel()->slotWidget(1)); }

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render_quick_out");
    QDir().mkpath(out);
    QTemporaryDir dir;
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(QColor(0xD9, 0xA4, 0x41));
    for (int y = 0; y < 240; y += 20)
        for (int x = (y / 20) % 2 * 20; x < 320; x += 40)
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j)
                    photo.setPixelColor(x + i, y + j, QColor(0x2E, 0x7D, 0x57));
    const QString photoPath = dir.filePath(QStringLiteral("voucher.png"));
    photo.save(photoPath);

    FakeApi api;
    api.setSignatureCheck(false);
    api.setDefaultHandler([](const FakeApiRequest &r) {
        return r.method == "PUT" ? FakeApi::text(403, "<Error/>") : FakeApi::ok(JsonValue(JsonValue::Array{}));
    });
    configureNetFor(api);
    OssClientConfig oss;
    oss.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(api.port());
    oss.bucket = QStringLiteral("voucher-bucket");
    oss.accessKeyId = [] { return QStringLiteral("id"); };
    oss.accessKeySecret = [] { return QStringLiteral("secret"); };
    AliOss::init(oss);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        TestStore store;
        MoStorage::init();
        MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        StateContainer c;
        c.installAsInstance();
        ThemeProvider::install(c);
        for (qint64 type : {qint64(1), qint64(2)}) {
            signIn(c, type);
            const QString who = type == 1 ? QStringLiteral("seller") : QStringLiteral("buyer");
            c.notifier(AddSaleProvider::addSaleState).setSaleType(1);
            for (QSize size : {QSize(1280, 720), QSize(719, 900), QSize(420, 760)}) {
                if (type == 2 && size.width() == 420)
                    continue;
                Shell s(size);
                auto *tab = new AddSalePage;
                s.nav->push(tab, {"/add_sale_page", {}, RouteTransition::None});
                pumpEvents(250);
                SimpleRecordPage *page = quickPage(tab);
                if (!page)
                    return 1;
                const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                renderShot(&s.window, out, QStringLiteral("quick_%1_empty_%2").arg(who, sz) + theme);
                BuyerItem buyer;
                buyer.id = 12;
                buyer.name = QStringLiteral("张三");
                c.notifier(AddSaleProvider::addSaleState).setBuyerItem(buyer);
                GoodsItem goods = c.read(GoodsProvider::goodsState).data.first();
                c.notifier(AddSaleProvider::addSaleState).setGoodsItem(goods);
                pumpEvents(100);
                page->field(2)->lineEdit()->setText(QStringLiteral("1280.50"));
                auto &inputs = c.notifier(SaleInputProviders::saleInputManagerProvider(1));
                inputs.field(2)->setText(QStringLiteral("1280.50"));
                inputs.field(4)->setText(QStringLiteral("周五结清，带筐两个"));
                page->photoSlot()->updateParams(PickedFile::fromPath(photoPath), false);
                pumpEvents(150);
                renderShot(&s.window, out, QStringLiteral("quick_%1_photo_%2").arg(who, sz) + theme);
                if (type == 1 && size == QSize(1280, 720)) {
                    page->_onSave();
                    pumpEvents(900);
                    renderShot(&s.window, out, QStringLiteral("quick_upload_failed_%1").arg(sz) + theme);
                    pumpEvents(2200);
                }
                page->photoSlot()->deleteImage();
                inputs.field(2)->clear();
                inputs.field(4)->clear();
                c.notifier(AddSaleProvider::addSaleState).clearDraft();
                pumpEvents(50);
            }
        }
        // A form column below 360 wide.
        {
            signIn(c, 1);
            Shell s(QSize(340, 700));
            auto *page = new SimpleRecordPage;
            s.nav->push(page, {"/quick", {}, RouteTransition::None});
            auto &inputs = c.notifier(SaleInputProviders::saleInputManagerProvider(1));
            inputs.field(2)->setText(QStringLiteral("88"));
            page->photoSlot()->updateParams(PickedFile::fromPath(photoPath), false);
            pumpEvents(200);
            renderShot(&s.window, out, QStringLiteral("quick_column_340x700") + theme);
        }
        // The edit page.
        {
            signIn(c, 1);
            SaleItem sale;
            sale.id = 501;
            sale.buyer_id = 12;
            sale.buyer_name = QStringLiteral("张三");
            sale.goods_name = QStringLiteral("大白菜");
            sale.debt = QStringLiteral("1200.50");
            sale.type = 2;
            sale.note = QStringLiteral("上周欠款");
            sale.sale_date = 1772668800;
            for (QSize size : {QSize(1280, 720), QSize(719, 900)}) {
                Shell s(size);
                s.nav->push(new ModifySimpleRecordPage(sale), {"/modify_simple_record_page", {}, RouteTransition::None});
                pumpEvents(250);
                renderShot(&s.window, out, QStringLiteral("edit_%1x%2").arg(size.width()).arg(size.height()) + theme);
            }
        }
    }
    delete AliOss::oss;
    AliOss::oss = nullptr;
    return 0;
}
