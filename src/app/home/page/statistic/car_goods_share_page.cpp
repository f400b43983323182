/*
 * Builds the sheet for sharing one truck load: a heading, the load's figures and an eight-column
 * table of its sales. The constructor makes the document, hands it to the preview base and fills
 * it once, so later account changes do not alter an open sheet. Labels come from the signed-in
 * account's role, and the static helpers produce the plain texts without needing a widget. Columns
 * are matched by index across headerTitles, rows and fill, so moving one means changing all three
 * and kColumnWidths.
 */
#include "home/page/statistic/car_goods_share_page.h"

#include <QDateTime>

#include <utility>

#include "common/clock.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "widgets/kit_theme.h"
#include "widgets/share_document.h"

namespace {

const QColor kPaid = QColor::fromRgba(0xFF2E7D32);
const QColor kRed = QColor::fromRgba(0xFFF44336);

// Empty without a container as well as without a user; SaleRoleLabels is given that empty value
// and picks the wording.
std::optional<UserInfo> signedIn() {
    StateContainer *c = StateContainer::instance();
    return c ? c->read(UserProviders::userInfo) : std::nullopt;
}

// One figure of the sheet. A missing colour is handed on as missing, leaving the choice to the
// text's role.
struct Metric {
    QString label;
    QString value;
    std::optional<QColor> color;
};

// Shared by fill and metricTexts, so the sheet and the plain texts list the same figures in the
// same order: three totals, the named charges, three money amounts. A load with two named charges
// gives 3 + 2 + 3 = 8.
QList<Metric> metricsOf(const CarGoodsDetailInfo &detail, const std::optional<UserInfo> &user) {
    const CarGoodsItem &load = detail.item;
    const SaleRoleLabels labels(user);
    QList<Metric> out{{QStringLiteral("总件数"), CarGoodsText::number(load.count), {}},
                      {QStringLiteral("总重量"), CarGoodsText::number(load.weight), {}},
                      {QStringLiteral("总样数"), CarGoodsText::number(load.category), {}}};
    for (const CarGoodsNamedAmount &cost : load.namedAmounts())
        out << Metric{cost.name, CarGoodsText::number(cost.amount), {}};
    // The tint is read from the theme at the time of the call and stored as a plain colour.
    out << Metric{labels.shouldAmountLabel(), load.displayShouldAmount(), KitTheme::textTint(KitTheme::current().primary)}
        << Metric{labels.realAmountLabel(), load.displayRealAmount(), kPaid}
        << Metric{QStringLiteral("欠"), load.displayDebtAmount(), kRed};
    return out;
}

// The document: heading, the load's figures and the table of its sales.
void fill(ShareDocument *doc, const CarGoodsDetailInfo &detail) {
    using Role = ShareDocText::Role;
    const std::optional<UserInfo> user = signedIn();
    doc->setHeading({{QStringLiteral("车货详情"), 24, 800, {}, Role::strong},
                     {QStringLiteral("分享日期：") + MoDateUtils::formatDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm")), 12, 400,
                      {}, Role::muted},
                     {CarGoodsShareView::settleLine(detail.item), 14, 600, {}, Role::strong}});
    QList<ShareDocPart> parts;
    for (const Metric &m : metricsOf(detail, user))
        parts << ShareDocPart{{m.label + u' ', 13, 400, {}, Role::muted}, {m.value, 14, 800, m.color, Role::strong}};
    doc->setInfo({}, parts, false);
    ShareDocument::Table table;
    const QStringList titles = CarGoodsShareView::headerTitles(user);
    for (int c = 0; c < titles.size(); ++c) {
        StatisticTableColumn col;
        col.title = titles[c];
        // Needs a width for each title, so a new title needs a new entry in kColumnWidths.
        col.width = CarGoodsShareView::kColumnWidths[c];
        // Columns 5 to 7 hold the amounts due, paid and owed. Column 3 can show a total too but
        // may hold words, so it is not numeric.
        col.numeric = c >= 5;
        table.columns << col;
    }
    for (const CarGoodsShareView::Row &row : CarGoodsShareView::rows(detail)) {
        QList<StatisticTableCellData> cells;
        for (int c = 0; c < row.cells.size(); ++c) {
            StatisticTableCellData cell;
            cell.text = row.cells[c];
            if (c == 1)
                cell.fontWeight = 700;
            // Column 7 is the debt; only that cell turns red, not the whole row.
            if (c == 7 && row.debtHighlight) {
                cell.fontWeight = 700;
                cell.color = kRed;
            }
            cells << cell;
        }
        table.rows << cells;
    }
    doc->setTable(std::move(table));
}

}  // namespace

