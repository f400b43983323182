#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

#include "widgets/statistic_spreadsheet_list.h"

class QFont;
class QPainter;
class QScrollArea;

// One run of a shared document's text. The colour, when none is given, comes from the role; a given
// colour (a money figure's) is lifted where it would not read on its ground, as in a dark theme.
struct ShareDocText {
    enum class Role { strong, body, muted };
    QString text;
    qreal px = 13;
    int weight = 400;
    std::optional<QColor> color;
    Role role = Role::body;
};

// One part of a flow of parts: a label and a value side by side, kept together on a line.
struct ShareDocPart {
    ShareDocText label;
    ShareDocText value;
};

// How a document's table fits a width: columns that share it out, their texts wrapped to a few
// lines, or, where the columns cannot keep them to that, one block a row with its cells as title
// and value pairs.
struct ShareTableGeometry {
    bool stacked = false;
    QList<double> widths;      // of each column, in the table form
    double headerHeight = 0;   // 0 in the stacked form
    QList<double> rowHeights;  // of each row
    double width = 0;
    double height = 0;
};

// The text of a shared document (a bill, a statement) for the buyer: laid out for the width it is
// given, nothing cut short. Heading lines centred, an info box of lines and parts that wrap, and a
// table whose columns share out the width. Texts are never smaller than kMinPx, never elided:
// what does not fit wraps. Only the rows in view are painted.
class ShareDocument : public QWidget {
public:
    static constexpr qreal kMinPx = 12;
    static constexpr int kPad = 14;

    struct Table {
        QList<StatisticTableColumn> columns;  // title, given width (the preferred one), numeric
        QList<QList<StatisticTableCellData>> rows;
        QString emptyText;                    // one row under the header when there are no rows
    };

    explicit ShareDocument(QWidget *parent = nullptr);

    void setHeading(QList<ShareDocText> lines);
    void setInfo(QList<ShareDocText> lines, QList<ShareDocPart> parts, bool boxed = true);
    void setTable(Table table);

    const QList<ShareDocText> &heading() const { return m_heading; }
    const QList<ShareDocText> &infoLines() const { return m_infoLines; }
    const QList<ShareDocPart> &infoParts() const { return m_parts; }
    const Table &table() const { return m_table; }

    // The width the document asks for: the table at its preferred widths and the padding.
    int naturalWidth() const;
    // The table's layout at the document's current width.
    ShareTableGeometry tableGeometry() const;
    // The smallest text size the document draws.
    qreal smallestPx() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The table's layout for `width` (the table's own), as the document computes it.
    static ShareTableGeometry layoutTable(const Table &table, double width);
    // What a row shows as a block: each cell's column title and text, but the index and empty cells.
    static QList<std::pair<QString, QString>> blockPairs(const Table &table, int row);
    // Height of `text` wrapped into `width` (at word boundaries, else anywhere).
    static double wrappedHeight(const QString &text, const QFont &font, double width);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct Laid {
        int width = -1;
        double headingHeight = 0;
        double infoHeight = 0;
        QList<QRectF> partRects;  // in the info box's content
        double infoLinesHeight = 0;
        ShareTableGeometry table;
        QList<double> rowTops;  // table rows, from the table's top
        double height = 0;
    };
    const Laid &laidFor(int width) const;
    void changed();
    QColor ink(const ShareDocText &t, const QColor &ground) const;
    void paintTableForm(QPainter &p, const QRectF &box, const QRect &exposed) const;
    void paintStackedForm(QPainter &p, const QRectF &box, const QRect &exposed) const;
    int firstRowAt(double y) const;

    QList<ShareDocText> m_heading;
    QList<ShareDocText> m_infoLines;
    QList<ShareDocPart> m_parts;
    bool m_boxed = true;
    Table m_table;
    mutable Laid m_laid;
};

// A share preview's body: `document` at the width of the window, up to its own natural width,
// centred at the top of a vertical scroll, with the page padding for `owner`'s width.
class ShareDocumentFrame : public QWidget {
public:
    ShareDocumentFrame(ShareDocument *document, QWidget *parent = nullptr);
    ShareDocument *document() const { return m_document; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Page padding around the document.
    void setPadding(const QMargins &padding);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    ShareDocument *m_document;
    QScrollArea *m_scroll;
    QWidget *m_holder;
    QMargins m_padding;
};
