// Renders the buying list of a buyer account inside the record tab (empty, with lines of every
// state, compact with a card swiped open), light and dark: render_buying <out dir>.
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
#include "home/page/add_sale/add_sale_entry_slots.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/buyer_record_page.h"
#include "home/page/add_sale/detail_record_page.h"
#include "provider/theme_provider.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"

namespace {

void signInBuyer(StateContainer &c) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.user_type = 2;
    u.token = QStringLiteral("tok");
    c.notifier(UserProviders::userInfo).loginSuccess(u);
    BookInfo b;
    b.id = 8;
    c.notifier(BookProviders::bookInfo).onSuccess(b);
}

struct Shell {
    QWidget window;
    Navigator *nav;
    AddSalePage *page;
    explicit Shell(QSize size) {
        window.resize(size);
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        lay->addWidget(nav);
        nav->push(new QLabel(QStringLiteral("home")), {"/home_page", {}, RouteTransition::None});
        page = new AddSalePage;
        nav->push(page, {"/add_sale_page", {}, RouteTransition::None});
        window.show();
        pumpEvents(200);
    }
    BuyerRecordPage *list() const { return window.findChild<BuyerRecordPage *>(); }
};

// Lines of every state: round-off settled, settled, owing, incomplete.
QList<AddSaleItem> lines(qint64 today) {
    AddSaleItem a;
    a.buyer_id = 3;
    a.goods_name = QStringLiteral("大白菜");
    a.count = QStringLiteral("10");
    a.unit_name = QStringLiteral("箱");
    a.weight = QStringLiteral("200");
    a.unit = QStringLiteral("3");
    a.total_amount = QStringLiteral("600");
    a.should_amount = QStringLiteral("600");
    a.real_amount = QStringLiteral("560");
    a.debt = QStringLiteral("40");
    a.is_mljq = 1;
    a.sale_date = today;
    AddSaleItem b = a;
    b.goods_name = QStringLiteral("红富士苹果（精选一级）");
    b.is_mljq = 0;
    b.real_amount = QStringLiteral("600");
    b.debt = QStringLiteral("0");
    b.sale_date = today - 86400 * 3;
    AddSaleItem c;
    c.buyer_id = 3;
    c.goods_name = QStringLiteral("土豆");
    c.count = QStringLiteral("4");
    c.is_calculate_by_count = 1;
    c.unit = QStringLiteral("25.5");
    c.total_amount = QStringLiteral("102");
    c.should_amount = QStringLiteral("102");
    c.real_amount = QStringLiteral("50");
    c.debt = QStringLiteral("52");
    AddSaleItem d;
    d.goods_name = QStringLiteral("西红柿");
    d.weight = QStringLiteral("35");
    return {a, b, c, d};
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render_buying_out");
    QDir().mkpath(out);
    FakeApi api;
    api.on("goods_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    api.on("buyer_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    configureNetFor(api);
    BuyerRecordPage::registerEntrySlots();
    DetailRecordPage::registerEntrySlots();

    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        TestStore store;
        MoStorage::init();
        MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        MoStorage::setHasShownBuyerAddSaleGuide();
        StateContainer c;
        c.installAsInstance();
        ThemeProvider::install(c);
        signInBuyer(c);
        QList<GoodsItem> often;
        for (const QString &name : {QStringLiteral("大白菜"), QStringLiteral("土豆"), QStringLiteral("西红柿")}) {
            GoodsItem g;
            g.id = often.size() + 1;
            g.name = name;
            g.is_often = QStringLiteral("1");
            often << g;
        }
        c.notifier(GoodsProvider::goodsState)._setData(often, false, true);
        auto &draft = c.notifier(AddSaleProvider::addSaleState);
        const qint64 today = QDateTime::currentSecsSinceEpoch();
        for (QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(719, 900), QSize(700, 900)}) {
            const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) + theme;
            draft.replaceBatchSaleData({});
            {
                Shell s(size);
                renderShot(&s.window, out, QStringLiteral("buying_empty_") + tag);
            }
            draft.replaceBatchSaleData(lines(today));
            Shell s(size);
            renderShot(&s.window, out, QStringLiteral("buying_lines_") + tag);
            if (BuyerRecordPage *page = s.list(); page && page->isCompact()) {
                page->compactList()->openSwipe(1, false, AppListView::SwipeSide::Leading);
                page->compactList()->openSwipe(2, false);  // one row open at a time: the last one shows
                pumpEvents(50);
                renderShot(&s.window, out, QStringLiteral("buying_swiped_trailing_") + tag);
                page->compactList()->openSwipe(1, false, AppListView::SwipeSide::Leading);
                pumpEvents(50);
                renderShot(&s.window, out, QStringLiteral("buying_swiped_leading_") + tag);
            }
        }
    }
    return 0;
}
