// Renders the truck-load settlement page, light and dark, at the window sizes under review, to
// PNG files: render_settle <out dir>.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "home/page/add_sale/car_settle_save_page.h"
#include "provider/theme_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "settings/settings_inline_field.h"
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
    u.name = QStringLiteral("李买家");
    u.user_type = 2;
    u.token = QStringLiteral("tok");
    c.notifier(UserProviders::userInfo).loginSuccess(u);
    BookInfo b;
    b.id = 8;
    b.is_penny = 1;
    b.cg_name_2 = QStringLiteral("运费");
    b.cg_name_5 = QStringLiteral("装卸搬运费");
    c.notifier(BookProviders::bookInfo).onSuccess(b);
}

AddSaleItem line(const QString &goods, const QString &weight, const QString &should, const QString &real, int unit = 1) {
    AddSaleItem l;
    l.buyer_id = 31;
    l.goods_name = goods;
    l.weight = weight;
    l.unit = QStringLiteral("2");
    l.total_amount = should;
    l.should_amount = should;
    l.real_amount = real;
    l.is_calculate_by_count = 0;
    l.is_mljq = 0;
    l.type = 3;
    l.weight_unit = unit;
    return l;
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
        nav->push(new QLabel(QStringLiteral("buying list")), {"/add_sale_page", {}, RouteTransition::None});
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
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render_settle_out");
    QDir().mkpath(out);

    FakeApi api;
    api.setSignatureCheck(false);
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
        AddSaleNotifier &draft = c.notifier(AddSaleProvider::addSaleState);
        draft.setSaleType(3);
        draft.replaceBatchSaleData({line(QStringLiteral("白菜"), QStringLiteral("200"), QStringLiteral("600"), QStringLiteral("600")),
                                    line(QStringLiteral("土豆"), QStringLiteral("55.5"), QStringLiteral("166.5"), QStringLiteral("100"), 2),
                                    line(QStringLiteral("胡萝卜"), QStringLiteral("80"), QStringLiteral("240"), QString())});
        for (QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(700, 900), QSize(500, 900)}) {
            Shell s(size);
            auto *page = new CarSettleSavePage;
            s.nav->push(page, {"/car_settle_save_page", {}, RouteTransition::None});
            pumpEvents(200);
            page->costField(5)->lineEdit()->setText(QStringLiteral("120"));
            page->noteField()->textEdit()->setPlainText(QStringLiteral("第3车，山东寿光"));
            pumpEvents(100);
            const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            renderShot(&s.window, out, QStringLiteral("settle_%1").arg(sz) + theme);
        }
    }
    return 0;
}