// The order fixes the column indexes used in rows and fill. Columns 2, 5 and 6 change their
// wording with the account's role.
QStringList CarGoodsShareView::headerTitles(const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    return {QStringLiteral("序号"),      QStringLiteral("货品"),       labels.counterpartyLabel(),
            QStringLiteral("记账明细"), QStringLiteral("日期"),       labels.shouldAmountLabel(),
            labels.realAmountLabel(),    QStringLiteral("欠")};
}

QList<CarGoodsShareView::Row> CarGoodsShareView::rows(const CarGoodsDetailInfo &detail) {
    QList<Row> out;
    if (detail.sales.isEmpty()) {
        Row empty;
        // The placeholder keeps all eight cells so that it lines up with the header, with its text
        // in the details column, index 3.
        empty.cells = QStringList(8, QString());
        empty.cells[3] = QStringLiteral("暂无明细");
        out << empty;
        return out;
    }
    out.reserve(detail.sales.size());
    for (int i = 0; i < detail.sales.size(); ++i) {
        const SaleItem &s = detail.sales[i];
        Row r;
        // Cells follow the order of headerTitles, and numbering starts at 1. A sale of type 2
        // shows a fixed text in the details column in place of its total.
        r.cells = {QString::number(i + 1),
                   SaleRoleLabels::goodsName(s.goods_name),
                   SaleRoleLabels::counterpartyNameNow(s.buyer_name),
                   s.type == 2 ? QStringLiteral("快速记账") : s.totalAmountStr(),
                   _monthDay(s.sale_date),
                   CarGoodsText::number(s.should_amount),
                   CarGoodsText::number(s.real_amount),
                   CarGoodsText::number(s.debt)};
        // Tested on the stored text, not on the formatted cell; any debt other than zero counts, a
        // negative one included.
        r.debtHighlight = !_isZero(s.debt);
        out << r;
    }
    return out;
}

QStringList CarGoodsShareView::metricTexts(const CarGoodsDetailInfo &detail, const std::optional<UserInfo> &user) {
    QStringList out;
    for (const Metric &m : metricsOf(detail, user))
        out << m.label + u' ' + m.value;
    return out;
}

QString CarGoodsShareView::settleLine(const CarGoodsItem &load) {
    return QStringLiteral("扎帐日期：") + load.dateText() + QStringLiteral("    扎帐人：") + load.operator_name;
}

// Month and day without padding or year: 5 March reads "3-5". A time that gives no date text shows
// "-", so the cell is not blank.
QString CarGoodsShareView::_monthDay(qint64 seconds) {
    const QString text = MoDateUtils::serverDateText(seconds, QStringLiteral("M-d"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Compares the value, not the spelling, so "0.00" is zero just like "0".
bool CarGoodsShareView::_isZero(const QString &text) { return CarGoodsText::value(text).isZero(); }

// Creates the document before delegating, because the base class and this class both need the same
// pointer.
CarGoodsShareView::CarGoodsShareView(CarGoodsDetailInfo detail, QWidget *parent)
    : CarGoodsShareView(std::move(detail), new ShareDocument, parent) {}

CarGoodsShareView::CarGoodsShareView(CarGoodsDetailInfo detail, ShareDocument *sheet, QWidget *parent)
    : SharePreviewPage({.title = QStringLiteral("微信分享"), .subtitle = {}, .document = sheet}, parent),
      m_detail(std::move(detail)), m_sheet(sheet) {
    setObjectName(QStringLiteral("CarGoodsShareView"));
    m_sheet->setObjectName(QStringLiteral("shareSheet"));
    // Reads m_detail, since the parameter was moved from in the initialiser list.
    fill(m_sheet, m_detail);
}
