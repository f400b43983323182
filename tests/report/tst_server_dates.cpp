// Dates from the server that no calendar shows (none, before 1970, stamps in micro- or
// nanoseconds, the ends of the integer range) through every card and row that shows a server
// date: nothing throws out of a paint, and no made-up date appears.
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <functional>
#include <limits>

#include "common/clock.h"
#include "data/buyer_provider.h"
#include "data/car_goods_item.h"
#include "data/mall_state.h"
#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "data/repay_info.h"
#include "data/sale_item.h"
#include "debt/debt_samples.h"
#include "home/page/add_sale/buyer_record_line.h"
#include "pages/frames/borrow_prepay_list_page.h"
#include "home/page/debt/buyer_debt_entry_tile.h"
#include "home/page/debt/debt_share_view.h"
#include "home/page/debt/modify_debt_log_page.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "home/page/statistic/car_goods_share_page.h"
#include "home/page/statistic/money_record_detail_page.h"
#include "home/page/statistic/money_record_list_page.h"
#include "home/page/statistic/operate_logs_list_page.h"
#include "home/page/statistic/prepay_draw_detail_page.h"
#include "home/page/statistic/repay_list_page.h"
#include "home/page/statistic/sale_item_widget.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "settings/mall_cards.h"
#include "support/render_helpers.h"
#include "support/test_env.h"
#include "support/test_hooks.h"
#include "widgets/app_list_view.h"

namespace {

// Any run of figures joined by "-" or ":" reads as a date or a time.
bool showsADate(const QString &text) {
    // Two figure groups are needed for a match, so "2026-03-05", "3-5" and "9:07" count as dates
    // while "35", "-1" and a lone dash do not. The check runs over whole rows, names and amounts
    // included, so a sample value such as "10-20" would fail a card whose date is fine.
    static const QRegularExpression date(QStringLiteral("\\d+-\\d+|\\d+:\\d\\d"));
    return text.contains(date);
}

// Takes the text of every cell, not just the date column, so a date that turns up under another
// title is found too.
QStringList textsOf(const QList<StatisticTableCellData> &cells) {
    QStringList out;
    for (const StatisticTableCellData &c : cells)
        out << c.text;
    return out;
}

// Collects the values only; the labels beside them are not searched.
QStringList textsOf(const QList<SaleDetailBottomSheet::Entry> &entries) {
    QStringList out;
    for (const SaleDetailBottomSheet::Entry &e : entries)
        out << e.value;
    return out;
}

// A painter's run: what it showed of the date (the texts it derived), after painting.
using Painter = std::function<QStringList(QPainter &, const QWidget &)>;

}  // namespace

