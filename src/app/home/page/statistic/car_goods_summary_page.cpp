/*
 * Adds up the chosen truck loads once, while the page is constructed, and shows the sums as label,
 * value and unit lines on a single card. buildRows does all the arithmetic in Decimal and hands
 * back finished texts; the constructor only walks those rows to create widgets. Neither the loads
 * nor the rows change afterwards, so the page has no refresh path.
 */
#include "home/page/statistic/car_goods_summary_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/decimal.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "util/money_text.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"
#include "widgets/my_scroll_view.h"

namespace {

// The colour is a callback that looks up the palette of the widget it is given, so no fixed colour
// is stored here. The unscaled pixel size is registered with TextScaleScope as the base for
// scaling.
KitText *text(const QString &t, qreal px, int weight, bool muted) {
    auto *k = new KitText(t, px, weight, [muted](const QWidget *w) {
        return muted ? entityPalette(w).mutedText : entityPalette(w).strongText;
    });
    TextScaleScope::setBasePixelSize(k, px);
    return k;
}

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), entityPalette(this).outline); }
};

}  // namespace

// Charges are matched by exact name and keep the order of first appearance. Loads with A 10 and B
// 5, then A 3, give A 13 followed by B 5. An empty list still yields the two fixed rows.
QList<CarGoodsSummaryPage::Row> CarGoodsSummaryPage::buildRows(const QList<CarGoodsItem> &items) {
    Decimal pieces;
    Decimal weight;
    std::vector<std::pair<QString, Decimal>> charges;  // insertion order
    for (const CarGoodsItem &item : items) {
        pieces += CarGoodsText::value(item.count);
        weight += CarGoodsText::value(item.weight);
        for (const CarGoodsNamedAmount &cost : item.namedAmounts()) {
            auto it = std::find_if(charges.begin(), charges.end(), [&](const auto &e) { return e.first == cost.name; });
            // Inserting can move the vector's storage, so the iterator is taken again from insert
            // before the amount is added through it.
            if (it == charges.end())
                it = charges.insert(charges.end(), {cost.name, Decimal()});
            it->second += CarGoodsText::value(cost.amount);
        }
    }
    QList<Row> rows{{QStringLiteral("总件数"), pieces.toString(), QStringLiteral("件")},
                    {QStringLiteral("总重量"), weight.toString(), QStringLiteral("斤")}};
    for (const auto &[name, total] : charges)
        rows << Row{name, MoneyText::plain(total), QStringLiteral("元")};
    return rows;
}

QString CarGoodsSummaryPage::countLine(int loads) { return QStringLiteral("共: %1 车").arg(loads); }

// The rows are built from m_items because the parameter has already been moved from. This relies
// on m_items being declared before m_rows.
CarGoodsSummaryPage::CarGoodsSummaryPage(QList<CarGoodsItem> items, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_rows(buildRows(m_items)) {
    setObjectName(QStringLiteral("CarGoodsSummaryPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QStringLiteral("汇总车货"), {}, {}, std::nullopt, this));

    auto *cardBody = new QWidget;
    auto *col = new QVBoxLayout(cardBody);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    KitText *count = text(countLine(int(m_items.size())), 18, 800, false);
    count->setObjectName(QStringLiteral("loadCount"));
    col->addWidget(count);
    col->addWidget(text(QStringLiteral("合计如下:"), 14, 500, true));
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows.at(i);
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("summaryRow"));
        line->setAccessibleName(r.label + u':' + r.value + r.unit);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(6);
        row->addWidget(text(r.label + u':', 15, 500, false));
        row->addStretch(1);
        row->addWidget(text(r.value, 22, 800, false), 0, Qt::AlignBaseline);
        row->addWidget(text(r.unit, 13, 400, true), 0, Qt::AlignBaseline);
        col->addWidget(line);
        // Dividers go between rows only: four rows get three, with none after the last.
        if (i + 1 < m_rows.size())
            col->addWidget(new Divider);
    }
    auto *card = new StatisticSurfaceCard(cardBody, QMargins(18, 16, 18, 16));
    // The stretch below the card takes up spare height, so the card stays at the top at its own
    // height.
    auto *column = new QWidget;
    auto *cc = new QVBoxLayout(column);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->addWidget(card);
    cc->addStretch(1);
    auto *scroll = new StatisticScrollBody(column, 1120, this);
    new PageScrollKeys(this, scroll);
    outer->addWidget(scroll, 1);
}

void CarGoodsSummaryPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
