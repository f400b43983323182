// Renders the truck-load pages (list as cards and as a table, summary, detail, modify, share
// preview) and the payment ledger (also empty) with its three dialogs, light and dark, to PNG
// files for review: render_truck_loads <out dir>.
#include <QApplication>

#include "common/clock.h"
#include "data/car_goods_ledger_provider.h"
#include "data/car_goods_list_provider.h"
#include "home/page/statistic/car_goods_detail_page.h"
#include "home/page/statistic/car_goods_ledger_page.h"
#include "home/page/statistic/car_goods_list_page.h"
#include "routers/mo_routes.h"
#include "routers/route_navigator.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "util/toast.h"
#include "widgets/overlay_host.h"

namespace {

// A window with a backdrop at the bottom of its stack and its navigator attached to the provider.
// The newest Window takes over the attachment, which is why main() keeps each one in its own
// block.
struct Window : RenderWindow {
    explicit Window(QSize size) : RenderWindow(size, new RenderBackdrop, QStringLiteral("/")) {
        NavigatorProvider::instance().attach(nav);
        show(50);
    }
    // Pushes a route, waits out the transition and returns the page on top. The result is null if
    // that page is not a `Page`; callers that need no particular type ask for QWidget.
    template <class Page>
    Page *open(const QString &path, const QVariant &args = {}) {
        NavigatorUtils::push(nav, path, {.arguments = args});
        settleScene(700);
        return dynamic_cast<Page *>(nav->topPage());
    }
};

// Built from local date and time, so the pages read 08:30 in whatever time zone the program runs.
const qint64 kDay = QDateTime(QDate(2026, 5, 2), QTime(8, 30)).toSecsSinceEpoch();

// One load whose figures follow from its id, so rows differ but stay consistent: debt is should
// minus real for every id. Id 3 gives 5633 - 4021 = 1612, a count of 43 and a date three days
// before kDay. Ids divisible by 3 have a note, the others an empty one.
JsonValue loadJson(qint64 id, int charges) {
    JsonValue d{{"id", id},
                {"count", QString::number(40 + id % 7)},
                {"weight", QString::number(1200.5 + id * 3)},
                {"category", QString::number(2 + id % 3)},
                {"operator_name", id % 2 ? "老王" : "陈会计"},
                {"should_amount", QString::number(5600 + id * 11)},
                {"real_amount", QString::number(4000 + id * 7)},
                {"debt", QString::number(1600 + id * 4)},
                {"date", kDay - id * 86400},
                {"note", id % 3 == 0 ? "冷链车，凌晨到货，司机电话已登记" : ""}};
    const char *names[] = {"运费", "装卸费", "过磅费", "包装费"};
    // The second bound keeps the index inside the four names. The keys count from 1: charge 0
    // becomes cg_name_1 with 120, charge 3 becomes cg_name_4 with 226.5. With no charges the keys
    // are absent, not empty.
    for (int i = 0; i < charges && i < 4; ++i) {
        d.insert(QStringLiteral("cg_name_%1").arg(i + 1), QString::fromUtf8(names[i]));
        d.insert(QStringLiteral("cg_amount_%1").arg(i + 1), QString::number(120 + i * 35.5));
    }
    return d;
}

// Twelve loads with i % 5 charges, so the list has rows with none (5 and 10) up to four. last_page
// equals cur_page, so there is nothing further to load.
JsonValue listPage() {
    JsonValue data = JsonValue::makeArray();
    for (int i = 1; i <= 12; ++i)
        data.append(loadJson(i, i % 5));
    return JsonValue{{"cur_page", 1}, {"last_page", 1}, {"data", data}};
}

// A load with its four charges plus `sales` rows. Each row is 300 × 2.5 = 750; even rows received
// 500 and owe 250, odd rows are paid up. Row 3 alone has type 2, and the times run ten minutes
// apart.
JsonValue detail(qint64 id, int sales) {
    JsonValue d = loadJson(id, 4);
    JsonValue rows = JsonValue::makeArray();
    const char *goods[] = {"白菜", "土豆", "红富士苹果一级", "西兰花"};
    const char *buyers[] = {"张三", "李四", "老李蔬菜档（东区）", "赵六"};
    for (int i = 0; i < sales; ++i)
        rows.append(JsonValue{{"id", 900 + i},
                              {"goods_name", goods[i % 4]},
                              {"buyer_name", buyers[i % 4]},
                              {"count", "12"},
                              {"unit_name", "件"},
                              {"weight", "300"},
                              {"unit", "2.5"},
                              {"total_amount", "750"},
                              {"should_amount", "750"},
                              {"real_amount", i % 2 ? "750" : "500"},
                              {"debt", i % 2 ? "0" : "250"},
                              {"type", i == 3 ? 2 : 1},
                              {"note", i % 3 == 1 ? "下午三点前送到档口，现金结一半，余下月底结清" : ""},
                              {"sale_date", kDay + i * 600},
                              {"operate_date", kDay + i * 600}});
    d.insert("sales", rows);
    return d;
}

void serve(FakeApi &api) {
    // A request without a handler of its own stays unanswered, so no error reply can put a message
    // into a picture.
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::never(); });
    api.on("car_goods_list", FakeApi::ok(listPage()));
    // Answers for the id that was asked, so the detail page gets the load it opened, with nine
    // sales.
    api.on("car_goods_detail", [](const FakeApiRequest &r) {
        return FakeApi::ok(detail(r.queryValue("car_goods_id").toLongLong(), 9));
    });
}