// Two tests that need each other: the first asks that impossible stamps leave no date behind,
// which code that never shows a date would also pass; the second pins the exact text of an
// ordinary stamp through several of the same functions.
class TstServerDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is one stamp in seconds, given to every model that extremeDates() builds.
    void extremeDates_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("one second before 1970") << qint64(-1);
        // 100 years of 365.25 days at 86,400 seconds each, which lands at the very end of 1869 in
        // UTC.
        QTest::newRow("a century before 1970") << qint64(-3'155'760'000LL);
        // Read as microseconds this is 1e9 seconds, a day in September 2001; read as seconds it
        // lies over 31 million years ahead. Turned into milliseconds it becomes 1e18, which still
        // fits in 64 bits, so the result is out of the calendar's reach without any overflow.
        QTest::newRow("microseconds (1e15)") << qint64(1'000'000'000'000'000LL);
        // The same moment in nanoseconds. Times 1000 it would be 1e21, past the 64-bit limit of
        // about 9.2e18, so a range check has to come before the conversion.
        QTest::newRow("nanoseconds (1e18)") << qint64(1'000'000'000'000'000'000LL);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        // Has no positive counterpart in 64 bits, so negating it overflows as well as scaling it.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }
    // Puts the one stamp into a sample of each model, then runs the painters one after another and
    // searches the texts they return. The pixels are not looked at: painting only has to finish
    // without throwing.
    void extremeDates() {
        QFETCH(qint64, seconds);
        const std::optional<UserInfo> user = renderUser(1);

        // The sample brings ordinary dates of its own, so all three date fields are overwritten;
        // one left alone could show a real date and fail the check.
        SaleItem sale = SaleItem::fromJson(DebtSamples::sale(3));
        sale.sale_date = seconds;
        sale.operate_date = seconds;
        sale.repay_date = seconds;

        MallOrder order;
        order.name = QStringLiteral("热敏打印纸");
        order.price = 35;
        order.order_status = 1;
        order.date = seconds;

        CarGoodsItem load;
        load.id = 5;
        load.count = QStringLiteral("10");
        load.operator_name = QStringLiteral("老王");
        load.date = seconds;

        RepayItem repay;
        repay.id = 8;
        repay.buyer_name = QStringLiteral("李四");
        repay.amount = QStringLiteral("50");
        repay.date = seconds;
        const MoneyRecordListPage::Row repayRow = MoneyRecordListPage::Row::of(repay);

        MoneyRecordDetailPage::Row drawRow;
        drawRow.buyerName = QStringLiteral("李四");
        drawRow.amount = QStringLiteral("100");
        drawRow.date = seconds;

        OperationLogsItem log;
        log.id = 3;
        log.target_type = QStringLiteral("销售");
        log.target_id = 12;
        log.oper_name = QStringLiteral("阿明");
        log.date = seconds;

        SaleDetailItem before;
        before.modify_date = seconds;
        // Copied before sale_date is set: the two sides share modify_date, while sale_date holds
        // the stamp on the after side only.
        SaleDetailItem after = before;
        after.sale_date = seconds;
        SaleModifyData change;
        change.type = QStringLiteral("修改");
        change.oper_name = QStringLiteral("阿明");
        change.mod_before = before;
        change.mod_after = after;
        change.date = seconds;
        // Both keys are named as changed, although modify_date is equal on the two sides.
        change.changedKeys = {QStringLiteral("sale_date"), QStringLiteral("modify_date")};

        // The lambdas hold the models by reference, which works because they run further down in
        // this same function. A painter with an unnamed QPainter only derives its texts and draws
        // nothing.
        const QList<std::pair<const char *, Painter>> painters{
            {"sale card",
             [&](QPainter &p, const QWidget &context) {
                 // Both forms are painted, since each has its own height and layout; the date text
                 // does not depend on the form and is taken once.
                 for (SaleItemWidget::Form form : {SaleItemWidget::Form::regular, SaleItemWidget::Form::compact})
                     SaleItemWidget::paint(&p, QRectF(0, 0, 760, SaleItemWidget::height(sale, 760, form)), sale, 0, form,
                                           &context);
                 return QStringList{SaleItemWidget::dateText(sale)};
             }},
            {"buyer account card",
             [&](QPainter &p, const QWidget &context) {
                 BuyerDebtEntryTile::paint(&p, QRectF(0, 0, 760, BuyerDebtEntryTile::height(sale, 760, 1)), sale, 0, false,
                                           &context, 1);
                 return QStringList{BuyerDebtEntryTile::saleDateText(sale)};
             }},
            {"sale report row",
             [&](QPainter &, const QWidget &) { return textsOf(StatisticSaleItemTableConfig::buildRow(sale, 0)); }},
            {"sale detail sheet",
             [&](QPainter &, const QWidget &) { return textsOf(SaleDetailBottomSheet::detailEntries(sale, user)); }},
            {"debt statement row",
             [&](QPainter &, const QWidget &) { return textsOf(DebtShareCapture::cellsFor(sale, 0)); }},
            // A line without its own date (0 or below) is dated today.
            {"buying list line",
             [&](QPainter &, const QWidget &) {
                 // Today's date, say "3-5", would match the search for dates, so these stamps
                 // return nothing here and are compared with today separately, before the painters
                 // run.
                 return seconds < 1 ? QStringList() : QStringList{BuyerRecordLine::saleDateText(seconds)};
             }},
            {"mall order card",
             [&](QPainter &p, const QWidget &context) {
                 const int h = MallCards::orderHeight(order, 600, &context, 1);
                 MallCards::paintOrder(&p, QRectF(0, 0, 600, h), order, &context, 1);
                 QStringList out;
                 for (const auto &[label, value] : MallCards::orderRows(order))
                     out << value;
                 return out;
             }},
            {"truck load card",
             [&](QPainter &p, const QWidget &context) {
                 // The same texts go to the height and to the paint, so the rectangle fits what is
                 // drawn in it.
                 const CarGoodsHeaderCard::Texts texts = CarGoodsHeaderCard::texts(load, user);
                 CarGoodsHeaderCard::paint(&p, QRectF(0, 0, 760, CarGoodsHeaderCard::height(texts, 760, true, 1)), texts,
                                           false, true, &context, 1);
                 return QStringList{texts.date, load.dateText(), load.dateTimeText()};
             }},
            {"truck load share row",
             [&](QPainter &, const QWidget &) { return QStringList{TestHooks<CarGoodsShareView>::_monthDay(seconds)}; }},
            {"repayment card and row",
             [&](QPainter &, const QWidget &) {
                 const MoneyRecordListPage::CardContent card =
                     MoneyRecordListPage::cardContent(RepayListPage::config(), repayRow, 0);
                 QStringList out{card.card.subtitle, card.noteLine};
                 // The trailing part is optional and is read only when the card has one.
                 if (card.card.trailing)
                     out << card.card.trailing->text;
                 return out + textsOf(MoneyRecordListPage::tableRow(RepayListPage::config(), repayRow, 0));
             }},
            {"draw detail row",
             [&](QPainter &, const QWidget &) {
                 QStringList out = textsOf(MoneyRecordDetailPage::tableRow(PrepayDrawDetailPage::config(), drawRow, 0));
                 for (const money_report::Tile &t : MoneyRecordDetailPage::cardTiles(PrepayDrawDetailPage::config(), drawRow, false))
                     out << t.value;
                 return out;
             }},
            {"change history row",
             [&](QPainter &, const QWidget &) {
                 // The card texts are taken with the flag both off and on, so neither variant
                 // escapes the search.
                 return textsOf(OperateLogsListPage::tableRow(log, 0)) + OperateLogsListPage::cardTexts(log, false) +
                        OperateLogsListPage::cardTexts(log, true);
             }},
            {"sale change log entry",
             [&](QPainter &p, const QWidget &context) {
                 const QList<OperationLogItem::ChangeRow> rows = OperationLogItem::changeRows(change, BuyerState{}, user);
                 OperationLogItem::paint(&p, QRectF(0, 0, 760, OperationLogItem::height(change, rows, 760, false, 1)),
                                         change, rows, std::nullopt, false, 1, &context);
                 QStringList out;
                 // Both sides of a change are searched, as either may carry the stamp.
                 for (const OperationLogItem::ChangeRow &r : rows)
                     out << r.before << r.after;
                 return out;
             }},
            {"prepayment and loan row",
             [&](QPainter &, const QWidget &) {
                 return QStringList{BorrowPrepayListPage::rowFrom(1, seconds, QStringLiteral("李四"), QStringLiteral("100"),
                                                                  QStringLiteral("50"), QStringLiteral("0"), QString(),
                                                                  QStringLiteral("阿明"))
                                        .dateText};
             }},
        };

        // Holds for four of the seven rows: zero, -1, the century before 1970 and the smallest
        // value.
        if (seconds < 1)
            QCOMPARE(BuyerRecordLine::saleDateText(seconds), Clock::now().toString(QStringLiteral("M-d")));
        QWidget context;
        context.resize(760, 600);
        for (const auto &[name, painter] : painters) {
            // A new canvas for each painter, so no state of one QPainter reaches the next. It is
            // declared before the painter because an image must outlive the QPainter drawing on
            // it.
            QImage canvas(760, 1200, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            QStringList shown;
            try {
                shown = painter(p, context);
            } catch (const std::exception &e) {
                // Catching here lets the failure name the card. QFAIL leaves the test function, so
                // the painters after it do not run for this stamp.
                QFAIL(qPrintable(QStringLiteral("%1 threw: %2").arg(QLatin1String(name), QLatin1String(e.what()))));
            }
            // An empty list passes, as does a blank text or a placeholder without joined figures.
            for (const QString &text : shown)
                QVERIFY2(!showsADate(text), qPrintable(QStringLiteral("%1 shows \"%2\"").arg(QLatin1String(name), text)));
        }
    }

    // A date the calendar holds still shows, on the same cards.
    void ordinaryDateShows() {
        // Month, day, hour and minute are all single figures, so the expected texts tell padded
        // forms ("03-05 09:07") from unpadded ones ("3-5").
        const qint64 seconds = localTime(2026, 3, 5, 9, 7).toSecsSinceEpoch();
        MallOrder order;
        order.date = seconds;
        QWidget context;
        QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&canvas);
        // Only has to paint without throwing; no text of the order is compared.
        MallCards::paintOrder(&p, QRectF(0, 0, 600, 300), order, &context, 1);
        SaleItem sale;
        sale.sale_date = seconds;
        QCOMPARE(BuyerDebtEntryTile::saleDateText(sale), QStringLiteral("2026-03-05 09:07"));
        CarGoodsItem load;
        load.date = seconds;
        QCOMPARE(load.dateText(), QStringLiteral("2026-03-05"));
        QCOMPARE(TestHooks<CarGoodsShareView>::_monthDay(seconds), QStringLiteral("3-5"));
        QCOMPARE(BuyerRecordLine::saleDateText(seconds), QStringLiteral("3-5"));
        // The year has two figures here, unlike the four of the buyer account card. The empty
        // arguments are the row's other texts, which the date does not depend on.
        QCOMPARE(BorrowPrepayListPage::rowFrom(1, seconds, {}, {}, {}, {}, {}, {}).dateText, QStringLiteral("26-03-05 09:07"));
    }
};

// Supplies a main() with the application object that the QWidget contexts need; the moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstServerDates)
#include "tst_server_dates.moc"
