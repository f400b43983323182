// Renders the operator pages, light and dark, at the window sizes under review, to PNG files:
// render_account <out dir>.
#include <QApplication>

#include "routers/mo_routes.h"
#include "settings/add_operator_page.h"
#include "settings/modify_operator_page.h"
#include "settings/operator_page.h"
#include "settings/settings_inline_field.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/text_controller.h"

namespace {

QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

JsonValue opRow(qint64 id, const QString &name, const QString &mobile, int sale, int modify, int repay) {
    return JsonValue{{"id", id},         {"name", name},         {"mobile", mobile},
                     {"can_sale", sale}, {"can_repay", repay}, {"can_modify", modify}};
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_account_out"));

    FakeApi api;
    api.setSignatureCheck(false);
    api.setDefaultHandler([](const FakeApiRequest &) { return FakeApi::error(500, QStringLiteral("offline")); });
    configureNetFor(api);
    MoRoutes::initRoutes();
    const JsonValue rows(JsonValue::Array{opRow(1, QStringLiteral("😀店员"), QStringLiteral("13800000001"), 1, 1, 1),
                                          opRow(2, QStringLiteral("李记账"), QStringLiteral("13800000002"), 1, 0, 0),
                                          opRow(3, QString(), QStringLiteral("13800000003"), 2, 0, 1)});

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        signInAs(c, renderUser(1, 1), renderBook());
        for (QSize size : {QSize(1280, 720), QSize(759, 720)}) {
            const QString sz = sizeName(size);
            {
                api.on("operator_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
                RenderWindow s(size);
                s.show(50, true);
                s.push(new OperatorPage, QStringLiteral("/operator"));
                pumpEvents(300);
                renderShot(&s.window, out, QStringLiteral("operators_empty_%1").arg(sz) + theme);
            }
            {
                api.on("operator_list", FakeApi::ok(rows));
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new OperatorPage, QStringLiteral("/operator"));
                pumpEvents(300);
                renderShot(&s.window, out, QStringLiteral("operators_%1").arg(sz) + theme);
                page->list()->openSwipe(0, false);
                pumpEvents(200);
                renderShot(&s.window, out, QStringLiteral("operators_swiped_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                auto *page = s.push(new AddOperatorPage, QStringLiteral("/add_operator"));
                pumpEvents(200);
                page->field(0)->controller()->setText(QStringLiteral("小周"));
                page->field(1)->controller()->setText(QStringLiteral("13900000031"));
                page->field(2)->controller()->setText(QStringLiteral("zhou123"));
                pumpEvents(100);
                renderShot(&s.window, out, QStringLiteral("add_operator_%1").arg(sz) + theme);
            }
            {
                RenderWindow s(size);
                s.show(50, true);
                const OperatorInfo op = OperatorInfo::fromJson(rows.toArray().at(1));
                auto *page = s.push(new ModifyOperatorPage(op), QStringLiteral("/modify_operator"));
                pumpEvents(200);
                renderShot(&s.window, out, QStringLiteral("modify_operator_%1").arg(sz) + theme);
                page->applyMobileResult(QVariantMap{{"mobile", "13900000009"}, {"code", "5678"}});
                pumpEvents(100);
                renderShot(&s.window, out, QStringLiteral("modify_operator_verified_%1").arg(sz) + theme);
            }
        }
    }
    return 0;
}
