#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "home/page/statistic/money_report_parts.h"
#include "pages/frames/list_frame.h"
#include "pages/metrics/page_metrics.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/list_source.h"
#include "state/state_container.h"

class KitText;
class StatisticFilterCard;
class TapCardDetailGuideMixin;

// A report of money records of a time range, for every buyer or one: the repayments, the loan
// repayments and the prepayment draws. Cards on a portrait phone, the table on a landscape phone
// (with a "查看详情" action) and on a tablet (under a one-row header, with the tap guide). Rows,
// paging and the time filter live in the report's application-wide holder; the page keeps only
// its buyer filter. Each record opens its detail page.
class MoneyRecordListPage : public ListFrame {
    Q_OBJECT
public:
    // One record as the report shows it.
    struct Row {
        qint64 id = 0;
        QString buyerName;
        QString operatorName;
        QString amount;
        QString note;
        qint64 date = 0;
        std::optional<qint64> payMethod;  // repayments only
        QVariant item;                    // the holder's record, handed to the detail

        // The fields every money record has, from any of the holders' record types.
        template <class Item>
        static Row of(const Item &record) {
            Row r;
            r.id = record.id;
            r.buyerName = record.buyer_name;
            r.operatorName = record.operator_name;
            r.amount = record.amount;
            r.note = record.note;
            r.date = record.date;
            r.item = QVariant::fromValue(record);
            return r;
        }
    };
    // One chip of the buyer summary.
    struct SummaryChip {
        QString label;
        QString value;
        std::optional<QColor> color;
        int width = 116;
    };

    // What the page reads of and asks from its holder.
    struct Source {
        ListSource list;
        std::function<QList<Row>()> rows;
        // The buyer summary (none: the report has none).
        std::function<QList<SummaryChip>()> summary;
    };

    // How the three reports differ.
    struct Config {
        QString title;
        QString objectName;
        QColor pageColor;          // the tablet header's "分页"
        QString tableAmountTitle;  // "金额", "还款金额"
        QColor tableAmountColor;
        QString cardAmountLabel;   // "还款金额", "取款金额"
        QColor cardAmountColor;
        bool repayStyle = false;   // pay-method column and chip, note line, 220-wide buyer field
        std::function<void(QWidget *context, const Row &row)> open;
    };

    using Form = RecordsForm;

    Form form() const;
    QWidget *summaryWidget() const { return m_summary; }
    QWidget *tabletHeader() const { return m_tabletHeader; }
    QWidget *filterCard() const;
    const QList<Row> &rows() const { return m_rows; }
    // "记录数" and "分页" of the tablet header.
    QStringList headerMetricTexts() const;
    // Label and value of each summary chip shown.
    QStringList summaryTexts() const;
    const Config &config() const { return m_config; }
    TapCardDetailGuideMixin *tapGuide() const { return m_guide.get(); }

    // The card of `row` at position `index`: the record card, the tiles below it and the note line.
    struct CardContent {
        StatisticRecordCardData card;
        QList<money_report::Tile> tiles;
        QString noteLine;  // empty: none
    };
    static CardContent cardContent(const Config &config, const Row &row, int index);
    static QList<StatisticTableColumn> tableColumns(const Config &config);
    static QList<StatisticTableCellData> tableRow(const Config &config, const Row &row, int index);

    void openRow(int index);

protected:
    MoneyRecordListPage(Config config, Source source, const QVariant &argument, QWidget *parent);
    ~MoneyRecordListPage() override;

    void sync() override;

private:
    QWidget *buildTabletHeader();
    void fillTable(struct StatisticTableArgs &args);
    int cardHeight(int item) const;
    void paintCard(QPainter *p, const QRect &rect, int item, bool hovered) const;

    Config m_config;
    Source m_source;
    QList<Row> m_rows;
    StatisticFilterCard *m_filter = nullptr;
    QWidget *m_summary = nullptr;
    QList<QWidget *> m_summaryChips;
    QWidget *m_tabletHeader = nullptr;
    KitText *m_countValue = nullptr;
    KitText *m_pageValue = nullptr;
    std::unique_ptr<TapCardDetailGuideMixin> m_guide;
};
