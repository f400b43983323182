/*
 * Sets up the detail page of one prepayment draw by configuration alone: the base class gets the
 * titles and colours, two list sources over the same provider state, and a header made from the
 * item the page was opened with. The header therefore needs no load, while the rows come from the
 * provider through rowOf().
 */
#include "home/page/statistic/prepay_draw_detail_page.h"

#include "data/prepay_draw_provider.h"

using namespace money_report;

MoneyRecordDetailPage::Config PrepayDrawDetailPage::config() {
    Config c;
    c.title = QStringLiteral("取预存款记录详情");
    c.objectName = QStringLiteral("PrepayDrawDetailPage");
    c.queryKey = QStringLiteral("id");
    c.emptyBuyer = QStringLiteral("取预存款");
    c.compactAmount = QStringLiteral("取款");
    c.tabletDate = QStringLiteral("取款日期");
    c.tabletAmount = QStringLiteral("取款金额");
    c.accent = kDrawOrange;
    c.firstRowSplit = true;
    c.amountTitle = QStringLiteral("预存金额");
    c.appliedTitle = QStringLiteral("本次取款");
    c.appliedColor = kDrawOrange;
    c.appliedCardColor = kDrawOrange;
    c.beforeTitle = QStringLiteral("取款前余额");
    c.remainTitle = QStringLiteral("剩余预存");
    c.loan = false;
    return c;
}

// Values go to Row by position, so this order must follow Row's own; the last text stays blank for
// a draw.
MoneyRecordDetailPage::Row PrepayDrawDetailPage::rowOf(const PrepayDrawDetailItem &item) {
    return Row{item.buyer_name,        item.operator_name, item.date, item.amount, item.draw_amount,
               item.amount_before_draw, item.remain_amount, QString()};
}

MoneyRecordDetailPage::Header PrepayDrawDetailPage::headerOf(const PrepayDrawItem &item) {
    return Header{item.id, item.buyer_name, item.operator_name, item.amount, item.note, item.date};
}

// config() and headerOf() run before the base class is built, so they have to stay static and
// touch no member.
PrepayDrawDetailPage::PrepayDrawDetailPage(const PrepayDrawItem &item, QWidget *parent)
    : MoneyRecordDetailPage(config(),
                            Source{ListSource::of(PrepayDrawDetailProvider::prepayDrawDetailState),
                                   ListSource::rows(PrepayDrawDetailProvider::prepayDrawDetailState, &PrepayDrawDetailPage::rowOf)},
                            headerOf(item), parent) {}
