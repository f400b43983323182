#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QtTest/QTest>

#include "data/buyer_detail_provider.h"
#include "debt/debt_samples.h"
#include "pickers/picker_fixture.h"
#include "routers/route_table.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"

// A signed-in seller over the app's navigator in a window, with FakeApi answering the account's
// loads; the repay forms (another screen) are stand-ins that show their arguments.
struct DebtEnv : PickerEnv {
    void setUp(QSize size = QSize(759, 900), qint64 userType = 1) {
        PickerEnv::setUp(size);
        signInAs(*container, renderUser(userType), renderBook());
        api->setDefaultHandler([](const FakeApiRequest &) { return FakeApi::never(); });
        api->on("buyer_list", FakeApi::ok(JsonValue::makeArray()));
        // The forms of another screen: stand-ins here, whatever the app registered.
        for (const char *path : {"/buyer_sale_repay_page", "/borrow_or_prepay_repay_page"})
            RouteTable::define(MoRoutes::router(), QString::fromLatin1(path), [](const RouteArgs &args) {
                auto *page = new QLabel(PathRouter::pathOf(args.path));
                page->setObjectName(PathRouter::pathOf(args.path));
                page->setProperty("args", args.arguments);
                return static_cast<QWidget *>(page);
            });
    }
    DebtBuyerDetailStateNotifier &detail() { return container->notifier(BuyerDetailProvider::debtBuyerDetailState); }
    const DebtBuyerDetailState &state() { return container->holder(BuyerDetailProvider::debtBuyerDetailState).state(); }
    // The holder loaded with `rows` sales of `buyer` (one page).
    void loadDetail(qint64 buyer, int rows, const QString &debt = QStringLiteral("1280.5"),
                    const QString &prepay = QStringLiteral("0"), const QString &borrow = QStringLiteral("0")) {
        api->on("buyer_debt_detail", FakeApi::ok(DebtSamples::detailPage(buyer, 1, rows, 1, debt, prepay, borrow)));
        (void)detail().fetchData(JsonValue{{"buyer_id", buyer}});
        QTRY_VERIFY(state().isLoaded && state().buyerId == buyer);
    }
    void settle(int ms = 80) { pumpEvents(ms); }
};