// Adds three records and pays on two of them. It adds to what the state already holds, so main()
// invalidates the state after each use; otherwise the next picture would show the records twice.
void seedLedger(StateContainer &c) {
    CarGoodsLedgerNotifier &l = c.notifier(CarGoodsLedgerProvider::state);
    l.addRecord(QStringLiteral("3200"), QStringLiteral("沪A·88231"), kDay - 86400 * 3, QStringLiteral("早市两车"),
                QStringLiteral("车货运费"));
    l.addRecord(QStringLiteral("1850.5"), QStringLiteral("苏E·6F210"), kDay - 86400 * 2, QString(), QStringLiteral("装卸服务"));
    l.addRecord(QStringLiteral("980"), QStringLiteral("浙B·27Q19"), kDay - 86400, QStringLiteral("代卖苹果"),
                QStringLiteral("代卖结算"));
    // The calls above are given no ids, so they are read back from the state. The list is a copy:
    // the first payment may change the state, and both indexes must still mean the same records.
    const QList<CarGoodsLedgerRecord> records = c.read(CarGoodsLedgerProvider::state).records;
    l.processPay(QStringLiteral("980"), kDay, QStringLiteral("微信支付"), QStringLiteral("已结清"), records[0].id);
    l.processPay(QStringLiteral("1000"), kDay, QStringLiteral("现金支付"), QString(), records[2].id);
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_truck_loads_out"));
    TestEnv env({.container = false});
    FakeApi &api = *env.api;
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        // The second argument is 1 here and 0 for the "ledger_locked" picture at the end of the
        // pass.
        signInAs(c, renderUser(2, 1), renderBook());
        const QString sfx = pass.suffix();
        serve(api);
        for (QSize size : renderSizes({QSize(1280, 720), QSize(759, 900)})) {
            const QString w_ = QString::number(size.width());
            {
                Window w(size);
                auto *list = w.open<CarGoodsListPage>("/car_goods_list_page");
                settleScene(300);
                // Rows 0 and 2 are ticked, so at least three rows must have loaded; with fewer the
                // list is shot without a selection.
                if (list && list->rows().size() > 2) {
                    list->toggleItem(list->rows()[0].id);
                    list->toggleItem(list->rows()[2].id);
                }
                settleScene(100);
                renderShot(&w.window, out, "list_" + w_ + sfx);
                // Gathered from the list's own selection, so the summary adds up exactly the rows
                // the previous picture shows as ticked. Without a list page it stays empty.
                QList<CarGoodsItem> chosen;
                if (list)
                    for (const CarGoodsItem &r : list->rows())
                        if (list->isSelected(r.id)) chosen << r;
                w.open<QWidget>("/car_goods_summary_page", QVariantMap{{"items", QVariant::fromValue(chosen)}});
                renderShot(&w.window, out, "summary_" + w_ + sfx);
            }
            {
                Window w(size);
                // Load 3 is one with a note, and detail() gives it four charges, so those parts of
                // the page are filled.
                w.open<CarGoodsDetailPage>("/car_goods_detail_page", QVariantMap{{"carGoodsId", 3}});
                settleScene(300);
                renderShot(&w.window, out, "detail_" + w_ + sfx);
                // Read only after the detail has loaded: the modify and share pages are handed
                // this very record instead of asking for it.
                const CarGoodsDetailInfo shown = c.read(CarGoodsListProvider::detailInfo);
                w.open<QWidget>("/car_goods_modify_page", QVariantMap{{"item", QVariant::fromValue(shown.item)}});
                renderShot(&w.window, out, "modify_" + w_ + sfx);
                w.open<QWidget>("/car_goods_share_page", QVariantMap{{"detail", QVariant::fromValue(shown)}});
                renderShot(&w.window, out, "share_" + w_ + sfx);
            }
            {
                Window w(size);
                // Opened without arguments, so there is no load to ask for and the page shows its
                // empty form.
                w.open<CarGoodsDetailPage>("/car_goods_detail_page");
                settleScene(300);
                renderShot(&w.window, out, "detail_empty_" + w_ + sfx);
            }
            {
                Window w(size);
                auto *ledger = w.open<CarGoodsLedgerPage>("/car_goods_ledger_page");
                // Seeded with the page already open, so the picture also depends on the page
                // following the state.
                seedLedger(c);
                settleScene(200);
                renderShot(&w.window, out, "ledger_" + w_ + sfx);
                hooks(ledger)._openRegisterDialog();
                settleScene(500);
                renderShot(&w.window, out, "ledger_register_" + w_ + sfx);
                // Each dialog is closed, and its closing waited out, before the next opens;
                // otherwise the next picture would show two layers.
                OverlayHost::of(&w.window)->topLayer()->close();
                settleScene(400);
                // seedLedger() paid on records 0 and 2, so record 1 is the one to open the pay
                // dialog on.
                hooks(ledger)._openPayDialog(c.read(CarGoodsLedgerProvider::state).records[1]);
                settleScene(500);
                renderShot(&w.window, out, "ledger_pay_" + w_ + sfx);
                OverlayHost::of(&w.window)->topLayer()->close();
                settleScene(400);
                hooks(ledger)._openProjectSettingDialog();
                settleScene(500);
                renderShot(&w.window, out, "ledger_projects_" + w_ + sfx);
                OverlayHost::of(&w.window)->topLayer()->close();
                settleScene(400);
            }
            // The window is gone by now. Clearing the state gives the next block its empty ledger
            // and lets the next size seed from nothing.
            pass.container().invalidate(CarGoodsLedgerProvider::state);
            {
                Window w(size);
                w.open<CarGoodsLedgerPage>("/car_goods_ledger_page");
                settleScene(300);
                renderShot(&w.window, out, "ledger_empty_" + w_ + sfx);
            }
        }
        {
            Window w(QSize(900, 500));
            w.open<CarGoodsLedgerPage>("/car_goods_ledger_page");
            seedLedger(c);
            settleScene(300);
            renderShot(&w.window, out, "ledger_900x500" + sfx);
            // Cleared under the open page this time, so the same page has to go from rows to its
            // empty form.
            c.invalidate(CarGoodsLedgerProvider::state);
            settleScene(200);
            renderShot(&w.window, out, "ledger_900x500_empty" + sfx);
        }
        {
            // Signing in again changes the container for the rest of the pass, so this picture has
            // to come last.
            signInAs(c, renderUser(2, 0), renderBook());
            Window w(QSize(759, 900));
            w.open<CarGoodsLedgerPage>("/car_goods_ledger_page");
            renderShot(&w.window, out, "ledger_locked" + sfx);
        }
    }
    return finishRender();
}
