#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "data/vip_report_data.h"

class QHBoxLayout;
class QPainter;
class KitText;

// The business report's controls, in its fixed dark look. They draw what the report holds and
// keep no state; their sizes follow the text scale of the report body.

// Text drawing of the report's painted controls.
namespace VipPaint {

QFont font(double px, int weight);
double lineHeight(double px, int weight);
// One line of `text` in `r`, cut with an ellipsis when it does not fit.
void text(QPainter *p, const QRectF &r, const QString &text, double px, int weight, const QColor &color,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace VipPaint

// A titled card: heading, optional subtitle and trailing control, then the content.
class VipChartCard : public QWidget {
public:
    VipChartCard(const QString &title, const QString &subtitle, QWidget *content, QWidget *trailing = nullptr,
                 QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    QWidget *content() const { return m_content; }
    // Puts `trailing` at the right end of the heading row.
    void setTrailing(QWidget *trailing);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QHBoxLayout *m_heading;
    KitText *m_title;
    KitText *m_subtitle;
    QWidget *m_content;
};

// A painted control of the report: opts into the text scale and sizes itself by width.
class VipPaintedChart : public QWidget {
public:
    explicit VipPaintedChart(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override = 0;

protected:
    double scale() const;
    // The centred muted hint of an empty chart, 88 high.
    void paintEmptyHint(QPainter *p, const QString &text) const;
    static constexpr int kEmptyHintHeight = 88;
};

// The four summary tiles: one row from 520 wide, else two rows of two.
class VipMetricGrid : public VipPaintedChart {
public:
    VipMetricGrid(const VipReportSummary &summary, bool isBuyer, QWidget *parent = nullptr);
    void setSummary(const VipReportSummary &summary, bool isBuyer);

    struct Tile {
        QString label, value, note;
    };
    QList<Tile> tiles() const;
    int rows() const;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double tileHeight() const;
    VipReportSummary m_summary;
    bool m_buyer;
};

// Monthly sale (or purchase) and repayment bars, side by side per month, over a value axis
// with gridlines, with a legend and the figures of the month under the pointer (else the one
// chosen by click or arrow keys, else the last). With no amount above 0 it shows its empty hint.
class VipTrendChart : public VipPaintedChart {
public:
    VipTrendChart(const QList<VipTrendPoint> &points, bool isBuyer, QWidget *parent = nullptr);
    void setPoints(const QList<VipTrendPoint> &points, bool isBuyer);
    QStringList legend() const;
    // The rectangle the axis, gridlines, bars and labels are drawn in, inside this control.
    QRectF chartRect() const;
    // The bars' part of the chart rectangle: right of the axis labels.
    QRectF plotRect() const;
    bool isEmpty() const;
    // The month whose figures are shown, -1 when there is none.
    int shownPoint() const;
    int selectedPoint() const { return m_selected; }
    void selectPoint(int index);
    // "2024-12", "卖货 ¥36100", "回款 ¥22000": what the readout line shows for `index`.
    QStringList readout(int index) const;
    int heightForWidth(int width) const override;

    static constexpr int kChartHeight = 180;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    double legendHeight() const;
    double readoutHeight() const;
    double chartHeight() const;
    double axisGutter() const;
    int slotAt(QPointF pos) const;
    QList<double> sales() const;
    QList<double> repays() const;
    QList<VipTrendPoint> m_points;
    bool m_buyer;
    int m_hovered = -1;
    int m_selected = -1;
};

// Ranked entries with a bar each, in the server's order.
class VipRankBars : public VipPaintedChart {
public:
    VipRankBars(const QList<VipRankItem> &items, const QColor &color, const QString &prefix, const QString &emptyText,
                QWidget *parent = nullptr);
    void setItems(const QList<VipRankItem> &items);

    struct Row {
        int rank;
        QString name;
        QString value;    // prefix and compact amount
        double fraction;  // of the bar that is filled
        bool top;         // drawn in the accent colour
    };
    QList<Row> rows() const;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double lineHeight() const;
    QList<VipRankItem> m_items;
    QColor m_color;
    QString m_prefix;
    QString m_emptyText;
};

// The inflow donut with its total and legend.
class VipDonutChart : public VipPaintedChart {
public:
    explicit VipDonutChart(const QList<VipStructureSlice> &slices, QWidget *parent = nullptr);
    void setSlices(const QList<VipStructureSlice> &slices);
    Decimal total() const;
    int heightForWidth(int width) const override;

    static constexpr int kDonutSide = 120;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double legendRowHeight() const;
    QList<VipStructureSlice> m_slices;
};
