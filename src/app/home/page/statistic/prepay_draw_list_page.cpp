/*
 * Lists prepayment draws by handing the base page a configuration and two sources over the
 * provider's state. A row becomes a Row through Row::of, and opening one pushes the detail route
 * with the item it carries.
 */
#include "home/page/statistic/prepay_draw_list_page.h"

#include "data/prepay_draw_provider.h"
#include "routers/route_navigator.h"

using namespace money_report;

MoneyRecordListPage::Row PrepayDrawListPage::rowOf(const PrepayDrawItem &item) {
    return Row::of(item);
}

MoneyRecordListPage::Config PrepayDrawListPage::config() {
    Config c;
    c.title = QStringLiteral("取预存款记录");
    c.objectName = QStringLiteral("PrepayDrawListPage");
    c.pageColor = kDrawOrange;
    c.tableAmountTitle = QStringLiteral("金额");
    c.tableAmountColor = kDrawOrange;
    c.cardAmountLabel = QStringLiteral("取款金额");
    c.cardAmountColor = kDrawOrange;
    // The whole item travels, not just its id, because PrepayDrawDetailPage builds its header from
    // a PrepayDrawItem.
    c.open = [](QWidget *context, const Row &row) {
        NavigatorUtils::push(context, QStringLiteral("/prepay_draw_detail_page"),
                             {.arguments = QVariantMap{{QStringLiteral("prepayDrawItem"), row.item}}});
    };
    return c;
}

PrepayDrawListPage::PrepayDrawListPage(QWidget *parent)
    : MoneyRecordListPage(config(), Source{ListSource::of(PrepayDrawProvider::prepayDrawState),
                                              ListSource::rows(PrepayDrawProvider::prepayDrawState, &rowOf)}, {},
                          parent) {}
