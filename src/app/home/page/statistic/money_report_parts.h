#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

#include "widgets/statistic_spreadsheet_list.h"

class KitText;
class QPainter;

// What the repayment, loan-repayment, draw and change-history reports share: their money
// colours, texts, table cells, painted label-and-value tiles and the two summary headers of
// their detail pages.
namespace money_report {

inline const QColor kGreen = QColor::fromRgba(0xFF2E7D32);     // received amounts of a sale, headers
inline const QColor kSeaGreen = QColor::fromRgba(0xFF2E8B57);  // repayments, sale or loan: the cards' colour
inline const QColor kDebtRed = QColor::fromRgba(0xFFC75146);   // owing amounts
inline const QColor kDrawOrange = QColor::fromRgba(0xFFEF6C00);  // prepayment draws' accent
inline const QColor kBrown = QColor::fromRgba(0xFF8A5B00);

// "yy-MM-dd HH:mm" in local time; empty for no date or one out of range.
QString dateText(qint64 seconds);
// "¥" and at most two decimals; a text that is no number counts 0.
QString currency(const QString &amount);
QString orDash(const QString &text);
// The amount read leniently is above 0.
bool isPositive(const QString &amount);
// Lines of `text` wrapped at `width`, at most `maxLines`, the last one elided when more would follow.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines);

StatisticTableCellData cell(const QString &text, std::optional<QColor> color = {}, std::optional<int> weight = {});
// The one row action of a landscape phone's table.
StatisticTableRowAction detailAction(std::function<void()> onTap);

// One painted label over its value.
struct Tile {
    QString label;
    QString value;
    std::optional<QColor> valueColor;
    std::optional<QColor> background;  // none: bare
    int valueLines = 1;                // above 1: wrapped with an ellipsis after that many lines
};

// Tiles of `tileWidth` each, wrapped into rows of the width given.
qreal tilesHeight(const QList<Tile> &tiles, qreal width, qreal tileWidth, qreal runSpacing, double scale);
void paintTiles(QPainter *p, const QRectF &box, const QList<Tile> &tiles, qreal tileWidth, qreal spacing,
                qreal runSpacing, double scale, const QWidget *context);

// One field of a detail header.
struct Field {
    QString label;
    QString value;
    std::optional<QColor> color;
    int weight = 700;
    qreal px = 13;
    int maxLines = 1;     // 1: one line scaled down to fit
    double flex = 1;      // share of the row (tablet bar: the note takes 2)
};

// The compact header of a detail page: rows of fields ("label：value"), each row split by the
// fields' flex.
class SummaryCard : public QWidget {
public:
    explicit SummaryCard(QWidget *parent = nullptr);
    void setRows(const QList<QList<Field>> &rows);
    // The texts shown, "label：value", row by row; for tests.
    QStringList shownTexts() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal rowHeight(const QList<Field> &row, qreal width) const;
    QList<QList<Field>> m_rows;
};

// The tablet header of a detail page: label-over-value tiles in one row between thin dividers.
class SummaryBar : public QWidget {
public:
    explicit SummaryBar(QWidget *parent = nullptr);
    void setFields(const QList<Field> &fields);
    QStringList labels() const;
    QString valueOf(const QString &label) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Field> m_fields;
};

}  // namespace money_report
